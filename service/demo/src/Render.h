#pragma once

// Pictures of a region's sea state.

#include "fishchart/demo/Model.h"

#include <QImage>

#include <functional>

namespace fishchart::demo::render {

struct Box {
  double north, south, west, east;
};

Box boxOf(const Region &region);

// Which pixels of a width x height picture of the box are land.
std::vector<std::uint8_t> landMask(const Region &region, const Box &box, int width, int height);

// Land is transparent; clouds, when asked for, are opaque white; the sea carries palette colours
// over min..max.
QImage temperature(const SeaField &field, const Box &box, const std::vector<std::uint8_t> &land, int width, int height,
                   double min, double max, bool clouds);
QImage chlorophyll(const SeaField &field, const Box &box, const std::vector<std::uint8_t> &land, int width, int height);
// Pale sea shaded by temperature, with the strongest breaks in red, orange and yellow.
QImage biteZones(const SeaField &field, const Box &box, const std::vector<std::uint8_t> &land, int width, int height);
QImage baseMap(const Region &region, const Box &box, const std::vector<std::uint8_t> &land, int width, int height);
// The same for any land mask: the sea is shaded by its distance from the shore.
QImage baseMap(const Box &box, const std::vector<std::uint8_t> &land, int width, int height,
               const std::function<double(double lat, double lon)> &distanceKm);

// A bite-zone pixel: 3 strong, 2 moderate, 1 weak; 0 is no zone, a grey ramp by warmth (0 coldest,
// 1 warmest). None of these colours lies within reach of a palette colour.
QRgb biteZoneColour(int strength, double warmth);

// Gradient thresholds (weak, moderate, strong) of a field's sea.
std::array<double, 3> breakThresholds(const SeaField &field);

bool writePng(const QImage &image, const QString &file);

} // namespace fishchart::demo::render
