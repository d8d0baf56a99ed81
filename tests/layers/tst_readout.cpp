/*
 * Puts a chart with an SST and a chlorophyll layer on pictures from a local test server, takes one
 * action that changes a picture, fails to, or hides the layer, and checks that the rest still
 * agrees with it. A first touch on the water gives a baseline; the action then goes through the
 * menus; picture, legend, date panel, list and reason line are compared before the water is
 * touched again. The helpers wait out slides and delays between steps, since a tap reaches
 * whatever lies at its point at that moment.
 */
#include "LayersFixture.h"

#include "services/ImageUrlLoader.h"

#include "platform/TextField.h"

using namespace layerstest;
using platform::DisplayObject;

// The readout on the chart screen reads only the picture the chart shows:
// the picture, its legend range and its date change together or not at all.
class ReadoutTest : public QObject {
  Q_OBJECT
private slots:
  void readsOnlyTheShownPicture_data();
  void readsOnlyTheShownPicture();
};

namespace {
constexpr QRgb SST_TODAY = 0xFF99FE80; // 70.74 F on 50-90
constexpr QRgb CHL_BEFORE = 0xFF74F2FE;
// The same colour as SST_TODAY, so it is the legend used that sets the readings apart: 70.74 F on
// the SST scale, 1.2461 mg/m3 on the chlorophyll scale.
constexpr QRgb CHL_PICKED = 0xFF99FE80;

QRgb shownColour(const charttest::ChartFixture &f, const QString &layerName) {
  const MapAreaVO *record = f.chart.session.layerManager->getLayerByName(layerName);
  const platform::Bitmap *b = record ? charttest::imageOf(record) : nullptr;
  // Without a record or a picture the result is 0, which has no alpha and so equals none of the
  // opaque colours above.
  return b ? b->image().pixel(0, 0) : 0;
}

bool loading(const charttest::ChartFixture &f, const QString &layerName) {
  // The layer must exist, as its record is used without a null check. A loader among its children
  // means a picture is still on its way.
  for (const DisplayObject *c : f.chart.session.layerManager->getLayerByName(layerName)->children())
    if (qobject_cast<const ImageUrlLoader *>(c))
      return true;
  return false;
}

QString text(const DisplayObject *holder, const char *name) {
  auto *field = holder ? holder->child<platform::TextField>(QString::fromLatin1(name)) : nullptr;
  // A missing field gives a text that no row expects, so it cannot pass for an empty title.
  return field ? field->text() : QStringLiteral("(no field)");
}

// A press and release at the window's centre; the readout's value and reason.
std::pair<QString, QString> touchWater(LayersFixture &f) {
  f.driver.mouse(QStringLiteral("down"), f.centre());
  f.driver.mouse(QStringLiteral("up"), f.centre());
  f.driver.wait(50);
  return {f.chart.pointer->TemperatureValue(), f.chart.pointer->ReasonText()};
}

// Through the layers panel, as a user switches a layer.
void tapLayerButton(LayersFixture &f, const QString &layerName) {
  f.chart.rightMenu->choose(QStringLiteral("mcLayers"));
  // The slide must end before the button's bounds are taken, or the tap would aim at a place the
  // button has since left.
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  f.driver.tap(f.chart.session.layerManager->getLayerByName(layerName)->RadioButtonObject->getBounds().center());
  // Waits out the hide delay and the slide, so that the panel does not take the next touch at the
  // window's centre.
  f.driver.wait(DisplayOptions::HIDE_DELAY_MS + SlidingPanel::SLIDE_MS + 20);
}

// Through the date menu: the second row of the family's list.
void pickSecondDate(LayersFixture &f, const QString &family, const QString &layerName) {
  f.chart.rightMenu->choose(QStringLiteral("mcDateMenu"));
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  f.driver.tap(LayersFixture::centreOf(f.chart.dateMenu->list(family)->rows().at(1)));
  f.driver.wait(DateList::SELECT_DELAY_MS + 20);
  // Ends once the layer has no loader and the loading cover is hidden, or after 200 waits of 16
  // ms, 3.2 s in all.
  for (int i = 0; i < 200 && (loading(f, layerName) || common::Loading::inst->visibleFlag()); ++i)
    f.driver.wait(16);
  // A failure here returns from this helper only; the calling test runs on, already marked as
  // failed.
  QVERIFY(!loading(f, layerName));
  f.driver.wait(SlidingPanel::SLIDE_MS);
}
} // namespace

