#include "FailOnWarning.h"
#include "OceanFixture.h"
#include "ProductReader.h"

#include <QTemporaryDir>

#include <QTest>
#include <hdf5.h>

#include <cmath>

using namespace fishchart::ingest;
using Kind = ProductQuery::Kind;

namespace {

ProductQuery query(Kind kind, const char *variable, const char *quality = "", const char *mask = "") {
  ProductQuery s;
  s.kind = kind;
  s.variable = variable;
  s.quality = quality;
  s.mask = mask;
  return s;
}

ProductQuery mur() { return query(Kind::Temperature, "analysed_sst", "", "mask"); }
ProductQuery l3s() { return query(Kind::Temperature, "sea_surface_temperature", "quality_level"); }
ProductQuery chl() { return query(Kind::Chlorophyll, "chlor_a"); }

// The value of the grid node nearest to the point.
float node(const SeaGrid &g, double lat, double lon) {
  std::size_t r = 0, c = 0;
  for (std::size_t i = 0; i < g.rows(); ++i)
    if (std::fabs(g.lat[i] - lat) < std::fabs(g.lat[r] - lat))
      r = i;
  for (std::size_t i = 0; i < g.cols(); ++i)
    if (std::fabs(g.lon[i] - lon) < std::fabs(g.lon[c] - lon))
      c = i;
  return g.at(r, c);
}

} // namespace

Q_DECLARE_METATYPE(ProductQuery)

