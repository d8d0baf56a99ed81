/*
 * Converts stage points into the tool area's coordinates, the chart's coordinates and a latitude
 * and longitude, and passes presses, moves and releases on the chart to the derived tool's
 * handlers in those terms. A pick runs from startPicking() to stopPicking(), and a handler may end
 * it itself.
 */
#include "ChartTool.h"

#include "chart/ChartBitmapCache.h"
#include "chart/MapArea.h"

using platform::DisplayObject;

ChartTool::ChartTool(MapArea &map, DisplayObject *area, const QString &cursorName, DisplayObject *parent) :
    DisplayObject(parent), m_map(&map), m_area(area) {
  // qFatal() ends the program here, because toChart() later uses the area without a check.
  if (!area)
    qFatal("ChartTool::ChartTool::%s: the chart has no area for the marks", qPrintable(cursorName));
  m_surface.attach(&map, area, cursorName, this, [this] { redrawMarks(); });
}

MapArea &ChartTool::map() const {
  Q_ASSERT(m_map);
  return *m_map;
}

bool ChartTool::hasPositions() const { return map().navigation(); }

ChartTool::Position ChartTool::toPosition(const QPointF &chartPos) const {
  const Coordinates c = map().coordinates();
  // Latitude depends on y alone and longitude on x alone; toChartPoint() is the inverse.
  return {c.latitude(chartPos.y()), c.longitude(chartPos.x())};
}

QPointF ChartTool::toChartPoint(const Position &position) const {
  const Coordinates c = map().coordinates();
  return {c.xAt(position.longitude), c.yAt(position.latitude)};
}

ChartTool::ChartPointer ChartTool::toChart(const QPointF &stagePos) const {
  const QPointF chartPos = map().MainArea()->mapFromScene(stagePos);
  // Mapped twice: the area point is for placing marks, the MainArea point is the one Coordinates
  // can convert.
  return {stagePos, m_area->mapFromScene(stagePos), chartPos, toPosition(chartPos)};
}

void ChartTool::startPicking() {
  m_picking = true;
  m_surface.listen(
      this, [this](const QPointF &p) { canvasPressEvent(toChart(p)); },
      [this](const QPointF &p) {
        canvasMoveEvent(toChart(p));
        // A move may have ended the pick (the panel went away).
        if (m_picking)
          m_surface.followCursor(p);
      },
      [this](const QPointF &p) { canvasReleaseEvent(toChart(p)); });
}

void ChartTool::stopPicking() {
  m_surface.stop();
  m_picking = false;
}

void ChartTool::counterScale(DisplayObject *mark, bool bothAxes) const {
  tracetools::counterScale(mark, m_map, bothAxes);
}
