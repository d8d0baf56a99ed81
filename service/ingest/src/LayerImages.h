#pragma once

// The dated layer pictures of one product on a region's image grid, coloured as the app reads
// them: land transparent, sea without a good value white, water in the 405-colour palette
// (never its first colour, which the app reads as no value).

#include "SeaGrid.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace fishchart::ingest {

struct Box {
  double north, south, west, east;
};

// Values at the centres of a width x height picture of the box, row by row from the north.
struct Raster {
  int width = 0, height = 0;
  std::vector<float> values; // NaN: no good value
};

Raster resample(const SeaGrid &grid, const Box &box, int width, int height);

struct Range {
  double min, max;
};
// The 1st to 99th percentile of the water's values, widened to whole degrees; nothing when the
// water holds no value.
std::optional<Range> temperatureRange(const Raster &raster, const std::vector<std::uint8_t> &land);

QImage temperatureImage(const Raster &raster, const std::vector<std::uint8_t> &land, Range range);
QImage chlorophyllImage(const Raster &raster, const std::vector<std::uint8_t> &land);

// Depth contours over the water of a base map: a line wherever a pixel and its right or lower
// neighbour lie on different sides of one of the depths (metres, positive down).
constexpr QRgb ContourColour = 0xFF3D5F86;
void drawContours(QImage *baseMap, const Raster &elevation, const std::vector<std::uint8_t> &land,
                  const std::vector<int> &depthsM);

// Chamfer distance (3 straight, 4 diagonal) of each pixel from the nearest set pixel, in pixels;
// NoPixelSet where none is set.
inline constexpr float NoPixelSet = 1e9f;
std::vector<float> distancePx(const std::vector<std::uint8_t> &set, int w, int h);

// Distance of each pixel from the nearest land pixel, in km (large where the picture has no land).
std::vector<float> shoreDistanceKm(const std::vector<std::uint8_t> &land, const Box &box, int width, int height);

} // namespace fishchart::ingest
