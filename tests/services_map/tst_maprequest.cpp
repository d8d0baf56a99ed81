#include "LoginTestSupport.h"

#include "services/MapRequest.h"
#include "services/Paths.h"
#include "widgets/AlertBox.h"

#include <QDomDocument>

using testhttp::Mode;
using testhttp::Route;

namespace {
const QString MAP_PATH = QStringLiteral("/chart/service/mapdata_service.php");
const QString PROBE_PATH = QStringLiteral("/chart/");

const QByteArray GOOD = "<mapdata><map><width>480</width><layers><layer id=\"1\" "
                        "name=\"basemap\"/></layers></map><hotbytes><hotbyte/></hotbytes>"
                        "<buoys><buoy/></buoys><sstlayers><date id=\"1\"/></sstlayers><chllayers/>"
                        "<cfsstimage/><bitezone/><sunmoon/></mapdata>";
} // namespace

// What the chart canvas and the overlays would be handed.
struct Receiver : QObject {
  QStringList log;
  QByteArray storedAtConfigure;
  QHash<QString, QDomElement> sections;
  void attach(MapRequest *request, logintest::Fixture *fx) {
    connect(request, &MapRequest::configureMapArea, this, [this, fx] {
      log << QStringLiteral("configureMapArea");
      storedAtConfigure = fx->storeFile(QStringLiteral("R12/mapdata_service.xml"));
    });
    connect(request, &MapRequest::hotBytesData, this,
            [this](const QDomElement &e) { take(QStringLiteral("hotbytes"), e); });
    connect(request, &MapRequest::buoysData, this, [this](const QDomElement &e) { take(QStringLiteral("buoys"), e); });
    connect(request, &MapRequest::dateLayersData, this,
            [this](const QString &family, const QDomElement &e) { take(family, e); });
    connect(request, &MapRequest::startOfflineStorage, this, [this] { log << QStringLiteral("startOfflineStorage"); });
    connect(request, &MapRequest::bathymetryData, this,
            [this](const QDomElement &e) { take(QStringLiteral("bathymetry"), e); });
    connect(request, &MapRequest::showRegionAgain, this, [this] { log << QStringLiteral("showRegionAgain"); });
  }
  void take(const QString &name, const QDomElement &e) {
    log << name;
    sections.insert(name, e);
  }
};

class TestMapRequest : public QObject {
  Q_OBJECT

  std::unique_ptr<logintest::Fixture> fx;
  platform::DisplayObject *background = nullptr;
  QPointer<MapRequest> request;
  std::unique_ptr<Receiver> receiver;

  int posts() const {
    int n = 0;
    for (const testhttp::Request &r : fx->server.requests(MAP_PATH))
      n += r.method == "POST";
    return n;
  }

