/*
 * Turns bounds in degrees into miles per pixel for each axis, at 60 miles to a degree.
 */
#include "breaks/ChartScale.h"

#include <cmath>
#include <numbers>

ChartScale ChartScale::fromBounds(double north, double south, double west, double east, int width, int height) {
  const double midLat = (north + south) / 2 * std::numbers::pi / 180;
  ChartScale s;
  // A size of zero or less leaves that axis at its default of 1.
  if (width > 0)
    s.nmPerPixelX = std::abs(east - west) * 60 * std::cos(midLat) / width;
  if (height > 0)
    s.nmPerPixelY = std::abs(north - south) * 60 / height;
  return s;
}

double ChartScale::nm(double dx, double dy) const { return std::hypot(dx * nmPerPixelX, dy * nmPerPixelY); }
