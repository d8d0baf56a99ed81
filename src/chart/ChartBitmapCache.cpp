#include "ChartBitmapCache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

ChartBitmapCache::ChartBitmapCache(platform::DisplayObject *parent) : DisplayObject(parent) {
  setPaintsDescendants(true);
}

void ChartBitmapCache::setChartRect(const QRectF &rect) {
  prepareGeometryChange();
  m_chartRect = rect;
  invalidate();
}

void ChartBitmapCache::invalidate() {
  for (Entry &e : m_entries)
    e = Entry();
  update();
}

qint64 ChartBitmapCache::cachedBytes() const {
  qint64 bytes = 0;
  for (const Entry &e : m_entries)
    bytes += e.picture.isNull() ? 0 : qint64(e.picture.width()) * e.picture.height() * 4;
  return bytes;
}

QRectF ChartBitmapCache::boundingRect() const { return DisplayObject::boundingRect() | m_chartRect; }

// What the picture shows: every descendant's place, look and image. Cheap
// next to a flattening, so each frame checks it instead of relying on every
// writer to invalidate.
quint64 ChartBitmapCache::signature() const {
  quint64 h = 1469598103934665603ULL;
  auto mix = [&h](quint64 v) { h = (h ^ v) * 1099511628211ULL; };
  auto real = [&mix](qreal v) { mix(std::bit_cast<quint64>(double(v))); };
  std::function<void(const DisplayObject *)> walk = [&](const DisplayObject *o) {
    for (const DisplayObject *c : o->children()) {
      mix(quintptr(c));
      mix(c->visibleFlag());
      if (!c->visibleFlag())
        continue;
      real(c->x()), real(c->y()), real(c->scaleX()), real(c->scaleY()), real(c->alpha());
      mix(quint64(c->currentFrame()));
      if (auto *b = qobject_cast<const platform::Bitmap *>(c))
        mix(quint64(b->image().cacheKey()));
      walk(c);
    }
  };
  walk(this);
  return h;
}

void ChartBitmapCache::flatten(Entry &entry, const QRectF &need, qreal sx, qreal sy) {
  QRectF area = need.adjusted(-need.width() * m_margin, -need.height() * m_margin, need.width() * m_margin,
                              need.height() * m_margin);
  if (!m_chartRect.isEmpty())
    area &= m_chartRect;
  area |= need;
  // Whole device pixels, so the blit is a plain copy.
  QRect device(int(std::floor(area.left() * sx)), int(std::floor(area.top() * sy)), 0, 0);
  device.setRight(int(std::ceil(area.right() * sx)) - 1);
  device.setBottom(int(std::ceil(area.bottom() * sy)) - 1);
  entry = Entry();
  if (device.isEmpty())
    return;
  QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-device.left(), -device.top());
    p.scale(sx, sy);
    paintTree(&p);
  }
  entry.picture = QPixmap::fromImage(std::move(image));
  entry.rect = QRectF(device.left() / sx, device.top() / sy, device.width() / sx, device.height() / sy);
  entry.sx = sx, entry.sy = sy;
  ++m_flattenCount;
}

void ChartBitmapCache::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) {
  const QTransform t = painter->worldTransform();
  if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) {
    // Rotated or mirrored: no picture fits; draw the layers as they are.
    DisplayObject::paint(painter, option, widget);
    QTransform keep = painter->worldTransform();
    for (const DisplayObject *c : children()) {
      if (!c->visibleFlag())
        continue;
      painter->setWorldTransform(c->transform() * QTransform::fromTranslate(c->x(), c->y()) * keep);
      c->paintTree(painter);
    }
    painter->setWorldTransform(keep);
    return;
  }
  // The part of the chart this frame shows, in own coordinates.
  QRectF need = m_chartRect.isEmpty() ? contentBounds() : m_chartRect;
  if (QPaintDevice *dev = painter->device())
    need &= t.inverted().mapRect(QRectF(0, 0, dev->width(), dev->height()));
  if (painter->hasClipping())
    need &= painter->clipBoundingRect();
  if (need.isEmpty())
    return;
  const qreal sx = t.m11(), sy = t.m22();
  const quint64 sig = signature();
  Entry *entry = nullptr;
  for (Entry &e : m_entries)
    if (e.sx == sx && e.sy == sy)
      entry = &e;
  if (!entry)
    entry = m_entries[0].lastUse <= m_entries[1].lastUse ? &m_entries[0] : &m_entries[1];
  entry->lastUse = ++m_uses;
  bool fits = !entry->picture.isNull() && entry->sx == sx && entry->sy == sy && entry->signature == sig &&
              entry->rect.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(need);
  if (!fits) {
    flatten(*entry, need, sx, sy);
    entry->signature = sig;
    entry->lastUse = m_uses;
  }
  if (entry->picture.isNull())
    return;
  QPointF at = t.map(entry->rect.topLeft());
  painter->save();
  painter->setWorldTransform(QTransform::fromTranslate(std::round(at.x()), std::round(at.y())));
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawPixmap(QPointF(0, 0), entry->picture);
  painter->restore();
}
