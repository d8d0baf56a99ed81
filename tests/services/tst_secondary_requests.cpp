#include "ServiceTestSupport.h"

#include "services/AnimationDataRequest.h"
#include "services/HelpRequest.h"
#include "services/MapRequest.h"
#include "services/Paths.h"
#include "services/ReportsRequest.h"
#include "services/TideDataRequest.h"
#include "services/XmlDocument.h"

#include "shell/LayerLoading.h"

#include "platform/TextField.h"

#include <QFile>
#include <QSignalSpy>

#include <memory>

using testhttp::Mode;
using testhttp::Route;
using testing::ServiceFixture;

namespace {
const QString TIDE_PATH = QStringLiteral("/chart/service/tidedata_service.php");
const QString REPORTS_PATH = QStringLiteral("/chart/service/get_reports.php");
const QString ANIMATION_PATH = QStringLiteral("/chart/service/animationdata_service.php");
const QString HELP_PATH = QStringLiteral("/chart/swfData/xml/help.xml");
const QByteArray TIDES = "<tides><date1 label=\"Wed\"><time value=\"1.5\">00:00</time></date1></tides>";
const QByteArray REPORTS = "<reports><item><title>Offshore</title><content>A</content></item></reports>";

QByteArray readStored(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class Kind { Tide, Reports };
} // namespace
Q_DECLARE_METATYPE(Kind)

class TestSecondaryRequests : public QObject {
  Q_OBJECT
  std::unique_ptr<ServiceFixture> fx;
  common::Loading *bar = nullptr;

  QString regionFile(const QString &name) const { return fx->store + u"/R7/" + name; }

  RegionDocumentRequest *make(Kind kind) {
    if (kind == Kind::Tide)
      return new TideDataRequest(&fx->session);
    return new ReportsRequest(&fx->session);
  }
  static QString pathOf(Kind kind) { return kind == Kind::Tide ? TIDE_PATH : REPORTS_PATH; }
  static QString fileOf(Kind kind) {
    return kind == Kind::Tide ? Paths::OFFLINE_TIDEDATA_SERVICE_FILENAME : Paths::OFFLINE_REPORTS_SERVICE_FILENAME;
  }
  QString barText() const {
    auto *txt = bar->child<platform::TextField>(QStringLiteral("txt"));
    return txt ? txt->text() : QString();
  }

private slots:
  void init() {
    fx = std::make_unique<ServiceFixture>();
    FlashVariable::inst->regionId = QStringLiteral("7");
    fx->server.route(QStringLiteral("/chart/"), Route("<html/>").type("text/html"));
    Global::stage = fx->root();
    bar = new common::Loading;
    common::Loading::inst = bar;
    fx->root()->addChild(bar);
  }
  void cleanup() {
    bar->removeFromParentAndDelete();
    fx.reset();
  }

