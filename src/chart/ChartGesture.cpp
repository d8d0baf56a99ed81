#include "ChartGesture.h"

#include "shell/Global.h"

#include "platform/Clock.h"
#include "platform/DisplayObject.h"
#include "platform/Stage.h"

#include <QLineF>

using platform::DisplayObject;
using platform::PointerEvent;

namespace {
// A pinch of 100 pixels more finger distance is one zoom level.
constexpr qreal PIXELS_PER_LEVEL = 100;
} // namespace

ChartGesture::ChartGesture(DisplayObject *chartProper, const QList<DisplayObject *> &touchTargets, QObject *parent) :
    QObject(parent), m_chartProper(chartProper) {
  m_hold.setSingleShot(true);
  m_hold.setInterval(LONG_PRESS_MS);
  connect(&m_hold, &platform::Timer::timeout, this, &ChartGesture::onHeld);
  auto *stage = platform::Stage::instance();
  if (Global::isMobileMode()) {
    auto began = [this](const PointerEvent &e) { begin(e.touchId, e.stagePos); };
    for (DisplayObject *target : touchTargets)
      connect(target, &DisplayObject::touchBegin, this, began);
    // Moves and ends anywhere on the screen, so a finger that leaves the
    // touch surface (over a panel, or off the edge) still ends its gesture.
    if (stage) {
      connect(stage, &platform::Stage::stageTouchMove, this,
              [this](const PointerEvent &e) { move(e.touchId, e.stagePos); });
      connect(stage, &platform::Stage::stageTouchEnd, this,
              [this](const PointerEvent &e) { end(e.touchId, e.stagePos); });
    }
  } else {
    connect(chartProper, &DisplayObject::mouseDown, this, &ChartGesture::onMouseDown);
    if (stage)
      connect(stage, &platform::Stage::stageMouseUp, this, [this](const PointerEvent &e) { mouseUp(e.stagePos); });
  }
}

ChartGesture::~ChartGesture() { QObject::disconnect(m_mouseFrame); }

int ChartGesture::indexOf(int id) const {
  for (int i = 0; i < m_points.size(); ++i)
    if (m_points[i].id == id)
      return i;
  return -1;
}

void ChartGesture::begin(int id, const QPointF &stagePos) {
  if ((m_blocked && m_blocked()) || indexOf(id) >= 0)
    return;
  m_mouse = id == MOUSE;
  if (!m_mouse)
    emit touched();
  m_points.append({id, stagePos, stagePos});
  m_pinchBase = m_level ? m_level() : 0;
  // A second finger stops the pan of the first for good: from now on the
  // fingers pinch.
  m_panning = m_points.size() == 1;
  if (m_panning) {
    m_hold.start();
    emit pressed(stagePos);
  } else {
    m_hold.stop();
  }
}

void ChartGesture::move(int id, const QPointF &stagePos) {
  const int index = indexOf(id);
  if (index < 0)
    return;
  m_points[index].latest = stagePos;
  if (QLineF(m_points[index].start, stagePos).length() > DRAG_THRESHOLD)
    m_hold.stop();
  if (m_points.size() == 1) {
    emit moved(stagePos);
  } else if (m_points.size() == 2) {
    const qreal d0 = QLineF(m_points[0].start, m_points[1].start).length();
    const qreal d1 = QLineF(m_points[0].latest, m_points[1].latest).length();
    emit pinched(m_pinchBase + (d1 - d0) / PIXELS_PER_LEVEL);
  }
}

void ChartGesture::end(int id, const QPointF &stagePos) {
  const int index = indexOf(id);
  if (index < 0)
    return;
  m_panning = false;
  m_hold.stop();
  if (m_points.size() == 1)
    emit released(stagePos);
  else if (m_points.size() == 2)
    emit pinchEnded();
  m_points.removeAt(index);
  if (m_points.isEmpty() && !m_mouse)
    emit allUp();
}

void ChartGesture::abandon() {
  m_hold.stop();
  m_panning = false;
  m_points.clear();
  QObject::disconnect(m_mouseFrame);
  m_mouseFrame = {};
  emit allUp();
}

void ChartGesture::onHeld() {
  if (m_points.size() != 1 || !m_panning)
    return;
  const QPointF at = m_points.front().start;
  abandon();
  emit longPressed(at);
}

void ChartGesture::onMouseDown(const PointerEvent &event) {
  const bool wasDown = indexOf(MOUSE) >= 0;
  begin(MOUSE, event.stagePos);
  if (wasDown || indexOf(MOUSE) < 0)
    return;
  QObject::disconnect(m_mouseFrame);
  m_mouseFrame = platform::Clock::instance().onFrame(this, [this] { onMouseFrame(); });
}

void ChartGesture::onMouseFrame() {
  auto *stage = platform::Stage::instance();
  if (!stage)
    return;
  const QPointF mouse = stage->mousePos();
  if (!overChartProper(mouse)) {
    // Leaving the chart proper ends the drag, as a release there would.
    mouseUp(mouse);
    return;
  }
  move(MOUSE, mouse);
}

void ChartGesture::mouseUp(const QPointF &stagePos) {
  if (indexOf(MOUSE) < 0)
    return;
  QObject::disconnect(m_mouseFrame);
  m_mouseFrame = {};
  end(MOUSE, stagePos);
}

bool ChartGesture::overChartProper(const QPointF &stagePos) const {
  auto *stage = platform::Stage::instance();
  if (!m_chartProper || !stage)
    return false;
  DisplayObject *hit = stage->root()->hitTarget(stagePos);
  return hit && (hit == m_chartProper || m_chartProper->isAncestorOf(hit));
}
