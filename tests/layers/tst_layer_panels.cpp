/*
 * Drives the chart's legend drawer, layer switches, temperature scales and right-hand menu with
 * simulated taps and waits, then compares the positions, visibility and texts that result. Each
 * test body builds its own LayersFixture, so charts are not shared between rows; the global run
 * mode is the shared state, and it is reset after each run. Tests of layer records or of the
 * layers panel's list first load a chart built by datedChart(). Pointer targets are taken from the
 * objects' current bounds, and sliding panels need the driver to wait before their resting state
 * can be compared.
 */
#include "LayersFixture.h"
#include "TestConsole.h"

#include "layers/DisplayOptions.h"
#include "layers/HoldToScroll.h"

#include <QSet>

#include "platform/Clock.h"
#include "platform/TextField.h"

using namespace layerstest;
using platform::DisplayObject;

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row.
class LayerPanelsTest : public QObject {
  Q_OBJECT
private slots:
  // Qt Test calls this after each test function and each data row, failed ones too, so a row that
  // ran by touch cannot leave MOBILE_MODE set for the next one.
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void drawerTabs_data();
  void drawerTabs();
  void greyedLegendOpensByItsTab();
  void switchingLayers();
  void scaleLabels_data();
  void scaleLabels();
  void aRefusedRangeLeavesTheLabels_data();
  void aRefusedRangeLeavesTheLabels();
  void scaleLabelsNeverOverlap_data();
  void scaleLabelsNeverOverlap();
  void rightMenuOnePanelAtATime();
  void rightMenuTapsDuringSlides();
  void rightMenuHooks();
  void layersPanelSlideScrollAndHide();
  void layersPanelReachesEveryRow_data();
  void layersPanelReachesEveryRow();
};

namespace {
// Layers given this attribute are the ones that switchingLayers() expects to exclude each other;
// hotebytelocation goes without it.
const QString RADIO = QStringLiteral("type=\"radio\"");

// A chart with the four dated layers, SST on, and the overlays' layers.
QString datedChart(const QString &extra = {}) {
  // Ids 2 to 6 are taken here, so layers passed in extra need others: the callers number theirs
  // from 10 and from 20. Exactly one radio layer is marked selected, which decides the state the
  // tests find after loading.
  return charttest::LATLONG_ONLY +
         layer(QStringLiteral("2"), QStringLiteral("sstlayer"), {},
               RADIO + u" selected=\"true\" min=\"50\" max=\"90\"") +
         layer(QStringLiteral("3"), QStringLiteral("chllayer"), {}, RADIO) +
         layer(QStringLiteral("4"), QStringLiteral("cfsstimage"), {}, RADIO) +
         layer(QStringLiteral("5"), QStringLiteral("bitezone"), {}, RADIO) +
         layer(QStringLiteral("6"), QStringLiteral("hotebytelocation"), {}, QStringLiteral("selected=\"true\"")) +
         extra;
}

DisplayObject *legend(LayersFixture &f, const char *name) { return f.chart.topHeader->legend(QString::fromLatin1(name)); }
// A legend counts as greyed while its mcLegendDisable child is flagged visible. Neither lookup is
// checked for null, so the name must be that of an existing legend.
bool greyed(LayersFixture &f, const char *name) { return legend(f, name)->childByName(QStringLiteral("mcLegendDisable"))->visibleFlag(); }
DisplayObject *front(LayersFixture &f) {
  // Child order is drawing order, the last child on top. With ten children the mask is at index 9
  // and the shown legend at index 8.
  DisplayObject *drawer = f.chart.topHeader->drawer();
  // The mask is kept in front; the legend below it is the one shown.
  return drawer->childAt(drawer->numChildren() - 2);
}
bool datePanelShown(LayersFixture &f, const char *name) { return f.chart.dateMenu->panel(QString::fromLatin1(name))->visibleFlag(); }
} // namespace

