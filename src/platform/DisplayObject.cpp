#include "DisplayObject.h"

#include "Clock.h"
#include "DevicePixels.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>
#include <queue>

namespace platform {

namespace {
QColor rgbColor(quint32 rgb, qreal alpha) {
  QColor c(QRgb(0xFF000000u | (rgb & 0xFFFFFFu)));
  c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return c;
}
} // namespace

QPointF PointerEvent::localPos() const { return currentTarget ? currentTarget->mapFromScene(stagePos) : stagePos; }

// ---- Graphics

void Graphics::clear() {
  m_shapes.clear();
  m_line = QPainterPath();
  m_pen = QPen(Qt::NoPen);
  m_brush = QBrush(Qt::NoBrush);
  if (m_changed)
    m_changed();
}

void Graphics::lineStyle(qreal width, quint32 rgb, qreal alpha) {
  flushLine();
  // A zero width is a hairline in the app's terms: thinnest visible line.
  m_pen = QPen(rgbColor(rgb, alpha), width);
  m_pen.setCosmetic(width == 0);
  m_pen.setCapStyle(Qt::RoundCap);
  m_pen.setJoinStyle(Qt::RoundJoin);
}

void Graphics::noLine() {
  flushLine();
  m_pen = QPen(Qt::NoPen);
}

void Graphics::beginFill(quint32 rgb, qreal alpha) {
  flushLine();
  m_brush = QBrush(rgbColor(rgb, alpha));
}

void Graphics::endFill() {
  flushLine();
  m_brush = QBrush(Qt::NoBrush);
}

void Graphics::drawRect(qreal x, qreal y, qreal w, qreal h) {
  QPainterPath p;
  p.addRect(x, y, w, h);
  add(p);
}

void Graphics::drawRoundRect(qreal x, qreal y, qreal w, qreal h, qreal ellipseW, qreal ellipseH) {
  QPainterPath p;
  if (ellipseH < 0)
    ellipseH = ellipseW;
  p.addRoundedRect(x, y, w, h, ellipseW / 2, ellipseH / 2);
  add(p);
}

void Graphics::drawCircle(qreal x, qreal y, qreal radius) {
  QPainterPath p;
  p.addEllipse(QPointF(x, y), radius, radius);
  add(p);
}

void Graphics::drawEllipse(qreal x, qreal y, qreal w, qreal h) {
  QPainterPath p;
  p.addEllipse(x, y, w, h);
  add(p);
}

void Graphics::moveTo(qreal x, qreal y) { m_line.moveTo(x, y); }

void Graphics::lineTo(qreal x, qreal y) {
  if (m_line.elementCount() == 0)
    m_line.moveTo(0, 0);
  m_line.lineTo(x, y);
  if (m_changed)
    m_changed();
}

void Graphics::drawPath(const QPainterPath &path) { add(path); }

void Graphics::add(const QPainterPath &path) {
  flushLine();
  m_shapes.push_back({path, m_pen, m_brush, false});
  if (m_changed)
    m_changed();
}

void Graphics::flushLine() {
  if (m_line.elementCount() < 2) {
    m_line = QPainterPath();
    return;
  }
  m_shapes.push_back({m_line, m_pen, m_brush, m_brush.style() == Qt::NoBrush});
  QPointF last = m_line.currentPosition();
  m_line = QPainterPath();
  m_line.moveTo(last);
}

QRectF Graphics::bounds() const {
  QRectF r;
  auto unite = [&r](const QPainterPath &path, const QPen &pen) {
    qreal grow = pen.style() == Qt::NoPen ? 0.0 : pen.isCosmetic() ? 0.5 : pen.widthF() / 2;
    r |= path.boundingRect().adjusted(-grow, -grow, grow, grow);
  };
  for (const Shape &s : m_shapes)
    unite(s.path, s.pen);
  if (m_line.elementCount() > 1)
    unite(m_line, m_pen);
  return r;
}

bool Graphics::contains(const QPointF &p) const {
  auto hit = [&p](const QPainterPath &path, const QPen &pen, bool stroked) {
    if (!stroked && path.contains(p))
      return true;
    if (pen.style() == Qt::NoPen)
      return false;
    QPainterPathStroker stroker;
    stroker.setWidth(std::max<qreal>(pen.widthF(), 1.0));
    return stroker.createStroke(path).contains(p);
  };
  for (const Shape &s : m_shapes)
    if (hit(s.path, s.pen, s.stroked))
      return true;
  return m_line.elementCount() > 1 && hit(m_line, m_pen, m_brush.style() == Qt::NoBrush);
}

void Graphics::paint(QPainter *painter) const {
  // A fully transparent shape (a touch target) changes no pixel when drawn
  // over; skipping it saves a blended fill of its whole area.
  const bool over = painter->compositionMode() == QPainter::CompositionMode_SourceOver;
  auto invisible = [](const QPen &pen, const QBrush &brush) {
    return (pen.style() == Qt::NoPen || pen.color().alpha() == 0) &&
           (brush.style() == Qt::NoBrush || (brush.style() == Qt::SolidPattern && brush.color().alpha() == 0));
  };
  for (const Shape &s : m_shapes) {
    if (over && invisible(s.pen, s.stroked ? QBrush(Qt::NoBrush) : s.brush))
      continue;
    painter->setPen(s.pen);
    painter->setBrush(s.stroked ? QBrush(Qt::NoBrush) : s.brush);
    painter->drawPath(s.path);
  }
  if (m_line.elementCount() > 1) {
    painter->setPen(m_pen);
    painter->setBrush(m_brush.style() == Qt::NoBrush ? QBrush(Qt::NoBrush) : m_brush);
    painter->drawPath(m_line);
  }
}

// ---- DisplayObject

DisplayObject::DisplayObject(DisplayObject *parent) : QGraphicsObject(nullptr) {
  setAcceptedMouseButtons(Qt::NoButton); // input arrives through the Stage
  // Moves and transforms of descendants must reach the bitmap caches above them.
  setFlag(ItemSendsGeometryChanges, true);
  m_graphics.m_changed = [this] { contentChanged(); };
  if (parent)
    parent->addChild(this);
}

DisplayObject::~DisplayObject() {
  m_graphics.m_changed = nullptr;
  m_covered = nullptr;
  dropCachedPictures();
  // Delete the children while this object is still whole: they unlink
  // themselves from m_children in their own destructors.
  while (!m_children.isEmpty())
    delete m_children.takeLast();
  if (auto *p = parentObject())
    p->m_children.removeOne(this);
}

void DisplayObject::setScaleX(qreal s) {
  if (s == m_scaleX)
    return;
  m_scaleX = s;
  updateTransform();
}

void DisplayObject::setScaleY(qreal s) {
  if (s == m_scaleY)
    return;
  m_scaleY = s;
  updateTransform();
}

void DisplayObject::setRotationDegrees(qreal degrees) {
  if (degrees == m_rotation)
    return;
  m_rotation = degrees;
  updateTransform();
}

void DisplayObject::updateTransform() { setTransform(QTransform().rotate(m_rotation).scale(m_scaleX, m_scaleY)); }

void DisplayObject::setVisibleFlag(bool v) {
  // Only the own flag decides what a picture of an ancestor shows.
  if (v != m_visibleFlag) {
    m_visibleFlag = v;
    invalidateAncestorCaches();
  }
  setVisible(v && !m_hiddenFromScene);
}

bool DisplayObject::isVisible() const {
  for (const DisplayObject *p = this; p; p = p->parentObject())
    if (!p->m_visibleFlag)
      return false;
  return true;
}

QRectF DisplayObject::contentBounds() const {
  QRectF r = ownContentRect();
  for (const DisplayObject *c : m_children) {
    QRectF cr = c->contentBounds();
    if (!cr.isNull())
      r |= c->transform().mapRect(cr).translated(c->pos());
  }
  if (m_hasMask)
    r &= m_mask.boundingRect();
  return r;
}

qreal DisplayObject::width() const { return (transform().mapRect(contentBounds())).width(); }

qreal DisplayObject::height() const { return (transform().mapRect(contentBounds())).height(); }

void DisplayObject::setWidth(qreal w) {
  qreal unscaled = contentBounds().width();
  if (unscaled > 0)
    setScaleX(w / unscaled);
}

void DisplayObject::setHeight(qreal h) {
  qreal unscaled = contentBounds().height();
  if (unscaled > 0)
    setScaleY(h / unscaled);
}

QRectF DisplayObject::getBounds(const DisplayObject *targetSpace) const {
  QRectF local = contentBounds();
  QTransform toScene = sceneTransform();
  if (!scene()) {
    // Off stage: compose the transforms up to our root by hand.
    toScene = QTransform();
    for (const QGraphicsItem *i = this; i; i = i->parentItem())
      toScene = toScene * (i->transform() * QTransform::fromTranslate(i->x(), i->y()));
  }
  QRectF inScene = toScene.mapRect(local);
  if (!targetSpace)
    return inScene;
  return targetSpace->sceneTransform().inverted().mapRect(inScene);
}

DisplayObject *DisplayObject::parentObject() const {
  return parentItem() ? qobject_cast<DisplayObject *>(parentItem()->toGraphicsObject()) : nullptr;
}

DisplayObject *DisplayObject::childAt(int index) const {
  return index >= 0 && index < m_children.size() ? m_children.at(index) : nullptr;
}

int DisplayObject::childIndex(const DisplayObject *child) const {
  return int(m_children.indexOf(const_cast<DisplayObject *>(child)));
}

DisplayObject *DisplayObject::addChild(DisplayObject *child) { return addChildAt(child, numChildren()); }

DisplayObject *DisplayObject::addChildAt(DisplayObject *child, int index) {
  if (!child || child == this)
    return child;
  int movedFrom = -1; // a child of this one already: its old place
  if (auto *old = child->parentObject()) {
    const int at = old->childIndex(child);
    if (at >= 0) {
      old->m_children.removeAt(at);
      if (old != this)
        old->restack(at);
      else
        movedFrom = at;
    }
  }
  index = std::clamp(index, 0, numChildren());
  m_children.insert(index, child);
  child->setParentItem(this);
  child->updatePaintedByAncestor();
  // Only the children from the new place on change their index: adding
  // thousands of markers one by one stays linear.
  restack(movedFrom >= 0 ? std::min(index, movedFrom) : index);
  return child;
}

void DisplayObject::setChildIndex(DisplayObject *child, int index) {
  int from = childIndex(child);
  if (from < 0)
    return;
  index = std::clamp(index, 0, numChildren() - 1);
  if (from == index)
    return;
  m_children.move(from, index);
  restack(std::min(from, index));
}

DisplayObject *DisplayObject::removeChild(DisplayObject *child) {
  const int index = childIndex(child);
  if (!child || index < 0)
    return child;
  m_children.removeAt(index);
  child->setParentItem(nullptr);
  child->updatePaintedByAncestor();
  if (child->scene())
    child->scene()->removeItem(child);
  restack(index);
  return child;
}

void DisplayObject::removeFromParent() {
  if (auto *p = parentObject())
    p->removeChild(this);
  else if (scene())
    scene()->removeItem(this);
}

void DisplayObject::removeFromParentAndDelete() {
  removeFromParent();
  deleteLater();
  hide();
}

bool DisplayObject::containsObject(const DisplayObject *other) const {
  for (const QGraphicsItem *i = other; i; i = i->parentItem())
    if (i == this)
      return true;
  return false;
}

DisplayObject *DisplayObject::childByName(const QString &name) const {
  for (DisplayObject *c : m_children)
    if (c->objectName() == name)
      return c;
  return nullptr;
}

DisplayObject *DisplayObject::findByName(const QString &name) const {
  std::queue<const DisplayObject *> todo;
  todo.push(this);
  while (!todo.empty()) {
    const DisplayObject *o = todo.front();
    todo.pop();
    for (DisplayObject *c : o->m_children) {
      if (c->objectName() == name)
        return c;
      todo.push(c);
    }
  }
  return nullptr;
}

void DisplayObject::restack(int from) {
  for (int i = std::max(0, from); i < m_children.size(); ++i)
    m_children.at(i)->setZValue(i);
}

void DisplayObject::gotoAndStop(int frame) {
  stop();
  if (m_frames.empty())
    return;
  frame = std::clamp(frame, 1, totalFrames());
  if (frame != m_currentFrame) {
    prepareGeometryChange();
    m_currentFrame = frame;
    invalidateBitmapCache();
    update();
    emit frameChanged(frame);
  }
}

void DisplayObject::gotoAndPlay(int frame) {
  gotoAndStop(frame);
  play();
}

void DisplayObject::play() {
  if (m_playing || totalFrames() < 2)
    return;
  m_playing = true;
  m_lastFrameTime = Clock::instance().now();
  m_playConnection = Clock::instance().onFrame(this, [this] {
    // Clips play at the layout's own frame rate, whatever the screen's is.
    qint64 now = Clock::instance().now();
    if (now - m_lastFrameTime < 1000 / CLIP_FRAME_RATE)
      return;
    m_lastFrameTime = now;
    advanceFrame();
  });
}

void DisplayObject::stop() {
  m_playing = false;
  QObject::disconnect(m_playConnection);
}

void DisplayObject::advanceFrame() {
  if (m_frames.empty())
    return;
  prepareGeometryChange();
  m_currentFrame = m_currentFrame % totalFrames() + 1;
  invalidateBitmapCache();
  update();
  emit frameChanged(m_currentFrame);
}

void DisplayObject::setMask(const QPainterPath &path) {
  prepareGeometryChange();
  m_mask = path;
  m_hasMask = true;
  setFlag(ItemClipsChildrenToShape, true);
  setFlag(ItemClipsToShape, true);
  invalidateBitmapCache();
  update();
}

void DisplayObject::setMaskRect(const QRectF &rect) {
  QPainterPath p;
  p.addRect(rect);
  setMask(p);
}

void DisplayObject::clearMask() {
  prepareGeometryChange();
  m_hasMask = false;
  m_mask = QPainterPath();
  setFlag(ItemClipsChildrenToShape, false);
  setFlag(ItemClipsToShape, false);
  invalidateBitmapCache();
  update();
}

void DisplayObject::setCacheAsBitmap(bool on) {
  if (on == m_cacheAsBitmap)
    return;
  prepareGeometryChange();
  m_cacheAsBitmap = on;
  drawingModeChanged();
}

void DisplayObject::setDrawnBy(DisplayObject *host) {
  if (host == m_drawnBy)
    return;
  m_drawnBy = host;
  updatePaintedByAncestor();
  update();
}

void DisplayObject::drawingModeChanged() {
  m_cacheDirty = true;
  m_boundsValid = false;
  if (!drawsFromPicture())
    dropCachedPictures();
  for (DisplayObject *c : std::as_const(m_children))
    c->updatePaintedByAncestor();
  update();
}

void DisplayObject::dropCachedPictures() {
  for (const CachedPicture &c : std::as_const(m_cached))
    QPixmapCache::remove(c.key);
  m_cached.clear();
}

qint64 DisplayObject::bitmapCacheBytes() const {
  qint64 bytes = 0;
  QPixmap pm;
  for (const CachedPicture &c : m_cached)
    if (QPixmapCache::find(c.key, &pm))
      bytes += qint64(pm.width()) * pm.height() * (pm.depth() / 8);
  return bytes;
}

void DisplayObject::setFilters(const QList<BitmapFilter> &filters) {
  if (filters == m_filters)
    return;
  prepareGeometryChange();
  m_filters = filters;
  invalidateAncestorCaches();
  drawingModeChanged();
}

void DisplayObject::invalidateBitmapCache() {
  m_boundsValid = false;
  if (drawsFromPicture() && !m_cacheDirty) {
    m_cacheDirty = true;
    update();
  }
  if (m_drawnBy)
    m_drawnBy->drawnContentChanged();
  invalidateAncestorCaches();
}

void DisplayObject::invalidateAncestorCaches() {
  for (DisplayObject *p = parentObject(); p; p = p->parentObject()) {
    if (p->m_drawnBy)
      p->m_drawnBy->drawnContentChanged();
    // What an ancestor draws for its descendants is repainted through that
    // ancestor: the scene asks nothing of descendants without content.
    if (p->m_paintsDescendants)
      p->update();
    if (!p->drawsFromPicture())
      continue;
    p->m_boundsValid = false;
    if (p->m_cacheDirty)
      continue;
    // Its picture covers its descendants: their bounds are part of its own.
    p->prepareGeometryChange();
    p->m_cacheDirty = true;
    p->update();
  }
}

qreal DisplayObject::devicePerDesign(qreal sx) const {
  // Effects are sized in design pixels of the screen, whatever this
  // object's own scale and its parents' are.
  QTransform toScene;
  for (const QGraphicsItem *i = this; i; i = i->parentItem())
    toScene = toScene * (i->transform() * QTransform::fromTranslate(i->x(), i->y()));
  const qreal own = std::hypot(toScene.m11(), toScene.m12());
  return own > 0 ? sx / own : sx;
}

QImage DisplayObject::renderPicture(qreal sx, qreal sy, qreal k, QRect *device) const {
  QRectF local = contentBounds();
  if (local.isEmpty())
    return QImage();
  QMarginsF room = BitmapFilter::reach(m_filters);
  // Room in device pixels, plus one device pixel for antialiased edges.
  const qreal l = room.left() * k + 1, t = room.top() * k + 1, r = room.right() * k, b = room.bottom() * k;
  QRect d(int(std::floor(local.left() * sx - l)), int(std::floor(local.top() * sy - t)), 0, 0);
  d.setRight(int(std::ceil(local.right() * sx + r)));
  d.setBottom(int(std::ceil(local.bottom() * sy + b)));
  QImage image(d.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(-d.left(), -d.top());
    p.scale(sx, sy);
    paintTree(&p);
  }
  if (!m_filters.isEmpty())
    image = BitmapFilter::apply(image, m_filters, k);
  *device = d;
  return image;
}

// The picture is made at the painter's scale and drawn at whole device
// pixels, so a pan by any fraction of a pixel reuses it.
bool DisplayObject::paintCached(QPainter *painter) {
  const QTransform t = platform::deviceTransform(painter);
  if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
    return false;
  const qreal sx = t.m11(), sy = t.m22();
  const qreal k = m_filters.isEmpty() ? 1.0 : devicePerDesign(sx);
  if (m_cacheDirty) {
    dropCachedPictures();
    m_cacheDirty = false;
  }
  QPixmap picture;
  QRect device;
  // A counter-scaled object (a marker on a zoomed chart) comes back to its
  // scale only up to rounding: that is the same picture, not another one.
  auto same = [](qreal a, qreal b) { return std::abs(a - b) <= 1e-9 * std::max<qreal>(1, std::abs(b)); };
  for (int i = 0; i < m_cached.size() && device.isNull(); ++i) {
    const CachedPicture c = m_cached.at(i);
    if (!same(c.sx, sx) || !same(c.sy, sy) || !same(c.k, k))
      continue;
    if (QPixmapCache::find(c.key, &picture)) {
      device = c.device;
      m_cached.move(i, m_cached.size() - 1);
    } else {
      m_cached.removeAt(i); // evicted
    }
  }
  if (device.isNull()) {
    QImage image = renderPicture(sx, sy, k, &device);
    if (image.isNull())
      return true;
    picture = QPixmap::fromImage(std::move(image));
    if (m_cached.size() >= 2)
      QPixmapCache::remove(m_cached.takeFirst().key);
    m_cached.append({sx, sy, k, device, QPixmapCache::insert(picture)});
    ++m_cacheRenders;
  }
  painter->save();
  drawInDevicePixels(painter, QPointF(std::round(t.dx()), std::round(t.dy())));
  // Drawn at whole pixels, so smoothing changes nothing; without it the
  // raster engine blends the picture in one call, not span by span.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawPixmap(device.topLeft(), picture);
  painter->restore();
  return true;
}

// Inside an ancestor's picture: the effects go into that picture.
void DisplayObject::paintFiltered(QPainter *painter) const {
  const QTransform t = platform::deviceTransform(painter);
  if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) {
    paintTree(painter);
    return;
  }
  QRect device;
  const QImage image = renderPicture(t.m11(), t.m22(), devicePerDesign(t.m11()), &device);
  if (image.isNull())
    return;
  painter->save();
  drawInDevicePixels(painter, QPointF(t.dx(), t.dy()));
  painter->drawImage(device.topLeft(), image);
  painter->restore();
}

