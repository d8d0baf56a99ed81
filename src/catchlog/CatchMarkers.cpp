/*
 * Draws a marker for each of the newest catches and reports taps by id. The log's changed() and
 * the map's completed() both lead to rebuild(), which throws the markers away, makes them again
 * and ends in redraw(). The map's followers run redraw() alone, which places the existing markers
 * and counter-scales them.
 */
#include "catchlog/CatchMarkers.h"

#include "catchlog/CatchLog.h"
#include "catchlog/CatchVO.h"

#include "chart/ChartBitmapCache.h"
#include "chart/LatLangLabel.h"
#include "chart/MapArea.h"
#include "layers/DisplayOptions.h"
#include "overlays/OverlayStyle.h"
#include "widgets/MyRadioButton.h"

#include "shell/DebugWindow.h"
#include "shell/Global.h"

using platform::DisplayObject;

// No marker is made here: the first ones come with one of the two signals or a direct call of
// rebuild().
CatchMarkers::CatchMarkers(MapArea &map, CatchLog &log, DisplayOptions &layers) :
    QObject(&map), m_map(map), m_log(&log), m_layers(layers) {
  m_area = new DisplayObject(map.MainContainerArea());
  m_area->setName(QString::fromLatin1(AREA));
  m_area->setMouseEnabled(false);
  map.MainArea()->addRider(m_area);
  map.followers().add(m_area, [this](qreal) { redraw(); });
  connect(&log, &CatchLog::changed, this, &CatchMarkers::rebuild);
  // The chart's coordinates are known once its grid layer is in.
  connect(&map, &MapArea::completed, this, &CatchMarkers::rebuild);
}

QList<CatchVO *> CatchMarkers::markers() const { return overlays::markersIn<CatchVO>(m_area); }

CatchVO *CatchMarkers::marker(const QString &id) const {
  for (CatchVO *m : markers())
    if (m->Id == id)
      return m;
  return nullptr;
}

void CatchMarkers::rebuild() {
  for (CatchVO *m : markers())
    m->removeFromParentAndDelete();
  // The old markers are gone by now, so without a log or a complete chart the area stays empty.
  if (!m_log || !m_map.isComplete())
    return;
  const QList<catchlog::Catch> catches = m_log->catches();
  // As many as an overlay may show, the newest.
  const qsizetype shown = std::min<qsizetype>(catches.size(), overlays::MAX_MARKERS);
  if (shown < catches.size())
    DebugWindow::write(
        QStringLiteral("CatchMarkers::rebuild::%1 catches, the newest %2 shown\n").arg(catches.size()).arg(shown));
  const bool touch = Global::isMobileMode();
  // Oldest first, so the newest lies on top.
  for (qsizetype i = shown - 1; i >= 0; --i) {
    auto *marker = new CatchVO(catches[i], m_area);
    // The handler keeps the id rather than the marker, because a change of the log deletes the
    // markers.
    const QString id = marker->Id;
    connect(marker->icon(), touch ? &DisplayObject::touchBegin : &DisplayObject::click, this,
            [this, id](const platform::PointerEvent &) {
              // The finger that opens the card does not pan the chart.
              if (Global::isMobileMode() && m_map.navigation())
                m_map.navigation()->RenewTouchPoint();
              emit tapped(id);
            });
  }
  redraw();
}

void CatchMarkers::place(CatchVO *marker) const {
  const Coordinates c = m_map.coordinates();
  marker->setPos(c.xAt(marker->Longitude), c.yAt(marker->Latitude));
}

void CatchMarkers::redraw() {
  overlays::counterScale(m_map, markers(), [this](CatchVO *marker) { place(marker); });
}

void CatchMarkers::setShown(bool on) {
  m_shown = on;
  m_area->setVisibleFlag(on);
  // Set only on a difference, since the call may come from the button's own switched().
  if (m_button && m_button->Selected() != on)
    m_button->setSelected(on);
}

void CatchMarkers::addButton() {
  if (m_button)
    return;
  m_button = new MyRadioButton(QStringLiteral("catches"), QStringLiteral("My catches"));
  // setShown() may have run before there was a button, so the state is taken from m_shown.
  m_button->setSelected(m_shown);
  m_map.addButton(m_button);
  connect(m_button, &MyRadioButton::switched, this, [this](const QString &, bool selected) {
    setShown(selected);
    // As after any layer switch, the panel goes by itself.
    m_layers.hideWithDelay();
  });
}
