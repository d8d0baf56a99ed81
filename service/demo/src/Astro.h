#pragma once

// Sun, moon and tide computations for the demo data.

#include "fishchart/demo/Model.h"

#include <QDateTime>

namespace fishchart::demo::astro {

// Minutes after local midnight of sunrise and sunset (zenith 90.833 degrees), in local clock time.
struct SunTimes {
  double riseMinutes, setMinutes;
};
SunTimes sunTimes(QDate date, double lat, double lon, int utcOffsetHours);

// Illuminated fraction of the moon, 0 to 1, at a moment.
double moonIllumination(const QDateTime &utc);

// US daylight saving time: from 02:00 on the second Sunday of March to 02:00 on
// the first Sunday of November, local time.
bool daylightSaving(const QDateTime &utc, int utcOffsetHours);
int localOffsetHours(const QDateTime &utc, int utcOffsetHours);

// Tide height in feet above the chart datum from the harmonic constants.
double tideHeight(const Region &region, const QDateTime &utc);

} // namespace fishchart::demo::astro
