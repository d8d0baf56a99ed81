/*
 * Taps and drags through the catch log's views on a chart screen (table, card, markers, undo
 * offer, import and export) and checks that what they show agrees with the log behind them. The
 * tests put catches straight into the session's log and then read the views, so a passing check
 * also shows that the views heard of the change. The id given out on adding ties a log entry to
 * its marker, its table row and the card. Deleting from the card leads to the undo offer, which
 * puts the catch back into the log, the table and the chart. Mobile mode has to be set before a
 * fixture is built.
 */
#include "CatchFixture.h"
#include "OverlayFixture.h"

#include "catchlog/CatchCard.h"
#include "catchlog/CatchLog.h"
#include "catchlog/CatchMarkers.h"
#include "catchlog/CatchTable.h"
#include "catchlog/CatchTransfer.h"
#include "catchlog/CatchUndo.h"
#include "catchlog/CatchVO.h"
#include "layers/RightMenu.h"

#include "platform/TextColumns.h"
#include "platform/TextField.h"

#include <QSignalSpy>

using catchlog::ConditionId;
using namespace overlaytest;
using platform::DisplayObject;

namespace {
// Called without an argument, getBounds() answers in the coordinates the driver taps in, so the
// result can go straight to driver.tap().
QPointF centre(const DisplayObject *o) { return o->getBounds().center(); }

// The accessors follow the chart's pointers anew on each call and don't check them, so the chart
// must have built its log and views before a test uses them.
struct CatchViewFixture : OverlayFixture {
  CatchLog &log() const { return *chart.session.catchLog; }
  CatchMarkers &markers() const { return *chart.catchMarkers; }
  CatchTable &table() const { return *chart.catchTable; }
  CatchCard &card() const { return *chart.catchCard; }

  // The default position is the one the tests compare against as chartPointOf(33.25, -118.1);
  // change them together.
  QString add(const QString &species, const QString &time, double lat = 33.25, double lon = -118.1) {
    QString id;
    // A refused catch ends the whole run. QVERIFY can't be used here, since it returns without a
    // value and this method must return a QString.
    if (!log().add(catchtest::make(species, time, lat, lon), &id))
      qFatal("CatchViewFixture::add::not logged");
    return id;
  }
  // The table's column of that index, one cell per row shown.
  QStringList column(int index) const {
    // If the table has no text columns the pointer is null and the loop ends at once. The caller
    // then gets an empty list and a failed comparison, not a crash.
    const platform::TextColumns *t = platform::TextColumns::of(table().rows());
    QStringList cells;
    for (int row = 0; t && row < t->rowCount(); ++row)
      cells << t->cell(row, index);
    return cells;
  }
  // A tap on the row of the table showing that index.
  void tapRow(int row) {
    // Unlike column(), this doesn't check for null or for the range: the table must be open and
    // the row shown. The cell's rectangle is in the list's own coordinates, hence mapToScene()
    // before the tap.
    const platform::TextColumns *t = platform::TextColumns::of(table().rows());
    driver.tap(table().rows()->mapToScene(t->cellRect(row, 1).center()));
  }
  // marker() gives null for an id without a marker, so the catch must be on the chart when this is
  // called.
  void tapMarker(const QString &id) { driver.tap(markers().marker(id)->icon()->getBounds().center()); }
  // The chart point a position lies at.
  QPointF chartPointOf(double lat, double lon) const {
    // The arguments come as latitude, longitude, but longitude gives x and latitude gives y.
    return {map()->coordinates().xAt(lon), map()->coordinates().yAt(lat)};
  }
};
} // namespace

class CatchViewTest : public QObject {
  Q_OBJECT
private slots:
  // QtTest runs this before each test function and each of its data rows, so the fixture a test
  // builds as a local already starts in mobile mode.
  void init() { Global::setRunMode(Global::MOBILE_MODE); }
  // Runs after a failed test too, so the mode doesn't leak. The test's local fixture is gone by
  // then.
  void cleanup() { Global::setRunMode(Global::PC_MODE); }

