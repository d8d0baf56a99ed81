#include "DevicePixels.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace platform {

qreal devicePixelRatio(const QPainter *painter) {
  const QPaintDevice *device = painter ? painter->device() : nullptr;
  // As the painter's own scale goes: a printer's pages and a ratio below 1
  // are drawn at 1.
  if (!device || device->devType() == QInternal::Printer)
    return 1;
  return std::max<qreal>(1, device->devicePixelRatio());
}

QSize deviceSize(const QPainter *painter) {
  const QPaintDevice *device = painter ? painter->device() : nullptr;
  if (!device)
    return {};
  const QSize size(device->width(), device->height());
  return device->devType() == QInternal::Widget ? (QSizeF(size) * devicePixelRatio(painter)).toSize() : size;
}

QTransform deviceTransform(const QPainter *painter) {
  const qreal r = devicePixelRatio(painter);
  return r == 1 ? painter->worldTransform() : painter->worldTransform() * QTransform::fromScale(r, r);
}

QTransform fromDevicePixels(const QPainter *painter, const QTransform &place) {
  const qreal r = devicePixelRatio(painter);
  return r == 1 ? place : place * QTransform::fromScale(1 / r, 1 / r);
}

void drawInDevicePixels(QPainter *painter, const QPointF &offset) {
  painter->setWorldTransform(fromDevicePixels(painter, QTransform::fromTranslate(offset.x(), offset.y())));
}

} // namespace platform
