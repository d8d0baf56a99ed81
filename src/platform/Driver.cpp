#include "Driver.h"

#include "BackgroundWork.h"
#include "Clock.h"
#include "DisplayObject.h"
#include "NetworkActivity.h"
#include "Stage.h"
#include "TextColumns.h"
#include "TextField.h"

#include <QAbstractItemView>
#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QThread>
#include <QWheelEvent>

#include <cmath>
#include <optional>
#include <queue>

namespace platform {

namespace {
// A transfer that makes no progress for this long is left to the app's own
// time-outs, which run on the virtual clock.
constexpr qint64 STALL_MS = 1000;
} // namespace

Driver::Driver(Stage *stage) :
    m_stage(stage), m_touchDevice(std::make_unique<QPointingDevice>(
                        QStringLiteral("driver touchscreen"), 1000, QInputDevice::DeviceType::TouchScreen,
                        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0)) {}

Driver::~Driver() = default;

namespace {
qreal round3(qreal v) { return std::round(v * 1000) / 1000; }

QJsonArray boundsJson(const QRectF &b) {
  return QJsonArray{round3(b.x()), round3(b.y()), round3(b.width()), round3(b.height())};
}

// The list controls a display object hosts directly: a proxy child whose
// widget is, or holds, a QAbstractItemView (a table's headers are not rows).
QList<const QAbstractItemView *> hostedLists(const DisplayObject *holder) {
  QList<const QAbstractItemView *> lists;
  auto add = [&lists](const QAbstractItemView *view) {
    if (view && !qobject_cast<const QHeaderView *>(view))
      lists.append(view);
  };
  for (const QGraphicsItem *item : holder->childItems()) {
    const auto *proxy = dynamic_cast<const QGraphicsProxyWidget *>(item);
    if (!proxy || !proxy->widget())
      continue;
    add(qobject_cast<const QAbstractItemView *>(proxy->widget()));
    for (const auto *view : proxy->widget()->findChildren<const QAbstractItemView *>())
      add(view);
  }
  return lists;
}

QGraphicsProxyWidget *proxyOf(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget())
    if (QGraphicsProxyWidget *proxy = w->graphicsProxyWidget())
      return proxy;
  return nullptr;
}

// What of a scene area the holder's masks, and those above it, let be seen.
QRectF maskedArea(const DisplayObject *holder, QRectF area) {
  for (const DisplayObject *o = holder; o; o = o->parentObject())
    if (o->hasMask())
      area &= o->mapRectToScene(o->maskPath().boundingRect());
  return area;
}

// The part of the design surface where the holder's rows can be seen: its
// list's viewport, cut by every mask on the way up.
QRectF visibleArea(const DisplayObject *holder, const QAbstractItemView *view, QGraphicsProxyWidget *proxy) {
  QWidget *top = proxy->widget();
  QRectF inWidget(view->viewport()->mapTo(top, QPoint(0, 0)), view->viewport()->size());
  return maskedArea(holder, proxy->mapRectToScene(inWidget));
}

// One cell of a row: its text and where it lies on the design surface (an
// empty rect for a cell with no place, whose text still counts).
struct CellSpot {
  QString text;
  QRectF inScene;
};

// Row r as a node with its cells, or none when no part of it lies in area.
std::optional<DumpNode> rowNode(const DisplayObject *holder, int r, const QList<CellSpot> &spots, const QRectF &area,
                                bool shown) {
  DumpNode row;
  row.name = QStringLiteral("row%1").arg(r + 1);
  row.className = QStringLiteral("ListRow");
  row.hasText = true;
  row.shown = shown;
  QRectF whole;
  QStringList texts;
  for (int c = 0; c < spots.size(); ++c) {
    const CellSpot &spot = spots.at(c);
    texts.append(spot.text);
    if (spot.inScene.isEmpty())
      continue;
    whole |= spot.inScene;
    DumpNode cell;
    cell.name = QStringLiteral("cell%1").arg(c + 1);
    cell.className = QStringLiteral("ListCell");
    cell.text = spot.text;
    cell.hasText = true;
    cell.rowPos = holder->mapFromScene(spot.inScene.topLeft());
    cell.rowBounds = spot.inScene & area;
    cell.shown = shown;
    if (!cell.rowBounds.isEmpty())
      row.cells.append(cell);
  }
  row.rowBounds = whole & area;
  if (row.rowBounds.isEmpty())
    return std::nullopt;
  row.rowPos = holder->mapFromScene(whole.topLeft());
  row.text = texts.join(QStringLiteral(" | "));
  return row;
}

// The rows of a list control that are at least partly on screen, in model
// order, each with its cells when the control shows more than one column.
QList<DumpNode> visibleRows(const DisplayObject *holder, const QAbstractItemView *view) {
  QList<DumpNode> rows;
  const QAbstractItemModel *model = view->model();
  QGraphicsProxyWidget *proxy = proxyOf(view);
  if (!model || !proxy)
    return rows;
  QRectF area = visibleArea(holder, view, proxy);
  QPoint viewportInWidget = view->viewport()->mapTo(proxy->widget(), QPoint(0, 0));
  auto toScene = [&](const QRect &inViewport) {
    return proxy->mapRectToScene(QRectF(inViewport.translated(viewportInWidget)));
  };
  const QModelIndex root = view->rootIndex();
  const int columns = model->columnCount(root);
  for (int r = 0; r < model->rowCount(root); ++r) {
    QList<CellSpot> spots;
    for (int c = 0; c < columns; ++c) {
      QModelIndex index = model->index(r, c, root);
      QRect cellRect = view->visualRect(index);
      if (cellRect.isEmpty())
        continue; // a hidden row or column
      spots.append({model->data(index, Qt::DisplayRole).toString(), toScene(cellRect)});
    }
    std::optional<DumpNode> row = rowNode(holder, r, spots, area, proxy->isVisible());
    if (!row)
      continue;
    if (row->cells.size() == 1 && columns == 1)
      row->cells.clear();
    rows.append(*row);
  }
  return rows;
}

// The rows of a table of text columns that are at least partly on screen,
// each with its cells, as a list control's rows are shown.
QList<DumpNode> textColumnRows(const DisplayObject *holder, const TextColumns &table) {
  QList<DumpNode> rows;
  const QRectF area = maskedArea(holder, QRectF(0, 0, Stage::WIDTH, Stage::HEIGHT));
  for (int r = 0; r < table.rowCount(); ++r) {
    QList<CellSpot> spots;
    for (int c = 0; c < table.columnCount(); ++c) {
      const QRectF local = table.cellRect(r, c);
      spots.append({table.cell(r, c), local.isEmpty() ? QRectF() : holder->mapRectToScene(local)});
    }
    if (std::optional<DumpNode> row = rowNode(holder, r, spots, area, holder->isVisible()))
      rows.append(*row);
  }
  return rows;
}

bool matches(const DumpNode &node, const QString &name) {
  if (name.startsWith(u'~'))
    return node.hasText && node.text == QStringView(name).mid(1);
  return node.name == name;
}
} // namespace

