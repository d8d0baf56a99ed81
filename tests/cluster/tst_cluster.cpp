// The service past one machine, all on 127.0.0.1: PostgreSQL, three fishchart-service replicas
// over one data directory, nginx in front of them with the repository's deploy/nginx.conf, and
// the pictures in the S3 stand-in. A bounded load run (wrk) while one replica is killed and
// started again; a login flood spread over the replicas. The figures go to the test's output and
// to cluster-figures.txt beside the binary; no assertion depends on the machine's speed.
#include "FailOnWarning.h"
#include "PgServer.h"
#include "Running.h"
#include "S3Mirror.h"
#include "S3StandIn.h"
#include "Support.h"
#include "fishchart/service/UserStore.h"

#include <httplib.h>

#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <thread>

namespace {

int freePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0))
    return 0;
  return probe.serverPort();
}

// One fishchart-service process.
class Replica {
public:
  Replica(QStringList args, QString log) : args_(std::move(args)), log_(std::move(log)) {}
  ~Replica() { kill(); }
  bool start() {
    proc_ = std::make_unique<QProcess>();
    proc_->setStandardErrorFile(log_, QIODevice::Append); // the access log: a line a request
    proc_->start(QStringLiteral(FISHCHART_SERVICE_BINARY), args_);
    // Its first line, the site's address, says it listens.
    for (int i = 0; i < 100 && !proc_->canReadLine() && proc_->state() != QProcess::NotRunning; ++i)
      proc_->waitForReadyRead(100);
    return proc_->readLine().startsWith("http://");
  }
  void kill() {
    if (proc_ && proc_->state() != QProcess::NotRunning) {
      proc_->kill(); // SIGKILL: no goodbye to anyone
      proc_->waitForFinished(5000);
    }
  }

private:
  QStringList args_;
  QString log_;
  std::unique_ptr<QProcess> proc_;
};

