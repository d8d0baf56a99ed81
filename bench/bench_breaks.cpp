// Speed of finding temperature breaks: the fronts of one 1600 x 1029 SST
// image on one core (its temperatures from the palette, then the fronts),
// against decoding that image's PNG in the same run.
// Prints one line with the ratio, the measured value and the target.

#include "breaks/FrontDetector.h"
#include "breaks/SstDecode.h"
#include "layers/TemperaturePalette.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <random>

namespace {
constexpr int WIDTH = 1600, HEIGHT = 1029;
constexpr double LOW_F = 50, HIGH_F = 90;

// An SST picture with the structure of a real one: a smooth field, two
// breaks a few hundred metres to a few km wide, noise, transparent cloud
// patches and land on one side, in the palette on the scale 50 to 90 F.
QByteArray sstPng() {
  QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32);
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0, 0.15);
  for (int y = 0; y < HEIGHT; ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < WIDTH; ++x) {
      const bool land = x > 1350 + 80 * std::sin(y / 90.0);
      const bool cloud = std::hypot(x - 500, y - 700) < 120 || std::hypot(x - 1000, y - 250) < 80;
      double t = 64 + 4 * std::sin(x / 400.0) * std::cos(y / 300.0);
      t += 1.5 * std::tanh((y - 400 - 60 * std::sin(x / 250.0)) / 6.0);
      t += 1.0 * std::tanh((x - 800 - 0.3 * y) / 15.0);
      t += noise(rng);
      const int i = std::clamp(int(std::lround((t - LOW_F) / (HIGH_F - LOW_F) * TemperaturePalette::SIZE)), 1,
                               TemperaturePalette::SIZE - 1);
      line[x] = land || cloud ? qRgba(0, 0, 0, 0) : TemperaturePalette::colours()[size_t(i)] | 0xFF000000;
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  const QByteArray png = sstPng();
  const ChartScale scale = ChartScale::fromBounds(33.643, 32.357, -119, -117, WIDTH, HEIGHT);
  const FrontDetector detector;
  std::vector<double> decodes, fronts;
  size_t found = 0;
  for (int round = 0; round < 7; ++round) {
    QElapsedTimer timer;
    timer.start();
    const QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    decodes.push_back(double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    found = detector.detect(sstdecode::decode(image, LOW_F, HIGH_F), scale).size();
    fronts.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  const double measured = median(fronts), baseline = median(decodes);
  out << "fronts of one 1600 x 1029 SST image (" << found << " found, median of 7): ratio "
      << QString::number(measured / baseline, 'f', 2) << " (measured " << QString::number(measured, 'f', 1)
      << " ms, baseline PNG decode " << QString::number(baseline, 'f', 1) << " ms, target <= 2)" << Qt::endl;
  return 0;
}
