#pragma once

#include "platform/DisplayObject.h"

#include <QList>
#include <QPointer>

class DateMenu;
class DisplayOptions;
class MapArea;
class MapAreaVO;
class Temperature;
class ZoomMap;

// The legend header: a drawer at the top of the chart with one legend per
// layer kind and a tab for each. A layer switch takes effect for the rest of
// the screen here: the legend is greyed or not, the drawer opens or closes on
// it, the satellite layers stay mutually exclusive and the date menu offers
// the dates of the active one.
//
// Ownership: one per chart screen, in the chart screen root; the
// drawer is its child. The canvas, date menu, layers panel and zoom control
// of its screen and the temperature readout of the run are handed in and
// outlive it.
class TopHeader : public platform::DisplayObject {
  Q_OBJECT
public:

  static constexpr qreal DRAWER_X = 5.5;
  static constexpr qreal CLOSED_Y = -40;
  static constexpr qreal SHORT_Y = -17;
  static constexpr qreal TALL_Y = 5;
  // The zoom control sits this far below the drawer's y.
  static constexpr qreal ZOOM_OFFSET = 165;
  // The drawer is drawn larger than shown so the 405 positions of a scale fit
  // beside the readout at the window's top-left corner.
  static constexpr qreal DRAWER_SCALE = 0.74;

  // A chlorophyll scale label: where it stands on the bar, and its number.
  struct ScaleLabel {
    qreal x;
    double value;
  };

  TopHeader(MapArea &map, DateMenu &dates, DisplayOptions &layers, ZoomMap &zoom, Temperature &legend,
            platform::DisplayObject *parent = nullptr);

  void displayLegend(const QString &layerName, bool shown);
  void showHideLegend(platform::DisplayObject *legend, bool shown);
  void disableOnlyRadioTypeButton(const QString &layerName, bool flag);
  void loadDefaultImage(MapAreaVO *record);
  void setHeighestDepth();
  void setSSTLegendData(double first, double last);
  void setCFSSTLegendData(double first, double last);
  bool checkSSTLayerVisible() const;
  bool checkCFSSTLayerVisible() const;
  void setSSTIndicator(qreal x);
  void setCFSSTIndicator(qreal x);
  void setCHLIndicator(qreal x);
  platform::DisplayObject *CHLegend() const { return m_chl; }
  // The twelve "chTxt" labels, left to right, at the point of the bar each
  // marks (a centred label's centre; the end labels are aligned to the ends).
  QList<ScaleLabel> chlScale() const;

  platform::DisplayObject *drawer() const { return m_drawer; }
  platform::DisplayObject *legend(const QString &name) const;
  platform::DisplayObject *lastLegend() const { return m_last; }
  static platform::DisplayObject *tabOf(const platform::DisplayObject *legend);
  // The key of the temperature breaks above the SST scale (mcBreaksKey),
  // shown while the breaks are; with the drift on, driftDates names the
  // dates of the full, half and quarter shade (mcDriftKey).
  void setBreaksKey(bool shown, const QStringList &driftDates);

private:
  void build();
  void setLegendData(platform::DisplayObject *legend, double first, double last);
  void setIndicator(platform::DisplayObject *legend, qreal x);
  void grey(platform::DisplayObject *legend, bool on);
  void skipBodyWhenCovered(platform::DisplayObject *legend);
  void spaceLabels(platform::DisplayObject *legend);
  void showOnlyDatePanel(const QString &panel);
  void closeDatePanel(const QString &panel);
  qreal openPosition(const platform::DisplayObject *legend) const;
  QList<platform::DisplayObject *> legends() const;
  bool isLegend(const platform::DisplayObject *o) const;

  MapArea &m_map;
  DateMenu &m_dates;
  DisplayOptions &m_layers;
  ZoomMap &m_zoom;
  Temperature &m_legend;
  platform::DisplayObject *m_drawer = nullptr;
  platform::DisplayObject *m_hb = nullptr, *m_sst = nullptr, *m_cfsst = nullptr, *m_chl = nullptr, *m_bath = nullptr,
                          *m_buoys = nullptr, *m_mask = nullptr, *m_bite = nullptr, *m_breaksKey = nullptr;
  platform::DisplayObject *m_last = nullptr;
};
