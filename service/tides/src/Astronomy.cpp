#include <fishchart/tides/Astronomy.h>

#include <cmath>
#include <numbers>

namespace fishchart::tides {

namespace {

constexpr double DEG = std::numbers::pi / 180;
constexpr double OBLIQUITY = 23.452; // of the ecliptic, as the constants of the node factors assume
constexpr double LUNAR_INCLINATION = 5.145;

double norm(double deg) {
  deg = std::fmod(deg, 360);
  return deg < 0 ? deg + 360 : deg;
}

struct Vec {
  double x, y, z;
};
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

Astronomy Astronomy::at(const QDateTime &utc) {
  Astronomy a;
  const qint64 ms = utc.toMSecsSinceEpoch();
  // Julian centuries from J2000.0 (2000-01-01 12:00), close enough to dynamical time for tides.
  const double days = (double(ms) / 86400000.0) - 10957.5;
  const double c = days / 36525.0;
  a.s = norm(218.3164477 + 481267.88123421 * c - 0.0015786 * c * c);
  a.h = norm(280.46646 + 36000.76983 * c + 0.0003032 * c * c);
  a.p = norm(83.3532465 + 4069.0137287 * c - 0.0103200 * c * c);
  a.N = norm(125.04452 - 1934.136261 * c + 0.0020708 * c * c);
  a.p1 = norm(282.93735 + 1.71946 * c + 0.00046 * c * c);
  const double dayFraction = double(((ms % 86400000) + 86400000) % 86400000) / 86400000.0;
  a.T = norm(180 + 360 * dayFraction);

  // The lunar intersection from the geometry of the three planes: the equator,
  // the ecliptic, and the moon's orbit inclined to it about the node line.
  const double w = OBLIQUITY * DEG, i = LUNAR_INCLINATION * DEG, n = a.N * DEG;
  const Vec equatorPole{0, std::sin(w), std::cos(w)};
  const Vec orbitPole{std::sin(i) * std::sin(n), -std::sin(i) * std::cos(n), std::cos(i)};
  const Vec node{std::cos(n), std::sin(n), 0};
  Vec cut = cross(equatorPole, orbitPole); // where the orbit crosses the equator northward
  const double len = std::sqrt(dot(cut, cut));
  cut = {cut.x / len, cut.y / len, cut.z / len};
  a.I = std::acos(dot(equatorPole, orbitPole));
  const Vec equatorY = cross(equatorPole, Vec{1, 0, 0});
  a.nu = std::atan2(dot(cut, equatorY), cut.x);
  const double cutToNode = std::atan2(dot(cross(cut, node), orbitPole), dot(cut, node));
  a.xi = n - cutToNode;
  a.xi = std::remainder(a.xi, 2 * std::numbers::pi);

  const double I = a.I, nu = a.nu;
  a.nuP = std::atan2(std::sin(2 * I) * std::sin(nu), std::sin(2 * I) * std::cos(nu) + 0.3347);
  const double sin2I = std::sin(I) * std::sin(I);
  a.nuPP2 = std::atan2(sin2I * std::sin(2 * nu), sin2I * std::cos(2 * nu) + 0.0727);

  const double P = a.p * DEG - a.xi;
  const double tanHalfI = std::tan(I / 2);
  a.R = std::atan2(std::sin(2 * P), 1.0 / (6 * tanHalfI * tanHalfI) - std::cos(2 * P));
  a.invRa = std::sqrt(1 - 12 * tanHalfI * tanHalfI * std::cos(2 * P) + 36 * std::pow(tanHalfI, 4));
  const double cosI = std::cos(I), cosHalfI2 = std::pow(std::cos(I / 2), 2);
  a.Q = std::atan2((5 * cosI - 1) * std::sin(P), (7 * cosI + 1) * std::cos(P));
  a.invQa = std::sqrt(0.25 + 1.5 * cosI / cosHalfI2 * std::cos(2 * P) + 2.25 * cosI * cosI / (cosHalfI2 * cosHalfI2));

  a.I /= DEG;
  a.nu /= DEG;
  a.xi /= DEG;
  a.nuP /= DEG;
  a.nuPP2 /= DEG;
  a.R /= DEG;
  a.Q /= DEG;
  return a;
}

} // namespace fishchart::tides
