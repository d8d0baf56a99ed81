#pragma once

#include "platform/Driver.h"
#include "platform/Stage.h"

#include "FailOnWarning.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace testing {

// The environment every app test runs in: the offscreen platform, the
// virtual clock, the stand-in fonts and no mouse/touch synthesis, so tests
// see exactly the input they send.
void initTestEnvironment();

// A screen with its view shown and a driver for input and time.
struct StageFixture {
  StageFixture();
  ~StageFixture();
  platform::Stage stage;
  platform::Driver driver;
  platform::DisplayObject *root() const { return stage.root(); }
};

} // namespace testing

// The main of an app test: the offscreen platform (unless one is set), no
// mouse/touch synthesis, the test environment, and failure on warnings.
#define FISHCHART_TEST_MAIN(TestObject)                                                                                \
  int main(int argc, char **argv) {                                                                                    \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                                \
      qputenv("QT_QPA_PLATFORM", "offscreen");                                                                         \
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);                                  \
    QApplication::setAttribute(Qt::AA_SynthesizeTouchForUnhandledMouseEvents, false);                                  \
    return testing::runTests<TestObject, QApplication>(argc, argv, [] { testing::initTestEnvironment(); });            \
  }
