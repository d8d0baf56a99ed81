#include "Composition.h"

StartupParts makeStartupParts() {
  StartupParts parts;
  const auto session = std::make_shared<ChartSession>();
  composeServices(parts, session);
  composeLogin(parts, session);
  composeChart(parts, session);
  composeOverlays(parts, session);
  return parts;
}
