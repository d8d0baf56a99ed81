#pragma once

// The sea the ocean fixtures were written from (tests/service/ocean/make-fixtures.py): what a
// point must read, at the fixtures' grid nodes.

#include <QString>

#include <cmath>

namespace ocean_fixture {

inline QString file(const char *name) { return QStringLiteral(OCEAN_FIXTURES "/%1.nc").arg(QLatin1StringView(name)); }

inline double sstC(double lat, double lon) {
  const double front = -117.6 + 0.25 * (lat - 33.0);
  return 16.0 + 2.0 * (lon + 118.0) + 0.5 * (lat - 32.5) + (lon > front ? 1.5 : 0.0);
}
inline double sstF(double lat, double lon) { return sstC(lat, lon) * 9 / 5 + 32; }
inline double chl(double lat, double lon) { return std::pow(10.0, -1.0 + 1.5 * (lon + 118.0) - 0.3 * (lat - 32.5)); }

} // namespace ocean_fixture
