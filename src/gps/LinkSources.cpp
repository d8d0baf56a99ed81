#include "LinkSources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUrl>
#include <QWebSocket>

#include <cmath>

namespace {

bool inRange(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90 && std::abs(lon) <= 180;
}

} // namespace

TcpLineSource::TcpLineSource(const QString &name, const QString &host, quint16 port, int maxLine, QObject *parent) :
    PositionSource(name, parent), m_host(host), m_port(port), m_maxLine(maxLine), m_socket(new QTcpSocket(this)) {
  m_connectTimeout.setSingleShot(true);
  connect(&m_connectTimeout, &platform::Timer::timeout, this, [this] {
    m_socket->abort();
    linkLost(QStringLiteral("no connection"));
  });
  connect(m_socket, &QTcpSocket::connected, this, [this] {
    m_connectTimeout.stop();
    linkUp();
    note(QStringLiteral("link::connected to %1:%2").arg(m_host).arg(m_port));
    linkConnected();
  });
  connect(m_socket, &QTcpSocket::readyRead, this,
          [this] { readStream(m_socket->readAll(), m_maxLine, [this](const QByteArray &line) { readLine(line); }); });
  connect(m_socket, &QTcpSocket::disconnected, this, [this] { linkLost(QStringLiteral("closed")); });
  connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    m_connectTimeout.stop();
    linkLost(m_socket->errorString());
  });
}

bool TcpLineSource::isConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

void TcpLineSource::connectLink() {
  m_socket->abort();
  m_connectTimeout.start(CONNECT_TIMEOUT_MS);
  m_socket->connectToHost(m_host, m_port);
}

NmeaTcpSource::NmeaTcpSource(const QString &host, quint16 port, QObject *parent) :
    TcpLineSource(QStringLiteral("NmeaTcpSource"), host, port, MAX_LINE, parent) {}

GpsdSource::GpsdSource(const QString &host, quint16 port, QObject *parent) :
    TcpLineSource(QStringLiteral("GpsdSource"), host, port, 1 << 16, parent) {}

void GpsdSource::linkConnected() { socket()->write("?WATCH={\"enable\":true,\"json\":true};\n"); }

void GpsdSource::readLine(const QByteArray &line) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    drop(QStringLiteral("not JSON"), line);
    return;
  }
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("class")).toString() != u"TPV")
    return; // version, devices, satellites
  if (o.value(QStringLiteral("mode")).toInt() < 2 || !o.value(QStringLiteral("lat")).isDouble() ||
      !o.value(QStringLiteral("lon")).isDouble()) {
    drop(QStringLiteral("no fix"), line);
    return;
  }
  const double lat = o.value(QStringLiteral("lat")).toDouble(), lon = o.value(QStringLiteral("lon")).toDouble();
  if (!inRange(lat, lon)) {
    drop(QStringLiteral("out of range"), line);
    return;
  }
  QGeoPositionInfo info(QGeoCoordinate(lat, lon),
                        QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs));
  const QJsonValue track = o.value(QStringLiteral("track"));
  if (track.isDouble() && track.toDouble() >= 0 && track.toDouble() < 360)
    info.setAttribute(QGeoPositionInfo::Direction, track.toDouble());
  const QJsonValue speed = o.value(QStringLiteral("speed"));
  if (speed.isDouble())
    info.setAttribute(QGeoPositionInfo::GroundSpeed, speed.toDouble());
  deliver(info);
}

NmeaUdpSource::NmeaUdpSource(const QString &host, quint16 port, QObject *parent) :
    PositionSource(QStringLiteral("NmeaUdpSource"), parent), m_host(host), m_port(port),
    m_socket(new QUdpSocket(this)) {
  connect(m_socket, &QUdpSocket::readyRead, this, &NmeaUdpSource::readDatagrams);
}

