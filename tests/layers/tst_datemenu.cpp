/*
 * Drives the chart screen's date menu with taps and stepped time: dates are bound into lists, a
 * picked date changes the layer's picture, and a copy pass saves dated pictures for offline use.
 * Each test builds its own LayersFixture, binds XML made by date() and then waits through the
 * driver for slides, selection delays and downloads. Picking and copying meet in the store, where
 * a file's name is built from region, family and date id, so a picture saved online can be read
 * back offline. Global::OfflineMode is shared by the whole process; the fixture's destructor turns
 * it off again.
 */
#include "LayersFixture.h"

#include "shell/Events.h"

#include "platform/Clock.h"
#include "platform/TextField.h"

#include <QFile>
#include <QTemporaryDir>

using namespace layerstest;
using platform::DisplayObject;

class DateMenuTest : public QObject {
  Q_OBJECT
private slots:
  void binding_data();
  void binding();
  void twoTapsWithin100ms();
  void pickLoadsStoresAndReadsOffline();
  void probeWithoutConnectionGoesOffline();
  void pickDuringSlide();
  void holdToScroll_data();
  void holdToScroll();
  void copyPassOrderAndNames();
  void leavingStopsTheCopyPass();
  void copyPassFetchesOnlyWebAddresses();
  void copyPassStoresOnlyPictures_data();
  void copyPassStoresOnlyPictures();
};

namespace {
// Reads how the rows look, which is not the same as the list's selected(): with several defaults
// more than one row is drawn selected while the list holds a single selection.
QList<bool> drawn(const DateList *list) {
  QList<bool> out;
  for (const DateVO *row : list->rows())
    out.append(row->drawnSelected());
  return out;
}

// The layer that picked SST dates load into, under the name the tests look it up by. Its scale of
// 50 to 90 differs from the dates' own, which shows where a legend value came from.
QString sstLayer(const QString &path) {
  return layer(QStringLiteral("2"), QStringLiteral("sstlayer"), path,
               QStringLiteral("type=\"radio\" selected=\"true\" min=\"50\" max=\"90\""));
}

// One pixel is enough because each test picture has a single colour. Without a bitmap the result
// is 0, which equals no qRgb() value since those are opaque, so polling loops read it as "not
// there yet".
QRgb shownColour(const MapAreaVO *record) {
  const platform::Bitmap *b = charttest::imageOf(record);
  return b ? b->image().pixel(0, 0) : 0;
}

// Waits a little longer than the slide lasts, because a panel still on its way is busy and treats
// a pick differently (see pickDuringSlide).
void openMenu(LayersFixture &f) {
  f.chart.dateMenu->show();
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  QVERIFY(f.chart.dateMenu->shown());
}
} // namespace

void DateMenuTest::binding_data() {
  QTest::addColumn<QString>("section");
  QTest::addColumn<int>("rows"); // -1: no list
  QTest::addColumn<QList<bool>>("drawnSelected");
  QTest::addColumn<int>("selected");
  QTest::addColumn<QList<bool>>("afterTapOnSecond");
  const QString p = QStringLiteral("http://127.0.0.1:1/x.png");
  QTest::newRow("no date") << QString() << -1 << QList<bool>() << -1 << QList<bool>();
  QTest::newRow("one date with no text") << date(QStringLiteral("1"), QString(), p) << -1 << QList<bool>() << -1
                                         << QList<bool>();
  // A single date without text gives no list at all, while two such dates give a list of two rows.
  QTest::newRow("two dates with no text") << date(QStringLiteral("1"), QString(), p) + date(QStringLiteral("2"), {}, p)
                                          << 2 << QList<bool>{false, false} << -1 << QList<bool>{false, true};
  // Rows 0 and 2 are both drawn selected, but the list's selection is row 2. A tap on row 1 clears
  // only that selection, so row 0 keeps its look and the result is true, true, false.
  QTest::newRow("several defaults: the last counts")
      << date(QStringLiteral("1"), QStringLiteral("Mon"), p, true) +
             date(QStringLiteral("2"), QStringLiteral("Tue"), p) +
             date(QStringLiteral("3"), QStringLiteral("Wed"), p, true)
      << 3 << QList<bool>{true, false, true} << 2 << QList<bool>{true, true, false};
  QTest::newRow("no default") << date(QStringLiteral("1"), QStringLiteral("Mon"), p) +
                                     date(QStringLiteral("2"), QStringLiteral("Tue"), p)
                              << 2 << QList<bool>{false, false} << -1 << QList<bool>{false, true};
}

