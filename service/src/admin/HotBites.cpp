#include "HotBites.h"
#include "Html.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace fishchart::service::admin {

namespace {

constexpr qint64 MaxDocumentBytes = 64 * 1024 * 1024;

void writeBite(QXmlStreamWriter &w, const HotBite &b, int label) {
  w.writeStartElement(QStringLiteral("item"));
  w.writeAttribute(QStringLiteral("label"), QString::number(label));
  w.writeAttribute(QStringLiteral("species"), b.species);
  w.writeAttribute(QStringLiteral("category"), b.category);
  w.writeAttribute(QStringLiteral("latitude"), b.latitude);
  w.writeAttribute(QStringLiteral("longitude"), b.longitude);
  w.writeAttribute(QStringLiteral("icon"), b.icon);
  w.writeAttribute(QStringLiteral("date"), b.date);
  w.writeCharacters(b.note);
  w.writeEndElement();
}

std::mutex &regionLock(const std::filesystem::path &file) {
  static std::mutex tableMutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard lock(tableMutex);
  auto &m = locks[file.lexically_normal().string()];
  if (!m)
    m = std::make_unique<std::mutex>();
  return *m;
}

} // namespace

QString HotBite::fingerprint() const {
  const QString all = QStringList{species, category, icon, date, latitude, longitude, note}.join(QChar(0));
  return QString::fromLatin1(QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

bool RegionBounds::contains(double lat, double lon) const {
  return valid && lat <= north && lat >= south && lon >= west && lon <= east;
}

double boundDegrees(const QString &text) {
  const QStringList f = text.trimmed().split(u'.');
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (f.size() < 2 || f.size() > 4 || f[0].size() != 1 || !QStringLiteral("NSEW").contains(f[0]))
    return nan;
  double v = 0, scale = 1;
  for (qsizetype i = 1; i < f.size(); ++i) {
    bool ok = false;
    const int n = f[i].toInt(&ok);
    if (!ok || n < 0 || (i > 1 && n >= 60))
      return nan;
    v += n / scale;
    scale *= 60;
  }
  return f[0] == u"S" || f[0] == u"W" ? -v : v;
}

QString boundText(double value, bool latitude) {
  const QChar letter = latitude ? (value >= 0 ? u'N' : u'S') : (value >= 0 ? u'E' : u'W');
  const long total = std::lround(std::fabs(value) * 3600);
  return QStringLiteral("%1.%2.%3.%4")
      .arg(letter)
      .arg(total / 3600)
      .arg((total / 60) % 60, 2, 10, QChar(u'0'))
      .arg(total % 60, 2, 10, QChar(u'0'));
}

bool readMapData(const QByteArray &doc, MapData *out) {
  QXmlStreamReader r(doc);
  MapData m;
  QString startLat, endLat, startLong, endLong;
  bool inMap = false, inHotBites = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isEndElement()) {
      if (r.name() == u"map")
        inMap = false;
      else if (r.name() == u"hotbytes")
        inHotBites = false;
      continue;
    }
    if (!r.isStartElement())
      continue;
    const auto name = r.name();
    if (name == u"map") {
      inMap = true;
    } else if (name == u"hotbytes") {
      inHotBites = true;
    } else if (inHotBites && name == u"item") {
      const auto a = r.attributes();
      HotBite b;
      b.species = a.value(QStringLiteral("species")).toString();
      b.category = a.value(QStringLiteral("category")).toString();
      b.latitude = a.value(QStringLiteral("latitude")).toString();
      b.longitude = a.value(QStringLiteral("longitude")).toString();
      b.icon = a.value(QStringLiteral("icon")).toString();
      b.date = a.value(QStringLiteral("date")).toString();
      b.note = r.readElementText(QXmlStreamReader::IncludeChildElements);
      m.bites.push_back(b);
    } else if (inMap && name == u"startlat") {
      startLat = r.readElementText();
    } else if (inMap && name == u"endlat") {
      endLat = r.readElementText();
    } else if (inMap && name == u"startlong") {
      startLong = r.readElementText();
    } else if (inMap && name == u"endlong") {
      endLong = r.readElementText();
    } else if (inMap && name == u"location") {
      m.name = r.readElementText();
    } else if (inMap && name == u"width") {
      m.width = r.readElementText().toInt();
    } else if (inMap && name == u"height") {
      m.height = r.readElementText().toInt();
    } else if (inMap && name == u"layer" && r.attributes().value(QStringLiteral("name")) == u"basemap") {
      m.baseMap = r.readElementText().trimmed();
    }
  }
  if (r.hasError())
    return false;
  const double a = boundDegrees(startLat), b = boundDegrees(endLat);
  const double c = boundDegrees(startLong), d = boundDegrees(endLong);
  m.bounds = {std::max(a, b), std::min(a, b), std::min(c, d), std::max(c, d),
              !std::isnan(a) && !std::isnan(b) && !std::isnan(c) && !std::isnan(d)};
  *out = std::move(m);
  return true;
}

