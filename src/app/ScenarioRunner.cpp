#include "ScenarioRunner.h"

#include "tools/Print.h"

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
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>

#include <cmath>
#include <queue>

using platform::DisplayObject;

namespace {
// Records why a line failed; always false, so callers can return it.
bool fail(QString *error, const QString &text) {
  if (error)
    *error = text;
  return false;
}

bool parseNumber(const QString &s, qreal *out) {
  bool ok = false;
  *out = s.toDouble(&ok);
  return ok && std::isfinite(*out);
}

// A path written in double quotes, as a name with spaces needs in `expect`.
QString unquoted(const QString &path) {
  if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
    return path.mid(1, path.size() - 2);
  return path;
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

ScenarioRunner::ScenarioRunner(platform::Stage *stage, std::function<Print *()> printJob) :
    m_stage(stage), m_driver(stage), m_printJob(std::move(printJob)) {}

int ScenarioRunner::run(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream(stderr) << "scenario: cannot read " << path << '\n';
    return 1;
  }
  if (m_baseDir.isEmpty())
    m_baseDir = QDir::currentPath();
  QTextStream in(&file);
  int number = 0;
  m_driver.settle();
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
    DisplayObject *n = m_driver.find(path);
    if (!n)
      fail(error, QStringLiteral("no node %1").arg(path));
    return n;
  };