// nginx with the repository's site file: its upstream servers and its port replaced by the test's.
class Proxy {
public:
  // `serverParameters` replaces those of the file's server lines when given.
  Proxy(const QString &dir, int port, const QList<int> &replicas, const QString &serverParameters = {}) :
      dir_(dir), port_(port) {
    QFile site(QStringLiteral(DEPLOY_DIR "/nginx.conf"));
    if (!site.open(QIODevice::ReadOnly))
      return;
    QString text = QString::fromUtf8(site.readAll());
    static const QRegularExpression serverLine(QStringLiteral("\\n(\\s*)server 127\\.0\\.0\\.1:\\d+( [^;]*)?;"));
    const auto first = serverLine.match(text);
    QString servers;
    for (int p : replicas)
      servers += QStringLiteral("\n%1server 127.0.0.1:%2%3;")
                     .arg(first.captured(1))
                     .arg(p)
                     .arg(serverParameters.isEmpty() ? first.captured(2) : serverParameters);
    text.replace(serverLine, QString());
    text.insert(int(text.indexOf(QStringLiteral("upstream fishchart_service {")) + 28), servers);
    text.replace(QRegularExpression(QStringLiteral("listen 80;")), QStringLiteral("listen 127.0.0.1:%1;").arg(port));
    text.replace(QStringLiteral("/var/log/nginx/"), dir + u'/');
    const QString siteFile = dir + QStringLiteral("/site.conf"), main = dir + QStringLiteral("/nginx.conf");
    QFile out(siteFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
      return;
    out.close();
    // What the system's nginx.conf around the site file gives, in the test's own folder.
    QFile m(main);
    if (!m.open(QIODevice::WriteOnly))
      return;
    m.write(QStringLiteral("daemon off;\nworker_processes 2;\npid %1/nginx.pid;\nerror_log %1/error.log warn;\n"
                           "events { worker_connections 1024; }\nhttp {\n  access_log off;\n"
                           "  client_body_temp_path %1/body;\n  proxy_temp_path %1/proxy;\n"
                           "  fastcgi_temp_path %1/fastcgi;\n  uwsgi_temp_path %1/uwsgi;\n  scgi_temp_path %1/scgi;\n"
                           "  include %2;\n}\n")
                .arg(dir, siteFile)
                .toUtf8());
    m.close();
    site_ = text;
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    proc_.setStandardOutputFile(dir + QStringLiteral("/stdout"));
    proc_.start(QStringLiteral("/usr/sbin/nginx"), {QStringLiteral("-e"), dir + QStringLiteral("/error.log"),
                                                    QStringLiteral("-p"), dir, QStringLiteral("-c"), main});
    // Bounded: until it answers.
    for (int i = 0; i < 100 && proc_.state() != QProcess::NotRunning; ++i) {
      httplib::Client c("127.0.0.1", port);
      c.set_connection_timeout(0, 100000);
      if (const auto res = c.Get("/chart/"); res && res->status == 200) {
        ok_ = true;
        return;
      }
      proc_.waitForFinished(100);
    }
  }
  ~Proxy() {
    proc_.terminate();
    if (!proc_.waitForFinished(5000)) {
      proc_.kill();
      proc_.waitForFinished(5000);
    }
  }
  bool ok() const { return ok_; }
  int port() const { return port_; }
  QString site() const { return site_; }
  // The site's own logs.
  QByteArray errorLog() const { return read(QStringLiteral("/fishchart-error.log")); }
  QByteArray accessLog() const { return read(QStringLiteral("/fishchart-access.log")); }

private:
  QByteArray read(const QString &name) const {
    QFile f(dir_ + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString dir_;
  int port_;
  bool ok_ = false;
  QString site_;
  QProcess proc_;
};

struct Load {
  double requestsPerSecond = 0;
  double p99Ms = -1;
  long requests = 0;
  long failed = 0; // socket errors and replies other than 2xx or 3xx
  QString output;
};

double toMs(double v, const QString &unit) { return unit == u"us" ? v / 1000 : unit == u"s" ? v * 1000 : v; }

Load parseWrk(const QString &out) {
  Load l;
  l.output = out;
  l.requestsPerSecond =
      QRegularExpression(QStringLiteral("Requests/sec:\\s+([\\d.]+)")).match(out).captured(1).toDouble();
  const auto p99 = QRegularExpression(QStringLiteral("\\s99%\\s+([\\d.]+)(us|ms|s)")).match(out);
  if (p99.hasMatch())
    l.p99Ms = toMs(p99.captured(1).toDouble(), p99.captured(2));
  l.requests = QRegularExpression(QStringLiteral("(\\d+) requests in")).match(out).captured(1).toLong();
  const auto sock =
      QRegularExpression(QStringLiteral("Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)"))
          .match(out);
  for (int i = 1; sock.hasMatch() && i <= 4; ++i)
    l.failed += sock.captured(i).toLong();
  l.failed += QRegularExpression(QStringLiteral("Non-2xx or 3xx responses: (\\d+)")).match(out).captured(1).toLong();
  return l;
}

constexpr int Connections = 32;

// wrk for `seconds` against the address; `during` runs on this thread's event loop meanwhile.
Load loadRun(const QString &url, int seconds, const std::function<void(QEventLoop &)> &during = {}) {
  QProcess wrk;
  wrk.setProcessChannelMode(QProcess::MergedChannels);
  wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t2"), QStringLiteral("-c%1").arg(Connections),
                                    QStringLiteral("-d%1s").arg(seconds), QStringLiteral("--latency"), url});
  QEventLoop loop;
  QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot((seconds + 20) * 1000, &loop, &QEventLoop::quit); // a bound, should wrk hang
  if (during)
    during(loop);
  if (wrk.state() != QProcess::NotRunning)
    loop.exec();
  if (wrk.state() != QProcess::NotRunning) {
    wrk.kill();
    wrk.waitForFinished(5000);
  }
  return parseWrk(QString::fromUtf8(wrk.readAll()));
}

std::string loginMessage(int port, const std::string &user, const std::string &pass,
                         const httplib::Headers &headers = {}) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(30, 0);
  const auto res =
      c.Post("/chart/service/login.php", headers,
             "user=" + user + "&pass=" + QUrl::toPercentEncoding(QString::fromStdString(pass)).toStdString(),
             "application/x-www-form-urlencoded");
  if (!res)
    return "no reply";
  const auto a = res->body.find("<message>"), b = res->body.find("</message>");
  return a == std::string::npos || b == std::string::npos ? res->body : res->body.substr(a + 9, b - a - 9);
}

} // namespace

class TestCluster : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QString data;
  QMap<QString, QByteArray> dataBefore;
  std::unique_ptr<PgServer> pg;
  std::unique_ptr<S3StandIn> s3;
  std::string users;
  std::vector<std::unique_ptr<Replica>> replicas;
  QList<int> ports;
  std::unique_ptr<Proxy> one, three;
  QStringList figures;

  void figure(const QString &line) {
    qInfo("%s", qPrintable(line));
    figures << line;
  }

