#include "ChartFixture.h"

#include "chart/CoordinateLabels.h"
#include "chart/GridLines.h"
#include "chart/MapHeader.h"

#include "shell/Global.h"
#include "shell/LayerLoading.h"

#include "platform/TextField.h"

#include <QScopeGuard>

using namespace charttest;
using platform::DisplayObject;

class ChartTest : public QObject {
  Q_OBJECT
private slots:
  void textHelpers_data();
  void textHelpers();
  void coordinates();
  void loading();
  void screenStack();
  void endOfLoadingReachesTheChain();
  void offlineMissingImage();
  void replacedImagesEndInTheirRecords();
  void theLastPickedPictureStays();
  void readoutShowsAReasonWhole_data();
  void readoutShowsAReasonWhole();
  void grid_data();
  void grid();
  void gridKeepsItsSizeOnScreen();
  void aSecondLatlongLayerReplacesTheNavigation();
  void pointerButtonSlidesTheReadout();
  void layerSwitching();
  void labelsSitAtTheirLines_data();
  void labelsSitAtTheirLines();
};

void ChartTest::textHelpers_data() {
  QTest::addColumn<QString>("dms");
  QTest::addColumn<QString>("dmm");
  QTest::newRow("half minute") << "32.05.30"
                               << "32.05.500";
  QTest::newRow("no seconds") << "117.45.00"
                              << "117.45.000";
  QTest::newRow("59 seconds") << "33.00.59"
                              << "33.00.983";
  QTest::newRow("one digit degree") << "7.00.00"
                                    << "7.00.000";
}

void ChartTest::textHelpers() {
  QFETCH(QString, dms);
  QFETCH(QString, dmm);
  QCOMPARE(Global::ConvertDMSToDMM(dms), dmm);
  QCOMPARE(Global::LeadingZeroPad(QStringLiteral("5"), 2), QStringLiteral("05"));
  QCOMPARE(Global::LeadingZeroPad(QString(), 2), QStringLiteral("00"));
  QCOMPARE(Global::LeadingZeroPad(QStringLiteral("123"), 2), QStringLiteral("123"));
}

void ChartTest::coordinates() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  QVERIFY(f.map()->isComplete());
  LatLangLabel *nav = f.nav();
  QVERIFY(nav);
  const qreal W = f.chart.session.common->AreaWidth(), H = f.chart.session.common->AreaHeight();
  QCOMPARE(W, 425.0);
  QCOMPARE(H, f.window().height());
  const qreal yRef = H / 2 - 30 * H / 90; // the line of 33 degrees
  const qreal perSecond = H / 5400;       // pixels per second of latitude

  QCOMPARE(nav->latitudeText(H / 2), QStringLiteral("32.30.000"));
  QCOMPARE(nav->latitudeText(-H / 2), QStringLiteral("34.00.000"));
  QCOMPARE(nav->longitudeText(W / 2), QStringLiteral("117.00.000"));
  QCOMPARE(nav->longitudeText(-W / 2), QStringLiteral("119.20.000"));
  QCOMPARE(nav->latitudeText(yRef + perSecond), QStringLiteral("32.59.983"));
  QCOMPARE(nav->latitudeText(yRef - 100 * perSecond), QStringLiteral("33.01.667"));
  QCOMPARE(nav->getLatitudeString(-H / 2), QStringLiteral("N 34.00.000"));
  // The exact position, not cut to whole minutes.
  QCOMPARE(nav->getLatitude(yRef - 100 * perSecond), 33 + 100 / 3600.0);

  QCOMPARE(nav->getYPositionByLatitude(QStringLiteral("N.33")), yRef);
  QVERIFY(qAbs(nav->getYPositionByLatitude(QStringLiteral("N.32.45")) - (yRef + 15 * H / 90)) < 1e-9);
  QVERIFY(qAbs(nav->getXPositionByLongitude(QStringLiteral("W.118.30.00")) - (W / 2 - 90 * W / 140)) < 1e-9);

  // Round trips agree within one second of arc.
  Global::NotationType = QStringLiteral("DMS");
  for (qreal y = -H / 2; y <= H / 2; y += H / 37) {
    QString dms = QStringLiteral("N.") + nav->latitudeText(y);
    QVERIFY2(qAbs(nav->getYPositionByLatitude(dms) - y) <= perSecond, qPrintable(dms));
  }
  for (qreal x = -W / 2; x <= W / 2; x += W / 41) {
    QString dms = QStringLiteral("W.") + nav->longitudeText(x);
    QVERIFY2(qAbs(nav->getXPositionByLongitude(dms) - x) <= W / (140 * 60), qPrintable(dms));
  }
  Global::NotationType = QStringLiteral("DMM");
}

