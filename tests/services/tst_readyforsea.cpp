// Getting a region ready for the sea against the reference service itself,
// on 127.0.0.1, with its demo data: the whole run, a run cut by the service
// going away and by a restart, and the store's budget.
#include "ServiceTestSupport.h"

#include "Running.h"

#include "layers/SeaBadge.h"
#include "layers/SeaPanel.h"

#include "services/DocumentKind.h"
#include "services/ImageDecode.h"
#include "services/ReadyForSea.h"
#include "services/XmlDocument.h"

#include "platform/AppSettings.h"
#include "platform/TextField.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <memory>

using testing::ServiceFixture;

namespace {
QByteArray bytesOf(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under a region folder but the run's own record.
QStringList regionFiles(const QString &store, const QString &folder) {
  QStringList files;
  QDirIterator it(store + u'/' + folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!path.endsWith(u'/' + ReadyForSea::STATE_FILENAME))
      files << path;
  }
  return files;
}

// Requests of one method per path in access-log lines ("... \"GET /chart/x.png\" 200 123").
QHash<QString, int> requestsByPath(const std::vector<std::string> &lines, const QString &method) {
  QHash<QString, int> counts;
  const QString mark = u'"' + method + u' ';
  for (const std::string &line : lines) {
    const QString l = QString::fromStdString(line);
    const qsizetype at = l.indexOf(mark);
    if (at < 0)
      continue;
    const qsizetype from = at + mark.size();
    counts[l.mid(from, l.indexOf(u'"', from) - from)] += 1;
  }
  return counts;
}
QHash<QString, int> getsByPath(const std::vector<std::string> &lines) {
  return requestsByPath(lines, QStringLiteral("GET"));
}

QString pathOf(const QString &address) { return QUrl(address).path(); }
} // namespace

class TestReadyForSea : public QObject {
  Q_OBJECT
  QTemporaryDir demo;
  QString demoDir;
  std::unique_ptr<ServiceFixture> fx;
  std::vector<std::string> log;
  std::mutex logMutex;
  std::unique_ptr<Server> service;
  int port = 0;

  void startService() {
    ServerOptions o;
    o.dataDir = demoDir.toStdString();
    o.port = port;
    o.accessLog = [this](const std::string &line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
    };
    service = std::make_unique<Server>(o);
    std::string error;
    QVERIFY2(service->start(&error), error.c_str());
    port = QUrl(QString::fromStdString(service->siteUrl())).port();
    platform::AppSettings::setSiteUrl(QString::fromStdString(service->siteUrl()));
  }
  // Stopping joins the service's threads, so its log is whole afterwards.
  std::vector<std::string> stopService() {
    service.reset();
    std::lock_guard lock(logMutex);
    return log;
  }

  void useRegion(const QString &id) { FlashVariable::inst->regionId = id; }

  bool run(ReadyForSea &sea, ReadyForSea::State until, int maxMs = 120000) {
    return fx->waitUntil([&] { return sea.state() == until; }, maxMs);
  }

  // Surveys and downloads the current region in full.
  void prepare(ReadyForSea &sea) {
    sea.survey();
    QVERIFY(run(sea, ReadyForSea::State::Surveyed));
    sea.download();
    QVERIFY(run(sea, ReadyForSea::State::Done));
  }

