#include "Composition.h"

#include "SessionOverlays.h"

// The overlays live for the whole run; each chart screen plugs them in
// (ChartOverlays). The hot-bite report owns the markers' numbering; the
// buoy report shows the overlay's slots.
void composeOverlays(StartupParts &parts, const SessionObjects &objects) {
  parts.createSharedInstances.push_back([objects](QObject *session) { makeSessionOverlays(*objects, session); });
}
