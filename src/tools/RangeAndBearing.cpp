#include "RangeAndBearing.h"

#include "chart/ChartBitmapCache.h"
#include "chart/MapArea.h"

#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/TextField.h"

#include <QLineF>
#include <QtMath>

using platform::DisplayObject;
using platform::TextField;

namespace {
// Where the panel rests: under the chart's middle, clear of the zoom buttons
// and the layer list.
constexpr QPointF PANEL_POS{88, 228};
const QString SELECT_FIRST = QStringLiteral("SELECT FIRST POINT");
// A release this close to the first point was a tap on it: the second
// point is still to come.
constexpr qreal TAP_SLOP = 8;

} // namespace

qreal RangeAndBearing::distanceNm(qreal lat1, qreal lon1, qreal lat2, qreal lon2) {
  const qreal p1 = lat1 / DEGREES_PER_RADIAN, p2 = lat2 / DEGREES_PER_RADIAN;
  const qreal dLat = p2 - p1, dLon = (lon2 - lon1) / DEGREES_PER_RADIAN;
  const qreal h = std::pow(std::sin(dLat / 2), 2) + std::cos(p1) * std::cos(p2) * std::pow(std::sin(dLon / 2), 2);
  const qreal c = 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
  return tracetools::truncated2(EARTH_RADIUS_KM * c / KM_PER_NAUTICAL_MILE);
}

qreal RangeAndBearing::bearing(qreal lat1, qreal lon1, qreal lat2, qreal lon2) {
  // Latitudes stretched as on a chart of constant courses.
  auto stretched = [](qreal lat) { return std::log(std::tan(M_PI / 4 + lat / DEGREES_PER_RADIAN / 2)); };
  qreal dLon = lon2 - lon1;
  // The short way round across 180 degrees.
  if (dLon > 180)
    dLon -= 360;
  else if (dLon < -180)
    dLon += 360;
  const qreal a = std::atan2(dLon / DEGREES_PER_RADIAN, stretched(lat2) - stretched(lat1)) * DEGREES_PER_RADIAN;
  return a > 0 ? a : a + 360;
}

QString RangeAndBearing::distanceText(qreal nm) {
  return QStringLiteral(" - ") + tracetools::number(nm) + QStringLiteral(" NAUTICAL MILE ");
}

RangeAndBearing::RangeAndBearing(MapArea &map, DisplayObject *parent) :
    ChartTool(map, map.TraceArea(), QStringLiteral("RangeCursor"), parent) {
  platform::Assets::build(this, QStringLiteral("RangeAndBearingBG"));
  setName(QStringLiteral("RangeAndBearing"));
  setPos(PANEL_POS);
  hide();
  for (const char *name : {"btnStart", "btnEnd", "btnClear", "btnBoat", "btnBack"})
    if (DisplayObject *b = childByName(QString::fromLatin1(name))) {
      b->setButtonMode(true);
      b->setMouseChildren(false);
    }
  shell::onTap(childByName(QStringLiteral("btnStart")), this, [this] { start(); });
  shell::onTap(childByName(QStringLiteral("btnEnd")), this, [this] { finish(m_pointer, true); });
  shell::onTap(childByName(QStringLiteral("btnClear")), this, [this] { clear(); });
  shell::onTap(childByName(QStringLiteral("btnBoat")), this, [this] { startFromBoat(); });
  shell::onTap(childByName(QStringLiteral("btnBack")), this, [this] { deactivate(); });
  clear();
}

RangeAndBearing::~RangeAndBearing() {
  stopListening();
  removeMarks();
}

void RangeAndBearing::activate() {
  clear();
  show();
  if (DisplayObject *root = parentObject())
    root->raiseToTop(this);
}

void RangeAndBearing::deactivate() {
  if (!isVisible() && !m_start)
    return;
  clear();
  hide();
}

TextField *RangeAndBearing::field(const char *name) const { return child<TextField>(QString::fromLatin1(name)); }

void RangeAndBearing::hideControls(bool flag) {
  if (DisplayObject *b = childByName(QStringLiteral("btnStart")))
    b->setVisibleFlag(flag);
  for (const char *name : {"btnEnd", "btnClear"})
    if (DisplayObject *b = childByName(QString::fromLatin1(name)))
      b->setVisibleFlag(!flag);
}

void RangeAndBearing::start() {
  if (m_start)
    clear();
  hideControls(false);
  stopListening();
  startPicking();
}

