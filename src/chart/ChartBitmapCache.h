#pragma once

#include "platform/DisplayObject.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <memory>

class QThreadPool;

namespace platform {
class PaintRecording;
}

// The chart proper (MainArea) drawn from pictures: its layers are flattened
// at the scale they are shown at, in square tiles, and a pan frame only
// blits tiles. The layer records stay in the tree as children (positions,
// visibility, dumps, hit tests).
//
// Riders (the markers' containers and the grid over the chart) are drawn
// into the same tiles over the layers, in the order the tree stacks them, so
// a pan frame blits one opaque picture for all of them; they stay in the
// tree as they are. The zoom snapshot and the overview show the layers alone.
//
// The tiles are drawn by worker threads: what the layers and the riders
// draw is recorded on the user-interface thread once per content and scale
// (platform::PaintRecording, sharing the pictures, not copying them), and
// each tile job draws its part of that recording into an image of its own.
// A frame only blits the tiles that are ready, and the whole-chart overview
// (blurred) where one is not; a tile that arrives is shown by the next
// frame. A tile that arrives for a scale or content the chart no longer
// shows, or for a place the window has moved away from, is dropped. The
// jobs are counted as background work (platform::BackgroundWork), so the
// headless runner and the tests let them arrive between virtual frames.
//
// The tiles are made again when what they show changes (a layer image, a
// visibility, the scale); on the window, a change of a rider alone leaves
// the tiles with their old look until the workers have drawn them again,
// those in view first. The window, the margin round it and the tiles the pan
// heads toward are asked for nearest first. A picture that is not painted
// frame after frame (a screenshot) draws what it lacks at once, on the
// user-interface thread.
//
// Ownership: the pictures are held here, outside QPixmapCache, so they are
// never evicted while the chart is shown; one tile set for the window and
// one for the latest other paint target (a screenshot, a print). The
// workers' pool belongs to this object, whose end waits for the jobs
// running (the rest see that they are no longer wanted and end at once).
class ChartBitmapCache : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit ChartBitmapCache(platform::DisplayObject *parent = nullptr);
  ~ChartBitmapCache() override;

  // The chart's extent in own coordinates (origin at its centre).
  void setChartRect(const QRectF &rect);
  QRectF chartRect() const { return m_chartRect; }
  // Room flattened beyond the window on each side (and ahead of a pan that
  // leaves it), as a share of the window.
  void setMargin(qreal share) { m_margin = share; }
  // Draws rider (a sibling of this object, at its place) into the tiles
  // over the layers; the rider then paints nothing itself.
  void addRider(platform::DisplayObject *rider);
  bool carries(const platform::DisplayObject *rider) const {
    return std::any_of(m_riders.begin(), m_riders.end(), [rider](const auto &r) { return r == rider; });
  }
  // Drops the pictures; the next frame flattens again.
  void invalidate();
  // While on (a chart loading its layers), a change of what the chart shows
  // does not stall a frame: the tiles shown keep their old look and are
  // drawn again on frame ticks, those in view first. Turned off, the tiles
  // still old, and the content as it stood when turned off, are finished on
  // ticks; a later change is drawn at once again.
  void setRedrawOnTicks(bool on);
  bool redrawOnTicks() const { return m_redrawOnTicks; }

  // Whether the visible layers hide everything below rect (own coordinates)
  // with opaque pixels.
  bool opaqueOver(const QRectF &rect) const;

  // The pictures a zoom snapshot is made of: the whole chart at the
  // resolution it has at the committed scale of the window (overview), and
  // the sharper part last shown. Shared, not copied.
  struct Snapshot {
    QImage overview;
    QRectF overviewRect; // own coordinates
    // Sharp tiles of the part last shown, own coordinates.
    QList<QPair<QImage, QRectF>> details;
    // What the details cover without a gap (empty when a tile was missing).
    QRectF detailRect;
    bool opaque = false;
  };
  Snapshot snapshot(qreal overviewScale);

  // The device scale of the largest paint target's picture (the window), or
  // 0 before the chart was first drawn.
  qreal shownScale() const;

  qint64 cachedBytes() const;
  int flattenCount() const { return m_flattenCount; }
  // Device pixels drawn by flattening so far (a full window counts in full).
  qint64 flattenedPixels() const { return m_flattenedPixels; }
  // Device pixels of tiles and pictures drawn on the user-interface thread
  // (a screenshot's, a zoom snapshot's overview); the workers draw the rest.
  qint64 pixelsDrawnHere() const { return m_drawnHere; }
  // Tiles a frame drew from the overview because they were not ready yet.
  int standInCount() const { return m_standIns; }
  // Tiles a worker drew that were dropped: made for another scale or
  // content, or for a place the window had left.
  int droppedTiles() const { return m_dropped; }
  // Whether tiles are still to be drawn (or on their way).
  bool refining() const { return bool(m_tick) || m_jobs > 0; }
  // How often a zoom snapshot found the layers in view not yet drawn ahead
  // (it then shows the rows drawn so far over the overview).
  int snapshotsNotReady() const { return m_snapshotsNotReady; }

  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
  void drawnContentChanged() override;

