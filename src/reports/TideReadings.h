#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

// The readings of a tide document as the tide graph reads them, for the
// graph and for anyone who needs the same heights and turns: the days
// "date1" to "date3" (the first is today), each "time" child a reading of
// its text ("05:30") and its "value" in the document's unit. A reading that
// is no number or no time is skipped with a diagnostic line, and a day of
// more than MAX_READINGS_PER_DAY readings is thinned to every k-th.
namespace tidereadings {

constexpr int DAYS = 3;
constexpr int MAX_READINGS_PER_DAY = 1440;

struct Reading {
  int day = 0;
  QString time;
  double hours = 0;
  double value = 0;
  // Hours from the start of the first day.
  double at() const { return day * 24.0 + hours; }
};

struct Turn {
  Reading reading;
  bool high = false;
};

QString dayName(int day);
// The readings of one day in the document's order.
QList<Reading> day(const QDomElement &root, int day);
// The sorted readings of the days as runs: a day with no readings ends a
// run, as nothing is known across it.
QList<QList<Reading>> runs(const QDomElement &root);
// The highs and lows of a run: a reading (or a run of equal ones, taken at
// its middle) with lower readings on both sides, or higher on both; the
// first and last readings are never turns.
QList<Turn> turns(const QList<Reading> &run);
// The unit's short name as the graph writes it: "ft" for "feet" or none,
// "m" for metres, else the document's own word.
QString unit(const QDomElement &root);

} // namespace tidereadings
