#include "RawReplyServer.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include "platform/Clock.h"
#include "platform/Http.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <sys/stat.h>

using platform::Http;
using platform::HttpOptions;
using platform::HttpReply;
using testhttp::Mode;
using testhttp::RawReplyServer;
using testhttp::Route;

Q_DECLARE_METATYPE(HttpReply::Error)

class TestHttp : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::StageFixture> fx;
  std::unique_ptr<testhttp::Server> server;

  bool finish(HttpReply *reply, int maxMs) {
    for (int t = 0; t <= maxMs && !reply->isFinished(); t += 16)
      fx->driver.wait(16);
    return reply->isFinished();
  }

private slots:
  void init() {
    fx = std::make_unique<testing::StageFixture>();
    server = std::make_unique<testhttp::Server>();
  }
  void cleanup() {
    server.reset();
    fx.reset();
  }

  void get_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<HttpReply::Error>("error");
    QTest::addColumn<QByteArray>("body");
    QByteArray doc = "<a>" + QByteArray(2000, 'z') + "</a>";
    QTest::newRow("normal") << Route(doc) << HttpReply::Error::None << doc;
    QTest::newRow("empty body") << Route() << HttpReply::Error::None << QByteArray();
    QTest::newRow("delayed") << Route(Mode::Delay, doc).delay(50) << HttpReply::Error::None << doc;
    QTest::newRow("no length") << Route(Mode::NoLength, doc) << HttpReply::Error::None << doc;
    QTest::newRow("404") << Route(Mode::NotFound, "gone") << HttpReply::Error::Status << QByteArray();
    QTest::newRow("500") << Route(Mode::ServerError, "oops") << HttpReply::Error::Status << QByteArray();
    // The transport notices the early close; a short body is never handed out.
    QTest::newRow("truncated") << Route(Mode::Truncated, doc).after(500) << HttpReply::Error::Network << QByteArray();
    QTest::newRow("dropped") << Route(Mode::Drop, doc).after(500) << HttpReply::Error::Network << QByteArray();
    QTest::newRow("huge, announced") << Route(Mode::Huge).huge(200LL * 1024 * 1024) << HttpReply::Error::TooLarge
                                     << QByteArray();
    QTest::newRow("huge, not announced") << Route(Mode::Huge).huge(200LL * 1024 * 1024, false)
                                         << HttpReply::Error::TooLarge << QByteArray();
    // Only a 2xx body is data: every other status fails, whatever its body,
    // and so does a 2xx that says it has no content.
    QTest::newRow("204") << Route().withStatus(204) << HttpReply::Error::Status << QByteArray();
    QTest::newRow("201") << Route(doc).withStatus(201) << HttpReply::Error::None << doc;
    QTest::newRow("300 with a body") << Route(doc).withStatus(300) << HttpReply::Error::Status << QByteArray();
    QTest::newRow("304") << Route().withStatus(304) << HttpReply::Error::Status << QByteArray();
    QTest::newRow("302 without a location") << Route(doc).withStatus(302) << HttpReply::Error::Network << QByteArray();
    QTest::newRow("redirect loop") << Route(Mode::Redirect).to("/doc") << HttpReply::Error::Status << QByteArray();
    QTest::newRow("404 with a document") << Route(doc).withStatus(404) << HttpReply::Error::Status << QByteArray();
    QTest::newRow("418") << Route(doc).withStatus(418) << HttpReply::Error::Status << QByteArray();
    QTest::newRow("503") << Route(doc).withStatus(503) << HttpReply::Error::Status << QByteArray();
    QTest::newRow("100-class") << Route(doc).withStatus(199) << HttpReply::Error::Status << QByteArray();
    // Refused before anything is asked of the new address.
    QTest::newRow("redirect to file") << Route(Mode::Redirect).to("file:///etc/passwd") << HttpReply::Error::Redirect
                                      << QByteArray();
    QTest::newRow("redirect to ftp") << Route(Mode::Redirect).to("ftp://127.0.0.1/x") << HttpReply::Error::Redirect
                                     << QByteArray();
  }
  void get() {
    QFETCH(Route, route);
    QFETCH(HttpReply::Error, error);
    QFETCH(QByteArray, body);
    server->route(QStringLiteral("/doc"), route);
    HttpOptions options;
    options.maxBytes = 1024 * 1024;
    std::unique_ptr<HttpReply> reply(Http::get(server->url(QStringLiteral("/doc")), options));
    int finishedCount = 0;
    connect(reply.get(), &HttpReply::finished, reply.get(), [&] { ++finishedCount; });
    QVERIFY(finish(reply.get(), 3000));
    fx->driver.wait(100);
    QCOMPARE(reply->error(), error);
    QCOMPARE(reply->ok(), error == HttpReply::Error::None);
    QCOMPARE(reply->body(), body);
    QCOMPARE(finishedCount, 1);
  }

  // A reply that streams without end while the user-interface thread is
  // busy: the transfer ends at its cap and resident memory grows by little
  // more than the cap (the peak is reset just before and read just after).
  // It runs as a test entry of its own, with the address sanitizer's hold
  // on freed blocks turned off, so only what the process keeps is counted.
  void endlessReplyStaysWithinItsCap() {
    if (qEnvironmentVariableIsEmpty("FISHCHART_MEASURE_MEMORY"))
      QSKIP("measured in the tst_http_memory entry");
    auto kib = [](const char *field) {
      QFile status(QStringLiteral("/proc/self/status"));
      if (!status.open(QIODevice::ReadOnly))
        return qint64(-1);
      for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
          return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
      return qint64(-1);
    };
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
      QSKIP("the peak resident size cannot be reset here");
    clear.close();
    server->route(QStringLiteral("/login"), Route(Mode::Huge).huge(64LL * 1024 * 1024 * 1024, false));
    HttpOptions options;
    options.maxBytes = 8LL * 1024 * 1024;
    const qint64 before = kib("VmRSS:");
    std::unique_ptr<HttpReply> reply(Http::get(server->url(QStringLiteral("/login")), options));
    // Busy with something else while Qt's network thread goes on reading.
    QThread::msleep(1500);
    QVERIFY(finish(reply.get(), 5000));
    const qint64 peak = kib("VmHWM:");
    QCOMPARE(reply->error(), HttpReply::Error::TooLarge);
    qInfo("resident before %lld KiB, peak %lld KiB, growth %lld KiB", before, peak, peak - before);
    QVERIFY2(peak - before < options.maxBytes / 1024 + 8 * 1024, qPrintable(QString::number(peak - before)));
  }

  void redirectToHttpIsFollowed() {
    server->route(QStringLiteral("/doc"), Route("<ok/>"));
    server->route(QStringLiteral("/old"), Route(Mode::Redirect).to(server->url(QStringLiteral("/doc")).toEncoded()));
    std::unique_ptr<HttpReply> reply(Http::get(server->url(QStringLiteral("/old"))));
    QVERIFY(finish(reply.get(), 1000));
    QVERIFY2(reply->ok(), qPrintable(reply->errorString()));
    QCOMPARE(reply->body(), QByteArray("<ok/>"));
  }

  // A server that stops sending ends as a time-out on the virtual clock: the
  // test does not wait the time-out in real time.
  void stalledReplyTimesOut_data() {
    QTest::addColumn<Route>("route");
    QTest::newRow("stall before the body") << Route(Mode::Stall, QByteArray(5000, 'a'));
    QTest::newRow("stall mid-body") << Route(Mode::Stall, QByteArray(5000, 'a')).after(1000);
  }
  void stalledReplyTimesOut() {
    QFETCH(Route, route);
    server->route(QStringLiteral("/doc"), route);
    HttpOptions options;
    options.idleTimeoutMs = 5000;
    std::unique_ptr<HttpReply> reply(Http::get(server->url(QStringLiteral("/doc")), options));
    fx->driver.wait(4000);
    QVERIFY(!reply->isFinished());
    QVERIFY(finish(reply.get(), 1100));
    QCOMPARE(reply->error(), HttpReply::Error::Timeout);
    QVERIFY(reply->body().isEmpty());
  }

  // A loopback peer in a process of its own that works on the request for
  // longer than a quiet transfer is waited for (a password check on a busy
  // machine) holds the clock like a reply that is arriving; one that only
  // sleeps is left to the time-out on the virtual clock.
  void peerInAnotherProcess_data() {
    QTest::addColumn<QString>("peerDoes");
    QTest::addColumn<bool>("answered");
    QTest::newRow("works for 2.5 s") << "work" << true;
    QTest::newRow("sleeps") << "sleep" << false;
  }
  void peerInAnotherProcess() {
    QFETCH(QString, peerDoes);
    QFETCH(bool, answered);
    QProcess peer;
    peer.start(QStringLiteral(PEER_PROCESS), {peerDoes, answered ? QStringLiteral("2500") : QStringLiteral("60000")});
    QVERIFY(peer.waitForReadyRead(10000));
    const int port = peer.readLine().trimmed().toInt();
    QVERIFY(port > 0);
    HttpOptions options;
    options.idleTimeoutMs = 5000;
    std::unique_ptr<HttpReply> reply(Http::get(QUrl(QStringLiteral("http://127.0.0.1:%1/doc").arg(port)), options));
    const qint64 start = platform::Clock::instance().now();
    QVERIFY(finish(reply.get(), 10000));
    const qint64 took = platform::Clock::instance().now() - start;
    peer.kill();
    peer.waitForFinished(5000);
    if (answered) {
      QCOMPARE(reply->error(), HttpReply::Error::None);
      QCOMPARE(reply->body(), QByteArray("ok"));
      QVERIFY2(took < 1000, qPrintable(QStringLiteral("%1 ms of virtual time").arg(took)));
    } else {
      QCOMPARE(reply->error(), HttpReply::Error::Timeout);
    }
  }

  void deadAddressIsANetworkError() {
    QUrl dead = server->url(QStringLiteral("/doc"));
    server.reset();
    std::unique_ptr<HttpReply> reply(Http::get(dead));
    QVERIFY(finish(reply.get(), 1000));
    QCOMPARE(reply->error(), HttpReply::Error::Network);
  }

  void errorTextsHoldNoQuery_data() {
    QTest::addColumn<Route>("route");
    QTest::newRow("404") << Route(Mode::NotFound);
    QTest::newRow("truncated") << Route(Mode::Truncated, "12345678").after(2);
    QTest::newRow("stall") << Route(Mode::Stall, "12345678");
  }
  void errorTextsHoldNoQuery() {
    QFETCH(Route, route);
    server->route(QStringLiteral("/chart/service/login.php"), route);
    QUrl url = Http::toUrl(server->urlText(QStringLiteral("/chart/service/login.php")) +
                           u"?username=ann&password=s3cr%C3%A9t&rnd= 0.5");
    HttpOptions options;
    options.idleTimeoutMs = 2000;
    std::unique_ptr<HttpReply> reply(Http::get(url, options));
    QVERIFY(finish(reply.get(), 3000));
    QVERIFY(!reply->ok());
    QString text = reply->errorString();
    QVERIFY2(!text.contains(u"s3cr") && !text.contains(u"password") && !text.contains(u"username"), qPrintable(text));
  }

  void withoutQueries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "no address here"
                           << "no address here";
    QTest::newRow("query") << "Error transferring http://h/a/login.php?pw=x - server replied: Not Found"
                           << "Error transferring http://h/a/login.php - server replied: Not Found";
    QTest::newRow("fragment") << "at https://h/p#frag end"
                              << "at https://h/p end";
    QTest::newRow("user info") << "at http://ann:pw@h/p?x=1"
                               << "at http://h/p";
  }
  void withoutQueries() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Http::withoutQueries(text), expected);
  }

  void headAnnouncesWithoutBody() {
    server->route(QStringLiteral("/doc"), Route(QByteArray(300, 'a')));
    std::unique_ptr<HttpReply> reply(Http::head(server->url(QStringLiteral("/doc"))));
    QVERIFY(finish(reply.get(), 1000));
    QVERIFY2(reply->ok(), qPrintable(reply->errorString()));
    QCOMPARE(reply->status(), 200);
    QCOMPARE(server->requests(QStringLiteral("/doc"))[0].method, QByteArray("HEAD"));
  }

  // A connection that closes before any byte of the reply fails the
  // request; it is never sent again, whether the connection was new or had
  // carried a reply before.
  void closedBeforeTheReplyIsNotSentAgain_data() {
    QTest::addColumn<bool>("post");
    QTest::addColumn<bool>("reused");
    QTest::newRow("GET, new connection") << false << false;
    QTest::newRow("POST, new connection") << true << false;
    QTest::newRow("GET, reused connection") << false << true;
    QTest::newRow("POST, reused connection") << true << true;
  }
  void closedBeforeTheReplyIsNotSentAgain() {
    QFETCH(bool, post);
    QFETCH(bool, reused);
    RawReplyServer raw;
    const RawReplyServer::Answer keep{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n<a/>",
                                      RawReplyServer::End::KeepOpen};
    const RawReplyServer::Answer close{QByteArray(), RawReplyServer::End::Close};
    raw.script(reused ? QList<RawReplyServer::Answer>{keep, close} : QList<RawReplyServer::Answer>{close});
    if (reused) {
      std::unique_ptr<HttpReply> first(Http::get(raw.url(QStringLiteral("/first"))));
      QVERIFY(finish(first.get(), 1000));
      QVERIFY2(first->ok(), qPrintable(first->errorString()));
    }
    const QUrl url = raw.url(QStringLiteral("/login"));
    std::unique_ptr<HttpReply> reply(post ? Http::post(url, {{QStringLiteral("user"), QStringLiteral("ann")}})
                                          : Http::get(url));
    QVERIFY(finish(reply.get(), 3000));
    fx->driver.wait(500);
    QCOMPARE(reply->error(), HttpReply::Error::Network);
    QCOMPARE(raw.requests().size(), reused ? 2 : 1);
  }

  // Only http and https are fetched: any other address fails on the next
  // turn of the event loop without opening anything (a FIFO would block
  // the thread for good).
  void onlyWebAddressesAreFetched_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("fifo");
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("file naming a FIFO") << QString() << true;
    QTest::newRow("data") << "data:text/plain;base64,aGVsbG8=" << false;
    QTest::newRow("qrc") << "qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
    QTest::newRow("path without scheme") << "/etc/passwd" << false;
    QTest::newRow("http without host") << "http:///etc/passwd" << false;
  }
  void onlyWebAddressesAreFetched() {
    QFETCH(QString, address);
    QFETCH(bool, fifo);
    QTemporaryDir dir;
    if (fifo) {
      const QString path = dir.filePath(QStringLiteral("frame.png"));
      QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
      address = QUrl::fromLocalFile(path).toString();
    }
    std::unique_ptr<HttpReply> reply(Http::get(Http::toUrl(address)));
    int finishedCount = 0;
    connect(reply.get(), &HttpReply::finished, reply.get(), [&] { ++finishedCount; });
    QVERIFY(!reply->isFinished());
    QVERIFY(finish(reply.get(), 100));
    QCOMPARE(reply->error(), HttpReply::Error::Scheme);
    QVERIFY(reply->body().isEmpty());
    QVERIFY2(reply->errorString().startsWith(u"Address refused"), qPrintable(reply->errorString()));
    QCOMPARE(finishedCount, 1);
  }

  // A peer whose certificate nobody vouches for is never talked to: the
  // handshake fails as a security error (the server is a real TLS one).
  void untrustedCertificateIsASecurityError() {
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem")), key = dir.filePath(QStringLiteral("key.pem"));
    QProcess make;
    make.start(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-days"),
                QStringLiteral("1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    QVERIFY2(make.waitForFinished(30000) && make.exitCode() == 0, make.readAllStandardError().constData());
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess tls;
    tls.setProcessChannelMode(QProcess::MergedChannels);
    tls.start(QStringLiteral("openssl"),
              {QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:%1").arg(port),
               QStringLiteral("-cert"), cert, QStringLiteral("-key"), key, QStringLiteral("-www")});
    QVERIFY(tls.waitForStarted(5000));
    QByteArray said;
    while (!said.contains("ACCEPT") && tls.waitForReadyRead(5000))
      said += tls.readAll();
    QVERIFY2(said.contains("ACCEPT"), said.constData());
    std::unique_ptr<HttpReply> reply(Http::get(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port))));
    QVERIFY(finish(reply.get(), 5000));
    tls.kill();
    tls.waitForFinished(5000);
    QCOMPARE(reply->error(), HttpReply::Error::Security);
    QVERIFY(reply->body().isEmpty());
  }

  // Transfers go straight to their host, whatever proxy the environment names.
  void environmentProxyIsNotUsed() {
    server->route(QStringLiteral("/doc"), Route("<ok/>"));
    qputenv("http_proxy", "http://127.0.0.1:9");
    qputenv("HTTP_PROXY", "http://127.0.0.1:9");
    qputenv("no_proxy", "");
    std::unique_ptr<HttpReply> reply(Http::get(server->url(QStringLiteral("/doc"))));
    const bool finished = finish(reply.get(), 2000);
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    qunsetenv("no_proxy");
    QVERIFY(finished);
    QVERIFY2(reply->ok(), qPrintable(reply->errorString()));
    QCOMPARE(reply->body(), QByteArray("<ok/>"));
  }

  void postSendsFormFields() {
    server->route(QStringLiteral("/post"), Route("<r/>"));
    std::unique_ptr<HttpReply> reply(
        Http::post(server->url(QStringLiteral("/post")), {{QStringLiteral("regionid"), QStringLiteral("12")},
                                                          {QStringLiteral("name"), QStringLiteral("a&b=c d")}}));
    QVERIFY(finish(reply.get(), 1000));
    QVERIFY(reply->ok());
    auto requests = server->requests(QStringLiteral("/post"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].params.value(QStringLiteral("regionid")), QStringLiteral("12"));
    QCOMPARE(requests[0].params.value(QStringLiteral("name")), QStringLiteral("a&b=c d"));
  }
};

FISHCHART_TEST_MAIN(TestHttp)
#include "tst_http.moc"
