#include "FailOnWarning.h"
#include "Support.h"
#include "fishchart/demo/Generator.h"
#include "fishchart/demo/Model.h"
#include "fishchart/tides/Predictor.h"
#include "fishchart/tides/StationFiles.h"
#include "fishchart/tides/TideDocument.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace fishchart::demo;

namespace {

const QDate Day(2025, 6, 15);

QDomElement load(const QString &file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  QByteArray data = f.readAll();
  return parseXml(data.toStdString()).documentElement();
}

// Every attribute the chart reads is present on each element.
bool hasAll(const QDomElement &e, const QStringList &attributes, QString *missing) {
  for (const QString &a : attributes)
    if (!e.hasAttribute(a)) {
      *missing = e.tagName() + u'@' + a;
      return false;
    }
  return true;
}

bool hasChildren(const QDomElement &e, const QStringList &names, QString *missing) {
  for (const QString &n : names)
    if (e.firstChildElement(n).isNull()) {
      *missing = e.tagName() + u'/' + n;
      return false;
    }
  return true;
}

} // namespace

class TestDemoData : public QObject {
  Q_OBJECT

private:
  QTemporaryDir full;  // the real defaults
  QTemporaryDir small; // small pictures, for the tests that generate again
  Options smallOptions;

  QString doc(const QString &root, int region, const char *name) const {
    return root + QStringLiteral("/regions/%1/").arg(region) + QLatin1StringView(name);
  }

private slots:
  void initTestCase() {
    QString error;
    QVERIFY2(generate(full.path().toStdString(), Day, &error), qPrintable(error));
    smallOptions.imageWidth = 120;
    smallOptions.frameWidth = 40;
    smallOptions.framesPerDay = 2;
    QVERIFY2(generate(small.path().toStdString(), Day, smallOptions, &error), qPrintable(error));
  }

  void paletteTable() {
    const auto &p = palette();
    QCOMPARE(p[0], QRgb(0x750A89));
    QCOMPARE(p[202], QRgb(0x88FE80));
    QCOMPARE(p[320], QRgb(0xFE8000));
    QCOMPARE(p[404], QRgb(0x880900));
    QCOMPARE(paletteLookup(0xFFFFFF), 0);
    QCOMPARE(paletteLookup(0x750A89), 0);
    QCOMPARE(paletteLookup(0x880900), 398); // a repeated colour reads as its first position
    QCOMPARE(paletteLookup(0xFF0000), 0);
    // A value maps to a colour that reads back as itself.
    for (double v = 50.05; v < 90; v += 0.37) {
      const int i = palettePosition(v, 50, 90);
      QCOMPARE(paletteLookup(p[std::size_t(i)]), i);
    }
  }

  void regionList() {
    const QDomElement root = load(full.path() + QStringLiteral("/regions.xml"));
    const auto list = kids(root, "region");
    QCOMPARE(list.size(), qsizetype(regions().size()));
    QVERIFY(list.size() >= 3);
    for (const auto &r : list) {
      QVERIFY(childText(r, "id").toInt() > 0);
      QVERIFY(!childText(r, "name").isEmpty());
    }
  }

  void mapDocuments_data() {
    QTest::addColumn<int>("region");
    for (const Region &r : regions())
      QTest::newRow(qPrintable(r.name)) << r.id;
  }

