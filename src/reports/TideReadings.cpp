/*
 * Turns a tide document into readings, then into unbroken runs, then into highs and lows. day()
 * reads and filters one day in document order, runs() sorts each day and joins neighbouring days,
 * and turns() compares the values within one run. turns() relies on the time order that runs()
 * provides, so the result of day() should not be passed to it unsorted. Nothing is kept between
 * calls.
 */
#include "TideReadings.h"

#include "platform/DocNumber.h"
#include "platform/Log.h"

#include <algorithm>
#include <optional>

namespace tidereadings {

using platform::DocNumber;

namespace {
// "05:30" (a further field ignored) as hours; none, with the reason, when it
// is no time.
std::optional<double> hoursOf(const QString &time, QString *problem) {
  // "05:30" gives 5 + 30 / 60 = 5.5, and "5" alone counts as 5 hours and 0 minutes.
  const QStringList fields = time.trimmed().split(u':');
  const std::optional<double> h = DocNumber::parse(fields.value(0), platform::numbers::TideHours, problem);
  const std::optional<double> m =
      fields.size() > 1 ? DocNumber::parse(fields[1], platform::numbers::TideMinutes, problem) : 0.0;
  if (!h || !m)
    return std::nullopt;
  return *h + *m / 60;
}
} // namespace

QString dayName(int day) { return u"date" + QString::number(day + 1); }

QList<Reading> day(const QDomElement &root, int i) {
  const QDomElement element = root.firstChildElement(dayName(i));
  int count = 0;
  for (QDomElement t = element.firstChildElement(QStringLiteral("time")); !t.isNull();
       t = t.nextSiblingElement(QStringLiteral("time")))
    ++count;
  // Division rounded up, so that the readings kept never exceed the limit: 1440 give step 1, 1441
  // give 2, and 3000 give 3, which keeps 1000. No readings give 0.
  const int step = (count + MAX_READINGS_PER_DAY - 1) / MAX_READINGS_PER_DAY;
  if (step > 1)
    qCWarning(lcReports).noquote() << QStringLiteral("ArcGraph::drawData::day %1 has %2 readings, one in %3 drawn")
                                          .arg(i + 1)
                                          .arg(count)
                                          .arg(step);
  int index = -1;
  QList<Reading> readings;
  for (QDomElement t = element.firstChildElement(QStringLiteral("time")); !t.isNull();
       t = t.nextSiblingElement(QStringLiteral("time"))) {
    // The index counts every element, valid or not, so a bad reading at a kept place is not
    // replaced by its neighbour.
    if (++index % std::max(1, step) != 0)
      continue;
    Reading r;
    r.day = i;
    r.time = t.text();
    QString problem;
    const std::optional<double> value =
        DocNumber::parse(t.attribute(QStringLiteral("value")), platform::numbers::TideHeight, &problem);
    // The time is parsed only after a good value, so one test of hours covers both and problem
    // still holds the value's reason.
    const std::optional<double> hours = value ? hoursOf(r.time, &problem) : std::nullopt;
    if (!hours) {
      qCWarning(lcReports).noquote() << u"ArcGraph::drawData::reading \"" + r.time + u"\" skipped: " + problem;
      continue;
    }
    r.value = *value;
    r.hours = *hours;
    readings << r;
  }
  return readings;
}

QList<QList<Reading>> runs(const QDomElement &root) {
  QList<QList<Reading>> out;
  QList<Reading> run;
  for (int i = 0; i < DAYS; ++i) {
    QList<Reading> readings = day(root, i);
    // Equal times keep their document order. Each day is sorted by itself and the days are
    // appended in order.
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading &a, const Reading &b) { return a.hours < b.hours; });
    // Readings on days 1 and 3 only give two runs; readings on all three days give one.
    if (readings.isEmpty()) {
      if (!run.isEmpty())
        out << run;
      run.clear();
    }
    run << readings;
  }
  if (!run.isEmpty())
    out << run;
  return out;
}

QList<Turn> turns(const QList<Reading> &run) {
  QList<Turn> out;
  // Each pass takes a whole stretch of equal values, from first to last. For 1, 3, 3, 3, 2 the
  // stretch is indexes 1 to 3, and its middle, index 2, is reported as a high. For a stretch of
  // two, the integer division picks the earlier one.
  for (qsizetype first = 0; first < run.size();) {
    qsizetype last = first;
    while (last + 1 < run.size() && run[last + 1].value == run[first].value)
      ++last;
    // A stretch touching either end of the run lacks a neighbour to compare with. One on a slope,
    // as in 1, 3, 3, 5, passes this test but matches neither case below.
    if (first > 0 && last + 1 < run.size()) {
      const double before = run[first - 1].value, after = run[last + 1].value, here = run[first].value;
      if (before < here && after < here)
        out << Turn{run[(first + last) / 2], true};
      else if (before > here && after > here)
        out << Turn{run[(first + last) / 2], false};
    }
    first = last + 1;
  }
  return out;
}

// A missing attribute reads as empty and so counts as feet.
QString unit(const QDomElement &root) {
  const QString units = root.attribute(QStringLiteral("units"));
  return units.isEmpty() || units == u"feet"        ? QStringLiteral("ft")
         : units == u"meters" || units == u"metres" ? QStringLiteral("m")
                                                    : units;
}

} // namespace tidereadings