  void tableListsNewestFirstAndFiltersBySpecies();
  void aRowOpensItsCatchsCard();
  void aTapOnAMarkerOpensTheCardWithTheSavedValues();
  void deleteThenUndoRestoresMarkerAndRow();
  void theUndoOfferEndsOnTheClock();
  void markersFollowTheLog();
  void theLayerButtonHidesAndShowsTheMarkers();
  void markersRidePanAndZoom_data();
  void markersRidePanAndZoom();
  void exportWritesGpxAndCsvIntoTheFolder();
  void importAddsOnlyWhatTheLogLacks();
};

void CatchViewTest::tableListsNewestFirstAndFiltersBySpecies() {
  CatchViewFixture f;
  // The four are logged out of time order, so the order in the table can't come from the order of
  // adding. Two of them differ in case alone, for the filter steps below.
  f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-20T08:00:00Z"));
  f.add(QStringLiteral("Calico bass"), QStringLiteral("2026-12-22T09:30:00Z"));
  f.add(QStringLiteral("yellowtail"), QStringLiteral("2026-12-23T06:15:00Z"));
  f.add(QStringLiteral("Bonito"), QStringLiteral("2026-12-21T17:45:00Z"));
  f.table().open();
  QCOMPARE(f.column(1), (QStringList{"yellowtail", "Calico bass", "Bonito", "Yellowtail"}));
  QCOMPARE(f.column(2), (QStringList{"2", "2", "2", "2"}));
  QCOMPARE(f.column(3), (QStringList{"kept", "kept", "kept", "kept"}));
  QCOMPARE(f.column(4).value(0), QStringLiteral("68.4 F"));
  QCOMPARE(f.column(5).value(0), QStringLiteral("rising"));
  // The moon was not known: a dash, not a guess.
  QCOMPARE(f.column(6).value(0), QStringLiteral("-"));
  // The species button steps through the species in alphabetical order, then back to all.
  auto *species = f.table().btnSpecies()->child<platform::TextField>(QStringLiteral("txtSpecies"));
  // The steps below count from here: the first tap must lead from all species to the first one in
  // the alphabet.
  QCOMPARE(species->text(), CatchTable::ALL);
  // Three species come from four catches, so the fourth tap wraps round to all. The two spellings
  // of yellowtail share one step, which lists both rows.
  const QList<QPair<QString, QStringList>> steps{
      {"Bonito", {"Bonito"}},
      {"Calico bass", {"Calico bass"}},
      // Spelt as logged most recently; the filter ignores case.
      {"yellowtail", {"yellowtail", "Yellowtail"}},
      {CatchTable::ALL, {"yellowtail", "Calico bass", "Bonito", "Yellowtail"}},
  };
  // The label and the rows are compared after each tap, so a label that changes without its filter
  // fails too. The last step leaves the filter at all, which the check after the loop relies on.
  for (const auto &[label, rows] : steps) {
    f.driver.tap(centre(f.table().btnSpecies()));
    QCOMPARE(species->text(), label);
    QCOMPARE(f.column(1), rows);
  }
  // A catch logged while the table shows is in it at once, in its place.
  f.add(QStringLiteral("Halibut"), QStringLiteral("2026-12-22T12:00:00Z"));
  // Noon on the 22nd falls between 06:15 on the 23rd and 09:30 on the 22nd, so Halibut goes
  // second.
  QCOMPARE(f.column(1), (QStringList{"yellowtail", "Halibut", "Calico bass", "Bonito", "Yellowtail"}));
}

void CatchViewTest::aRowOpensItsCatchsCard() {
  CatchViewFixture f;
  const QString older = f.add(QStringLiteral("Bonito"), QStringLiteral("2026-12-20T08:00:00Z"));
  const QString newer = f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-22T08:00:00Z"));
  f.table().open();
  // shownIds() runs in the order of the rows, so row 1, tapped next, is the older catch. Row 0
  // would not tell a correct lookup from one that takes the first catch each time.
  QCOMPARE(f.table().shownIds(), (QStringList{newer, older}));
  f.tapRow(1);
  QVERIFY(f.card().visibleFlag());
  QCOMPARE(f.card().shownId(), older);
  QVERIFY2(f.card().txtTitle()->text().startsWith(u"Bonito"), qPrintable(f.card().txtTitle()->text()));
  // The card lies over the table.
  QVERIFY(f.screen->childIndex(&f.card()) > f.screen->childIndex(&f.table()));
}

