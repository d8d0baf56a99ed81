#include "RouteGpx.h"

#include "GpxReader.h"

#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace routegpx {

namespace {
const QString GPX_NS = QStringLiteral("http://www.topografix.com/GPX/1/1");
} // namespace

QByteArray write(const QList<Point> &points, const QString &routeName) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeDefaultNamespace(GPX_NS);
  w.writeStartElement(GPX_NS, QStringLiteral("gpx"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
  w.writeAttribute(QStringLiteral("creator"), QStringLiteral("fishchart"));
  w.writeStartElement(GPX_NS, QStringLiteral("rte"));
  w.writeTextElement(GPX_NS, QStringLiteral("name"), routeName);
  for (const Point &p : points) {
    w.writeStartElement(GPX_NS, QStringLiteral("rtept"));
    w.writeAttribute(QStringLiteral("lat"), QString::number(p.latitude, 'f', 7));
    w.writeAttribute(QStringLiteral("lon"), QString::number(p.longitude, 'f', 7));
    w.writeTextElement(GPX_NS, QStringLiteral("name"), p.name);
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

bool read(const QByteArray &document, QList<Point> *points, QString *error) {
  points->clear();
  Point current;
  const gpxreader::Visitor visitor{[&current](double latitude, double longitude) {
                                     current = {QString(), latitude, longitude};
                                   },
                                   [&current](QXmlStreamReader &r) {
                                     if (r.name() == u"name")
                                       current.name = r.readElementText(QXmlStreamReader::SkipChildElements).left(64);
                                   },
                                   [&](QString *) {
                                     points->append(current);
                                     return true;
                                   }};
  const gpxreader::Points route{QStringLiteral("rte"), QStringLiteral("rtept"), MAX_POINTS,
                                QStringLiteral("route point")};
  if (gpxreader::read(document, route, visitor, error) < 0) {
    points->clear();
    return false;
  }
  if (points->isEmpty()) {
    if (error)
      *error = QStringLiteral("The file holds no route");
    return false;
  }
  return true;
}

bool writeFile(const QString &path, const QList<Point> &points, const QString &routeName, QString *error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(write(points, routeName)) < 0 || !file.commit()) {
    if (error)
      *error = file.errorString();
    return false;
  }
  return true;
}

bool readFile(const QString &path, QList<Point> *points, QString *error) {
  QByteArray bytes;
  if (!gpxreader::readFile(path, MAX_FILE_BYTES, QStringLiteral("The file is too large for a route"), &bytes, error))
    return false;
  return read(bytes, points, error);
}

} // namespace routegpx
