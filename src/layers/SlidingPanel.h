#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

namespace platform {
class Tween;
}

// A pop-up panel of the chart screen that slides up from below the screen
// to its resting place and back in 0.5 s. Requests while a slide runs are
// ignored.
class SlidingPanel : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int SLIDE_MS = 500;
  // The hidden place lies this far below the bottom of the screen.
  static constexpr qreal HIDDEN_BELOW = 143;

  bool busy() const { return m_busy; }
  qreal restingY() const { return m_restY; }
  qreal hiddenY() const { return m_hiddenY; }
  bool shown() const { return visibleFlag() && !m_busy && y() == m_restY; }

  // Hidden at once, at the hidden place, not busy.
  void hideNow();

protected:
  explicit SlidingPanel(platform::DisplayObject *parent = nullptr);

  // The resting place: origin at (x, y) in the parent; the hidden place has
  // the same x.
  void setRestingPlace(qreal x, qreal y);
  void slideIn();
  void slideOut();

private:
  void slideTo(qreal to, bool hideAtEnd);

  bool m_busy = false;
  qreal m_restY = 0;
  qreal m_hiddenY = 0;
  QPointer<platform::Tween> m_tween;
};
