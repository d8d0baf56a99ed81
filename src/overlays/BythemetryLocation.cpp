#include "BythemetryLocation.h"

#include "BythemetryVO.h"
#include "OverlayStyle.h"

#include "chart/MapArea.h"

using platform::DisplayObject;

namespace {
DisplayObject *container() { return MapArea::inst ? MapArea::inst->BythymetryArea() : nullptr; }
} // namespace

BythemetryLocation::BythemetryLocation(QObject *parent) : QObject(parent) {}

void BythemetryLocation::init() { drawLocation(); }

void BythemetryLocation::drawLocation() {
  DisplayObject *area = container();
  if (!area)
    return;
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
    const QPointF p = overlays::chartPoint(label->Latitude, label->Longitude);
    label->setPos(p.x() - 3, p.y() - 1);
  }
}

QList<BythemetryVO *> BythemetryLocation::labels() const {
  QList<BythemetryVO *> list;
  if (DisplayObject *area = container())
    for (DisplayObject *c : area->children())
      if (auto *l = qobject_cast<BythemetryVO *>(c))
        list << l;
  return list;
}