// The drawer is expected at -17 for a short legend, 5 for a tall one and -40 when closed. In the
// rows that end closed, shown is still the legend tapped last, because closing does not change
// lastLegend().
void LayerPanelsTest::drawerTabs_data() {
  QTest::addColumn<bool>("mobile");
  QTest::addColumn<QStringList>("tabs");
  QTest::addColumn<qreal>("drawerY");
  QTest::addColumn<QString>("shown");
  const QString sst = QStringLiteral("mcSSTLegend"), hb = QStringLiteral("mcHBLegend");
  QTest::newRow("a short legend") << false << QStringList{sst} << -17.0 << sst;
  QTest::newRow("short, then a tall one") << false << QStringList{sst, hb} << 5.0 << hb;
  QTest::newRow("the tall one again closes") << false << QStringList{sst, hb, hb} << -40.0 << hb;
  QTest::newRow("the same tab twice closes") << false << QStringList{sst, sst} << -40.0 << sst;
  // A tap on another tab after a close must open the drawer, so the toggle depends on both the
  // last legend and whether the drawer is open.
  QTest::newRow("closed, then another") << false << QStringList{sst, sst, QStringLiteral("mcBuoysLegend")} << 5.0
                                        << QStringLiteral("mcBuoysLegend");
  QTest::newRow("by touch") << true << QStringList{hb, QStringLiteral("mcBathLegend")} << -17.0
                            << QStringLiteral("mcBathLegend");
  // The bite zones' key is a tall legend of its own.
  const QString bite = QStringLiteral("mcBiteZoneLegend");
  QTest::newRow("the bite zones' key") << false << QStringList{sst, bite} << 5.0 << bite;
  QTest::newRow("the bite zones' key by touch, again closes") << true << QStringList{bite, bite} << -40.0 << bite;
}

// Tabs open the drawer on their legend and close it on a second tap; the
// zoom control follows 165 below the drawer.
void LayerPanelsTest::drawerTabs() {
  QFETCH(bool, mobile);
  QFETCH(QStringList, tabs);
  QFETCH(qreal, drawerY);
  QFETCH(QString, shown);
  // The mode is set before the fixture is built, so the chart is already constructed under it.
  Global::setRunMode(mobile ? Global::MOBILE_MODE : Global::PC_MODE);
  LayersFixture f;
  QCOMPARE(f.chart.topHeader->drawer()->y(), TopHeader::CLOSED_Y);
  for (const QString &name : tabs) {
    QVERIFY2(TopHeader::tabOf(f.chart.topHeader->legend(name)), qPrintable(name));
    // The bounds are read again for each tap because the tabs move with the drawer; a point kept
    // from before the previous tap could miss.
    f.driver.tap(TopHeader::tabOf(f.chart.topHeader->legend(name))->getBounds().center());
  }
  QCOMPARE(f.chart.topHeader->drawer()->y(), drawerY);
  // For the three resting places this gives 148 for a short legend, 170 for a tall one and 125
  // when closed.
  QCOMPARE(f.chart.zoom->y(), drawerY + 165);
  QCOMPARE(f.chart.topHeader->lastLegend()->name(), shown);
  if (drawerY != TopHeader::CLOSED_Y)
    QCOMPARE(front(f)->name(), shown);
  // Only the front legend's body is drawn (the others lie under its opaque
  // background); every tab is, and the window shows what a whole repaint does.
  for (DisplayObject *legend : f.chart.topHeader->drawer()->children()) {
    DisplayObject *tab = TopHeader::tabOf(legend);
    if (!tab)
      continue;
    QCOMPARE(legend->occluded(), legend != front(f));
    // The grey cover is checked apart from the legend because it is a child with an occluded flag
    // of its own, which has to follow the legend's body.
    QCOMPARE(legend->childByName(QStringLiteral("mcLegendDisable"))->occluded(), legend != front(f));
    QVERIFY(!tab->occluded());
  }
  QVERIFY(f.driver.windowIsFresh());
}

// Showing the chlorophyll legend greys the SST one. Tapping the SST tab then brings that legend to
// the front but must not clear the grey, since no layer was switched on.
void LayerPanelsTest::greyedLegendOpensByItsTab() {
  LayersFixture f;
  f.chart.topHeader->displayLegend(QStringLiteral("chllayer"), true);
  QVERIFY(greyed(f, "mcSSTLegend"));
  f.driver.tap(TopHeader::tabOf(legend(f, "mcSSTLegend"))->getBounds().center());
  QCOMPARE(f.chart.topHeader->drawer()->y(), TopHeader::SHORT_Y);
  QCOMPARE(front(f)->name(), QStringLiteral("mcSSTLegend"));
  QVERIFY(greyed(f, "mcSSTLegend"));
}

