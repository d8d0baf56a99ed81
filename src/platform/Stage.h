#pragma once

#include <functional>

#include "DisplayObject.h"

#include <QGraphicsView>
#include <QHash>

#include <optional>

class QGraphicsScene;

namespace platform {

// Which input path the controls listen to; a build setting that tests may switch.
enum class InputMode { Touch, Mouse };
InputMode inputMode();
void setInputMode(InputMode mode);

class StageView;

// The screen: a design surface of at least 480 x 320 that fills its window.
// The design's 320 units fill the window's height; a window wider than 3:2
// widens the surface, a taller one makes it taller, so no window shows bars.
// Owns the scene, the view and the screen root, and turns the view's touch
// and mouse events into the display objects' pointer signals.
class Stage : public QObject {
  Q_OBJECT
public:
  static constexpr int WIDTH = 480;
  static constexpr int HEIGHT = 320;

  Stage();
  ~Stage() override;

  static Stage *instance(); // the one created last; null before

  // The design surface for a window of the given size, and the one in use.
  static QSizeF designSizeFor(const QSizeF &window);
  QSizeF designSize() const { return m_design; }
  // What the surface has beyond the 480 x 320 design: the room that goes to
  // the chart window and by which the right- and bottom-anchored parts move.
  QSizeF extraSize() const { return m_design - QSizeF(WIDTH, HEIGHT); }

  DisplayObject *root() const { return m_root; }
  QGraphicsScene *scene() const { return m_scene; }
  QGraphicsView *view() const;

  // Moves object with a pointer while it moves, kept inside bounds (in the
  // object's parent coordinates; no bounds leave it free, a rect of no size
  // holds it in place).
  void startDrag(DisplayObject *object, int touchId, std::optional<QRectF> bounds = std::nullopt);
  void stopDrag(DisplayObject *object);

  // Pointer positions currently down, by touch id (-1 for the mouse).
  QPointF pointerPos(int touchId) const { return m_pointers.value(touchId).pos; }
  QPointF mousePos() const { return m_mousePos; }

  // The system's mouse pointer over the screen, hidden while a tool draws
  // its own cursor in its place.
  void setSystemPointerHidden(bool hidden);
  bool systemPointerHidden() const;
  // Draws the whole screen into an image of the given size in window
  // pixels, at ratio device pixels to each (the image is size * ratio).
  QImage grab(const QSize &size, qreal ratio = 1) const;
  // The device pixels per window pixel of the screen the window is on.
  qreal devicePixelRatio() const;

  // A scene area that owner knows to be covered by opaque drawing this
  // frame (an empty rect when not): the window's background is not filled
  // under it. One cover per owner; it ends with the owner.
  void setBackgroundCover(QObject *owner, std::function<QRectF()> sceneRect);

  // Input entry points, in design-surface coordinates (used by the view).
  void pointerDown(int touchId, const QPointF &pos);
  void pointerMove(int touchId, const QPointF &pos);
  void pointerUp(int touchId, const QPointF &pos);
  // The mouse wheel over a point, in notches (positive away from the user).
  void wheel(const QPointF &pos, qreal notches);
  // The mouse left the window: whatever it was over hears mouseOut.
  void pointerLeave();
  // The object the mouse is over now, or null.
  DisplayObject *mouseOverTarget() const { return m_hover; }

signals:
  // Every pointer on the whole surface, whatever it hits.
  void stageTouchBegin(const platform::PointerEvent &event);
  void stageTouchMove(const platform::PointerEvent &event);
  void stageTouchEnd(const platform::PointerEvent &event);
  void stageMouseDown(const platform::PointerEvent &event);
  void stageMouseMove(const platform::PointerEvent &event);
  void stageMouseUp(const platform::PointerEvent &event);
  void backKey(bool *cancelDefault);
  void searchKey(bool *cancelDefault);
  // The window's size changed; designResized follows when the design
  // surface's size changed with it.
  void resized();
  void designResized();

private:
  friend class StageView;
  enum class Kind { Begin, Move, End, Tap, Wheel, Over, Out };
  void dispatch(DisplayObject *target, Kind kind, const PointerEvent &event, bool touch);
  void moveDrags(int touchId, const QPointF &pos);
  void updateHover(DisplayObject *target, const QPointF &pos);
  void fitView();

  struct Pointer {
    QPointF pos;
    QPointF startPos;
    QPointer<DisplayObject> beginTarget;
  };
  struct Drag {
    QPointer<DisplayObject> object;
    QPointF objectStart;
    QPointF pointerStart;
    std::optional<QRectF> bounds;
  };
  QGraphicsScene *m_scene;
  QSizeF m_design{WIDTH, HEIGHT};
  DisplayObject *m_root;
  StageView *m_view = nullptr;
  QHash<int, Pointer> m_pointers;
  QHash<int, Drag> m_drags;
  QPointF m_mousePos;
  QPointer<DisplayObject> m_hover;
  struct Cover {
    QPointer<QObject> owner;
    std::function<QRectF()> sceneRect;
  };
  QList<Cover> m_covers;
};

class StageView : public QGraphicsView {
  Q_OBJECT
public:
  StageView(Stage *stage, QGraphicsScene *scene);

protected:
  bool viewportEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
  Stage *m_stage;
};

} // namespace platform
