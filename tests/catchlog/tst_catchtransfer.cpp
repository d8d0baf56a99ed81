/*
 * Checks that catches survive export and import as GPX and CSV, and that faulty files are refused
 * whole. The round trips fill a log for region R1, export it, import the file into R2 and compare
 * the two lists, then import again to see that known catches are not added twice. Another test
 * passes the GPX file through gpsbabel on the way. The refusal tests feed in documents with one
 * fault each: GPX through importFile and a log, CSV straight through catchcsv::read.
 */
#include "CatchFixture.h"
#include "TestSupport.h"

#include "catchlog/CatchCsv.h"
#include "catchlog/CatchGpx.h"
#include "catchlog/CatchLog.h"
#include "catchlog/CatchTransfer.h"
#include "services/ManageFile.h"

#include "platform/AppSettings.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using catchlog::Catch;
using catchlog::ConditionId;

namespace {
// Three catches that use what a file must carry: every condition known on
// one, none on another, texts with quotes, commas, line breaks, markup and
// a spreadsheet formula.
QList<Catch> sample() {
  // The three catches run from newest to oldest, the order in which the gpsbabel test expects them
  // numbered.
  Catch a = catchtest::make(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-31T06:30:00Z"), 32.7125, -117.3375);
  a.id = QStringLiteral("a-1");
  // Indexed by the number of the ConditionId, so the order must follow the enum, and a new
  // condition needs a value here or the loop reads past the end.
  const char *values[] = {"68.4", "0.35", "1.26",           "271.5", "2.1",     "3.4", "falling",
                          "low",  "95",   "Waxing Gibbous", "78",    "sunrise", "-35"};
  for (const catchlog::ConditionKind &k : catchlog::conditionKinds())
    a.condition(k.id) = {QString::fromLatin1(values[int(k.id)]), u"source of " + QString::fromLatin1(k.key)};
  Catch b =
      catchtest::make(QStringLiteral("Calico, \"bass\""), QStringLiteral("2026-12-30T12:00:00Z"), -33.25, 151.125);
  b.id = QStringLiteral("b-2");
  b.kept = false;
  b.count = 1;
  // An XML reader turns a plain \r\n into \n, so this note comes back equal from GPX only if the
  // carriage return is written as a character reference.
  b.note = QStringLiteral("=HYPERLINK(\"http://x\")\r\nsecond line, <b>bold</b> & more");
  // Clears what the fixture filled in; the next line then gives one condition a source without a
  // value.
  b.conditions = {};
  b.condition(ConditionId::Chlorophyll) = {QString(), QStringLiteral("CHL 20261229, cloud")};
  // Latitude and longitude 0 are a real position and must not be taken for a missing one. The
  // leading minus makes the species look like a formula to a spreadsheet.
  Catch c = catchtest::make(QStringLiteral("-Sheephead"), QStringLiteral("2026-12-29T23:59:59Z"), 0, 0);
  c.id = QStringLiteral("c-3");
  // The CSV writer puts an apostrophe before risky text, so a note with its own must gain a second
  // one, or reading would strip the real one.
  c.note = QStringLiteral("'quoted");
  return {a, b, c};
}
} // namespace

// Real files in a temporary folder; gpsbabel as the outside reader.
class CatchTransferTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir;
  // Declared after dir, so it is destroyed before the folder is.
  std::unique_ptr<ManageFile> store;

  // Each region has its own folder in the one store, so R1 and R2 act as separate logs.
  std::unique_ptr<CatchLog> openLog(const QString &region) {
    auto log = std::make_unique<CatchLog>(store.get(), CatchLog::folderOf(region));
    log->load();
    return log;
  }
  // Gives null if a catch is refused, since QVERIFY returns without a value and cannot be used
  // here. Callers must check the result before using it.
  std::unique_ptr<CatchLog> filledLog() {
    auto log = openLog(QStringLiteral("R1"));
    for (const Catch &c : sample())
      if (!log->add(c))
        return nullptr;
    return log;
  }
  QString path(const QString &name) const { return dir->filePath(name); }

private slots:
  void init() {
    dir = std::make_unique<QTemporaryDir>();
    // A subfolder, so that the files made through path() lie beside the store and not in it.
    platform::AppSettings::setStoreRoot(dir->filePath(QStringLiteral("store")));
    store = std::make_unique<ManageFile>();
  }
  void cleanup() {
    store.reset();
    dir.reset();
  }
  void roundTripKeepsEveryCatch_data();
  void roundTripKeepsEveryCatch();
  void csvHasUnitsInItsHeaderAndNoLiveFormula();
  void gpxReadBackByGpsbabel();
  void hostileGpxIsRefused_data();
  void hostileGpxIsRefused();
  void hostileCsvIsRefused_data();
  void hostileCsvIsRefused();
  void foreignWaypointsImportOnce();
};

