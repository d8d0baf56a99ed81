#include "TestSupport.h"

#include "catchlog/CatchLog.h"
#include "services/ManageFile.h"

#include "platform/AppSettings.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A real process saving catches into a real store, killed at a different
// point of its saves each round: afterwards every catch the log holds is
// whole (its note as long as its count), the rewritten one is never lost,
// and no half-written file is left behind.
class CatchLogKillTest : public QObject {
  Q_OBJECT
private slots:
  void killedSaveLeavesEachCatchWholeOrAbsent_data();
  void killedSaveLeavesEachCatchWholeOrAbsent();
};

void CatchLogKillTest::killedSaveLeavesEachCatchWholeOrAbsent_data() {
  QTest::addColumn<int>("rounds");
  QTest::newRow("first rounds") << 3;
  QTest::newRow("past a new catch") << 11;
  QTest::newRow("many rounds") << 60;
  QTest::newRow("many more") << 150;
}

void CatchLogKillTest::killedSaveLeavesEachCatchWholeOrAbsent() {
  QFETCH(int, rounds);
  QTemporaryDir dir;
  QProcess saver;
  saver.setProcessChannelMode(QProcess::SeparateChannels);
  saver.setStandardErrorFile(QProcess::nullDevice());
  saver.start(QStringLiteral(CATCHLOG_SAVER), {dir.path()});
  QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
  int reached = 0;
  while (reached < rounds) {
    if (!saver.canReadLine())
      QVERIFY2(saver.waitForReadyRead(60000), "the saver stopped writing");
    while (saver.canReadLine())
      reached = saver.readLine().trimmed().toInt();
  }
  saver.kill(); // SIGKILL: no chance to finish the write under way
  QVERIFY(saver.waitForFinished(60000));
  QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

  platform::AppSettings::setStoreRoot(dir.path());
  ManageFile store;
  CatchLog log(&store, CatchLog::folderOf(QStringLiteral("R1")));
  log.load();
  const auto steady = log.find(QStringLiteral("steady"));
  QVERIFY2(steady, "the catch being rewritten was lost");
  QVERIFY(steady->count >= 1 + reached % catchlog::MAX_NOTE_CHARS);
  QVERIFY(log.size() >= 1 + reached / 10);
  for (const catchlog::Catch &c : log.catches())
    QCOMPARE(c.note.size(), c.count);
  // The store swept the leftover of the write the kill cut short.
  for (const QString &name : QDir(store.fullPath(log.folder())).entryList(QDir::Files))
    QVERIFY2(name.endsWith(u".catch") && !ManageFile::isLeftover(name), qPrintable(name));
}

FISHCHART_TEST_MAIN(CatchLogKillTest)
#include "tst_catchlog_kill.moc"
