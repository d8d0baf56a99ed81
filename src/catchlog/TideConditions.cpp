/*
 * Reads the tide at a catch's time by turning that time into hours from the document's first day
 * and finding the run of readings that spans it. The four tide conditions are first set to unknown
 * with a reason, then overwritten one by one as they can be read. Whatever is not reached keeps
 * that reason.
 */
#include "catchlog/TideConditions.h"

#include "reports/TideReadings.h"

#include <cmath>

namespace tideconditions {

using catchlog::ConditionId;

namespace {
const ConditionId TIDE[] = {ConditionId::TideHeight, ConditionId::TideTrend, ConditionId::TideNext,
                            ConditionId::TideNextMinutes};

void unknown(catchlog::Catch &c, const QString &why) {
  for (ConditionId id : TIDE)
    c.condition(id) = {QString(), why};
}
} // namespace

void fill(catchlog::Catch &c, const QDomElement &root, const QDate &today, const QDateTime &local) {
  if (root.isNull()) {
    unknown(c, QStringLiteral("no tide document"));
    return;
  }
  // Hours since midnight of today: a catch at 06:30 on the following day is at 24 + 6.5 = 30.5. A
  // catch before today comes out negative.
  const double t = today.daysTo(local.date()) * 24.0 + local.time().msecsSinceStartOfDay() / 3600000.0;
  const QString station = root.attribute(QStringLiteral("station")).trimmed();
  const QString source = station.isEmpty() ? QStringLiteral("tide document") : u"tide document, " + station;
  unknown(c, u"not in the " + source);
  for (const QList<tidereadings::Reading> &run : tidereadings::runs(root)) {
    if (run.isEmpty() || t < run.first().at() || t > run.last().at())
      continue;
    qsizetype i = 0;
    // Stops with run[i + 1] as the first later reading at or after t, so a and b enclose the time.
    while (i + 1 < run.size() && run[i + 1].at() < t)
      ++i;
    // The min keeps b inside a run of one reading; a and b are then the same and the span is 0.
    const tidereadings::Reading &a = run[i], &b = run[std::min(i + 1, run.size() - 1)];
    const double span = b.at() - a.at();
    // Linear between the two: 2.0 at hour 30 and 3.0 at hour 31 give 2.5 at 30.5. A span of 0
    // would divide by zero, so it takes a's value.
    const double height = span > 0 ? a.value + (b.value - a.value) * (t - a.at()) / span : a.value;
    const QString unit = tidereadings::unit(root);
    // In another unit only the height stays unknown, with the unit named in its source; trend and
    // next turn don't depend on it.
    if (unit == u"ft" || unit == u"m")
      c.condition(ConditionId::TideHeight) = {QString::number(unit == u"m" ? height * FEET_PER_METRE : height, 'f', 2),
                                              unit == u"m" ? source + u" (metres)" : source};
    else
      c.condition(ConditionId::TideHeight) = {QString(), source + u" in " + unit};

    for (const tidereadings::Turn &turn : tidereadings::turns(run)) {
      // A turn exactly at t counts as past. The first one after t ends the search, which relies on
      // turns() listing them in time order.
      if (turn.reading.at() <= t)
        continue;
      c.condition(ConditionId::TideTrend) = {turn.high ? QStringLiteral("rising") : QStringLiteral("falling"), source};
      c.condition(ConditionId::TideNext) = {turn.high ? QStringLiteral("high") : QStringLiteral("low"), source};
      // A turn at hour 32.25 seen from 30.5 is 105 minutes away.
      c.condition(ConditionId::TideNextMinutes) = {QString::number(std::lround((turn.reading.at() - t) * 60)), source};
      return;
    }
    // No turn ahead in what the document tells: the trend from the readings around.
    if (b.value != a.value)
      c.condition(ConditionId::TideTrend) = {b.value > a.value ? QStringLiteral("rising") : QStringLiteral("falling"),
                                             source};
    return;
  }
}

} // namespace tideconditions
