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

HotByteLocation::HotByteLocation(QObject *parent) : QObject(parent) {}

void HotByteLocation::attach(MapArea &map) { m_map = &map; }

// Between chart screens there is no canvas, and so no marker.
DisplayObject *HotByteLocation::container() const { return m_map ? m_map->HoteByteArea() : nullptr; }

void HotByteLocation::init() {
  drawLocation();
  emit markersDrawn(container());
  Data = QDomElement();
}

void HotByteLocation::drawLocation() {
  if (!m_map)
    qFatal("HotByteLocation::drawLocation::no chart screen attached");
  DisplayObject *area = container();
  area->setMouseEnabled(false);
  if (Data.isNull())
    return;
  overlays::buildMarkers<HotByteVO>(
      Data, area, QStringLiteral("HotByteLocation"), QStringLiteral("species"), this,
      [](HotByteVO *marker) { return marker->icon(); }, [this](HotByteVO *marker) { place(marker); },
      [this](HotByteVO *marker) { openCard(marker); });
}

void HotByteLocation::place(HotByteVO *marker) const {
  const QPointF p = overlays::chartPoint(*m_map, marker->Latitude, marker->Longitude);
  const QPointF s = overlays::chartScale(*m_map);
  marker->setPos(p.x() - s.x() / 15, p.y() - s.y() / 15);
}

QList<HotByteVO *> HotByteLocation::markers() const { return overlays::markersIn<HotByteVO>(container()); }

void HotByteLocation::redraw() {
  overlays::counterScale(*m_map, markers(), [this](HotByteVO *marker) { place(marker); });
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
    // A marker lies on a loaded chart, which has its navigation.
    m_map->navigation()->RenewTouchPoint();
    HotByteSelected = true;
  }
  DebugWindow::write(QStringLiteral("HotByteLocation::openCard::") + marker->Title);
  auto *holder = new TooltipInitializer(marker, cardText(marker));
  overlays::screenRoot()->addChild(holder);
  connect(holder->tooltip(), &TooltipCard::closed, this, [this] {
    HotByteSelected = false;
    emit cardClosed();
  });
}
