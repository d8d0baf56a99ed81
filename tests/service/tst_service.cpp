#include "FailOnWarning.h"
#include "Running.h"
#include "Support.h"
#include "fishchart/demo/Generator.h"
#include "fishchart/service/Server.h"
#include "fishchart/service/Users.h"

#include <httplib.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using fishchart::service::Server;
using fishchart::service::ServerOptions;

namespace {

httplib::Params form(std::initializer_list<std::pair<const char *, const char *>> fields) {
  httplib::Params p;
  for (auto &[k, v] : fields)
    p.emplace(k, v);
  return p;
}

std::string encode(const std::string &s) { return QUrl::toPercentEncoding(QString::fromStdString(s)).toStdString(); }

} // namespace

class TestService : public QObject {
  Q_OBJECT

private:
  QTemporaryDir demo; // small demo data, shared read-only by the tests
  QString demoDir;
  QMap<QString, QByteArray> demoHashes;

  // A data directory of its own, for tests that change users or files.
  QString ownData(QTemporaryDir &dir) { return copyOfDemoData(demoDir, dir.path()); }

private slots:
  void initTestCase() {
    QVERIFY(demo.isValid());
    demoDir = demo.path();
    QString error;
    QVERIFY2(makeSmallDemo(demoDir, 2, &error), qPrintable(error)); // two frames a day
    demoHashes = fileHashes(demoDir);
  }

