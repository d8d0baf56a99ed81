#include "Stage.h"

#include "DevicePixels.h"
#include "TextField.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

namespace platform {

namespace {
#ifdef FISHCHART_MOBILE
InputMode g_inputMode = InputMode::Touch;
#else
InputMode g_inputMode = InputMode::Mouse;
#endif
Stage *g_stage = nullptr;
// Movement beyond which a press and release no longer count as a tap.
constexpr qreal TAP_SLOP = 8.0;
} // namespace

InputMode inputMode() { return g_inputMode; }
void setInputMode(InputMode mode) { g_inputMode = mode; }

Stage::Stage() : m_scene(new QGraphicsScene(this)), m_root(new DisplayObject) {
  m_scene->setSceneRect(0, 0, WIDTH, HEIGHT);
  m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
  m_scene->setBackgroundBrush(Qt::black);
  m_root->setName(QStringLiteral("stage"));
  m_scene->addItem(m_root);
  m_view = new StageView(this, m_scene);
  g_stage = this;
}

Stage::~Stage() {
  if (g_stage == this)
    g_stage = nullptr;
  delete m_view;
  m_scene->removeItem(m_root);
  delete m_root;
}

Stage *Stage::instance() { return g_stage; }

QSizeF Stage::designSizeFor(const QSizeF &window) {
  if (window.width() <= 0 || window.height() <= 0)
    return {WIDTH, HEIGHT};
  // Exactly 3:2 within a pixel stays the design itself.
  const qreal wide = HEIGHT * window.width() / window.height();
  if (std::abs(wide - WIDTH) * window.height() / HEIGHT < 0.5)
    return {WIDTH, HEIGHT};
  if (wide > WIDTH)
    return {wide, HEIGHT};
  return {WIDTH, WIDTH * window.height() / window.width()};
}

void Stage::fitView() {
  if (!m_view)
    return;
  const QSizeF window = m_view->viewport()->size();
  const QSizeF design = designSizeFor(window);
  const bool changed = design != m_design;
  m_design = design;
  m_scene->setSceneRect(QRectF(QPointF(0, 0), design));
  // The surface fills the viewport exactly.
  m_view->setTransform(QTransform::fromScale(window.width() / design.width(), window.height() / design.height()));
  m_view->centerOn(design.width() / 2, design.height() / 2);
  emit resized();
  if (changed)
    emit designResized();
}

QGraphicsView *Stage::view() const { return m_view; }

void Stage::setSystemPointerHidden(bool hidden) {
  if (hidden)
    m_view->viewport()->setCursor(Qt::BlankCursor);
  else
    m_view->viewport()->unsetCursor();
}

bool Stage::systemPointerHidden() const {
  return m_view->viewport()->testAttribute(Qt::WA_SetCursor) && m_view->viewport()->cursor().shape() == Qt::BlankCursor;
}

void Stage::startDrag(DisplayObject *object, int touchId, std::optional<QRectF> bounds) {
  if (!object)
    return;
  m_drags.insert(touchId, {object, object->pos(), m_pointers.value(touchId).pos, bounds});
}

void Stage::stopDrag(DisplayObject *object) {
  for (auto it = m_drags.begin(); it != m_drags.end();) {
    if (it->object == object || !it->object)
      it = m_drags.erase(it);
    else
      ++it;
  }
}

QImage Stage::grab(const QSize &size, qreal ratio) const {
  QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
  m_scene->render(&painter, QRectF(0, 0, size.width(), size.height()), m_scene->sceneRect(), Qt::KeepAspectRatio);
  return image;
}

qreal Stage::devicePixelRatio() const { return m_view->viewport()->devicePixelRatioF(); }

void Stage::setBackgroundCover(QObject *owner, std::function<QRectF()> sceneRect) {
  m_covers.removeIf([owner](const Cover &c) { return !c.owner || c.owner == owner; });
  if (owner && sceneRect)
    m_covers.append({owner, std::move(sceneRect)});
}

void Stage::dispatch(DisplayObject *target, Kind kind, const PointerEvent &base, bool touch) {
  if (!target)
    return;
  // Bubble from the target to the screen root, as the platform's events do.
  QList<QPointer<DisplayObject>> chain;
  for (DisplayObject *o = target; o; o = o->parentObject())
    chain.append(o);
  PointerEvent event = base;
  event.target = target;
  for (const QPointer<DisplayObject> &o : chain) {
    if (!o)
      continue;
    event.currentTarget = o;
    switch (kind) {
    case Kind::Begin: touch ? emit o->touchBegin(event) : emit o->mouseDown(event); break;
    case Kind::Move: touch ? emit o->touchMove(event) : emit o->mouseMove(event); break;
    case Kind::End: touch ? emit o->touchEnd(event) : emit o->mouseUp(event); break;
    case Kind::Tap: touch ? emit o->touchTap(event) : emit o->click(event); break;
    case Kind::Wheel: emit o->mouseWheel(event); break;
    case Kind::Over: emit o->mouseOver(event); break;
    case Kind::Out: emit o->mouseOut(event); break;
    }
    if (event.stopped)
      break;
  }
}

void Stage::moveDrags(int touchId, const QPointF &pos) {
  auto it = m_drags.find(touchId);
  if (it == m_drags.end())
    return;
  DisplayObject *object = it->object;
  if (!object) {
    m_drags.erase(it);
    return;
  }
  QPointF delta = pos - it->pointerStart;
  if (DisplayObject *parent = object->parentObject())
    delta = parent->mapFromScene(pos) - parent->mapFromScene(it->pointerStart);
  QPointF p = it->objectStart + delta;
  if (it->bounds) {
    const QRectF &b = *it->bounds;
    p.setX(std::clamp(p.x(), std::min(b.left(), b.right()), std::max(b.left(), b.right())));
    p.setY(std::clamp(p.y(), std::min(b.top(), b.bottom()), std::max(b.top(), b.bottom())));
  }
  object->setPos(p);
}

void Stage::updateHover(DisplayObject *target, const QPointF &pos) {
  if (target == m_hover)
    return;
  QPointer<DisplayObject> left = m_hover;
  m_hover = target;
  if (left)
    dispatch(left, Kind::Out, {-1, pos, left, nullptr}, false);
  // A mouseOut handler may have removed what the mouse came onto.
  if (m_hover == target && target)
    dispatch(target, Kind::Over, {-1, pos, target, nullptr}, false);
}

void Stage::pointerLeave() { updateHover(nullptr, m_mousePos); }

void Stage::pointerDown(int touchId, const QPointF &pos) {
  bool touch = touchId >= 0;
  if (!touch)
    m_mousePos = pos;
  DisplayObject *target = m_root->hitTarget(pos);
  // A press anywhere but on an input field takes the focus away, as on a phone.
  auto *field = qobject_cast<TextField *>(target);
  if (!field || field->fieldType() != TextField::Input)
    m_scene->clearFocus();
  m_pointers.insert(touchId, {pos, pos, target});
  if (!touch)
    updateHover(target, pos);
  PointerEvent event{touchId, pos, target, nullptr};
  touch ? emit stageTouchBegin(event) : emit stageMouseDown(event);
  dispatch(target, Kind::Begin, event, touch);
}

void Stage::wheel(const QPointF &pos, qreal notches) {
  PointerEvent event{-1, pos, m_root->hitTarget(pos), nullptr};
  event.wheelNotches = notches;
  dispatch(event.target, Kind::Wheel, event, false);
}

void Stage::pointerMove(int touchId, const QPointF &pos) {
  bool touch = touchId >= 0;
  if (!touch)
    m_mousePos = pos;
  if (m_pointers.contains(touchId))
    m_pointers[touchId].pos = pos;
  moveDrags(touchId, pos);
  DisplayObject *target = m_root->hitTarget(pos);
  if (!touch)
    updateHover(target, pos);
  PointerEvent event{touchId, pos, target, nullptr};
  touch ? emit stageTouchMove(event) : emit stageMouseMove(event);
  dispatch(target, Kind::Move, event, touch);
}

void Stage::pointerUp(int touchId, const QPointF &pos) {
  bool touch = touchId >= 0;
  if (!touch)
    m_mousePos = pos;
  moveDrags(touchId, pos);
  Pointer pointer = m_pointers.take(touchId);
  DisplayObject *target = m_root->hitTarget(pos);
  if (!touch)
    updateHover(target, pos);
  PointerEvent event{touchId, pos, target, nullptr};
  touch ? emit stageTouchEnd(event) : emit stageMouseUp(event);
  dispatch(target, Kind::End, event, touch);
  QLineF moved(pointer.startPos, pos);
  if (target && pointer.beginTarget == target && moved.length() <= TAP_SLOP)
    dispatch(target, Kind::Tap, event, touch);
}

// ---- StageView

StageView::StageView(Stage *stage, QGraphicsScene *scene) : QGraphicsView(scene), m_stage(stage) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  // A frame repaints the one rectangle round what changed: a pan or a pinch
  // leaves the header and the menus beside the chart alone. (One rectangle,
  // not the changed parts each: the clip stays a rectangle, which the
  // raster engine blits through; the scene does not map the markers the
  // chart draws itself, see DisplayObject::updateSceneWalk.)
  setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
  setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
  setBackgroundBrush(Qt::black);
  // The background brush fills what each repaint repaints; the widget's own
  // fill before it would fill it a second time.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  setInteractive(true);
  resize(Stage::WIDTH * 2, Stage::HEIGHT * 2);
}

