// Users, login limits and the publishing pages' sessions in PostgreSQL: a real server of the
// test's own on 127.0.0.1, real service instances sharing it, the service binary for adduser.
#include "FailOnWarning.h"
#include "PgServer.h"
#include "Running.h"
#include "fishchart/service/UserStore.h"
#include "fishchart/service/Users.h"
#include "users/PgPool.h"
#include "users/PgSchema.h"

#include <httplib.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <thread>

using fishchart::service::openUserStore;
using fishchart::service::UserStore;
using fishchart::service::users::PgPool;
using fishchart::service::users::PgSchema;

namespace {

std::string form(std::initializer_list<std::pair<std::string, std::string>> fields) {
  std::string out;
  for (const auto &[k, v] : fields) {
    if (!out.empty())
      out += '&';
    out += k + '=' + QUrl::toPercentEncoding(QString::fromStdString(v)).toStdString();
  }
  return out;
}

// The login reply's message, or "no reply".
std::string appLogin(Running &s, const std::string &user, const std::string &pass, const httplib::Headers &h = {}) {
  auto c = s.client();
  const auto res = c.Post(s.path("service/login.php"), h, form({{"user", user}, {"pass", pass}}),
                          "application/x-www-form-urlencoded");
  if (!res)
    return "no reply";
  const auto a = res->body.find("<message>"), b = res->body.find("</message>");
  return a == std::string::npos || b == std::string::npos ? res->body : res->body.substr(a + 9, b - a - 9);
}

constexpr const char *Welcome = "Login successful.";
constexpr const char *Invalid = "Invalid username or password.";
constexpr const char *TooMany = "Too many failed logins. Please wait a minute and try again.";

} // namespace

class TestPgUsers : public QObject {
  Q_OBJECT

  std::unique_ptr<PgServer> pg;
  QTemporaryDir data; // what the service serves; the users are not in it
  std::string loginsUrl;
  std::unique_ptr<Running> loginsService;
  int loginRow = 0;

  std::unique_ptr<Running> service(const std::string &url, std::vector<std::string> proxies = {}) {
    return std::make_unique<Running>(data.path(), [&](ServerOptions &o) {
      o.users = url;
      o.trustedProxies = proxies;
    });
  }

  static std::string signInCookie(Running &s, const std::string &user, const std::string &pass) {
    auto c = s.client();
    const auto page = c.Get("/admin/signin");
    if (!page)
      return {};
    const std::string token = page->get_header_value("Set-Cookie");
    const auto at = page->body.find("name=\"csrf\" value=\"");
    const std::string csrf = page->body.substr(at + 19, 64);
    const auto res =
        c.Post("/admin/signin", {{"Cookie", token.substr(0, token.find(';'))}},
               form({{"csrf", csrf}, {"user", user}, {"pass", pass}}), "application/x-www-form-urlencoded");
    if (!res || res->status != 303)
      return {};
    const std::string sc = res->get_header_value("Set-Cookie");
    return sc.substr(0, sc.find(';'));
  }

  static std::string csrfOf(const std::string &page) {
    const auto at = page.find("name=\"csrf\" value=\"");
    return at == std::string::npos ? std::string() : page.substr(at + 19, 64);
  }

private slots:
  void initTestCase() {
    QVERIFY(data.isValid());
    pg = std::make_unique<PgServer>();
    QVERIFY2(pg->ok(), qPrintable(pg->error()));

    loginsUrl = pg->newDatabase();
    std::string why;
    auto store = openUserStore(loginsUrl, data.path().toStdString(), &why);
    QVERIFY2(store, why.c_str());
    QVERIFY2(store->addUser("skipper", "Tr0ut-Secret", &why), why.c_str());
    QVERIFY2(store->addUser("mate", "Mate-Pass-1", &why), why.c_str());
    QVERIFY2(store->setDisabled("mate", true, &why), why.c_str());
    QVERIFY2(store->addUser("cook", "old-galley", &why), why.c_str());
    QVERIFY2(store->addUser("cook", "new-galley", &why), why.c_str());
    QVERIFY2(store->addUser("o'hara; drop table users", "Quote-Pass", &why), why.c_str());
    loginsService = service(loginsUrl, {"127.0.0.1"});
    QVERIFY(loginsService->started);
  }
  void cleanupTestCase() {
    loginsService.reset();
    pg.reset();
  }

