#include "LayersFixture.h"

#include "catchlog/CatchForm.h"
#include "layers/DisplayOptions.h"
#include "overlays/TooltipInitializer.h"
#include "overlays/TooltipInitializerBuoys.h"
#include "reports/ReportPanel.h"
#include "reports/SunMoon.h"
#include "tools/AnimationView.h"
#include "tools/Help.h"
#include "tools/RangeAndBearing.h"
#include "tools/ToolsMenu.h"
#include "tools/TraceRouteReport.h"

#include <functional>

using namespace layerstest;
using platform::DisplayObject;

// Whatever opens on the chart screen lies above every other control: each
// button of an open panel takes a tap at every point where it is drawn.
class OpenPanelsTest : public QObject {
  Q_OBJECT
private slots:
  void init() { Global::setRunMode(Global::MOBILE_MODE); }
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void noButtonOfAnOpenPanelIsCovered_data();
  void noButtonOfAnOpenPanelIsCovered();
};

namespace {
using Opener = std::function<DisplayObject *(LayersFixture &)>;

// Opens a panel of the right menu by a tap on its button.
Opener byRightMenu(const char *button, std::function<DisplayObject *()> panel) {
  return [button, panel](LayersFixture &f) {
    f.driver.tap(f.chart.rightMenu->childByName(QString::fromLatin1(button))->getBounds().center());
    return panel();
  };
}

// Opens the tools list by a tap on the Tools button, then a tool by a tap on
// its entry.
Opener byTools(const char *entry, std::function<DisplayObject *(LayersFixture &)> panel) {
  return [entry, panel](LayersFixture &f) {
    DisplayObject *menu = f.chart.toolsMenu;
    f.driver.tap(menu->childByName(QStringLiteral("btnTools"))->getBounds().center());
    f.driver.wait(100);
    if (entry)
      f.driver.tap(menu->findByName(QString::fromLatin1(entry))->getBounds().center());
    return panel(f);
  };
}

// Opens a card as a marker at (x, y) of the chart screen does.
template <typename Holder> Opener byCard(qreal x, qreal y) {
  return [x, y](LayersFixture &f) -> DisplayObject * {
    auto *marker = new DisplayObject(f.screen);
    marker->graphics().beginFill(0xFF0000);
    marker->graphics().drawRect(-8, -8, 16, 16);
    marker->graphics().endFill();
    marker->setPos(marker->parentObject()->mapFromScene(QPointF(x, y)));
    auto *holder = new Holder(marker, QStringLiteral("<b>Tuna</b><br/>A card's text."));
    f.root()->addChild(holder);
    return holder;
  };
}

bool within(const DisplayObject *o, const DisplayObject *ancestor) {
  for (; o; o = o->parentObject())
    if (o == ancestor)
      return true;
  return false;
}

// The point lies inside every mask above o (and o's own).
bool unmasked(const DisplayObject *o, const QPointF &stagePos) {
  for (; o; o = o->parentObject())
    if (o->hasMask() && !o->maskPath().contains(o->mapFromScene(stagePos)))
      return false;
  return true;
}

void buttonsOf(DisplayObject *o, QList<DisplayObject *> &out) {
  if (!o->visibleFlag())
    return;
  if (o->buttonMode() && o->mouseEnabled())
    out << o;
  for (DisplayObject *c : o->children())
    buttonsOf(c, out);
}

// For each button: the share of the points where it is drawn at which a tap
// reaches something outside it, and what that is.
QStringList coveredButtons(DisplayObject *root, DisplayObject *panel) {
  QList<DisplayObject *> buttons;
  buttonsOf(panel, buttons);
  QStringList covered;
  const QRectF screen(0, 0, 480, 320);
  for (DisplayObject *b : buttons) {
    const QRectF r = b->getBounds() & screen;
    if (r.isEmpty())
      continue;
    int drawn = 0, lost = 0;
    QString by;
    constexpr int N = 9;
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) {
        const QPointF p(r.left() + r.width() * (i + 0.5) / N, r.top() + r.height() * (j + 0.5) / N);
        if (!b->hitsDrawing(p) || !unmasked(b, p))
          continue;
        ++drawn;
        DisplayObject *hit = root->hitTarget(p);
        // The button, a part of it, or something of the same panel (its own
        // loading cover, the part that takes the button's taps).
        if (hit && (within(hit, b) || within(hit, panel)))
          continue;
        ++lost;
        if (hit)
          by = hit->name() + QStringLiteral(" [") + QString::number(hit->getBounds().x()) + u',' +
               QString::number(hit->getBounds().y()) + u',' + QString::number(hit->getBounds().width()) + u',' +
               QString::number(hit->getBounds().height()) + u']';
      }
    if (lost > 0)
      covered << QStringLiteral("%1 [%2,%3,%4,%5]: %6 of %7 points under %8")
                     .arg(b->name())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(lost)
                     .arg(drawn)
                     .arg(by.isEmpty() ? QStringLiteral("nothing that takes taps") : by);
  }
  return covered;
}
} // namespace

