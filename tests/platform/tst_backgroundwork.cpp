#include "platform/BackgroundWork.h"
#include "platform/Driver.h"
#include "platform/Stage.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

using platform::BackgroundWork;

class BackgroundWorkTest : public QObject {
  Q_OBJECT
private slots:
  void jobsRunOffTheUiThreadAndStepsComeBackInOrder();
  void stepOfAGoneContextIsDropped();
  void settleWaitsForTheSteps();
};

void BackgroundWorkTest::jobsRunOffTheUiThreadAndStepsComeBackInOrder() {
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
  QTRY_COMPARE(order.size(), 5);
  QCOMPARE(order, QList<int>({0, 1, 2, 3, 4}));
  QCOMPARE(offUi, QList<bool>(5, true));
  QCOMPARE(onUi, QList<bool>(5, true));
  QCOMPARE(BackgroundWork::inFlight(), 0);
}

void BackgroundWorkTest::stepOfAGoneContextIsDropped() {
  bool ran = false;
  auto *context = new QObject;
  BackgroundWork::run(context, [&ran]() -> BackgroundWork::Step {
    QThread::msleep(20);
    return [&ran] { ran = true; };
  });
  delete context;
  QTRY_COMPARE(BackgroundWork::inFlight(), 0);
  QCoreApplication::processEvents();
  QVERIFY(!ran);
}

void BackgroundWorkTest::settleWaitsForTheSteps() {
  platform::Stage stage;
  platform::Driver driver(&stage);
  QObject context;
  bool ran = false;
  BackgroundWork::run(&context, [&ran]() -> BackgroundWork::Step {
    QThread::msleep(50);
    return [&ran] { ran = true; };
  });
  driver.settle();
  QVERIFY(ran);
}

QTEST_MAIN(BackgroundWorkTest)
#include "tst_backgroundwork.moc"
