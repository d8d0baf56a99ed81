// fishchart-ingest: builds the dated layers of the regions described in a data directory.
// Other subcommands may come first on the command line; the default is the ingest.

#include "Ingest.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <cstring>

namespace {

int usage() {
  std::fprintf(stderr, "usage: fishchart-ingest --data DIR [--date YYYY-MM-DD] [--erddap BASE | --files DIR]\n");
  return 2;
}

} // namespace

int ingestMain(int argc, char **argv) {
  fishchart::ingest::IngestOptions o;
  // Yesterday in UTC: a day's daily products are complete only once it has ended.
  o.date = QDateTime::currentDateTimeUtc().date().addDays(-1);
  for (int i = 1; i < argc; ++i) {
    const char *a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(a, "--data") && hasValue)
      o.dataDir = QString::fromLocal8Bit(argv[++i]);
    else if (!std::strcmp(a, "--date") && hasValue)
      o.date = QDate::fromString(QString::fromLatin1(argv[++i]), Qt::ISODate);
    else if (!std::strcmp(a, "--erddap") && hasValue)
      o.erddapBase = QString::fromLocal8Bit(argv[++i]);
    else if (!std::strcmp(a, "--files") && hasValue)
      o.filesDir = QString::fromLocal8Bit(argv[++i]);
    else
      return usage();
  }
  if (o.dataDir.isEmpty() || !o.date.isValid())
    return usage();
  if (o.erddapBase.isEmpty() == o.filesDir.isEmpty())
    return usage();
  const auto result = fishchart::ingest::runIngest(o);
  for (const QString &line : result.failures)
    std::fprintf(stderr, "fishchart-ingest: %s\n", qPrintable(line));
  std::printf("fishchart-ingest: %d region(s), %lld failure(s)\n", result.regions, qint64(result.failures.size()));
  return result.ok() ? 0 : 1;
}

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  return ingestMain(argc, argv);
}
