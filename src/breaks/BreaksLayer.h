#pragma once

#include "breaks/BreaksStore.h"
#include "breaks/Front.h"
#include "widgets/MyRadioButton.h"

#include <QObject>
#include <QPointer>
#include <QTransform>

#include <vector>

class MapArea;
class MapAreaVO;

namespace platform {
class DisplayObject;
}

// The temperature breaks over the chart: the fronts of the shown SST date,
// drawn as lines in the chart's breaks container, which follows the pan. The
// lines are one cached picture; their pen width is divided by the chart's
// scale on every zoom so they stay the same few screen pixels wide. The
// layers panel's "Temperature breaks" button shows them (off at first).
//
// Ownership: one per chart screen (inst), a child of the canvas; the lines
// belong to the breaks container, the store to this object, the button to
// the layers panel.
class BreaksLayer : public QObject {
  Q_OBJECT
public:
  static inline QPointer<BreaksLayer> inst;
  // Pen width of a break on screen, design pixels.
  static constexpr qreal PEN_WIDTH = 2.5;

  static void wire(MapArea *map);
  explicit BreaksLayer(MapArea *map);

  // Colour of a break by its gradient, °F per nautical mile.
  static quint32 colourFor(double gradientFPerNm);

  void setShown(bool on);
  bool shown() const;
  platform::DisplayObject *lines() const { return m_lines; }
  MyRadioButton *button() const { return m_button; }
  const std::vector<Front> &fronts() const { return m_fronts; }
  QString imageName() const { return m_imageName; }

signals:
  // New fronts were drawn (possibly none).
  void drawn();

private:
  void onDateShown(const QString &familyCode, const QString &storeName, const QString &min, const QString &max);
  void onLayerSampled(MapAreaVO *record);
  void onReady(const QString &imageName, const std::vector<Front> &fronts);
  void redraw(qreal scale);
  void addButton();

  QPointer<MapArea> m_map;
  QPointer<platform::DisplayObject> m_lines;
  QPointer<MyRadioButton> m_button;
  BreaksStore m_store;
  QString m_imageName;
  double m_first = 0;
  double m_last = 0;
  // Image pixels to the breaks container (the chart proper's coordinates).
  QTransform m_toChart;
  QTransform m_pending;
  std::vector<Front> m_fronts;
  qreal m_scale = 1;
};
