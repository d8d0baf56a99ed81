// The report views on a chart screen as the app builds it: a loaded chart
// sends the tide and written-reports requests; their replies, online or
// from the store, end in the tide graph and the written reports.

#include "ChartFixture.h"

#include "reports/ArcGraph.h"
#include "reports/ReportPanel.h"
#include "reports/WelCome.h"
#include "reports/WrittenReports.h"
#include "services/ReportsRequest.h"
#include "services/TideDataRequest.h"

#include "shell/FlashVariable.h"
#include "shell/LayerLoading.h"

using namespace charttest;
using testhttp::Route;

namespace {
const QString TIDE_PATH = QStringLiteral("/chart/service/tidedata_service.php");
const QString REPORTS_PATH = QStringLiteral("/chart/service/get_reports.php");

QByteArray tideDocument() {
  QString xml = QStringLiteral("<tides>");
  for (int d = 1; d <= 3; ++d) {
    xml += QStringLiteral("<date%1 label=\"Day %1\">").arg(d);
    for (int h = 0; h < 24; ++h)
      xml +=
          QStringLiteral("<time value=\"%1\">%2:00</time>").arg(3 + 2 * std::sin(h / 2.0)).arg(h, 2, 10, QChar(u'0'));
    xml += QStringLiteral("</date%1>").arg(d);
  }
  return (xml + QStringLiteral("</tides>")).toUtf8();
}

QByteArray reportsDocument(const QString &picture) {
  return QStringLiteral("<reports><item><title>Offshore</title><content>&lt;p&gt;A&lt;/p&gt;[image]&lt;p&gt;B&lt;/p&gt;"
                        "</content><images><image>%1</image></images></item></reports>")
      .arg(picture)
      .toUtf8();
}

struct ReportsChart : ChartFixture {
  ReportsChart() {
    platform::AppSettings::setSiteUrl(server.urlText(QStringLiteral("/chart/")));
    server.route(QStringLiteral("/chart/"), Route("<html/>").type("text/html"));
    FlashVariable::inst = new FlashVariable(&session);
    FlashVariable::inst->regionId = QStringLiteral("4");
  }
  ~ReportsChart() { Global::OfflineMode = false; }

  bool waitFor(const std::function<bool()> &done, int ms = 8000) {
    for (int t = 0; t < ms && !done(); t += 16)
      driver.wait(16);
    return done();
  }
  ArcGraph *graph() const { return chart.welcome->tideGraph(); }
  bool graphDrawn() const { return graph() && !graph()->points().isEmpty(); }
  bool reportLaidOut() const { return chart.welcome->WrittenContainer()->isLaidOut(1); }
  int pictures() const {
    int n = 0;
    for (auto *o : chart.welcome->WrittenContainer()->textHolder(1)->children())
      n += qobject_cast<platform::Bitmap *>(o) ? 1 : 0;
    return n;
  }
};
} // namespace

