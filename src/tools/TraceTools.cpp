#include "TraceTools.h"

#include "chart/MapArea.h"

#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/Stage.h"

#include <cmath>

using platform::DisplayObject;
using platform::PointerEvent;

namespace tracetools {

namespace {
constexpr QPointF PARKED{-200, -200};
} // namespace

DisplayObject *makeHitArea(DisplayObject *area) {
  auto *hit = new DisplayObject(area);
  hit->setName(QStringLiteral("TraceHit"));
  const QSizeF s = MapArea::windowSize();
  hit->graphics().beginFill(0x000000, 0);
  hit->graphics().drawRect(-s.width() / 2, -s.height() / 2, s.width(), s.height());
  hit->graphics().endFill();
  hit->hide();
  return hit;
}

QList<QMetaObject::Connection> listen(DisplayObject *target, QObject *context, PointerHandler press,
                                      PointerHandler move, PointerHandler release) {
  QList<QMetaObject::Connection> out;
  auto *stage = platform::Stage::instance();
  auto onPress = [press](const PointerEvent &e) {
    e.stopPropagation();
    press(e.stagePos);
  };
  auto onMove = [move](const PointerEvent &e) { move(e.stagePos); };
  auto onRelease = [release](const PointerEvent &e) { release(e.stagePos); };
  const bool touch = Global::isMobileMode();
  out << QObject::connect(target, touch ? &DisplayObject::touchBegin : &DisplayObject::mouseDown, context, onPress);
  if (stage)
    out << QObject::connect(stage, touch ? &platform::Stage::stageTouchMove : &platform::Stage::stageMouseMove, context,
                            onMove)
        << QObject::connect(stage, touch ? &platform::Stage::stageTouchEnd : &platform::Stage::stageMouseUp, context,
                            onRelease);
  return out;
}

void disconnectAll(QList<QMetaObject::Connection> &connections) {
  for (const QMetaObject::Connection &c : std::as_const(connections))
    QObject::disconnect(c);
  connections.clear();
}

void aimLine(DisplayObject *line, const QPointF &to) {
  if (!line)
    return;
  const QPointF d = to - line->pos();
  line->setRotationDegrees(0);
  if (DisplayObject *mask = line->childByName(QStringLiteral("mcMask")))
    mask->setWidth(std::hypot(d.x(), d.y()));
  line->setRotationDegrees(std::atan2(d.y(), d.x()) * 180 / M_PI);
}

QString number(qreal value) { return QString::number(value, 'g', 12); }

qreal truncated2(qreal value) { return std::trunc(value * 100) / 100; }

void Cursor::make(DisplayObject *root, const QString &name) {
  destroy();
  m_cursor = platform::Assets::create(QStringLiteral("TraceCursor"), root);
  m_cursor->setName(name);
  m_cursor->setMouseEnabled(false);
  m_cursor->setMouseChildren(false);
  park();
}

void Cursor::follow(const QPointF &stagePos, const MapArea *map) {
  if (!m_cursor || !map)
    return;
  DisplayObject *root = map->screenRoot();
  m_cursor->setPos(root->mapFromScene(stagePos));
  // Over a control that lies on the chart window (a panel's button) the
  // pointer is the control's, not a pick.
  const bool over = map->takesPointerAt(stagePos);
  m_cursor->setVisibleFlag(over);
  if (over)
    root->raiseToTop(m_cursor);
  showSystemPointer(!over);
}

void Cursor::park() {
  showSystemPointer(true);
  if (!m_cursor)
    return;
  m_cursor->setPos(PARKED);
  m_cursor->hide();
}

void Cursor::showSystemPointer(bool shown) {
  // Only the desktop has a pointer to hide; a finger cursor on a phone
  // stands alone.
  platform::Stage *stage = platform::Stage::instance();
  if (!stage || (Global::isMobileMode() && !stage->systemPointerHidden()))
    return;
  stage->setSystemPointerHidden(!shown);
}

void Cursor::destroy() {
  if (m_cursor)
    m_cursor->removeFromParentAndDelete();
  m_cursor = nullptr;
}

PickSurface::~PickSurface() {
  stop();
  m_cursor.destroy();
}

void PickSurface::attach(MapArea *map, DisplayObject *area, const QString &cursorName, QObject *owner,
                         std::function<void()> redraw) {
  m_map = map;
  if (!map || !area)
    return;
  m_hit = makeHitArea(area);
  m_cursor.make(map->screenRoot(), cursorName);
  QPointer<QObject> guard(owner);
  map->followers().add(area, [guard, redraw](qreal) {
    if (guard)
      redraw();
  });
}

void PickSurface::listen(QObject *context, PointerHandler press, PointerHandler move, PointerHandler release) {
  stop();
  if (!m_hit)
    return;
  m_hit->show();
  m_input = tracetools::listen(m_hit, context, std::move(press), std::move(move), std::move(release));
  // The pointer already over the chart turns into the tool's cursor at once.
  if (!Global::isMobileMode())
    if (platform::Stage *stage = platform::Stage::instance())
      followCursor(stage->mousePos());
}

void PickSurface::followCursor(const QPointF &stagePos) { m_cursor.follow(stagePos, m_map); }

void PickSurface::stop() {
  disconnectAll(m_input);
  if (m_hit)
    m_hit->hide();
  m_cursor.park();
}

void counterScale(DisplayObject *mark, const MapArea *map, bool bothAxes) {
  if (!mark || !map)
    return;
  const DisplayObject *chart = map->MainContainerArea();
  if (bothAxes)
    mark->setScaleX(1 / chart->scaleX());
  mark->setScaleY(1 / chart->scaleY());
}

} // namespace tracetools
