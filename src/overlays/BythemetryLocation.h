#pragma once

#include <QDomElement>
#include <QObject>
#include <QPointer>

class BythemetryVO;

// The depth labels: one dot and name per item of the bathymetry section in
// the chart's bathymetry container, at a fifth of their size, zooming with
// the chart; they take no touches.
//
// Ownership: one per run (inst), made by the start-up chain; the labels
// belong to the chart canvas's container.
class BythemetryLocation : public QObject {
  Q_OBJECT
public:
  static inline QPointer<BythemetryLocation> inst;

  explicit BythemetryLocation(QObject *parent = nullptr);

  // The bathymetry section; kept after drawing.
  QDomElement Data;

  void init();
  void drawLocation();
  QList<BythemetryVO *> labels() const;
};
