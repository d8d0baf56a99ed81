#include "TestSupport.h"

#include "app/BackGroundUI.h"
#include "app/Main.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/PreloaderLoading.h"

#include "platform/Clock.h"

#include <QDomDocument>

using platform::DisplayObject;

namespace {

// Stand-ins for the chain's components that record what the chain does and
// send their events when the test says so.
struct Recorder {
  QStringList log;
  QPointer<DisplayObject> probe, login, config, region;
  int sessions = 0;

  StartupParts parts() {
    StartupParts p;
    p.createSharedInstances.push_back([this](QObject *) {
      ++sessions;
      log << QStringLiteral("shared");
    });
    p.makeProbe = [this] {
      log << QStringLiteral("probe");
      return probe = named(QStringLiteral("InternetConnection"));
    };
    p.makeLoginScreen = [this] {
      log << QStringLiteral("login");
      return login = named(QStringLiteral("LoginScreen"));
    };
    p.loadCss = [this] { log << QStringLiteral("css"); };
    p.makeConfigLoader = [this] {
      log << QStringLiteral("config");
      return config = named(QStringLiteral("ReadConfig"));
    };
    p.loadLibrary = [this] { log << QStringLiteral("library"); };
    p.makeRegionChooser = [this] {
      log << QStringLiteral("region");
      return region = named(QStringLiteral("Region"));
    };
    p.createChartScreen = [this](DisplayObject *background) {
      log << QStringLiteral("panels");
      background->addChild(named(QStringLiteral("MapHeader")));
    };
    p.sendMapRequest = [this] { log << QStringLiteral("maprequest"); };
    return p;
  }

  static DisplayObject *named(const QString &name) {
    auto *o = new DisplayObject;
    o->setName(name);
    return o;
  }
};

QDomDocument loginReply(const QString &status) {
  QDomDocument doc;
  doc.setContent(QStringLiteral("<login><status>%1</status><message>m</message></login>").arg(status));
  return doc;
}

} // namespace

