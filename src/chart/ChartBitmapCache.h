#pragma once

#include "platform/DisplayObject.h"

#include <QPixmap>

// The chart proper (MainArea) drawn from one picture: its layers are
// flattened at the scale they are shown at, for the window and a margin
// around it, and a pan frame only blits that picture. The layer records stay
// in the tree as children (positions, visibility, dumps, hit tests); the
// picture is made again when what it shows changes (a layer image, a
// visibility, the scale) or when the window leaves the flattened part.
//
// Ownership: the picture is held here, outside QPixmapCache, so it is never
// evicted while the chart is shown.
class ChartBitmapCache : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit ChartBitmapCache(platform::DisplayObject *parent = nullptr);

  // The chart's extent in own coordinates (origin at its centre).
  void setChartRect(const QRectF &rect);
  QRectF chartRect() const { return m_chartRect; }
  // Area that must stay flattened around the window, as a share of the
  // window on each side.
  void setMargin(qreal share) { m_margin = share; }
  // Drops the picture; the next frame flattens again.
  void invalidate();

  qint64 cachedBytes() const;
  int flattenCount() const { return m_flattenCount; }

  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
  // One picture per scale it is drawn at: the window, and a screenshot or
  // print drawn at another size, do not throw each other's away.
  struct Entry {
    QPixmap picture;
    QRectF rect;
    qreal sx = 0, sy = 0;
    quint64 signature = 0;
    quint64 lastUse = 0;
  };
  quint64 signature() const;
  void flatten(Entry &entry, const QRectF &need, qreal sx, qreal sy);

  QRectF m_chartRect;
  qreal m_margin = 0.35;
  Entry m_entries[2];
  quint64 m_uses = 0;
  int m_flattenCount = 0;
};
