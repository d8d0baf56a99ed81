#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

class LatLangLabel;
class MapArea;
class ZoomMap;

// Follow the boat: while on, the chart is panned to keep the boat at the
// window's centre as fixes arrive, through the navigation's own pan (so the
// tiles, the grid, the labels and every follower move with it) and at the
// scale the user chose. Where the pan limits stop the chart (at scale 1 the
// whole chart is in view and cannot pan), it goes as far as they allow.
//
// A pan by the user ends following; a zoom (buttons or pinch) keeps it, and
// the boat is centred again once the zoom is committed. While a finger is
// down or a zoom waits for its commit the chart is left alone. With no fix
// yet on this chart there is no boat to follow: the button is unavailable.
//
// Ownership: one per chart screen, a child of the canvas; it works on the
// canvas's navigation of the moment and the screen's zoom control.
class BoatFollow : public QObject {
  Q_OBJECT
public:
  BoatFollow(MapArea &map, ZoomMap &zoom);

  bool isOn() const { return m_on; }
  // Whether a fix has placed the boat on this chart.
  bool available() const { return m_fix.has_value(); }
  // The header button: on when off, off when on; nothing without a fix.
  void toggle();
  void setOn(bool on);

signals:
  void changed(bool available, bool on);

private:
  void onBoatFixed(qreal latitude, qreal longitude);
  void attach(LatLangLabel *navigation);
  void centre();

  MapArea &m_map;
  ZoomMap &m_zoom;
  bool m_on = false;
  std::optional<QPointF> m_fix; // longitude, latitude of the last fix
};