// Only the file name differs between the rows; exportFile and importFile are told the format in no
// other way.
void CatchTransferTest::roundTripKeepsEveryCatch_data() {
  QTest::addColumn<QString>("file");
  QTest::newRow("gpx") << QStringLiteral("log.gpx");
  QTest::newRow("csv") << QStringLiteral("log.csv");
}

// Exported, imported into an empty log: the same catches; imported again, or
// into the log it came from: nothing added.
void CatchTransferTest::roundTripKeepsEveryCatch() {
  QFETCH(QString, file);
  const auto log = filledLog();
  QVERIFY(log);
  QString error;
  QVERIFY2(catchtransfer::exportFile(*log, path(file), &error), qPrintable(error));

  const auto other = openLog(QStringLiteral("R2"));
  // The result is the number of catches added, so 0 below means a readable file with nothing new,
  // while a refused file gives -1.
  QCOMPARE(catchtransfer::importFile(*other, path(file), &error), 3);
  QCOMPARE(other->catches(), log->catches());
  QCOMPARE(catchtransfer::importFile(*other, path(file), &error), 0);
  QCOMPARE(other->size(), 3);
  QCOMPARE(catchtransfer::importFile(*log, path(file), &error), 0);
  QCOMPARE(log->size(), 3);
  // A newly opened log shows that the imported catches were saved, not just held by the log that
  // imported them.
  QCOMPARE(openLog(QStringLiteral("R2"))->catches(), log->catches());
}

void CatchTransferTest::csvHasUnitsInItsHeaderAndNoLiveFormula() {
  const QByteArray csv = catchcsv::write(sample());
  // The split also cuts through quoted notes with line breaks, so only the first piece, the
  // header, is a whole record.
  const QList<QByteArray> lines = csv.split('\n');
  QVERIFY(lines.first().startsWith("id,latitude (deg),longitude (deg),time (UTC),species,count,kept,note,sst (F),sst "
                                   "source,chl (mg/m3),chl source,"));
  QVERIFY(lines.first().contains(",tideHeight (ft),") && lines.first().contains(",sunMinutes (min),"));
  // The note gets an apostrophe in front against being run as a formula. Having quotes and a line
  // break, it is then wrapped in quotes with each inner quote doubled.
  QVERIFY(csv.contains(",\"'=HYPERLINK(\"\"http://x\"\")\r\nsecond line"));
  QVERIFY(csv.contains(",'-Sheephead,"));
  QVERIFY(csv.contains(",''quoted,"));
  QVERIFY(csv.contains(",-35,")); // a number keeps its sign
}

