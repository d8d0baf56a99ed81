#pragma once

#include <QStringList>
#include <QTextStream>

namespace fishchart::tides {

// fishchart-ingest tides --station ID [--harmonics FILE] [--zone IANA] --date YYYY-MM-DD --days N
//
// Prints the station's highs and lows from local midnight of the date for N
// days, one a line: "YYYY-MM-DD HH:MM +H.HH H" (local time, feet above MLLW,
// H or L). FILE is a harmonics database (.tcd; default: the one Debian
// installs) or a harcon.json with datums.json beside it, which then needs
// the zone unless the database knows the station. `args` starts after
// "tides". Returns the exit status: 0, 1 when the station cannot be
// predicted, 2 for a usage error; nothing goes to `out` unless all is well.
int runTidesCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace fishchart::tides
