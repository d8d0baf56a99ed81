#include "../chart/ChartFixture.h"

#include "chart/MapHeader.h"
#include "layers/RightMenu.h"
#include "layers/TopHeader.h"
#include "reports/DayLight.h"
#include "reports/NightMode.h"
#include "reports/WelCome.h"
#include "services/MapRequest.h"

#include "platform/Clock.h"

using charttest::ChartFixture;
using platform::DisplayObject;

namespace {
const QColor BASE(0x20, 0x80, 0x40);

QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// The demo region's day as the demo service writes it: sunset 4:48 PM PST.
QString document(ChartFixture &f) {
  QString doc = charttest::mapDocument(QStringLiteral("<layer id=\"1\" name=\"basemap\" active=\"true\">%1</layer>") +
                                       charttest::LATLONG_ONLY);
  doc.replace(QStringLiteral("</mapdata>"),
              QStringLiteral("<sunmoon><date>Wednesday, December 23, 2026</date><sunrise>6:52 AM PST</sunrise>"
                             "<sunset>4:48 PM PST</sunset><label1>Waxing</label1><label2>91% illuminated</label2>"
                             "<beforepercent>84.6</beforepercent><currentpercent>91.3</currentpercent></sunmoon>"
                             "</mapdata>"));
  return doc.arg(f.serve(QStringLiteral("/base.png"), charttest::png(2048, 1448, BASE)));
}

// A chart screen whose session has a map request, on the store root that
// store() gives (the fixture's own when it gives none).
struct NightFixture : ChartFixture {
  explicit NightFixture(MapRequest *request, const QString &store = QString()) :
      ChartFixture([request, store](ChartSession &objects) {
        objects.mapRequest = request;
        if (!store.isEmpty())
          platform::AppSettings::setStoreRoot(store);
      }),
      request(request) {}
  MapRequest *request;
};

void load(NightFixture &f) {
  QVERIFY(f.request->MapXml.setContent(document(f)));
  f.map()->configureMapArea(f.request->MapXml);
  for (int i = 0; i < 200 && !f.map()->isComplete(); ++i)
    f.driver.wait(16);
  QVERIFY(f.map()->isComplete());
  ChartScreen::arrange(f.screen, true);
}

QPointF centre(const DisplayObject *o) { return o->getBounds().center(); }

// Opens the layers panel, holds its list down to its end and taps a button.
void tapLayerButton(ChartFixture &f, const QString &label) {
  f.driver.tap(centre(f.chart.rightMenu->button(QStringLiteral("mcLayers"))));
  f.driver.wait(600);
  const QPointF down = centre(f.chart.displayOptions->childByName(QStringLiteral("mcDown")));
  f.driver.mouse(QStringLiteral("down"), down);
  f.driver.wait(1000);
  f.driver.mouse(QStringLiteral("up"), down);
  QVERIFY(f.driver.tapName(u"DisplayOptions/~" + label));
  f.driver.wait(DisplayOptions::HIDE_DELAY_MS + 600);
}

bool shaded(const ChartFixture &f) { return f.screen->childByName(QStringLiteral("NightShade"))->visibleFlag(); }
} // namespace

class NightModeTest : public QObject {
  Q_OBJECT
private slots:
  void init() { platform::Clock::instance().setWallTime(utc("2026-12-23T20:00:00Z")); }

