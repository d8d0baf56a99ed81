#include "Composition.h"

#include "overlays/BuoysLocation.h"
#include "overlays/BythemetryLocation.h"
#include "overlays/HotByteLocation.h"
#include "reports/BuoysReport.h"
#include "reports/HoteByteReport.h"

// The overlays live for the whole run; each chart screen plugs them in
// (ChartOverlays). The hot-bite report owns the markers' numbering; the
// buoy report shows the overlay's slots.
void composeOverlays(StartupParts &parts, const SessionObjects &objects) {
  parts.createSharedInstances.push_back([objects](QObject *session) {
    ChartSession &o = *objects;
    HotByteLocation::inst = o.hotBites = new HotByteLocation(session);
    BuoysLocation::inst = o.buoys = new BuoysLocation(session);
    BythemetryLocation::inst = o.depths = new BythemetryLocation(session);
    HoteByteReport::inst = o.hotBiteReport = new HoteByteReport(session);
    QObject::connect(o.hotBites, &HotByteLocation::markersDrawn, o.hotBiteReport,
                     qOverload<>(&HoteByteReport::initReport));
    // The buoy report's columns follow the overlay's slots.
    BuoysReport::inst = o.buoyReport = new BuoysReport(session);
    QObject::connect(o.buoys, &BuoysLocation::reportColumn, o.buoyReport, &BuoysReport::showLabel);
    QObject::connect(o.buoys, &BuoysLocation::noBuoyHint, o.buoyReport, &BuoysReport::showHideStart);
  });
}
