#include "TestSupport.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/DisplayObject.h"
#include "platform/TextField.h"

using namespace platform;

namespace {
// Draws its rider where the rider stands, as the chart draws its markers.
class Host : public DisplayObject {
public:
  using DisplayObject::DisplayObject;
  DisplayObject *rider = nullptr;
  int changes = 0;

protected:
  QRectF ownContentRect() const override { return QRectF(0, 0, 480, 320); }
  void paintContent(QPainter *painter) const override {
    if (!rider || !rider->visibleFlag())
      return;
    painter->save();
    painter->translate(rider->pos() - pos());
    rider->paintComposed(painter);
    painter->restore();
  }
  void drawnContentChanged() override {
    ++changes;
    update();
  }
};
} // namespace

class TestDisplayObject : public QObject {
  Q_OBJECT
private slots:
  void stackingOrderFollowsChildOrder() {
    DisplayObject root;
    auto *a = new DisplayObject(&root);
    auto *b = new DisplayObject(&root);
    auto *c = new DisplayObject;
    root.addChildAt(c, 0);
    QCOMPARE(root.childIndex(c), 0);
    QCOMPARE(root.childIndex(a), 1);
    QVERIFY(c->zValue() < a->zValue() && a->zValue() < b->zValue());
    root.raiseToTop(c);
    QCOMPARE(root.childAt(2), c);
    QVERIFY(c->zValue() > b->zValue());
    root.removeChild(a);
    QCOMPARE(root.numChildren(), 2);
    QCOMPARE(a->parentObject(), nullptr);
    delete a;
  }

  void moveBetweenParentsKeepsOneParent() {
    DisplayObject p1, p2;
    auto *c = new DisplayObject(&p1);
    p2.addChild(c);
    QCOMPARE(p1.numChildren(), 0);
    QCOMPARE(p2.numChildren(), 1);
    QCOMPARE(c->parentObject(), &p2);
  }

  void namesAreFoundDirectAndDeep() {
    DisplayObject root;
    auto *mid = new DisplayObject(&root);
    mid->setName(QStringLiteral("mcPanel"));
    auto *deep = new DisplayObject(mid);
    deep->setName(QStringLiteral("btnOk"));
    QCOMPARE(root.childByName(QStringLiteral("mcPanel")), mid);
    QCOMPARE(root.childByName(QStringLiteral("btnOk")), nullptr);
    QCOMPARE(root.findByName(QStringLiteral("btnOk")), deep);
  }

  void scaleRotationAndSize() {
    DisplayObject o;
    o.graphics().beginFill(0xFF0000);
    o.graphics().drawRect(0, 0, 100, 50);
    o.graphics().endFill();
    QCOMPARE(o.width(), 100.0);
    o.setScaleX(2);
    o.setScaleY(0.5);
    QCOMPARE(o.width(), 200.0);
    QCOMPARE(o.height(), 25.0);
    o.setWidth(50);
    QCOMPARE(o.scaleX(), 0.5);
    o.setScaleXY(1);
    o.setRotationDegrees(90);
    QCOMPARE(qRound(o.width()), 50);
    QCOMPARE(qRound(o.height()), 100);
  }

  void drawingAndPixelRead() {
    DisplayObject o;
    o.graphics().beginFill(0x336699);
    o.graphics().drawRect(0, 0, 20, 20);
    o.graphics().endFill();
    auto *child = new DisplayObject(&o);
    child->setPos(10, 10);
    child->graphics().beginFill(0xFF8000);
    child->graphics().drawCircle(5, 5, 4);
    child->graphics().endFill();
    QCOMPARE(o.pixelAt(QPointF(2, 2)), quint32(0x336699));
    QCOMPARE(o.pixelAt(QPointF(15, 15)), quint32(0xFF8000));
    child->hide();
    QCOMPARE(o.pixelAt(QPointF(15, 15)), quint32(0x336699));
    int alpha = -1;
    o.pixelAt(QPointF(40, 40), &alpha);
    QCOMPARE(alpha, 0);
  }

  void maskClipsDrawingAndTouches() {
    testing::StageFixture f;
    auto *o = new DisplayObject(f.root());
    o->graphics().beginFill(0x00FF00);
    o->graphics().drawRect(0, 0, 100, 100);
    o->graphics().endFill();
    o->setMaskRect(QRectF(0, 0, 50, 50));
    QCOMPARE(f.root()->hitTarget(QPointF(25, 25)), o);
    QCOMPARE(f.root()->hitTarget(QPointF(75, 75)), nullptr);
    int alpha = -1;
    o->pixelAt(QPointF(75, 75), &alpha);
    QCOMPARE(alpha, 0);
  }

