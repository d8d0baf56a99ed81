/*
 * Paints a container by blitting square tiles composed at the painter's exact scale, with tiles
 * kept for two scales at most. paint() picks the entry for the scale, composes what the view still
 * lacks and lets far tiles go; frame ticks then fill the margin round the view in short time
 * slices. Tile positions count device pixels from the container's origin, so a pan reuses them.
 * The owner's m_cacheDirty flag ties this to the display object: paint() drops everything when it
 * is set, and composing on ticks stops.
 */
#include "PictureTiles.h"

#include "Clock.h"
#include "DisplayObject.h"

#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace platform {

namespace {
// Room composed beyond the view on each side, as a share of the view; tiles
// beyond twice that are let go.
constexpr qreal MARGIN = 0.25;
// Time a frame tick may spend composing ahead of the view.
constexpr qint64 AHEAD_BUDGET_NS = 2'000'000;

// Rounds outwards so that no partly covered pixel is lost. QRect's right and bottom are inclusive,
// hence the -1: local 0.3 to 10.2 at scale 2 gives pixels 0 to 20.
QRect deviceRect(const QRectF &local, qreal sx, qreal sy) {
  QRect device(int(std::floor(local.left() * sx)), int(std::floor(local.top() * sy)), 0, 0);
  device.setRight(int(std::ceil(local.right() * sx)) - 1);
  device.setBottom(int(std::ceil(local.bottom() * sy)) - 1);
  return device;
}

// Antialiased edges and the whole-pixel placement of a child's own picture.
constexpr int PAD = 2;

// Floors instead of using integer division, which rounds towards zero: pixel -1 belongs to tile
// -1, not to tile 0.
int tileOf(int device, int tile) { return int(std::floor(device / qreal(tile))); }
} // namespace

PictureTiles::PictureTiles(DisplayObject *owner) : m_owner(owner) {}

PictureTiles::~PictureTiles() { QObject::disconnect(m_tick); }

void PictureTiles::clear() {
  for (Entry &e : m_entries)
    e = Entry();
  QObject::disconnect(m_tick);
  m_tick = {};
}

qint64 PictureTiles::bytes() const {
  qint64 total = 0;
  for (const Entry &e : m_entries)
    for (const QImage &tile : e.tiles)
      total += tile.sizeInBytes();
  return total;
}

// Scales are compared exactly, so each new scale during a zoom takes over the slot used longest
// ago and starts with no tiles.
PictureTiles::Entry &PictureTiles::entryFor(qreal sx, qreal sy) {
  Entry *entry = nullptr;
  for (Entry &e : m_entries)
    if (e.sx == sx && e.sy == sy)
      entry = &e;
  if (!entry) {
    // A window and a screenshot of another size each keep their tiles.
    entry = m_entries[0].lastUse <= m_entries[1].lastUse ? &m_entries[0] : &m_entries[1];
    *entry = Entry();
    entry->sx = sx, entry->sy = sy;
  }
  entry->lastUse = ++m_uses;
  if (!entry->laidOut)
    layOut(*entry);
  return *entry;
}

// Measures the container and its children once per entry. covers and drawn are appended together,
// so index i means the same child in both. The child pointers and rects stay as they are until the
// entry is reset, so a change to the children must reach m_cacheDirty or clear() first.
void PictureTiles::layOut(Entry &entry) const {
  auto cover = [&entry](const QRectF &local) {
    return local.isNull() ? QRect() : deviceRect(local, entry.sx, entry.sy).adjusted(-PAD, -PAD, PAD, PAD);
  };
  entry.ownCover = cover(m_owner->ownContentRect());
  entry.extent = entry.ownCover;
  for (DisplayObject *c : m_owner->children()) {
    if (!c->visibleFlag() || c->opacity() <= 0)
      continue;
    const QRectF local = c->drawnRect();
    if (local.isNull())
      continue;
    const QRect r = cover((c->transform() * QTransform::fromTranslate(c->x(), c->y())).mapRect(local));
    entry.covers.append(r);
    entry.drawn.append(c);
    entry.extent |= r;
  }
  // Nothing outside the mask can show, so tiles there come out empty and are not composed.
  if (m_owner->hasMask())
    entry.extent &= cover(m_owner->maskPath().boundingRect());
  entry.laidOut = true;
}

