#include "ChartFixture.h"
#include "TestConsole.h"

#include "tools/Help.h"
#include "tools/ToolsMenu.h"

#include "platform/TextField.h"

using namespace charttest;
using platform::DisplayObject;

namespace {
QDomDocument helpDocument() {
  QDomDocument doc;
  doc.setContent(QStringLiteral("<help><item name=\"Zoom\" text=\"Zoom in &amp; out.\" x=\"40\" y=\"100\"/>"
                                "<item name=\"Layers\" text=\"Switch layers.\" x=\"200\" y=\"60\"/>"
                                "<item name=\"Edge\" text=\"Near the edge.\" x=\"470\" y=\"315\"/></help>"));
  return doc;
}
} // namespace

class HelpTest : public QObject {
  Q_OBJECT
private slots:
  void fillsAndPopsInOneAfterTheOther();
  void tapShowsTextAndBackdropHides();
  void laterCallsRedraw();
  void anItemWithABadNumberIsSkipped_data();
  void anItemWithABadNumberIsSkipped();
};

void HelpTest::fillsAndPopsInOneAfterTheOther() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  Help *help = f.chart.help;
  help->show();
  help->loadHelp(helpDocument());
  const QList<HelpVO *> items = help->items();
  QCOMPARE(items.size(), 3);
  QCOMPARE(items[0]->Label, QStringLiteral("Zoom"));
  QCOMPARE(items[0]->Tooltip, QStringLiteral("Zoom in & out."));
  QCOMPARE(items[0]->button()->child<platform::TextField>(QStringLiteral("txtLabel"))->text(), QStringLiteral("Zoom"));
  QCOMPARE(items[1]->pos(), QPointF(200, 60));
  // Placed where the document says, but kept whole on the screen.
  const QRectF edge = items[2]->getBounds(help);
  QVERIFY(edge.right() <= 480.5 && edge.bottom() <= 320.5);

  f.driver.wait(16);
  QVERIFY(items[0]->visibleFlag());
  QVERIFY(!items[1]->visibleFlag());
  QVERIFY(items[0]->scaleX() < 1);
  f.driver.wait(200);
  QVERIFY(items[1]->visibleFlag());
  QVERIFY(!items[2]->visibleFlag());
  f.driver.wait(200);
  QVERIFY(items[2]->visibleFlag());
  f.driver.wait(1000);
  QCOMPARE(items[0]->scaleX(), 1.0);
  QCOMPARE(items[2]->scaleY(), 1.0);
}

void HelpTest::tapShowsTextAndBackdropHides() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  f.chart.toolsMenu->openTool(QStringLiteral("btnHelp"));
  Help *help = f.chart.help;
  QVERIFY(help->isVisible());
  help->loadHelp(helpDocument());
  f.driver.wait(1500);
  QVERIFY(f.driver.tapName(QStringLiteral("Help/~Layers")));
  auto *text = help->textBox()->child<platform::TextField>(QStringLiteral("txtHelp"));
  QVERIFY(help->textBox()->isVisible());
  QVERIFY(text->htmlText().contains(QStringLiteral("<b>Switch layers.</b>")));
  // A tap on the overlay away from the buttons hides it.
  f.driver.tap(QPointF(300, 250));
  QVERIFY(!help->isVisible());
  QVERIFY(f.chart.toolsMenu->openEntry().isEmpty());
}

void HelpTest::laterCallsRedraw() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  Help *help = f.chart.help;
  help->show();
  help->loadHelp(helpDocument());
  f.driver.wait(1500);
  help->hide();
  help->loadHelp(helpDocument()); // not filled twice
  QCOMPARE(help->items().size(), 3);
  QVERIFY(help->isVisible());
  const QList<HelpVO *> items = help->items();
  QVERIFY(items[0]->visibleFlag()); // the first stays
  QVERIFY(!items[1]->visibleFlag());
  f.driver.wait(110);
  QVERIFY(items[1]->visibleFlag());
  QVERIFY(!items[2]->visibleFlag());
  f.driver.wait(100);
  QVERIFY(items[2]->visibleFlag());
}

void HelpTest::anItemWithABadNumberIsSkipped_data() {
  QTest::addColumn<QString>("x");
  QTest::addColumn<QString>("y");
  QTest::newRow("nan nan") << "nan"
                           << "nan";
  QTest::newRow("inf") << "inf"
                       << "60";
  QTest::newRow("-inf") << "40"
                        << "-inf";
  QTest::newRow("1e308") << "1e308"
                         << "60";
  QTest::newRow("-1e308") << "40"
                          << "-1e308";
  QTest::newRow("12abc") << "12abc"
                         << "60";
  QTest::newRow("huge int") << "40"
                            << "99999999999999999999999";
}

// The bad item is left out with a line saying why; the good one after it is
// placed and drawn.
void HelpTest::anItemWithABadNumberIsSkipped() {
  QFETCH(QString, x);
  QFETCH(QString, y);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  Help *help = f.chart.help;
  help->show();
  QDomDocument doc;
  QVERIFY(doc.setContent(u"<help><item name=\"Bad\" text=\"b\" x=\"" + x + u"\" y=\"" + y +
                         u"\"/><item name=\"Good\" text=\"g\" x=\"200\" y=\"60\"/></help>"));
  testing::TestConsole console(f.root());
  help->loadHelp(doc);
  const QStringList said = console.lines(QStringLiteral("Help::fill::"));
  QCOMPARE(said.size(), 1);
  QVERIFY2(said[0].startsWith(QStringLiteral("Help::fill::item \"Bad\" skipped: ")), qPrintable(said[0]));
  f.driver.wait(1500);
  const QList<HelpVO *> items = help->items();
  QCOMPARE(items.size(), 1);
  QCOMPARE(items[0]->Label, QStringLiteral("Good"));
  QCOMPARE(items[0]->pos(), QPointF(200, 60));
  QVERIFY(items[0]->visibleFlag());
  QVERIFY(f.driver.windowIsFresh());
  const QRectF good = items[0]->getBounds(help);
  const QImage drawn = help->renderToImage(good);
  QVERIFY(!drawn.isNull());
  int painted = 0;
  for (int py = 0; py < drawn.height(); ++py)
    for (int px = 0; px < drawn.width(); ++px)
      painted += qAlpha(drawn.pixel(px, py)) > 0;
  QVERIFY2(painted > drawn.width() * drawn.height() / 4, qPrintable(QString::number(painted)));
}
FISHCHART_TEST_MAIN(HelpTest)
#include "tst_help.moc"
