#pragma once

#include <QDateTime>
#include <QDomElement>

// Sunrise and sunset of a region as its sun-and-moon section writes them
// ("6:52 AM PST"): minutes after the region's midnight, and the zone's
// offset from UTC. A zone the table does not know counts as the device's
// own. The same clock times serve every day until the next document.
struct DayLight {
  int sunrise = -1, sunset = -1; // minutes after midnight; -1: not read
  int offsetMinutes = 0;         // the region's clock minus UTC
  bool zoneKnown = false;

  static DayLight read(const QDomElement &sunmoon);
  // "6:52 AM PST" as minutes after midnight, the zone's offset in *offset
  // (untouched for an unknown zone, *known false); -1 when it is no time.
  static int clockMinutes(const QString &text, int *offset, bool *known);

  bool isValid() const { return sunrise >= 0 && sunset > sunrise; }
  bool isNight(const QDateTime &utc) const;
  // Milliseconds from utc to the next sunrise or sunset (at least 1).
  qint64 untilNextChange(const QDateTime &utc) const;
};
