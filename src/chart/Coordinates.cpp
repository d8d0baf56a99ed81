#include "Coordinates.h"

#include "shell/Global.h"

#include "platform/DocNumber.h"

#include <QStringList>

#include <cmath>

namespace {
// Whole seconds of a magnitude in degrees, cut; a value within a millionth
// of a second of a whole number is that number, so the chart's edges read
// exactly.
qint64 wholeSeconds(qreal degrees) { return qint64(std::floor(std::abs(degrees) * 3600 + 1e-6)); }

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
} // namespace

Coordinates::Bound Coordinates::parseBound(const QString &text) {
  const QStringList f = text.split(u'.');
  // A field that is no usable whole number counts as 0.
  auto whole = [&f](int i, const platform::NumberKind &kind) {
    return int(std::trunc(platform::DocNumber::read(f.value(i), kind).value()));
  };
  Bound b;
  b.letter = f.value(0);
  b.degrees = whole(1, platform::numbers::Degrees);
  b.minutes = whole(2, platform::numbers::Minutes);
  b.seconds = whole(3, platform::numbers::Seconds);
  return b;
}

std::optional<Coordinates::Fields> Coordinates::readFields(const QString &text, QString *problem) {
  using platform::DocNumber;
  const QStringList f = text.split(u'.');
  const DocNumber d = DocNumber::read(f.value(1), platform::numbers::Degrees);
  const DocNumber m = DocNumber::read(f.value(2), platform::numbers::Minutes);
  const DocNumber s = DocNumber::read(f.value(3), platform::numbers::Seconds);
  for (const DocNumber *n : {&d, &m, &s})
    if (n->fault() == DocNumber::Fault::NotFinite || n->fault() == DocNumber::Fault::OutOfRange) {
      if (problem)
        *problem = n->problem();
      return std::nullopt;
    }
  Fields out;
  if (d.ok())
    out.degrees = int(std::trunc(d.value()));
  out.minutes = m.value();
  out.seconds = s.value();
  return out;
}

int Coordinates::hemisphereSign(const QString &letter, Axis axis) {
  const QString l = letter.trimmed().toUpper();
  if (axis == Axis::Latitude)
    return l == u"N" ? 1 : l == u"S" ? -1 : 0;
  return l == u"E" ? 1 : l == u"W" ? -1 : 0;
}

int Coordinates::edgeMinutes(const Bound &edge, Axis axis) {
  int sign = hemisphereSign(edge.letter, axis);
  // Charts without a hemisphere letter were always north and west.
  if (!sign)
    sign = axis == Axis::Latitude ? 1 : -1;
  return sign * (std::abs(edge.degrees) * 60 + std::abs(edge.minutes));
}

Coordinates::Span Coordinates::span(const Bound &start, const Bound &end, Axis axis) {
  const int s = edgeMinutes(start, axis), e = edgeMinutes(end, axis);
  Span out;
  // The end lies north of (up from) and west of (left of) the start.
  out.minutes = axis == Axis::Latitude ? e - s : s - e;
  out.firstDegree = axis == Axis::Latitude ? -floorDiv(-s, 60) : floorDiv(s, 60);
  return out;
}

QString Coordinates::letter(Axis axis, qreal degrees) {
  const bool negative = degrees < 0 && wholeSeconds(degrees) > 0;
  if (axis == Axis::Latitude)
    return negative ? QStringLiteral("S") : QStringLiteral("N");
  return negative ? QStringLiteral("W") : QStringLiteral("E");
}

QString Coordinates::text(qreal degrees) {
  const qint64 s = wholeSeconds(degrees);
  const QString dms = QString::number(s / 3600) + u'.' + Global::LeadingZeroPad(QString::number(s / 60 % 60), 2) +
                      u'.' + Global::LeadingZeroPad(QString::number(s % 60), 2);
  return Global::NotationType == u"DMM" ? Global::ConvertDMSToDMM(dms) : dms;
}

QString Coordinates::boundText(qreal degrees, Axis axis) {
  const qint64 s = wholeSeconds(degrees);
  return letter(axis, degrees) + u'.' + QString::number(s / 3600) + u'.' + QString::number(s / 60 % 60) + u'.' +
         QString::number(s % 60);
}

Coordinates::Coordinates(const QString &startLat, const QString &endLat, const QString &startLong,
                         const QString &endLong, const QSizeF &area) :
    m_lat(scale(Axis::Latitude, startLat, endLat, area.height())),
    m_long(scale(Axis::Longitude, startLong, endLong, area.width())) {}

Coordinates::Scale Coordinates::scale(Axis axis, const QString &start, const QString &end, qreal length) {
  const Bound s = parseBound(start), e = parseBound(end);
  Scale out;
  out.axis = axis;
  out.sign = hemisphereSign(s.letter, axis);
  if (!out.sign)
    out.sign = axis == Axis::Latitude ? 1 : -1;
  out.start = edgeMinutes(s, axis) / 60.0;
  const qreal span = (edgeMinutes(e, axis) - edgeMinutes(s, axis)) / 60.0;
  // Edges that coincide give no scale; keep the numbers finite.
  out.span = span != 0 ? span : 1e-9;
  out.length = length > 0 ? length : 1e-9;
  out.firstDegree = Coordinates::span(s, e, axis).firstDegree;
  return out;
}

qreal Coordinates::degreesAt(const Scale &s, qreal coordinate) {
  return s.start + (s.length / 2 - coordinate) * s.span / s.length;
}

qreal Coordinates::coordinateAt(const Scale &s, qreal degrees) {
  return s.length / 2 - (degrees - s.start) * s.length / s.span;
}

qreal Coordinates::boundDegrees(const Scale &s, const QString &bound) {
  const Fields f = readFields(bound).value_or(Fields{});
  // Degrees that are no number count as the first whole degree past the
  // start edge.
  const qreal whole = f.degrees ? std::abs(*f.degrees) : std::abs(s.firstDegree);
  const qreal value = whole + f.minutes / 60 + f.seconds / 3600;
  const int sign = hemisphereSign(bound.split(u'.').value(0), s.axis);
  return (sign ? sign : s.sign) * value;
}
