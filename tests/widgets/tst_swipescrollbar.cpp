#include "TestSupport.h"

#include "widgets/SwipeScrollbar.h"

#include "shell/Global.h"

#include "platform/Clock.h"

#include <cmath>

using platform::DisplayObject;

namespace {
// A content of the given height under a 100-pixel mask whose top lies at
// stage y 200, the two in one parent as a layout places them.
struct ScrollFixture : testing::StageFixture {
  DisplayObject *area;
  DisplayObject *mask;
  DisplayObject *content;
  SwipeScrollbar *scroller;

  explicit ScrollFixture(qreal contentHeight) {
    area = new DisplayObject(root());
    area->setPos(20, 200);
    mask = new DisplayObject(area);
    mask->graphics().beginFill(0x000000);
    mask->graphics().drawRect(0, 0, 200, 100);
    content = new DisplayObject(area);
    auto *page = new DisplayObject(content);
    page->graphics().beginFill(0x3366AA);
    page->graphics().drawRect(0, 0, 200, contentHeight);
    scroller = new SwipeScrollbar(mask, content);
    area->addChild(scroller);
  }
  // Stage y of a point that lies on the content inside the mask.
  static constexpr qreal FINGER_X = 100;
};
} // namespace

class SwipeScrollbarTest : public QObject {
  Q_OBJECT
private slots:
  void init() { Global::setRunMode(Global::MOBILE_MODE); }
  void cleanup() { Global::setRunMode(Global::PC_MODE); }

  // 300 px under a 100 px mask, flicked up 150 px in 100 ms: v starts at
  // 150 px a frame, the content overshoots the bottom bound and settles at -200.
  void flickSettlesAtTheEnd() {
    ScrollFixture f(300);
    QVERIFY(!f.mask->visibleFlag());
    QCOMPARE(f.scroller->lowerBound(), -200.0);
    f.driver.touch(1, QStringLiteral("begin"), {ScrollFixture::FINGER_X, 290});
    QVERIFY(f.scroller->isFollowing());
    f.driver.wait(50);
    f.driver.touch(1, QStringLiteral("move"), {ScrollFixture::FINGER_X, 215});
    QCOMPARE(f.content->y(), -75.0);
    f.driver.wait(50);
    f.driver.touch(1, QStringLiteral("move"), {ScrollFixture::FINGER_X, 140});
    f.driver.touch(1, QStringLiteral("end"), {ScrollFixture::FINGER_X, 140});
    QCOMPARE(f.scroller->velocity(), 150.0);
    QVERIFY(!f.scroller->isFollowing());
    qreal lowest = 0;
    for (int i = 0; i < 120; ++i) {
      f.driver.wait(platform::Clock::FRAME_INTERVAL_MS);
      lowest = std::min(lowest, f.content->y());
    }
    QVERIFY2(lowest < -200 - 50, qPrintable(QString::number(lowest)));
    QVERIFY2(std::abs(f.content->y() + 200) < 0.01, qPrintable(QString::number(f.content->y())));
    // Only the part under the mask is seen, wherever the content lies.
    QRectF seen = f.content->getBounds(f.area);
    QVERIFY2(std::abs(seen.top()) < 0.01 && std::abs(seen.height() - 100) < 0.01,
             qPrintable(QString::number(seen.height())));
  }

  // Pulled 40 px below the top, the content is back to about 3.6 px at the
  // next frame; a slow drag does not flick.
  void springBackAtTheTop() {
    ScrollFixture f(300);
    f.driver.touch(1, QStringLiteral("begin"), {ScrollFixture::FINGER_X, 210});
    f.driver.wait(600);
    f.driver.touch(1, QStringLiteral("move"), {ScrollFixture::FINGER_X, 250});
    QCOMPARE(f.content->y(), 40.0);
    f.driver.touch(1, QStringLiteral("end"), {ScrollFixture::FINGER_X, 250});
    QCOMPARE(f.scroller->velocity(), 0.0);
    f.driver.wait(platform::Clock::FRAME_INTERVAL_MS);
    QVERIFY2(std::abs(f.content->y() - 40 / 11.0) < 1e-6, qPrintable(QString::number(f.content->y())));
  }

