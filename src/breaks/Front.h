#pragma once

#include <QPointF>

#include <vector>

// One temperature break: a smoothed line in image pixels and its strength.
struct Front {
  std::vector<QPointF> points;
  double lengthPx = 0;
  // Temperature difference across the line, °F (warm side minus cold side).
  double deltaF = 0;
  // Steepest temperature gradient across the line, °F per nautical mile.
  double gradientFPerNm = 0;
};