void DateMenuTest::binding() {
  QFETCH(QString, section);
  QFETCH(int, rows);
  QFETCH(QList<bool>, drawnSelected);
  QFETCH(int, selected);
  QFETCH(QList<bool>, afterTapOnSecond);
  LayersFixture f;
  f.bindDates(section);
  DateList *list = f.chart.dateMenu->list(QStringLiteral("SST"));
  // With no dates a family has no list, so the lookup gives null. The CHL section is left out here
  // and must give null in every run.
  QCOMPARE(list != nullptr, rows >= 0);
  QVERIFY(!f.chart.dateMenu->list(QStringLiteral("CHL")));
  if (!list)
    return;
  // Each data row that gets this far has at least two dates, which the at(1) calls below rely on.
  QCOMPARE(list->rows().size(), rows);
  QCOMPARE(drawn(list), drawnSelected);
  QCOMPARE(list->selected() ? int(list->rows().indexOf(list->selected())) : -1, selected);
  // Rows every 48 from the top, in document order, in the panel's list place.
  QCOMPARE(list->rows().at(1)->y(), 48.0);
  QCOMPARE(list->parentObject()->name(), QStringLiteral("mcList"));
  openMenu(f);
  f.driver.tap(LayersFixture::centreOf(list->rows().at(1)));
  // Checked with no wait after the tap: the look changes at once, ahead of the delayed selection
  // event.
  QCOMPARE(drawn(list), afterTapOnSecond);
}

// Both events carry the row tapped last.
void DateMenuTest::twoTapsWithin100ms() {
  LayersFixture f;
  const QString p = QStringLiteral("http://127.0.0.1:1/x.png");
  f.bindDates(date(QStringLiteral("1"), QStringLiteral("Mon"), p) +
              date(QStringLiteral("2"), QStringLiteral("Tue"), p));
  DateList *list = f.chart.dateMenu->list(QStringLiteral("SST"));
  QList<QObject *> carried;
  QObject receiver;
  Events::listen(list, UIEvent::DATE_SELECTED, &receiver,
                 [&](const UIEvent &e) { carried.append(e.data().value<QObject *>()); });
  openMenu(f);
  const QList<DateVO *> rows = list->rows();
  const QPointF first = LayersFixture::centreOf(rows.at(0)), second = LayersFixture::centreOf(rows.at(1));
  f.driver.tap(first);
  f.driver.wait(50);
  f.driver.tap(second);
  f.driver.wait(40);
  // About 90 ms after the first tap and 40 ms after the second, neither delay has run out.
  QVERIFY(carried.isEmpty());
  f.driver.wait(100);
  // Each tap has a delay and an event of its own, so there are two entries. The first event also
  // carries the second row, because the selection is looked up when the event goes out and not
  // when the tap was made.
  QCOMPARE(carried, (QList<QObject *>{rows.at(1), rows.at(1)}));
}

