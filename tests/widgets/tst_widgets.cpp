#include "TestSupport.h"

#include "widgets/MyRadioButton.h"
#include "widgets/RectangleBox.h"

#include "shell/Global.h"

#include "platform/TextField.h"

#include <QSignalSpy>

using platform::DisplayObject;

class WidgetsTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void radioButtonTaps_data();
  void radioButtonTaps();
  void radioButtonWithoutTouches();
  void rectangleBox_data();
  void rectangleBox();
  void rectangleBoxResize();
};

void WidgetsTest::radioButtonTaps_data() {
  QTest::addColumn<bool>("mobile");
  QTest::newRow("taps (mobile)") << true;
  QTest::newRow("clicks (desktop)") << false;
}

// A button made for a layer that starts selected shows look 2; a tap shows
// look 1 and reports the layer switched off, the next one on again.
void WidgetsTest::radioButtonTaps() {
  QFETCH(bool, mobile);
  Global::setRunMode(mobile ? Global::MOBILE_MODE : Global::PC_MODE);
  testing::StageFixture f;
  auto *button = new MyRadioButton(QStringLiteral("sstlayer"), QStringLiteral("Sea Temp"));
  button->setSelected(true);
  QCOMPARE(button->look(), 2);
  auto *label = button->child<platform::TextField>(QStringLiteral("txtLabel"));
  QVERIFY(label);
  // The label is shown once the button is on screen.
  QVERIFY(label->text().isEmpty());
  f.root()->addChild(button);
  button->setPos(100, 100);
  QCOMPARE(label->text(), QStringLiteral("Sea Temp"));
  QVERIFY(button->Width > 0 && button->Height > 0);

  QSignalSpy switched(button, &MyRadioButton::switched);
  // On the label too: the button takes the tap, not its children.
  f.driver.tap(label->getBounds().center());
  QCOMPARE(button->look(), 1);
  QVERIFY(!button->Selected());
  f.driver.tap(button->getBounds().center());
  QCOMPARE(button->look(), 2);
  QCOMPARE(switched.size(), 2);
  QCOMPARE(switched.at(0), QVariantList({QStringLiteral("sstlayer"), false}));
  QCOMPARE(switched.at(1), QVariantList({QStringLiteral("sstlayer"), true}));
}

void WidgetsTest::radioButtonWithoutTouches() {
  Global::setRunMode(Global::MOBILE_MODE);
  testing::StageFixture f;
  auto *button = new MyRadioButton(QStringLiteral("chllayer"), QStringLiteral("Chlorophyll"), f.root());
  button->setMouseEnabled(false);
  QSignalSpy switched(button, &MyRadioButton::switched);
  f.driver.tap(button->getBounds().center());
  QCOMPARE(switched.size(), 0);
  QCOMPARE(button->look(), 1);
}

void WidgetsTest::rectangleBox_data() {
  QTest::addColumn<bool>("defaults");
  QTest::addColumn<quint32>("inside");
  QTest::addColumn<int>("insideAlpha");
  QTest::newRow("defaults: black fill") << true << quint32(0x000000) << 255;
  // The chart screen's background: the screen's size and nothing to see.
  QTest::newRow("invisible screen background") << false << quint32(0) << 0;
}

void WidgetsTest::rectangleBox() {
  QFETCH(bool, defaults);
  QFETCH(quint32, inside);
  QFETCH(int, insideAlpha);
  testing::StageFixture f;
  RectangleBox *box = defaults ? new RectangleBox(40, 20) : new RectangleBox(480, 320, 0xFFFFFF, 0, 0, 0xFFFFFF, 0);
  // Drawn when attached, not before.
  QVERIFY(box->graphics().isEmpty());
  f.root()->addChild(box);
  QVERIFY(!box->graphics().isEmpty());
  int alpha = -1;
  quint32 rgb = box->pixelAt(QPointF(box->Width / 2, box->Height / 2), &alpha);
  QCOMPARE(alpha, insideAlpha);
  if (insideAlpha > 0)
    QCOMPARE(rgb, inside);
  if (defaults) {
    // A one-pixel outline of 0x999999 at half opacity around the fill.
    QRectF b = box->contentBounds();
    QVERIFY(qAbs(b.left() + 0.5) < 1e-6 && qAbs(b.width() - 41) < 1e-6);
    QImage picture = box->renderToImage(QRectF(-1, -1, 42, 22), 4);
    // Inside half of the left edge: half the outline's grey over the black.
    QColor edge = QColor::fromRgba(picture.pixel(5, 40));
    QVERIFY2(qAbs(edge.alpha() - 255) <= 1 && edge.red() > 0x30 && edge.red() < 0x70, qPrintable(edge.name()));
  } else {
    // Thickness 0 is a hairline, drawn fully transparent like the fill.
    QVERIFY(box->contentBounds().contains(QRectF(0, 0, 480, 320)));
    QImage picture = box->renderToImage(QRectF(-1, -1, 482, 322));
    bool anything = false;
    for (int y = 0; y < picture.height() && !anything; ++y)
      for (int x = 0; x < picture.width() && !anything; ++x)
        anything = qAlpha(picture.pixel(x, y)) != 0;
    QVERIFY(!anything);
  }
  box->Data = QStringLiteral("kept");
  QCOMPARE(box->Data.toString(), QStringLiteral("kept"));
}

void WidgetsTest::rectangleBoxResize() {
  testing::StageFixture f;
  auto *box = new RectangleBox(40, 20, 0x336699, 1, 0, 0x999999, 0, f.root());
  box->Width = 100;
  box->Height = 50;
  // The new size counts only once resize() redraws.
  QVERIFY(box->contentBounds().width() < 50);
  box->resize();
  QVERIFY(qAbs(box->contentBounds().width() - 100) <= 1 && qAbs(box->contentBounds().height() - 50) <= 1);
  QCOMPARE(box->pixelAt(QPointF(90, 45)), quint32(0x336699));
}

FISHCHART_TEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
