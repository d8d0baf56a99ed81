#pragma once

#include "breaks/BreaksStore.h"
#include "breaks/ChartScale.h"
#include "breaks/Front.h"
#include "widgets/MyRadioButton.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTransform>

#include <array>
#include <map>
#include <optional>
#include <vector>

class DateMenu;
class DisplayOptions;
class MapArea;
class MapAreaVO;
class Temperature;

namespace platform {
class DisplayObject;
}

// The temperature breaks over the chart: the fronts of the shown SST image,
// drawn as lines in the chart's breaks container, which follows the pan. Each
// date's lines are one cached picture, faded as a whole; their pen width is
// divided by the chart's scale on every zoom so they stay the same few
// screen pixels wide. The
// layers panel's "Temperature breaks" button shows them (off at first); its
// "Break drift" button adds the fronts of the two dates before the shown one,
// fainter and beneath, so the way the water moves shows. Fronts are asked of
// the store only for what is switched on, and kept per image.
//
// Ownership: one per chart screen, a child of the chart canvas; the lines
// belong to the breaks container, the store to this object, the buttons to
// the layers panel. The date menu and the layers panel are of the same
// screen and outlive it with the canvas's root.
class BreaksLayer : public QObject {
  Q_OBJECT
public:
  // Pen width of a break on screen, design pixels.
  static constexpr qreal PEN_WIDTH = 2.5;
  static constexpr qreal CASING_WIDTH = 4.5;
  static constexpr quint32 CASING_COLOUR = 0x0B1E30;
  // Opacity of the shown date's breaks and of the one and two dates before.
  static constexpr qreal DATE_ALPHA[] = {1.0, 0.5, 0.25};
  // How far from a line a touch still reads it, screen design pixels.
  static constexpr qreal TOUCH_SLOP = 6;
  static constexpr int DRIFT_DATES = 2;

  // One image whose breaks are drawn.
  struct Dated {
    QString imageName;
    QString id; // the date's id (yyyymmdd), empty when unknown
    double first = 0;
    double last = 0;
    // Why its temperature range was refused; its breaks are then not found.
    QString refused;
    // The date as the date list words it, empty when unknown.
    QString label;
  };

  // Makes the chart's layer and hooks the readout to it.
  static BreaksLayer *wire(MapArea &map, DateMenu &dates, DisplayOptions &layers, Temperature &legend);
  BreaksLayer(MapArea &map, DateMenu &dates, DisplayOptions &layers);

  // Colour of a break by its gradient, °F per nautical mile.
  static quint32 colourFor(double gradientFPerNm);
  // The readout's line for a break: its difference and gradient.
  static QString strengthText(const Front &front);

  void setShown(bool on);
  bool shown() const;
  void setDrift(bool on);
  bool drift() const { return m_drift; }
  platform::DisplayObject *lines() const { return m_lines; }
  MyRadioButton *button() const { return m_button; }
  MyRadioButton *driftButton() const { return m_driftButton; }
  // The shown image's fronts (none until they have come).
  const std::vector<Front> &fronts() const;
  QString imageName() const { return m_current ? m_current->imageName : QString(); }
  // The shown image first, then the two dates before it in the date menu.
  std::vector<Dated> dates() const;
  // A date with its range as the document gives it.
  static Dated dated(const QString &imageName, const QString &id, const QString &min, const QString &max);
  // The shown image's break under a chart point, within a touch's reach.
  std::optional<Front> frontAt(const QPointF &chartPoint) const;
  // The shown image's break nearest a chart point, however far, and the
  // point of it nearest (chart coordinates); none while the breaks are
  // off or have none.
  struct Nearest {
    Front front;
    QPointF point;
  };
  std::optional<Nearest> nearest(const QPointF &chartPoint) const;

signals:
  // New fronts were drawn (possibly none).
  void drawn();
  // What the legend's key says may have changed: the breaks or the drift
  // switched, or another date shown.
  void keyChanged();

private:
  void onDateShown(const QString &familyCode, const QString &storeName, const QString &min, const QString &max);
  void onLayerSampled(MapAreaVO *record);
  void onReady(const QString &imageName, const std::vector<Front> &fronts);
  void requestMissing();
  void redraw(qreal scale);
  void addButtons();
  void updateVisible();

  MapArea &m_map;
  DateMenu &m_dates;
  DisplayOptions &m_layers;
  QPointer<platform::DisplayObject> m_lines;
  std::array<QPointer<platform::DisplayObject>, DRIFT_DATES + 1> m_dateLines;
  QPointer<MyRadioButton> m_button;
  QPointer<MyRadioButton> m_driftButton;
  BreaksStore m_store;
  bool m_shown = false;
  bool m_drift = false;
  // Set by a date picked in the date menu; until then the layer's own image.
  std::optional<Dated> m_picked;
  // The image the SST layer shows, once placed.
  std::optional<Dated> m_current;
  std::map<QString, std::vector<Front>> m_fronts;
  std::map<QString, bool> m_asked;
  // Image pixels to the breaks container (the chart proper's coordinates),
  // and the image's size, from the SST picture last placed.
  QTransform m_toChart;
  QSize m_imageSize;
  qreal m_scale = 1;
};
