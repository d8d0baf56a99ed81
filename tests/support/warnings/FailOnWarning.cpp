#include "FailOnWarning.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <vector>

namespace testing {
namespace {

QMutex outsideMutex;
QStringList outsideLines;
QtMessageHandler beforeWatch = nullptr;
std::atomic<QtMessageHandler> testlibHandler = nullptr;

bool failsTest(QtMsgType type, const QString &message) {
  return (type == QtWarningMsg || type == QtCriticalMsg) && !isAllowedMessage(message);
}

bool onMainThread() {
  const auto *app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void recordOutside(QtMsgType type, const QString &message) {
  const QMutexLocker lock(&outsideMutex);
  outsideLines << (type == QtCriticalMsg ? QStringLiteral("critical: ") : QStringLiteral("warning: ")) + message;
}

void outsideHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (failsTest(type, message))
    recordOutside(type, message);
  if (beforeWatch)
    beforeWatch(type, context, message);
}

void inFrontHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  const QtMessageHandler testlib = testlibHandler.load();
  if (!failsTest(type, message)) {
    testlib(type, context, message);
    return;
  }
  // QTest's failure records are not made for other threads: such a line
  // fails the binary at its end instead.
  if (!onMainThread()) {
    recordOutside(type, message);
    testlib(type, context, message);
    return;
  }
  if (type == QtWarningMsg) {
    // QTest swallows a warning the test said it expects and fails on the rest.
    QTest::failOnWarning(message.toUtf8().constData());
    testlib(type, context, message);
    return;
  }
  testlib(type, context, message);
  const QByteArray failure = "Received a critical message that resulted in a failure:\n" + message.toUtf8();
  QTest::qFail(failure.constData(), context.file ? context.file : "", context.line);
}

} // namespace

bool isAllowedMessage(const QString &message) {
  static const std::vector<QRegularExpression> patterns = [] {
    std::vector<QRegularExpression> out;
    for (const AllowedMessage &allowed : allowedMessages())
      out.emplace_back(QString::fromUtf8(allowed.pattern), QRegularExpression::DotMatchesEverythingOption);
    return out;
  }();
  for (const QRegularExpression &pattern : patterns)
    if (message.contains(pattern))
      return true;
  return false;
}

WarningWatch::WarningWatch() { beforeWatch = qInstallMessageHandler(outsideHandler); }

WarningWatch::~WarningWatch() { qInstallMessageHandler(beforeWatch); }

int WarningWatch::finish(int testResult) const {
  const QMutexLocker lock(&outsideMutex);
  if (outsideLines.isEmpty())
    return testResult;
  std::fprintf(stderr, "FAIL!  : %lld message(s) outside the test functions or off the main thread:\n",
               static_cast<long long>(outsideLines.size()));
  for (const QString &line : outsideLines)
    std::fprintf(stderr, "  %s\n", line.toLocal8Bit().constData());
  return testResult != 0 ? testResult : 1;
}

void watchTestFunctions() {
  const QtMessageHandler current = qInstallMessageHandler(inFrontHandler);
  if (current == inFrontHandler)
    return;
  // Outside qExec there is no QTest handler to stand in front of.
  if (current == outsideHandler || current == nullptr) {
    qInstallMessageHandler(current);
    return;
  }
  testlibHandler.store(current);
}

} // namespace testing