bool withHotBites(const QByteArray &doc, const std::vector<HotBite> &bites, QByteArray *out) {
  QXmlStreamReader r(doc);
  QByteArray result;
  QXmlStreamWriter w(&result);
  bool written = false;
  auto writeAll = [&] {
    for (std::size_t i = 0; i < bites.size(); ++i)
      writeBite(w, bites[i], int(i) + 1);
    written = true;
  };
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError())
      break;
    if (r.isStartElement() && r.name() == u"hotbytes" && !written) {
      w.writeCurrentToken(r);
      r.skipCurrentElement();
      writeAll();
      w.writeEndElement();
      continue;
    }
    if (r.isEndElement() && r.name() == u"mapdata" && !written) { // a document without hot bites yet
      w.writeStartElement(QStringLiteral("hotbytes"));
      writeAll();
      w.writeEndElement();
    }
    w.writeCurrentToken(r);
  }
  if (r.hasError() || !written)
    return false;
  *out = result;
  return true;
}

bool withSafeNotes(const QByteArray &doc, QByteArray *out) {
  QXmlStreamReader r(doc);
  QByteArray result;
  QXmlStreamWriter w(&result);
  int depth = 0, hotBitesDepth = -1;
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError())
      break;
    if (r.isStartElement()) {
      ++depth;
      if (r.name() == u"hotbytes" && hotBitesDepth < 0)
        hotBitesDepth = depth;
      if (hotBitesDepth > 0 && depth == hotBitesDepth + 1 && r.name() == u"item") {
        w.writeCurrentToken(r);
        const QString note = r.readElementText(QXmlStreamReader::IncludeChildElements);
        if (r.hasError())
          break;
        w.writeCharacters(safeHtml(note));
        w.writeEndElement();
        --depth;
        continue;
      }
    } else if (r.isEndElement()) {
      if (depth == hotBitesDepth)
        hotBitesDepth = -1;
      --depth;
    }
    w.writeCurrentToken(r);
  }
  if (r.hasError())
    return false;
  *out = result;
  return true;
}

bool editMapData(const std::filesystem::path &file, const std::function<bool(MapData &, QString *)> &change,
                 QString *why) {
  std::lock_guard lock(regionLock(file));
  const QString path = QString::fromStdString(file.string());
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly) || in.size() > MaxDocumentBytes) {
    *why = QStringLiteral("The region's document cannot be read.");
    return false;
  }
  const QByteArray doc = in.readAll();
  in.close();
  MapData m;
  if (!readMapData(doc, &m)) {
    *why = QStringLiteral("The region's document is damaged.");
    return false;
  }
  if (!change(m, why))
    return false;
  QByteArray next;
  if (!withHotBites(doc, m.bites, &next)) {
    *why = QStringLiteral("The region's document is damaged.");
    return false;
  }
  QSaveFile save(path);
  if (!save.open(QIODevice::WriteOnly) || save.write(next) != next.size() || !save.commit()) {
    *why = QStringLiteral("The region's document cannot be written.");
    return false;
  }
  return true;
}

} // namespace fishchart::service::admin
