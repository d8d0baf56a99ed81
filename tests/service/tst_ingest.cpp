#include "FailOnWarning.h"
#include "Ingest.h"
#include "LayerImages.h"
#include "OceanFixture.h"
#include "Shoreline.h"
#include "Support.h"
#include "fishchart/demo/Model.h"

#include <fishchart/tides/Predictor.h>
#include <fishchart/tides/StationFiles.h>
#include <fishchart/tides/TideDocument.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace fishchart::ingest;
using namespace ocean_fixture;

namespace {

const QDate Day(2025, 6, 15);
constexpr int Width = 400;

QDomElement loadDoc(const QString &file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return parseXml(f.readAll().toStdString()).documentElement();
}

struct Pixel {
  int x, y;
};
Pixel pixelOf(double lat, double lon, int width, int height) {
  return {int((lon - West) / (East - West) * width), int((North - lat) / (North - South) * height)};
}

// What the app's readout shows for a colour: the palette position's value on the range, or
// nothing (" -") for a colour of no position.
std::optional<double> readTemperature(QRgb c, double min, double max) {
  if (qAlpha(c) < 255)
    return std::nullopt;
  const int i = fishchart::demo::paletteLookup(c & 0xFFFFFF);
  if (i == 0)
    return std::nullopt;
  return min + (max - min) * i / 405;
}

} // namespace

class TestIngest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QString data, files;

  IngestOptions options(QDate date) const {
    IngestOptions o;
    o.dataDir = data;
    o.date = date;
    o.filesDir = files;
    return o;
  }

  QList<QDomElement> dates(const char *section) const {
    const QDomElement doc = loadDoc(data + QStringLiteral("/regions/%1/mapdata.xml").arg(RegionId));
    return kids(doc.firstChildElement(QLatin1StringView(section)), QStringLiteral("date"));
  }

