#include "BreakImages.h"
#include "CatchFixture.h"
#include "LayersFixture.h"

#include "GpsTestSupport.h"

#include "catchlog/CatchCard.h"
#include "catchlog/CatchForm.h"
#include "catchlog/CatchLog.h"
#include "catchlog/CatchSpot.h"
#include "catchlog/SpotConditions.h"
#include "chart/ChartGesture.h"
#include "gps/GPSLocation.h"

#include "platform/Clock.h"
#include "platform/TextField.h"

#include <QSignalSpy>
#include <QTest>

using catchlog::ConditionId;
using platform::DisplayObject;
using namespace layerstest;

namespace {
// How a gesture on the chart goes before and while it is held.
enum class Gesture { Hold, HoldWithTremor, DragThenHold, PinchThenHold, LiftEarly, MouseHold, MouseDrag };

constexpr int PAST_LONG_PRESS = ChartGesture::LONG_PRESS_MS + 100;

// A chart with one SST picture, so the sea temperature at a spot is known.
struct FormFixture : LayersFixture {
  FormFixture() {
    const QString url = serve(QStringLiteral("/sst.png"), breakstest::sstPng(100));
    configureLayers(layer(QStringLiteral("2"), QStringLiteral("sstlayer"), url,
                          QStringLiteral("type=\"radio\" selected=\"true\" min=\"60\" max=\"70\"")) +
                    charttest::LATLONG_ONLY);
    driver.settle();
  }
  CatchForm *form() const { return chart.catchForm; }
  CatchLog *log() const { return chart.session.catchLog; }
  platform::TextField *field(const char *name) const { return form()->field(QString::fromLatin1(name)); }
  bool tap(const char *path) { return driver.tapName(u"CatchForm/" + QString::fromLatin1(path)); }
  // Where a point of the chart proper lies on the screen.
  QPointF onScreen(QPointF chartPoint) const { return map()->MainArea()->mapToScene(chartPoint); }
  void longPress(QPointF at) {
    driver.touch(0, QStringLiteral("begin"), at);
    driver.wait(PAST_LONG_PRESS);
    driver.touch(0, QStringLiteral("end"), at);
  }
  // The conditions the form is to have saved: the same sources asked at
  // the same spot and time.
  catchlog::Catch expected(const catchlog::Catch &saved) {
    catchlog::Catch e;
    e.latitude = saved.latitude;
    e.longitude = saved.longitude;
    const Coordinates coordinates = map()->coordinates();
    SpotConditions({chart.session.legend, chart.breaks, [coordinates] { return coordinates; }, {}, {}, {}})
        .fill(e, form()->regionTime(saved.time));
    return e;
  }
};
} // namespace

class CatchFormTest : public QObject {
  Q_OBJECT
private slots:
  void init() {
    testing::initTestEnvironment();
    Global::setRunMode(Global::MOBILE_MODE);
  }
  void cleanup() {
    Global::setRunMode(Global::PC_MODE);
    platform::AppSettings::setPositionSource(QString());
  }
  void onlyAPressHeldStillLogs_data();
  void onlyAPressHeldStillLogs();
  void saveWritesTheFieldsWithTheConditions();
  void saveRefusesWhatItCannotKeep_data();
  void saveRefusesWhatItCannotKeep();
  void speciesComeAPageAtATime();
  void theMenuEntryClosesThePanels();
  void theBoatIsTheSpotWhileItsFixIsCurrent();
  void thePinDraggedIsTheSpot();
  void editReplacesTheLoggedCatch();
};

