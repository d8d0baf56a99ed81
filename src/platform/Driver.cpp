#include "Driver.h"

#include "Clock.h"
#include "DisplayObject.h"
#include "NetworkActivity.h"
#include "Stage.h"
#include "TextField.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QThread>

#include <cmath>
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

DisplayObject *Driver::find(const QString &path) const {
  const DisplayObject *current = m_stage->root();
  for (const QString &name : path.split(u'/', Qt::SkipEmptyParts)) {
    DisplayObject *found = nullptr;
    DisplayObject *hidden = nullptr;
    std::queue<const DisplayObject *> todo;
    todo.push(current);
    while (!todo.empty() && !found) {
      const DisplayObject *o = todo.front();
      todo.pop();
      for (DisplayObject *c : o->children()) {
        if (c->name() == name) {
          if (c->isVisible()) {
            found = c;
            break;
          }
          if (!hidden)
            hidden = c;
        }
        todo.push(c);
      }
    }
    current = found ? found : hidden;
    if (!current)
      return nullptr;
  }
  return const_cast<DisplayObject *>(current);
}

QJsonObject Driver::describe(const DisplayObject *node, bool withChildren) {
  QJsonObject o;
  o[QStringLiteral("name")] = node->name();
  o[QStringLiteral("class")] = node->className();
  o[QStringLiteral("x")] = node->x();
  o[QStringLiteral("y")] = node->y();
  o[QStringLiteral("scaleX")] = node->scaleX();
  o[QStringLiteral("scaleY")] = node->scaleY();
  o[QStringLiteral("rotation")] = node->rotationDegrees();
  o[QStringLiteral("alpha")] = node->alpha();
  o[QStringLiteral("visible")] = node->visibleFlag();
  o[QStringLiteral("frame")] = node->totalFrames() > 0 ? QJsonValue(node->currentFrame()) : QJsonValue();
  o[QStringLiteral("text")] = node->hasText() ? QJsonValue(node->dumpText()) : QJsonValue();
  QRectF b = node->getBounds();
  auto round3 = [](qreal v) { return std::round(v * 1000) / 1000; };
  o[QStringLiteral("bounds")] = QJsonArray{round3(b.x()), round3(b.y()), round3(b.width()), round3(b.height())};
  if (withChildren) {
    QJsonArray children;
    for (const DisplayObject *c : node->children())
      children.append(describe(c));
    o[QStringLiteral("children")] = children;
  }
  return o;
}

void Driver::settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // Let loopback replies arrive while they keep making progress.
  while (NetworkActivity::activeWithin(STALL_MS) > 0) {
    QThread::msleep(1);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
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
  settle();
}

void Driver::mouse(const QString &phase, const QPointF &pos) {
  QPointF local = toViewport(pos);
  QWidget *viewport = m_stage->view()->viewport();
  QPointF global = viewport->mapToGlobal(local);
  QEvent::Type type = phase == u"down"   ? QEvent::MouseButtonPress
                      : phase == u"move" ? QEvent::MouseMove
                                         : QEvent::MouseButtonRelease;
  Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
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

bool Driver::tapName(const QString &path) {
  DisplayObject *n = find(path);
  if (!n || !n->isVisible())
    return false;
  tap(n->getBounds().center());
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
