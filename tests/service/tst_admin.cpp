// The publishing pages under /admin/: sign-in, sessions, form tokens, roles,
// hot bites, buoys, written reports with their pictures, the text the app
// gets, and concurrent edits, against a real server on 127.0.0.1 with a data
// directory of its own.
#include "FailOnWarning.h"
#include "Running.h"
#include "Support.h"
#include "admin/Html.h"
#include "fishchart/service/BoundText.h"
#include "fishchart/service/Users.h"

#include <httplib.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <thread>

namespace {

constexpr int IdleSeconds = 600;

struct Form {
  std::vector<std::pair<std::string, std::string>> fields;
  Form &set(const std::string &k, const std::string &v) {
    for (auto &f : fields)
      if (f.first == k) {
        f.second = v;
        return *this;
      }
    fields.emplace_back(k, v);
    return *this;
  }
  std::string body() const {
    std::string out;
    for (const auto &[k, v] : fields) {
      if (!out.empty())
        out += '&';
      out += k + '=' + QUrl::toPercentEncoding(QString::fromStdString(v)).toStdString();
    }
    return out;
  }
};

// A hot bite inside region 1 (N.32.30 to N.34.00, W.119.20 to W.117.00).
Form validBite(const std::string &csrf) {
  Form f;
  f.set("csrf", csrf)
      .set("region", "1")
      .set("label", "")
      .set("fp", "")
      .set("species", "Opah")
      .set("category", "Inshore")
      .set("date", QDate::currentDate().toString(Qt::ISODate).toStdString())
      .set("lat_deg", "33")
      .set("lat_min", "12.500")
      .set("lat_hemi", "N")
      .set("lon_deg", "118")
      .set("lon_min", "4.250")
      .set("lon_hemi", "W")
      .set("note", "Paddies five miles out; fish on the surface.");
  return f;
}

// A buoy inside region 1.
Form validBuoy(const std::string &csrf) {
  Form f;
  f.set("csrf", csrf)
      .set("region", "1")
      .set("label", "")
      .set("fp", "")
      .set("name", "46999 Test Bank")
      .set("lat_deg", "33")
      .set("lat_min", "30")
      .set("lat_hemi", "N")
      .set("lon_deg", "118")
      .set("lon_min", "30")
      .set("lon_hemi", "W")
      .set("tooltip", "Moored buoy 46999<br/>Water 61 F")
      .set("report", "<b>Wind:</b> W 12 kt")
      .set("link", "pages/R1/buoy_46999.html");
  return f;
}

QList<QDomElement> buoyItems(const std::string &body) {
  return kids(parseXml(body).documentElement().firstChildElement(QStringLiteral("buoys")), QStringLiteral("item"));
}

QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pictures as a camera or a paint program writes them.
QByteArray encoded(int w, int h, const char *format) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, 90));
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  img.save(&b, format);
  return out;
}

quint32 crc32(const QByteArray &data) {
  quint32 c = 0xFFFFFFFFu;
  for (const char byte : data) {
    c ^= quint8(byte);
    for (int k = 0; k < 8; ++k)
      c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

QByteArray chunk(const char *type, const QByteArray &data) {
  QByteArray out(4, 0);
  qToBigEndian(quint32(data.size()), out.data());
  const QByteArray body = QByteArray(type) + data;
  QByteArray crc(4, 0);
  qToBigEndian(crc32(body), crc.data());
  return out + body + crc;
}

// A PNG whose header claims w x h (its checksum right) over the pixels of a small picture.
QByteArray pngClaiming(int w, int h) {
  QByteArray png = encoded(8, 8, "PNG");
  QByteArray ihdr = png.mid(16, 13);
  qToBigEndian(quint32(w), ihdr.data());
  qToBigEndian(quint32(h), ihdr.data() + 4);
  return png.left(8) + chunk("IHDR", ihdr) + png.mid(33);
}

// A decompression bomb: a huge picture of zeros in a small file.
QByteArray pngBomb() {
  QByteArray ihdr(13, 0);
  qToBigEndian(quint32(30000), ihdr.data());
  qToBigEndian(quint32(30000), ihdr.data() + 4);
  ihdr[8] = 8; // bit depth; colour type 0 (grey)
  const QByteArray zeros = qCompress(QByteArray(4 << 20, 0), 9).mid(4);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zeros) + chunk("IEND", {});
}

QByteArray jpegClaiming(int w, int h) {
  QByteArray jpg = encoded(16, 16, "JPEG");
  for (qsizetype i = 2; i + 9 < jpg.size();) { // the first frame header
    const int marker = quint8(jpg[i + 1]);
    if (marker == 0xC0 || marker == 0xC2) {
      qToBigEndian(quint16(h), jpg.data() + i + 5);
      qToBigEndian(quint16(w), jpg.data() + i + 7);
      break;
    }
    i += 2 + qFromBigEndian<quint16>(jpg.constData() + i + 2);
  }
  return jpg;
}

// The pictures the pages stored for region 1.
QStringList storedPictures(const QString &data) {
  return QDir(data + QStringLiteral("/public/images/R1/reports")).entryList(QDir::Files);
}

struct Picture {
  std::string name;
  QByteArray bytes;
  std::string type = "image/png";
};

// The written-report form as a browser posts it.
httplib::MultipartFormDataItems reportForm(const std::string &csrf, const std::string &title,
                                           const std::string &content, const std::vector<Picture> &pictures = {},
                                           const std::vector<std::pair<std::string, std::string>> &more = {}) {
  httplib::MultipartFormDataItems items = {{"csrf", csrf, "", ""},   {"region", "1", "", ""},
                                           {"label", "", "", ""},    {"fp", "", "", ""},
                                           {"title", title, "", ""}, {"content", content, "", ""}};
  for (const auto &[k, v] : more) {
    bool replaced = false;
    for (auto &item : items)
      if (item.name == k && k != "remove" && !replaced)
        item.content = v, replaced = true;
    if (!replaced)
      items.push_back({k, v, "", ""});
  }
  if (pictures.empty()) // the empty file field of a form where no file was chosen
    items.push_back({"pictures", "", "", "application/octet-stream"});
  for (const Picture &p : pictures)
    items.push_back({"pictures", p.bytes.toStdString(), p.name, p.type});
  return items;
}

QList<QDomElement> reportItems(const std::string &body) {
  return kids(parseXml(body).documentElement(), QStringLiteral("item"));
}

} // namespace

class TestAdmin : public QObject {
  Q_OBJECT

  QTemporaryDir demo;
  QString demoDir;
  QTemporaryDir accounts; // users.txt made once: hashing is slow
  std::atomic<std::int64_t> nowSeconds{1000};

  struct Site {
    QTemporaryDir dir;
    QString data;
    std::unique_ptr<Running> server;
    std::mutex auditMutex;
    std::vector<std::string> audit;
    QString mapFile() const { return data + QStringLiteral("/regions/1/mapdata.xml"); }
    QString reportsFile() const { return data + QStringLiteral("/regions/1/reports.xml"); }
  };

  std::unique_ptr<Site> site(const std::function<void(ServerOptions &)> &more = {}) {
    auto s = std::make_unique<Site>();
    s->data = copyOfDemoData(demoDir, s->dir.path());
    QFile::copy(demoDir + QStringLiteral("/regions/1/reports.xml"), s->reportsFile());
    for (const char *f : {"users.txt", "operators.txt"})
      QFile::copy(accounts.path() + u'/' + QLatin1StringView(f), s->data + u'/' + QLatin1StringView(f));
    Site *raw = s.get();
    s->server = std::make_unique<Running>(s->data, [this, raw, &more](ServerOptions &o) {
      o.adminIdleSeconds = IdleSeconds;
      o.adminClock = [this] { return std::chrono::steady_clock::time_point(std::chrono::seconds(nowSeconds.load())); };
      o.auditLog = [raw](const std::string &line) {
        std::lock_guard lock(raw->auditMutex);
        raw->audit.push_back(line);
      };
      if (more)
        more(o);
    });
    return s;
  }

  static httplib::Result post(httplib::Client &c, const std::string &path, const std::string &body,
                              const std::string &cookie, const httplib::Headers &extra = {}) {
    httplib::Headers h = extra;
    if (!cookie.empty())
      h.emplace("Cookie", cookie);
    return c.Post(path, h, body, "application/x-www-form-urlencoded");
  }
  static httplib::Result get(httplib::Client &c, const std::string &path, const std::string &cookie) {
    httplib::Headers h;
    if (!cookie.empty())
      h.emplace("Cookie", cookie);
    return c.Get(path, h);
  }

  // The sign-in form's cookie ("fcadmin_signin=…") and token.
  struct SignInForm {
    std::string cookie, csrf;
  };
  static SignInForm signInForm(httplib::Client &c) {
    SignInForm f;
    const auto res = c.Get("/admin/signin");
    if (!res)
      return f;
    const std::string sc = res->get_header_value("Set-Cookie");
    f.cookie = sc.substr(0, sc.find(';'));
    f.csrf = csrfOf(res->body);
    return f;
  }

