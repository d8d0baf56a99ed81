/*
 * Checks how pointer input travels from the test driver through the stage to display objects. The
 * driver sends touches, mouse moves and taps in design coordinates; the stage finds the target,
 * and the objects' signals, caught by spies or by handlers that fill lists, show who heard what
 * and in which order. Drags are started from inside a touchBegin handler, as they need the id of
 * the touch they follow. The input mode is global state, so it is set again before each test.
 */
#include "TestSupport.h"

#include "platform/DisplayObject.h"

#include <QSignalSpy>

using namespace platform;

namespace {
// Position is relative to the parent, size is in the box's own units. The fill matters: without a
// drawing there would be nothing to hit.
DisplayObject *box(DisplayObject *parent, qreal x, qreal y, qreal w, qreal h) {
  auto *o = new DisplayObject(parent);
  o->setPos(x, y);
  o->graphics().beginFill(0x808080);
  o->graphics().drawRect(0, 0, w, h);
  return o;
}
} // namespace

class TestInput : public QObject {
  Q_OBJECT
private slots:
  // Qt Test calls init() before each test function and each data row, so a test that switches to
  // Mouse does not affect the next.
  void init() { setInputMode(InputMode::Touch); }

  void touchPointsCarryIdsAndDesignCoordinates() {
    testing::StageFixture f;
    DisplayObject *target = box(f.root(), 100, 100, 200, 100);
    QList<PointerEvent> begins, moves, ends;
    connect(target, &DisplayObject::touchBegin, target, [&](const PointerEvent &e) { begins << e; });
    connect(target, &DisplayObject::touchMove, target, [&](const PointerEvent &e) { moves << e; });
    connect(target, &DisplayObject::touchEnd, target, [&](const PointerEvent &e) { ends << e; });
    // Two fingers overlap in time on one target, which covers 100 to 300 across and 100 to 200
    // down. Their events must be told apart by id alone.
    f.driver.touch(3, QStringLiteral("begin"), QPointF(150.5, 120.5));
    f.driver.touch(7, QStringLiteral("begin"), QPointF(250, 150));
    f.driver.touch(3, QStringLiteral("move"), QPointF(160, 130));
    f.driver.touch(7, QStringLiteral("end"), QPointF(250, 150));
    f.driver.touch(3, QStringLiteral("end"), QPointF(160, 130));
    QCOMPARE(begins.size(), 2);
    QCOMPARE(begins[0].touchId, 3);
    QCOMPARE(begins[1].touchId, 7);
    // The tolerance allows for rounding between view and design coordinates.
    QVERIFY(qAbs(begins[0].stagePos.x() - 150.5) < 0.01 && qAbs(begins[0].stagePos.y() - 120.5) < 0.01);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].touchId, 3);
    QCOMPARE(ends.size(), 2);
    // Ends come in the order the fingers lift: 7 before 3.
    QCOMPARE(ends[0].touchId, 7);
    // Local to the box at x 100: 150.5 - 100 = 50.5.
    QVERIFY(qAbs(begins[0].localPos().x() - 50.5) < 0.01);
  }

  void eventsBubbleToAncestorsUntilStopped() {
    testing::StageFixture f;
    DisplayObject *outer = box(f.root(), 0, 0, 200, 200);
    DisplayObject *inner = box(outer, 10, 10, 50, 50);
    QStringList heard;
    connect(inner, &DisplayObject::touchBegin, inner, [&](const PointerEvent &e) {
      heard << QStringLiteral("inner");
      QCOMPARE(e.target, inner);
    });
    // While an event bubbles, target stays the object that was hit and currentTarget becomes the
    // one now hearing it.
    connect(outer, &DisplayObject::touchBegin, outer, [&](const PointerEvent &e) {
      heard << QStringLiteral("outer");
      QCOMPARE(e.currentTarget, outer);
    });
    f.driver.touch(0, QStringLiteral("begin"), QPointF(20, 20));
    f.driver.touch(0, QStringLiteral("end"), QPointF(20, 20));
    QCOMPARE(heard, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
    heard.clear();
    // This handler is connected after the recording one, and Qt calls them in that order, so inner
    // is still noted; the stop keeps the event from outer.
    connect(inner, &DisplayObject::touchBegin, inner, [](const PointerEvent &e) { e.stopPropagation(); });
    f.driver.touch(0, QStringLiteral("begin"), QPointF(20, 20));
    f.driver.touch(0, QStringLiteral("end"), QPointF(20, 20));
    QCOMPARE(heard, QStringList{QStringLiteral("inner")});
  }

  void tapNeedsTheSameTargetAndLittleMovement_data() {
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<bool>("tapped");
    QTest::newRow("in place") << QPointF(50, 50) << true;
    // Moved by (4, 3), a distance of 5, which still counts as a tap; the next row moves 40 and
    // does not, though it stays on the button.
    QTest::newRow("small wobble") << QPointF(54, 53) << true;
    QTest::newRow("dragged on the same target") << QPointF(90, 50) << false;
    QTest::newRow("lifted elsewhere") << QPointF(300, 300) << false;
  }
  void tapNeedsTheSameTargetAndLittleMovement() {
    QFETCH(QPointF, end);
    QFETCH(bool, tapped);
    testing::StageFixture f;
    DisplayObject *button = box(f.root(), 0, 0, 100, 100);
    QSignalSpy taps(button, &DisplayObject::touchTap);
    f.driver.touch(1, QStringLiteral("begin"), QPointF(50, 50));
    f.driver.touch(1, QStringLiteral("move"), end);
    f.driver.touch(1, QStringLiteral("end"), end);
    QCOMPARE(taps.count(), tapped ? 1 : 0);
  }

  void mousePathGivesClicks() {
    setInputMode(InputMode::Mouse);
    testing::StageFixture f;
    DisplayObject *button = box(f.root(), 0, 0, 100, 100);
    QSignalSpy downs(button, &DisplayObject::mouseDown);
    QSignalSpy clicks(button, &DisplayObject::click);
    QSignalSpy taps(button, &DisplayObject::touchTap);
    f.driver.tap(QPointF(40, 40));
    QCOMPARE(downs.count(), 1);
    QCOMPARE(clicks.count(), 1);
    // In mouse mode one tap gives a press and a click, but no touchTap, so a handler on both
    // signals would not run twice.
    QCOMPARE(taps.count(), 0);
  }

  // The mouse crossing from one box to its neighbour's child, to the bare
  // screen and out of the window: each change is one out and one over, in
  // that order, bubbling to the ancestors. Touches never hover.
  void mouseOverAndOutFollowThePointer() {
    setInputMode(InputMode::Mouse);
    testing::StageFixture f;
    DisplayObject *panel = box(f.root(), 0, 0, 300, 100);
    panel->setName(QStringLiteral("panel"));
    DisplayObject *a = box(panel, 10, 10, 80, 80);
    a->setName(QStringLiteral("a"));
    DisplayObject *b = box(panel, 110, 10, 80, 80);
    b->setName(QStringLiteral("b"));
    DisplayObject *bChild = box(b, 10, 10, 20, 20);
    bChild->setName(QStringLiteral("bChild"));
    QStringList heard;
    auto listen = [&](DisplayObject *o) {
      // o is captured by value because the parameter is gone by the time the signal fires; heard
      // outlives the handlers' use and is shared by reference.
      connect(o, &DisplayObject::mouseOver, o, [&heard, o](const PointerEvent &e) {
        heard << QStringLiteral("over %1@%2").arg(e.target->name(), o->name());
      });
      connect(o, &DisplayObject::mouseOut, o, [&heard, o](const PointerEvent &e) {
        heard << QStringLiteral("out %1@%2").arg(e.target->name(), o->name());
      });
    };
    for (DisplayObject *o : {panel, a, b, bChild})
      listen(o);

    f.driver.mouse(QStringLiteral("move"), QPointF(50, 50));
    QCOMPARE(heard, QStringList({"over a@a", "over a@panel"}));
    heard.clear();
    f.driver.mouse(QStringLiteral("move"), QPointF(60, 50)); // still on a
    QVERIFY(heard.isEmpty());
    // bChild covers 120 to 140 across and 20 to 40 down. The pointer never leaves the panel, yet
    // the panel hears both an out and an over, as they bubble up from the old and the new target.
    f.driver.mouse(QStringLiteral("move"), QPointF(125, 25));
    QCOMPARE(heard,
             QStringList({"out a@a", "out a@panel", "over bChild@bChild", "over bChild@b", "over bChild@panel"}));
    QCOMPARE(f.stage.mouseOverTarget(), bChild);
    heard.clear();
    // A drag across the edge changes it too; the press and release do not.
    f.driver.mouse(QStringLiteral("down"), QPointF(125, 25));
    // x 170 is past bChild's edge at 140 but still on b, which runs to 190.
    f.driver.mouse(QStringLiteral("move"), QPointF(170, 25));
    f.driver.mouse(QStringLiteral("up"), QPointF(170, 25));
    QCOMPARE(heard, QStringList({"out bChild@bChild", "out bChild@b", "out bChild@panel", "over b@b", "over b@panel"}));
    heard.clear();
    // Outside the 300 by 100 panel nothing is hit, so there is an out with no over to follow.
    f.driver.mouse(QStringLiteral("move"), QPointF(400, 200));
    QCOMPARE(heard, QStringList({"out b@b", "out b@panel"}));
    heard.clear();
    f.driver.mouse(QStringLiteral("move"), QPointF(50, 50));
    QEvent leave(QEvent::Leave);
    // Leaving the window brings no further move, so the viewport's Leave event has to end the
    // hover.
    QCoreApplication::sendEvent(f.stage.view()->viewport(), &leave);
    QCOMPARE(heard, QStringList({"over a@a", "over a@panel", "out a@a", "out a@panel"}));
    QCOMPARE(f.stage.mouseOverTarget(), nullptr);
    heard.clear();

    f.driver.touch(0, QStringLiteral("begin"), QPointF(50, 50));
    f.driver.touch(0, QStringLiteral("move"), QPointF(150, 50));
    f.driver.touch(0, QStringLiteral("end"), QPointF(150, 50));
    QVERIFY(heard.isEmpty());
  }

  void dragStaysInsideItsBounds() {
    testing::StageFixture f;
    DisplayObject *chart = box(f.root(), 100, 100, 50, 50);
    connect(chart, &DisplayObject::touchBegin, chart, [&](const PointerEvent &e) {
      // The rectangle limits the chart's position, not the finger: x from 50 to 150, y from 80 to
      // 120.
      f.stage.startDrag(chart, e.touchId, QRectF(QPointF(50, 80), QPointF(150, 120)));
    });
    f.driver.touch(0, QStringLiteral("begin"), QPointF(110, 110));
    f.driver.touch(0, QStringLiteral("move"), QPointF(130, 115));
    // The chart keeps its offset from the finger: a move of (20, 5) takes it from (100, 100) to
    // (120, 105).
    QCOMPARE(chart->pos(), QPointF(120, 105));
    f.driver.touch(0, QStringLiteral("move"), QPointF(400, 10));
    // Unbounded it would be at (390, 0); each axis is held to its own limit.
    QCOMPARE(chart->pos(), QPointF(150, 80));
    f.driver.touch(0, QStringLiteral("end"), QPointF(400, 10));
    f.stage.stopDrag(chart);
    // The chart now starts at (150, 80), so this point is on it and the handler begins a second
    // drag.
    f.driver.touch(0, QStringLiteral("begin"), QPointF(160, 90));
    f.driver.touch(0, QStringLiteral("move"), QPointF(170, 90));
    f.stage.stopDrag(chart);
    f.driver.touch(0, QStringLiteral("move"), QPointF(300, 90));
    f.driver.touch(0, QStringLiteral("end"), QPointF(300, 90));
    QCOMPARE(chart->pos(), QPointF(150, 80)); // at the limit, then stopped
  }

  void dragBoundsOfNoSizeHoldInPlaceAndNoBoundsLeaveFree() {
    testing::StageFixture f;
    DisplayObject *chart = box(f.root(), 100, 100, 50, 50);
    // A rectangle of no size is still a bound, so "no bounds" is an empty optional and not a null
    // QRectF. The handler captures it by reference, so the reset() below applies to the next
    // touch.
    std::optional<QRectF> bounds = QRectF(100, 100, 0, 0);
    connect(chart, &DisplayObject::touchBegin, chart,
            [&](const PointerEvent &e) { f.stage.startDrag(chart, e.touchId, bounds); });
    f.driver.touch(0, QStringLiteral("begin"), QPointF(110, 110));
    f.driver.touch(0, QStringLiteral("move"), QPointF(160, 150));
    f.driver.touch(0, QStringLiteral("end"), QPointF(160, 150));
    f.stage.stopDrag(chart);
    QCOMPARE(chart->pos(), QPointF(100, 100));
    bounds.reset();
    f.driver.touch(0, QStringLiteral("begin"), QPointF(110, 110));
    f.driver.touch(0, QStringLiteral("move"), QPointF(160, 150));
    f.driver.touch(0, QStringLiteral("end"), QPointF(160, 150));
    f.stage.stopDrag(chart);
    // Free to follow the finger's move of (50, 40) from (100, 100).
    QCOMPARE(chart->pos(), QPointF(150, 140));
  }

  void tapNameHitsTheCentreOfAVisibleNode() {
    testing::StageFixture f;
    DisplayObject *panel = box(f.root(), 200, 100, 100, 100);
    panel->setName(QStringLiteral("Panel"));
    DisplayObject *ok = box(panel, 10, 10, 40, 20);
    ok->setName(QStringLiteral("btnOk"));
    QSignalSpy taps(ok, &DisplayObject::touchTap);
    // The name is a path from parent to child. The button's centre is at (200 + 10 + 20, 100 + 10
    // + 10) = (230, 120).
    QVERIFY(f.driver.tapName(QStringLiteral("Panel/btnOk")));
    QCOMPARE(taps.count(), 1);
    ok->hide();
    // A hidden node and a missing one both give false, so a caller can tell that no tap was made.
    QVERIFY(!f.driver.tapName(QStringLiteral("Panel/btnOk")));
    QVERIFY(!f.driver.tapName(QStringLiteral("Panel/missing")));
  }
};

FISHCHART_TEST_MAIN(TestInput)
#include "tst_input.moc"
