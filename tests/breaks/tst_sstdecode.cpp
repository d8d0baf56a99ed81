#include "TestSupport.h"

#include "breaks/SstDecode.h"
#include "layers/TemperaturePalette.h"

#include <QTest>

#include <cmath>

namespace {
// The value the readout shows for a colour: its position by the plain search
// (lowest position at the smallest tolerance) on the scale 50 to 90.
double readout(QRgb colour) { return 50 + 40.0 * TemperaturePalette::scan(colour & 0xFFFFFF, 0) / 405; }
} // namespace

// One pixel of each kind, decoded on the scale 50 to 90.
class SstDecodeTest : public QObject {
  Q_OBJECT
private slots:
  void pixel_data();
  void pixel();
  void wholeImageKeepsItsSize();
};

void SstDecodeTest::pixel_data() {
  const auto &colours = TemperaturePalette::colours();
  QTest::addColumn<QRgb>("pixel");
  QTest::addColumn<double>("expected"); // NaN for a gap
  const double gap = std::nan("");
  // 88FE80 first appears at 201: the lowest position wins, as in the readout.
  QTest::newRow("colour of position 202") << (colours[202] | 0xFF000000) << 50 + 40 * 201 / 405.0;
  QTest::newRow("last colour, below the scale's end") << (colours[404] | 0xFF000000) << readout(colours[404]);
  QTest::newRow("off a palette colour in one channel")
      << ((colours[300] + 0x0A) | 0xFF000000) << readout(colours[300] + 0x0A);
  QTest::newRow("the first colour, as in the readout") << (colours[0] | 0xFF000000) << gap;
  QTest::newRow("white cloud") << QRgb(0xFFFFFFFF) << gap;
  QTest::newRow("grey land") << QRgb(0xFF808080) << gap;
  QTest::newRow("transparent") << QRgb(qRgba(0, 0, 0, 0)) << gap;
  QTest::newRow("palette colour, half transparent")
      << QRgb(qRgba(qRed(colours[202]), qGreen(colours[202]), qBlue(colours[202]), 128)) << gap;
}

void SstDecodeTest::pixel() {
  QFETCH(QRgb, pixel);
  QFETCH(double, expected);
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(pixel);
  const TemperatureGrid grid = sstdecode::decode(image, 50, 90);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      if (std::isnan(expected))
        QVERIFY(grid.isGap(x, y));
      else
        QCOMPARE(grid.at(x, y), float(expected));
    }
}

void SstDecodeTest::wholeImageKeepsItsSize() {
  QImage image(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      image.setPixel(x, y, x < 20 ? TemperaturePalette::colours()[size_t(10 + x * 10)] : 0xFFFFFF);
  const TemperatureGrid grid = sstdecode::decode(image, 60, 80);
  QCOMPARE(grid.width(), 40);
  QCOMPARE(grid.height(), 30);
  const int position = TemperaturePalette::scan(TemperaturePalette::colours()[60], 0);
  QVERIFY(position > 0 && position <= 60);
  QCOMPARE(grid.at(5, 7), float(60 + 20.0 * position / 405));
  QVERIFY(grid.isGap(25, 7));
}

FISHCHART_GUILESS_TEST_MAIN(SstDecodeTest)
#include "tst_sstdecode.moc"