  void hitTestingHonoursTouchFlags() {
    testing::StageFixture f;
    auto *below = new DisplayObject(f.root());
    below->graphics().beginFill(0x0000FF);
    below->graphics().drawRect(0, 0, 100, 100);
    auto *button = new DisplayObject(f.root());
    button->graphics().beginFill(0xFF0000);
    button->graphics().drawRect(0, 0, 50, 50);
    auto *label = new DisplayObject(button);
    label->graphics().beginFill(0xFFFFFF);
    label->graphics().drawRect(10, 10, 10, 10);

    QCOMPARE(f.root()->hitTarget(QPointF(15, 15)), label);
    button->setMouseChildren(false);
    QCOMPARE(f.root()->hitTarget(QPointF(15, 15)), button);
    button->setMouseEnabled(false);
    QCOMPARE(f.root()->hitTarget(QPointF(15, 15)), below); // passes through to what lies beneath
    button->setMouseEnabled(true);
    button->hide();
    QCOMPARE(f.root()->hitTarget(QPointF(15, 15)), below);
    // A fully transparent fill still takes touches.
    auto *glass = new DisplayObject(f.root());
    glass->graphics().beginFill(0xFFFFFF, 0);
    glass->graphics().drawRect(0, 0, 480, 320);
    QCOMPARE(f.root()->hitTarget(QPointF(15, 15)), glass);
  }

  void layoutAssetHasNamedChildrenFramesAndFields() {
    auto *loading = Assets::create(QStringLiteral("LoadingBG"));
    std::unique_ptr<DisplayObject> owner(loading);
    DisplayObject *spinner = loading->childByName(QStringLiteral("RoundMC"));
    QVERIFY(spinner);
    QCOMPARE(spinner->totalFrames(), 25);
    spinner->gotoAndStop(25);
    QCOMPARE(spinner->currentFrame(), 25);
    spinner->gotoAndStop(40);
    QCOMPARE(spinner->currentFrame(), 25);
    auto *title = loading->child<TextField>(QStringLiteral("loadingText"));
    QVERIFY(title);
    QCOMPARE(title->defaultTextFormat().color, quint32(0xFFFFFF));
    QVERIFY(loading->width() > 100);

    // Each copy is fresh: changing one leaves the next untouched.
    title->setText(QStringLiteral("changed"));
    std::unique_ptr<DisplayObject> second(Assets::create(QStringLiteral("LoadingBG")));
    QCOMPARE(second->child<TextField>(QStringLiteral("loadingText"))->text(), QString());
  }

  void layoutPicturesAreDrawn() {
    std::unique_ptr<DisplayObject> close(Assets::create(QStringLiteral("CloseBuoyToolTip")));
    QCOMPARE(close->pixelAt(QPointF(12, 3)), quint32(0xC62828));
    QVERIFY(!Assets::exists(QStringLiteral("NoSuchLayout")));
    std::unique_ptr<DisplayObject> none(Assets::create(QStringLiteral("NoSuchLayout")));
    QCOMPARE(none->numChildren(), 0);
  }

  void playingClipAdvancesOnFrameTicks() {
    std::unique_ptr<DisplayObject> loading(Assets::create(QStringLiteral("LoadingBG")));
    DisplayObject *spinner = loading->childByName(QStringLiteral("RoundMC"));
    spinner->gotoAndPlay(1);
    Clock::instance().advance(Clock::FRAME_INTERVAL_MS * 3);
    QVERIFY(spinner->currentFrame() > 1);
    spinner->stop();
    int frame = spinner->currentFrame();
    Clock::instance().advance(Clock::FRAME_INTERVAL_MS * 3);
    QCOMPARE(spinner->currentFrame(), frame);
  }

