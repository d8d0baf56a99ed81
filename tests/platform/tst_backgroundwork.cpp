#include "TestSupport.h"

#include "platform/BackgroundWork.h"
#include "platform/Clock.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

using namespace platform;

class TestBackgroundWork : public QObject {
  Q_OBJECT
private slots:
  void jobsRunOffTheUiThreadAndStepsComeBackInOrder();
  void aResultArrivesWithinTheFrameItWasStartedIn();
  void aStepForAContextGoneIsDroppedAndNoLongerInFlight();
};

void TestBackgroundWork::jobsRunOffTheUiThreadAndStepsComeBackInOrder() {
  testing::StageFixture f;
  QObject context;
  QThread *ui = QThread::currentThread();
  QList<int> order;
  QList<bool> offUi, onUi;
  for (int i = 0; i < 5; ++i)
    BackgroundWork::run(&context, [&, i, ui]() -> BackgroundWork::Step {
      // A later job that finishes faster must not overtake an earlier one.
      QThread::msleep(i == 0 ? 30 : 1);
      offUi.append(QThread::currentThread() != ui);
      return [&, i, ui] {
        onUi.append(QThread::currentThread() == ui);
        order.append(i);
      };
    });
  // Nothing comes back inside run().
  QVERIFY(order.isEmpty());
  f.driver.settle();
  QCOMPARE(order, QList<int>({0, 1, 2, 3, 4}));
  QCOMPARE(offUi, QList<bool>(5, true));
  QCOMPARE(onUi, QList<bool>(5, true));
  QCOMPARE(BackgroundWork::inFlight(), 0);
}

// Work that takes real time (far longer than the frames a wait advances),
// on a pool of the caller's, is handed over before the wait returns, and the
// virtual clock moved only the frames asked for.
void TestBackgroundWork::aResultArrivesWithinTheFrameItWasStartedIn() {
  testing::StageFixture f;
  QThreadPool pool;
  QObject context;
  int result = 0;
  QThread *deliveredOn = nullptr;
  const qint64 before = Clock::instance().now();
  BackgroundWork::run(pool, &context, [&]() -> BackgroundWork::Step {
    QThread::msleep(300);
    return [&] {
      result = 42;
      deliveredOn = QThread::currentThread();
    };
  });
  QCOMPARE(BackgroundWork::inFlight(), 1);
  f.driver.wait(Clock::FRAME_INTERVAL_MS);
  QCOMPARE(result, 42);
  QCOMPARE(deliveredOn, context.thread());
  QCOMPARE(Clock::instance().now() - before, qint64(Clock::FRAME_INTERVAL_MS));
  QCOMPARE(BackgroundWork::inFlight(), 0);
}

void TestBackgroundWork::aStepForAContextGoneIsDroppedAndNoLongerInFlight() {
  testing::StageFixture f;
  QThreadPool pool;
  auto context = std::make_unique<QObject>();
  bool delivered = false;
  QSemaphore go;
  BackgroundWork::run(pool, context.get(), [&]() -> BackgroundWork::Step {
    go.acquire();
    return [&] { delivered = true; };
  });
  go.release();
  pool.waitForDone();
  // The step is queued for a context that goes before it is delivered.
  context.reset();
  f.driver.wait(Clock::FRAME_INTERVAL_MS);
  QVERIFY(!delivered);
  QCOMPARE(BackgroundWork::inFlight(), 0);
}

FISHCHART_TEST_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
