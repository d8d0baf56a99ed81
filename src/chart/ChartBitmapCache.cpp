#include "ChartBitmapCache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRegion>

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
  m_overview = QImage();
  update();
}

qint64 ChartBitmapCache::cachedBytes() const {
  qint64 bytes = 0;
  QList<qint64> seen;
  auto add = [&](const QImage &image) {
    if (image.isNull() || seen.contains(image.cacheKey()))
      return;
    seen.append(image.cacheKey());
    bytes += image.sizeInBytes();
  };
  for (const Entry &e : m_entries)
    add(e.picture);
  add(m_overview);
  return bytes;
}

qreal ChartBitmapCache::shownScale() const {
  const Entry *best = nullptr;
  for (const Entry &e : m_entries)
    if (!e.picture.isNull() &&
        (!best || e.target.width() * e.target.height() > best->target.width() * best->target.height()))
      best = &e;
  return best ? best->sx : 0;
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
        mix(quint64(b->image().cacheKey())), mix(b->smoothing());
      walk(c);
    }
  };
  walk(this);
  return h;
}

bool ChartBitmapCache::opaqueOver(const QRectF &rect) const {
  for (const DisplayObject *record : children()) {
    if (!record->visibleFlag() || record->alpha() < 1)
      continue;
    for (const DisplayObject *c : record->children()) {
      auto *b = qobject_cast<const platform::Bitmap *>(c);
      if (!b || !b->visibleFlag() || b->alpha() < 1 || b->image().isNull() || b->image().hasAlphaChannel())
        continue;
      QTransform toRecord = b->transform() * QTransform::fromTranslate(b->x(), b->y());
      QTransform toHere = record->transform() * QTransform::fromTranslate(record->x(), record->y());
      QRectF covered = (toRecord * toHere).mapRect(QRectF(QPointF(0, 0), b->image().deviceIndependentSize()));
      // Sub-pixel slack: images stretched to the chart area meet its edges
      // only up to rounding.
      if (covered.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(rect))
        return true;
    }
  }
  return false;
}

QRect ChartBitmapCache::deviceRect(const QRectF &local, qreal sx, qreal sy) const {
  QRect device(int(std::floor(local.left() * sx + 1e-6)), int(std::floor(local.top() * sy + 1e-6)), 0, 0);
  device.setRight(int(std::ceil(local.right() * sx - 1e-6)) - 1);
  device.setBottom(int(std::ceil(local.bottom() * sy - 1e-6)) - 1);
  return device;
}

