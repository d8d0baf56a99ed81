// End to end against real peers on 127.0.0.1: gpsd (through gpsfake) and a
// Signal K server, both fed the demo track. They run in real time, so every
// wait is bounded; the sources' reconnects run on the virtual clock, which
// the tests advance. The bounds are generous: a loaded machine starts the
// Signal K server in tens of seconds instead of two or three.

#include "GpsTestSupport.h"
#include "TestSupport.h"

#include "gps/GroundTrack.h"
#include "gps/LinkSources.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>

namespace {

// The fixes of the demo track (its RMC sentences with a fix).
QList<QGeoCoordinate> trackFixes() {
  QList<QGeoCoordinate> fixes;
  QFile f(QStringLiteral(NMEA_LOG));
  if (!f.open(QIODevice::ReadOnly))
    return fixes;
  for (const QByteArray &line : f.readAll().split('\n')) {
    const QList<QByteArray> p = line.split(',');
    if (!line.startsWith("$GPRMC") || p.size() < 7 || p[2] != "A")
      continue;
    const double lat = p[3].left(2).toDouble() + p[3].mid(2).toDouble() / 60;
    const double lon = p[5].left(3).toDouble() + p[5].mid(3).toDouble() / 60;
    fixes << QGeoCoordinate(lat, -lon);
  }
  return fixes;
}

// The demo track runs at 24 knots: the peer's own speed (or, on a report
// without one, the way made good) reads so.
bool atTrackSpeed(const QList<QList<QVariant>> &updates, QString *seen) {
  GroundTrack track;
  for (const QList<QVariant> &u : updates)
    track.add(u.at(0).value<QGeoPositionInfo>());
  *seen = track.text();
  return track.knots() && qAbs(*track.knots() - 24) < 0.1;
}

bool onTrack(const QGeoCoordinate &c) {
  for (const QGeoCoordinate &fix : trackFixes())
    if (qAbs(fix.latitude() - c.latitude()) < 1e-6 && qAbs(fix.longitude() - c.longitude()) < 1e-6)
      return true;
  return false;
}

struct Peer {
  QProcess process;
  ~Peer() { stop(); }
  void stop(int signal = SIGTERM) {
    if (process.state() == QProcess::NotRunning)
      return;
    ::kill(pid_t(process.processId()), signal);
    if (!process.waitForFinished(5000)) {
      process.kill();
      process.waitForFinished(2000);
    }
  }
};

} // namespace

class GpsPeersTest : public QObject {
  Q_OBJECT
private slots:
  void gpsdServesTheTrack() {
    const QString gpsfake = QStandardPaths::findExecutable(QStringLiteral("gpsfake"));
    QVERIFY2(!gpsfake.isEmpty(), "gpsfake is missing (scripts/setup.sh installs gpsd-clients)");
    const quint16 port = gpstest::freePort();
    Peer peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), env.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/sbin:/sbin"));
    peer.process.setProcessEnvironment(env);
    peer.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // gpsd on 127.0.0.1:port, fed the log a line every 20 ms.
    peer.process.start(gpsfake, {QStringLiteral("-q"), QStringLiteral("-P"), QString::number(port),
                                 QStringLiteral("-c"), QStringLiteral("0.02"), QStringLiteral(NMEA_LOG)});
    QVERIFY(peer.process.waitForStarted(5000));

