#include "Composition.h"

StartupParts makeStartupParts() {
  StartupParts parts;
  composeServices(parts);
  composeLogin(parts);
  composeChart(parts);
  composeOverlays(parts);
  return parts;
}