  // Online: the probe, then a post of regionid with the bar; the reply is
  // stored in the region folder before the reader is told.
  void regionDocumentOnline_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("label");
    QTest::newRow("tides") << Kind::Tide << Route(TIDES) << TideDataRequest::LOADING_LABEL;
    QTest::newRow("tides, size not announced")
        << Kind::Tide << Route(Mode::NoLength, TIDES) << TideDataRequest::LOADING_LABEL;
    QTest::newRow("reports") << Kind::Reports << Route(REPORTS) << ReportsRequest::LOADING_LABEL;
  }
  void regionDocumentOnline() {
    QFETCH(Kind, kind);
    QFETCH(Route, route);
    QFETCH(QString, label);
    fx->server.route(pathOf(kind), route);
    RegionDocumentRequest *request = make(kind);
    QSignalSpy loaded(request, &RegionDocumentRequest::loaded);
    request->sendRequest();
    QVERIFY(fx->waitUntil([&] { return loaded.size() > 0; }, 6000));
    fx->driver.wait(200);
    QCOMPARE(loaded.size(), 1);
    QVERIFY(request->MapXml);
    QCOMPARE(request->MapXml->documentElement().tagName(), kind == Kind::Tide ? u"tides" : u"reports");
    std::optional<QDomDocument> stored = xmldoc::parse(readStored(regionFile(fileOf(kind))));
    QVERIFY(stored);
    QCOMPARE(stored->documentElement().text(), request->MapXml->documentElement().text());
    QCOMPARE(stored->documentElement().tagName(), request->MapXml->documentElement().tagName());
    const auto posts = fx->server.requests(pathOf(kind));
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].method, QByteArray("POST"));
    QCOMPARE(posts[0].params.value(QStringLiteral("regionid")), QStringLiteral("7"));
    QCOMPARE(bar->Label(), label);
    QVERIFY(!bar->visibleFlag());
    QVERIFY(!request->isBusy());
  }

  // A failed or unreadable reply hides the bar, stores nothing, tells nobody.
  void regionDocumentFailures_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("line");
    QTest::newRow("404") << Route(Mode::NotFound, TIDES) << "TideDataRequest::onIOError_EH::";
    QTest::newRow("malformed") << Route("<tides><date1>") << "TideDataRequest::extractData_EH::";
    QTest::newRow("cut off") << Route(Mode::Truncated, TIDES).after(20) << "TideDataRequest::onIOError_EH::";
  }
  void regionDocumentFailures() {
    QFETCH(Route, route);
    QFETCH(QString, line);
    fx->server.route(TIDE_PATH, route);
    RegionDocumentRequest *request = make(Kind::Tide);
    QSignalSpy loaded(request, &RegionDocumentRequest::loaded);
    request->sendRequest();
    QVERIFY(fx->waitUntil([&] { return !fx->server.requests(TIDE_PATH).isEmpty() && !request->isBusy(); }, 6000));
    fx->driver.wait(200);
    QCOMPARE(loaded.size(), 0);
    QVERIFY(!request->MapXml);
    QVERIFY(!bar->visibleFlag());
    QVERIFY(!QFile::exists(regionFile(Paths::OFFLINE_TIDEDATA_SERVICE_FILENAME)));
    QVERIFY2(fx->console().contains(line), qPrintable(fx->console()));
  }

  // The bar shows the received part while the reply arrives; a reply that
  // stalls ends as a failure on the clock's time-out.
  void progressThenStall() {
    QByteArray body = TIDES + QByteArray(400 - TIDES.size(), ' ');
    fx->server.route(TIDE_PATH, Route(Mode::Stall, body).after(100));
    RegionDocumentRequest *request = make(Kind::Tide);
    request->sendRequest();
    QVERIFY(fx->waitUntil([&] { return barText().endsWith(u" 25%"); }, 6000));
    QVERIFY(bar->visibleFlag());
    QCOMPARE(barText(), TideDataRequest::LOADING_LABEL + u" 25%");
    QCOMPARE(bar->fillWidth(), bar->width() / 4);
    fx->driver.wait(25000);
    QVERIFY(!bar->visibleFlag());
    QVERIFY(!request->MapXml);
    QVERIFY(!QFile::exists(regionFile(Paths::OFFLINE_TIDEDATA_SERVICE_FILENAME)));
  }

  // Offline, a region stored with tides but without reports: the graph gets
  // its document, the reports view is still asked to fill itself, from none.
  void offlineFromTheStore() {
    Global::OfflineMode = true;
    ManageFile::inst->saveFile(QStringLiteral("R7/") + Paths::OFFLINE_TIDEDATA_SERVICE_FILENAME, TIDES);
    RegionDocumentRequest *tide = make(Kind::Tide);
    RegionDocumentRequest *reports = make(Kind::Reports);
    QSignalSpy tideLoaded(tide, &RegionDocumentRequest::loaded);
    QSignalSpy reportsLoaded(reports, &RegionDocumentRequest::loaded);
    tide->sendRequest();
    reports->sendRequest();
    QVERIFY(fx->waitUntil([&] { return tideLoaded.size() && reportsLoaded.size(); }, 6000));
    QVERIFY(tide->MapXml);
    QCOMPARE(tide->MapXml->documentElement().firstChildElement("date1").attribute("label"), u"Wed");
    QVERIFY(!reports->MapXml);
    QVERIFY(fx->server.requests(TIDE_PATH).isEmpty());
    QVERIFY(fx->server.requests(REPORTS_PATH).isEmpty());
    QVERIFY(!bar->visibleFlag());
    Global::OfflineMode = false;
  }

  // The player's variables go out at once; only a status of "true" calls it back.
  void animationData_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<bool>("callback");
    QTest::addColumn<bool>("data");
    QTest::newRow("status true") << Route("<r><status>true</status><layers><layer/></layers></r>") << true << true;
    QTest::newRow("status false") << Route("<r><status>false</status></r>") << false << true;
    QTest::newRow("404") << Route(Mode::NotFound, "<r><status>true</status></r>") << false << false;
    QTest::newRow("malformed") << Route("<r><status>true</status>") << false << false;
  }
  void animationData() {
    QFETCH(Route, route);
    QFETCH(bool, callback);
    QFETCH(bool, data);
    fx->server.route(ANIMATION_PATH, route);
    auto *request = new AnimationDataRequest(&fx->session);
    QSignalSpy called(request, &AnimationDataRequest::callAfterLoad);
    QSignalSpy progress(request, &AnimationDataRequest::updateLoadingProgress);
    request->sendRequest(QStringLiteral("sstlayer"), QStringLiteral("12"), QStringLiteral("3"));
    QVERIFY(fx->waitUntil([&] { return !request->isBusy(); }, 3000));
    fx->driver.wait(100);
    QCOMPARE(called.size(), callback ? 1 : 0);
    QCOMPARE(bool(request->Data), data);
    if (data)
      QCOMPARE(progress.last().at(0).toInt(), 100);
    const auto posts = fx->server.requests(ANIMATION_PATH);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].params.value("type"), u"sstlayer");
    QCOMPARE(posts[0].params.value("regionlayerid"), u"12");
    QCOMPARE(posts[0].params.value("noofdays"), u"3");
  }

  // Whatever happens, the help request ends in loadMap() of the map-data
  // request; a good reply is kept as the region's "help.xml".
  void helpDocument_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<Route>("route");
    QTest::addColumn<bool>("document");
    QTest::newRow("online") << false << Route("<help><item id=\"a\"/></help>") << true;
    QTest::newRow("online, 404") << false << Route(Mode::NotFound, "<help/>") << false;
    QTest::newRow("online, malformed") << false << Route("<help>") << false;
    QTest::newRow("offline, stored") << true << Route() << true;
    QTest::newRow("offline, nothing stored") << true << Route() << false;
  }
  void helpDocument() {
    QFETCH(bool, offline);
    QFETCH(Route, route);
    QFETCH(bool, document);
    Global::OfflineMode = offline;
    fx->server.route(HELP_PATH, route);
    if (offline && document)
      ManageFile::inst->saveFile(QStringLiteral("R7/help.xml"), "<help><item id=\"a\"/></help>");
    auto *request = new MapRequest(&fx->session);
    QSignalSpy loadMap(request, &MapRequest::configureMapArea);
    auto *help = new HelpRequest(&fx->session);
    connect(help, &HelpRequest::mapStepDone, request, &MapRequest::loadMap);
    help->sendRequest();
    if (!offline) {
      // The posted request leaves 1000 ms after it is placed.
      fx->driver.wait(900);
      QVERIFY(fx->server.requests(HELP_PATH).isEmpty());
    }
    QVERIFY(fx->waitUntil([&] { return loadMap.size() > 0; }, 3000));
    fx->driver.wait(100);
    QCOMPARE(loadMap.size(), 1);
    QCOMPARE(bool(help->MapXml), document);
    if (document)
      QCOMPARE(help->MapXml->documentElement().firstChildElement("item").attribute("id"), u"a");
    QCOMPARE(QFile::exists(regionFile(QStringLiteral("help.xml"))), document);
    QCOMPARE(fx->server.requests(HELP_PATH).size(), offline ? 0 : 1);
    QVERIFY(!fx->root()->findByName(QStringLiteral("RequestPage")));
    Global::OfflineMode = false;
  }
};

FISHCHART_TEST_MAIN(TestSecondaryRequests)
#include "tst_secondary_requests.moc"
