#pragma once

// One run of the daily ingest: every region described in the data directory gets the date's
// layer images from its products, then its documents. Images are written first and documents
// last, each by an atomic rename, so a reader never sees a document naming a missing image. A
// product that fails leaves its layer's earlier dates as they were.

#include "Fetch.h"
#include "S3Bucket.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace fishchart::ingest {

struct IngestOptions {
  QString dataDir;
  QDate date;
  QString erddapBase;    // fetch from this server...
  QString filesDir;      // ...or read DATASET_YYYYMMDD.nc from here
  QString shorelineFile; // empty: the best installed
  FetchLimits fetch;
  int keepDays = 7;
  // Also publish the public folder to this bucket: each region's pictures before its document,
  // the public folder's other files after every region.
  std::optional<S3Config> bucket;
};

struct IngestResult {
  int regions = 0;
  QStringList failures; // one line each
  bool ok() const { return failures.isEmpty(); }
};

IngestResult runIngest(const IngestOptions &options);

// The griddap address of one product for a region and date.
QString griddapUrl(const QString &base, const struct ProductConfig &product, const struct RegionConfig &region,
                   QDate date);

} // namespace fishchart::ingest