void ChartTest::loading() {
  ChartFixture f;
  QString small = f.serve(QStringLiteral("/small.png"), png(64, 32, Qt::blue));
  QString big = f.serve(QStringLiteral("/big.png"), png(300, 500, Qt::green));
  f.configure(QStringLiteral("<layer id=\"1\" name=\"base\" title=\"Base\" active=\"true\">%1</layer>"
                             "<layer id=\"2\" name=\"empty\" title=\"Empty\" active=\"true\"></layer>"
                             "<layer id=\"3\" name=\"sstlayer\" title=\"SST\" active=\"false\" radiobutton=\"true\" "
                             "selected=\"true\">%2</layer>"
                             "<layer id=\"4\" name=\"chllayer\" title=\"CHL\" radiobutton=\"true\">%2</layer>"
                             "<layer id=\"5\" name=\"buyos\" title=\"Buoys\" active=\"true\" radiobutton=\"true\" "
                             "selected=\"true\"></layer>"
                             "<layer id=\"6\" name=\"latlong\" title=\"Grid\" active=\"true\" radiobutton=\"true\" "
                             "selected=\"false\"></layer>")
                  .arg(small, big));
  QVERIFY(f.map()->isComplete());
  QCOMPARE(f.map()->imageCount(), 3); // the empty layers are not counted
  QCOMPARE(f.server.requests(QStringLiteral("/small.png")).size(), 1);
  QCOMPARE(f.server.requests(QStringLiteral("/big.png")).size(), 2);

  const auto &layers = f.map()->LayerArray();
  QCOMPARE(layers.size(), 6);
  const QRectF chart(-212.5, -f.window().height() / 2, 425, f.window().height());
  // Images of any size fill exactly the chart area.
  for (int i : {0, 2, 3}) {
    auto *image = imageOf(layers[i]);
    QVERIFY2(image, qPrintable(layers[i]->Name));
    QRectF b = image->getBounds(f.map()->MainArea());
    QVERIFY2(qAbs(b.left() - chart.left()) < 1e-6 && qAbs(b.width() - chart.width()) < 1e-6 &&
                 qAbs(b.height() - chart.height()) < 1e-6,
             qPrintable(layers[i]->Name));
  }
  QVERIFY(!imageOf(layers[1]));
  QVERIFY(layers[0]->visibleFlag());
  // active "false": hidden with no button, even when selected.
  QVERIFY(!layers[2]->visibleFlag());
  QVERIFY(!layers[2]->RadioButtonObject);
  // A button with no active: takes no touches, shown only when selected.
  QVERIFY(layers[3]->RadioButtonObject);
  QVERIFY(!layers[3]->RadioButtonObject->mouseEnabled());
  QVERIFY(!layers[3]->visibleFlag());
  // A selected layer with an overlay container shows it.
  QVERIFY(layers[4]->Area == f.map()->BuoysArea());
  QVERIFY(f.map()->BuoysArea()->visibleFlag());
  QCOMPARE(layers[4]->RadioButtonObject->look(), 2);
  QCOMPARE(layers[5]->RadioButtonObject->look(), 1);
  // Buttons in document order, each below the one before; the breaks
  // layer's own two come after them, then the catches' and night mode's two last.
  const QList<DisplayObject *> buttons = f.chart.displayOptions->Container()->children();
  QCOMPARE(buttons.size(), 3 + 2 + 1 + 2);
  QCOMPARE(static_cast<MyRadioButton *>(buttons[5])->Id(), QStringLiteral("catches"));
  QCOMPARE(static_cast<MyRadioButton *>(buttons[0])->Id(), QStringLiteral("chllayer"));
  QCOMPARE(static_cast<MyRadioButton *>(buttons[1])->Id(), QStringLiteral("buyos"));
  QCOMPARE(buttons[1]->y(), buttons[0]->y() + static_cast<MyRadioButton *>(buttons[0])->Height);
  QCOMPARE(buttons[2]->y(), buttons[1]->y() + static_cast<MyRadioButton *>(buttons[1])->Height);
  // The stack after the completion.
  QStringList order;
  for (DisplayObject *c : f.map()->MainContainerArea()->children())
    order << c->name();
  QCOMPARE(order, QStringList({"mcBG", "OriginalArea", "MainArea", "BreaksArea", "GridArea", "BoatArea", "MainAreaBMP",
                               "BuoysArea", "BythymetryArea", "HoteByteArea", "CatchArea", "TraceRouteArea",
                               "TraceArea", "MarkerArea", "CatchSpotArea"}));
  QVERIFY(!f.map()->getSelectedMapArea());
}