  // The session cookie ("fcadmin=…") of a successful sign-in, else empty.
  static std::string signIn(Running &s, const std::string &user, const std::string &pass,
                            std::string *setCookie = nullptr, int *status = nullptr) {
    auto c = s.client();
    const SignInForm form = signInForm(c);
    const auto res =
        post(c, "/admin/signin", Form().set("csrf", form.csrf).set("user", user).set("pass", pass).body(), form.cookie);
    if (!res)
      return {};
    if (status)
      *status = res->status;
    const std::string sc = res->get_header_value("Set-Cookie");
    if (setCookie)
      *setCookie = sc;
    if (res->status != 303 || sc.rfind("fcadmin=", 0) != 0)
      return {};
    return sc.substr(0, sc.find(';'));
  }

  static std::string csrfOf(const std::string &page) {
    static const QRegularExpression re(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
    return re.match(QString::fromStdString(page)).captured(1).toStdString();
  }

  static std::string csrfFor(Running &s, const std::string &cookie) {
    auto c = s.client();
    const auto res = get(c, "/admin/region?id=1", cookie);
    return res && res->status == 200 ? csrfOf(res->body) : std::string();
  }

  // Another operator disables the account on the users page: the status of the post.
  static int disable(Running &s, const std::string &name) {
    const std::string cookie = signIn(s, "skipper", "Op-Secret-1");
    auto c = s.client();
    const auto page = get(c, "/admin/users", cookie);
    if (!page || page->status != 200)
      return -1;
    const auto res = post(c, "/admin/users/status",
                          Form().set("csrf", csrfOf(page->body)).set("name", name).set("disabled", "1").body(), cookie);
    return res ? res->status : -1;
  }

  // The hot bites the app gets for region 1: species -> note, as served.
  static QMap<QString, QString> servedBites(Running &s) {
    auto c = s.client();
    const auto res = c.Get(s.path("service/mapdata_service.php?regionid=1"));
    QMap<QString, QString> out;
    if (!res || res->status != 200)
      return out;
    const QDomDocument doc = parseXml(res->body);
    for (const QDomElement &e :
         kids(doc.documentElement().firstChildElement(QStringLiteral("hotbytes")), QStringLiteral("item")))
      out.insert(e.attribute(QStringLiteral("species")), e.text());
    return out;
  }

  static int servedCount(Running &s) {
    auto c = s.client();
    const auto res = c.Get(s.path("service/mapdata_service.php?regionid=1"));
    if (!res || res->status != 200)
      return -1;
    return int(kids(parseXml(res->body).documentElement().firstChildElement(QStringLiteral("hotbytes")),
                    QStringLiteral("item"))
                   .size());
  }

private slots:
  void initTestCase() {
    QVERIFY(demo.isValid() && accounts.isValid());
    demoDir = demo.path();
    QString error;
    QVERIFY2(makeSmallDemo(demoDir, 1, &error), qPrintable(error));
    const std::string dir = accounts.path().toStdString();
    std::string why;
    QVERIFY2(fishchart::service::addUser(dir, "skipper", "Op-Secret-1", &why), why.c_str());
    QVERIFY2(fishchart::service::addUser(dir, "deckhand", "Op-Secret-2", &why), why.c_str());
    QVERIFY2(fishchart::service::addUser(dir, "angler", "Plain-Secret", &why), why.c_str());
    QFile ops(accounts.path() + QStringLiteral("/operators.txt"));
    QVERIFY(ops.open(QIODevice::WriteOnly));
    ops.write("skipper\ndeckhand\n");
  }

  void signIn_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<bool>("viaHttps");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("session");
    QTest::newRow("operator") << "skipper"
                              << "Op-Secret-1" << false << 303 << true;
    QTest::newRow("operator behind an HTTPS proxy") << "skipper"
                                                    << "Op-Secret-1" << true << 303 << true;
    QTest::newRow("wrong password") << "skipper"
                                    << "Op-Secret-2" << false << 403 << false;
    QTest::newRow("unknown user") << "nobody"
                                  << "Op-Secret-1" << false << 403 << false;
    QTest::newRow("plain user, right password") << "angler"
                                                << "Plain-Secret" << false << 403 << false;
  }

  void signIn() {
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(bool, viaHttps);
    QFETCH(int, status);
    QFETCH(bool, session);
    auto s = site();
    QVERIFY(s->server->started);
    auto c = s->server->client();
    httplib::Headers extra;
    if (viaHttps)
      extra.emplace("X-Forwarded-Proto", "https");
    const SignInForm form = signInForm(c);
    QVERIFY(!form.csrf.empty() && form.cookie.rfind("fcadmin_signin=", 0) == 0);
    const auto res =
        post(c, "/admin/signin",
             Form().set("csrf", form.csrf).set("user", user.toStdString()).set("pass", pass.toStdString()).body(),
             form.cookie, extra);
    QVERIFY(res);
    QCOMPARE(res->status, status);
    const QString cookie = QString::fromStdString(res->get_header_value("Set-Cookie"));
    QCOMPARE(cookie.startsWith(QStringLiteral("fcadmin=")), session);
    if (session) {
      QVERIFY2(cookie.contains(QStringLiteral("; HttpOnly")), qPrintable(cookie));
      QVERIFY2(cookie.contains(QStringLiteral("; SameSite=Strict")), qPrintable(cookie));
      QCOMPARE(cookie.contains(QStringLiteral("; Secure")), viaHttps);
      QCOMPARE(QString::fromStdString(res->get_header_value("Location")), QStringLiteral("/admin/"));
      const auto page = get(c, "/admin/", cookie.section(u';', 0, 0).toStdString());
      QVERIFY(page);
      QCOMPARE(page->status, 200);
      QVERIFY(page->body.find("Southern California Bight") != std::string::npos);
    }
    // Every attempt is audited, and no line holds a password.
    std::lock_guard lock(s->auditMutex);
    QCOMPARE(s->audit.size(), std::size_t(1));
    for (const std::string &line : s->audit) {
      QVERIFY2(line.find(pass.toStdString()) == std::string::npos, line.c_str());
      QVERIFY2(line.find("user=\"" + user.toStdString() + "\"") != std::string::npos, line.c_str());
    }
  }

  // A sign-in form posted from elsewhere carries no token of this browser: nobody is signed in,
  // and no password is tried (so it never counts against the login limit).
  void signInToken_data() {
    QTest::addColumn<QString>("token"); // "own", "none", "other", or a literal
    QTest::addColumn<bool>("withCookie");
    QTest::newRow("no token, no cookie") << "none" << false;
    QTest::newRow("cookie, no token") << "none" << true;
    QTest::newRow("token, no cookie") << "own" << false;
    QTest::newRow("another form's token") << "other" << true;
    QTest::newRow("made-up token") << QString(64, u'0') << true;
  }

  void signInToken() {
    QFETCH(QString, token);
    QFETCH(bool, withCookie);
    auto s = site();
    QVERIFY(s->server->started);
    auto c = s->server->client();
    for (int i = 0; i < 6; ++i) { // past the limit of five failures
      const SignInForm mine = signInForm(c), other = signInForm(c);
      QVERIFY(!mine.csrf.empty() && mine.csrf != other.csrf);
      Form f;
      if (token != u"none")
        f.set("csrf", token == u"own" ? mine.csrf : token == u"other" ? other.csrf : token.toStdString());
      const auto res = post(c, "/admin/signin", f.set("user", "skipper").set("pass", "Op-Secret-1").body(),
                            withCookie ? mine.cookie : "");
      QVERIFY(res);
      QCOMPARE(res->status, 403);
      QVERIFY(res->body.find("This form has expired.") != std::string::npos);
      QVERIFY(res->get_header_value("Set-Cookie").rfind("fcadmin=", 0) != 0);
    }
    QVERIFY(!signIn(*s->server, "skipper", "Op-Secret-1").empty());
    std::lock_guard lock(s->auditMutex);
    QCOMPARE(s->audit.size(), std::size_t(1)); // the sign-in that had its token
  }

  // The pages share the app's login limits: failures on either count for both.
  void signInLimits() {
    auto s = site();
    QVERIFY(s->server->started);
    for (int i = 0; i < 5; ++i) {
      int status = 0;
      QVERIFY(signIn(*s->server, "skipper", "guess", nullptr, &status).empty());
      QCOMPARE(status, 403);
    }
    int status = 0;
    QVERIFY(signIn(*s->server, "skipper", "Op-Secret-1", nullptr, &status).empty());
    QCOMPARE(status, 429);
    auto c = s->server->client();
    const auto app = c.Get(s->server->path("service/login.php?user=skipper&pass=Op-Secret-1"));
    QVERIFY(app);
    QVERIFY2(app->body.find("Too many failed logins") != std::string::npos, app->body.c_str());
  }