private:
  static constexpr int TILE = 256;
  struct Entry {
    quint64 generation = 0;         // a new one each time the entry starts over
    QHash<qint64, QImage> tiles;    // by tileKey(); device rect from tileRect()
    QHash<qint64, quint64> pending; // tiles asked of the workers, by content stamp
    QSize target;
    bool onWindow = false; // shown on the window, not only drawn into a picture
    qreal sx = 0, sy = 0;
    quint64 signature = 0;
    quint64 riders = 0; // riderSignature() the tiles show
    quint64 lastUse = 0;
    qint64 lastPaint = 0; // clock time of the last frame
    QRect shown;          // device pixels of the last frame
    QPoint heading;       // last frame's move, device pixels
    QSet<qint64> stale;   // tiles that still show an older content
  };
  static qint64 tileKey(int tx, int ty) { return (qint64(ty) << 32) | quint32(tx); }
  static QPoint tileIndex(qint64 key) { return QPoint(int(qint32(quint32(key))), int(key >> 32)); }
  QRect tileRect(const Entry &entry, int tx, int ty) const;
  // What the layers show.
  quint64 signature() const;
  // What the riders show over them.
  quint64 riderSignature() const;
  QRect deviceRect(const QRectF &local, qreal sx, qreal sy) const;
  // What the layers and the riders draw at sx, sy, over the chart's device
  // rect at that scale; recorded when the content or the scale changed.
  struct Recorded {
    std::shared_ptr<const platform::PaintRecording> layers, riders;
    QRect device;
    quint64 signature = 0, riderSignature = 0;
    qreal sx = 0, sy = 0;
  };
  Recorded recording(qreal sx, qreal sy, bool riders);
  // The part device of a recording drawn into an image of its own (any thread).
  static QImage draw(const Recorded &recorded, const QRect &device, bool riders, bool opaque);
  // The same on this thread, counted as drawn here.
  QImage render(const QRect &device, qreal sx, qreal sy, bool riders);
  void paintRiders(QPainter *painter) const;
  static quint64 stamp(const Entry &entry) { return entry.signature * 1099511628211ULL ^ entry.riders; }
  // Asks the workers for the nearest tiles missing, the overview and, once
  // the window rests, the layers in view; whether anything is left to do.
  bool startJobs(bool atRest);
  void startTile(Entry &entry, qint64 key);
  // After a job arrived: the next ones (on ticks alone while loading).
  void startNext();
  void tileArrived(int index, quint64 generation, qint64 key, quint64 stamp, const QImage &image);
  void releaseOffTheFrame(QList<QImage> images);
  void restartEntry(Entry &entry);
  // Draws the missing tiles over area in one pass; when asked, the layers
  // alone over area (all of it missing) into *layers.
  void fill(Entry &entry, const QRect &area, QImage *layers = nullptr);
  QRect wanted(const Entry &entry) const;
  void scheduleRefine();
  void refine();
  bool overviewFresh(quint64 sig) const;
  enum class JoinStep { Done, Worked, Waiting };
  // The layers in view asked of a worker once the window rests.
  JoinStep prepareJoin(quint64 sig);
  static bool shownBefore(const Entry &a, const Entry &b);
  // Whether the joined picture was made of this entry's window as it is.
  bool joinedFits(const Entry &entry, quint64 sig) const;

  QRectF m_chartRect;
  qreal m_margin = 0.25;
  bool m_redrawOnTicks = false;
  // What the chart showed when redrawing on ticks was turned off, until a
  // frame shows something else (0: none).
  quint64 m_loadedSignature = 0;
  Entry m_entries[2];
  QImage m_overview;
  QRectF m_overviewRect;
  qreal m_overviewScale = 0;
  quint64 m_overviewSignature = 0;
  int m_overviewRows = 0; // 0 until drawn, or its height
  quint64 m_uses = 0;
  int m_flattenCount = 0;
  qint64 m_flattenedPixels = 0;
  qint64 m_drawnHere = 0;
  int m_standIns = 0;
  int m_dropped = 0;
  int m_snapshotsNotReady = 0;
  // The layers in view, drawn on idle ticks for the next zoom snapshot (the
  // tiles hold the riders too). Let go when the window moves on.
  struct Joined {
    QImage image;
    QRect shown; // device pixels
    qreal sx = 0, sy = 0;
    QSize target;
    quint64 signature = 0;
    int rows = 0; // drawn so far
    bool complete() const { return !image.isNull() && rows >= image.height(); }
  } m_joined;
  bool m_overviewPending = false, m_joinPending = false;
  Recorded m_recorded[2]; // the latest two (the tiles' scale, the overview's), newest first
  quint64 m_generations = 0;
  int m_jobs = 0; // asked of the workers, not arrived yet
  // What a job reads of this object: written here, read by the workers.
  struct Shared {
    std::atomic<bool> gone{false};
    std::atomic<quint64> generation[2] = {0, 0};
  };
  std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
  QList<QPointer<platform::DisplayObject>> m_riders;
  quint64 m_riderChanges = 0;
  QRect m_idleShown; // the window at the last tick, to tell a pause from a pan
  QMetaObject::Connection m_tick;
  // Last, so that it goes first and waits for the jobs running.
  std::unique_ptr<QThreadPool> m_pool;
};
