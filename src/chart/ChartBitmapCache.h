#pragma once

#include "platform/DisplayObject.h"

#include <QImage>

// The chart proper (MainArea) drawn from one picture: its layers are
// flattened at the scale they are shown at, for the window and a margin
// around it, and a pan frame only blits that picture. The layer records stay
// in the tree as children (positions, visibility, dumps, hit tests).
//
// The picture is made again when what it shows changes (a layer image, a
// visibility, the scale); a pan that leaves it keeps the part still in view
// and draws only the uncovered strips, with a margin ahead in the direction
// of travel.
//
// Ownership: the pictures are held here, outside QPixmapCache, so they are
// never evicted while the chart is shown; one per paint target size (the
// window, a screenshot of another size).
class ChartBitmapCache : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit ChartBitmapCache(platform::DisplayObject *parent = nullptr);

  // The chart's extent in own coordinates (origin at its centre).
  void setChartRect(const QRectF &rect);
  QRectF chartRect() const { return m_chartRect; }
  // Room flattened beyond the window on each side (and ahead of a pan that
  // leaves it), as a share of the window.
  void setMargin(qreal share) { m_margin = share; }
  // Drops the pictures; the next frame flattens again.
  void invalidate();

  // Whether the visible layers hide everything below rect (own coordinates)
  // with opaque pixels.
  bool opaqueOver(const QRectF &rect) const;

  // The pictures a zoom snapshot is made of: the whole chart at the
  // resolution it has at the committed scale of the window (overview), and
  // the sharper part last shown. Shared, not copied.
  struct Snapshot {
    QImage overview;
    QRectF overviewRect; // own coordinates
    QImage detail;
    QRectF detailRect; // own coordinates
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

  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
  struct Entry {
    QImage picture;
    QRect device; // in device pixels of own coordinates scaled by sx, sy
    QSize target;
    qreal sx = 0, sy = 0;
    quint64 signature = 0;
    quint64 lastUse = 0;
    QRectF rect() const {
      return QRectF(device.left() / sx, device.top() / sy, device.width() / sx, device.height() / sy);
    }
  };
  quint64 signature() const;
  QRect deviceRect(const QRectF &local, qreal sx, qreal sy) const;
  QImage render(const QRect &device, qreal sx, qreal sy, const QImage *keep, const QRect &keepDevice);
  void flatten(Entry &entry, const QRect &need);

  QRectF m_chartRect;
  qreal m_margin = 0.25;
  Entry m_entries[2];
  QImage m_overview;
  QRectF m_overviewRect;
  qreal m_overviewScale = 0;
  quint64 m_overviewSignature = 0;
  quint64 m_uses = 0;
  int m_flattenCount = 0;
  qint64 m_flattenedPixels = 0;
};
