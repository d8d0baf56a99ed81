// The ingest publishing to S3-compatible object storage (the s3rver stand-in on 127.0.0.1):
// pictures before the document that names them, the public folder's other files last, nothing
// sent twice, and no document when its pictures could not be stored.
#include "FailOnWarning.h"
#include "Ingest.h"
#include "OceanFixture.h"
#include "S3StandIn.h"
#include "Support.h"

#include <httplib.h>

#include <QTemporaryDir>
#include <QTest>

using namespace fishchart::ingest;
using namespace ocean_fixture;

namespace {

const QDate Day(2025, 6, 15);

QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The picture addresses of a map-data document: layer images and dated images.
QStringList picturesOf(const QString &mapdata) {
  const QDomDocument doc = parseXml(fileBytes(mapdata).toStdString());
  QStringList out;
  const QDomNodeList layers = doc.elementsByTagName(QStringLiteral("layer"));
  for (int i = 0; i < layers.size(); ++i)
    if (const QString t = layers.at(i).toElement().text().trimmed(); t.endsWith(QStringLiteral(".png")))
      out << t;
  const QDomNodeList dates = doc.elementsByTagName(QStringLiteral("date"));
  for (int i = 0; i < dates.size(); ++i)
    if (const QString path = dates.at(i).toElement().attribute(QStringLiteral("path")); !path.isEmpty())
      out << path;
  return out;
}

} // namespace

class TestS3Ingest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QString data, files;

  IngestOptions options(QDate date, const S3StandIn &s3, const char *accessKey = S3StandIn::AccessKey) const {
    IngestOptions o;
    o.dataDir = data;
    o.date = date;
    o.filesDir = files;
    o.bucket = S3Config{.url = s3.bucketUrl().toStdString(), .accessKey = accessKey, .secretKey = S3StandIn::SecretKey};
    return o;
  }

private slots:
  void init() {
    QVERIFY(tmp.isValid());
    data = tmp.filePath(QStringLiteral("data-%1").arg(QTest::currentTestFunction()));
    files = tmp.filePath(QStringLiteral("files-%1").arg(QTest::currentTestFunction()));
    QVERIFY(writeRegion(data, regionJson(200)));
    // A page of the public folder, as the demo's buoy pages are.
    QDir().mkpath(data + QStringLiteral("/public/pages/R11"));
    QFile page(data + QStringLiteral("/public/pages/R11/buoy_46999.html"));
    QVERIFY(page.open(QIODevice::WriteOnly) && page.write("<html><body>Buoy 46999</body></html>\n") > 0);
  }

  void picturesFirstDocumentsLast() {
    S3StandIn s3;
    QVERIFY2(s3.ok(), s3.log().constData());
    QVERIFY(writeFiles(files, Day));
    const IngestResult r = runIngest(options(Day, s3));
    QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));

    // Every picture the document names is in the bucket, byte for byte, for anyone to fetch.
    const QStringList pictures = picturesOf(data + QStringLiteral("/regions/11/mapdata.xml"));
    QVERIFY(pictures.size() >= 4);
    httplib::Client c("127.0.0.1", QUrl(s3.bucketUrl()).port());
    for (const QString &p : pictures) {
      const auto res = c.Get("/" + std::string(S3StandIn::Bucket) + "/" + p.toStdString());
      QVERIFY2(res && res->status == 200, qPrintable(p));
      QCOMPARE(QByteArray::fromStdString(res->body), fileBytes(data + QStringLiteral("/public/") + p));
      QCOMPARE(QString::fromStdString(res->get_header_value("Content-Type")), QStringLiteral("image/png"));
    }
    const QStringList order = s3.keysInOrder();
    QCOMPARE(order.last(), QStringLiteral("pages/R11/buoy_46999.html"));
    for (const QString &p : pictures)
      QVERIFY(order.contains(p));

    // A second run of the same day finds every object as it is and sends none again.
    const QStringList before = s3.keysInOrder();
    QVERIFY(runIngest(options(Day, s3)).ok());
    QCOMPARE(s3.keysInOrder(), before);
  }

  // A date dropped from the lists leaves the bucket too, after the document no longer names it.
  void droppedPicturesLeaveTheBucket() {
    S3StandIn s3;
    QVERIFY2(s3.ok(), s3.log().constData());
    IngestOptions o = options(Day, s3);
    o.keepDays = 1;
    QVERIFY(writeFiles(files, Day));
    QVERIFY(runIngest(o).ok());
    const QString old = QStringLiteral("images/R11/SST_%1.png").arg(Day.toString(QStringLiteral("yyyyMMdd")));
    QVERIFY(s3.keysInOrder().contains(old));
    o.date = Day.addDays(1);
    QVERIFY(writeFiles(files, o.date));
    const IngestResult r = runIngest(o);
    QVERIFY2(r.ok(), qPrintable(r.failures.join(u'\n')));
    QVERIFY(!picturesOf(data + QStringLiteral("/regions/11/mapdata.xml")).contains(old));
    QVERIFY(!s3.keysInOrder().contains(old));
    QVERIFY(s3.keysInOrder().contains(
        QStringLiteral("images/R11/SST_%1.png").arg(o.date.toString(QStringLiteral("yyyyMMdd")))));
  }

  // The bucket refuses: the region's document keeps naming the pictures it named before.
  void refusedUploadKeepsTheDocument() {
    S3StandIn s3;
    QVERIFY2(s3.ok(), s3.log().constData());
    QVERIFY(writeFiles(files, Day));
    QVERIFY(runIngest(options(Day, s3)).ok());
    const QString doc = data + QStringLiteral("/regions/11/mapdata.xml");
    const QByteArray first = fileBytes(doc);

    QVERIFY(writeFiles(files, Day.addDays(1)));
    const IngestResult r = runIngest(options(Day.addDays(1), s3, "NOT-A-KEY"));
    QVERIFY(!r.ok());
    QVERIFY2(r.failures.filter(QStringLiteral("region 11 upload:")).size() == 1, qPrintable(r.failures.join(u'\n')));
    QVERIFY2(r.failures.join(u'\n').contains(QStringLiteral("status 403")), qPrintable(r.failures.join(u'\n')));
    QVERIFY(!r.failures.join(u'\n').contains(QLatin1StringView(S3StandIn::SecretKey)));
    QCOMPARE(fileBytes(doc), first);
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestS3Ingest)
#include "tst_s3ingest.moc"
