#include "LoginTestSupport.h"

#include "login/LoginScreen.h"
#include "services/Paths.h"

#include <QDomDocument>

using logintest::field;
using testhttp::Route;

namespace {
const QString NOT_REMEMBERED = QStringLiteral("Password not remembered: no keyring");
}

// Runs with no D-Bus session at all (see CMakeLists.txt): the platform has no
// secret store, so nothing but the user name may be remembered.
class TestLoginNoStore : public QObject {
  Q_OBJECT

  std::unique_ptr<logintest::Fixture> fx;
  QPointer<LoginScreen> screen;

  void open() {
    if (screen)
      screen->removeFromParentAndDelete();
    screen = new LoginScreen;
    QSignalSpy read(screen.data(), &LoginScreen::rememberedLoginRead);
    fx->app->addChild(screen);
    for (int i = 0; i < 100 && read.isEmpty(); ++i) {
      fx->driver.wait(16);
      if (read.isEmpty())
        read.wait(20);
    }
  }
  bool logIn() {
    QSignalSpy remembered(screen.data(), &LoginScreen::loginRemembered);
    fx->tap(screen->findByName(QStringLiteral("lgnBtn")));
    if (!fx->waitUntil([&] { return !screen->loginPending(); }))
      return false;
    return !remembered.isEmpty() || remembered.wait(5000) ? !remembered.first().first().toBool() : false;
  }
  QString lastPass() const {
    return fx->server.requests(QStringLiteral("/chart/service/login.php")).last().params.value(QStringLiteral("pass"));
  }

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    fx = std::make_unique<logintest::Fixture>();
    fx->server.route(QStringLiteral("/chart/service/regyn.php"), Route("<r/>"));
    fx->server.route(QStringLiteral("/chart/service/login.php"),
                     Route("<login><status>success</status><message>Hi</message></login>"));
  }
  void cleanup() {
    if (screen)
      screen->removeFromParentAndDelete();
    fx.reset();
  }

  void rememberKeepsOnlyTheUserName() {
    QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    open();
    QVERIFY(fx->driver.type(field(screen, QStringLiteral("unTxt")), QStringLiteral("hana")));
    QVERIFY(fx->driver.type(field(screen, QStringLiteral("pwTxt")), QStringLiteral("tide-4-ever")));
    fx->tap(screen->findByName(QStringLiteral("chkBx")));
    QVERIFY2(logIn(), "the store should have refused");
    QCOMPARE(lastPass(), QStringLiteral("tide-4-ever"));
    QByteArray raw = fx->storeFile(Paths::OFFLINE_AUTH_FILENAME);
    QDomDocument doc;
    QVERIFY(doc.setContent(raw));
    QCOMPARE(doc.documentElement().firstChildElement(QStringLiteral("username")).text(), QStringLiteral("hana"));
    QVERIFY(!fx->everythingStored().contains("tide-4-ever"));

    // Next start: the name, not the password; said once, never in the clear.
    open();
    QCOMPARE(field(screen, QStringLiteral("unTxt"))->text(), QStringLiteral("hana"));
    QCOMPARE(field(screen, QStringLiteral("pwTxt"))->text(), LoginScreen::PASSWORD_PLACEHOLDER);
    QVERIFY(logIn());
    QCOMPARE(lastPass(), QStringLiteral("Password"));
    QVERIFY2(fx->console().count(QStringLiteral("no secret store available")) == 1, qPrintable(fx->console()));
    QVERIFY(!fx->console().contains(u"tide-4-ever"));
    QVERIFY(!fx->everythingStored().contains("tide-4-ever"));
  }

  // The store refuses: the screen says so in one line and leaves the box
  // clear, then and at the next start (as after a log out); the password
  // field shows no stars for a password that is not kept.
  void refusedStoreIsSaidAndShowsNoStars() {
    open();
    QVERIFY(fx->driver.type(field(screen, QStringLiteral("unTxt")), QStringLiteral("hana")));
    QVERIFY(fx->driver.type(field(screen, QStringLiteral("pwTxt")), QStringLiteral("tide-4-ever")));
    fx->tap(screen->findByName(QStringLiteral("chkBx")));
    QVERIFY(screen->isRemembering());
    QVERIFY2(logIn(), "the store should have refused");
    QCOMPARE(field(screen, QStringLiteral("msgTxt"))->text(), NOT_REMEMBERED);
    QVERIFY(!screen->isRemembering());

    open();
    QCOMPARE(field(screen, QStringLiteral("unTxt"))->text(), QStringLiteral("hana"));
    QCOMPARE(field(screen, QStringLiteral("pwTxt"))->text(), LoginScreen::PASSWORD_PLACEHOLDER);
    QVERIFY(!screen->isRemembering());
    QCOMPARE(field(screen, QStringLiteral("msgTxt"))->text(), NOT_REMEMBERED);
    // One line that the message field shows whole.
    platform::TextField *msg = field(screen, QStringLiteral("msgTxt"));
    QVERIFY2(msg->textWidth() <= msg->fieldWidth(), qPrintable(QString::number(msg->textWidth())));
  }

  void legacyPasswordLeavesTheFile() {
    fx->putStoreFile(Paths::OFFLINE_AUTH_FILENAME,
                     "<login><username>ivo</username><password>clear-text</password></login>");
    open();
    QCOMPARE(field(screen, QStringLiteral("pwTxt"))->text(), QStringLiteral("**********"));
    // Usable for this session, but no longer kept in the file.
    // The store answers in order, so after this read the move has been tried.
    QCOMPARE(logintest::storedPassword(QStringLiteral("ivo")), std::nullopt);
    QVERIFY(fx->waitUntil([&] { return !fx->everythingStored().contains("clear-text"); }));
    QVERIFY(fx->storeFile(Paths::OFFLINE_AUTH_FILENAME).contains("ivo"));
    logIn();
    QCOMPARE(lastPass(), QStringLiteral("clear-text"));
  }
};

FISHCHART_TEST_MAIN(TestLoginNoStore)
#include "tst_login_nostore.moc"
