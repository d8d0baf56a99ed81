#pragma once

#include "catchlog/Catch.h"

#include <QDomElement>

// The moon's phase and illumination and the minutes from sunrise or sunset
// for a catch, from the map-data document's sunmoon section as the sun and
// moon panel reads it (its phase rule, MoonPhase). The section tells of one
// day: for a catch on another day, and for a field that is missing or no
// number (where the panel shows 0), what depends on it stays unknown.
namespace skyconditions {

// local: the catch's time on the region's clock, as the section's times are
// (the device's own time zone where the app runs there).
void fill(catchlog::Catch &c, const QDomElement &section, const QDateTime &local);

} // namespace skyconditions