void ChartTest::screenStack() {
  ChartFixture f;
  auto names = [&f] {
    QStringList out;
    for (DisplayObject *c : f.screen->children())
      out << c->name();
    return out;
  };
  // While the chart loads the panels lie beneath it and take no touch meant
  // for it; the layer loading bar is above the chart.
  QCOMPARE(names(), QStringList({"RangeCursor",   "RouteCursor",     "TopHeader",         "MapHeader",
                                 "ToolsMenu",     "PointerPosition", "SeaBadge",          "ZoomMap",
                                 "RightMenu",     "DisplayOptions",  "DateMenu",          "WelCome",
                                 "RoutePlaning",  "RangeAndBearing", "Animation",         "Help",
                                 "SeaPanel",      "CatchTable",      "CatchCard",         "CatchUndo",
                                 "CatchForm",     "SunMoon",         "MainContainerArea", "LatitudeArea",
                                 "LatitudeArea2", "LongitudeArea",   "LongitudeArea2",    "NightShade",
                                 "TouchLayer",    "LayerLoading"}));
  QCOMPARE(common::Loading::inst->parentObject(), f.screen);
  f.configure(LATLONG_ONLY);
  QVERIFY(f.map()->isComplete());
  QCOMPARE(names(),
           QStringList({"RangeCursor",   "RouteCursor",   "SunMoon",         "MainContainerArea", "LatitudeArea",
                        "LatitudeArea2", "LongitudeArea", "LongitudeArea2",  "NightShade",        "TouchLayer",
                        "LayerLoading",  "TopHeader",     "MapHeader",       "ToolsMenu",         "PointerPosition",
                        "SeaBadge",      "ZoomMap",       "RightMenu",       "DisplayOptions",    "DateMenu",
                        "WelCome",       "RoutePlaning",  "RangeAndBearing", "Animation",         "Help",
                        "SeaPanel",      "CatchTable",    "CatchCard",       "CatchUndo",         "CatchForm"}));
}

namespace {
// Stands in for the start-up chain: records what the chart screen asks of it.
struct RecordingMain : MainInterface {
  QStringList *calls;
  explicit RecordingMain(QStringList *log) : calls(log) {}
  DisplayObject *appRoot() override { return nullptr; }
  void draw() override {}
  void loadUI() override {}
  void readRegionXML() override {}
  void removeLoading() override { *calls << QStringLiteral("removeLoading"); }
  void SetOverlay() override {}
  void loadCss() override {}
  void readConfiguration() override {}
};
} // namespace

