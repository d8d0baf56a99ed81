#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

class QPointingDevice;
namespace platform {
class DisplayObject;
class Stage;
} // namespace platform

// Plays a scenario file against the running app on the virtual clock: one
// command a line, # for comments. Input goes through the view's real event
// path. See docs/scenarios.md.
class ScenarioRunner {
public:
  explicit ScenarioRunner(platform::Stage *stage);
  ~ScenarioRunner();

  // Runs the file; returns the process exit code (0 passed, 1 failed).
  int run(const QString &path);
  // Runs one line; false with *error set when it fails.
  bool runLine(const QString &line, QString *error);
  QString baseDir() const { return m_baseDir; }
  void setBaseDir(const QString &dir) { m_baseDir = dir; }

  // The node at a path of names joined by '/', each found at any depth
  // below the one before (breadth first, visible nodes first).
  platform::DisplayObject *find(const QString &path) const;
  static QJsonObject describe(const platform::DisplayObject *node, bool withChildren = true);

  void wait(qint64 ms);
  void touch(int id, const QString &phase, const QPointF &pos);
  void mouse(const QString &phase, const QPointF &pos);
  void tap(const QPointF &pos);

private:
  QPointF toViewport(const QPointF &design) const;
  void settle();

  platform::Stage *m_stage;
  std::unique_ptr<QPointingDevice> m_touchDevice;
  QString m_baseDir;
  int m_pressedTouches = 0;
};
