#include "Composition.h"

void composeServices(StartupParts &) {}
