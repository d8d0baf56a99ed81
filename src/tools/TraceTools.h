#pragma once

#include "platform/DisplayObject.h"

#include <QList>
#include <QPointer>

#include <functional>

class MapArea;

// What the chart's measuring tools share: their input, their cursor and
// their line clips.
namespace tracetools {

using PointerHandler = std::function<void(const QPointF &stagePos)>;

// A transparent target over the whole chart in a trace area, hidden until a
// tool picks.
platform::DisplayObject *makeHitArea(platform::DisplayObject *area);

// Listens for the run mode's input: a press on target (kept from the chart
// below, so it never pans), and moves and releases anywhere on the screen.
QList<QMetaObject::Connection> listen(platform::DisplayObject *target, QObject *context, PointerHandler press,
                                      PointerHandler move, PointerHandler release);
void disconnectAll(QList<QMetaObject::Connection> &connections);

// Aims a line clip (its child mcMask stretched, the clip turned) from its
// origin at a point in the same coordinates as the line's position.
void aimLine(platform::DisplayObject *line, const QPointF &to);

// A number in its shortest decimal form.
QString number(qreal value);
// Truncated toward zero to two decimals.
qreal truncated2(qreal value);

// The finger cursor a tool keeps on the screen root: parked off screen
// while unused, shown only where the chart takes the pointer (over the chart
// window and no control on it), where it takes the place
// of the system's mouse pointer (hidden there, shown again elsewhere and
// when the cursor is parked).
class Cursor {
public:
  void make(platform::DisplayObject *root, const QString &name);
  void follow(const QPointF &stagePos, const MapArea *map);
  void park();
  platform::DisplayObject *object() const { return m_cursor; }
  void destroy();

private:
  static void showSystemPointer(bool shown);

  QPointer<platform::DisplayObject> m_cursor;
};

// Where a tool picks: a hit area in its chart area that takes presses only
// while the tool listens, the tool's cursor on the screen root, and the
// area's redraw hook after a zoom.
class PickSurface {
public:
  ~PickSurface();
  void attach(MapArea *map, platform::DisplayObject *area, const QString &cursorName, QObject *owner,
              std::function<void()> redraw);
  void listen(QObject *context, PointerHandler press, PointerHandler move, PointerHandler release);
  void stop();
  void followCursor(const QPointF &stagePos);
  bool ready() const { return m_hit; }
  platform::DisplayObject *cursor() const { return m_cursor.object(); }

private:
  QPointer<MapArea> m_map;
  QPointer<platform::DisplayObject> m_hit;
  Cursor m_cursor;
  QList<QMetaObject::Connection> m_input;
};

// Keeps a mark's size on screen whatever the chart's scale.
void counterScale(platform::DisplayObject *mark, const MapArea *map, bool bothAxes = true);

} // namespace tracetools
