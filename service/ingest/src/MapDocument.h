#pragma once

// The region map-data document of an ingested region: read back the dated lists a previous run
// wrote, and write the whole document again.

#include "RegionFile.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <map>
#include <vector>

namespace fishchart::ingest {

struct DatedImage {
  QDate date;
  QString path; // under public/
  QString min, max;
};

// Section name (sstlayers, chllayers, cfsstimage, bitezone) -> its dates, newest first.
using DatedLists = std::map<QString, std::vector<DatedImage>>;

// The dated lists of a stored document; empty lists for a missing or unreadable one.
DatedLists readDatedLists(const QByteArray &document);

// `date`'s sun and moon go into the sunmoon section, in the region's time zone (UTC without one).
// The hot bites and buoys are the operators' (published through the admin pages): they are
// taken over as they stand in `previous`, the region's current document.
QByteArray mapDocument(const RegionConfig &region, const DatedLists &lists, QDate date,
                       const QByteArray &previous = {});

// "N.32.30" from decimal degrees of whole minutes.
QString boundText(double degrees, bool latitude);

} // namespace fishchart::ingest