void CatchFormTest::onlyAPressHeldStillLogs_data() {
  QTest::addColumn<Gesture>("gesture");
  QTest::addColumn<bool>("logs");
  QTest::newRow("held still") << Gesture::Hold << true;
  QTest::newRow("held with a tremor inside the tap tolerance") << Gesture::HoldWithTremor << true;
  QTest::newRow("dragged past the tolerance, then held") << Gesture::DragThenHold << false;
  QTest::newRow("pinched, then held") << Gesture::PinchThenHold << false;
  QTest::newRow("lifted before the time") << Gesture::LiftEarly << false;
  QTest::newRow("the mouse held still") << Gesture::MouseHold << true;
  QTest::newRow("the mouse dragged, then held") << Gesture::MouseDrag << false;
}

void CatchFormTest::onlyAPressHeldStillLogs() {
  QFETCH(Gesture, gesture);
  QFETCH(bool, logs);
  const bool mouse = gesture == Gesture::MouseHold || gesture == Gesture::MouseDrag;
  if (mouse)
    Global::setRunMode(Global::PC_MODE);
  FormFixture f;
  const QPointF p = f.centre() + QPointF(-40, 20);
  const QPointF pressed = f.onChart(p);
  const QPointF chartAt = f.map()->MainArea()->pos();
  auto touch = [&f](int id, const char *phase, QPointF at) { f.driver.touch(id, QString::fromLatin1(phase), at); };
  switch (gesture) {
  case Gesture::Hold: touch(0, "begin", p); break;
  case Gesture::HoldWithTremor:
    touch(0, "begin", p);
    f.driver.wait(200);
    touch(0, "move", p + QPointF(5, -4));
    break;
  case Gesture::DragThenHold:
    touch(0, "begin", p);
    touch(0, "move", p + QPointF(30, 0));
    touch(0, "move", p);
    break;
  case Gesture::PinchThenHold:
    touch(0, "begin", p);
    touch(1, "begin", p + QPointF(60, 0));
    break;
  case Gesture::LiftEarly:
    touch(0, "begin", p);
    f.driver.wait(ChartGesture::LONG_PRESS_MS - 100);
    touch(0, "end", p);
    break;
  case Gesture::MouseHold: f.driver.mouse(QStringLiteral("down"), p); break;
  case Gesture::MouseDrag:
    f.driver.mouse(QStringLiteral("down"), p);
    f.driver.wait(100);
    f.driver.mouse(QStringLiteral("move"), p + QPointF(40, 0));
    break;
  }
  f.driver.wait(PAST_LONG_PRESS);
  QCOMPARE(f.form()->isOpen(), logs);
  if (mouse) {
    f.driver.mouse(QStringLiteral("up"), p);
  } else {
    touch(0, "end", p);
    if (gesture == Gesture::PinchThenHold)
      touch(1, "end", p + QPointF(60, 0));
  }
  f.driver.wait(100);
  QCOMPARE(f.form()->isOpen(), logs);
  QCOMPARE(f.log()->size(), 0);
  if (!logs)
    return;
  // At the point pressed, which the pin marks; the gesture is over.
  QCOMPARE(f.form()->spot(), pressed);
  QCOMPARE(f.field("txtPositionSource")->text(), CatchForm::AT_PRESS);
  QVERIFY(f.form()->pin()->pin()->isVisible());
  QCOMPARE(f.nav()->touchCount(), 0);
  QCOMPARE(f.map()->MainArea()->pos(), chartAt);
  const Coordinates c = f.map()->coordinates();
  QCOMPARE(f.form()->draft().latitude, c.latitude(pressed.y()));
  QCOMPARE(f.form()->draft().longitude, c.longitude(pressed.x()));
}

