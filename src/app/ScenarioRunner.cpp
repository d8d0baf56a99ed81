#include "ScenarioRunner.h"

#include "platform/Clock.h"
#include "platform/NetworkActivity.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QTextStream>
#include <QThread>

#include <cmath>
#include <queue>

using platform::DisplayObject;

namespace {
// A transfer that makes no progress for this long is left to the app's own
// time-outs, which run on the virtual clock.
constexpr qint64 STALL_MS = 1000;

QString fail(QString *error, const QString &text) {
  if (error)
    *error = text;
  return text;
}

bool parseNumber(const QString &s, qreal *out) {
  bool ok = false;
  *out = s.toDouble(&ok);
  return ok && std::isfinite(*out);
}

QString jsonText(const QJsonValue &v) {
  switch (v.type()) {
  case QJsonValue::Null: return QStringLiteral("null");
  case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 10);
  case QJsonValue::String: return v.toString();
  case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
  default: return QString();
  }
}
} // namespace

ScenarioRunner::ScenarioRunner(platform::Stage *stage)
    : m_stage(stage),
      m_touchDevice(std::make_unique<QPointingDevice>(
          QStringLiteral("scenario touchscreen"), 1000, QInputDevice::DeviceType::TouchScreen,
          QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0)) {}

ScenarioRunner::~ScenarioRunner() = default;

int ScenarioRunner::run(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream(stderr) << "scenario: cannot read " << path << '\n';
    return 1;
  }
  if (m_baseDir.isEmpty())
    m_baseDir = QFileInfo(path).absolutePath();
  QTextStream in(&file);
  int number = 0;
  settle();
  while (!in.atEnd()) {
    QString line = in.readLine();
    ++number;
    QString error;
    if (!runLine(line, &error)) {
      QTextStream(stderr) << path << ':' << number << ": " << error << '\n';
      return 1;
    }
  }
  return 0;
}