  // A white square with a hard black outline, then with a red inner edge
  // and a shadow, on the screen at twice the design size.
  void effectsAreDrawnOnceIntoThePicture() {
    testing::StageFixture f;
    const QSize size(960, 640);
    const QImage empty = f.stage.grab(size);
    auto *square = new DisplayObject(f.root());
    square->graphics().beginFill(0xFFFFFF);
    square->graphics().drawRect(0, 0, 40, 40);
    square->graphics().endFill();
    square->setPos(100, 100);
    square->setFilters({BitmapFilter::glow(0x000000, 1, 2, 2, 500)});
    QImage shot = f.stage.grab(size);
    // The outline lies just outside the edge, one design pixel thick; the
    // square stays white and the screen further out is untouched.
    QCOMPARE(QColor(shot.pixel(199, 240)).rgb(), qRgb(0, 0, 0));
    QCOMPARE(QColor(shot.pixel(240, 281)).rgb(), qRgb(0, 0, 0));
    QCOMPARE(QColor(shot.pixel(210, 240)).rgb(), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(190, 240), empty.pixel(190, 240));
    QCOMPARE(square->bitmapCacheRenders(), 1);
    // Moving it blits the same picture.
    square->setPos(110, 100);
    shot = f.stage.grab(size);
    QCOMPARE(QColor(shot.pixel(219, 240)).rgb(), qRgb(0, 0, 0));
    QCOMPARE(square->bitmapCacheRenders(), 1);

    square->setFilters(
        {BitmapFilter::glow(0xFF0000, 1, 4, 4, 300, 2, true), BitmapFilter::dropShadow(4, 45, 0x000000, 1, 0, 0, 1)});
    shot = f.stage.grab(size);
    QCOMPARE(square->bitmapCacheRenders(), 2);
    const QColor edge(shot.pixel(221, 240)), middle(shot.pixel(260, 240));
    QVERIFY2(edge.red() == 255 && edge.green() < 100, qPrintable(edge.name()));
    QCOMPARE(middle.rgb(), qRgb(255, 255, 255));
    // The shadow, 4 pixels down and to the right at 45 degrees: below the
    // bottom edge, beside it on the right, nothing above the top.
    const qreal d = 4 * std::sqrt(0.5) * 2;
    QCOMPARE(QColor(shot.pixel(260, int(280 + d / 2))).rgb(), qRgb(0, 0, 0));
    QCOMPARE(QColor(shot.pixel(int(300 + d / 2), 260)).rgb(), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(260, 197), empty.pixel(260, 197));
  }

  // Zoomed and counter-scaled, a marker is back at its scale up to rounding:
  // it blits the picture it has.
  void aCounterScaledPictureIsTheSamePicture() {
    testing::StageFixture f;
    const QSize size(960, 640);
    auto *zoomed = new DisplayObject(f.root());
    auto *marker = new DisplayObject(zoomed);
    marker->graphics().beginFill(0xFFFFFF);
    marker->graphics().drawRect(0, 0, 20, 20);
    marker->graphics().endFill();
    marker->setFilters({BitmapFilter::glow(0x000000, 1, 2, 2, 500)});
    marker->setPos(50, 60);
    f.stage.grab(size);
    QCOMPARE(marker->bitmapCacheRenders(), 1);
    for (qreal scale : {49.0, 3.0, 7.0}) {
      zoomed->setScaleXY(scale);
      marker->setScaleXY(1 / scale);
      marker->setPos(50 / scale, 60 / scale);
      const QImage shot = f.stage.grab(size);
      QCOMPARE(QColor(shot.pixel(120, 140)).rgb(), qRgb(255, 255, 255));
      QCOMPARE(marker->bitmapCacheRenders(), 1);
    }
  }

  // An effect on a child of a cached object is drawn into that object's
  // picture, and a counter-scaled child keeps its outline's screen size.
  void effectsInsideAPictureKeepTheirScreenSize() {
    testing::StageFixture f;
    const QSize size(480, 320);
    auto *holder = new DisplayObject(f.root());
    holder->setCacheAsBitmap(true);
    holder->setScaleXY(4);
    holder->graphics().beginFill(0x808080);
    holder->graphics().drawRect(0, 0, 60, 60);
    holder->graphics().endFill();
    auto *dot = new DisplayObject(holder);
    dot->setScaleXY(0.25);
    dot->setPos(25, 25);
    dot->graphics().beginFill(0xFFFFFF);
    dot->graphics().drawRect(0, 0, 20, 20);
    dot->graphics().endFill();
    dot->setFilters({BitmapFilter::glow(0x000000, 1, 2, 2, 500)});
    const QImage shot = f.stage.grab(size);
    QCOMPARE(holder->bitmapCacheRenders(), 1);
    QCOMPARE(dot->bitmapCacheRenders(), 0);
    QCOMPARE(QColor(shot.pixel(99, 110)).rgb(), qRgb(0, 0, 0));
    QCOMPARE(QColor(shot.pixel(101, 110)).rgb(), qRgb(255, 255, 255));
    QCOMPARE(QColor(shot.pixel(97, 110)).rgb(), qRgb(0x80, 0x80, 0x80));
  }