void CatchFormTest::saveWritesTheFieldsWithTheConditions() {
  FormFixture f;
  QSignalSpy saved(f.form(), &CatchForm::saved);
  f.longPress(f.centre() + QPointF(30, -25));
  QVERIFY(f.form()->isOpen());
  QCOMPARE(f.field("txtTitle")->text(), CatchForm::TITLE_NEW);
  // Now on the wall clock, written on the region's clock.
  const QDateTime now = platform::Clock::instance().wallTime().toUTC();
  QCOMPARE(f.field("txtTime")->text(), f.form()->regionTime(now).toString(CatchForm::TIME_FORMAT));
  QCOMPARE(f.field("txtCount")->text(), QStringLiteral("1"));
  QVERIFY(f.driver.type(f.field("txtSpecies"), QStringLiteral("Calico Bass")));
  QVERIFY(f.tap("btnPlus"));
  QVERIFY(f.tap("btnPlus"));
  QVERIFY(f.tap("btnKept"));
  QVERIFY(f.driver.type(f.field("txtNote"), QStringLiteral("kelp edge, swimbait")));
  QVERIFY(f.driver.type(f.field("txtTime"), QStringLiteral("2026-12-23 07:30")));
  QVERIFY(f.tap("btnSave"));

  QCOMPARE(saved.size(), 1);
  QVERIFY(!f.form()->isOpen());
  QVERIFY(!f.form()->pin()->pin()->isVisible());
  QCOMPARE(f.log()->size(), 1);
  const catchlog::Catch c = f.log()->catches().front();
  QCOMPARE(saved.front().front().toString(), c.id);
  QCOMPARE(c.species, QStringLiteral("Calico Bass"));
  QCOMPARE(c.count, 3);
  QVERIFY(c.kept);
  QCOMPARE(c.note, QStringLiteral("kelp edge, swimbait"));
  const QDateTime written = QDateTime::fromString(QStringLiteral("2026-12-23 07:30"), CatchForm::TIME_FORMAT);
  QCOMPARE(
      c.time,
      QDateTime(written.date(), written.time(), Qt::OffsetFromUTC, f.form()->regionTime(now).offsetFromUtc()).toUTC());
  const Coordinates coordinates = f.map()->coordinates();
  QCOMPARE(c.latitude, coordinates.latitude(f.form()->spot().y()));
  QCOMPARE(c.longitude, coordinates.longitude(f.form()->spot().x()));

  // The conditions are those of the spot, each from where it came; the sea
  // temperature is known there, as the readout shows it.
  const catchlog::Catch e = f.expected(c);
  QVERIFY(c.condition(ConditionId::Sst).known());
  for (const catchlog::ConditionKind &kind : catchlog::conditionKinds())
    QCOMPARE(c.condition(kind.id), e.condition(kind.id));
  f.chart.session.legend->findTemprature(f.form()->spot().x(), f.form()->spot().y());
  QCOMPARE(c.condition(ConditionId::Sst).value + u" F", f.chart.pointer->TemperatureValue());

  // On disk as shown (the file keeps the position to a centimetre or so).
  CatchLog again(ManageFile::inst, f.log()->folder());
  again.load();
  QCOMPARE(again.size(), 1);
  catchlog::Catch read = again.catches().front();
  QVERIFY(qAbs(read.latitude - c.latitude) < 1e-6 && qAbs(read.longitude - c.longitude) < 1e-6);
  read.latitude = c.latitude;
  read.longitude = c.longitude;
  QCOMPARE(read, c);
}

void CatchFormTest::saveRefusesWhatItCannotKeep_data() {
  QTest::addColumn<QString>("species");
  QTest::addColumn<QString>("time");
  QTest::addColumn<QString>("error");
  QTest::addColumn<bool>("byBackKey"); // or Cancel
  QTest::newRow("no species") << QStringLiteral("  ") << QString() << CatchForm::NO_SPECIES << false;
  QTest::newRow("a time not in the form")
      << QStringLiteral("Bonito") << QStringLiteral("23/12/2026 7:30") << CatchForm::BAD_TIME << false;
  QTest::newRow("no such day") << QStringLiteral("Bonito") << QStringLiteral("2026-02-30 07:30") << CatchForm::BAD_TIME
                               << true;
}

