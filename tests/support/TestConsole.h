#pragma once

#include "shell/DebugWindow.h"

#include <QPointer>
#include <QStringList>

namespace testing {

// A debug console for one test, the shared instance while it lives, so the
// test reads the diagnostic lines that were written (Qt's debug output is off
// under ctest).
class TestConsole {
public:
  explicit TestConsole(platform::DisplayObject *root) : m_before(DebugWindow::inst), m_console(new DebugWindow) {
    root->addChild(m_console);
    DebugWindow::inst = m_console;
  }
  ~TestConsole() {
    if (DebugWindow::inst == m_console)
      DebugWindow::inst = m_before;
    if (m_console)
      m_console->removeFromParentAndDelete();
  }
  TestConsole(const TestConsole &) = delete;
  TestConsole &operator=(const TestConsole &) = delete;

  // The lines that begin with prefix ("Help::fill::").
  QStringList lines(const QString &prefix) const {
    QStringList out;
    if (m_console)
      for (const QString &line : m_console->text().split(u'\n'))
        if (line.trimmed().startsWith(prefix))
          out << line.trimmed();
    return out;
  }

private:
  QPointer<DebugWindow> m_before;
  QPointer<DebugWindow> m_console;
};

} // namespace testing
