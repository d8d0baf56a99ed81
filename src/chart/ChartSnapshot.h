#pragma once

#include "ChartBitmapCache.h"

#include "platform/DisplayObject.h"

// The zoom snapshot's picture: the chart proper as it was when the zoom
// began, W x H in its own coordinates. It is made of the pictures the chart
// was already drawn from (shared, not copied): the whole chart at the
// committed scale's window resolution, with the sharper part that was on
// screen drawn over it. Its image is the overview.
class ChartSnapshot : public platform::Bitmap {
  Q_OBJECT
public:
  // chartRect: the chart's extent in chart coordinates (origin at its centre).
  ChartSnapshot(const ChartBitmapCache::Snapshot &pictures, const QRectF &chartRect,
                platform::DisplayObject *parent = nullptr);

  bool opaque() const { return m_pictures.opaque; }

protected:
  void paintContent(QPainter *painter) const override;
  QRectF ownContentRect() const override;

private:
  ChartBitmapCache::Snapshot m_pictures;
  QRectF m_chartRect;
};
