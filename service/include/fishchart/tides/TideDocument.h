#pragma once

#include <fishchart/tides/Predictor.h>

#include <QByteArray>
#include <QDate>

namespace fishchart::tides {

// A region's tide document, as the app's tide graph reads it: three days from
// `date`, each with the station's local clock times every 30 minutes and the
// height there in feet above MLLW, plus the day's highs and lows at their own
// minutes, so the graph labels the turns where they happen, and a reading a
// minute past each quarter day (06:01, 12:01, 18:01). A half-hour reading
// beside a turn that shows the turn's own height is left out (the graph sees
// a turn only where the height changes). Clock times a change to
// daylight saving skips are left out; those it repeats appear once.
QByteArray tideDocument(const Predictor &predictor, QDate date);

// Writes it to `path` through a temporary file, so a reader never sees half
// of one. False, with the reason, when it cannot.
bool writeTideDocument(const Predictor &predictor, QDate date, const QString &path, QString *error);

} // namespace fishchart::tides
