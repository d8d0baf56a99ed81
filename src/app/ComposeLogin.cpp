#include "Composition.h"

#include "shell/Events.h"

#include "platform/Assets.h"

using platform::DisplayObject;

namespace {

// Stands in for the login screen until it is built: the layout, whose offline
// button goes on offline.
DisplayObject *makeLoginPlaceholder() {
  auto *screen = platform::Assets::create(QStringLiteral("LoginWindow"));
  screen->setName(QStringLiteral("LoginScreen"));
  if (DisplayObject *offline = screen->childByName(QStringLiteral("appBtn"))) {
    offline->setMouseChildren(false);
    auto go = [screen](const platform::PointerEvent &) {
      Events::dispatch(screen, UIEvent(UIEvent::OFFLINE_LOGIN_ACTIVE));
    };
    QObject::connect(offline, &DisplayObject::touchTap, screen, go);
    QObject::connect(offline, &DisplayObject::click, screen, go);
  }
  return screen;
}

} // namespace

void composeLogin(StartupParts &parts) { parts.makeLoginScreen = makeLoginPlaceholder; }
