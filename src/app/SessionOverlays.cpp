#include "SessionOverlays.h"

#include "overlays/BuoysLocation.h"
#include "overlays/BythemetryLocation.h"
#include "overlays/HotByteLocation.h"
#include "reports/BuoysReport.h"
#include "reports/HoteByteReport.h"

void makeSessionOverlays(ChartSession &o, QObject *session) {
  o.hotBites = new HotByteLocation(session);
  o.buoys = new BuoysLocation(session);
  o.depths = new BythemetryLocation(session);
  o.hotBiteReport = new HoteByteReport(session);
  QObject::connect(o.hotBites, &HotByteLocation::markersDrawn, o.hotBiteReport,
                   qOverload<platform::DisplayObject *>(&HoteByteReport::initReport));
  o.buoyReport = new BuoysReport(session);
  QObject::connect(o.buoys, &BuoysLocation::reportColumn, o.buoyReport, &BuoysReport::showLabel);
  QObject::connect(o.buoys, &BuoysLocation::noBuoyHint, o.buoyReport, &BuoysReport::showHideStart);
}
