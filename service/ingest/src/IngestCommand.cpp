#include "IngestCommand.h"

#include "Ingest.h"

#include <QDateTime>

namespace fishchart::ingest {

int runIngestCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
  IngestOptions o;
  // Yesterday in UTC: a day's daily products are complete only once it has ended.
  o.date = QDateTime::currentDateTimeUtc().date().addDays(-1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == u"--data" && hasValue)
      o.dataDir = args[++i];
    else if (a == u"--date" && hasValue)
      o.date = QDate::fromString(args[++i], Qt::ISODate);
    else if (a == u"--erddap" && hasValue)
      o.erddapBase = args[++i];
    else if (a == u"--files" && hasValue)
      o.filesDir = args[++i];
    else
      return err << IngestUsage, 2;
  }
  if (o.dataDir.isEmpty() || !o.date.isValid() || o.erddapBase.isEmpty() == o.filesDir.isEmpty())
    return err << IngestUsage, 2;
  const IngestResult result = runIngest(o);
  for (const QString &line : result.failures)
    err << "fishchart-ingest: " << line << '\n';
  out << "fishchart-ingest: " << result.regions << " region(s), " << result.failures.size() << " failure(s)\n";
  return result.ok() ? 0 : 1;
}

} // namespace fishchart::ingest