private slots:
  void init() {
    QVERIFY(tmp.isValid());
    data = tmp.filePath(QStringLiteral("data-%1").arg(QTest::currentTestFunction()));
    files = tmp.filePath(QStringLiteral("files-%1").arg(QTest::currentTestFunction()));
    QVERIFY(writeRegion(data, regionJson(Width)));
  }

  // The shoreline reader agrees with the demo's land mask, made by another program from the
  // full-resolution shorelines, on nearly every pixel of the demo's first region.
  void shorelineMatchesTheDemoMask() {
    std::string error;
    const auto shore = Shoreline::load(Shoreline::bestFile(), &error);
    QVERIFY2(shore, error.c_str());
    const auto &r = *fishchart::demo::findRegion(1);
    const int w = 245, h = 160;
    const auto land = shore->landMask(r.north, r.south, r.west, r.east, w, h);
    const auto &coast = fishchart::demo::Coast::of(1);
    int same = 0, landBoth = 0, seaBoth = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto p = fishchart::demo::pixelCentre(r, w, h, x, y);
        const bool a = land[std::size_t(y * w + x)] != 0, b = coast.isLand(p[0], p[1]);
        same += a == b;
        landBoth += a && b;
        seaBoth += !a && !b;
      }
    QVERIFY2(same > 0.98 * w * h, qPrintable(QStringLiteral("%1 of %2 agree").arg(same).arg(w * h)));
    QVERIFY(landBoth > 0.1 * w * h && seaBoth > 0.5 * w * h);
    QCOMPARE(shore->level(33.40, -118.42), 1); // Santa Catalina Island
    QCOMPARE(shore->level(33.0, -118.0), 0);
  }

  void percentileRange() {
    Raster r;
    r.width = 110;
    r.height = 1;
    std::vector<std::uint8_t> land(110, 0);
    for (int i = 0; i < 100; ++i)
      r.values.push_back(float(i) + 0.5f);
    for (int i = 100; i < 110; ++i) {
      r.values.push_back(1000); // land never counts
      land[std::size_t(i)] = 1;
    }
    const auto range = temperatureRange(r, land);
    QVERIFY(range);
    QCOMPARE(range->min, 1.0);
    QCOMPARE(range->max, 99.0);
    std::fill(r.values.begin(), r.values.begin() + 100, std::nanf(""));
    QVERIFY(!temperatureRange(r, land));
  }

  // Each layer's image reads back the fixture's values where the fixture has good ones, white
  // where it has none, transparent over land; the documents name the images and their ranges.
  void ingestFromFiles_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("expect"); // value, cloud, land
    for (const char *s : {"cfsstimage", "sstlayers", "chllayers"}) {
      QTest::addRow("%s west", s) << s << 32.9 << -117.8 << "value";
      QTest::addRow("%s north", s) << s << 33.35 << -117.85 << "value";
      QTest::addRow("%s warm side", s) << s << 32.7 << -117.4 << "value";
      QTest::addRow("%s land", s) << s << 32.75 << -117.13 << "land";
    }
    QTest::newRow("sstlayers cloud") << "sstlayers" << 33.2 << -117.7 << "cloud";
    QTest::newRow("chllayers gap") << "chllayers" << 32.8 << -117.6 << "cloud";
  }
  void ingestFromFiles() {
    QFETCH(QString, section);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, expect);
    QVERIFY(writeFiles(files, Day));
    const IngestResult result = runIngest(options(Day));
    QVERIFY2(result.ok(), qPrintable(result.failures.join(u'\n')));
    QCOMPARE(result.regions, 1);

    const QDomElement doc = loadDoc(data + QStringLiteral("/regions/%1/mapdata.xml").arg(RegionId));
    const QDomElement map = doc.firstChildElement(QStringLiteral("map"));
    QCOMPARE(childText(map, QStringLiteral("width")).toInt(), Width);
    const int height = childText(map, QStringLiteral("height")).toInt();
    QCOMPARE(height, Width); // 0.8 by 0.8 degrees
    QCOMPARE(childText(map, QStringLiteral("startlat")), QStringLiteral("N.32.36"));
    QCOMPARE(childText(map, QStringLiteral("endlong")), QStringLiteral("W.117.54"));
    const auto list = kids(doc.firstChildElement(section), QStringLiteral("date"));
    QCOMPARE(list.size(), 1);
    const QDomElement d = list.front();
    QCOMPARE(d.attribute(QStringLiteral("id")), QStringLiteral("20250615"));
    QCOMPARE(d.attribute(QStringLiteral("default")), QStringLiteral("true"));
    const QImage img(data + QStringLiteral("/public/") + d.attribute(QStringLiteral("path")));
    QCOMPARE(img.size(), QSize(Width, height));
    const double min = d.attribute(QStringLiteral("min")).toDouble(),
                 max = d.attribute(QStringLiteral("max")).toDouble();
    const bool chl = section == u"chllayers";
    if (!chl) {
      QCOMPARE(min, std::floor(min));
      QCOMPARE(max, std::floor(max));
    }
    const Pixel p = pixelOf(lat, lon, Width, height);
    const QRgb c = img.pixel(p.x, p.y);
    if (expect == u"land") {
      QCOMPARE(qAlpha(c), 0);
    } else if (expect == u"cloud") {
      QCOMPARE(c, QRgb(0xFFFFFFFF));
    } else if (chl) {
      const int i = fishchart::demo::paletteLookup(c & 0xFFFFFF);
      QVERIFY(i > 0);
      const double truth = ocean_fixture::chl(lat, lon);
      // one palette step of the log scale, and the bilinear blend of the 0.05-degree grid
      QVERIFY2(
          std::fabs(std::log10(fishchart::demo::chlValue(i)) - std::log10(truth)) < 4.0 / 405 + 0.01,
          qPrintable(QStringLiteral("%1 mg/m3 read, %2 in the fixture").arg(fishchart::demo::chlValue(i)).arg(truth)));
    } else {
      const auto v = readTemperature(c, min, max);
      QVERIFY(v);
      const double truth = sstF(lat, lon);
      QVERIFY2(
          std::fabs(*v - truth) <= (max - min) / 405 + 0.05,
          qPrintable(
              QStringLiteral("%1 F read, %2 F in the fixture (range %3..%4)").arg(*v).arg(truth).arg(min).arg(max)));
    }
    // The region is listed, and its base map and depth label are there.
    const QDomElement regions = loadDoc(data + QStringLiteral("/regions.xml"));
    QCOMPARE(childText(kids(regions, QStringLiteral("region")).value(0), QStringLiteral("id")), QStringLiteral("11"));
    QVERIFY(QFile::exists(data + QStringLiteral("/public/images/R11/basemap.png")));
    QCOMPARE(kids(doc.firstChildElement(QStringLiteral("bathymetry")), QStringLiteral("item")).size(), 1);
    // The sun of mid-June off San Diego, in the region's zone.
    const QDomElement sun = doc.firstChildElement(QStringLiteral("sunmoon"));
    QCOMPARE(childText(sun, QStringLiteral("date")), QStringLiteral("Sunday, June 15, 2025"));
    QVERIFY2(QRegularExpression(QStringLiteral("^5:[34]\\d AM PDT$"))
                 .match(childText(sun, QStringLiteral("sunrise")))
                 .hasMatch(),
             qPrintable(childText(sun, QStringLiteral("sunrise"))));
    QVERIFY2(QRegularExpression(QStringLiteral("^8:0\\d PM PDT$"))
                 .match(childText(sun, QStringLiteral("sunset")))
                 .hasMatch(),
             qPrintable(childText(sun, QStringLiteral("sunset"))));
  }

  // The bite zones follow the fixture's temperature break (a 2.7 F step along a line near
  // 117.6 W); water far from it is grey; land stays transparent.
  void biteZonesFollowTheBreak() {
    QVERIFY(writeFiles(files, Day));
    QVERIFY(runIngest(options(Day)).ok());
    const auto list = dates("bitezone");
    QCOMPARE(list.size(), 1);
    const QImage img(data + QStringLiteral("/public/") + list[0].attribute(QStringLiteral("path")));
    QCOMPARE(img.width(), Width);
    auto at = [&](double lat, double lon) {
      const Pixel p = pixelOf(lat, lon, img.width(), img.height());
      return img.pixel(p.x, p.y);
    };
    const QRgb moderate = 0xFFFF7A4D, strong = 0xFFE8102A;
    for (double lat : {32.8, 33.0, 33.2}) {
      const double front = -117.6 + 0.25 * (lat - 33.0);
      const QRgb on = at(lat, front);
      QVERIFY2(on == moderate || on == strong, qPrintable(QString::number(on, 16)));
      const QRgb far = at(lat, -117.85);
      const int spread =
          std::max({qRed(far), qGreen(far), qBlue(far)}) - std::min({qRed(far), qGreen(far), qBlue(far)});
      QVERIFY2(spread <= 8 && qRed(far) >= 0xB4, qPrintable(QString::number(far, 16))); // grey
    }
    QCOMPARE(qAlpha(at(32.75, -117.13)), 0);
  }

  // A bathymetry grid the operator gives draws its depth contours into the base map.
  void depthContours() {
    QJsonObject region = regionJson(Width);
    region.insert(QStringLiteral("bathymetry"), QStringLiteral("gebco.nc"));
    region.insert(QStringLiteral("contours"), QJsonArray{500, 1000, 1200});
    QVERIFY(writeRegion(data, region));
    QVERIFY(QFile::copy(file("gebco"), data + QStringLiteral("/gebco.nc")));
    QVERIFY(writeFiles(files, Day));
    const IngestResult r = runIngest(options(Day));
    QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
    const QImage img(data + QStringLiteral("/public/images/R11/basemap.png"));
    // 500 m at 117.45 W, 1000 m at 117.7 W, 1200 m at 117.8 W: a contour within a pixel or two
    // of each, none half-way between.
    auto contourNear = [&](double lat, double lon) {
      const Pixel p = pixelOf(lat, lon, img.width(), img.height());
      for (int dx = -2; dx <= 2; ++dx)
        if ((img.pixel(p.x + dx, p.y) | 0xFF000000) == ContourColour)
          return true;
      return false;
    };
    for (double lat : {32.7, 33.1})
      for (double lon : {-117.45, -117.7, -117.8}) {
        QVERIFY2(contourNear(lat, lon), qPrintable(QStringLiteral("%1 %2").arg(lat).arg(lon)));
        QVERIFY(!contourNear(lat, lon + 0.05));
      }
  }

  // A product that fails leaves its layer's earlier dates; the others move on; the failure says
  // which product and why.
  void failingProductKeepsItsDates() {
    QVERIFY(writeFiles(files, Day));
    QVERIFY(runIngest(options(Day)).ok());
    const QString before = dates("cfsstimage").value(0).attribute(QStringLiteral("path"));
    QVERIFY(writeFiles(files, Day.addDays(1), {QLatin1StringView(MurDataset)}));
    const IngestResult r = runIngest(options(Day.addDays(1)));
    QCOMPARE(r.failures.size(), 1);
    QVERIFY2(r.failures[0].contains(u"cfsstimage (jplMURSST41)") && r.failures[0].contains(u"no file"),
             qPrintable(r.failures[0]));
    const auto cf = dates("cfsstimage");
    QCOMPARE(cf.size(), 1);
    QCOMPARE(cf[0].attribute(QStringLiteral("path")), before);
    QVERIFY(QFile::exists(data + QStringLiteral("/public/") + before));
    const auto sst = dates("sstlayers");
    QCOMPARE(sst.size(), 2);
    QCOMPARE(sst[0].attribute(QStringLiteral("id")), QStringLiteral("20250616"));
    QCOMPARE(sst[0].attribute(QStringLiteral("default")), QStringLiteral("true"));
    QVERIFY(!sst[1].hasAttribute(QStringLiteral("default")));
  }

  // A region naming its tide station gets that station's three days from the run's date; an
  // operator's own station file for the same station stays; a station that cannot be predicted
  // is one failure line and leaves the last tide document as it was.
  void tidesOfTheNamedStation() {
    QVERIFY(writeRegion(data, regionJson(48)));
    QVERIFY(writeFiles(files, Day));
    QVERIFY(runIngest(options(Day)).ok());
    const QString dir = data + QStringLiteral("/regions/%1").arg(RegionId);
    const auto read = [](const QString &path) {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto station = fishchart::tides::StationFiles::fromDatabase(fishchart::tides::StationFiles::defaultDatabase(),
                                                                      QStringLiteral("9410170"), nullptr);
    QVERIFY(station);
    const auto predictor = fishchart::tides::Predictor::make(*station, nullptr);
    QVERIFY(predictor);
    const QByteArray written = read(dir + QStringLiteral("/tidedata.xml"));
    QCOMPARE(written, fishchart::tides::tideDocument(*predictor, Day));
    QCOMPARE(loadDoc(dir + QStringLiteral("/tidedata.xml"))
                 .firstChildElement(QStringLiteral("date1"))
                 .attribute(QStringLiteral("label")),
             QStringLiteral("Sun, Jun 15"));

    const QByteArray own = "station=9410170\nharmonics=/nowhere/harcon.json\n";
    QFile f(dir + QStringLiteral("/tidestation"));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(own) == own.size());
    f.close();
    const IngestResult kept = runIngest(options(Day));
    QCOMPARE(read(dir + QStringLiteral("/tidestation")), own);
    QCOMPARE(kept.failures.size(), 1);
    QVERIFY2(kept.failures[0].contains(u"tides"), qPrintable(kept.failures[0]));
    QCOMPARE(read(dir + QStringLiteral("/tidedata.xml")), written);

    QJsonObject unknown = regionJson(48);
    unknown.insert(QStringLiteral("tideStation"), QStringLiteral("0000001"));
    QVERIFY(writeRegion(data, unknown));
    const IngestResult failed = runIngest(options(Day));
    QCOMPARE(failed.failures.size(), 1);
    QVERIFY2(failed.failures[0].contains(u"tides") && failed.failures[0].contains(u"0000001"),
             qPrintable(failed.failures[0]));
    QCOMPARE(read(dir + QStringLiteral("/tidestation")), QByteArray("station=0000001\nzone=America/Los_Angeles\n"));
    QCOMPARE(read(dir + QStringLiteral("/tidedata.xml")), written);
  }

  // The hot bites and buoys operators publish live in the same document: a later run keeps them
  // as they stand.
  void publishedItemsSurviveARun() {
    QVERIFY(writeRegion(data, regionJson(48)));
    QVERIFY(writeFiles(files, Day));
    QVERIFY(runIngest(options(Day)).ok());
    const QString doc = data + QStringLiteral("/regions/%1/mapdata.xml").arg(RegionId);
    QFile f(doc);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    QVERIFY(text.contains("<hotbytes/>") && text.contains("<buoys/>"));
    text.replace("<hotbytes/>",
                 "<hotbytes><item label=\"1\" species=\"Yellowtail\"><note>Boils &amp; birds</note></item></hotbytes>");
    text.replace("<buoys/>", "<buoys><item id=\"46086\" name=\"San Clemente Basin\"/></buoys>");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size());
    f.close();

    QVERIFY(writeFiles(files, Day.addDays(1)));
    QVERIFY(runIngest(options(Day.addDays(1))).ok());
    const QDomElement root = loadDoc(doc);
    QCOMPARE(dates("sstlayers").size(), 2);
    const QDomElement bite =
        root.firstChildElement(QStringLiteral("hotbytes")).firstChildElement(QStringLiteral("item"));
    QCOMPARE(bite.attribute(QStringLiteral("species")), QStringLiteral("Yellowtail"));
    QCOMPARE(childText(bite, QStringLiteral("note")), QStringLiteral("Boils & birds"));
    QCOMPARE(kids(root.firstChildElement(QStringLiteral("buoys")), QStringLiteral("item")).size(), 1);
    QVERIFY(!QFile::exists(doc + QStringLiteral(".lock")));
  }

  // Nine daily runs keep the last seven days; the older images go.
  void keepsSevenDays() {
    QVERIFY(writeRegion(data, regionJson(48)));
    QStringList first;
    for (int k = 0; k < 9; ++k) {
      QVERIFY(writeFiles(files, Day.addDays(k)));
      QVERIFY(runIngest(options(Day.addDays(k))).ok());
      if (k == 0)
        for (const QDomElement &d : dates("chllayers"))
          first << d.attribute(QStringLiteral("path"));
    }
    const auto list = dates("chllayers");
    QCOMPARE(list.size(), 7);
    QCOMPARE(list.front().attribute(QStringLiteral("id")), Day.addDays(8).toString(QStringLiteral("yyyyMMdd")));
    QCOMPARE(list.back().attribute(QStringLiteral("id")), Day.addDays(2).toString(QStringLiteral("yyyyMMdd")));
    QCOMPARE(first.size(), 1);
    QVERIFY(!QFile::exists(data + QStringLiteral("/public/") + first[0]));
    for (const QDomElement &d : list)
      QVERIFY(QFile::exists(data + QStringLiteral("/public/") + d.attribute(QStringLiteral("path"))));
  }

  // The command says what failed, one line each, and exits with 1; a clean run exits with 0.
  void commandLine() {
    QVERIFY(writeFiles(files, Day, {QLatin1StringView(ChlDataset), QLatin1StringView(L3sDataset)}));
    auto run = [&](const QStringList &args, QByteArray *err) {
      QProcess p;
      p.start(QStringLiteral(FISHCHART_INGEST_BINARY), args);
      if (!p.waitForFinished(120000))
        return -1;
      *err = p.readAllStandardError();
      return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QByteArray err;
    const QStringList args{QStringLiteral("--data"),  data, QStringLiteral("--date"), QStringLiteral("2025-06-15"),
                           QStringLiteral("--files"), files};
    QCOMPARE(run(args, &err), 1);
    const QList<QByteArray> lines = err.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains("sstlayer (noaacwLEOACSPOSSTL3SnrtCDaily): no file") ||
                 lines[1].contains("sstlayer (noaacwLEOACSPOSSTL3SnrtCDaily): no file"),
             err.constData());
    QVERIFY(err.contains("chllayer (nesdisVHNSQchlaDaily): no file"));
    QCOMPARE(dates("cfsstimage").size(), 1);
    QVERIFY(writeFiles(files, Day));
    QCOMPARE(run(args, &err), 0);
    QCOMPARE(err, QByteArray());
    QCOMPARE(run({QStringLiteral("--data"), data, QStringLiteral("--erddap"), QStringLiteral("http://x"),
                  QStringLiteral("--files"), files},
                 &err),
             2);
  }

  // A region file that cannot be used is named with its reason; nothing is written for it.
  void badRegionFile_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("why");
    QTest::newRow("seconds in a bound") << "north" << QJsonValue(33.401) << "whole minutes";
    QTest::newRow("south of north") << "south" << QJsonValue(33.5) << "bounds";
    QTest::newRow("image too wide") << "imageWidth" << QJsonValue(9000) << "imageWidth";
    QTest::newRow("dataset with a slash")
        << "products"
        << QJsonValue(QJsonObject{
               {QStringLiteral("sstlayer"), QJsonObject{{QStringLiteral("dataset"), QStringLiteral("../x")},
                                                        {QStringLiteral("variable"), QStringLiteral("sst")}}}})
        << "names of letters";
    QTest::newRow("time zone unknown") << "timeZone" << QJsonValue(QStringLiteral("Mars/Olympus")) << "not a time zone";
    QTest::newRow("unknown layer") << "products" << QJsonValue(QJsonObject{{QStringLiteral("wind"), QJsonObject{}}})
                                   << "unknown product";
  }
  void badRegionFile() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, why);
    QJsonObject region = regionJson(Width);
    region.insert(key, value);
    QVERIFY(writeRegion(data, region));
    QVERIFY(writeFiles(files, Day));
    const IngestResult r = runIngest(options(Day));
    QCOMPARE(r.failures.size(), 1);
    QVERIFY2(r.failures[0].contains(why) && r.failures[0].contains(u"region.json"), qPrintable(r.failures[0]));
    QVERIFY(!QFile::exists(data + QStringLiteral("/regions/11/mapdata.xml")));
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestIngest)
#include "tst_ingest.moc"
