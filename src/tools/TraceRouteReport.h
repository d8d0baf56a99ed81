#pragma once

#include "RouteGpx.h"
#include "TraceTools.h"

#include "platform/DisplayObject.h"

#include <QPointer>

#include <functional>
#include <optional>

class MapArea;

namespace platform {
class TextField;
}

// The route planner: a start, up to eight waypoints A to H and an end,
// joined by straight legs, each placed point a row of latitude, longitude
// and the leg that ends there; the running total follows the pointer. A
// route is saved as a GPX file and opened again from one. Touches and the
// mouse drive it alike.
//
// Ownership: one panel per chart screen (inst), a child of the chart screen
// root; its marks live in the chart's route area, its cursor on the root.
class TraceRouteReport : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<TraceRouteReport> inst;
  static constexpr int WAYPOINTS = 8;
  static inline const QString LETTERS = QStringLiteral("A:B:C:D:E:F:G:H");

  explicit TraceRouteReport(platform::DisplayObject *parent = nullptr);
  ~TraceRouteReport() override;

  void wire(MapArea *map);
  void open();
  void close();

  void start();
  void end();
  void clear();
  void resizeMarks();
  // Copies the columns and the total into the fields of the same names.
  void setTraceReportData(platform::DisplayObject *target) const;

  // The route's points in order (start, waypoints, end) in signed degrees.
  QList<routegpx::Point> routePoints() const;
  bool exportGpx(const QString &path, QString *error = nullptr) const;
  // Replaces the route with the one in the file: its first point the start,
  // its last the end, up to eight waypoints between.
  bool importGpx(const QString &path, QString *error = nullptr);
  // Asks the user for a file; replaced by tests and the headless runner.
  std::function<void(bool save, std::function<void(const QString &path)> chosen)> chooseFile;

  int waypointCount() const { return m_count; }
  bool hasStart() const { return m_start; }
  bool hasEnd() const { return m_end; }
  bool picking() const { return m_picking; }
  qreal total() const { return m_total; }
  platform::DisplayObject *waypoint(int index) const;
  platform::DisplayObject *startMark() const { return m_start; }
  platform::DisplayObject *endMark() const { return m_end; }
  QString lastError() const { return m_error; }

signals:
  void closed();

private:
  platform::TextField *field(const QString &name) const;
  platform::DisplayObject *area() const;
  void listen();
  void stopListening();
  void pickAt(const QPointF &areaPos);
  // Ends at a position, or, without one, at the last placed point.
  void finish(std::optional<QPointF> areaPos);
  void newLine(const QPointF &areaPos);
  void update();
  qreal legTo(const QPointF &areaPos) const;
  void addRow(int column, const QPointF &areaPos, qreal leg);
  void showTotal(qreal value);
  void onPointerMove(const QPointF &stagePos);
  void showError(const QString &text);

  QPointer<MapArea> m_map;
  QPointer<platform::DisplayObject> m_start;
  QPointer<platform::DisplayObject> m_end;
  QPointer<platform::DisplayObject> m_legStart;
  QList<QPointer<platform::DisplayObject>> m_icons;
  QList<QPointer<platform::DisplayObject>> m_lines;
  tracetools::PickSurface m_surface;
  QPointF m_pointer;
  int m_count = 0;
  bool m_endFlag = false;
  bool m_picking = false;
  qreal m_leg = 0;
  qreal m_total = 0;
  QString m_error;
  QMetaObject::Connection m_frame;
};
