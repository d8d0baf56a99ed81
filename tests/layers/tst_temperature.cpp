/*
 * Checks how a pixel of a layer picture becomes a reading, from the palette lookup up to real
 * touches on a served chart. A colour is turned into a position among 405 palette entries, and the
 * position into a value on the active legend's range. The middle tests hand a small hand-made
 * record to the legend with bitmapDataForSelected(), which must happen before findTemprature() has
 * anything to read, and then look at the value, the reason and the legend's mark. The last test
 * builds the same situation from pictures loaded over HTTP.
 */
#include "LayersFixture.h"

#include "layers/TemperaturePalette.h"

#include "platform/TextField.h"

using namespace layerstest;
using platform::DisplayObject;

class TemperatureTest : public QObject {
  Q_OBJECT
private slots:
  void paletteAsTabled();
  void tableAnswersAsTheWideningSearch();
  void scaleText_data();
  void scaleText();
  void readout_data();
  void readout();
  void aRefusedRangeLeavesTheReadout_data();
  void aRefusedRangeLeavesTheReadout();
  void chlorophyll_data();
  void chlorophyll();
  void sampleIsACopy();
  void touchReadsWaterLandAndCloud_data();
  void touchReadsWaterLandAndCloud();
  // The run mode is global and the touch row sets it to mobile, so it is put back after every test
  // function and data row.
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
};

namespace {
// A record whose picture is one column per colour, centred on its origin as
// the canvas centres layer images.
MapAreaVO *stripRecord(const QList<QRgb> &colours, DisplayObject *parent) {
  QImage image(int(colours.size()), 4, QImage::Format_ARGB32);
  for (int x = 0; x < colours.size(); ++x)
    for (int y = 0; y < 4; ++y)
      image.setPixel(x, y, colours[x]);
  auto *record = new MapAreaVO(QDomElement(), parent);
  // The readout finds the reason's date by this name, so it has to match the one given to
  // setImageDate(); chlorophyll() renames the record.
  record->Name = QStringLiteral("sstlayer");
  auto *picture = new platform::Bitmap(image, record);
  // Column k then covers chart x from k - n/2 up to one more: of three columns, the middle one
  // runs from -0.5 to 0.5.
  picture->setPos(-image.width() / 2.0, -image.height() / 2.0);
  return record;
}

// The chart x of column k of a strip of n columns.
qreal columnX(int k, int n) { return k - n / 2.0; }

qreal markOf(const DisplayObject *legend) { return legend->childByName(QStringLiteral("mcIndicator"))->x(); }
} // namespace

void TemperatureTest::paletteAsTabled() {
  const auto &p = TemperaturePalette::colours();
  QCOMPARE(p.size(), std::size_t(405));
  QCOMPARE(p[0], 0x750A89u);
  QCOMPARE(p[14], 0x671997u);
  QCOMPARE(p[202], 0x88FE80u);
  QCOMPARE(p[323], 0xFF8201u);
  QCOMPARE(p[404], 0x880900u);
}

// The table gives what the plain search gives: on every palette colour and
// just inside and outside the tolerance around it, and across the cube.
void TemperatureTest::tableAnswersAsTheWideningSearch() {
  const TemperaturePalette &table = TemperaturePalette::instance();
  const int offsets[] = {-11, -10, -1, 0, 1, 10, 11};
  auto clampAdd = [](quint32 c, int shift, int d) {
    // Clamping keeps a step inside its own channel. Blue 0x00 of the last colour 0x880900 stays 0
    // when 11 is taken off, where plain subtraction on the whole number would borrow from green
    // and red.
    const int v = std::clamp(int((c >> shift) & 0xFF) + d, 0, 255);
    return (c & ~(0xFFu << shift)) | quint32(v) << shift;
  };
  int checked = 0;
  for (quint32 c : TemperaturePalette::colours())
    for (int dr : offsets)
      for (int db : {-11, 0, 10}) {
        // Green stays as it is while red takes seven offsets and blue three, which makes 21
        // lookups for each palette entry and 8505 in all.
        const quint32 colour = clampAdd(clampAdd(c, 16, dr), 0, db);
        QCOMPARE(table.position(colour), TemperaturePalette::scan(colour, 0));
        ++checked;
      }
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 17) {
        const quint32 colour = quint32(r << 16 | g << 8 | b);
        QCOMPARE(table.position(colour), TemperaturePalette::scan(colour, 0));
      }
  // An empty palette would skip the loops above without a single comparison; this makes that a
  // failure.
  QVERIFY(checked > 0);
}