  // A quick tap without movement stops a moving content where it is.
  void tapStopsAFlick() {
    ScrollFixture f(1000);
    f.driver.touch(1, QStringLiteral("begin"), {ScrollFixture::FINGER_X, 290});
    f.driver.wait(48);
    f.driver.touch(1, QStringLiteral("move"), {ScrollFixture::FINGER_X, 250});
    f.driver.touch(1, QStringLiteral("end"), {ScrollFixture::FINGER_X, 250});
    QVERIFY(f.scroller->velocity() > 50);
    f.driver.wait(3 * platform::Clock::FRAME_INTERVAL_MS);
    f.driver.touch(2, QStringLiteral("begin"), {ScrollFixture::FINGER_X, 250});
    f.driver.touch(2, QStringLiteral("end"), {ScrollFixture::FINGER_X, 250});
    QCOMPARE(f.scroller->velocity(), 0.0);
    qreal stopped = f.content->y();
    f.driver.wait(500);
    QCOMPARE(f.content->y(), stopped);
  }

  // Content shorter than its mask rests at the top, from either side.
  void shortContentRestsAtTop_data() {
    QTest::addColumn<qreal>("start");
    QTest::newRow("pushed up") << -30.0;
    QTest::newRow("pulled down") << 25.0;
  }
  void shortContentRestsAtTop() {
    QFETCH(qreal, start);
    ScrollFixture f(60);
    QCOMPARE(f.scroller->lowerBound(), 0.0);
    f.content->setY(start);
    f.driver.wait(2000);
    QVERIFY2(std::abs(f.content->y()) < 0.01, qPrintable(QString::number(f.content->y())));
  }

  // Moves of a finger beside the content are ignored; in the desktop mode the mouse drags.
  void otherTouchesAndTheMouse() {
    {
      ScrollFixture f(300);
      f.driver.touch(1, QStringLiteral("begin"), {ScrollFixture::FINGER_X, 280});
      f.driver.touch(2, QStringLiteral("begin"), {ScrollFixture::FINGER_X + 200, 250});
      f.driver.touch(2, QStringLiteral("move"), {ScrollFixture::FINGER_X + 200, 210});
      QCOMPARE(f.content->y(), 0.0);
      f.driver.touch(1, QStringLiteral("move"), {ScrollFixture::FINGER_X, 230});
      QCOMPARE(f.content->y(), -50.0);
      f.driver.touch(2, QStringLiteral("end"), {ScrollFixture::FINGER_X + 200, 210});
      f.driver.touch(1, QStringLiteral("end"), {ScrollFixture::FINGER_X, 230});
    }
    Global::setRunMode(Global::PC_MODE);
    ScrollFixture f(300);
    f.driver.mouse(QStringLiteral("down"), {ScrollFixture::FINGER_X, 280});
    f.driver.mouse(QStringLiteral("move"), {ScrollFixture::FINGER_X, 220});
    QCOMPARE(f.content->y(), -60.0);
    f.driver.mouse(QStringLiteral("up"), {ScrollFixture::FINGER_X, 220});
    QVERIFY(!f.scroller->isFollowing());
    f.driver.wait(1000);
    // The wheel scrolls a notch at a time and stops at either end.
    f.driver.wheel({ScrollFixture::FINGER_X, 250}, -1);
    QCOMPARE(f.content->y(), -60.0 - SwipeScrollbar::WHEEL_STEP);
    f.driver.wheel({ScrollFixture::FINGER_X, 250}, -5);
    QCOMPARE(f.content->y(), -200.0);
    f.driver.wheel({ScrollFixture::FINGER_X, 250}, 2);
    QCOMPARE(f.content->y(), -200.0 + 2 * SwipeScrollbar::WHEEL_STEP);
    f.driver.wheel({ScrollFixture::FINGER_X, 250}, 10);
    QCOMPARE(f.content->y(), 0.0);
  }
};

FISHCHART_TEST_MAIN(SwipeScrollbarTest)
#include "tst_swipescrollbar.moc"
