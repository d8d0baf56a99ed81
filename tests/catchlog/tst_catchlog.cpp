/*
 * Checks the catch file format and CatchLog by going through real files on disk. The codec tests
 * encode a catch, damage the bytes and expect decode to refuse them. The log tests add, edit,
 * remove and undo through one CatchLog, then open a second one on the same store, so that a result
 * is checked as saved and not just as held in memory. Logs work through the store that init()
 * makes, so a log must not be used once that store is replaced or reset.
 */
#include "CatchFixture.h"
#include "TestSupport.h"

#include "catchlog/CatchFile.h"
#include "catchlog/CatchLog.h"
#include "services/ManageFile.h"

#include "platform/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Lets a Catch be a data column, as addColumn<Catch> and QFETCH need in invalidCatchIsNotSaved.
Q_DECLARE_METATYPE(catchlog::Catch)

using catchlog::Catch;
using catchlog::ConditionId;

namespace {
// Computed before main runs, so before init() sets the store root; store->fullPath gives the place
// on disk later.
const QString FOLDER = CatchLog::folderOf(QStringLiteral("R1"));

// Keeps the order of the list, so comparing ids checks the sorting as well as the contents.
QStringList ids(const QList<Catch> &list) {
  QStringList out;
  for (const Catch &c : list)
    out.append(c.id);
  return out;
}
} // namespace

// A real store in a temporary folder; each test starts from an empty log.
class CatchLogTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir;
  // Declared after dir so that it is destroyed first, while its folder still exists.
  std::unique_ptr<ManageFile> store;

  // Each call reads the folder afresh, which is why tests call it again to see what reached the
  // disk.
  std::unique_ptr<CatchLog> openLog() {
    auto log = std::make_unique<CatchLog>(store.get(), FOLDER);
    log->load();
    return log;
  }
  // Relies on the log naming a file after the id of its catch; a change to that naming must be
  // made here too.
  QString filePath(const QString &id) const { return store->fullPath(FOLDER + u'/' + id + u".catch"); }

private slots:
  // Qt Test runs this before every test function and every data row. The root is set before the
  // store is built, so the store starts out in the new folder.
  void init() {
    dir = std::make_unique<QTemporaryDir>();
    platform::AppSettings::setStoreRoot(dir->path());
    store = std::make_unique<ManageFile>();
  }
  // The store goes first, because destroying the QTemporaryDir deletes the folder under it.
  void cleanup() {
    store.reset();
    dir.reset();
  }
  void fileRoundTripKeepsEveryField();
  void damagedFileIsRefused_data();
  void damagedFileIsRefused();
  void listedNewestFirstAndFilteredBySpecies();
  void savedCatchesComeBackAfterRestart();
  void editReplacesTheCatchInPlaceAndOnDisk();
  void deleteThenUndoBringsTheCatchBack();
  void sameIdIsNotAddedTwice();
  void invalidCatchIsNotSaved_data();
  void invalidCatchIsNotSaved();
  void damagedFileInTheFolderIsPassedOver();
};

