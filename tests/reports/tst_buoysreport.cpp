// The buoy report on its own view: the state after init, a long report
// scrolled with a held arrow to its stops, and a freed slot leaving the
// other columns alone.

#include "TestSupport.h"

#include "reports/BuoysReport.h"
#include "reports/StepScroller.h"

#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

using platform::DisplayObject;

class BuoysReportTest : public QObject {
  Q_OBJECT
  std::unique_ptr<testing::StageFixture> f;
  QPointer<BuoysReport> report;
  QPointer<DisplayObject> view;

  QPointF centre(const QString &name) const { return view->findByName(name)->getBounds().center(); }

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    f = std::make_unique<testing::StageFixture>();
    report = new BuoysReport;
    view = new DisplayObject(f->root());
    view->setPos(3, 10);
    platform::Assets::build(view, QStringLiteral("BuoysReportBG"));
    report->init(view);
  }
  void cleanup() {
    delete report;
    f.reset();
    Global::setRunMode(Global::PC_MODE);
  }

  void afterInit() {
    for (int n = 1; n <= BuoysReport::COLUMNS; ++n) {
      QCOMPARE(report->title(n)->text(), QStringLiteral("No Buoy Set"));
      QVERIFY(report->column(n)->text().isEmpty());
      QCOMPARE(report->column(n)->pos(), QPointF(BuoysReport::COLUMN_X[n - 1], 30));
    }
    DisplayObject *hint = view->findByName(QStringLiteral("mcStartBuoy"));
    QVERIFY(hint->visibleFlag());
    QCOMPARE(view->childIndex(hint), view->numChildren() - 1);
    report->showHideStart(false);
    QVERIFY(!hint->visibleFlag());
  }

  // Down in steps of 20 while held, the last step stopping at
  // -(height - mask - 30); up again to 30; a release anywhere stops it.
  void scrollStops() {
    QString html;
    for (int i = 0; i < 40; ++i)
      html += QStringLiteral("<p>Line %1 of the buoy's report</p>").arg(i);
    report->showLabel2(QStringLiteral("46025 Santa Monica"), html);
    platform::TextField *column = report->column(2);
    const qreal height = column->fieldHeight();
    const qreal mask = view->findByName(QStringLiteral("mask2"))->height();
    QVERIFY(height > mask + 100);
    const QPointF down = centre(QStringLiteral("btnDownArrow2"));
    f->driver.touch(1, QStringLiteral("begin"), down);
    f->driver.wait(16 * 2);
    QCOMPARE(column->y(), 30.0 - 40);
    f->driver.wait(16 * 200);
    // The last step stops where the column's bottom meets the mask's.
    const qreal limit = -(height - mask - 30);
    QCOMPARE(column->y(), limit);
    f->driver.touch(1, QStringLiteral("end"), down);
    const qreal stopped = column->y();
    const QPointF up = centre(QStringLiteral("btnUpArrow2"));
    f->driver.touch(1, QStringLiteral("begin"), up);
    f->driver.wait(16);
    QCOMPARE(column->y(), stopped + 20);
    f->driver.touch(1, QStringLiteral("end"), QPointF(5, 5));
    f->driver.wait(16 * 5);
    QCOMPARE(column->y(), stopped + 20);
    f->driver.touch(1, QStringLiteral("begin"), up);
    f->driver.wait(16 * 300);
    QCOMPARE(column->y(), 30.0);
    f->driver.touch(1, QStringLiteral("end"), up);
    // Column 1's report is short: its arrows leave it in place.
    report->showLabel1(QStringLiteral("A"), QStringLiteral("<p>short</p>"));
    f->driver.touch(1, QStringLiteral("begin"), centre(QStringLiteral("btnDownArrow1")));
    f->driver.wait(16 * 5);
    f->driver.touch(1, QStringLiteral("end"), centre(QStringLiteral("btnDownArrow1")));
    QCOMPARE(report->column(1)->y(), 30.0);
  }

  void freeingASlot() {
    report->showLabel1(QStringLiteral("46025 Santa Monica"), QStringLiteral("<p>Wind 13 kt</p>"));
    report->showLabel2(QStringLiteral("46225 Torrey Pines"), QStringLiteral("<p>Waves 5 ft</p>"));
    report->showLabel3(QStringLiteral("46086 San Clemente"), QStringLiteral("<p>Water 60 F</p>"));
    report->showLabel2(BuoysReport::NO_BUOY, QString());
    QCOMPARE(report->title(2)->text(), QStringLiteral("No Buoy Set"));
    QVERIFY(report->column(2)->text().trimmed().isEmpty());
    QCOMPARE(report->title(1)->text(), QStringLiteral("46025 Santa Monica"));
    QVERIFY(report->column(1)->text().contains(QStringLiteral("Wind 13 kt")));
    QCOMPARE(report->title(3)->text(), QStringLiteral("46086 San Clemente"));
    QVERIFY(report->column(3)->text().contains(QStringLiteral("Water 60 F")));
  }
};

FISHCHART_TEST_MAIN(BuoysReportTest)
#include "tst_buoysreport.moc"
