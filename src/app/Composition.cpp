#include "Composition.h"

StartupParts makeStartupParts() {
  StartupParts parts;
  composeServices(parts);
  composeLogin(parts);
  composeChart(parts);
  return parts;
}