bool ScenarioRunner::runLine(const QString &rawLine, QString *error) {
  QString line = rawLine.trimmed();
  if (line.isEmpty() || line.startsWith(u'#'))
    return true;
  QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString command = words.takeFirst();
  auto point = [&](int at, QPointF *out) {
    qreal x, y;
    if (words.size() <= at + 1 || !parseNumber(words[at], &x) || !parseNumber(words[at + 1], &y))
      return false;
    *out = QPointF(x, y);
    return true;
  };
  auto node = [&](const QString &path) -> DisplayObject * {
    DisplayObject *n = find(path);
    if (!n)
      fail(error, QStringLiteral("no node %1").arg(path));
    return n;
  };

  if (command == u"wait") {
    qreal ms;
    if (words.size() != 1 || !parseNumber(words[0], &ms) || ms < 0)
      return fail(error, QStringLiteral("usage: wait MS")), false;
    wait(qint64(ms));
    return true;
  }
  if (command == u"tap") {
    QPointF p;
    if (words.size() != 2 || !point(0, &p))
      return fail(error, QStringLiteral("usage: tap X Y")), false;
    tap(p);
    return true;
  }
  if (command == u"touch") {
    QPointF p;
    bool ok = false;
    int id = words.value(0).toInt(&ok);
    QString phase = words.value(1);
    if (words.size() != 4 || !ok || !point(2, &p) || (phase != u"begin" && phase != u"move" && phase != u"end"))
      return fail(error, QStringLiteral("usage: touch ID begin|move|end X Y")), false;
    touch(id, phase, p);
    return true;
  }
  if (command == u"mouse") {
    QPointF p;
    QString phase = words.value(0);
    if (words.size() != 3 || !point(1, &p) || (phase != u"down" && phase != u"move" && phase != u"up"))
      return fail(error, QStringLiteral("usage: mouse down|move|up X Y")), false;
    mouse(phase, p);
    return true;
  }
  if (command == u"tapname") {
    if (words.size() != 1)
      return fail(error, QStringLiteral("usage: tapname PATH")), false;
    DisplayObject *n = node(words[0]);
    if (!n)
      return false;
    if (!n->isVisible())
      return fail(error, QStringLiteral("node %1 is not visible").arg(words[0])), false;
    tap(n->getBounds().center());
    return true;
  }
  if (command == u"type") {
    if (words.isEmpty())
      return fail(error, QStringLiteral("usage: type PATH TEXT")), false;
    auto *field = qobject_cast<platform::TextField *>(node(words[0]));
    if (!field)
      return (error->isEmpty() ? fail(error, QStringLiteral("%1 is not a text field").arg(words[0])) : QString()), false;
    if (!field->inputWidget())
      return fail(error, QStringLiteral("%1 is not an input field").arg(words[0])), false;
    QString text = line.section(QLatin1Char(' '), 2, -1, QString::SectionSkipEmpty);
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
  if (command == u"key") {
    QString which = words.value(0);
    if (words.size() != 1 || (which != u"back" && which != u"search"))
      return fail(error, QStringLiteral("usage: key back|search")), false;
    int key = which == u"back" ? Qt::Key_Back : Qt::Key_Search;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(m_stage->view(), &press);
    QCoreApplication::sendEvent(m_stage->view(), &release);
    settle();
    return true;
  }
  if (command == u"shot") {
    QSize size(960, 640);
    if (words.size() == 3) {
      qreal w, h;
      if (!parseNumber(words[1], &w) || !parseNumber(words[2], &h) || w < 1 || h < 1 || w > 8192 || h > 8192)
        return fail(error, QStringLiteral("usage: shot FILE [W H]")), false;
      size = QSize(int(w), int(h));
    } else if (words.size() != 1) {
      return fail(error, QStringLiteral("usage: shot FILE [W H]")), false;
    }
    settle();
    QString out = QDir(m_baseDir).absoluteFilePath(words[0]);
    if (!m_stage->grab(size).save(out, "PNG"))
      return fail(error, QStringLiteral("cannot write %1").arg(out)), false;
    return true;
  }
  if (command == u"dump") {
    if (words.size() != 1)
      return fail(error, QStringLiteral("usage: dump FILE")), false;
    settle();
    QString out = QDir(m_baseDir).absoluteFilePath(words[0]);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return fail(error, QStringLiteral("cannot write %1").arg(out)), false;
    file.write(QJsonDocument(describe(m_stage->root())).toJson(QJsonDocument::Indented));
    return true;
  }
  if (command == u"expect") {
    if (words.size() < 3)
      return fail(error, QStringLiteral("usage: expect PATH PROPERTY VALUE")), false;
    settle();
    DisplayObject *n = node(words[0]);
    if (!n)
      return false;
    QJsonObject described = describe(n, false);
    QString property = words[1];
    QString expected = line.section(QLatin1Char(' '), 3, -1, QString::SectionSkipEmpty);
    if (!described.contains(property))
      return fail(error, QStringLiteral("unknown property %1").arg(property)), false;
    QJsonValue actual = described.value(property);
    bool same;
    qreal want;
    if (actual.isDouble() && parseNumber(expected, &want))
      same = std::abs(actual.toDouble() - want) < 1e-6;
    else
      same = jsonText(actual) == expected;
    if (!same)
      return fail(error, QStringLiteral("%1 %2 is %3, expected %4").arg(words[0], property, jsonText(actual), expected)),
             false;
    return true;
  }
  return fail(error, QStringLiteral("unknown command %1").arg(command)), false;
}

DisplayObject *ScenarioRunner::find(const QString &path) const {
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

QJsonObject ScenarioRunner::describe(const DisplayObject *node, bool withChildren) {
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

void ScenarioRunner::settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // Let loopback replies arrive while they keep making progress.
  while (platform::NetworkActivity::activeWithin(STALL_MS) > 0) {
    QThread::msleep(1);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void ScenarioRunner::wait(qint64 ms) {
  auto &clock = platform::Clock::instance();
  qint64 left = ms;
  settle();
  while (left > 0) {
    qint64 step = std::min<qint64>(left, platform::Clock::FRAME_INTERVAL_MS);
    clock.advance(step);
    left -= step;
    settle();
  }
}

QPointF ScenarioRunner::toViewport(const QPointF &design) const {
  return m_stage->view()->viewportTransform().map(design);
}

void ScenarioRunner::touch(int id, const QString &phase, const QPointF &pos) {
  QPointF local = toViewport(pos);
  QWidget *viewport = m_stage->view()->viewport();
  QPointF global = viewport->mapToGlobal(local);
  QEventPoint::State state = phase == u"begin" ? QEventPoint::Pressed
                             : phase == u"move" ? QEventPoint::Updated
                                                : QEventPoint::Released;
  QEvent::Type type = phase == u"begin" ? (m_pressedTouches == 0 ? QEvent::TouchBegin : QEvent::TouchUpdate)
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

void ScenarioRunner::mouse(const QString &phase, const QPointF &pos) {
  QPointF local = toViewport(pos);
  QWidget *viewport = m_stage->view()->viewport();
  QPointF global = viewport->mapToGlobal(local);
  QEvent::Type type = phase == u"down" ? QEvent::MouseButtonPress
                      : phase == u"move" ? QEvent::MouseMove
                                         : QEvent::MouseButtonRelease;
  Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &event);
  settle();
}

void ScenarioRunner::tap(const QPointF &pos) {
  if (platform::inputMode() == platform::InputMode::Touch) {
    touch(0, QStringLiteral("begin"), pos);
    touch(0, QStringLiteral("end"), pos);
  } else {
    mouse(QStringLiteral("down"), pos);
    mouse(QStringLiteral("up"), pos);
  }
}
