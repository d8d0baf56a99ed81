#include "SeaGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fishchart::ingest {

namespace {

constexpr float None = std::numeric_limits<float>::quiet_NaN();

// Index i and fraction t with axis[i] <= x <= axis[i + 1]; false outside (half a cell of slack at
// the ends, where the edge cell is used alone).
bool locate(const std::vector<double> &axis, double x, std::size_t *i, double *t) {
  const std::size_t n = axis.size();
  if (n == 0)
    return false;
  if (n == 1) {
    *i = 0;
    *t = 0;
    return true;
  }
  const double half0 = (axis[1] - axis[0]) / 2, halfN = (axis[n - 1] - axis[n - 2]) / 2;
  if (x < axis[0] - half0 || x > axis[n - 1] + halfN)
    return false;
  if (x <= axis[0]) {
    *i = 0;
    *t = 0;
    return true;
  }
  if (x >= axis[n - 1]) {
    *i = n - 2;
    *t = 1;
    return true;
  }
  const auto it = std::upper_bound(axis.begin(), axis.end(), x);
  *i = std::size_t(it - axis.begin()) - 1;
  *t = (x - axis[*i]) / (axis[*i + 1] - axis[*i]);
  return true;
}

} // namespace

float SeaGrid::sample(double latitude, double longitude) const {
  std::size_t r = 0, c = 0;
  double tr = 0, tc = 0;
  if (!locate(lat, latitude, &r, &tr) || !locate(lon, longitude, &c, &tc))
    return None;
  const std::size_t r1 = std::min(r + 1, rows() - 1), c1 = std::min(c + 1, cols() - 1);
  const float v00 = at(r, c), v01 = at(r, c1), v10 = at(r1, c), v11 = at(r1, c1);
  if (!std::isnan(v00) && !std::isnan(v01) && !std::isnan(v10) && !std::isnan(v11))
    return float((v00 * (1 - tc) + v01 * tc) * (1 - tr) + (v10 * (1 - tc) + v11 * tc) * tr);
  const float nearest = tr < 0.5 ? (tc < 0.5 ? v00 : v01) : (tc < 0.5 ? v10 : v11);
  return nearest;
}

} // namespace fishchart::ingest