// The tile's square cut to the extent; an empty result means the tile holds nothing and callers
// skip it.
QRect PictureTiles::tileRect(const Entry &entry, int tx, int ty) const {
  return QRect(tx * TILE, ty * TILE, TILE, TILE) & entry.extent;
}

QImage PictureTiles::composeTile(const Entry &entry, const QRect &tile) {
  // Only the part something covers: a blit spends time on transparent
  // pixels too.
  QRect rect = entry.ownCover & tile;
  for (const QRect &r : entry.covers)
    rect |= r & tile;
  QImage image;
  QPainter p;
  // The image is made only when something is about to be drawn, so a tile that nothing touches
  // stays a null image. It is still stored, which keeps it from being examined again on the next
  // frame.
  auto begin = [&] {
    if (p.isActive())
      return;
    image = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.setOffset(rect.topLeft());
    image.fill(Qt::transparent);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Shift first, then scale, so the shift is in device pixels: with rect.left() at 256 and a
    // scale of 2, local x 128 lands on image column 0.
    p.translate(-rect.left(), -rect.top());
    p.scale(entry.sx, entry.sy);
    if (m_owner->hasMask())
      p.setClipPath(m_owner->maskPath());
  };
  if (entry.ownCover.intersects(rect)) {
    begin();
    m_owner->paintContent(&p);
  }
  for (int i = 0; i < entry.drawn.size(); ++i) {
    if (!entry.covers.at(i).intersects(rect))
      continue;
    begin();
    DisplayObject *c = entry.drawn.at(i);
    p.save();
    // Combined with the scale and shift already set, not replacing them; restore() undoes it
    // before the next child.
    p.setTransform(c->transform() * QTransform::fromTranslate(c->x(), c->y()), true);
    p.setOpacity(c->opacity());
    c->paintComposed(&p);
    p.restore();
  }
  if (p.isActive()) {
    p.end();
    ++m_compositions;
  }
  return image;
}

void PictureTiles::compose(Entry &entry, const QRect &area) {
  if (area.isEmpty())
    return;
  for (int ty = tileOf(area.top(), TILE); ty <= tileOf(area.bottom(), TILE); ++ty)
    for (int tx = tileOf(area.left(), TILE); tx <= tileOf(area.right(), TILE); ++tx) {
      const QRect r = tileRect(entry, tx, ty);
      if (!r.isEmpty() && !entry.tiles.contains(key(tx, ty)))
        entry.tiles.insert(key(tx, ty), composeTile(entry, r));
    }
}

// Widens the last view by a share of its own size, within the extent: a view 800 pixels wide with
// share 0.25 gains 200 on each side.
QRect PictureTiles::margin(const Entry &entry, qreal share) const {
  const int mx = int(entry.shown.width() * share), my = int(entry.shown.height() * share);
  return entry.shown.adjusted(-mx, -my, mx, my) & entry.extent;
}

bool PictureTiles::missingIn(const Entry &entry, const QRect &area) const {
  if (area.isEmpty())
    return false;
  for (int ty = tileOf(area.top(), TILE); ty <= tileOf(area.bottom(), TILE); ++ty)
    for (int tx = tileOf(area.left(), TILE); tx <= tileOf(area.right(), TILE); ++tx)
      if (!entry.tiles.contains(key(tx, ty)) && !tileRect(entry, tx, ty).isEmpty())
        return true;
  return false;
}