  void clockTimesOfTheSection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("known");
    QTest::newRow("morning, standard time") << "6:52 AM PST" << 412 << -480 << true;
    QTest::newRow("evening, daylight time") << "7:59 PM PDT" << 1199 << -420 << true;
    QTest::newRow("just after midnight") << "12:05 AM EST" << 5 << -300 << true;
    QTest::newRow("just after noon") << "12:30 PM UTC" << 750 << 0 << true;
    QTest::newRow("24-hour clock, offset written out") << "18:20 UTC+01:00" << 1100 << 60 << true;
    QTest::newRow("zone unknown: the device's") << "5:10 PM XYZ" << 1030 << 0 << false;
    QTest::newRow("empty") << "" << -1 << 0 << false;
    QTest::newRow("no such hour") << "13:10 PM PST" << -1 << 0 << false;
    QTest::newRow("no such minute") << "6:72 AM PST" << -1 << 0 << false;
  }
  void clockTimesOfTheSection() {
    QFETCH(QString, text);
    QFETCH(int, minutes);
    QFETCH(int, offset);
    QFETCH(bool, known);
    int gotOffset = 0;
    bool gotKnown = true;
    QCOMPARE(DayLight::clockMinutes(text, &gotOffset, &gotKnown), minutes);
    if (minutes >= 0) {
      QCOMPARE(gotKnown, known);
      QCOMPARE(gotOffset, offset);
    }
  }

  // By hand: the chrome turns dark red and the chart darker in its own
  // colours, on the screen as drawn; off again, both as by day.
  void switchedByHand() {
    QObject session;
    NightFixture f(new MapRequest(&session));
    load(f);
    QVERIFY(!f.chart.nightMode->isNight()); // noon in the region
    const QPoint chart = f.centre().toPoint() + QPoint(60, 60);
    QImage day = f.stage.grab(QSize(480, 320));
    QCOMPARE(day.pixelColor(chart), BASE);

    tapLayerButton(f, QStringLiteral("Night mode"));
    QCOMPARE(f.chart.nightMode->choice(), NightMode::Choice::On);
    QVERIFY(shaded(f));
    QImage night = f.stage.grab(QSize(480, 320));
    const QColor dimmed = night.pixelColor(chart);
    QVERIFY2(std::abs(dimmed.green() - BASE.green() * 55 / 100) <= 2 && dimmed.green() > dimmed.red(),
             qPrintable(dimmed.name()));
    // Nothing of the chrome is lighter than the dim red, and none of it is blue or green.
    QRect header(0, 0, 480, 44);
    for (int y = header.top(); y <= header.bottom(); y += 2)
      for (int x = header.left(); x <= header.right(); x += 2) {
        const QColor c = night.pixelColor(x, y);
        QVERIFY2(c.red() <= 0xC8 && c.green() <= c.red() && c.blue() <= c.red(), qPrintable(c.name()));
      }
    QVERIFY(f.driver.windowIsFresh());

    tapLayerButton(f, QStringLiteral("Night mode"));
    QCOMPARE(f.chart.nightMode->choice(), NightMode::Choice::Off);
    QVERIFY(!shaded(f));
    QCOMPARE(f.stage.grab(QSize(480, 320)), day);
  }

  void legendAtNight_data() {
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("legend");
    QTest::addColumn<QPointF>("at"); // in the legend
    QTest::addColumn<bool>("key");
    QTest::newRow("temperature legend, its background") << "sstlayer"
                                                        << "mcSSTLegend" << QPointF(-100, 28) << false;
    QTest::newRow("bite zones legend, its background") << "bitezone"
                                                       << "mcBiteZoneLegend" << QPointF(-100, 28) << false;
    QTest::newRow("bite zones key, weak") << "bitezone"
                                          << "mcBiteZoneLegend" << QPointF(182, 14) << true;
    QTest::newRow("bite zones key, no zone") << "bitezone"
                                             << "mcBiteZoneLegend" << QPointF(261, 14) << true;
  }
  // At night the legend drawer is chrome in dim red, background and all,
  // but its keys in the chart's colours are dimmed as the chart is.
  void legendAtNight() {
    QFETCH(QString, layer);
    QFETCH(QString, legend);
    QFETCH(QPointF, at);
    QFETCH(bool, key);
    QObject session;
    NightFixture f(new MapRequest(&session));
    load(f);
    TopHeader *header = f.chart.topHeader;
    header->displayLegend(layer, true);
    DisplayObject *shown = header->legend(legend);
    QVERIFY(shown && shown->isVisible());
    // (The bite zones' layer leaves the drawer where it is.)
    if (header->lastLegend() != shown || header->drawer()->y() == TopHeader::CLOSED_Y)
      header->showHideLegend(shown, true);
    QVERIFY(header->drawer()->y() != TopHeader::CLOSED_Y);
    const QPoint p = (shown->mapToScene(at) * 2).toPoint();
    const QColor day = f.stage.grab(QSize(960, 640)).pixelColor(p);
    f.chart.nightMode->choose(NightMode::Choice::On);
    QVERIFY(f.chart.nightMode->isNight());
    const QColor night = f.stage.grab(QSize(960, 640)).pixelColor(p);
    if (key) {
      QVERIFY2(day != QColor(0x0B, 0x2A, 0x4A), qPrintable(day.name()));
      for (auto [d, n] : {std::pair{day.red(), night.red()}, {day.green(), night.green()}, {day.blue(), night.blue()}})
        QVERIFY2(std::abs(n - d * 55 / 100) <= 3, qPrintable(day.name() + u" at night " + night.name()));
    } else {
      QVERIFY2(day.blue() > day.red(), qPrintable(day.name()));
      QVERIFY2(night.red() <= 0xC8 && night.green() <= night.red() && night.blue() <= night.red(),
               qPrintable(night.name()));
    }
    QVERIFY(f.driver.windowIsFresh());
  }

  // The report panel's close button, on the screen root above the chart
  // screen, turns dim red with the chrome and back.
  void reportCloseAtNight() {
    QObject session;
    NightFixture f(new MapRequest(&session));
    load(f);
    f.chart.welcome->ChartContainer()->show();
    f.chart.welcome->show();
    DisplayObject *close = f.chart.welcome->closeButton();
    QVERIFY(close && close->isVisible());
    const QRectF box = close->sceneBoundingRect();
    auto allRed = [&f, box] {
      const QImage shot = f.stage.grab(QSize(960, 640));
      // Along its middle, clear of its round ends.
      for (qreal x = box.left() + box.height(); x < box.right() - box.height(); x += 1) {
        const QColor c = shot.pixelColor((QPointF(x, box.center().y()) * 2).toPoint());
        if (c.red() > 0xC8 || c.green() > c.red() || c.blue() > c.red())
          return false;
      }
      return true;
    };
    QVERIFY(!allRed());
    f.chart.nightMode->choose(NightMode::Choice::On);
    QVERIFY(allRed());
    f.chart.nightMode->choose(NightMode::Choice::Off);
    QVERIFY(!allRed());
  }

  // The white pages of the welcome panel (the tide graph, the buoy and
  // hot-bite tables, the panel's own background) are dark at night, their
  // words and lines dim red: not a bright red block over the chart.
  void whitePagesAreDarkAtNight_data() {
    QTest::addColumn<QString>("view");
    QTest::newRow("tide graph") << "mcChart";
    QTest::newRow("hot-bite table") << "mcHotBiteReport";
  }
  void whitePagesAreDarkAtNight() {
    QFETCH(QString, view);
    QObject session;
    NightFixture f(new MapRequest(&session));
    load(f);
    DisplayObject *page = f.chart.welcome->childByName(view);
    QVERIFY(page);
    page->show();
    f.chart.welcome->show();
    f.driver.wait(WelCome::SLIDE_MS + 17);
    // Inside the panel where it lies on the screen, clear of its rounded edges.
    const QRectF box = page->sceneBoundingRect().intersected(QRectF(0, 0, 480, 320)).adjusted(12, 12, -12, -12);
    QVERIFY(!box.isEmpty());
    auto meanLight = [&f, box] {
      const QImage shot = f.stage.grab(QSize(480, 320));
      qint64 sum = 0, n = 0;
      for (int y = int(box.top()); y < int(box.bottom()); y += 2)
        for (int x = int(box.left()); x < int(box.right()); x += 2, ++n)
          sum += qGray(shot.pixel(x, y));
      return n ? sum / n : 0;
    };
    QVERIFY2(meanLight() > 160, qPrintable(QString::number(meanLight()))); // white by day
    f.chart.nightMode->choose(NightMode::Choice::On);
    QVERIFY2(meanLight() < 40, qPrintable(QString::number(meanLight())));
    f.chart.nightMode->choose(NightMode::Choice::Off);
    QVERIFY2(meanLight() > 160, qPrintable(QString::number(meanLight())));
  }

  // Automatic: night from the demo region's sunset (4:48 PM PST) to its
  // sunrise (6:52 AM), to the millisecond on the one clock.
  void automaticAtSunsetAndSunrise() {
    platform::Clock::instance().setWallTime(utc("2026-12-24T00:47:00Z")); // 4:47 PM PST
    QObject session;
    NightFixture f(new MapRequest(&session));
    QCOMPARE(f.chart.nightMode->choice(), NightMode::Choice::Automatic);
    load(f);
    QVERIFY(!shaded(f));
    const qint64 toSunset = platform::Clock::instance().wallTime().msecsTo(utc("2026-12-24T00:48:00Z"));
    f.driver.wait(toSunset - 16);
    QVERIFY(!shaded(f));
    platform::Clock::instance().advance(15);
    QVERIFY(!f.chart.nightMode->isNight());
    platform::Clock::instance().advance(1);
    QVERIFY(f.chart.nightMode->isNight());
    QVERIFY(shaded(f));
    const qint64 toSunrise = platform::Clock::instance().wallTime().msecsTo(utc("2026-12-24T14:52:00Z"));
    platform::Clock::instance().advance(toSunrise - 1);
    QVERIFY(f.chart.nightMode->isNight());
    platform::Clock::instance().advance(1);
    QVERIFY(!f.chart.nightMode->isNight());
    QVERIFY(!shaded(f));
    QCOMPARE(f.chart.nightMode->choice(), NightMode::Choice::Automatic);
  }

  // The choice is the store's: a second screen on the same store starts
  // with it, and back on automatic it follows the sun again.
  void choicePersistsAcrossStarts() {
    QTemporaryDir kept;
    {
      QObject session;
      NightFixture f(new MapRequest(&session), kept.path());
      load(f);
      tapLayerButton(f, QStringLiteral("Night mode"));
      QVERIFY(shaded(f));
    }
    {
      QObject session;
      NightFixture f(new MapRequest(&session), kept.path());
      QCOMPARE(f.chart.nightMode->choice(), NightMode::Choice::On);
      load(f);
      QVERIFY(shaded(f));
      tapLayerButton(f, QStringLiteral("Night mode: automatic"));
      QCOMPARE(f.chart.nightMode->choice(), NightMode::Choice::Automatic);
      QVERIFY(!shaded(f)); // noon
    }
    QObject session;
    NightFixture f(new MapRequest(&session), kept.path());
    QCOMPARE(f.chart.nightMode->choice(), NightMode::Choice::Automatic);
  }
};

FISHCHART_TEST_MAIN(NightModeTest)
#include "tst_nightmode.moc"