class TestProductReader : public QObject {
  Q_OBJECT

private slots:
  // Every product's quirks end in the same grid: south to north, west to east in -180..180,
  // degrees Fahrenheit or mg m-3, and nothing where the file has no good value.
  void products_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<ProductQuery>("query");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("expected"); // NaN: no good value
    const double none = std::nan("");
    using namespace ocean_fixture;
    QTest::newRow("packed kelvin") << file("mur") << mur() << 32.9 << -117.8 << sstF(32.9, -117.8);
    QTest::newRow("packed kelvin, warm side") << file("mur") << mur() << 33.3 << -117.4 << sstF(33.3, -117.4);
    QTest::newRow("mask says land") << file("mur") << mur() << 33.0 << -117.16 << none;
    QTest::newRow("celsius, north first, 0..360") << file("l3s") << l3s() << 32.6 << -117.85 << sstF(32.6, -117.85);
    QTest::newRow("celsius, east") << file("l3s") << l3s() << 33.45 << -117.3 << sstF(33.45, -117.3);
    QTest::newRow("below the best quality") << file("l3s") << l3s() << 33.2 << -117.7 << none;
    QTest::newRow("chlorophyll with altitude")
        << file("chl") << chl() << 33.1 << -117.5 << ocean_fixture::chl(33.1, -117.5);
    QTest::newRow("chlorophyll gap") << file("chl") << chl() << 32.8 << -117.6 << none;
  }
  void products() {
    QFETCH(QString, file);
    QFETCH(ProductQuery, query);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, expected);
    SeaGrid g;
    std::string error;
    QVERIFY2(readProduct(file.toStdString(), query, &g, &error), error.c_str());
    QVERIFY(g.rows() > 2 && g.cols() > 2);
    for (std::size_t i = 1; i < g.rows(); ++i)
      QVERIFY(g.lat[i] > g.lat[i - 1]);
    for (std::size_t i = 1; i < g.cols(); ++i)
      QVERIFY(g.lon[i] > g.lon[i - 1]);
    QVERIFY(g.lon.front() >= -180 && g.lon.back() <= 180);
    const float v = node(g, lat, lon);
    if (std::isnan(expected))
      QVERIFY2(std::isnan(v), qPrintable(QString::number(v)));
    else
      QVERIFY2(std::fabs(v - expected) < 0.001 * std::max(1.0, std::fabs(expected)),
               qPrintable(QStringLiteral("%1 != %2").arg(v).arg(expected)));
    // Bilinear sampling at a node gives the node.
    const float s = g.sample(lat, lon);
    QCOMPARE(std::isnan(s), std::isnan(v));
  }

  // Fill and valid range are compared as stored; a grid whose 0..360 longitudes cross 180 comes
  // out west to east in -180..180.
  void packedDomain() {
    SeaGrid g;
    std::string error;
    QVERIFY2(
        readProduct(ocean_fixture::file("mixed").toStdString(), query(Kind::Temperature, "analysed_sst"), &g, &error),
        error.c_str());
    QCOMPARE(g.lat.size(), std::size_t(2));
    QVERIFY(std::fabs(g.lat[0] - 33.0) < 1e-4 && std::fabs(g.lat[1] - 33.1) < 1e-4);
    QCOMPARE(g.lon.size(), std::size_t(3));
    QVERIFY(std::fabs(g.lon[0] + 179.9) < 1e-4 && std::fabs(g.lon[2] - 179.9) < 1e-4);
    const float expected[2][3] = {{59, 77, 50}, {std::nanf(""), std::nanf(""), 68}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) {
        const float v = g.at(std::size_t(r), std::size_t(c));
        if (std::isnan(expected[r][c]))
          QVERIFY2(std::isnan(v), qPrintable(QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(v)));
        else
          QVERIFY2(std::fabs(v - expected[r][c]) < 1e-3, qPrintable(QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(v)));
      }
  }

  // Each hostile file is refused with one line that says why; none is read past the cap.
  void hostile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<ProductQuery>("query");
    QTest::addColumn<QString>("why");
    using namespace ocean_fixture;
    const ProductQuery sst = query(Kind::Temperature, "analysed_sst");
    ProductQuery capped = mur();
    capped.maxCells = 100;
    QTest::newRow("10^9 cells") << file("huge") << sst << "more than the cap";
    QTest::newRow("cap of the run") << file("mur") << capped << "more than the cap";
    QTest::newRow("text variable") << file("wrongtype") << sst << "not numeric";
    QTest::newRow("rank 1") << file("wrongrank") << sst << "has rank 1";
    QTest::newRow("all fill") << file("allfill") << sst << "no good value";
    QTest::newRow("NaN and infinities") << file("nonfinite") << sst << "no good value";
    QTest::newRow("scale factor 0") << file("scalezero") << sst << "unusable scale_factor";
    QTest::newRow("units of speed") << file("wrongunits") << sst << "not a temperature";
    QTest::newRow("temperature as chlorophyll")
        << file("mur") << query(Kind::Chlorophyll, "analysed_sst") << "not mg m-3";
    QTest::newRow("variable missing") << file("l3s") << query(Kind::Temperature, "analysed_sst") << "no variable";
    QTest::newRow("quality missing") << file("mur") << query(Kind::Temperature, "analysed_sst", "quality_level")
                                     << "no variable quality_level";
    QTest::newRow("no such file") << QStringLiteral("/nonexistent/x.nc") << sst << "not a readable netCDF file";
    QTest::newRow("HDF5 with a cycle") << QStringLiteral("CYCLE") << sst << "cycle";
    QTest::newRow("not netCDF") << QStringLiteral(OCEAN_FIXTURES "/../ocean/NOT_NETCDF") << sst
                                << "not a readable netCDF file";
  }
  void hostile() {
    QFETCH(QString, file);
    QFETCH(ProductQuery, query);
    QFETCH(QString, why);
    if (file.endsWith(u"CYCLE")) {
      // An HDF5 file whose group holds a hard link back to the root: a walk that follows links
      // never ends.
      QTemporaryDir dir;
      file = dir.filePath(QStringLiteral("cycle.nc"));
      const hid_t f = H5Fcreate(file.toLocal8Bit().constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
      QVERIFY(f >= 0);
      const hid_t g = H5Gcreate2(f, "loop", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      QVERIFY(g >= 0);
      QVERIFY(H5Lcreate_hard(f, "/", g, "back", H5P_DEFAULT, H5P_DEFAULT) >= 0);
      H5Gclose(g);
      H5Fclose(f);
      SeaGrid grid;
      std::string error;
      QVERIFY(!readProduct(file.toStdString(), query, &grid, &error));
      QVERIFY2(QString::fromStdString(error).contains(why), error.c_str());
      return;
    }
    if (file.endsWith(u"NOT_NETCDF")) {
      QTemporaryDir dir;
      file = dir.filePath(QStringLiteral("page.nc"));
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("<html><body>Service Unavailable</body></html>\n");
      f.close();
      SeaGrid g;
      std::string error;
      QVERIFY(!readProduct(file.toStdString(), query, &g, &error));
      QVERIFY2(QString::fromStdString(error).contains(why), error.c_str());
      return;
    }
    SeaGrid g;
    std::string error;
    QVERIFY(!readProduct(file.toStdString(), query, &g, &error));
    QVERIFY2(QString::fromStdString(error).contains(why), error.c_str());
    QVERIFY(error.find('\n') == std::string::npos);
    QVERIFY(g.values.empty());
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestProductReader)
#include "tst_productreader.moc"
