#pragma once

#include "platform/DisplayObject.h"

#include <QObject>
#include <QPointer>

// Hold-to-scroll of a list behind a window: pressing an arrow stops any
// running scroll and steps the content once per frame tick until the pointer
// is released anywhere. A step is a tenth of the overflow, so the whole list
// passes in about ten ticks; the content stops exactly at its two ends and a
// list that fits does not move. With a window object the end is where the
// content's last pixel meets the window's bottom edge, wherever the content
// rests.
class HoldToScroll : public QObject {
  Q_OBJECT
public:
  static constexpr int TICKS = 10;

  // windowHeight: the window's bottom edge in the content's parent, whose
  // top edge is the window's.
  HoldToScroll(platform::DisplayObject *content, qreal windowHeight, QObject *parent);

  // The content's y when scrolled to its top.
  void setRestingOffset(qreal y) { m_rest = y; }
  // The object whose bounds are the visible window, in place of the height.
  void setWindow(platform::DisplayObject *window) { m_windowObject = window; }
  // The content's y when scrolled to its end.
  qreal endOffset() const;
  qreal restingOffset() const { return m_rest; }
  // Arrows: +1 scrolls toward the top, -1 toward the end.
  void addArrow(platform::DisplayObject *arrow, int direction);
  void start(int direction);
  void stop();
  bool running() const { return bool(m_frame); }
  void step(int direction);

signals:
  void moved();

private:
  QPointer<platform::DisplayObject> m_content;
  qreal m_window;
  qreal m_rest = 0;
  QPointer<platform::DisplayObject> m_windowObject;
  QMetaObject::Connection m_frame;
  QMetaObject::Connection m_release;
};
