/*
 * Sends real requests to a local test server and checks what the request classes make of each kind
 * of reply: a document, an empty body, broken text, an error status, silence. ReadXml gives its
 * event only for a usable document and a failed signal otherwise, while RequestPage sends its
 * event in both cases and leaves the data out on failure. ReadConfig and CssStyle add the stored
 * copy, written online and read offline. Events, overlay messages, console text and stored files
 * are compared after the event loop has been given time to run.
 */
#include "ServiceTestSupport.h"

#include "services/InternetConnection.h"
#include "services/Paths.h"
#include "services/ReadConfig.h"
#include "services/ReadXml.h"
#include "services/RequestPage.h"

#include "shell/CssStyle.h"

#include <QFile>

#include <memory>

using testhttp::Mode;
using testhttp::Route;
using testing::EventLog;
using testing::ServiceFixture;

namespace {
// The path under which the server sees requests made through Paths::SERVICE_FOLDER(). Routes are
// registered with it, so it has to agree with the fixture's site address.
const QString SERVICE_PATH = QStringLiteral("/chart/service/");

// Every message line the loading overlay shows, in order.
struct MessageLog {
  QStringList lines;
  // Serves as the context of the connection below, so the connection ends when this log is
  // destroyed and the lambda cannot touch it afterwards.
  QObject receiver;
  explicit MessageLog(preloader::Loading *loading) {
    QObject::connect(loading, &preloader::Loading::messageChanged, &receiver,
                     [this](const QString &text) { lines << text; });
  }
  bool anyStartsWith(const QString &prefix) const {
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(prefix); });
  }
  // "Loading progress::" followed by a number.
  QStringList progressLines() const {
    // The prefix has 18 characters, so position 18 is the first one after it. "Loading
    // progress::100" is kept, and "Loading progress::extractData_EH" is not. The length test keeps
    // at() in range when nothing follows the prefix.
    QStringList out;
    for (const QString &l : lines)
      if (l.startsWith(u"Loading progress::") && l.size() > 18 && l.at(18).isDigit())
        out << l;
    return out;
  }
};

// A depth of 2 gives <a><a></a></a>. The result is well formed at any depth of 1 or more, so only
// the nesting can be a reason to refuse it.
QByteArray nested(int depth) { return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth); }

