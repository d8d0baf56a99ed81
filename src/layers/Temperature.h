#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTransform>

#include <functional>
#include <optional>

class MapArea;
class MapAreaVO;
class PointerPosition;
class TopHeader;

// The value under a chart point: the colour of the sampled satellite layer
// there, found in the 405-colour palette, turned into a value on the active
// legend's scale and shown in the readout with a short reason line.
//
// The sample is the layer's picture as it was handed over (a shared QImage,
// so later changes of the record do not reach it) and the map from chart
// coordinates to its pixels; a lookup reads one pixel, composed on white as
// the layer would be drawn on a white sheet, and asks the palette table.
//
// Ownership: one per run, a child of the start-up chain's session object,
// handed to each chart screen; it outlives the screens. Each screen attaches
// its canvas, legend header and readout (attach()), which the value goes to
// and the scales are read from; only that screen's parts call it.
class Temperature : public QObject {
  Q_OBJECT
public:
  static constexpr qreal PARKED_MARK = -20;
  static inline const QString NO_VALUE = QStringLiteral(" -");
  static inline const QString LAND = QStringLiteral("land");
  static inline const QString CLOUD = QStringLiteral("cloud / no data");
  static inline const QString NO_DATA = QStringLiteral("no data");
  static inline const QString NO_LAYER = QStringLiteral("no layer shown");

  struct Argb {
    int a, r, g, b;
  };

  explicit Temperature(QObject *parent = nullptr);

  void init();
  // The chart screen it reads for from now on; a screen's parts go with it.
  void attach(MapArea &map, TopHeader &header, PointerPosition &readout);
  // The two ends of a temperature scale as a document gives them (the empty
  // text is 0); none, with the reason, when either is not a usable number.
  struct Range {
    double first = 0;
    double last = 0;
  };
  static std::optional<Range> range(const QString &min, const QString &max, QString *problem = nullptr);
  // A refused range leaves the scale and its labels as they were.
  void setSSTTempLine(const QString &min, const QString &max);
  void setCFSSTTempLine(const QString &min, const QString &max);
  void bitmapDataForSelected(MapAreaVO *record);
  // A layer's picture arrived: the sample follows it when it is of the
  // sampled layer (or when no record of this chart is sampled yet).
  void pictureChanged(MapAreaVO *record);
  // One line in the readout's reason line until the next lookup.
  void notice(const QString &text);
  void findTemprature(qreal x, qreal y);
  // Palette position of a 24-bit colour by the widening search from
  // tolerance up to 10; 0 when none.
  int IsTemperatureAvailable(quint32 colour, int tolerance) const;
  static Argb GetColorInRGBFormat(quint32 colour);
  // The readout of palette position i on a scale from first to last.
  static QString scaleText(int i, double first, double last);

  // What lies at a chart point beyond its value (a temperature break, say),
  // said in the reason line instead of the date; empty for nothing.
  using Remark = std::function<QString(qreal x, qreal y)>;
  void setRemark(Remark remark) { m_remark = std::move(remark); }

  // The date label of the image a layer shows, for the reason line.
  void setImageDate(const QString &layerName, const QString &label);
  QString imageDate(const QString &layerName) const { return m_dates.value(layerName); }

  // What the readout would show at a chart point, without showing it: the
  // scale read (none when no sampled layer is shown), the palette position
  // (0 for none), the value on the scale, and the reason line.
  struct Reading {
    enum class Scale { None, Sst, Cfsst, Chl };
    Scale scale = Scale::None;
    int position = 0;
    // None where the readout shows no value, and left of the chlorophyll
    // scale's first label, where the readout keeps its last value.
    std::optional<double> value;
    QString reason;
  };
  Reading readingAt(qreal x, qreal y) const;

  bool hasSample() const { return m_hasSample; }
  QString sampledLayer() const { return m_sampledName; }
  // The sample's colour at a chart point (24-bit, composed on white), and
  // whether the layer is transparent there.
  quint32 sampleAt(qreal x, qreal y, bool *transparent = nullptr) const;
  double sstFirst() const { return m_sst[0]; }
  double sstLast() const { return m_sst[1]; }
  double cfsstFirst() const { return m_cfsst[0]; }
  double cfsstLast() const { return m_cfsst[1]; }
  QString lastValue() const { return m_value; }
  QString lastReason() const { return m_reason; }

private:
  // The attached screen's parts; a call from no screen is a wiring fault.
  MapArea &map() const;
  TopHeader &header() const;
  PointerPosition &readout() const;
  bool sampledLayerShown() const;
  QString reasonForNoValue(qreal x, qreal y, quint32 colour, bool transparent) const;
  bool landAt(qreal x, qreal y) const;
  void show(const QString &value, const QString &reason);
  std::optional<double> chlAt(int position) const;

  QPointer<MapArea> m_map;
  QPointer<TopHeader> m_header;
  QPointer<PointerPosition> m_readout;
  bool m_ready = false;
  bool m_hasSample = false;
  // Only a shown temperature or chlorophyll layer is read.
  QPointer<MapAreaVO> m_record;
  QImage m_image;
  QTransform m_chartToImage;
  QString m_sampledName;
  double m_sst[2] = {0, 0};
  double m_cfsst[2] = {0, 0};
  double m_chl = 0;
  QString m_value;
  QString m_reason;
  QHash<QString, QString> m_dates;
  Remark m_remark;
};
