#include "Coordinates.h"

#include "shell/Global.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Whole seconds towards zero; a value within a millionth of a whole number
// is that number, so the chart's edges read exactly.
qint64 wholeSeconds(qreal v) { return qint64(std::trunc(v + (v >= 0 ? 1e-6 : -1e-6))); }

qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
} // namespace

Coordinates::Bound Coordinates::parseBound(const QString &text) {
  const QStringList f = text.split(u'.');
  Bound b;
  b.letter = f.value(0);
  b.degrees = f.value(1).toInt();
  b.minutes = f.value(2).toInt();
  b.seconds = f.value(3).toInt();
  return b;
}

Coordinates::Span Coordinates::span(const Bound &start, const Bound &end) {
  const int whole = std::abs(start.degrees - end.degrees);
  Span s;
  s.minutes = start.minutes > 0 ? 60 * (whole - 1) + (60 - start.minutes + end.minutes) : 60 * whole + end.minutes;
  s.firstDegree = start.minutes > 0 ? start.degrees + 1 : start.degrees;
  return s;
}

Coordinates::Coordinates(const QString &startLat, const QString &endLat, const QString &startLong,
                         const QString &endLong, const QSizeF &area) :
    m_lat(axis(startLat, endLat, area.height())),
    m_long(axis(startLong, endLong, area.width())) {}

Coordinates::Axis Coordinates::axis(const QString &start, const QString &end, qreal length) {
  const Bound s = parseBound(start);
  const Span sp = span(s, parseBound(end));
  Axis a;
  a.letter = s.letter;
  a.refDegree = sp.firstDegree;
  a.edgeDegree = s.degrees;
  a.edgeMinutes = s.minutes;
  // The line of the first whole degree lies this many minutes past the edge.
  a.ref = length / 2 - ((60 - s.minutes) % 60) * length / std::max(sp.minutes, 1);
  a.sigma = 60.0 * sp.minutes / std::max<qreal>(length, 1e-9);
  return a;
}

qint64 Coordinates::seconds(const Axis &a, qreal coordinate) { return wholeSeconds((a.ref - coordinate) * a.sigma); }

QString Coordinates::text(const Axis &a, qreal coordinate) {
  const qint64 s = seconds(a, coordinate);
  const qint64 M = floorDiv(s, 60), S = s - 60 * M;
  const qint64 G = floorDiv(M, 60), m = M - 60 * G;
  const QString dms = QString::number(a.refDegree + G) + u'.' + Global::LeadingZeroPad(QString::number(m), 2) + u'.' +
                      Global::LeadingZeroPad(QString::number(S), 2);
  return Global::NotationType == u"DMM" ? Global::ConvertDMSToDMM(dms) : dms;
}

qreal Coordinates::degrees(const Axis &a, qreal coordinate) {
  const qint64 M = floorDiv(seconds(a, coordinate), 60);
  const qint64 G = floorDiv(M, 60), m = M - 60 * G;
  return a.refDegree + G + m / 60.0;
}

qreal Coordinates::position(const Axis &a, const QString &bound) {
  const QStringList f = bound.split(u'.');
  bool ok = false;
  const int D = f.value(1).toInt(&ok);
  int g = ok ? std::abs(D - a.edgeDegree) : 0;
  if (a.edgeMinutes > 0)
    g -= 1;
  const qreal M = f.value(2).toDouble(), S = f.value(3).toDouble();
  const qreal s = (g * 60.0 + M) * 60.0 + S;
  return a.ref - s / a.sigma;
}
