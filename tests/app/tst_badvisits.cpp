#include "FailOnWarning.h"
#include "TestHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using testhttp::Mode;
using testhttp::Route;

namespace {
const QString SERVICE = QStringLiteral("/chart/service/");
const QString CONFIG = SERVICE + u"config.php";
const QString REGIONS = SERVICE + u"region_service.php";
const QString MAP = SERVICE + u"mapdata_service.php";
const QString TIDES = SERVICE + u"tidedata_service.php";
const QString REPORTS = SERVICE + u"get_reports.php";
const QString HELP = QStringLiteral("/chart/swfData/xml/help.xml");
const QString SST = QStringLiteral("/img/sst.png");
const QString DATE1 = QStringLiteral("/img/d1.png");
const QString DATE2 = QStringLiteral("/img/d2.png");
const QString REPORT_PICTURE = QStringLiteral("/img/report.png");

const QColor SST_COLOUR(200, 40, 40);
const QColor DATE1_COLOUR(40, 40, 200);
const QColor DATE2_COLOUR(40, 160, 40);

QByteArray png(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A document as text that does not depend on the order its attributes
// were written in, which differs from run to run.
QString canonical(const QDomElement &e) {
  QStringList attributes;
  const QDomNamedNodeMap map = e.attributes();
  for (int i = 0; i < map.count(); ++i)
    attributes << map.item(i).nodeName() + u"=" + map.item(i).nodeValue();
  attributes.sort();
  QString out = u'<' + e.tagName() + u' ' + attributes.join(u' ') + u'>';
  for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
    out += n.isElement() ? canonical(n.toElement()) : n.isText() ? n.nodeValue().trimmed() : QString();
  return out + u"</" + e.tagName() + u'>';
}

// Every file in the store, by its path below it; documents in canonical form.
QMap<QString, QByteArray> storeFiles(const QString &store) {
  QMap<QString, QByteArray> files;
  QDirIterator it(store, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      continue;
    QByteArray bytes = f.readAll();
    QDomDocument doc;
    if (path.endsWith(u".xml") && doc.setContent(bytes))
      bytes = canonical(doc.documentElement()).toUtf8();
    files.insert(QDir(store).relativeFilePath(path), bytes);
  }
  return files;
}

// How far the chain gets on a visit: each bad reply stops it where the
// request that gets it has its failure path.
enum class Stage { Configuration, RegionList, MapData, AfterTheChart, LocalAddresses };

const QByteArray LOGIN = "wait 500\n"
                         "type unTxt skipper\n"
                         "type pwTxt trout\n"
                         "tapname LoginScreen/lgnBtn\n"
                         "wait 3000\n";
const QByteArray CHOOSE = "tap 200 67\n"
                          "wait 600\n"
                          "tapname btnYes\n";
} // namespace
Q_DECLARE_METATYPE(Stage)

// The app as a user runs it, against a site on 127.0.0.1 that answers well
// once and then, on later visits, swaps one kind of bad reply into every
// request: each visit stops where that request fails, and the store keeps
// every file of the good load, byte for byte, so offline every screen shows
// the good data.
class TestBadVisits : public QObject {
  Q_OBJECT

  testhttp::Server server;
  QTemporaryDir dir;
  QString store;

  QString url(const QString &path) const { return server.urlText(path); }

  QByteArray mapDocument() const { return mapDocument(url(SST), url(DATE1), url(DATE2)); }
  QByteArray mapDocument(const QString &layer, const QString &date1, const QString &date2) const {
    return QStringLiteral(
               "<mapdata><map><width>960</width><height>640</height><startlat>N.32.30</startlat>"
               "<endlat>N.34.00</endlat><startlong>W.117.00</startlong><endlong>W.119.20</endlong>"
               "<location>Good Banks</location><layers>"
               "<layer id=\"2\" name=\"sstlayer\" title=\"Sea Surface Temp\" active=\"true\" radiobutton=\"true\" "
               "min=\"50\" max=\"70\" selected=\"true\" type=\"radio\">%1</layer>"
               "<layer id=\"7\" name=\"latlong\" title=\"Grid\" active=\"true\" radiobutton=\"true\" "
               "selected=\"true\"></layer></layers></map>"
               "<hotbytes/><buoys/><bathymetry/>"
               "<sstlayers><date id=\"20261222\" path=\"%2\" min=\"50\" max=\"70\">Tue, Dec 22 2026</date>"
               "<date id=\"20261221\" path=\"%3\" min=\"51\" max=\"71\">Mon, Dec 21 2026</date></sstlayers>"
               "<chllayers/><cfsstimage/><bitezone/>"
               "<sunmoon><date>Wednesday, December 23, 2026</date><sunrise>6:52 AM PST</sunrise>"
               "<sunset>4:48 PM PST</sunset><label1>Waxing</label1><label2>91% illuminated</label2>"
               "<beforepercent>84.6</beforepercent><currentpercent>91.3</currentpercent></sunmoon></mapdata>")
        .arg(layer, date1, date2)
        .toUtf8();
  }

