#include "TestSupport.h"

#include "platform/PaintRecording.h"

#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QThread>

#include <functional>

using namespace platform;

Q_DECLARE_METATYPE(std::function<void(QPainter *)>)

namespace {
// A picture whose every pixel differs from its neighbours, so a misplaced or
// differently smoothed copy shows.
QImage pattern(bool alpha) {
  QImage image(97, 61, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(
          x, y, qPremultiply(qRgba((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256, alpha ? 40 + (x % 200) : 255)));
  return image;
}

QImage canvas() {
  QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage direct(const std::function<void(QPainter *)> &draw) {
  QImage image = canvas();
  QPainter p(&image);
  draw(&p);
  return image;
}
} // namespace

class TestPaintRecording : public QObject {
  Q_OBJECT
private slots:
  void replayDrawsWhatThePainterDrew_data();
  void replayDrawsWhatThePainterDrew();
  void aPartReplayedWithAnOffsetIsThatPartOfTheWhole();
  void aRecordingIsDrawnOnAnotherThreadAsOnThisOne();
};

void TestPaintRecording::replayDrawsWhatThePainterDrew_data() {
  QTest::addColumn<std::function<void(QPainter *)>>("draw");
  QTest::newRow("a picture scaled and smoothed") << std::function<void(QPainter *)>([](QPainter *p) {
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->translate(10.5, 7.25);
    p->scale(2.3, 1.7);
    p->drawImage(QPointF(3, 4), pattern(false));
  });
  QTest::newRow("a translucent picture at half opacity over another")
      << std::function<void(QPainter *)>([](QPainter *p) {
           p->drawImage(QPointF(0, 0), pattern(false));
           p->setOpacity(0.5);
           p->drawImage(QPointF(20, 15), pattern(true));
         });
  QTest::newRow("a pixmap, as a cached picture is drawn") << std::function<void(QPainter *)>(
      [](QPainter *p) { p->drawPixmap(QPoint(40, 30), QPixmap::fromImage(pattern(true))); });
  QTest::newRow("vector shapes, filled and stroked, antialiased") << std::function<void(QPainter *)>([](QPainter *p) {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QColor(10, 200, 30), 2.5));
    p->setBrush(QColor(200, 20, 90, 180));
    p->drawEllipse(QRectF(20.3, 10.7, 120, 80));
    p->drawRect(QRectF(150, 50, 60.5, 30.25));
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::blue);
    p->drawPolygon(QPolygonF({QPointF(200, 10), QPointF(290, 100), QPointF(220, 190)}));
    p->setPen(QPen(Qt::black, 1));
    p->drawLine(QLineF(0, 199, 299, 0));
  });
  QTest::newRow("a clip path, then a clip given up in a restore") << std::function<void(QPainter *)>([](QPainter *p) {
    p->save();
    p->translate(30, 20);
    QPainterPath round;
    round.addEllipse(QRectF(0, 0, 120, 90));
    p->setClipPath(round);
    p->scale(1.5, 1.5);
    p->drawImage(QPointF(0, 0), pattern(false));
    p->restore();
    p->drawImage(QPointF(180, 100), pattern(true));
  });
}

void TestPaintRecording::replayDrawsWhatThePainterDrew() {
  QFETCH(std::function<void(QPainter *)>, draw);
  const QImage expected = direct(draw);
  const auto recording = PaintRecording::record(expected.size(), draw);
  QVERIFY(recording->size() > 0);
  QImage replayed = canvas();
  QPainter p(&replayed);
  recording->replay(&p, QPoint(0, 0));
  p.end();
  // Something was drawn, and exactly as the painter drew it.
  QVERIFY(expected != canvas());
  QCOMPARE(replayed, expected);
}

void TestPaintRecording::aPartReplayedWithAnOffsetIsThatPartOfTheWhole() {
  auto draw = [](QPainter *p) {
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->setRenderHint(QPainter::Antialiasing);
    p->scale(2.5, 2.5);
    p->drawImage(QPointF(1, 2), pattern(false));
    p->setBrush(QColor(255, 0, 0, 128));
    p->setPen(Qt::NoPen);
    p->drawEllipse(QRectF(30, 20, 40, 30));
  };
  const QImage whole = direct(draw);
  const auto recording = PaintRecording::record(whole.size(), draw);
  // A tile of the whole, its drawing limited to what reaches into it.
  const QRect part(128, 64, 64, 64);
  QImage tile(part.size(), QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  QPainter p(&tile);
  recording->replay(&p, part.topLeft(), part);
  p.end();
  const QImage expected = whole.copy(part);
  int worst = 0;
  for (int y = 0; y < tile.height(); ++y)
    for (int x = 0; x < tile.width(); ++x) {
      const QRgb a = tile.pixel(x, y), b = expected.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
    }
  // Scaled drawing rounds a shade differently at another origin, as tiles
  // drawn straight from the tree do.
  QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
  QVERIFY(expected.pixel(10, 10) != 0);
}

void TestPaintRecording::aRecordingIsDrawnOnAnotherThreadAsOnThisOne() {
  auto draw = [](QPainter *p) {
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->scale(1.9, 2.1);
    p->drawPixmap(QPointF(5, 5), QPixmap::fromImage(pattern(true)));
    p->setBrush(Qt::green);
    p->drawRect(QRectF(80, 50, 30, 20));
  };
  const QImage expected = direct(draw);
  const auto recording = PaintRecording::record(expected.size(), draw);
  QImage elsewhere[2];
  // Two threads at once, as the chart's workers share one recording.
  std::unique_ptr<QThread> threads[2];
  for (int i = 0; i < 2; ++i) {
    threads[i].reset(QThread::create([&, i] {
      elsewhere[i] = canvas();
      QPainter p(&elsewhere[i]);
      recording->replay(&p, QPoint(0, 0));
    }));
    threads[i]->start();
  }
  for (auto &t : threads)
    QVERIFY(t->wait(10000));
  QCOMPARE(elsewhere[0], expected);
  QCOMPARE(elsewhere[1], expected);
}

FISHCHART_TEST_MAIN(TestPaintRecording)
#include "tst_paintrecording.moc"
