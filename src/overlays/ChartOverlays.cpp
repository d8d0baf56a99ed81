#include "ChartOverlays.h"

#include "BuoysLocation.h"
#include "BythemetryLocation.h"
#include "HotByteLocation.h"

#include "chart/ChartBitmapCache.h"
#include "chart/LatLangLabel.h"
#include "chart/MapArea.h"
#include "services/MapRequest.h"

#include <QPointer>

void ChartOverlays::wire(MapArea &map, HotByteLocation &hotBites, BuoysLocation &buoys, BythemetryLocation &depths) {
  hotBites.attach(map);
  buoys.attach(map);
  depths.attach(map);
  // The markers are drawn into the chart's own tiles: a pan frame blits one
  // opaque picture, not every marker.
  for (platform::DisplayObject *area : {map.HoteByteArea(), map.BythymetryArea(), map.BuoysArea()})
    map.MainArea()->addRider(area);
  // The overlays belong to the session, which a logout replaces while the
  // chart screen may still be there.
  const QPointer<HotByteLocation> hot(&hotBites);
  const QPointer<BuoysLocation> buoyOverlay(&buoys);
  map.followers().add(map.HoteByteArea(), [hot](qreal) {
    if (hot)
      hot->redraw();
  });
  map.followers().add(map.BuoysArea(), [buoyOverlay](qreal) {
    if (buoyOverlay)
      buoyOverlay->redraw();
  });
  LatLangLabel::cardOpen = [hot, buoyOverlay] {
    return (hot && hot->HotByteSelected) || (buoyOverlay && buoyOverlay->BuoysSelected);
  };
  // Closing a hot-bite card lets the chart take touches whichever card set
  // its flag.
  QObject::connect(&hotBites, &HotByteLocation::cardClosed, &map, [buoyOverlay] {
    if (buoyOverlay)
      buoyOverlay->BuoysSelected = false;
  });
}

// The request and the overlays are the session's: they go together.
void ChartOverlays::connectSections(MapRequest &request, MapArea &map, HotByteLocation &hotBites, BuoysLocation &buoys,
                                    BythemetryLocation &depths) {
  QObject::connect(&request, &MapRequest::hotBytesData, &map, [&hotBites](const QDomElement &section) {
    hotBites.Data = section;
    hotBites.init();
  });
  QObject::connect(&request, &MapRequest::buoysData, &map, [&buoys](const QDomElement &section) {
    buoys.Data = section;
    buoys.init();
  });
  QObject::connect(&request, &MapRequest::bathymetryData, &map, [&depths](const QDomElement &section) {
    depths.Data = section;
    depths.init();
  });
}