void CatchViewTest::aTapOnAMarkerOpensTheCardWithTheSavedValues() {
  CatchViewFixture f;
  catchlog::Catch c =
      catchtest::make(QStringLiteral("White seabass"), QStringLiteral("2026-12-22T14:05:00Z"), 33.25, -118.1);
  c.count = 3;
  c.kept = false;
  c.note = QStringLiteral("kelp edge, slow troll");
  // These replace whatever make() filled in, so that the card must show this catch's own values
  // and sources.
  c.condition(ConditionId::BreakDistance) = {QStringLiteral("1.25"), QStringLiteral("breaks of SST 20261222")};
  c.condition(ConditionId::MoonPhase) = {QStringLiteral("Waxing Gibbous"), QStringLiteral("sun and moon 12/22")};
  QString id;
  QVERIFY(f.log().add(c, &id));
  // The spy records signals from its creation on, so it has to exist before Edit is tapped.
  QSignalSpy edits(&f.card(), &CatchCard::editRequested);
  f.tapMarker(id);
  QVERIFY(f.card().visibleFlag());
  QCOMPARE(f.card().txtTitle()->text(), QStringLiteral("White seabass x 3, released"));
  QCOMPARE(f.card().txtNote()->text(), QStringLiteral("kelp edge, slow troll"));
  // The position is shown in degrees, minutes and seconds: 33.25 is 33 degrees 15 minutes, and
  // 118.1 is 118 degrees 6 minutes (0.1 x 60), west because the longitude is negative.
  QVERIFY2(f.card().txtWhen()->text().contains(u"N33.15.00") && f.card().txtWhen()->text().contains(u"W118.06.00"),
           qPrintable(f.card().txtWhen()->text()));
  const platform::TextColumns *rows = platform::TextColumns::of(f.card().childByName(QStringLiteral("mcConditions")));
  QVERIFY(rows);
  // Unknown conditions have rows as well, so the count doesn't depend on the catch.
  QCOMPARE(rows->rowCount(), catchlog::CONDITION_COUNT);
  // Each condition with its value and source as saved; what was not known says so.
  const auto row = [rows](ConditionId id) {
    // The condition's number is used as its row, so the card must list the conditions in the order
    // of the enum.
    return QStringList{rows->cell(int(id), 0), rows->cell(int(id), 1), rows->cell(int(id), 2)};
  };
  // The card adds the unit to the saved text: the break distance was saved as 1.25 and shows as
  // 1.25 nm.
  QCOMPARE(row(ConditionId::Sst), (QStringList{"Sea temperature", "68.4 F", "SST 20261230"}));
  QCOMPARE(row(ConditionId::BreakDistance), (QStringList{"Nearest break", "1.25 nm", "breaks of SST 20261222"}));
  QCOMPARE(row(ConditionId::TideTrend), (QStringList{"Tide", "rising", "tide document"}));
  QCOMPARE(row(ConditionId::MoonPhase), (QStringList{"Moon phase", "Waxing Gibbous", "sun and moon 12/22"}));
  QCOMPARE(row(ConditionId::SunMinutes), (QStringList{"Minutes from it", "-35 min", "sun and moon"}));
  QCOMPARE(row(ConditionId::Chlorophyll), (QStringList{"Chlorophyll", "unknown", ""}));
  QCOMPARE(row(ConditionId::TideHeight), (QStringList{"Tide height", "unknown", ""}));
  // The chart does not pan under the finger that opened the card.
  QCOMPARE(f.map()->MainArea()->pos(), QPointF());
  // Edit hands the saved catch on and closes the card.
  f.driver.tap(centre(f.card().btnEdit()));
  QCOMPARE(edits.size(), 1);
  // The signal carries the whole catch, not its id; it must equal the log's entry in all that the
  // comparison covers.
  QCOMPARE(edits.at(0).at(0).value<catchlog::Catch>(), *f.log().find(id));
  QVERIFY(!f.card().visibleFlag());
}

