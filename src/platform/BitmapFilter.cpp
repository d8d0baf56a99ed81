#include "BitmapFilter.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {
// One pass of a box blur of half-width r along rows (dx) or columns.
void boxPass(std::vector<float> &a, int w, int h, int r, bool rows) {
  if (r <= 0)
    return;
  const int n = rows ? w : h, lines = rows ? h : w;
  const int step = rows ? 1 : w, lineStep = rows ? w : 1;
  std::vector<float> line(static_cast<std::size_t>(n));
  const float norm = 1.0f / float(2 * r + 1);
  for (int l = 0; l < lines; ++l) {
    float *base = a.data() + std::ptrdiff_t(l) * lineStep;
    for (int i = 0; i < n; ++i)
      line[std::size_t(i)] = base[std::ptrdiff_t(i) * step];
    float sum = 0;
    for (int i = -r; i <= r; ++i)
      sum += (i >= 0 && i < n) ? line[std::size_t(i)] : 0.0f;
    for (int i = 0; i < n; ++i) {
      base[std::ptrdiff_t(i) * step] = sum * norm;
      const int out = i - r, in = i + r + 1;
      if (out >= 0)
        sum -= line[std::size_t(out)];
      if (in < n)
        sum += line[std::size_t(in)];
    }
  }
}

int radius(qreal blur, qreal devicePerDesign) { return std::max(0, int(std::lround(blur * devicePerDesign / 2))); }

// A picture of the filter's colour whose coverage is mask (0..1).
QImage colouredMask(const std::vector<float> &mask, int w, int h, quint32 rgb, qreal alpha) {
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
  for (int y = 0; y < h; ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int a = std::clamp(int(std::lround(mask[std::size_t(y) * w + x] * alpha * 255)), 0, 255);
      line[x] = qRgba(r * a / 255, g * a / 255, b * a / 255, a);
    }
  }
  return out;
}
// Shade and Dim, in place on a premultiplied picture: premultiplied channels
// stay within alpha, as both only darken.
void recolour(QImage &image, const BitmapFilter &f) {
  const int cr = int((f.color >> 16) & 0xFF), cg = int((f.color >> 8) & 0xFF), cb = int(f.color & 0xFF);
  const int k = int(std::lround(f.alpha * 256));
  for (int y = 0; y < image.height(); ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      const int r = qRed(p), g = qGreen(p), b = qBlue(p);
      if (f.kind == BitmapFilter::Dim) {
        line[x] = qRgba(r * k >> 8, g * k >> 8, b * k >> 8, qAlpha(p));
      } else {
        int light = (r * 77 + g * 150 + b * 29) >> 8; // 0..alpha
        if (f.inverted)
          light = std::max(0, qAlpha(p) - light);
        line[x] = qRgba(cr * light / 255, cg * light / 255, cb * light / 255, qAlpha(p));
      }
    }
  }
}
} // namespace

BitmapFilter BitmapFilter::glow(quint32 color, qreal alpha, qreal blurX, qreal blurY, qreal strength, int quality,
                                bool inner, bool knockout) {
  BitmapFilter f;
  f.kind = Glow;
  f.color = color, f.alpha = alpha, f.blurX = blurX, f.blurY = blurY, f.strength = strength;
  f.quality = quality, f.inner = inner, f.knockout = knockout;
  return f;
}

BitmapFilter BitmapFilter::dropShadow(qreal distance, qreal angle, quint32 color, qreal alpha, qreal blurX, qreal blurY,
                                      qreal strength, int quality, bool inner, bool knockout) {
  BitmapFilter f = glow(color, alpha, blurX, blurY, strength, quality, inner, knockout);
  f.kind = DropShadow;
  f.distance = distance, f.angle = angle;
  return f;
}

BitmapFilter BitmapFilter::shade(quint32 color, bool inverted) {
  BitmapFilter f;
  f.kind = Shade;
  f.color = color;
  f.inverted = inverted;
  return f;
}

BitmapFilter BitmapFilter::dim(qreal factor) {
  BitmapFilter f;
  f.kind = Dim;
  f.alpha = std::clamp(factor, 0.0, 1.0);
  return f;
}

QMarginsF BitmapFilter::reach() const {
  if (inner || kind == Shade || kind == Dim)
    return {};
  const int passes = std::max(1, quality);
  const qreal rx = blurX / 2 * passes + 1, ry = blurY / 2 * passes + 1;
  qreal dx = 0, dy = 0;
  if (kind == DropShadow) {
    dx = distance * std::cos(qDegreesToRadians(angle));
    dy = distance * std::sin(qDegreesToRadians(angle));
  }
  return {rx + std::max<qreal>(0, -dx), ry + std::max<qreal>(0, -dy), rx + std::max<qreal>(0, dx),
          ry + std::max<qreal>(0, dy)};
}

QMarginsF BitmapFilter::reach(const QList<BitmapFilter> &filters) {
  QMarginsF m;
  for (const BitmapFilter &f : filters) {
    const QMarginsF r = f.reach();
    m += r; // each filter works on the result of the one before
  }
  return m;
}

QImage BitmapFilter::apply(const QImage &picture, const QList<BitmapFilter> &filters, qreal devicePerDesign) {
  QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = result.width(), h = result.height();
  if (w == 0 || h == 0)
    return result;
  for (const BitmapFilter &f : filters) {
    if (f.kind == Shade || f.kind == Dim) {
      recolour(result, f);
      continue;
    }
    std::vector<float> coverage(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      const QRgb *line = reinterpret_cast<const QRgb *>(result.constScanLine(y));
      for (int x = 0; x < w; ++x)
        coverage[std::size_t(y) * w + x] = qAlpha(line[x]) / 255.0f;
    }
    // The blurred edge: outside the drawing for an outer effect, inside for an inner one.
    std::vector<float> mask = coverage;
    if (f.inner)
      for (float &a : mask)
        a = 1.0f - a;
    const int rx = radius(f.blurX, devicePerDesign), ry = radius(f.blurY, devicePerDesign);
    for (int pass = 0; pass < std::max(1, f.quality); ++pass) {
      boxPass(mask, w, h, rx, true);
      boxPass(mask, w, h, ry, false);
    }
    for (float &a : mask)
      a = std::min(1.0f, a * float(f.strength));
    QImage effect = colouredMask(mask, w, h, f.color, f.alpha);
    QPointF offset;
    if (f.kind == DropShadow)
      offset = QPointF(std::cos(qDegreesToRadians(f.angle)), std::sin(qDegreesToRadians(f.angle))) * f.distance *
               devicePerDesign;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (f.inner) {
      // Inside the drawing's own coverage; knocked out, the effect alone in that shape.
      if (f.knockout) {
        p.drawImage(offset, effect);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, result);
      } else {
        p.drawImage(0, 0, result);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.drawImage(offset, effect);
      }
    } else {
      p.drawImage(offset, effect);
      p.setCompositionMode(f.knockout ? QPainter::CompositionMode_DestinationOut
                                      : QPainter::CompositionMode_SourceOver);
      p.drawImage(0, 0, result);
    }
    p.end();
    result = std::move(out);
  }
  return result;
}

} // namespace platform
