#include "../chart/ChartFixture.h"

#include "layers/RightMenu.h"
#include "reports/SunMoon.h"
#include "services/MapRequest.h"

#include "platform/TextField.h"

using charttest::ChartFixture;
using platform::DisplayObject;

// On the chart screen as the app builds it: the panel is filled from the
// map-data document once the chart's layers have loaded, and opened it lies
// above the chart.
class SunMoonChartTest : public QObject {
  Q_OBJECT
private slots:
  void filledAfterTheLayersAndShownAboveTheChart() {
    QObject session;
    auto *request = new MapRequest(&session);
    QString doc = charttest::mapDocument(QStringLiteral("<layer id=\"1\" name=\"basemap\" active=\"true\">%1</layer>") +
                                         charttest::LATLONG_ONLY);
    doc.replace(QStringLiteral("</mapdata>"),
                QStringLiteral("<sunmoon><date>Wednesday, December 23, 2026</date><sunrise>6:52 AM PST</sunrise>"
                               "<sunset>4:48 PM PST</sunset><label1>Waxing</label1><label2>91% illuminated</label2>"
                               "<beforepercent>84.6</beforepercent><currentpercent>91.3</currentpercent></sunmoon>"
                               "</mapdata>"));
    ChartFixture f([request](ChartSession &objects) { objects.mapRequest = request; });
    doc = doc.arg(f.serve(QStringLiteral("/base.png"), charttest::png(2048, 1448, QColor(0x20, 0x80, 0x40))));
    QVERIFY(request->MapXml.setContent(doc));
    SunMoon *panel = f.chart.sunMoon;
    QVERIFY(panel);
    QCOMPARE(panel->parentObject(), f.screen);
    auto text = [panel](const char *name) {
      return panel->child<platform::TextField>(QString::fromLatin1(name))->text();
    };
    QVERIFY(text("txtSunrise").isEmpty()); // until the chart has loaded

    f.map()->configureMapArea(request->MapXml);
    for (int i = 0; i < 200 && !f.map()->isComplete(); ++i)
      f.driver.wait(16);
    QVERIFY(f.map()->isComplete());
    QCOMPARE(text("txtDate"), QStringLiteral("Wednesday, December 23, 2026"));
    QCOMPARE(text("txtSunset"), QStringLiteral("Sunset: 4:48 PM PST"));
    QCOMPARE(text("txtPhases"), QStringLiteral("Waxing gibbous"));
    QCOMPARE(panel->moonPicture(), 10);
    QVERIFY(!panel->visibleFlag());

    // Closed, the chart shows where the moon will be; open, the moon's lit
    // right half covers it.
    DisplayObject *moon = panel->childByName(QStringLiteral("mcMoon"));
    QImage before = f.stage.grab(QSize(480, 320));
    panel->showHide();
    QCOMPARE(f.screen->children().last(), panel);
    f.driver.wait(ZoomMap::COMMIT_MS);
    QPoint litSide = moon->mapToScene(QPointF(20, 0)).toPoint();
    QImage after = f.stage.grab(QSize(480, 320));
    QCOMPARE(before.pixelColor(litSide), QColor(0x20, 0x80, 0x40));
    QVERIFY2(after.pixelColor(litSide).lightness() > 180, qPrintable(after.pixelColor(litSide).name()));
  }

  // Closed by its own button, the panel leaves the right menu's button in its
  // normal look, so the next tap on it opens the panel with the button lit.
  void closeButtonClearsTheRightMenusButton() {
    ChartFixture f;
    ChartScreen::arrange(f.screen, true);
    DisplayObject *button = f.chart.rightMenu->button(QStringLiteral("mcSunMoon"));
    auto centre = [](const DisplayObject *o) { return o->getBounds().center(); };
    for (int round = 0; round < 2; ++round) {
      f.driver.tap(centre(button));
      f.driver.wait(SunMoon::ANIMATION_MS + 20);
      QVERIFY(f.chart.sunMoon->visibleFlag());
      QCOMPARE(button->currentFrame(), 2);
      QCOMPARE(f.chart.rightMenu->selected(), QStringLiteral("mcSunMoon"));
      f.driver.tap(centre(f.chart.sunMoon->childByName(QStringLiteral("btnClose"))));
      f.driver.wait(SunMoon::ANIMATION_MS + 20);
      QVERIFY(!f.chart.sunMoon->visibleFlag());
      QCOMPARE(button->currentFrame(), 1);
      QCOMPARE(f.chart.rightMenu->selected(), QString());
    }
  }
};

FISHCHART_TEST_MAIN(SunMoonChartTest)
#include "tst_sunmoon_chart.moc"
