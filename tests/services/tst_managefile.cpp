#include "ServiceTestSupport.h"

#include "breaks/BreaksFile.h"
#include "services/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using testing::ServiceFixture;

namespace {
QByteArray contentOf(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lowers the largest file this process may write, as a full disk would.
struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lower = old;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};
} // namespace

class TestManageFile : public QObject {
  Q_OBJECT
  std::unique_ptr<ServiceFixture> fx;
  ManageFile *mf() const { return ManageFile::inst; }

private slots:
  void init() { fx = std::make_unique<ServiceFixture>(); }
  void cleanup() { fx.reset(); }

  void storeDirectoryByOSMode() {
    QCOMPARE(mf()->storeDirectory(), fx->store);
    QVERIFY(fx->console().contains(u"MF::initAndroidConfiguration::Cache Path:: " + fx->store + u"\n"));
    Global::OSMode = Global::IOS_OS;
    ManageFile ios;
    QCOMPARE(ios.storeDirectory(), QDir::cleanPath(fx->store + u"/../Library/Caches"));
    QVERIFY(fx->console().contains(u"MF::initIOSConfiguration::Cache Path:: "));
    Global::OSMode = Global::ANOROID_OS;
  }

  void missingFileReads() {
    QVERIFY(!mf()->IsFileExist(QStringLiteral("nothing.xml")));
    QByteArray bytes = mf()->readFile(QStringLiteral("nothing.png"));
    QCOMPARE(bytes.size(), 0);
    QVERIFY(!bytes.isNull());
    QVERIFY(!mf()->readXmlFile(QStringLiteral("nothing.xml")).has_value());
    QCOMPARE(mf()->readTextFile(QStringLiteral("nothing.css")), QString());
    QString path = fx->store + u"/nothing.png";
    QVERIFY(fx->console().contains(u"MF::readFile::" + path + u"\nMF::readFile::_byteArray.length::0\n"));
    QVERIFY(fx->console().contains(u"MF::readTextFile::1::" + fx->store + u"/nothing.css\nMF::readTextFile::2::0\n"));
    QVERIFY(!fx->console().contains(u"Error_EH"));
  }