  // A container drawn by a host paints nothing itself; the host draws it
  // from its children's own pictures, and hears of every change inside but
  // not of the container's own moves.
  void containerDrawnByAHost() {
    testing::StageFixture f;
    const QSize size(960, 640);
    const QImage empty = f.stage.grab(size);
    auto *host = new Host(f.root());
    auto *rider = new DisplayObject(f.root());
    host->rider = rider;
    rider->setDrawnBy(host);
    QList<DisplayObject *> squares;
    for (int i = 0; i < 2; ++i) {
      auto *square = new DisplayObject(rider);
      square->graphics().beginFill(0xFFFFFF);
      square->graphics().drawRect(0, 0, 20, 20);
      square->graphics().endFill();
      square->setFilters({BitmapFilter::glow(0x000000, 1, 2, 2, 500)});
      square->setPos(50 + i * 150, 60);
      squares << square;
    }
    QImage shot = f.stage.grab(size);
    QCOMPARE(QColor(shot.pixel(120, 140)).rgb(), qRgb(255, 255, 255));
    QCOMPARE(QColor(shot.pixel(99, 140)).rgb(), qRgb(0, 0, 0)); // the outline
    f.stage.grab(size);
    for (DisplayObject *square : std::as_const(squares)) {
      QVERIFY(square->paintedByAncestor());
      QCOMPARE(square->bitmapCacheRenders(), 1);
    }
    host->hide();
    QCOMPARE(f.stage.grab(size).pixel(120, 140), empty.pixel(120, 140));
    host->show();

    const int changes = host->changes;
    rider->setPos(10, 0);
    QCOMPARE(host->changes, changes);
    QCOMPARE(QColor(f.stage.grab(size).pixel(121, 140)).rgb(), qRgb(255, 255, 255));
    squares[1]->hide();
    QVERIFY(host->changes > changes);
    const int hidden = host->changes;
    squares[0]->graphics().beginFill(0xFF0000);
    squares[0]->graphics().drawRect(0, 0, 20, 20);
    squares[0]->graphics().endFill();
    QVERIFY(host->changes > hidden);
    shot = f.stage.grab(size);
    QCOMPARE(QColor(shot.pixel(141, 140)).rgb(), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(460, 140), empty.pixel(460, 140));

    // The scene does not walk what the host draws; the app still sees it as
    // shown, finds it by touch, and sees a hidden one as hidden.
    const QGraphicsItem *inScene = squares[0];
    QVERIFY(!inScene->isVisible());
    QVERIFY(!static_cast<const QGraphicsItem *>(rider)->isVisible());
    QVERIFY(squares[0]->isVisible());
    QVERIFY(!squares[1]->isVisible());
    squares[0]->setMouseEnabled(true);
    QCOMPARE(f.root()->hitTarget(squares[0]->mapToScene(QPointF(10, 10))), squares[0]);
    rider->setDrawnBy(nullptr);
    QVERIFY(inScene->isVisible());
    QCOMPARE(QColor(f.stage.grab(size).pixel(121, 140)).rgb(), qRgb(255, 0, 0));
  }

  // An input field's editor is a widget the scene shows: a picture cannot
  // take typing, so the field and its ancestors stay in the scene.
  void inputFieldInsideAPictureStaysInTheScene() {
    testing::StageFixture f;
    auto *panel = new DisplayObject(f.root());
    panel->setCacheAsBitmap(true);
    auto *box = new DisplayObject(panel);
    auto *label = new TextField(box);
    label->setText(QStringLiteral("Name"));
    auto *field = new TextField(box);
    field->setFieldSize(100, 20);
    QVERIFY(!static_cast<QGraphicsItem *>(label)->isVisible());
    QVERIFY(!static_cast<QGraphicsItem *>(box)->isVisible());
    field->setType(TextField::Input);
    QVERIFY(static_cast<QGraphicsItem *>(box)->isVisible());
    QVERIFY(static_cast<QGraphicsItem *>(field)->isVisible());
    QVERIFY(!static_cast<QGraphicsItem *>(label)->isVisible());
    QVERIFY(label->isVisible() && field->isVisible());
  }
};

FISHCHART_TEST_MAIN(TestDisplayObject)
#include "tst_displayobject.moc"
