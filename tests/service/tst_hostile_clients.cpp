// The reference service against slow, greedy and hostile clients: every test
// starts its own server on 127.0.0.1 and talks to it over raw sockets, in
// loops that end by themselves.

#include "FailOnWarning.h"
#include "LoginLimiter.h"
#include "Running.h"
#include "Support.h"
#include "fishchart/demo/Generator.h"
#include "fishchart/service/Users.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using fishchart::service::LoginLimiter;
using namespace std::chrono_literals;

namespace {

// A client socket spoken to byte for byte.
class Raw {
public:
  // `from` picks the loopback address the connection comes from (127.0.0.2 ...).
  explicit Raw(int port, const char *from = nullptr, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        close();
        return;
      }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
      close();
  }
  ~Raw() { close(); }
  Raw(const Raw &) = delete;
  Raw &operator=(const Raw &) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int localPort() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
  }
  bool send(const std::string &data) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < data.size()) {
      const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      sent += std::size_t(n);
    }
    return fd_ >= 0;
  }
  bool get(const std::string &path) { return send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); }

  struct Reply {
    int status = 0; // 0: none within the time
    bool close = false;
    std::string body;
  };
  // The next reply (head and Content-Length body) within `ms`.
  Reply reply(int ms = 10000) {
    Reply r;
    std::size_t headEnd;
    while ((headEnd = buf_.find("\r\n\r\n")) == std::string::npos)
      if (!fill(ms))
        return r;
    const std::string head = buf_.substr(0, headEnd + 4);
    const auto cl = head.find("Content-Length: ");
    const std::size_t length = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 16));
    while (buf_.size() < headEnd + 4 + length)
      if (!fill(ms))
        return r;
    r.status = std::stoi(head.substr(9, 3));
    r.close = head.find("Connection: close") != std::string::npos;
    r.body = buf_.substr(headEnd + 4, length);
    buf_.erase(0, headEnd + 4 + length);
    return r;
  }
  // True when the server closes the connection within `ms` (what it sends meanwhile is kept).
  bool closedByServer(int ms) {
    while (fill(ms)) {
    }
    return eof_;
  }
  void close() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

private:
  bool fill(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || eof_ || ::poll(&p, 1, ms) <= 0)
      return false;
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    buf_.append(chunk, std::size_t(n));
    return true;
  }
  int fd_ = -1;
  bool eof_ = false;
  std::string buf_;
};

// Sockets that each open a request and then send one more header byte every
// 100 ms, on a thread, until stopped; a socket the server drops is opened again.
class Trickle {
public:
  Trickle(int port, int count) : dropped_(std::size_t(count)) {
    thread_ = std::thread([this, port, count] {
      std::vector<std::unique_ptr<Raw>> socks(static_cast<std::size_t>(count));
      const std::string head = "GET /chart/service/config.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
      for (int round = 0; round < 300 && !stop_; ++round) { // 30 s at most
        for (std::size_t i = 0; i < socks.size(); ++i) {
          if (!socks[i] || !socks[i]->ok()) {
            socks[i] = std::make_unique<Raw>(port);
            socks[i]->send(head);
            continue;
          }
          char drain[4096];
          const ssize_t got = ::recv(socks[i]->fd(), drain, sizeof drain, MSG_DONTWAIT);
          if (got == 0 || (got < 0 && errno != EAGAIN) || ::send(socks[i]->fd(), "a", 1, MSG_NOSIGNAL) != 1) {
            if (!dropped_[i].exchange(true))
              ++droppedCount_;
            socks[i].reset();
          }
        }
        std::this_thread::sleep_for(100ms);
      }
    });
  }
  ~Trickle() {
    stop_ = true;
    thread_.join();
  }
  // Every socket has been dropped by the server at least once.
  bool allDropped() const { return droppedCount_ == int(dropped_.size()); }
  int dropped() const { return droppedCount_; }

private:
  std::vector<std::atomic<bool>> dropped_;
  std::atomic<int> droppedCount_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

QString statusOf(const std::string &body) { return childText(parseXml(body).documentElement(), "status"); }
QString messageOf(const std::string &body) { return childText(parseXml(body).documentElement(), "message"); }

} // namespace

class TestHostileClients : public QObject {
  Q_OBJECT

private:
  QTemporaryDir demo;
  QString demoDir;

