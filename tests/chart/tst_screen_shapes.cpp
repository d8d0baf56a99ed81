#include "ChartFixture.h"

#include "chart/MapHeader.h"
#include "layers/DisplayOptions.h"
#include "layers/RightMenu.h"
#include "reports/ReportPanel.h"
#include "reports/SunMoon.h"
#include "reports/WelCome.h"
#include "tools/AnimationView.h"
#include "tools/RangeAndBearing.h"
#include "tools/ToolsMenu.h"
#include "tools/TraceRouteReport.h"

#include "shell/LayerLoading.h"

#include "platform/Stage.h"

#include <QCoreApplication>

using namespace charttest;
using platform::DisplayObject;

namespace {
void resizeWindow(platform::Stage &stage, const QSize &size) {
  stage.view()->resize(size);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A chart screen built in a window of the given size, its chart loaded.
struct ShapeFixture : ChartFixture {
  explicit ShapeFixture(const QSize &window) :
      ChartFixture([window](ChartSession &s) {
        s.stage = platform::Stage::instance();
        resizeWindow(*s.stage, window);
      }) {
    configure(LATLONG_ONLY);
  }
  // The chart window on the surface.
  QRectF windowRect() const { return QRectF(QPointF(0, 44), window()); }
  QRectF clipOf(const DisplayObject *o) const { return o->sceneTransform().mapRect(o->maskPath().boundingRect()); }
  // The tide panel opened by real taps: Reports, then its tide entry.
  void openTidePanel() {
    driver.tap(chart.rightMenu->button(QStringLiteral("mcReports"))->sceneBoundingRect().center());
    driver.wait(RightMenu::SLIDE_MS + 17);
    driver.tap(chart.reportPanel->findByName(QStringLiteral("mcTideDataButton"))->sceneBoundingRect().center());
    driver.wait(WelCome::SLIDE_MS + 17);
  }
};

// The window sizes of phones and tablets the layout is checked in.
const QSize SHAPES[] = {{480, 320}, {960, 640}, {1920, 1080}, {2400, 1080}, {2048, 1536}, {2560, 1080}};

QString shapeName(const QSize &s) { return QString::number(s.width()) + u'x' + QString::number(s.height()); }

// Whether a tap at the centre of object lands on it (or on a part of it).
bool reaches(const DisplayObject *object) {
  if (!object || !object->isVisible())
    return false;
  const DisplayObject *hit = platform::Stage::instance()->root()->hitTarget(object->sceneBoundingRect().center());
  return hit && (hit == object || object->isAncestorOf(hit));
}

bool near(const QRectF &a, const QRectF &b) {
  return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6 &&
         std::abs(a.right() - b.right()) < 1e-6 && std::abs(a.bottom() - b.bottom()) < 1e-6;
}
} // namespace

class ScreenShapesTest : public QObject {
  Q_OBJECT
private slots:
  void init() { Global::setRunMode(Global::MOBILE_MODE); }
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void layoutFillsTheWindow_data();
  void layoutFillsTheWindow();
  void resizeKeepsTheChart_data();
  void resizeKeepsTheChart();
  void resizeWhileThePanelSlides();
  void panelsLeaveTheMenuReachable_data();
  void panelsLeaveTheMenuReachable();
  void bottomPanelsKeepToTheBottomEdge_data();
  void bottomPanelsKeepToTheBottomEdge();
  void rotatedWithTheTidePanelOpen();
  void readoutWaitsForTheFirstReading_data();
  void readoutWaitsForTheFirstReading();
};

void ScreenShapesTest::layoutFillsTheWindow_data() {
  QTest::addColumn<QSize>("window");
  QTest::addColumn<QSizeF>("design");
  // The design's 320 units fill the height; a taller window than 3:2 the width.
  QTest::newRow("480x320") << QSize(480, 320) << QSizeF(480, 320);
  QTest::newRow("960x640") << QSize(960, 640) << QSizeF(480, 320);
  QTest::newRow("1920x1080") << QSize(1920, 1080) << QSizeF(320 * 1920 / 1080.0, 320);
  QTest::newRow("2400x1080") << QSize(2400, 1080) << QSizeF(320 * 2400 / 1080.0, 320);
  QTest::newRow("2048x1536") << QSize(2048, 1536) << QSizeF(480, 360);
  QTest::newRow("2560x1080") << QSize(2560, 1080) << QSizeF(320 * 2560 / 1080.0, 320);
}

void ScreenShapesTest::layoutFillsTheWindow() {
  QFETCH(QSize, window);
  QFETCH(QSizeF, design);
  ShapeFixture f(window);
  QCOMPARE(f.stage.view()->viewport()->size(), window);
  QCOMPARE(f.stage.designSize(), design);
  // No bars: the surface maps onto every pixel of the window, 3:2 included.
  const QRectF shown = f.stage.view()->viewportTransform().mapRect(f.stage.scene()->sceneRect());
  const QRectF whole(QPointF(0, 0), QSizeF(window));
  QVERIFY2(near(shown, whole), qPrintable(QDebug::toString(shown)));
  // The extra room is the chart window's; the design's parts keep their sizes.
  const QSizeF extra = design - QSizeF(480, 320);
  QCOMPARE(f.window(), QSizeF(425, 276) + extra);
  QVERIFY(near(f.clipOf(f.map()->MainContainerArea()), f.windowRect()));
  QCOMPARE(f.map()->MainArea()->sceneBoundingRect().size(), QSizeF(425, 276));
  // The chart's centre at the window's centre.
  QCOMPARE(f.map()->MainArea()->mapToScene(QPointF(0, 0)), f.windowRect().center());
  // The right menu on the right edge, the tools button on the header's.
  DisplayObject *dates = f.chart.rightMenu->childByName(QStringLiteral("mcDateMenu"));
  QVERIFY(dates);
  // (3.5 and 4 from the edge, as at 3:2.)
  QCOMPARE(design.width() - dates->sceneBoundingRect().right(), 3.5);
  DisplayObject *tools = f.chart.toolsMenu->childByName(QStringLiteral("btnTools"));
  QVERIFY(tools);
  QCOMPARE(design.width() - tools->sceneBoundingRect().right(), 4.0);
  // What the window shows at its edges is the screen's own drawing, not
  // the black round it: the header's bar at the top right, the right
  // menu's column at the bottom right, the chart window at the bottom left.
  const QImage frame = f.stage.view()->viewport()->grab().toImage();
  const QColor bar(0x0B, 0x2A, 0x4A);
  const QTransform toWindow = f.stage.view()->viewportTransform();
  const auto at = [&](qreal x, qreal y) { return frame.pixelColor(toWindow.map(QPointF(x, y)).toPoint()); };
  QCOMPARE(at(design.width() - 2, 20), bar);
  QCOMPARE(at(design.width() - 2, design.height() - 20), bar);
  QVERIFY(at(design.width() / 2, design.height() - 1) != QColor(Qt::black));

  // A pan from the window's far right (room the design did not have) moves
  // the zoomed chart, and the chart stays clipped to the window.
  f.chart.zoom->ResizeMap(2);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 3.0);
  const QPointF from(f.windowRect().right() - 15, f.windowRect().center().y());
  const QPointF before = f.map()->MainArea()->pos();
  f.driver.touch(0, QStringLiteral("begin"), from);
  f.driver.touch(0, QStringLiteral("move"), from - QPointF(30, 0));
  f.driver.touch(0, QStringLiteral("move"), from - QPointF(60, 0));
  QVERIFY(f.map()->TouchLayer()->isVisible());
  QVERIFY(near(f.clipOf(f.map()->TouchLayer()), f.windowRect()));
  f.driver.touch(0, QStringLiteral("end"), from - QPointF(60, 0));
  QCOMPARE(f.map()->MainArea()->pos().x(), before.x() - 60 / 3.0);
  QVERIFY(near(f.clipOf(f.map()->MainContainerArea()), f.windowRect()));
  // A pinch shows its snapshot inside the window, kept within the chart.
  const QPointF c = f.windowRect().center();
  f.driver.touch(0, QStringLiteral("begin"), c - QPointF(60, 0));
  f.driver.touch(1, QStringLiteral("begin"), c + QPointF(60, 0));
  f.driver.touch(1, QStringLiteral("move"), c + QPointF(200, 0));
  QVERIFY(f.map()->MainAreaBMP()->visibleFlag());
  QVERIFY(near(f.clipOf(f.map()->MainContainerArea()), f.windowRect()));
  DisplayObject *bmp = f.map()->MainAreaBMP();
  const QRectF snapshot = bmp->mapRectToScene(bmp->childrenBoundingRect());
  QVERIFY2(snapshot.contains(f.windowRect()), qPrintable(QDebug::toString(snapshot)));
  f.driver.touch(1, QStringLiteral("end"), c + QPointF(200, 0));
  f.driver.touch(0, QStringLiteral("end"), c - QPointF(60, 0));
  f.driver.wait(1000);
}

