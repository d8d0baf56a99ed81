#include "TestSupport.h"

#include "breaks/FrontDetector.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <random>

// Synthetic water: a tanh step of known position, angle, width and strength
// on Gaussian noise, with gaps cut out where a case needs them.
namespace {
constexpr int W = 400, H = 300;
// 16 pixels a nautical mile, as a 1600-pixel image of a 2°-wide region at 33° N.
const ChartScale SCALE{1.0 / 16, 1.0 / 16};

struct Step {
  double angleDeg = 0; // direction of the front line, clockwise from the x axis (y down)
  double widthPx = 4;
  double strengthF = 2;
  QPointF centre{W / 2.0, H / 2.0};

  QPointF normal() const {
    const double a = angleDeg * std::numbers::pi / 180;
    return {-std::sin(a), std::cos(a)};
  }
  // Signed distance from the front line.
  double distance(QPointF p) const {
    const QPointF n = normal(), d = p - centre;
    return d.x() * n.x() + d.y() * n.y();
  }
  double value(QPointF p) const { return strengthF / 2 * std::tanh(distance(p) / widthPx); }
  // Length of the line inside the image.
  double lengthInside() const {
    const double a = angleDeg * std::numbers::pi / 180;
    double inside = 0;
    for (double t = -1000; t < 1000; t += 0.5) {
      const QPointF p = centre + QPointF(std::cos(a), std::sin(a)) * t;
      if (p.x() >= 0 && p.y() >= 0 && p.x() < W && p.y() < H)
        inside += 0.5;
    }
    return inside;
  }
};

TemperatureGrid field(double noiseF, const std::optional<Step> &step, double gentlePerPx = 0, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, noiseF);
  TemperatureGrid grid(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      grid.set(x, y, float(65 + gentlePerPx * x + (step ? step->value(QPointF(x, y)) : 0) + noise(rng)));
  return grid;
}

void cutCloud(TemperatureGrid &grid, QPointF c, double r) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (std::hypot(x - c.x(), y - c.y()) < r)
        grid.set(x, y, TemperatureGrid::GAP);
}

void cutLand(TemperatureGrid &grid) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (x > 310 + 25 * std::sin(y / 23.0) + 8 * std::sin(y / 7.0))
        grid.set(x, y, TemperatureGrid::GAP);
}

double gapDistance(const TemperatureGrid &grid, QPointF p, int within) {
  double best = within + 1;
  for (int dy = -within; dy <= within; ++dy)
    for (int dx = -within; dx <= within; ++dx) {
      const int x = int(std::lround(p.x())) + dx, y = int(std::lround(p.y())) + dy;
      if (grid.contains(x, y) && grid.isGap(x, y))
        best = std::min(best, std::hypot(dx, dy));
    }
  return best;
}

// Length of the fronts, and the part of it for which `near` holds at the segment's middle.
template <typename Near> std::pair<double, double> lengths(const std::vector<Front> &fronts, Near near) {
  double total = 0, close = 0;
  for (const Front &f : fronts)
    for (size_t i = 1; i < f.points.size(); ++i) {
      const double len = std::hypot(f.points[i].x() - f.points[i - 1].x(), f.points[i].y() - f.points[i - 1].y());
      total += len;
      if (near((f.points[i] + f.points[i - 1]) / 2))
        close += len;
    }
  return {total, close};
}

size_t edgeCount(const std::vector<uint8_t> &edges) { return size_t(std::count(edges.begin(), edges.end(), 1)); }
} // namespace

class FrontDetectorTest : public QObject {
  Q_OBJECT
private slots:
  void chartScaleFromBounds();
  void knownStepIsFound_data();
  void knownStepIsFound();
  void noiseMakesNoFront_data();
  void noiseMakesNoFront();
  void gapEdgesAreNoFront_data();
  void gapEdgesAreNoFront();
};

void FrontDetectorTest::chartScaleFromBounds() {
  // 2° of longitude at 33° N over 1600 pixels, 1.286° of latitude over 1029.
  const ChartScale s = ChartScale::fromBounds(33.643, 32.357, -119, -117, 1600, 1029);
  QCOMPARE(qRound(s.nmPerPixelX * 1e5), qRound(120 * std::cos(33.0 * std::numbers::pi / 180) / 1600 * 1e5));
  QCOMPARE(qRound(s.nmPerPixelY * 1e4), qRound(1.286 * 60 / 1029 * 1e4));
  QCOMPARE(s.nm(3, 0), 3 * s.nmPerPixelX);
  QCOMPARE(s.nm(3, 4), std::hypot(3 * s.nmPerPixelX, 4 * s.nmPerPixelY));
}

void FrontDetectorTest::knownStepIsFound_data() {
  QTest::addColumn<double>("angle");
  QTest::addColumn<double>("width");
  QTest::addColumn<double>("strength");
  QTest::addColumn<double>("noise");
  // How far from the true line the found one may lie. A break much wider
  // than a third of the window fills it with a ramp, which each window splits
  // at its own middle: such breaks are found, but only to within 8 pixels.
  QTest::addColumn<double>("tolerance");
  QTest::newRow("along x, 2 F, 4 px") << 0.0 << 4.0 << 2.0 << 0.15 << 2.0;
  QTest::newRow("30 deg, 1 F, 3 px") << 30.0 << 3.0 << 1.0 << 0.1 << 2.0;
  QTest::newRow("45 deg, 4 F, 8 px") << 45.0 << 8.0 << 4.0 << 0.2 << 2.0;
  QTest::newRow("along y, 3 F, 6 px") << 90.0 << 6.0 << 3.0 << 0.2 << 2.0;
  QTest::newRow("160 deg, 6 F, 2 px") << 160.0 << 2.0 << 6.0 << 0.3 << 2.0;
  QTest::newRow("135 deg, 0.8 F, 1 px") << 135.0 << 1.0 << 0.8 << 0.08 << 2.0;
  QTest::newRow("70 deg, 2 F, 12 px (wide)") << 70.0 << 12.0 << 2.0 << 0.15 << 8.0;
}