  // Sends the request and lets it run its course (probe, 1000 ms, reply).
  void send() {
    request->sendRequest();
    fx->waitUntil([&] { return !receiver->log.isEmpty() || request->alertBox(); }, 3000);
  }

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    fx = std::make_unique<logintest::Fixture>();
    fx->addLoadingOverlay();
    background = new platform::DisplayObject(fx->app);
    background->setName(QStringLiteral("BackGroundUI"));
    FlashVariable::inst->regionId = QStringLiteral("12");
    request = new MapRequest(&fx->session);
    receiver = std::make_unique<Receiver>();
    receiver->attach(request, fx.get());
    fx->server.route(PROBE_PATH, Route("ok"));
    fx->server.route(MAP_PATH, Route(GOOD));
  }
  void cleanup() {
    receiver.reset();
    delete request;
    fx.reset();
  }

  void offlineReadsTheStore() {
    Global::OfflineMode = true;
    fx->putStoreFile(QStringLiteral("R12/mapdata_service.xml"), GOOD);
    send();
    QCOMPARE(receiver->log, QStringList{QStringLiteral("configureMapArea")});
    QVERIFY(request->hasMapXml());
    QCOMPARE(request->MapXml.documentElement()
                 .firstChildElement(QStringLiteral("map"))
                 .firstChildElement(QStringLiteral("width"))
                 .text(),
             QStringLiteral("480"));
    // The probe ran; the map data was not asked for.
    QCOMPARE(fx->server.requests(PROBE_PATH).size(), 1);
    QCOMPARE(fx->server.requests(MAP_PATH).size(), 0);
  }

  void offlineWithoutStoredCopyAlerts() {
    Global::OfflineMode = true;
    request->sendRequest();
    QVERIFY(fx->waitUntil([&] { return request->alertBox() != nullptr; }));
    AlertBox *box = request->alertBox();
    QCOMPARE(box->message(), MapRequest::NO_DATA_TEXT);
    QCOMPARE(box->parentObject(), fx->root());
    QVERIFY(box->btnOk()->isVisible());
    QVERIFY(!box->btnYes()->isVisible() && !box->btnNo()->isVisible());
    QVERIFY(box->scaleX() < 0.5);
    fx->driver.wait(520);
    QCOMPARE(box->scaleX(), 1.0);
    QCOMPARE(fx->server.requests(MAP_PATH).size(), 0);
    QVERIFY(!request->hasMapXml());

    fx->tap(box->btnOk());
    QVERIFY(!request->alertBox());
    QCOMPARE(receiver->log, QStringList{QStringLiteral("showRegionAgain")});
    QVERIFY(preloader::Loading::inst->visibleFlag());
    fx->driver.wait(1010);
    QVERIFY(!preloader::Loading::inst->visibleFlag());
  }

  void onlineStoresBeforeHandingOver() {
    fx->putStoreFile(QStringLiteral("R12/mapdata_service.xml"), "<mapdata><map>old</map></mapdata>");
    request->sendRequest();
    fx->driver.wait(900);
    QCOMPARE(posts(), 0);
    QCOMPARE(preloader::Loading::inst->Message(), QStringLiteral("Loading map data.."));
    QVERIFY(fx->waitUntil([&] { return !receiver->log.isEmpty(); }));
    QCOMPARE(posts(), 1);
    QCOMPARE(fx->server.requests(MAP_PATH).first().params.value(QStringLiteral("regionid")), QStringLiteral("12"));
    QCOMPARE(receiver->log, QStringList{QStringLiteral("configureMapArea")});
    QVERIFY(receiver->storedAtConfigure.contains("<hotbyte"));
    QVERIFY(!receiver->storedAtConfigure.contains("old"));
    // The request object waited in the chart screen's root and is gone.
    QVERIFY(!background->findByName(QStringLiteral("RequestPage")));
  }

  void onlineFailureAlertsAndRetries_data() {
    QTest::addColumn<Route>("route");
    QTest::newRow("empty reply") << Route(QByteArray());
    QTest::newRow("server error") << Route(Mode::ServerError, GOOD);
    QTest::newRow("does not parse") << Route(QByteArray("<mapdata><map>"));
  }
  void onlineFailureAlertsAndRetries() {
    QFETCH(Route, route);
    fx->server.route(MAP_PATH, route);
    fx->putStoreFile(QStringLiteral("R12/mapdata_service.xml"), GOOD);
    send();
    QVERIFY(request->alertBox());
    QCOMPARE(request->alertBox()->message(), MapRequest::NO_DATA_TEXT);
    QVERIFY(receiver->log.isEmpty());
    QVERIFY(!request->hasMapXml());
    // Nothing is stored over the good copy.
    QCOMPARE(fx->storeFile(QStringLiteral("R12/mapdata_service.xml")), GOOD);
    fx->tap(request->alertBox()->btnOk());
    QCOMPARE(receiver->log, QStringList{QStringLiteral("showRegionAgain")});

    // The same region again: the request goes out again.
    fx->server.route(MAP_PATH, Route(GOOD));
    receiver->log.clear();
    send();
    QCOMPARE(posts(), 2);
    QCOMPARE(receiver->log, QStringList{QStringLiteral("configureMapArea")});
    QVERIFY(request->hasMapXml());
  }

  // After the no-data alert only the failed request's overlay is hidden: a
  // region confirmed within that second keeps its own overlay, and no
  // hidden overlay stays behind in the tree.
  void noDataHidesOnlyItsOwnOverlay_data() {
    QTest::addColumn<int>("confirmAfterMs");
    QTest::newRow("next region within the second") << 300;
    QTest::newRow("next region after the second") << 1500;
  }
  void noDataHidesOnlyItsOwnOverlay() {
    QFETCH(int, confirmAfterMs);
    std::function<int(const platform::DisplayObject *)> overlaysIn = [&](const platform::DisplayObject *o) {
      int n = qobject_cast<const preloader::Loading *>(o) != nullptr;
      for (const platform::DisplayObject *c : o->children())
        n += overlaysIn(c);
      return n;
    };
    auto overlays = [&] { return overlaysIn(fx->root()); };
    fx->server.route(MAP_PATH, Route(QByteArray()));
    QPointer<preloader::Loading> failed = preloader::Loading::inst;
    send();
    QVERIFY(request->alertBox());
    fx->tap(request->alertBox()->btnOk());
    fx->driver.wait(confirmAfterMs);
    QCOMPARE(bool(failed && failed->visibleFlag()), confirmAfterMs < MapRequest::HIDE_LOADING_DELAY_MS);

    // The next region: the app shows a fresh overlay, then asks again.
    fx->server.route(MAP_PATH, Route(GOOD));
    preloader::Loading *next = fx->addLoadingOverlay();
    request->sendRequest();
    fx->driver.wait(MapRequest::HIDE_LOADING_DELAY_MS + 100);
    QCOMPARE(preloader::Loading::inst.data(), next);
    QVERIFY(next->visibleFlag());
    QVERIFY(!failed);
    QCOMPARE(overlays(), 1);
    QVERIFY(fx->waitUntil([&] { return receiver->log.contains(u"configureMapArea"); }));
  }

  void sectionsAreHandedInOrder_data() {
    QTest::addColumn<bool>("offline");
    QTest::newRow("online") << false;
    QTest::newRow("offline") << true;
  }
  void sectionsAreHandedInOrder() {
    QFETCH(bool, offline);
    Global::OfflineMode = offline;
    fx->putStoreFile(QStringLiteral("R12/mapdata_service.xml"), GOOD);
    send();
    receiver->log.clear();
    request->loadHotByteLocation();
    QCOMPARE(preloader::Loading::inst->Message(), QStringLiteral("Loading hotbyte data.."));
    request->loadBuoysLocation();
    QCOMPARE(preloader::Loading::inst->Message(), QStringLiteral("Loading buoys data.."));
    request->loadSSTAndCHLLayers();
    request->loadBathymetryLocation();
    QCOMPARE(preloader::Loading::inst->Message(), QStringLiteral("Loading batymetry data.."));
    QStringList expected{QStringLiteral("hotbytes"), QStringLiteral("buoys"), QStringLiteral("SST"),
                         QStringLiteral("CHL"),      QStringLiteral("CFSST"), QStringLiteral("BiteZone")};
    if (!offline)
      expected << QStringLiteral("startOfflineStorage");
    expected << QStringLiteral("bathymetry");
    QCOMPARE(receiver->log, expected);
    QCOMPARE(receiver->sections.value(QStringLiteral("hotbytes")).tagName(), QStringLiteral("hotbytes"));
    QCOMPARE(receiver->sections.value(QStringLiteral("SST")).firstChildElement().attribute(QStringLiteral("id")),
             QStringLiteral("1"));
    QCOMPARE(receiver->sections.value(QStringLiteral("BiteZone")).tagName(), QStringLiteral("bitezone"));
    // No bathymetry in the document: a null section, and the hand-over still ran.
    QVERIFY(receiver->sections.contains(QStringLiteral("bathymetry")));
    QVERIFY(receiver->sections.value(QStringLiteral("bathymetry")).isNull());
  }

  void handOverWithoutOverlayWritesNothing() {
    fx->putStoreFile(QStringLiteral("R12/mapdata_service.xml"), GOOD);
    Global::OfflineMode = true;
    send();
    preloader::Loading::inst->removeFromParentAndDelete();
    request->loadHotByteLocation();
    QVERIFY(receiver->log.contains(u"hotbytes"));
  }
};

FISHCHART_TEST_MAIN(TestMapRequest)
#include "tst_maprequest.moc"
