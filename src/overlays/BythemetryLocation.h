#pragma once

#include <QDomElement>
#include <QObject>
#include <QPointer>

class BythemetryVO;
class MapArea;

// The depth labels: one dot and name per item of the bathymetry section in
// the chart's bathymetry container, at a fifth of their size, zooming with
// the chart; they take no touches.
//
// Ownership: one per run, made by the start-up chain and attached to
// each chart screen's canvas in turn; the labels belong to the canvas's
// container.
class BythemetryLocation : public QObject {
  Q_OBJECT
public:
  explicit BythemetryLocation(QObject *parent = nullptr);

  // The chart screen whose canvas the labels go on from now on.
  void attach(MapArea &map);

  // The bathymetry section; kept after drawing.
  QDomElement Data;

  void init();
  void drawLocation();
  QList<BythemetryVO *> labels() const;

private:
  QPointer<MapArea> m_map;
};