bool StageView::viewportEvent(QEvent *event) {
  switch (event->type()) {
  case QEvent::TouchBegin:
  case QEvent::TouchUpdate:
  case QEvent::TouchEnd:
  case QEvent::TouchCancel: {
    auto *touch = static_cast<QTouchEvent *>(event);
    for (const QEventPoint &point : touch->points()) {
      // Exact sub-pixel mapping; mapToScene() would round to whole pixels.
      // The global position is the one every sender fills in.
      QPointF local = viewport()->mapFromGlobal(point.globalPosition());
      QPointF pos = viewportTransform().inverted().map(local);
      int id = point.id();
      if (point.state() == QEventPoint::Pressed)
        m_stage->pointerDown(id, pos);
      else if (point.state() == QEventPoint::Updated)
        m_stage->pointerMove(id, pos);
      else if (point.state() == QEventPoint::Released || event->type() == QEvent::TouchCancel)
        m_stage->pointerUp(id, pos);
    }
    event->accept();
    return true;
  }
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::MouseButtonRelease: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    QPointF pos = viewportTransform().inverted().map(mouse->position());
    if (event->type() == QEvent::MouseMove)
      m_stage->pointerMove(-1, pos);
    else if (event->type() == QEvent::MouseButtonRelease)
      m_stage->pointerUp(-1, pos);
    else
      m_stage->pointerDown(-1, pos);
    // Input widgets inside the scene (text fields) still get their clicks.
    return QGraphicsView::viewportEvent(event);
  }
  case QEvent::Leave: m_stage->pointerLeave(); return QGraphicsView::viewportEvent(event);
  case QEvent::Wheel: {
    auto *wheel = static_cast<QWheelEvent *>(event);
    m_stage->wheel(viewportTransform().inverted().map(wheel->position()), wheel->angleDelta().y() / 120.0);
    event->accept();
    return true;
  }
  default: return QGraphicsView::viewportEvent(event);
  }
}

