#include "RegionFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace fishchart::ingest {

namespace {

bool isName(const QString &s) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,99}$"));
  return re.match(s).hasMatch();
}

} // namespace

int RegionConfig::imageHeight() const {
  return std::max(8, int(std::lround(imageWidth * (north - south) / (east - west))));
}

bool readRegionFile(const QString &path, RegionConfig *out, QString *error) {
  auto fail = [&](const QString &why) {
    if (error)
      *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
  };
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("cannot read"));
  if (f.size() > 1 << 20)
    return fail(QStringLiteral("larger than 1 MiB"));
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
  if (!doc.isObject())
    return fail(QStringLiteral("not a JSON object (%1)").arg(pe.errorString()));
  const QJsonObject o = doc.object();
  RegionConfig r;
  r.id = o.value(u"id").toInt(0);
  r.name = o.value(u"name").toString();
  r.north = o.value(u"north").toDouble(NAN);
  r.south = o.value(u"south").toDouble(NAN);
  r.west = o.value(u"west").toDouble(NAN);
  r.east = o.value(u"east").toDouble(NAN);
  r.imageWidth = o.value(u"imageWidth").toInt(1600);
  r.tideStation = o.value(u"tideStation").toString();
  r.timeZone = o.value(u"timeZone").toString();
  if (!r.timeZone.isEmpty() && !QTimeZone::isTimeZoneIdAvailable(r.timeZone.toUtf8()))
    return fail(QStringLiteral("timeZone %1 is not a time zone name").arg(r.timeZone));
  if (r.id < 1 || r.id > 9999999) // layer ids are id * 100 + n
    return fail(QStringLiteral("id must be a number from 1 to 9999999"));
  if (r.name.trimmed().isEmpty() || r.name.size() > 100)
    return fail(QStringLiteral("name must be 1 to 100 characters"));
  if (!(r.south >= -80 && r.north <= 80 && r.south < r.north && r.west >= -180 && r.east <= 180 && r.west < r.east &&
        r.north - r.south <= 20 && r.east - r.west <= 20))
    return fail(QStringLiteral("bounds must be south < north within 80 degrees of the equator and west < east within "
                               "-180..180, at most 20 degrees each way"));
  for (double b : {r.north, r.south, r.west, r.east})
    if (std::fabs(b * 60 - std::round(b * 60)) > 1e-6)
      return fail(QStringLiteral("bounds must be whole minutes of arc (the chart reads degrees and minutes)"));
  if (r.imageWidth < 16 || r.imageWidth > 8000)
    return fail(QStringLiteral("imageWidth must lie between 16 and 8000"));
  if (r.imageHeight() > 8000)
    return fail(QStringLiteral("the image would be more than 8000 pixels high"));
  const QJsonObject products = o.value(u"products").toObject();
  for (auto it = products.begin(); it != products.end(); ++it) {
    const QString layer = it.key();
    if (layer != u"sstlayer" && layer != u"chllayer" && layer != u"cfsstimage")
      return fail(QStringLiteral("unknown product layer %1").arg(layer));
    const QJsonObject p = it.value().toObject();
    ProductConfig c;
    c.layer = layer;
    c.dataset = p.value(u"dataset").toString();
    c.variable = p.value(u"variable").toString();
    c.quality = p.value(u"quality").toString();
    c.bestQuality = p.value(u"bestQuality").toInt(5);
    c.mask = p.value(u"mask").toString();
    if (p.contains(u"seaMask")) {
      c.seaMask.clear();
      for (const QJsonValue v : p.value(u"seaMask").toArray())
        c.seaMask.push_back(v.toInt());
    }
    c.altitude = p.value(u"altitude").toBool(false);
    c.latDescending = p.value(u"latDescending").toBool(false);
    c.lon360 = p.value(u"lon360").toBool(false);
    c.time = p.value(u"time").toString(c.time);
    c.server = p.value(u"server").toString();
    if (!c.server.isEmpty()) {
      const QUrl u(c.server, QUrl::StrictMode);
      if (!u.isValid() || (u.scheme() != u"http" && u.scheme() != u"https") || u.host().isEmpty() || u.hasQuery() ||
          u.hasFragment())
        return fail(QStringLiteral("product %1: server must be an http or https address").arg(layer));
    }
    for (const QString &n : {c.dataset, c.variable})
      if (!isName(n))
        return fail(
            QStringLiteral("product %1: dataset and variable must be names of letters, digits, _ . -").arg(layer));
    for (const QString &n : {c.quality, c.mask})
      if (!n.isEmpty() && !isName(n))
        return fail(QStringLiteral("product %1: quality and mask must be variable names").arg(layer));
    static const QRegularExpression timeRe(QStringLiteral("^\\d\\d:\\d\\d:\\d\\dZ$"));
    if (!timeRe.match(c.time).hasMatch())
      return fail(QStringLiteral("product %1: time must be HH:MM:SSZ").arg(layer));
    r.products.push_back(c);
  }
  if (r.products.empty())
    return fail(QStringLiteral("no products"));
  r.bathymetry = o.value(u"bathymetry").toString();
  if (!r.bathymetry.isEmpty() && (r.bathymetry.contains(u"..") || r.bathymetry.startsWith(u'/')))
    return fail(QStringLiteral("bathymetry must be a path inside the data directory"));
  r.bathymetryVariable = o.value(u"bathymetryVariable").toString(r.bathymetryVariable);
  if (!isName(r.bathymetryVariable))
    return fail(QStringLiteral("bathymetryVariable must be a variable name"));
  if (o.contains(u"contours")) {
    r.contoursM.clear();
    for (const QJsonValue v : o.value(u"contours").toArray())
      if (v.toInt() > 0)
        r.contoursM.push_back(v.toInt());
  }
  for (const QJsonValue v : o.value(u"depthLabels").toArray()) {
    const QJsonObject l = v.toObject();
    DepthLabel d{l.value(u"name").toString(), l.value(u"lat").toDouble(NAN), l.value(u"lon").toDouble(NAN),
                 l.value(u"font").toInt(12)};
    if (d.name.isEmpty() || !(d.lat >= r.south && d.lat <= r.north && d.lon >= r.west && d.lon <= r.east))
      return fail(QStringLiteral("a depth label needs a name and a position inside the bounds"));
    r.depthLabels.push_back(d);
  }
  *out = r;
  return true;
}

} // namespace fishchart::ingest
