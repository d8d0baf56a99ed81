#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <memory>

// A server on 127.0.0.1 that answers with exact bytes, for replies no HTTP
// library would send: a chunked body cut at any point, a connection reset,
// a close without a reply. Whatever the path or method, each request gets
// the next scripted answer (the last one again when the script runs out).
// Every request (headers and announced body read) is counted.
//
//   testhttp::RawReplyServer server;
//   server.script({{headers + "5\r\nhello\r\n", testhttp::RawReplyServer::End::Close}});
//   QUrl url = server.url("/doc");
//
// Thread safety: script() and requests() may be called while it runs.
namespace testhttp {

class RawReplyServer {
public:
  enum class End {
    Close,           // close the connection once the bytes are sent
    Reset,           // abort the connection (a reset) once the bytes are sent
    CloseAfterDelay, // keep it open for delayMs of real time, then close
    KeepOpen,        // keep the connection for the next request on it
  };
  struct Answer {
    QByteArray bytes;
    End end = End::Close;
    int delayMs = 0;
  };

  RawReplyServer();
  ~RawReplyServer();
  RawReplyServer(const RawReplyServer &) = delete;
  RawReplyServer &operator=(const RawReplyServer &) = delete;

  QUrl url(const QString &path = QStringLiteral("/")) const;
  void script(const QList<Answer> &answers);
  // The request lines ("GET /doc HTTP/1.1") in the order they came.
  QList<QByteArray> requests() const;
  // How many connections were accepted.
  int connections() const;

  // Headers of a 200 reply with a chunked body.
  static QByteArray chunkedHeaders(const QByteArray &contentType);
  // One chunk: size line, data, CRLF.
  static QByteArray chunk(const QByteArray &data);

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

} // namespace testhttp