void TemperatureTest::scaleText_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<double>("first");
  QTest::addColumn<double>("last");
  QTest::addColumn<QString>("text");
  // The position is a share of 405: 50 + 202 * 40 / 405 = 69.95.
  QTest::newRow("202 over 50-90") << 202 << 50.0 << 90.0 << QStringLiteral("69.95 F");
  // The divisor is the count of colours, not the last index, so the last position gives 50 + 404 *
  // 40 / 405 = 89.90 and not 90.
  QTest::newRow("404 stays below the end") << 404 << 50.0 << 90.0 << QStringLiteral("89.90 F");
  // A first value above the last one is allowed: 80 + 81 * (60 - 80) / 405 = 76.
  QTest::newRow("a falling scale") << 81 << 80.0 << 60.0 << QStringLiteral("76.00 F");
  QTest::newRow("0 to 0") << 300 << 0.0 << 0.0 << QStringLiteral("0.00 F");
}

void TemperatureTest::scaleText() {
  QFETCH(int, position);
  QFETCH(double, first);
  QFETCH(double, last);
  QFETCH(QString, text);
  QCOMPARE(Temperature::scaleText(position, first, last), text);
}

void TemperatureTest::readout_data() {
  QTest::addColumn<QRgb>("pixel");
  QTest::addColumn<QString>("value");
  QTest::addColumn<qreal>("mark");
  QTest::addColumn<QString>("reason");
  const QString day = QStringLiteral("Mon, Dec 21 2026");
  // The expected mark is the palette position itself, here 210, and the value follows from it: 50
  // + 210 * 40 / 405 = 70.74.
  QTest::newRow("a palette colour") << QRgb(0xFF99FE80) << QStringLiteral("70.74 F") << qreal(210) << day;
  // paletteAsTabled() has this colour at 202 as well, but the lower position 201 wins, giving
  // 69.85.
  QTest::newRow("a repeated colour reads its first position")
      << QRgb(0xFF88FE80) << QStringLiteral("69.85 F") << qreal(201) << day;
  QTest::newRow("10 off in one channel") << QRgb(0xFF8AFEF6) << QStringLiteral("65.80 F") << qreal(160) << day;
  // Red 0x80 is 11 above the 0x75 of the first palette colour, one step outside the tolerance.
  QTest::newRow("11 off, nothing within 10")
      << QRgb(0xFF800A89) << Temperature::NO_VALUE << qreal(-20) << Temperature::NO_DATA;
  // Red 0x6A is 11 below the first colour's 0x75, but the entry at position 5 is near enough: 50 +
  // 5 * 40 / 405 = 50.49.
  QTest::newRow("11 off, another colour within 10") << QRgb(0xFF6A0A89) << QStringLiteral("50.49 F") << qreal(5) << day;
  // The colour is in the palette, at position 0, yet it reads as no data, just like a colour
  // without a match. Position 0 is no reading.
  QTest::newRow("the first colour") << QRgb(0xFF750A89) << Temperature::NO_VALUE << qreal(-20) << Temperature::NO_DATA;
  QTest::newRow("white") << QRgb(0xFFFFFFFF) << Temperature::NO_VALUE << qreal(-20) << Temperature::CLOUD;
  // The same red, green and blue as in the first row but with no alpha, so alpha decides before
  // the palette is asked.
  QTest::newRow("transparent") << QRgb(0x0099FE80) << Temperature::NO_VALUE << qreal(-20) << Temperature::CLOUD;
}

// The SST legend is active; the value, the legend's mark and the reason line.
void TemperatureTest::readout() {
  QFETCH(QRgb, pixel);
  QFETCH(QString, value);
  QFETCH(qreal, mark);
  QFETCH(QString, reason);
  LayersFixture f;
  Temperature *t = f.chart.session.legend;
  t->init();
  t->setSSTTempLine(QStringLiteral("50"), QStringLiteral("90"));
  t->setImageDate(QStringLiteral("sstlayer"), QStringLiteral("Mon, Dec 21 2026"));
  const QList<QRgb> columns = {0xFF000000, pixel, 0xFF000000};
  MapAreaVO *record = stripRecord(columns, f.screen);
  f.chart.pointer->setTemperatureValue(QStringLiteral("before"));
  t->findTemprature(0, 0);
  QCOMPARE(f.chart.pointer->TemperatureValue(), QStringLiteral("before")); // nothing sampled yet
  t->bitmapDataForSelected(record);
  QVERIFY(f.chart.topHeader->checkSSTLayerVisible());
  // A mark that no row expects, so that both 210 and -20 have to come from the reading below.
  f.chart.topHeader->setSSTIndicator(123);
  // Chart x is -0.5 + 0.7 = 0.2, which is 1.7 columns from the picture's left edge. It has to be
  // cut down to column 1; rounding would give 2, a black neighbour.
  t->findTemprature(columnX(1, 3) + 0.7, 0.2);
  QCOMPARE(f.chart.pointer->TemperatureValue(), value);
  QCOMPARE(f.chart.pointer->ReasonText(), reason);
  QCOMPARE(markOf(f.chart.topHeader->legend(QStringLiteral("mcSSTLegend"))), mark);
}

