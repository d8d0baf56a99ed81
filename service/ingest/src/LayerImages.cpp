#include "LayerImages.h"

#include "fishchart/demo/Model.h"

#include <algorithm>
#include <cmath>

namespace fishchart::ingest {

namespace {

constexpr QRgb Cloud = 0xFFFFFFFF;

template <typename Colour> QImage paint(const Raster &raster, const std::vector<std::uint8_t> &land, Colour colour) {
  QImage img(raster.width, raster.height, QImage::Format_ARGB32);
  for (int y = 0; y < raster.height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < raster.width; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(raster.width) + std::size_t(x);
      const float v = raster.values[i];
      line[x] = land[i] ? 0 : std::isnan(v) ? Cloud : (colour(v) | 0xFF000000);
    }
  }
  return img;
}

} // namespace

Raster resample(const SeaGrid &grid, const Box &box, int width, int height) {
  Raster r;
  r.width = width;
  r.height = height;
  r.values.resize(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    const double lat = box.north - (y + 0.5) * (box.north - box.south) / height;
    for (int x = 0; x < width; ++x) {
      const double lon = box.west + (x + 0.5) * (box.east - box.west) / width;
      r.values[std::size_t(y) * std::size_t(width) + std::size_t(x)] = grid.sample(lat, lon);
    }
  }
  return r;
}

std::optional<Range> temperatureRange(const Raster &raster, const std::vector<std::uint8_t> &land) {
  std::vector<float> water;
  for (std::size_t i = 0; i < raster.values.size(); ++i)
    if (!land[i] && !std::isnan(raster.values[i]))
      water.push_back(raster.values[i]);
  if (water.empty())
    return std::nullopt;
  auto at = [&](double q) {
    const std::size_t k = std::min(water.size() - 1, std::size_t(q * double(water.size() - 1) + 0.5));
    std::nth_element(water.begin(), water.begin() + std::ptrdiff_t(k), water.end());
    return double(water[k]);
  };
  Range r{std::floor(at(0.01)), std::ceil(at(0.99))};
  if (r.max <= r.min)
    r.max = r.min + 1;
  return r;
}

QImage temperatureImage(const Raster &raster, const std::vector<std::uint8_t> &land, Range range) {
  const auto &pal = demo::palette();
  return paint(raster, land, [&](float v) {
    return pal[std::size_t(demo::palettePosition(std::clamp(double(v), range.min, range.max), range.min, range.max))];
  });
}

QImage chlorophyllImage(const Raster &raster, const std::vector<std::uint8_t> &land) {
  const auto &pal = demo::palette();
  return paint(raster, land,
               [&](float v) { return pal[std::size_t(demo::chlPosition(std::clamp(double(v), 0.01, 100.0)))]; });
}

void drawContours(QImage *img, const Raster &elevation, const std::vector<std::uint8_t> &land,
                  const std::vector<int> &depthsM) {
  const int w = elevation.width, h = elevation.height;
  auto band = [&](int x, int y) {
    const float e = elevation.values[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    if (std::isnan(e))
      return -1;
    return int(std::count_if(depthsM.begin(), depthsM.end(), [&](int d) { return -e >= d; }));
  };
  for (int y = 0; y + 1 < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img->scanLine(y));
    for (int x = 0; x + 1 < w; ++x) {
      if (land[std::size_t(y) * std::size_t(w) + std::size_t(x)])
        continue;
      const int b = band(x, y), r = band(x + 1, y), d = band(x, y + 1);
      if (b >= 0 && ((r >= 0 && r != b) || (d >= 0 && d != b)))
        line[x] = ContourColour;
    }
  }
}

// Chamfer distance (3 straight, 4 diagonal) in pixels from the set pixels, as a multiple of one
// pixel; large where no pixel is set.
std::vector<float> distancePx(const std::vector<std::uint8_t> &set, int w, int h) {
  const int big = 1 << 28;
  std::vector<int> d(set.size());
  for (std::size_t i = 0; i < set.size(); ++i)
    d[i] = set[i] ? 0 : big;
  auto at = [&](int x, int y) -> int & { return d[std::size_t(y) * std::size_t(w) + std::size_t(x)]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int &v = at(x, y);
      if (x > 0)
        v = std::min(v, at(x - 1, y) + 3);
      if (y > 0)
        v = std::min(v, at(x, y - 1) + 3);
      if (x > 0 && y > 0)
        v = std::min(v, at(x - 1, y - 1) + 4);
      if (x + 1 < w && y > 0)
        v = std::min(v, at(x + 1, y - 1) + 4);
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      int &v = at(x, y);
      if (x + 1 < w)
        v = std::min(v, at(x + 1, y) + 3);
      if (y + 1 < h)
        v = std::min(v, at(x, y + 1) + 3);
      if (x + 1 < w && y + 1 < h)
        v = std::min(v, at(x + 1, y + 1) + 4);
      if (x > 0 && y + 1 < h)
        v = std::min(v, at(x - 1, y + 1) + 4);
    }
  std::vector<float> out(d.size());
  for (std::size_t i = 0; i < d.size(); ++i)
    out[i] = d[i] >= big ? NoPixelSet : float(d[i] / 3.0);
  return out;
}

std::vector<float> shoreDistanceKm(const std::vector<std::uint8_t> &land, const Box &box, int width, int height) {
  const std::vector<float> px = distancePx(land, width, height);
  const double midLat = (box.north + box.south) / 2 * M_PI / 180;
  const double pxKm =
      ((box.east - box.west) / width * 111.32 * std::cos(midLat) + (box.north - box.south) / height * 111.32) / 2;
  std::vector<float> km(px.size());
  for (std::size_t i = 0; i < px.size(); ++i)
    km[i] = px[i] >= NoPixelSet ? 1e6f : float(px[i] * pxKm);
  return km;
}

} // namespace fishchart::ingest