// The end of a load takes the loading overlay away before the map's other
// sections are handed out, once, through the chart screen's wiring.
void ChartTest::endOfLoadingReachesTheChain() {
  QStringList calls;
  RecordingMain main(&calls);
  Global::main = &main;
  const auto forget = qScopeGuard([] { Global::main = nullptr; });
  {
    ChartFixture f;
    connect(f.map(), &MapArea::handOutSections, f.map(), [&calls] { calls << QStringLiteral("handOutSections"); });
    f.configure(LATLONG_ONLY);
    QVERIFY(f.map()->isComplete());
    f.driver.wait(100);
  }
  QCOMPARE(calls, QStringList({"removeLoading", "handOutSections"}));
}

void ChartTest::offlineMissingImage() {
  ChartFixture f;
  Global::OfflineMode = true;
  f.configure(LATLONG_ONLY +
              QStringLiteral("<layer id=\"9\" name=\"base\" active=\"true\">http://127.0.0.1:1/x.png</layer>"));
  Global::OfflineMode = false;
  QVERIFY(f.map()->isComplete());
  QVERIFY(!imageOf(f.map()->LayerArray().at(1)));
}

void ChartTest::replacedImagesEndInTheirRecords() {
  ChartFixture f;
  f.configure(LATLONG_ONLY +
              QStringLiteral("<layer id=\"2\" name=\"sstlayer\" active=\"true\" type=\"radio\"></layer>"
                             "<layer id=\"3\" name=\"chllayer\" active=\"true\" type=\"radio\"></layer>"));
  QVERIFY(f.map()->isComplete());
  // The first asked finishes last.
  QString slow = f.serve(QStringLiteral("/sst.png"), png(40, 40, Qt::red), 300);
  QString fast = f.serve(QStringLiteral("/chl.png"), png(20, 20, Qt::yellow));
  f.map()->loadLayerImage(QStringLiteral("sstlayer"), slow, QStringLiteral("R00000/images/L_SST1.png"));
  f.map()->loadLayerImage(QStringLiteral("chllayer"), fast, QStringLiteral("R00000/images/L_CHL1.png"));
  for (int i = 0; i < 100; ++i)
    f.driver.wait(16);
  auto widthOf = [&](const QString &name) {
    auto *b = imageOf(f.chart.session.layerManager->getLayerByName(name));
    return b ? b->image().width() : 0;
  };
  QCOMPARE(widthOf(QStringLiteral("sstlayer")), 40);
  QCOMPARE(widthOf(QStringLiteral("chllayer")), 20);
  QCOMPARE(f.map()->getSelectedMapArea()->Name, QStringLiteral("sstlayer"));
  f.map()->loadLayerImage(QStringLiteral("nosuchlayer"), fast, QString());
}

// Two replacements of one layer, the first asked arriving last: the picture
// asked for last stays, and a load that brings none keeps it too.
void ChartTest::theLastPickedPictureStays() {
  ChartFixture f;
  f.configure(LATLONG_ONLY +
              QStringLiteral("<layer id=\"2\" name=\"sstlayer\" active=\"true\" type=\"radio\"></layer>"));
  QVERIFY(f.map()->isComplete());
  QString slow = f.serve(QStringLiteral("/old.png"), png(40, 40, Qt::red), 300);
  QString fast = f.serve(QStringLiteral("/new.png"), png(20, 20, Qt::yellow));
  QList<bool> heard;
  auto listen = [&heard](bool placed) { heard.append(placed); };
  f.map()->loadLayerImage(QStringLiteral("sstlayer"), slow, QString(), listen);
  f.map()->loadLayerImage(QStringLiteral("sstlayer"), fast, QString(), listen);
  for (int i = 0; i < 100; ++i)
    f.driver.wait(16);
  MapAreaVO *record = f.chart.session.layerManager->getLayerByName(QStringLiteral("sstlayer"));
  QVERIFY(imageOf(record));
  QCOMPARE(imageOf(record)->image().width(), 20);
  QCOMPARE(heard, QList<bool>{true});
  f.map()->loadLayerImage(QStringLiteral("sstlayer"), f.server.urlText(QStringLiteral("/missing.png")), QString(),
                          listen);
  for (int i = 0; i < 50; ++i)
    f.driver.wait(16);
  QVERIFY(imageOf(record));
  QCOMPARE(imageOf(record)->image().width(), 20);
  QCOMPARE(heard, (QList<bool>{true, false}));
}

