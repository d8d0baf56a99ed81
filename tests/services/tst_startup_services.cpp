#include "ServiceTestSupport.h"

#include "app/Composition.h"
#include "app/Main.h"

#include "services/ReadConfig.h"

#include "shell/CssStyle.h"
#include "shell/LibraryMethod.h"

#include "platform/Clock.h"

#include <QFile>

#include <memory>

using platform::DisplayObject;
using testhttp::Mode;
using testhttp::Route;
using testing::ServiceFixture;

namespace {
const QString CONFIG = QStringLiteral("/chart/service/config.php");
const QString CSS = QStringLiteral("/chart/swfData/styles.css");

// The start-up chain with the real probe, store, style sheet, configuration
// and icon library; the login screen stands in by choosing offline or
// sending a successful login reply, and the region chooser only shows that
// the chain got there.
struct Chain {
  bool login = false;
  QPointer<DisplayObject> region;
  std::unique_ptr<Main> main;

  StartupParts parts() {
    StartupParts p;
    composeServices(p, std::make_shared<ChartSession>());
    p.makeLoginScreen = [this] {
      auto *screen = new DisplayObject;
      screen->setName(QStringLiteral("LoginStandIn"));
      platform::Clock::delay(0, screen, [this, screen] {
        if (!login) {
          Events::dispatch(screen, UIEvent(UIEvent::OFFLINE_LOGIN_ACTIVE, screen));
          return;
        }
        QDomDocument reply;
        reply.setContent(QStringLiteral("<login><status>success</status></login>"));
        Events::dispatch(screen, UIEvent(UIEvent::LOGIN_AUTH_STATUS, screen, QVariant::fromValue(reply)));
      });
      return screen;
    };
    p.makeRegionChooser = [this] {
      auto *chooser = new DisplayObject;
      chooser->setName(QStringLiteral("RegionStandIn"));
      region = chooser;
      return chooser;
    };
    return p;
  }

  void start(ServiceFixture &fx, bool withLogin) {
    login = withLogin;
    main = std::make_unique<Main>(parts());
    fx.root()->addChild(main.get());
  }
};

QByteArray stored(const ServiceFixture &fx, const QString &name) {
  QFile f(fx.store + u'/' + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestStartupServices : public QObject {
  Q_OBJECT
  std::unique_ptr<ServiceFixture> fx;

private slots:
  void init() {
    fx = std::make_unique<ServiceFixture>();
    fx->server.route(QStringLiteral("/chart/"), Route("<html/>").type("text/html"));
    fx->server.route(CONFIG, Route("<config><zoom>3</zoom></config>"));
    fx->server.route(CSS, Route(".title { color: #003366; }").type("text/css"));
  }
  void cleanup() { fx.reset(); }

  void offlineStartWithEmptyStore() {
    Chain chain;
    chain.start(*fx, false);
    QVERIFY(fx->waitUntil([&] { return !chain.region.isNull(); }));
    QVERIFY(Global::OfflineMode);
    QCOMPARE(fx->server.requests(CONFIG).size(), 0);
    QCOMPARE(fx->server.requests(CSS).size(), 0);
    QVERIFY(ReadConfig::inst && !ReadConfig::inst->DataXml().has_value());
    QVERIFY(CssStyle::inst && CssStyle::inst->sheet().has_value() && CssStyle::inst->sheet()->isEmpty());
    QCOMPARE(LibraryMethod::inst->names().size(), 12);
  }

  void onlineStartThenOffline() {
    {
      Chain online;
      online.start(*fx, true);
      QVERIFY(fx->waitUntil([&] { return !online.region.isNull(); }));
      QVERIFY(!Global::OfflineMode);
      fx->waitUntil([&] { return !stored(*fx, QStringLiteral("style.css")).isEmpty(); });
      QCOMPARE(fx->server.requests(CONFIG).size(), 1);
      QCOMPARE(stored(*fx, QStringLiteral("style.css")), QByteArray(".title { color: #003366; }"));
      QVERIFY(stored(*fx, QStringLiteral("config.xml")).contains("<zoom>3</zoom>"));
      QVERIFY(fx->console().contains(u"\nConfig XML Loaded Successfully ..."));
    }
    fx->server.clearRequests();
    // The service has gone; the next start finds no connection.
    fx->server.stop();
    Chain offline;
    offline.start(*fx, false);
    QVERIFY(fx->waitUntil([&] { return !offline.region.isNull(); }, 6000));
    QVERIFY(Global::OfflineMode);
    QCOMPARE(ReadConfig::inst->DataXml()->documentElement().firstChildElement(QStringLiteral("zoom")).text(),
             QStringLiteral("3"));
    QCOMPARE(CssStyle::inst->sheet()->getStyle(QStringLiteral(".title")).value(QStringLiteral("color")),
             QStringLiteral("#003366"));
  }

  // A configuration request that fails or never ends stops the chain with
  // its error line and a Retry; Retry carries on to the region chooser.
  void failedConfigurationOffersRetry_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("server error") << Route(Mode::ServerError) << 2000;
    QTest::newRow("stalled") << Route(Mode::Stall, "<config/>") << 25000;
  }
  void failedConfigurationOffersRetry() {
    QFETCH(Route, route);
    QFETCH(int, maxMs);
    fx->server.route(CONFIG, route);
    Chain chain;
    chain.start(*fx, true);
    QVERIFY(fx->waitUntil([&] { return preloader::Loading::inst && preloader::Loading::inst->retryOffered(); }, maxMs));
    QVERIFY(chain.region.isNull());
    QVERIFY(preloader::Loading::inst->Message().startsWith(u"ReadXml::Input_EH::"));
    QVERIFY(preloader::Loading::inst->isVisible());

    fx->server.route(CONFIG, Route("<config/>"));
    QVERIFY(fx->driver.tapName(QStringLiteral("Loading/btnRetry")));
    QVERIFY(fx->waitUntil([&] { return !chain.region.isNull(); }));
    QVERIFY(stored(*fx, QStringLiteral("config.xml")).contains("<config/>"));
  }
};

FISHCHART_TEST_MAIN(TestStartupServices)
#include "tst_startup_services.moc"
