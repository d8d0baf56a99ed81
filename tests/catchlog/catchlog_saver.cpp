// Saves catches without end into the store at argv[1], for the test that
// kills it mid-save: catch "steady" is rewritten again and again with a note
// as long as its count, and every tenth round a new catch is added the same
// way. A line on standard output after each round says how far it got.
#include "catchlog/CatchLog.h"
#include "services/ManageFile.h"

#include "platform/AppSettings.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2)
    return 2;
  platform::AppSettings::setStoreRoot(QString::fromLocal8Bit(argv[1]));
  ManageFile store;
  CatchLog log(&store, CatchLog::folderOf(QStringLiteral("R1")));
  log.load();
  catchlog::Catch c;
  c.id = QStringLiteral("steady");
  c.latitude = 32.5;
  c.longitude = -117.25;
  c.time = QDateTime(QDate(2026, 12, 30), QTime(12, 0), QTimeZone::utc());
  c.species = QStringLiteral("Bass");
  c.note = QStringLiteral("n");
  if (!log.contains(c.id) && !log.add(c))
    return 3;
  for (int round = 1;; ++round) {
    c.id = QStringLiteral("steady");
    c.count = 1 + round % catchlog::MAX_NOTE_CHARS;
    c.note = QString(c.count, u'n');
    if (!log.update(c))
      return 4;
    if (round % 10 == 0) {
      c.id = QStringLiteral("new-%1").arg(round);
      if (!log.add(c))
        return 5;
    }
    std::printf("%d\n", round);
    std::fflush(stdout);
  }
}