// Online the picked date's image replaces the layer's and is kept under its
// store name; offline the same date is read from that file.
void DateMenuTest::pickLoadsStoresAndReadsOffline() {
  LayersFixture f;
  const QString today = f.serve(QStringLiteral("/sst-today.png"), charttest::png(8, 8, QColor(0x99, 0xFE, 0x80)));
  const QString yesterday =
      f.serve(QStringLiteral("/sst-20261222.png"), charttest::png(8, 8, QColor(0x1C, 0x9A, 0xFE)));
  f.configureLayers(charttest::LATLONG_ONLY + sstLayer(today));
  // Only the second date has the scale 52.5 to 68.5. The first keeps the default 60 to 80, so a
  // legend that reads 52.5 must have taken it from the picked date.
  f.bindDates(date(QStringLiteral("20261223"), QStringLiteral("Wed, Dec 23"), today, true) +
              date(QStringLiteral("20261222"), QStringLiteral("Tue, Dec 22"), yesterday, false, QStringLiteral("52.5"),
                   QStringLiteral("68.5")));
  MapAreaVO *record = f.chart.session.layerManager->getLayerByName(QStringLiteral("sstlayer"));
  QCOMPARE(shownColour(record), qRgb(0x99, 0xFE, 0x80));
  // Opened through the right menu and not with openMenu(), so that its button is selected and the
  // pick has something to clear.
  f.chart.rightMenu->choose(QStringLiteral("mcDateMenu"));
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  QCOMPARE(f.chart.rightMenu->selected(), QStringLiteral("mcDateMenu"));
  DateList *list = f.chart.dateMenu->list(QStringLiteral("SST"));
  f.driver.tap(LayersFixture::centreOf(list->rows().at(1)));
  f.driver.wait(DateList::SELECT_DELAY_MS);
  // At once the right menu's button is cleared; the scale follows with the picture.
  QCOMPARE(f.chart.rightMenu->selected(), QString());
  QCOMPARE(common::Loading::inst->Label(), QStringLiteral("Loading SST layer "));
  // The picture comes over a real connection, so its arrival has no fixed time. The loop gives it
  // up to 100 steps of 16 ms and leaves the verdict to the comparison after it.
  for (int i = 0; i < 100 && shownColour(record) != qRgb(0x1C, 0x9A, 0xFE); ++i)
    f.driver.wait(16);
  QCOMPARE(shownColour(record), qRgb(0x1C, 0x9A, 0xFE));
  // Region 123 from the fixture, then the family SST, then the date's id. Reading offline depends
  // on the same name being built again.
  const QString name = QStringLiteral("R123/images/L_SST20261222.png");
  QCOMPARE(DateMenu::storeName(QStringLiteral("SST"), QStringLiteral("20261222")), name);
  QVERIFY(ManageFile::inst->IsFileExist(name));
  QCOMPARE(f.chart.dateMenu->selectedFamily(), QStringLiteral("SST"));
  auto *first =
      f.chart.topHeader->legend(QStringLiteral("mcSSTLegend"))->child<platform::TextField>(QStringLiteral("txtFirst"));
  QCOMPARE(first->text(), QStringLiteral("52.5"));
  QCOMPARE(f.chart.session.legend->sstFirst(), 52.5);
  // The pick also sends the menu away; after one slide it must be hidden, not just off the screen.
  f.driver.wait(SlidingPanel::SLIDE_MS);
  QVERIFY(!f.chart.dateMenu->visibleFlag());

  // Offline, with nothing served: the stored file comes back.
  f.server.removeRoute(QStringLiteral("/sst-20261222.png"));
  // Puts the first picture back. Without this the layer would already show the colour expected
  // below, and the offline pick would seem to work without doing anything.
  f.map()->loadLayerImage(QStringLiteral("sstlayer"), today, QString());
  for (int i = 0; i < 100 && shownColour(record) != qRgb(0x99, 0xFE, 0x80); ++i)
    f.driver.wait(16);
  // Set only after the reload above, which still needs the server. The request log is then emptied
  // so that the last check counts nothing but the offline pick.
  Global::OfflineMode = true;
  f.server.clearRequests();
  openMenu(f);
  f.driver.tap(LayersFixture::centreOf(list->rows().at(1)));
  for (int i = 0; i < 100 && shownColour(record) != qRgb(0x1C, 0x9A, 0xFE); ++i)
    f.driver.wait(16);
  QCOMPARE(shownColour(record), qRgb(0x1C, 0x9A, 0xFE));
  QVERIFY(f.server.requests(QStringLiteral("/sst-20261222.png")).isEmpty());
}

