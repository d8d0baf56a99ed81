/*
 * Moves catches between the log and a GPX or CSV file, the format chosen by the ending of the path
 * alone. Export encodes the whole log before it opens the file; import reads the whole file before
 * the first catch is added, so a refused file leaves the log as it was.
 */
#include "catchlog/CatchTransfer.h"

#include "catchlog/CatchCsv.h"
#include "catchlog/CatchGpx.h"
#include "catchlog/CatchLog.h"
#include "shell/DebugWindow.h"

#include <QSaveFile>

namespace catchtransfer {

namespace {
enum class Format { Gpx, Csv, None };

Format formatOf(const QString &path) {
  if (path.endsWith(u".gpx", Qt::CaseInsensitive))
    return Format::Gpx;
  if (path.endsWith(u".csv", Qt::CaseInsensitive))
    return Format::Csv;
  return Format::None;
}

// Returns false so that a caller can set the reason and fail in one statement; error may be null.
bool fail(QString *error, const QString &why) {
  if (error)
    *error = why;
  return false;
}
} // namespace

bool exportFile(const CatchLog &log, const QString &path, QString *error) {
  const Format format = formatOf(path);
  if (format == Format::None)
    return fail(error, QStringLiteral("The file name ends in neither .gpx nor .csv"));
  const QList<catchlog::Catch> catches = log.catches();
  const QByteArray bytes = format == Format::Gpx ? catchgpx::write(catches) : catchcsv::write(catches);
  QSaveFile file(path);
  // QSaveFile replaces the target only in commit(), so a failed or short write leaves an earlier
  // file whole.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return fail(error, file.errorString());
  DebugWindow::write(u"CatchLog::exportFile::" + QString::number(catches.size()) + u" catches to " + path + u"\n");
  return true;
}

int importFile(CatchLog &log, const QString &path, QString *error) {
  const Format format = formatOf(path);
  if (format == Format::None) {
    fail(error, QStringLiteral("The file name ends in neither .gpx nor .csv"));
    return -1;
  }
  QList<catchlog::Catch> catches;
  const bool read =
      format == Format::Gpx ? catchgpx::readFile(path, &catches, error) : catchcsv::readFile(path, &catches, error);
  if (!read) {
    DebugWindow::write(u"CatchLog::importFile::" + path + u" refused: " + (error ? *error : QString()) + u"\n");
    return -1;
  }
  int added = 0;
  // A catch already logged is left as it is, and a second one with the same id in the file is
  // passed over too. One that add() refuses is just not counted.
  for (const catchlog::Catch &c : catches)
    if (!log.contains(c.id) && log.add(c))
      ++added;
  DebugWindow::write(u"CatchLog::importFile::" + QString::number(added) + u" of " + QString::number(catches.size()) +
                     u" catches added from " + path + u"\n");
  return added;
}

} // namespace catchtransfer