bool PictureTiles::paint(QPainter *painter) {
  const QTransform t = painter->worldTransform();
  if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
    return false;
  // Must come before entryFor(), which would otherwise return an entry with the old layout and
  // tiles.
  if (m_owner->m_cacheDirty) {
    clear();
    m_owner->m_cacheDirty = false;
  }
  Entry &entry = entryFor(t.m11(), t.m22());
  // The part this frame shows, in device pixels from the container's origin.
  QRectF visible = entry.extent.isEmpty() ? QRectF() : m_owner->boundingRect();
  // The device and the clip are both brought into the container's local coordinates before they
  // are intersected with its bounds.
  if (QPaintDevice *dev = painter->device())
    visible &= t.inverted().mapRect(QRectF(0, 0, dev->width(), dev->height()));
  if (painter->hasClipping())
    visible &= painter->clipBoundingRect();
  const QRect need = visible.isEmpty() ? QRect() : deviceRect(visible, entry.sx, entry.sy) & entry.extent;
  // Nothing to show still counts as painted; false is kept for transforms that tiles cannot serve.
  if (need.isEmpty())
    return true;
  // Only an entry's first frame composes the margin at once. Later frames make just the missing
  // tiles in view and leave the margin to the ticks, so a pan does not pay for both.
  const bool first = entry.shown.isEmpty();
  entry.shown = need;
  if (first)
    compose(entry, margin(entry, MARGIN) | need);
  painter->save();
  // The tiles already contain the scale, so only the translation remains, rounded to whole pixels.
  painter->setWorldTransform(QTransform::fromTranslate(std::round(t.dx()), std::round(t.dy())));
  // A blit at whole pixels: without smoothing the raster engine blends each
  // tile in one call instead of span by span on its worker threads.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (int ty = tileOf(need.top(), TILE); ty <= tileOf(need.bottom(), TILE); ++ty)
    for (int tx = tileOf(need.left(), TILE); tx <= tileOf(need.right(), TILE); ++tx) {
      const QRect r = tileRect(entry, tx, ty);
      if (r.isEmpty())
        continue;
      auto it = entry.tiles.constFind(key(tx, ty));
      if (it == entry.tiles.constEnd())
        it = entry.tiles.insert(key(tx, ty), composeTile(entry, r)); // not ready yet: made now
      if (!it->isNull())
        painter->drawImage(it->offset(), *it);
    }
  painter->restore();
  // Tiles are made within a quarter of the view but kept within a half, so a small pan back and
  // forth does not drop and recompose the same ones.
  const QRect keep = margin(entry, 2 * MARGIN);
  for (auto it = entry.tiles.begin(); it != entry.tiles.end();) {
    const qint64 k = it.key();
    // Reverses key(): the low half goes through quint32 and qint32 to get its sign back, so a tx
    // of -1 stored as 0xFFFFFFFF reads as -1 again.
    const QRect r(int(qint32(quint32(k))) * TILE, int(k >> 32) * TILE, TILE, TILE);
    if (!keep.intersects(r))
      it = entry.tiles.erase(it);
    else
      ++it;
  }
  if (missingIn(entry, margin(entry, MARGIN)))
    scheduleAhead();
  return true;
}

void PictureTiles::scheduleAhead() {
  // One tick connection at a time, however many frames ask for it.
  if (!m_tick)
    m_tick = Clock::instance().onFrame(m_owner, [this] { composeAhead(); });
}

// On a frame tick: the margin round the last frame's view, a few tiles at a
// time, so that a pan reaches tiles already made.
void PictureTiles::composeAhead() {
  // Works for the entry painted last, the one whose view is most likely still on screen.
  Entry *entry = nullptr;
  for (Entry &e : m_entries)
    if (!e.shown.isEmpty() && (!entry || e.lastUse > entry->lastUse))
      entry = &e;
  QElapsedTimer clock;
  clock.start();
  // With the flag set the layout may be out of date, so nothing is composed; the next paint()
  // clears it and begins anew.
  if (entry && !m_owner->m_cacheDirty) {
    const QRect want = margin(*entry, MARGIN);
    for (int ty = tileOf(want.top(), TILE); ty <= tileOf(want.bottom(), TILE) && !want.isEmpty(); ++ty)
      for (int tx = tileOf(want.left(), TILE); tx <= tileOf(want.right(), TILE); ++tx) {
        const QRect r = tileRect(*entry, tx, ty);
        if (r.isEmpty() || entry->tiles.contains(key(tx, ty)))
          continue;
        // Leaves the tick connected, so the next one carries on with the tiles still missing. The
        // budget is checked before a tile, not during it, so one slow tile can overrun it.
        if (clock.nsecsElapsed() >= AHEAD_BUDGET_NS)
          return;
        entry->tiles.insert(key(tx, ty), composeTile(*entry, r));
      }
  }
  // Reached when the margin is complete or there is nothing to work on; paint() connects the tick
  // again once tiles are missing.
  QObject::disconnect(m_tick);
  m_tick = {};
}

} // namespace platform
