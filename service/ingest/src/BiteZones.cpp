#include "BiteZones.h"

#include "breaks/ChartScale.h"
#include "breaks/FrontDetector.h"
#include "demo/src/Render.h"

#include <algorithm>
#include <cmath>

namespace fishchart::ingest {

QImage biteZoneImage(const Raster &t, const Raster &chl, const std::vector<std::uint8_t> &land, const Box &box,
                     Range range, int *breaks) {
  const int w = t.width, h = t.height;
  const std::size_t n = std::size_t(w) * std::size_t(h);
  std::vector<float> grid(n);
  for (std::size_t i = 0; i < n; ++i)
    grid[i] = land[i] ? TemperatureGrid::GAP : t.values[i];
  const ChartScale scale = ChartScale::fromBounds(box.north, box.south, box.west, box.east, w, h);
  const auto fronts = FrontDetector().detect(TemperatureGrid(w, h, grid), scale);
  if (breaks)
    *breaks = int(fronts.size());
  std::vector<std::uint8_t> onFront(n, 0), onEdge(n, 0);
  for (const Front &f : fronts)
    for (std::size_t k = 0; k + 1 < f.points.size(); ++k) {
      const QPointF a = f.points[k], b = f.points[k + 1];
      const int steps = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()))));
      for (int s = 0; s <= steps; ++s) {
        const int x = int(std::lround(a.x() + (b.x() - a.x()) * s / steps));
        const int y = int(std::lround(a.y() + (b.y() - a.y()) * s / steps));
        if (x >= 0 && y >= 0 && x < w && y < h)
          onFront[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
      }
    }
  const double nmPerPx = (scale.nmPerPixelX + scale.nmPerPixelY) / 2;
  if (chl.width == w && chl.height == h) {
    // Differences across about a mile, away from gaps: the border of a gap is no edge.
    std::vector<std::uint8_t> gap(n);
    for (std::size_t i = 0; i < n; ++i)
      gap[i] = land[i] || !(chl.values[i] > 0);
    const auto dGap = distancePx(gap, w, h);
    const int k = std::max(1, int(std::lround(0.5 / nmPerPx)));
    auto logAt = [&](int x, int y) {
      return std::log10(double(chl.values[std::size_t(y) * std::size_t(w) + std::size_t(x)]));
    };
    for (int y = k; y + k < h; ++y)
      for (int x = k; x + k < w; ++x) {
        const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
        if (dGap[i] * nmPerPx <= 1 + k * nmPerPx)
          continue;
        const double gx = (logAt(x + k, y) - logAt(x - k, y)) / (2 * k * scale.nmPerPixelX);
        const double gy = (logAt(x, y + k) - logAt(x, y - k)) / (2 * k * scale.nmPerPixelY);
        if (std::hypot(gx, gy) >= 0.1)
          onEdge[i] = 1;
      }
  }
  const auto dFront = distancePx(onFront, w, h), dEdge = distancePx(onEdge, w, h);
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
      if (land[i]) {
        line[x] = 0;
        continue;
      }
      if (std::isnan(t.values[i])) {
        line[x] = 0xFFFFFFFF;
        continue;
      }
      const double f = dFront[i] * nmPerPx, e = dEdge[i] * nmPerPx;
      const int strength = f <= 2 && e <= 2 ? 3 : f <= 2 ? 2 : (f <= 4 || e <= 1) ? 1 : 0;
      line[x] = demo::render::biteZoneColour(strength, (t.values[i] - range.min) / (range.max - range.min));
    }
  }
  return img;
}

} // namespace fishchart::ingest