  // Signed out, or signed in without the operator role or with the account disabled (either taken
  // away after sign-in): nothing changes.
  void withoutRole_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    for (const char *who : {"signed out", "role taken away", "account disabled"}) {
      const int page = QString::fromLatin1(who) == u"signed out" ? 303 : 403;
      QTest::addRow("%s, regions", who) << who << "GET"
                                        << "/admin/" << page;
      QTest::addRow("%s, region page", who) << who << "GET"
                                            << "/admin/region?id=1" << page;
      QTest::addRow("%s, unknown page", who) << who << "GET"
                                             << "/admin/nothing" << page;
      QTest::addRow("%s, publish", who) << who << "POST"
                                        << "/admin/hotbite/save" << 403;
      QTest::addRow("%s, delete", who) << who << "POST"
                                       << "/admin/hotbite/delete" << 403;
      QTest::addRow("%s, reports page", who) << who << "GET"
                                             << "/admin/reports?id=1" << page;
      QTest::addRow("%s, publish a report", who) << who << "POST"
                                                 << "/admin/report/save" << 403;
      QTest::addRow("%s, delete a report", who) << who << "POST"
                                                << "/admin/report/delete" << 403;
    }
  }

  void withoutRole() {
    QFETCH(QString, who);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    auto s = site();
    QVERIFY(s->server->started);
    std::string cookie, csrf;
    if (who == u"role taken away") {
      cookie = signIn(*s->server, "deckhand", "Op-Secret-2");
      QVERIFY(!cookie.empty());
      csrf = csrfFor(*s->server, cookie);
      QVERIFY(!csrf.empty());
      QFile ops(s->data + QStringLiteral("/operators.txt"));
      QVERIFY(ops.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ops.write("skipper\n");
    } else if (who == u"account disabled") {
      cookie = signIn(*s->server, "deckhand", "Op-Secret-2");
      QVERIFY(!cookie.empty());
      csrf = csrfFor(*s->server, cookie);
      QVERIFY(!csrf.empty());
      QCOMPARE(disable(*s->server, "deckhand"), 303);
    }
    const QByteArray before = fileBytes(s->mapFile()), reportsBefore = fileBytes(s->reportsFile());
    Form f = validBite(csrf);
    f.set("label", "1").set("fp", "x");
    auto c = s->server->client();
    httplib::Headers h = {{"Cookie", cookie}};
    const auto res = method == u"GET" ? get(c, path.toStdString(), cookie)
                     : path.contains(u"report/save")
                         ? c.Post(path.toStdString(), h,
                                  reportForm(csrf, "Title", "Text [image]", {{"a.png", encoded(8, 8, "PNG")}}))
                         : post(c, path.toStdString(), f.body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, status);
    if (status == 303)
      QCOMPARE(QString::fromStdString(res->get_header_value("Location")), QStringLiteral("/admin/signin"));
    QVERIFY(res->body.find("Southern California") == std::string::npos);
    QCOMPARE(fileBytes(s->mapFile()), before);
    QCOMPARE(fileBytes(s->reportsFile()), reportsBefore);
    QVERIFY(storedPictures(s->data).isEmpty());
  }

  void formToken_data() {
    QTest::addColumn<QString>("token"); // "own", "other", "none", or a literal
    QTest::addColumn<bool>("accepted");
    QTest::newRow("own session's token") << "own" << true;
    QTest::newRow("no token") << "none" << false;
    QTest::newRow("empty token") << "" << false;
    QTest::newRow("another session's token") << "other" << false;
    QTest::newRow("made-up token") << QString(64, u'a') << false;
    QTest::newRow("two tokens") << "twice" << false;
  }

  void formToken() {
    QFETCH(QString, token);
    QFETCH(bool, accepted);
    auto s = site();
    QVERIFY(s->server->started);
    const std::string mine = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string theirs = signIn(*s->server, "deckhand", "Op-Secret-2");
    QVERIFY(!mine.empty() && !theirs.empty() && mine != theirs);
    const std::string own = csrfFor(*s->server, mine), other = csrfFor(*s->server, theirs);
    QVERIFY(!own.empty() && !other.empty() && own != other);
    Form f = validBite(token == u"own" ? own : token == u"other" ? other : token.toStdString());
    if (token == u"none")
      f.fields.erase(f.fields.begin());
    if (token == u"twice")
      f.fields.emplace_back("csrf", own);
    const QByteArray before = fileBytes(s->mapFile());
    auto c = s->server->client();
    const auto res = post(c, "/admin/hotbite/save", f.body(), mine);
    QVERIFY(res);
    QCOMPARE(res->status, accepted ? 303 : 403);
    QCOMPARE(fileBytes(s->mapFile()) != before, accepted);
    QCOMPARE(servedBites(*s->server).contains(QStringLiteral("Opah")), accepted);
    // Signing out needs the token as well.
    const auto out = post(c, "/admin/signout", Form().set("csrf", accepted ? own : other).body(), mine);
    QVERIFY(out);
    QCOMPARE(out->status, accepted ? 303 : 403);
    const auto after = get(c, "/admin/", mine);
    QVERIFY(after);
    QCOMPARE(after->status, accepted ? 303 : 200);
  }

  // A session lasts while it is used; a stretch of the idle time without requests ends it.
  void sessionExpiry() {
    auto s = site();
    QVERIFY(s->server->started);
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    QVERIFY(!cookie.empty());
    auto c = s->server->client();
    for (int i = 0; i < 3; ++i) {
      nowSeconds += IdleSeconds - 1;
      const auto res = get(c, "/admin/", cookie);
      QVERIFY(res);
      QCOMPARE(res->status, 200);
    }
    const std::string csrf = csrfFor(*s->server, cookie);
    nowSeconds += IdleSeconds;
    const auto page = get(c, "/admin/", cookie);
    QVERIFY(page);
    QCOMPARE(page->status, 303);
    const QByteArray before = fileBytes(s->mapFile());
    const auto res = post(c, "/admin/hotbite/save", validBite(csrf).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 403);
    QCOMPARE(fileBytes(s->mapFile()), before);
  }

  void validation_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("errorOf"); // the field the error is shown beside
    QTest::addColumn<QString>("message");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("empty species") << "species"
                                   << "  "
                                   << "species"
                                   << "Give the species.";
    QTest::newRow("species too long") << "species" << QString(61, u'x') << "species"
                                      << "At most 60 characters.";
    QTest::newRow("control character in species") << "species"
                                                  << "Yellow\ttail"
                                                  << "species"
                                                  << "No control characters";
    QTest::newRow("empty category") << "category"
                                    << ""
                                    << "category"
                                    << "Give the category.";
    QTest::newRow("no such day") << "date"
                                 << "2025-02-30"
                                 << "date"
                                 << "Give a date such as";
    QTest::newRow("not a date") << "date"
                                << "yesterday"
                                << "date"
                                << "Give a date such as";
    QTest::newRow("US date") << "date"
                             << "06/15/2025"
                             << "date"
                             << "Give a date such as";
    QTest::newRow("the future") << "date" << QDate::currentDate().addDays(3).toString(Qt::ISODate) << "date"
                                << "between 2000-01-01 and tomorrow";
    QTest::newRow("north of the region") << "lat_deg"
                                         << "35"
                                         << "lat"
                                         << "outside the region";
    QTest::newRow("east of the region") << "lon_deg"
                                        << "116"
                                        << "lat"
                                        << "outside the region";
    QTest::newRow("other hemisphere") << "lat_hemi"
                                      << "S"
                                      << "lat"
                                      << "outside the region";
    QTest::newRow("sixty minutes") << "lat_min"
                                   << "60"
                                   << "lat"
                                   << "minutes (0 to 59.999)";
    QTest::newRow("negative minutes") << "lon_min"
                                      << "-1"
                                      << "lon"
                                      << "minutes (0 to 59.999)";
    QTest::newRow("degrees not a number") << "lat_deg"
                                          << "3x"
                                          << "lat"
                                          << "Give degrees";
    QTest::newRow("no hemisphere") << "lon_hemi"
                                   << ""
                                   << "lon"
                                   << "E or W";
    QTest::newRow("empty note") << "note"
                                << " \n "
                                << "note"
                                << "Write what was caught.";
    QTest::newRow("note too long") << "note" << QString(2001, u'n') << "note"
                                   << "At most 2000 characters.";
    QTest::newRow("control character in note") << "note" << QStringLiteral("bell \a") << "note"
                                               << "No control characters";
    Q_UNUSED(today);
  }

  void validation() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, errorOf);
    QFETCH(QString, message);
    auto s = site();
    QVERIFY(s->server->started);
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string csrf = csrfFor(*s->server, cookie);
    QVERIFY(!csrf.empty());
    const QByteArray before = fileBytes(s->mapFile());
    auto c = s->server->client();
    const auto res =
        post(c, "/admin/hotbite/save", validBite(csrf).set(field.toStdString(), value.toStdString()).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 400);
    QCOMPARE(fileBytes(s->mapFile()), before);
    // The message stands beside its field (inside the field's label or fieldset), and the page keeps what was typed.
    const QString page = QString::fromStdString(res->body);
    const QString name = errorOf == u"lat" || errorOf == u"lon" ? errorOf + QStringLiteral("_deg") : errorOf;
    const qsizetype at = page.indexOf(QStringLiteral("name=\"%1\"").arg(name));
    QVERIFY(at > 0);
    const qsizetype end = page.indexOf(
        errorOf == u"lat" || errorOf == u"lon" ? QStringLiteral("</fieldset>") : QStringLiteral("</label>"), at);
    const QString beside = page.mid(at, end - at);
    QVERIFY2(beside.contains(QStringLiteral("field-error")) && beside.contains(message), qPrintable(beside));
    QCOMPARE(page.count(QStringLiteral("class=\"field-error\"")), 1);
    QVERIFY(page.contains(QStringLiteral("value=\"Opah\"")) || field == u"species");
  }

  void publishEditDelete() {
    auto s = site();
    QVERIFY(s->server->started);
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string csrf = csrfFor(*s->server, cookie);
    QVERIFY(!csrf.empty());
    const int before = servedCount(*s->server);
    QVERIFY(before > 0);
    auto c = s->server->client();

    auto res = post(c, "/admin/hotbite/save", validBite(csrf).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    QCOMPARE(QString::fromStdString(res->get_header_value("Location")),
             QStringLiteral("/admin/region?id=1&done=added"));
    // As the app gets it: the position to the second, the date as the documents write it.
    auto doc = parseXml(c.Get(s->server->path("service/mapdata_service.php?regionid=1"))->body);
    auto items = kids(doc.documentElement().firstChildElement(QStringLiteral("hotbytes")), QStringLiteral("item"));
    QCOMPARE(int(items.size()), before + 1);
    const QDomElement added = items.last();
    QCOMPARE(added.attribute(QStringLiteral("label")), QString::number(before + 1));
    QCOMPARE(added.attribute(QStringLiteral("species")), QStringLiteral("Opah"));
    QCOMPARE(added.attribute(QStringLiteral("latitude")), QStringLiteral("N.33.12.30"));
    QCOMPARE(added.attribute(QStringLiteral("longitude")), QStringLiteral("W.118.04.15"));
    QCOMPARE(added.attribute(QStringLiteral("date")), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    QCOMPARE(added.attribute(QStringLiteral("icon")), QStringLiteral("Day1"));
    QCOMPARE(added.text(), QStringLiteral("Paddies five miles out; fish on the surface."));

    // The edit form holds the item as stored, with its fingerprint.
    const std::string label = std::to_string(before + 1);
    res = get(c, "/admin/region?id=1&edit=" + label, cookie);
    QVERIFY(res);
    static const QRegularExpression fpRe(QStringLiteral("name=\"label\" value=\"%1\"><input type=\"hidden\" "
                                                        "name=\"fp\" value=\"([0-9a-f]+)\"")
                                             .arg(before + 1));
    const std::string fp = fpRe.match(QString::fromStdString(res->body)).captured(1).toStdString();
    QVERIFY(!fp.empty());
    QVERIFY(res->body.find("value=\"12.500\"") != std::string::npos);

    res = post(
        c, "/admin/hotbite/save",
        validBite(csrf).set("label", label).set("fp", fp).set("species", "Louvar").set("date", "2024-12-01").body(),
        cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    auto served = servedBites(*s->server);
    QVERIFY(served.contains(QStringLiteral("Louvar")));
    QVERIFY(!served.contains(QStringLiteral("Opah")));
    QCOMPARE(servedCount(*s->server), before + 1);

    // A form of the item before that edit changes nothing.
    const QByteArray edited = fileBytes(s->mapFile());
    res = post(c, "/admin/hotbite/delete",
               Form().set("csrf", csrf).set("region", "1").set("label", label).set("fp", fp).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 409);
    QCOMPARE(fileBytes(s->mapFile()), edited);

    res = get(c, "/admin/region?id=1&edit=" + label, cookie);
    const std::string fp2 = fpRe.match(QString::fromStdString(res->body)).captured(1).toStdString();
    QVERIFY(!fp2.empty() && fp2 != fp);
    res = post(c, "/admin/hotbite/delete",
               Form().set("csrf", csrf).set("region", "1").set("label", label).set("fp", fp2).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    doc = parseXml(c.Get(s->server->path("service/mapdata_service.php?regionid=1"))->body);
    items = kids(doc.documentElement().firstChildElement(QStringLiteral("hotbytes")), QStringLiteral("item"));
    QCOMPARE(int(items.size()), before);
    QVERIFY(!servedBites(*s->server).contains(QStringLiteral("Louvar")));
    // The rest of the document is as it was.
    for (const char *e : {"map", "buoys", "bathymetry", "sstlayers", "sunmoon"})
      QVERIFY2(!doc.documentElement().firstChildElement(QLatin1StringView(e)).isNull(), e);

    std::lock_guard lock(s->auditMutex);
    QStringList actions;
    for (const std::string &line : s->audit) {
      QVERIFY2(line.find("Op-Secret") == std::string::npos, line.c_str());
      const auto m = QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ user=\"skipper\" "
                                                       "action=(\\S+)"))
                         .match(QString::fromStdString(line));
      QVERIFY2(m.hasMatch(), line.c_str());
      actions << m.captured(1);
    }
    QCOMPARE(actions, QStringList({"signin", "hotbite.add", "hotbite.edit", "hotbite.delete"}));
    QCOMPARE(fileBytes(s->data + QStringLiteral("/audit.log")).count('\n'), 4);
  }

  void buoyValidation_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("errorOf");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name") << "name"
                                << ""
                                << "name"
                                << "Give the name.";
    QTest::newRow("name too long") << "name" << QString(61, u'b') << "name"
                                   << "At most 60 characters.";
    QTest::newRow("outside the region") << "lat_deg"
                                        << "31"
                                        << "lat"
                                        << "outside the region";
    QTest::newRow("bad minutes") << "lon_min"
                                 << "x"
                                 << "lon"
                                 << "minutes (0 to 59.999)";
    QTest::newRow("empty card text") << "tooltip"
                                     << " "
                                     << "tooltip"
                                     << "Write the text.";
    QTest::newRow("card text too long") << "tooltip" << QString(501, u't') << "tooltip"
                                        << "At most 500 characters.";
    QTest::newRow("report too long") << "report" << QString(2001, u'r') << "report"
                                     << "At most 2000 characters.";
    QTest::newRow("control character in report") << "report" << QStringLiteral("a\x01") << "report"
                                                 << "No control characters";
    QTest::newRow("javascript page") << "link"
                                     << "javascript:alert(1)"
                                     << "link"
                                     << "Give an http or https address";
    QTest::newRow("data page") << "link"
                               << "data:text/html,x"
                               << "link"
                               << "Give an http or https address";
    QTest::newRow("page above the folder") << "link"
                                           << "pages/../../users.txt"
                                           << "link"
                                           << "Give an http or https address";
    QTest::newRow("absolute path") << "link"
                                   << "/etc/passwd"
                                   << "link"
                                   << "Give an http or https address";
    QTest::newRow("page too long") << "link" << QString(301, u'p') << "link"
                                   << "At most 300 characters.";
  }

  void buoyValidation() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, errorOf);
    QFETCH(QString, message);
    auto s = site();
    QVERIFY(s->server->started);
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string csrf = csrfFor(*s->server, cookie);
    QVERIFY(!csrf.empty());
    const QByteArray before = fileBytes(s->mapFile());
    auto c = s->server->client();
    const auto res =
        post(c, "/admin/buoy/save", validBuoy(csrf).set(field.toStdString(), value.toStdString()).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 400);
    QCOMPARE(fileBytes(s->mapFile()), before);
    const QString page = QString::fromStdString(res->body);
    const bool fieldset = errorOf == u"lat" || errorOf == u"lon";
    const qsizetype at =
        page.indexOf(QStringLiteral("name=\"%1\"").arg(fieldset ? errorOf + QStringLiteral("_deg") : errorOf));
    QVERIFY(at > 0);
    const qsizetype end = page.indexOf(fieldset ? QStringLiteral("</fieldset>") : QStringLiteral("</label>"), at);
    const QString beside = page.mid(at, end - at);
    QVERIFY2(beside.contains(QStringLiteral("field-error")) && beside.contains(message), qPrintable(beside));
    QCOMPARE(page.count(QStringLiteral("class=\"field-error\"")), 1);
  }

  void buoyPublishEditDelete() {
    auto s = site();
    QVERIFY(s->server->started);
    auto c = s->server->client();
    const std::string mapPath = s->server->path("service/mapdata_service.php?regionid=1");
    // The demo's own buoy texts lie inside what the app is given: they reach it unchanged.
    const auto stored = kids(
        parseXml(fileBytes(s->mapFile()).toStdString()).documentElement().firstChildElement(QStringLiteral("buoys")),
        QStringLiteral("item"));
    auto served = buoyItems(c.Get(mapPath)->body);
    QVERIFY(!stored.isEmpty());
    QCOMPARE(served.size(), stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i)
      for (const char *part : {"tooltip", "report"})
        QCOMPARE(childText(served[i], QLatin1StringView(part)), childText(stored[i], QLatin1StringView(part)));
    const qsizetype before = served.size();

    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string csrf = csrfFor(*s->server, cookie);
    QVERIFY(!csrf.empty());
    auto res = post(c, "/admin/buoy/save",
                    validBuoy(csrf).set("tooltip", "Buoy <script>alert(1)</script><br/>ok").body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    served = buoyItems(c.Get(mapPath)->body);
    QCOMPARE(served.size(), before + 1);
    const QDomElement added = served.last();
    QCOMPARE(added.attribute(QStringLiteral("number")), QString::number(before + 1));
    QCOMPARE(added.attribute(QStringLiteral("label")), QStringLiteral("46999 Test Bank"));
    QCOMPARE(added.attribute(QStringLiteral("latitude")), QStringLiteral("N.33.30.00"));
    QCOMPARE(added.attribute(QStringLiteral("longitude")), QStringLiteral("W.118.30.00"));
    QCOMPARE(added.attribute(QStringLiteral("icon")), QStringLiteral("YellowRound"));
    QCOMPARE(childText(added, QStringLiteral("tooltip")),
             QStringLiteral("Buoy &lt;script&gt;alert(1)&lt;/script&gt;<br/>ok"));
    QCOMPARE(childText(added, QStringLiteral("report")), QStringLiteral("<b>Wind:</b> W 12 kt"));
    QCOMPARE(childText(added, QStringLiteral("link")),
             QString::fromStdString(s->server->server->publicUrl()) + QStringLiteral("pages/R1/buoy_46999.html"));

    const std::string number = std::to_string(before + 1);
    res = get(c, "/admin/buoys?id=1&edit=" + number, cookie);
    QVERIFY(res);
    static const QRegularExpression fpRe(QStringLiteral("name=\"label\" value=\"(\\d+)\"><input type=\"hidden\" "
                                                        "name=\"fp\" value=\"([0-9a-f]+)\""));
    const auto m = fpRe.match(QString::fromStdString(res->body));
    QCOMPARE(m.captured(1).toStdString(), number);
    const std::string fp = m.captured(2).toStdString();
    QVERIFY(!fp.empty());
    QVERIFY(res->body.find("Buoy &lt;script&gt;") != std::string::npos);
    QVERIFY(res->body.find("<script>alert") == std::string::npos);
    res = post(c, "/admin/buoy/save",
               validBuoy(csrf).set("label", number).set("fp", fp).set("name", "46999 Renamed").set("link", "").body(),
               cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    served = buoyItems(c.Get(mapPath)->body);
    QCOMPARE(served.size(), before + 1);
    QCOMPARE(served.last().attribute(QStringLiteral("label")), QStringLiteral("46999 Renamed"));
    QCOMPARE(childText(served.last(), QStringLiteral("link")), QString());

    // The fingerprint of before the edit no longer deletes anything.
    res = post(c, "/admin/buoy/delete",
               Form().set("csrf", csrf).set("region", "1").set("label", number).set("fp", fp).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 409);
    QCOMPARE(buoyItems(c.Get(mapPath)->body).size(), before + 1);
    res = get(c, "/admin/buoys?id=1&edit=" + number, cookie);
    const std::string fp2 = fpRe.match(QString::fromStdString(res->body)).captured(2).toStdString();
    res = post(c, "/admin/buoy/delete",
               Form().set("csrf", csrf).set("region", "1").set("label", number).set("fp", fp2).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    served = buoyItems(c.Get(mapPath)->body);
    QCOMPARE(served.size(), before);
    for (qsizetype i = 0; i < stored.size(); ++i)
      QCOMPARE(served[i].attribute(QStringLiteral("label")), stored[i].attribute(QStringLiteral("label")));

    std::lock_guard lock(s->auditMutex);
    QStringList actions;
    for (const std::string &line : s->audit)
      actions << QRegularExpression(QStringLiteral("action=(\\S+)")).match(QString::fromStdString(line)).captured(1);
    QCOMPARE(actions, QStringList({"signin", "buoy.add", "buoy.edit", "buoy.delete"}));
  }

  static bool appLogin(Running &s, const std::string &user, const std::string &pass) {
    auto c = s.client();
    const auto res = c.Post(s.path("service/login.php"), Form().set("user", user).set("pass", pass).body(),
                            "application/x-www-form-urlencoded");
    return res && res->body.find("<status>success</status>") != std::string::npos;
  }

  void users() {
    auto s = site();
    QVERIFY(s->server->started);
    Running &srv = *s->server;
    const std::string cookie = signIn(srv, "skipper", "Op-Secret-1");
    auto c = srv.client();
    auto page = get(c, "/admin/users", cookie);
    QVERIFY(page);
    QCOMPARE(page->status, 200);
    const std::string csrf = csrfOf(page->body);
    QVERIFY(!csrf.empty());
    auto change = [&](const char *what, Form f) {
      const auto res = post(c, std::string("/admin/users/") + what, f.set("csrf", csrf).body(), cookie);
      return res ? res->status : -1;
    };

    QCOMPARE(change("add", Form().set("name", "mate").set("password", "Mate-Pass-1").set("operator", "1")), 303);
    QVERIFY(appLogin(srv, "mate", "Mate-Pass-1"));
    QVERIFY(!signIn(srv, "mate", "Mate-Pass-1").empty());

    QCOMPARE(change("password", Form().set("name", "mate").set("password", "Mate-Pass-2")), 303);
    QVERIFY(!appLogin(srv, "mate", "Mate-Pass-1"));
    QVERIFY(appLogin(srv, "mate", "Mate-Pass-2"));

    QCOMPARE(change("role", Form().set("name", "mate").set("operator", "0")), 303);
    int status = 0;
    QVERIFY(signIn(srv, "mate", "Mate-Pass-2", nullptr, &status).empty());
    QCOMPARE(status, 403);
    QVERIFY(appLogin(srv, "mate", "Mate-Pass-2")); // a plain user still uses the app

    QCOMPARE(change("status", Form().set("name", "mate").set("disabled", "1")), 303);
    QVERIFY(!appLogin(srv, "mate", "Mate-Pass-2"));
    QCOMPARE(change("status", Form().set("name", "mate").set("disabled", "0")), 303);
    QVERIFY(appLogin(srv, "mate", "Mate-Pass-2"));

    // Nobody locks themselves out; nobody unknown is changed.
    QCOMPARE(change("role", Form().set("name", "skipper").set("operator", "0")), 403);
    QCOMPARE(change("status", Form().set("name", "skipper").set("disabled", "1")), 403);
    QCOMPARE(change("status", Form().set("name", "nobody").set("disabled", "1")), 404);
    QVERIFY(!signIn(srv, "skipper", "Op-Secret-1").empty());

    std::lock_guard lock(s->auditMutex);
    QStringList actions;
    for (const std::string &line : s->audit) {
      QVERIFY2(line.find("Pass-") == std::string::npos && line.find("Op-Secret") == std::string::npos, line.c_str());
      actions << QRegularExpression(QStringLiteral("action=(\\S+)")).match(QString::fromStdString(line)).captured(1);
    }
    actions.removeAll(QStringLiteral("signin"));
    actions.removeAll(QStringLiteral("signin.refused"));
    QCOMPARE(actions, QStringList({"user.add", "user.password", "user.role", "user.disable", "user.enable"}));
  }

  void userValidation_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("errorOf");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name") << ""
                                << "Long-Enough"
                                << "name"
                                << "1 to 64 characters";
    QTest::newRow("colon") << "a:b"
                           << "Long-Enough"
                           << "name"
                           << "no colon";
    QTest::newRow("name too long") << QString(65, u'n') << "Long-Enough"
                                   << "name"
                                   << "1 to 64 characters";
    QTest::newRow("leading blank") << " mate"
                                   << "Long-Enough"
                                   << "name"
                                   << "no blank at either end";
    QTest::newRow("taken") << "angler"
                           << "Long-Enough"
                           << "name"
                           << "This name is taken.";
    QTest::newRow("short password") << "mate"
                                    << "short"
                                    << "password"
                                    << "At least 8 characters.";
    QTest::newRow("password too long") << "mate" << QString(4097, u'p') << "password"
                                       << "At most 4096 bytes.";
  }

  void userValidation() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, errorOf);
    QFETCH(QString, message);
    auto s = site();
    QVERIFY(s->server->started);
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    auto c = s->server->client();
    const std::string csrf = csrfOf(get(c, "/admin/users", cookie)->body);
    QVERIFY(!csrf.empty());
    const QByteArray users = fileBytes(s->data + QStringLiteral("/users.txt"));
    const auto res =
        post(c, "/admin/users/add",
             Form().set("csrf", csrf).set("name", name.toStdString()).set("password", password.toStdString()).body(),
             cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 400);
    QCOMPARE(fileBytes(s->data + QStringLiteral("/users.txt")), users);
    const QString page = QString::fromStdString(res->body);
    const qsizetype at = page.indexOf(QStringLiteral("name=\"%1\"").arg(errorOf));
    const QString beside = page.mid(at, page.indexOf(QStringLiteral("</label>"), at) - at);
    QVERIFY2(beside.contains(QStringLiteral("field-error")) && beside.contains(message), qPrintable(beside));
    QVERIFY(!page.contains(password)); // a password is never shown again
  }

  void hostileNote() {
    auto s = site();
    QVERIFY(s->server->started);
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string csrf = csrfFor(*s->server, cookie);
    const QString note = QStringLiteral("<b>Big</b> fish <script>alert(1)</script> <img src=x onerror=alert(2)> "
                                        "<a href=\"javascript:alert(3)\">tap</a> <a href=\"https://example.org/r\">"
                                        "report</a> & more");
    auto c = s->server->client();
    const auto res = post(c, "/admin/hotbite/save", validBite(csrf).set("note", note.toStdString()).body(), cookie);
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    // Stored as given.
    QString storedNote;
    for (const QDomElement &e : kids(parseXml(fileBytes(s->mapFile()).toStdString())
                                         .documentElement()
                                         .firstChildElement(QStringLiteral("hotbytes")),
                                     QStringLiteral("item")))
      if (e.attribute(QStringLiteral("species")) == u"Opah")
        storedNote = e.text();
    QCOMPARE(storedNote, note);
    // Shown escaped in the page.
    const auto page = get(c, "/admin/region?id=1", cookie);
    QVERIFY(page);
    QVERIFY(page->body.find("<script>alert") == std::string::npos);
    QVERIFY(page->body.find("<img src=x") == std::string::npos);
    QVERIFY(page->body.find("href=\"javascript:") == std::string::npos);
    QVERIFY(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt;") != std::string::npos);
    // The app gets only the markup it renders safely.
    const QString served = servedBites(*s->server).value(QStringLiteral("Opah"));
    QCOMPARE(served, QStringLiteral("<b>Big</b> fish &lt;script&gt;alert(1)&lt;/script&gt; &lt;img src=x "
                                    "onerror=alert(2)&gt; &lt;a href=\"javascript:alert(3)\"&gt;tap</a> "
                                    "<a href=\"https://example.org/r\">report</a> &amp; more"));
  }

  // The positions the pages, the demo data and the ingest write: to the second, carried over whole minutes.
  void boundText_data() {
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<QString>("text");
    QTest::newRow("north, to the second") << 33.208333 << true << "N.33.12.30";
    QTest::newRow("west") << -118.070833 << false << "W.118.04.15";
    QTest::newRow("rounds up into the next degree") << -117.99999 << false << "W.118.00.00";
    QTest::newRow("south") << -0.5 << true << "S.0.30.00";
    QTest::newRow("east of Greenwich") << 0.0 << false << "E.0.00.00";
  }

  void boundText() {
    QFETCH(double, degrees);
    QFETCH(bool, latitude);
    QFETCH(QString, text);
    QCOMPARE(fishchart::service::boundText(degrees, latitude), text);
    QVERIFY(std::fabs(fishchart::service::boundDegrees(text) - degrees) <= 0.5 / 3600);
  }

  void safeHtml_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain text") << "Limits by 9 am; water 64.2 F."
                                << "Limits by 9 am; water 64.2 F.";
    QTest::newRow("kept tags") << "<B>a</B><i>b</i><u>c</u><p>d</p><br><br/>"
                               << "<b>a</b><i>b</i><u>c</u><p>d</p><br><br/>";
    QTest::newRow("tag with attributes") << "<b onclick=x>a</b>"
                                         << "&lt;b onclick=x&gt;a</b>";
    QTest::newRow("script") << "<script>x()</script>"
                            << "&lt;script&gt;x()&lt;/script&gt;";
    QTest::newRow("img onerror") << "<img src=x onerror=y>"
                                 << "&lt;img src=x onerror=y&gt;";
    QTest::newRow("javascript link") << "<a href=\"javascript:x()\">t</a>"
                                     << "&lt;a href=\"javascript:x()\"&gt;t</a>";
    QTest::newRow("data link") << "<a href=\"data:text/html,x\">t</a>"
                               << "&lt;a href=\"data:text/html,x\"&gt;t</a>";
    QTest::newRow("spaced scheme") << "<a href=\" JaVaScRiPt:x\">t</a>"
                                   << "&lt;a href=\" JaVaScRiPt:x\"&gt;t</a>";
    QTest::newRow("entity-hidden scheme") << "<a href=\"jav&#x61;script:x\">t</a>"
                                          << "&lt;a href=\"jav&#x61;script:x\"&gt;t</a>";
    QTest::newRow("web link") << "<a href=\"https://example.org/a?b=1&amp;c=2\">t</a>"
                              << "<a href=\"https://example.org/a?b=1&amp;c=2\">t</a>";
    QTest::newRow("link with more attributes") << "<a href=\"https://e.org/\" onclick=\"x\">t</a>"
                                               << "&lt;a href=\"https://e.org/\" onclick=\"x\"&gt;t</a>";
    QTest::newRow("entities") << "a &amp; b &lt; &#60; &copy; & c"
                              << "a &amp; b &lt; &#60; &amp;copy; &amp; c";
    QTest::newRow("stray brackets") << "3 < 4 > 2 <"
                                    << "3 &lt; 4 &gt; 2 &lt;";
    QTest::newRow("comment") << "<!-- x -->"
                             << "&lt;!-- x --&gt;";
    QTest::newRow("style") << "<style>*{}</style>"
                           << "&lt;style&gt;*{}&lt;/style&gt;";
  }

  void safeHtml() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(fishchart::service::admin::safeHtml(in), out);
  }

  // Operators publishing into one region at once: every bite kept, the document never torn.
  void concurrentEdits() {
    auto s = site();
    QVERIFY(s->server->started);
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string csrf = csrfFor(*s->server, cookie);
    QVERIFY(!csrf.empty());
    const int before = servedCount(*s->server);
    constexpr int Writers = 6, EachWrites = 4;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0}, failed{0};
    QString firstTear; // written by the reader only, read after it has joined
    std::thread reader([&] {
      auto c = s->server->client();
      while (!done) {
        const auto res = c.Get(s->server->path("service/mapdata_service.php?regionid=1"));
        QString error;
        if (!res)
          error = QStringLiteral("no reply: %1").arg(httplib::to_string(res.error()).c_str());
        else if (res->status != 200)
          error = QStringLiteral("status %1").arg(res->status);
        else
          parseXml(res->body, &error);
        if (!error.isEmpty() && torn++ == 0)
          firstTear = error;
        ++reads;
      }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w)
      writers.emplace_back([&, w] {
        auto c = s->server->client();
        for (int i = 0; i < EachWrites; ++i) {
          const auto res = post(
              c, "/admin/hotbite/save",
              validBite(csrf).set("species", "Fish " + std::to_string(w) + "-" + std::to_string(i)).body(), cookie);
          if (!res || res->status != 303)
            ++failed;
        }
      });
    for (auto &t : writers)
      t.join();
    done = true;
    reader.join();
    QCOMPARE(failed.load(), 0);
    QVERIFY2(torn.load() == 0,
             qPrintable(QStringLiteral("%1 bad reads, the first: %2").arg(torn.load()).arg(firstTear)));
    QVERIFY(reads.load() > 0);
    const auto served = servedBites(*s->server);
    QCOMPARE(servedCount(*s->server), before + Writers * EachWrites);
    for (int w = 0; w < Writers; ++w)
      for (int i = 0; i < EachWrites; ++i)
        QVERIFY(served.contains(QStringLiteral("Fish %1-%2").arg(w).arg(i)));
  }

  static std::string reportsCsrf(Running &s, const std::string &cookie) {
    auto c = s.client();
    const auto res = get(c, "/admin/reports?id=1", cookie);
    return res && res->status == 200 ? csrfOf(res->body) : std::string();
  }

  static QList<QDomElement> servedReports(Running &s) {
    auto c = s.client();
    const auto res = c.Get(s.path("service/get_reports.php?regionid=1"));
    return res && res->status == 200 ? reportItems(res->body) : QList<QDomElement>();
  }

  // A report's title, text and pictures, each checked: nothing is written, the message stands
  // beside its field, and no picture is stored.
  void reportValidation_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QList<QByteArray>>("pictures");
    QTest::addColumn<QString>("errorOf");
    QTest::addColumn<QString>("message");
    const QList<QByteArray> one = {encoded(40, 30, "PNG")};
    QTest::newRow("empty title") << " "
                                 << "Text" << one << "title"
                                 << "Give the title.";
    QTest::newRow("title too long") << QString(41, u't') << "Text" << one << "title"
                                    << "At most 40 characters.";
    QTest::newRow("line break in title") << "Off\nshore"
                                         << "Text" << one << "title"
                                         << "No control characters";
    QTest::newRow("empty text") << "Offshore"
                                << "\n \n"
                                << one << "content"
                                << "Write the report.";
    QTest::newRow("text too long") << "Offshore" << QString(10001, u'x') << one << "content"
                                   << "At most 10000 characters.";
    QTest::newRow("control character in text") << "Offshore"
                                               << "bell \a" << one << "content"
                                               << "No control characters";
    QTest::newRow("not a picture") << "Offshore"
                                   << "Text" << QList<QByteArray>{"just some text, named .png"} << "pictures"
                                   << "not a PNG or JPEG picture";
    QTest::newRow("a GIF") << "Offshore"
                           << "Text" << QList<QByteArray>{QByteArray("GIF89a\x01\x00\x01\x00", 10)} << "pictures"
                           << "not a PNG or JPEG picture";
    QTest::newRow("PNG signature, then nothing")
        << "Offshore"
        << "Text" << QList<QByteArray>{QByteArray("\x89PNG\r\n\x1a\n", 8)} << "pictures"
        << "not a PNG or JPEG picture";
    QTest::newRow("PNG with a lying header") << "Offshore"
                                             << "Text" << QList<QByteArray>{pngClaiming(64, 64)} << "pictures"
                                             << "cannot be read whole";
    QTest::newRow("PNG cut short") << "Offshore"
                                   << "Text" << QList<QByteArray>{encoded(64, 64, "PNG").chopped(20)} << "pictures"
                                   << "cannot be read whole";
    QTest::newRow("JPEG cut short") << "Offshore"
                                    << "Text" << QList<QByteArray>{encoded(64, 64, "JPEG").chopped(40)} << "pictures"
                                    << "cannot be read whole";
    QTest::newRow("decompression bomb") << "Offshore"
                                        << "Text" << QList<QByteArray>{pngBomb()} << "pictures"
                                        << "this one says it is 30000 × 30000";
    QTest::newRow("JPEG claiming 60000 pixels a side")
        << "Offshore"
        << "Text" << QList<QByteArray>{jpegClaiming(60000, 60000)} << "pictures"
        << "this one says it is 60000 × 60000";
    QTest::newRow("picture too wide") << "Offshore"
                                      << "Text" << QList<QByteArray>{encoded(4097, 2, "PNG")} << "pictures"
                                      << "at most 4096 × 4096 pixels";
    QTest::newRow("file too large") << "Offshore"
                                    << "Text" << QList<QByteArray>{encoded(8, 8, "PNG") + QByteArray(4 << 20, 0)}
                                    << "pictures"
                                    << "at most 4 MB";
    QTest::newRow("too many pictures") << "Offshore"
                                       << "Text" << QList<QByteArray>(7, encoded(8, 8, "PNG")) << "pictures"
                                       << "At most 6 pictures a report; 7 were chosen.";
    QTest::newRow("one bad among good ones")
        << "Offshore"
        << "Text" << QList<QByteArray>{encoded(8, 8, "PNG"), "<svg/>", encoded(9, 9, "JPEG")} << "pictures"
        << "2.png: This file is not a PNG or JPEG picture.";
  }

  void reportValidation() {
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(QList<QByteArray>, pictures);
    QFETCH(QString, errorOf);
    QFETCH(QString, message);
    auto s = site();
    QVERIFY(s->server->started);
    QVERIFY(QFile::remove(s->reportsFile())); // a region without reports yet
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string csrf = reportsCsrf(*s->server, cookie);
    QVERIFY(!csrf.empty());
    std::vector<Picture> files;
    for (qsizetype i = 0; i < pictures.size(); ++i)
      files.push_back({std::to_string(i + 1) + ".png", pictures[i]});
    auto c = s->server->client();
    const auto res = c.Post("/admin/report/save", {{"Cookie", cookie}},
                            reportForm(csrf, title.toStdString(), content.toStdString(), files));
    QVERIFY(res);
    QCOMPARE(res->status, 400);
    QVERIFY(!QFile::exists(s->reportsFile()));
    QVERIFY(storedPictures(s->data).isEmpty());
    const QString page = QString::fromStdString(res->body);
    const qsizetype at = page.indexOf(QStringLiteral("name=\"%1\"").arg(errorOf));
    QVERIFY(at > 0);
    const QString beside = page.mid(at, page.indexOf(QStringLiteral("</label>"), at) - at);
    QVERIFY2(beside.contains(QStringLiteral("field-error")) && beside.contains(message.toHtmlEscaped()),
             qPrintable(beside));
    QCOMPARE(page.count(QStringLiteral("class=\"field-error\"")), 1);
    std::lock_guard lock(s->auditMutex);
    QCOMPARE(s->audit.size(), std::size_t(1)); // the sign-in only
  }

  // Publish, edit and delete a report with pictures: stored as given, served to the app as safe rich
  // text with full picture addresses, the pictures under names the service makes.
  void reportPublishing() {
    auto s = site();
    QVERIFY(s->server->started);
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    std::string csrf = reportsCsrf(*s->server, cookie);
    QVERIFY(!csrf.empty());
    auto c = s->server->client();
    const httplib::Headers h = {{"Cookie", cookie}};
    const QList<QDomElement> demo = servedReports(*s->server);
    QCOMPARE(demo.size(), 3);

    // Three are all the app shows: a fourth is refused.
    auto res = c.Post("/admin/report/save", h, reportForm(csrf, "Fourth", "Text"));
    QVERIFY(res);
    QCOMPARE(res->status, 400);
    QVERIFY(res->body.find("delete one before you add another") != std::string::npos);
    static const QRegularExpression fpRe(QStringLiteral("name=\"label\" value=\"(\\d+)\"><input type=\"hidden\" "
                                                        "name=\"fp\" value=\"([0-9a-f]+)\""));
    auto fingerprint = [&](int number) {
      const auto page = get(c, "/admin/reports?id=1&edit=" + std::to_string(number), cookie);
      return page ? fpRe.match(QString::fromStdString(page->body)).captured(2).toStdString() : std::string();
    };
    res = c.Post("/admin/report/delete", h,
                 Form().set("csrf", csrf).set("region", "1").set("label", "3").set("fp", fingerprint(3)).body(),
                 "application/x-www-form-urlencoded");
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    QCOMPARE(servedReports(*s->server).size(), 2);

    const QString text = QStringLiteral("<p><b>Tuna</b> on the <i>ridge</i>.</p>[image]<p>Bait: <script>alert(1)"
                                        "</script><img src=x onerror=alert(2)> <a href=\"javascript:alert(3)\">tap</a>"
                                        "</p>[image]<p>More at <a href=\"https://example.org/r\">the club</a> & "
                                        "soon.</p>");
    const QByteArray png = encoded(300, 120, "PNG"), jpg = encoded(200, 150, "JPEG");
    res = c.Post("/admin/report/save", h,
                 reportForm(csrf, "Ridge <b>report</b>", text.toStdString(),
                            {{"../../../etc/passwd.png", png}, {"photo.jpg", jpg, "image/jpeg"}}));
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    QCOMPARE(QString::fromStdString(res->get_header_value("Location")),
             QStringLiteral("/admin/reports?id=1&done=added"));

    // Stored as given, the pictures under names of the service's making.
    const QList<QDomElement> stored = reportItems(fileBytes(s->reportsFile()).toStdString());
    QCOMPARE(stored.size(), 3);
    QCOMPARE(childText(stored[2], QStringLiteral("title")), QStringLiteral("Ridge <b>report</b>"));
    QCOMPARE(childText(stored[2], QStringLiteral("content")), text);
    const QList<QDomElement> images =
        kids(stored[2].firstChildElement(QStringLiteral("images")), QStringLiteral("image"));
    QCOMPARE(images.size(), 2);
    static const QRegularExpression made(QStringLiteral("^images/R1/reports/upload-[0-9a-f]{32}\\.(png|jpg)$"));
    QVERIFY2(made.match(images[0].text()).hasMatch(), qPrintable(images[0].text()));
    QVERIFY(images[0].text().endsWith(u".png") && images[1].text().endsWith(u".jpg"));
    QCOMPARE(storedPictures(s->data).size(), 2);

    // The app gets the text reduced to what it renders safely, and the pictures' full addresses.
    const QList<QDomElement> served = servedReports(*s->server);
    QCOMPARE(served.size(), 3);
    QCOMPARE(childText(served[2], QStringLiteral("content")),
             QStringLiteral("<p><b>Tuna</b> on the <i>ridge</i>.</p>[image]<p>Bait: &lt;script&gt;alert(1)&lt;/"
                            "script&gt;&lt;img src=x onerror=alert(2)&gt; &lt;a href=\"javascript:alert(3)\"&gt;tap"
                            "</a></p>[image]<p>More at <a href=\"https://example.org/r\">the club</a> &amp; "
                            "soon.</p>"));
    QCOMPARE(childText(served[0], QStringLiteral("content")), childText(demo[0], QStringLiteral("content")));
    const QString publicUrl = QString::fromStdString(s->server->server->publicUrl());
    const QList<QDomElement> servedImages =
        kids(served[2].firstChildElement(QStringLiteral("images")), QStringLiteral("image"));
    QCOMPARE(servedImages.size(), 2);
    QCOMPARE(servedImages[0].text(), publicUrl + images[0].text());
    const auto picture = c.Get(s->server->path(images[1].text().toStdString()));
    QVERIFY(picture);
    QCOMPARE(picture->status, 200);
    QCOMPARE(picture->get_header_value("Content-Type"), std::string("image/jpeg"));
    QCOMPARE(QByteArray::fromStdString(picture->body), jpg);

    // Shown escaped in the pages.
    auto page = get(c, "/admin/reports?id=1", cookie);
    QVERIFY(page);
    QVERIFY(page->body.find("<script>alert") == std::string::npos);
    QVERIFY(page->body.find("<img src=x") == std::string::npos);
    QVERIFY(page->body.find("Ridge &lt;b&gt;report&lt;/b&gt;") != std::string::npos);
    QVERIFY(page->body.find("/chart/" + images[0].text().toStdString()) != std::string::npos);

    // An edit takes the first picture out and adds one; the picture taken out is gone.
    const std::string fp = fingerprint(3);
    QVERIFY(!fp.empty());
    res = c.Post("/admin/report/save", h,
                 reportForm(csrf, "Ridge", "A [image] B [image] C", {{"new.png", encoded(50, 50, "PNG")}},
                            {{"label", "3"}, {"fp", fp}, {"remove", "1"}}));
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    const QList<QDomElement> edited = reportItems(fileBytes(s->reportsFile()).toStdString());
    const QList<QDomElement> editedImages =
        kids(edited[2].firstChildElement(QStringLiteral("images")), QStringLiteral("image"));
    QCOMPARE(editedImages.size(), 2);
    QCOMPARE(editedImages[0].text(), images[1].text());
    QVERIFY(editedImages[1].text() != images[0].text());
    QCOMPARE(storedPictures(s->data).size(), 2);
    QVERIFY(!QFile::exists(s->data + QStringLiteral("/public/") + images[0].text()));

    // The form of before the edit changes nothing more.
    res = c.Post("/admin/report/save", h, reportForm(csrf, "Stale", "Stale", {}, {{"label", "3"}, {"fp", fp}}));
    QVERIFY(res);
    QCOMPARE(res->status, 409);
    res = c.Post("/admin/report/delete", h,
                 Form().set("csrf", csrf).set("region", "1").set("label", "3").set("fp", fp).body(),
                 "application/x-www-form-urlencoded");
    QVERIFY(res);
    QCOMPARE(res->status, 409);
    QCOMPARE(reportItems(fileBytes(s->reportsFile()).toStdString()).size(), 3);

    // Deleting the report deletes its pictures.
    res = c.Post("/admin/report/delete", h,
                 Form().set("csrf", csrf).set("region", "1").set("label", "3").set("fp", fingerprint(3)).body(),
                 "application/x-www-form-urlencoded");
    QVERIFY(res);
    QCOMPARE(res->status, 303);
    QCOMPARE(servedReports(*s->server).size(), 2);
    QVERIFY(storedPictures(s->data).isEmpty());

    std::lock_guard lock(s->auditMutex);
    QStringList actions;
    for (const std::string &line : s->audit)
      actions << QRegularExpression(QStringLiteral("action=(\\S+)")).match(QString::fromStdString(line)).captured(1);
    QCOMPARE(actions, QStringList({"signin", "report.delete", "report.add", "report.edit", "report.delete"}));
    QVERIFY(s->audit[2].find("title=\"Ridge <b>report</b>\" pictures=2") != std::string::npos);
  }

  // The upload's larger body is for the report form of a signed-in operator only; everything else
  // keeps the small limit, and is refused before its body is read.
  void uploadLimit_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("pictureKiB");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("disabled"); // the account disabled after sign-in
    QTest::newRow("report form, signed in") << "/admin/report/save" << true << 100 << 303 << false;
    QTest::newRow("report form, signed out") << "/admin/report/save" << false << 100 << 413 << false;
    QTest::newRow("another form, signed in") << "/admin/hotbite/save" << true << 100 << 413 << false;
    QTest::newRow("report form, past the upload cap") << "/admin/report/save" << true << 600 << 413 << false;
    QTest::newRow("report form, account disabled") << "/admin/report/save" << true << 100 << 413 << true;
  }

  void uploadLimit() {
    QFETCH(QString, path);
    QFETCH(bool, signedIn);
    QFETCH(int, pictureKiB);
    QFETCH(int, status);
    QFETCH(bool, disabled);
    auto s = site([](ServerOptions &o) { o.maxUploadBytes = 512 * 1024; });
    QVERIFY(s->server->started);
    QVERIFY(QFile::remove(s->reportsFile()));
    const std::string cookie = signIn(*s->server, "deckhand", "Op-Secret-2");
    const std::string csrf = reportsCsrf(*s->server, cookie);
    QVERIFY(!csrf.empty());
    if (disabled)
      QCOMPARE(disable(*s->server, "deckhand"), 303);
    // A PNG with a comment chunk to make up the size.
    const QByteArray png = encoded(8, 8, "PNG");
    const QByteArray padded =
        png.left(33) + chunk("tEXt", "Comment" + QByteArray(1, 0) + QByteArray(pictureKiB * 1024, 'x')) + png.mid(33);
    auto c = s->server->client();
    httplib::Headers h;
    if (signedIn)
      h.emplace("Cookie", cookie);
    const auto res = c.Post(path.toStdString(), h, reportForm(csrf, "Big", "Text", {{"big.png", padded}}));
    QVERIFY(res);
    QCOMPARE(res->status, status);
    QCOMPARE(QFile::exists(s->reportsFile()), status == 303);
    QCOMPARE(storedPictures(s->data).size(), status == 303 ? 1 : 0);
  }

  void reportFormToken_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("own session's token") << "own" << true;
    QTest::newRow("no token") << "" << false;
    QTest::newRow("another session's token") << "other" << false;
  }

  void reportFormToken() {
    QFETCH(QString, token);
    QFETCH(bool, accepted);
    auto s = site();
    QVERIFY(s->server->started);
    QVERIFY(QFile::remove(s->reportsFile()));
    const std::string mine = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string theirs = signIn(*s->server, "deckhand", "Op-Secret-2");
    const std::string own = reportsCsrf(*s->server, mine), other = reportsCsrf(*s->server, theirs);
    QVERIFY(!own.empty() && !other.empty() && own != other);
    auto c = s->server->client();
    const auto res = c.Post("/admin/report/save", {{"Cookie", mine}},
                            reportForm(token == u"own"     ? own
                                       : token == u"other" ? other
                                                           : std::string(),
                                       "Offshore", "Text [image]", {{"a.png", encoded(20, 20, "PNG")}}));
    QVERIFY(res);
    QCOMPARE(res->status, accepted ? 303 : 403);
    QCOMPARE(QFile::exists(s->reportsFile()), accepted);
    QCOMPARE(storedPictures(s->data).size(), accepted ? 1 : 0);
  }

  // Operators publishing reports into one region at once, beside others publishing hot bites:
  // every report and every bite kept, the documents never torn.
  void concurrentReportEdits() {
    auto s = site();
    QVERIFY(s->server->started);
    QVERIFY(QFile::remove(s->reportsFile()));
    const std::string cookie = signIn(*s->server, "skipper", "Op-Secret-1");
    const std::string csrf = reportsCsrf(*s->server, cookie);
    QVERIFY(!csrf.empty());
    const int bitesBefore = servedCount(*s->server);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0}, failed{0};
    QString firstTear; // written by the reader only, read after it has joined
    std::thread reader([&] {
      auto c = s->server->client();
      while (!done) {
        const auto res = c.Get(s->server->path("service/get_reports.php?regionid=1"));
        QString error;
        // Before the first report is in, the region has no reports document yet.
        if (res && res->status == 404)
          continue;
        if (!res)
          error = QStringLiteral("no reply: %1").arg(httplib::to_string(res.error()).c_str());
        else if (res->status != 200)
          error = QStringLiteral("status %1").arg(res->status);
        else
          parseXml(res->body, &error);
        if (!error.isEmpty() && torn++ == 0)
          firstTear = error;
        ++reads;
      }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w)
      writers.emplace_back([&, w] {
        auto c = s->server->client();
        const auto res = c.Post(
            "/admin/report/save", {{"Cookie", cookie}},
            reportForm(csrf, "Report " + std::to_string(w), "Text [image]", {{"p.png", encoded(30 + w, 20, "PNG")}}));
        if (!res || res->status != 303)
          ++failed;
        for (int i = 0; i < 3; ++i) {
          const auto bite = post(c, "/admin/hotbite/save",
                                 validBite(csrf).set("species", "Fish " + std::to_string(w * 10 + i)).body(), cookie);
          if (!bite || bite->status != 303)
            ++failed;
        }
      });
    for (auto &t : writers)
      t.join();
    done = true;
    reader.join();
    QCOMPARE(failed.load(), 0);
    QVERIFY2(torn.load() == 0,
             qPrintable(QStringLiteral("%1 bad reads, the first: %2").arg(torn.load()).arg(firstTear)));
    QStringList titles;
    for (const QDomElement &e : servedReports(*s->server))
      titles << childText(e, QStringLiteral("title"));
    titles.sort();
    QCOMPARE(titles, QStringList({"Report 0", "Report 1", "Report 2"}));
    QCOMPARE(storedPictures(s->data).size(), 3);
    QCOMPARE(servedCount(*s->server), bitesBefore + 9);
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestAdmin)
#include "tst_admin.moc"
