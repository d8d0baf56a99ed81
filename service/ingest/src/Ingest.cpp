#include "Ingest.h"

#include "BiteZones.h"
#include "LayerImages.h"
#include "MapDocument.h"
#include "ProductReader.h"
#include "RegionFile.h"
#include "S3Mirror.h"
#include "Shoreline.h"
#include "demo/src/Render.h"

#include <fishchart/tides/RegionTides.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLockFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace fishchart::ingest {

namespace {

const char *familyOf(const QString &layer) {
  if (layer == u"sstlayer")
    return "SST";
  if (layer == u"chllayer")
    return "CHL";
  if (layer == u"cfsstimage")
    return "CFSST";
  return "BiteZone";
}

QString sectionOf(const QString &layer) {
  if (layer == u"sstlayer")
    return QStringLiteral("sstlayers");
  if (layer == u"chllayer")
    return QStringLiteral("chllayers");
  return layer; // cfsstimage, bitezone
}

// Writes beside the target and renames over it.
bool writeAtomically(const QString &path, const QByteArray &data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

bool writePngAtomically(const QString &path, const QImage &image) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  QImageWriter w(&f, "png");
  w.setQuality(85);
  return w.write(image) && f.commit();
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.size() < (64 << 20) ? f.readAll() : QByteArray();
}

QString num(double v) { return QString::number(v, 'f', 1); }

ProductQuery queryOf(const ProductConfig &p) {
  ProductQuery s;
  s.kind = p.layer == u"chllayer" ? ProductQuery::Kind::Chlorophyll : ProductQuery::Kind::Temperature;
  s.variable = p.variable.toStdString();
  s.quality = p.quality.toStdString();
  s.bestQuality = p.bestQuality;
  s.mask = p.mask.toStdString();
  s.seaMask = p.seaMask;
  return s;
}

// The region's list of regions.xml, with this run's regions added or renamed.
QByteArray regionList(const QByteArray &old, const std::vector<RegionConfig> &regions) {
  std::vector<std::pair<QString, QString>> entries; // id, name in the old order
  QXmlStreamReader r(old);
  if (r.readNextStartElement())
    while (r.readNextStartElement()) {
      if (r.name() == u"region") {
        QString id, name;
        while (r.readNextStartElement()) {
          if (r.name() == u"id")
            id = r.readElementText();
          else if (r.name() == u"name")
            name = r.readElementText();
          else
            r.skipCurrentElement();
        }
        if (!id.isEmpty())
          entries.emplace_back(id, name);
      } else {
        r.skipCurrentElement();
      }
    }
  for (const RegionConfig &c : regions) {
    const QString id = QString::number(c.id);
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == id; });
    if (it == entries.end())
      entries.emplace_back(id, c.name);
    else
      it->second = c.name;
  }
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(1);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("regions"));
  for (const auto &[id, name] : entries) {
    w.writeStartElement(QStringLiteral("region"));
    w.writeTextElement(QStringLiteral("id"), id);
    w.writeTextElement(QStringLiteral("name"), name);
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

class RegionRun {
public:
  RegionRun(const IngestOptions &o, const RegionConfig &c, const Shoreline &shore, S3Mirror *bucket,
            QStringList *failures) :
      opt(o),
      cfg(c), shoreline(shore), bucket(bucket), failures(failures) {}

  void run();

private:
  void fail(const QString &what, const QString &why) {
    failures->append(QStringLiteral("region %1 %2: %3").arg(cfg.id).arg(what, why));
  }
  bool obtain(const ProductConfig &p, QString *file, QString *why);
  void product(const ProductConfig &p);
  void baseMap();
  void biteZones();
  void tides();
  void add(const QString &section, const DatedImage &d);

  const IngestOptions &opt;
  const RegionConfig &cfg;
  const Shoreline &shoreline;
  S3Mirror *bucket; // or none
  QStringList *failures;
  Box box{};
  int width = 0, height = 0;
  std::vector<std::uint8_t> land;
  DatedLists lists;
  QString pub, imageDir;
  struct Today {
    Raster raster;
    Range range{};
  };
  std::map<QString, Today> today; // layer -> this date's values
};

bool RegionRun::obtain(const ProductConfig &p, QString *file, QString *why) {
  const QString name = QStringLiteral("%1_%2.nc").arg(p.dataset, opt.date.toString(QStringLiteral("yyyyMMdd")));
  if (!opt.filesDir.isEmpty()) {
    *file = QDir(opt.filesDir).filePath(name);
    if (!QFileInfo(*file).isFile()) {
      *why = QStringLiteral("no file %1").arg(*file);
      return false;
    }
    return true;
  }
  const QString tmp = opt.dataDir + QStringLiteral("/.ingest");
  QDir().mkpath(tmp);
  *file = QStringLiteral("%1/R%2_%3").arg(tmp).arg(cfg.id).arg(name);
  std::string error;
  const QString base = p.server.isEmpty() ? opt.erddapBase : p.server;
  if (!fetchToFile(griddapUrl(base, p, cfg, opt.date).toStdString(), file->toStdString(), opt.fetch, &error)) {
    *why = QString::fromStdString(error);
    return false;
  }
  return true;
}

void RegionRun::product(const ProductConfig &p) {
  const QString what = QStringLiteral("%1 (%2)").arg(p.layer, p.dataset);
  QString file, why;
  if (!obtain(p, &file, &why))
    return fail(what, why);
  SeaGrid grid;
  std::string error;
  const bool read = readProduct(file.toStdString(), queryOf(p), &grid, &error);
  if (opt.filesDir.isEmpty())
    QFile::remove(file);
  if (!read)
    return fail(what, QString::fromStdString(error));
  const Raster raster = resample(grid, box, width, height);
  DatedImage d;
  d.date = opt.date;
  d.path = QStringLiteral("%1/%2_%3.png")
               .arg(imageDir, QLatin1StringView(familyOf(p.layer)), opt.date.toString(QStringLiteral("yyyyMMdd")));
  QImage image;
  if (p.layer == u"chllayer") {
    image = chlorophyllImage(raster, land);
    d.min = QStringLiteral("0.01");
    d.max = QStringLiteral("100");
  } else {
    const auto range = temperatureRange(raster, land);
    if (!range)
      return fail(what, QStringLiteral("no good value over the region's water"));
    image = temperatureImage(raster, land, *range);
    d.min = num(range->min);
    d.max = num(range->max);
  }
  if (!writePngAtomically(pub + d.path, image))
    return fail(what, QStringLiteral("cannot write %1").arg(pub + d.path));
  add(sectionOf(p.layer), d);
  today[p.layer] = {raster, p.layer == u"chllayer" ? Range{0.01, 100} : Range{d.min.toDouble(), d.max.toDouble()}};
}

void RegionRun::add(const QString &section, const DatedImage &d) {
  auto &list = lists[section];
  list.erase(std::remove_if(list.begin(), list.end(), [&](const DatedImage &e) { return e.date == d.date; }),
             list.end());
  list.push_back(d);
}

void RegionRun::biteZones() {
  // From the cloud-free temperature when there is one: breaks are not cut up by clouds.
  const bool hasTemperature = std::any_of(cfg.products.begin(), cfg.products.end(),
                                          [](const ProductConfig &p) { return p.layer != u"chllayer"; });
  if (!hasTemperature)
    return;
  auto it = today.find(QStringLiteral("cfsstimage"));
  if (it == today.end())
    it = today.find(QStringLiteral("sstlayer"));
  if (it == today.end())
    return fail(QStringLiteral("bitezone"), QStringLiteral("no temperature layer for this date"));
  const auto chl = today.find(QStringLiteral("chllayer"));
  const QImage img =
      biteZoneImage(it->second.raster, chl == today.end() ? Raster{} : chl->second.raster, land, box, it->second.range);
  DatedImage d{opt.date,
               QStringLiteral("%1/BiteZone_%2.png").arg(imageDir, opt.date.toString(QStringLiteral("yyyyMMdd"))),
               num(it->second.range.min), num(it->second.range.max)};
  if (!writePngAtomically(pub + d.path, img))
    return fail(QStringLiteral("bitezone"), QStringLiteral("cannot write %1").arg(pub + d.path));
  add(QStringLiteral("bitezone"), d);
}

void RegionRun::baseMap() {
  const auto km = shoreDistanceKm(land, box, width, height);
  const demo::render::Box b{box.north, box.south, box.west, box.east};
  QImage img = demo::render::baseMap(b, land, width, height, [&](double lat, double lon) {
    const int x = std::clamp(int((lon - box.west) / (box.east - box.west) * width), 0, width - 1);
    const int y = std::clamp(int((box.north - lat) / (box.north - box.south) * height), 0, height - 1);
    return double(km[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
  });
  if (!cfg.bathymetry.isEmpty()) {
    ProductQuery query;
    query.kind = ProductQuery::Kind::Elevation;
    query.variable = cfg.bathymetryVariable.toStdString();
    query.maxCells = std::size_t(1) << 24;
    SeaGrid grid;
    std::string error;
    if (readProduct(QDir(opt.dataDir).filePath(cfg.bathymetry).toStdString(), query, &grid, &error))
      drawContours(&img, resample(grid, box, width, height), land, cfg.contoursM);
    else
      fail(QStringLiteral("bathymetry (%1)").arg(cfg.bathymetry), QString::fromStdString(error));
  }
  const QString path = pub + imageDir + QStringLiteral("/basemap.png");
  if (!writePngAtomically(path, img))
    fail(QStringLiteral("basemap"), QStringLiteral("cannot write %1").arg(path));
}

void RegionRun::run() {
  box = {cfg.north, cfg.south, cfg.west, cfg.east};
  width = cfg.imageWidth;
  height = cfg.imageHeight();
  land = shoreline.landMask(box.north, box.south, box.west, box.east, width, height);
  pub = opt.dataDir + QStringLiteral("/public/");
  imageDir = QStringLiteral("images/R%1").arg(cfg.id);
  const QString docPath = opt.dataDir + QStringLiteral("/regions/%1/mapdata.xml").arg(cfg.id);
  lists = readDatedLists(readAll(docPath));
  baseMap();
  for (const ProductConfig &p : cfg.products)
    product(p);
  biteZones();

  // Newest first, the last keepDays days up to the run's date; the images dropped go after the
  // document no longer names them.
  QStringList dropped;
  for (auto &[section, list] : lists) {
    std::sort(list.begin(), list.end(), [](const DatedImage &a, const DatedImage &b) { return a.date > b.date; });
    for (std::size_t i = 0; i < list.size(); ++i)
      if (i >= std::size_t(opt.keepDays) || list[i].date <= opt.date.addDays(-opt.keepDays) ||
          list[i].date > opt.date.addDays(opt.keepDays))
        dropped << list[i].path;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const DatedImage &d) { return dropped.contains(d.path); }),
               list.end());
  }
  // A document may only name pictures that its readers can already fetch.
  if (bucket) {
    QString why;
    if (!bucket->upload(bucket->files(imageDir, true), &why))
      return fail(QStringLiteral("upload"), why);
  }
  {
    // The admin pages edit the same document's hot bites and buoys from another process.
    QLockFile lock(docPath + QStringLiteral(".lock"));
    if (!lock.tryLock(30000))
      return fail(QStringLiteral("documents"), QStringLiteral("%1 stays locked").arg(docPath));
    if (!writeAtomically(docPath, mapDocument(cfg, lists, opt.date, readAll(docPath))))
      return fail(QStringLiteral("documents"), QStringLiteral("cannot write %1").arg(docPath));
  }
  QStringList gone;
  for (const QString &p : dropped)
    if (!p.contains(u"..") && p.startsWith(imageDir + u'/')) {
      QFile::remove(pub + p);
      gone << p;
    }
  QString why;
  if (bucket && !bucket->remove(gone, &why))
    fail(QStringLiteral("upload"), why);
  tides();
}