void ScreenShapesTest::resizeKeepsTheChart_data() {
  QTest::addColumn<bool>("pinch");
  QTest::addColumn<QSize>("from");
  QTest::addColumn<QSize>("to");
  QTest::addColumn<QSizeF>("chartWindow"); // after
  QTest::newRow("pan, 3:2 to 20:9") << false << QSize(960, 640) << QSize(2400, 1080)
                                    << QSizeF(425 + 320 * 2400 / 1080.0 - 480, 276);
  QTest::newRow("pan, 20:9 to 4:3") << false << QSize(2400, 1080) << QSize(2048, 1536) << QSizeF(425, 316);
  QTest::newRow("pinch, 3:2 to 21:9") << true << QSize(960, 640) << QSize(2560, 1080)
                                      << QSizeF(425 + 320 * 2560 / 1080.0 - 480, 276);
  QTest::newRow("pinch, 4:3 to 3:2") << true << QSize(2048, 1536) << QSize(960, 640) << QSizeF(425, 276);
}

// A rotation in the middle of a gesture: the chart keeps the point at the
// window's centre and its scale, the gesture goes on, and everything the
// chart draws stays clipped to the new window.
void ScreenShapesTest::resizeKeepsTheChart() {
  QFETCH(bool, pinch);
  QFETCH(QSize, from);
  QFETCH(QSize, to);
  QFETCH(QSizeF, chartWindow);
  ShapeFixture f(from);
  f.chart.zoom->ResizeMap(2);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  const QPointF c = f.windowRect().center();
  f.driver.touch(0, QStringLiteral("begin"), c - QPointF(40, 0));
  if (pinch) {
    f.driver.touch(1, QStringLiteral("begin"), c + QPointF(40, 0));
    f.driver.touch(1, QStringLiteral("move"), c + QPointF(100, 0));
  } else {
    f.driver.touch(0, QStringLiteral("move"), c - QPointF(70, 0));
  }
  const QPointF centreBefore = f.onChart(f.windowRect().center());
  const qreal shownScale = f.map()->MainArea()->sceneTransform().m11();
  resizeWindow(f.stage, to);
  QCOMPARE(f.stage.view()->viewport()->size(), to);
  QCOMPARE(f.window(), chartWindow);
  QVERIFY(near(f.clipOf(f.map()->MainContainerArea()), f.windowRect()));
  QVERIFY(near(f.clipOf(f.map()->TouchLayer()), f.windowRect()));
  const QPointF centreAfter = f.onChart(f.windowRect().center());
  QVERIFY2(QLineF(centreBefore, centreAfter).length() < 1e-6, qPrintable(QDebug::toString(centreAfter)));
  QCOMPARE(f.map()->MainArea()->sceneTransform().m11(), shownScale);
  // The gesture goes on from where its fingers are on the new surface.
  const QPointF c2 = f.windowRect().center();
  if (pinch) {
    QVERIFY(f.map()->MainAreaBMP()->visibleFlag());
    f.driver.touch(1, QStringLiteral("end"), c2 + QPointF(100, 0));
    f.driver.touch(0, QStringLiteral("end"), c2 - QPointF(40, 0));
    f.driver.wait(1100);
    QVERIFY(!f.map()->MainAreaBMP()->visibleFlag() && f.map()->MainArea()->visibleFlag());
    QVERIFY(f.map()->MainContainerArea()->scaleX() > 3.0);
  } else {
    f.driver.touch(0, QStringLiteral("move"), c2 - QPointF(40, 0));
    const QPointF at = f.map()->MainArea()->pos();
    f.driver.touch(0, QStringLiteral("move"), c2 - QPointF(70, 0));
    QCOMPARE(f.map()->MainArea()->pos().x(), at.x() - 30 / 3.0);
    f.driver.touch(0, QStringLiteral("end"), c2 - QPointF(70, 0));
  }
  QVERIFY(near(f.clipOf(f.map()->MainContainerArea()), f.windowRect()));
  // The labels' strips are clipped to the new window too.
  QVERIFY(near(f.clipOf(f.map()->LatitudeArea()), f.windowRect()));
  QVERIFY(near(f.clipOf(f.map()->LongitudeArea()), f.windowRect()));
}

