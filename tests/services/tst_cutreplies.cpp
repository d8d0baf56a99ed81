#include "RawReplyServer.h"
#include "ServiceTestSupport.h"

#include "services/ImageUrlLoader.h"
#include "services/Paths.h"
#include "services/ReadConfig.h"

#include "platform/AppSettings.h"
#include "platform/DisplayObject.h"

#include <QBuffer>
#include <QDomDocument>
#include <QImage>

#include <memory>

using testhttp::RawReplyServer;
using testing::EventLog;
using testing::ServiceFixture;

namespace {
using End = RawReplyServer::End;

QByteArray png(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(QColor(0x20, 0x40, 0x60));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

const QByteArray GOOD_PICTURE = png(8, 6);
const QByteArray NEW_PICTURE = png(16, 12);
const QByteArray GOOD_CONFIG = "<config version=\"3\"/>";
const QByteArray NEW_CONFIG = "<config version=\"4\"><a>1</a></config>";
const QString PICTURE_NAME = QStringLiteral("R7/images/3sstlayer.png");

// The whole content goes in the first chunk and a little padding (which
// neither a picture reader nor the document parser minds) in the second, so
// at every cut below the bytes received already look whole: only the
// transport can tell that the reply did not end.
QByteArray firstChunk(const QByteArray &content) { return RawReplyServer::chunk(content); }
const QByteArray PADDING_BYTES = "\n\n\n\n";
const QByteArray PADDING = RawReplyServer::chunk(PADDING_BYTES);

struct Shape {
  const char *name;
  RawReplyServer::Answer (*answer)(const QByteArray &head, const QByteArray &content);
};

const Shape SHAPES[] = {
    {"after a chunk's CRLF",
     [](const QByteArray &h, const QByteArray &c) {
       return RawReplyServer::Answer{h + firstChunk(c), End::Close};
     }},
    {"before a chunk's CRLF",
     [](const QByteArray &h, const QByteArray &c) {
       return RawReplyServer::Answer{h + firstChunk(c).chopped(2), End::Close};
     }},
    {"after the next size line",
     [](const QByteArray &h, const QByteArray &c) {
       return RawReplyServer::Answer{h + firstChunk(c) + "4\r\n", End::Close};
     }},
    {"last chunk without its CRLF",
     [](const QByteArray &h, const QByteArray &c) {
       return RawReplyServer::Answer{h + firstChunk(c) + PADDING + "0\r\n", End::Close};
     }},
    {"reset",
     [](const QByteArray &h, const QByteArray &c) {
       return RawReplyServer::Answer{h + firstChunk(c) + PADDING, End::Reset};
     }},
    {"close after a delay",
     [](const QByteArray &h, const QByteArray &c) {
       return RawReplyServer::Answer{h + firstChunk(c), End::CloseAfterDelay, 300};
     }},
};

RawReplyServer::Answer whole(const QByteArray &head, const QByteArray &content) {
  return {head + firstChunk(content) + PADDING + "0\r\n\r\n", End::Close};
}
} // namespace

Q_DECLARE_METATYPE(RawReplyServer::Answer)

class TestCutReplies : public QObject {
  Q_OBJECT
  std::unique_ptr<ServiceFixture> fx;
  std::unique_ptr<RawReplyServer> raw;

  QByteArray storedConfig() const { return ManageFile::inst->readFile(Paths::OFFLINE_CONFIG_FILENAME); }

private slots:
  void init() {
    fx = std::make_unique<ServiceFixture>();
    raw = std::make_unique<RawReplyServer>();
    platform::AppSettings::setSiteUrl(raw->url(QStringLiteral("/chart/")).toString());
    FlashVariable::inst->regionId = QStringLiteral("7");
    ManageFile::inst->saveFile(PICTURE_NAME, GOOD_PICTURE);
    ManageFile::inst->saveFile(Paths::OFFLINE_CONFIG_FILENAME, GOOD_CONFIG);
  }
  void cleanup() {
    fx.reset();
    raw.reset();
  }

  // A reply that did not reach its end fails, is asked for once, and leaves
  // the stored copy as it was; the same reply whole replaces it.
  void cutReplyIsAFailure_data() {
    QTest::addColumn<bool>("picture");
    QTest::addColumn<RawReplyServer::Answer>("answer");
    QTest::addColumn<bool>("ok");
    for (bool picture : {true, false}) {
      QByteArray head = RawReplyServer::chunkedHeaders(picture ? "image/png" : "text/xml");
      QByteArray content = picture ? NEW_PICTURE : NEW_CONFIG;
      const char *kind = picture ? "picture" : "document";
      for (const Shape &shape : SHAPES)
        QTest::addRow("%s, %s", kind, shape.name) << picture << shape.answer(head, content) << false;
      QTest::addRow("%s, whole", kind) << picture << whole(head, content) << true;
    }
  }
  void cutReplyIsAFailure() {
    QFETCH(bool, picture);
    QFETCH(RawReplyServer::Answer, answer);
    QFETCH(bool, ok);
    raw->script({answer});
    EventLog log;
    bool failed = false;
    if (picture) {
      auto *loader = new ImageUrlLoader(raw->url(QStringLiteral("/img/sst.png")).toString(), nullptr,
                                        QStringLiteral("3"), QStringLiteral("sstlayer"));
      log.watch(loader, UIEvent::IMAGE_LOADED);
      fx->root()->addChild(loader);
      QVERIFY(fx->waitUntil([&] { return log.count() > 0; }, 3000));
      failed = log.events[0].data().value<platform::Bitmap *>() == nullptr;
    } else {
      auto *loading = fx->addLoadingOverlay();
      auto *config = new ReadConfig;
      log.watch(config, UIEvent::CONFIG_XML_LOADED);
      fx->root()->addChild(config);
      QVERIFY(fx->waitUntil([&] { return log.count() > 0 || loading->retryOffered(); }, 3000));
      failed = loading->retryOffered();
    }
    // Long enough for a request sent again, or a late store write, to show.
    fx->driver.wait(1000);
    QCOMPARE(raw->requests().size(), 1);
    QCOMPARE(failed, !ok);
    if (picture) {
      QCOMPARE(ManageFile::inst->readFile(PICTURE_NAME), ok ? NEW_PICTURE + PADDING_BYTES : GOOD_PICTURE);
    } else {
      QDomDocument stored;
      QVERIFY(stored.setContent(storedConfig()));
      QCOMPARE(stored.documentElement().attribute(QStringLiteral("version")),
               ok ? QStringLiteral("4") : QStringLiteral("3"));
    }
  }
};

FISHCHART_TEST_MAIN(TestCutReplies)
#include "tst_cutreplies.moc"
