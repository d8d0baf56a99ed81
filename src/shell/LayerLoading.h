#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

namespace platform {
class TextField;
}

namespace common {

// The layer loading bar: a slim bar at the bottom of the chart screen with a
// label and a percentage.
class Loading : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<Loading> inst;

  explicit Loading(platform::DisplayObject *parent = nullptr);

  QString Label() const { return m_label; }
  void setLabel(const QString &label);
  void updateProgress(int percent);
  void show();
  void hide();

  // The fill's width, for tests and the dump.
  qreal fillWidth() const;

private:
  void place();

  QString m_label;
  platform::TextField *m_txt = nullptr;
  platform::DisplayObject *m_fill;
  qreal m_barWidth = 0;
  qreal m_barHeight = 0;
};

} // namespace common
