#include "LoginTestSupport.h"

#include "login/Region.h"
#include "services/HelpRequest.h"
#include "services/MapRequest.h"
#include "services/Paths.h"
#include "services/ReadConfig.h"
#include "services/ReportsRequest.h"
#include "services/TideDataRequest.h"
#include "widgets/AlertBox.h"

using testhttp::Mode;
using testhttp::Route;

namespace {
const QString PROBE_PATH = QStringLiteral("/chart/");
const QString LIST_PATH = QStringLiteral("/chart/service/region_service.php");
const QString CONFIG_PATH = QStringLiteral("/chart/service/config.php");
const QString MAP_PATH = QStringLiteral("/chart/service/mapdata_service.php");
const QString TIDE_PATH = QStringLiteral("/chart/service/tidedata_service.php");
const QString REPORTS_PATH = QStringLiteral("/chart/service/get_reports.php");
const QString HELP_PATH = QStringLiteral("/chart/swfData/xml/help.xml");

const QByteArray STORED_LIST = "<regions><region><id>12</id><name>Catalina</name></region></regions>";
const QByteArray STORED_CONFIG = "<config><stored/></config>";
const QByteArray STORED_MAP = "<mapdata><map><width>480</width><layers/></map></mapdata>";
const QByteArray STORED_TIDES = "<tides><date1><time value=\"1.5\">00:00</time></date1></tides>";
const QByteArray STORED_REPORTS = "<reports><item><title>Offshore</title></item></reports>";
const QByteArray STORED_HELP = "<help><item x=\"10\" y=\"10\">Zoom</item></help>";
// The service's own error reply, sent with 200.
const QByteArray FOREIGN = "<response><status>false</status><message>Unknown region 12.</message></response>";
// What a misbehaving service sends: a well-formed document that is not data.
const QByteArray ERROR_PAGE = "<html><body>not the document</body></html>";
} // namespace

// Every reply that is not a 2xx document leaves each stored copy byte for
// byte as it was, and the request's own failure path runs.
class TestStoredCopies : public QObject {
  Q_OBJECT

