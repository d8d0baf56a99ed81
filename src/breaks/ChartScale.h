#pragma once

// Nautical miles per pixel of a chart image spanning a region's bounds
// (degrees, north positive, east positive). Chart pixels are linear in
// latitude and longitude, so a pixel's width in miles shrinks with the
// cosine of the latitude; the region's middle latitude stands for all of it.
struct ChartScale {
  double nmPerPixelX = 1;
  double nmPerPixelY = 1;

  static ChartScale fromBounds(double north, double south, double west, double east, int width, int height);
  // Length in miles of a step of (dx, dy) pixels.
  double nm(double dx, double dy) const;
};