// A probe that finds no connection while online: the app goes offline and
// the date comes from the store.
void DateMenuTest::probeWithoutConnectionGoesOffline() {
  LayersFixture f;
  f.configureLayers(charttest::LATLONG_ONLY + sstLayer(QString()));
  const QString gone = QStringLiteral("http://127.0.0.1:1/never.png");
  f.bindDates(date(QStringLiteral("5"), QStringLiteral("Fri"), gone));
  // Saved beforehand under the name the menu will ask for, as if the date had been copied on an
  // earlier day.
  ManageFile::inst->saveFile(DateMenu::storeName(QStringLiteral("SST"), QStringLiteral("5")),
                             charttest::png(4, 4, QColor(0x24, 0xA2, 0xFE)));
  // The fixture's own site address answers, so a probe of it would succeed. This one refuses the
  // connection while the app still believes it is online.
  platform::AppSettings::setSiteUrl(QStringLiteral("http://127.0.0.1:1/"));
  openMenu(f);
  f.driver.tap(LayersFixture::centreOf(f.chart.dateMenu->list(QStringLiteral("SST"))->rows().at(0)));
  MapAreaVO *record = f.chart.session.layerManager->getLayerByName(QStringLiteral("sstlayer"));
  // Up to 400 steps here, four times the usual, because the probe has to fail before the store is
  // read.
  for (int i = 0; i < 400 && shownColour(record) != qRgb(0x24, 0xA2, 0xFE); ++i)
    f.driver.wait(16);
  // The test never sets this flag; the failed probe must have done it.
  QVERIFY(Global::OfflineMode);
  QCOMPARE(shownColour(record), qRgb(0x24, 0xA2, 0xFE));
}

// The date is applied; the menu's slide-out request is ignored while it
// still slides in.
void DateMenuTest::pickDuringSlide() {
  LayersFixture f;
  const QString img = f.serve(QStringLiteral("/a.png"), charttest::png(4, 4, QColor(0x24, 0xA2, 0xFE)));
  f.configureLayers(charttest::LATLONG_ONLY + sstLayer(QString()));
  f.bindDates(date(QStringLiteral("1"), QStringLiteral("Mon"), img));
  f.chart.dateMenu->show();
  f.driver.wait(300);
  // Guards the premise: if the slide were over after 300 ms, the rest would test an ordinary pick.
  QVERIFY(f.chart.dateMenu->busy());
  DateVO *row = f.chart.dateMenu->list(QStringLiteral("SST"))->rows().at(0);
  // The row's centre is taken at this moment, in mid-slide, so the tap lands where the row is now
  // and not where it will come to rest.
  f.driver.tap(LayersFixture::centreOf(row));
  f.driver.wait(DateList::SELECT_DELAY_MS + 20);
  QCOMPARE(f.chart.dateMenu->selectedDate(), row);
  MapAreaVO *record = f.chart.session.layerManager->getLayerByName(QStringLiteral("sstlayer"));
  for (int i = 0; i < 100 && shownColour(record) != qRgb(0x24, 0xA2, 0xFE); ++i)
    f.driver.wait(16);
  QCOMPARE(shownColour(record), qRgb(0x24, 0xA2, 0xFE));
  // Here the panel stays open after the pick, whereas a pick made on a resting panel slides it
  // out.
  QVERIFY(f.chart.dateMenu->shown());
}

void DateMenuTest::holdToScroll_data() {
  QTest::addColumn<int>("dates");
  QTest::addColumn<qreal>("end");
  // The end is minus the part of the content that does not fit in the view. Five rows make 5 * 48
  // - 3 = 237, less than 260, so nothing moves; twelve make 573, which leaves -313.
  QTest::newRow("a list that fits") << 5 << 0.0;
  QTest::newRow("a long list") << 12 << -(12 * 48 - 3 - 260.0);
}