void DisplayObject::paintComposed(QPainter *painter, const QRectF &deviceArea) {
  if (drawsFromPicture()) {
    // A picture outside the area is neither made nor drawn.
    if (!deviceArea.isEmpty() && !platform::deviceTransform(painter).mapRect(boundingRect()).intersects(deviceArea))
      return;
    if (paintCached(painter))
      return;
  }
  paintSubtree(painter, [painter, &deviceArea](DisplayObject *c) { c->paintComposed(painter, deviceArea); });
}

template <class PaintChild> void DisplayObject::paintSubtree(QPainter *painter, PaintChild paintChild) const {
  painter->save();
  if (m_hasMask)
    painter->setClipPath(m_mask, Qt::IntersectClip);
  paintContent(painter);
  for (DisplayObject *c : m_children) {
    if (!c->m_visibleFlag || c->opacity() <= 0)
      continue;
    painter->save();
    painter->setTransform(c->transform() * QTransform::fromTranslate(c->x(), c->y()), true);
    painter->setOpacity(painter->opacity() * c->opacity());
    paintChild(c);
    painter->restore();
  }
  painter->restore();
}

void DisplayObject::paintTree(QPainter *painter) const {
  paintSubtree(painter, [painter](const DisplayObject *c) {
    if (c->m_filters.isEmpty())
      c->paintTree(painter);
    else
      c->paintFiltered(painter);
  });
}