// The report panel slides in from the right menu; a rotation halfway takes
// it along, and it comes to rest where it rests on the new surface.
void ScreenShapesTest::resizeWhileThePanelSlides() {
  ShapeFixture f(QSize(960, 640));
  RightMenu *menu = f.chart.rightMenu;
  DisplayObject *reports = menu->childByName(QStringLiteral("mcReports"));
  QVERIFY(reports);
  f.driver.tap(reports->sceneBoundingRect().center());
  f.driver.wait(1000);
  const qreal restsFromRight = 480 - f.chart.reportPanel->scenePos().x();
  f.driver.tap(reports->sceneBoundingRect().center());
  f.driver.wait(1000);
  QVERIFY(!f.chart.reportPanel->isVisible());
  f.driver.tap(reports->sceneBoundingRect().center());
  f.driver.wait(RightMenu::SLIDE_MS / 2);
  const qreal halfway = f.chart.reportPanel->scenePos().x();
  resizeWindow(f.stage, QSize(2400, 1080));
  const qreal extra = 320 * 2400 / 1080.0 - 480;
  QCOMPARE(f.stage.extraSize().width(), extra);
  QCOMPARE(f.chart.reportPanel->scenePos().x(), halfway + extra);
  f.driver.wait(RightMenu::SLIDE_MS);
  QVERIFY(f.chart.reportPanel->isVisible());
  QCOMPARE(f.stage.designSize().width() - f.chart.reportPanel->scenePos().x(), restsFromRight);
}