// A layer switch: legends greyed or not, the drawer, the radio layers kept
// exclusive, the date panel offered, and the notice for a dated layer off.
void LayerPanelsTest::switchingLayers() {
  LayersFixture f;
  f.configureLayers(datedChart());
  auto record = [&f](const char *name) {
    return f.chart.session.layerManager->getLayerByName(QString::fromLatin1(name));
  };
  // The end of loading makes SST the active satellite layer.
  QCOMPARE(f.chart.topHeader->drawer()->y(), TopHeader::SHORT_Y);
  QVERIFY(f.chart.topHeader->checkSSTLayerVisible());
  QVERIFY(datePanelShown(f, "mcSSTDate") && !datePanelShown(f, "mcCHLDate"));
  // Checked first because greyed() dereferences the legend without a test; a missing one then
  // fails here instead of crashing.
  QVERIFY(legend(f, "mcBiteZoneLegend"));
  QVERIFY(greyed(f, "mcBiteZoneLegend"));

  f.chart.session.layerManager->showHideLayers(QStringLiteral("chllayer"), true);
  QVERIFY(record("chllayer")->visibleFlag() && !record("sstlayer")->visibleFlag());
  // Hiding the layer is not enough: its radio button must be released too, or the panel would show
  // two choices at once.
  QVERIFY(!record("sstlayer")->RadioButtonObject->Selected());
  QVERIFY(!greyed(f, "mcCHLegend") && greyed(f, "mcSSTLegend") && greyed(f, "mcCFSSTLegend"));
  QCOMPARE(front(f)->name(), QStringLiteral("mcCHLegend"));
  QCOMPARE(f.chart.topHeader->drawer()->y(), TopHeader::SHORT_Y);
  QVERIFY(datePanelShown(f, "mcCHLDate") && !datePanelShown(f, "mcSSTDate"));
  QCOMPARE(f.chart.session.legend->sampledLayer(), QStringLiteral("chllayer"));

  // Bite zones: the other satellite layers go, legends and drawer stay;
  // only the bite zones' own key is no longer greyed.
  f.chart.session.layerManager->showHideLayers(QStringLiteral("bitezone"), true);
  QVERIFY(record("bitezone")->visibleFlag() && !record("chllayer")->visibleFlag());
  QVERIFY(!record("chllayer")->RadioButtonObject->Selected());
  // Unlike the switch from SST to chlorophyll, this one leaves the hidden layer's legend ungreyed.
  QVERIFY(!greyed(f, "mcCHLegend"));
  QVERIFY(!greyed(f, "mcBiteZoneLegend"));
  QCOMPARE(f.chart.topHeader->drawer()->y(), TopHeader::SHORT_Y);
  QVERIFY(datePanelShown(f, "mcBiteZoneDate") && !datePanelShown(f, "mcCHLDate"));
  QVERIFY(!f.chart.dateMenu->notice()->visibleFlag());

  f.chart.session.layerManager->showHideLayers(QStringLiteral("bitezone"), false);
  QVERIFY(greyed(f, "mcBiteZoneLegend"));
  // With the bite zones off, no dated radio layer is left on, so the notice appears. Switching on
  // the hot-bite layer below takes it away again.
  QVERIFY(f.chart.dateMenu->notice()->visibleFlag());
  QVERIFY(!datePanelShown(f, "mcBiteZoneDate"));
  f.chart.session.layerManager->showHideLayers(QStringLiteral("hotebytelocation"), true);
  QVERIFY(!f.chart.dateMenu->notice()->visibleFlag());
  QCOMPARE(f.chart.topHeader->drawer()->y(), TopHeader::TALL_Y);
  // Opened by its tab, the hot-bite legend closes when its layer goes on.
  f.chart.session.layerManager->showHideLayers(QStringLiteral("hotebytelocation"), true);
  QCOMPARE(f.chart.topHeader->drawer()->y(), TopHeader::CLOSED_Y);
  f.chart.session.layerManager->showHideLayers(QStringLiteral("hotebytelocation"), false);
  QVERIFY(greyed(f, "mcHBLegend"));
}

