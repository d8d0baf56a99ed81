#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>

namespace platform {

// A glow or a drop shadow round what an object draws, or a change of its
// colours (Shade: every pixel in the one colour, as light as the pixel was;
// Dim: every colour darker by a factor, hues kept). Sizes are design
// pixels of the screen, whatever the object's own scale, so an outline stays
// as thick on screen when the chart zooms. Effects are drawn once, into the
// picture of the object they decorate (see DisplayObject::setFilters).
struct BitmapFilter {
  enum Kind { Glow, DropShadow, Shade, Dim };
  Kind kind = Glow;
  quint32 color = 0x000000;
  qreal alpha = 1;
  qreal blurX = 6, blurY = 6; // width of the blur box
  qreal strength = 2;         // how much the blurred edge is strengthened; large values give a hard edge
  int quality = 1;            // blur passes
  bool inner = false;         // inside the drawing's edge instead of outside
  bool knockout = false;      // the effect only, the drawing cut away
  qreal distance = 0;         // drop shadow: offset
  qreal angle = 45;           // drop shadow: direction of the offset, degrees clockwise from the right
  bool inverted = false;      // shade: lightness turned over first

  static BitmapFilter glow(quint32 color, qreal alpha, qreal blurX, qreal blurY, qreal strength, int quality = 1,
                           bool inner = false, bool knockout = false);
  static BitmapFilter dropShadow(qreal distance, qreal angle, quint32 color, qreal alpha, qreal blurX, qreal blurY,
                                 qreal strength, int quality = 1, bool inner = false, bool knockout = false);

  // The drawing in shades of color: black stays black, white becomes color;
  // inverted, white becomes black and black color (a light page made dark).
  static BitmapFilter shade(quint32 color, bool inverted = false);
  // Each colour times factor (0 black, 1 unchanged), transparency kept.
  static BitmapFilter dim(qreal factor);

  // How far the effect reaches past the drawing on each side, design pixels.
  QMarginsF reach() const;
  bool operator==(const BitmapFilter &) const = default;

  // Room every filter of the list needs, design pixels.
  static QMarginsF reach(const QList<BitmapFilter> &filters);
  // The filters applied in order to a premultiplied picture drawn at
  // devicePerDesign device pixels per design pixel. The picture must already
  // hold room for reach() round the drawing.
  static QImage apply(const QImage &picture, const QList<BitmapFilter> &filters, qreal devicePerDesign);
};

} // namespace platform