void ReadoutTest::readsOnlyTheShownPicture_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("layer");  // the satellite layer the row looks at
  QTest::addColumn<QRgb>("shown");     // that layer's picture afterwards
  QTest::addColumn<QString>("first");  // the SST legend's first label
  QTest::addColumn<QString>("title");  // the date the family's panel applied
  QTest::addColumn<QString>("row");    // the row the family's list shows selected
  QTest::addColumn<QString>("notice"); // the reason line before the next touch
  QTest::addColumn<QString>("value");  // what a touch on water reads then
  QTest::addColumn<QString>("reason");
  const QString today = QStringLiteral("Sun, Jan 10"), picked = QStringLiteral("Mon, Jan 11");
  const QString sst = QStringLiteral("sstlayer"), chl = QStringLiteral("chllayer");
  const QString first = QStringLiteral("50.0"), todays = QStringLiteral("70.74 F");
  const QString couldNot = QStringLiteral("could not load Mon, Jan 11");
  // Hands back a pointer because a deduced return type would drop the reference, and QTestData
  // cannot be copied.
  auto row = [](const char *name) { return &QTest::newRow(name); };
  *row("offline, the date not in the store")
      << "offline" << sst << SST_TODAY << first << QString() << today
      << QStringLiteral("Mon, Jan 11 not saved for offline use") << todays << today;
  *row("online, the date's image answers 404")
      << "404" << sst << SST_TODAY << first << QString() << today << couldNot << todays << today;
  *row("online, the reply is not a picture")
      << "html" << sst << SST_TODAY << first << QString() << today << couldNot << todays << today;
  *row("every satellite layer switched off")
      << "off" << sst << SST_TODAY << first << QString() << today << today << QString() << Temperature::NO_LAYER;
  *row("a chlorophyll date picked") << "chl" << chl << CHL_PICKED << first << picked << picked
                                    << QStringLiteral("Sat, Jan 09") << QStringLiteral("1.2461 mg/m\u00B3") << picked;
}