  // A data directory of its own with the user skipper (password "right").
  QString ownData(QTemporaryDir &dir) {
    const QString d = copyOfDemoData(demoDir, dir.path());
    std::string error;
    if (!fishchart::service::addUser(d.toStdString(), "skipper", "right", &error))
      qWarning("%s", error.c_str());
    return d;
  }

private slots:
  void initTestCase() {
    // Hundreds of client sockets and the server's side of each live in this process.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 4096) {
      files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
      ::setrlimit(RLIMIT_NOFILE, &files);
    }
    QVERIFY(demo.isValid());
    demoDir = demo.path();
    QString error;
    QVERIFY2(makeSmallDemo(demoDir, 1, &error), qPrintable(error));
  }

  // Sockets that keep sending a byte at a time are dropped when their request's
  // time is up, however often they send; ordinary clients are served meanwhile.
  void slowSockets_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("8") << 8;
    QTest::newRow("64") << 64;
    QTest::newRow("256") << 256;
  }
  void slowSockets() {
    QFETCH(int, count);
    Running s(demoDir, [](ServerOptions &o) { o.keepAliveSeconds = 1; });
    QVERIFY(s.started);
    int served = 0, failed = 0;
    {
      Trickle slow(s.server->port(), count);
      for (int i = 0; i < 100 && !(slow.allDropped() && served >= 10); ++i) { // 5 s at most
        Raw r(s.server->port());
        const auto reply = r.get("/chart/service/config.php") ? r.reply(3000) : Raw::Reply{};
        (reply.status == 200 ? served : failed) += 1;
        std::this_thread::sleep_for(50ms);
      }
      QVERIFY2(slow.allDropped(),
               qPrintable(QStringLiteral("%1 of %2 slow sockets dropped").arg(slow.dropped()).arg(count)));
    }
    QCOMPARE(failed, 0);
    QVERIFY(served >= 10);
  }

  // A connection serves a bounded number of requests, lives a bounded time and
  // is closed when idle.
  void keepAliveLimits() {
    Running fewRequests(demoDir, [](ServerOptions &o) { o.requestsPerConnection = 3; });
    Raw r(fewRequests.server->port());
    for (int i = 0; i < 3; ++i) {
      QVERIFY(r.get("/chart/service/regyn.php"));
      const auto reply = r.reply();
      QCOMPARE(reply.status, 200);
      QCOMPARE(reply.close, i == 2);
    }
    QVERIFY(r.closedByServer(5000));

    Running shortLife(demoDir, [](ServerOptions &o) { o.connectionSeconds = 1; });
    Raw l(shortLife.server->port());
    int replies = 0;
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i) { // 4 s at most
      QVERIFY(l.get("/chart/service/regyn.php"));
      const auto reply = l.reply();
      QCOMPARE(reply.status, 200);
      ++replies;
      closed = reply.close;
      std::this_thread::sleep_for(100ms);
    }
    QVERIFY2(closed, "a busy connection outlived its time");
    QVERIFY(l.closedByServer(5000));
    QVERIFY(replies > 1);

    Running idle(demoDir, [](ServerOptions &o) { o.keepAliveSeconds = 1; });
    Raw i(idle.server->port());
    QVERIFY(i.get("/chart/service/regyn.php"));
    QCOMPARE(i.reply().status, 200);
    QVERIFY2(i.closedByServer(10000), "an idle connection was kept");
  }

  // A request line or header block past its limit is refused while it is still
  // arriving, long before the client has sent it all.
  void oversizedHead_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("unit"); // repeated up to 20 MiB
    QTest::addColumn<int>("status");
    QTest::newRow("20 MiB request line") << QByteArray("GET /chart/") << QByteArray(4096, 'a') << 414;
    QTest::newRow("100,000 headers") << QByteArray("GET /chart/ HTTP/1.1\r\nHost: x\r\n") << QByteArray("X-A: b\r\n")
                                     << 431;
    QTest::newRow("one endless header") << QByteArray("GET /chart/ HTTP/1.1\r\nX-Long: ") << QByteArray(4096, 'b')
                                        << 431;
  }
  void oversizedHead() {
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, unit);
    QFETCH(int, status);
    Running s(demoDir);
    Raw r(s.server->port());
    QVERIFY(r.send(start.toStdString()));
    std::string piece;
    while (piece.size() < 16384)
      piece += unit.toStdString();
    std::size_t sent = start.size();
    bool answered = false;
    while (!answered && sent < 20u * 1024 * 1024 && sent < 1024 * 1024) {
      if (!r.send(piece))
        break; // dropped: the reply is waiting
      sent += piece.size();
      pollfd p{r.fd(), POLLIN, 0};
      answered = ::poll(&p, 1, sent > 64 * 1024 ? 50 : 0) > 0;
    }
    QVERIFY2(sent < 1024 * 1024, qPrintable(QStringLiteral("%1 bytes taken without a reply").arg(sent)));
    const auto reply = r.reply();
    QCOMPARE(reply.status, status);
    QCOMPARE(statusOf(reply.body), QStringLiteral("false"));
    QVERIFY(r.closedByServer(5000));
    const auto lines = s.lines();
    QVERIFY(std::any_of(lines.begin(), lines.end(), [status](const std::string &l) {
      return l.find("\" " + std::to_string(status) + ' ') != std::string::npos;
    }));
    Raw next(s.server->port());
    QVERIFY(next.get("/chart/service/regyn.php"));
    QCOMPARE(next.reply().status, 200);
  }

  // Form bodies up to 16 KiB are read; larger ones get 413 before they are read.
  void formLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("status");
    QTest::newRow("12 KiB") << 12 * 1024 << 200;
    QTest::newRow("16 KiB") << 16 * 1024 << 200;
    QTest::newRow("16 KiB and a byte") << 16 * 1024 + 1 << 413;
  }
  void formLimit() {
    QFETCH(int, size);
    QFETCH(int, status);
    Running s(demoDir);
    std::string body = "regionid=1&pad=";
    body += std::string(std::size_t(size) - body.size(), 'x');
    const auto res = s.client().Post(s.path("service/mapdata_service.php"), body, "application/x-www-form-urlencoded");
    QVERIFY(res);
    QCOMPARE(res->status, status);
    QCOMPARE(parseXml(res->body).documentElement().tagName(),
             status == 200 ? QStringLiteral("mapdata") : QStringLiteral("response"));
  }

  // Replies that slow readers leave untaken are bounded in all: past the bound,
  // new requests wait until the readers have taken enough.
  void pendingReplies() {
    QTemporaryDir dir;
    const QString d = ownData(dir);
    QFile big(d + QStringLiteral("/public/big.bin"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // More than the server's socket buffer can take.
    QFile wmem(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
    const qint64 socketMax =
        wmem.open(QIODevice::ReadOnly) ? wmem.readAll().simplified().split(' ').value(2).toLongLong() : 0;
    const qint64 size = std::max<qint64>(8 * 1024 * 1024, 2 * socketMax + 2 * 1024 * 1024);
    QVERIFY(big.resize(size));
    big.close();
    Running s(d, [](ServerOptions &o) {
      o.readTimeoutSeconds = 5;
      o.maxPendingReplyBytes = 1024 * 1024;
    });
    Raw reader(s.server->port(), nullptr, 4096);
    QVERIFY(reader.get("/chart/big.bin"));
    pollfd p{reader.fd(), POLLIN, 0};
    QVERIFY(::poll(&p, 1, 10000) == 1); // the reply is made and on its way
    std::this_thread::sleep_for(200ms); // and its untaken rest handed to the network thread
    Raw other(s.server->port());
    QVERIFY(other.get("/chart/service/config.php"));
    QCOMPARE(other.reply(500).status, 0); // held back
    const auto got = reader.reply();
    QCOMPARE(got.status, 200);
    QCOMPARE(qint64(got.body.size()), size);
    QCOMPARE(other.reply().status, 200);
  }

  // A client that asks before it sends its body is told to go on at once, and only once.
  void expectContinue() {
    Running s(demoDir);
    Raw r(s.server->port());
    const std::string body = "regionid=1";
    QVERIFY(r.send("POST /chart/service/tidedata_service.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n"));
    QCOMPARE(r.reply(3000).status, 100);
    QVERIFY(r.send(body));
    const auto reply = r.reply();
    QCOMPARE(reply.status, 200);
    QCOMPARE(parseXml(reply.body).documentElement().tagName(), QStringLiteral("tides"));
  }

  // Accepted sockets send small replies at once.
  void noDelay() {
    Running s(demoDir);
    Raw r(s.server->port());
    QVERIFY(r.get("/chart/service/regyn.php"));
    QCOMPARE(r.reply().status, 200);
    // The server runs in this process: find its side of the connection.
    int found = 0, on = 0;
    DIR *fds = ::opendir("/proc/self/fd");
    QVERIFY(fds);
    while (dirent *e = ::readdir(fds)) {
      const int fd = std::atoi(e->d_name);
      sockaddr_in local{}, peer{};
      socklen_t ll = sizeof local, pl = sizeof peer;
      if (fd <= 2 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &ll) != 0 ||
          ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &pl) != 0 || local.sin_family != AF_INET)
        continue;
      if (ntohs(local.sin_port) != s.server->port() || ntohs(peer.sin_port) != r.localPort())
        continue;
      socklen_t len = sizeof on;
      QCOMPARE(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
      ++found;
    }
    ::closedir(fds);
    QCOMPARE(found, 1);
    QCOMPARE(on, 1);
  }

  // A flood of password guesses from 64 addresses: documents are served
  // meanwhile, logins past the lane's room are told the server is busy, and the
  // lane is free again afterwards.
  void loginFlood() {
    QTemporaryDir dir;
    Running s(ownData(dir));
    QVERIFY(s.started);
    const int port = s.server->port();
    std::atomic<int> busy{0}, tooMany{0}, invalid{0}, other{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < 64; ++i)
      flood.emplace_back([&, i] {
        const std::string from = "127.0.0." + std::to_string(i + 2);
        for (int attempt = 0; attempt < 3; ++attempt) {
          Raw r(port, from.c_str());
          const auto reply = r.get("/chart/service/login.php?user=skipper&pass=wrong") ? r.reply() : Raw::Reply{};
          const QString msg = messageOf(reply.body);
          if (reply.status != 200 || statusOf(reply.body) != u"failure")
            ++other;
          else if (msg.contains(QStringLiteral("busy")))
            ++busy;
          else if (msg.contains(QStringLiteral("wait")))
            ++tooMany;
          else
            ++invalid;
        }
      });
    int served = 0;
    for (int i = 0; i < 10; ++i) {
      Raw r(port);
      if (r.get("/chart/service/config.php") && r.reply(3000).status == 200)
        ++served;
    }
    for (auto &t : flood)
      t.join();
    QCOMPARE(served, 10);
    QCOMPARE(other.load(), 0);
    QVERIFY(busy > 0);
    QVERIFY(invalid > 0);
    QCOMPARE(busy + tooMany + invalid, 64 * 3);
    Raw after(port);
    QVERIFY(after.get("/chart/service/login.php?user=skipper&pass=right"));
    QCOMPARE(statusOf(after.reply().body), QStringLiteral("success"));
  }

  // An IPv6 client is its /64: guesses from many addresses of one network share one count.
  void limiterCountsIpv6Network() {
    QCOMPARE(LoginLimiter::clientKey("2001:db8:1:2::1"), std::string("2001:db8:1:2::/64"));
    QCOMPARE(LoginLimiter::clientKey("2001:db8:1:2:ffff:1:2:3"), std::string("2001:db8:1:2::/64"));
    QCOMPARE(LoginLimiter::clientKey("::ffff:192.0.2.7"), std::string("192.0.2.7"));
    QCOMPARE(LoginLimiter::clientKey("192.0.2.7"), std::string("192.0.2.7"));
    LoginLimiter limiter(5);
    for (int i = 0; i < 5; ++i) {
      const std::string addr = "2001:db8:1:2::" + std::to_string(i + 1);
      QVERIFY(limiter.begin(addr));
      limiter.end(addr, true);
    }
    QVERIFY(!limiter.begin("2001:db8:1:2:abcd::99"));
    QVERIFY(limiter.begin("2001:db8:1:3::1")); // the next network is another client
    QVERIFY(limiter.begin("192.0.2.7"));
  }

  // The first unknown name after a start costs what later ones do: the dummy
  // hash is made before the server listens (made on first use, the first check
  // cost two hashes). Compared as a ratio against the median of later ones,
  // best of up to five starts, as the machine may be busy.
  void firstUnknownLogin() {
    QTemporaryDir dir;
    const QString d = ownData(dir);
    double best = 1e9;
    for (int run = 0; run < 5 && best >= 1.5; ++run) {
      QProcess svc;
      svc.start(QStringLiteral(FISHCHART_SERVICE_BINARY), {"--data", d, "--listen", "127.0.0.1:0"});
      QVERIFY(svc.waitForStarted());
      QVERIFY(svc.waitForReadyRead(10000));
      const auto m = QRegularExpression(QStringLiteral(":(\\d+)/chart/")).match(QString::fromUtf8(svc.readLine()));
      QVERIFY(m.hasMatch());
      httplib::Client c("127.0.0.1", m.captured(1).toInt());
      std::vector<double> ms;
      for (int i = 0; i < 5; ++i) { // the fifth failure is still checked
        QElapsedTimer t;
        t.start();
        const auto res = c.Get("/chart/service/login.php?user=nobody" + std::to_string(i) + "&pass=x");
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        QVERIFY(res && res->status == 200);
        QCOMPARE(messageOf(res->body), QStringLiteral("Invalid username or password."));
      }
      std::vector<double> later(ms.begin() + 1, ms.end());
      std::sort(later.begin(), later.end());
      best = std::min(best, ms[0] / ((later[1] + later[2]) / 2));
      svc.terminate();
      QVERIFY(svc.waitForFinished(10000));
    }
    QVERIFY2(best < 1.5, qPrintable(QStringLiteral("first unknown login took %1 times a later one").arg(best)));
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestHostileClients)
#include "tst_hostile_clients.moc"