// Nine labels divide the range into eight equal steps: (80 - 60) / 8 = 2.5, so the third label
// after the first is 60 + 3 * 2.5 = 67.5. A range of no width must still give nine plain numbers.
void LayerPanelsTest::scaleLabels_data() {
  QTest::addColumn<double>("first");
  QTest::addColumn<double>("last");
  QTest::addColumn<QStringList>("labels");
  QTest::newRow("60 to 80") << 60.0 << 80.0
                            << QStringList{"60.0", "62.5", "65.0", "67.5", "70.0", "72.5", "75.0", "77.5", "80.0"};
  QTest::newRow("0 to 0") << 0.0 << 0.0 << QStringList(9, QStringLiteral("0.0"));
}

void LayerPanelsTest::scaleLabels() {
  QFETCH(double, first);
  QFETCH(double, last);
  QFETCH(QStringList, labels);
  LayersFixture f;
  // The name is wrapped in a QByteArray below so that the text is compared and not the pointer.
  for (const char *name : {"mcSSTLegend", "mcCFSSTLegend"}) {
    if (QByteArray(name) == "mcSSTLegend")
      f.chart.session.legend->setSSTTempLine(QString::number(first), QString::number(last));
    else
      f.chart.session.legend->setCFSSTTempLine(QString::number(first), QString::number(last));
    QStringList shown;
    // The fields are listed from the low end to the high end, the same order as the expected
    // labels; the comparison relies on it.
    for (const QString &field : {QStringLiteral("txtFirst"), QStringLiteral("txt1"), QStringLiteral("txt2"),
                                 QStringLiteral("txt3"), QStringLiteral("txt4"), QStringLiteral("txt5"),
                                 QStringLiteral("txt6"), QStringLiteral("txt7"), QStringLiteral("txtLast")})
      shown << legend(f, name)->child<platform::TextField>(field)->text();
    QCOMPARE(shown, labels);
  }
}

void LayerPanelsTest::aRefusedRangeLeavesTheLabels_data() {
  QTest::addColumn<QString>("min");
  QTest::addColumn<QString>("max");
  QTest::addColumn<QString>("problem");
  // Both ends are finite doubles, but their difference, 2e308, would overflow to infinity. Both
  // are out of range, yet the message names only min.
  QTest::newRow("plus and minus 1e308") << "-1e308"
                                        << "1e308"
                                        << R"(min: temperature "-1e308" is outside -1000 to 1000)";
  QTest::newRow("nan") << "nan"
                       << "80"
                       << R"(min: temperature "nan" is not finite)";
  QTest::newRow("inf") << "60"
                       << "inf"
                       << R"(max: temperature "inf" is not finite)";
  QTest::newRow("-inf") << "-inf"
                        << "80"
                        << R"(min: temperature "-inf" is not finite)";
  // The whole text must be a number; the leading 12 is not accepted by itself.
  QTest::newRow("12abc") << "60"
                         << "12abc"
                         << R"(max: temperature "12abc" is not a number)";
  // Too large for a 64-bit integer but still a finite double, so it is refused for its range and
  // not as something that is no number.
  QTest::newRow("huge int") << "60"
                            << "99999999999999999999"
                            << R"(max: temperature "99999999999999999999" is outside -1000 to 1000)";
}

// A range with a bad end is refused whole: the legend keeps the last good one.
void LayerPanelsTest::aRefusedRangeLeavesTheLabels() {
  QFETCH(QString, min);
  QFETCH(QString, max);
  QFETCH(QString, problem);
  LayersFixture f;
  testing::TestConsole console(f.root());
  const QStringList good{"60.0", "62.5", "65.0", "67.5", "70.0", "72.5", "75.0", "77.5", "80.0"};
  for (const char *name : {"mcSSTLegend", "mcCFSSTLegend"}) {
    const bool sst = QByteArray(name) == "mcSSTLegend";
    // Both setters have the same signature, so one member pointer serves for either scale. The
    // good range is set first to give the labels known values that the refused call must leave
    // alone.
    const auto set = sst ? &Temperature::setSSTTempLine : &Temperature::setCFSSTTempLine;
    (f.chart.session.legend->*set)(QStringLiteral("60"), QStringLiteral("80"));
    (f.chart.session.legend->*set)(min, max);
    QStringList shown;
    for (const QString &field : {QStringLiteral("txtFirst"), QStringLiteral("txt1"), QStringLiteral("txt2"),
                                 QStringLiteral("txt3"), QStringLiteral("txt4"), QStringLiteral("txt5"),
                                 QStringLiteral("txt6"), QStringLiteral("txt7"), QStringLiteral("txtLast")})
      shown << legend(f, name)->child<platform::TextField>(field)->text();
    QCOMPARE(shown, good);
    const QString step =
        sst ? QStringLiteral("Temperature::setSSTTempLine::") : QStringLiteral("Temperature::setCFSSTTempLine::");
    // The setter ran twice but exactly one line is expected, so the accepted range must not log
    // anything under this step.
    QCOMPARE(console.lines(step), QStringList{step + u"range refused: " + problem});
  }
}

