#include <fishchart/tides/YearTerms.h>

#include <QTimeZone>

#include <cmath>

namespace fishchart::tides {

QDateTime YearTerms::yearStart(int year) { return QDateTime(QDate(year, 1, 1), QTime(0, 0), QTimeZone::utc()); }

YearTerms YearTerms::of(const Constituent &c, int year) {
  const Astronomy start = Astronomy::at(yearStart(year));
  const Astronomy middle = Astronomy::at(QDateTime(QDate(year, 7, 2), QTime(12, 0), QTimeZone::utc()));
  YearTerms t;
  t.v0u = std::fmod(c.argument(start) + c.nodalPhase(middle), 360.0);
  if (t.v0u < 0)
    t.v0u += 360;
  t.f = c.nodeFactor(middle);
  return t;
}

} // namespace fishchart::tides
