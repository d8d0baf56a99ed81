#pragma once

#include "PositionSource.h"

#include <QHostAddress>
#include <QPointer>

class QTcpSocket;
class QUdpSocket;
class QWebSocket;

// A source on a TCP link that reads lines and reconnects with a back-off
// when the link drops or cannot be made.
class TcpLineSource : public PositionSource {
  Q_OBJECT
public:
  static constexpr int CONNECT_TIMEOUT_MS = 10000;
  TcpLineSource(const QString &name, const QString &host, quint16 port, int maxLine, QObject *parent);
  bool isConnected() const;

protected:
  void open() override { connectLink(); }
  void reconnect() override { connectLink(); }
  virtual void linkConnected() {}
  virtual void readLine(const QByteArray &line) = 0;
  QTcpSocket *socket() const { return m_socket; }

private:
  void connectLink();
  QString m_host;
  quint16 m_port;
  int m_maxLine;
  QTcpSocket *m_socket;
  platform::Timer m_connectTimeout;
};

// NMEA 0183 from a TCP server: a chart plotter, a multiplexer, a
// WiFi gateway (usually port 10110).
class NmeaTcpSource : public TcpLineSource {
  Q_OBJECT
public:
  NmeaTcpSource(const QString &host, quint16 port, QObject *parent = nullptr);

protected:
  void readLine(const QByteArray &line) override { readSentence(line); }
};

// gpsd's JSON watch: one TPV report per fix.
class GpsdSource : public TcpLineSource {
  Q_OBJECT
public:
  GpsdSource(const QString &host, quint16 port, QObject *parent = nullptr);

protected:
  void linkConnected() override;
  void readLine(const QByteArray &line) override;
};

// NMEA 0183 datagrams, usually broadcast on the boat's network; each
// datagram holds whole sentences.
//
// A flood of datagrams must not hold the screen's thread: each turn of the
// event loop reads at most BATCH of them, and the socket's notifier brings
// the rest on later turns (what the system's buffer cannot hold it drops).
class NmeaUdpSource : public PositionSource {
  Q_OBJECT
public:
  static constexpr int BATCH = 16;
  static constexpr int MAX_DATAGRAM = 8192;
  NmeaUdpSource(const QString &host, quint16 port, QObject *parent = nullptr);
  // Datagrams that held no sentence worth reading, or were cut at MAX_DATAGRAM.
  int droppedDatagrams() const { return m_droppedDatagrams; }

protected:
  void open() override { bindSocket(); }
  void reconnect() override { bindSocket(); }

private:
  void bindSocket();
  void readDatagrams();
  QString m_host;
  quint16 m_port;
  QUdpSocket *m_socket;
  int m_droppedDatagrams = 0;
};

// A Signal K server's WebSocket stream: navigation.position deltas, with
// the course over ground.
class SignalKSource : public PositionSource {
  Q_OBJECT
public:
  static constexpr qint64 MAX_MESSAGE = 1 << 20;
  SignalKSource(const QString &host, quint16 port, QObject *parent = nullptr);
  ~SignalKSource() override;

  void readMessage(const QString &message);

protected:
  void open() override { connectLink(); }
  void reconnect() override { connectLink(); }

private:
  void connectLink();
  QString m_host;
  quint16 m_port;
  QWebSocket *m_socket;
  // The latest course and speed: the server sends each path as it changes,
  // not always with the position.
  double m_course = -1;
  double m_speed = -1;
};
