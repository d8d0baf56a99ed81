#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A route as a GPX 1.1 document: one rte whose rtept carry the points'
// names, in order.
namespace routegpx {

struct Point {
  QString name;
  double latitude = 0;
  double longitude = 0;
};

// Routes from elsewhere are read only up to these.
constexpr qint64 MAX_FILE_BYTES = 1 << 20;
constexpr int MAX_POINTS = 1000;

QByteArray write(const QList<Point> &points, const QString &routeName);
// The first route's points; false with a reason when the document is no
// GPX route this app can use.
bool read(const QByteArray &document, QList<Point> *points, QString *error);

bool writeFile(const QString &path, const QList<Point> &points, const QString &routeName, QString *error);
bool readFile(const QString &path, QList<Point> *points, QString *error);

} // namespace routegpx
