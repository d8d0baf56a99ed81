#include "LoginTestSupport.h"

#include "login/LoginScreen.h"
#include "services/Paths.h"

#include <QDomDocument>
#include <QLineEdit>

using logintest::field;
using testhttp::Mode;
using testhttp::Route;

namespace {
const QString LOGIN_PATH = QStringLiteral("/chart/service/login.php");
const QString REGISTER_PATH = QStringLiteral("/chart/service/regyn.php");

QByteArray reply(const QByteArray &status, const QByteArray &message) {
  return "<login><status>" + status + "</status><message>" + message + "</message></login>";
}

struct Auth {
  bool exists = false;
  QString username, password;
};
} // namespace

class TestLogin : public QObject {
  Q_OBJECT

  std::unique_ptr<logintest::Fixture> fx;
  QPointer<LoginScreen> screen;
  std::unique_ptr<logintest::EventLog> status;

  LoginScreen *open() {
    if (screen)
      screen->removeFromParentAndDelete();
    auto *s = new LoginScreen;
    QSignalSpy read(s, &LoginScreen::rememberedLoginRead);
    s->setPos(240, 160);
    fx->app->addChild(s);
    status = std::make_unique<logintest::EventLog>();
    status->watch(s, UIEvent::LOGIN_AUTH_STATUS);
    // The remembered password may come from the secret store's process.
    for (int i = 0; i < 100 && read.isEmpty(); ++i) {
      fx->driver.wait(16);
      if (read.isEmpty())
        read.wait(20);
    }
    if (read.isEmpty())
      qWarning("remembered login not read");
    screen = s;
    return s;
  }

  void type(const QString &name, const QString &text) { QVERIFY(fx->driver.type(field(screen, name), text)); }

  void tapName(const QString &name) { fx->tap(screen->findByName(name)); }

  // Taps log in and waits for the reply and, after a success, for the store.
  void logIn() {
    QSignalSpy remembered(screen.data(), &LoginScreen::loginRemembered);
    int before = status->count();
    tapName(QStringLiteral("lgnBtn"));
    QVERIFY(fx->waitUntil([&] { return !screen->loginPending(); }));
    bool succeeded = status->count() > before && status->events.last()
                                                         .data()
                                                         .value<QDomDocument>()
                                                         .documentElement()
                                                         .firstChildElement(QStringLiteral("status"))
                                                         .text() == u"success";
    if (succeeded && remembered.isEmpty())
      QVERIFY(remembered.wait(5000));
  }

  testhttp::Request lastLogin() const {
    QList<testhttp::Request> all = fx->server.requests(LOGIN_PATH);
    return all.isEmpty() ? testhttp::Request() : all.last();
  }

  Auth auth() const {
    Auth a;
    QByteArray bytes = fx->storeFile(Paths::OFFLINE_AUTH_FILENAME);
    QDomDocument doc;
    if (bytes.isEmpty() || !doc.setContent(bytes))
      return a;
    a.exists = doc.documentElement().tagName() == u"login";
    a.username = doc.documentElement().firstChildElement(QStringLiteral("username")).text();
    a.password = doc.documentElement().firstChildElement(QStringLiteral("password")).text();
    return a;
  }

