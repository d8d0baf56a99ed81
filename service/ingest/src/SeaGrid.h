#pragma once

// Values of one product on its own latitude/longitude grid: latitudes south to north, longitudes
// west to east within -180..180, rows from the south. NaN is "no good value".

#include <cstddef>
#include <vector>

namespace fishchart::ingest {

struct SeaGrid {
  std::vector<double> lat, lon;
  std::vector<float> values; // lat.size() rows of lon.size() values

  std::size_t rows() const { return lat.size(); }
  std::size_t cols() const { return lon.size(); }
  float at(std::size_t row, std::size_t col) const { return values[row * lon.size() + col]; }
  // Bilinear between the four cells round the point; next to a missing cell, the nearest of the
  // four when it has a value. NaN outside the grid.
  float sample(double latitude, double longitude) const;
};

} // namespace fishchart::ingest