  // The map-data document carries every element and attribute the chart reads, with sensible values.
  void mapDocuments() {
    QFETCH(int, region);
    const Region &r = *findRegion(region);
    const QDomElement root = load(doc(full.path(), region, "mapdata.xml"));
    QString missing;
    QVERIFY2(hasChildren(root,
                         {"map", "hotbytes", "buoys", "bathymetry", "sstlayers", "chllayers", "cfsstimage", "bitezone",
                          "sunmoon"},
                         &missing),
             qPrintable(missing));
    const QDomElement map = root.firstChildElement("map");
    QVERIFY2(hasChildren(map, {"width", "height", "startlat", "endlat", "startlong", "endlong", "location", "layers"},
                         &missing),
             qPrintable(missing));
    QVERIFY(childText(map, "width").toInt() >= 1600);
    // North latitudes and west longitudes only: the end lies north and west of the start.
    QVERIFY(boundDegrees(childText(map, "endlat")) > boundDegrees(childText(map, "startlat")));
    QVERIFY(boundDegrees(childText(map, "endlong")) < boundDegrees(childText(map, "startlong")));
    QVERIFY(childText(map, "startlat").startsWith(u"N.") && childText(map, "startlong").startsWith(u"W."));

    QStringList names;
    for (const auto &l : kids(map.firstChildElement("layers"), "layer")) {
      QVERIFY2(hasAll(l,
                      {"id", "name", "title", "active", "radiobutton", "min", "max", "selected", "type", "gridcolor"},
                      &missing),
               qPrintable(missing));
      names << l.attribute("name");
      if (l.attribute("name") == u"sstlayer" || l.attribute("name") == u"cfsstimage")
        QVERIFY(l.attribute("max").toDouble() > l.attribute("min").toDouble());
      if (l.attribute("type") == u"radio")
        QVERIFY(QFileInfo::exists(full.path() + QStringLiteral("/public/") + l.text()));
    }
    for (const char *n : {"latlong", "sstlayer", "chllayer", "cfsstimage", "bitezone", "mapdetaillayer",
                          "hotebytelocation", "buyos", "basemap"})
      QVERIFY2(names.contains(QLatin1StringView(n)), n);
    QCOMPARE(names.count(QStringLiteral("latlong")), 1);

    // Hot bites: a dozen or more, several species and categories, ages by icon, notes short and long.
    const auto bites = kids(root.firstChildElement("hotbytes"), "item");
    QVERIFY(bites.size() >= 12);
    QSet<QString> species, categories, icons;
    int longNotes = 0, shortNotes = 0;
    for (const auto &b : bites) {
      QVERIFY2(hasAll(b, {"label", "species", "category", "latitude", "longitude", "icon", "date"}, &missing),
               qPrintable(missing));
      species << b.attribute("species");
      categories << b.attribute("category");
      icons << b.attribute("icon");
      (b.text().size() > 100 ? longNotes : shortNotes) += 1;
      const double lat = boundDegrees(b.attribute("latitude")), lon = boundDegrees(b.attribute("longitude"));
      QVERIFY(lat > r.south && lat < r.north && lon > r.west && lon < r.east);
      QVERIFY2(!Coast::of(region).isLand(lat, lon), qPrintable(b.attribute("latitude")));
    }
    QVERIFY(species.size() >= 4);
    QVERIFY(categories.size() >= 3);
    QVERIFY(icons.size() >= 3);
    QVERIFY(icons.subtract(QSet<QString>{"Day1", "Day2", "Day3", "Day45"}).isEmpty());
    QVERIFY(longNotes > 0 && shortNotes > 0);

    const auto buoys = kids(root.firstChildElement("buoys"), "item");
    QVERIFY(!buoys.isEmpty());
    for (const auto &b : buoys) {
      QVERIFY2(hasAll(b, {"number", "label", "latitude", "longitude", "icon"}, &missing), qPrintable(missing));
      QVERIFY2(hasChildren(b, {"tooltip", "report", "link"}, &missing), qPrintable(missing));
      const double lat = boundDegrees(b.attribute("latitude")), lon = boundDegrees(b.attribute("longitude"));
      QVERIFY(lat > r.south && lat < r.north && lon > r.west && lon < r.east);
      QVERIFY(!Coast::of(region).isLand(lat, lon));
      QVERIFY(QFileInfo::exists(full.path() + QStringLiteral("/public/") + childText(b, "link")));
      QVERIFY(childText(b, "report").contains(u"<b>") && childText(b, "tooltip").contains(u"<br/>"));
    }
    const auto depth = kids(root.firstChildElement("bathymetry"), "item");
    QVERIFY(depth.size() >= 8);
    int numberFonts = 0, wordFonts = 0;
    for (const auto &f : depth) {
      QVERIFY2(hasAll(f, {"name", "latitude", "longitude", "font"}, &missing), qPrintable(missing));
      const double lat = boundDegrees(f.attribute("latitude"));
      QVERIFY(lat > r.south && lat < r.north);
      bool number = false;
      f.attribute("font").toInt(&number);
      (number ? numberFonts : wordFonts) += 1;
    }
    // Sizes as numbers, and words where the chart takes its default size.
    QVERIFY(numberFonts > 0 && wordFonts > 0);

    for (const char *section : {"sstlayers", "chllayers", "cfsstimage", "bitezone"}) {
      const auto dates = kids(root.firstChildElement(QLatin1StringView(section)), "date");
      QCOMPARE(dates.size(), 7);
      int defaults = 0;
      QSet<QString> ids;
      for (const auto &d : dates) {
        QVERIFY2(hasAll(d, {"id", "path", "min", "max"}, &missing), qPrintable(missing));
        QVERIFY(!d.text().isEmpty());
        ids << d.attribute("id");
        defaults += d.attribute("default") == u"true";
        QVERIFY(QFileInfo::exists(full.path() + QStringLiteral("/public/") + d.attribute("path")));
      }
      QCOMPARE(ids.size(), 7);
      QCOMPARE(defaults, 1);
    }
    QVERIFY2(hasChildren(root.firstChildElement("sunmoon"),
                         {"date", "sunrise", "sunset", "label1", "label2", "beforepercent", "currentpercent"},
                         &missing),
             qPrintable(missing));
  }

