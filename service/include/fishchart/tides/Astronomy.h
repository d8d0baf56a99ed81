#pragma once

#include <QDateTime>

namespace fishchart::tides {

// The astronomical arguments of the tide-producing forces at one moment, in
// degrees: the mean longitudes of the moon (s), the sun (h), the lunar
// perigee (p), the moon's ascending node (N) and the solar perigee (p1), the
// hour angle of the mean sun at Greenwich (T), and the terms that follow from
// the inclination of the moon's orbit to the equator.
struct Astronomy {
  double T = 0, s = 0, h = 0, p = 0, N = 0, p1 = 0;
  double I = 0;     // inclination of the moon's orbit to the equator
  double nu = 0;    // right ascension of the lunar intersection
  double xi = 0;    // longitude in the moon's orbit of the lunar intersection
  double nuP = 0;   // nu' of the lunisolar diurnal constituent K1
  double nuPP2 = 0; // 2nu'' of the lunisolar semidiurnal constituent K2
  double R = 0;     // phase term of L2
  double invRa = 1; // amplitude term of L2 (1/Ra)
  double Q = 0;     // phase term of M1
  double invQa = 1; // amplitude term of M1 (1/Qa)

  static Astronomy at(const QDateTime &utc);
};

} // namespace fishchart::tides