// The region file names the station; the predictor reads it from the region folder's station
// file, which may also carry the operator's own harmonics, so a file naming the same station stays.
void RegionRun::tides() {
  if (cfg.tideStation.isEmpty())
    return;
  const QString dir = opt.dataDir + QStringLiteral("/regions/%1").arg(cfg.id);
  const QString stationFile = dir + u'/' + QLatin1StringView(tides::REGION_STATION_FILE);
  const QString named = QStringLiteral("station=") + cfg.tideStation;
  const QStringList lines = QString::fromUtf8(readAll(stationFile)).split(u'\n');
  if (!std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.trimmed() == named; })) {
    QString text = named + u'\n';
    if (!cfg.timeZone.isEmpty())
      text += QStringLiteral("zone=") + cfg.timeZone + u'\n';
    if (!writeAtomically(stationFile, text.toUtf8()))
      return fail(QStringLiteral("tides"), QStringLiteral("cannot write %1").arg(stationFile));
  }
  QString why;
  if (tides::writeRegionTides(dir, opt.date, &why) == tides::RegionTides::Failed)
    fail(QStringLiteral("tides"), why);
}

} // namespace

QString griddapUrl(const QString &base, const ProductConfig &p, const RegionConfig &r, QDate date) {
  // A margin of a few cells, so the picture's edge has neighbours to interpolate between.
  const double m = 0.1;
  const double south = std::max(-90.0, r.south - m), north = std::min(90.0, r.north + m);
  double west = r.west - m, east = r.east + m;
  if (p.lon360) {
    west = west < 0 ? west + 360 : west;
    east = east < 0 ? east + 360 : east;
  }
  auto f = [](double v) { return QString::number(v, 'f', 4); };
  const QString lat = p.latDescending ? QStringLiteral("[(%1):1:(%2)]").arg(f(north), f(south))
                                      : QStringLiteral("[(%1):1:(%2)]").arg(f(south), f(north));
  const QString slab = QStringLiteral("[(%1T%2)]").arg(date.toString(Qt::ISODate), p.time) +
                       (p.altitude ? QStringLiteral("[(0.0)]") : QString()) + lat +
                       QStringLiteral("[(%1):1:(%2)]").arg(f(west), f(east));
  QStringList vars{p.variable + slab};
  for (const QString &extra : {p.quality, p.mask})
    if (!extra.isEmpty())
      vars << extra + slab;
  QString query = vars.join(u',');
  query.replace(u'[', QStringLiteral("%5B")).replace(u']', QStringLiteral("%5D"));
  QString b = base;
  while (b.endsWith(u'/'))
    b.chop(1);
  return QStringLiteral("%1/griddap/%2.nc?%3").arg(b, p.dataset, query);
}