class TestStartup : public QObject {
  Q_OBJECT
private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    Global::OfflineMode = false;
    FlashVariable::setLaunchParameters({});
  }

  void chainRunsItsStepsInOrder() {
    testing::StageFixture f;
    Recorder rec;
    auto *main = new Main(rec.parts());
    f.root()->addChild(main);
    f.driver.settle();

    QCOMPARE(Global::main, main);
    QCOMPARE(FlashVariable::inst->regionId, QStringLiteral("00000"));
    QVERIFY(DebugWindow::inst && DebugWindow::inst->parentObject() == f.root() && !DebugWindow::inst->visibleFlag());
    QCOMPARE(preloader::Loading::inst->LoadingText(), QStringLiteral("Detecting the internet connection.."));
    QCOMPARE(rec.log, (QStringList{QStringLiteral("shared"), QStringLiteral("probe")}));
    QCOMPARE(rec.probe->parentObject(), main);

    Events::dispatch(rec.probe, UIEvent(UIEvent::INTRNET_CONNECTION_STATUS, rec.probe, true));
    f.driver.settle();
    QVERIFY(!rec.probe); // removed
    QVERIFY(!Global::OfflineMode);
    QVERIFY(!preloader::Loading::inst->visibleFlag());
    QCOMPARE(rec.login->pos(), QPointF(240, 160));

    Events::dispatch(rec.login, UIEvent(UIEvent::LOGIN_AUTH_STATUS, rec.login,
                                        QVariant::fromValue(loginReply(QStringLiteral("failure")))));
    f.driver.settle();
    QVERIFY(rec.login); // a refused login leaves the screen up
    QCOMPARE(rec.log.last(), QStringLiteral("login"));

    Events::dispatch(rec.login, UIEvent(UIEvent::LOGIN_AUTH_STATUS, rec.login,
                                        QVariant::fromValue(loginReply(QStringLiteral("success")))));
    f.driver.settle();
    QVERIFY(!rec.login);
    QVERIFY(preloader::Loading::inst->visibleFlag());
    QCOMPARE(preloader::Loading::inst->LoadingText(), QStringLiteral("Please wait, loading configuration.."));
    QCOMPARE(rec.log.mid(2), (QStringList{QStringLiteral("login"), QStringLiteral("css"), QStringLiteral("config")}));

    Events::dispatch(rec.config, UIEvent(UIEvent::CONFIG_XML_LOADED));
    f.driver.settle();
    QVERIFY(!rec.config || !rec.config->parentObject());
    QCOMPARE(preloader::Loading::inst->LoadingText(), QStringLiteral("Please wait, loading region data.."));
    QCOMPARE(rec.log.mid(5), (QStringList{QStringLiteral("library"), QStringLiteral("region")}));
    QCOMPARE(DebugWindow::inst->text(),
             QStringLiteral(" Login Auth Successfully Done.\nConfig XML Loading ...\nConfig XML Loaded Successfully "
                            "...\nRead Library Intialized ..."));
  }

  void offlineButtonSetsOfflineWhateverTheProbeFound() {
    testing::StageFixture f;
    Recorder rec;
    f.root()->addChild(new Main(rec.parts()));
    f.driver.settle();
    Events::dispatch(rec.probe, UIEvent(UIEvent::INTRNET_CONNECTION_STATUS, rec.probe, true));
    QVERIFY(!Global::OfflineMode);
    Events::dispatch(rec.login, UIEvent(UIEvent::OFFLINE_LOGIN_ACTIVE));
    f.driver.settle();
    QVERIFY(Global::OfflineMode);
    QCOMPARE(rec.log.last(), QStringLiteral("config"));
  }

  void logoutRunsTheChainAgainWithFreshInstances() {
    FlashVariable::setLaunchParameters({{QStringLiteral("regionid"), QStringLiteral("00012")}});
    testing::StageFixture f;
    Recorder rec;
    f.root()->addChild(new Main(rec.parts()));
    f.driver.settle();
    Events::dispatch(rec.probe, UIEvent(UIEvent::INTRNET_CONNECTION_STATUS, rec.probe, false));
    QVERIFY(Global::OfflineMode);
    Events::dispatch(rec.login, UIEvent(UIEvent::OFFLINE_LOGIN_ACTIVE));
    f.driver.settle();
    Events::dispatch(rec.config, UIEvent(UIEvent::CONFIG_XML_LOADED));
    f.driver.settle();
    QPointer<FlashVariable> firstFlash = FlashVariable::inst.data();
    QPointer<DebugWindow> firstConsole = DebugWindow::inst.data();
    FlashVariable::inst->regionId = QStringLiteral("7");

    Events::dispatch(rec.region, UIEvent(UIEvent::LOGOUT_FROM_REGION));
    f.driver.settle();
    QVERIFY(!rec.region);
    QCOMPARE(rec.sessions, 2);
    QVERIFY(!firstFlash && FlashVariable::inst);
    QCOMPARE(FlashVariable::inst->regionId, QStringLiteral("00012"));
    QVERIFY(DebugWindow::inst != firstConsole);
    QCOMPARE(preloader::Loading::inst->LoadingText(), QStringLiteral("Detecting the internet connection.."));
    QVERIFY(rec.probe);
    FlashVariable::setLaunchParameters({});
  }

  void overlayStaysOnTopOfTheApplicationRootOnly() {
    testing::StageFixture f;
    Recorder rec;
    auto *main = new Main(rec.parts());
    f.root()->addChild(main);
    f.driver.settle();
    DisplayObject *overlay = main->overlay();
    QVERIFY(overlay);
    QCOMPARE(overlay->pos(), QPointF(240, 160));
    auto *panel = Recorder::named(QStringLiteral("LaterPanel"));
    main->addChild(panel);
    QCOMPARE(main->childAt(main->numChildren() - 1), panel);
    f.driver.wait(platform::Clock::FRAME_INTERVAL_MS);
    QCOMPARE(main->childAt(main->numChildren() - 1), overlay);
    // The console on the screen root lies above the whole application root.
    QVERIFY(f.root()->childIndex(DebugWindow::inst) > f.root()->childIndex(main));
  }

  void regionConfirmedBuildsTheChartScreen() {
    testing::StageFixture f;
    Recorder rec;
    auto *main = new Main(rec.parts());
    f.root()->addChild(main);
    f.driver.settle();

    qint64 start = platform::Clock::instance().now();
    main->loadUI();
    preloader::Loading *loading = preloader::Loading::inst;
    QCOMPARE(loading->LoadingText(), QStringLiteral("Please wait, loading data.."));
    qreal w = loading->width();
    QCOMPARE(loading->x(), 1.5 * w);
    f.driver.wait(499);
    QVERIFY(loading->x() > 0.5 * w);
    f.driver.wait(1);
    QCOMPARE(platform::Clock::instance().now() - start, 500);
    QCOMPARE(loading->x(), 0.5 * w);

    main->readRegionXML();
    QPointer<BackGroundUI> first = BackGroundUI::inst.data();
    QVERIFY(first);
    QCOMPARE(first->pos(), QPointF(-3, 41));
    QVERIFY(!first->mouseEnabled());
    QCOMPARE(first->childAt(0)->name(), QStringLiteral("MapHeader"));
    QCOMPARE(rec.log.mid(rec.log.size() - 2), (QStringList{QStringLiteral("panels"), QStringLiteral("maprequest")}));
    QCOMPARE(main->childIndex(loading), main->numChildren() - 1);

    main->removeLoading();
    QVERIFY(!preloader::Loading::inst);

    main->readRegionXML(); // a second region rebuilds the screen
    f.driver.settle();
    QVERIFY(!first);
    QVERIFY(BackGroundUI::inst);
  }

  // The chart screen holds the session's objects: a logout takes the screen
  // away before the session it was built with goes.
  void logoutTakesTheChartScreenBeforeItsSession() {
    testing::StageFixture f;
    Recorder rec;
    QPointer<QObject> session;
    StartupParts parts = rec.parts();
    parts.createSharedInstances.push_back([&session](QObject *s) { session = s; });
    QStringList gone;
    QObject listening; // goes before gone
    parts.createChartScreen = [&](DisplayObject *background) {
      QObject::connect(background, &QObject::destroyed, &listening, [&] {
        gone << (session ? QStringLiteral("screen, session alive") : QStringLiteral("screen after its session"));
      });
    };
    parts.clearChartScreen = [&gone] { gone << QStringLiteral("cleared"); };
    auto *main = new Main(std::move(parts));
    f.root()->addChild(main);
    f.driver.settle();
    Events::dispatch(rec.probe, UIEvent(UIEvent::INTRNET_CONNECTION_STATUS, rec.probe, false));
    Events::dispatch(rec.login, UIEvent(UIEvent::OFFLINE_LOGIN_ACTIVE));
    f.driver.settle();
    Events::dispatch(rec.config, UIEvent(UIEvent::CONFIG_XML_LOADED));
    f.driver.settle();
    main->readRegionXML();
    QPointer<BackGroundUI> screen = BackGroundUI::inst.data();
    QVERIFY(screen);
    gone.clear();

    Events::dispatch(rec.region, UIEvent(UIEvent::LOGOUT_FROM_REGION));
    f.driver.settle();
    QVERIFY(!screen);
    QCOMPARE(gone, (QStringList{QStringLiteral("cleared"), QStringLiteral("screen, session alive")}));
    QCOMPARE(rec.sessions, 2);
  }
};

FISHCHART_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
