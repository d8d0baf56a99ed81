#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class MapArea;
namespace platform {
class DisplayObject;
struct PointerEvent;
} // namespace platform

// The spot of the catch being logged, as a pin on the chart: it follows the
// chart's pans and keeps its size on screen at every zoom. While movable, a
// finger or the mouse drags it (the chart does not pan under it) and its
// release says where it was dropped.
//
// Ownership: a QObject child of its owner; its container (CatchSpotArea, a
// follower of the chart container) belongs to the canvas's tree and goes
// with it.
class CatchSpot : public QObject {
  Q_OBJECT
public:
  CatchSpot(MapArea &map, QObject *parent);

  // Shows the pin at a point of the chart proper.
  void showAt(const QPointF &chart);
  void hide();
  void setMovable(bool on);
  bool movable() const { return m_movable; }
  QPointF point() const;
  platform::DisplayObject *pin() const { return m_pin; }

signals:
  // The pin was let go at this point of the chart proper.
  void dropped(const QPointF &chart);

private:
  void onPress(const platform::PointerEvent &event);
  void onRelease(const platform::PointerEvent &event);
  void counterScale(qreal scale);

  QPointer<platform::DisplayObject> m_area;
  QPointer<platform::DisplayObject> m_pin;
  bool m_movable = false;
  int m_pointer = NONE;
  static constexpr int NONE = -2;
};
