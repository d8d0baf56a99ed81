#include "Render.h"

#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace fishchart::demo::render {

namespace {

// Colours of the bite-zone picture; none lies within reach of a palette colour.
constexpr QRgb ZoneStrong = 0xFFE8102A;
constexpr QRgb ZoneModerate = 0xFFFF7A4D;
constexpr QRgb ZoneWeak = 0xFFF2D33C;

std::array<double, 2> centre(const Box &b, int w, int h, int x, int y) {
  return {b.north - (y + 0.5) * (b.north - b.south) / h, b.west + (x + 0.5) * (b.east - b.west) / w};
}

QRgb mixRgb(QRgb a, QRgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return qRgb(int(qRed(a) + (qRed(b) - qRed(a)) * t + 0.5), int(qGreen(a) + (qGreen(b) - qGreen(a)) * t + 0.5),
              int(qBlue(a) + (qBlue(b) - qBlue(a)) * t + 0.5));
}

} // namespace

QRgb biteZoneColour(int strength, double warmth) {
  switch (strength) {
  case 3: return ZoneStrong;
  case 2: return ZoneModerate;
  case 1: return ZoneWeak;
  default: return mixRgb(0xFFB4B8BC, 0xFFEEF0F2, warmth) | 0xFF000000; // a grey ramp: no palette colour is grey
  }
}

Box boxOf(const Region &r) { return {r.north, r.south, r.west, r.east}; }

std::vector<std::uint8_t> landMask(const Region &region, const Box &box, int width, int height) {
  const Coast &coast = Coast::of(region.id);
  std::vector<std::uint8_t> land(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto p = centre(box, width, height, x, y);
      land[std::size_t(y) * std::size_t(width) + std::size_t(x)] = coast.isLand(p[0], p[1]) ? 1 : 0;
    }
  return land;
}

QImage temperature(const SeaField &field, const Box &box, const std::vector<std::uint8_t> &land, int width, int height,
                   double min, double max, bool clouds) {
  QImage img(width, height, QImage::Format_ARGB32);
  const auto &pal = palette();
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (land[std::size_t(y) * std::size_t(width) + std::size_t(x)]) {
        line[x] = 0;
        continue;
      }
      const auto p = centre(box, width, height, x, y);
      if (clouds && field.cloud(p[0], p[1]))
        line[x] = 0xFFFFFFFF;
      else
        line[x] = pal[std::size_t(palettePosition(field.sst(p[0], p[1]), min, max))] | 0xFF000000;
    }
  }
  return img;
}

QImage chlorophyll(const SeaField &field, const Box &box, const std::vector<std::uint8_t> &land, int width,
                   int height) {
  QImage img(width, height, QImage::Format_ARGB32);
  const auto &pal = palette();
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (land[std::size_t(y) * std::size_t(width) + std::size_t(x)]) {
        line[x] = 0;
        continue;
      }
      const auto p = centre(box, width, height, x, y);
      line[x] = pal[std::size_t(chlPosition(field.chl(p[0], p[1])))] | 0xFF000000;
    }
  }
  return img;
}

std::array<double, 3> breakThresholds(const SeaField &field) {
  const Region &r = field.region();
  const Coast &coast = Coast::of(r.id);
  std::vector<double> g;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const double lat = r.north - (y + 0.5) * (r.north - r.south) / 120;
      const double lon = r.west + (x + 0.5) * (r.east - r.west) / 160;
      if (!coast.isLand(lat, lon))
        g.push_back(field.gradient(lat, lon));
    }
  if (g.empty())
    return {1, 2, 3};
  std::sort(g.begin(), g.end());
  auto q = [&](double f) { return g[std::min(g.size() - 1, std::size_t(f * double(g.size())))]; };
  return {q(0.88), q(0.95), q(0.985)};
}

QImage biteZones(const SeaField &field, const Box &box, const std::vector<std::uint8_t> &land, int width, int height) {
  const auto th = breakThresholds(field);
  QImage img(width, height, QImage::Format_ARGB32);
  const double min = field.minF(), max = field.maxF();
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (land[std::size_t(y) * std::size_t(width) + std::size_t(x)]) {
        line[x] = 0;
        continue;
      }
      const auto p = centre(box, width, height, x, y);
      const double g = field.gradient(p[0], p[1]);
      const int strength = g >= th[2] ? 3 : g >= th[1] ? 2 : g >= th[0] ? 1 : 0;
      line[x] = biteZoneColour(strength, strength ? 0 : (field.sst(p[0], p[1]) - min) / (max - min));
    }
  }
  return img;
}

QImage baseMap(const Region &region, const Box &box, const std::vector<std::uint8_t> &land, int width, int height) {
  const Coast &coast = Coast::of(region.id);
  return baseMap(box, land, width, height, [&coast](double lat, double lon) { return coast.distanceKm(lat, lon); });
}

QImage baseMap(const Box &box, const std::vector<std::uint8_t> &land, int width, int height,
               const std::function<double(double lat, double lon)> &distanceKm) {
  QImage img(width, height, QImage::Format_RGB32);
  auto isLand = [&](int x, int y) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return land[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0;
  };
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const auto p = centre(box, width, height, x, y);
      if (isLand(x, y)) {
        const bool shore = !isLand(x - 1, y) || !isLand(x + 1, y) || !isLand(x, y - 1) || !isLand(x, y + 1);
        line[x] = shore ? qRgb(0x6B, 0x5D, 0x45) : qRgb(0xEF, 0xE7, 0xD4);
      } else {
        const double d = distanceKm(p[0], p[1]);
        line[x] = mixRgb(qRgb(0xD2, 0xE8, 0xF4), qRgb(0x6E, 0xA6, 0xCF), 1 - std::exp(-d / 30));
      }
    }
  }
  return img;
}

bool writePng(const QImage &image, const QString &file) {
  QImageWriter w(file, "png");
  w.setQuality(85); // light compression: the pictures are smooth and writing must be quick
  return w.write(image);
}

} // namespace fishchart::demo::render
