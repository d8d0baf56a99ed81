#pragma once

#include <QStringList>
#include <QTextStream>

namespace fishchart::ingest {

inline constexpr const char *IngestUsage =
    "usage: fishchart-ingest --data DIR [--date YYYY-MM-DD] [--erddap BASE | --files DIR]\n"
    "                        [--s3 http(s)://HOST/BUCKET[/PREFIX] [--s3-region REGION]]\n"
    "       (the bucket's keys from AWS_ACCESS_KEY_ID and AWS_SECRET_ACCESS_KEY)\n";

// `fishchart-ingest --data DIR [--date YYYY-MM-DD] [--erddap BASE | --files DIR] [--s3 URL]`, from the
// arguments after the program's name: one line on err per failure; 0 when all went well, 1 when
// something failed, 2 for a wrong command line.
int runIngestCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace fishchart::ingest
