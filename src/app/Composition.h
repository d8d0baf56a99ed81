#pragma once

#include "StartupParts.h"

// The composition root: the real components behind each step of the chain.
StartupParts makeStartupParts();
