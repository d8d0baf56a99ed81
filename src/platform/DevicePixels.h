#pragma once

#include <QPointF>
#include <QSize>
#include <QTransform>

class QPainter;

namespace platform {

// Pictures made for a painter are made in its device's own pixels: a
// window on a screen of ratio 2 has twice as many in each direction as
// window pixels, and a picture made at the window's pixels would be drawn
// stretched (blocky). The painter's world transform maps to window pixels;
// these add the ratio.

// The device pixels per window pixel of what painter draws on: the window's
// or the image's ratio, 1 for a print and for a paint recording (a
// recording's world transform already holds the ratio of what it is
// replayed into).
qreal devicePixelRatio(const QPainter *painter);
// The size of what painter draws on in device pixels (a widget measures
// itself in window pixels, an image in its own).
QSize deviceSize(const QPainter *painter);
// The painter's world transform followed by that ratio: item coordinates
// to device pixels.
QTransform deviceTransform(const QPainter *painter);
// Makes painter draw in device pixels, moved by offset (device pixels): a
// picture made in them is drawn pixel for pixel.
void drawInDevicePixels(QPainter *painter, const QPointF &offset);
// A placing of device pixels onto device pixels (a turn, a mirroring, an
// offset) as the painter's world transform.
QTransform fromDevicePixels(const QPainter *painter, const QTransform &place);

} // namespace platform