  void serveGoodSite() {
    server.route(QStringLiteral("/chart/"), Route("<html><body>ok</body></html>").type("text/html"));
    server.route(SERVICE + u"regyn.php", Route("<register><show_register>false</show_register></register>"));
    server.route(SERVICE + u"login.php", Route("<login><status>success</status><message>ok</message></login>"));
    server.route(QStringLiteral("/chart/swfData/styles.css"), Route("body { color: #000000; }").type("text/css"));
    server.route(CONFIG, Route("<config><version>1</version></config>"));
    server.route(REGIONS, Route("<regions><region><id>12</id><name>Good Banks</name></region></regions>"));
    server.route(MAP, Route(mapDocument()));
    server.route(TIDES, Route("<tides><date1 label=\"Wed, Dec 23\"><time value=\"1.5\">00:00</time>"
                              "<time value=\"4.5\">06:00</time><time value=\"0.5\">12:00</time></date1>"
                              "<date2 label=\"Thu, Dec 24\"><time value=\"2\">00:00</time></date2>"
                              "<date3 label=\"Fri, Dec 25\"><time value=\"3\">00:00</time></date3></tides>"));
    server.route(REPORTS, Route(QStringLiteral("<reports><item><title>Offshore Good</title><content>Yellowtail on "
                                               "the kelp.</content><images><image>%1</image></images></item>"
                                               "</reports>")
                                    .arg(url(REPORT_PICTURE))
                                    .toUtf8()));
    server.route(HELP, Route("<help><item x=\"40\" y=\"60\" label=\"Zoom\"/></help>"));
    for (const auto &[path, colour] : {std::pair{SST, SST_COLOUR}, std::pair{DATE1, DATE1_COLOUR},
                                       std::pair{DATE2, DATE2_COLOUR}, std::pair{REPORT_PICTURE, QColor(Qt::gray)}})
      server.route(
          path,
          Route(png(path == REPORT_PICTURE ? 40 : 960, path == REPORT_PICTURE ? 30 : 640, colour)).type("image/png"));
  }