DumpNode DumpNode::of(const DisplayObject *object) {
  DumpNode n;
  n.object = const_cast<DisplayObject *>(object);
  n.name = object->name();
  n.className = object->className();
  n.hasText = object->hasText();
  if (n.hasText)
    n.text = object->dumpText();
  n.shown = object->isVisible();
  return n;
}

QRectF DumpNode::bounds() const { return object ? object->getBounds() : rowBounds; }

QList<DumpNode> DumpNode::children() const {
  if (!object)
    return cells;
  QList<DumpNode> list;
  for (const DisplayObject *c : object->children())
    list.append(of(c));
  for (const QAbstractItemView *view : hostedLists(object))
    list.append(visibleRows(object, view));
  if (const TextColumns *table = TextColumns::of(object))
    list.append(textColumnRows(object, *table));
  return list;
}

QJsonObject DumpNode::describe(bool withChildren) const {
  QJsonObject o;
  o[QStringLiteral("name")] = name;
  o[QStringLiteral("class")] = className;
  QPointF pos = object ? object->pos() : rowPos;
  o[QStringLiteral("x")] = pos.x();
  o[QStringLiteral("y")] = pos.y();
  o[QStringLiteral("scaleX")] = object ? object->scaleX() : 1.0;
  o[QStringLiteral("scaleY")] = object ? object->scaleY() : 1.0;
  o[QStringLiteral("rotation")] = object ? object->rotationDegrees() : 0.0;
  o[QStringLiteral("alpha")] = object ? object->alpha() : 1.0;
  o[QStringLiteral("visible")] = object ? object->visibleFlag() : true;
  o[QStringLiteral("frame")] = object && object->totalFrames() > 0 ? QJsonValue(object->currentFrame()) : QJsonValue();
  o[QStringLiteral("text")] = hasText ? QJsonValue(text) : QJsonValue();
  o[QStringLiteral("bounds")] = boundsJson(bounds());
  if (withChildren) {
    QJsonArray list;
    for (const DumpNode &c : children())
      list.append(c.describe());
    o[QStringLiteral("children")] = list;
  }
  return o;
}