// mostDropped is how many labels may be hidden to make room. The order of the fields matters, as
// the test takes the first and last of the list for the ends of the scale.
void LayerPanelsTest::scaleLabelsNeverOverlap_data() {
  QTest::addColumn<QString>("legendName");
  QTest::addColumn<QStringList>("fields");
  QTest::addColumn<double>("first");
  QTest::addColumn<double>("last");
  QTest::addColumn<int>("mostDropped");
  QStringList chl, sst{QStringLiteral("txtFirst")};
  for (int n = 1; n <= 12; ++n)
    chl << QStringLiteral("chTxt") + QString::number(n);
  for (int k = 1; k <= 7; ++k)
    sst << QStringLiteral("txt") + QString::number(k);
  sst << QStringLiteral("txtLast");
  // The asset's labels "50" and "100" ran together as "50100".
  QTest::newRow("chlorophyll") << QStringLiteral("mcCHLegend") << chl << 0.0 << 0.0 << 1;
  // Short numbers far apart: every label stays.
  QTest::newRow("SST 60 to 80") << QStringLiteral("mcSSTLegend") << sst << 60.0 << 80.0 << 0;
  // Numbers too wide for the eighths: some go, never the ends.
  QTest::newRow("SST wide numbers") << QStringLiteral("mcSSTLegend") << sst << -1234.5 << 98765.4 << 7;
}

void LayerPanelsTest::scaleLabelsNeverOverlap() {
  QFETCH(QString, legendName);
  QFETCH(QStringList, fields);
  QFETCH(double, first);
  QFETCH(double, last);
  QFETCH(int, mostDropped);
  LayersFixture f;
  if (legendName == u"mcSSTLegend")
    f.chart.topHeader->setSSTLegendData(first, last);
  DisplayObject *l = f.chart.topHeader->legend(legendName);
  constexpr qreal MIN_GAP = 3;
  // Where a label's text is drawn on the screen, as its field aligns it.
  auto ink = [](const platform::TextField *t) {
    const QRectF box = t->getBounds();
    const qreal w = t->textWidth() * box.width() / t->fieldWidth();
    qreal x = box.left();
    if (t->defaultTextFormat().align == platform::TextFormat::Center)
      x = box.center().x() - w / 2;
    else if (t->defaultTextFormat().align == platform::TextFormat::Right)
      x = box.right() - w;
    return QRectF(x, box.top(), w, box.height());
  };
  QList<const platform::TextField *> shown;
  for (const QString &name : fields) {
    auto *t = l->child<platform::TextField>(name);
    QVERIFY(t);
    // Checked before visibility, so a dropped label must be hidden and keep its text; blanking it
    // would fail.
    QVERIFY(!t->text().isEmpty());
    if (t->isVisible())
      shown << t;
  }
  // This also makes first() and last() below valid: the rows leave at least 11, 9 and 2 labels
  // shown.
  QVERIFY2(fields.size() - shown.size() <= mostDropped, qPrintable(QString::number(shown.size())));
  QVERIFY(shown.first()->name() == fields.first() && shown.last()->name() == fields.last());
  // Comparing neighbours is enough, because the fields are listed from left to right: if each ends
  // before the next begins, no two can meet.
  for (int i = 1; i < shown.size(); ++i) {
    const QRectF a = ink(shown.at(i - 1)), b = ink(shown.at(i));
    // Apart by at least a space's width on the screen, or they read as one number.
    QVERIFY2(a.right() + MIN_GAP <= b.left(), qPrintable(QStringLiteral("%1 \"%2\" ends at %3, %4 \"%5\" starts at %6")
                                                             .arg(shown.at(i - 1)->name(), shown.at(i - 1)->text())
                                                             .arg(a.right())
                                                             .arg(shown.at(i)->name(), shown.at(i)->text())
                                                             .arg(b.left())));
  }
}