void ChartTest::readoutShowsAReasonWhole_data() {
  QTest::addColumn<QString>("reason");
  QTest::newRow("a date") << QStringLiteral("Wed, Dec 23 2026");
  QTest::newRow("a notice longer than the line") << QStringLiteral("Mon, Dec 21 2026 not saved for offline use");
}

// The reason line shows all of its text inside the panel, clear of the GPS
// status below it; a short one gives the panel back its size.
void ChartTest::readoutShowsAReasonWhole() {
  QFETCH(QString, reason);
  ChartFixture f;
  PointerPosition *readout = f.chart.pointer;
  const QRectF before = readout->getBounds();
  auto *field = readout->child<platform::TextField>(QStringLiteral("txtReason"));
  auto *gps = readout->child<platform::TextField>(QStringLiteral("txtGPSStatus"));
  gps->setText(QStringLiteral("GPS: no fix"));
  readout->setReasonText(reason);
  QCOMPARE(readout->ReasonText(), reason);
  QVERIFY2(field->textWidth() <= field->fieldWidth(), qPrintable(QString::number(field->textWidth())));
  QVERIFY(field->textHeight() <= field->fieldHeight() + 0.5);
  const QRectF box = field->getBounds();
  const DisplayObject *back = readout->childByName(QStringLiteral("mcBack"));
  QVERIFY(back);
  QVERIFY(back->getBounds().contains(box));
  QVERIFY(gps->getBounds().top() >= box.bottom() - 0.5);
  QVERIFY(back->getBounds().contains(gps->getBounds()));
  readout->setReasonText(QStringLiteral("land"));
  QCOMPARE(readout->getBounds(), before);
}

void ChartTest::grid_data() {
  QTest::addColumn<QString>("startLat");
  QTest::addColumn<QStringList>("coarse");
  QTest::addColumn<QStringList>("fine");
  QTest::addColumn<bool>("firstOnBottom");
  QTest::newRow("half degree edge") << "N.32.30" << QStringList{"N33°", "N34°"}
                                    << QStringList{"30'", "40'", "50'", "N33°", "10'",
                                                   "20'", "30'", "40'", "50'",  "N34°"}
                                    << false;
  QTest::newRow("whole degree edge") << "N.33.00" << QStringList{"N33°", "N34°"}
                                     << QStringList{"N33°", "10'", "20'", "30'", "40'", "50'", "N34°"} << true;
}

void ChartTest::grid() {
  QFETCH(QString, startLat);
  QFETCH(QStringList, coarse);
  QFETCH(QStringList, fine);
  QFETCH(bool, firstOnBottom);
  ChartFixture f;
  f.configure(LATLONG_ONLY, startLat);
  LatLangLabel *nav = f.nav();
  auto texts = [](CoordinateLabels *set) {
    QStringList out;
    // Bottom to top: labels are placed from the bottom edge up.
    for (platform::TextField *l : set->labels())
      out << l->text().trimmed();
    return out;
  };
  QCOMPARE(nav->grid()->horizontalCount(), coarse.size());
  QCOMPARE(nav->grid2()->horizontalCount(), fine.size());
  QCOMPARE(texts(nav->latitudeLabel()), coarse);
  QCOMPARE(texts(nav->latitudeLabel2()), fine);
  const qreal H = f.chart.session.common->AreaHeight();
  QCOMPARE(nav->grid()->StartLineY() == H, firstOnBottom);
  // The coarse set shows at scale 1.
  QVERIFY(nav->grid()->visibleFlag() && nav->latitudeLabel()->visibleFlag() && nav->longitudeLabel()->visibleFlag());
  QVERIFY(!nav->grid2()->visibleFlag() && !nav->latitudeLabel2()->visibleFlag());
  QCOMPARE(texts(nav->longitudeLabel()), QStringList({"W117°", "W118°", "W119°"}));
}