  QString shown(const QString &name) const { return field(screen, name)->text(); }

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    fx = std::make_unique<logintest::Fixture>();
    fx->server.route(REGISTER_PATH, Route("<regyn><show_register>0</show_register></regyn>"));
    fx->server.route(LOGIN_PATH, Route(reply("success", "Welcome back")));
  }
  void cleanup() {
    if (screen)
      screen->removeFromParentAndDelete();
    status.reset();
    fx.reset();
  }

  void successRemembersOrForgets_data() {
    QTest::addColumn<bool>("remember");
    QTest::newRow("box ticked") << true;
    QTest::newRow("box clear") << false;
  }
  void successRemembersOrForgets() {
    QFETCH(bool, remember);
    const QString user = remember ? QStringLiteral("anna") : QStringLiteral("ben");
    QVERIFY(logintest::storePassword(user, QStringLiteral("older")));
    open();
    type(QStringLiteral("unTxt"), user);
    type(QStringLiteral("pwTxt"), QStringLiteral("s3cret!"));
    if (remember)
      tapName(QStringLiteral("chkBx"));
    logIn();

    QCOMPARE(lastLogin().params.value(QStringLiteral("user")), user);
    QCOMPARE(lastLogin().params.value(QStringLiteral("pass")), QStringLiteral("s3cret!"));
    QCOMPARE(shown(QStringLiteral("msgTxt")), QStringLiteral("Welcome back"));
    QCOMPARE(status->count(), 1);
    Auth a = auth();
    QVERIFY(a.exists);
    QCOMPARE(a.username, remember ? user : QString());
    QCOMPARE(a.password, QString());
    QCOMPARE(logintest::storedPassword(user),
             remember ? std::optional<QString>(QStringLiteral("s3cret!")) : std::nullopt);
    // The password went to the service and the secret store only.
    QVERIFY(!fx->console().contains(u"s3cret"));
    QVERIFY(!fx->everythingStored().contains("s3cret"));

    // The next start.
    open();
    QCOMPARE(shown(QStringLiteral("unTxt")), remember ? user : LoginScreen::USERNAME_PLACEHOLDER);
    QCOMPARE(screen->isRemembering(), remember);
    QCOMPARE(shown(QStringLiteral("pwTxt")), remember ? QStringLiteral("*******") : LoginScreen::PASSWORD_PLACEHOLDER);
    logIn();
    QCOMPARE(lastLogin().params.value(QStringLiteral("pass")),
             remember ? QStringLiteral("s3cret!") : LoginScreen::PASSWORD_PLACEHOLDER);
  }

  void refusedLoginShowsMessageAndKeepsFile() {
    fx->server.route(LOGIN_PATH, Route(reply("failure", "Wrong password")));
    QByteArray before = "<?xml version=\"1.0\"?>\n<login><username>carl</username><password/></login>\n";
    fx->putStoreFile(Paths::OFFLINE_AUTH_FILENAME, before);
    open();
    type(QStringLiteral("pwTxt"), QStringLiteral("nope"));
    logIn();
    QCOMPARE(shown(QStringLiteral("msgTxt")), QStringLiteral("Wrong password"));
    QCOMPARE(status->count(), 1);
    QCOMPARE(status->events.first()
                 .data()
                 .value<QDomDocument>()
                 .documentElement()
                 .firstChildElement(QStringLiteral("status"))
                 .text(),
             QStringLiteral("failure"));
    QVERIFY(screen->isVisible());
    QCOMPARE(fx->storeFile(Paths::OFFLINE_AUTH_FILENAME), before);
    QVERIFY(!fx->console().contains(u"nope"));
  }

  void noUsableReply_data() {
    QTest::addColumn<Route>("route");
    QTest::newRow("server error") << Route(Mode::ServerError, reply("success", "x"));
    QTest::newRow("not found") << Route(Mode::NotFound);
    QTest::newRow("connection dropped") << Route(Mode::Drop, reply("success", "Welcome back")).after(10);
    QTest::newRow("does not parse") << Route(QByteArray("<login><status>success</status><message>"));
  }
  void noUsableReply() {
    QFETCH(Route, route);
    fx->server.route(LOGIN_PATH, route);
    open();
    type(QStringLiteral("unTxt"), QStringLiteral("dora"));
    tapName(QStringLiteral("chkBx"));
    logIn();
    // Sent once: the app never sends a login again on its own.
    QCOMPARE(fx->server.requests(LOGIN_PATH).size(), 1);
    QCOMPARE(status->count(), 0);
    QCOMPARE(shown(QStringLiteral("msgTxt")), LoginScreen::NO_REPLY_MESSAGE);
    QVERIFY(!auth().exists);
    QVERIFY(screen->isVisible());
    // The user may try again at once.
    fx->server.route(LOGIN_PATH, Route(reply("success", "Welcome back")));
    logIn();
    QCOMPARE(status->count(), 1);
  }

  void untouchedFieldsSendPlaceholders() {
    open();
    logIn();
    QCOMPARE(lastLogin().params.value(QStringLiteral("user")), QStringLiteral("Username"));
    QCOMPARE(lastLogin().params.value(QStringLiteral("pass")), QStringLiteral("Password"));
  }

  // Enter (or the keyboard's Go key, which arrives as Return) in either field
  // logs in with what the fields hold, as the log in button does.
  void enterSubmits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("Return in the password field") << QStringLiteral("pwTxt") << int(Qt::Key_Return);
    QTest::newRow("Enter in the password field") << QStringLiteral("pwTxt") << int(Qt::Key_Enter);
    QTest::newRow("Return in the user name field") << QStringLiteral("unTxt") << int(Qt::Key_Return);
  }
  void enterSubmits() {
    QFETCH(QString, name);
    QFETCH(int, key);
    open();
    type(QStringLiteral("unTxt"), QStringLiteral("finn"));
    type(QStringLiteral("pwTxt"), QStringLiteral("reel-1t"));
    platform::TextField *f = field(screen, name);
    f->setFocus();
    fx->driver.settle();
    QVERIFY(f->hasFocus());
    fx->driver.key(key);
    QVERIFY(fx->waitUntil([&] { return status->count() == 1; }));
    QCOMPARE(fx->server.requests(LOGIN_PATH).size(), 1);
    QCOMPARE(lastLogin().params.value(QStringLiteral("user")), QStringLiteral("finn"));
    QCOMPARE(lastLogin().params.value(QStringLiteral("pass")), QStringLiteral("reel-1t"));
    // The field gave up the focus: the password is stars again, not in the clear.
    QVERIFY(!f->hasFocus());
    QCOMPARE(shown(QStringLiteral("pwTxt")), QStringLiteral("*******"));
  }

  void valuesArePercentEncoded() {
    const QString user = QStringLiteral("a b&c=d+e#f?");
    const QString pass = QStringLiteral("p&ss=1+2%3");
    open();
    type(QStringLiteral("unTxt"), user);
    type(QStringLiteral("pwTxt"), pass);
    logIn();
    testhttp::Request sent = lastLogin();
    QCOMPARE(sent.params.value(QStringLiteral("user")), user);
    QCOMPARE(sent.params.value(QStringLiteral("pass")), pass);
    QCOMPARE(sent.params.size(), 2);
    QVERIFY(!fx->console().contains(u"p&ss") && !fx->console().contains(u"p%26ss"));
  }

  void passwordShowsStars_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stars");
    // No password is held: the placeholder reads as itself, not as stars.
    QTest::newRow("untouched placeholder") << QString() << LoginScreen::PASSWORD_PLACEHOLDER;
    QTest::newRow("eight characters") << QStringLiteral("abcdefgh") << QStringLiteral("********");
    QTest::newRow("three characters") << QStringLiteral("abc") << QStringLiteral("***");
    QTest::newRow("typed, then emptied") << QStringLiteral("") << LoginScreen::PASSWORD_PLACEHOLDER;
  }
  void passwordShowsStars() {
    QFETCH(QString, typed);
    QFETCH(QString, stars);
    open();
    if (QTest::currentDataTag() != QLatin1String("untouched placeholder"))
      type(QStringLiteral("pwTxt"), typed);
    platform::TextField *pw = field(screen, QStringLiteral("pwTxt"));
    QCOMPARE(pw->text(), stars);
    QVERIFY(!pw->displayAsPassword());
    QCOMPARE(pw->defaultTextFormat().size, LoginScreen::TEXT_SIZE);
    // Focused again, the field holds the kept password itself, masked.
    pw->setFocus();
    fx->driver.settle();
    QCOMPARE(pw->text(), typed);
    QVERIFY(pw->displayAsPassword());
    QCOMPARE(pw->defaultTextFormat().size, LoginScreen::TEXT_SIZE);
  }

  void userFieldPlaceholder() {
    open();
    platform::TextField *un = field(screen, QStringLiteral("unTxt"));
    un->setFocus();
    fx->driver.settle();
    QCOMPARE(un->text(), QString());
    QCOMPARE(un->defaultTextFormat().size, LoginScreen::TEXT_SIZE);
    un->clearFocus();
    fx->driver.settle();
    QCOMPARE(un->text(), LoginScreen::USERNAME_PLACEHOLDER);
    QCOMPARE(un->defaultTextFormat().size, LoginScreen::TEXT_SIZE);
  }

  // Typed text is drawn as large as the placeholder it replaces: the same
  // word, typed into the focused field, is as wide as the placeholder's ink
  // was (width, not height, so that the caret does not count).
  void typedTextKeepsThePlaceholderSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::newRow("user name") << QStringLiteral("unTxt") << QStringLiteral("Username");
    QTest::newRow("password") << QStringLiteral("pwTxt") << QStringLiteral("Password");
  }
  void typedTextKeepsThePlaceholderSize() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    open();
    platform::TextField *f = field(screen, name);
    QRect area = f->getBounds().toAlignedRect();
    auto inkWidth = [&] {
      fx->driver.settle();
      QImage shot = fx->stage.grab(QSize(platform::Stage::WIDTH, platform::Stage::HEIGHT)).copy(area);
      int background = shot.pixelColor(1, 1).lightness();
      int left = shot.width(), right = -1;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
          if (std::abs(shot.pixelColor(x, y).lightness() - background) > 96) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
      return right - left + 1;
    };
    int placeholder = inkWidth();
    QVERIFY(placeholder >= 20);
    f->setFocus();
    fx->driver.settle();
    f->setDisplayAsPassword(false);
    auto *edit = qobject_cast<QLineEdit *>(f->inputWidget());
    QVERIFY(edit);
    edit->setText(typed);
    edit->setCursorPosition(0);
    QCOMPARE(edit->font().pixelSize(), int(LoginScreen::TEXT_SIZE));
    int whileTyping = inkWidth();
    QVERIFY2(std::abs(whileTyping - placeholder) <= 3,
             qPrintable(QStringLiteral("typed %1 px wide, placeholder %2 px").arg(whileTyping).arg(placeholder)));
  }

  void resetRestoresPlaceholders() {
    open();
    type(QStringLiteral("unTxt"), QStringLiteral("erin"));
    type(QStringLiteral("pwTxt"), QStringLiteral("abc"));
    tapName(QStringLiteral("rstBtn"));
    QCOMPARE(shown(QStringLiteral("unTxt")), QStringLiteral("Username"));
    QCOMPARE(shown(QStringLiteral("pwTxt")), LoginScreen::PASSWORD_PLACEHOLDER);
    logIn();
    QCOMPARE(lastLogin().params.value(QStringLiteral("pass")), QStringLiteral("Password"));
  }

  void offlineButton() {
    open();
    logintest::EventLog offline;
    offline.watch(screen, UIEvent::OFFLINE_LOGIN_ACTIVE);
    tapName(QStringLiteral("appBtn"));
    QCOMPARE(offline.count(), 1);
    QCOMPARE(fx->server.requests(LOGIN_PATH).size(), 0);
  }

  void registrationFlag_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<bool>("shown");
    QTest::newRow("1") << Route("<r><show_register>1</show_register></r>") << true;
    QTest::newRow("0") << Route("<r><show_register>0</show_register></r>") << false;
    QTest::newRow("empty") << Route("<r><show_register></show_register></r>") << false;
    QTest::newRow("11") << Route("<r><show_register>11</show_register></r>") << false;
    QTest::newRow("1 and a space") << Route("<r><show_register>1 </show_register></r>") << false;
    QTest::newRow("missing") << Route("<r/>") << false;
    QTest::newRow("request fails") << Route(Mode::ServerError, "<r><show_register>1</show_register></r>") << false;
  }
  void registrationFlag() {
    QFETCH(Route, route);
    QFETCH(bool, shown);
    fx->server.route(REGISTER_PATH, route);
    open();
    QVERIFY(fx->waitUntil([&] { return fx->server.requests(REGISTER_PATH).size() == 1; }));
    fx->driver.wait(100);
    QCOMPARE(screen->findByName(QStringLiteral("forgotPwdTxt"))->isVisible(), shown);
    QCOMPARE(screen->findByName(QStringLiteral("manageTxt"))->isVisible(), shown);
  }

  void anyUserNameRoundTrips() {
    const QString user = QStringLiteral("<Skipper> & \"Sons\" 'Ltd' ]]>");
    const QString pass = QStringLiteral("pw<&>\"'");
    open();
    type(QStringLiteral("unTxt"), user);
    type(QStringLiteral("pwTxt"), pass);
    tapName(QStringLiteral("chkBx"));
    logIn();
    QByteArray raw = fx->storeFile(Paths::OFFLINE_AUTH_FILENAME);
    QVERIFY(raw.contains("&lt;Skipper"));
    QVERIFY(raw.contains("&amp;"));
    QCOMPARE(auth().username, user);

    open();
    QCOMPARE(shown(QStringLiteral("unTxt")), user);
    logIn();
    QCOMPARE(lastLogin().params.value(QStringLiteral("user")), user);
    QCOMPARE(lastLogin().params.value(QStringLiteral("pass")), pass);
  }

  void legacyPasswordMovesToSecretStore() {
    fx->putStoreFile(
        Paths::OFFLINE_AUTH_FILENAME,
        "<?xml version=\"1.0\"?>\n<login><username>gus</username><password>old-pass1</password></login>\n");
    open();
    QCOMPARE(shown(QStringLiteral("unTxt")), QStringLiteral("gus"));
    QCOMPARE(shown(QStringLiteral("pwTxt")), QStringLiteral("*********"));
    QVERIFY(screen->isRemembering());
    // The store answers in order, so this read comes after the move.
    QCOMPARE(logintest::storedPassword(QStringLiteral("gus")), std::optional<QString>(QStringLiteral("old-pass1")));
    QVERIFY(fx->waitUntil([&] { return auth().password.isEmpty(); }));
    QCOMPARE(auth().username, QStringLiteral("gus"));
    QVERIFY(!fx->everythingStored().contains("old-pass1"));
    logIn();
    QCOMPARE(lastLogin().params.value(QStringLiteral("pass")), QStringLiteral("old-pass1"));
    // And from now on it comes from the secret store.
    open();
    logIn();
    QCOMPARE(lastLogin().params.value(QStringLiteral("pass")), QStringLiteral("old-pass1"));
    QVERIFY(!fx->console().contains(u"old-pass1"));
  }

  // A remembered name whose password the secret store does not hold (the
  // keyring prompt was cancelled, or the keyring was reset): no stars, a
  // clear box and one line why.
  void rememberedNameWithoutPassword() {
    fx->putStoreFile(Paths::OFFLINE_AUTH_FILENAME, "<login><username>ivy</username><password/></login>");
    QCOMPARE(logintest::storedPassword(QStringLiteral("ivy")), std::nullopt);
    open();
    QCOMPARE(shown(QStringLiteral("unTxt")), QStringLiteral("ivy"));
    QCOMPARE(shown(QStringLiteral("pwTxt")), LoginScreen::PASSWORD_PLACEHOLDER);
    QVERIFY(!screen->isRemembering());
    QCOMPARE(shown(QStringLiteral("msgTxt")), QStringLiteral("Password not remembered: no keyring"));
  }

  void storedLoginWithoutUserShowsPlaceholders() {
    fx->putStoreFile(Paths::OFFLINE_AUTH_FILENAME, "<login><username></username><password>stray</password></login>");
    open();
    QCOMPARE(shown(QStringLiteral("unTxt")), QStringLiteral("Username"));
    QCOMPARE(shown(QStringLiteral("pwTxt")), LoginScreen::PASSWORD_PLACEHOLDER);
    QVERIFY(!screen->isRemembering());
    QVERIFY(!fx->everythingStored().contains("stray"));
  }
};

FISHCHART_TEST_MAIN(TestLogin)
#include "tst_login.moc"
