#include "ServiceTestSupport.h"

#include "services/ImageDecode.h"
#include "services/ImageHTMLUrlLoader.h"
#include "services/ImageLoader.h"
#include "services/ImageUrlLoader.h"

#include "shell/LayerLoading.h"

#include "platform/TextField.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <memory>
#include <sys/stat.h>

using testhttp::Mode;
using testhttp::Route;
using testing::EventLog;
using testing::ServiceFixture;

namespace {

QByteArray png(int w = 8, int h = 6) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(QColor(0x12, 0x34, 0x56));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

quint32 crc32(const QByteArray &data) {
  quint32 crc = 0xFFFFFFFFu;
  for (char c : data) {
    crc ^= quint8(c);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

QByteArray chunk(const char *type, const QByteArray &data) {
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(quint32(data.size()), out.data());
  QByteArray body = QByteArray(type) + data;
  out += body;
  QByteArray crc(4, '\0');
  qToBigEndian<quint32>(crc32(body), crc.data());
  return out + crc;
}

// A small file that claims 50000 x 50000 pixels: decoding it whole would
// need gigabytes.
QByteArray bomb() {
  QByteArray ihdr(13, '\0');
  qToBigEndian<quint32>(50000, ihdr.data());
  qToBigEndian<quint32>(50000, ihdr.data() + 4);
  ihdr[8] = 8;                                                  // bit depth
  ihdr[9] = 6;                                                  // RGBA
  QByteArray rows = qCompress(QByteArray(200000, '\0')).mid(4); // zlib stream without Qt's length
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", rows) + chunk("IEND", {});
}

// Online replies and whether each gives a picture.
void addReplyRows() {
  QTest::addColumn<Route>("route");
  QTest::addColumn<bool>("picture");
  QTest::newRow("png") << Route(png()).type("image/png") << true;
  QTest::newRow("png, no length") << Route(Mode::NoLength, png()).type("image/png") << true;
  QTest::newRow("empty reply") << Route().type("image/png") << false;
  QTest::newRow("not an image") << Route("<html>sorry</html>").type("text/html") << false;
  QTest::newRow("decompression bomb") << Route(bomb()).type("image/png") << false;
  QTest::newRow("404") << Route(Mode::NotFound, png()).type("image/png") << false;
  QTest::newRow("truncated") << Route(Mode::Truncated, png(64, 64)).after(60).type("image/png") << false;
}

platform::Bitmap *pictureOf(const UIEvent &e) { return e.data().value<platform::Bitmap *>(); }

} // namespace

class TestImageLoaders : public QObject {
  Q_OBJECT
  std::unique_ptr<ServiceFixture> fx;

  QStringList storedFiles() const {
    QStringList out;
    QDirIterator it(fx->store, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      out << it.next().mid(fx->store.size() + 1);
    out.sort();
    return out;
  }

  // Waits for the loader's event, then a while longer to catch a second one.
  void settleEvents(EventLog &log) {
    fx->waitUntil([&] { return log.count() > 0; }, 1000);
    fx->driver.wait(200);
  }

private slots:
  void init() {
    fx = std::make_unique<ServiceFixture>();
    FlashVariable::inst->regionId = QStringLiteral("7");
  }
  void cleanup() { fx.reset(); }

  // Our own cap holds even when the environment lifts Qt's.
  void decodeRefusesHugePictures() {
    qputenv("QT_IMAGEIO_MAXALLOC", "1000000");
    QString error;
    QVERIFY(imagedecode::decode(bomb(), &error).isNull());
    QVERIFY2(error.contains(u"50000 x 50000"), qPrintable(error));
    QCOMPARE(imagedecode::decode(png(), &error).size(), QSize(8, 6));
    qunsetenv("QT_IMAGEIO_MAXALLOC");
  }

  void urlLoaderOnline_data() { addReplyRows(); }
  void urlLoaderOnline() {
    QFETCH(Route, route);
    QFETCH(bool, picture);
    fx->server.route(QStringLiteral("/img/sst.png"), route);
    auto *loader = new ImageUrlLoader(fx->server.urlText(QStringLiteral("/img/sst.png")), nullptr, QStringLiteral("3"),
                                      QStringLiteral("sstlayer"));
    EventLog log;
    log.watch(loader, UIEvent::IMAGE_LOADED);
    fx->root()->addChild(loader);
    settleEvents(log);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.events[0].by(), loader);
    QCOMPARE(pictureOf(log.events[0]) != nullptr, picture);
    QCOMPARE(loader->content() != nullptr, picture);
    if (picture)
      QCOMPARE(pictureOf(log.events[0])->image().size(), QSize(8, 6));
    QCOMPARE(storedFiles(), picture ? QStringList{QStringLiteral("R7/images/3sstlayer.png")} : QStringList());
    if (picture)
      QCOMPARE(ManageFile::inst->readFile(QStringLiteral("R7/images/3sstlayer.png")), png());
  }

  void urlLoaderLayerMode_data() {
    QTest::addColumn<QString>("offlineName");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("with offline name") << "R7/images/L_SST20240101.png" << QStringList{"R7/images/L_SST20240101.png"};
    QTest::newRow("empty offline name") << "" << QStringList();
  }
  void urlLoaderLayerMode() {
    QFETCH(QString, offlineName);
    QFETCH(QStringList, stored);
    fx->server.route(QStringLiteral("/img/d.png"), Route(png()).type("image/png"));
    auto *loader = new ImageUrlLoader(fx->server.urlText(QStringLiteral("/img/d.png")), nullptr, QStringLiteral("3"),
                                      QStringLiteral("sstlayer"), true, offlineName);
    EventLog log;
    log.watch(loader, UIEvent::IMAGE_LOADED);
    fx->root()->addChild(loader);
    settleEvents(log);
    QCOMPARE(log.count(), 1);
    QVERIFY(pictureOf(log.events[0]));
    QCOMPARE(storedFiles(), stored);
  }

  void urlLoaderOffline_data() {
    QTest::addColumn<bool>("layerMode");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("picture");
    QTest::newRow("base image stored") << false << png() << true;
    QTest::newRow("base image missing") << false << QByteArray() << false;
    QTest::newRow("base image not a picture") << false << QByteArray("junk") << false;
    QTest::newRow("base image bomb") << false << bomb() << false;
    QTest::newRow("date image stored") << true << png() << true;
    QTest::newRow("date image missing") << true << QByteArray() << false;
  }
  void urlLoaderOffline() {
    QFETCH(bool, layerMode);
    QFETCH(QByteArray, stored);
    QFETCH(bool, picture);
    Global::OfflineMode = true;
    QString name = layerMode ? QStringLiteral("R7/images/L_CHL42.png") : QStringLiteral("R7/images/3sstlayer.png");
    if (!stored.isEmpty())
      ManageFile::inst->saveFile(name, stored);
    QString address = layerMode ? name : fx->server.urlText(QStringLiteral("/img/sst.png"));
    auto *loader = new ImageUrlLoader(address, nullptr, QStringLiteral("3"), QStringLiteral("sstlayer"), layerMode);
    EventLog log;
    log.watch(loader, UIEvent::IMAGE_LOADED);
    fx->root()->addChild(loader);
    fx->driver.wait(16); // at once: on the next turn of the loop
    QCOMPARE(log.count(), 1);
    fx->driver.wait(200);
    QCOMPARE(log.count(), 1);
    QCOMPARE(pictureOf(log.events[0]) != nullptr, picture);
    QCOMPARE(fx->server.requests().size(), 0);
  }

  void htmlLoaderOnline_data() { addReplyRows(); }
  void htmlLoaderOnline() {
    QFETCH(Route, route);
    QFETCH(bool, picture);
    fx->server.route(QStringLiteral("/reports/pic 1.png"), route);
    QObject target;
    ImageHTMLUrlLoader loader(fx->server.urlText(QStringLiteral("/reports/pic 1.png")), &target);
    EventLog log;
    log.watch(&loader, UIEvent::IMAGE_LOADED);
    settleEvents(log);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.events[0].by(), nullptr);
    QVERIFY(!log.events[0].data().isValid());
    QCOMPARE(loader.Target(), &target);
    QCOMPARE(loader.ImageLoader() != nullptr, picture);
    QCOMPARE(storedFiles(), picture ? QStringList{QStringLiteral("R7/html_images/pic 1.png")} : QStringList());
  }

  void htmlLoaderOffline_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("picture");
    QTest::newRow("stored") << png() << true;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not a picture") << QByteArray("junk") << false;
  }
  void htmlLoaderOffline() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, picture);
    Global::OfflineMode = true;
    if (!stored.isEmpty())
      ManageFile::inst->saveFile(QStringLiteral("R7/html_images/fish.png"), stored);
    ImageHTMLUrlLoader loader(QStringLiteral("http://example.invalid/a/b/fish.png"), nullptr);
    EventLog log;
    log.watch(&loader, UIEvent::IMAGE_LOADED);
    settleEvents(log);
    QCOMPARE(log.count(), 1);
    QCOMPARE(loader.ImageLoader() != nullptr, picture);
  }

  // The last part of a report image's address names its file, whatever it
  // holds; it never leaves html_images.
  void htmlLoaderHostileFileName() {
    fx->server.route(QStringLiteral("/r/x"), Route(png()).type("image/png"));
    ImageHTMLUrlLoader loader(fx->server.urlText(QStringLiteral("/r/x")) + u"?f=..%2F..%2F..%2Fevil.png", nullptr);
    EventLog log;
    log.watch(&loader, UIEvent::IMAGE_LOADED);
    settleEvents(log);
    QVERIFY(loader.ImageLoader());
    const QStringList files = storedFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY(files[0].startsWith(u"R7/html_images/"));
    QCOMPARE(fx->filesOutsideStore(), QStringList());
  }

  void plainLoader_data() { addReplyRows(); }
  void plainLoader() {
    QFETCH(Route, route);
    QFETCH(bool, picture);
    fx->server.route(QStringLiteral("/anim/1.png"), route);
    auto *loader = new ImageLoader(fx->server.urlText(QStringLiteral("/anim/1.png")));
    EventLog log;
    log.watch(loader, UIEvent::IMAGE_LOADED);
    fx->root()->addChild(loader);
    settleEvents(log);
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.events[0].by(), loader);
    QCOMPARE(pictureOf(log.events[0]) != nullptr, picture);
    QCOMPARE(storedFiles(), QStringList());
  }

  // Each loader fetches only web addresses: a local file, a data address or
  // a FIFO is a failed item with its line on the console, nothing is stored
  // and the screen's thread is never held.
  void nonWebAddressIsAFailedItem_data() {
    QTest::addColumn<QString>("loader");
    QTest::addColumn<QString>("kind");
    for (const char *loader : {"layer", "date", "report picture", "animation frame"})
      for (const char *kind : {"file", "data", "FIFO"})
        QTest::addRow("%s, %s", loader, kind) << QString::fromLatin1(loader) << QString::fromLatin1(kind);
  }
  void nonWebAddressIsAFailedItem() {
    QFETCH(QString, loader);
    QFETCH(QString, kind);
    const QString local = fx->outer.filePath(QStringLiteral("local.png"));
    if (kind == u"FIFO") {
      QVERIFY(::mkfifo(QFile::encodeName(local).constData(), 0600) == 0);
    } else {
      QFile file(local);
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png()) > 0);
    }
    const QString address = kind == u"data" ? u"data:image/png;base64,"_qs + QString::fromLatin1(png().toBase64())
                                            : QUrl::fromLocalFile(local).toString();
    EventLog log;
    QString line;
    QObject target;
    std::unique_ptr<ImageHTMLUrlLoader> html;
    bool picture = true;
    if (loader == u"report picture") {
      html = std::make_unique<ImageHTMLUrlLoader>(address, &target);
      log.watch(html.get(), UIEvent::IMAGE_LOADED);
      line = QStringLiteral("ImageHTMLUrlLoader::onIOError_EH::Address refused");
      settleEvents(log);
      picture = html->ImageLoader() != nullptr;
    } else {
      ImageFetch *fetch = nullptr;
      if (loader == u"animation frame") {
        fetch = new ImageLoader(address);
        line = QStringLiteral("ImageLoader::onIOError_EH::Address refused");
      } else {
        const bool date = loader == u"date";
        fetch = new ImageUrlLoader(address, nullptr, QStringLiteral("3"), QStringLiteral("sstlayer"), date,
                                   date ? QStringLiteral("R7/images/L_SST20240101.png") : QString());
        line = QStringLiteral("ImageUrlLoader::onIOError_EH::Address refused");
      }
      log.watch(fetch, UIEvent::IMAGE_LOADED);
      fx->root()->addChild(fetch);
      settleEvents(log);
      picture = log.count() > 0 && pictureOf(log.events[0]) != nullptr;
    }
    QCOMPARE(log.count(), 1);
    QVERIFY(!picture);
    QCOMPARE(storedFiles(), QStringList());
    QVERIFY2(fx->console().contains(line), qPrintable(fx->console()));
  }

  // The plain loader's bar rounds the percentage where the overlay's line
  // cuts it, and the bar goes after the loader reports, or before it reports
  // a failure.
  void plainLoaderBar() {
    fx->addLoadingOverlay()->setMessage(QStringLiteral("Frames"));
    auto *bar = new common::Loading;
    common::Loading::inst = bar;
    fx->root()->addChild(bar);
    bar->setLabel(QStringLiteral("Animation"));
    bar->show();
    auto *barText = bar->child<platform::TextField>(QStringLiteral("txt"));
    QVERIFY(barText);

    // About two thirds of the bytes, then nothing, at a percentage whose
    // fraction is .5 or more, so cutting and rounding differ.
    QByteArray bytes = png(64, 64);
    qint64 part = bytes.size() * 2 / 3;
    while (std::fmod(double(part) * 100.0 / double(bytes.size()), 1.0) < 0.5)
      ++part;
    fx->server.route(QStringLiteral("/anim/1.png"), Route(Mode::Stall, bytes).after(part).type("image/png"));
    auto *stalled = new ImageLoader(fx->server.urlText(QStringLiteral("/anim/1.png")));
    bool barShownAtEvent = true;
    EventLog log;
    Events::listen(stalled, UIEvent::IMAGE_LOADED, &log.receiver, [&](const UIEvent &e) {
      log.events.append(e);
      barShownAtEvent = bar->visibleFlag();
    });
    fx->root()->addChild(stalled);
    QVERIFY(fx->waitUntil([&] { return barText->text() != u"Animation 0%"; }, 500));
    fx->driver.wait(200);
    double exact = double(part) / double(bytes.size()) * 100.0;
    QCOMPARE(barText->text(), u"Animation " + QString::number(std::lround(exact)) + u'%');
    QCOMPARE(preloader::Loading::inst->Message(), u"Frames \n" + QString::number(int(exact)) + u'%');
    QVERIFY(std::lround(exact) != int(exact));
    // It times out: the bar is hidden before the failure is reported.
    QVERIFY(fx->waitUntil([&] { return log.count() > 0; }, 25000));
    QVERIFY(!pictureOf(log.events[0]));
    QVERIFY(!barShownAtEvent);

    fx->server.route(QStringLiteral("/anim/2.png"), Route(bytes).type("image/png"));
    auto *good = new ImageLoader(fx->server.urlText(QStringLiteral("/anim/2.png")));
    bar->show();
    EventLog done;
    Events::listen(good, UIEvent::IMAGE_LOADED, &done.receiver, [&](const UIEvent &e) {
      done.events.append(e);
      barShownAtEvent = bar->visibleFlag();
    });
    fx->root()->addChild(good);
    QVERIFY(fx->waitUntil([&] { return done.count() > 0; }));
    QVERIFY(pictureOf(done.events[0]));
    QVERIFY(barShownAtEvent);
    QVERIFY(!bar->visibleFlag());
  }

  // The picture outlives its loader once the receiver has placed it.
  void pictureIsTheReceiversOnceTaken() {
    fx->server.route(QStringLiteral("/anim/1.png"), Route(png()).type("image/png"));
    auto *loader = new ImageLoader(fx->server.urlText(QStringLiteral("/anim/1.png")));
    QPointer<platform::Bitmap> picture;
    EventLog log;
    Events::listen(loader, UIEvent::IMAGE_LOADED, &log.receiver, [&](const UIEvent &e) {
      picture = pictureOf(e);
      fx->root()->addChild(picture);
    });
    fx->root()->addChild(loader);
    QVERIFY(fx->waitUntil([&] { return !picture.isNull(); }));
    loader->removeFromParentAndDelete();
    fx->driver.wait(16);
    QVERIFY(picture);
    QCOMPARE(picture->parentObject(), fx->root());

    auto *unused = new ImageLoader(fx->server.urlText(QStringLiteral("/anim/1.png")));
    QPointer<platform::Bitmap> dropped;
    Events::listen(unused, UIEvent::IMAGE_LOADED, &log.receiver, [&](const UIEvent &e) { dropped = pictureOf(e); });
    fx->root()->addChild(unused);
    QVERIFY(fx->waitUntil([&] { return !dropped.isNull(); }));
    unused->removeFromParentAndDelete();
    fx->driver.wait(16);
    QVERIFY(dropped.isNull());
  }
};

FISHCHART_TEST_MAIN(TestImageLoaders)
#include "tst_imageloaders.moc"