// gpsbabel reads every waypoint with its position, name and time, and what
// it writes back imports as the same catches, conditions and all.
void CatchTransferTest::gpxReadBackByGpsbabel() {
  const auto log = filledLog();
  QVERIFY(log);
  QString error;
  QVERIFY2(catchtransfer::exportFile(*log, path(QStringLiteral("log.gpx")), &error), qPrintable(error));
  const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
  // A missing gpsbabel fails the test; it is not skipped.
  QVERIFY2(!gpsbabel.isEmpty(), "gpsbabel is not installed (scripts/setup.sh installs it)");
  // The input is log.gpx on both runs; only the output format and name change. A program that does
  // not start, crashes, exceeds 30 seconds or returns an error code gives false.
  auto run = [&](const QString &format, const QString &out) {
    QProcess babel;
    babel.start(gpsbabel,
                {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), path(QStringLiteral("log.gpx")),
                 QStringLiteral("-o"), format, QStringLiteral("-F"), path(out)});
    return babel.waitForFinished(30000) && babel.exitStatus() == QProcess::NormalExit && babel.exitCode() == 0;
  };
  // With utc=0 the times are written in UTC, so the checks below hold in any time zone.
  QVERIFY(run(QStringLiteral("unicsv,utc=0"), QStringLiteral("babel.csv")));
  QFile table(path(QStringLiteral("babel.csv")));
  QVERIFY(table.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(table.readAll());
  QVERIFY2(text.startsWith(u"No,Latitude,Longitude,Name,Description,Date,Time"), qPrintable(text));
  // The description is made of count, species, kept or released, and the note; only its beginning
  // is compared.
  QVERIFY(text.contains(u"1,32.712500,-117.337500,\"Yellowtail\",\"2 Yellowtail, kept. on the edge"));
  QVERIFY(text.contains(u",2026/12/31,06:30:00"));
  QVERIFY(text.contains(u"2,-33.250000,151.125000,\"Calico, \"\"bass\"\"\",\"1 Calico, \"\"bass\"\", released."));
  QVERIFY(text.contains(u"3,0.000000,0.000000,\"-Sheephead\""));
  QVERIFY(text.contains(u",2026/12/29,23:59:59"));

  QVERIFY(run(QStringLiteral("gpx,gpxver=1.1"), QStringLiteral("babel.gpx")));
  const auto other = openLog(QStringLiteral("R2"));
  QCOMPARE(catchtransfer::importFile(*other, path(QStringLiteral("babel.gpx")), &error), 3);
  QCOMPARE(other->catches(), log->catches());
  // Nothing is added to the source log, so the ids too must have come through gpsbabel unchanged.
  QCOMPARE(catchtransfer::importFile(*log, path(QStringLiteral("babel.gpx")), &error), 0);
}

void CatchTransferTest::hostileGpxIsRefused_data() {
  QTest::addColumn<QByteArray>("document");
  // A good waypoint. Rows that spoil a copy of it, or put a bad one after it, have just the one
  // fault.
  const QByteArray wpt = "<wpt lat=\"1\" lon=\"2\"><time>2026-12-30T12:00:00Z</time><name>Bass</name></wpt>";
  QTest::newRow("not gpx") << QByteArray("<kml>" + wpt + "</kml>");
  QTest::newRow("entity expansion") << QByteArray(
      "<!DOCTYPE gpx [<!ENTITY a \"aaaa\">]><gpx><wpt lat=\"1\" lon=\"2\"><name>&a;</name></wpt></gpx>");
  QTest::newRow("latitude out of range") << QByteArray("<gpx>" + QByteArray(wpt).replace("lat=\"1\"", "lat=\"91\"") +
                                                       "</gpx>");
  QTest::newRow("position not a number") << QByteArray("<gpx>" + QByteArray(wpt).replace("lon=\"2\"", "lon=\"nan\"") +
                                                       "</gpx>");
  QTest::newRow("cut short") << QByteArray("<gpx>" + wpt + "<wpt lat=\"1\" lon=\"2\">");
  // Route points do not count as waypoints, and a file without any waypoint is an error, not an
  // import of 0.
  QTest::newRow("no waypoints") << QByteArray("<gpx><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>");
  QTest::newRow("waypoint without time") << QByteArray("<gpx>" + wpt +
                                                       "<wpt lat=\"1\" lon=\"2\"><name>Bass</name></wpt></gpx>");
  QTest::newRow("waypoint without name") << QByteArray(
      "<gpx><wpt lat=\"1\" lon=\"2\"><time>2026-12-30T12:00:00Z</time></wpt></gpx>");
  // The next rows alter our own export. They depend on its exact text: where replace() finds no
  // match, the file stays good and the test fails.
  const QByteArray ours = catchgpx::write(sample());
  QTest::newRow("count not whole") << QByteArray(ours).replace("count=\"2\"", "count=\"2.5\"");
  QTest::newRow("id that would leave its folder") << QByteArray(ours).replace("id=\"b-2\"", "id=\"../../x\"");
  QTest::newRow("condition out of range") << QByteArray(ours).replace("value=\"271.5\"", "value=\"400\"");
  QByteArray many = "<gpx>";
  // The <= makes one waypoint more than the limit.
  for (int i = 0; i <= catchgpx::MAX_WAYPOINTS; ++i)
    many += wpt;
  QTest::newRow("too many waypoints") << many + "</gpx>";
  // The comment alone is as long as the size limit, so the file exceeds it while holding a single
  // good waypoint.
  QTest::newRow("too large") << QByteArray("<gpx>" + wpt + "<!--" + QByteArray(catchgpx::MAX_FILE_BYTES, 'x') +
                                           "--></gpx>");
}

