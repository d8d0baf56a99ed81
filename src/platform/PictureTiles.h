#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QRect>

class QPainter;

namespace platform {

class DisplayObject;

// The tiles a container is drawn from while DisplayObject::setCacheAsTiles
// is on: square pictures in device pixels of the container's drawing and its
// children, each descendant drawn from its own picture where it has one, so
// a frame blits a few large tiles instead of every small picture. A tile
// with nothing in it holds no picture.
//
// The first frame after a change (content, a child's place, look or
// visibility, the scale shown at) composes the part in view and a margin
// round it; frame ticks compose the margin the view has moved into, and
// tiles far outside it are let go.
//
// Ownership: held by its container; the pictures are held here, outside
// QPixmapCache, so none is evicted while it is shown.
class PictureTiles {
public:
  explicit PictureTiles(DisplayObject *owner);
  ~PictureTiles();
  PictureTiles(const PictureTiles &) = delete;
  PictureTiles &operator=(const PictureTiles &) = delete;

  // Drops every tile; the next frame composes again.
  void clear();
  // Draws the container from its tiles; false when the painter rotates or
  // mirrors (no tile fits).
  bool paint(QPainter *painter);
  // Tiles composed so far (empty ones not counted).
  int compositions() const { return m_compositions; }
  qint64 bytes() const;

private:
  static constexpr int TILE = 256;
  struct Entry {
    qreal sx = 0, sy = 0;
    quint64 lastUse = 0;
    bool laidOut = false;
    // Device rects of what each drawn child covers, in stacking order.
    QList<QRect> covers;
    QList<DisplayObject *> drawn;
    QRect ownCover; // the container's own drawing
    QRect extent;
    QHash<qint64, QImage> tiles; // null: nothing there; offset(): where it lies
    QRect shown;                 // device pixels of the last frame
  };
  static qint64 key(int tx, int ty) { return (qint64(ty) << 32) | quint32(tx); }
  Entry &entryFor(qreal sx, qreal sy);
  void layOut(Entry &entry) const;
  QRect tileRect(const Entry &entry, int tx, int ty) const;
  // Composes the tiles over area not made yet.
  void compose(Entry &entry, const QRect &area);
  QImage composeTile(const Entry &entry, const QRect &tile);
  QRect margin(const Entry &entry, qreal share) const;
  bool missingIn(const Entry &entry, const QRect &area) const;
  void scheduleAhead();
  void composeAhead();

  DisplayObject *m_owner;
  Entry m_entries[2];
  quint64 m_uses = 0;
  int m_compositions = 0;
  QMetaObject::Connection m_tick;
};

} // namespace platform
