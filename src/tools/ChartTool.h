#pragma once

#include "Tool.h"
#include "TraceTools.h"

#include "platform/DisplayObject.h"

#include <QPointer>

class MapArea;

// The base of the tools that pick points on the chart (range and bearing,
// route planning), written the way map tools are in GIS code: the menu
// activates and deactivates the tool; while it picks, the chart's press,
// move and release come to it in chart terms, each with the exact position
// under the pointer, and a point it placed converts back to a position.
//
// Ownership: the tool is a panel, a child of the chart screen root, made
// with the chart it works on; its marks live in its area of the chart (a
// follower whose redraw hook is redrawMarks()), its cursor on the root.
class ChartTool : public platform::DisplayObject, public Tool {
  Q_OBJECT
public:
  // Signed decimal degrees, north and east positive.
  struct Position {
    qreal latitude = 0;
    qreal longitude = 0;
  };
  // The pointer on the chart: on the screen, in the tool's area, in chart
  // coordinates (of the chart proper), and the exact position there.
  struct ChartPointer {
    QPointF stagePos;
    QPointF areaPos;
    QPointF chartPos;
    Position position;
  };

  // area: the chart's container the marks go into (TraceArea,
  // TraceRouteArea); cursorName: the name of the tool's finger cursor.
  ChartTool(MapArea &map, platform::DisplayObject *area, const QString &cursorName,
            platform::DisplayObject *parent = nullptr);

  bool isActive() const override { return visibleFlag(); }
  bool picking() const { return m_picking; }
  platform::DisplayObject *cursor() const { return m_surface.cursor(); }

  // Whether the chart has a map document to measure on.
  bool hasPositions() const;
  // The exact position of a chart point and the chart point of a position.
  Position toPosition(const QPointF &chartPos) const;
  QPointF toChartPoint(const Position &position) const;
  ChartPointer toChart(const QPointF &stagePos) const;

protected:
  virtual void canvasPressEvent(const ChartPointer &pointer) = 0;
  virtual void canvasMoveEvent(const ChartPointer &pointer) = 0;
  virtual void canvasReleaseEvent(const ChartPointer &pointer) = 0;
  // The marks after a change of the chart's scale.
  virtual void redrawMarks() = 0;

  // Presses on the chart come to the tool (never panning it) until
  // stopPicking(); the tool's cursor follows the pointer meanwhile.
  void startPicking();
  void stopPicking();
  // Keeps a mark's size on screen whatever the chart's scale.
  void counterScale(platform::DisplayObject *mark, bool bothAxes = true) const;

  MapArea &map() const;
  platform::DisplayObject *area() const { return m_area; }

private:
  QPointer<MapArea> m_map;
  QPointer<platform::DisplayObject> m_area;
  tracetools::PickSurface m_surface;
  bool m_picking = false;
};
