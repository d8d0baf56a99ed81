#pragma once

#include "ChartTool.h"
#include "RouteGpx.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace platform {
class TextField;
}

// The route planner: a start, up to eight waypoints A to H and an end,
// joined by straight legs, each placed point a row of latitude, longitude
// and the leg that ends there; the running total follows the pointer. A
// route is saved as a GPX file and opened again from one. Touches and the
// mouse drive it alike.
//
// Ownership: one panel per chart screen, a child of the chart screen root;
// its marks live in the chart's route area, its cursor on the root.
class TraceRouteReport : public ChartTool {
  Q_OBJECT
public:
  static constexpr int WAYPOINTS = 8;
  static inline const QString LETTERS = QStringLiteral("A:B:C:D:E:F:G:H");

  explicit TraceRouteReport(MapArea &map, platform::DisplayObject *parent = nullptr);
  ~TraceRouteReport() override;

  void activate() override;
  void deactivate() override;
  // The region the route's file is named after.
  void setRegionName(const QString &name) { m_regionName = name; }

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
  qreal total() const { return m_total; }
  platform::DisplayObject *waypoint(int index) const;
  platform::DisplayObject *startMark() const { return m_start; }
  platform::DisplayObject *endMark() const { return m_end; }
  QString lastError() const { return m_error; }

protected:
  void canvasPressEvent(const ChartPointer &pointer) override;
  void canvasMoveEvent(const ChartPointer &pointer) override;
  void canvasReleaseEvent(const ChartPointer &) override {}
  void redrawMarks() override { resizeMarks(); }

private:
  platform::TextField *field(const QString &name) const;
  void stopListening();
  void pickAt(const QPointF &areaPos);
  // Ends at a position, or, without one, at the last placed point.
  void finish(std::optional<QPointF> areaPos);
  void newLine(const QPointF &areaPos);
  void update();
  qreal legTo(const QPointF &areaPos) const;
  void addRow(int column, const QPointF &areaPos, qreal leg);
  void showTotal(qreal value);
  void showError(const QString &text);
  routegpx::Point point(const QString &name, const platform::DisplayObject *mark) const;

  QPointer<platform::DisplayObject> m_start;
  QPointer<platform::DisplayObject> m_end;
  QPointer<platform::DisplayObject> m_legStart;
  QList<QPointer<platform::DisplayObject>> m_icons;
  QList<QPointer<platform::DisplayObject>> m_lines;
  QPointF m_pointer;
  int m_count = 0;
  bool m_endFlag = false;
  qreal m_leg = 0;
  qreal m_total = 0;
  QString m_error;
  QString m_regionName;
  QMetaObject::Connection m_frame;
};