// Here a missing file and an empty one look the same, which is enough because the callers compare
// with text that is not empty.
QByteArray readStored(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The fixture supplies server, store and element tree anew for each test and row, so request
// counts start at zero.
class TestRequests : public QObject {
  Q_OBJECT
  std::unique_ptr<ServiceFixture> fx;

private slots:
  void init() { fx = std::make_unique<ServiceFixture>(); }
  void cleanup() { fx.reset(); }

  void pathsFollowSiteUrl() {
    QString site = fx->server.urlText(QStringLiteral("/chart/"));
    QCOMPARE(Paths::siteURL(), site);
    QCOMPARE(Paths::INNTERCONNECTION_TEST_URL(), site);
    QCOMPARE(Paths::CSS_PATH(), site + u"swfData/styles.css");
    // The configuration address has a blank before its random number, unlike the help address
    // below. The exact text matters to twoConfigurationRequests(), which looks for that blank.
    QVERIFY(Paths::CONFIG_REQUEST_PAGE().startsWith(site + u"service/config.php?rnd= 0"));
    QVERIFY(Paths::HELP_REQUEST_PAGE().startsWith(site + u"swfData/xml/help.xml?rnd=0"));
    // Two calls give the same text, so this address holds no random part. RequestPage posts to it.
    QCOMPARE(Paths::MAPDATA_REQUEST_PAGE(), Paths::MAPDATA_REQUEST_PAGE());
    QVERIFY(Paths::MAP_IMAGES().isEmpty());
    bool ok = false;
    double n = Paths::randomNumber().toDouble(&ok);
    QVERIFY(ok && n >= 0 && n < 1);
  }

  // Progress is expected where a reply has both a body and a stated length, even if that reply is
  // then refused. Without a length no percentage can be worked out, and an empty or silent reply
  // has no bytes to count. An empty body still counts as a loaded document, one without a root
  // element.
  void readXml_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<bool>("event");
    QTest::addColumn<QString>("root"); // "" for an empty document
    QTest::addColumn<bool>("progress");
    QTest::newRow("document") << Route("<config a=\"1\"><x/></config>") << 500 << true << "config" << true;
    QTest::newRow("empty body") << Route() << 500 << true << "" << false;
    QTest::newRow("no length") << Route(Mode::NoLength, "<config/>") << 500 << true << "config" << false;
    QTest::newRow("malformed") << Route("<a><b></a>") << 500 << false << "" << true;
    QTest::newRow("too deep") << Route(nested(300)) << 500 << false << "" << true;
    QTest::newRow("404") << Route(Mode::NotFound, "<error/>") << 500 << false << "" << true;
    // The long wait leaves room for the reader to give up by itself; the test does not cancel it.
    QTest::newRow("stalled") << Route(Mode::Stall, "<config/>") << 25000 << false << "" << false;
  }
  void readXml() {
    QFETCH(Route, route);
    QFETCH(int, maxMs);
    QFETCH(bool, event);
    QFETCH(QString, root);
    QFETCH(bool, progress);
    fx->server.route(SERVICE_PATH + u"doc.php", route);
    MessageLog messages(fx->addLoadingOverlay());
    auto *reader = new ReadXml(Paths::SERVICE_FOLDER() + u"doc.php", QStringLiteral("Loading.."), UIEvent::XML_LOADED);
    EventLog log;
    log.watch(reader, UIEvent::XML_LOADED);
    int failures = 0;
    // Failure comes as a signal and not as an event, so it is counted separately. The checks below
    // require exactly one of the two.
    connect(reader, &ReadXml::failed, &log.receiver, [&] { ++failures; });
    fx->root()->addChild(reader);
    fx->waitUntil([&] { return log.count() > 0 || failures > 0; }, maxMs);
    // Gives a second event or a late failure the chance to turn up before the counts are compared.
    fx->driver.wait(100);

    auto requests = fx->server.requests(SERVICE_PATH + u"doc.php");
    QCOMPARE(requests.size(), 1);
    // The address passed in has no query, so the number seen here was added by ReadXml.
    QVERIFY(requests[0].target.startsWith(SERVICE_PATH + u"doc.php?rnd=0"));
    QCOMPARE(log.count(), event ? 1 : 0);
    QCOMPARE(failures, event ? 0 : 1);
    QCOMPARE(messages.progressLines().isEmpty(), !progress);
    if (event) {
      QCOMPARE(log.events[0].by(), reader);
      QDomDocument doc = log.events[0].data().value<QDomDocument>();
      QCOMPARE(doc.documentElement().tagName(), root);
      QVERIFY(reader->Data().has_value());
      // The last three lines must be these and in this order. Comparing from the end leaves the
      // number of progress lines before them free, as it depends on how the bytes arrive.
      QCOMPARE(messages.lines.mid(messages.lines.size() - 3),
               (QStringList{QStringLiteral("Loading progress::extractData_EH"),
                            QStringLiteral("ReadXML :: CallBackFunction :: xmlloaded"),
                            QStringLiteral("Loading progress::... xmlloaded")}));
    } else {
      // The error line has to be the last one, so that it stays visible on the overlay.
      QVERIFY(messages.lines.last().startsWith(u"ReadXml::Input_EH::"));
      QVERIFY(!reader->Data().has_value());
    }
    // A loaded document must end at 100. The refused rows need only show some progress, so their
    // last value is not compared.
    if (progress && event)
      QCOMPARE(messages.progressLines().last(), QStringLiteral("Loading progress::100"));
  }

  void readXmlWithoutOverlayStillCompletes() {
    // No overlay is added here, so the progress messages have nowhere to go, and loading must not
    // depend on one being there.
    fx->server.route(SERVICE_PATH + u"doc.php", Route("<r/>"));
    auto *reader = new ReadXml(Paths::SERVICE_FOLDER() + u"doc.php", QStringLiteral("Loading.."), UIEvent::XML_LOADED);
    EventLog log;
    log.watch(reader, UIEvent::XML_LOADED);
    fx->root()->addChild(reader);
    QVERIFY(fx->waitUntil([&] { return log.count() > 0; }));
  }

  // The configuration address carries its own number, the same on every
  // request of a run, and ReadXml adds a fresh one each time.
  void twoConfigurationRequests() {
    fx->server.route(SERVICE_PATH + u"config.php", Route("<config/>"));
    for (int i = 0; i < 2; ++i) {
      auto *reader =
          new ReadXml(Paths::CONFIG_REQUEST_PAGE(), QStringLiteral("Loading Configuration.."), UIEvent::XML_LOADED);
      EventLog log;
      log.watch(reader, UIEvent::XML_LOADED);
      fx->root()->addChild(reader);
      QVERIFY(fx->waitUntil([&] { return log.count() > 0; }));
      reader->removeFromParentAndDelete();
    }
    auto requests = fx->server.requests(SERVICE_PATH + u"config.php");
    QCOMPARE(requests.size(), 2);
    // After decoding, a target reads like config.php?rnd= 0.1?rnd=0.2 and splits into three parts:
    // the path, the address's own number with its blank, and the number ReadXml added. The middle
    // parts must agree between the requests and the last ones must differ.
    QStringList first = QUrl::fromPercentEncoding(requests[0].target.toUtf8()).split(QStringLiteral("?rnd="));
    QStringList second = QUrl::fromPercentEncoding(requests[1].target.toUtf8()).split(QStringLiteral("?rnd="));
    QCOMPARE(first.size(), 3);
    QCOMPARE(second.size(), 3);
    QVERIFY(first[1].startsWith(u' '));
    QCOMPARE(first[1], second[1]);
    QVERIFY(first[2] != second[2]);
  }

  // The wait begins after the first 900 ms, so a limit of 2000 covers the rest of the delay and
  // the reply. The stalled row allows for the page's own time limit.
  void requestPage_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<int>("result"); // 0 none, 1 empty document, 2 document
    QTest::newRow("document") << Route("<map><status>ok</status></map>") << 2000 << 2;
    QTest::newRow("empty body") << Route() << 2000 << 1;
    QTest::newRow("malformed") << Route("<map>") << 2000 << 0;
    QTest::newRow("500") << Route(Mode::ServerError, "<map/>") << 2000 << 0;
    QTest::newRow("dropped") << Route(Mode::Drop, "<map></map>").after(3) << 2000 << 0;
    QTest::newRow("stalled") << Route(Mode::Stall, "<map/>") << 25000 << 0;
  }
  void requestPage() {
    QFETCH(Route, route);
    QFETCH(int, maxMs);
    QFETCH(int, result);
    fx->server.route(SERVICE_PATH + u"mapdata_service.php", route);
    // The second argument holds the form fields, which are looked for again among the parameters
    // the server received.
    auto *page = new RequestPage(Paths::MAPDATA_REQUEST_PAGE(), {{QStringLiteral("regionid"), QStringLiteral("12")}},
                                 QStringLiteral("Loading.."), UIEvent::XML_LOADED);
    EventLog log;
    log.watch(page, UIEvent::XML_LOADED);
    fx->root()->addChild(page);
    fx->driver.wait(900);
    QCOMPARE(fx->server.requests().size(), 0); // it waits 1000 ms before it posts
    QVERIFY(fx->waitUntil([&] { return log.count() > 0; }, maxMs));
    fx->driver.wait(100);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.events[0].by(), page);
    auto requests = fx->server.requests(SERVICE_PATH + u"mapdata_service.php");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].params.value(QStringLiteral("regionid")), QStringLiteral("12"));
    QVariant data = log.events[0].data();
    // Data in the event and data kept by the page must agree. Result 0 has neither, 1 has a
    // document without a root, and 2 has the full document, so an empty reply is not taken for a
    // failure.
    QCOMPARE(data.isValid(), result > 0);
    QCOMPARE(page->Data().has_value(), result > 0);
    if (result == 1)
      QVERIFY(data.value<QDomDocument>().documentElement().isNull());
    if (result == 2)
      QCOMPARE(data.value<QDomDocument>().documentElement().firstChildElement(QStringLiteral("status")).text(),
               QStringLiteral("ok"));
  }

  void requestPageWithoutCompletionTypeSendsNothing() {
    fx->server.route(SERVICE_PATH + u"x.php", Route("<r/>"));
    auto *page = new RequestPage(Paths::SERVICE_FOLDER() + u"x.php", {});
    EventLog log;
    log.watch(page, UIEvent::XML_LOADED);
    // An event sent with an empty type would go unnoticed if only XML_LOADED were watched, so both
    // are. The request itself still runs and fills Data().
    log.watch(page, QString());
    fx->root()->addChild(page);
    QVERIFY(fx->waitUntil([&] { return page->Data().has_value(); }, 2000));
    QCOMPARE(log.count(), 0);
  }

  void probe_data() {
    QTest::addColumn<int>("server"); // 0 live, 1 dead, 2 stalled
    QTest::addColumn<bool>("available");
    QTest::newRow("live") << 0 << true;
    QTest::newRow("dead") << 1 << false;
    QTest::newRow("stalled") << 2 << false;
  }
  void probe() {
    QFETCH(int, server);
    QFETCH(bool, available);
    std::unique_ptr<testhttp::Server> dead;
    if (server == 0)
      fx->server.route(QStringLiteral("/chart/"), Route("<html/>"));
    if (server == 1) {
      // A server is started only to get an address that really was in use, and then stopped, so
      // that connecting to it fails. The site address has to be changed before the probe starts.
      dead = std::make_unique<testhttp::Server>();
      platform::AppSettings::setSiteUrl(dead->urlText(QStringLiteral("/chart/")));
      dead->stop();
    }
    if (server == 2) // accepts the connection and never answers
      fx->server.route(QStringLiteral("/chart/"), Route(Mode::Delay, "<html/>").delay(600000));
    // Delaying for 600000 ms, ten minutes, means the stalled answer cannot arrive before the
    // probe's time limit.
    MessageLog messages(fx->addLoadingOverlay());
    auto *probe = new InternetConnection;
    EventLog log;
    log.watch(probe, UIEvent::INTRNET_CONNECTION_STATUS);
    fx->root()->addChild(probe);
    // The probe is started by hand, after the logs are in place.
    probe->init();
    QVERIFY(fx->waitUntil([&] { return !messages.lines.isEmpty(); }, InternetConnection::MONITOR_TIMEOUT_MS + 500));
    // The event follows the first status by 100 ms.
    fx->driver.wait(80);
    // The event is checked from both sides of the 100 ms: none after 80, one after 80 + 40 = 120.
    QCOMPARE(log.count(), 0);
    fx->driver.wait(40);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.events[0].data().toBool(), available);
    // The texts are compared letter for letter, spelling included, and there must be a single
    // line.
    QCOMPARE(messages.lines, QStringList{available ? QStringLiteral("Internet connection is avaialble")
                                                   : QStringLiteral("Internet connection is unavaialble")});
  }

  void configOffline_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("no stored copy") << false;
    QTest::newRow("stored copy") << true;
  }
  void configOffline() {
    QFETCH(bool, stored);
    // Offline mode is switched on before the object is built, so it holds from the start.
    Global::OfflineMode = true;
    if (stored)
      ManageFile::inst->saveFile(Paths::OFFLINE_CONFIG_FILENAME, "<config version=\"3\"/>");
    auto *config = new ReadConfig;
    EventLog log;
    log.watch(config, UIEvent::CONFIG_XML_LOADED);
    fx->root()->addChild(config);
    // The event comes whether or not a copy is stored, and soon, as no request is involved. A
    // receiver has to look at DataXml() to learn whether there is a configuration.
    QVERIFY(fx->waitUntil([&] { return log.count() > 0; }, 100));
    QCOMPARE(config->DataXml().has_value(), stored);
    if (stored)
      QCOMPARE(config->DataXml()->documentElement().attribute(QStringLiteral("version")), QStringLiteral("3"));
    QCOMPARE(fx->server.requests().size(), 0);
  }

  void configOnlineStoresDocument() {
    fx->server.route(SERVICE_PATH + u"config.php", Route("<config><a>1</a></config>"));
    auto *config = new ReadConfig;
    EventLog log;
    log.watch(config, UIEvent::CONFIG_XML_LOADED);
    fx->root()->addChild(config);
    QVERIFY(fx->waitUntil([&] { return log.count() > 0; }));
    QCOMPARE(config->DataXml()->documentElement().tagName(), QStringLiteral("config"));
    // The stored form is not the received text: the document is written out again with a
    // declaration and indentation.
    QCOMPARE(readStored(fx->store + u"/config.xml"),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n  <a>1</a>\n</config>"));
    // The inner reader has been taken out of the tree by the time the event arrives, so repeated
    // loads do not pile up children.
    QCOMPARE(config->findByName(QStringLiteral("ReadXml")), nullptr);
  }

  // A failed fetch leaves the error line and a Retry button; Retry fetches
  // again and the chain can go on.
  void configRetryAfterFailure() {
    fx->server.route(SERVICE_PATH + u"config.php", Route(Mode::ServerError));
    auto *loading = fx->addLoadingOverlay();
    auto *config = new ReadConfig;
    EventLog log;
    log.watch(config, UIEvent::CONFIG_XML_LOADED);
    fx->root()->addChild(config);
    QVERIFY(fx->waitUntil([&] { return loading->retryOffered(); }));
    QVERIFY(loading->Message().startsWith(u"ReadXml::Input_EH::"));
    // No completion event is sent on failure, so whatever follows the configuration waits until a
    // retry succeeds.
    QCOMPARE(log.count(), 0);
    QVERIFY(fx->driver.find(QStringLiteral("Loading/btnRetry"))->isVisible());

    // The route is replaced before the tap, so the second request meets a good reply. The count of
    // 2 further down shows that Retry makes a new request, and just one.
    fx->server.route(SERVICE_PATH + u"config.php", Route("<config/>"));
    QVERIFY(fx->driver.tapName(QStringLiteral("Loading/btnRetry")));
    QVERIFY(fx->waitUntil([&] { return log.count() > 0; }));
    QCOMPARE(fx->server.requests(SERVICE_PATH + u"config.php").size(), 2);
    QVERIFY(!loading->retryOffered());
    QVERIFY(!fx->driver.find(QStringLiteral("Loading/btnRetry"))->isVisible());
    QVERIFY(QFileInfo::exists(fx->store + u"/config.xml"));
  }

  void styleSheetOnlineThenOffline() {
    QByteArray css = "/* look */\n.title { font-weight: bold; color: #003366 }\na, a:hover { color: red; }\n";
    fx->server.route(QStringLiteral("/chart/swfData/styles.css"), Route(css).type("text/css"));
    CssStyle online;
    // The style sheet gets its storage as two functions, one to read and one to write. Writing
    // passes no document to saveXMLFile(), so the text is stored as it is, comment and line breaks
    // included.
    online.setStore(
        {[] { return ManageFile::inst->readTextFile(Paths::OFFLINE_CSS_FILENAME); },
         [](const QString &t) { ManageFile::inst->saveXMLFile(Paths::OFFLINE_CSS_FILENAME, std::nullopt, t); }});
    QVERIFY(!online.sheet().has_value());
    bool done = false;
    connect(&online, &CssStyle::loadFinished, &online, [&] { done = true; });
    online.load(Paths::CSS_PATH());
    QVERIFY(fx->waitUntil([&] { return done; }));
    QVERIFY(online.sheet().has_value());
    QCOMPARE(online.sheet()->getStyle(QStringLiteral(".title")).value(QStringLiteral("color")),
             QStringLiteral("#003366"));
    // The rule is written for a and a:hover together, so each name must have its own copy of the
    // style.
    QCOMPARE(online.sheet()->getStyle(QStringLiteral("a:hover")).value(QStringLiteral("color")), QStringLiteral("red"));
    QCOMPARE(readStored(fx->store + u"/style.css"), css);
    QVERIFY(fx->console().contains(u"\nCSS Loaded Successfully."));

    Global::OfflineMode = true;
    // Requests from the online half are cleared, so the final count covers the offline load alone.
    fx->server.clearRequests();
    CssStyle offline;
    offline.setStore({[] { return ManageFile::inst->readTextFile(Paths::OFFLINE_CSS_FILENAME); }, {}});
    // No waiting follows: offline, the sheet is ready when load() returns. The write function is
    // left empty because nothing is stored on this path.
    offline.load(Paths::CSS_PATH());
    QVERIFY(offline.sheet().has_value());
    QCOMPARE(offline.sheet()->styleNames(), online.sheet()->styleNames());
    QCOMPARE(fx->server.requests().size(), 0);
  }

  void styleSheetOfflineWithoutStoredCopyIsEmpty() {
    Global::OfflineMode = true;
    CssStyle css;
    css.setStore({[] { return ManageFile::inst->readTextFile(Paths::OFFLINE_CSS_FILENAME); }, {}});
    css.load(Paths::CSS_PATH());
    // The missing file reads as empty text, and that parses to a sheet without rules. Offline, the
    // caller thus gets a usable empty sheet and not the missing one that a failed download leaves.
    QVERIFY(css.sheet().has_value());
    QVERIFY(css.sheet()->isEmpty());
  }

  void styleSheetFailures_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("stored");
    QTest::newRow("404") << Route(Mode::NotFound) << "\nCSS_IOError" << false;
    // The text is stored although it does not parse, so storing does not wait for the parser's
    // verdict. A failed download stores nothing.
    QTest::newRow("not css") << Route("a { color: red") << "\nCSS_ParseError : " << true;
  }
  void styleSheetFailures() {
    QFETCH(Route, route);
    QFETCH(QString, line);
    QFETCH(bool, stored);
    fx->server.route(QStringLiteral("/chart/swfData/styles.css"), route);
    CssStyle css;
    css.setStore(
        {{}, [](const QString &t) { ManageFile::inst->saveXMLFile(Paths::OFFLINE_CSS_FILENAME, std::nullopt, t); }});
    EventLog log;
    log.watch(&css, CssStyle::CSS_IO_ERROR);
    bool done = false;
    // loadFinished comes after failures too. It says only that loading is over, and sheet() tells
    // how it went.
    connect(&css, &CssStyle::loadFinished, &css, [&] { done = true; });
    css.load(Paths::CSS_PATH());
    QVERIFY(fx->waitUntil([&] { return done; }));
    QVERIFY(!css.sheet().has_value());
    QVERIFY(fx->console().contains(line));
    QVERIFY(!fx->console().contains(u"CSS Loaded Successfully."));
    // Only the download failure sends the error event; text that does not parse is reported on the
    // console alone.
    QCOMPARE(log.count(), line.contains(u"IOError") ? 1 : 0);
    QCOMPARE(QFileInfo::exists(fx->store + u"/style.css"), stored);
  }

  void styleSheetParse_data() {
    QTest::addColumn<QString>("css");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty") << "" << true << QStringList();
    QTest::newRow("comment only") << "/* x */" << true << QStringList();
    // Element names are put in lower case, a list of selectors gives one name each in the order
    // written, and the extra semicolon is ignored.
    QTest::newRow("rules") << "p{margin:0}\nH1 , .a{color:blue;;}" << true << QStringList{"p", "h1", ".a"};
    QTest::newRow("unclosed block") << "p { color: red" << false << QStringList();
    // A closing brace with nothing open is an error even though a complete rule follows, so the
    // parser does not skip ahead to what it could read.
    QTest::newRow("stray brace") << "} p { }" << false << QStringList();
    QTest::newRow("nested block") << "p { a { } }" << false << QStringList();
    QTest::newRow("selector without block") << "p { } q" << false << QStringList();
    // The rule before the open comment is complete, yet the whole text is refused: there is no
    // partial sheet.
    QTest::newRow("unclosed comment") << "p { } /* x" << false << QStringList();
  }
  void styleSheetParse() {
    QFETCH(QString, css);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);
    QString error;
    auto sheet = StyleSheet::parse(css, &error);
    QCOMPARE(sheet.has_value(), ok);
    // The error text must be filled exactly when no sheet is returned, so either can be tested.
    QCOMPARE(error.isEmpty(), ok);
    if (ok)
      QCOMPARE(sheet->styleNames(), names);
  }
};

FISHCHART_TEST_MAIN(TestRequests)
#include "tst_requests.moc"