void ScreenShapesTest::panelsLeaveTheMenuReachable_data() {
  QTest::addColumn<QSize>("window");
  QTest::addColumn<QString>("panel"); // a report entry, or another panel
  const QString panels[] = {QStringLiteral("mcTideDataButton"), QStringLiteral("mcHotBiteReportsButton"),
                            QStringLiteral("mcBuoyDataButton"), QStringLiteral("mcWrittenButton"),
                            QStringLiteral("sun and moon"),     QStringLiteral("route")};
  for (const QSize &window : SHAPES)
    for (const QString &panel : panels)
      QTest::newRow(qPrintable(shapeName(window) + u' ' + panel)) << window << panel;
}

// Whichever panel rests open, real taps reach the right menu's Reports and
// Sun/Moon, the report list opens over it with every entry reachable, and
// the panel's own close still closes it.
void ScreenShapesTest::panelsLeaveTheMenuReachable() {
  QFETCH(QSize, window);
  QFETCH(QString, panel);
  ShapeFixture f(window);
  RightMenu *menu = f.chart.rightMenu;
  DisplayObject *reports = menu->button(QStringLiteral("mcReports"));
  DisplayObject *sunMoon = menu->button(QStringLiteral("mcSunMoon"));
  QVERIFY(reports && sunMoon);
  const auto tapOn = [&f](const DisplayObject *o, int ms) {
    f.driver.tap(o->sceneBoundingRect().center());
    f.driver.wait(ms);
  };
  DisplayObject *opened = nullptr;
  DisplayObject *close = nullptr;
  if (panel.startsWith(u"mc")) {
    tapOn(reports, RightMenu::SLIDE_MS + 17);
    DisplayObject *entry = f.chart.reportPanel->findByName(panel);
    QVERIFY(reaches(entry));
    tapOn(entry, WelCome::SLIDE_MS + 17);
    opened = f.chart.welcome;
    close = f.chart.welcome->closeButton();
  } else if (panel == u"sun and moon") {
    tapOn(sunMoon, SunMoon::ANIMATION_MS + 17);
    opened = f.chart.sunMoon;
    close = f.chart.sunMoon->findByName(QStringLiteral("btnClose"));
  } else {
    tapOn(f.chart.toolsMenu->findByName(QStringLiteral("btnTools")), 100);
    tapOn(f.chart.toolsMenu->findByName(QStringLiteral("btnRoute")), 100);
    opened = f.chart.route;
    close = f.chart.route->findByName(QStringLiteral("btnBack"));
  }
  QVERIFY(opened->isVisible());
  QVERIFY(close);
  QVERIFY(reaches(reports));
  QVERIFY(reaches(sunMoon));
  // The report list opens with every entry free to tap, and closes again.
  tapOn(reports, RightMenu::SLIDE_MS + 17);
  QVERIFY(menu->reportPanel()->isVisible());
  for (const char *entry : {"mcTideDataButton", "mcBuoyDataButton", "mcHotBiteReportsButton", "mcWrittenButton"})
    QVERIFY2(reaches(f.chart.reportPanel->findByName(QString::fromLatin1(entry))), entry);
  tapOn(reports, RightMenu::SLIDE_MS + 17);
  QVERIFY(!menu->reportPanel()->isVisible());
  // So does the layers panel, its list's arrows and its close free to tap.
  tapOn(menu->button(QStringLiteral("mcLayers")), 600);
  for (const char *part : {"mcUp", "mcDown", "btnClose"})
    QVERIFY2(reaches(f.chart.displayOptions->findByName(QString::fromLatin1(part))), part);
  tapOn(f.chart.displayOptions->findByName(QStringLiteral("btnClose")), 600);
  QVERIFY(!f.chart.displayOptions->isVisible());
  // Sun and moon opens (the list's tap closed it if it was the one open).
  tapOn(sunMoon, SunMoon::ANIMATION_MS + 17);
  QVERIFY(f.chart.sunMoon->isVisible());
  if (opened != f.chart.sunMoon) {
    tapOn(sunMoon, SunMoon::ANIMATION_MS + 17);
    QVERIFY(!f.chart.sunMoon->isVisible());
    QVERIFY(opened->isVisible());
  }
  QVERIFY(reaches(close));
  tapOn(close, 600);
  QVERIFY(!opened->isVisible());
}

