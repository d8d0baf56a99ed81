#include "RawReplyServer.h"

#include <QMutex>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace testhttp {

namespace {
constexpr int POLL_MS = 10;

void closeNow(int fd, bool reset) {
  if (reset) {
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  ::close(fd);
}
} // namespace

struct RawReplyServer::Impl {
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  mutable QMutex mutex;
  QList<Answer> answers;
  QList<QByteArray> requests;
  int connections = 0;
  std::vector<std::thread> workers;

  // Reads one request; false when the peer went away or the server stops.
  bool readRequest(int fd, QByteArray &pending) {
    qsizetype end = -1;
    qint64 need = -1;
    for (;;) {
      if (end < 0 && (end = pending.indexOf("\r\n\r\n")) >= 0) {
        need = end + 4;
        for (const QByteArray &line : pending.left(end).split('\n'))
          if (line.toLower().startsWith("content-length:"))
            need += line.mid(15).trimmed().toLongLong();
      }
      if (need >= 0 && pending.size() >= need) {
        QMutexLocker lock(&mutex);
        requests.append(pending.left(pending.indexOf("\r\n")));
        pending.remove(0, need);
        return true;
      }
      pollfd p{fd, POLLIN, 0};
      if (stopping)
        return false;
      if (::poll(&p, 1, POLL_MS) <= 0)
        continue;
      char buffer[4096];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0)
        return false;
      pending.append(buffer, n);
    }
  }

  void serve(int fd) {
    QByteArray pending;
    int index = 0;
    while (readRequest(fd, pending)) {
      Answer answer;
      {
        QMutexLocker lock(&mutex);
        if (answers.isEmpty())
          break;
        answer = answers.at(std::min<qsizetype>(index++, answers.size() - 1));
      }
      const char *data = answer.bytes.constData();
      for (qsizetype left = answer.bytes.size(); left > 0;) {
        ssize_t n = ::send(fd, data, size_t(left), MSG_NOSIGNAL);
        if (n <= 0)
          break;
        data += n;
        left -= n;
      }
      if (answer.end == End::KeepOpen)
        continue;
      if (answer.end == End::CloseAfterDelay) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
        while (!stopping && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      closeNow(fd, answer.end == End::Reset);
      return;
    }
    ::close(fd);
  }
};

RawReplyServer::RawReplyServer() : d(std::make_unique<Impl>()) {
  d->listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(d->listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(d->listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
  ::listen(d->listener, 16);
  socklen_t length = sizeof address;
  ::getsockname(d->listener, reinterpret_cast<sockaddr *>(&address), &length);
  d->port = ntohs(address.sin_port);
  d->acceptor = std::thread([this] {
    while (!d->stopping) {
      pollfd p{d->listener, POLLIN, 0};
      if (::poll(&p, 1, POLL_MS) <= 0)
        continue;
      int fd = ::accept(d->listener, nullptr, nullptr);
      if (fd < 0)
        continue;
      QMutexLocker lock(&d->mutex);
      ++d->connections;
      d->workers.emplace_back([this, fd] { d->serve(fd); });
    }
  });
}

RawReplyServer::~RawReplyServer() {
  d->stopping = true;
  d->acceptor.join();
  for (std::thread &worker : d->workers)
    worker.join();
  ::close(d->listener);
}

QUrl RawReplyServer::url(const QString &path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(path));
}

void RawReplyServer::script(const QList<Answer> &answers) {
  QMutexLocker lock(&d->mutex);
  d->answers = answers;
}

QList<QByteArray> RawReplyServer::requests() const {
  QMutexLocker lock(&d->mutex);
  return d->requests;
}

int RawReplyServer::connections() const {
  QMutexLocker lock(&d->mutex);
  return d->connections;
}

QByteArray RawReplyServer::chunkedHeaders(const QByteArray &contentType) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nTransfer-Encoding: chunked\r\n\r\n";
}

QByteArray RawReplyServer::chunk(const QByteArray &data) {
  return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace testhttp
