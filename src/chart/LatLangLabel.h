#pragma once

#include "CoordinateLabels.h"
#include "Coordinates.h"
#include "GridLines.h"

#include "platform/DisplayObject.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ChartGesture;
class Common;
class MapArea;
namespace platform {
class Timer;
}

// The chart's navigation and coordinate component: the conversions between
// chart coordinates and latitude/longitude texts (Coordinates), what the
// gestures (ChartGesture) do to the chart: pan inside the pan limits, pinch
// levels for the zoom control, the readout and the drag marker, and the
// followers (grid, overlays, boat, label strips) kept in step with it.
//
// Ownership: one per chart, made by the canvas when it loads the
// "latlong" layer; a child of the canvas, which it works on. The grids, labels and the drag
// marker are display objects in the canvas's containers.
class LatLangLabel : public QObject {
  Q_OBJECT
public:
  // Whether a hot-bite or buoy card is open: touches on the chart then start
  // nothing.
  static inline std::function<bool()> cardOpen;

  // The edges are the map section's bound texts; common gives the chart's
  // size and takes the edges' degree counts.
  LatLangLabel(MapArea &map, Common &common, const QString &startLong, const QString &endLong, const QString &startLat,
               const QString &endLat);
  ~LatLangLabel() override;

  // Conversions (chart coordinates of MainArea), as coordinates() gives them.
  const Coordinates &coordinates() const { return m_coordinates; }
  QString getLatitudeString(qreal y) const;
  QString getLongitudeString(qreal x) const;
  QString latitudeText(qreal y) const;
  QString longitudeText(qreal x) const;
  qreal getYPositionByLatitude(const QString &text) const;
  qreal getXPositionByLongitude(const QString &text) const;
  // The exact position, signed degrees (north and east positive).
  qreal getLatitude(qreal y) const;
  qreal getLongitude(qreal x) const;

  void redraw();
  // Keeps the zoom snapshot's holder inside the pan limits of the zoom scale
  // and moves the chart proper where it lies.
  void AdjustBMPMap(platform::DisplayObject &holder);
  void CheckFigureTouch();
  void RenewTouchPoint();
  void moveMap();
  // Pans the chart to show a chart point at the window's centre, as near as
  // the pan limits allow, keeping the scale.
  void centreOn(const QPointF &chartPoint);
  void moveOtherLayer();
  // The chart window took a new size: the pan is kept inside it.
  void windowResized();
  void showHideLayerOnZoom();

  qreal ZoomScale() const { return m_zoomScale; }
  void setZoomScale(qreal s) { m_zoomScale = s; }
  bool IsMove() const { return m_isMove; }
  void setIsMove(bool on) { m_isMove = on; }
  int touchCount() const;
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
  // The readout's texts for the point under the pointer, each with the
  // letter of its hemisphere.
  void readout(const QString &latitude, const QString &longitude);
  // Two fingers ask the zoom control for this level; one of them came up:
  // the zoom is to be committed.
  void pinched(qreal level);
  void pinchEnded();
  // The user's pan ended: one pointer dragged across the chart and lifted
  // (not a tap, not a pinch).
  void panned();
  // A pointer was held still on the chart: where it came down, in chart
  // coordinates. Nothing pans until the next press.
  void longPressed(const QPointF &chart);

private:
  QPointF chartPoint(const QPointF &stagePos) const;
  void showReadout(const QPointF &chart);
  void placeMarker(const QPointF &stagePos);
  void markPoint();
  void onPressed(const QPointF &stagePos);
  void onMoved(const QPointF &stagePos);
  void onReleased(const QPointF &stagePos);

  MapArea &m_map;
  Coordinates m_coordinates;
  qreal m_W = 0, m_H = 0;
  ChartGesture *m_gesture = nullptr;
  qreal m_zoomScale = 1;
  bool m_isMove = false;
  QPointF m_startPoint, m_endPoint, m_pointerPoint;
  QPointF m_pressedAt; // on the stage
  bool m_dragged = false;
  platform::Timer *m_temperatureTimer = nullptr;
  QPointer<platform::DisplayObject> m_marker;
  QPointF m_markedPoint;
  QPointer<GridLines> m_grid, m_grid2;
  QPointer<CoordinateLabels> m_longLabel, m_longLabel2, m_latLabel, m_latLabel2;
};