void CatchViewTest::deleteThenUndoRestoresMarkerAndRow() {
  CatchViewFixture f;
  // This one lies at another position and must survive, which shows that the delete takes one
  // catch and not the lot.
  const QString kept = f.add(QStringLiteral("Bonito"), QStringLiteral("2026-12-20T08:00:00Z"), 33.5, -118.5);
  const QString gone = f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-22T08:00:00Z"));
  f.table().open();
  // The newest catch is in row 0, so this opens the card of the one to be deleted.
  f.tapRow(0);
  QCOMPARE(f.card().shownId(), gone);
  f.driver.tap(centre(f.card().btnDelete()));
  QVERIFY(!f.card().visibleFlag());
  QVERIFY(!f.log().contains(gone));
  QVERIFY(!f.markers().marker(gone));
  QVERIFY(f.markers().marker(kept));
  QCOMPARE(f.column(1), QStringList{"Bonito"});
  CatchUndo *undo = f.chart.catchUndo;
  QVERIFY(undo->visibleFlag());
  QCOMPARE(undo->txtMessage()->text(), QStringLiteral("Yellowtail deleted"));
  // Half the time of the offer has passed, so Undo is tapped while the offer still stands.
  f.driver.wait(CatchUndo::UNDO_MS / 2);
  f.driver.tap(centre(undo->btnUndo()));
  QVERIFY(!undo->visibleFlag());
  QVERIFY(f.log().contains(gone));
  // The marker is looked up again after the undo; none existed for this id in between, so a
  // pointer from before the delete must not be kept.
  CatchVO *back = f.markers().marker(gone);
  QVERIFY(back);
  QCOMPARE(back->pos(), f.chartPointOf(33.25, -118.1));
  QCOMPARE(f.column(1), (QStringList{"Yellowtail", "Bonito"}));
  // And it is on disk again: a new log of the folder reads it.
  CatchLog again(ManageFile::inst, f.log().folder());
  again.load();
  QVERIFY(again.contains(gone));
}

void CatchViewTest::theUndoOfferEndsOnTheClock() {
  CatchViewFixture f;
  const QString id = f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-22T08:00:00Z"));
  f.tapMarker(id);
  f.driver.tap(centre(f.card().btnDelete()));
  CatchUndo *undo = f.chart.catchUndo;
  // The two waits bracket the end of the offer: 32 ms before it the offer must still show, and 48
  // ms later, 16 ms past the end, it must be gone.
  f.driver.wait(CatchUndo::UNDO_MS - 32);
  QVERIFY(undo->visibleFlag());
  f.driver.wait(48);
  QVERIFY(!undo->visibleFlag());
  // The end of the offer makes the delete final; it doesn't bring the catch back.
  QVERIFY(!f.log().contains(id));
}

void CatchViewTest::markersFollowTheLog() {
  CatchViewFixture f;
  QVERIFY(f.markers().markers().isEmpty());
  const QString id = f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-22T08:00:00Z"));
  QCOMPARE(f.markers().markers().size(), 1);
  QCOMPARE(f.markers().marker(id)->pos(), f.chartPointOf(33.25, -118.1));
  // An edit that moves the catch moves its marker.
  catchlog::Catch moved = *f.log().find(id);
  // This changes a copy. The log and the marker learn of it through update(), which finds the
  // entry by the id the copy still has.
  moved.latitude = 33.75;
  moved.longitude = -118.75;
  QVERIFY(f.log().update(moved));
  // Still one marker: the edit must not leave the old one behind beside a new one.
  QCOMPARE(f.markers().markers().size(), 1);
  QCOMPARE(f.markers().marker(id)->pos(), f.chartPointOf(33.75, -118.75));
  QVERIFY(f.log().remove(id));
  QVERIFY(f.markers().markers().isEmpty());
  // undoRemove() takes no id; it brings back the catch just removed.
  QVERIFY(f.log().undoRemove());
  QCOMPARE(f.markers().markers().size(), 1);
  // The catches of the region are on the chart of a new screen too.
  QVERIFY(f.markers().area()->parentObject() == f.map()->MainContainerArea());
}

