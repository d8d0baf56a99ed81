#include "FailOnWarning.h"
#include "OceanFixture.h"
#include "Shoreline.h"
#include "fishchart/demo/Generator.h"
#include "fishchart/demo/Model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using namespace ocean_fixture;

namespace {

const QDate Day(2025, 6, 15);

struct Reading {
  double lat = 0, lon = 0;
  QString value, reason;
};

// Degrees of a readout text such as N32.48.183 or W117.42.717 (degrees, minutes and thousandths).
double degreesOf(const QString &t) {
  const QStringList f = t.mid(1).split(u'.');
  const double v = f.value(0).toDouble() + (f.value(1).toDouble() + f.value(2).toDouble() / 1000) / 60;
  return t.startsWith(u'S') || t.startsWith(u'W') ? -v : v;
}

QJsonObject findNode(const QJsonObject &n, const QString &name) {
  if (n.value(u"name").toString() == name)
    return n;
  for (const QJsonValue c : n.value(u"children").toArray()) {
    const QJsonObject found = findNode(c.toObject(), name);
    if (!found.isEmpty())
      return found;
  }
  return {};
}

QString childText(const QJsonObject &n, const QString &name) {
  for (const QJsonValue c : n.value(u"children").toArray())
    if (c.toObject().value(u"name").toString() == name)
      return c.toObject().value(u"text").toString();
  return {};
}

std::optional<Reading> readingOf(const QString &dumpFile) {
  QFile f(dumpFile);
  if (!f.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
  const QJsonObject p = findNode(root, QStringLiteral("PointerPosition"));
  if (p.isEmpty())
    return std::nullopt;
  return Reading{degreesOf(childText(p, QStringLiteral("txtLatitude"))),
                 degreesOf(childText(p, QStringLiteral("txtLongitude"))),
                 childText(p, QStringLiteral("txtTemperature")), childText(p, QStringLiteral("txtReason"))};
}

// The palette positions a colour reads back as (those whose colour no lower position has).
std::vector<int> readablePositions() {
  std::vector<int> out;
  const auto &pal = fishchart::demo::palette();
  for (int i = 1; i < 405; ++i)
    if (fishchart::demo::paletteLookup(pal[std::size_t(i)]) == i)
      out.push_back(i);
  return out;
}

// One palette step at a position: the span between the readable colours on either side of it.
double stepAt(double position) {
  static const std::vector<int> r = readablePositions();
  auto hi = std::lower_bound(r.begin(), r.end(), position);
  if (hi == r.end())
    return 405 - r.back();
  if (hi == r.begin())
    return *hi;
  return *hi - *(hi - 1);
}

// Fixture points whose value the grids carry unblended: away from the front's step, the cloud, the
// chlorophyll gap and the fixture's own land cells.
bool clearOfEdges(double lat, double lon) {
  const double front = -117.6 + 0.25 * (lat - 33.0);
  return std::fabs(lon - front) > 0.08 && std::hypot(lat - 33.2, lon + 117.7) > 0.2 &&
         std::hypot(lat - 32.8, lon + 117.6) > 0.16 && lon < -117.3 && lat > 32.62 && lat < 33.38 && lon > -117.88;
}

} // namespace

class TestOceanApp : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QProcess service;
  QString site;
  double min = 0, max = 0;

  // Runs the app on a scenario: log in, open the fixture region, then `body`.
  bool runApp(const QString &name, const QString &body, QString *output) {
    const QString scn = tmp.filePath(name + QStringLiteral(".scn"));
    QFile f(scn);
    if (!f.open(QIODevice::WriteOnly))
      return false;
    // The service is a process of its own whose password check takes a while on a busy machine:
    // the waits are long enough for that.
    f.write(
        QStringLiteral("wait 500\ntype unTxt demo\ntype pwTxt tightlines\ntapname LoginScreen/lgnBtn\nwait 15000\n"
                       "expect Region visible true\ntapname Region/~Fixture Bay\nwait 600\ntapname btnYes\nwait 15000\n"
                       "expect MapHeader/txtRegionName text Fixture Bay\n")
            .toUtf8() +
        body.toUtf8());
    f.close();
    QProcess app;
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(FISHCHART_BINARY),
              {QStringLiteral("--headless"), QStringLiteral("--site-url"), site, QStringLiteral("--store"),
               tmp.filePath(name + QStringLiteral("-store")), QStringLiteral("--scenario"), scn});
    const bool done = app.waitForFinished(300000);
    *output = QString::fromUtf8(app.readAll());
    return done && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
  }

  // Mouse presses on a grid over the chart, each followed by a dump of the screen.
  QString grid(const QString &prefix, int *count) const {
    QString s;
    int n = 0;
    for (int y = 70; y <= 310; y += 40) // each dump is about half a megabyte
      for (int x = 20; x <= 410; x += 39) {
        s += QStringLiteral("mouse down %1 %2\nwait 50\ndump %3\nmouse up %1 %2\n")
                 .arg(x)
                 .arg(y)
                 .arg(tmp.filePath(QStringLiteral("%1-%2.json").arg(prefix).arg(n)));
        ++n;
      }
    *count = n;
    return s;
  }

  std::vector<Reading> readings(const QString &prefix, int count) const {
    std::vector<Reading> out;
    for (int i = 0; i < count; ++i)
      if (const auto r = readingOf(tmp.filePath(QStringLiteral("%1-%2.json").arg(prefix).arg(i))))
        out.push_back(*r);
    return out;
  }