  void endpoints_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("elements");
    const QStringList none;
    QTest::newRow("probe") << "GET"
                           << ""
                           << ""
                           << "" << none;
    QTest::newRow("config, two random parts") << "GET"
                                              << "service/config.php?rnd=%200.25?rnd=0.5"
                                              << ""
                                              << "config" << QStringList{"service"};
    QTest::newRow("region list") << "GET"
                                 << "service/region_service.php?rnd=%200.1?rnd=0.2"
                                 << ""
                                 << "regions" << QStringList{"region"};
    QTest::newRow("registration flag") << "GET"
                                       << "service/regyn.php"
                                       << ""
                                       << "register" << QStringList{"show_register"};
    QTest::newRow("map data") << "POST"
                              << "service/mapdata_service.php?rnd=0.3"
                              << "regionid=1"
                              << "mapdata"
                              << QStringList{"map",       "hotbytes",   "buoys",    "bathymetry", "sstlayers",
                                             "chllayers", "cfsstimage", "bitezone", "sunmoon"};
    QTest::newRow("map data, leading zeros") << "POST"
                                             << "service/mapdata_service.php"
                                             << "regionid=003"
                                             << "mapdata" << QStringList{"map"};
    QTest::newRow("tides") << "POST"
                           << "service/tidedata_service.php?rnd=0.4"
                           << "regionid=2"
                           << "tides" << QStringList{"date1", "date2", "date3"};
    QTest::newRow("reports") << "POST"
                             << "service/get_reports.php?rnd=0.6"
                             << "regionid=3"
                             << "reports" << QStringList{"item"};
    QTest::newRow("animation") << "POST"
                               << "service/animationdata_service.php?rnd=0.7"
                               << "type=sstlayer&regionlayerid=102&noofdays=3"
                               << "animation" << QStringList{"status", "layers"};
    QTest::newRow("help by GET") << "GET"
                                 << "swfData/xml/help.xml?rnd=0.8"
                                 << ""
                                 << "help" << QStringList{"item"};
    QTest::newRow("help by POST") << "POST"
                                  << "swfData/xml/help.xml?rnd=0.8"
                                  << ""
                                  << "help" << QStringList{"item"};
    QTest::newRow("style sheet") << "GET"
                                 << "swfData/styles.css"
                                 << ""
                                 << "" << none;
  }

  void endpoints() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, root);
    QFETCH(QStringList, elements);
    Running s(demoDir);
    QVERIFY(s.started);
    auto c = s.client();
    const auto res = method == u"GET"
                         ? c.Get(s.path(path.toStdString()))
                         : c.Post(s.path(path.toStdString()), body.toStdString(), "application/x-www-form-urlencoded");
    QVERIFY(res);
    QCOMPARE(res->status, 200);
    QVERIFY(!res->body.empty());
    if (root.isEmpty())
      return;
    QString error;
    const QDomDocument doc = parseXml(res->body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(doc.documentElement().tagName(), root);
    for (const QString &e : elements)
      QVERIFY2(!doc.documentElement().firstChildElement(e).isNull(), qPrintable(e));
  }

  void animationDays_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("days");
    QTest::newRow("SST, 1 day") << "sstlayer" << 102 << 1;
    QTest::newRow("CHL, 5 days") << "chllayer" << 203 << 5;
    QTest::newRow("bite zones, 7 days") << "bitezone" << 305 << 7;
  }

  void animationDays() {
    QFETCH(QString, type);
    QFETCH(int, layer);
    QFETCH(int, days);
    Running s(demoDir);
    auto c = s.client();
    const auto res =
        c.Post(s.path("service/animationdata_service.php"), httplib::Params{{"type", type.toStdString()},
                                                                            {"regionlayerid", std::to_string(layer)},
                                                                            {"noofdays", std::to_string(days)}});
    QVERIFY(res);
    QCOMPARE(res->status, 200);
    const QDomElement rootEl = parseXml(res->body).documentElement();
    QCOMPARE(childText(rootEl, "status"), QStringLiteral("true"));
    const auto frames = kids(rootEl.firstChildElement("layers"), "layer");
    QCOMPARE(frames.size(), days * 2); // two frames a day in the small data set
    // Newest last, and every frame can be fetched; each says its day and hour.
    QVERIFY(frames.last().text().contains(QStringLiteral("20250615")));
    QCOMPARE(frames.last().attribute(QStringLiteral("date")), QStringLiteral("2025-06-15"));
    QCOMPARE(frames.first().attribute(QStringLiteral("date")),
             QDate(2025, 6, 15).addDays(1 - days).toString(Qt::ISODate));
    QStringList stamps;
    for (const auto &f : frames) {
      const QString stamp = f.attribute(QStringLiteral("date")) + u' ' + f.attribute(QStringLiteral("time"));
      QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")).match(stamp).hasMatch(),
               qPrintable(stamp));
      QVERIFY2(f.text().contains(f.attribute(QStringLiteral("date")).remove(u'-') + u'_' +
                                 f.attribute(QStringLiteral("time")).left(2)),
               qPrintable(f.text()));
      stamps << stamp;
    }
    QStringList sorted = stamps;
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(stamps, sorted);
    for (const auto &f : frames) {
      const QString url = f.text();
      QVERIFY2(url.startsWith(QString::fromStdString(s.server->siteUrl())), qPrintable(url));
      const auto img = c.Get(s.path(url.mid(int(s.server->siteUrl().size())).toStdString()));
      QVERIFY(img && img->status == 200);
      QCOMPARE(img->get_header_value("Content-Type"), std::string("image/png"));
    }
  }

  // Every address a document names is a full address under the public URL, and resolves.
  void fullAddresses() {
    Running s(demoDir);
    Running cdn(demoDir, [](ServerOptions &o) { o.publicUrl = "https://cdn.example.test/charts/"; });
    auto c = s.client(), cc = cdn.client();
    const QString site = QString::fromStdString(s.server->siteUrl());
    int checked = 0;
    for (const char *script : {"service/mapdata_service.php", "service/get_reports.php"})
      for (const char *region : {"1", "2", "3"}) {
        const auto res = c.Post(s.path(script), form({{"regionid", region}}));
        const auto cres = cc.Post(cdn.path(script), form({{"regionid", region}}));
        QVERIFY(res && res->status == 200 && cres && cres->status == 200);
        const QDomDocument doc = parseXml(res->body), cdoc = parseXml(cres->body);
        QStringList addresses, cdnAddresses;
        for (const char *tag : {"layer", "image", "link"}) {
          const auto list = doc.elementsByTagName(QLatin1StringView(tag));
          const auto clist = cdoc.elementsByTagName(QLatin1StringView(tag));
          for (int i = 0; i < list.size(); ++i)
            if (!list.at(i).toElement().text().isEmpty()) {
              addresses << list.at(i).toElement().text();
              cdnAddresses << clist.at(i).toElement().text();
            }
        }
        const auto dates = doc.elementsByTagName("date");
        const auto cdates = cdoc.elementsByTagName("date");
        for (int i = 0; i < dates.size(); ++i) {
          if (!dates.at(i).toElement().hasAttribute("path"))
            continue; // the date of the sun and moon section
          addresses << dates.at(i).toElement().attribute("path");
          cdnAddresses << cdates.at(i).toElement().attribute("path");
        }
        QVERIFY(!addresses.isEmpty());
        for (qsizetype i = 0; i < addresses.size(); ++i) {
          QVERIFY2(addresses[i].startsWith(site), qPrintable(QString::fromLatin1(script) + u' ' + addresses[i]));
          QCOMPARE(cdnAddresses[i], QStringLiteral("https://cdn.example.test/charts/") + addresses[i].mid(site.size()));
          const auto got = c.Get(s.path(addresses[i].mid(site.size()).toStdString()));
          QVERIFY2(got && got->status == 200, qPrintable(addresses[i]));
          ++checked;
        }
      }
    QVERIFY(checked > 100);
  }

  void badInput_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("no regionid") << "POST"
                                 << "service/mapdata_service.php"
                                 << "" << 400;
    QTest::newRow("empty regionid") << "POST"
                                    << "service/tidedata_service.php"
                                    << "regionid=" << 400;
    QTest::newRow("letters") << "POST"
                             << "service/mapdata_service.php"
                             << "regionid=abc" << 400;
    QTest::newRow("negative") << "POST"
                              << "service/get_reports.php"
                              << "regionid=-1" << 400;
    QTest::newRow("fraction") << "POST"
                              << "service/mapdata_service.php"
                              << "regionid=1.5" << 400;
    QTest::newRow("too long") << "POST"
                              << "service/mapdata_service.php"
                              << "regionid=12345678901" << 400;
    QTest::newRow("path in regionid") << "POST"
                                      << "service/mapdata_service.php"
                                      << "regionid=..%2F..%2Fusers.txt" << 400;
    QTest::newRow("twice") << "POST"
                           << "service/mapdata_service.php"
                           << "regionid=1&regionid=2" << 400;
    QTest::newRow("unknown region") << "POST"
                                    << "service/mapdata_service.php"
                                    << "regionid=99" << 404;
    QTest::newRow("region 0") << "POST"
                              << "service/tidedata_service.php"
                              << "regionid=0" << 404;
    QTest::newRow("0 days") << "POST"
                            << "service/animationdata_service.php"
                            << "type=sstlayer&regionlayerid=102&noofdays=0" << 400;
    QTest::newRow("8 days") << "POST"
                            << "service/animationdata_service.php"
                            << "type=sstlayer&regionlayerid=102&noofdays=8" << 400;
    QTest::newRow("days not a number") << "POST"
                                       << "service/animationdata_service.php"
                                       << "type=sstlayer&regionlayerid=102&noofdays=three" << 400;
    QTest::newRow("no type") << "POST"
                             << "service/animationdata_service.php"
                             << "regionlayerid=102&noofdays=1" << 400;
    QTest::newRow("type as path") << "POST"
                                  << "service/animationdata_service.php"
                                  << "type=..%2Fusers&regionlayerid=102&noofdays=1" << 400;
    QTest::newRow("layer as path") << "POST"
                                   << "service/animationdata_service.php"
                                   << "type=sstlayer&regionlayerid=..%2F..%2Fusers&noofdays=1" << 400;
    QTest::newRow("layer of another type") << "POST"
                                           << "service/animationdata_service.php"
                                           << "type=chllayer&regionlayerid=102&noofdays=1" << 404;
    QTest::newRow("unknown layer") << "POST"
                                   << "service/animationdata_service.php"
                                   << "type=sstlayer&regionlayerid=999&noofdays=1" << 404;
    QTest::newRow("dot dot") << "GET"
                             << "../users.txt"
                             << "" << 404;
    QTest::newRow("dot dot inside") << "GET"
                                    << "images/../../users.txt"
                                    << "" << 404;
    QTest::newRow("encoded dot dot") << "GET"
                                     << "%2e%2e/users.txt"
                                     << "" << 404;
    QTest::newRow("encoded slashes") << "GET"
                                     << "images%2f..%2f..%2fusers.txt"
                                     << "" << 404;
    QTest::newRow("backslashes") << "GET"
                                 << "images\\..\\..\\users.txt"
                                 << "" << 404;
    QTest::newRow("absolute") << "GET"
                              << "/etc/passwd"
                              << "" << 404;
    QTest::newRow("encoded absolute") << "GET"
                                      << "%2fetc%2fpasswd"
                                      << "" << 404;
    QTest::newRow("NUL") << "GET"
                         << "swfData/styles.css%00.png"
                         << "" << 404;
    QTest::newRow("a private document") << "GET"
                                        << "regions.xml"
                                        << "" << 404;
    QTest::newRow("hidden") << "GET"
                            << ".users.txt"
                            << "" << 404;
    QTest::newRow("unknown script") << "POST"
                                    << "service/delete_all.php"
                                    << "regionid=1" << 404;
    QTest::newRow("outside the chart") << "GET"
                                       << "../../etc/passwd"
                                       << "" << 404;
  }

  void badInput() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    Running s(demoDir);
    auto c = s.client();
    const std::string p = path.startsWith(u"../../") ? "/" + path.mid(6).toStdString() : s.path(path.toStdString());
    const auto res = method == u"GET" ? c.Get(p) : c.Post(p, body.toStdString(), "application/x-www-form-urlencoded");
    QVERIFY(res);
    QCOMPARE(res->status, status);
    QString error;
    const QDomDocument doc = parseXml(res->body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(childText(doc.documentElement(), "status"), QStringLiteral("false"));
    QVERIFY(!childText(doc.documentElement(), "message").isEmpty());
    QVERIFY(res->body.find("argon2") == std::string::npos);
    QVERIFY(res->body.find("root:") == std::string::npos);
    QCOMPARE(fileHashes(demoDir), demoHashes); // nothing changed
  }

  // A link inside the public folder may not lead out of it.
  void symlinkOutOfPublic() {
    QTemporaryDir dir;
    const QString d = ownData(dir);
    QVERIFY(QFile::link(d + QStringLiteral("/regions.xml"), d + QStringLiteral("/public/list.xml")));
    QVERIFY(QFile::link(QStringLiteral("/etc"), d + QStringLiteral("/public/etc")));
    QFile inside(d + QStringLiteral("/public/inside.txt"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("inside\n");
    inside.close();
    Running s(d);
    auto c = s.client();
    QCOMPARE(c.Get(s.path("list.xml"))->status, 404);
    QCOMPARE(c.Get(s.path("etc/hostname"))->status, 404);
    const auto ok = c.Get(s.path("inside.txt"));
    QCOMPARE(ok->status, 200);
    QCOMPARE(ok->body, std::string("inside\n"));
  }

  void oversizedBody() {
    Running s(demoDir, [](ServerOptions &o) { o.maxBodyBytes = 4096; });
    auto c = s.client();
    const std::string big = "regionid=1&pad=" + std::string(100000, 'x');
    const auto res = c.Post(s.path("service/mapdata_service.php"), big, "application/x-www-form-urlencoded");
    QVERIFY(res);
    QCOMPARE(res->status, 413);
    QString error;
    parseXml(res->body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The server goes on serving.
    const auto next = s.client().Post(s.path("service/mapdata_service.php"), form({{"regionid", "1"}}));
    QVERIFY(next && next->status == 200);
  }

  // A client that sends half a request is dropped after the read timeout; others are served meanwhile.
  void slowClient() {
    Running s(demoDir);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(s.server->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    const char partial[] =
        "POST /chart/service/mapdata_service.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nregi";
    QVERIFY(::send(fd, partial, sizeof partial - 1, 0) > 0);
    const auto other = s.client().Post(s.path("service/mapdata_service.php"), form({{"regionid", "2"}}));
    QVERIFY(other && other->status == 200);
    timeval guard{20, 0}; // only so that a server that never drops the client fails instead of hanging
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    char buf[4096];
    ssize_t n;
    std::string reply;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
      reply.append(buf, std::size_t(n));
    const bool closed = n == 0;
    ::close(fd);
    QVERIFY2(closed, "the server kept the slow connection open");
    QVERIFY(reply.find("200 OK") == std::string::npos); // it never served the half request
  }

  void login_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<bool>("success");
    QTest::newRow("right") << "skipper"
                           << "s3a & sky?=%+" << true;
    QTest::newRow("wrong password") << "skipper"
                                    << "s3a & sky" << false;
    QTest::newRow("other user's password") << "skipper"
                                           << "mate pass" << false;
    QTest::newRow("name differs in case") << "Skipper"
                                          << "s3a & sky?=%+" << false;
    QTest::newRow("unknown user") << "nobody"
                                  << "s3a & sky?=%+" << false;
    QTest::newRow("placeholders") << "Username"
                                  << "Password" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("second user") << "first mate"
                                 << "mate pass" << true;
  }

  void login() {
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(bool, success);
    QTemporaryDir dir;
    const QString d = ownData(dir);
    std::string error;
    QVERIFY(fishchart::service::addUser(d.toStdString(), "skipper", "s3a & sky?=%+", &error));
    QVERIFY(fishchart::service::addUser(d.toStdString(), "first mate", "mate pass", &error));
    Running s(d);
    const auto res = s.client().Get(
        s.path("service/login.php?user=" + encode(user.toStdString()) + "&pass=" + encode(pass.toStdString())));
    QVERIFY(res && res->status == 200);
    const QDomElement root = parseXml(res->body).documentElement();
    QCOMPARE(childText(root, "status") == u"success", success);
    QVERIFY(!childText(root, "message").isEmpty());
  }

  void addUserReplacesPassword() {
    QTemporaryDir dir;
    const QString d = ownData(dir);
    std::string error;
    QVERIFY(fishchart::service::addUser(d.toStdString(), "skipper", "old one", &error));
    QVERIFY(fishchart::service::addUser(d.toStdString(), "skipper", "new one", &error));
    QVERIFY(!fishchart::service::verifyUser(d.toStdString(), "skipper", "old one"));
    QVERIFY(fishchart::service::verifyUser(d.toStdString(), "skipper", "new one"));
    QVERIFY(!fishchart::service::addUser(d.toStdString(), "bad:name", "x", &error));
    QVERIFY(!fishchart::service::addUser(d.toStdString(), "line\nbreak", "x", &error));
    QVERIFY(!fishchart::service::addUser(d.toStdString(), "skipper", "", &error));
    QFile f(d + QStringLiteral("/users.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QCOMPARE(text.count('\n'), 1);
    QVERIFY(!text.contains("new one"));
  }

  // Five failures a minute per address; the sixth attempt is refused unchecked, even with the right password.
  void rateLimit() {
    QTemporaryDir dir;
    const QString d = ownData(dir);
    std::string error;
    QVERIFY(fishchart::service::addUser(d.toStdString(), "skipper", "right", &error));
    Running s(d);
    auto c = s.client();
    auto attempt = [&](const char *pass) {
      const auto res = c.Get(s.path(std::string("service/login.php?user=skipper&pass=") + pass));
      return res ? parseXml(res->body).documentElement() : QDomElement();
    };
    QCOMPARE(childText(attempt("right"), "status"), QStringLiteral("success")); // successes do not count
    for (int i = 0; i < 5; ++i) {
      const QDomElement r = attempt("wrong");
      QCOMPARE(childText(r, "status"), QStringLiteral("failure"));
      QVERIFY(!childText(r, "message").contains(QStringLiteral("wait")));
    }
    const QDomElement refused = attempt("right");
    QCOMPARE(childText(refused, "status"), QStringLiteral("failure"));
    QVERIFY(childText(refused, "message").contains(QStringLiteral("wait")));
    // Another server, another count: the limit belongs to the running service.
    Running fresh(d);
    const auto again = fresh.client().Get(fresh.path("service/login.php?user=skipper&pass=right"));
    QCOMPARE(childText(parseXml(again->body).documentElement(), "status"), QStringLiteral("success"));
  }

  // Guesses sent all at once are limited as well.
  void rateLimitParallel() {
    QTemporaryDir dir;
    const QString d = ownData(dir);
    std::string error;
    QVERIFY(fishchart::service::addUser(d.toStdString(), "skipper", "right", &error));
    Running s(d);
    std::vector<std::thread> threads;
    std::mutex m;
    int checked = 0, refused = 0;
    for (int i = 0; i < 12; ++i)
      threads.emplace_back([&] {
        auto c = s.client();
        const auto res = c.Get(s.path("service/login.php?user=skipper&pass=wrong"));
        const QString msg = res ? childText(parseXml(res->body).documentElement(), "message") : QString();
        std::lock_guard lock(m);
        (msg.contains(QStringLiteral("wait")) ? refused : checked) += 1;
      });
    for (auto &t : threads)
      t.join();
    QCOMPARE(checked, 5);
    QCOMPARE(refused, 7);
  }

  void accessLogHoldsNoQuery() {
    QTemporaryDir dir;
    const QString d = ownData(dir);
    std::string error;
    QVERIFY(fishchart::service::addUser(d.toStdString(), "skipper", "Tr0ut-Secret", &error));
    Running s(d);
    auto c = s.client();
    QVERIFY(c.Get(s.path("service/login.php?user=skipper&pass=Tr0ut-Secret")));
    QVERIFY(c.Get(s.path("service/login.php?user=skipper&pass=Wrong-Secret")));
    QVERIFY(c.Get(s.path("service/login.php%3Fuser=skipper&pass=Encoded-Secret")));
    QVERIFY(c.Post(s.path("service/mapdata_service.php?rnd=0.123"), form({{"regionid", "1"}})));
    const auto lines = s.lines(4);
    QCOMPARE(lines.size(), std::size_t(4));
    for (const auto &l : lines) {
      QVERIFY2(l.find("Secret") == std::string::npos, l.c_str());
      QVERIFY2(l.find('?') == std::string::npos, l.c_str());
      QVERIFY2(l.find("rnd") == std::string::npos, l.c_str());
    }
    QVERIFY(lines[0].find("/chart/service/login.php") != std::string::npos);
    QVERIFY(lines[3].find("POST /chart/service/mapdata_service.php\" 200") != std::string::npos);
  }

  // The program itself: first line the site URL, users added from standard input, no password in its output.
  void program() {
    QTemporaryDir dir;
    const QString d = ownData(dir);
    QProcess add;
    add.start(QStringLiteral(FISHCHART_SERVICE_BINARY), {"--data", d, "adduser", "deckhand"});
    QVERIFY(add.waitForStarted());
    add.write("Bl0wfish-Pass\n");
    add.closeWriteChannel();
    QVERIFY(add.waitForFinished(30000));
    QCOMPARE(add.exitCode(), 0);

    QProcess svc;
    svc.start(QStringLiteral(FISHCHART_SERVICE_BINARY), {"--data", d, "--listen", "127.0.0.1:0"});
    QVERIFY(svc.waitForStarted());
    QVERIFY(svc.waitForReadyRead(10000));
    const QString first = QString::fromUtf8(svc.readLine()).trimmed();
    const auto m = QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:(\\d+)/chart/$")).match(first);
    QVERIFY2(m.hasMatch(), qPrintable(first));
    httplib::Client c("127.0.0.1", m.captured(1).toInt());
    const auto res = c.Get("/chart/service/login.php?user=deckhand&pass=Bl0wfish-Pass");
    QVERIFY(res && res->status == 200);
    QCOMPARE(childText(parseXml(res->body).documentElement(), "status"), QStringLiteral("success"));
    QVERIFY(c.Get("/chart/service/login.php?user=deckhand&pass=Wrong-Pass"));
    svc.terminate();
    QVERIFY(svc.waitForFinished(10000));
    QCOMPARE(svc.exitCode(), 0);
    const QByteArray output = svc.readAllStandardOutput() + svc.readAllStandardError() + add.readAllStandardError();
    QVERIFY(output.contains("/chart/service/login.php"));
    QVERIFY(!output.contains("Pass"));

    QProcess bad;
    bad.start(QStringLiteral(FISHCHART_SERVICE_BINARY), {"--data", d, "--listen", "nonsense"});
    QVERIFY(bad.waitForFinished(10000));
    QCOMPARE(bad.exitCode(), 2);
  }

  void startFailures() {
    std::string error;
    Server missing(ServerOptions{"/nonexistent/data", "127.0.0.1", 0, "", 1, 1, 1024, 5, {}});
    QVERIFY(!missing.start(&error));
    QVERIFY(!error.empty());
    Running first(demoDir);
    ServerOptions same;
    same.dataDir = demoDir.toStdString();
    same.port = first.server->port();
    Server second(same);
    QVERIFY(!second.start(&error)); // the port is taken
    ServerOptions badUrl;
    badUrl.dataDir = demoDir.toStdString();
    badUrl.publicUrl = "ftp://example.test/";
    Server third(badUrl);
    QVERIFY(!third.start(&error));
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestService)
#include "tst_service.moc"
