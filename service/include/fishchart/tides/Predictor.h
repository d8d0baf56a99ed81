#pragma once

#include <fishchart/tides/Station.h>

#include <QDateTime>

#include <map>
#include <optional>
#include <vector>

namespace fishchart::tides {

// The height of the tide at a station, h(t) = Z0 + sum f H cos(w t + (V0+u) - kappa),
// with t counted from the start of the year and V0+u and f from that year's
// terms, and its highs and lows: the roots of dh/dt, to the second.
//
// Not for use from several threads at once: the year terms are cached.
class Predictor {
public:
  struct Event {
    QDateTime utc;   // to the second
    double heightFt; // above MLLW
    bool high;
  };

  // No predictor when the station has a constituent this code does not know.
  static std::optional<Predictor> make(const Station &station, QString *error);

  double heightFt(const QDateTime &utc) const;
  // Every high and low in [from, to).
  std::vector<Event> events(const QDateTime &from, const QDateTime &to) const;

  const Station &station() const { return m_station; }

private:
  struct Term {
    double speedRadPerHour;
    double amplitudeFt; // f H
    double phaseRad;    // (V0+u) - kappa
  };
  struct Year {
    qint64 startMs;
    std::vector<Term> terms;
  };
  explicit Predictor(Station station) : m_station(std::move(station)) {}
  const Year &year(int y) const;
  const Year &yearOf(qint64 ms) const;
  double height(qint64 ms) const;
  double slope(qint64 ms) const; // feet an hour

  Station m_station;
  mutable std::map<int, Year> m_years;
};

} // namespace fishchart::tides