void ChartTest::gridKeepsItsSizeOnScreen() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  LatLangLabel *nav = f.nav();
  platform::TextField *label = nav->longitudeLabel2()->labels().first();
  const QRectF before = label->getBounds();
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 4.0);
  // Lines 0.5 pixels thick on screen, labels of the same size.
  GridLines *fine = nav->grid2();
  QVERIFY(fine->visibleFlag() && !nav->grid()->visibleFlag());
  const DisplayObject *horizontal = fine->lines().first();
  const DisplayObject *vertical = fine->lines().last();
  QVERIFY(qAbs(horizontal->getBounds().height() - 0.5) < 1e-6);
  QVERIFY(qAbs(vertical->getBounds().width() - 0.5) < 1e-6);
  QRectF after = label->getBounds();
  QVERIFY(qAbs(after.width() - before.width()) < 1e-6 && qAbs(after.height() - before.height()) < 1e-6);
}

// A document may name "latlong" twice: the second layer's navigation is the
// chart's, and the first leaves nothing behind that a zoom or a touch runs.
void ChartTest::aSecondLatlongLayerReplacesTheNavigation() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"latlong\" active=\"true\"></layer>"));
  QVERIFY(f.map()->isComplete());
  QPointer<LatLangLabel> second = f.nav();
  f.driver.wait(16);
  QCOMPARE(f.map()->navigation(), second.data());
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(ZoomMap::COMMIT_MS);
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 4.0);
  f.driver.mouse(QStringLiteral("down"), f.centre());
  f.driver.mouse(QStringLiteral("up"), f.centre());
  QVERIFY(second && second->dragMarker()->visibleFlag());
  QCOMPARE(second->dragMarker()->scaleX(), 0.25);
  QVERIFY(f.chart.pointer->LatitudeText().startsWith(u'N'));
}

void ChartTest::pointerButtonSlidesTheReadout() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  PointerPosition *readout = f.chart.pointer;
  DisplayObject *icon = f.chart.mapHeader->childByName(QStringLiteral("mcPointerIcon"));
  const qreal in = 3, out = -readout->width() - 3;
  const bool shown = readout->isVisible();
  QCOMPARE(icon->currentFrame(), shown ? 2 : 1);
  for (bool nowShown : {!shown, shown}) {
    f.driver.tap(icon->getBounds().center());
    f.driver.wait(PointerPosition::SLIDE_MS);
    QCOMPARE(readout->x(), nowShown ? in : out);
    QCOMPARE(icon->currentFrame(), nowShown ? 2 : 1);
  }
}

void ChartTest::layerSwitching() {
  ChartFixture f;
  f.configure(QStringLiteral("<layer id=\"1\" name=\"latlong\" title=\"Grid\" active=\"true\" radiobutton=\"true\" "
                             "selected=\"true\"></layer>"
                             "<layer id=\"2\" name=\"mapdetaillayer\" title=\"Depth\" active=\"true\" "
                             "radiobutton=\"true\" selected=\"true\"></layer>"));
  MyRadioButton *grid = f.map()->LayerArray().at(0)->RadioButtonObject;
  QCOMPARE(grid->look(), 2);
  // The buttons lie in the layers panel, which slides in first.
  f.chart.displayOptions->show();
  f.driver.wait(DisplayOptions::SLIDE_MS);
  f.driver.tap(grid->getBounds().center());
  QCOMPARE(grid->look(), 1);
  for (DisplayObject *o : {f.map()->GridArea(), f.map()->LatitudeArea(), f.map()->LatitudeArea2(),
                           f.map()->LongitudeArea(), f.map()->LongitudeArea2()})
    QVERIFY2(!o->visibleFlag(), qPrintable(o->name()));
  MyRadioButton *depth = f.map()->LayerArray().at(1)->RadioButtonObject;
  f.driver.tap(depth->getBounds().center());
  QVERIFY(!f.map()->BythymetryArea()->visibleFlag());
  QVERIFY(!f.map()->LayerArray().at(1)->visibleFlag());
}