  // Each image the region's record lists was fetched (to the service's
  // bytes), decodes, and none of them lies torn or half-written.
  void verifyStoredImages(const QString &folder) {
    std::optional<QDomDocument> state =
        xmldoc::parse(bytesOf(fx->store + u'/' + folder + u'/' + ReadyForSea::STATE_FILENAME));
    QVERIFY(state);
    QCOMPARE(state->documentElement().attribute(QStringLiteral("state")), QStringLiteral("done"));
    int files = 0;
    for (QDomElement e = state->documentElement().firstChildElement(QStringLiteral("file")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("file"))) {
      ++files;
      const QByteArray stored = bytesOf(fx->store + u'/' + e.attribute(QStringLiteral("name")));
      QVERIFY2(!imagedecode::decode(stored).isNull(), qPrintable(e.attribute(QStringLiteral("name"))));
      const QString served = demoDir + u"/public" + pathOf(e.attribute(QStringLiteral("address"))).mid(6);
      QCOMPARE(stored, bytesOf(served));
    }
    QVERIFY(files > 20);
    QDirIterator it(fx->store, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      QVERIFY2(!ManageFile::isLeftover(it.next()), qPrintable(it.filePath()));
  }

  // After a cut run: what was whole before the cut went once, everything at
  // least once, and no more than `again` files a second time (the one under
  // way at the cut, and any spoilt meanwhile).
  void verifyFetchedOnce(const std::vector<std::string> &lines, const QStringList &doneBefore, int again) {
    const QHash<QString, int> gets = getsByPath(lines);
    std::optional<QDomDocument> state = xmldoc::parse(bytesOf(fx->store + u"/R1/" + ReadyForSea::STATE_FILENAME));
    QVERIFY(state);
    QSet<QString> paths;
    for (QDomElement e = state->documentElement().firstChildElement(QStringLiteral("file")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("file"))) {
      const QString path = pathOf(e.attribute(QStringLiteral("address")));
      paths.insert(path);
      QVERIFY2(gets.value(path) >= 1, qPrintable(path));
      if (doneBefore.contains(e.attribute(QStringLiteral("name"))))
        QVERIFY2(gets.value(path) == 1, qPrintable(path));
    }
    int imageGets = 0;
    for (const QString &path : paths)
      imageGets += gets.value(path);
    QVERIFY2(imageGets <= paths.size() + again, qPrintable(QString::number(imageGets)));
  }

  QStringList doneNames() const {
    QStringList names;
    std::optional<QDomDocument> state = xmldoc::parse(bytesOf(fx->store + u"/R1/" + ReadyForSea::STATE_FILENAME));
    if (!state)
      return names;
    for (QDomElement e = state->documentElement().firstChildElement(QStringLiteral("file")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("file")))
      if (e.attribute(QStringLiteral("done")) == u"true")
        names << e.attribute(QStringLiteral("name"));
    return names;
  }

private slots:
  void initTestCase() {
    QVERIFY(demo.isValid());
    demoDir = demo.path();
    QString error;
    QVERIFY2(makeSmallDemo(demoDir, 1, &error), qPrintable(error));
  }

  void init() {
    log.clear();
    port = 0;
    fx = std::make_unique<ServiceFixture>();
    platform::AppSettings::setStoreBudgetBytes(platform::AppSettings::DEFAULT_STORE_BUDGET_BYTES);
    startService();
    useRegion(QStringLiteral("1"));
  }

  void cleanup() {
    service.reset();
    fx.reset();
  }

  void completeRunFillsTheStoreWithWhatItCounted() {
    ReadyForSea sea(ManageFile::inst, fx->root());
    sea.survey();
    QVERIFY(run(sea, ReadyForSea::State::Surveyed));
    const ReadyForSea::Progress planned = sea.progress();
    // The documents are in; the images are sized and still to come.
    QCOMPARE(planned.filesDone, 4);
    QVERIFY(planned.filesTotal > 24);
    QVERIFY(planned.bytesTotal > planned.bytesDone);
    sea.download();
    QVERIFY(run(sea, ReadyForSea::State::Done));
    const ReadyForSea::Progress done = sea.progress();
    QCOMPARE(done.filesDone, planned.filesTotal);
    QCOMPARE(done.filesTotal, planned.filesTotal);
    QCOMPARE(done.bytesDone, planned.bytesTotal);
    // One fetch per document and per address (a chart layer's image is also its family's newest date).
    std::optional<QDomDocument> record = xmldoc::parse(bytesOf(fx->store + u"/R1/" + ReadyForSea::STATE_FILENAME));
    QSet<QString> addresses;
    for (QDomElement e = record->documentElement().firstChildElement(QStringLiteral("file")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("file")))
      addresses.insert(e.attribute(QStringLiteral("address")));
    QVERIFY(addresses.size() < done.filesTotal - 4);
    QCOMPARE(done.filesFetched, 4 + int(addresses.size()));
    QCOMPARE(done.filesFailed, 0);
    QCOMPARE(done.msLeft, 0);

    // The store holds exactly the files counted, the images at the bytes counted.
    const QStringList files = regionFiles(fx->store, QStringLiteral("R1"));
    QCOMPARE(files.size(), done.filesTotal);
    qint64 imageBytes = 0;
    for (const QString &f : files)
      if (!f.endsWith(u".xml"))
        imageBytes += QFileInfo(f).size();
    const QString state = fx->store + u"/R1/" + ReadyForSea::STATE_FILENAME;
    const qint64 documentBytes =
        xmldoc::parse(bytesOf(state))->documentElement().attribute(QStringLiteral("documentbytes")).toLongLong();
    QCOMPARE(imageBytes + documentBytes, done.bytesTotal);

    // Each document as its kind, each image as the service has it.
    const std::pair<QString, const DocumentKind *> documents[] = {
        {QStringLiteral("mapdata_service.xml"), &DocumentKind::mapData()},
        {QStringLiteral("tidedata_service.xml"), &DocumentKind::tideData()},
        {QStringLiteral("reports_service.xml"), &DocumentKind::reports()},
        {QStringLiteral("help.xml"), &DocumentKind::help()}};
    for (const auto &[name, kind] : documents) {
      std::optional<QDomDocument> d = xmldoc::parse(bytesOf(fx->store + u"/R1/" + name));
      QVERIFY2(d && kind->accepts(*d), qPrintable(name));
    }
    verifyStoredImages(QStringLiteral("R1"));
    QVERIFY(QFile::exists(fx->store + u"/R1/html_images"));

    QString day;
    QVERIFY(ReadyForSea::storedReady(ManageFile::inst, &day));
    QCOMPARE(day, QLocale::c().toString(QDate(2025, 6, 15), QStringLiteral("ddd, MMM d")));

    // A second run finds everything whole and fetches no image again.
    const std::size_t before = getsByPath(stopService()).size();
    QVERIFY(before > 0);
    log.clear();
    startService();
    ReadyForSea again(ManageFile::inst, fx->root());
    prepare(again);
    int imageGets = 0;
    for (const auto &[path, n] : getsByPath(stopService()).asKeyValueRange())
      if (path.endsWith(u".png"))
        imageGets += n;
    QCOMPARE(imageGets, 0);
  }

  void droppedConnectionPausesAndResumes() {
    ReadyForSea sea(ManageFile::inst, fx->root());
    sea.survey();
    QVERIFY(run(sea, ReadyForSea::State::Surveyed));
    const int images = sea.progress().filesTotal - 4;
    // The service goes away once half the images are in.
    bool cut = false;
    connect(&sea, &ReadyForSea::progressed, this, [&] {
      if (!cut && sea.progress().filesDone >= 4 + images / 2) {
        cut = true;
        stopService();
      }
    });
    sea.download();
    QVERIFY(run(sea, ReadyForSea::State::Paused));
    const QStringList doneBefore = doneNames();
    QVERIFY(doneBefore.size() >= images / 2);
    QVERIFY(doneBefore.size() < images);
    // No connection: the probes keep it paused.
    fx->driver.wait(3 * ReadyForSea::RETRY_MS);
    QCOMPARE(sea.state(), ReadyForSea::State::Paused);
    startService();
    QVERIFY(run(sea, ReadyForSea::State::Done));
    const std::vector<std::string> after = stopService();
    QCOMPARE(sea.progress().filesDone, sea.progress().filesTotal);
    verifyFetchedOnce(after, doneBefore, 1);
    verifyStoredImages(QStringLiteral("R1"));
  }

  void restartResumesWhereItStopped() {
    auto sea = std::make_unique<ReadyForSea>(ManageFile::inst, fx->root());
    sea->survey();
    QVERIFY(run(*sea, ReadyForSea::State::Surveyed));
    const int images = sea->progress().filesTotal - 4;
    // The app ends once half the images are in, with the next one under way.
    bool ended = false;
    connect(sea.get(), &ReadyForSea::progressed, this, [&] {
      if (!ended && sea->progress().filesDone >= 4 + images / 2) {
        ended = true;
        QMetaObject::invokeMethod(
            this, [&] { sea.reset(); }, Qt::QueuedConnection);
      }
    });
    sea->download();
    QVERIFY(fx->waitUntil([&] { return !sea; }, 120000));
    // A new run of the app opens the store again.
    delete ManageFile::inst.data();
    ManageFile::inst = new ManageFile(&fx->session);
    QStringList doneBefore = doneNames();
    QVERIFY(doneBefore.size() >= images / 2);
    QVERIFY(!ReadyForSea::storedReady(ManageFile::inst));
    // One of them was cut short meanwhile (a copy written by an older version): it is fetched again.
    const QString cutShort = doneBefore.takeFirst();
    QFile cut(fx->store + u'/' + cutShort);
    QVERIFY(cut.open(QIODevice::ReadWrite));
    QVERIFY(cut.resize(cut.size() / 2));
    cut.close();

    ReadyForSea again(ManageFile::inst, fx->root());
    QVERIFY(again.resume());
    QVERIFY(run(again, ReadyForSea::State::Done));
    QCOMPARE(again.progress().filesTotal, 4 + images);
    QCOMPARE(again.progress().filesDone, 4 + images);
    const std::vector<std::string> lines = stopService();
    verifyFetchedOnce(lines, doneBefore, 2);
    QVERIFY(!imagedecode::decode(bytesOf(fx->store + u'/' + cutShort)).isNull());
    verifyStoredImages(QStringLiteral("R1"));
    // The four documents were fetched once, before the restart.
    int posts = 0;
    for (int n : requestsByPath(lines, QStringLiteral("POST")))
      posts += n;
    QCOMPARE(posts, 4);
  }

  void budgetDropsTheOldestDatesOfOtherRegions() {
    useRegion(QStringLiteral("2"));
    {
      ReadyForSea other(ManageFile::inst, fx->root());
      prepare(other);
    }
    const QString otherImages = fx->store + u"/R2/images";
    const QStringList datedBefore = QDir(otherImages).entryList({QStringLiteral("L_*.png")}, QDir::Files, QDir::Name);
    QVERIFY(datedBefore.size() >= 8);

    useRegion(QStringLiteral("1"));
    ReadyForSea sea(ManageFile::inst, fx->root());
    sea.survey();
    QVERIFY(run(sea, ReadyForSea::State::Surveyed));
    const qint64 needed = sea.progress().bytesTotal - sea.progress().bytesDone;
    StoreBudget measure = sea.budget();
    // Room for region 1 only once about a third of region 2's dates are gone.
    qint64 dated = 0;
    for (const QString &f : datedBefore)
      dated += QFileInfo(otherImages + u'/' + f).size();
    platform::AppSettings::setStoreBudgetBytes(measure.usedBytes() + needed - dated / 3);
    // The oldest SST image of region 2 is on the screen and stays.
    const QString shownFile = datedBefore.filter(QStringLiteral("L_SST")).first();
    const QString shown = QStringLiteral("R2/images/") + shownFile;
    sea.setInUse([shown] { return QSet<QString>{shown}; });
    sea.download();
    QVERIFY(run(sea, ReadyForSea::State::Done));

    const QStringList datedAfter = QDir(otherImages).entryList({QStringLiteral("L_*.png")}, QDir::Files, QDir::Name);
    QVERIFY(datedAfter.size() < datedBefore.size());
    QVERIFY(datedAfter.size() > 0);
    QVERIFY(QFile::exists(fx->store + u'/' + shown));
    // What went is older than what stayed (ids are the dates, yyyyMMdd).
    auto dateOf = [](const QString &f) { return f.right(12).left(8); };
    QString newestDropped, oldestKept = QStringLiteral("99999999");
    for (const QString &f : datedBefore) {
      if (f == shownFile)
        continue;
      if (datedAfter.contains(f))
        oldestKept = std::min(oldestKept, dateOf(f));
      else
        newestDropped = std::max(newestDropped, dateOf(f));
    }
    QVERIFY2(newestDropped <= oldestKept, qPrintable(newestDropped + u" > " + oldestKept));
    // Region 2's documents and chart layers stay; region 1 is whole; the budget holds.
    QVERIFY(QFile::exists(fx->store + u"/R2/mapdata_service.xml"));
    verifyStoredImages(QStringLiteral("R1"));
    QVERIFY(sea.budget().usedBytes() <= platform::AppSettings::storeBudgetBytes() + 64 * 1024);
    const QList<StoreBudget::Region> kept = sea.budget().regions();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[1].folder, QStringLiteral("R2"));
    QCOMPARE(kept[1].datedImages, int(datedAfter.size()));
  }

