#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

class CatchLog;
namespace platform {
class TextField;
class Timer;
} // namespace platform

// After a catch is deleted: "Catch deleted" with Undo, along the bottom of
// the chart window for UNDO_MS on the one clock; Undo brings the catch back
// into the log. A second delete starts the time again; Undo brings back the
// last one (the log keeps the others for as long as it lives).
//
// Ownership: one per chart screen, in the chart screen root; the log is the
// session's and outlives it.
class CatchUndo : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int UNDO_MS = 8000;

  explicit CatchUndo(CatchLog &log, platform::DisplayObject *parent = nullptr);

  void offer(const QString &species);
  void undo();

  platform::TextField *txtMessage() const { return m_message; }
  platform::DisplayObject *btnUndo() const { return m_undo; }

private:
  QPointer<CatchLog> m_log;
  platform::TextField *m_message = nullptr;
  platform::DisplayObject *m_undo = nullptr;
  platform::Timer *m_timer = nullptr;
};
