#include "ChartBitmapCache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include "platform/BackgroundWork.h"
#include "platform/Clock.h"
#include "platform/DevicePixels.h"
#include "platform/PaintRecording.h"

#include <algorithm>
#include <cmath>

ChartBitmapCache::ChartBitmapCache(platform::DisplayObject *parent) :
    DisplayObject(parent), m_pool(std::make_unique<QThreadPool>()) {
  setPaintsDescendants(true);
  // A few workers: they keep ahead of a pan, and more would take the
  // memory bandwidth a frame's blit needs (measured: the frames got slower
  // and the peak memory higher). Below the screen's thread in priority.
  m_pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 4, 1, 3));
  m_pool->setThreadPriority(QThread::LowPriority);
}

ChartBitmapCache::~ChartBitmapCache() {
  // Jobs not begun yet see this and end at once; the pool waits for the rest.
  m_shared->gone = true;
  m_pool->waitForDone();
}

void ChartBitmapCache::setChartRect(const QRectF &rect) {
  prepareGeometryChange();
  m_chartRect = rect;
  invalidate();
}

namespace {
// A painter over a picture of device, drawing own coordinates at sx, sy.
void aim(QPainter &p, const QRect &device, qreal sx, qreal sy) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.translate(-device.left(), -device.top());
  p.scale(sx, sy);
}

// The pixels of rect (inside whole) as an image of their own, sharing whole's memory.
QImage sharedPart(const QImage &whole, const QRect &rect) {
  auto *keep = new QImage(whole);
  return QImage(
      keep->constBits() + rect.y() * keep->bytesPerLine() + rect.x() * (keep->depth() / 8), rect.width(), rect.height(),
      keep->bytesPerLine(), keep->format(), [](void *info) { delete static_cast<QImage *>(info); }, keep);
}

// Jobs asked of each worker at a time: enough to keep it busy between two
// frames, few enough that the order follows the pan.
constexpr int JOBS_PER_WORKER = 2;
} // namespace

void ChartBitmapCache::addRider(platform::DisplayObject *rider) {
  if (!rider || m_riders.contains(rider))
    return;
  Q_ASSERT(rider->parentObject() == parentObject());
  m_riders.append(rider);
  rider->setDrawnBy(this);
  drawnContentChanged();
}

void ChartBitmapCache::drawnContentChanged() {
  ++m_riderChanges;
  update();
}

void ChartBitmapCache::invalidate() {
  for (Entry &e : m_entries)
    restartEntry(e);
  m_overview = QImage();
  m_overviewRows = 0;
  m_joined = Joined();
  QObject::disconnect(m_tick);
  m_tick = {};
  update();
}

void ChartBitmapCache::restartEntry(Entry &entry) {
  entry = Entry();
  entry.generation = ++m_generations;
  m_shared->generation[&entry - m_entries] = entry.generation;
}

void ChartBitmapCache::setRedrawOnTicks(bool on) {
  // The last layer of a load lands just before the load ends, with no frame
  // between: what the chart shows at that moment is still drawn in on ticks,
  // or the first frame after the load would flatten the whole window.
  m_loadedSignature = on ? 0 : signature();
  m_redrawOnTicks = on;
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
    for (const QImage &tile : e.tiles)
      add(tile);
  add(m_overview);
  add(m_joined.image);
  return bytes;
}

