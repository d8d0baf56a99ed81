#pragma once

#include "platform/Driver.h"

#include <QString>

#include <functional>

class Print;

namespace platform {
class Stage;
}

// Plays a scenario file against the running app on the virtual clock: one
// command a line, # for comments. Input goes through the view's real event
// path. See docs/scenarios.md.
class ScenarioRunner {
public:
  // printJob: the shown chart screen's print job, for the print command.
  explicit ScenarioRunner(platform::Stage *stage, std::function<Print *()> printJob = {});

  // Runs the file; returns the process exit code (0 passed, 1 failed).
  int run(const QString &path);
  // Runs one line; false with *error set when it fails.
  bool runLine(const QString &line, QString *error);
  void setBaseDir(const QString &dir) { m_baseDir = dir; }

private:
  platform::Stage *m_stage;
  platform::Driver m_driver;
  std::function<Print *()> m_printJob;
  QString m_baseDir;
};
