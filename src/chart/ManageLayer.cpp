#include "ManageLayer.h"

#include "MapArea.h"
#include "MapAreaVO.h"

#include "shell/DebugWindow.h"

void ManageLayer::attach(MapArea &map) { m_map = &map; }

MapAreaVO *ManageLayer::getLayerByName(const QString &name) const { return m_map ? m_map->layerByName(name) : nullptr; }

void ManageLayer::showHideLayers(const QString &name, bool show) {
  MapAreaVO *record = getLayerByName(name);
  if (!record)
    return;
  MapArea *map = m_map;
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
