#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <vector>

namespace platform {

class DisplayObject;
class Stage;

// Keeps parts of the screen on the edges of the design surface they belong
// to: a part anchored right moves with the surface's right edge, one
// anchored bottom with its bottom edge, by the room the surface has beyond
// the 480 x 320 design. Everything else keeps its design place (top left).
class Anchors : public QObject {
  Q_OBJECT
public:
  enum Edge { Right = 1, Bottom = 2 };

  explicit Anchors(Stage &stage, QObject *parent = nullptr);

  // Places object for the surface as it is now and keeps it there.
  void anchor(DisplayObject *object, int edges);

private:
  void place();

  struct Anchored {
    QPointer<DisplayObject> object;
    int edges;
    QPointF applied; // the shift given so far
  };
  Stage &m_stage;
  std::vector<Anchored> m_anchored;
};

} // namespace platform