QImage DisplayObject::renderToImage(const QRectF &rect, qreal scale) const {
  QRectF area = rect.isNull() ? contentBounds() : rect;
  QSize size = (area.size() * scale).toSize().expandedTo(QSize(1, 1));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.scale(scale, scale);
  painter.translate(-area.topLeft());
  paintTree(&painter);
  return image;
}

quint32 DisplayObject::pixelAt(const QPointF &local, int *alpha) const {
  QImage img = renderToImage(QRectF(std::floor(local.x()), std::floor(local.y()), 1, 1));
  QRgb px = img.pixel(0, 0);
  QColor c = QColor::fromRgba(px);
  if (alpha)
    *alpha = c.alpha();
  if (c.alpha() > 0 && c.alpha() < 255) // un-premultiply
    c = QColor::fromRgba(qUnpremultiply(px));
  return quint32(c.rgb() & 0xFFFFFF);
}

DisplayObject *DisplayObject::hitTarget(const QPointF &stagePos) {
  if (!m_visibleFlag)
    return nullptr;
  QPointF local = mapFromScene(stagePos);
  if (m_hasMask && !m_mask.contains(local))
    return nullptr;
  if (m_mouseChildren) {
    for (int i = int(m_children.size()) - 1; i >= 0; --i)
      if (DisplayObject *hit = m_children.at(i)->hitTarget(stagePos))
        return hit;
  } else if (m_mouseEnabled) {
    // Children count as part of this object.
    for (const DisplayObject *c : std::as_const(m_children))
      if (c->hitsDrawing(stagePos))
        return this;
  }
  if (m_mouseEnabled && hitTestOwn(local))
    return this;
  return nullptr;
}

