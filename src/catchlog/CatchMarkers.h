#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class CatchLog;
class CatchVO;
class DisplayOptions;
class MapArea;
class MyRadioButton;
namespace platform {
class DisplayObject;
}

// The user's catches on the chart: one marker per catch of the log in the
// chart's catch container, which follows the chart's pans and rides in its
// tiles as the hot bites do; after a zoom each marker is counter-scaled so
// it keeps its size on screen. The markers are made again whenever the log
// changes (a catch saved, edited, deleted or brought back). The layers
// panel's "My catches" shows and hides them (shown at first); a tap on a
// marker says which catch it is.
//
// Ownership: one per chart screen, a QObject child of the canvas; the
// container is the chart container's child. The log is the session's and
// outlives the screen.
class CatchMarkers : public QObject {
  Q_OBJECT
public:
  static constexpr const char *AREA = "CatchArea";

  CatchMarkers(MapArea &map, CatchLog &log, DisplayOptions &layers);

  platform::DisplayObject *area() const { return m_area; }
  QList<CatchVO *> markers() const;
  CatchVO *marker(const QString &id) const;
  MyRadioButton *button() const { return m_button; }
  bool shown() const { return m_shown; }
  void setShown(bool on);

  // The layer button, once the chart has its layer buttons.
  void addButton();
  // Every catch of the log, placed for the chart's current scale.
  void rebuild();

signals:
  void tapped(const QString &id);

private:
  void place(CatchVO *marker) const;
  void redraw();

  MapArea &m_map;
  QPointer<CatchLog> m_log;
  DisplayOptions &m_layers;
  platform::DisplayObject *m_area = nullptr;
  MyRadioButton *m_button = nullptr;
  bool m_shown = true;
};