void CatchLogTest::fileRoundTripKeepsEveryField() {
  Catch c = catchtest::make(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-30T14:05:09Z"));
  c.id = catchlog::newId();
  c.kept = false;
  // One condition has a value and a source, the next a source alone. The second must come back
  // equal and still count as not known.
  c.condition(ConditionId::BreakBearing) = {QStringLiteral("271"), QStringLiteral("breaks of SST 20261230")};
  c.condition(ConditionId::Chlorophyll) = {QString(), QStringLiteral("CHL 20261229, cloud")};
  QString reason;
  const auto back = catchfile::decode(catchfile::encode(c), &reason);
  QVERIFY2(back, qPrintable(reason));
  QCOMPARE(*back, c);
  QVERIFY(!back->condition(ConditionId::Chlorophyll).known());
  QVERIFY(!back->condition(ConditionId::TideHeight).known());
}

void CatchLogTest::damagedFileIsRefused_data() {
  QTest::addColumn<QByteArray>("bytes");
  Catch c = catchtest::make(QStringLiteral("Bass"), QStringLiteral("2026-12-30T10:00:00Z"));
  c.id = QStringLiteral("abc-1");
  // The rows below each spoil this one good file, so a refusal comes from the single fault named
  // in the row.
  const QByteArray good = catchfile::encode(c);
  QTest::newRow("cut short") << good.left(good.size() - 12);
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("not a catch") << QByteArray("<gpx/>");
  // Everything ahead of the root element is dropped, so the document type stands first as XML
  // requires. The entity is never used: declaring it must be enough for a refusal.
  QTest::newRow("document type") << QByteArray("<!DOCTYPE catch [<!ENTITY a \"aaaa\">]>") +
                                        good.mid(good.indexOf("<catch"));
  // replace() changes nothing if the text is not found. Should encode write 32.5 with other
  // digits, the row would hold a good file and the test would fail.
  QTest::newRow("latitude out of range") << QByteArray(good).replace("lat=\"32.5000000\"", "lat=\"95\"");
  QTest::newRow("count not whole") << QByteArray(good).replace("count=\"2\"", "count=\"1.5\"");
  QTest::newRow("no species") << QByteArray(good).replace("species=\"Bass\"", "species=\"\"");
  QTest::newRow("id leaves its folder") << QByteArray(good).replace("id=\"abc-1\"", "id=\"../x\"");
  // A NaN compares false with both ends of a range, so a check that only looks for too small or
  // too large would let it through.
  QTest::newRow("condition out of range") << QByteArray(good).replace("value=\"68.4\"", "value=\"nan\"");
  QTest::newRow("condition word unknown") << QByteArray(good).replace("value=\"rising\"", "value=\"slack\"");
}

void CatchLogTest::damagedFileIsRefused() {
  QFETCH(QByteArray, bytes);
  QVERIFY(!catchfile::decode(bytes));
}

// Added as middle, oldest, newest, so neither the order of adding nor its reverse gives the
// expected list.
void CatchLogTest::listedNewestFirstAndFilteredBySpecies() {
  auto log = openLog();
  QSignalSpy changed(log.get(), &CatchLog::changed);
  QString mid, old, fresh;
  QVERIFY(log->add(catchtest::make(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-30T12:00:00Z")), &mid));
  QVERIFY(log->add(catchtest::make(QStringLiteral("Calico bass"), QStringLiteral("2026-12-29T09:00:00Z")), &old));
  QVERIFY(log->add(catchtest::make(QStringLiteral("yellowtail"), QStringLiteral("2026-12-31T06:30:00Z")), &fresh));
  QCOMPARE(changed.count(), 3);
  QCOMPARE(ids(log->catches()), (QStringList{fresh, mid, old}));
  QCOMPARE(ids(log->catches(QStringLiteral("YELLOWTAIL"))), (QStringList{fresh, mid}));
  QCOMPARE(ids(log->catches(QStringLiteral("Tuna"))), QStringList());
  // One entry per species whatever the case, spelt as most recently logged.
  QCOMPARE(log->species(), (QStringList{QStringLiteral("Calico bass"), QStringLiteral("yellowtail")}));
}

void CatchLogTest::savedCatchesComeBackAfterRestart() {
  QString a, b;
  {
    auto log = openLog();
    QVERIFY(log->add(catchtest::make(QStringLiteral("Bass"), QStringLiteral("2026-12-30T12:00:00Z")), &a));
    QVERIFY(log->add(catchtest::make(QStringLiteral("Tuna"), QStringLiteral("2026-12-30T13:00:00Z")), &b));
    QVERIFY(QFile::exists(filePath(a)));
  }
  // The inner block has already destroyed the first log, which used the old store. The new store
  // can know the catches only from disk.
  store = std::make_unique<ManageFile>();
  auto log = openLog();
  QCOMPARE(ids(log->catches()), (QStringList{b, a}));
  Catch expected = catchtest::make(QStringLiteral("Bass"), QStringLiteral("2026-12-30T12:00:00Z"));
  expected.id = a;
  QCOMPARE(*log->find(a), expected);
}

void CatchLogTest::editReplacesTheCatchInPlaceAndOnDisk() {
  auto log = openLog();
  QString a, b;
  QVERIFY(log->add(catchtest::make(QStringLiteral("Bass"), QStringLiteral("2026-12-30T12:00:00Z")), &a));
  QVERIFY(log->add(catchtest::make(QStringLiteral("Tuna"), QStringLiteral("2026-12-30T13:00:00Z")), &b));
  Catch edited = *log->find(a);
  edited.species = QStringLiteral("Sheephead");
  edited.count = 5;
  // 7200 seconds move the catch from 12:00 to 14:00, past the other one at 13:00, so the edit must
  // also change the order from b, a to a, b.
  edited.time = edited.time.addSecs(7200);
  QVERIFY(log->update(edited));
  QCOMPARE(ids(log->catches()), (QStringList{a, b}));
  QCOMPARE(log->find(a)->species, QStringLiteral("Sheephead"));
  QCOMPARE(log->size(), 2);
  QCOMPARE(*openLog()->find(a), edited);

  Catch unknown = edited;
  unknown.id = catchlog::newId();
  // Updating an id the log does not hold fails; it does not add the catch.
  QVERIFY(!log->update(unknown));
  QCOMPARE(log->size(), 2);
}

void CatchLogTest::deleteThenUndoBringsTheCatchBack() {
  auto log = openLog();
  QString a, b;
  QVERIFY(log->add(catchtest::make(QStringLiteral("Bass"), QStringLiteral("2026-12-30T12:00:00Z")), &a));
  QVERIFY(log->add(catchtest::make(QStringLiteral("Tuna"), QStringLiteral("2026-12-30T13:00:00Z")), &b));
  const Catch before = *log->find(a);
  QVERIFY(!log->canUndo());
  QVERIFY(log->remove(a));
  QVERIFY(log->remove(b));
  // A failed remove must leave no undo step: the two undos below bring back b, then a, and nothing
  // remains for a third.
  QVERIFY(!log->remove(b));
  // The file goes at the removal itself, not when undo is no longer possible.
  QVERIFY(!QFile::exists(filePath(a)));
  QCOMPARE(openLog()->size(), 0);

  QVERIFY(log->undoRemove());
  QCOMPARE(ids(log->catches()), QStringList{b});
  QVERIFY(log->undoRemove());
  QVERIFY(!log->canUndo());
  QVERIFY(!log->undoRemove());
  QCOMPARE(ids(log->catches()), (QStringList{b, a}));
  QCOMPARE(*openLog()->find(a), before);
}

void CatchLogTest::sameIdIsNotAddedTwice() {
  auto log = openLog();
  Catch c = catchtest::make(QStringLiteral("Bass"), QStringLiteral("2026-12-30T12:00:00Z"));
  c.id = QStringLiteral("fixed-id");
  QVERIFY(log->add(c));
  c.species = QStringLiteral("Tuna");
  QVERIFY(!log->add(c));
  QCOMPARE(log->size(), 1);
  // The refused add must not have overwritten the file of the first catch, which has the same
  // name.
  QCOMPARE(openLog()->find(c.id)->species, QStringLiteral("Bass"));
}

void CatchLogTest::invalidCatchIsNotSaved_data() {
  QTest::addColumn<Catch>("bad");
  const Catch c = catchtest::make(QStringLiteral("Bass"), QStringLiteral("2026-12-30T12:00:00Z"));
  Catch row = c;
  row.species = QStringLiteral("  ");
  QTest::newRow("blank species") << row;
  row.species = QStringLiteral("Bass\nTuna");
  QTest::newRow("species with a line break") << row;
  // Starting again from the good catch keeps the fault of one row out of the next.
  row = c;
  row.count = 0;
  QTest::newRow("no fish") << row;
  row = c;
  row.latitude = 91;
  QTest::newRow("latitude past the pole") << row;
  row = c;
  row.time = QDateTime();
  QTest::newRow("no time") << row;
  row = c;
  row.note = QString(catchlog::MAX_NOTE_CHARS + 1, u'n');
  QTest::newRow("note too long") << row;
  row = c;
  row.condition(ConditionId::MoonIllumination) = {QStringLiteral("140"), QStringLiteral("sun and moon")};
  QTest::newRow("illumination past 100") << row;
}

void CatchLogTest::invalidCatchIsNotSaved() {
  QFETCH(Catch, bad);
  auto log = openLog();
  QVERIFY(!log->add(bad));
  QCOMPARE(log->size(), 0);
  // Listing every file, not just .catch ones, also shows up a temporary file left by a refused
  // save.
  QCOMPARE(QDir(store->fullPath(FOLDER)).entryList(QDir::Files), QStringList());
}

void CatchLogTest::damagedFileInTheFolderIsPassedOver() {
  QString a;
  {
    auto log = openLog();
    QVERIFY(log->add(catchtest::make(QStringLiteral("Bass"), QStringLiteral("2026-12-30T12:00:00Z")), &a));
  }
  QVERIFY(store->saveFile(FOLDER + u"/broken.catch", QByteArray("<catch id=\"broken\" lat=")));
  // A whole catch under another catch's name would shadow it.
  Catch other = *openLog()->find(a);
  // The id no longer matches the file name "renamed", though the contents decode.
  other.id = QStringLiteral("other");
  QVERIFY(store->saveFile(FOLDER + u"/renamed.catch", catchfile::encode(other)));
  QCOMPARE(ids(openLog()->catches()), QStringList{a});
}

FISHCHART_TEST_MAIN(CatchLogTest)
#include "tst_catchlog.moc"
