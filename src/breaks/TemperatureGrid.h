#pragma once

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// Sea temperatures in °F on the pixels of a chart image, row by row. A gap
// (land, cloud, no data) is NaN and is never read as a temperature.
class TemperatureGrid {
public:
  TemperatureGrid() = default;
  TemperatureGrid(int width, int height) : m_width(width), m_height(height), m_values(size_t(width) * height, GAP) {}
  // Takes width x height values, row by row.
  TemperatureGrid(int width, int height, std::vector<float> values) :
      m_width(width), m_height(height), m_values(std::move(values)) {
    m_values.resize(size_t(width) * height, GAP);
  }

  static constexpr float GAP = std::numeric_limits<float>::quiet_NaN();

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  float at(int x, int y) const { return m_values[size_t(y) * m_width + x]; }
  bool isGap(int x, int y) const { return std::isnan(at(x, y)); }
  void set(int x, int y, float value) { m_values[size_t(y) * m_width + x] = value; }
  // The value at a point between pixels, from the nearest pixel; NaN outside or on a gap.
  float sample(double x, double y) const {
    const int ix = int(std::lround(x)), iy = int(std::lround(y));
    return contains(ix, iy) ? at(ix, iy) : GAP;
  }
  const std::vector<float> &values() const { return m_values; }

private:
  int m_width = 0;
  int m_height = 0;
  std::vector<float> m_values;
};
