#pragma once

#include <fishchart/tides/Station.h>

#include <optional>

namespace fishchart::tides {

// Reading a station's harmonic constants, from the two sources the service
// knows. Each returns no station and says why in `error` when the file is
// missing or malformed, the station is not in it, or its datum is not MLLW.
namespace StationFiles {

// The harmonics database that Debian installs (the newest one), or empty.
QString defaultDatabase();

// A reference station of a harmonics database (.tcd), by its station id
// ("9410170"). The database library keeps one open file for the process; the
// calls are serialised.
std::optional<Station> fromDatabase(const QString &file, const QString &id, QString *error);

// A station of the national ocean service's station files: harcon.json with
// datums.json in the same folder. These carry no time zone, so it is given.
std::optional<Station> fromStationFiles(const QString &harconFile, const QString &id, const QTimeZone &zone,
                                        QString *error);

// The database's own tables for the comparison with our formulas: V0+u in
// degrees and f of `constituent` for `year`, and its speed in degrees an
// hour; false when either is not in the database.
bool databaseYearTerms(const QString &file, const QString &constituent, int year, double *v0u, double *f, double *speed,
                       QString *error);

} // namespace StationFiles

} // namespace fishchart::tides