DumpNode Driver::findNode(const QString &path, bool *found) const {
  DumpNode current = DumpNode::of(m_stage->root());
  if (found)
    *found = false;
  for (const QString &name : path.split(u'/', Qt::SkipEmptyParts)) {
    std::optional<DumpNode> shown, hidden;
    std::queue<DumpNode> todo;
    todo.push(current);
    while (!todo.empty() && !shown) {
      DumpNode n = todo.front();
      todo.pop();
      for (const DumpNode &c : n.children()) {
        if (matches(c, name)) {
          if (c.shown) {
            shown = c;
            break;
          }
          if (!hidden)
            hidden = c;
        }
        todo.push(c);
      }
    }
    if (!shown && !hidden)
      return {};
    current = shown ? *shown : *hidden;
  }
  if (found)
    *found = true;
  return current;
}

DisplayObject *Driver::find(const QString &path) const {
  bool found = false;
  DumpNode n = findNode(path, &found);
  return found ? n.object : nullptr;
}

QJsonObject Driver::describe(const DisplayObject *node, bool withChildren) {
  return DumpNode::of(node).describe(withChildren);
}

void Driver::settle() {
  auto turn = [] {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  };
  auto busy = [] { return NetworkActivity::activeWithin(STALL_MS) > 0 || BackgroundWork::inFlight() > 0; };
  turn();
  // Let loopback replies arrive while they keep making progress, and work
  // on other threads hand its results over: a computation always ends.
  // What arrived is then repainted, which may ask for more (the chart's
  // next tiles).
  while (busy()) {
    while (busy()) {
      QThread::msleep(1);
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    turn();
  }
}

bool Driver::windowIsFresh() {
  settle();
  QWidget *viewport = m_stage->view()->viewport();
  // Asked for again after the repaint: on a screen of a ratio other than 1
  // each paint may hand out a new image over the same pixels.
  const auto shown = [viewport] {
    return viewport->backingStore() ? dynamic_cast<const QImage *>(viewport->backingStore()->paintDevice()) : nullptr;
  };
  if (!shown() || !viewport->isVisible())
    return true; // nothing on a screen
  // The backing store is in device pixels, the widget's place in window pixels.
  const qreal ratio = shown()->devicePixelRatio();
  const QRect area(viewport->mapTo(viewport->window(), QPoint(0, 0)) * ratio,
                   QSizeF(viewport->size() * ratio).toSize());
  const QImage frame = shown()->copy(area);
  viewport->repaint();
  const QImage *after = shown();
  return after && frame == after->copy(area);
}

void Driver::wait(qint64 ms) {
  auto &clock = Clock::instance();
  qint64 left = ms;
  settle();
  QElapsedTimer real;
  while (left > 0) {
    qint64 step = std::min<qint64>(left, Clock::FRAME_INTERVAL_MS);
    real.start();
    clock.advance(step);
    left -= step;
    settle();
    // A slow transfer that still trickles in is not waited for; virtual time
    // keeps pace with real time instead, so its time-outs fire as they would.
    while (NetworkActivity::slowActiveWithin(STALL_MS) > 0 && real.elapsed() < step) {
      QThread::msleep(1);
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  }
}

QPointF Driver::toViewport(const QPointF &design) const { return m_stage->view()->viewportTransform().map(design); }

void Driver::touch(int id, const QString &phase, const QPointF &pos) {
  touchAtOnce(id, phase, pos);
  settle();
}

void Driver::touchAtOnce(int id, const QString &phase, const QPointF &pos) {
  QPointF local = toViewport(pos);
  QWidget *viewport = m_stage->view()->viewport();
  QPointF global = viewport->mapToGlobal(local);
  QEventPoint::State state = phase == u"begin"  ? QEventPoint::Pressed
                             : phase == u"move" ? QEventPoint::Updated
                                                : QEventPoint::Released;
  QEvent::Type type = phase == u"begin"  ? (m_pressedTouches == 0 ? QEvent::TouchBegin : QEvent::TouchUpdate)
                      : phase == u"move" ? QEvent::TouchUpdate
                                         : (m_pressedTouches <= 1 ? QEvent::TouchEnd : QEvent::TouchUpdate);
  QEventPoint point(id, state, local, global);
  QTouchEvent event(type, m_touchDevice.get(), Qt::NoModifier, QList<QEventPoint>{point});
  QCoreApplication::sendEvent(viewport, &event);
  if (phase == u"begin")
    ++m_pressedTouches;
  else if (phase == u"end")
    m_pressedTouches = std::max(0, m_pressedTouches - 1);
}

void Driver::mouse(const QString &phase, const QPointF &pos) {
  QPointF local = toViewport(pos);
  QWidget *viewport = m_stage->view()->viewport();
  QPointF global = viewport->mapToGlobal(local);
  QEvent::Type type = phase == u"down"   ? QEvent::MouseButtonPress
                      : phase == u"move" ? QEvent::MouseMove
                                         : QEvent::MouseButtonRelease;
  Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  // A move between down and up drags; any other move only hovers.
  if (type != QEvent::MouseMove)
    m_mouseDown = type == QEvent::MouseButtonPress;
  Qt::MouseButtons buttons = m_mouseDown ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
  QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &event);
  settle();
}

void Driver::wheel(const QPointF &pos, qreal notches) {
  QPointF local = toViewport(pos);
  QWidget *viewport = m_stage->view()->viewport();
  QWheelEvent event(local, viewport->mapToGlobal(local), QPoint(), QPoint(0, qRound(notches * 120)), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &event);
  settle();
}

void Driver::tap(const QPointF &pos) {
  if (inputMode() == InputMode::Touch) {
    touch(0, QStringLiteral("begin"), pos);
    touch(0, QStringLiteral("end"), pos);
  } else {
    mouse(QStringLiteral("down"), pos);
    mouse(QStringLiteral("up"), pos);
  }
}

namespace {
// A point of the screen where a tap reaches node (or one of its children),
// its centre when that is free; none when something covers all of it.
std::optional<QPointF> uncoveredPoint(DisplayObject *root, DisplayObject *node) {
  const QRectF bounds = node->getBounds().intersected(root->getBounds());
  if (bounds.isEmpty())
    return std::nullopt;
  auto reaches = [&](const QPointF &p) {
    DisplayObject *hit = root->hitTarget(p);
    return hit && (node->containsObject(hit) || hit->containsObject(node));
  };
  if (reaches(bounds.center()))
    return bounds.center();
  constexpr int STEPS = 8;
  for (int j = 1; j < STEPS; ++j)
    for (int i = 1; i < STEPS; ++i) {
      const QPointF p(bounds.left() + bounds.width() * i / STEPS, bounds.top() + bounds.height() * j / STEPS);
      if (reaches(p))
        return p;
    }
  return std::nullopt;
}
} // namespace

bool Driver::tapName(const QString &path) {
  bool found = false;
  DumpNode n = findNode(path, &found);
  if (!found || !n.shown)
    return false;
  // Of several visible nodes of that name, the first one a finger can reach.
  const int slash = int(path.lastIndexOf(u'/'));
  const QString name = path.mid(slash + 1);
  DisplayObject *parent = slash > 0 ? find(path.left(slash)) : m_stage->root();
  std::queue<DisplayObject *> todo;
  todo.push(parent ? parent : m_stage->root());
  while (!todo.empty()) {
    DisplayObject *o = todo.front();
    todo.pop();
    for (DisplayObject *c : o->children()) {
      if (c->name() == name && c->isVisible())
        if (std::optional<QPointF> p = uncoveredPoint(m_stage->root(), c)) {
          tap(*p);
          return true;
        }
      todo.push(c);
    }
  }
  tap(n.bounds().center());
  return true;
}

bool Driver::type(TextField *field, const QString &text) {
  if (!field || !field->inputWidget())
    return false;
  field->setFocus();
  settle();
  QWidget *input = field->inputWidget();
  if (auto *edit = qobject_cast<QLineEdit *>(input))
    edit->selectAll();
  else if (auto *area = qobject_cast<QPlainTextEdit *>(input))
    area->selectAll();
  QWidget *view = m_stage->view();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(view, &press);
    QCoreApplication::sendEvent(view, &release);
  }
  if (text.isEmpty()) {
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &del);
  }
  field->clearFocus();
  settle();
  return true;
}

void Driver::key(int qtKey) {
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
  QCoreApplication::sendEvent(m_stage->view(), &press);
  QCoreApplication::sendEvent(m_stage->view(), &release);
  settle();
}

} // namespace platform
