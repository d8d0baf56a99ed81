#pragma once

#include "platform/DisplayObject.h"

#include <QList>

class Common;

// A grid of the chart: a horizontal line at every qualifying latitude minute
// and a vertical line at every qualifying longitude minute, 0.5 pixels thick
// on screen at any zoom. Grid (every degree) and Grid2 (every 10 minutes)
// differ only in the step.
class GridLines : public platform::DisplayObject {
  Q_OBJECT
public:
  // The chart's geometry and colour come from common.
  GridLines(int stepMinutes, const QString &diagnosticName, const Common &common,
            platform::DisplayObject *parent = nullptr);

  void draw();
  void redraw();
  qreal StartLineY() const { return m_startLineY; }
  qreal StartLineX() const { return m_startLineX; }
  int horizontalCount() const { return m_horizontal; }
  const QList<platform::DisplayObject *> &lines() const { return m_lines; }

private:
  platform::DisplayObject *addLine(qreal x, qreal y, qreal w, qreal h);

  const Common &m_common;
  int m_step;
  QString m_diagnosticName;
  bool m_drawn = false;
  qreal m_startLineY = 0;
  qreal m_startLineX = 0;
  int m_horizontal = 0;
  QList<platform::DisplayObject *> m_lines;
};

class Grid : public GridLines {
  Q_OBJECT
public:
  explicit Grid(const Common &common, platform::DisplayObject *parent = nullptr) :
      GridLines(60, QStringLiteral("Grid1"), common, parent) {}
};

class Grid2 : public GridLines {
  Q_OBJECT
public:
  explicit Grid2(const Common &common, platform::DisplayObject *parent = nullptr) :
      GridLines(10, QStringLiteral("Grid2"), common, parent) {}
};