void FrontDetectorTest::knownStepIsFound() {
  QFETCH(double, angle);
  QFETCH(double, width);
  QFETCH(double, strength);
  QFETCH(double, noise);
  QFETCH(double, tolerance);
  const Step step{angle, width, strength};
  const TemperatureGrid grid = field(noise, step);
  const std::vector<Front> fronts = FrontDetector().detect(grid, SCALE);
  const auto [total, close] = lengths(fronts, [&](QPointF p) { return std::abs(step.distance(p)) <= tolerance; });
  const double within = total > 0 ? close / total : 0, coverage = close / step.lengthInside();
  double delta = 0, gradient = 0, longest = 0;
  for (const Front &f : fronts)
    if (f.lengthPx > longest) {
      longest = f.lengthPx;
      delta = f.deltaF;
      gradient = f.gradientFPerNm;
    }
  const double side = FrontDetector().params().sideOffset;
  const double expectedDelta = strength * std::tanh(side / width);
  // Steepest 4-pixel change of the step, over 4 pixels' worth of miles.
  const double expectedGradient = strength * std::tanh(2 / width) / (4 * SCALE.nmPerPixelX);
  qInfo("%s: %zu front(s), %.1f %% within %.0f px, %.1f %% of the line found, dT %.2f F (true %.2f), "
        "gradient %.2f F/nm (true %.2f)",
        QTest::currentDataTag(), fronts.size(), within * 100, tolerance, coverage * 100, delta, expectedDelta, gradient,
        expectedGradient);
  QVERIFY2(within >= 0.9, qPrintable(QString::number(within)));
  QVERIFY2(coverage >= (tolerance > 2 ? 0.5 : 0.7), qPrintable(QString::number(coverage)));
  // One line per break: windows that split it a little apart add no second line beside it.
  QVERIFY2(coverage <= 1.1, qPrintable(QString::number(coverage)));
  QVERIFY2(std::abs(delta - expectedDelta) <= 0.15 * expectedDelta, qPrintable(QString::number(delta)));
  QVERIFY2(std::abs(gradient - expectedGradient) <= 0.35 * expectedGradient, qPrintable(QString::number(gradient)));
}

void FrontDetectorTest::noiseMakesNoFront_data() {
  QTest::addColumn<double>("noise");
  QTest::addColumn<double>("gentlePerPx");
  QTest::newRow("noise 0.2 F") << 0.2 << 0.0;
  QTest::newRow("noise 1 F") << 1.0 << 0.0;
  QTest::newRow("noise 0.3 F on 1 F across the image") << 0.3 << 1.0 / W;
}

void FrontDetectorTest::noiseMakesNoFront() {
  QFETCH(double, noise);
  QFETCH(double, gentlePerPx);
  const TemperatureGrid grid = field(noise, std::nullopt, gentlePerPx);
  const FrontDetector detector;
  const std::vector<Front> fronts = detector.detect(grid, SCALE);
  for (const Front &f : fronts)
    qInfo("front of %.1f px", f.lengthPx);
  QVERIFY(fronts.empty());
  QVERIFY2(edgeCount(detector.edges(grid)) < size_t(W * H / 1000),
           qPrintable(QString::number(edgeCount(detector.edges(grid)))));
}

void FrontDetectorTest::gapEdgesAreNoFront_data() {
  QTest::addColumn<bool>("cloud");
  QTest::addColumn<bool>("land");
  QTest::addColumn<bool>("withFront");
  QTest::newRow("cloud hole") << true << false << false;
  QTest::newRow("coastline") << false << true << false;
  QTest::newRow("cloud hole and coastline, a front across the water") << true << true << true;
}

void FrontDetectorTest::gapEdgesAreNoFront() {
  QFETCH(bool, cloud);
  QFETCH(bool, land);
  QFETCH(bool, withFront);
  const Step step{5, 4, 2, QPointF(W / 2.0, 90)};
  TemperatureGrid grid = field(0.2, withFront ? std::optional<Step>(step) : std::nullopt, 0.5 / W);
  if (cloud)
    cutCloud(grid, QPointF(150, 180), 55);
  if (land)
    cutLand(grid);
  const std::vector<Front> fronts = FrontDetector().detect(grid, SCALE);
  const auto [total, nearGap] = lengths(fronts, [&](QPointF p) { return gapDistance(grid, p, 4) <= 4; });
  qInfo("%zu front(s), %.1f px, %.1f px within 4 px of a gap", fronts.size(), total, nearGap);
  QVERIFY(nearGap <= 0.05 * total);
  if (!withFront) {
    QVERIFY(fronts.empty());
    return;
  }
  const auto [found, onLine] = lengths(fronts, [&](QPointF p) { return std::abs(step.distance(p)) <= 2; });
  QVERIFY(onLine >= 0.9 * found);
  QVERIFY(onLine >= 200);
}

FISHCHART_GUILESS_TEST_MAIN(FrontDetectorTest)
#include "tst_frontdetector.moc"
