#include "BoatFollow.h"

#include "LatLangLabel.h"
#include "MapArea.h"
#include "ZoomMap.h"

#include "shell/DebugWindow.h"

BoatFollow::BoatFollow(MapArea &map, ZoomMap &zoom) : QObject(&map), m_map(map), m_zoom(zoom) {
  connect(&map, &MapArea::boatFixed, this, &BoatFollow::onBoatFixed);
  connect(&map, &MapArea::navigationChanged, this, &BoatFollow::attach);
  if (LatLangLabel *navigation = map.navigation())
    attach(navigation);
  // After every committed zoom (and every other redraw of the followers)
  // the boat is brought back to the centre for the new scale.
  map.followers().add(
      map.BoatArea(),
      [this](qreal) {
        if (m_on)
          centre();
      },
      this);
}

void BoatFollow::attach(LatLangLabel *navigation) {
  if (navigation)
    connect(navigation, &LatLangLabel::panned, this, [this] { setOn(false); });
}

void BoatFollow::toggle() {
  if (!available()) {
    DebugWindow::write(QStringLiteral("BoatFollow::toggle::no fix to follow yet"));
    return;
  }
  setOn(!m_on);
}

void BoatFollow::setOn(bool on) {
  on = on && available();
  if (on == m_on)
    return;
  m_on = on;
  DebugWindow::write(on ? QStringLiteral("BoatFollow::setOn::on") : QStringLiteral("BoatFollow::setOn::off"));
  if (on)
    centre();
  emit changed(available(), m_on);
}

void BoatFollow::onBoatFixed(qreal latitude, qreal longitude) {
  const bool first = !available();
  m_fix = QPointF(longitude, latitude);
  if (first)
    emit changed(true, m_on);
  if (m_on)
    centre();
}

void BoatFollow::centre() {
  LatLangLabel *navigation = m_map.navigation();
  // A finger on the chart, or a zoom step not yet committed, holds the chart
  // where the user has it; the next fix or the commit centres the boat.
  if (!navigation || !m_fix || navigation->touchCount() > 0 || m_zoom.commitPending())
    return;
  const Coordinates c = m_map.coordinates();
  navigation->centreOn(QPointF(c.xAt(m_fix->x()), c.yAt(m_fix->y())));
}
