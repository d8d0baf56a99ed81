#pragma once

// Distance and course between two positions (signed degrees), computed here
// to check the tools against.

#include <cmath>

namespace seamanship {

constexpr double EARTH_KM = 6372.797, KM_PER_NM = 1.852;

inline double radians(double degrees) { return degrees * M_PI / 180; }

inline double haversineNm(double lat1, double lon1, double lat2, double lon2) {
  const double a = std::sin(radians(lat2 - lat1) / 2), b = std::sin(radians(lon2 - lon1) / 2);
  const double h = a * a + std::cos(radians(lat1)) * std::cos(radians(lat2)) * b * b;
  return EARTH_KM * 2 * std::asin(std::sqrt(h)) / KM_PER_NM;
}

// The constant course from the first position to the second, in (0, 360].
inline double rhumbCourse(double lat1, double lon1, double lat2, double lon2) {
  const double stretched = std::log(std::tan(M_PI / 4 + radians(lat2) / 2) / std::tan(M_PI / 4 + radians(lat1) / 2));
  double course = std::atan2(radians(lon2 - lon1), stretched) * 180 / M_PI;
  return course <= 0 ? course + 360 : course;
}

// Two courses apart, the short way round.
inline double courseDifference(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

} // namespace seamanship
