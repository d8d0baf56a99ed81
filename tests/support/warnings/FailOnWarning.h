#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <span>

// Test binaries fail on every qWarning and qCritical line that neither the
// allow-list (AllowedMessages.cpp) nor the test itself (QTest::ignoreMessage)
// expects. Inside a test function the line fails that function, with the
// message; before or after the test functions it fails the binary's exit code.
namespace testing {

// A message that may appear without failing a test: a regular expression
// searched in the message, why it is expected, and a message it matches.
struct AllowedMessage {
  const char *pattern;
  const char *reason;
  const char *example;
};

std::span<const AllowedMessage> allowedMessages();
bool isAllowedMessage(const QString &message);

// Records the lines that arrive while no test function runs; finish() turns
// them into a failing exit code.
class WarningWatch {
public:
  WarningWatch();
  ~WarningWatch();
  WarningWatch(const WarningWatch &) = delete;
  WarningWatch &operator=(const WarningWatch &) = delete;
  int finish(int testResult) const;
};

// Puts the failing handler in front of QTest's own, which is only installed
// once qExec runs; called before every slot QTest invokes.
void watchTestFunctions();

// The test object, seen by QTest through a copy of its meta-object whose slot
// calls first make sure the failing handler is in place. QTest installs its
// message handler inside qExec, after anything main() could do, and calls
// slots through the static meta-call, so this is the one hook that runs inside
// the test run.
template <class Test> class WarningsFail : public Test {
public:
  const QMetaObject *metaObject() const override {
    static const QMetaObject meta = makeMeta();
    return &meta;
  }

private:
  static void call(QObject *object, QMetaObject::Call call, int id, void **args) {
    if (call == QMetaObject::InvokeMetaMethod)
      watchTestFunctions();
    Test::staticMetaObject.d.static_metacall(object, call, id, args);
  }
  static QMetaObject makeMeta() {
    QMetaObject copy = Test::staticMetaObject;
    copy.d.static_metacall = &call;
    return copy;
  }
};

// Runs the test object under the watch. prepare() runs once the application
// exists, before the test object is made.
template <class Test, class App, class Prepare> int runTests(int argc, char **argv, Prepare prepare) {
  WarningWatch watch;
  int result = 0;
  {
    App app(argc, argv);
    prepare();
    WarningsFail<Test> test;
    result = QTest::qExec(&test, argc, argv);
  }
  return watch.finish(result);
}

} // namespace testing

// For tests with no GUI; tests of the app use FISHCHART_TEST_MAIN (TestSupport.h).
#define FISHCHART_GUILESS_TEST_MAIN(TestObject)                                                                        \
  int main(int argc, char **argv) {                                                                                    \
    return testing::runTests<TestObject, QCoreApplication>(argc, argv, [] {});                                         \
  }