void RangeAndBearing::canvasPressEvent(const ChartPointer &pointer) {
  m_pointer = pointer.stagePos;
  if (!m_start) {
    firstPoint(pointer.areaPos);
    return;
  }
  m_endFlag = true;
  finish(pointer.stagePos, true);
}

void RangeAndBearing::canvasMoveEvent(const ChartPointer &pointer) { m_pointer = pointer.stagePos; }

void RangeAndBearing::canvasReleaseEvent(const ChartPointer &pointer) {
  // A release anywhere away from the first point ends a drag begun on the
  // chart there, so a finger lifted over a panel or off the edge does not
  // leave the line hanging; one on the first point leaves it to a second tap.
  if (!m_start || m_end || QLineF(m_start->mapToScene(QPointF(0, 0)), pointer.stagePos).length() <= TAP_SLOP)
    return;
  m_endFlag = true;
  finish(pointer.stagePos, true);
}

void RangeAndBearing::stopListening() {
  stopPicking();
  disconnect(m_frame);
}

void RangeAndBearing::firstPoint(const QPointF &areaPos) {
  m_start = platform::Assets::create(QStringLiteral("TraceStart"), area());
  m_start->setPos(areaPos);
  m_line = platform::Assets::create(QStringLiteral("TraceLine"), area());
  m_line->setPos(areaPos);
  for (DisplayObject *mark : {m_start.data(), m_line.data()}) {
    mark->setMouseEnabled(false);
    mark->setMouseChildren(false);
  }
  redrawMarks();
  disconnect(m_frame);
  m_frame = platform::Clock::instance().onFrame(this, [this] { update(); });
  update();
}

void RangeAndBearing::update() {
  if (!m_line)
    return;
  const ChartPointer to = toChart(m_pointer);
  const Position from = toPosition(map().MainArea()->mapFromItem(area(), m_line->pos()));
  tracetools::aimLine(m_line, to.areaPos);
  qreal b = 360, nm = 0;
  if (hasPositions()) {
    b = bearing(from.latitude, from.longitude, to.position.latitude, to.position.longitude);
    nm = distanceNm(from.latitude, from.longitude, to.position.latitude, to.position.longitude);
  }
  if (TextField *f = field("txtDL"))
    f->setText(QStringLiteral("o"));
  if (TextField *f = field("txtDegree"))
    f->setText(QString::number(qFloor(b + 0.5)));
  if (TextField *f = field("txtDistance"))
    f->setText(distanceText(nm));
}

void RangeAndBearing::finish(const QPointF &stagePos, bool showStart) {
  if (showStart)
    hideControls(true);
  m_pointer = stagePos;
  const bool place = m_endFlag && m_start && !m_end;
  if (place)
    update();
  stopListening();
  if (!place) {
    clear();
    return;
  }
  m_end = platform::Assets::create(QStringLiteral("TraceEnd"), area());
  m_end->setMouseEnabled(false);
  m_end->setPos(area()->mapFromScene(stagePos));
  redrawMarks();
  // The result stays to be read; Clear takes it away, as Start and Back do.
  if (DisplayObject *b = childByName(QStringLiteral("btnClear")))
    b->setVisibleFlag(true);
}

void RangeAndBearing::clear() {
  m_endFlag = false;
  removeMarks();
  if (TextField *f = field("txtDistance"))
    f->setText(SELECT_FIRST);
  for (const char *name : {"txtDL", "txtDegree"})
    if (TextField *f = field(name))
      f->setText(QString());
  stopListening();
  hideControls(true);
}

bool RangeAndBearing::startFromBoat() {
  DisplayObject *boat = map().BoatIcon();
  if (!boat || !boat->isVisible())
    return false;
  clear();
  start();
  const QPointF stagePos = boat->mapToScene(QPointF(0, 0));
  m_pointer = stagePos;
  firstPoint(area()->mapFromScene(stagePos));
  return true;
}

void RangeAndBearing::redrawMarks() {
  for (DisplayObject *mark : {m_start.data(), m_end.data()})
    counterScale(mark);
  counterScale(m_line, false);
}

void RangeAndBearing::removeMarks() {
  for (DisplayObject *mark : {m_start.data(), m_end.data(), m_line.data()})
    if (mark)
      mark->removeFromParentAndDelete();
  m_start = m_end = m_line = nullptr;
}