  if (command == u"wait") {
    qreal ms;
    if (words.size() != 1 || !parseNumber(words[0], &ms) || ms < 0)
      return fail(error, QStringLiteral("usage: wait MS"));
    m_driver.wait(qint64(ms));
    return true;
  }
  if (command == u"tap") {
    QPointF p;
    if (words.size() != 2 || !point(0, &p))
      return fail(error, QStringLiteral("usage: tap X Y"));
    m_driver.tap(p);
    return true;
  }
  if (command == u"touch") {
    QPointF p;
    bool ok = false;
    int id = words.value(0).toInt(&ok);
    QString phase = words.value(1);
    if (words.size() != 4 || !ok || !point(2, &p) || (phase != u"begin" && phase != u"move" && phase != u"end"))
      return fail(error, QStringLiteral("usage: touch ID begin|move|end X Y"));
    m_driver.touch(id, phase, p);
    return true;
  }
  if (command == u"mouse") {
    QPointF p;
    QString phase = words.value(0);
    if (words.size() != 3 || !point(1, &p) || (phase != u"down" && phase != u"move" && phase != u"up"))
      return fail(error, QStringLiteral("usage: mouse down|move|up X Y"));
    m_driver.mouse(phase, p);
    return true;
  }
  if (command == u"tapname") {
    // The path is the rest of the line: a row's text may hold spaces.
    QString path = unquoted(line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty));
    if (path.isEmpty())
      return fail(error, QStringLiteral("usage: tapname PATH"));
    bool found = false;
    platform::DumpNode n = m_driver.findNode(path, &found);
    if (!found)
      return fail(error, QStringLiteral("no node %1").arg(path));
    if (!n.shown)
      return fail(error, QStringLiteral("node %1 is not visible").arg(path));
    m_driver.tapName(path);
    return true;
  }
  if (command == u"type") {
    if (words.isEmpty())
      return fail(error, QStringLiteral("usage: type PATH TEXT"));
    DisplayObject *n = node(words[0]);
    if (!n)
      return false;
    auto *field = qobject_cast<platform::TextField *>(n);
    if (!field)
      return fail(error, QStringLiteral("%1 is not a text field").arg(words[0]));
    if (!field->inputWidget())
      return fail(error, QStringLiteral("%1 is not an input field").arg(words[0]));
    QString text = line.section(QLatin1Char(' '), 2, -1, QString::SectionSkipEmpty);
    m_driver.type(field, text);
    return true;
  }
  if (command == u"key") {
    QString which = words.value(0);
    if (words.size() != 1 || (which != u"back" && which != u"search"))
      return fail(error, QStringLiteral("usage: key back|search"));
    m_driver.key(which == u"back" ? Qt::Key_Back : Qt::Key_Search);
    return true;
  }
  if (command == u"window") {
    qreal w, h;
    if (words.size() != 2 || !parseNumber(words[0], &w) || !parseNumber(words[1], &h) || w < 1 || h < 1 || w > 8192 ||
        h > 8192)
      return fail(error, QStringLiteral("usage: window W H"));
    // As a rotation or the user's resize does: the screen lays itself out again.
    m_stage->view()->resize(int(w), int(h));
    QCoreApplication::sendPostedEvents();
    return true;
  }
  if (command == u"shot") {
    QSize size = m_stage->view()->size();
    if (words.size() == 3) {
      qreal w, h;
      if (!parseNumber(words[1], &w) || !parseNumber(words[2], &h) || w < 1 || h < 1 || w > 8192 || h > 8192)
        return fail(error, QStringLiteral("usage: shot FILE [W H]"));
      size = QSize(int(w), int(h));
    } else if (words.size() != 1) {
      return fail(error, QStringLiteral("usage: shot FILE [W H]"));
    }
    // A shot draws the scene afresh; the window must already show the same.
    if (!m_driver.windowIsFresh())
      return fail(error, QStringLiteral("the window shows pixels a repaint of all of it does not: a change was not "
                                        "repainted"));
    QString out = QDir(m_baseDir).absoluteFilePath(words[0]);
    if (!m_stage->grab(size, m_stage->devicePixelRatio()).save(out, "PNG"))
      return fail(error, QStringLiteral("cannot write %1").arg(out));
    return true;
  }
  if (command == u"print") {
    if (words.size() != 1)
      return fail(error, QStringLiteral("usage: print FILE"));
    Print *job = m_printJob ? m_printJob() : nullptr;
    if (!job)
      return fail(error, QStringLiteral("no chart screen to print"));
    m_driver.settle();
    QString out = QDir(m_baseDir).absoluteFilePath(words[0]);
    QString why;
    if (!job->printToPdf(out, &why))
      return fail(error, why);
    return true;
  }
  if (command == u"dump") {
    if (words.size() != 1)
      return fail(error, QStringLiteral("usage: dump FILE"));
    m_driver.settle();
    QString out = QDir(m_baseDir).absoluteFilePath(words[0]);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return fail(error, QStringLiteral("cannot write %1").arg(out));
    file.write(QJsonDocument(platform::Driver::describe(m_stage->root())).toJson(QJsonDocument::Indented));
    return true;
  }
  if (command == u"expect") {
    // PATH may be quoted when a name in it holds spaces.
    QString rest = line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
    QString written = rest.startsWith(u'"') ? rest.section(u'"', 0, 1) + u'"' : rest.section(QLatin1Char(' '), 0, 0);
    QString after = rest.mid(written.size());
    QString path = unquoted(written);
    QString property = after.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    QString expected = after.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
    if (path.isEmpty() || property.isEmpty() || expected.isEmpty())
      return fail(error, QStringLiteral("usage: expect PATH PROPERTY VALUE"));
    m_driver.settle();
    bool found = false;
    platform::DumpNode n = m_driver.findNode(path, &found);
    if (!found)
      return fail(error, QStringLiteral("no node %1").arg(path));
    QJsonObject described = n.describe(false);
    if (!described.contains(property))
      return fail(error, QStringLiteral("unknown property %1").arg(property));
    QJsonValue actual = described.value(property);
    bool same;
    qreal want;
    qreal low, high;
    if (expected.startsWith(u'~')) {
      // A pattern for texts that change from day to day.
      QRegularExpression pattern(QRegularExpression::anchoredPattern(expected.mid(1)));
      if (!pattern.isValid())
        return fail(error, QStringLiteral("bad pattern %1").arg(expected));
      same = pattern.match(actual.isString() ? actual.toString() : jsonText(actual)).hasMatch();
    } else if (actual.isDouble() && expected.contains(u"..") &&
               parseNumber(expected.section(QStringLiteral(".."), 0, 0), &low) &&
               parseNumber(expected.section(QStringLiteral(".."), 1), &high)) {
      same = actual.toDouble() >= low - 1e-6 && actual.toDouble() <= high + 1e-6;
    } else if (actual.isDouble() && parseNumber(expected, &want)) {
      same = std::abs(actual.toDouble() - want) < 1e-6;
    } else {
      same = jsonText(actual) == expected;
    }
    if (!same)
      return fail(error, QStringLiteral("%1 %2 is %3, expected %4").arg(path, property, jsonText(actual), expected));
    return true;
  }
  return fail(error, QStringLiteral("unknown command %1").arg(command));
}