void OpenPanelsTest::noButtonOfAnOpenPanelIsCovered_data() {
  QTest::addColumn<Opener>("open");
  // Nothing open: the header's Tools button itself is not covered.
  QTest::newRow("header's Tools button") << Opener(
      [](LayersFixture &f) -> DisplayObject * { return f.chart.toolsMenu->childByName(QStringLiteral("btnTools")); });
  QTest::newRow("date menu") << Opener([](LayersFixture &f) -> DisplayObject * {
    return byRightMenu("mcDateMenu", [&f]() -> DisplayObject * { return f.chart.dateMenu; })(f);
  });
  QTest::newRow("layers panel") << Opener([](LayersFixture &f) {
    return byRightMenu("mcLayers", [&f]() -> DisplayObject * { return f.chart.displayOptions; })(f);
  });
  QTest::newRow("sun and moon") << Opener([](LayersFixture &f) -> DisplayObject * {
    return byRightMenu("mcSunMoon", [&f] { return f.chart.sunMoon; })(f);
  });
  QTest::newRow("report panel") << Opener([](LayersFixture &f) -> DisplayObject * {
    return byRightMenu("mcReports", [&f] { return f.chart.reportPanel; })(f);
  });
  QTest::newRow("catch log form") << Opener([](LayersFixture &f) -> DisplayObject * {
    return byRightMenu("mcLogCatch", [&f] { return f.chart.catchForm; })(f);
  });
  QTest::newRow("tools list") << byTools(
      nullptr, [](LayersFixture &f) { return f.chart.toolsMenu->childByName(QStringLiteral("mcToolList")); });
  QTest::newRow("range and bearing") << byTools(
      "btnRangeBearing", [](LayersFixture &f) -> DisplayObject * { return f.chart.rangeAndBearing; });
  QTest::newRow("route") << byTools("btnRoute", [](LayersFixture &f) -> DisplayObject * { return f.chart.route; });
  QTest::newRow("help") << Opener([](LayersFixture &f) -> DisplayObject * {
    byTools("btnHelp", [](LayersFixture &f) -> DisplayObject * { return f.chart.help; })(f);
    QDomDocument doc;
    doc.setContent(QStringLiteral("<help><item name=\"Zoom\" text=\"Zoom in.\" x=\"40\" y=\"100\"/>"
                                  "<item name=\"Tools\" text=\"The tools.\" x=\"440\" y=\"20\"/></help>"));
    f.chart.help->loadHelp(doc);
    return f.chart.help;
  });
  QTest::newRow("hot-bite card, top right") << byCard<TooltipInitializer>(440, 60);
  QTest::newRow("hot-bite card, bottom left") << byCard<TooltipInitializer>(30, 300);
  QTest::newRow("buoy card, top right") << byCard<TooltipInitializerBuoys>(440, 60);
  QTest::newRow("animation") << byTools("btnAnimation",
                                        [](LayersFixture &f) -> DisplayObject * { return f.chart.animation; });
}

void OpenPanelsTest::noButtonOfAnOpenPanelIsCovered() {
  QFETCH(Opener, open);
  LayersFixture f;
  f.configure(charttest::LATLONG_ONLY);
  f.driver.wait(1000);
  DisplayObject *panel = open(f);
  f.driver.wait(1000);
  QVERIFY(panel);
  QVERIFY2(panel->isVisible(), "the panel did not open");
  QList<DisplayObject *> buttons;
  buttonsOf(panel, buttons);
  QVERIFY(!buttons.isEmpty());
  const QStringList covered = coveredButtons(f.root(), panel);
  QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral("\n"))));
}

Q_DECLARE_METATYPE(Opener)

FISHCHART_TEST_MAIN(OpenPanelsTest)
#include "tst_open_panels.moc"