  std::unique_ptr<logintest::Fixture> fx;

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    FlashVariable::setLaunchParameters({});
    fx = std::make_unique<logintest::Fixture>();
    fx->addLoadingOverlay();
    FlashVariable::inst->regionId = QStringLiteral("12");
    fx->server.route(PROBE_PATH, Route("ok"));
    fx->putStoreFile(Paths::OFFLINE_REGION_REQUEST_FILENAME, STORED_LIST);
    fx->putStoreFile(Paths::OFFLINE_CONFIG_FILENAME, STORED_CONFIG);
    fx->putStoreFile(QStringLiteral("R12/mapdata_service.xml"), STORED_MAP);
  }
  void cleanup() { fx.reset(); }

  void badStatusKeepsStoredCopy_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("status");
    const QStringList documents{QStringLiteral("region list"), QStringLiteral("configuration"),
                                QStringLiteral("map data")};
    const QStringList statuses{QStringLiteral("redirect loop"), QStringLiteral("300"), QStringLiteral("204"),
                               QStringLiteral("404"),           QStringLiteral("500"), QStringLiteral("503")};
    for (const QString &d : documents)
      for (const QString &s : statuses)
        QTest::newRow(qPrintable(d + u", " + s)) << d << s;
  }
  void badStatusKeepsStoredCopy() {
    QFETCH(QString, document);
    QFETCH(QString, status);
    const QString path = document == u"region list" ? LIST_PATH : document == u"configuration" ? CONFIG_PATH : MAP_PATH;
    Route route;
    if (status == u"redirect loop")
      route = Route(Mode::Redirect).to(path.toUtf8());
    else if (status == u"204")
      route = Route().withStatus(204);
    else
      route = Route(ERROR_PAGE).withStatus(status.toInt());
    fx->server.route(path, route);
    auto retryOffered = [] { return preloader::Loading::inst && preloader::Loading::inst->retryOffered(); };

    if (document == u"region list") {
      auto *region = new Region;
      fx->app->addChild(region);
      // The failure path: the error line stays and Retry is offered.
      QVERIFY(fx->waitUntil(retryOffered));
      QVERIFY(!region->list());
      QVERIFY(preloader::Loading::inst->Message().startsWith(u"ReadXml::Input_EH::"));
      region->removeFromParentAndDelete();
    } else if (document == u"configuration") {
      auto *config = new ReadConfig;
      logintest::EventLog events;
      events.watch(config, UIEvent::CONFIG_XML_LOADED);
      fx->app->addChild(config);
      QVERIFY(fx->waitUntil(retryOffered));
      QCOMPARE(events.count(), 0);
      QVERIFY(preloader::Loading::inst->Message().startsWith(u"ReadXml::Input_EH::"));
      config->removeFromParentAndDelete();
    } else {
      auto *background = new platform::DisplayObject(fx->app);
      background->setName(QStringLiteral("BackGroundUI"));
      MapRequest request;
      bool configured = false;
      connect(&request, &MapRequest::configureMapArea, this, [&] { configured = true; });
      request.sendRequest();
      // The failure path: the no-data alert, and nothing handed on.
      QVERIFY(fx->waitUntil([&] { return request.alertBox() != nullptr; }));
      QVERIFY(!configured);
      QVERIFY(!request.hasMapXml());
    }
    QVERIFY(!fx->server.requests(path).isEmpty());
    QCOMPARE(fx->storeFile(Paths::OFFLINE_REGION_REQUEST_FILENAME), STORED_LIST);
    QCOMPARE(fx->storeFile(Paths::OFFLINE_CONFIG_FILENAME), STORED_CONFIG);
    QCOMPARE(fx->storeFile(QStringLiteral("R12/mapdata_service.xml")), STORED_MAP);
  }
  // A 200 reply that is not the document the request asks for (empty,
  // blank, the service's error reply, a web page, another request's
  // document, one without the part the screen reads) is that request's
  // failure: nothing is stored over the good copy.
  void foreignDocumentKeepsStoredCopy_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QByteArray>("body");
    const QStringList documents{QStringLiteral("region list"), QStringLiteral("configuration"),
                                QStringLiteral("map data"),    QStringLiteral("tides"),
                                QStringLiteral("reports"),     QStringLiteral("help")};
    const QList<std::pair<const char *, QByteArray>> bodies{
        {"empty", QByteArray()},
        {"blank", QByteArray("  \n\t ")},
        {"declaration only", QByteArray("<?xml version=\"1.0\"?>\n")},
        {"error reply", FOREIGN},
        {"web page", ERROR_PAGE}};
    for (const QString &d : documents)
      for (const auto &[name, body] : bodies)
        QTest::newRow(qPrintable(d + u", " + QLatin1StringView(name))) << d << body;
    // Each family's own root with nothing the screen reads, and a document of
    // another family.
    QTest::newRow("region list, tides") << "region list" << STORED_TIDES;
    QTest::newRow("configuration, region list") << "configuration" << STORED_LIST;
    QTest::newRow("map data, no layer") << "map data" << QByteArray("<mapdata><map><layers/></map></mapdata>");
    QTest::newRow("map data, region list") << "map data" << STORED_LIST;
    QTest::newRow("tides, no day") << "tides" << QByteArray("<tides/>");
    QTest::newRow("tides, reports") << "tides" << STORED_REPORTS;
    QTest::newRow("reports, tides") << "reports" << STORED_TIDES;
    QTest::newRow("help, reports") << "help" << STORED_REPORTS;
  }
  void foreignDocumentKeepsStoredCopy() {
    QFETCH(QString, document);
    QFETCH(QByteArray, body);
    fx->putStoreFile(QStringLiteral("R12/tidedata_service.xml"), STORED_TIDES);
    fx->putStoreFile(QStringLiteral("R12/reports_service.xml"), STORED_REPORTS);
    fx->putStoreFile(QStringLiteral("R12/help.xml"), STORED_HELP);
    const QHash<QString, QString> paths{
        {QStringLiteral("region list"), LIST_PATH}, {QStringLiteral("configuration"), CONFIG_PATH},
        {QStringLiteral("map data"), MAP_PATH},     {QStringLiteral("tides"), TIDE_PATH},
        {QStringLiteral("reports"), REPORTS_PATH},  {QStringLiteral("help"), HELP_PATH}};
    const QString path = paths.value(document);
    fx->server.route(path, Route(body).type("text/xml"));
    auto retryOffered = [] { return preloader::Loading::inst && preloader::Loading::inst->retryOffered(); };
    auto *background = new platform::DisplayObject(fx->app);
    background->setName(QStringLiteral("BackGroundUI"));

    if (document == u"region list") {
      auto *region = new Region;
      fx->app->addChild(region);
      QVERIFY(fx->waitUntil(retryOffered));
      QVERIFY(!region->list());
      QVERIFY(preloader::Loading::inst->Message().startsWith(u"ReadXml::Input_EH::"));
      region->removeFromParentAndDelete();
    } else if (document == u"configuration") {
      auto *config = new ReadConfig;
      logintest::EventLog events;
      events.watch(config, UIEvent::CONFIG_XML_LOADED);
      fx->app->addChild(config);
      QVERIFY(fx->waitUntil(retryOffered));
      QCOMPARE(events.count(), 0);
      config->removeFromParentAndDelete();
    } else if (document == u"map data") {
      MapRequest request;
      bool configured = false;
      connect(&request, &MapRequest::configureMapArea, this, [&] { configured = true; });
      request.sendRequest();
      QVERIFY(fx->waitUntil([&] { return request.alertBox() != nullptr; }));
      QVERIFY(!configured);
      QVERIFY(!request.hasMapXml());
    } else if (document == u"help") {
      HelpRequest help;
      bool loaded = false;
      connect(&help, &HelpRequest::helpLoaded, this, [&] { loaded = true; });
      help.fetch();
      QVERIFY(fx->waitUntil([&] { return loaded; }));
      QVERIFY(!help.MapXml);
    } else {
      std::unique_ptr<RegionDocumentRequest> request;
      if (document == u"tides")
        request = std::make_unique<TideDataRequest>();
      else
        request = std::make_unique<ReportsRequest>();
      QSignalSpy loaded(request.get(), &RegionDocumentRequest::loaded);
      request->sendRequest();
      QVERIFY(fx->waitUntil([&] { return !fx->server.requests(path).isEmpty() && !request->isBusy(); }, 6000));
      QCOMPARE(loaded.size(), 0);
      QVERIFY(!request->MapXml);
    }
    QVERIFY(!fx->server.requests(path).isEmpty());
    QCOMPARE(fx->storeFile(Paths::OFFLINE_REGION_REQUEST_FILENAME), STORED_LIST);
    QCOMPARE(fx->storeFile(Paths::OFFLINE_CONFIG_FILENAME), STORED_CONFIG);
    QCOMPARE(fx->storeFile(QStringLiteral("R12/mapdata_service.xml")), STORED_MAP);
    QCOMPARE(fx->storeFile(QStringLiteral("R12/tidedata_service.xml")), STORED_TIDES);
    QCOMPARE(fx->storeFile(QStringLiteral("R12/reports_service.xml")), STORED_REPORTS);
    QCOMPARE(fx->storeFile(QStringLiteral("R12/help.xml")), STORED_HELP);
    background->removeFromParentAndDelete();
  }
};

FISHCHART_TEST_MAIN(TestStoredCopies)
#include "tst_storedcopies.moc"
