#pragma once

#include "CoordinateLabels.h"
#include "GridLines.h"

#include "platform/DisplayObject.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class MapArea;
namespace platform {
class Timer;
}

// The chart's navigation and coordinate component: conversions between
// chart coordinates and latitude/longitude texts, one-finger pan inside the
// pan limits, two-finger pinch levels for the zoom control, the mouse path
// of the desktop mode, and the followers (grid, overlays, boat, label
// strips) kept in step with the chart.
//
// Ownership: one per chart (inst), made by the canvas when it loads the
// "latlong" layer; a child of the canvas. The grids, labels and the drag
// marker are display objects in the canvas's containers.
class LatLangLabel : public QObject {
  Q_OBJECT
public:
  static inline QPointer<LatLangLabel> inst;

  // Later parts: whether a hot-bite or buoy card is open.
  static inline std::function<bool()> cardOpen;

  LatLangLabel(MapArea *map, const QString &startLong, const QString &endLong, const QString &startLat,
               const QString &endLat);
  ~LatLangLabel() override;

  // Conversions (chart coordinates of MainArea).
  QString getLatitudeString(qreal y) const;
  QString getLongitudeString(qreal x) const;
  QString latitudeText(qreal y) const;
  QString longitudeText(qreal x) const;
  qreal getYPositionByLatitude(const QString &text) const;
  qreal getXPositionByLongitude(const QString &text) const;
  qreal getLatitude(qreal y) const;
  qreal getLongitude(qreal x) const;

  void redraw();
  void AdjustBMPMap();
  void CheckFigureTouch();
  void RenewTouchPoint();
  void moveMap();
  void moveOtherLayer();
  void showHideLayerOnZoom();

  qreal ZoomScale() const { return m_zoomScale; }
  void setZoomScale(qreal s) { m_zoomScale = s; }
  bool IsMove() const { return m_isMove; }
  void setIsMove(bool on) { m_isMove = on; }
  int touchCount() const { return int(m_touches.size()); }
  QPointF endPoint() const { return m_endPoint; }
  // The current pan limits b_x, b_y (never below 0: a chart smaller than
  // the window stays centred).
  QPointF panLimits() const;

  GridLines *grid() const { return m_grid; }
  GridLines *grid2() const { return m_grid2; }
  CoordinateLabels *longitudeLabel() const { return m_longLabel; }
  CoordinateLabels *longitudeLabel2() const { return m_longLabel2; }
  CoordinateLabels *latitudeLabel() const { return m_latLabel; }
  CoordinateLabels *latitudeLabel2() const { return m_latLabel2; }
  platform::DisplayObject *dragMarker() const { return m_marker; }

signals:
  // The value under a chart point is to be looked up.
  void temperatureLookup(qreal x, qreal y);

private:
  struct TouchPoint {
    int id;
    QPointF start;
    QPointF latest;
  };
  struct Axis {
    int refDegree = 0; // D0 / L0
    int edgeDegree = 0;
    int edgeMinutes = 0;
    qreal ref = 0;   // chart coordinate of the first whole-degree line
    qreal sigma = 1; // seconds per pixel
  };
  QString axisText(const Axis &a, qreal s) const;
  qreal position(const Axis &a, const QString &text) const;
  qreal degrees(const Axis &a, qreal s) const;

  QPointF chartPoint(const QPointF &stagePos) const;
  void showReadout(const QPointF &chart);
  void placeMarker(const QPointF &stagePos);
  void press(const platform::PointerEvent &event);
  void onTouchBegin_TEH(const platform::PointerEvent &event);
  void onTouchMove_TEH(const platform::PointerEvent &event);
  void onTouchEnd_TEH(const platform::PointerEvent &event);
  void onMouseDown_EH(const platform::PointerEvent &event);
  void onMouseMove_EH();
  void onMouseUp_EH(const platform::PointerEvent &event);
  void startTemperatureTimer();

  QPointer<MapArea> m_map;
  QString m_stLatLable, m_stLongLable;
  int m_stLatDe = 0, m_stLongDe = 0;
  Axis m_lat, m_long;
  qreal m_W = 0, m_H = 0;
  QList<TouchPoint> m_touches;
  qreal m_pinchBase = 0;
  qreal m_zoomScale = 1;
  bool m_isMove = false;
  bool m_dragging = false;
  QPointF m_dragObjectStart, m_dragPointerStart;
  QPointF m_startPoint, m_endPoint, m_pointerPoint;
  qreal m_longCreationX = 0, m_latCreationY = 0;
  platform::Timer *m_temperatureTimer = nullptr;
  QMetaObject::Connection m_mouseFrame;
  QPointer<platform::DisplayObject> m_marker;
  QPointer<GridLines> m_grid, m_grid2;
  QPointer<CoordinateLabels> m_longLabel, m_longLabel2, m_latLabel, m_latLabel2;
};
