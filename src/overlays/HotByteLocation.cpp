#include "HotByteLocation.h"

#include "HotByteVO.h"
#include "OverlayStyle.h"
#include "RichText.h"
#include "TooltipInitializer.h"

#include "chart/LatLangLabel.h"
#include "chart/MapArea.h"

#include "shell/DebugWindow.h"
#include "shell/Global.h"

using platform::DisplayObject;

namespace {
DisplayObject *container() { return MapArea::inst ? MapArea::inst->HoteByteArea() : nullptr; }
} // namespace

HotByteLocation::HotByteLocation(QObject *parent) : QObject(parent) {}

void HotByteLocation::init() {
  drawLocation();
  emit markersDrawn();
  Data = QDomElement();
}

void HotByteLocation::drawLocation() {
  DisplayObject *area = container();
  if (!area)
    return;
  area->setMouseEnabled(false);
  if (Data.isNull())
    return;
  const auto placeable = [](const QDomElement &item) {
    return overlays::placeable(item, item.attribute(QStringLiteral("species")),
                               QStringLiteral("HotByteLocation::drawLocation::"));
  };
  for (const QDomElement &item : overlays::itemsToShow(Data, QStringLiteral("HotByteLocation"), placeable)) {
    auto *marker = new HotByteVO(item, area);
    place(marker);
    auto open = [this, marker](const platform::PointerEvent &) { openCard(marker); };
    if (Global::isMobileMode())
      connect(marker->icon(), &DisplayObject::touchBegin, this, open);
    else
      connect(marker->icon(), &DisplayObject::click, this, open);
  }
}

void HotByteLocation::place(HotByteVO *marker) const {
  const QPointF p = overlays::chartPoint(marker->Latitude, marker->Longitude);
  const QPointF s = overlays::chartScale();
  marker->setPos(p.x() - s.x() / 15, p.y() - s.y() / 15);
}

QList<HotByteVO *> HotByteLocation::markers() const { return overlays::markersIn<HotByteVO>(container()); }

void HotByteLocation::redraw() {
  overlays::counterScale(markers(), [this](HotByteVO *marker) { place(marker); });
}

QString HotByteLocation::cardText(const HotByteVO *marker) {
  return QStringLiteral("<p align=\"center\"><font color=\"#000000\" size=\"12\" face=\"Verdana, Arial, Helvetica, "
                        "sans-serif\"><b>") +
         marker->Title + QStringLiteral("</b><br><br>") + marker->Date +
         QStringLiteral("<font color=\"#FF0000\" size=\"12\" face=\"Verdana, Arial, Helvetica, sans-serif\"><br> <p> "
                        "Note:") +
         overlays::richTextLeft(marker->Description, NOTE_CHARS) + QStringLiteral(" </p> </font></b></p>");
}

void HotByteLocation::openCard(HotByteVO *marker) {
  if (Global::isMobileMode()) {
    if (LatLangLabel::inst)
      LatLangLabel::inst->RenewTouchPoint();
    HotByteSelected = true;
  }
  DebugWindow::write(QStringLiteral("HotByteLocation::openCard::") + marker->Title);
  auto *holder = new TooltipInitializer(marker, cardText(marker));
  if (DisplayObject *root = overlays::screenRoot())
    root->addChild(holder);
  else
    delete holder;
}