  void logins_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reply");
    QTest::newRow("right password") << "skipper"
                                    << "Tr0ut-Secret" << Welcome;
    QTest::newRow("wrong password") << "skipper"
                                    << "tr0ut-secret" << Invalid;
    QTest::newRow("unknown name") << "nobody"
                                  << "Tr0ut-Secret" << Invalid;
    QTest::newRow("empty password") << "skipper"
                                    << "" << Invalid;
    QTest::newRow("disabled user, right password") << "mate"
                                                   << "Mate-Pass-1" << Invalid;
    QTest::newRow("password before its reset") << "cook"
                                               << "old-galley" << Invalid;
    QTest::newRow("password after its reset") << "cook"
                                              << "new-galley" << Welcome;
    QTest::newRow("a name with a quote and a semicolon") << "o'hara; drop table users"
                                                         << "Quote-Pass" << Welcome;
  }
  void logins() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, reply);
    // Every row from an address of its own, so the failures of one do not limit the next.
    const httplib::Headers from = {{"X-Real-IP", "192.0.2." + std::to_string(++loginRow)}};
    QCOMPARE(QString::fromStdString(appLogin(*loginsService, user.toStdString(), password.toStdString(), from)), reply);
    QCOMPARE(PgServer::exec(loginsUrl, "SELECT count(*) FROM users"), std::string("4"));
  }

  // Five failures a minute per client, wherever they land: the count is the database's.
  void limitAcrossProcesses_data() {
    QTest::addColumn<bool>("parallel");
    QTest::newRow("one after another, alternating") << false;
    QTest::newRow("all at once") << true;
  }
  void limitAcrossProcesses() {
    QFETCH(bool, parallel);
    const std::string url = pg->newDatabase();
    std::string why;
    auto store = openUserStore(url, data.path().toStdString(), &why);
    QVERIFY2(store && store->addUser("skipper", "Tr0ut-Secret", &why), why.c_str());
    auto a = service(url, {"127.0.0.1"}), b = service(url, {"127.0.0.1"});
    QVERIFY(a->started && b->started);
    const httplib::Headers attacker = {{"X-Real-IP", "198.51.100.7"}};
    constexpr int Attempts = 16;
    std::atomic<int> invalid{0}, refused{0}, other{0};
    auto attempt = [&](int i) {
      const std::string r = appLogin(i % 2 ? *a : *b, "skipper", "guess " + std::to_string(i), attacker);
      (r == Invalid ? invalid : r == TooMany ? refused : other)++;
    };
    if (parallel) {
      std::vector<std::thread> threads;
      for (int i = 0; i < Attempts; ++i)
        threads.emplace_back(attempt, i);
      for (auto &t : threads)
        t.join();
    } else {
      for (int i = 0; i < Attempts; ++i)
        attempt(i);
    }
    QCOMPARE(invalid.load(), 5);
    QCOMPARE(invalid + refused + other, Attempts); // "other": a full login lane's "busy"
    QVERIFY(refused.load() > 0);
    // The right password waits its minute too, on either process; another client does not.
    QCOMPARE(appLogin(*a, "skipper", "Tr0ut-Secret", attacker), std::string(TooMany));
    QCOMPARE(appLogin(*b, "skipper", "Tr0ut-Secret", attacker), std::string(TooMany));
    QCOMPARE(appLogin(*b, "skipper", "Tr0ut-Secret", {{"X-Real-IP", "198.51.100.8"}}), std::string(Welcome));
    // Attempts in progress are counted until they end: none is left behind.
    QCOMPARE(PgServer::exec(url, "SELECT count(*) FROM login_attempts WHERE NOT failed"), std::string("0"));
  }

  // Only a trusted proxy names the client; anyone else's header is the client's own say-so.
  void clientAddressFromProxyOnly() {
    const std::string url = pg->newDatabase();
    std::string why;
    auto store = openUserStore(url, data.path().toStdString(), &why);
    QVERIFY2(store && store->addUser("skipper", "Tr0ut-Secret", &why), why.c_str());
    auto direct = service(url, {"192.0.2.200"}); // 127.0.0.1 is not a proxy of this one
    QVERIFY(direct->started);
    for (int i = 0; i < 5; ++i)
      QCOMPARE(appLogin(*direct, "skipper", "guess", {{"X-Real-IP", "203.0.113." + std::to_string(i)}}),
               std::string(Invalid));
    QCOMPARE(appLogin(*direct, "skipper", "Tr0ut-Secret", {{"X-Real-IP", "203.0.113.99"}}), std::string(TooMany));
    const auto lines = direct->lines(6);
    QVERIFY(!lines.empty());
    QVERIFY2(lines.back().find(" 127.0.0.1 ") != std::string::npos, lines.back().c_str());
  }

  void migration_data() {
    QTest::addColumn<int>("from"); // -1: an empty database
    QTest::newRow("empty database") << -1;
    QTest::newRow("version table only") << 0;
    for (int v = 1; v < PgSchema::latestVersion(); ++v)
      QTest::newRow(qPrintable(QStringLiteral("version %1").arg(v))) << v;
    QTest::newRow("latest version") << PgSchema::latestVersion();
  }
  void migration() {
    QFETCH(int, from);
    const std::string url = pg->newDatabase();
    if (from >= 0) {
      PgPool pool(url);
      std::string why;
      QVERIFY2(PgSchema::migrateTo(pool, from, &why), why.c_str());
      QCOMPARE(PgServer::exec(url, "SELECT version FROM schema_version"), std::to_string(from));
    }
    if (from >= 1) // a user an older service added
      QCOMPARE(PgServer::exec(url, "INSERT INTO users (name, hash) VALUES ('old hand', '" +
                                       fishchart::service::passwordHash("Kept-Over") + "')"),
               std::string());
    std::string why;
    auto store = openUserStore(url, data.path().toStdString(), &why);
    QVERIFY2(store, why.c_str());
    QCOMPARE(PgServer::exec(url, "SELECT version FROM schema_version"), std::to_string(PgSchema::latestVersion()));
    QCOMPARE(PgServer::exec(url, "SELECT count(*) FROM schema_version"), std::string("1"));
    QCOMPARE(store->verify("old hand", "Kept-Over"), from >= 1);
    QVERIFY2(store->addUser("new hand", "Fresh-Pass", &why), why.c_str());
    QVERIFY(store->verify("new hand", "Fresh-Pass"));
    // Every table of the latest version is there and works.
    auto s = service(url);
    QVERIFY(s->started);
    QVERIFY2(store->setOperator("new hand", true, &why), why.c_str());
    QVERIFY(!signInCookie(*s, "new hand", "Fresh-Pass").empty());
    QCOMPARE(PgServer::exec(url, "SELECT count(*) FROM admin_sessions"), std::string("1"));
    // A second start finds nothing to do.
    QVERIFY2(openUserStore(url, data.path().toStdString(), &why), why.c_str());
  }

  void newerSchemaIsRefused() {
    const std::string url = pg->newDatabase();
    std::string why;
    QVERIFY2(openUserStore(url, data.path().toStdString(), &why), why.c_str());
    PgServer::exec(url, "UPDATE schema_version SET version = 99");
    QVERIFY(!openUserStore(url, data.path().toStdString(), &why));
    QVERIFY2(why.find("newer") != std::string::npos, why.c_str());
  }

  // Replicas that start together migrate once, one after the other.
  void concurrentStarts() {
    const std::string url = pg->newDatabase();
    constexpr int Starts = 6;
    std::atomic<int> opened{0};
    std::vector<std::string> errors(Starts);
    std::vector<std::thread> threads;
    for (int i = 0; i < Starts; ++i)
      threads.emplace_back([&, i] {
        if (openUserStore(url, data.path().toStdString(), &errors[std::size_t(i)]))
          ++opened;
      });
    for (auto &t : threads)
      t.join();
    for (const auto &e : errors)
      QVERIFY2(e.empty(), e.c_str());
    QCOMPARE(opened.load(), Starts);
    QCOMPARE(PgServer::exec(url, "SELECT version FROM schema_version"), std::to_string(PgSchema::latestVersion()));
  }

  // The connection string carries a password: no error of the store or the program repeats it.
  void secretNeverShown_data() {
    QTest::addColumn<QString>("address");
    const QString pw = QLatin1StringView(PgServer::Password);
    QTest::newRow("nobody listening") << QStringLiteral("postgresql://fishchart:%1@127.0.0.1:1/postgres").arg(pw);
    QTest::newRow("wrong password")
        << QStringLiteral("postgresql://fishchart:%1x@127.0.0.1:%2/postgres").arg(pw).arg(pg->port());
    QTest::newRow("malformed host") << QStringLiteral("postgresql://fishchart:%1@[::1/postgres").arg(pw);
    QTest::newRow("unknown option") << QStringLiteral("postgresql://fishchart:%1@127.0.0.1/db?sslmodes=x").arg(pw);
  }
  void secretNeverShown() {
    QFETCH(QString, address);
    std::string why;
    QVERIFY(!openUserStore(address.toStdString(), data.path().toStdString(), &why));
    QVERIFY(!why.empty());
    QVERIFY2(why.find(PgServer::Password) == std::string::npos, why.c_str());
    QProcess p;
    p.start(QStringLiteral(FISHCHART_SERVICE_BINARY),
            {QStringLiteral("--data"), data.path(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
             QStringLiteral("--users"), address});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QByteArray out = p.readAllStandardError() + p.readAllStandardOutput();
    QVERIFY(!out.isEmpty());
    QVERIFY2(!out.contains(PgServer::Password), out.constData());
  }

  void adduserCommand() {
    const std::string url = pg->newDatabase();
    QProcess p;
    p.start(QStringLiteral(FISHCHART_SERVICE_BINARY),
            {QStringLiteral("--data"), data.path(), QStringLiteral("--users"), QString::fromStdString(url),
             QStringLiteral("adduser"), QStringLiteral("first mate")});
    QVERIFY(p.waitForStarted());
    p.write("Sea-Legs-42\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(p.exitCode() == 0, err.constData());
    QVERIFY2(!err.contains(PgServer::Password), err.constData());
    std::string why;
    auto store = openUserStore(url, data.path().toStdString(), &why);
    QVERIFY2(store, why.c_str());
    QVERIFY(store->verify("first mate", "Sea-Legs-42"));
    QVERIFY(!store->verify("first mate", "Sea-Legs-43"));
    QVERIFY(!QFile::exists(data.path() + QStringLiteral("/users.txt")));
  }

  // The users page against the database, with a session begun on one process and used, changed
  // and ended on another.
  void adminAcrossProcesses() {
    const std::string url = pg->newDatabase();
    std::string why;
    auto store = openUserStore(url, data.path().toStdString(), &why);
    QVERIFY2(store && store->addUser("skipper", "Op-Secret-1", &why) && store->setOperator("skipper", true, &why),
             why.c_str());
    auto a = service(url), b = service(url);
    QVERIFY(a->started && b->started);
    const std::string cookie = signInCookie(*a, "skipper", "Op-Secret-1");
    QVERIFY(!cookie.empty());
    auto cb = b->client();
    const auto page = cb.Get("/admin/users", {{"Cookie", cookie}});
    QVERIFY(page);
    QCOMPARE(page->status, 200);
    const std::string csrf = csrfOf(page->body);
    QVERIFY(!csrf.empty());
    auto change = [&](Running &on, const char *what, std::initializer_list<std::pair<std::string, std::string>> f) {
      std::string body = form(f) + "&csrf=" + csrf;
      const auto res = on.client().Post(std::string("/admin/users/") + what, {{"Cookie", cookie}}, body,
                                        "application/x-www-form-urlencoded");
      return res ? res->status : -1;
    };
    QCOMPARE(change(*b, "add", {{"name", "mate"}, {"password", "Mate-Pass-1"}, {"operator", "1"}}), 303);
    QCOMPARE(appLogin(*a, "mate", "Mate-Pass-1"), std::string(Welcome));
    QCOMPARE(change(*a, "password", {{"name", "mate"}, {"password", "Mate-Pass-2"}}), 303);
    QCOMPARE(appLogin(*b, "mate", "Mate-Pass-2"), std::string(Welcome));
    QCOMPARE(change(*b, "role", {{"name", "mate"}, {"operator", "0"}}), 303);
    QCOMPARE(store->user("mate")->isOperator, false);
    QCOMPARE(change(*a, "status", {{"name", "mate"}, {"disabled", "1"}}), 303);
    QCOMPARE(appLogin(*b, "mate", "Mate-Pass-2"), std::string(Invalid));
    QCOMPARE(change(*b, "status", {{"name", "skipper"}, {"disabled", "1"}}), 403);
    QCOMPARE(change(*b, "status", {{"name", "nobody"}, {"disabled", "1"}}), 404);
    const auto listed = cb.Get("/admin/users", {{"Cookie", cookie}});
    QVERIFY(listed && listed->body.find("<td>mate</td><td>user</td><td>disabled</td>") != std::string::npos);

    // Signed out on one, signed out on all.
    const auto out =
        b->client().Post("/admin/signout", {{"Cookie", cookie}}, "csrf=" + csrf, "application/x-www-form-urlencoded");
    QVERIFY(out && out->status == 303);
    const auto after = a->client().Get("/admin/users", {{"Cookie", cookie}});
    QVERIFY(after);
    QCOMPARE(after->status, 303);
    QCOMPARE(PgServer::exec(url, "SELECT count(*) FROM admin_sessions"), std::string("0"));
  }

  // An operator disabled on one process loses the session begun on another at its next request:
  // its pages, its posts and the report form's larger body (let in before for an operator of the
  // database, whatever the data directory's files say).
  void disabledAcrossProcesses() {
    const std::string url = pg->newDatabase();
    std::string why;
    auto store = openUserStore(url, data.path().toStdString(), &why);
    QVERIFY2(store, why.c_str());
    for (const auto &[name, pass] : {std::pair{"skipper", "Op-Secret-1"}, std::pair{"mate", "Mate-Pass-1"}})
      QVERIFY2(store->addUser(name, pass, &why) && store->setOperator(name, true, &why), why.c_str());
    auto a = service(url), b = service(url);
    QVERIFY(a->started && b->started);
    const std::string mate = signInCookie(*a, "mate", "Mate-Pass-1");
    const std::string skipper = signInCookie(*b, "skipper", "Op-Secret-1");
    QVERIFY(!mate.empty() && !skipper.empty());
    auto bigReport = [&](Running &on) {
      const httplib::MultipartFormDataItems items = {{"csrf", std::string(64, '0'), "", ""},
                                                     {"content", std::string(20 * 1024, 'x'), "", ""}};
      const auto res = on.client().Post("/admin/report/save", {{"Cookie", mate}}, items);
      return res ? res->status : -1;
    };
    QCOMPARE(bigReport(*b), 403); // read, then refused for its token
    const auto users = b->client().Get("/admin/users", {{"Cookie", skipper}});
    QVERIFY(users && users->status == 200);
    const auto off = b->client().Post("/admin/users/status", {{"Cookie", skipper}},
                                      form({{"name", "mate"}, {"disabled", "1"}}) + "&csrf=" + csrfOf(users->body),
                                      "application/x-www-form-urlencoded");
    QVERIFY(off);
    QCOMPARE(off->status, 303);
    for (Running *on : {a.get(), b.get()}) {
      const auto page = on->client().Get("/admin/", {{"Cookie", mate}});
      QVERIFY(page);
      QCOMPARE(page->status, 403);
      QCOMPARE(bigReport(*on), 413);
    }
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestPgUsers)
#include "tst_pgusers.moc"