bool DisplayObject::hitsDrawing(const QPointF &stagePos) const {
  if (!m_visibleFlag)
    return false;
  QPointF local = mapFromScene(stagePos);
  if (m_hasMask && !m_mask.contains(local))
    return false;
  for (const DisplayObject *c : m_children)
    if (c->hitsDrawing(stagePos))
      return true;
  return hitTestOwn(local);
}

bool DisplayObject::hitTestOwn(const QPointF &local) const {
  if (m_graphics.contains(local))
    return true;
  QRectF own = ownContentRect();
  own = m_background ? (own | m_backgroundBounds) : own;
  return !own.isNull() && own.contains(local);
}

QRectF DisplayObject::boundingRect() const {
  // Inside an ancestor's picture the scene never paints this object itself:
  // the ancestor's rect covers it, and a pan does not measure the subtree.
  if (m_inAncestorPicture)
    return QRectF();
  QRectF r = m_graphics.bounds() | ownContentRect();
  if (m_background)
    r |= m_backgroundBounds;
  if (!m_frames.empty())
    r |= m_frames.at(m_currentFrame - 1).bounds;
  if (drawsFromPicture()) {
    // Measured once until something inside changes; with effects the room
    // depends on the scale shown at, so it is measured every time.
    if (m_boundsValid && m_filters.isEmpty())
      return m_bounds;
    QMarginsF room = BitmapFilter::reach(m_filters);
    if (!m_filters.isEmpty()) {
      // Sized on the screen: in own coordinates, by the scale shown at.
      const qreal k = devicePerDesign(1.0);
      room = QMarginsF(room.left() * k, room.top() * k, room.right() * k, room.bottom() * k);
    }
    // Tiles hold their children's effects too.
    r |= contentBounds().marginsAdded(room).adjusted(-1, -1, 1, 1);
    if (m_hasMask)
      r &= m_mask.boundingRect();
    m_bounds = r;
    m_boundsValid = true;
    return r;
  }
  // The scene clips the repaint of the children to this rect: a mask's
  // children are repainted anywhere inside it.
  if (m_hasMask)
    return m_mask.boundingRect();
  return r;
}