  void panelShowsThePlanTheBarAndTheBadge() {
    ReadyForSea sea(ManageFile::inst, fx->root());
    auto *panel = new SeaPanel(sea);
    auto *badge = new SeaBadge(ManageFile::inst);
    fx->root()->addChild(badge);
    fx->root()->addChild(panel);
    connect(&sea, &ReadyForSea::stateChanged, badge, &SeaBadge::refresh);
    QVERIFY(!badge->isVisible());
    panel->open();
    QVERIFY(panel->isVisible());
    QVERIFY(run(sea, ReadyForSea::State::Surveyed));
    const ReadyForSea::Progress planned = sea.progress();
    QVERIFY2(panel->txtWhat()->text().endsWith(
                 QStringLiteral("%1 files, %2.").arg(planned.filesTotal).arg(SeaPanel::megabytes(planned.bytesTotal))),
             qPrintable(panel->txtWhat()->text()));
    QVERIFY(panel->txtBudget()->text().endsWith(u"used of 500 MB"));
    QVERIFY(panel->btnStart()->isVisible());
    // The user's tap on Download, through the screen.
    QVERIFY(fx->driver.tapName(QStringLiteral("SeaPanel/btnStart")));
    QVERIFY(sea.state() == ReadyForSea::State::Downloading || sea.state() == ReadyForSea::State::Done);
    QVERIFY(!panel->btnStart()->isVisible());
    QVERIFY(run(sea, ReadyForSea::State::Done));
    QCOMPARE(panel->barShare(), 1.0);
    QCOMPARE(panel->txtProgress()->text(), QStringLiteral("%1 of %1 files, %2 of %2")
                                               .arg(planned.filesTotal)
                                               .arg(SeaPanel::megabytes(planned.bytesTotal)));
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->text(), QStringLiteral("Ready for sea: data of Sun, Jun 15"));
    // Closing leaves the record; a badge made offline later says the same.
    QVERIFY(fx->driver.tapName(QStringLiteral("SeaPanel/btnClose")));
    QVERIFY(!panel->isVisible());
    Global::OfflineMode = true;
    SeaBadge offline(ManageFile::inst);
    QCOMPARE(offline.text(), badge->text());
    // Offline a fresh panel fetches nothing and says why.
    ReadyForSea later(ManageFile::inst, fx->root());
    SeaPanel offlinePanel(later);
    fx->root()->addChild(&offlinePanel);
    offlinePanel.open();
    QCOMPARE(later.state(), ReadyForSea::State::Idle);
    QVERIFY(offlinePanel.txtWhat()->text().startsWith(u"Offline:"));
    QVERIFY(!offlinePanel.btnStart()->isVisible());
    offlinePanel.removeFromParent();
    Global::OfflineMode = false;
  }

  void budgetTooSmallStopsBeforeAnyImage() {
    ReadyForSea sea(ManageFile::inst, fx->root());
    sea.survey();
    QVERIFY(run(sea, ReadyForSea::State::Surveyed));
    // What else shares the folder (the embedded service's data) is not the store's.
    const qint64 used = sea.budget().usedBytes();
    QVERIFY(used > 0);
    QDir().mkpath(fx->store + u"/demo-service");
    QFile beside(fx->store + u"/demo-service/big.bin");
    QVERIFY(beside.open(QIODevice::WriteOnly));
    QVERIFY(beside.write(QByteArray(3'000'000, 'x')) == 3'000'000);
    beside.close();
    QCOMPARE(sea.budget().usedBytes(), used);
    platform::AppSettings::setStoreBudgetBytes(used + 1000);
    sea.download();
    QCOMPARE(sea.state(), ReadyForSea::State::NoRoom);
    QVERIFY(!QFile::exists(fx->store + u"/R1/images"));
    QVERIFY(fx->console().contains(u"ReadyForSea::download::no room"));
  }
};

FISHCHART_TEST_MAIN(TestReadyForSea)
#include "tst_readyforsea.moc"
