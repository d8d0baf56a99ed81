#include "LoginTestSupport.h"

#include "login/Region.h"
#include "services/MapRequest.h"
#include "services/Paths.h"
#include "services/ReadConfig.h"
#include "widgets/AlertBox.h"

using testhttp::Mode;
using testhttp::Route;

namespace {
const QString PROBE_PATH = QStringLiteral("/chart/");
const QString LIST_PATH = QStringLiteral("/chart/service/region_service.php");
const QString CONFIG_PATH = QStringLiteral("/chart/service/config.php");
const QString MAP_PATH = QStringLiteral("/chart/service/mapdata_service.php");

const QByteArray STORED_LIST = "<regions><region><id>12</id><name>Catalina</name></region></regions>";
const QByteArray STORED_CONFIG = "<config><stored/></config>";
const QByteArray STORED_MAP = "<mapdata><map><width>480</width><layers/></map></mapdata>";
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
};

FISHCHART_TEST_MAIN(TestStoredCopies)
#include "tst_storedcopies.moc"
