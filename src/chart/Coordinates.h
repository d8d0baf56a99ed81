#pragma once

#include <QSizeF>
#include <QString>

// Chart coordinates (those of the chart proper: origin at the chart's
// centre, x to the right, y downwards, unscaled pixels) against latitude and
// longitude. The chart is a linear grid between its four bound texts
// ("N.32.30", "W.117.45.30": letter, degrees, minutes, seconds); degree
// numbers grow upwards and to the left. A value: it needs no chart, store or
// server.
class Coordinates {
public:
  // One bound text split into its fields; missing or non-numeric fields are 0.
  struct Bound {
    QString letter;
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
  };
  static Bound parseBound(const QString &text);

  // From the start edge (bottom, right) to the end edge (top, left): the span
  // in minutes and the first whole degree at or past the start edge.
  struct Span {
    int minutes = 0;
    int firstDegree = 0;
  };
  static Span span(const Bound &start, const Bound &end);

  Coordinates() = default;
  // startLat: bottom edge, endLat: top edge, startLong: right edge, endLong:
  // left edge; area: the chart's size.
  Coordinates(const QString &startLat, const QString &endLat, const QString &startLong, const QString &endLong,
              const QSizeF &area);

  // "D.MM.mmm" (or "D.MM.SS" when the notation is not "DMM") of a chart y / x.
  QString latitudeText(qreal y) const { return text(m_lat, y); }
  QString longitudeText(qreal x) const { return text(m_long, x); }
  // The same after the start edge's letter and a space: "N 34.00.000".
  QString latitudeString(qreal y) const { return m_lat.letter + u' ' + latitudeText(y); }
  QString longitudeString(qreal x) const { return m_long.letter + u' ' + longitudeText(x); }
  // The chart y / x of a bound text.
  qreal yOfLatitude(const QString &bound) const { return position(m_lat, bound); }
  qreal xOfLongitude(const QString &bound) const { return position(m_long, bound); }
  // Whole degrees plus whole minutes of a chart y / x, in degrees.
  qreal latitude(qreal y) const { return degrees(m_lat, y); }
  qreal longitude(qreal x) const { return degrees(m_long, x); }

  QString latitudeLetter() const { return m_lat.letter; }
  QString longitudeLetter() const { return m_long.letter; }

private:
  struct Axis {
    QString letter;    // of the start edge
    int refDegree = 0; // the first whole degree past the start edge
    int edgeDegree = 0;
    int edgeMinutes = 0;
    qreal ref = 0;   // chart coordinate of the line of refDegree
    qreal sigma = 1; // seconds per pixel
  };
  static Axis axis(const QString &start, const QString &end, qreal length);
  static qint64 seconds(const Axis &a, qreal coordinate);
  static QString text(const Axis &a, qreal coordinate);
  static qreal position(const Axis &a, const QString &bound);
  static qreal degrees(const Axis &a, qreal coordinate);

  Axis m_lat, m_long;
};
