#pragma once

#include "shell/Global.h"

#include "platform/BitmapFilter.h"
#include "platform/DisplayObject.h"
#include "platform/TextField.h"

#include <QDomElement>
#include <QList>

#include <functional>

class MapArea;

// What the chart overlays share: the markers' label format and outline,
// and where a marker's point lies on the chart now.
namespace overlays {

// The most markers (or depth labels) one overlay puts on the chart: more
// would cover it and cost the screen's thread seconds to build and redraw.
constexpr int MAX_MARKERS = 500;
// The first MAX_MARKERS item children of a section that accept takes; when
// it takes more, a diagnostic line "<owner>::drawLocation::N items, the
// first M shown".
QList<QDomElement> itemsToShow(const QDomElement &section, const QString &owner,
                               const std::function<bool(const QDomElement &)> &accept);

// White bold Verdana, 14: the numbers of hot bites and buoys.
platform::TextFormat labelFormat();
// The hard dark outline round the white labels.
platform::BitmapFilter labelGlow();
// A field sized to its text from the left with the label look, taking no touches.
platform::TextField *labelField(const QString &text);

// The icon of the library entry named icon; for a name the library does not
// hold, the placeholder picture, so the marker stays visible and tappable.
platform::DisplayObject *iconOrPlaceholder(const QString &icon);

// Whether an item's latitude and longitude attributes hold usable numbers;
// if not, the item (called name) is to be skipped, and a diagnostic line
// under step ("HotByteLocation::drawLocation::") says why.
bool placeable(const QDomElement &item, const QString &name, const QString &step);
// The chart point of a latitude and a longitude text.
QPointF chartPoint(const MapArea &map, const QString &latitude, const QString &longitude);
// The chart container's current scales.
QPointF chartScale(const MapArea &map);
// The root of the whole screen, where cards go on top of everything.
platform::DisplayObject *screenRoot();

// The markers of kind VO among the children of area, in container order.
template <typename VO> QList<VO *> markersIn(platform::DisplayObject *area) {
  QList<VO *> list;
  if (area)
    for (platform::DisplayObject *c : area->children())
      if (auto *m = qobject_cast<VO *>(c))
        list << m;
  return list;
}

// The hot bites' and the buoys' loop: one marker of kind VO in area for each
// placeable item of the section (the first MAX_MARKERS; an item is named in
// diagnostic lines by its attribute nameAttribute), placed by place(marker);
// a tap on tapTarget(marker) (its touch begin in the touch mode, a click in
// the desktop mode) calls open(marker), for as long as receiver lives.
template <typename VO, typename Target, typename Place, typename Open>
void buildMarkers(const QDomElement &section, platform::DisplayObject *area, const QString &owner,
                  const QString &nameAttribute, QObject *receiver, Target tapTarget, Place place, Open open) {
  const QString step = owner + QStringLiteral("::drawLocation::");
  const auto accept = [&](const QDomElement &item) { return placeable(item, item.attribute(nameAttribute), step); };
  const bool touch = Global::isMobileMode();
  for (const QDomElement &item : itemsToShow(section, owner, accept)) {
    auto *marker = new VO(item, area);
    place(marker);
    QObject::connect(tapTarget(marker), touch ? &platform::DisplayObject::touchBegin : &platform::DisplayObject::click,
                     receiver, [open, marker](const platform::PointerEvent &) { open(marker); });
  }
}

// Gives every marker one over the chart's scale, so it keeps its size on
// screen, and places it again with place(marker).
template <typename VO, typename Place> void counterScale(const MapArea &map, const QList<VO *> &markers, Place place) {
  const QPointF s = chartScale(map);
  for (VO *marker : markers) {
    marker->setScaleX(1 / s.x());
    marker->setScaleY(1 / s.y());
    place(marker);
  }
}

} // namespace overlays
