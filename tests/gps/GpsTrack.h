#pragma once

#include "GpsTestSupport.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <cmath>

namespace gpstest {

// A straight track at a steady speed and course, written as NMEA sentences:
// RMC (with the receiver's speed and course) or GGA (the position alone).
struct Track {
  double latitude, longitude; // the first fix, signed degrees
  double knots, course;       // over ground, degrees true
  int everyMs, fixes;
  bool rmc = false;
  // What the RMC's own fields say, when not the track's figures.
  double saysKnots = -1, saysCourse = -1;

  // Flat steps are good to well under a tenth of a knot over these short legs.
  double latitudeAt(int i) const {
    const double metres = knots * 1852 / 3600 * everyMs / 1000.0 * i;
    return latitude + metres * std::cos(course * M_PI / 180) / 1852 / 60;
  }
  double longitudeAt(int i) const {
    const double metres = knots * 1852 / 3600 * everyMs / 1000.0 * i;
    const double mid = (latitude + latitudeAt(i)) / 2 * M_PI / 180;
    return longitude + metres * std::sin(course * M_PI / 180) / (1852 * 60 * std::cos(mid));
  }
  qint64 lastMs() const { return qint64(everyMs) * (fixes - 1); }

  QByteArray log() const {
    QByteArray out;
    for (int i = 0; i < fixes; ++i) {
      const qint64 ms = 12 * 3600 * 1000 + qint64(everyMs) * i;
      const QByteArray time =
          QString::asprintf("%02lld%02lld%05.2f", ms / 3600000, ms / 60000 % 60, (ms % 60000) / 1000.0).toLatin1();
      const QByteArray position = angle(latitudeAt(i), 2, "NS") + "," + angle(longitudeAt(i), 3, "EW");
      if (rmc)
        out += nmea("GPRMC," + time + ",A," + position + "," +
                    QByteArray::number(saysKnots >= 0 ? saysKnots : knots, 'f', 1) + "," +
                    QByteArray::number(saysCourse >= 0 ? saysCourse : course, 'f', 1) + ",231226,,,A");
      else
        out += nmea("GPGGA," + time + "," + position + ",1,08,0.9,5.0,M,,,,");
    }
    return out;
  }

  // ddmm.mmmmm with its hemisphere letter.
  static QByteArray angle(double value, int width, const char *letters) {
    const double a = std::abs(value);
    const int degrees = int(a);
    const double minutes = (a - degrees) * 60;
    return QString::asprintf("%0*d%08.5f", width, degrees, minutes).toLatin1() + "," + letters[value < 0 ? 1 : 0];
  }
};

// The difference of two courses, in degrees, across north.
inline double courseApart(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

} // namespace gpstest

Q_DECLARE_METATYPE(gpstest::Track)
