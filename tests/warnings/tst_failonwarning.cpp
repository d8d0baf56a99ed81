#include "FailOnWarning.h"

#include <QProcess>
#include <QTest>

// A test binary fails on the warnings and criticals nobody expects, wherever
// they are written, and passes on expected ones.
class FailOnWarningTest : public QObject {
  Q_OBJECT
private slots:
  void verdictOfTheProbe_data();
  void verdictOfTheProbe();
  void everyAllowedMessageHasAReasonAndMatchesItsExample();
};

void FailOnWarningTest::verdictOfTheProbe_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("passes");
  QTest::addColumn<QString>("shown");
  QTest::newRow("quiet") << "quiet" << true << "";
  QTest::newRow("debug line") << "debug" << true << "";
  QTest::newRow("warning in a test function")
      << "warning" << false
      << "WarningProbe::writes() Received a warning that resulted in a failure:\n"
         "probe: a warning nobody expects";
  QTest::newRow("critical in a test function")
      << "critical" << false
      << "WarningProbe::writes() Received a critical message that resulted in a failure:\n"
         "probe: a critical nobody expects";
  QTest::newRow("warning the test ignores") << "ignored" << true << "";
  QTest::newRow("warning on the allow-list") << "allowed" << true << "";
  QTest::newRow("warning before the test functions")
      << "constructor" << false << "warning: probe: a warning while the test object is made";
  QTest::newRow("warning off the main thread") << "thread" << false << "warning: probe: a warning from a worker thread";
}

void FailOnWarningTest::verdictOfTheProbe() {
  QFETCH(QString, mode);
  QFETCH(bool, passes);
  QFETCH(QString, shown);
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("WARNING_PROBE_MODE"), mode);
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::MergedChannels);
  probe.start(QStringLiteral(WARNING_PROBE), {});
  QVERIFY(probe.waitForFinished(60000));
  const QString output = QString::fromUtf8(probe.readAll());
  QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
  QVERIFY2((probe.exitCode() == 0) == passes, qPrintable(output));
  QVERIFY2(output.contains(shown), qPrintable(output));
}

void FailOnWarningTest::everyAllowedMessageHasAReasonAndMatchesItsExample() {
  for (const testing::AllowedMessage &allowed : testing::allowedMessages()) {
    QVERIFY2(qstrlen(allowed.reason) > 0, allowed.pattern);
    QVERIFY2(testing::isAllowedMessage(QString::fromUtf8(allowed.example)), allowed.pattern);
  }
  QVERIFY(!testing::isAllowedMessage(QStringLiteral("probe: a warning nobody expects")));
}

FISHCHART_GUILESS_TEST_MAIN(FailOnWarningTest)
#include "tst_failonwarning.moc"