    GpsdSource source(QStringLiteral("127.0.0.1"), port);
    QSignalSpy updates(&source, &QGeoPositionInfoSource::positionUpdated);
    source.startUpdates();
    QElapsedTimer t;
    t.start();
    while (!source.isConnected() && t.elapsed() < 30000) {
      QTest::qWait(20);
      if (source.retryDelay())
        platform::Clock::instance().advance(source.retryDelay());
    }
    QVERIFY2(source.isConnected(), "gpsd did not come up");
    // A report from a GGA alone carries no course; the RMC's that follow do.
    auto withCourse = [&updates] {
      return updates.size() >= 3 &&
             updates.last().at(0).value<QGeoPositionInfo>().hasAttribute(QGeoPositionInfo::Direction);
    };
    QTRY_VERIFY_WITH_TIMEOUT(withCourse(), 30000);
    for (const QList<QVariant> &u : updates) {
      const QGeoPositionInfo info = u.at(0).value<QGeoPositionInfo>();
      QVERIFY2(onTrack(info.coordinate()), qPrintable(info.coordinate().toString()));
    }
    const double course = updates.last().at(0).value<QGeoPositionInfo>().attribute(QGeoPositionInfo::Direction);
    QVERIFY2(course == 300 || course == 330, qPrintable(QString::number(course)));
    const QGeoPositionInfo last = updates.last().at(0).value<QGeoPositionInfo>();
    QVERIFY(last.hasAttribute(QGeoPositionInfo::GroundSpeed));
    QString seen;
    QVERIFY2(atTrackSpeed(updates, &seen), qPrintable(seen));
    QCOMPARE(source.droppedCount(), 0);
    peer.stop(SIGINT); // gpsfake takes its gpsd down with it
    QVERIFY(peer.process.state() == QProcess::NotRunning);
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!probe.waitForConnected(1000));
  }

  void signalKServerStreamsTheTrack() {
    const QString server = QStringLiteral(SIGNALK_DIR "/node_modules/signalk-server/bin/signalk-server");
    QVERIFY2(QFile::exists(server), "the Signal K server is not installed (test signalk_server_install)");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY2(!node.isEmpty(), "node is missing (scripts/setup.sh installs it)");

    // The boat's NMEA multiplexer: the server connects here for its input.
    QTcpServer feed;
    QVERIFY(feed.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir config;
    const QByteArray settings = QStringLiteral(R"({
      "interfaces": {"nmea-tcp": false, "tcp": false, "appstore": false, "plugins": false, "webapps": false,
                     "mfd_webapp": false, "logfiles": false, "playground": false},
      "mdns": false, "ssl": false,
      "pipedProviders": [{"id": "boat", "enabled": true, "pipeElements": [{"type": "providers/simple",
        "options": {"logging": false, "type": "NMEA0183",
                    "subOptions": {"type": "tcp", "host": "127.0.0.1", "port": %1}}}]}]
    })")
                                    .arg(feed.serverPort())
                                    .toUtf8();
    QVERIFY(gpstest::writeFile(config.filePath(QStringLiteral("settings.json")), settings));

    const quint16 port = gpstest::freePort();
    Peer peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PORT"), QString::number(port));
    env.insert(QStringLiteral("HOME"), config.path());
    peer.process.setProcessEnvironment(env);
    peer.process.setProcessChannelMode(QProcess::MergedChannels);
    peer.process.start(
        node, {QStringLiteral("-r"), QStringLiteral(LOOPBACK_JS), server, QStringLiteral("-c"), config.path()});
    QVERIFY(peer.process.waitForStarted(5000));

    SignalKSource source(QStringLiteral("127.0.0.1"), port);
    QSignalSpy updates(&source, &QGeoPositionInfoSource::positionUpdated);
    source.startUpdates();
    // Feed the track's first fixes until the stream brings one back.
    QFile log(QStringLiteral(NMEA_LOG));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n').mid(0, 12);
    QList<QTcpSocket *> inputs;
    QElapsedTimer t;
    t.start();
    int next = 0;
    // The values of one sentence come as one delta; the first answer to the
    // subscription may carry the position alone.
    auto withCourse = [&updates] {
      return !updates.isEmpty() &&
             updates.last().at(0).value<QGeoPositionInfo>().hasAttribute(QGeoPositionInfo::Direction);
    };
    while (!withCourse() && t.elapsed() < 90000) {
      QTest::qWait(50);
      if (source.retryDelay())
        platform::Clock::instance().advance(source.retryDelay());
      while (feed.hasPendingConnections())
        inputs << feed.nextPendingConnection();
      for (QTcpSocket *input : inputs)
        input->write(lines.at(next % lines.size()) + "\n");
      ++next;
    }
    QVERIFY2(withCourse(), qPrintable(QString::fromUtf8(peer.process.readAll().right(2000))));
    for (const QList<QVariant> &u : updates) {
      const QGeoPositionInfo info = u.at(0).value<QGeoPositionInfo>();
      QVERIFY2(onTrack(info.coordinate()), qPrintable(info.coordinate().toString()));
    }
    const QGeoPositionInfo last = updates.last().at(0).value<QGeoPositionInfo>();
    QVERIFY(qAbs(last.attribute(QGeoPositionInfo::Direction) - 300) < 1e-6);
    // navigation.speedOverGround, in metres a second, comes with the course.
    QVERIFY(last.hasAttribute(QGeoPositionInfo::GroundSpeed));
    QString seen;
    QVERIFY2(atTrackSpeed(updates, &seen), qPrintable(seen));
    peer.stop();
    QVERIFY(peer.process.state() == QProcess::NotRunning);
  }
};

FISHCHART_TEST_MAIN(GpsPeersTest)
#include "tst_gps_peers.moc"
