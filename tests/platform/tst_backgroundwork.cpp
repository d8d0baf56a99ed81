#include "TestSupport.h"

#include "platform/BackgroundWork.h"
#include "platform/Clock.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <memory>

using namespace platform;

class TestBackgroundWork : public QObject {
  Q_OBJECT
private slots:
  void aResultArrivesWithinTheFrameItWasStartedIn();
  void aResultForAReceiverGoneIsDroppedAndNoLongerPending();
};

// Work that takes real time (far longer than the frames a wait advances)
// is handed over before the wait returns, and the virtual clock moved only
// the frames asked for.
void TestBackgroundWork::aResultArrivesWithinTheFrameItWasStartedIn() {
  testing::StageFixture f;
  QThreadPool pool;
  QObject receiver;
  int result = 0;
  QThread *deliveredOn = nullptr;
  const qint64 before = Clock::instance().now();
  BackgroundWork::run(
      pool, &receiver,
      [] {
        QThread::msleep(300);
        return 42;
      },
      [&](int value) {
        result = value;
        deliveredOn = QThread::currentThread();
      });
  QCOMPARE(BackgroundWork::pending(), 1);
  f.driver.wait(Clock::FRAME_INTERVAL_MS);
  QCOMPARE(result, 42);
  QCOMPARE(deliveredOn, receiver.thread());
  QCOMPARE(Clock::instance().now() - before, qint64(Clock::FRAME_INTERVAL_MS));
  pool.waitForDone();
  QCOMPARE(BackgroundWork::pending(), 0);
}

void TestBackgroundWork::aResultForAReceiverGoneIsDroppedAndNoLongerPending() {
  testing::StageFixture f;
  QThreadPool pool;
  auto receiver = std::make_unique<QObject>();
  bool delivered = false;
  QSemaphore go;
  BackgroundWork::run(
      pool, receiver.get(),
      [&go] {
        go.acquire();
        return 1;
      },
      [&](int) { delivered = true; });
  go.release();
  pool.waitForDone();
  // The result is queued for the receiver, which goes before it is delivered.
  receiver.reset();
  QCOMPARE(BackgroundWork::pending(), 0);
  f.driver.wait(Clock::FRAME_INTERVAL_MS);
  QVERIFY(!delivered);
}

FISHCHART_TEST_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
