#include "TestHttpServer.h"

#include <httplib.h>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/socket.h>

namespace testhttp {

namespace {
constexpr size_t CHUNK = 64 * 1024;
constexpr int DROP_GRACE_MS = 500;

// Waits up to ms of real time in small steps, returning early on stop.
void pause(const std::atomic<bool> &stopping, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}
} // namespace

struct Server::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<bool> stopping{false};
  mutable QMutex mutex;
  QHash<QString, Route> routes;
  QList<Request> log;

  void handle(const httplib::Request &req, httplib::Response &res);
};

void Server::Impl::handle(const httplib::Request &req, httplib::Response &res) {
  Request entry;
  entry.method = QByteArray::fromStdString(req.method);
  entry.path = QString::fromStdString(req.path);
  entry.target = QString::fromStdString(req.target);
  entry.body = QByteArray::fromStdString(req.body);
  for (const auto &[name, value] : req.headers)
    entry.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
  for (const auto &[name, value] : req.params)
    entry.params.insert(QString::fromStdString(name), QString::fromStdString(value));

  Route route;
  bool known = false;
  {
    QMutexLocker lock(&mutex);
    log.append(entry);
    auto it = routes.constFind(entry.path);
    if (it != routes.constEnd()) {
      route = *it;
      known = true;
    }
  }
  if (!known) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }

  const std::string type = route.contentType.toStdString();
  auto body = std::make_shared<std::string>(route.body.toStdString());
  size_t partial = size_t(std::clamp<qint64>(route.stallAfter, 0, qint64(body->size())));
  std::atomic<bool> *stop = &stopping;

  switch (route.mode) {
  case Mode::Delay: pause(stopping, route.delayMs); [[fallthrough]];
  case Mode::Normal:
    res.status = route.status;
    res.set_content(*body, type);
    return;
  case Mode::NotFound:
  case Mode::ServerError:
    res.status = route.mode == Mode::NotFound ? 404 : 500;
    res.set_content(*body, type);
    return;
  case Mode::Redirect:
    res.status = route.status >= 300 && route.status < 400 ? route.status : 302;
    res.set_header("Location", route.location.toStdString());
    return;
  case Mode::NoLength:
    res.status = route.status;
    res.set_chunked_content_provider(type, [body](size_t offset, httplib::DataSink &sink) {
      if (offset < body->size()) {
        size_t n = std::min(CHUNK, body->size() - offset);
        sink.write(body->data() + offset, n);
      } else {
        sink.done();
      }
      return true;
    });
    return;
  case Mode::Stall:
    res.status = route.status;
    res.set_content_provider(body->size(), type, [body, partial, stop](size_t offset, size_t, httplib::DataSink &sink) {
      if (offset < partial) {
        sink.write(body->data() + offset, partial - offset);
        return true;
      }
      while (!*stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return false;
    });
    return;
  case Mode::Truncated:
    res.status = route.status;
    res.set_content_provider(body->size(), type, [body, partial](size_t offset, size_t, httplib::DataSink &sink) {
      if (offset < partial) {
        sink.write(body->data() + offset, partial - offset);
        return true;
      }
      return false; // closes the connection short of the announced length
    });
    return;
  case Mode::Drop:
    res.status = route.status;
    res.set_chunked_content_provider(type, [body, partial, stop](size_t offset, httplib::DataSink &sink) {
      if (offset < partial) {
        sink.write(body->data() + offset, partial - offset);
        return true;
      }
      // Closing at once can reach the client together with the bytes
      // before it (or before the client has read the headers), and the
      // client then sees a clean end or nothing at all. Give the client
      // time to read what was sent, so the close is seen mid-reply.
      pause(*stop, DROP_GRACE_MS);
      return false;
    });
    return;
  case Mode::Trickle: {
    res.status = route.status;
    int every = std::max(1, route.delayMs);
    res.set_content_provider(body->size(), type, [body, stop, every](size_t offset, size_t, httplib::DataSink &sink) {
      pause(*stop, every);
      if (*stop || offset >= body->size())
        return false;
      return sink.write(body->data() + offset, 1);
    });
    return;
  }
  case Mode::Huge: {
    res.status = route.status;
    size_t total = size_t(route.hugeBytes);
    auto filler = std::make_shared<std::string>(CHUNK, 'x');
    auto provide = [filler, total, stop](size_t offset, httplib::DataSink &sink) {
      if (*stop || !sink.is_writable())
        return false;
      if (offset >= total) {
        sink.done();
        return true;
      }
      return sink.write(filler->data(), std::min(CHUNK, total - offset));
    };
    if (route.announce)
      res.set_content_provider(
          total, type, [provide](size_t offset, size_t, httplib::DataSink &sink) { return provide(offset, sink); });
    else
      res.set_chunked_content_provider(type, provide);
    return;
  }
  }
}

Server::Server() : d(std::make_unique<Impl>()) {
  // One request per connection, so stop() never waits on an idle keep-alive.
  d->server.set_keep_alive_max_count(1);
  auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->handle(req, res); };
  d->server.Get(".*", handler);
  d->server.Post(".*", handler);
  // The library listens with a backlog of 5: a burst of connections (a
  // report's pictures) overflows it, and each connection dropped waits a
  // second for its retry, which the runner takes for a stalled transfer.
  int listening = -1;
  d->server.set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  d->port = d->server.bind_to_any_port("127.0.0.1");
  if (listening >= 0)
    ::listen(listening, SOMAXCONN); // a listening socket takes the new backlog

  d->thread = std::thread([this] { d->server.listen_after_bind(); });
  while (!d->server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Server::~Server() { stop(); }

void Server::stop() {
  if (!d->thread.joinable())
    return;
  d->stopping = true;
  d->server.stop();
  d->thread.join();
}

int Server::port() const { return d->port; }

QUrl Server::url(const QString &path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(path));
}

void Server::route(const QString &path, const Route &route) {
  QMutexLocker lock(&d->mutex);
  d->routes.insert(path, route);
}

void Server::removeRoute(const QString &path) {
  QMutexLocker lock(&d->mutex);
  d->routes.remove(path);
}

QList<Request> Server::requests() const {
  QMutexLocker lock(&d->mutex);
  return d->log;
}

QList<Request> Server::requests(const QString &path) const {
  QMutexLocker lock(&d->mutex);
  QList<Request> out;
  for (const Request &r : d->log)
    if (r.path == path)
      out.append(r);
  return out;
}

void Server::clearRequests() {
  QMutexLocker lock(&d->mutex);
  d->log.clear();
}

} // namespace testhttp
