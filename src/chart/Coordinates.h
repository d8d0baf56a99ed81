#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

// Chart coordinates (those of the chart proper: origin at the chart's
// centre, x to the right, y downwards, unscaled pixels) against latitude and
// longitude. The chart is a linear grid between its four bound texts
// ("N.32.30", "S.33.45.30": letter, degrees, minutes, seconds): the bottom,
// top, right and left edges. Positions are signed decimal degrees, north and
// east positive, so a chart may lie in any hemisphere or across the equator
// and the meridian of 0; texts carry the letter of the point's own
// hemisphere. A value: it needs no chart, store or server.
class Coordinates {
public:
  enum class Axis { Latitude, Longitude };

  // One bound text split into its fields; missing or non-numeric fields are 0.
  struct Bound {
    QString letter;
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
  };
  static Bound parseBound(const QString &text);
  // +1 or -1 for a hemisphere letter of the axis (S and W are negative); 0
  // for any other letter.
  static int hemisphereSign(const QString &letter, Axis axis);
  // An edge in signed whole minutes: its letter's sign (north, and west for
  // a longitude, when the letter is none of the axis), degrees and minutes;
  // the seconds of the edges play no part.
  static int edgeMinutes(const Bound &edge, Axis axis);
  // A signed position as a bound text of whole seconds: -117.1611 as a
  // longitude gives W.117.9.39.
  static QString boundText(qreal degrees, Axis axis);

  // The numeric fields of a position's bound text. A missing or non-numeric
  // field counts as 0 (the degrees as none); a field that is a number but not
  // finite or outside its range refuses the whole text, with the reason.
  struct Fields {
    std::optional<int> degrees;
    double minutes = 0;
    double seconds = 0;
  };
  static std::optional<Fields> readFields(const QString &text, QString *problem = nullptr);

  // From the start edge (bottom, right) to the end edge (top, left): the span
  // in minutes and the first whole degree at or past the start edge, as the
  // grid's labels number it.
  struct Span {
    int minutes = 0;
    int firstDegree = 0;
  };
  static Span span(const Bound &start, const Bound &end, Axis axis);

  Coordinates() = default;
  // startLat: bottom edge, endLat: top edge, startLong: right edge, endLong:
  // left edge; area: the chart's size.
  Coordinates(const QString &startLat, const QString &endLat, const QString &startLong, const QString &endLong,
              const QSizeF &area);

  // The exact position of a chart y / x, and the chart y / x of a position.
  qreal latitude(qreal y) const { return degreesAt(m_lat, y); }
  qreal longitude(qreal x) const { return degreesAt(m_long, x); }
  qreal yAt(qreal latitude) const { return coordinateAt(m_lat, latitude); }
  qreal xAt(qreal longitude) const { return coordinateAt(m_long, longitude); }
  // The chart y / x of a bound text; a letter of neither hemisphere of the
  // axis counts as the chart's start edge's, and a text whose fields are
  // refused lies on the first whole degree past the start edge.
  qreal yOfLatitude(const QString &bound) const { return coordinateAt(m_lat, boundDegrees(m_lat, bound)); }
  qreal xOfLongitude(const QString &bound) const { return coordinateAt(m_long, boundDegrees(m_long, bound)); }

  // "D.MM.mmm" (or "D.MM.SS" when the notation is not "DMM") of a chart y /
  // x, without sign: whole seconds, cut.
  QString latitudeText(qreal y) const { return text(latitude(y)); }
  QString longitudeText(qreal x) const { return text(longitude(x)); }
  // The letter of the hemisphere a chart y / x lies in: N or S, E or W.
  QString latitudeLetter(qreal y) const { return letter(Axis::Latitude, latitude(y)); }
  QString longitudeLetter(qreal x) const { return letter(Axis::Longitude, longitude(x)); }
  // The letter, a space and the text: "S 34.00.000".
  QString latitudeString(qreal y) const { return latitudeLetter(y) + u' ' + latitudeText(y); }
  QString longitudeString(qreal x) const { return longitudeLetter(x) + u' ' + longitudeText(x); }

  static QString letter(Axis axis, qreal degrees);
  static QString text(qreal degrees);

private:
  // One axis: linear from the start edge (bottom, right: at length / 2) to
  // the end edge (top, left: at -length / 2), in signed degrees.
  struct Scale {
    Axis axis = Axis::Latitude;
    int sign = 1;        // the start edge's hemisphere
    qreal start = 0;     // degrees of the start edge
    qreal span = 1;      // degrees from the start edge to the end edge
    qreal length = 1;    // pixels between them
    int firstDegree = 0; // the first whole degree past the start edge
  };
  static Scale scale(Axis axis, const QString &start, const QString &end, qreal length);
  static qreal degreesAt(const Scale &s, qreal coordinate);
  static qreal coordinateAt(const Scale &s, qreal degrees);
  static qreal boundDegrees(const Scale &s, const QString &bound);

  Scale m_lat, m_long;
};
