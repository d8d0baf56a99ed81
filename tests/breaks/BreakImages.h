#pragma once

#include "layers/TemperaturePalette.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace breakstest {

// A 320 x 200 SST picture in the palette on the scale 60 to 70 F: a break of
// 3 F along one row on a slightly rippled field, as a PNG.
inline QByteArray sstPng(int breakRow) {
  QImage image(320, 200, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const double t = 65 + 1.5 * std::tanh((y - breakRow) / 3.0) + 0.2 * std::sin(x * 0.7 + y * 1.3);
      const int i = std::clamp(int(std::lround((t - 60) / 10 * TemperaturePalette::SIZE)), 1, 404);
      image.setPixel(x, y, TemperaturePalette::colours()[size_t(i)]);
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

} // namespace breakstest