void LayerPanelsTest::rightMenuOnePanelAtATime() {
  LayersFixture f;
  RightMenu *menu = f.chart.rightMenu;
  // The wait outlasts the slide by 20 ms, so the next request finds the panel at rest and is not
  // ignored.
  auto tapButton = [&](const char *name) {
    f.driver.tap(menu->button(QString::fromLatin1(name))->getBounds().center());
    f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  };
  // Frame 2 is the look of the button whose panel is open, frame 1 that of the others.
  auto look = [&](const char *name) { return menu->button(QString::fromLatin1(name))->currentFrame(); };
  tapButton("mcDateMenu");
  QVERIFY(f.chart.dateMenu->shown());
  QCOMPARE(look("mcDateMenu"), 2);
  // The open menu covers the strip: the button is chosen directly.
  menu->choose(QStringLiteral("mcDateMenu"));
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  QVERIFY(!f.chart.dateMenu->visibleFlag());
  QCOMPARE(look("mcDateMenu"), 1);
  tapButton("mcDateMenu");
  // Choosing another button while the date menu is open must do two things at once: close that
  // menu and open the layers panel.
  menu->choose(QStringLiteral("mcLayers"));
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  QVERIFY(!f.chart.dateMenu->visibleFlag());
  QVERIFY(f.chart.displayOptions->shown());
  QCOMPARE(look("mcDateMenu"), 1);
  QCOMPARE(look("mcLayers"), 2);
  tapButton("mcReports");
  QVERIFY(!f.chart.displayOptions->visibleFlag());
  QVERIFY(menu->reportPanel()->visibleFlag());
  QCOMPARE(menu->reportPanel()->x(), RightMenu::REPORT_X);
  menu->hideAllPopup();
  // No wait comes before this check: hideAllPopup() has to hide the panel at once, without leaving
  // it to a slide.
  QVERIFY(!menu->reportPanel()->visibleFlag());
  QCOMPARE(menu->selected(), QString());
  QCOMPARE(look("mcReports"), 1);
}

// During a slide a panel ignores the requests: a second tap on the reports
// button changes its look only, and the date menu still sliding in stays
// open beside the layers panel.
void LayerPanelsTest::rightMenuTapsDuringSlides() {
  LayersFixture f;
  RightMenu *menu = f.chart.rightMenu;
  auto *panel = new DisplayObject;
  panel->graphics().beginFill(0xFFFFFF);
  // Drawn from -120 to 0, so the panel is 120 wide before it is attached. Its hidden place depends
  // on that width: REPORT_X + 120, one panel width to the right of its open place.
  panel->graphics().drawRect(-120, -200, 120, 200);
  panel->graphics().endFill();
  menu->attachReportPanel(panel);
  QCOMPARE(panel->x(), RightMenu::REPORT_X + panel->width());
  const QPointF reports = menu->button(QStringLiteral("mcReports"))->getBounds().center();
  f.driver.tap(reports);
  // This must stay shorter than SLIDE_MS: once the panel is at rest, a second tap would close it
  // instead of being ignored.
  f.driver.wait(200);
  f.driver.tap(reports);
  // The button already looks closed while the panel goes on opening, as the checks after the wait
  // show.
  QCOMPARE(menu->button(QStringLiteral("mcReports"))->currentFrame(), 1);
  f.driver.wait(SlidingPanel::SLIDE_MS);
  QVERIFY(panel->visibleFlag());
  QCOMPARE(panel->x(), RightMenu::REPORT_X);

  menu->choose(QStringLiteral("mcDateMenu"));
  f.driver.wait(200);
  f.driver.tap(menu->button(QStringLiteral("mcLayers"))->getBounds().center());
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  // The report panel was at rest when the date menu was chosen, so it obeyed and closed. The date
  // menu was still moving when the layers button was tapped, so it missed its request to close.
  QVERIFY(f.chart.dateMenu->shown());
  QVERIFY(f.chart.displayOptions->shown());
  QVERIFY(!panel->visibleFlag());
}

