#pragma once

#include "platform/Clock.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

namespace platform {
class DisplayObject;
struct PointerEvent;
} // namespace platform

// The pointer gestures on the chart, apart from what they do to it: one
// finger or the mouse pans, two fingers pinch, and one pointer held still for
// LONG_PRESS_MS is a long press. Touches and the mouse run
// through the same state; the mouse is the pointer MOUSE, pressed on the
// chart proper, "moved" on every frame tick while its button is held, and
// released when the button comes up or the pointer leaves the chart proper.
//
// Ownership: a QObject child of its owner (the navigation component); it
// only listens to the display objects it is given.
class ChartGesture : public QObject {
  Q_OBJECT
public:
  static constexpr int MOUSE = -1;
  // A pointer held this long without moving further than DRAG_THRESHOLD from
  // where it came down (the stage's tap tolerance) and with no second finger
  // is a long press; it ends the gesture.
  static constexpr int LONG_PRESS_MS = 600;
  static constexpr qreal DRAG_THRESHOLD = 8;

  // Mobile run mode: touches that begin on touchTargets, moving and ending
  // anywhere on the stage. Desktop run mode: the mouse pressed on chartProper.
  ChartGesture(platform::DisplayObject *chartProper, const QList<platform::DisplayObject *> &touchTargets,
               QObject *parent);
  ~ChartGesture() override;

  // While it answers true, no gesture begins (an information card is open).
  void setBlocked(std::function<bool()> blocked) { m_blocked = std::move(blocked); }
  // The zoom level the pinch starts from, asked whenever a finger comes down.
  void setZoomLevel(std::function<qreal()> level) { m_level = std::move(level); }

  void begin(int id, const QPointF &stagePos);
  void move(int id, const QPointF &stagePos);
  void end(int id, const QPointF &stagePos);
  // Forgets every pointer (a marker took the touch).
  void abandon();

  int pointerCount() const { return int(m_points.size()); }
  // Whether the one pointer down pans the chart (not after a pinch).
  bool panning() const { return m_panning; }
  bool isMouse() const { return m_mouse; }

signals:
  // A finger came down (the touch surface is to be shown).
  void touched();
  // The first pointer came down.
  void pressed(const QPointF &stagePos);
  // The one pointer down moved (for the mouse: a frame passed while held).
  void moved(const QPointF &stagePos);
  // The one pointer down came up.
  void released(const QPointF &stagePos);
  // Two fingers ask for this zoom level.
  void pinched(qreal level);
  // One of two pinching fingers came up: the zoom is to be committed.
  void pinchEnded();
  // The one pointer was held still: where it came down. The gesture is over
  // (as abandon() leaves it): the pointer's moves and its release do nothing.
  void longPressed(const QPointF &stagePos);
  // No finger is down any more.
  void allUp();

private:
  struct Point {
    int id;
    QPointF start;
    QPointF latest;
  };
  int indexOf(int id) const;
  void onMouseDown(const platform::PointerEvent &event);
  void mouseUp(const QPointF &stagePos);
  void onMouseFrame();
  bool overChartProper(const QPointF &stagePos) const;
  void onHeld();

  QPointer<platform::DisplayObject> m_chartProper;
  std::function<bool()> m_blocked;
  std::function<qreal()> m_level;
  QList<Point> m_points;
  qreal m_pinchBase = 0;
  bool m_panning = false;
  bool m_mouse = false;
  QMetaObject::Connection m_mouseFrame;
  platform::Timer m_hold;
};