qreal ChartBitmapCache::shownScale() const {
  const Entry *best = nullptr;
  for (const Entry &e : m_entries)
    if (!e.tiles.isEmpty() &&
        (!best || e.target.width() * e.target.height() > best->target.width() * best->target.height() ||
         (e.target == best->target && e.onWindow && !best->onWindow)))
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

// A change inside a rider counts itself (drawnContentChanged); its own
// place next to this object, visibility and opacity are read here.
quint64 ChartBitmapCache::riderSignature() const {
  quint64 h = 1469598103934665603ULL ^ m_riderChanges;
  auto mix = [&h](quint64 v) { h = (h ^ v) * 1099511628211ULL; };
  auto real = [&mix](qreal v) { mix(std::bit_cast<quint64>(double(v))); };
  for (const platform::DisplayObject *r : m_riders) {
    if (!r)
      continue;
    mix(quintptr(r));
    mix(r->visibleFlag());
    // A hidden rider shows nothing wherever it lies.
    if (!r->visibleFlag())
      continue;
    real(r->alpha());
    real(r->x() - x()), real(r->y() - y()), real(r->scaleX()), real(r->scaleY());
  }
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

ChartBitmapCache::Recorded ChartBitmapCache::recording(qreal sx, qreal sy, bool riders) {
  const quint64 sig = signature(), riderSig = riders ? riderSignature() : 0;
  const Recorded *sameLayers = nullptr;
  for (const Recorded &r : m_recorded) {
    if (!r.layers || r.signature != sig || r.sx != sx || r.sy != sy)
      continue;
    if (!riders || (r.riders && r.riderSignature == riderSig))
      return r;
    sameLayers = sameLayers ? sameLayers : &r;
  }
  Recorded made;
  made.device = deviceRect(m_chartRect.isEmpty() ? contentBounds() : m_chartRect, sx, sy);
  made.signature = sig, made.riderSignature = riderSig, made.sx = sx, made.sy = sy;
  // A change of the riders alone (markers arriving) keeps the layers' recording.
  made.layers =
      sameLayers ? sameLayers->layers : platform::PaintRecording::record(made.device.size(), [&](QPainter *p) {
        aim(*p, made.device, sx, sy);
        paintTree(p);
      });
  if (riders)
    made.riders = platform::PaintRecording::record(made.device.size(), [&](QPainter *p) {
      aim(*p, made.device, sx, sy);
      paintRiders(p);
    });
  for (int i = int(std::size(m_recorded)) - 1; i > 0; --i)
    m_recorded[i] = m_recorded[i - 1];
  m_recorded[0] = made;
  return made;
}

QImage ChartBitmapCache::draw(const Recorded &recorded, const QRect &device, bool riders, bool opaque) {
  QImage image(device.size(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QPoint offset = device.topLeft() - recorded.device.topLeft();
  const QRect area(offset, device.size());
  recorded.layers->replay(&p, offset, area);
  if (riders && recorded.riders)
    recorded.riders->replay(&p, offset, area);
  return image;
}

QImage ChartBitmapCache::render(const QRect &device, qreal sx, qreal sy, bool riders) {
  const QRectF local(device.left() / sx, device.top() / sy, device.width() / sx, device.height() / sy);
  const QImage image = draw(recording(sx, sy, riders), device, riders, opaqueOver(local));
  m_flattenedPixels += qint64(device.width()) * device.height();
  m_drawnHere += qint64(device.width()) * device.height();
  ++m_flattenCount;
  return image;
}

void ChartBitmapCache::paintRiders(QPainter *painter) const {
  const QTransform fromParent = (transform() * QTransform::fromTranslate(x(), y())).inverted();
  // As the tree stacks them: the grid over the chart, the markers over it.
  QList<platform::DisplayObject *> stacked;
  if (platform::DisplayObject *parent = parentObject())
    for (platform::DisplayObject *c : parent->children())
      if (m_riders.contains(c))
        stacked.append(c);
  for (platform::DisplayObject *r : std::as_const(stacked)) {
    if (!r->visibleFlag() || r->alpha() <= 0)
      continue;
    painter->save();
    painter->setTransform(r->transform() * QTransform::fromTranslate(r->x(), r->y()) * fromParent, true);
    painter->setOpacity(painter->opacity() * r->alpha());
    // Each marker from its own picture, made once per scale; those outside
    // the picture being drawn are skipped.
    const QPaintDevice *device = painter->device();
    r->paintComposed(painter, device ? QRectF(0, 0, device->width(), device->height()) : QRectF());
    painter->restore();
  }
}

QRect ChartBitmapCache::tileRect(const Entry &entry, int tx, int ty) const {
  QRect r(tx * TILE, ty * TILE, TILE, TILE);
  if (!m_chartRect.isEmpty())
    r &= deviceRect(m_chartRect, entry.sx, entry.sy);
  return r;
}

void ChartBitmapCache::fill(Entry &entry, const QRect &area, QImage *layers) {
  if (area.isEmpty())
    return;
  const int tx0 = int(std::floor(area.left() / qreal(TILE))), tx1 = int(std::floor(area.right() / qreal(TILE)));
  const int ty0 = int(std::floor(area.top() / qreal(TILE))), ty1 = int(std::floor(area.bottom() / qreal(TILE)));
  QRect missing;
  for (int ty = ty0; ty <= ty1; ++ty)
    for (int tx = tx0; tx <= tx1; ++tx)
      if (!entry.tiles.contains(tileKey(tx, ty)))
        missing |= tileRect(entry, tx, ty);
  if (missing.isEmpty())
    return;
  if (layers) {
    const QImage base = render(missing, entry.sx, entry.sy, false);
    *layers = missing.contains(area) ? sharedPart(base, area.translated(-missing.topLeft())) : QImage();
  }
  // Each tile drawn on its own, as a worker draws it: a layer image scaled
  // smoothly rounds by where a drawing starts, so a tile cut from a larger
  // picture would differ by a shade from the same tile drawn again later.
  for (int ty = ty0; ty <= ty1; ++ty)
    for (int tx = tx0; tx <= tx1; ++tx) {
      const QRect r = tileRect(entry, tx, ty);
      if (!r.isEmpty() && !entry.tiles.contains(tileKey(tx, ty)) && missing.contains(r))
        entry.tiles.insert(tileKey(tx, ty), render(r, entry.sx, entry.sy, true));
    }
}

// The window and a margin round it, with a second margin on the side the
// pan heads to.
QRect ChartBitmapCache::wanted(const Entry &entry) const {
  const int mx = int(entry.shown.width() * m_margin), my = int(entry.shown.height() * m_margin);
  QRect r = entry.shown.adjusted(-mx, -my, mx, my);
  if (entry.heading.x() > 0)
    r.setRight(r.right() + mx);
  else if (entry.heading.x() < 0)
    r.setLeft(r.left() - mx);
  if (entry.heading.y() > 0)
    r.setBottom(r.bottom() + my);
  else if (entry.heading.y() < 0)
    r.setTop(r.top() - my);
  if (!m_chartRect.isEmpty())
    r &= deviceRect(m_chartRect, entry.sx, entry.sy);
  return r;
}

bool ChartBitmapCache::overviewFresh(quint64 sig) const {
  return !m_overview.isNull() && m_overviewSignature == sig && m_overviewRows >= m_overview.height();
}

void ChartBitmapCache::scheduleRefine() {
  if (!m_tick)
    m_tick = platform::Clock::instance().onFrame(this, [this] { refine(); });
}

void ChartBitmapCache::refine() {
  if (!startJobs(true)) {
    QObject::disconnect(m_tick);
    m_tick = {};
  }
}

bool ChartBitmapCache::startJobs(bool atRest) {
  const quint64 sig = signature(), riders = riderSignature();
  const int capacity = m_pool->maxThreadCount() * JOBS_PER_WORKER;
  if (!overviewFresh(sig) && !m_overviewPending && m_overviewScale > 0 && !m_chartRect.isEmpty()) {
    // The overview first: it stands in for every tile not ready.
    const qreal os = m_overviewScale;
    const QRect chart = deviceRect(m_chartRect, os, os);
    const Recorded recorded = recording(os, os, false);
    const bool opaque = opaqueOver(m_chartRect);
    m_overviewPending = true;
    ++m_jobs;
    const auto shared = m_shared;
    platform::BackgroundWork::run(
        *m_pool, this, [this, recorded, chart, opaque, shared]() -> platform::BackgroundWork::Step {
          QImage image;
          if (!shared->gone)
            image = draw(recorded, chart, false, opaque);
          return [this, image, chart, os = recorded.sx, sig = recorded.signature] {
            --m_jobs;
            m_overviewPending = false;
            if (!image.isNull() && sig == signature() && os == m_overviewScale) {
              m_overview = image;
              m_overviewRect = QRectF(chart.left() / os, chart.top() / os, chart.width() / os, chart.height() / os);
              m_overviewSignature = sig;
              m_overviewRows = image.height();
            }
            startNext();
          };
        });
  }
  // The nearest tiles not ready of every paint target still shown, the
  // latest first: those in view (drawn from the overview until now), then
  // those ahead of the pan. One of another content starts over at its next
  // frame.
  struct Want {
    Entry *entry;
    qint64 key;
    qreal score;
  };
  QList<Want> wants;
  bool left = m_jobs > 0;
  const Entry *latest = m_entries[0].lastUse >= m_entries[1].lastUse ? &m_entries[0] : &m_entries[1];
  for (Entry &e : m_entries) {
    if (e.sx <= 0 || e.signature != sig || e.riders != riders || e.shown.isEmpty())
      continue;
    const quint64 st = stamp(e);
    const QRect want = wanted(e);
    const QPointF centre = QRectF(e.shown).center() + QPointF(e.heading) * 8;
    const int tx0 = int(std::floor(want.left() / qreal(TILE))), tx1 = int(std::floor(want.right() / qreal(TILE)));
    const int ty0 = int(std::floor(want.top() / qreal(TILE))), ty1 = int(std::floor(want.bottom() / qreal(TILE)));
    for (int ty = ty0; ty <= ty1 && !want.isEmpty(); ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        const qint64 key = tileKey(tx, ty);
        if (e.tiles.contains(key) && !e.stale.contains(key))
          continue;
        left = true;
        if (e.pending.value(key) == st)
          continue;
        const QRect r = tileRect(e, tx, ty);
        if (r.isEmpty())
          continue;
        const QPointF d = QRectF(r).center() - centre;
        wants.append(
            {&e, key, (&e == latest ? 0 : 1e13) + (r.intersects(e.shown) ? 0 : 1e12) + d.x() * d.x() + d.y() * d.y()});
      }
  }
  std::sort(wants.begin(), wants.end(), [](const Want &a, const Want &b) { return a.score < b.score; });
  for (const Want &w : std::as_const(wants)) {
    if (m_jobs >= capacity)
      break;
    startTile(*w.entry, w.key);
  }
  if (left || !overviewFresh(sig))
    return true;
  // All drawn: once the window rests for a tick, the layers in view are
  // drawn ahead for the zoom snapshot, so a first zoom step only shows them.
  if (!atRest)
    return true;
  return prepareJoin(sig) != JoinStep::Done;
}

void ChartBitmapCache::startTile(Entry &entry, qint64 key) {
  const int index = int(&entry - m_entries);
  const QPoint t = tileIndex(key);
  const QRect r = tileRect(entry, t.x(), t.y());
  const QRectF local(r.left() / entry.sx, r.top() / entry.sy, r.width() / entry.sx, r.height() / entry.sy);
  const Recorded recorded = recording(entry.sx, entry.sy, true);
  const bool opaque = opaqueOver(local);
  const quint64 st = stamp(entry), generation = entry.generation;
  entry.pending.insert(key, st);
  ++m_jobs;
  const auto shared = m_shared;
  platform::BackgroundWork::run(
      *m_pool, this,
      [this, recorded, r, opaque, shared, index, generation, key, st]() -> platform::BackgroundWork::Step {
        QImage image;
        // A tile the chart no longer wants is not drawn.
        if (!shared->gone && shared->generation[index] == generation)
          image = draw(recorded, r, true, opaque);
        return [this, index, generation, key, st, image] { tileArrived(index, generation, key, st, image); };
      });
}

void ChartBitmapCache::tileArrived(int index, quint64 generation, qint64 key, quint64 st, const QImage &image) {
  --m_jobs;
  Entry &e = m_entries[index];
  bool taken = false;
  if (e.generation == generation) {
    if (e.pending.value(key) == st)
      e.pending.remove(key);
    const QPoint t = tileIndex(key);
    const QRect r = tileRect(e, t.x(), t.y());
    // Made for the content and the place the entry shows now.
    if (!image.isNull() && st == stamp(e) && (wanted(e) | e.shown).intersects(r)) {
      // A stale tile it replaces goes on a worker's time.
      if (auto old = e.tiles.constFind(key); old != e.tiles.constEnd())
        releaseOffTheFrame({*old});
      e.tiles.insert(key, image);
      e.stale.remove(key);
      m_flattenedPixels += qint64(r.width()) * r.height();
      ++m_flattenCount;
      taken = true;
      if (r.intersects(e.shown))
        update(QRectF(r.left() / e.sx, r.top() / e.sy, r.width() / e.sx, r.height() / e.sy));
    }
  }
  m_dropped += !taken;
  startNext();
}

// Giving a tile's pages back to the system takes tens of microseconds each;
// the last hold of the pictures let go ends on a worker instead of in the frame.
void ChartBitmapCache::releaseOffTheFrame(QList<QImage> images) {
  if (images.isEmpty())
    return;
  m_pool->start([images = std::move(images)]() mutable { images.clear(); });
}

void ChartBitmapCache::startNext() {
  if (!m_redrawOnTicks)
    startJobs(false);
  scheduleRefine();
}

ChartBitmapCache::JoinStep ChartBitmapCache::prepareJoin(quint64 sig) {
  Entry *latest = nullptr;
  for (Entry &e : m_entries)
    if (!e.tiles.isEmpty() && e.stale.isEmpty() && e.signature == sig && (!latest || shownBefore(e, *latest)))
      latest = &e;
  if (!latest || latest->shown.isEmpty())
    return JoinStep::Done;
  if (joinedFits(*latest, sig) && m_joined.complete())
    return JoinStep::Done;
  if (latest->shown != m_idleShown) {
    // Still panning: wait for a tick at rest.
    m_idleShown = latest->shown;
    return JoinStep::Waiting;
  }
  if (m_joinPending)
    return JoinStep::Waiting;
  const QRect shown = latest->shown;
  const qreal sx = latest->sx, sy = latest->sy;
  const QSize target = latest->target;
  const QRectF local(shown.left() / sx, shown.top() / sy, shown.width() / sx, shown.height() / sy);
  const Recorded recorded = recording(sx, sy, false);
  const bool opaque = opaqueOver(local);
  m_joinPending = true;
  ++m_jobs;
  const auto shared = m_shared;
  platform::BackgroundWork::run(
      *m_pool, this, [this, recorded, shown, opaque, shared, target]() -> platform::BackgroundWork::Step {
        QImage image;
        if (!shared->gone)
          image = draw(recorded, shown, false, opaque);
        return [this, image, shown, target, sx = recorded.sx, sy = recorded.sy, sig = recorded.signature] {
          --m_jobs;
          m_joinPending = false;
          if (!image.isNull())
            m_joined = {image, shown, sx, sy, target, sig, image.height()};
          // Taken only while the window still shows that part as it was.
          bool fits = false;
          for (const Entry &e : m_entries)
            fits = fits || joinedFits(e, signature());
          if (!fits)
            m_joined = Joined();
          scheduleRefine();
        };
      });
  return JoinStep::Worked;
}

// The window's pictures first (a zoom shows on the window), then the latest.
bool ChartBitmapCache::shownBefore(const Entry &a, const Entry &b) {
  return a.onWindow != b.onWindow ? a.onWindow : a.lastUse > b.lastUse;
}

bool ChartBitmapCache::joinedFits(const Entry &entry, quint64 sig) const {
  return m_joined.signature == sig && m_joined.shown == entry.shown && m_joined.sx == entry.sx &&
         m_joined.sy == entry.sy && m_joined.target == entry.target;
}

ChartBitmapCache::Snapshot ChartBitmapCache::snapshot(qreal overviewScale) {
  Snapshot s;
  const quint64 sig = signature();
  s.opaque = !m_chartRect.isEmpty() && opaqueOver(m_chartRect);
  const Entry *latest = nullptr;
  for (const Entry &e : m_entries)
    if (!e.tiles.isEmpty() && e.stale.isEmpty() && e.signature == sig && (!latest || shownBefore(e, *latest)))
      latest = &e;
  if (latest && !latest->shown.isEmpty() && joinedFits(*latest, sig) && m_joined.rows > 0) {
    const QRect shown = latest->shown;
    QImage detail = m_joined.image;
    if (!m_joined.complete()) {
      // Zooming before the rest was drawn: the rows drawn so far go over
      // the overview (the tiles hold the riders, which the snapshot hides).
      ++m_snapshotsNotReady;
      detail = sharedPart(m_joined.image, QRect(0, 0, m_joined.image.width(), m_joined.rows));
    }
    const QRectF rect(shown.left() / latest->sx, shown.top() / latest->sy, shown.width() / latest->sx,
                      detail.height() / latest->sy);
    if (detail.height() == shown.height())
      s.detailRect = rect;
    s.details = {{detail, rect}};
  } else if (latest && !latest->shown.isEmpty()) {
    ++m_snapshotsNotReady;
  }
  if (overviewScale <= 0 || m_chartRect.isEmpty())
    return s;
  // The scale comes from a division: equal up to rounding is the same.
  auto same = [](qreal a, qreal b) { return std::abs(a - b) <= 1e-6 * std::max<qreal>(1, std::abs(b)); };
  if (!overviewFresh(sig) || !same(m_overviewScale, overviewScale)) {
    const QRect chart = deviceRect(m_chartRect, overviewScale, overviewScale);
    m_overview = render(chart, overviewScale, overviewScale, false);
    m_overviewRect = QRectF(chart.left() / overviewScale, chart.top() / overviewScale, chart.width() / overviewScale,
                            chart.height() / overviewScale);
    m_overviewScale = overviewScale;
    m_overviewSignature = sig;
    m_overviewRows = m_overview.height();
  }
  s.overview = m_overview;
  s.overviewRect = m_overviewRect;
  return s;
}

void ChartBitmapCache::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) {
  // In device pixels: on a screen of ratio 2 the tiles have twice the
  // window's pixels each way.
  const QTransform t = platform::deviceTransform(painter);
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
  // The part of the chart the window shows, in own coordinates, and the
  // part of it this paint repaints (a tile drawn in on a tick repaints its own).
  QRectF visible = m_chartRect.isEmpty() ? contentBounds() : m_chartRect;
  QSize target;
  if (painter->device()) {
    target = platform::deviceSize(painter);
    visible &= t.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(target)));
  }
  if (isClipped())
    visible &= clipPath().boundingRect();
  QRectF exposed = visible;
  if (painter->hasClipping())
    exposed &= painter->clipBoundingRect();
  if (exposed.isEmpty())
    return;
  const qreal sx = t.m11(), sy = t.m22();
  const QRect need = deviceRect(visible, sx, sy), repainted = deviceRect(exposed, sx, sy) & need;
  if (repainted.isEmpty())
    return;
  const quint64 sig = signature(), riders = riderSignature();
  // A picture of the same size and scale is shared; otherwise the window
  // keeps its own tiles, so that a screenshot of the window's pixel size at
  // another scale does not make the window's next frame start over.
  const bool onWindow = widget != nullptr;
  Entry *entry = nullptr;
  for (Entry &e : m_entries)
    if (e.target == target && e.sx == sx && e.sy == sy)
      entry = &e;
  for (Entry &e : m_entries)
    if (!entry && e.target == target && e.onWindow == onWindow)
      entry = &e;
  if (!entry)
    entry = m_entries[0].lastUse <= m_entries[1].lastUse ? &m_entries[0] : &m_entries[1];
  const bool sameFrame = entry->sx == sx && entry->sy == sy && entry->target == target;
  // Each paint target takes in the content the load left on ticks, until
  // the content changes again.
  if (sig != m_loadedSignature)
    m_loadedSignature = 0;
  // A rider's change alone (markers arriving, a check mark) is drawn in on
  // ticks too, on a target painted frame after frame (the window): a frame
  // never stalls on it. A screenshot or a print shows it at once. The
  // window's paints (or, with no window drawn, any target's) keep the zoom's
  // picture of the layers in view; a screenshot beside the window leaves it.
  const bool forWindow =
      onWindow || std::none_of(std::begin(m_entries), std::end(m_entries), [](const Entry &e) { return e.onWindow; });
  const qint64 now = platform::Clock::instance().now();
  const bool everyFrame =
      forWindow && entry->lastPaint > 0 && now - entry->lastPaint <= 4 * platform::Clock::FRAME_INTERVAL_MS;
  const bool onTicks = entry->signature != sig ? m_redrawOnTicks || m_loadedSignature != 0 : everyFrame;
  // Only a picture that is not painted frame after frame (a screenshot, a
  // print) draws tiles here; the window and the frames like it wait for the
  // workers.
  const bool drawNow = !onWindow && !everyFrame;
  const bool changed = entry->signature != sig || entry->riders != riders;
  if (sameFrame && changed && onTicks && !entry->tiles.isEmpty()) {
    // New content while loading: the old tiles stand in until ticks redraw them.
    for (auto it = entry->tiles.cbegin(); it != entry->tiles.cend(); ++it)
      entry->stale.insert(it.key());
    entry->signature = sig;
    entry->riders = riders;
  } else if (!sameFrame || changed) {
    // A new scale or new content.
    if (forWindow && m_joined.target == target)
      m_joined = Joined();
    // What the window shows outside this repaint (its update region, which
    // the painter does not report) was drawn from other tiles: the whole
    // chart is repainted from the new ones, or those pixels stay as they were.
    if (onWindow || entry->onWindow)
      update(visible);
    restartEntry(*entry);
    entry->sx = sx, entry->sy = sy, entry->signature = sig, entry->riders = riders, entry->target = target;
  }
  entry->onWindow = entry->onWindow || onWindow;
  entry->lastUse = ++m_uses;
  entry->lastPaint = std::max<qint64>(now, 1);
  if (!entry->shown.isEmpty() && need.topLeft() != entry->shown.topLeft())
    entry->heading = need.topLeft() - entry->shown.topLeft();
  entry->shown = need;
  // Moved on: the joined picture is let go (tiles still kept share it).
  if (forWindow && m_joined.target == target && m_joined.shown != need)
    m_joined = Joined();
  if (entry->tiles.isEmpty() && drawNow) {
    // A picture drawn now draws its part in one pass. The layers of that
    // pass are what a zoom snapshot shows of it.
    QImage layers;
    fill(*entry, need, forWindow ? &layers : nullptr);
    if (!layers.isNull())
      m_joined = {layers, need, sx, sy, target, sig, layers.height()};
  }
  // The overview stands in for tiles not drawn yet; its resolution is the
  // window's at the chart's own scale of 1.
  const Entry &other = m_entries[entry == &m_entries[0] ? 1 : 0];
  const bool largest = other.tiles.isEmpty() || other.signature != sig ||
                       target.width() * target.height() >= other.target.width() * other.target.height();
  if (largest && (m_overviewScale <= 0 || !overviewFresh(sig))) {
    const qreal own = sceneTransform().m11();
    if (own > 0)
      m_overviewScale = sx / own;
  }
  const bool standIns = overviewFresh(sig);
  painter->save();
  platform::drawInDevicePixels(painter, QPointF(std::round(t.dx()), std::round(t.dy())));
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  const int tx0 = int(std::floor(repainted.left() / qreal(TILE)));
  const int tx1 = int(std::floor(repainted.right() / qreal(TILE)));
  const int ty0 = int(std::floor(repainted.top() / qreal(TILE)));
  const int ty1 = int(std::floor(repainted.bottom() / qreal(TILE)));
  bool missing = false;
  for (int ty = ty0; ty <= ty1; ++ty)
    for (int tx = tx0; tx <= tx1; ++tx) {
      const QRect r = tileRect(*entry, tx, ty);
      if (r.isEmpty())
        continue;
      auto it = entry->tiles.constFind(tileKey(tx, ty));
      if (it != entry->tiles.constEnd()) {
        painter->drawImage(r.topLeft(), *it);
        continue;
      }
      if (standIns) {
        const QRectF own(r.left() / sx, r.top() / sy, r.width() / sx, r.height() / sy);
        const qreal os = m_overview.width() / m_overviewRect.width();
        const QRectF source((own.left() - m_overviewRect.left()) * os, (own.top() - m_overviewRect.top()) * os,
                            own.width() * os, own.height() * os);
        painter->drawImage(QRectF(r), m_overview, source);
        ++m_standIns;
        missing = true;
        continue;
      }
      missing = true;
      if (!drawNow)
        continue;
      fill(*entry, r);
      painter->drawImage(r.topLeft(), entry->tiles.value(tileKey(tx, ty)));
    }
  painter->restore();
  // Tiles outside what the ticks would draw (the window, its margin and the
  // margin ahead of the pan) are let go: at scale 10 a kept ring of half a
  // window all round held some ten megabytes more.
  const QRect keep = wanted(*entry) | need;
  QList<QImage> dropped;
  for (auto it = entry->tiles.begin(); it != entry->tiles.end();) {
    const QPoint i = tileIndex(it.key());
    if (!keep.intersects(QRect(i.x() * TILE, i.y() * TILE, TILE, TILE))) {
      entry->stale.remove(it.key());
      dropped.append(it.value());
      it = entry->tiles.erase(it);
    } else {
      ++it;
    }
  }
  releaseOffTheFrame(std::move(dropped));
  // A tile asked for out there is dropped when it arrives.
  for (auto it = entry->pending.begin(); it != entry->pending.end();) {
    const QPoint i = tileIndex(it.key());
    it = keep.intersects(QRect(i.x() * TILE, i.y() * TILE, TILE, TILE)) ? std::next(it) : entry->pending.erase(it);
  }
  // While the layers load, the jobs start on frame ticks alone, and the
  // loads' own decoding goes first.
  if ((!m_redrawOnTicks && startJobs(false)) || m_redrawOnTicks || missing || !joinedFits(*entry, sig))
    scheduleRefine();
}