// Held, an arrow takes the list to its end in ten ticks and stops exactly
// there; a release anywhere stops it.
void DateMenuTest::holdToScroll() {
  QFETCH(int, dates);
  QFETCH(qreal, end);
  LayersFixture f;
  QString section;
  for (int i = 0; i < dates; ++i)
    section += date(QString::number(i), QStringLiteral("Day %1").arg(i), QStringLiteral("http://127.0.0.1:1/x.png"));
  f.bindDates(section);
  openMenu(f);
  DateList *list = f.chart.dateMenu->list(QStringLiteral("SST"));
  DisplayObject *content = list->Container();
  const QPointF down = LayersFixture::centreOf(list->downArrow());
  f.driver.mouse(QStringLiteral("down"), down);
  f.driver.wait(5 * platform::Clock::FRAME_INTERVAL_MS);
  // Half-way through the run the list must be strictly between its ends. A list that fits never
  // moves, so it is left out.
  if (end < 0)
    QVERIFY(content->y() < 0 && content->y() > end);
  // Thirteen ticks in all, three more than the full way takes, so a list that ran past its end
  // would be caught.
  f.driver.wait(8 * platform::Clock::FRAME_INTERVAL_MS);
  QCOMPARE(content->y(), end);
  f.driver.mouse(QStringLiteral("up"), down + QPointF(-100, 0));
  const QPointF up = LayersFixture::centreOf(list->upArrow());
  f.driver.mouse(QStringLiteral("down"), up);
  // Three ticks leave a long list part of the way up. The ten idle ticks after the release would
  // carry it to the top if the scrolling had not stopped.
  f.driver.wait(3 * platform::Clock::FRAME_INTERVAL_MS);
  f.driver.mouse(QStringLiteral("up"), up);
  const qreal stopped = content->y();
  f.driver.wait(10 * platform::Clock::FRAME_INTERVAL_MS);
  QCOMPARE(content->y(), stopped);
  f.driver.mouse(QStringLiteral("down"), up);
  // Twelve ticks are more than the remaining way needs, so the top, like the bottom, has to be met
  // exactly.
  f.driver.wait(12 * platform::Clock::FRAME_INTERVAL_MS);
  f.driver.mouse(QStringLiteral("up"), up);
  QCOMPARE(content->y(), 0.0);
}

// One download at a time, SST rows first and BiteZone rows last, each kept
// under its store name; a date without a path is passed over.
void DateMenuTest::copyPassOrderAndNames() {
  LayersFixture f;
  auto served = [&](const QString &name) {
    // Each answer is held back for 30 ms while the loop below looks every 5 ms, so two downloads
    // running together would be noticed.
    testhttp::Route r(charttest::png(2, 2, Qt::red), testhttp::Mode::Delay);
    r.type("image/png").delay(30);
    f.server.route(u'/' + name, r);
    return f.server.urlText(u'/' + name);
  };
  // The sections are passed as SST, CHL, CFSST and BiteZone. Date 3 has no path, so the eight
  // dates give a total of 7.
  f.bindDates(date(QStringLiteral("1"), QStringLiteral("a"), served(QStringLiteral("sst1"))) +
                  date(QStringLiteral("2"), QStringLiteral("b"), served(QStringLiteral("sst2"))),
              date(QStringLiteral("3"), QStringLiteral("c"), QString()) +
                  date(QStringLiteral("4"), QStringLiteral("d"), served(QStringLiteral("chl4"))),
              date(QStringLiteral("7"), QStringLiteral("e"), served(QStringLiteral("cf7"))) +
                  date(QStringLiteral("8"), QStringLiteral("f"), served(QStringLiteral("cf8"))),
              date(QStringLiteral("9"), QStringLiteral("g"), served(QStringLiteral("bz9"))) +
                  date(QStringLiteral("10"), QStringLiteral("h"), served(QStringLiteral("bz10"))));
  // The quiet indicator under the dates button, after each step of the pass.
  auto *badge = f.chart.rightMenu->child<platform::TextField>(QStringLiteral("txtStore"));
  QStringList shown;
  // Records the badge's text at the very moment of the signal, so the badge has to be up to date
  // before this later connection is called.
  QObject::connect(f.chart.dateMenu, &DateMenu::storageProgress, badge, [&] { shown << badge->text(); });
  f.chart.dateMenu->startOfflineStorage();
  QCOMPARE(f.chart.dateMenu->storeTotal(), 7);
  int most = 0;
  for (int i = 0; i < 500 && f.chart.dateMenu->storing(); ++i) {
    f.driver.wait(5);
    // Requests the server has seen, minus files done: downloads in flight.
    most = std::max(most, int(f.server.requests().size()) - f.chart.dateMenu->storedCount());
  }
  QVERIFY(!f.chart.dateMenu->storing());
  QVERIFY(most <= 1);
  // Nine entries for seven files: one as the pass starts, one after each file, and a blank one
  // when the pass ends and the badge is cleared.
  QCOMPARE(shown, (QStringList{"0/7", "1/7", "2/7", "3/7", "4/7", "5/7", "6/7", "7/7", ""}));
  QCOMPARE(badge->text(), QString());
  QStringList order;
  for (const auto &r : f.server.requests())
    order << r.path;
  QCOMPARE(order, (QStringList{"/sst1", "/sst2", "/chl4", "/cf7", "/cf8", "/bz9", "/bz10"}));
  for (const char *name :
       {"R123/images/L_SST1.png", "R123/images/L_SST2.png", "R123/images/L_CHL4.png", "R123/images/L_CFSST7.png",
        "R123/images/L_CFSST8.png", "R123/images/L_BiteZone9.png", "R123/images/L_BiteZone10.png"})
    QVERIFY2(ManageFile::inst->IsFileExist(QString::fromLatin1(name)), name);
  QCOMPARE(f.chart.dateMenu->storedSaved(), 7);
  auto *progress = f.chart.dateMenu->child<platform::TextField>(QStringLiteral("txtStore"));
  QCOMPARE(progress->text(), QStringLiteral("Dates saved for offline use: 7 of 7"));
}

