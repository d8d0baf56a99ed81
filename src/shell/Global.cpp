#include "Global.h"

#include "platform/Stage.h"

QString Global::RunMode() { return platform::inputMode() == platform::InputMode::Touch ? MOBILE_MODE : PC_MODE; }

void Global::setRunMode(const QString &mode) {
  platform::setInputMode(mode == PC_MODE ? platform::InputMode::Mouse : platform::InputMode::Touch);
}