// A refused file adds nothing, not even the catches before the fault.
void CatchTransferTest::hostileGpxIsRefused() {
  QFETCH(QByteArray, document);
  QFile file(path(QStringLiteral("hostile.gpx")));
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(document) == document.size());
  // Closing flushes the buffered bytes; without it the import could read a shorter file.
  file.close();
  const auto log = openLog(QStringLiteral("R1"));
  QString error;
  QCOMPARE(catchtransfer::importFile(*log, file.fileName(), &error), -1);
  QVERIFY(!error.isEmpty());
  QCOMPARE(log->size(), 0);
  // The log in memory was empty above; this opens it again to see that no file was saved either.
  QCOMPARE(openLog(QStringLiteral("R1"))->size(), 0);
}

void CatchTransferTest::hostileCsvIsRefused_data() {
  QTest::addColumn<QByteArray>("document");
  // Just four columns, with no id, count or note. The good row below goes ahead of the bad one in
  // several cases, so a reader that keeps what it has read so far is caught.
  const QByteArray head = "latitude (deg),longitude (deg),time (UTC),species\r\n";
  const QByteArray row = "1,2,2026-12-30T12:00:00Z,Bass\r\n";
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("no species column") << QByteArray("latitude (deg),longitude (deg),time (UTC)\r\n1,2,2026-12-30\r\n");
  QTest::newRow("quote left open") << QByteArray(head + row + "1,2,2026-12-30T12:00:00Z,\"Bass\r\n");
  QTest::newRow("longitude out of range") << QByteArray(head + row + "1,200,2026-12-30T12:00:00Z,Bass\r\n");
  QTest::newRow("no time") << QByteArray(head + row + "1,2,,Bass\r\n");
  QTest::newRow("header only") << head;
  QByteArray many = head;
  // Runs to MAX_ROWS inclusive, so one data row too many; the header comes on top.
  for (int i = 0; i <= catchcsv::MAX_ROWS; ++i)
    many += row;
  QTest::newRow("too many rows") << many;
}

void CatchTransferTest::hostileCsvIsRefused() {
  QFETCH(QByteArray, document);
  QList<Catch> catches;
  QString error;
  QVERIFY(!catchcsv::read(document, &catches, &error));
  QVERIFY(!error.isEmpty());
  // On failure the caller's list must stay empty, even when good rows came before the fault.
  QVERIFY(catches.isEmpty());
}

// Waypoints made elsewhere are catches of their name and time, with an id
// of their own that stays the same, so a second import adds nothing.
void CatchTransferTest::foreignWaypointsImportOnce() {
  // Both waypoints are called Bass and differ in time and position, so an id taken from the name
  // alone would make them one catch.
  const QByteArray document = "<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\">"
                              "<wpt lat=\"32.1\" lon=\"-117.9\"><time>2026-12-30T12:00:00Z</time><name>Bass</name>"
                              "</wpt><wpt lat=\"32.2\" lon=\"-117.8\"><time>2026-12-30T13:00:00Z</time>"
                              "<name>Bass</name></wpt></gpx>";
  QFile file(path(QStringLiteral("foreign.gpx")));
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(document) == document.size());
  file.close();
  const auto log = openLog(QStringLiteral("R1"));
  QString error;
  QCOMPARE(catchtransfer::importFile(*log, file.fileName(), &error), 2);
  QCOMPARE(catchtransfer::importFile(*log, file.fileName(), &error), 0);
  const QList<Catch> catches = log->catches();
  QCOMPARE(catches.size(), 2);
  // The file gives no count, and one fish is assumed. Index 0 is the 13:00 waypoint at 32.2,
  // second in the file, because the log lists newest first.
  QCOMPARE(catches[0].count, 1);
  QCOMPARE(catches[0].latitude, 32.2);
  QVERIFY(!catches[0].condition(ConditionId::Sst).known());
  QVERIFY(catches[0].id != catches[1].id);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file and
// not in a header.
FISHCHART_TEST_MAIN(CatchTransferTest)
#include "tst_catchtransfer.moc"
