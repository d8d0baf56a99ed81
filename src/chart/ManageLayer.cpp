#include "ManageLayer.h"

#include "MapArea.h"
#include "MapAreaVO.h"

#include "shell/DebugWindow.h"

MapAreaVO *ManageLayer::getLayerByName(const QString &name) const {
  if (!MapArea::inst)
    return nullptr;
  for (MapAreaVO *r : MapArea::inst->LayerArray())
    if (r->Name == name)
      return r;
  return nullptr;
}

void ManageLayer::showHideLayers(const QString &name, bool show) {
  MapAreaVO *record = getLayerByName(name);
  if (!record)
    return;
  MapArea *map = MapArea::inst;
  if (name == u"latlong")
    for (platform::DisplayObject *o :
         {map->LongitudeArea(), map->LatitudeArea(), map->LongitudeArea2(), map->LatitudeArea2(), map->GridArea()})
      map->setLayerShown(o, show);
  if (name == u"mapdetaillayer")
    map->setLayerShown(map->BythymetryArea(), show);
  map->setLayerShown(record->Area ? record->Area.data() : record, show);
  DebugWindow::write(QStringLiteral("ManageLayer::showHideLayers::"));
  emit displayLegend(name, show);
}

void ManageLayer::changeGridColor(const QString &name, bool) { getLayerByName(name); }
