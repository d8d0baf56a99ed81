/*
 * Computes sun, moon and tide figures from closed formulas, with no stored state. sunTimes,
 * moonIllumination and tideHeight count time in Julian centuries from noon UTC on 1 January 2000
 * and keep most angles in degrees, which rad converts for the trigonometric calls. Clock times
 * depend on localOffsetHours, which asks daylightSaving. Moments passed in must be in UTC, since
 * tideHeight reads the time of day straight from them.
 */
#include "Astro.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fishchart::demo::astro {

namespace {

constexpr double Pi = 3.14159265358979323846;
double rad(double d) { return d * Pi / 180.0; }
double deg(double r) { return r * 180.0 / Pi; }

double julianDay(const QDateTime &utc) { return 2440587.5 + double(utc.toMSecsSinceEpoch()) / 86400000.0; }

// Steps to the first Sunday, then adds whole weeks: March 2024 starts on a Friday, so n = 2 goes
// from the 3rd to the 10th.
QDate nthSunday(int year, int month, int n) {
  QDate d(year, month, 1);
  while (d.dayOfWeek() != 7)
    d = d.addDays(1);
  return d.addDays(7 * (n - 1));
}

} // namespace

SunTimes sunTimes(QDate date, double lat, double lon, int utcOffsetHours) {
  const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
  // Shifts noon UTC to about noon at the longitude: 120 degrees west adds a third of a day.
  const double jd = julianDay(noon) - lon / 360.0;
  const double t = (jd - 2451545.0) / 36525.0;
  const double l0 = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
  const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
  const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
  const double c = std::sin(rad(m)) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                   std::sin(rad(2 * m)) * (0.019993 - 0.000101 * t) + std::sin(rad(3 * m)) * 0.000289;
  const double omega = 125.04 - 1934.136 * t;
  const double lambda = l0 + c - 0.00569 - 0.00478 * std::sin(rad(omega));
  const double eps0 = 23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60) / 60;
  const double eps = eps0 + 0.00256 * std::cos(rad(omega));
  const double decl = std::asin(std::sin(rad(eps)) * std::sin(rad(lambda)));
  const double y = std::pow(std::tan(rad(eps / 2)), 2);
  const double eot = 4 * deg(y * std::sin(2 * rad(l0)) - 2 * e * std::sin(rad(m)) +
                             4 * e * y * std::sin(rad(m)) * std::cos(2 * rad(l0)) -
                             0.5 * y * y * std::sin(4 * rad(l0)) - 1.25 * e * e * std::sin(2 * rad(m)));
  // The sunrise equation. On the equator with declination 0 it leaves cos(90.833), so ha is 90.833
  // degrees and the day lasts 8 * 90.833 = 727 minutes.
  const double cosHa =
      std::cos(rad(90.833)) / (std::cos(rad(lat)) * std::cos(decl)) - std::tan(rad(lat)) * std::tan(decl);
  // Where the sun stays down, cosHa exceeds 1 and rise equals set; where it stays up, ha becomes
  // 180 and they lie 24 hours apart. Without the clamp acos would return NaN.
  const double ha = deg(std::acos(std::clamp(cosHa, -1.0, 1.0)));
  const double solarNoonUtc = 720 - 4 * lon - eot;
  const int offset = localOffsetHours(noon, utcOffsetHours);
  return {solarNoonUtc - 4 * ha + offset * 60.0, solarNoonUtc + 4 * ha + offset * 60.0};
}

double moonIllumination(const QDateTime &utc) {
  const double t = (julianDay(utc) - 2451545.0) / 36525.0;
  const double d = 297.8501921 + 445267.1114034 * t;
  const double m = 357.5291092 + 35999.0502909 * t;
  const double mp = 134.9633964 + 477198.8675055 * t;
  // Phase angle in degrees: near 0 at full moon, where d is 180, and near 180 at new moon, so the
  // result runs from 1 down to 0.
  const double i = 180 - d - 6.289 * std::sin(rad(mp)) + 2.100 * std::sin(rad(m)) - 1.274 * std::sin(rad(2 * d - mp)) -
                   0.658 * std::sin(rad(2 * d)) - 0.214 * std::sin(rad(2 * mp)) - 0.110 * std::sin(rad(d));
  return (1 + std::cos(rad(i))) / 2;
}