QPainterPath DisplayObject::shape() const {
  if (m_hasMask)
    return m_mask;
  QPainterPath p;
  p.addRect(boundingRect());
  return p;
}

void DisplayObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
  if (paintedByAncestor())
    return;
  if (drawsFromPicture()) {
    // Rotated or mirrored: no picture fits; the subtree is drawn as it is.
    if (!paintCached(painter))
      paintTree(painter);
    return;
  }
  if (m_covered && m_covered())
    return;
  paintContent(painter);
}

void DisplayObject::setPaintsDescendants(bool on) {
  if (on == m_paintsDescendants)
    return;
  m_paintsDescendants = on;
  for (DisplayObject *c : std::as_const(m_children))
    c->updatePaintedByAncestor();
  update();
}

void DisplayObject::updatePaintedByAncestor() {
  // What an ancestor's picture draws the scene need not visit for painting.
  setFlag(ItemHasNoContents, paintedByAncestor());
  bool inPicture = false;
  for (const DisplayObject *p = parentObject(); p && !inPicture; p = p->parentObject())
    inPicture = p->drawsFromPicture();
  if (inPicture != m_inAncestorPicture) {
    prepareGeometryChange();
    m_inAncestorPicture = inPicture;
  }
  updateSceneWalk();
  for (DisplayObject *c : std::as_const(m_children))
    c->updatePaintedByAncestor();
}

