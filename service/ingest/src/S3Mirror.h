#pragma once

// The public folder of a data directory in a bucket, under the same relative names, so that the
// service's --public-url can point at the bucket (or a CDN in front of it). A file whose stored
// copy is the same (by its ETag, the MD5 of a single put) is not sent again.

#include "S3Bucket.h"

#include <QString>
#include <QStringList>

namespace fishchart::ingest {

class S3Mirror {
public:
  S3Mirror(S3Bucket &bucket, QString publicDir) : bucket_(bucket), publicDir_(std::move(publicDir)) {}

  // The files under `folder` (relative to the public folder; empty for all of it), pictures or the
  // others, relative and sorted.
  QStringList files(const QString &folder, bool pictures) const;
  // False, with a line in *error, at the first file that could not be stored.
  bool upload(const QStringList &relative, QString *error);
  // Takes the objects away; a missing one is no failure.
  bool remove(const QStringList &relative, QString *error);

  static bool isPicture(const QString &name);

private:
  S3Bucket &bucket_;
  QString publicDir_;
};

} // namespace fishchart::ingest