void CatchFormTest::saveRefusesWhatItCannotKeep() {
  QFETCH(QString, species);
  QFETCH(QString, time);
  QFETCH(QString, error);
  QFETCH(bool, byBackKey);
  FormFixture f;
  f.log()->add(catchtest::make(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-20T10:00:00Z")));
  const QList<catchlog::Catch> before = f.log()->catches();
  f.longPress(f.centre());
  QVERIFY(f.driver.type(f.field("txtSpecies"), species));
  if (!time.isEmpty())
    QVERIFY(f.driver.type(f.field("txtTime"), time));
  QVERIFY(f.tap("btnSave"));
  QVERIFY(f.form()->isOpen());
  QCOMPARE(f.field("txtError")->text(), error);
  QCOMPARE(f.log()->catches(), before);
  // Cancel (or the device's Back key) loses nothing saved before, and keeps nothing of the form.
  if (byBackKey)
    f.driver.key(Qt::Key_Back);
  else
    QVERIFY(f.tap("btnCancel"));
  QVERIFY(!f.form()->isOpen());
  QVERIFY(!f.form()->isVisible());
  QCOMPARE(f.log()->catches(), before);
  // The form opens clean again.
  f.longPress(f.centre());
  QCOMPARE(f.field("txtError")->text(), QString());
  QCOMPARE(f.field("txtSpecies")->text(), QString());
}

void CatchFormTest::speciesComeAPageAtATime() {
  FormFixture f;
  QStringList all;
  for (int i = 0; i < 14; ++i) {
    all << QStringLiteral("Species number %1").arg(i, 2, 10, QLatin1Char('0'));
    QVERIFY(f.log()->add(catchtest::make(all.last(), QStringLiteral("2026-12-20T10:00:00Z"))));
  }
  f.longPress(f.centre());
  // Every page shows some, each species on one page only, and the last turns back to the first.
  QStringList seen;
  const QStringList first = f.form()->offeredSpecies();
  QVERIFY(!first.isEmpty() && first.size() < all.size());
  for (int page = 0; page < all.size(); ++page) {
    const QStringList shown = f.form()->offeredSpecies();
    QVERIFY(!shown.isEmpty());
    if (page > 0 && shown == first)
      break;
    for (const QString &s : shown)
      QVERIFY2(!seen.contains(s), qPrintable(s));
    seen += shown;
    QVERIFY(f.driver.tapName(u"CatchForm/~" + CatchForm::MORE));
  }
  QCOMPARE(f.form()->offeredSpecies(), first);
  seen.sort();
  QCOMPARE(seen, all);
  QVERIFY(f.driver.tapName(u"CatchForm/~" + first.last()));
  QCOMPARE(f.field("txtSpecies")->text(), first.last());
}

void CatchFormTest::theMenuEntryClosesThePanels() {
  FormFixture f;
  RightMenu *menu = f.chart.rightMenu;
  QVERIFY(f.driver.tapName(QStringLiteral("RightMenu/mcReports")));
  f.driver.wait(RightMenu::SLIDE_MS + 100);
  QVERIFY(menu->reportPanel()->isVisible());
  QVERIFY(f.driver.tapName(QStringLiteral("RightMenu/mcLogCatch")));
  QVERIFY(f.form()->isOpen());
  QVERIFY(!menu->reportPanel()->isVisible());
  QCOMPARE(menu->selected(), QString());
  QCOMPARE(menu->button(QStringLiteral("mcReports"))->currentFrame(), 1);
  QCOMPARE(menu->button(RightMenu::LOG_CATCH)->currentFrame(), 1);
  // The form lies over the menu: a tap there reaches the form, not the menu.
  const QPointF onButton = menu->button(RightMenu::LOG_CATCH)->getBounds().center();
  QVERIFY(f.form()->isAncestorOf(f.root()->hitTarget(onButton)));
}

void CatchFormTest::theBoatIsTheSpotWhileItsFixIsCurrent() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("one.nmea"));
  QVERIFY(gpstest::writeFile(path, gpstest::rmc("120000", "3315.000", "11806.000")));
  platform::AppSettings::setPositionSource(QStringLiteral("nmea-file:") + path);
  FormFixture f;
  QVERIFY(f.chart.gps->currentFix());
  const QPointF elsewhere = f.centre() + QPointF(60, 40);
  f.longPress(elsewhere);
  QVERIFY(f.form()->isOpen());
  QCOMPARE(f.field("txtPositionSource")->text(), CatchForm::AT_BOAT);
  QVERIFY(qAbs(f.form()->draft().latitude - 33.25) < 1e-9);
  QVERIFY(qAbs(f.form()->draft().longitude - -118.1) < 1e-9);
  // The pin stands on the boat.
  const QPointF boat =
      f.map()->coordinates().xAt(-118.1) * QPointF(1, 0) + f.map()->coordinates().yAt(33.25) * QPointF(0, 1);
  QVERIFY(QLineF(f.form()->pin()->point(), boat).length() < 1e-6);
  QVERIFY(f.tap("btnCancel"));

  // A stale fix is no position: the point pressed, or from the menu the chart's centre.
  f.driver.wait(GPSLocation::STALE_MS);
  QVERIFY(f.chart.gps->isStale());
  QVERIFY(!f.chart.gps->currentFix());
  const QPointF pressed = f.onChart(elsewhere);
  f.longPress(elsewhere);
  QCOMPARE(f.field("txtPositionSource")->text(), CatchForm::AT_PRESS);
  QCOMPARE(f.form()->spot(), pressed);
  QVERIFY(f.tap("btnCancel"));
  QVERIFY(f.driver.tapName(QStringLiteral("RightMenu/mcLogCatch")));
  QVERIFY(f.form()->isOpen());
  QCOMPARE(f.field("txtPositionSource")->text(), CatchForm::AT_CENTRE);
  QVERIFY(QLineF(f.onScreen(f.form()->spot()), f.map()->screenRoot()->mapToScene(MapArea::windowCentre())).length() <
          1e-6);
}

