// The ingest's figure: building one region (three products, layer images 1600 px wide) from local
// fixture files, as a ratio against reading and decoding those netCDF files alone in the same run.
// Prints one line.

#include "Ingest.h"
#include "ProductReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double medianMs(int runs, const std::function<bool()> &work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    if (!work())
      return -1;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  using namespace fishchart::ingest;
  const QString fixtures = QStringLiteral(OCEAN_FIXTURES);
  struct P {
    const char *layer, *dataset, *file, *variable, *quality, *mask;
    bool altitude, latDescending, lon360;
  };
  const P products[] = {{"cfsstimage", "jplMURSST41", "mur", "analysed_sst", "", "mask", false, false, false},
                        {"sstlayer", "noaacwLEOACSPOSSTL3SnrtCDaily", "l3s", "sea_surface_temperature", "quality_level",
                         "", false, true, true},
                        {"chllayer", "nesdisVHNSQchlaDaily", "chl", "chlor_a", "", "", true, true, false}};
  QTemporaryDir tmp;
  const QString data = tmp.filePath(QStringLiteral("data")), files = tmp.filePath(QStringLiteral("files"));
  QDir().mkpath(data + QStringLiteral("/regions/11"));
  QDir().mkpath(files);
  QJsonObject list;
  for (const P &p : products) {
    QJsonObject o{{QStringLiteral("dataset"), QLatin1StringView(p.dataset)},
                  {QStringLiteral("variable"), QLatin1StringView(p.variable)},
                  {QStringLiteral("altitude"), p.altitude},
                  {QStringLiteral("latDescending"), p.latDescending},
                  {QStringLiteral("lon360"), p.lon360}};
    if (*p.quality)
      o.insert(QStringLiteral("quality"), QLatin1StringView(p.quality));
    if (*p.mask)
      o.insert(QStringLiteral("mask"), QLatin1StringView(p.mask));
    list.insert(QLatin1StringView(p.layer), o);
    if (!QFile::copy(QStringLiteral("%1/%2.nc").arg(fixtures, QLatin1StringView(p.file)),
                     QStringLiteral("%1/%2_20250615.nc").arg(files, QLatin1StringView(p.dataset)))) {
      std::fprintf(stderr, "bench_ingest: the ocean fixtures are missing (%s)\n", qPrintable(fixtures));
      return 1;
    }
  }
  const QJsonObject region{{QStringLiteral("id"), 11},           {QStringLiteral("name"), QStringLiteral("Bench Bay")},
                           {QStringLiteral("north"), 33.4},      {QStringLiteral("south"), 32.6},
                           {QStringLiteral("west"), -117.9},     {QStringLiteral("east"), -117.1},
                           {QStringLiteral("imageWidth"), 1600}, {QStringLiteral("products"), list}};
  QFile f(data + QStringLiteral("/regions/11/region.json"));
  if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(region).toJson()) <= 0)
    return 1;
  f.close();

  const double read = medianMs(9, [&] {
    for (const P &p : products) {
      ProductQuery s;
      s.kind =
          std::string_view(p.layer) == "chllayer" ? ProductQuery::Kind::Chlorophyll : ProductQuery::Kind::Temperature;
      s.variable = p.variable;
      s.quality = p.quality;
      s.mask = p.mask;
      SeaGrid g;
      if (!readProduct(QStringLiteral("%1/%2_20250615.nc").arg(files, QLatin1StringView(p.dataset)).toStdString(), s,
                       &g, nullptr))
        return false;
    }
    return true;
  });
  IngestOptions o;
  o.dataDir = data;
  o.date = QDate(2025, 6, 15);
  o.filesDir = files;
  const double ingest = medianMs(3, [&] { return runIngest(o).ok(); });
  if (read <= 0 || ingest <= 0) {
    std::fprintf(stderr, "bench_ingest: a run failed\n");
    return 1;
  }
  std::printf("ingest of one region, 3 products at 1600 px, from local files: %.1fx reading and decoding them "
              "(%.0f ms against %.1f ms; aim: at most 3x)\n",
              ingest / read, ingest, read);
  return 0;
}