private slots:
  void initTestCase() {
    QVERIFY(tmp.isValid());
    // The proxy's workers run as nobody: they need to reach their folders.
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    data = tmp.filePath(QStringLiteral("data"));
    QString error;
    QVERIFY2(makeSmallDemo(data, 1, &error), qPrintable(error));
    QFile::remove(data + QStringLiteral("/users.txt")); // the users are the database's

    pg = std::make_unique<PgServer>();
    QVERIFY2(pg->ok(), qPrintable(pg->error()));
    users = pg->newDatabase();
    std::string why;
    auto store = fishchart::service::openUserStore(users, data.toStdString(), &why);
    QVERIFY2(store && store->addUser("skipper", "Tr0ut-Secret", &why), why.c_str());

    // The pictures and pages in the bucket, as the ingest publishes them: pictures first.
    s3 = std::make_unique<S3StandIn>();
    QVERIFY2(s3->ok(), s3->log().constData());
    fishchart::ingest::S3Bucket bucket(
        {.url = s3->bucketUrl().toStdString(), .accessKey = S3StandIn::AccessKey, .secretKey = S3StandIn::SecretKey});
    fishchart::ingest::S3Mirror mirror(bucket, data + QStringLiteral("/public"));
    QVERIFY2(mirror.upload(mirror.files({}, true), &error), qPrintable(error));
    QVERIFY2(mirror.upload(mirror.files({}, false), &error), qPrintable(error));
    dataBefore = fileHashes(data);

    for (int i = 0; i < 3; ++i) {
      const int port = freePort();
      QVERIFY(port > 0);
      ports << port;
      replicas.push_back(std::make_unique<Replica>(
          QStringList{QStringLiteral("--data"), data, QStringLiteral("--listen"),
                      QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--users"),
                      QString::fromStdString(users), QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("--public-url"), s3->bucketUrl() + u'/'},
          tmp.filePath(QStringLiteral("replica%1.log").arg(i))));
      QVERIFY(replicas.back()->start());
    }
    for (const char *name : {"proxy1", "proxy3"})
      QVERIFY(QDir().mkpath(tmp.filePath(QLatin1StringView(name))));
    one = std::make_unique<Proxy>(tmp.filePath(QStringLiteral("proxy1")), freePort(), QList<int>{ports[0]});
    three = std::make_unique<Proxy>(tmp.filePath(QStringLiteral("proxy3")), freePort(), ports);
    QVERIFY2(one->ok() && three->ok(), qPrintable(tmp.filePath(QStringLiteral("proxy3/error.log"))));
  }

  void cleanupTestCase() {
    one.reset();
    three.reset();
    replicas.clear();
    QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/cluster-figures.txt"));
    if (f.open(QIODevice::WriteOnly))
      f.write((figures.join(u'\n') + u'\n').toUtf8());
    s3.reset();
    pg.reset();
  }

  // The app's way in: documents from the replicas through the proxy, pictures from the bucket.
  void servesThroughTheProxy() {
    QVERIFY(three->site().contains(QStringLiteral("proxy_set_header X-Real-IP $remote_addr;")));
    httplib::Client c("127.0.0.1", three->port());
    const auto doc = c.Get("/chart/service/mapdata_service.php?regionid=1");
    QVERIFY(doc && doc->status == 200);
    const QDomElement map = parseXml(doc->body).documentElement().firstChildElement(QStringLiteral("map"));
    QString address;
    for (const QDomElement &layer : kids(map.firstChildElement(QStringLiteral("layers")), QStringLiteral("layer")))
      if (const QString t = layer.text().trimmed(); address.isEmpty() && t.endsWith(QStringLiteral(".png")))
        address = t;
    QVERIFY2(address.startsWith(s3->bucketUrl() + u'/'), qPrintable(address));
    httplib::Client bucket("127.0.0.1", QUrl(address).port());
    const auto image = bucket.Get(QUrl(address).path().toStdString());
    QVERIFY(image && image->status == 200);
    QFile local(data + QStringLiteral("/public/") + address.mid(s3->bucketUrl().size() + 1));
    QVERIFY(local.open(QIODevice::ReadOnly));
    QCOMPARE(QByteArray::fromStdString(image->body), local.readAll());
    // Every replica answers the same.
    for (int port : ports) {
      httplib::Client direct("127.0.0.1", port);
      const auto same = direct.Get("/chart/service/mapdata_service.php?regionid=1");
      QVERIFY(same && same->status == 200);
      QCOMPARE(same->body, doc->body);
    }
    QCOMPARE(loginMessage(three->port(), "skipper", "Tr0ut-Secret"), std::string("Login successful."));
  }

  // The login's password travels in its query; a replica that fails the proxy on the way must
  // not put it into the proxy's logs.
  void loginNeverInTheProxysLogs() {
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("proxy-dead"))));
    const int dead = freePort(); // nobody listens there
    // Never marked down, so requests keep meeting the dead one in turn.
    Proxy p(tmp.filePath(QStringLiteral("proxy-dead")), freePort(), {dead, ports[0]}, QStringLiteral(" max_fails=0"));
    QVERIFY(p.ok());
    for (int i = 0; i < 4; ++i) {
      httplib::Client c("127.0.0.1", p.port());
      const auto res = c.Get("/chart/service/login.php?user=skipper&pass=Tr0ut-Secret");
      QVERIFY(res && res->status == 200);
      QVERIFY(res->body.find("<status>success</status>") != std::string::npos);
      QVERIFY(c.Get("/chart/service/region_service.php"));
    }
    const QByteArray access = p.accessLog(), errors = p.errorLog();
    QVERIFY2(!access.contains("Tr0ut-Secret"), access.constData());
    QVERIFY2(!errors.contains("Tr0ut-Secret"), errors.constData());
    const QByteArray deadFirst =
        "127.0.0.1:" + QByteArray::number(dead) + ", 127.0.0.1:" + QByteArray::number(ports[0]);
    bool loginMetTheDead = false;
    for (const QByteArray &line : access.split('\n'))
      loginMetTheDead |= line.contains("/chart/service/login.php\" 200") && line.contains(deadFirst);
    QVERIFY2(loginMetTheDead, access.constData());
    QVERIFY2(errors.contains("Connection refused"), errors.constData());
  }

  // Guesses spread over three replicas meet one limit: five failures a minute per client. The
  // client's own X-Real-IP is replaced by the proxy's, so it cannot pose as many clients.
  void loginFloodLimitedAsOnOne() {
    constexpr int Guesses = 24;
    std::atomic<int> invalid{0}, refused{0}, other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < Guesses; ++i)
      threads.emplace_back([&, i] {
        const std::string r = loginMessage(three->port(), "skipper", "guess " + std::to_string(i),
                                           {{"X-Real-IP", "203.0.113." + std::to_string(i)}});
        (r == "Invalid username or password."                                 ? invalid
         : r == "Too many failed logins. Please wait a minute and try again." ? refused
                                                                              : other)++;
      });
    for (auto &t : threads)
      t.join();
    figure(QStringLiteral("login flood over 3 replicas: %1 guesses, %2 checked, %3 refused, %4 busy")
               .arg(Guesses)
               .arg(invalid.load())
               .arg(refused.load())
               .arg(other.load()));
    QCOMPARE(invalid.load(), 5);
    QVERIFY(refused.load() > 0);
    QCOMPARE(loginMessage(three->port(), "skipper", "Tr0ut-Secret"),
             std::string("Too many failed logins. Please wait a minute and try again."));
    QCOMPARE(PgServer::exec(users, "SELECT count(*) FROM login_attempts WHERE failed"), std::string("5"));
  }

  void loadWithOneAndThreeReplicas() {
    for (Proxy *p : {one.get(), three.get()}) {
      const Load l = loadRun(QStringLiteral("http://127.0.0.1:%1/chart/service/region_service.php").arg(p->port()), 2);
      QVERIFY2(l.requests > 0 && l.p99Ms >= 0, qPrintable(l.output));
      QCOMPARE(l.failed, 0L);
      figure(QStringLiteral("%1 replica(s): %2 requests/s, p99 %3 ms (%4 connections, 2 s)")
                 .arg(p == one.get() ? 1 : 3)
                 .arg(l.requestsPerSecond, 0, 'f', 0)
                 .arg(l.p99Ms, 0, 'f', 2)
                 .arg(Connections));
    }
  }

  // One replica dies without warning and comes back: only requests in flight on it at that moment
  // may fail, at most one per connection; the proxy sends the rest to the others.
  void replicaKilledUnderLoad() {
    Replica &victim = *replicas[1];
    bool restarted = false;
    const Load l = loadRun(QStringLiteral("http://127.0.0.1:%1/chart/service/region_service.php").arg(three->port()), 5,
                           [&](QEventLoop &loop) {
                             QTimer::singleShot(1500, &loop, [&] { victim.kill(); });
                             QTimer::singleShot(3000, &loop, [&] { restarted = victim.start(); });
                           });
    QVERIFY2(l.requests > 0 && l.p99Ms >= 0, qPrintable(l.output));
    figure(QStringLiteral("3 replicas, one killed (SIGKILL) at 1.5 s and started again at 3 s: %1 requests, "
                          "%2 requests/s, p99 %3 ms, %4 failed")
               .arg(l.requests)
               .arg(l.requestsPerSecond, 0, 'f', 0)
               .arg(l.p99Ms, 0, 'f', 2)
               .arg(l.failed));
    QVERIFY2(l.failed <= Connections, qPrintable(l.output));
    // The proxy did meet the dead replica, and went on without it.
    const QByteArray met = three->errorLog();
    QVERIFY2(met.contains("Connection refused") || met.contains("prematurely closed") || met.contains("reset by peer"),
             met.constData());
    QVERIFY(restarted);
    httplib::Client back("127.0.0.1", ports[1]);
    const auto res = back.Get("/chart/service/region_service.php");
    QVERIFY(res && res->status == 200);
    // The replicas only read their data directory.
    QCOMPARE(fileHashes(data), dataBefore);
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestCluster)
#include "tst_cluster.moc"
