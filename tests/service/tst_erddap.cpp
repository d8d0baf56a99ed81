#include "ErddapStandIn.h"
#include "FailOnWarning.h"
#include "Ingest.h"
#include "OceanFixture.h"
#include "Support.h"

#include <QTemporaryDir>
#include <QTest>

using namespace fishchart::ingest;
using namespace ocean_fixture;
using Mode = ErddapStandIn::Mode;

Q_DECLARE_METATYPE(ErddapStandIn::Mode)

namespace {

const QDate Day(2025, 6, 15);

} // namespace

class TestErddap : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QString data;
  std::unique_ptr<ErddapStandIn> erddap;

  void serve(Mode murMode) {
    erddap->add(QLatin1StringView(MurDataset),
                {file("mur"), {QStringLiteral("analysed_sst"), QStringLiteral("mask")}, murMode, file("chl")});
    erddap->add(
        QLatin1StringView(L3sDataset),
        {file("l3s"), {QStringLiteral("sea_surface_temperature"), QStringLiteral("quality_level")}, Mode::Serve, {}});
    erddap->add(QLatin1StringView(ChlDataset), {file("chl"), {QStringLiteral("chlor_a")}, Mode::Serve, {}});
  }

  IngestOptions options() const {
    IngestOptions o;
    o.dataDir = data;
    o.date = Day;
    o.erddapBase = erddap->base();
    o.fetch.firstPauseMs = 0; // the back-off is the same, without the waiting
    o.fetch.maxBytes = 1 << 20;
    o.fetch.totalSeconds = 20;
    return o;
  }

  QList<QDomElement> dates(const char *section) const {
    QFile f(data + QStringLiteral("/regions/%1/mapdata.xml").arg(RegionId));
    if (!f.open(QIODevice::ReadOnly))
      return {};
    return kids(parseXml(f.readAll().toStdString()).documentElement().firstChildElement(QLatin1StringView(section)),
                QStringLiteral("date"));
  }

private slots:
  void init() {
    data = tmp.filePath(QStringLiteral("data-%1-%2").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    QVERIFY(writeRegion(data, regionJson(64)));
    erddap = std::make_unique<ErddapStandIn>();
  }
  void cleanup() { erddap.reset(); }

  // The addresses follow the grammar: the date at the product's time of day, the altitude where
  // there is one, latitudes in the server's order, longitudes in its range; each product's
  // quality or mask variable in the same request.
  void requestsFollowTheGrammar() {
    serve(Mode::Serve);
    const IngestResult r = runIngest(options());
    QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
    std::map<QString, ErddapStandIn::Request> byDataset;
    for (const auto &q : erddap->requests())
      byDataset[q.dataset] = q;
    QCOMPARE(byDataset.size(), std::size_t(3));
    const auto &mur = byDataset[QLatin1StringView(MurDataset)];
    QCOMPARE(mur.variables, (QStringList{QStringLiteral("analysed_sst"), QStringLiteral("mask")}));
    QCOMPARE(mur.groups, (QStringList{QStringLiteral("(2025-06-15T09:00:00Z)"), QStringLiteral("(32.5000):1:(33.5000)"),
                                      QStringLiteral("(-118.0000):1:(-117.0000)")}));
    const auto &l3s = byDataset[QLatin1StringView(L3sDataset)];
    QCOMPARE(l3s.groups, (QStringList{QStringLiteral("(2025-06-15T12:00:00Z)"), QStringLiteral("(33.5000):1:(32.5000)"),
                                      QStringLiteral("(242.0000):1:(243.0000)")}));
    const auto &chl = byDataset[QLatin1StringView(ChlDataset)];
    QCOMPARE(chl.groups.size(), 4);
    QCOMPARE(chl.groups[1], QStringLiteral("(0.0)"));
    for (const char *s : {"sstlayers", "chllayers", "cfsstimage"})
      QCOMPARE(dates(s).size(), 1);
  }

  // A product's own server is asked instead of --erddap's.
  void productServer() {
    serve(Mode::Serve);
    QJsonObject region = regionJson(64);
    QJsonObject products = region.value(u"products").toObject();
    QJsonObject chl = products.value(u"chllayer").toObject();
    chl.insert(QStringLiteral("server"), erddap->base());
    products.insert(QStringLiteral("chllayer"), chl);
    region.insert(QStringLiteral("products"), products);
    QVERIFY(writeRegion(data, region));
    IngestOptions o = options();
    o.erddapBase = QStringLiteral("http://127.0.0.1:1/erddap"); // nothing listens there
    o.fetch.attempts = 1;
    const IngestResult r = runIngest(o);
    QCOMPARE(r.failures.size(), 3); // the two products of that server, and the bite zones without them
    QCOMPARE(dates("chllayers").size(), 1);
    QCOMPARE(erddap->count(QLatin1StringView(ChlDataset)), 1);
    QVERIFY(r.failures.filter(QStringLiteral("127.0.0.1:1/erddap/griddap/jplMURSST41.nc")).size() == 1);
  }

  // A failing server fails that product alone, with a line saying why; passing trouble is tried
  // again; the reply that never ends is cut at the cap.
  void serverFailures_data() {
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("why"); // empty: the retry succeeds
    QTest::addColumn<int>("requests");
    QTest::newRow("404") << Mode::NotFound << "HTTP status 404" << 1;
    QTest::newRow("500") << Mode::ServerError << "HTTP status 500" << 3;
    QTest::newRow("500 once") << Mode::ServerErrorOnce << "" << 2;
    QTest::newRow("cut file") << Mode::Cut << "closed" << 3;
    QTest::newRow("without the variable") << Mode::WithoutVariable << "no variable analysed_sst" << 1;
    QTest::newRow("endless reply") << Mode::Endless << "larger than 1048576 bytes" << 1;
  }
  void serverFailures() {
    QFETCH(Mode, mode);
    QFETCH(QString, why);
    QFETCH(int, requests);
    serve(mode);
    const IngestResult r = runIngest(options());
    QCOMPARE(erddap->count(QLatin1StringView(MurDataset)), requests);
    QCOMPARE(dates("sstlayers").size(), 1);
    QCOMPARE(dates("chllayers").size(), 1);
    if (why.isEmpty()) {
      QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
      QCOMPARE(dates("cfsstimage").size(), 1);
      return;
    }
    QCOMPARE(r.failures.size(), 1);
    QVERIFY2(r.failures[0].startsWith(u"region 11 cfsstimage (jplMURSST41): ") && r.failures[0].contains(why),
             qPrintable(r.failures[0]));
    QVERIFY(!r.failures[0].contains(u'?')); // the address without its query
    QCOMPARE(dates("cfsstimage").size(), 0);
    QVERIFY(QDir(data + QStringLiteral("/.ingest")).isEmpty()); // no download left behind
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestErddap)
#include "tst_erddap.moc"
