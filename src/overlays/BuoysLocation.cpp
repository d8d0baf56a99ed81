#include "BuoysLocation.h"

#include "BuoysVO.h"
#include "OverlayStyle.h"
#include "TooltipInitializerBuoys.h"

#include "chart/LatLangLabel.h"
#include "chart/MapArea.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/Global.h"

using platform::DisplayObject;

BuoysLocation::BuoysLocation(QObject *parent) : QObject(parent) {}

void BuoysLocation::attach(MapArea &map) { m_map = &map; }

// Between chart screens there is no canvas, and so no marker.
DisplayObject *BuoysLocation::container() const { return m_map ? m_map->BuoysArea() : nullptr; }

void BuoysLocation::init() {
  m_slots.fill(nullptr);
  Counter = 0;
  if (!m_listening) {
    Events::listenAnywhere(UIEvent::BUOYS_SELECTION, this, [this](const UIEvent &e) { onBuoysSelection_EH(e); });
    m_listening = true;
  }
  drawLocation();
  Data = QDomElement();
}

void BuoysLocation::drawLocation() {
  if (!m_map)
    qFatal("BuoysLocation::drawLocation::no chart screen attached");
  DisplayObject *area = container();
  area->setMouseEnabled(false);
  if (Data.isNull())
    return;
  overlays::buildMarkers<BuoysVO>(
      Data, area, QStringLiteral("BuoysLocation"), QStringLiteral("label"), this,
      [](BuoysVO *marker) { return marker->hitArea(); }, [this](BuoysVO *marker) { place(marker); },
      [this](BuoysVO *marker) { openCard(marker); });
}

void BuoysLocation::place(BuoysVO *marker) const {
  const QPointF p = overlays::chartPoint(*m_map, marker->Latitude, marker->Longitude);
  const QPointF s = overlays::chartScale(*m_map);
  marker->setPos(p.x() - 2 / s.x() - s.x() / 18, p.y() - marker->height() / 4 - s.y() / 18);
}

QList<BuoysVO *> BuoysLocation::markers() const { return overlays::markersIn<BuoysVO>(container()); }

void BuoysLocation::redraw() {
  overlays::counterScale(*m_map, markers(), [this](BuoysVO *marker) { place(marker); });
}

BuoysVO *BuoysLocation::slot(int index) const {
  return index >= 1 && index <= SLOTS ? m_slots[std::size_t(index - 1)].data() : nullptr;
}

QString BuoysLocation::cardText(const BuoysVO *marker) {
  return QStringLiteral("<p align=\"left\"><b>") + marker->Label +
         QStringLiteral("</b><br/><font color=\"#000000\" size=\"12\" face=\"Verdana, Arial, Helvetica, "
                        "sans-serif\">") +
         marker->Description +
         QStringLiteral("</font><br/><br/><p align=\"center\"><font color=\"#0000ff\" size=\"12\" face=\"Verdana, "
                        "Arial, Helvetica, sans-serif\" underline=\"true\"><b><a href=\"") +
         marker->Link +
         QStringLiteral("\" target=\"_blank\">Buoys History <br/>(opens in browser)</a></b></font></p></p>");
}

void BuoysLocation::openCard(BuoysVO *marker) {
  if (Global::isMobileMode()) {
    // A marker lies on a loaded chart, which has its navigation.
    m_map->navigation()->RenewTouchPoint();
    BuoysSelected = true;
  }
  DebugWindow::write(QStringLiteral("BuoysLocation::openCard::") + marker->Label);
  // With the report full, only a buoy in it can be toggled (out).
  auto *holder = new TooltipInitializerBuoys(marker->hitArea(), cardText(marker), Counter >= SLOTS);
  overlays::screenRoot()->addChild(holder);
  connect(holder->tooltip(), &TooltipCard::closed, this, [this] { BuoysSelected = false; });
}

void BuoysLocation::onBuoysSelection_EH(const UIEvent &event) {
  auto *marker = qobject_cast<BuoysVO *>(event.data().value<QObject *>());
  if (marker)
    toggleBuoy(marker);
}

void BuoysLocation::toggleBuoy(BuoysVO *marker) {
  if (marker->Checked) {
    for (QPointer<BuoysVO> &s : m_slots)
      if (s == marker)
        s = nullptr;
    if (marker->Ind >= 1 && marker->Ind <= SLOTS)
      emit reportColumn(marker->Ind, NO_BUOY_TITLE, QString());
    --Counter;
    marker->Ind = 0;
    marker->checkMark()->hide();
    marker->Checked = false;
  } else if (Counter < SLOTS) {
    ++Counter;
    for (int i = 0; i < SLOTS; ++i)
      if (!m_slots[std::size_t(i)]) {
        m_slots[std::size_t(i)] = marker;
        marker->Ind = i + 1;
        break;
      }
    marker->checkMark()->show();
    marker->Checked = true;
    emit reportColumn(marker->Ind, marker->Label, marker->Report);
  }
  emit noBuoyHint(Counter == 0);
}
