#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

namespace platform {
class TextField;
}

// The full-screen console that collects diagnostic lines. Lines also go to
// Qt's logging, so they are seen while the console is hidden.
class DebugWindow : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<DebugWindow> inst;

  explicit DebugWindow(platform::DisplayObject *parent = nullptr);

  // Appends text as it stands; writers put their own line breaks.
  void DebugMessage(const QString &text);
  QString text() const;
  void show();
  void hide();

  // Writes to the current console, if any, and to the log.
  static void write(const QString &text);

private:
  platform::TextField *m_field;
  platform::DisplayObject *m_close;
};