class ReportsChartTest : public QObject {
  Q_OBJECT
private slots:
  // Online after the last layer, then offline from what was stored.
  void tidesAndReportsOnlineThenOffline() {
    ReportsChart f;
    f.server.route(TIDE_PATH, Route(tideDocument()));
    QString picture = f.serve(QStringLiteral("/img/report.png"), png(200, 100, Qt::darkCyan));
    f.server.route(REPORTS_PATH, Route(reportsDocument(picture)));
    QVERIFY(f.chart.welcome);
    QVERIFY(f.server.requests(TIDE_PATH).isEmpty());
    f.configure(LATLONG_ONLY);
    QVERIFY(f.map()->isComplete());
    QVERIFY(f.waitFor([&] { return f.graphDrawn() && f.reportLaidOut(); }));
    QCOMPARE(f.graph()->parentObject(), f.chart.welcome->ChartContainer());
    QCOMPARE(f.graph()->points().size(), 72);
    QCOMPARE(f.graph()->dayHeadings(), QStringList({"Day 1", "Day 2", "Day 3"}));
    QVERIFY(!f.graph()->turnLabels().isEmpty());
    // The graph has cleared the request's document.
    QVERIFY(!f.chart.welcome->tideRequest()->MapXml);
    QCOMPARE(f.server.requests(TIDE_PATH)[0].params.value("regionid"), u"4");
    QCOMPARE(f.pictures(), 1);
    // The report panel's entries open the views on screen: the graph's dots
    // and the report's picture are drawn where they lie.
    auto *entries = new ReportPanel(*f.chart.welcome);
    f.screen->addChild(entries);
    entries->setPos(300, 200);
    f.driver.tap(entries->button(QStringLiteral("mcTideDataButton"))->getBounds().center());
    QVERIFY(f.chart.welcome->isVisible() && f.graph()->isVisible());
    QImage shot = f.stage.grab(QSize(480, 320));
    QPointF dot = f.graph()->mapToScene(f.graph()->points()[3]);
    QVERIFY2(QColor(shot.pixel(dot.toPoint())).blue() < 160, qPrintable(QColor(shot.pixel(dot.toPoint())).name()));
    f.driver.tap(f.chart.welcome->closeButton()->getBounds().center());
    QVERIFY(!f.chart.welcome->isVisible());
    f.driver.tap(entries->button(QStringLiteral("mcWrittenButton"))->getBounds().center());
    QVERIFY(f.chart.welcome->WrittenContainer()->isVisible());
    shot = f.stage.grab(QSize(480, 320));
    auto *shown = f.chart.welcome->WrittenContainer()->textHolder(1)->findByName(QStringLiteral("reportPicture"));
    QVERIFY(shown);
    QPointF inPicture = shown->mapToScene(QPointF(100, 30));
    QCOMPARE(QColor(shot.pixel(inPicture.toPoint())), QColor(Qt::darkCyan));
    // The welcome panel lies above the other panels once the chart is in
    // (the layer loading bar raises itself when shown).
    for (const char *panel : {"MapHeader", "ZoomMap", "RightMenu", "DisplayOptions", "DateMenu", "MainContainerArea"})
      QVERIFY2(f.screen->childIndex(f.chart.welcome) > f.screen->childIndex(f.screen->childByName(panel)), panel);

    // Offline: the same views from the store, nothing asked of the service.
    f.server.clearRequests();
    f.server.removeRoute(TIDE_PATH);
    f.server.removeRoute(REPORTS_PATH);
    f.server.removeRoute(QStringLiteral("/img/report.png"));
    Global::OfflineMode = true;
    QPointer<ArcGraph> online = f.graph();
    f.chart.welcome->sendReportRequests();
    QVERIFY(f.waitFor([&] { return f.graph() != online && f.graphDrawn(); }));
    QCOMPARE(f.graph()->points().size(), 72);
    QVERIFY(f.waitFor([&] { return f.reportLaidOut() && f.pictures() == 1; }));
    QVERIFY(f.server.requests(TIDE_PATH).isEmpty() && f.server.requests(REPORTS_PATH).isEmpty());
  }

  // A malformed tide reply gives no graph and stops nothing: the chart is
  // in and the written reports still fill.
  void malformedTideReply() {
    ReportsChart f;
    f.server.route(TIDE_PATH, Route("<tides><date1>"));
    f.server.route(REPORTS_PATH, Route(reportsDocument(QStringLiteral("none"))));
    f.configure(LATLONG_ONLY);
    QVERIFY(f.map()->isComplete());
    QVERIFY(f.waitFor([&] { return f.reportLaidOut(); }));
    QVERIFY(f.waitFor([&] { return !f.chart.welcome->tideRequest()->isBusy(); }));
    QVERIFY(!f.graph());
    QVERIFY(!common::Loading::inst->visibleFlag());
    QVERIFY(f.nav());
  }
};

FISHCHART_TEST_MAIN(ReportsChartTest)
#include "tst_reports_chart.moc"
