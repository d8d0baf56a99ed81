#include "BythemetryLocation.h"

#include "BythemetryVO.h"
#include "OverlayStyle.h"

#include "chart/MapArea.h"

using platform::DisplayObject;

BythemetryLocation::BythemetryLocation(QObject *parent) : QObject(parent) {}

void BythemetryLocation::attach(MapArea &map) { m_map = &map; }

void BythemetryLocation::init() { drawLocation(); }

void BythemetryLocation::drawLocation() {
  if (!m_map)
    qFatal("BythemetryLocation::drawLocation::no chart screen attached");
  DisplayObject *area = m_map->BythymetryArea();
  area->setMouseEnabled(false);
  area->setMouseChildren(false);
  if (Data.isNull())
    return;
  const auto placeable = [](const QDomElement &item) {
    return overlays::placeable(item, item.attribute(QStringLiteral("name")),
                               QStringLiteral("BythemetryLocation::drawLocation::"));
  };
  for (const QDomElement &item : overlays::itemsToShow(Data, QStringLiteral("BythemetryLocation"), placeable)) {
    auto *label = new BythemetryVO(item, area);
    const QPointF p = overlays::chartPoint(*m_map, label->Latitude, label->Longitude);
    label->setPos(p.x() - 3, p.y() - 1);
  }
}

QList<BythemetryVO *> BythemetryLocation::labels() const {
  QList<BythemetryVO *> list;
  // Between chart screens there is no canvas, and so no label.
  if (DisplayObject *area = m_map ? m_map->BythymetryArea() : nullptr)
    for (DisplayObject *c : area->children())
      if (auto *l = qobject_cast<BythemetryVO *>(c))
        list << l;
  return list;
}
