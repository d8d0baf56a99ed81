#pragma once

#include "platform/DisplayObject.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Held-arrow scrolling of a report column behind its mask: a fixed step per
// frame tick from a top offset down to where the column's end meets the
// mask's bottom edge, until the press ends (on the arrow or anywhere on the
// screen). A step that would pass an end stops on it.
class StepScroller : public QObject {
  Q_OBJECT
public:
  static constexpr qreal STEP = 20;

  // top: the content's y at rest.
  StepScroller(qreal top, QObject *parent);

  // height gives the content's current height; maskBottom is the mask's
  // bottom edge in the content's parent.
  void setContent(platform::DisplayObject *content, std::function<qreal()> height, qreal maskBottom);
  // Wires an arrow: +1 scrolls toward the top, -1 toward the end; a press on
  // any arrow of group stops every scroller of it first.
  void addArrow(platform::DisplayObject *arrow, int direction, const QList<StepScroller *> &group);
  void start(int direction);
  void stop();
  void step(int direction);
  void reset();
  qreal offset() const { return m_offset; }

private:
  QPointer<platform::DisplayObject> m_content;
  std::function<qreal()> m_height;
  qreal m_top;
  qreal m_maskBottom = 0;
  qreal m_offset;
  QMetaObject::Connection m_frame;
  QMetaObject::Connection m_release;
};
