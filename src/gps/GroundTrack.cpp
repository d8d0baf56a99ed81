/*
 * Works out speed and course from successive fixes and formats them for the readout. add first
 * notes the figures a fix carries itself, which hold for that fix alone, then updates the pair
 * measured from m_base. The accessors choose separately, so a source's own speed can stand beside
 * a computed course.
 */
#include "GroundTrack.h"

#include <cmath>

namespace {
constexpr double KNOTS_PER_MS = 3600.0 / 1852.0; // metres a second to knots
} // namespace

void GroundTrack::add(const QGeoPositionInfo &fix) {
  m_ownKnots.reset();
  m_ownCourse.reset();
  if (fix.hasAttribute(QGeoPositionInfo::GroundSpeed)) {
    const double speed = fix.attribute(QGeoPositionInfo::GroundSpeed);
    if (std::isfinite(speed) && speed >= 0)
      m_ownKnots = speed * KNOTS_PER_MS;
  }
  if (fix.hasAttribute(QGeoPositionInfo::Direction)) {
    const double course = fix.attribute(QGeoPositionInfo::Direction);
    if (std::isfinite(course) && course >= 0 && course < 360)
      m_ownCourse = course;
  }

  // Measuring needs both a place and a time; a fix lacking either has still supplied its own
  // figures above.
  if (!fix.coordinate().isValid() || !fix.timestamp().isValid())
    return;
  if (!m_base.isValid()) {
    m_base = fix;
    return;
  }
  const qint64 ms = m_base.timestamp().msecsTo(fix.timestamp());
  if (ms < 0) {
    // A receiver or a log starting again: nothing to measure against.
    m_base = fix;
    m_madeGoodKnots.reset();
    m_madeGoodCourse.reset();
    return;
  }
  if (ms < MIN_INTERVAL_MS)
    return;
  const double metres = m_base.coordinate().distanceTo(fix.coordinate());
  // The base stays until enough way is made, so short steps add up: at 4 m a second the third fix
  // reaches 12 m, and 12 / 3 * 1.944 gives 7.8 knots.
  if (metres >= MIN_DISTANCE_M) {
    m_madeGoodKnots = metres / (ms / 1000.0) * KNOTS_PER_MS;
    m_madeGoodCourse = m_base.coordinate().azimuthTo(fix.coordinate());
  } else if (ms >= STILL_MS) {
    m_madeGoodKnots = metres / (ms / 1000.0) * KNOTS_PER_MS;
    m_madeGoodCourse.reset();
  } else {
    return;
  }
  m_base = fix;
}

void GroundTrack::reset() { *this = GroundTrack(); }

QString GroundTrack::text() const {
  QStringList parts;
  if (const auto k = knots())
    parts << QStringLiteral("%1 kn").arg(*k, 0, 'f', 1);
  // Rounding can reach 360, which the remainder turns to 0: 359.7 reads 000°T, and 7.2 reads
  // 007°T.
  if (const auto c = course())
    parts << QStringLiteral("%1°T").arg(int(std::lround(*c)) % 360, 3, 10, QLatin1Char('0'));
  return parts.join(QStringLiteral("  "));
}
