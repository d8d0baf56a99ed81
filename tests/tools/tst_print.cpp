#include "TestSupport.h"

#include "reports/SunMoon.h"
#include "tools/Print.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

#include <QDomDocument>
#include <QTemporaryDir>

using platform::DisplayObject;
using platform::TextField;

namespace {
QRectF boundsOf(const DisplayObject *page, const char *name) {
  const DisplayObject *part = page->findByName(QString::fromLatin1(name));
  return part ? part->getBounds(page) : QRectF();
}
} // namespace

class PrintTest : public QObject {
  Q_OBJECT
private slots:
  void hotBiteBlockGrowsWithItsRows_data();
  void hotBiteBlockGrowsWithItsRows();
  void summaryShowsTheMoon();
};

void PrintTest::hotBiteBlockGrowsWithItsRows_data() {
  QTest::addColumn<int>("hotBites");
  QTest::addColumn<qreal>("height");
  // 10 + (N + 1) x 462 / 66, at least 250.
  QTest::newRow("none") << 0 << 250.0;
  QTest::newRow("the demo's 15") << 15 << 250.0;
  QTest::newRow("33, still the least") << 33 << 250.0;
  QTest::newRow("34, just over") << 34 << 255.0;
  QTest::newRow("100") << 100 << 717.0;
}

// mcRight by the rule; the left bar 4 taller, the column bars 15 shorter;
// the bottom rule right under it and the footer 10 below that; and the rows
// of the first set (half the hot bites) fit inside the block.
void PrintTest::hotBiteBlockGrowsWithItsRows() {
  QFETCH(int, hotBites);
  QFETCH(qreal, height);
  std::unique_ptr<DisplayObject> page(platform::Assets::create(QStringLiteral("Page2")));
  auto *numbers = qobject_cast<TextField *>(page->findByName(QStringLiteral("txtNo1")));
  QVERIFY(numbers);
  QStringList rows;
  for (int i = 1; i <= (hotBites + 1) / 2; ++i)
    rows << QString::number(i);
  numbers->setText(rows.join(u'\n'));
  Print::fitHotBites(page.get(), hotBites);

  const QRectF right = boundsOf(page.get(), "mcRight");
  QCOMPARE(right.height(), height);
  QCOMPARE(boundsOf(page.get(), "mcLeftBar").height(), height + 4);
  QCOMPARE(boundsOf(page.get(), "mc1").height(), height - 15);
  QCOMPARE(boundsOf(page.get(), "mc2").height(), height - 15);
  QVERIFY(boundsOf(page.get(), "mc1").bottom() < right.bottom());
  QCOMPARE(boundsOf(page.get(), "mcBottom").top(), right.bottom());
  QCOMPARE(boundsOf(page.get(), "txtFooter").top(), boundsOf(page.get(), "mcBottom").bottom() + 10);
  const QRectF text = numbers->mapRectToItem(page.get(), QRectF(0, 0, 1, numbers->textHeight()));
  QVERIFY2(text.bottom() <= boundsOf(page.get(), "mc1").bottom(),
           qPrintable(QStringLiteral("rows end at %1").arg(text.bottom())));
}

// The moon picture of the sun and moon panel, in its frame on the summary page.
void PrintTest::summaryShowsTheMoon() {
  testing::StageFixture stage;
  auto *panel = new SunMoon(stage.root());
  QDomDocument doc;
  QDomElement section = doc.createElement(QStringLiteral("sunmoon"));
  for (const auto &[name, value] :
       {std::pair{"label2", "45% illuminated"}, {"beforepercent", "52"}, {"currentpercent", "45"}}) {
    QDomElement e = doc.createElement(QString::fromLatin1(name));
    e.appendChild(doc.createTextNode(QString::fromLatin1(value)));
    section.appendChild(e);
  }
  panel->update(section);
  QCOMPARE(panel->moonPicture(), 18);

  QTemporaryDir dir;
  Print::Parts printed;
  printed.sunMoon = panel;
  Print print(printed);
  QVERIFY(print.printToPdf(dir.filePath(QStringLiteral("chart.pdf"))));
  DisplayObject *box = print.page2()->findByName(QStringLiteral("mcSunMoon"));
  DisplayObject *moon = box ? box->childByName(QStringLiteral("mcMoon")) : nullptr;
  QVERIFY(moon);
  QCOMPARE(moon->currentFrame(), 18);
  QVERIFY(moon->visibleFlag());
  const QRectF frame = box->childByName(QStringLiteral("mcMoonFrame"))->getBounds(box);
  const QRectF at = moon->getBounds(box);
  QVERIFY2(frame.adjusted(-0.5, -0.5, 0.5, 0.5).contains(at),
           qPrintable(QStringLiteral("moon at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
  QVERIFY(at.width() > frame.width() * 0.9);
  QCOMPARE(qobject_cast<TextField *>(box->childByName(QStringLiteral("txtPercent")))->text(),
           QStringLiteral("45% illuminated"));
  delete panel;
}

FISHCHART_TEST_MAIN(PrintTest)
#include "tst_print.moc"
