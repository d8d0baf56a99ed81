#include "TestSupport.h"

#include "platform/Clock.h"
#include "platform/Fonts.h"

namespace testing {

void initTestEnvironment() {
  platform::Clock::instance().setVirtual(true);
  platform::installFontSubstitutes();
}

StageFixture::StageFixture() : driver(&stage) {
  stage.view()->show();
  driver.settle();
}

StageFixture::~StageFixture() { driver.settle(); }

} // namespace testing