  // Each kind of file is read only up to the size it can have: a file past
  // its cap reads like a missing one, and is never read into memory.
  void readsStopAtTheCapOfTheirKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("cap");
    const QList<std::pair<QString, qint64>> kinds{{QStringLiteral("image"), ManageFile::MAX_IMAGE_BYTES},
                                                  {QStringLiteral("breaks"), breaksfile::MAX_FILE_BYTES},
                                                  {QStringLiteral("document"), ManageFile::MAX_DOCUMENT_BYTES},
                                                  {QStringLiteral("text"), ManageFile::MAX_DOCUMENT_BYTES}};
    for (const auto &[kind, cap] : kinds) {
      QTest::newRow(qPrintable(kind + u", at its cap")) << kind << cap;
      QTest::newRow(qPrintable(kind + u", one byte over")) << kind << cap + 1;
    }
    QTest::newRow("breaks, 300 MB") << QStringLiteral("breaks") << qint64(300) * 1000 * 1000;
  }
  void readsStopAtTheCapOfTheirKind() {
    QFETCH(QString, kind);
    QFETCH(qint64, cap);
    const qint64 limit = kind == u"image"    ? ManageFile::MAX_IMAGE_BYTES
                         : kind == u"breaks" ? breaksfile::MAX_FILE_BYTES
                                             : ManageFile::MAX_DOCUMENT_BYTES;
    const bool fits = cap <= limit;
    const QString name = QStringLiteral("R1/file");
    const QString path = fx->store + u"/R1/file";
    QDir().mkpath(fx->store + u"/R1");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (kind == u"document") {
      // A well-formed document of exactly that size.
      QByteArray doc = "<config>" + QByteArray(cap - 17, ' ') + "</config>";
      QCOMPARE(file.write(doc), cap);
    } else {
      // Sparse: the size without the disk.
      QVERIFY(file.resize(cap));
    }
    file.close();
    if (kind == u"document") {
      std::optional<QDomDocument> doc = mf()->readXmlFile(name);
      QCOMPARE(doc.has_value(), fits);
    } else if (kind == u"text") {
      QCOMPARE(mf()->readTextFile(name).size(), fits ? cap : 0);
    } else {
      const QByteArray bytes =
          kind == u"image" ? mf()->readFile(name) : mf()->readFile(name, breaksfile::MAX_FILE_BYTES);
      QCOMPARE(bytes.size(), fits ? cap : 0);
    }
    QCOMPARE(fx->console().contains(u"MF::readTooLarge::" + path), !fits);
  }

  void saveCreatesRegionFolders() {
    FlashVariable::inst->regionId = QStringLiteral("7");
    QString name = ManageFile::regionFolder() + u"/images/" + ManageFile::safeName(QStringLiteral("3sstlayer.png"));
    QVERIFY(mf()->saveFile(name, "PNGBYTES"));
    QVERIFY(QFileInfo(fx->store + u"/R7/images").isDir());
    QCOMPARE(contentOf(fx->store + u"/R7/images/3sstlayer.png"), QByteArray("PNGBYTES"));
    QVERIFY(mf()->IsFileExist(QStringLiteral("R7/images/3sstlayer.png")));
    QCOMPARE(mf()->readFile(name), QByteArray("PNGBYTES"));
    QVERIFY(fx->console().contains(u"MF::saveFile::source path" + fx->store + u"/R7/images/3sstlayer.png\n"));

    // Another region's names point elsewhere; the first region's files stay.
    FlashVariable::inst->regionId = QStringLiteral("12");
    QCOMPARE(ManageFile::regionFolder(), QStringLiteral("R12"));
    QVERIFY(!mf()->IsFileExist(ManageFile::regionFolder() + u"/images/3sstlayer.png"));
    QVERIFY(mf()->IsFileExist(QStringLiteral("R7/images/3sstlayer.png")));
  }

  void saveXMLFileForms_data() {
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("text wins") << "<a/>" << QStringLiteral("body { color: red }") << QByteArray("body { color: red }");
    QTest::newRow("document, indented by two") << "<?xml version=\"1.0\"?><a x=\"1\"><b>é</b><c/></a>" << QString()
                                               << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                             "<a x=\"1\">\n  <b>\xC3\xA9</b>\n  <c/>\n</a>");
    QTest::newRow("nothing") << QString() << QString() << QByteArray();
  }
  void saveXMLFileForms() {
    QFETCH(QString, xml);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    std::optional<QDomDocument> doc;
    if (!xml.isEmpty()) {
      doc.emplace();
      QVERIFY(doc->setContent(xml));
    }
    QVERIFY(mf()->saveXMLFile(QStringLiteral("out.xml"), doc, text));
    QCOMPARE(contentOf(fx->store + u"/out.xml"), expected);
    if (!xml.isEmpty() && text.isEmpty()) {
      auto back = mf()->readXmlFile(QStringLiteral("out.xml"));
      QVERIFY(back.has_value());
      QCOMPARE(back->documentElement().firstChildElement(QStringLiteral("b")).text(), QStringLiteral("é"));
    }
  }

  void storedDocumentThatDoesNotParseIsNone() {
    QVERIFY(mf()->saveFile(QStringLiteral("bad.xml"), "<a><b></a>"));
    QVERIFY(!mf()->readXmlFile(QStringLiteral("bad.xml")).has_value());
  }

  // A write cut short (here by a file-size limit, as by a full disk) keeps
  // the old file whole and says so on the console.
  void failedWriteKeepsOldFile() {
    QVERIFY(mf()->saveFile(QStringLiteral("R1/images/a.png"), "old content"));
    QByteArray big(256 * 1024, 'n');
    {
      FileSizeLimit limit(64 * 1024);
      QVERIFY(!mf()->saveFile(QStringLiteral("R1/images/a.png"), big));
      QVERIFY(!mf()->saveXMLFile(QStringLiteral("R1/images/a.png"), std::nullopt, QString::fromLatin1(big)));
    }
    QCOMPARE(contentOf(fx->store + u"/R1/images/a.png"), QByteArray("old content"));
    QVERIFY(fx->console().contains(u"MF::onFileWriteError_EH::"));
    QCOMPARE(QDir(fx->store + u"/R1/images").entryList(QDir::Files | QDir::Hidden).size(), 1);
    QVERIFY(mf()->saveFile(QStringLiteral("R1/images/a.png"), big));
    QCOMPARE(contentOf(fx->store + u"/R1/images/a.png"), big);
  }

  // Writes on the store's writer land in the order given, and a failure
  // still keeps the old file and says so, once the write has run.
  void writesLater() {
    const QString path = mf()->fullPath(QStringLiteral("R1/images/a.png"));
    ManageFile::writeLater(path, "first");
    ManageFile::writeLater(path, "second");
    QVERIFY(fx->console().contains(u"MF::saveFile::source path" + path + u"\n"));
    fx->driver.wait(0);
    QCOMPARE(contentOf(path), QByteArray("second"));
    {
      FileSizeLimit limit(64 * 1024);
      ManageFile::writeLater(path, QByteArray(256 * 1024, 'n'));
      fx->driver.wait(0);
    }
    QCOMPARE(contentOf(path), QByteArray("second"));
    QVERIFY(fx->console().contains(u"MF::onFileWriteError_EH::"));
    QCOMPARE(QDir(fx->store + u"/R1/images").entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("a.png")});
  }

  // Clearing the images a document no longer lists leaves a write that is
  // still under way alone: its temporary file is not a stray image.
  void clearingImagesSparesWritesUnderWay() {
    FlashVariable::inst->regionId = QStringLiteral("3");
    QVERIFY(mf()->saveFile(QStringLiteral("R3/images/old.png"), "x"));
    QVERIFY(mf()->saveFile(QStringLiteral("R3/images/kept.png"), "x"));
    const QString underWay = ManageFile::temporaryPath(mf()->fullPath(QStringLiteral("R3/images/new.png")));
    QFile f(underWay);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("half a file");
    QCOMPARE(mf()->removeImagesExcept({QStringLiteral("R3/images/kept.png"), QStringLiteral("R3/images/new.png")}), 1);
    QVERIFY(!QFileInfo::exists(mf()->fullPath(QStringLiteral("R3/images/old.png"))));
    QVERIFY(QFileInfo::exists(mf()->fullPath(QStringLiteral("R3/images/kept.png"))));
    QVERIFY(QFileInfo::exists(underWay));
  }

  // A process killed between writing a temporary file and renaming it
  // leaves that file behind; the next store that opens clears it, and
  // nothing else.
  void leftoverTemporaryFilesAreCleared() {
    const QStringList kept{QStringLiteral("config.xml"), QStringLiteral("R12/images/1sstlayer.png"),
                           QStringLiteral("R12/html_images/a.b.png"), QStringLiteral("R12/images/~w.png")};
    for (const QString &name : kept)
      QVERIFY(mf()->saveFile(name, "kept"));
    QStringList leftovers;
    for (const QString &name : {QStringLiteral("config.xml"), QStringLiteral("R12/images/1sstlayer.png"),
                                QStringLiteral("R12/html_images/new.png")}) {
      QString path = ManageFile::temporaryPath(mf()->fullPath(name));
      QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(mf()->fullPath(name)).absolutePath());
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("half a file");
      leftovers << path;
    }
    ManageFile reopened;
    for (const QString &path : leftovers) {
      QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
      QVERIFY(fx->console().contains(u"MF::removeLeftover::" + path + u"\n"));
    }
    for (const QString &name : kept)
      QCOMPARE(contentOf(mf()->fullPath(name)), QByteArray("kept"));
    // Writes leave no temporary file of their own.
    QVERIFY(mf()->saveFile(QStringLiteral("config.xml"), "new"));
    QCOMPARE(QDir(fx->store).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.xml")});
  }

  void removeDirectory_data() {
    QTest::addColumn<bool>("withImages");
    QTest::newRow("images folder present") << true;
    QTest::newRow("no images folder") << false;
  }
  void removeDirectory() {
    QFETCH(bool, withImages);
    FlashVariable::inst->regionId = QStringLiteral("5");
    QVERIFY(mf()->saveFile(QStringLiteral("R5/mapdata_service.xml"), "<map/>"));
    QVERIFY(mf()->saveFile(QStringLiteral("R6/images/keep.png"), "x"));
    if (withImages)
      QVERIFY(mf()->saveFile(QStringLiteral("R5/images/sub/a.png"), "x"));
    mf()->removeDirectory();
    QString images = fx->store + u"/R5/images";
    QVERIFY(!QFileInfo::exists(images));
    QVERIFY(QFileInfo::exists(fx->store + u"/R5/mapdata_service.xml"));
    QVERIFY(QFileInfo::exists(fx->store + u"/R6/images/keep.png"));
    QString log = fx->console();
    QVERIFY(log.contains(u"MF::removeDirectory::" + images + u"\n"));
    QVERIFY(log.contains(u"MF::Exists::" + fx->store + u"/R5\n"));
    QVERIFY(log.contains(u"MF::Exists::" + fx->store + u"/R6\nMF::removeDirectory::" + fx->store + u"/R6\n"));
  }

  void ordinaryNamesAreUnchanged_data() {
    QTest::addColumn<QString>("name");
    for (const char *n : {"3sstlayer.png", "L_SST20240101.png", "region_service.xml", "my chart-1_a.v2.png",
                          "Fähre.png", "..a", "a..", ".hidden"})
      QTest::newRow(n) << QString::fromUtf8(n);
  }
  void ordinaryNamesAreUnchanged() {
    QFETCH(QString, name);
    QCOMPARE(ManageFile::safeName(name), name);
    QVERIFY(mf()->saveFile(u"R1/images/" + name, "x"));
    QVERIFY(QFileInfo(fx->store + u"/R1/images/" + name).isFile());
  }

  // Whatever the service sends as a name, the file lands inside the store:
  // through safeName() inside its folder, and even a raw relative name
  // cannot climb out.
  void hostileNamesStayInside_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("climb") << "../../outside.png";
    QTest::newRow("deep climb") << "a/../../../../../../tmp/outside.png";
    QTest::newRow("absolute") << "/tmp/outside.png";
    QTest::newRow("backslash") << "..\\..\\outside.png";
    QTest::newRow("drive") << "C:\\outside.png";
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + u"/../../x.png";
    QTest::newRow("control") << "a\n\r\t.png";
    QTest::newRow("percent") << "%2e%2e/%2E%2E/x.png";
    QTest::newRow("encoded slash") << "..%2F..%2Fx.png";
  }
  void hostileNamesStayInside() {
    QFETCH(QString, name);
    FlashVariable::inst->regionId = QStringLiteral("9");
    QString inFolder = ManageFile::regionFolder() + u"/images/" + ManageFile::safeName(name);
    QVERIFY(mf()->saveFile(inFolder, "one"));
    QCOMPARE(mf()->readFile(inFolder), QByteArray("one"));
    QString path = mf()->fullPath(inFolder);
    QCOMPARE(QFileInfo(path).absolutePath(), fx->store + u"/R9/images");

    mf()->saveFile(name, "two");
    mf()->saveFile(u"R9/" + name, "three");
    mf()->saveXMLFile(name, std::nullopt, QStringLiteral("four"));
    QVERIFY(mf()->fullPath(name).isEmpty() || mf()->fullPath(name).startsWith(fx->store + u'/'));
    QCOMPARE(fx->filesOutsideStore(), QStringList());
  }

  void hostileRegionIdStaysInside() {
    FlashVariable::inst->regionId = QStringLiteral("/../../x");
    QString folder = ManageFile::regionFolder();
    QVERIFY(!folder.contains(u'/'));
    QVERIFY(mf()->saveFile(folder + u"/mapdata_service.xml", "<m/>"));
    mf()->removeDirectory();
    QCOMPARE(fx->filesOutsideStore(), QStringList());
    QVERIFY(QFileInfo::exists(fx->store + u"/" + folder + u"/mapdata_service.xml"));
  }
};

FISHCHART_TEST_MAIN(TestManageFile)
#include "tst_managefile.moc"
