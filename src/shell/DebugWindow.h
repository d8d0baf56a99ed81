#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

#include <deque>

namespace platform {
class TextField;
}

// The full-screen console that collects diagnostic lines. Lines also go to
// Qt's logging, so they are seen while the console is hidden.
//
// It keeps only the newest MAX_LINES lines, none longer than MAX_LINE_CHARS
// (a longer one goes on in a new line), so a run of hours costs the same per
// line as its first minute. The field is filled only while the console is
// shown; its editor drops its oldest lines in step with the ring.
class DebugWindow : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<DebugWindow> inst;
  static constexpr int MAX_LINES = 3000;
  static constexpr int MAX_LINE_CHARS = 1000;

  explicit DebugWindow(platform::DisplayObject *parent = nullptr);

  // Appends text as it stands; writers put their own line breaks.
  void DebugMessage(const QString &text);
  // The lines kept, joined by line breaks.
  QString text() const;
  void show();
  void hide();
  bool isShown() const { return visibleFlag(); }
  // Lines let go at the top since the console was made.
  qint64 droppedLines() const { return m_droppedLines; }

  // Writes to the current console, if any, and to the log.
  static void write(const QString &text);
  // Whether the current console is open (a writer of frequent lines writes
  // them all only then).
  static bool shown();

private:
  // Adds text to the ring; returns it with the breaks the ring put in.
  QString keep(const QString &text);

  platform::TextField *m_field;
  platform::DisplayObject *m_close;
  std::deque<QString> m_lines;
  qint64 m_droppedLines = 0;
};
