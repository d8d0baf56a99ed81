/*
 * Checks how a StoredDocument treats its file in the store with OfflineMode on and off. A row may
 * plant a copy; one pass then reads with offlineCopy(), writes with keep() and looks at what the
 * store holds. The root element tells who wrote the file: "copy" was planted, "reply" came from
 * keep().
 */
#include "ServiceTestSupport.h"

#include "services/StoredDocument.h"

using testing::ServiceFixture;

namespace {
QDomDocument document(const QString &root) {
  QDomDocument doc;
  doc.appendChild(doc.createElement(root));
  return doc;
}
} // namespace

// The store's part of every stored document: offline the copy is read and
// nothing is written, online a reply is written and no copy is read.
class StoredDocumentTest : public QObject {
  Q_OBJECT
private slots:
  // Also runs after a row that failed halfway and so never reached its own reset.
  void cleanup() { Global::OfflineMode = false; }
  void offlineReadsOnlineKeeps_data();
  void offlineReadsOnlineKeeps();
};

void StoredDocumentTest::offlineReadsOnlineKeeps_data() {
  QTest::addColumn<bool>("offline");
  QTest::addColumn<bool>("stored");
  QTest::addColumn<QString>("read");    // the copy's root element, or none
  QTest::addColumn<QString>("inStore"); // after keep(<reply>)
  // The copy exists but is not read online, and keep() replaces it.
  QTest::newRow("online, a copy") << false << true << QString() << "reply";
  QTest::newRow("online, none") << false << false << QString() << "reply";
  QTest::newRow("offline, a copy") << true << true << "copy"
                                   << "copy";
  QTest::newRow("offline, none") << true << false << QString() << QString();
}

void StoredDocumentTest::offlineReadsOnlineKeeps() {
  QFETCH(bool, offline);
  QFETCH(bool, stored);
  QFETCH(QString, read);
  QFETCH(QString, inStore);
  ServiceFixture fx;
  const StoredDocument doc(QStringLiteral("R1/tides.xml"));
  if (stored)
    QVERIFY(ManageFile::inst->saveXMLFile(doc.storeName(), document(QStringLiteral("copy"))));
  Global::OfflineMode = offline;
  // Whether a file is there does not depend on the mode; just reading and keeping do.
  QCOMPARE(doc.isStored(), stored);
  const std::optional<QDomDocument> copy = doc.offlineCopy();
  QCOMPARE(copy ? copy->documentElement().tagName() : QString(), read);
  doc.keep(document(QStringLiteral("reply")));
  Global::OfflineMode = false;
  // Read through ManageFile, since offlineCopy() gives nothing once the mode is back to online.
  const std::optional<QDomDocument> after =
      doc.isStored() ? ManageFile::inst->readXmlFile(doc.storeName()) : std::nullopt;
  QCOMPARE(after ? after->documentElement().tagName() : QString(), inStore);
}

FISHCHART_TEST_MAIN(StoredDocumentTest)
#include "tst_storeddocument.moc"
