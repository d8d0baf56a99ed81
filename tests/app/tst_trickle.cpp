#include "FailOnWarning.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using testhttp::Mode;
using testhttp::Route;

namespace {
// The text of the first node named name in a dump, breadth first.
QString textOf(const QJsonObject &root, const QString &name) {
  QList<QJsonObject> todo{root};
  while (!todo.isEmpty()) {
    QJsonObject o = todo.takeFirst();
    if (o[QStringLiteral("name")].toString() == name)
      return o[QStringLiteral("text")].toString();
    for (const QJsonValue &c : o[QStringLiteral("children")].toArray())
      todo.append(c.toObject());
  }
  return QString();
}
} // namespace

// The headless app against a peer that trickles its login reply a byte at a
// time: the run is not held up for ever, the 20 s idle time-out never fires
// (bytes keep coming), and the transfer ends with the app's own 120 s limit
// of virtual time, as a real run would.
class TestTrickle : public QObject {
  Q_OBJECT
private slots:
  void tricklingReplyEndsWithTheAppsTimeOut() {
    testhttp::Server server;
    server.route(QStringLiteral("/chart/"), Route("ok"));
    server.route(QStringLiteral("/chart/service/regyn.php"), Route("<root><status>false</status></root>"));
    server.route(QStringLiteral("/chart/service/login.php"),
                 Route(Mode::Trickle, "<root>" + QByteArray(100000, ' ') + "</root>").delay(200));
    QTemporaryDir dir;
    QFile scenario(dir.filePath(QStringLiteral("trickle.scn")));
    QVERIFY(scenario.open(QIODevice::WriteOnly));
    scenario.write("wait 500\n"
                   "expect LoginScreen visible true\n"
                   "type unTxt skipper\n"
                   "type pwTxt trout\n"
                   "tapname LoginScreen/lgnBtn\n"
                   "wait 117000\n"
                   "dump before.json\n"
                   "wait 5000\n"
                   "expect LoginScreen/msgTxt text No reply from the server. Please try again.\n");
    scenario.close();

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("fishchart.platform.debug=true"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(dir.path());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(FISHCHART_BINARY),
              {QStringLiteral("--headless"), QStringLiteral("--scenario"), scenario.fileName(),
               QStringLiteral("--site-url"), server.urlText(QStringLiteral("/chart/")), QStringLiteral("--store"),
               dir.filePath(QStringLiteral("store"))});
    QVERIFY(app.waitForStarted());
    // Only a guard against the hang this test is about.
    bool ended = app.waitForFinished(400000);
    QByteArray output = app.readAll();
    if (!ended)
      app.kill();
    QVERIFY2(ended, output.constData());
    QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, output.constData());
    QCOMPARE(server.requests(QStringLiteral("/chart/service/login.php")).size(), 1);
    // The whole-transfer limit ended it, not the idle one.
    QVERIFY2(output.contains("Transfer timed out after 120000 ms"), output.constData());
    QVERIFY2(!output.contains("no data for"), output.constData());

    // Three seconds before the limit the reply was still arriving.
    QFile before(dir.filePath(QStringLiteral("before.json")));
    QVERIFY(before.open(QIODevice::ReadOnly));
    QString text = textOf(QJsonDocument::fromJson(before.readAll()).object(), QStringLiteral("msgTxt"));
    QCOMPARE(text, QString());
  }
};

FISHCHART_GUILESS_TEST_MAIN(TestTrickle)
#include "tst_trickle.moc"
