#pragma once

#include "platform/DisplayObject.h"

#include <QMetaObject>
#include <QPointer>

// Scrolls a tall content vertically under a mask: the finger drags it, a
// quick swipe flicks it on with a speed that loses a eleventh each frame,
// and content pulled past either end springs back. Content shorter than its
// mask rests at the top. In the desktop mode the mouse drags the same way
// and the wheel scrolls within the ends.
//
// It draws nothing; it starts once added to the tree. The mask clip is not
// drawn: it clips the content (both lie in the same parent).
//
// Ownership: the caller places it; it refers to the mask and the content
// without owning them.
class SwipeScrollbar : public platform::DisplayObject {
  Q_OBJECT
public:
  // A touch that ends sooner than this after it began flicks.
  static constexpr int FLICK_MS = 500;
  static constexpr qreal FRICTION = 1.1;
  // Pixels a notch of the mouse wheel scrolls (desktop mode).
  static constexpr qreal WHEEL_STEP = 40;

  SwipeScrollbar(platform::DisplayObject *mask, platform::DisplayObject *content,
                 platform::DisplayObject *parent = nullptr);
  ~SwipeScrollbar() override;

  // Pixels per frame; positive moves the content up.
  qreal velocity() const { return m_velocity; }
  // The lowest y the content rests at: where its bottom edge meets the
  // mask's (-(content height - mask height) for a content and a mask that
  // both start at 0), or 0 for content that fits.
  qreal lowerBound() const;
  bool isFollowing() const { return m_touchId != NO_TOUCH; }

private:
  static constexpr int NO_TOUCH = -1000;

  void onAddedToStage_EH();
  void onTouchBegin_TEH(const platform::PointerEvent &event);
  void onTouchMove_TEH(const platform::PointerEvent &event);
  void onTouchEnd_TEH(const platform::PointerEvent &event);
  void onWheel_EH(const platform::PointerEvent &event);
  void onEnterFrame_EH();
  void setContentY(qreal y);
  void clipContent();

  QPointer<platform::DisplayObject> m_mask;
  QPointer<platform::DisplayObject> m_content;
  int m_touchId = NO_TOUCH;
  qint64 m_beginTime = 0;
  qreal m_beginFingerY = 0;
  qreal m_beginContentY = 0;
  qreal m_velocity = 0;
  bool m_started = false;
  QMetaObject::Connection m_frame;
};