void TemperatureTest::aRefusedRangeLeavesTheReadout_data() {
  QTest::addColumn<QString>("min");
  QTest::addColumn<QString>("max");
  // The span is 2e308, more than a double can hold, so it becomes infinite.
  QTest::newRow("plus and minus 1e308") << "-1e308"
                                        << "1e308";
  // This span still fits a double, but multiplied by a position such as 210 it would not.
  QTest::newRow("-1e308 to 90") << "-1e308"
                                << "90";
  QTest::newRow("nan") << "50"
                       << "nan";
}

// The readout goes on with the last good range, never "-inf F" or "nan F".
void TemperatureTest::aRefusedRangeLeavesTheReadout() {
  QFETCH(QString, min);
  QFETCH(QString, max);
  LayersFixture f;
  Temperature *t = f.chart.session.legend;
  t->init();
  t->setSSTTempLine(QStringLiteral("50"), QStringLiteral("90"));
  t->setSSTTempLine(min, max);
  MapAreaVO *record = stripRecord({0xFF000000, 0xFF99FE80, 0xFF000000}, f.screen);
  t->bitmapDataForSelected(record);
  t->findTemprature(columnX(1, 3) + 0.7, 0.2);
  QCOMPARE(f.chart.pointer->TemperatureValue(), QStringLiteral("70.74 F"));
}

void TemperatureTest::chlorophyll_data() {
  QTest::addColumn<QRgb>("pixel");
  QTest::addColumn<qreal>("lastLabelX");
  QTest::addColumn<QString>("value");
  QTest::newRow("between 0.2 and 0.5") << QRgb(0xFF74F2FE) << qreal(-1) << QStringLiteral("0.3360 mg/m\u00B3");
  QTest::newRow("between 1 and 2") << QRgb(0xFF99FE80) << qreal(-1) << QStringLiteral("1.2461 mg/m\u00B3");
  QTest::newRow("between 5 and 10") << QRgb(0xFFFEA022) << qreal(-1) << QStringLiteral("9.2208 mg/m\u00B3");
  // The last label is moved to x 380, so this colour's position lies past it and the value stops
  // at that label's 100 instead of running on.
  QTest::newRow("beyond the last label") << QRgb(0xFF971800) << qreal(380) << QStringLiteral("100.0000 mg/m\u00B3");
  QTest::newRow("no colour") << QRgb(0xFFFFFFFF) << qreal(-1) << Temperature::NO_VALUE;
}

// With chlorophyll switched on, the value lies on the labels of its legend.
void TemperatureTest::chlorophyll() {
  QFETCH(QRgb, pixel);
  QFETCH(qreal, lastLabelX);
  QFETCH(QString, value);
  LayersFixture f;
  f.chart.topHeader->displayLegend(QStringLiteral("chllayer"), true);
  QVERIFY(!f.chart.topHeader->checkSSTLayerVisible());
  QVERIFY(!f.chart.topHeader->checkCFSSTLayerVisible());
  const QList<TopHeader::ScaleLabel> labels = f.chart.topHeader->chlScale();
  QCOMPARE(labels.size(), 12);
  QCOMPARE(labels.first().value, 0.01);
  QCOMPARE(labels.last().value, 100.0);
  QCOMPARE(labels.first().x, 0.0);
  QCOMPARE(labels.last().x, 405.0);
  if (lastLabelX >= 0) {
    auto *last = f.chart.topHeader->CHLegend()->child<platform::TextField>(QStringLiteral("chTxt12"));
    last->setX(lastLabelX - last->fieldWidth()); // right-aligned to the point it marks
  }
  MapAreaVO *record = stripRecord({pixel}, f.screen);
  record->Name = QStringLiteral("chllayer");
  f.chart.session.legend->bitmapDataForSelected(record);
  f.chart.session.legend->findTemprature(columnX(0, 1), 0);
  QCOMPARE(f.chart.pointer->TemperatureValue(), value);
  const qreal mark = markOf(f.chart.topHeader->CHLegend());
  // The mark must move exactly when there is a value; with no reading it stays out of the scale,
  // at or below 0.
  QCOMPARE(mark > 0, value != Temperature::NO_VALUE);
}