namespace {
// Counts the two calls the menu makes: showHide() to open the panel and onHideTweenCompleted() to
// close it. They are ordinary member functions, not slots, so they cannot be invoked by name
// through Qt's meta-object system.
struct SunMoonStandIn {
  int shows = 0, hides = 0;
  void showHide() { ++shows; }
  void onHideTweenCompleted() { ++hides; }
};
struct SunMoonObject : QObject, SunMoonStandIn {};
} // namespace

// The sun and moon panel attaches with one call; its button opens it and
// the others close it.
void LayerPanelsTest::rightMenuHooks() {
  LayersFixture f;
  SunMoonObject sunMoon;
  f.chart.rightMenu->attachSunMoon(&sunMoon);
  f.chart.rightMenu->choose(QStringLiteral("mcSunMoon"));
  QCOMPARE(sunMoon.shows, 1);
  QCOMPARE(sunMoon.hides, 0);
  f.chart.rightMenu->choose(QStringLiteral("mcLayers"));
  // Closed once by the choice of another button, without a wait.
  QCOMPARE(sunMoon.hides, 1);
  // The empty report place opens and closes without a panel attached.
  f.chart.rightMenu->choose(QStringLiteral("mcReports"));
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  QVERIFY(f.chart.rightMenu->reportPanel()->visibleFlag());
}

// The layers panel slides in from the right menu, scrolls its buttons with
// the arrows held and slides away 600 ms after a layer switch.
void LayerPanelsTest::layersPanelSlideScrollAndHide() {
  LayersFixture f;
  QString many;
  // Six more layers make the list taller than its window; without them there might be nothing to
  // scroll.
  for (int i = 10; i < 16; ++i)
    many += layer(QString::number(i), QStringLiteral("extra%1").arg(i), {});
  f.configureLayers(datedChart(many));
  // Loading switches layers too, so a delayed hide may be pending. Waiting out the delay and the
  // slide keeps it from closing the panel opened next.
  f.driver.wait(DisplayOptions::HIDE_DELAY_MS + SlidingPanel::SLIDE_MS);
  DisplayOptions *panel = f.chart.displayOptions;
  QVERIFY(!panel->visibleFlag());
  f.chart.rightMenu->choose(QStringLiteral("mcLayers"));
  f.driver.wait(200);
  // Sent in the middle of the slide, so the panel ignores it and still ends up open.
  f.chart.rightMenu->choose(QStringLiteral("mcLayers"));
  f.driver.wait(SlidingPanel::SLIDE_MS);
  QVERIFY(panel->shown());

  DisplayObject *content = panel->Container();
  const qreal rest = content->y();
  const QPointF down = panel->childByName(QStringLiteral("mcDown"))->getBounds().center();
  // The list scrolls by clock frames while the button is held, so the press, the wait and the
  // release are separate steps. Without the release it would go on scrolling.
  f.driver.mouse(QStringLiteral("down"), down);
  f.driver.wait(12 * platform::Clock::FRAME_INTERVAL_MS);
  f.driver.mouse(QStringLiteral("up"), down);
  // At its end the list's bottom edge meets the window's.
  QVERIFY(content->y() < rest);
  QCOMPARE(content->getBounds().bottom(), panel->childByName(QStringLiteral("cmask"))->getBounds().bottom());
  const QPointF up = panel->childByName(QStringLiteral("mcUp"))->getBounds().center();
  f.driver.mouse(QStringLiteral("down"), up);
  f.driver.wait(12 * platform::Clock::FRAME_INTERVAL_MS);
  f.driver.mouse(QStringLiteral("up"), up);
  // An equal number of frames upwards must end exactly at the starting place, not beyond it.
  QCOMPARE(content->y(), rest);

  MyRadioButton *chl = f.chart.session.layerManager->getLayerByName(QStringLiteral("chllayer"))->RadioButtonObject;
  f.driver.tap(chl->getBounds().center());
  QVERIFY(chl->Selected());
  // Stops 10 ms before the delay ends; the 20 ms below then pass it by 10. The menu's selection
  // clears as the slide starts, while the panel is hidden only after the slide has finished.
  f.driver.wait(DisplayOptions::HIDE_DELAY_MS - 10);
  QVERIFY(panel->shown());
  QCOMPARE(f.chart.rightMenu->selected(), QStringLiteral("mcLayers"));
  f.driver.wait(20);
  QCOMPARE(f.chart.rightMenu->selected(), QString());
  f.driver.wait(SlidingPanel::SLIDE_MS);
  QVERIFY(!panel->visibleFlag());
}