// The chart screen goes while a copy is in flight: the download ends with
// the menu, nothing more is fetched or written.
void DateMenuTest::leavingStopsTheCopyPass() {
  LayersFixture f;
  const QString first = f.serve(QStringLiteral("/one"), charttest::png(2, 2, Qt::red));
  // The answer stops after 10 bytes and the connection stays open, which keeps the second download
  // in flight for as long as the test needs.
  f.server.route(QStringLiteral("/two"),
                 testhttp::Route(testhttp::Mode::Stall, charttest::png(2, 2, Qt::red)).after(10));
  const QString second = f.server.urlText(QStringLiteral("/two"));
  const QString third = f.serve(QStringLiteral("/three"), charttest::png(2, 2, Qt::red));
  f.bindDates(date(QStringLiteral("1"), QStringLiteral("a"), first) +
              date(QStringLiteral("2"), QStringLiteral("b"), second) +
              date(QStringLiteral("3"), QStringLiteral("c"), third));
  f.chart.dateMenu->startOfflineStorage();
  // Once the second request is seen the first file is done, as downloads run one at a time; hence
  // the count of 1.
  for (int i = 0; i < 200 && f.server.requests(QStringLiteral("/two")).isEmpty(); ++i)
    f.driver.wait(5);
  QCOMPARE(f.chart.dateMenu->storedCount(), 1);
  // Only the menu is destroyed. The server and the store live on, so what happens afterwards can
  // still be observed.
  delete f.chart.dateMenu;
  f.driver.wait(200);
  QVERIFY(!ManageFile::inst->IsFileExist(QStringLiteral("R123/images/L_SST2.png")));
  QVERIFY(f.server.requests(QStringLiteral("/three")).isEmpty());
  // What was finished before the menu went is kept.
  QVERIFY(ManageFile::inst->IsFileExist(QStringLiteral("R123/images/L_SST1.png")));
}

