#include "Composition.h"

void composeChart(StartupParts &) {}