void CatchFormTest::thePinDraggedIsTheSpot() {
  FormFixture f;
  f.longPress(f.centre());
  const QPointF from = f.form()->spot();
  const QPointF chartAt = f.map()->MainArea()->pos();
  QVERIFY(f.tap("btnMove"));
  QVERIFY(!f.form()->isOpen());
  QVERIFY(f.form()->pin()->pin()->isVisible());
  // The pin's head, above its point.
  const QPointF grab = f.onScreen(from) + QPointF(0, -20);
  const QPointF by(70, 35);
  f.driver.touch(0, QStringLiteral("begin"), grab);
  f.driver.touch(0, QStringLiteral("move"), grab + by / 2);
  f.driver.touch(0, QStringLiteral("move"), grab + by);
  QVERIFY(!f.form()->isOpen());
  f.driver.touch(0, QStringLiteral("end"), grab + by);
  QVERIFY(f.form()->isOpen());
  QCOMPARE(f.field("txtPositionSource")->text(), CatchForm::MOVED);
  // The chart stayed; the spot moved with the finger.
  QCOMPARE(f.map()->MainArea()->pos(), chartAt);
  const qreal scale = f.map()->MainContainerArea()->scaleX();
  QVERIFY(QLineF(f.form()->spot(), from + by / scale).length() < 1e-6);
  // Back from the pin is back to the form, the spot as it was.
  QVERIFY(f.tap("btnMove"));
  f.driver.key(Qt::Key_Back);
  QVERIFY(f.form()->isOpen());
  QVERIFY(!f.form()->pin()->movable());
  // Dragged past the window's edge, the pin stays at the edge, in sight.
  QVERIFY(f.tap("btnMove"));
  const QPointF grab2 = f.onScreen(f.form()->spot()) + QPointF(0, -20);
  f.driver.touch(0, QStringLiteral("begin"), grab2);
  f.driver.touch(0, QStringLiteral("move"), grab2 + QPointF(1000, 0));
  f.driver.touch(0, QStringLiteral("end"), grab2 + QPointF(1000, 0));
  QVERIFY(f.form()->isOpen());
  DisplayObject *container = f.map()->MainContainerArea();
  const QRectF window = container->mapToScene(container->maskPath().boundingRect()).boundingRect();
  QVERIFY(qAbs(f.onScreen(f.form()->spot()).x() - window.right()) < 1e-6);
  QVERIFY(f.driver.type(f.field("txtSpecies"), QStringLiteral("Dorado")));
  QVERIFY(f.tap("btnSave"));
  QCOMPARE(f.log()->size(), 1);
  QCOMPARE(f.log()->catches().front().latitude, f.map()->coordinates().latitude(f.form()->spot().y()));
}