// A date whose path is a local file or a data address is a date not saved:
// nothing of the machine reaches the store.
void DateMenuTest::copyPassFetchesOnlyWebAddresses() {
  LayersFixture f;
  QTemporaryDir elsewhere;
  QFile local(elsewhere.filePath(QStringLiteral("passwd.png")));
  QVERIFY(local.open(QIODevice::WriteOnly) && local.write(charttest::png(2, 2, Qt::blue)) > 0);
  local.close();
  const QString good = f.serve(QStringLiteral("/good"), charttest::png(2, 2, Qt::red));
  // This picture and the local file are both valid and readable, so the kind of address is the
  // only ground for leaving them out.
  const QString data = u"data:image/png;base64,"_qs + QString::fromLatin1(charttest::png(2, 2, Qt::blue).toBase64());
  f.bindDates(date(QStringLiteral("1"), QStringLiteral("a"), QUrl::fromLocalFile(local.fileName()).toString()) +
              date(QStringLiteral("2"), QStringLiteral("b"), data) +
              date(QStringLiteral("3"), QStringLiteral("c"), good));
  f.chart.dateMenu->startOfflineStorage();
  // Dates that cannot be fetched still count towards the total, so the closing message reads 1 of
  // 3 and not 1 of 1.
  QCOMPARE(f.chart.dateMenu->storeTotal(), 3);
  for (int i = 0; i < 500 && f.chart.dateMenu->storing(); ++i)
    f.driver.wait(5);
  QVERIFY(!f.chart.dateMenu->storing());
  QVERIFY(!ManageFile::inst->IsFileExist(QStringLiteral("R123/images/L_SST1.png")));
  QVERIFY(!ManageFile::inst->IsFileExist(QStringLiteral("R123/images/L_SST2.png")));
  QVERIFY(ManageFile::inst->IsFileExist(QStringLiteral("R123/images/L_SST3.png")));
  QCOMPARE(f.chart.dateMenu->storedSaved(), 1);
  auto *progress = f.chart.dateMenu->child<platform::TextField>(QStringLiteral("txtStore"));
  QCOMPARE(progress->text(), QStringLiteral("Dates saved for offline use: 1 of 3"));
}

// A 2xx body that is not a whole picture of a sane size (a web page, half a
// picture, one too large to decode) leaves the stored date as it was and is
// not counted as saved.
void DateMenuTest::copyPassStoresOnlyPictures_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<bool>("stored");
  const QByteArray picture = charttest::png(64, 64, Qt::blue);
  QTest::newRow("picture") << picture << true;
  QTest::newRow("web page") << QByteArray("<html><body>Service unavailable</body></html>") << false;
  QTest::newRow("half a picture") << picture.left(picture.size() / 2) << false;
  // A PNG ends with the IEND chunk of 12 bytes: length, type and checksum, 4 each. Without it the
  // pixel data is whole, yet the file counts as cut short.
  QTest::newRow("no IEND") << picture.left(picture.size() - 12) << false;
  // A valid picture and a small file, refused for its width of 17000 alone.
  QTest::newRow("wider than any picture") << charttest::png(17000, 1, Qt::blue) << false;
}

void DateMenuTest::copyPassStoresOnlyPictures() {
  QFETCH(QByteArray, body);
  QFETCH(bool, stored);
  LayersFixture f;
  const QByteArray good = charttest::png(4, 4, Qt::red);
  // An earlier copy is in place first, so a refused body can be told from one that overwrote or
  // removed the stored file.
  QVERIFY(ManageFile::inst->saveFile(QStringLiteral("R123/images/L_SST1.png"), good));
  testhttp::Route route(body);
  // Every body is announced as a PNG, the web page too, so the decision has to rest on the content
  // and not on the header.
  route.type("image/png");
  f.server.route(QStringLiteral("/sst1"), route);
  f.bindDates(date(QStringLiteral("1"), QStringLiteral("a"), f.server.urlText(QStringLiteral("/sst1"))));
  f.chart.dateMenu->startOfflineStorage();
  for (int i = 0; i < 500 && f.chart.dateMenu->storing(); ++i)
    f.driver.wait(5);
  // Leaves time for a late write or a second attempt to show itself. The single request below
  // means that a refused body is not fetched again within the pass.
  f.driver.wait(50);
  QVERIFY(!f.chart.dateMenu->storing());
  QCOMPARE(f.server.requests(QStringLiteral("/sst1")).size(), 1);
  QFile file(ManageFile::inst->fullPath(QStringLiteral("R123/images/L_SST1.png")));
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Compared byte for byte: an accepted picture is stored exactly as received, and a refused one
  // leaves the earlier file unchanged.
  QCOMPARE(file.readAll(), stored ? body : good);
  QCOMPARE(f.chart.dateMenu->storedSaved(), stored ? 1 : 0);
}

FISHCHART_TEST_MAIN(DateMenuTest)
#include "tst_datemenu.moc"