void ScreenShapesTest::bottomPanelsKeepToTheBottomEdge_data() {
  QTest::addColumn<QString>("panel");
  QTest::newRow("tide") << QStringLiteral("tide");
  QTest::newRow("route") << QStringLiteral("route");
  QTest::newRow("range and bearing") << QStringLiteral("range");
  QTest::newRow("animation") << QStringLiteral("animation");
  QTest::newRow("layer loading bar") << QStringLiteral("loading");
}

// On a screen taller than 3:2 the panels resting on the design's bottom
// edge stay on the screen's: the extra height lies above them, the chart's.
// Rotated there and back with the tide panel open, it follows each time.
void ScreenShapesTest::bottomPanelsKeepToTheBottomEdge() {
  QFETCH(QString, panel);
  ShapeFixture f(QSize(2048, 1536));
  DisplayObject *object = panel == u"tide"        ? static_cast<DisplayObject *>(f.chart.welcome)
                          : panel == u"route"     ? f.chart.route
                          : panel == u"range"     ? f.chart.rangeAndBearing
                          : panel == u"animation" ? static_cast<DisplayObject *>(f.chart.animation)
                                                  : f.chart.layerLoading;
  QVERIFY(object);
  if (panel == u"tide") {
    f.openTidePanel();
    QVERIFY(f.chart.welcome->isVisible());
  }
  const qreal tall = object->scenePos().y();
  const qreal closeTall = f.chart.welcome->closeButton()->y();
  resizeWindow(f.stage, QSize(960, 640));
  QCOMPARE(f.stage.extraSize(), QSizeF(0, 0));
  QCOMPARE(object->scenePos().y(), tall - 40);
  if (panel == u"tide")
    QCOMPARE(f.chart.welcome->closeButton()->y(), closeTall - 40);
  resizeWindow(f.stage, QSize(2048, 1536));
  QCOMPARE(object->scenePos().y(), tall);
}

