#include "ChartFixture.h"

#include "services/MapRequest.h"
#include "services/ReadyForSea.h"
#include "widgets/AlertBox.h"

#include "shell/DebugWindow.h"
#include "shell/FlashVariable.h"

#include <QDir>
#include <QFile>

using testhttp::Mode;
using testhttp::Route;

namespace {
const QString PROBE_PATH = QStringLiteral("/chart/");
const QString MAP_PATH = QStringLiteral("/chart/service/mapdata_service.php");
const QByteArray OLD = "old stored bytes";

QStringList storedImages(const QString &store) {
  return QDir(store + u"/R12/images").entryList(QDir::Files, QDir::Name);
}
QByteArray bytesOf(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// An online chart load keeps every stored image until its replacement is in,
// and drops only what the new document no longer lists, once it is done.
class TestStoredImages : public QObject {
  Q_OBJECT

  std::unique_ptr<charttest::ChartFixture> fx;
  std::unique_ptr<MapRequest> request;

  void put(const QString &name, const QByteArray &bytes) {
    QString path = fx->store.path() + u"/R12/images/" + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

private slots:
  void init() {
    fx = std::make_unique<charttest::ChartFixture>();
    Global::stage = fx->root();
    auto *console = new DebugWindow;
    fx->root()->addChild(console);
    DebugWindow::inst = console;
    FlashVariable::inst = new FlashVariable(&fx->session);
    FlashVariable::inst->regionId = QStringLiteral("12");
    platform::AppSettings::setSiteUrl(fx->server.urlText(QStringLiteral("/chart/")));
    fx->server.route(PROBE_PATH, Route("ok"));
    request = std::make_unique<MapRequest>();
    MapRequest *r = request.get();
    connect(r, &MapRequest::configureMapArea, fx->map(), [this, r] { fx->map()->configureMapArea(r->MapXml); });
    connect(fx->map(), &MapArea::handOutSections, r, [r] {
      r->loadHotByteLocation();
      r->loadBuoysLocation();
      r->loadSSTAndCHLLayers();
      r->loadBathymetryLocation();
    });
  }
  void cleanup() {
    request.reset();
    if (DebugWindow::inst)
      DebugWindow::inst->removeFromParentAndDelete();
    fx.reset();
    Global::stage = nullptr;
  }

  void onlineLoadKeepsStoredImages_data() {
    QTest::addColumn<Route>("firstImage");
    QTest::addColumn<bool>("mapFails");
    QTest::addColumn<bool>("firstReplaced");
    QByteArray fresh = charttest::png(8, 8, Qt::red);
    QTest::newRow("every image in") << Route(fresh).type("image/png") << false << true;
    QTest::newRow("image: server error") << Route(Mode::ServerError, fresh) << false << false;
    QTest::newRow("image: link dropped") << Route(Mode::Drop, fresh).after(40) << false << false;
    QTest::newRow("image: cut short") << Route(Mode::Truncated, fresh).after(40) << false << false;
    QTest::newRow("image: not a picture") << Route("<html/>") << false << false;
    QTest::newRow("map data fails") << Route(fresh).type("image/png") << true << false;
  }
  void onlineLoadKeepsStoredImages() {
    QFETCH(Route, firstImage);
    QFETCH(bool, mapFails);
    QFETCH(bool, firstReplaced);
    QByteArray second = charttest::png(8, 8, Qt::blue);
    fx->server.route(QStringLiteral("/img/first.png"), firstImage);
    QString secondUrl = fx->serve(QStringLiteral("/img/second.png"), second);
    QString layers =
        charttest::LATLONG_ONLY + QStringLiteral("<layer id=\"1\" name=\"sstlayer\" active=\"true\">%1</layer>"
                                                 "<layer id=\"2\" name=\"chllayer\" active=\"true\">%2</layer>")
                                      .arg(fx->server.urlText(QStringLiteral("/img/first.png")), secondUrl);
    QString doc = charttest::mapDocument(layers);
    doc.replace(QStringLiteral("</mapdata>"),
                QStringLiteral("<sstlayers><date id=\"20261222\" path=\"http://127.0.0.1:1/a.png\">Tue</date>"
                               "</sstlayers><chllayers/><cfsstimage><date id=\"7\" path=\"\">Mon</date></cfsstimage>"
                               "<bitezone/></mapdata>"));
    fx->server.route(MAP_PATH, mapFails ? Route(Mode::ServerError) : Route(doc.toUtf8()));

    // Stored by an earlier load: both layers, dates still listed and gone.
    const QStringList before{QStringLiteral("1sstlayer.png"),  QStringLiteral("2chllayer.png"),
                             QStringLiteral("9gone.png"),      QStringLiteral("L_SST20261222.png"),
                             QStringLiteral("L_CFSST7.png"),   QStringLiteral("L_SST19990101.png"),
                             QStringLiteral("L_BiteZone3.png")};
    for (const QString &name : before)
      put(name, OLD);

    request->sendRequest();
    for (int t = 0; t < 6000 && !fx->map()->isComplete() && !request->alertBox(); t += 16)
      fx->driver.wait(16);
    QVERIFY(fx->map()->isComplete() || request->alertBox());
    fx->driver.wait(100);
    const QString images = fx->store.path() + u"/R12/images/";
    if (mapFails) {
      QVERIFY(request->alertBox());
      QStringList all = before;
      all.sort();
      QCOMPARE(storedImages(fx->store.path()), all);
      for (const QString &name : before)
        QCOMPARE(bytesOf(images + name), OLD);
      return;
    }
    // Replaced where the new image came in, kept where it did not.
    QCOMPARE(bytesOf(images + u"1sstlayer.png"), firstReplaced ? charttest::png(8, 8, Qt::red) : OLD);
    QCOMPARE(bytesOf(images + u"2chllayer.png"), second);
    QCOMPARE(bytesOf(images + u"L_SST20261222.png"), OLD);
    // What the document no longer lists is gone.
    QStringList expected{QStringLiteral("1sstlayer.png"), QStringLiteral("2chllayer.png"),
                         QStringLiteral("L_CFSST7.png"), QStringLiteral("L_SST20261222.png")};
    QCOMPARE(storedImages(fx->store.path()), expected);
  }
  // One bad visit (a 200 reply that is not map data) changes nothing stored;
  // a good document whose images did not all come in leaves the images of
  // the copy it replaced, which go once its own are stored.
  void replacedDocumentsImagesStayUntilNewOnesAreIn_data() {
    QTest::addColumn<QByteArray>("mapReply");
    QTest::addColumn<bool>("newImageServed");
    QTest::addColumn<QStringList>("left");
    const QByteArray fresh = "fresh";
    QTest::newRow("error reply with 200")
        << QByteArray("<response><status>false</status><message>No such region.</message></response>") << true
        << QStringList{QStringLiteral("2oldname.png"), QStringLiteral("9stray.png")};
    QTest::newRow("web page with 200") << QByteArray("<html><body>Maintenance</body></html>") << true
                                       << QStringList{QStringLiteral("2oldname.png"), QStringLiteral("9stray.png")};
    QTest::newRow("new image fails") << fresh << false << QStringList{QStringLiteral("2oldname.png")};
    QTest::newRow("new image in") << fresh << true << QStringList{QStringLiteral("3newname.png")};
  }
  void replacedDocumentsImagesStayUntilNewOnesAreIn() {
    QFETCH(QByteArray, mapReply);
    QFETCH(bool, newImageServed);
    QFETCH(QStringList, left);
    const QByteArray newImage = charttest::png(8, 8, Qt::green);
    fx->server.route(QStringLiteral("/img/old.png"), Route(charttest::png(8, 8, Qt::red)).type("image/png"));
    fx->server.route(QStringLiteral("/img/new.png"),
                     newImageServed ? Route(newImage).type("image/png") : Route(Mode::ServerError, newImage));
    auto docWith = [this](const QString &id, const QString &name, const QString &path) {
      return charttest::mapDocument(charttest::LATLONG_ONLY +
                                    QStringLiteral("<layer id=\"%1\" name=\"%2\" active=\"true\">%3</layer>")
                                        .arg(id, name, fx->server.urlText(path)))
          .toUtf8();
    };
    const QByteArray previous = docWith(QStringLiteral("2"), QStringLiteral("oldname"), QStringLiteral("/img/old.png"));
    const QByteArray next = docWith(QStringLiteral("3"), QStringLiteral("newname"), QStringLiteral("/img/new.png"));
    const QString storedDoc = fx->store.path() + u"/R12/mapdata_service.xml";
    QDir().mkpath(fx->store.path() + u"/R12");
    {
      QFile f(storedDoc);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(previous);
    }
    put(QStringLiteral("2oldname.png"), OLD);
    put(QStringLiteral("9stray.png"), OLD);
    fx->server.route(MAP_PATH, Route(mapReply == "fresh" ? next : mapReply).type("text/xml"));

    request->sendRequest();
    for (int t = 0; t < 6000 && !fx->map()->isComplete() && !request->alertBox(); t += 16)
      fx->driver.wait(16);
    fx->driver.wait(100);
    QCOMPARE(storedImages(fx->store.path()), left);
    if (mapReply != "fresh") {
      QVERIFY(request->alertBox());
      QCOMPARE(bytesOf(storedDoc), previous);
      QCOMPARE(bytesOf(fx->store.path() + u"/R12/images/2oldname.png"), OLD);
    } else if (newImageServed) {
      QCOMPARE(bytesOf(fx->store.path() + u"/R12/images/3newname.png"), newImage);
    }
  }
  // The dates of the replaced document stay while the new document's dates
  // are not yet copied, and go with the sweep after the copy pass.
  void replacedDatesGoOnceTheNewOnesAreCopied() {
    const QByteArray image = charttest::png(8, 8, Qt::green);
    fx->server.route(QStringLiteral("/img/layer.png"), Route(image).type("image/png"));
    auto docWith = [this](const QString &dateId) {
      QString doc = charttest::mapDocument(
          charttest::LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"sstlayer\" active=\"true\">%1</layer>")
                                        .arg(fx->server.urlText(QStringLiteral("/img/layer.png"))));
      doc.replace(QStringLiteral("</mapdata>"),
                  QStringLiteral("<sstlayers><date id=\"%1\" path=\"http://127.0.0.1:1/d.png\">Tue</date></sstlayers>"
                                 "</mapdata>")
                      .arg(dateId));
      return doc.toUtf8();
    };
    QDir().mkpath(fx->store.path() + u"/R12");
    {
      QFile f(fx->store.path() + u"/R12/mapdata_service.xml");
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(docWith(QStringLiteral("1")));
    }
    put(QStringLiteral("2sstlayer.png"), OLD);
    put(QStringLiteral("L_SST1.png"), OLD);
    fx->server.route(MAP_PATH, Route(docWith(QStringLiteral("2"))).type("text/xml"));

    request->sendRequest();
    for (int t = 0; t < 6000 && !fx->map()->isComplete(); t += 16)
      fx->driver.wait(16);
    fx->driver.wait(100);
    QVERIFY(fx->map()->isComplete());
    QCOMPARE(storedImages(fx->store.path()),
             (QStringList{QStringLiteral("2sstlayer.png"), QStringLiteral("L_SST1.png")}));
    // What the date copy pass leaves; then its sweep.
    put(QStringLiteral("L_SST2.png"), image);
    request->sweepImages();
    fx->driver.wait(100);
    QCOMPARE(storedImages(fx->store.path()),
             (QStringList{QStringLiteral("2sstlayer.png"), QStringLiteral("L_SST2.png")}));
  }
  // A date the service's document gained after the chart loaded, fetched by
  // the sea download (which stores the newer document), is part of the
  // store: the sweep after the date copy pass leaves it.
  void seaDownloadsNewerDateSurvivesTheSweep() {
    const QByteArray image = charttest::png(8, 8, Qt::green);
    fx->server.route(QStringLiteral("/img/layer.png"), Route(image).type("image/png"));
    for (const char *date : {"/img/d1.png", "/img/d2.png"})
      fx->server.route(QString::fromLatin1(date), Route(image).type("image/png"));
    auto docWith = [this](const QStringList &dateIds) {
      QString dates;
      for (const QString &id : dateIds)
        dates += QStringLiteral("<date id=\"%1\" path=\"%2\">Day %1</date>")
                     .arg(id, fx->server.urlText(QStringLiteral("/img/d%1.png").arg(id)));
      QString doc = charttest::mapDocument(
          charttest::LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"sstlayer\" active=\"true\">%1</layer>")
                                        .arg(fx->server.urlText(QStringLiteral("/img/layer.png"))));
      doc.replace(QStringLiteral("</mapdata>"), u"<sstlayers>" + dates + u"</sstlayers></mapdata>");
      return doc.toUtf8();
    };
    fx->server.route(MAP_PATH, Route(docWith({QStringLiteral("1")})).type("text/xml"));
    request->sendRequest();
    for (int t = 0; t < 6000 && !fx->map()->isComplete(); t += 16)
      fx->driver.wait(16);
    fx->driver.wait(100);
    QVERIFY(fx->map()->isComplete());
    // The date copy pass of the loaded document.
    put(QStringLiteral("L_SST1.png"), image);

    // The service's document gains a date; the sea download fetches it.
    fx->server.route(MAP_PATH, Route(docWith({QStringLiteral("1"), QStringLiteral("2")})).type("text/xml"));
    fx->server.route(QStringLiteral("/chart/service/tidedata_service.php"),
                     Route("<tides><date1/></tides>").type("text/xml"));
    fx->server.route(QStringLiteral("/chart/service/get_reports.php"), Route("<reports/>").type("text/xml"));
    fx->server.route(QStringLiteral("/chart/swfData/xml/help.xml"), Route("<help/>").type("text/xml"));
    ReadyForSea sea(ManageFile::inst, fx->root());
    sea.survey();
    for (int t = 0; t < 10000 && sea.state() != ReadyForSea::State::Surveyed; t += 16)
      fx->driver.wait(16);
    QCOMPARE(sea.state(), ReadyForSea::State::Surveyed);
    sea.download();
    for (int t = 0; t < 10000 && sea.state() != ReadyForSea::State::Done; t += 16)
      fx->driver.wait(16);
    QCOMPARE(sea.state(), ReadyForSea::State::Done);
    fx->driver.wait(100);
    QVERIFY(storedImages(fx->store.path()).contains(QStringLiteral("L_SST2.png")));

    // The date copy pass ends and sweeps.
    request->sweepImages();
    fx->driver.wait(100);
    QCOMPARE(storedImages(fx->store.path()), (QStringList{QStringLiteral("2sstlayer.png"), QStringLiteral("L_SST1.png"),
                                                          QStringLiteral("L_SST2.png")}));
  }
};

FISHCHART_TEST_MAIN(TestStoredImages)
#include "tst_storedimages.moc"
