/*
 * Checks timers, tweens and frame ticks against a clock that the tests move themselves with
 * advance(), so they need no sleeping. The tests share one Clock::instance() and never reset it,
 * so elapsed times are measured from a now() taken at the start. Callbacks run inside advance(),
 * which is why results are read straight after it.
 */
#include "TestSupport.h"

#include "platform/Clock.h"
#include "platform/Tween.h"

#include <QSignalSpy>

using namespace platform;

class TestClock : public QObject {
  Q_OBJECT
private slots:
  void delayFiresExactlyOnTime() {
    Clock &clock = Clock::instance();
    QObject context;
    qint64 firedAt = -1;
    qint64 start = clock.now();
    Clock::delay(1000, &context, [&] { firedAt = clock.now(); });
    clock.advance(999);
    QCOMPARE(firedAt, -1);
    clock.advance(1);
    QCOMPARE(firedAt - start, 1000);
  }

  void timersFireInDeadlineOrderWithinOneAdvance() {
    Clock &clock = Clock::instance();
    QObject context;
    QStringList order;
    Clock::delay(300, &context, [&] { order << QStringLiteral("c"); });
    Clock::delay(100, &context, [&] { order << QStringLiteral("a"); });
    Clock::delay(200, &context, [&] { order << QStringLiteral("b"); });
    Clock::delay(100, &context, [&] { order << QStringLiteral("a2"); }); // same deadline: in order of start
    clock.advance(1000);
    QCOMPARE(order, (QStringList{QStringLiteral("a"), QStringLiteral("a2"), QStringLiteral("b"), QStringLiteral("c")}));
  }

  void repeatingTimerAndStop() {
    Timer timer;
    timer.setInterval(1000);
    QSignalSpy spy(&timer, &Timer::timeout);
    timer.start();
    Clock::instance().advance(3500);
    // 3500 holds three whole intervals of 1000, ending at 1000, 2000 and 3000; the remaining 500
    // must not count.
    QCOMPARE(spy.count(), 3);
    timer.stop();
    Clock::instance().advance(5000);
    QCOMPARE(spy.count(), 3);
  }

  void delayCancelledWithItsContext() {
    bool fired = false;
    {
      // The inner scope destroys the context before the clock moves; fired lives outside it so
      // that it can still be read.
      QObject context;
      Clock::delay(50, &context, [&] { fired = true; });
    }
    Clock::instance().advance(100);
    QVERIFY(!fired);
  }

  void halfSecondSlideEndsOnTheMillisecond() {
    DisplayObject panel;
    Clock &clock = Clock::instance();
    qint64 start = clock.now();
    qint64 endedAt = -1;
    Tween *slide = Tween::animate(&panel, Tween::X, 0, -480, 500);
    connect(slide, &Tween::finished, &panel, [&] { endedAt = clock.now(); });
    clock.advance(250);
    QVERIFY(panel.x() < 0 && panel.x() > -480);
    clock.advance(249);
    // 250 + 249 = 499, one millisecond short of the end.
    QCOMPARE(endedAt, -1);
    QVERIFY(panel.x() > -480);
    clock.advance(1);
    QCOMPARE(endedAt - start, 500);
    QCOMPARE(panel.x(), -480.0);
  }

  void frameTicksFollowTheClock() {
    QObject context;
    int ticks = 0;
    Clock::instance().onFrame(&context, [&] { ++ticks; });
    Clock::instance().advance(Clock::FRAME_INTERVAL_MS * 10);
    // One tick either way is allowed, because the clock may start between two frames.
    QVERIFY(ticks >= 9 && ticks <= 11);
  }
};

FISHCHART_TEST_MAIN(TestClock)
#include "tst_clock.moc"
