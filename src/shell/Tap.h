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

} // namespace shell
