#include "ChartSnapshot.h"

#include "platform/DevicePixels.h"

#include <QPainter>

ChartSnapshot::ChartSnapshot(const ChartBitmapCache::Snapshot &pictures, const QRectF &chartRect,
                             platform::DisplayObject *parent) :
    Bitmap(pictures.overview, parent),
    m_pictures(pictures), m_chartRect(chartRect) {}

QRectF ChartSnapshot::ownContentRect() const { return QRectF(QPointF(0, 0), m_chartRect.size()); }

void ChartSnapshot::paintContent(QPainter *painter) const {
  const QRectF whole(QPointF(0, 0), m_chartRect.size());
  const QPointF origin = m_chartRect.topLeft();
  const QRectF detail = m_pictures.detailRect.translated(-origin);
  QRectF visible = whole;
  if (painter->device()) {
    const QSizeF shown = QSizeF(platform::deviceSize(painter)) / platform::devicePixelRatio(painter);
    visible &= painter->worldTransform().inverted().mapRect(QRectF(QPointF(0, 0), shown));
  }
  if (painter->hasClipping())
    visible &= painter->clipBoundingRect();
  if (visible.isEmpty())
    return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform, smoothing());
  // Zooming in, the sharper part covers all there is to see.
  const bool detailCovers =
      !detail.isEmpty() && m_pictures.opaque && detail.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(visible);
  if (!detailCovers && !m_pictures.overview.isNull())
    painter->drawImage(m_pictures.overviewRect.translated(-origin), m_pictures.overview);
  for (const auto &[tile, rect] : m_pictures.details)
    if (rect.intersects(visible.translated(origin)))
      painter->drawImage(rect.translated(-origin), tile);
}