namespace {
bool holdsWidgets(const QGraphicsItem *item) {
  for (const QGraphicsItem *c : item->childItems())
    if (c->isWidget() || holdsWidgets(c))
      return true;
  return false;
}
} // namespace

void DisplayObject::updateSceneWalk() {
  // Every frame the scene walks every item it shows, hundreds of markers
  // drawn in the chart's tiles among them, and each move of the chart makes
  // it map all of them again. What an ancestor draws it need not see: hit
  // tests, dumps and the ancestor's drawing go by the own flags.
  const bool hide = paintedByAncestor() && !holdsWidgets(this);
  if (hide == m_hiddenFromScene)
    return;
  m_hiddenFromScene = hide;
  setVisible(m_visibleFlag && !hide);
}

bool DisplayObject::paintedByAncestor() const {
  for (const DisplayObject *p = this; p; p = p->parentObject())
    if (p->m_drawnBy || (p != this && (p->m_paintsDescendants || p->drawsFromPicture())))
      return true;
  return false;
}

void DisplayObject::paintContent(QPainter *painter) const {
  if (m_background)
    m_background(painter);
  m_graphics.paint(painter);
  if (!m_frames.empty() && m_frames.at(m_currentFrame - 1).paint)
    m_frames.at(m_currentFrame - 1).paint(painter);
}