private slots:
  void initTestCase() {
    QVERIFY(tmp.isValid());
    const QString data = tmp.filePath(QStringLiteral("data"));
    fishchart::demo::Options small;
    small.imageWidth = 96;
    small.frameWidth = 32;
    small.framesPerDay = 1;
    QString error;
    QVERIFY2(fishchart::demo::generate(data.toStdString(), Day, small, &error), qPrintable(error));
    QVERIFY(writeRegion(data, regionJson(800)));
    QVERIFY(writeFiles(tmp.filePath(QStringLiteral("files")), Day));
    QProcess ingest;
    ingest.start(QStringLiteral(FISHCHART_INGEST_BINARY),
                 {QStringLiteral("--data"), data, QStringLiteral("--date"), Day.toString(Qt::ISODate),
                  QStringLiteral("--files"), tmp.filePath(QStringLiteral("files"))});
    QVERIFY(ingest.waitForFinished(120000));
    QVERIFY2(ingest.exitCode() == 0, ingest.readAllStandardError().constData());

    QFile doc(data + QStringLiteral("/regions/11/mapdata.xml"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    const auto m =
        QRegularExpression(QStringLiteral("<sstlayers>\\s*<date [^>]*min=\"([\\d.]+)\" max=\"([\\d.]+)\"")).match(text);
    QVERIFY(m.hasMatch());
    min = m.captured(1).toDouble();
    max = m.captured(2).toDouble();

    service.start(QStringLiteral(FISHCHART_SERVICE_BINARY),
                  {QStringLiteral("--data"), data, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    QVERIFY(service.waitForStarted());
    QVERIFY(service.waitForReadyRead(30000));
    site = QString::fromUtf8(service.readLine()).trimmed();
    QVERIFY2(site.startsWith(u"http://127.0.0.1:"), qPrintable(site));
  }
  void cleanupTestCase() {
    service.terminate();
    service.waitForFinished(10000);
  }

  // Sea-surface temperature: water reads the fixture's value within one palette step; the
  // fixture's cloud reads " -" with the cloud reason; land " -" with "land". The pictures at
  // zoom 1 and 4 are left in the test's folder (ocean-zoom1.png, ocean-zoom4.png).
  void temperatureReadout() {
    int count = 0;
    const QString shots = QStringLiteral("shot %1 1920 1280\ntapname ZoomMap/mcPlus\ntapname ZoomMap/mcPlus\n"
                                         "tapname ZoomMap/mcPlus\nwait 1500\nshot %2 1920 1280\n")
                              .arg(QDir::current().filePath(QStringLiteral("ocean-zoom1.png")),
                                   QDir::current().filePath(QStringLiteral("ocean-zoom4.png")));
    QString out;
    QVERIFY2(runApp(QStringLiteral("sst"), grid(QStringLiteral("sst"), &count) + shots, &out), qPrintable(out));
    const auto all = readings(QStringLiteral("sst"), count);
    QCOMPARE(int(all.size()), count);
    std::string error;
    const auto shore = fishchart::ingest::Shoreline::load(fishchart::ingest::Shoreline::bestFile(), &error);
    QVERIFY2(shore, error.c_str());
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.\\d\\d) F$"));
    int matched = 0, clouds = 0, lands = 0;
    for (const Reading &r : all) {
      const QString where = QStringLiteral("%1, %2 reads '%3' (%4)").arg(r.lat).arg(r.lon).arg(r.value, r.reason);
      const auto m = number.match(r.value);
      const bool land = shore->level(r.lat, r.lon) >= 1;
      if (r.reason == u"land") {
        QVERIFY2(r.value == u" -", qPrintable(where));
        ++lands;
      } else if (r.reason == u"cloud / no data") {
        QVERIFY2(r.value == u" -" && !land, qPrintable(where));
        ++clouds;
      } else {
        QVERIFY2(m.hasMatch() && !land, qPrintable(where));
      }
      if (std::hypot(r.lat - 33.2, r.lon + 117.7) < 0.08)
        QVERIFY2(r.reason == u"cloud / no data", qPrintable(where));
      if (m.hasMatch() && clearOfEdges(r.lat, r.lon)) {
        const double truth = sstF(r.lat, r.lon);
        const double step = stepAt((truth - min) / (max - min) * 405) * (max - min) / 405;
        QVERIFY2(std::fabs(m.captured(1).toDouble() - truth) <= step + 0.01,
                 qPrintable(where + QStringLiteral(", the fixture %1 F, one step %2 F").arg(truth).arg(step)));
        if (matched < 3)
          qInfo("SST at %.4f, %.4f: readout %s, fixture %.2f F", r.lat, r.lon, qPrintable(r.value), truth);
        ++matched;
      }
    }
    QVERIFY2(matched >= 3, qPrintable(QString::number(matched)));
    QVERIFY(clouds >= 1);
    QVERIFY(lands >= 1);
  }

  // Chlorophyll: the layer switched on in the layers panel; water reads a concentration in
  // mg/m³, decoded from the palette position the fixture's value was coloured with; the gap
  // reads " -" with the no-data reason; land with "land".
  void chlorophyllReadout() {
    int count = 0;
    QString out;
    QVERIFY2(runApp(QStringLiteral("chl"),
                    QStringLiteral("tapname RightMenu/mcLayers\nwait 600\ntap 80 92\nwait 1300\n"
                                   "expect MainArea/chllayer visible true\ndump %1\n")
                            .arg(tmp.filePath(QStringLiteral("chl-legend.json"))) +
                        grid(QStringLiteral("chl"), &count),
                    &out),
             qPrintable(out));
    // The legend's labels, each at its value's place on the log scale: the readout is linear
    // between two labels.
    QFile f(tmp.filePath(QStringLiteral("chl-legend.json")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject legend = findNode(QJsonDocument::fromJson(f.readAll()).object(), QStringLiteral("mcCHLegend"));
    std::vector<std::pair<double, double>> labels; // palette position, value
    for (int n = 1; n <= 12; ++n) {
      const double v = findNode(legend, QStringLiteral("chTxt%1").arg(n)).value(u"text").toString().toDouble();
      QVERIFY(v > 0);
      labels.emplace_back((std::log10(v) + 2) / 4 * 405, v);
    }
    auto readout = [&](int i) {
      for (std::size_t n = 1; n < labels.size(); ++n)
        if (labels[n - 1].first <= i && i <= labels[n].first)
          return labels[n - 1].second + (i - labels[n - 1].first) * (labels[n].second - labels[n - 1].second) /
                                            (labels[n].first - labels[n - 1].first);
      return 100.0;
    };
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.\\d{4}) mg/m³$"));
    int matched = 0, gaps = 0, lands = 0;
    for (const Reading &r : readings(QStringLiteral("chl"), count)) {
      const QString where = QStringLiteral("%1, %2 reads '%3' (%4)").arg(r.lat).arg(r.lon).arg(r.value, r.reason);
      const auto m = number.match(r.value);
      lands += r.reason == u"land";
      gaps += r.reason == u"cloud / no data";
      if (std::hypot(r.lat - 32.8, r.lon + 117.6) < 0.05)
        QVERIFY2(r.value == u" -" && r.reason == u"cloud / no data", qPrintable(where));
      if (m.hasMatch() && clearOfEdges(r.lat, r.lon)) {
        const double truth = ocean_fixture::chl(r.lat, r.lon);
        const int i = fishchart::demo::chlPosition(truth);
        const double lo = readout(std::max(1, i - int(stepAt(i)))), hi = readout(std::min(404, i + int(stepAt(i))));
        const double v = m.captured(1).toDouble();
        QVERIFY2(v >= lo - 1e-4 && v <= hi + 1e-4,
                 qPrintable(where + QStringLiteral(", the fixture %1 mg/m3 coloured at %2, readable %3..%4")
                                        .arg(truth)
                                        .arg(i)
                                        .arg(lo)
                                        .arg(hi)));
        if (matched < 3)
          qInfo("CHL at %.4f, %.4f: readout %s, fixture %.4f mg/m3", r.lat, r.lon, qPrintable(r.value), truth);
        ++matched;
      }
    }
    QVERIFY2(matched >= 3, qPrintable(QString::number(matched)));
    QVERIFY(gaps >= 1);
    QVERIFY(lands >= 1);
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestOceanApp)
#include "tst_ocean_app.moc"
