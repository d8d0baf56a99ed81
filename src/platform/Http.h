#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

namespace platform {

class CurlSession;
class Timer;

// Limits of one transfer. The time-outs run on the Clock, so virtual time
// reaches them without waiting.
struct HttpOptions {
  // No byte for this long ends the transfer as a network error.
  int idleTimeoutMs = 20000;
  // The whole transfer, however it trickles.
  int totalTimeoutMs = 120000;
  // A longer reply (announced or received) is cut off as an error.
  qint64 maxBytes = 8LL * 1024 * 1024;
};

// One transfer. finished() is emitted exactly once, never from inside the
// call that made it. A final status outside 2xx, or 204/205 (Error::Status; status()
// still tells it), a reply whose end did not arrive (short of its announced
// length, or a chunked body without its last chunk), a body over the size
// limit, a time-out, an address or a redirect to anything but http or https
// (Error::Scheme, Error::Redirect) and any TLS error are failures. A request
// is sent once: when the connection closes under it, it fails and is not
// sent again. Error texts never hold an address's query.
//
// Ownership: the parent given to Http::get/post/head (or the caller).
class HttpReply : public QObject {
  Q_OBJECT
public:
  enum class Error { None, Network, Security, Timeout, TooLarge, Truncated, Redirect, Status, Scheme };

  ~HttpReply() override;

  bool isFinished() const { return m_finished; }
  bool ok() const { return m_finished && m_error == Error::None; }
  Error error() const { return m_error; }
  // The failure in words, with every address's query removed.
  QString errorString() const { return m_errorString; }
  int status() const { return m_status; }
  QByteArray body() const { return m_body; }
  // The body length a HEAD reply announces, -1 when it announces none.
  qint64 headLength() const { return m_headLength; }
  QUrl url() const { return m_url; }
  void abort();

signals:
  void progress(qint64 received, qint64 total); // total -1 when not announced
  void finished();

private:
  friend class Http;
  friend class CurlSession;
  enum class Method { Get, Head, Post };
  HttpReply(const QUrl &url, const HttpOptions &options, QObject *parent);
  void start(Method method, const QByteArray &form);
  bool send();
  void onBytes();
  void onDone(int result);
  void follow(const QUrl &target);
  void fail(Error error, const QString &text);
  void failLater(Error error, const QString &text);
  void end();
  void release();
  static size_t onHeader(char *data, size_t size, size_t count, void *self);
  static size_t onBody(char *data, size_t size, size_t count, void *self);
  static int onRequest(void *self, char *peerAddress, char *localAddress, int peerPort, int localPort);

  void *m_easy = nullptr;
  void *m_headers = nullptr;
  QUrl m_url;
  QUrl m_current;
  Method m_method = Method::Get;
  QByteArray m_form;
  HttpOptions m_options;
  QByteArray m_body;
  QByteArray m_location;
  qint64 m_announced = -1;
  qint64 m_headLength = -1;
  qint64 m_reported = 0;
  int m_status = 0;
  int m_redirects = 0;
  int m_sent = 0;
  bool m_inHeaders = true;
  bool m_tooLarge = false;
  bool m_sentAgain = false;
  bool m_active = false;
  Error m_error = Error::None;
  QString m_errorString;
  bool m_finished = false;
  Timer *m_idle;
  Timer *m_total;
};

// The app's thin HTTP client: every transfer runs on the user-interface
// thread (see CurlSession). Only http and https addresses are fetched.
class Http {
public:
  using FormFields = QList<std::pair<QString, QString>>;

  static HttpReply *get(const QUrl &url, const HttpOptions &options = {}, QObject *parent = nullptr);
  static HttpReply *head(const QUrl &url, const HttpOptions &options = {}, QObject *parent = nullptr);
  // The fields go form-encoded in the body.
  static HttpReply *post(const QUrl &url, const FormFields &fields, const HttpOptions &options = {},
                         QObject *parent = nullptr);

  // An address for a diagnostic line: no query, no fragment, no user info.
  static QString displayAddress(const QUrl &url);
  // A text with the query of every http(s) address in it removed.
  static QString withoutQueries(const QString &text);
  // The address given as text (spaces and all) as it goes on the wire: a
  // '?' inside the query is sent as %3F.
  static QUrl toUrl(const QString &address);
  // Whether the address is one the client fetches (http or https).
  static bool isWebAddress(const QUrl &url);
};

} // namespace platform