void ChartTest::labelsSitAtTheirLines_data() {
  QTest::addColumn<int>("level");
  for (int level : {0, 1, 3, 9})
    QTest::addRow("scale %d", level + 1) << level;
}

void ChartTest::labelsSitAtTheirLines() {
  QFETCH(int, level);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  LatLangLabel *nav = f.nav();
  // Where each label lies from its line on screen: one label per line,
  // bottom to top and right to left.
  auto offsets = [nav] {
    QList<qreal> out;
    for (bool fine : {false, true}) {
      GridLines *grid = fine ? nav->grid2() : nav->grid();
      CoordinateLabels *lat = fine ? nav->latitudeLabel2() : nav->latitudeLabel();
      CoordinateLabels *lon = fine ? nav->longitudeLabel2() : nav->longitudeLabel();
      const QList<DisplayObject *> lines = grid->lines();
      const int h = grid->horizontalCount();
      if (lat->labels().size() != h || lon->labels().size() != lines.size() - h)
        return QList<qreal>();
      for (int i = 0; i < h; ++i)
        out << lat->labels()[i]->getBounds().top() - lines[i]->getBounds().top();
      for (int i = h; i < lines.size(); ++i)
        out << lon->labels()[i - h]->getBounds().left() - lines[i]->getBounds().left();
    }
    return out;
  };
  const QList<qreal> atScale1 = offsets();
  QVERIFY(!atScale1.isEmpty());
  if (level) {
    f.chart.zoom->ResizeMap(level);
    f.chart.zoom->ShowActualMap();
    f.driver.wait(1000);
  }
  const QList<qreal> zoomed = offsets();
  QCOMPARE(zoomed.size(), atScale1.size());
  for (int i = 0; i < zoomed.size(); ++i)
    QVERIFY2(
        qAbs(zoomed[i] - atScale1[i]) < 1,
        qPrintable(QStringLiteral("label %1: %2 from its line, %3 at scale 1").arg(i).arg(zoomed[i]).arg(atScale1[i])));
  // The label of the line on the chart's right edge is inside the window
  // once the chart is panned to its right end.
  const QPointF from(420, f.centre().y());
  for (int drag = 0; drag < 6; ++drag) {
    f.driver.mouse(QStringLiteral("down"), from);
    for (int i = 1; i <= 10; ++i) {
      f.driver.mouse(QStringLiteral("move"), from - QPointF(41 * i, 0));
      f.driver.wait(16);
    }
    f.driver.mouse(QStringLiteral("up"), from - QPointF(410, 0));
  }
  QCOMPARE(f.map()->MainArea()->x(), -f.nav()->panLimits().x());
  CoordinateLabels *lon = level + 1 >= 3.8 ? nav->longitudeLabel2() : nav->longitudeLabel();
  QCOMPARE(lon->labels().first()->text().trimmed(), QStringLiteral("W117°"));
  const QRectF edge = lon->labels().first()->getBounds();
  const QRectF window =
      f.map()->MainContainerArea()->sceneTransform().mapRect(f.map()->MainContainerArea()->maskPath().boundingRect());
  QVERIFY2(edge.left() >= window.left() && edge.right() <= window.right() + 0.5,
           qPrintable(QStringLiteral("%1 to %2 in %3 to %4")
                          .arg(edge.left())
                          .arg(edge.right())
                          .arg(window.left())
                          .arg(window.right())));
}

FISHCHART_TEST_MAIN(ChartTest)
#include "tst_chart.moc"
