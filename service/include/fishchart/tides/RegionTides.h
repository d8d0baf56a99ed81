#pragma once

#include <QDate>
#include <QString>

namespace fishchart::tides {

// A region of the data directory names its tide station in the file
// `tidestation` of its folder (regions/ID/tidestation), one "key=value" a line:
//   station=9410170                    the station id (required)
//   harmonics=/path/harcon.json        a harmonics database or station file (default: Debian's database)
//   zone=America/Los_Angeles           the station's time zone, for station files
// writeRegionTides() writes regions/ID/tidedata.xml from that station: three
// days from `date`. A region without the file is left alone (NotNamed); one
// whose station cannot be predicted gets no new document (Failed, why in error).
enum class RegionTides { NotNamed, Written, Failed };

inline constexpr const char *REGION_STATION_FILE = "tidestation";

RegionTides writeRegionTides(const QString &regionDir, QDate date, QString *error);

} // namespace fishchart::tides
