#include <fishchart/tides/Predictor.h>

#include <fishchart/tides/Constituent.h>
#include <fishchart/tides/YearTerms.h>

#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace fishchart::tides {

namespace {
constexpr double DEG = std::numbers::pi / 180;
constexpr qint64 HOUR_MS = 3600 * 1000;
constexpr qint64 SCAN_MS = 10 * 60 * 1000; // no two turns of a real tide lie closer
} // namespace

std::optional<Predictor> Predictor::make(const Station &station, QString *error) {
  QStringList unknown;
  for (const Station::Term &t : station.terms)
    if (!Constituent::find(t.name))
      unknown << t.name;
  if (!unknown.isEmpty()) {
    if (error)
      *error = QStringLiteral("Predictor::make::station %1 has constituents this predictor does not know: %2")
                   .arg(station.id, unknown.join(u' '));
    return std::nullopt;
  }
  return Predictor(station);
}

const Predictor::Year &Predictor::year(int y) const {
  auto it = m_years.find(y);
  if (it != m_years.end())
    return it->second;
  Year year{YearTerms::yearStart(y).toMSecsSinceEpoch(), {}};
  for (const Station::Term &t : m_station.terms) {
    const Constituent &c = *Constituent::find(t.name);
    const YearTerms terms = YearTerms::of(c, y);
    year.terms.push_back({c.speed() * DEG, terms.f * t.amplitudeFt, (terms.v0u - t.phaseDeg) * DEG});
  }
  return m_years.emplace(y, std::move(year)).first->second;
}

const Predictor::Year &Predictor::yearOf(qint64 ms) const {
  return year(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date().year());
}

double Predictor::height(qint64 ms) const {
  const Year &y = yearOf(ms);
  const double hours = double(ms - y.startMs) / double(HOUR_MS);
  double h = m_station.meanFt;
  for (const Term &t : y.terms)
    h += t.amplitudeFt * std::cos(t.speedRadPerHour * hours + t.phaseRad);
  return h;
}

double Predictor::slope(qint64 ms) const {
  const Year &y = yearOf(ms);
  const double hours = double(ms - y.startMs) / double(HOUR_MS);
  double d = 0;
  for (const Term &t : y.terms)
    d -= t.amplitudeFt * t.speedRadPerHour * std::sin(t.speedRadPerHour * hours + t.phaseRad);
  return d;
}

double Predictor::heightFt(const QDateTime &utc) const { return height(utc.toMSecsSinceEpoch()); }

std::vector<Predictor::Event> Predictor::events(const QDateTime &from, const QDateTime &to) const {
  std::vector<Event> out;
  const qint64 start = from.toMSecsSinceEpoch(), end = to.toMSecsSinceEpoch();
  // Scan from a little before the start, so a turn just after it is bracketed.
  qint64 a = start - SCAN_MS;
  double slopeA = slope(a);
  while (a < end) {
    const qint64 b = a + SCAN_MS;
    const double slopeB = slope(b);
    if ((slopeA > 0 && slopeB <= 0) || (slopeA < 0 && slopeB >= 0)) {
      // Bisection to the second keeps the minute it rounds to exact.
      qint64 lo = a, hi = b;
      const bool rising = slopeA > 0;
      while (hi - lo > 1000) {
        const qint64 mid = lo + (hi - lo) / 2;
        ((slope(mid) > 0) == rising ? lo : hi) = mid;
      }
      const qint64 t = (lo + hi) / 2;
      if (t >= start && t < end)
        out.push_back({QDateTime::fromMSecsSinceEpoch(t, QTimeZone::utc()), height(t), rising});
    }
    a = b;
    slopeA = slopeB;
  }
  return out;
}

} // namespace fishchart::tides