void ReadoutTest::readsOnlyTheShownPicture() {
  QFETCH(QString, action);
  QFETCH(QString, layer);
  QFETCH(QRgb, shown);
  QFETCH(QString, first);
  QFETCH(QString, title);
  QFETCH(QString, row);
  QFETCH(QString, notice);
  QFETCH(QString, value);
  QFETCH(QString, reason);
  LayersFixture f;
  const QString sst = f.serve(QStringLiteral("/sst10.png"), charttest::png(8, 8, QColor::fromRgb(SST_TODAY)));
  const QString chl = f.serve(QStringLiteral("/chl09.png"), charttest::png(8, 8, QColor::fromRgb(CHL_BEFORE)));
  const QString chlPicked = f.serve(QStringLiteral("/chl11.png"), charttest::png(8, 8, QColor::fromRgb(CHL_PICKED)));
  f.server.route(QStringLiteral("/html11.png"), testhttp::Route(QByteArray("<html>gone fishing</html>")));
  QString sst11 = f.server.urlText(QStringLiteral("/sst11.png")); // never served: 404
  if (action == u"html")
    sst11 = f.server.urlText(QStringLiteral("/html11.png"));
  f.configureLayers(charttest::LATLONG_ONLY +
                    layerstest::layer(QStringLiteral("2"), QStringLiteral("sstlayer"), sst,
                                      QStringLiteral("type=\"radio\" selected=\"true\" min=\"50\" max=\"90\"")) +
                    layerstest::layer(QStringLiteral("3"), QStringLiteral("chllayer"), chl,
                                      QStringLiteral("type=\"radio\" selected=\"false\"")));
  QVERIFY(f.map()->isComplete());
  // The second dates carry another range than the first SST date, so a range applied without its
  // picture shows: the legend would start at 40.0, and the old colour at position 210 would read
  // 40 + 210 * 20 / 405 = 50.37 F instead of 70.74 F.
  const QString min = QStringLiteral("40"), max = QStringLiteral("60");
  f.bindDates(
      date(QStringLiteral("10"), QStringLiteral("Sun, Jan 10"), sst, true, QStringLiteral("50"), QStringLiteral("90")) +
          date(QStringLiteral("11"), QStringLiteral("Mon, Jan 11"), sst11, false, min, max),
      date(QStringLiteral("9"), QStringLiteral("Sat, Jan 09"), chl, true) +
          date(QStringLiteral("11"), QStringLiteral("Mon, Jan 11"), chlPicked, false, min, max));
  f.chart.topHeader->displayLegend(QStringLiteral("sstlayer"), true);
  f.driver.wait(DisplayOptions::HIDE_DELAY_MS + SlidingPanel::SLIDE_MS);
  // Besides proving that the chart reads at all, this touch leaves its date in the reason line,
  // which the "off" row expects as its notice.
  QCOMPARE(touchWater(f), std::pair(QStringLiteral("70.74 F"), QStringLiteral("Sun, Jan 10")));

  if (action == u"off") {
    tapLayerButton(f, QStringLiteral("sstlayer"));
    QVERIFY(!f.chart.session.layerManager->getLayerByName(QStringLiteral("sstlayer"))->visibleFlag());
  } else if (action == u"chl") {
    tapLayerButton(f, QStringLiteral("chllayer"));
    QVERIFY(f.chart.session.layerManager->getLayerByName(QStringLiteral("chllayer"))->visibleFlag());
    QCOMPARE(touchWater(f), std::pair(QStringLiteral("0.3360 mg/m\u00B3"), QStringLiteral("Sat, Jan 09")));
    pickSecondDate(f, QStringLiteral("CHL"), layer);
  } else {
    // Assigned for each row that gets here, so the 404 and html rows also switch the global flag
    // off and do ask the server.
    Global::OfflineMode = action == u"offline";
    pickSecondDate(f, QStringLiteral("SST"), layer);
  }

  QCOMPARE(shownColour(f, layer), shown);
  QCOMPARE(text(f.chart.topHeader->legend(QStringLiteral("mcSSTLegend")), "txtFirst"), first);
  const QString panel = layer == u"chllayer" ? QStringLiteral("mcCHLDate") : QStringLiteral("mcSSTDate");
  QCOMPARE(text(f.chart.dateMenu->panel(panel), "txtTitle"), title);
  const DateList *list = f.chart.dateMenu->list(layer == u"chllayer" ? QStringLiteral("CHL") : QStringLiteral("SST"));
  QVERIFY(list->selected());
  QCOMPARE(list->selected()->Label, row);
  // The drawn state must follow the selection in both directions: a refused row that stayed
  // highlighted would fail here.
  for (const DateVO *r : list->rows())
    QCOMPARE(r->drawnSelected(), r == list->selected());
  // Must come before the next touch, which writes its own reason over the notice.
  QCOMPARE(f.chart.pointer->ReasonText(), notice);
  QCOMPARE(touchWater(f), std::pair(value, reason));
  // The latitude and longitude are read whatever the value.
  QVERIFY(f.chart.pointer->LatitudeText().startsWith(u'N'));
  QVERIFY(!common::Loading::inst->visibleFlag());
}

FISHCHART_TEST_MAIN(ReadoutTest)
#include "tst_readout.moc"