IngestResult runIngest(const IngestOptions &options) {
  IngestResult result;
  if (!options.date.isValid()) {
    result.failures << QStringLiteral("no valid date");
    return result;
  }
  if (options.erddapBase.isEmpty() == options.filesDir.isEmpty()) {
    result.failures << QStringLiteral("give one of a server (--erddap) or a folder of files (--files)");
    return result;
  }
  std::vector<RegionConfig> regions;
  const QDir dir(options.dataDir + QStringLiteral("/regions"));
  for (const QString &id : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString file = dir.filePath(id + QStringLiteral("/region.json"));
    if (!QFileInfo(file).isFile())
      continue;
    RegionConfig c;
    QString error;
    if (!readRegionFile(file, &c, &error))
      result.failures << error;
    else if (QString::number(c.id) != id)
      result.failures << QStringLiteral("%1: id %2 is not its folder's name").arg(file).arg(c.id);
    else
      regions.push_back(c);
  }
  if (regions.empty()) {
    if (result.failures.isEmpty())
      result.failures << QStringLiteral("no region files in %1/regions/ID/region.json").arg(options.dataDir);
    return result;
  }
  std::string why;
  const std::string shoreFile =
      options.shorelineFile.isEmpty() ? Shoreline::bestFile() : options.shorelineFile.toStdString();
  const auto shoreline = Shoreline::load(shoreFile, &why);
  if (!shoreline) {
    result.failures << QString::fromStdString(why);
    return result;
  }
  std::unique_ptr<S3Bucket> bucket;
  std::unique_ptr<S3Mirror> mirror;
  if (options.bucket) {
    bucket = std::make_unique<S3Bucket>(*options.bucket);
    mirror = std::make_unique<S3Mirror>(*bucket, options.dataDir + QStringLiteral("/public"));
  }
  for (const RegionConfig &c : regions) {
    RegionRun(options, c, *shoreline, mirror.get(), &result.failures).run();
    ++result.regions;
  }
  const QString list = options.dataDir + QStringLiteral("/regions.xml");
  if (!writeAtomically(list, regionList(readAll(list), regions)))
    result.failures << QStringLiteral("cannot write %1").arg(list);
  // The pages and other documents of the public folder go last, after every picture.
  QString uploadError;
  if (mirror && !mirror->upload(mirror->files({}, false), &uploadError))
    result.failures << QStringLiteral("upload: %1").arg(uploadError);
  return result;
}

} // namespace fishchart::ingest