QImage ChartBitmapCache::render(const QRect &device, qreal sx, qreal sy, const QImage *keep, const QRect &keepDevice) {
  const QRectF local(device.left() / sx, device.top() / sy, device.width() / sx, device.height() / sy);
  const bool opaque = opaqueOver(local);
  QImage image(device.size(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  QRegion todo(QRect(QPoint(0, 0), device.size()));
  if (keep && !keep->isNull()) {
    // The part still in view is copied, not drawn again.
    QRect overlap = device & keepDevice;
    if (!overlap.isEmpty()) {
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(overlap.topLeft() - device.topLeft(), *keep, overlap.translated(-keepDevice.topLeft()));
      todo -= overlap.translated(-device.topLeft());
    }
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const QRect &r : todo) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRect(r);
    p.translate(-device.left(), -device.top());
    p.scale(sx, sy);
    paintTree(&p);
    p.restore();
    m_flattenedPixels += qint64(r.width()) * r.height();
  }
  p.end();
  ++m_flattenCount;
  return image;
}

void ChartBitmapCache::flatten(Entry &entry, const QRect &need) {
  const QRect chart = deviceRect(m_chartRect, entry.sx, entry.sy);
  const int mx = int(need.width() * m_margin), my = int(need.height() * m_margin);
  QRect rect = need.adjusted(-mx, -my, mx, my);
  if (!entry.picture.isNull()) {
    // Keep what is flattened on the sides the pan moves away from (up to
    // the margin) and reach the margin ahead on the sides it moves to.
    const QRect old = entry.device;
    int left = need.left() < old.left() ? need.left() - mx : std::max(old.left(), need.left() - mx);
    int right = need.right() > old.right() ? need.right() + mx : std::min(old.right(), need.right() + mx);
    int top = need.top() < old.top() ? need.top() - my : std::max(old.top(), need.top() - my);
    int bottom = need.bottom() > old.bottom() ? need.bottom() + my : std::min(old.bottom(), need.bottom() + my);
    rect = QRect(QPoint(left, top), QPoint(right, bottom));
  }
  if (!m_chartRect.isEmpty())
    rect &= chart;
  rect |= need;
  QImage picture = render(rect, entry.sx, entry.sy, entry.picture.isNull() ? nullptr : &entry.picture, entry.device);
  entry.picture = std::move(picture);
  entry.device = rect;
}

ChartBitmapCache::Snapshot ChartBitmapCache::snapshot(qreal overviewScale) {
  Snapshot s;
  const quint64 sig = signature();
  s.opaque = !m_chartRect.isEmpty() && opaqueOver(m_chartRect);
  const Entry *latest = nullptr;
  for (const Entry &e : m_entries)
    if (!e.picture.isNull() && e.signature == sig && (!latest || e.lastUse > latest->lastUse))
      latest = &e;
  if (latest) {
    s.detail = latest->picture;
    s.detailRect = latest->rect();
  }
  if (overviewScale <= 0 || m_chartRect.isEmpty())
    return s;
  // The scale comes from a division: equal up to rounding is the same.
  auto same = [](qreal a, qreal b) { return std::abs(a - b) <= 1e-9 * std::max<qreal>(1, std::abs(b)); };
  const bool fresh = !m_overview.isNull() && m_overviewSignature == sig && same(m_overviewScale, overviewScale);
  if (!fresh) {
    const QRect chart = deviceRect(m_chartRect, overviewScale, overviewScale);
    m_overview = QImage();
    // At scale 1 the window's picture is the whole chart already (up to the
    // pixel the window's clip may take off its edges).
    for (const Entry &e : m_entries)
      if (!e.picture.isNull() && e.signature == sig && same(e.sx, overviewScale) && same(e.sy, overviewScale) &&
          e.device.adjusted(-1, -1, 1, 1).contains(chart)) {
        m_overview = e.picture;
        m_overviewRect = e.rect();
      }
    if (m_overview.isNull()) {
      m_overview = render(chart, overviewScale, overviewScale, nullptr, QRect());
      m_overviewRect = QRectF(chart.left() / overviewScale, chart.top() / overviewScale, chart.width() / overviewScale,
                              chart.height() / overviewScale);
    }
    m_overviewScale = overviewScale;
    m_overviewSignature = sig;
  }
  s.overview = m_overview;
  s.overviewRect = m_overviewRect;
  return s;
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
  QRectF visible = m_chartRect.isEmpty() ? contentBounds() : m_chartRect;
  QSize target;
  if (QPaintDevice *dev = painter->device()) {
    target = QSize(dev->width(), dev->height());
    visible &= t.inverted().mapRect(QRectF(0, 0, dev->width(), dev->height()));
  }
  if (painter->hasClipping())
    visible &= painter->clipBoundingRect();
  if (visible.isEmpty())
    return;
  const qreal sx = t.m11(), sy = t.m22();
  const QRect need = deviceRect(visible, sx, sy);
  if (need.isEmpty())
    return;
  const quint64 sig = signature();
  Entry *entry = nullptr;
  for (Entry &e : m_entries)
    if (e.target == target)
      entry = &e;
  if (!entry)
    entry = m_entries[0].lastUse <= m_entries[1].lastUse ? &m_entries[0] : &m_entries[1];
  if (entry->sx != sx || entry->sy != sy || entry->signature != sig || entry->target != target) {
    // A new scale or new content: the window and a margin all round.
    *entry = Entry();
    entry->sx = sx, entry->sy = sy, entry->signature = sig, entry->target = target;
  }
  entry->lastUse = ++m_uses;
  if (entry->picture.isNull() || !entry->device.contains(need))
    flatten(*entry, need);
  painter->save();
  painter->setWorldTransform(
      QTransform::fromTranslate(std::round(t.dx()) + entry->device.left(), std::round(t.dy()) + entry->device.top()));
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(QPointF(0, 0), entry->picture);
  painter->restore();
}