QRectF DisplayObject::ownContentRect() const {
  QRectF r = m_graphics.bounds();
  if (m_background)
    r |= m_backgroundBounds;
  if (!m_frames.empty())
    r |= m_frames.at(m_currentFrame - 1).bounds;
  return r;
}

void DisplayObject::contentChanged() {
  prepareGeometryChange();
  invalidateBitmapCache();
  update();
}

void DisplayObject::setFrames(std::vector<Frame> frames) {
  prepareGeometryChange();
  m_frames = std::move(frames);
  m_currentFrame = 1;
  invalidateBitmapCache();
  update();
}

void DisplayObject::setBackgroundPainter(FramePainter paint, const QRectF &bounds) {
  prepareGeometryChange();
  m_background = std::move(paint);
  m_backgroundBounds = bounds;
  invalidateBitmapCache();
  update();
}

QString DisplayObject::className() const {
  QString n = QString::fromLatin1(metaObject()->className());
  int colon = n.lastIndexOf(u':');
  return colon >= 0 ? n.mid(colon + 1) : n;
}

QVariant DisplayObject::itemChange(GraphicsItemChange change, const QVariant &value) {
  switch (change) {
  case ItemPositionHasChanged:
  case ItemTransformHasChanged:
  case ItemOpacityHasChanged:
  case ItemZValueHasChanged: invalidateAncestorCaches(); break;
  case ItemChildAddedChange:
  case ItemChildRemovedChange: invalidateBitmapCache(); break;
  default: break;
  }
  if (change == ItemSceneHasChanged) {
    bool onStage = value.value<QGraphicsScene *>() != nullptr;
    if (onStage != m_onStage) {
      m_onStage = onStage;
      if (onStage)
        emit addedToStage();
      else
        emit removedFromStage();
    }
  }
  return QGraphicsObject::itemChange(change, value);
}

