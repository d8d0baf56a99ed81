#include "IngestCommand.h"

#include "Ingest.h"

#include <QDateTime>

namespace fishchart::ingest {

int runIngestCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
  IngestOptions o;
  // Yesterday in UTC: a day's daily products are complete only once it has ended.
  o.date = QDateTime::currentDateTimeUtc().date().addDays(-1);
  QString s3, s3Region = QStringLiteral("us-east-1");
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
    else if (a == u"--s3" && hasValue)
      s3 = args[++i];
    else if (a == u"--s3-region" && hasValue)
      s3Region = args[++i];
    else
      return err << IngestUsage, 2;
  }
  if (o.dataDir.isEmpty() || !o.date.isValid() || o.erddapBase.isEmpty() == o.filesDir.isEmpty())
    return err << IngestUsage, 2;
  if (!s3.isEmpty()) {
    // Keys stay out of the command line, where every user of the machine could read them.
    const QByteArray key = qgetenv("AWS_ACCESS_KEY_ID"), secret = qgetenv("AWS_SECRET_ACCESS_KEY");
    if ((!s3.startsWith(u"http://") && !s3.startsWith(u"https://")) || key.isEmpty() || secret.isEmpty())
      return err << IngestUsage, 2;
    o.bucket = S3Config{.url = s3.toStdString(),
                        .region = s3Region.toStdString(),
                        .accessKey = key.toStdString(),
                        .secretKey = secret.toStdString()};
  }
  const IngestResult result = runIngest(o);
  for (const QString &line : result.failures)
    err << "fishchart-ingest: " << line << '\n';
  out << "fishchart-ingest: " << result.regions << " region(s), " << result.failures.size() << " failure(s)\n";
  return result.ok() ? 0 : 1;
}

} // namespace fishchart::ingest
