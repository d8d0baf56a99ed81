#include "Composition.h"

#include "overlays/BuoysLocation.h"
#include "overlays/BythemetryLocation.h"
#include "overlays/HotByteLocation.h"
#include "reports/BuoysReport.h"
#include "reports/HoteByteReport.h"

// The overlays live for the whole run; each chart screen plugs them in
// (ChartOverlays). The hot-bite report owns the markers' numbering; the
// buoy report shows the overlay's slots.
void composeOverlays(StartupParts &parts) {
  parts.createSharedInstances.push_back([](QObject *session) {
    HotByteLocation::inst = new HotByteLocation(session);
    BuoysLocation::inst = new BuoysLocation(session);
    BythemetryLocation::inst = new BythemetryLocation(session);
    HoteByteReport::inst = new HoteByteReport(session);
    QObject::connect(HotByteLocation::inst, &HotByteLocation::markersDrawn, HoteByteReport::inst,
                     qOverload<>(&HoteByteReport::initReport));
    // The buoy report's columns follow the overlay's slots.
    BuoysReport::inst = new BuoysReport(session);
    QObject::connect(BuoysLocation::inst, &BuoysLocation::reportColumn, BuoysReport::inst, &BuoysReport::showLabel);
    QObject::connect(BuoysLocation::inst, &BuoysLocation::noBuoyHint, BuoysReport::inst, &BuoysReport::showHideStart);
  });
}