// ---- Bitmap

// One copy of the pixels, in a format the raster engine draws without a
// conversion: opaque pictures as RGB32, the rest as they came.
QImage Bitmap::drawableForm(const QImage &image) {
  if (image.isNull() || image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
    return image;
  if (!image.hasAlphaChannel())
    return image.convertToFormat(QImage::Format_RGB32);
  if (image.format() == QImage::Format_ARGB32) {
    for (int y = 0; y < image.height(); ++y) {
      const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(line[x]) != 255)
          return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
  }
  return image;
}

Bitmap::Bitmap(const QImage &image, DisplayObject *parent) : DisplayObject(parent) { setImage(image); }

void Bitmap::setImage(const QImage &image) {
  prepareGeometryChange();
  m_image = drawableForm(image);
  invalidateBitmapCache();
  update();
}

void Bitmap::setSmoothing(bool on) {
  m_smoothing = on;
  invalidateBitmapCache();
  update();
}

void Bitmap::paintContent(QPainter *painter) const {
  DisplayObject::paintContent(painter);
  if (m_image.isNull())
    return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smoothing);
  painter->drawImage(QPointF(0, 0), m_image);
}

QRectF Bitmap::ownContentRect() const {
  QRectF r = DisplayObject::ownContentRect();
  if (!m_image.isNull())
    r |= QRectF(QPointF(0, 0), m_image.deviceIndependentSize());
  return r;
}

} // namespace platform
