#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

class QPointingDevice;

namespace platform {

class DisplayObject;
class Stage;
class TextField;

// One node of what a user sees: a display object, or a visible row (or a
// cell of a row) of a list control that a display object hosts in a proxy.
// Rows are read from the control when the node is made; they are not kept.
struct DumpNode {
  DisplayObject *object = nullptr; // null for a row or a cell
  QString name;
  QString className;
  QString text;
  bool hasText = false;
  bool shown = true; // visible, with every ancestor
  QPointF rowPos;    // a row's or cell's place in the hosting display object
  QRectF rowBounds;  // the part of a row or cell on screen, design surface
  QList<DumpNode> cells;

  static DumpNode of(const DisplayObject *object);
  // On the design surface.
  QRectF bounds() const;
  QList<DumpNode> children() const;
  QJsonObject describe(bool withChildren = true) const;
};

// Drives the app as a user would, for the scenario runner and the tests:
// input goes through the view's real event path (QTouchEvent and
// QMouseEvent on its viewport) at design-surface coordinates, and time moves
// on the virtual clock in frame ticks.
class Driver {
public:
  explicit Driver(Stage *stage);
  ~Driver();

  // The node at a path of names joined by '/', each found at any depth below
  // the one before (breadth first, visible nodes preferred). A name written
  // "~TEXT" matches a node whose text is TEXT, such as a row of a list.
  DumpNode findNode(const QString &path, bool *found = nullptr) const;
  // The same, for display objects only (null for a row or nothing).
  DisplayObject *find(const QString &path) const;
  static QJsonObject describe(const DisplayObject *node, bool withChildren = true);

  // Advances the virtual clock by ms in frame ticks, delivering events and
  // letting loopback replies and background results arrive in between.
  void wait(qint64 ms);
  // Delivers pending events, in-flight replies that keep making progress and
  // the results of background work.
  void settle();
  // Whether the window, after the repaints the last changes asked for, shows
  // what a repaint of all of it shows: a change that asked for no repaint
  // leaves stale pixels. Settles first.
  bool windowIsFresh();

  void touch(int id, const QString &phase, const QPointF &pos); // begin, move, end
  // The same touch without letting work in flight arrive after it: a finger
  // faster than the workers.
  void touchAtOnce(int id, const QString &phase, const QPointF &pos);
  void mouse(const QString &phase, const QPointF &pos); // down, move (a drag while down, else a hover), up
  void tap(const QPointF &pos);                         // by touch or mouse, as the run mode listens
  void wheel(const QPointF &pos, qreal notches);        // the mouse wheel, positive away from the user
  bool tapName(const QString &path);
  // Focuses the field, selects its text, types text over it key by key, focuses out.
  bool type(TextField *field, const QString &text);
  void key(int qtKey);

private:
  QPointF toViewport(const QPointF &design) const;

  Stage *m_stage;
  std::unique_ptr<QPointingDevice> m_touchDevice;
  int m_pressedTouches = 0;
  bool m_mouseDown = false;
};

} // namespace platform