  void otherDocuments() {
    const QString root = full.path();
    QString missing;
    for (const Region &r : regions()) {
      const QDomElement tides = load(doc(root, r.id, "tidedata.xml"));
      for (const char *day : {"date1", "date2", "date3"}) {
        const QDomElement d = tides.firstChildElement(QLatin1StringView(day));
        QVERIFY(!d.attribute("label").isEmpty());
        const auto readings = kids(d, "time");
        QVERIFY(readings.size() >= 24);
        for (const auto &t : readings) {
          QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(t.text()).hasMatch());
          bool ok = false;
          const double h = t.attribute("value").toDouble(&ok);
          QVERIFY(ok && h > -2.5 && h < 8);
        }
      }
      const auto items = kids(load(doc(root, r.id, "reports.xml")), "item");
      QCOMPARE(items.size(), 3);
      // Each picture has its marker; the last report has one marker more
      // than pictures, so readers meet that case on every region.
      QList<qsizetype> extraMarkers;
      for (const auto &i : items) {
        QVERIFY(!childText(i, "title").isEmpty());
        const auto images = kids(i.firstChildElement("images"), "image");
        QVERIFY(!images.isEmpty());
        extraMarkers << childText(i, "content").count(QStringLiteral("[image]")) - images.size();
        for (const auto &img : images)
          QVERIFY(!QImage(root + QStringLiteral("/public/") + img.text()).isNull());
      }
      QCOMPARE(extraMarkers, QList<qsizetype>({0, 0, 1}));
      for (int layer = 2; layer <= 5; ++layer) {
        const QDomElement anim = load(root + QStringLiteral("/animation/%1.xml").arg(r.id * 100 + layer));
        const auto days = kids(anim, "day");
        QCOMPARE(days.size(), 7);
        for (const auto &d : days)
          for (const auto &f : kids(d, "frame"))
            QVERIFY(QFileInfo::exists(root + QStringLiteral("/public/") + f.text()));
      }
    }
    const auto help = kids(load(root + QStringLiteral("/public/swfData/xml/help.xml")), "item");
    QVERIFY(help.size() >= 5);
    for (const auto &h : help)
      QVERIFY2(hasAll(h, {"name", "text", "x", "y"}, &missing), qPrintable(missing));
    QVERIFY(QFileInfo(root + QStringLiteral("/public/swfData/styles.css")).size() > 0);
    QVERIFY(!childText(load(root + QStringLiteral("/regyn.xml")), "show_register").isEmpty());
    QVERIFY(!load(root + QStringLiteral("/config.xml")).isNull());
    QFile users(root + QStringLiteral("/users.txt"));
    QVERIFY(users.open(QIODevice::ReadOnly));
    QVERIFY(users.readAll().startsWith(QByteArray(QByteArray(DemoUser) + ":$argon2id$")));
  }

  // Every SST pixel is land (transparent), cloud (white) or a palette colour that reads back as the
  // field's value within one step of the palette's distinct colours.
  void sstReadsBackTheField() {
    const Region &r = *findRegion(1);
    const QDomElement root = load(doc(full.path(), 1, "mapdata.xml"));
    const QDomElement date = root.firstChildElement("sstlayers").firstChildElement("date");
    const double min = date.attribute("min").toDouble(), max = date.attribute("max").toDouble();
    const QImage img(full.path() + QStringLiteral("/public/") + date.attribute("path"));
    QVERIFY(img.width() >= 1600);
    const SeaField field = dailySea(r, Day, 0, img.width());
    std::vector<int> readable;
    for (int i = 1; i < 405; ++i)
      if (paletteLookup(palette()[std::size_t(i)]) == i)
        readable.push_back(i);
    int sea = 0, land = 0, cloud = 0;
    for (int y = 0; y < img.height(); y += 7)
      for (int x = 0; x < img.width(); x += 7) {
        const QRgb px = img.pixel(x, y);
        const auto p = pixelCentre(r, img.width(), img.height(), x, y);
        if (qAlpha(px) == 0) {
          QVERIFY(Coast::of(1).isLand(p[0], p[1]));
          ++land;
          continue;
        }
        QCOMPARE(qAlpha(px), 255);
        if ((px & 0xFFFFFF) == 0xFFFFFF) {
          ++cloud;
          continue;
        }
        const int i = paletteLookup(px);
        QVERIFY(i > 0);
        QCOMPARE(palette()[std::size_t(i)], px & 0xFFFFFF);
        const double exact = (field.sst(p[0], p[1]) - min) / (max - min) * 405;
        const auto above = std::lower_bound(readable.begin(), readable.end(), exact);
        const int hi = above == readable.end() ? readable.back() : *above;
        const int lo = above == readable.begin() ? readable.front() : *(above - 1);
        QVERIFY2(i == lo || i == hi, qPrintable(QStringLiteral("read %1, field at %2").arg(i).arg(exact)));
        ++sea;
      }
    QVERIFY(sea > 10000);
    QVERIFY(land > 1000);
    Q_UNUSED(cloud);
  }

  // Clouds on SST dates, none on the cloud-free ones; land and clouds never carry a palette colour.
  void cloudsOnSstOnly() {
    for (const Region &r : regions()) {
      const QDomElement root = load(doc(small.path(), r.id, "mapdata.xml"));
      int white = 0;
      for (const auto &d : kids(root.firstChildElement("sstlayers"), "date")) {
        const QImage img(small.path() + QStringLiteral("/public/") + d.attribute("path"));
        for (int y = 0; y < img.height(); ++y)
          for (int x = 0; x < img.width(); ++x)
            white += img.pixel(x, y) == 0xFFFFFFFF;
      }
      QVERIFY2(white > 0, qPrintable(r.name));
      for (const char *section : {"cfsstimage", "chllayers", "bitezone"})
        for (const auto &d : kids(root.firstChildElement(QLatin1StringView(section)), "date")) {
          const QImage img(small.path() + QStringLiteral("/public/") + d.attribute("path"));
          for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
              const QRgb px = img.pixel(x, y);
              QVERIFY(px != 0xFFFFFFFF);
              if (section == std::string_view("bitezone") && qAlpha(px))
                QCOMPARE(paletteLookup(px), 0); // its colours never read as a temperature
            }
        }
    }
  }

  void imageSizes() {
    const QString dir = full.path() + QStringLiteral("/public/images/R1/");
    for (const QString &f : QDir(dir).entryList({QStringLiteral("*.png")}, QDir::Files)) {
      const qint64 size = QFileInfo(dir + f).size();
      QVERIFY2(size > 100 * 1024 && size < 6 * 1024 * 1024, qPrintable(f + u' ' + QString::number(size)));
    }
  }

  void coastline_data() {
    QTest::addColumn<int>("region");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("land");
    QTest::newRow("San Diego") << 1 << 32.750 << -117.100 << true;
    QTest::newRow("Long Beach, inland") << 1 << 33.850 << -118.150 << true;
    QTest::newRow("San Clemente Island") << 1 << 32.920 << -118.500 << true;
    QTest::newRow("Santa Monica Bay") << 1 << 33.900 << -118.600 << false;
    QTest::newRow("San Pedro Channel") << 1 << 33.550 << -118.350 << false;
    QTest::newRow("off Point Loma") << 1 << 32.650 << -117.400 << false;
    QTest::newRow("open sea of the bight") << 1 << 33.000 << -118.000 << false;
    QTest::newRow("Pamlico Sound") << 2 << 35.300 << -76.000 << false;
    QTest::newRow("Atlantic off Hatteras") << 2 << 35.000 << -75.000 << false;
    QTest::newRow("mainland North Carolina") << 2 << 35.800 << -76.300 << true;
    QTest::newRow("Boston") << 3 << 42.360 << -71.100 << true;
    QTest::newRow("Nantucket") << 3 << 41.280 << -70.100 << true;
    QTest::newRow("Cape Cod Bay") << 3 << 41.850 << -70.300 << false;
    QTest::newRow("Stellwagen Bank") << 3 << 42.350 << -70.320 << false;
  }

  // The mask, the base map and the SST picture agree with the Earth.
  void coastline() {
    QFETCH(int, region);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(bool, land);
    const Region &r = *findRegion(region);
    QCOMPARE(Coast::of(region).isLand(lat, lon), land);
    const QImage sst(full.path() +
                     QStringLiteral("/public/images/R%1/SST_%2.png").arg(region).arg(Day.toString("yyyyMMdd")));
    const QImage base(full.path() + QStringLiteral("/public/images/R%1/basemap.png").arg(region));
    const int x = int((lon - r.west) / (r.east - r.west) * sst.width());
    const int y = int((r.north - lat) / (r.north - r.south) * sst.height());
    QCOMPARE(qAlpha(sst.pixel(x, y)) == 0, land);
    const QRgb b = base.pixel(x, y);
    QCOMPARE(qRed(b) > qBlue(b), land); // tan land, blue sea
  }

  void sunAndMoon() {
    // 15 June 2025 off Southern California: sunrise near 5:42 and sunset near 8:00 in daylight time;
    // four days after full moon, waning.
    const QDomElement sm = load(doc(full.path(), 1, "mapdata.xml")).firstChildElement("sunmoon");
    const auto rise = QRegularExpression(QStringLiteral("^5:(\\d\\d) AM PDT$")).match(childText(sm, "sunrise"));
    QVERIFY2(rise.hasMatch() && rise.captured(1).toInt() >= 30 && rise.captured(1).toInt() <= 55,
             qPrintable(childText(sm, "sunrise")));
    const auto set = QRegularExpression(QStringLiteral("^(7:5\\d|8:0\\d) PM PDT$")).match(childText(sm, "sunset"));
    QVERIFY2(set.hasMatch(), qPrintable(childText(sm, "sunset")));
    const double today = childText(sm, "currentpercent").toDouble(), before = childText(sm, "beforepercent").toDouble();
    QVERIFY2(today > 70 && today < 90, qPrintable(childText(sm, "currentpercent")));
    QVERIFY(before > today);
    // Winter on the east coast: standard time.
    QTemporaryDir winter;
    QString error;
    QVERIFY(generate(winter.path().toStdString(), QDate(2025, 1, 10), smallOptions, &error));
    const QString eastRise =
        childText(load(doc(winter.path(), 2, "mapdata.xml")).firstChildElement("sunmoon"), "sunrise");
    QVERIFY2(QRegularExpression(QStringLiteral("^7:\\d\\d AM EST$")).match(eastRise).hasMatch(), qPrintable(eastRise));
  }

  // Mixed tides: highs and lows alternate, about four turns a day, from the harmonic model.
  void tidesTurn() {
    const QDomElement day = load(doc(full.path(), 1, "tidedata.xml")).firstChildElement("date1");
    std::vector<double> h;
    for (const auto &t : kids(day, "time"))
      h.push_back(t.attribute("value").toDouble());
    int turns = 0;
    for (std::size_t i = 1; i + 1 < h.size(); ++i)
      turns += (h[i] > h[i - 1] && h[i] >= h[i + 1]) || (h[i] < h[i - 1] && h[i] <= h[i + 1]);
    QVERIFY(turns >= 3 && turns <= 5);
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    QVERIFY(*hi - *lo > 3 && *hi - *lo < 9); // a spring-to-neap range in feet
  }

  // The same date gives the same files; another date gives other ones.
  void deterministic() {
    QTemporaryDir again, other;
    QString error;
    QVERIFY(generate(again.path().toStdString(), Day, smallOptions, &error));
    auto a = fileHashes(small.path()), b = fileHashes(again.path());
    QVERIFY(a.remove(QStringLiteral("users.txt")) && b.remove(QStringLiteral("users.txt")));
    QCOMPARE(a.keys(), b.keys());
    QCOMPARE(a, b);
    QVERIFY(generate(other.path().toStdString(), Day.addDays(1), smallOptions, &error));
    QVERIFY(fileHashes(other.path()).value(QStringLiteral("regions/1/mapdata.xml")) !=
            a.value(QStringLiteral("regions/1/mapdata.xml")));
  }

  // A region whose folder names a tide station gets that station's predicted
  // tides; the other regions keep their invented ones. A station that cannot
  // be predicted stops the run and writes no tide document.
  void aRegionNamingAStationGetsItsTides() {
    QTemporaryDir real;
    QVERIFY(QDir().mkpath(real.filePath(QStringLiteral("regions/1"))));
    QFile named(real.filePath(QStringLiteral("regions/1/tidestation")));
    QVERIFY(named.open(QIODevice::WriteOnly) && named.write("station=9410170\n") > 0);
    named.close();
    QString error;
    QVERIFY2(generate(real.path().toStdString(), Day, smallOptions, &error), qPrintable(error));
    const auto station = fishchart::tides::StationFiles::fromDatabase(fishchart::tides::StationFiles::defaultDatabase(),
                                                                      QStringLiteral("9410170"), &error);
    QVERIFY2(station, qPrintable(error));
    const auto predictor = fishchart::tides::Predictor::make(*station, &error);
    QVERIFY2(predictor, qPrintable(error));
    const auto generated = fileHashes(real.path()), invented = fileHashes(small.path());
    QFile written(doc(real.path(), 1, "tidedata.xml"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), fishchart::tides::tideDocument(*predictor, Day));
    QVERIFY(generated.value(QStringLiteral("regions/1/tidedata.xml")) !=
            invented.value(QStringLiteral("regions/1/tidedata.xml")));
    for (const char *other : {"regions/2/tidedata.xml", "regions/3/tidedata.xml", "regions/1/mapdata.xml"})
      QCOMPARE(generated.value(QLatin1StringView(other)), invented.value(QLatin1StringView(other)));

    QTemporaryDir bad;
    QVERIFY(QDir().mkpath(bad.filePath(QStringLiteral("regions/2"))));
    QFile unknown(bad.filePath(QStringLiteral("regions/2/tidestation")));
    QVERIFY(unknown.open(QIODevice::WriteOnly) && unknown.write("station=0000000\n") > 0);
    unknown.close();
    QVERIFY(!generate(bad.path().toStdString(), Day, smallOptions, &error));
    QVERIFY2(error.contains(QStringLiteral("region 2")) && error.contains(QStringLiteral("0000000")),
             qPrintable(error));
    QVERIFY(!QFile::exists(doc(bad.path(), 2, "tidedata.xml")));
  }

  void badArguments() {
    QString error;
    QVERIFY(!generate(small.path().toStdString(), QDate(), &error));
    Options tiny;
    tiny.imageWidth = 2;
    QVERIFY(!generate(small.path().toStdString(), Day, tiny, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!generate("/proc/not-here/data", Day, smallOptions, &error));
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