void CatchViewTest::theLayerButtonHidesAndShowsTheMarkers() {
  CatchViewFixture f;
  f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-22T08:00:00Z"));
  QVERIFY(f.markers().area()->isVisible());
  // The markers start out shown, so the first pass hides them and the second shows them again.
  for (bool shownAfter : {false, true}) {
    f.driver.tap(centre(f.chart.rightMenu->button(QStringLiteral("mcLayers"))));
    f.driver.wait(600);
    QVERIFY(f.driver.tapName(QStringLiteral("DisplayOptions/~My catches")));
    // Waits beyond the delay after which the options hide, so that the second pass opens them
    // afresh from the layer button.
    f.driver.wait(DisplayOptions::HIDE_DELAY_MS + 600);
    QCOMPARE(f.markers().area()->isVisible(), shownAfter);
    // The button's selected state must go along with the markers, or the options would show the
    // wrong choice.
    QCOMPARE(f.markers().button()->Selected(), shownAfter);
  }
  // Hidden markers take no tap: the chart beneath does.
  f.markers().setShown(false);
  // Hiding keeps the marker objects, so the list still has the marker whose place is tapped.
  const QPointF spot = centre(f.markers().markers().at(0)->icon());
  f.driver.tap(spot);
  QVERIFY(!f.card().visibleFlag());
}

void CatchViewTest::markersRidePanAndZoom_data() {
  QTest::addColumn<qreal>("scale");
  QTest::newRow("zoom 1") << 1.0;
  QTest::newRow("zoom 4") << 4.0;
}

void CatchViewTest::markersRidePanAndZoom() {
  QFETCH(qreal, scale);
  CatchViewFixture f;
  const QString id = f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-22T08:00:00Z"));
  if (scale != 1)
    f.zoomTo(scale);
  CatchVO *m = f.markers().marker(id);
  // The marker's scale undoes the chart's: at zoom 4 it is 0.25, and 4 x 0.25 leaves the icon at
  // its own size.
  QCOMPARE(m->scaleX(), 1 / scale);
  QCOMPARE(m->scaleY(), 1 / scale);
  // On screen the icon keeps its size, centred on the catch's point.
  QVERIFY2(qAbs(m->icon()->getBounds().width() - CatchVO::ICON_WIDTH) < 1e-6,
           qPrintable(QString::number(m->icon()->getBounds().width())));
  QCOMPARE(m->pos(), f.chartPointOf(33.25, -118.1));
  // Measured in the main area's coordinates, because the marker's pos() is a chart point and not a
  // place on screen.
  const QPointF iconCentre = m->icon()->getBounds(f.map()->MainArea()).center();
  QVERIFY2(QLineF(iconCentre, m->pos()).length() < 1e-6,
           qPrintable(QStringLiteral("%1 %2").arg(iconCentre.x()).arg(iconCentre.y())));
  // Drawn into the chart's tiles with the hot bites, not as a picture of its own.
  QCOMPARE(f.markers().area()->drawnBy(), f.map()->MainArea());
  // Taken relative to the main area, so a pan that moves the chart and the markers together leaves
  // it unchanged.
  const QPointF before = m->getBounds(f.map()->MainArea()).center();
  const QPointF c = f.freeSpot();
  f.driver.touch(0, QStringLiteral("begin"), c);
  f.driver.touch(0, QStringLiteral("move"), c + QPointF(30, 20));
  f.driver.touch(0, QStringLiteral("end"), c + QPointF(30, 20));
  // At zoom 1 the chart isn't required to move; the checks below must hold whether it did or not.
  if (scale > 1)
    QVERIFY(f.map()->MainArea()->pos() != QPointF());
  // The markers' area is not inside the main area but moves beside it, so equal positions are what
  // keep the markers on their spots.
  QCOMPARE(f.markers().area()->pos(), f.map()->MainArea()->pos());
  QCOMPARE(f.markers().area()->pos(), f.map()->HoteByteArea()->pos());
  QCOMPARE(m->getBounds(f.map()->MainArea()).center(), before);
  // Where the marker is now on screen, a tap opens its card.
  f.tapMarker(id);
  QCOMPARE(f.card().shownId(), id);
}