  // Runs the app once with the scenario; its output on failure.
  void run(const QByteArray &scenario, const QString &name) {
    QFile file(dir.filePath(name + u".scn"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(scenario);
    file.close();
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("fishchart.*.debug=true"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(dir.path());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(FISHCHART_BINARY),
              {QStringLiteral("--headless"), QStringLiteral("--scenario"), file.fileName(),
               QStringLiteral("--site-url"), url(QStringLiteral("/chart/")), QStringLiteral("--store"), store});
    QVERIFY(app.waitForStarted());
    const bool ended = app.waitForFinished(300000);
    const QByteArray output = app.readAll();
    if (!ended)
      app.kill();
    // The scenario's own lines say what went wrong.
    QStringList said;
    for (const QByteArray &line : output.split('\n'))
      if (line.contains(".scn:") || line.startsWith("fishchart:"))
        said << QString::fromUtf8(line);
    QVERIFY2(ended && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0,
             qPrintable(name + u": " + said.join(u" | ")));
  }

  // Where the chart's pictures lie in a 480 x 320 shot, clear of the panels.
  static void expectColour(const QString &shot, QColor colour) {
    QImage image(shot);
    QVERIFY2(!image.isNull(), qPrintable(shot));
    int near = 0;
    const QList<QPoint> points{{150, 150}, {200, 180}, {250, 140}, {300, 200}, {120, 220}};
    for (const QPoint &p : points) {
      const QColor c = image.pixelColor(p);
      if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30 &&
          std::abs(c.blue() - colour.blue()) < 30)
        ++near;
    }
    QVERIFY2(near >= 4, qPrintable(shot + u": " + image.pixelColor(points.first()).name()));
  }

  QMap<QString, QByteArray> good;

private slots:
  void initTestCase() {
    store = dir.filePath(QStringLiteral("store"));
    serveGoodSite();
    run(LOGIN + CHOOSE +
            "wait 8000\n"
            "expect MainArea/sstlayer visible true\n"
            "wait 6000\n"
            "expect DateMenu/txtStore text Dates saved for offline use: 2 of 2\n"
            "tapname RightMenu/mcReports\n"
            "wait 700\n"
            "tapname mcWrittenButton\n"
            "wait 1500\n"
            "expect mcTtl1/lblTxt text Offshore Good\n",
        QStringLiteral("good"));
    good = storeFiles(store);
    // What the visits below must leave as it is.
    for (const char *name : {"config.xml", "region_service.xml", "R12/mapdata_service.xml", "R12/tidedata_service.xml",
                             "R12/reports_service.xml", "R12/images/2sstlayer.png", "R12/images/L_SST20261222.png",
                             "R12/images/L_SST20261221.png", "R12/html_images/report.png"})
      QVERIFY2(good.contains(QString::fromLatin1(name)), qPrintable(QStringList(good.keys()).join(u' ')));
  }

  void oneBadVisitKeepsTheStore_data() {
    QTest::addColumn<Route>("bad");
    QTest::addColumn<Stage>("stage");
    const QList<std::pair<const char *, Route>> kinds{
        {"foreign", Route("<response><status>false</status><message>Unknown region 12.</message></response>")},
        {"empty", Route(QByteArray())},
        {"HTML", Route("<html><head><title>Maintenance</title></head><body>Back soon</body></html>").type("text/html")},
        {"cut", Route(Mode::Truncated, QByteArray(4000, 'x')).after(1000)},
        {"cut, chunked", Route(Mode::Drop, QByteArray(4000, 'x')).after(1000)}};
    const QList<std::pair<const char *, Stage>> stages{{"configuration", Stage::Configuration},
                                                       {"region list", Stage::RegionList},
                                                       {"map data", Stage::MapData},
                                                       {"after the chart", Stage::AfterTheChart}};
    for (const auto &[kind, route] : kinds)
      for (const auto &[stage, value] : stages)
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1StringView(kind), QLatin1StringView(stage))))
            << route << value;
    // A good map document whose layer and dates name local files: the
    // document is stored, nothing of the machine is.
    QTest::newRow("file: addresses") << Route() << Stage::LocalAddresses;
  }
  void oneBadVisitKeepsTheStore() {
    QFETCH(Route, bad);
    QFETCH(Stage, stage);
    serveGoodSite();
    QByteArray scenario = LOGIN;
    switch (stage) {
    case Stage::Configuration:
      server.route(CONFIG, bad);
      scenario += "wait 2000\nexpect Loading/btnRetry visible true\n"
                  "expect Loading/txtMessage text ~ReadXml::Input_EH::.+\n";
      break;
    case Stage::RegionList:
      server.route(REGIONS, bad);
      scenario += "wait 2000\nexpect Loading/btnRetry visible true\n"
                  "expect Loading/txtMessage text ~ReadXml::Input_EH::.*\n";
      break;
    case Stage::MapData:
      server.route(MAP, bad);
      scenario += CHOOSE + "wait 3000\nexpect txtMsg text Sorry, No offline data available for selected region!\n"
                           "tapname btnOk\nwait 1500\n";
      break;
    case Stage::LocalAddresses: {
      QFile local(dir.filePath(QStringLiteral("local.png")));
      QVERIFY(local.open(QIODevice::WriteOnly));
      local.write(png(960, 640, Qt::yellow));
      local.close();
      const QString file = QUrl::fromLocalFile(local.fileName()).toString();
      server.route(MAP, Route(mapDocument(file, file, file)));
      scenario += CHOOSE + "wait 8000\nwait 6000\nexpect DateMenu/txtStore text Dates saved for offline use: 0 of 2\n";
      break;
    }
    case Stage::AfterTheChart:
      // The map data is good; every other reply of the chart screen is bad.
      for (const QString &path : {TIDES, REPORTS, HELP, SST, DATE1, DATE2, REPORT_PICTURE})
        server.route(path, bad);
      scenario += CHOOSE + "wait 8000\nexpect MainArea/sstlayer visible true\nwait 6000\n"
                           "expect DateMenu/txtStore text Dates saved for offline use: 0 of 2\n";
      break;
    }
    run(scenario, QStringLiteral("bad"));
    const QMap<QString, QByteArray> now = storeFiles(store);
    for (auto it = good.cbegin(); it != good.cend(); ++it)
      if (stage != Stage::LocalAddresses || it.key() != u"R12/mapdata_service.xml")
        QVERIFY2(now.value(it.key()) == it.value(), qPrintable(it.key()));
    for (const QByteArray &bytes : now)
      QVERIFY(bytes != png(960, 640, Qt::yellow));
  }

  // Offline after all those visits: the chart, a stored date, the tides and
  // the written reports are the good load's.
  void offlineEveryScreenShowsTheGoodData() {
    run("wait 500\n"
        "tapname LoginScreen/appBtn\n"
        "wait 1000\n"
        "expect \"Region/~Good Banks\" visible true\n" +
            CHOOSE +
            "wait 8000\n"
            "expect MapHeader/txtRegionName text Good Banks\n"
            "expect MainArea/sstlayer visible true\n"
            "shot chart.png 480 320\n"
            "tapname RightMenu/mcDateMenu\n"
            "wait 600\n"
            "tap 200 100\n"
            "wait 2500\n"
            "expect mcSSTDate/txtTitle text Mon, Dec 21 2026\n"
            "shot date.png 480 320\n"
            "tapname RightMenu/mcReports\n"
            "wait 700\n"
            "tapname mcTideDataButton\n"
            "wait 700\n"
            "expect ArcGraph/heading visible true\n"
            "tapname CloseReport\n"
            "wait 100\n"
            "tapname RightMenu/mcReports\n"
            "wait 700\n"
            "tapname mcWrittenButton\n"
            "wait 700\n"
            "expect mcTtl1/lblTxt text Offshore Good\n",
        QStringLiteral("offline"));
    expectColour(dir.filePath(QStringLiteral("chart.png")), SST_COLOUR);
    expectColour(dir.filePath(QStringLiteral("date.png")), DATE2_COLOUR);
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestBadVisits)
#include "tst_badvisits.moc"