void NmeaUdpSource::bindSocket() {
  // No host: every local address, so the network's broadcasts arrive.
  QHostAddress address = m_host.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(m_host);
  if (address.isNull()) {
    fail(AccessError, QStringLiteral("link::\"%1\" is not a local address").arg(m_host));
    return;
  }
  m_socket->abort();
  if (!m_socket->bind(address, m_port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
    linkLost(m_socket->errorString());
    return;
  }
  linkUp();
  note(QStringLiteral("link::listening on port %1").arg(m_port));
}

void NmeaUdpSource::readDatagrams() {
  for (int n = 0; n < BATCH && m_socket->hasPendingDatagrams(); ++n) {
    const qint64 size = m_socket->pendingDatagramSize();
    const QByteArray data = m_socket->receiveDatagram(MAX_DATAGRAM).data();
    const int before = droppedCount();
    int lines = 0;
    for (const QByteArray &line : data.split('\n'))
      if (!line.trimmed().isEmpty()) {
        ++lines;
        readSentence(line);
      }
    const int dropped = droppedCount() - before;
    if (size > MAX_DATAGRAM || (lines > 0 && dropped == lines)) {
      ++m_droppedDatagrams;
      if (m_droppedDatagrams <= 10 || m_droppedDatagrams % 100 == 0)
        note(QStringLiteral("readDatagrams::%1 datagrams dropped").arg(m_droppedDatagrams));
    }
  }
}

SignalKSource::SignalKSource(const QString &host, quint16 port, QObject *parent) :
    PositionSource(QStringLiteral("SignalKSource"), parent), m_host(host), m_port(port), m_socket(new QWebSocket) {
  m_socket->setParent(this);
  m_socket->setMaxAllowedIncomingMessageSize(MAX_MESSAGE);
  m_socket->setMaxAllowedIncomingFrameSize(MAX_MESSAGE);
  connect(m_socket, &QWebSocket::connected, this, [this] {
    linkUp();
    note(QStringLiteral("link::connected to %1:%2").arg(m_host).arg(m_port));
    const QJsonObject subscribe{
        {QStringLiteral("context"), QStringLiteral("vessels.self")},
        {QStringLiteral("subscribe"),
         QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("navigation.position")}},
                    QJsonObject{{QStringLiteral("path"), QStringLiteral("navigation.courseOverGroundTrue")}},
                    QJsonObject{{QStringLiteral("path"), QStringLiteral("navigation.speedOverGround")}}}}};
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(subscribe).toJson(QJsonDocument::Compact)));
  });
  connect(m_socket, &QWebSocket::textMessageReceived, this, &SignalKSource::readMessage);
  connect(m_socket, &QWebSocket::disconnected, this, [this] { linkLost(QStringLiteral("closed")); });
  connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this](QAbstractSocket::SocketError) { linkLost(m_socket->errorString()); });
}

SignalKSource::~SignalKSource() {
  // Closing in the destructor must not schedule a reconnect.
  m_socket->disconnect(this);
  m_socket->abort();
}

void SignalKSource::connectLink() {
  m_socket->abort();
  QUrl url;
  url.setScheme(QStringLiteral("ws"));
  url.setHost(m_host);
  url.setPort(m_port);
  url.setPath(QStringLiteral("/signalk/v1/stream"));
  url.setQuery(QStringLiteral("subscribe=none"));
  m_socket->open(url);
}

void SignalKSource::readMessage(const QString &message) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    drop(QStringLiteral("not JSON"), message.toUtf8());
    return;
  }
  const QJsonArray updates = doc.object().value(QStringLiteral("updates")).toArray();
  for (const QJsonValue &u : updates) {
    const QJsonObject update = u.toObject();
    const QDateTime time =
        QDateTime::fromString(update.value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs);
    std::optional<QGeoPositionInfo> fix;
    for (const QJsonValue &v : update.value(QStringLiteral("values")).toArray()) {
      const QJsonObject value = v.toObject();
      const QString path = value.value(QStringLiteral("path")).toString();
      const QJsonValue val = value.value(QStringLiteral("value"));
      if (path == u"navigation.courseOverGroundTrue") {
        if (val.isDouble() && std::isfinite(val.toDouble()))
          m_course = std::fmod(std::fmod(val.toDouble() * 180 / M_PI, 360) + 360, 360);
      } else if (path == u"navigation.speedOverGround") {
        if (val.isDouble() && std::isfinite(val.toDouble()) && val.toDouble() >= 0)
          m_speed = val.toDouble();
      } else if (path == u"navigation.position") {
        const QJsonObject p = val.toObject();
        if (!p.value(QStringLiteral("latitude")).isDouble() || !p.value(QStringLiteral("longitude")).isDouble()) {
          drop(QStringLiteral("no fix"), QJsonDocument(value).toJson(QJsonDocument::Compact));
          continue;
        }
        const double lat = p.value(QStringLiteral("latitude")).toDouble();
        const double lon = p.value(QStringLiteral("longitude")).toDouble();
        if (!inRange(lat, lon)) {
          drop(QStringLiteral("out of range"), QJsonDocument(value).toJson(QJsonDocument::Compact));
          continue;
        }
        fix = QGeoPositionInfo(QGeoCoordinate(lat, lon), time);
      }
    }
    if (!fix)
      continue;
    if (m_course >= 0)
      fix->setAttribute(QGeoPositionInfo::Direction, m_course);
    if (m_speed >= 0)
      fix->setAttribute(QGeoPositionInfo::GroundSpeed, m_speed);
    deliver(*fix);
  }
}
