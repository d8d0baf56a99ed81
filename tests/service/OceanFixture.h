#pragma once

// The sea the ocean fixtures were written from (tests/service/ocean/make-fixtures.py): what a
// point must read, at the fixtures' grid nodes.

#include <QString>

#include <cmath>

namespace ocean_fixture {

inline QString file(const char *name) { return QStringLiteral(OCEAN_FIXTURES "/%1.nc").arg(QLatin1StringView(name)); }

inline double sstC(double lat, double lon) {
  const double front = -117.6 + 0.25 * (lat - 33.0);
  return 16.0 + 2.0 * (lon + 118.0) + 0.5 * (lat - 32.5) + (lon > front ? 1.5 : 0.0);
}
inline double sstF(double lat, double lon) { return sstC(lat, lon) * 9 / 5 + 32; }
inline double chl(double lat, double lon) { return std::pow(10.0, -1.0 + 1.5 * (lon + 118.0) - 0.3 * (lat - 32.5)); }

} // namespace ocean_fixture

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ocean_fixture {

// Dataset ids of the fixture region's products, as a real operator would name them.
inline const char *const MurDataset = "jplMURSST41";
inline const char *const L3sDataset = "noaacwLEOACSPOSSTL3SnrtCDaily";
inline const char *const ChlDataset = "nesdisVHNSQchlaDaily";
inline constexpr int RegionId = 11;
// Whole minutes: 33°24' N to 32°36' N, 117°54' W to 117°06' W.
inline constexpr double North = 33.4, South = 32.6, West = -117.9, East = -117.1;

inline QJsonObject regionJson(int imageWidth) {
  QJsonObject products{
      {QStringLiteral("cfsstimage"), QJsonObject{{QStringLiteral("dataset"), QLatin1StringView(MurDataset)},
                                                 {QStringLiteral("variable"), QStringLiteral("analysed_sst")},
                                                 {QStringLiteral("mask"), QStringLiteral("mask")},
                                                 {QStringLiteral("time"), QStringLiteral("09:00:00Z")}}},
      {QStringLiteral("sstlayer"), QJsonObject{{QStringLiteral("dataset"), QLatin1StringView(L3sDataset)},
                                               {QStringLiteral("variable"), QStringLiteral("sea_surface_temperature")},
                                               {QStringLiteral("quality"), QStringLiteral("quality_level")},
                                               {QStringLiteral("latDescending"), true},
                                               {QStringLiteral("lon360"), true}}},
      {QStringLiteral("chllayer"), QJsonObject{{QStringLiteral("dataset"), QLatin1StringView(ChlDataset)},
                                               {QStringLiteral("variable"), QStringLiteral("chlor_a")},
                                               {QStringLiteral("altitude"), true},
                                               {QStringLiteral("latDescending"), true}}}};
  return QJsonObject{{QStringLiteral("id"), RegionId},
                     {QStringLiteral("name"), QStringLiteral("Fixture Bay")},
                     {QStringLiteral("north"), North},
                     {QStringLiteral("south"), South},
                     {QStringLiteral("west"), West},
                     {QStringLiteral("east"), East},
                     {QStringLiteral("imageWidth"), imageWidth},
                     {QStringLiteral("tideStation"), QStringLiteral("9410170")},
                     {QStringLiteral("timeZone"), QStringLiteral("America/Los_Angeles")},
                     {QStringLiteral("products"), products},
                     {QStringLiteral("depthLabels"),
                      QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("The Fixture Bank")},
                                             {QStringLiteral("lat"), 33.05},
                                             {QStringLiteral("lon"), -117.55},
                                             {QStringLiteral("font"), 12}}}}};
}

inline bool writeRegion(const QString &dataDir, const QJsonObject &region) {
  const QString dir = dataDir + QStringLiteral("/regions/%1").arg(region.value(u"id").toInt());
  QDir().mkpath(dir);
  QFile f(dir + QStringLiteral("/region.json"));
  return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(region).toJson()) > 0;
}

// The fixture files under the names `--files` looks for on a date.
inline bool writeFiles(const QString &dir, QDate date, const QStringList &skip = {}) {
  QDir().mkpath(dir);
  const QString day = date.toString(QStringLiteral("yyyyMMdd"));
  const std::pair<const char *, const char *> files[] = {{MurDataset, "mur"}, {L3sDataset, "l3s"}, {ChlDataset, "chl"}};
  for (const auto &[dataset, name] : files) {
    const QString target = QStringLiteral("%1/%2_%3.nc").arg(dir, QLatin1StringView(dataset), day);
    QFile::remove(target);
    if (!skip.contains(QLatin1StringView(dataset)) && !QFile::copy(file(name), target))
      return false;
  }
  return true;
}

} // namespace ocean_fixture
