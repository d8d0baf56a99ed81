#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

// A scriptable HTTP server for tests, on 127.0.0.1 and a free port, serving
// from a thread of its own. Each route is an exact path (any method: GET,
// HEAD, POST) with a canned reply and a mode that misbehaves on purpose.
// Unknown paths answer 404. Every request is recorded.
//
//   testhttp::Server server;                       // started; port() is set
//   server.route("/chart/service/config.php", testhttp::Route("<config/>"));
//   server.route("/img.png", testhttp::Route(testhttp::Mode::Stall, png).after(100));
//   QUrl url = server.url("/chart/");              // http://127.0.0.1:PORT/chart/
//   ... server.requests("/chart/service/config.php").size() ...
//
// Modes (real-time waits are short; time-outs in the app run on the virtual
// clock, so a test never waits for them):
// - Normal: status, content type and body, with Content-Length.
// - Delay: as Normal after delayMs of real time.
// - Stall: announces the whole body, sends its first stallAfter bytes, then
//   sends nothing more until the server stops.
// - Drop: no length (chunked), sends the first stallAfter bytes, then closes
//   the connection.
// - NotFound / ServerError: 404 / 500 with the body.
// - NoLength: the body chunked, with no Content-Length.
// - Truncated: announces the whole body, sends stallAfter bytes, closes.
// - Huge: hugeBytes of filler, announced unless announce is false; ends
//   early when the client goes away.
// - Redirect: status 302 (or status when 3xx) to location.
// - Trickle: announces the whole body and sends it one byte every delayMs
//   of real time, so the transfer never stalls and takes its time.
//
// Thread safety: route(), requests() and clear() may be called while the
// server runs.
namespace testhttp {

enum class Mode { Normal, Delay, Stall, Drop, NotFound, ServerError, NoLength, Truncated, Huge, Redirect, Trickle };

struct Route {
  Mode mode = Mode::Normal;
  QByteArray body;
  QByteArray contentType = "text/xml; charset=utf-8";
  int status = 200;
  int delayMs = 0;
  qint64 stallAfter = 0;
  qint64 hugeBytes = 64LL * 1024 * 1024;
  bool announce = true;
  QByteArray location;

  Route() = default;
  explicit Route(const QByteArray &body, Mode mode = Mode::Normal) : mode(mode), body(body) {}
  explicit Route(Mode mode, const QByteArray &body = QByteArray()) : mode(mode), body(body) {}
  Route &type(const QByteArray &t) { return contentType = t, *this; }
  Route &withStatus(int s) { return status = s, *this; }
  Route &delay(int ms) { return delayMs = ms, *this; }
  Route &after(qint64 bytes) { return stallAfter = bytes, *this; }
  Route &huge(qint64 bytes, bool announced = true) { return hugeBytes = bytes, announce = announced, *this; }
  Route &to(const QByteArray &address) { return location = address, *this; }
};

struct Request {
  QByteArray method;
  QString path;
  QString target; // path and query as sent
  QByteArray body;
  QHash<QByteArray, QByteArray> headers; // names in lower case
  QHash<QString, QString> params;        // query and form fields, decoded
};

class Server {
public:
  Server();
  ~Server();
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  int port() const;
  // http://127.0.0.1:PORT followed by path.
  QUrl url(const QString &path = QStringLiteral("/")) const;
  QString urlText(const QString &path = QStringLiteral("/")) const { return url(path).toString(); }

  void route(const QString &path, const Route &route);
  void removeRoute(const QString &path);
  QList<Request> requests() const;
  QList<Request> requests(const QString &path) const;
  void clearRequests();

  // Stops serving; ends stalled replies. Also done by the destructor.
  void stop();

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

} // namespace testhttp