// Rotated to a tablet's 4:3 with the tide panel open, and zoomed there, the
// window shows what a repaint of all of it shows: the chart's repaints of
// its window (new tiles after a change of scale) end at the window's edge,
// which the panel, resting left of the right menu, does not cross. (A
// repaint ending inside a large picture drawn as vectors leaves its last
// column a shade off.)
void ScreenShapesTest::rotatedWithTheTidePanelOpen() {
  ShapeFixture f(QSize(1920, 1080));
  f.stage.view()->show();
  f.openTidePanel();
  QVERIFY(f.chart.welcome->isVisible());
  QVERIFY(f.driver.windowIsFresh());
  resizeWindow(f.stage, QSize(2048, 1536));
  f.driver.wait(100);
  QVERIFY(f.driver.windowIsFresh());
  f.chart.zoom->ResizeMap(1);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1100);
  QVERIFY(f.driver.windowIsFresh());
  QVERIFY(f.chart.welcome->isVisible());
}

void ScreenShapesTest::readoutWaitsForTheFirstReading_data() {
  QTest::addColumn<bool>("byFix");
  QTest::newRow("the first touch") << false;
  QTest::newRow("the first fix") << true;
}

// No empty box over the markers: the readout waits out of view for its
// first reading, and takes no tap where it lies; the header's pointer icon
// tells where it is and still slides it away and back.
void ScreenShapesTest::readoutWaitsForTheFirstReading() {
  QFETCH(bool, byFix);
  ShapeFixture f(QSize(960, 640));
  PointerPosition *readout = f.chart.pointer;
  DisplayObject *icon = f.chart.mapHeader->childByName(QStringLiteral("mcPointerIcon"));
  QVERIFY(icon);
  const QRectF window = f.windowRect();
  const auto shown = [readout] { return readout->mapRectToScene(readout->childrenBoundingRect()); };
  QVERIFY(!shown().isEmpty());
  QVERIFY(!readout->isVisible());
  QVERIFY2(!shown().intersects(window), qPrintable(QDebug::toString(shown())));
  QCOMPARE(icon->currentFrame(), 1);
  // Where it rests, a press is the chart's, shown or not.
  const QPointF under(40, 80);
  QVERIFY(f.map()->takesPointerAt(under));
  if (byFix) {
    f.map()->updateBoatIconPosition(true, 33.2, -118.1);
  } else {
    f.driver.touch(0, QStringLiteral("begin"), window.center());
    f.driver.touch(0, QStringLiteral("end"), window.center());
  }
  f.driver.wait(PointerPosition::SLIDE_MS + 17);
  QVERIFY(readout->isVisible());
  QCOMPARE(icon->currentFrame(), 2);
  QVERIFY2(shown().contains(under), qPrintable(QDebug::toString(shown())));
  QVERIFY(f.map()->takesPointerAt(under));
  // The icon slides it away, and a later reading leaves it there.
  f.driver.tap(icon->sceneBoundingRect().center());
  f.driver.wait(PointerPosition::SLIDE_MS + 17);
  QVERIFY(!readout->isVisible());
  QCOMPARE(icon->currentFrame(), 1);
  f.driver.touch(0, QStringLiteral("begin"), window.center());
  f.driver.touch(0, QStringLiteral("end"), window.center());
  f.map()->updateBoatIconPosition(true, 33.2, -118.1);
  f.driver.wait(PointerPosition::SLIDE_MS + 17);
  QVERIFY(!readout->isVisible());
  f.driver.tap(icon->sceneBoundingRect().center());
  f.driver.wait(PointerPosition::SLIDE_MS + 17);
  QVERIFY(readout->isVisible());
  QCOMPARE(icon->currentFrame(), 2);
}

FISHCHART_TEST_MAIN(ScreenShapesTest)
#include "tst_screen_shapes.moc"
