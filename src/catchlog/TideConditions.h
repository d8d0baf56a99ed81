#pragma once

#include "catchlog/Catch.h"

#include <QDomElement>

// The tide at a catch's time from the region's tide document, read as the
// tide graph reads it (tidereadings): the height between the two readings
// around the time (in feet; metres are converted), rising or falling toward
// the next high or low, and the minutes to it. Without a document, for a
// time outside its three days or across a day it lacks, or with no turn
// after the time, what cannot be read stays unknown.
namespace tideconditions {

constexpr double FEET_PER_METRE = 1 / 0.3048;

// today: the document's first day on the region's clock (the graph's today);
// local: the catch's time on that clock.
void fill(catchlog::Catch &c, const QDomElement &root, const QDate &today, const QDateTime &local);

} // namespace tideconditions
