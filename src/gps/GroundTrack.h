#pragma once

#include <QGeoPositionInfo>
#include <QString>

#include <optional>

// Speed and course over ground for the readout, fix by fix: the source's
// own figures where a fix carries them (RMC, gpsd's TPV, Signal K), and
// otherwise the way made good since an earlier fix (great-circle distance
// over the time between them, and the initial bearing).
//
// A computed figure needs fixes far enough apart: under MIN_INTERVAL_MS
// or MIN_DISTANCE_M a receiver's few metres of scatter would swing the
// course and the speed, so the earlier fix is kept until the boat has gone
// that far. A boat that stays within MIN_DISTANCE_M for STILL_MS (under
// about a third of a knot) has its small speed and no course; until then the
// figures before stay.
class GroundTrack {
public:
  static constexpr qint64 MIN_INTERVAL_MS = 1000;
  static constexpr double MIN_DISTANCE_M = 10;
  static constexpr qint64 STILL_MS = 60000;

  void add(const QGeoPositionInfo &fix);
  // The fix is no longer current: the figures go, and the next fix starts anew.
  void reset();

  std::optional<double> knots() const { return m_ownKnots ? m_ownKnots : m_madeGoodKnots; }
  // Degrees true, 0 up to 360.
  std::optional<double> course() const { return m_ownCourse ? m_ownCourse : m_madeGoodCourse; }
  // "24.0 kn  300°T"; either part alone when only one is known; empty with none.
  QString text() const;

private:
  QGeoPositionInfo m_base; // the fix the way made good is measured from
  std::optional<double> m_ownKnots, m_ownCourse;
  std::optional<double> m_madeGoodKnots, m_madeGoodCourse;
};
