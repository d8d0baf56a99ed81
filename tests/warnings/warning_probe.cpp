// A test binary that writes the message WARNING_PROBE_MODE names: the
// subject of tst_failonwarning.
#include "FailOnWarning.h"

#include <QTest>
#include <QThread>

namespace {
QByteArray mode() { return qgetenv("WARNING_PROBE_MODE"); }
} // namespace

class WarningProbe : public QObject {
  Q_OBJECT
public:
  WarningProbe() {
    if (mode() == "constructor")
      qWarning("probe: a warning while the test object is made");
  }

private slots:
  void writes() {
    const QByteArray m = mode();
    if (m == "warning")
      qWarning("probe: a warning nobody expects");
    if (m == "critical")
      qCritical("probe: a critical nobody expects");
    if (m == "debug")
      qDebug("probe: a debug line");
    if (m == "ignored") {
      QTest::ignoreMessage(QtWarningMsg, "probe: a warning the test expects");
      qWarning("probe: a warning the test expects");
    }
    if (m == "allowed")
      qWarning("%s", testing::allowedMessages().front().example);
    if (m == "thread") {
      QThread *worker = QThread::create([] { qWarning("probe: a warning from a worker thread"); });
      worker->start();
      worker->wait();
      delete worker;
    }
  }
};

FISHCHART_GUILESS_TEST_MAIN(WarningProbe)
#include "warning_probe.moc"
