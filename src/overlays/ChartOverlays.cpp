#include "ChartOverlays.h"

#include "BuoysLocation.h"
#include "BythemetryLocation.h"
#include "HotByteLocation.h"

#include "chart/ChartBitmapCache.h"
#include "chart/LatLangLabel.h"
#include "chart/MapArea.h"
#include "services/MapRequest.h"

bool ChartOverlays::cardOpen() {
  return (HotByteLocation::inst && HotByteLocation::inst->HotByteSelected) ||
         (BuoysLocation::inst && BuoysLocation::inst->BuoysSelected);
}

void ChartOverlays::wire(MapArea *map) {
  // The markers are drawn into the chart's own tiles: a pan frame blits one
  // opaque picture, not every marker.
  for (platform::DisplayObject *area : {map->HoteByteArea(), map->BythymetryArea(), map->BuoysArea()})
    map->MainArea()->addRider(area);
  map->followers().add(map->HoteByteArea(), [](qreal) {
    if (HotByteLocation::inst)
      HotByteLocation::inst->redraw();
  });
  map->followers().add(map->BuoysArea(), [](qreal) {
    if (BuoysLocation::inst)
      BuoysLocation::inst->redraw();
  });
  LatLangLabel::cardOpen = &ChartOverlays::cardOpen;
  if (!MapRequest::inst)
    return;
  QObject::connect(MapRequest::inst, &MapRequest::hotBytesData, map, [](const QDomElement &section) {
    if (HotByteLocation::inst) {
      HotByteLocation::inst->Data = section;
      HotByteLocation::inst->init();
    }
  });
  QObject::connect(MapRequest::inst, &MapRequest::buoysData, map, [](const QDomElement &section) {
    if (BuoysLocation::inst) {
      BuoysLocation::inst->Data = section;
      BuoysLocation::inst->init();
    }
  });
  QObject::connect(MapRequest::inst, &MapRequest::bathymetryData, map, [](const QDomElement &section) {
    if (BythemetryLocation::inst) {
      BythemetryLocation::inst->Data = section;
      BythemetryLocation::inst->init();
    }
  });
}