void CatchFormTest::editReplacesTheLoggedCatch() {
  FormFixture f;
  catchlog::Catch logged =
      catchtest::make(QStringLiteral("Yellowtail"), QStringLiteral("2026-12-23T15:30:00Z"), 33.1, -118.2);
  QString id;
  QVERIFY(f.log()->add(logged, &id));
  logged = *f.log()->find(id);
  QSignalSpy saved(f.form(), &CatchForm::saved);
  // From the catch's card, as the user edits it.
  QVERIFY(f.chart.catchCard->open(id));
  QVERIFY(f.driver.tapName(QStringLiteral("CatchCard/btnEdit")));
  QVERIFY(!f.chart.catchCard->isVisible());
  QVERIFY(f.form()->isOpen());
  QCOMPARE(f.field("txtTitle")->text(), CatchForm::TITLE_EDIT);
  QCOMPARE(f.field("txtSpecies")->text(), QStringLiteral("Yellowtail"));
  QCOMPARE(f.field("txtCount")->text(), QStringLiteral("2"));
  QCOMPARE(f.field("txtNote")->text(), logged.note);
  QCOMPARE(f.field("txtTime")->text(), f.form()->regionTime(logged.time).toString(CatchForm::TIME_FORMAT));
  QCOMPARE(f.form()->findByName(QStringLiteral("btnKept"))->currentFrame(), 2);
  QVERIFY(f.tap("btnMinus"));
  QVERIFY(f.tap("btnReleased"));
  QVERIFY(f.driver.type(f.field("txtNote"), QStringLiteral("let it go")));
  QVERIFY(f.tap("btnSave"));
  QCOMPARE(saved.size(), 1);
  QCOMPARE(saved.front().front().toString(), id);
  QCOMPARE(f.log()->size(), 1);
  catchlog::Catch c = *f.log()->find(id);
  QCOMPARE(c.count, 1);
  QVERIFY(!c.kept);
  QCOMPARE(c.note, QStringLiteral("let it go"));
  // Same spot and time: the conditions it was saved with, the position exact.
  QCOMPARE(c.conditions, logged.conditions);
  QCOMPARE(c.latitude, logged.latitude);
  QCOMPARE(c.longitude, logged.longitude);
  QCOMPARE(c.time, logged.time);

  // Another time: the conditions are read again for it.
  f.form()->edit(c);
  QVERIFY(f.driver.type(f.field("txtTime"), QStringLiteral("2026-12-23 06:10")));
  QVERIFY(f.tap("btnSave"));
  QCOMPARE(f.log()->size(), 1);
  c = *f.log()->find(id);
  QVERIFY(c.time != logged.time);
  const catchlog::Catch e = f.expected(c);
  for (const catchlog::ConditionKind &kind : catchlog::conditionKinds())
    QCOMPARE(c.condition(kind.id), e.condition(kind.id));
  QVERIFY(c.condition(ConditionId::Sst) != logged.condition(ConditionId::Sst));
}

FISHCHART_TEST_MAIN(CatchFormTest)
#include "tst_catchform.moc"