void LayerPanelsTest::layersPanelReachesEveryRow_data() {
  QTest::addColumn<int>("extra");
  QTest::newRow("the demo's layers") << 0;
  QTest::newRow("three more") << 3;
  QTest::newRow("twelve more") << 12;
}

// Held down to its end, the list shows its last row whole inside the window,
// and held up again its first; no row lies out of reach on the way.
void LayerPanelsTest::layersPanelReachesEveryRow() {
  QFETCH(int, extra);
  LayersFixture f;
  QString many;
  for (int i = 0; i < extra; ++i)
    many += layer(QString::number(20 + i), QStringLiteral("extra%1").arg(i), {});
  f.configureLayers(datedChart(many));
  f.driver.wait(DisplayOptions::HIDE_DELAY_MS + SlidingPanel::SLIDE_MS);
  f.chart.rightMenu->choose(QStringLiteral("mcLayers"));
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  DisplayOptions *panel = f.chart.displayOptions;
  QVERIFY(panel->shown());
  DisplayObject *content = panel->Container();
  // Read once because the mask stays still while the list moves; the rows' bounds are read afresh
  // at each check.
  const QRectF window = panel->childByName(QStringLiteral("cmask"))->getBounds();
  const QList<DisplayObject *> rows = content->children();
  // Guards first() and last() against an empty list, and keeps a panel that lost its rows from
  // passing.
  QVERIFY(rows.size() >= 3 + extra);
  auto inside = [&](const DisplayObject *row) {
    const QRectF r = row->getBounds();
    // Half a pixel of tolerance at either edge allows for fractional positions.
    return r.top() >= window.top() - 0.5 && r.bottom() <= window.bottom() + 0.5;
  };
  auto hold = [&](const char *arrow, int ticks) {
    const QPointF at = panel->childByName(QString::fromLatin1(arrow))->getBounds().center();
    f.driver.mouse(QStringLiteral("down"), at);
    f.driver.wait(ticks * platform::Clock::FRAME_INTERVAL_MS);
    f.driver.mouse(QStringLiteral("up"), at);
  };
  QVERIFY(inside(rows.first()));
  QSet<const DisplayObject *> seen;
  // Moves one frame at a time and notes the rows that are whole at each stop, so a row jumped over
  // between two stops is found out. The limit of 200 makes a list that never reaches its end fail
  // below instead of looping forever.
  for (int tick = 0; tick < 200 && !inside(rows.last()); ++tick) {
    for (const DisplayObject *row : rows)
      if (inside(row))
        seen.insert(row);
    hold("mcDown", 1);
  }
  // The loop stops as soon as the last row is inside, before noting that position, so it is noted
  // here. For a list that fits without scrolling this is the only pass.
  for (const DisplayObject *row : rows)
    if (inside(row))
      seen.insert(row);
  QVERIFY2(inside(rows.last()), qPrintable(QStringLiteral("last row %1..%2, window %3..%4")
                                               .arg(rows.last()->getBounds().top())
                                               .arg(rows.last()->getBounds().bottom())
                                               .arg(window.top())
                                               .arg(window.bottom())));
  QCOMPARE(seen.size(), rows.size());
  // Held further, the list stays at its end.
  const qreal end = content->y();
  hold("mcDown", 20);
  QCOMPARE(content->y(), end);
  // As many frames as the loop above could take at most, so the way back up is not cut short.
  hold("mcUp", 200);
  QVERIFY(inside(rows.first()));
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp and not
// in a header.
FISHCHART_TEST_MAIN(LayerPanelsTest)
#include "tst_layer_panels.moc"
