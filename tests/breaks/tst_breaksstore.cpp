#include "BreakImages.h"
#include "TestSupport.h"

#include "breaks/BreaksStore.h"
#include "layers/TemperaturePalette.h"
#include "services/ManageFile.h"

#include "platform/AppSettings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// A real store in a temporary folder and palette-coloured SST pictures with
// one break along a row.
namespace {
const QString IMAGE = QStringLiteral("R1/images/L_SST7.png");
const ChartScale SCALE{1.0 / 16, 1.0 / 16};

using breakstest::sstPng;

struct Answer {
  bool arrived = false;
  QString name;
  std::vector<Front> fronts;
};

Answer ask(BreaksStore &store, const QString &name) {
  Answer answer;
  QObject::connect(&store, &BreaksStore::ready, &store, [&](const QString &n, const std::vector<Front> &f) {
    answer = {true, n, f};
  });
  store.request(name, 60, 70, SCALE);
  [&] { QTRY_VERIFY_WITH_TIMEOUT(answer.arrived, 60000); }();
  QObject::disconnect(&store, &BreaksStore::ready, &store, nullptr);
  return answer;
}

double meanRow(const std::vector<Front> &fronts) {
  double sum = 0;
  size_t n = 0;
  for (const Front &f : fronts)
    for (const QPointF &p : f.points) {
      sum += p.y();
      ++n;
    }
  return n ? sum / n : -1;
}
} // namespace

class BreaksStoreTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  QObject session;

private slots:
  void initTestCase() {
    platform::AppSettings::setStoreRoot(dir.path());
    ManageFile::inst = new ManageFile(&session);
  }
  void breaksFileLivesBesideTheImagesFolder() {
    QCOMPARE(BreaksStore::breaksName(IMAGE), QStringLiteral("R1/breaks/L_SST7.png.breaks"));
  }
  void computedOnceThenReadBack();
  void replacedOrDamagedIsComputedAgain();
  void missingImageHasNoFronts();
};

void BreaksStoreTest::computedOnceThenReadBack() {
  QVERIFY(ManageFile::inst->saveFile(IMAGE, sstPng(80)));
  BreaksStore first;
  const Answer a = ask(first, IMAGE);
  QCOMPARE(a.name, IMAGE);
  QVERIFY(!a.fronts.empty());
  QVERIFY(std::abs(meanRow(a.fronts) - 80) < 2);
  QCOMPARE(first.computed(), 1);
  QVERIFY(ManageFile::inst->IsFileExist(BreaksStore::breaksName(IMAGE)));

  BreaksStore again; // as after a restart, offline
  const Answer b = ask(again, IMAGE);
  QCOMPARE(again.computed(), 0);
  QCOMPARE(b.fronts.size(), a.fronts.size());
  QCOMPARE(b.fronts.front().points.size(), a.fronts.front().points.size());
  QCOMPARE(b.fronts.front().deltaF, a.fronts.front().deltaF);
  QCOMPARE(b.fronts.front().points.back().toPoint(), a.fronts.front().points.back().toPoint());
}

void BreaksStoreTest::replacedOrDamagedIsComputedAgain() {
  QVERIFY(ManageFile::inst->saveFile(IMAGE, sstPng(80)));
  {
    BreaksStore store;
    ask(store, IMAGE);
  }
  // The date's image replaced: the break moved by 10 pixels.
  QVERIFY(ManageFile::inst->saveFile(IMAGE, sstPng(90)));
  BreaksStore store;
  const Answer moved = ask(store, IMAGE);
  QCOMPARE(store.computed(), 1);
  QVERIFY(std::abs(meanRow(moved.fronts) - 90) < 2);

  // A breaks file cut short is computed again, never half read.
  const QByteArray kept = ManageFile::inst->readFile(BreaksStore::breaksName(IMAGE));
  QVERIFY(ManageFile::inst->saveFile(BreaksStore::breaksName(IMAGE), kept.left(kept.size() - 5)));
  const Answer again = ask(store, IMAGE);
  QCOMPARE(store.computed(), 2);
  QCOMPARE(again.fronts.size(), moved.fronts.size());
}

void BreaksStoreTest::missingImageHasNoFronts() {
  BreaksStore store;
  const Answer a = ask(store, QStringLiteral("R1/images/L_SST99.png"));
  QVERIFY(a.arrived);
  QVERIFY(a.fronts.empty());
  QCOMPARE(store.computed(), 0);
}

FISHCHART_GUILESS_TEST_MAIN(BreaksStoreTest)
#include "tst_breaksstore.moc"