void StageView::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  m_stage->fitView();
}

void StageView::drawBackground(QPainter *painter, const QRectF &rect) {
  const QTransform t = deviceTransform(painter);
  if (backgroundBrush().style() == Qt::NoBrush || t.type() > QTransform::TxScale || m_stage->m_covers.isEmpty())
    return QGraphicsView::drawBackground(painter, rect);
  // Only device pixels inside a cover by one more are left out: its edges
  // may be drawn antialiased, and a picture blitted at whole pixels (the
  // chart's tiles) may leave its outermost pixel partly transparent, which
  // would blend over what the last frame left there.
  QRegion fill(t.mapRect(rect).toAlignedRect());
  for (const Stage::Cover &cover : std::as_const(m_stage->m_covers)) {
    if (!cover.owner)
      continue;
    const QRectF r = t.mapRect(cover.sceneRect());
    if (r.isEmpty())
      continue;
    fill -= QRect(QPoint(int(std::ceil(r.left())) + 1, int(std::ceil(r.top())) + 1),
                  QPoint(int(std::floor(r.right())) - 2, int(std::floor(r.bottom())) - 2));
  }
  painter->save();
  drawInDevicePixels(painter, QPointF(0, 0));
  for (const QRect &r : fill)
    painter->fillRect(r, backgroundBrush());
  painter->restore();
}

void StageView::keyPressEvent(QKeyEvent *event) {
  bool cancel = false;
  if (event->key() == Qt::Key_Back || (event->key() == Qt::Key_Escape && !scene()->focusItem())) {
    emit m_stage->backKey(&cancel);
    if (cancel)
      return event->accept();
  } else if (event->key() == Qt::Key_Search) {
    emit m_stage->searchKey(&cancel);
    if (cancel)
      return event->accept();
  }
  QGraphicsView::keyPressEvent(event);
}

} // namespace platform
