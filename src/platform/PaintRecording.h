#pragma once

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace platform {

// What a painter drew, kept as a list of drawing steps that any thread can
// draw again: made on the user-interface thread from the display tree,
// drawn into images by worker threads.
//
// Thread safety: a recording is immutable once made, and holds only values
// that may be read from several threads at once: images (pixmaps are kept
// as the images they wrap), pens, brushes, regions and paths of its own (a
// path is copied again for each drawing, as Qt caches inside a path when it
// is drawn).
//
// Text is kept as its outlines, a shade off glyphs drawn straight: text that
// must look exact is drawn from a picture of its own (a bitmap cache).
class PaintRecording {
public:
  // Records what draw does on a painter over a device of size (device
  // pixels, 96 dpi, like an image's).
  static std::shared_ptr<const PaintRecording> record(const QSize &size, const std::function<void(QPainter *)> &draw);

  // Steps recorded so far (a mark between two parts of one recording).
  int size() const { return int(m_steps.size()); }
  QSize deviceSize() const { return m_size; }
  // Draws steps [from, to) onto painter, shifted by -offset (device
  // pixels); the steps whose drawing lies outside area (recorded device
  // pixels; empty: everywhere) are skipped.
  void replay(QPainter *painter, const QPoint &offset, const QRect &area = {}, int from = 0, int to = -1) const;

  struct Step {
    enum Kind { Clip, ClipRegion, ClipOff, Image, Path } kind = Image;
    QTransform transform;
    qreal opacity = 1;
    int hints = 0;
    int composition = 0;
    Qt::ClipOperation clipOperation = Qt::NoClip;
    QImage image;
    QRectF target, source;
    QPainterPath path;
    QRegion region;
    QPen pen;
    QBrush brush;
    QPointF brushOrigin;
    QRectF bounds; // device pixels the drawing may touch (drawing steps)
  };

private:
  friend class RecordingEngine;
  // A path no one else shares, so Qt's caches inside it are its holder's alone.
  static QPainterPath ownCopy(const QPainterPath &path);

  std::vector<Step> m_steps;
  QSize m_size;
};

} // namespace platform