void CatchViewTest::exportWritesGpxAndCsvIntoTheFolder() {
  CatchViewFixture f;
  f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-22T08:00:00Z"));
  f.add(QStringLiteral("Bonito"), QStringLiteral("2026-12-21T08:00:00Z"));
  f.table().open();
  f.driver.tap(centre(f.table().btnExport()));
  const QString folder = ManageFile::inst->fullPath(QStringLiteral("exports"));
  // Sorted by name, the .csv comes before the .gpx, which the checks by index below rely on.
  const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
  QCOMPARE(files.size(), 2);
  QVERIFY2(files.at(0).startsWith(u"catches-") && files.at(0).endsWith(u".csv"), qPrintable(files.join(u' ')));
  QVERIFY(files.at(1).endsWith(u".gpx"));
  QVERIFY2(f.table().txtStatus()->text().startsWith(u"2 catches saved in "), qPrintable(f.table().txtStatus()->text()));
  // What was written reads back as the log.
  for (const QString &name : files) {
    // Each file goes into a log object of its own that hasn't loaded its folder, so the second
    // file counts two new catches just like the first.
    CatchLog other(ManageFile::inst, QStringLiteral("other/catches"));
    QString error;
    QCOMPARE(catchtransfer::importFile(other, QDir(folder).filePath(name), &error), 2);
    QCOMPARE(other.catches().value(0).species, QStringLiteral("Yellowtail"));
  }
}

// What lies in the folder: the app's own exports (nothing new), a catch
// deleted since (back again, once), a file the reader refuses (named, and
// nothing of it added).
void CatchViewTest::importAddsOnlyWhatTheLogLacks() {
  CatchViewFixture f;
  f.table().open();
  f.driver.tap(centre(f.table().btnImport()));
  const QString folder = ManageFile::inst->fullPath(QStringLiteral("exports"));
  // Nothing has been exported yet, so the import has to say that it found no file.
  QCOMPARE(f.table().txtStatus()->text(), u"No GPX or CSV file in " + QDir::toNativeSeparators(folder));
  f.add(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-22T08:00:00Z"));
  const QString gone = f.add(QStringLiteral("Bonito"), QStringLiteral("2026-12-21T08:00:00Z"));
  QCOMPARE(f.table().exportAll().size(), 2);
  f.driver.tap(centre(f.table().btnImport()));
  QCOMPARE(f.table().txtStatus()->text(), u"No new catches in " + QDir::toNativeSeparators(folder));
  // The catch leaves the log but stays in both exported files, which is why the next import must
  // add it once and not twice.
  QVERIFY(f.log().remove(gone));
  QFile bad(QDir(folder).filePath(QStringLiteral("broken.gpx")));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  // The waypoint is there so that a reader which passes over the DOCTYPE would add a Shark and
  // fail the count below.
  bad.write("<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"b\">]><gpx version=\"1.1\"><wpt lat=\"33\" "
            "lon=\"-118\"><name>Shark</name></wpt></gpx>");
  bad.close();
  f.driver.tap(centre(f.table().btnImport()));
  const QString status = f.table().txtStatus()->text();
  // One bad file doesn't stop the others: the status tells both what was added and which file was
  // not read.
  QVERIFY2(status.startsWith(u"1 catch added from ") && status.contains(u"not read: broken.gpx ("), qPrintable(status));
  QVERIFY(f.log().contains(gone));
  // Yellowtail and the restored Bonito; a second Bonito or the Shark would make it three.
  QCOMPARE(f.log().size(), 2);
  QVERIFY(f.markers().marker(gone));
  QCOMPARE(f.column(1), (QStringList{"Yellowtail", "Bonito"}));
  // Importing the same folder again must change nothing, even with the refused file still in it.
  f.driver.tap(centre(f.table().btnImport()));
  QCOMPARE(f.log().size(), 2);
}

// The test class is declared in a .cpp, so the .moc included after this line is needed for its
// Q_OBJECT code to be built.
FISHCHART_TEST_MAIN(CatchViewTest)
#include "tst_catchview.moc"