// A change of the record after the hand-over does not reach the readout
// until the record is handed over again; a record of no size clears it.
void TemperatureTest::sampleIsACopy() {
  LayersFixture f;
  Temperature *t = f.chart.session.legend;
  t->setSSTTempLine(QStringLiteral("50"), QStringLiteral("90"));
  MapAreaVO *record = stripRecord({0xFF99FE80}, f.screen);
  t->bitmapDataForSelected(record);
  QImage white(1, 4, QImage::Format_ARGB32);
  white.fill(Qt::white);
  charttest::imageOf(record)->setImage(white);
  t->findTemprature(columnX(0, 1), 0);
  QCOMPARE(t->lastValue(), QStringLiteral("70.74 F"));
  t->bitmapDataForSelected(record);
  t->findTemprature(columnX(0, 1), 0);
  QCOMPARE(t->lastValue(), Temperature::NO_VALUE);
  QCOMPARE(t->lastReason(), Temperature::CLOUD);
  auto *empty = new MapAreaVO(QDomElement(), f.screen);
  t->bitmapDataForSelected(empty);
  QVERIFY(!t->hasSample());
}

// A chart from the test server: a base map with land on its left half, an
// SST layer transparent over the land, a palette colour over the water's top
// and white (a cloud) below it. Real touches (and clicks) read each.
void TemperatureTest::touchReadsWaterLandAndCloud_data() {
  QTest::addColumn<bool>("mobile");
  QTest::newRow("touch") << true;
  QTest::newRow("mouse") << false;
}

void TemperatureTest::touchReadsWaterLandAndCloud() {
  QFETCH(bool, mobile);
  Global::setRunMode(mobile ? Global::MOBILE_MODE : Global::PC_MODE);
  LayersFixture f;
  QImage base(40, 40, QImage::Format_RGB32);
  base.fill(QColor(0x6E, 0xA6, 0xCF));
  QImage sst(40, 40, QImage::Format_ARGB32);
  sst.fill(Qt::transparent);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 20; ++x)
      base.setPixel(x, y, qRgb(0xEF, 0xE7, 0xD4));
  for (int y = 0; y < 40; ++y)
    for (int x = 20; x < 40; ++x)
      sst.setPixel(x, y, y < 20 ? 0xFF99FE80 : 0xFFFFFFFF);
  // PNG is lossless and keeps alpha, so the palette colour and the transparent half arrive as they
  // were painted.
  auto png = [](const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  };
  const QString baseUrl = f.serve(QStringLiteral("/base.png"), png(base));
  const QString sstUrl = f.serve(QStringLiteral("/sst.png"), png(sst));
  f.configureLayers(charttest::LATLONG_ONLY +
                    QStringLiteral("<layer id=\"1\" name=\"basemap\" active=\"true\">%1</layer>").arg(baseUrl) +
                    layer(QStringLiteral("2"), QStringLiteral("sstlayer"), sstUrl,
                          QStringLiteral("type=\"radio\" selected=\"true\" min=\"50\" max=\"90\"")));
  QVERIFY(f.map()->isComplete());
  QCOMPARE(f.chart.session.legend->sampledLayer(), QStringLiteral("sstlayer"));
  const QSizeF w = f.window();
  const QPointF topLeft(0, 44);
  auto touchAt = [&](qreal fx, qreal fy) {
    const QPointF p = topLeft + QPointF(w.width() * fx, w.height() * fy);
    if (mobile) {
      f.driver.touch(0, QStringLiteral("begin"), p);
      f.driver.touch(0, QStringLiteral("end"), p);
    } else {
      f.driver.mouse(QStringLiteral("down"), p);
      f.driver.mouse(QStringLiteral("up"), p);
    }
    f.driver.wait(50);
    return std::pair(f.chart.pointer->TemperatureValue(), f.chart.pointer->ReasonText());
  };
  // No dates are bound in this test, so a good reading comes with an empty reason.
  QCOMPARE(touchAt(0.75, 0.25), std::pair(QStringLiteral("70.74 F"), QString()));
  // The SST picture is transparent here, and the land colour of the base map below turns the
  // reason into land. In readout(), where no base map is configured, a transparent pixel gives
  // cloud.
  QCOMPARE(touchAt(0.25, 0.5), std::pair(Temperature::NO_VALUE, Temperature::LAND));
  QCOMPARE(touchAt(0.75, 0.75), std::pair(Temperature::NO_VALUE, Temperature::CLOUD));
  QVERIFY(!f.chart.pointer->LatitudeText().isEmpty());
}

FISHCHART_TEST_MAIN(TemperatureTest)
#include "tst_temperature.moc"
