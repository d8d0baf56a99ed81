#pragma once

#include "Global.h"

#include "platform/DisplayObject.h"

#include <utility>

namespace shell {

// The signal a tap arrives on in the current run mode: touchTap on a touch
// screen, click with a mouse.
inline auto tapSignal() {
  return Global::isMobileMode() ? &platform::DisplayObject::touchTap : &platform::DisplayObject::click;
}

// Calls handler on receiver whenever target is tapped in the current run mode.
template <typename Receiver, typename Handler>
QMetaObject::Connection onTap(platform::DisplayObject *target, const Receiver *receiver, Handler &&handler) {
  return QObject::connect(target, tapSignal(), receiver, std::forward<Handler>(handler));
}

// The child of that name made a button (a touch anywhere on it counts for
// it) whose taps call handler on receiver; null when the layout has none.
template <typename Receiver, typename Handler>
platform::DisplayObject *tapButton(platform::DisplayObject *parent, const QString &name, const Receiver *receiver,
                                   Handler &&handler) {
  platform::DisplayObject *b = parent->childByName(name);
  if (!b)
    return nullptr;
  b->setButtonMode(true);
  b->setMouseChildren(false);
  onTap(b, receiver, std::forward<Handler>(handler));
  return b;
}

} // namespace shell
