#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {
class DisplayObject;
}

// The chart geometry every coordinate computation uses: the chart area's
// size and the parsed edges of the chart (bound texts "N.32.30").
//
// Ownership: the start-up chain makes one instance per run, a child
// of its session object; the edge values are class-wide and are replaced
// whenever the next "latlong" layer is loaded.
class Common : public QObject {
  Q_OBJECT
public:
  explicit Common(QObject *parent = nullptr) : QObject(parent) {}

  qreal AreaWidth() const { return m_areaWidth; }
  void setAreaWidth(qreal w) { m_areaWidth = w; }
  qreal AreaHeight() const { return m_areaHeight; }
  void setAreaHeight(qreal h) { m_areaHeight = h; }
  qreal AreaX() const { return m_areaX; }
  void setAreaX(qreal x) { m_areaX = x; }
  qreal AreaY() const { return m_areaY; }
  void setAreaY(qreal y) { m_areaY = y; }
  quint32 GridColor() const { return m_gridColor; }
  void setGridColor(quint32 c) { m_gridColor = c; }

  // Bottom (start) and top (end) edge; right (start) and left (end) edge.
  void setLatitude(const QString &start, const QString &end);
  void setLongitude(const QString &start, const QString &end);
  void setGridPart(int a, int b, int c, int d);
  void setAreaSize(platform::DisplayObject *picture) const;
  static void setDisplayObjectCenter(platform::DisplayObject *holder, platform::DisplayObject *picture);

  static inline QString stLatLable, endLatLable, stLongLable, endLongLable;
  static inline int stLatDe = 0, stLatMin = 0, stLatSec = 0;
  static inline int endLatDe = 0, endLatMin = 0, endLatSec = 0;
  static inline int stLongDe = 0, stLongMin = 0, stLongSec = 0;
  static inline int endLongDe = 0, endLongMin = 0, endLongSec = 0;
  static inline int hCount = 0, vCount = 0;
  // The spans in minutes and the first whole degree (signed, north and east
  // positive) past the bottom and the right edge.
  static inline int hcountNew = 0, vcountNew = 0;
  static inline int stLatDeNew = 0, stLongDeNew = 0;
  // The bottom and the right edge in signed minutes.
  static inline int stLatMinutes = 0, stLongMinutes = 0;

private:
  qreal m_areaWidth = 0;
  qreal m_areaHeight = 0;
  qreal m_areaX = 0;
  qreal m_areaY = 0;
  quint32 m_gridColor = 0x000000;
};
