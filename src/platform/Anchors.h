#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <vector>

namespace platform {

class DisplayObject;
class Stage;

// A panel that fits itself into the room the screen leaves it: its width
// and resting place follow the room, whatever the screen's shape.
class FitsRoom {
public:
  virtual ~FitsRoom() = default;
  // The room in the panel's parent's coordinates.
  virtual void fitRoom(const QRectF &room) = 0;
};

// Keeps parts of the screen on the edges of the design surface they belong
// to: a part anchored right moves with the surface's right edge, one
// anchored bottom with its bottom edge, by the room the surface has beyond
// the 480 x 320 design. Everything else keeps its design place (top left).
// Panels that fit a room are handed it after the anchored parts have moved,
// so a room bounded by an anchored part is measured where that part is.
class Anchors : public QObject {
  Q_OBJECT
public:
  enum Edge { Right = 1, Bottom = 2 };

  explicit Anchors(Stage &stage, QObject *parent = nullptr);

  // Places object for the surface as it is now and keeps it there.
  void anchor(DisplayObject *object, int edges);
  // Hands panel (a FitsRoom) the room now and whenever the surface changes.
  void fit(DisplayObject *panel, std::function<QRectF()> room);

private:
  void place();

  struct Anchored {
    QPointer<DisplayObject> object;
    int edges;
    QPointF applied; // the shift given so far
  };
  struct Fitted {
    QPointer<DisplayObject> object;
    FitsRoom *panel;
    std::function<QRectF()> room;
  };
  Stage &m_stage;
  std::vector<Anchored> m_anchored;
  std::vector<Fitted> m_fitted;
};

} // namespace platform