bool daylightSaving(const QDateTime &utc, int utcOffsetHours) {
  const QDateTime standard = utc.addSecs(qint64(utcOffsetHours) * 3600);
  const int year = standard.date().year();
  // Standard-time clock readings that merely carry the UTC label. The variable local gets the same
  // label, so the comparison is one of clock readings.
  const QDateTime start(nthSunday(year, 3, 2), QTime(2, 0), QTimeZone::utc()); // in local standard time
  const QDateTime end(nthSunday(year, 11, 1), QTime(1, 0), QTimeZone::utc());  // 02:00 daylight = 01:00 standard
  const QDateTime local(standard.date(), standard.time(), QTimeZone::utc());
  return local >= start && local < end;
}

int localOffsetHours(const QDateTime &utc, int utcOffsetHours) {
  return utcOffsetHours + (daylightSaving(utc, utcOffsetHours) ? 1 : 0);
}

double tideHeight(const Region &region, const QDateTime &utc) {
  const double t = (julianDay(utc) - 2451545.0) / 36525.0;
  const double s = 218.3164477 + 481267.88123421 * t;
  const double h = 280.4664567 + 36000.7697489 * t;
  const double p = 83.3532465 + 4069.0137287 * t;
  const double n = rad(125.04452 - 1934.136261 * t);
  const QTime time = utc.time();
  const double hours = time.hour() + time.minute() / 60.0 + time.second() / 3600.0;
  const double t0 = 15 * hours + 180; // hour angle of the mean sun
  const double tau = t0 + h - s;      // mean lunar time
  const double fM2 = 1 - 0.037 * std::cos(n), uM2 = -2.1 * std::sin(n);
  const double fK1 = 1.006 + 0.115 * std::cos(n), uK1 = -8.9 * std::sin(n);
  const double fO1 = 1.009 + 0.187 * std::cos(n), uO1 = 10.8 * std::sin(n);
  const double fK2 = 1.024 + 0.286 * std::cos(n), uK2 = -17.7 * std::sin(n);
  double height = region.z0Ft;
  for (const Constituent &c : region.tide) {
    // S2 and P1 keep f = 1 and u = 0. A name matched by no branch adds a constant instead of a
    // wave, so a new constituent needs its own branch.
    double v = 0, f = 1, u = 0;
    if (!std::strcmp(c.name, "M2")) {
      v = 2 * tau, f = fM2, u = uM2;
    } else if (!std::strcmp(c.name, "S2")) {
      v = 2 * t0;
    } else if (!std::strcmp(c.name, "N2")) {
      v = 2 * tau - s + p, f = fM2, u = uM2;
    } else if (!std::strcmp(c.name, "K2")) {
      v = 2 * t0 + 2 * h, f = fK2, u = uK2;
    } else if (!std::strcmp(c.name, "K1")) {
      v = t0 + h + 90, f = fK1, u = uK1;
    } else if (!std::strcmp(c.name, "O1")) {
      v = t0 + h - 2 * s - 90, f = fO1, u = uO1;
    } else if (!std::strcmp(c.name, "P1")) {
      v = t0 - h - 90;
    } else if (!std::strcmp(c.name, "Q1")) {
      v = tau - 2 * s + p - 90, f = fO1, u = uO1;
    }
    // No longitude enters v, so phaseDeg has to be the lag against Greenwich.
    height += f * c.amplitudeFt * std::cos(rad(v + u - c.phaseDeg));
  }
  return height;
}

} // namespace fishchart::demo::astro
