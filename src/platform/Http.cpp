#include "Http.h"

#include "Clock.h"
#include "CurlSession.h"
#include "Log.h"
#include "NetworkActivity.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrlQuery>

#include <curl/curl.h>

namespace platform {

namespace {
constexpr int MAX_REDIRECTS = 5;
constexpr long RECEIVE_BUFFER_BYTES = 256 * 1024;
// A body that grows past this gets room for the whole cap at once.
constexpr qint64 EARLY_BYTES = 1024 * 1024;

bool isSecurityError(CURLcode code) {
  switch (code) {
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_ISSUER_ERROR:
  case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
  case CURLE_SSL_INVALIDCERTSTATUS:
  case CURLE_SSL_CRL_BADFILE:
  case CURLE_USE_SSL_FAILED:
  case CURLE_SSL_ENGINE_NOTFOUND:
  case CURLE_SSL_ENGINE_SETFAILED:
  case CURLE_SSL_ENGINE_INITFAILED:
  case CURLE_SSL_CLIENTCERT: return true;
  default: return false;
  }
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

HttpReply::HttpReply(const QUrl &url, const HttpOptions &options, QObject *parent) :
    QObject(parent), m_url(url), m_current(url), m_options(options), m_idle(new Timer(this)), m_total(new Timer(this)) {
  m_idle->setSingleShot(true);
  m_total->setSingleShot(true);
  connect(m_idle, &Timer::timeout, this, [this] {
    fail(Error::Timeout, QStringLiteral("Connection timed out (no data for %1 ms): %2")
                             .arg(m_options.idleTimeoutMs)
                             .arg(Http::displayAddress(m_url)));
  });
  connect(m_total, &Timer::timeout, this, [this] {
    fail(Error::Timeout, QStringLiteral("Transfer timed out after %1 ms: %2")
                             .arg(m_options.totalTimeoutMs)
                             .arg(Http::displayAddress(m_url)));
  });
}

HttpReply::~HttpReply() { release(); }

void HttpReply::start(Method method, const QByteArray &form) {
  m_method = method;
  m_form = form;
  if (!Http::isWebAddress(m_url)) {
    failLater(Error::Scheme,
              QStringLiteral("Address refused, only http and https are fetched: %1")
                  .arg(m_url.scheme().isEmpty() ? QStringLiteral("(no scheme)") : Http::displayAddress(m_url)));
    return;
  }
  NetworkActivity::track(this);
  m_idle->start(m_options.idleTimeoutMs);
  m_total->start(m_options.totalTimeoutMs);
  if (!send())
    failLater(Error::Network, QStringLiteral("Transfer could not start: %1").arg(Http::displayAddress(m_url)));
}

// Sets up the handle for the current address and hands it to the session.
bool HttpReply::send() {
  CurlSession *session = CurlSession::instance();
  if (!session)
    return false;
  if (!m_easy)
    m_easy = curl_easy_init();
  if (!m_easy)
    return false;
  CURL *easy = m_easy;
  curl_easy_reset(easy);
  m_body.clear();
  m_location.clear();
  m_announced = -1;
  m_headLength = -1;
  m_reported = 0;
  m_status = 0;
  m_sent = 0;
  m_inHeaders = true;

  const QByteArray address = m_current.toEncoded();
  curl_easy_setopt(easy, CURLOPT_URL, address.constData());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SHARE, session->share());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Redirects are followed here, one checked address at a time.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // A transfer goes straight to its host: no proxy is taken from the environment.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0");
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpReply::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpReply::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &HttpReply::onRequest);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
  // TLS: the peer and its name are always checked (the library's default).
  if (m_headers)
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
  curl_slist *headers = nullptr;
  // A gzip body would hide whether the announced length arrived.
  headers = curl_slist_append(headers, "Accept-Encoding: identity");
  // A form goes at once, without waiting for the server's go-ahead.
  headers = curl_slist_append(headers, "Expect:");
  m_headers = headers;
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  switch (m_method) {
  case Method::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
  case Method::Head: curl_easy_setopt(easy, CURLOPT_NOBODY, 1L); break;
  case Method::Post:
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_form.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, m_form.constData());
    break;
  }
  return session->add(easy, this);
}

// Called before each request goes on the wire. The library sends a request
// again by itself when a reused connection closes before any reply; that
// second sending is refused, so nothing is ever sent twice.
int HttpReply::onRequest(void *self, char *peerAddress, char *, int peerPort, int localPort) {
  auto *reply = static_cast<HttpReply *>(self);
  if (peerAddress && QHostAddress(QString::fromLatin1(peerAddress)).isLoopback())
    NetworkActivity::connected(reply, quint16(localPort), quint16(peerPort));
  if (++reply->m_sent == 1) {
    // Progress too: a transfer held back by a busy thread is not stalled.
    reply->m_active = true;
    if (CurlSession *session = CurlSession::instance())
      session->touched(reply);
    return CURL_PREREQFUNC_OK;
  }
  reply->m_sentAgain = true;
  return CURL_PREREQFUNC_ABORT;
}

size_t HttpReply::onHeader(char *data, size_t size, size_t count, void *self) {
  auto *reply = static_cast<HttpReply *>(self);
  const size_t length = size * count;
  const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
  reply->m_active = true;
  if (CurlSession *session = CurlSession::instance())
    session->touched(reply);
  if (line.startsWith("HTTP/")) {
    // A new block of headers: an interim 1xx one, or the final one.
    const QList<QByteArray> parts = line.split(' ');
    reply->m_status = parts.size() > 1 ? parts[1].toInt() : 0;
    reply->m_announced = -1;
    reply->m_headLength = -1;
    reply->m_location.clear();
    reply->m_inHeaders = true;
    return length;
  }
  const qsizetype colon = line.indexOf(':');
  if (colon > 0) {
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    // A HEAD reply announces the length of a body it never sends.
    if (name == "content-length") {
      bool ok = false;
      const qint64 announced = value.toLongLong(&ok);
      (reply->m_method == Method::Head ? reply->m_headLength : reply->m_announced) =
          ok && announced >= 0 ? announced : -1;
    } else if (name == "location") {
      reply->m_location = value;
    }
    return length;
  }
  if (line.isEmpty()) {
    reply->m_inHeaders = false;
    if (reply->m_announced > reply->m_options.maxBytes) {
      reply->m_tooLarge = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  return length;
}

// Takes what has arrived straight into the body. Room for the announced
// length, or past the first megabyte for the whole cap, is set aside once, so
// the body is not copied again as it grows (pages set aside but not written
// take no memory). The cap is checked before the bytes are taken.
size_t HttpReply::onBody(char *data, size_t size, size_t count, void *self) {
  auto *reply = static_cast<HttpReply *>(self);
  const qint64 length = qint64(size * count);
  reply->m_active = true;
  if (CurlSession *session = CurlSession::instance())
    session->touched(reply);
  // The body of a redirect is not data.
  if (isRedirect(reply->m_status) && !reply->m_location.isEmpty())
    return size_t(length);
  QByteArray &body = reply->m_body;
  const qint64 have = body.size();
  if (have + length > reply->m_options.maxBytes) {
    reply->m_tooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  if (have + length > body.capacity()) {
    const qint64 room = reply->m_announced >= 0
                            ? reply->m_announced
                            : (have + length > EARLY_BYTES ? reply->m_options.maxBytes : EARLY_BYTES);
    body.reserve(std::min(std::max(room, have + length), reply->m_options.maxBytes + 1));
  }
  body.append(data, qsizetype(length));
  return size_t(length);
}

void HttpReply::onBytes() {
  if (m_finished || !m_active)
    return;
  m_active = false;
  NetworkActivity::touch(this);
  m_idle->start(m_options.idleTimeoutMs);
  if (m_body.size() != m_reported && !(isRedirect(m_status) && !m_location.isEmpty())) {
    m_reported = m_body.size();
    emit progress(m_body.size(), m_announced);
  }
}

void HttpReply::onDone(int result) {
  if (m_finished)
    return;
  const CURLcode code = CURLcode(result);
  const QString where = Http::displayAddress(m_url);
  if (m_tooLarge) {
    fail(Error::TooLarge,
         m_announced > m_options.maxBytes
             ? QStringLiteral("Reply of %1 bytes is over the limit of %2: %3")
                   .arg(m_announced)
                   .arg(m_options.maxBytes)
                   .arg(where)
             : QStringLiteral("Reply over the limit of %1 bytes: %2").arg(m_options.maxBytes).arg(where));
    return;
  }
  if (m_sentAgain) {
    fail(Error::Network,
         QStringLiteral("Connection closed before the reply; the request is not sent again: %1").arg(where));
    return;
  }
  // Only a 2xx body is data. A redirect loop, a 3xx not followed, a 1xx,
  // every error page and a 204/205 (which by definition carry no document)
  // end here, before an empty or foreign body could be taken as a good
  // document and stored over the offline copy.
  const bool headersDone = m_status != 0 && !m_inHeaders;
  if (headersDone && isRedirect(m_status) && !m_location.isEmpty() && code == CURLE_OK) {
    follow(m_current.resolved(QUrl::fromEncoded(m_location)));
    return;
  }
  if (headersDone && isRedirect(m_status) && code == CURLE_OK) {
    fail(Error::Network, QStringLiteral("Redirect without a target: %1").arg(where));
    return;
  }
  if (headersDone && (m_status < 200 || m_status > 299 || m_status == 204 || m_status == 205)) {
    fail(Error::Status, QStringLiteral("Server replied with status %1: %2").arg(m_status).arg(where));
    return;
  }
  if (code != CURLE_OK) {
    QString text = QString::fromUtf8(curl_easy_strerror(code));
    fail(isSecurityError(code) ? Error::Security : Error::Network,
         Http::withoutQueries(QStringLiteral("%1: %2").arg(text, where)));
    return;
  }
  // The library already fails a short body; kept so the rule holds here too.
  if (m_announced >= 0 && m_body.size() < m_announced) {
    fail(Error::Truncated,
         QStringLiteral("Reply cut off after %1 of %2 bytes: %3").arg(m_body.size()).arg(m_announced).arg(where));
    return;
  }
  end();
}

void HttpReply::follow(const QUrl &target) {
  if (!Http::isWebAddress(target)) {
    fail(Error::Redirect, QStringLiteral("Redirect to a %1 address refused: %2")
                              .arg(target.scheme().isEmpty() ? QStringLiteral("relative") : target.scheme())
                              .arg(Http::displayAddress(m_url)));
    return;
  }
  if (++m_redirects > MAX_REDIRECTS) {
    fail(Error::Status,
         QStringLiteral("Server replied with status %1: %2").arg(m_status).arg(Http::displayAddress(m_url)));
    return;
  }
  // As browsers do: a 303, and a 301 or 302 after a POST, go on as a GET.
  if (m_status == 303 || (m_method == Method::Post && (m_status == 301 || m_status == 302)))
    m_method = m_method == Method::Head ? Method::Head : Method::Get;
  m_current = target;
  if (!send())
    fail(Error::Network, QStringLiteral("Transfer could not start: %1").arg(Http::displayAddress(m_url)));
}

void HttpReply::abort() {
  fail(Error::Network, QStringLiteral("Operation canceled: %1").arg(Http::displayAddress(m_url)));
}

void HttpReply::fail(Error error, const QString &text) {
  if (m_finished)
    return;
  m_error = error;
  m_errorString = text;
  m_body.clear();
  qCDebug(lcPlatform).noquote() << "Http::fail::" << text;
  end();
}

// For a failure known before anything went out: reported on the next turn of
// the event loop, like every other ending.
void HttpReply::failLater(Error error, const QString &text) {
  QMetaObject::invokeMethod(
      this, [this, error, text] { fail(error, text); }, Qt::QueuedConnection);
}

void HttpReply::end() {
  m_finished = true;
  m_idle->stop();
  m_total->stop();
  release();
  emit finished();
}

void HttpReply::release() {
  NetworkActivity::untrack(this);
  if (m_easy) {
    if (CurlSession *session = CurlSession::instance())
      session->remove(m_easy);
    curl_easy_cleanup(m_easy);
    m_easy = nullptr;
  }
  if (m_headers) {
    curl_slist_free_all(static_cast<curl_slist *>(m_headers));
    m_headers = nullptr;
  }
}

HttpReply *Http::get(const QUrl &url, const HttpOptions &options, QObject *parent) {
  auto *reply = new HttpReply(url, options, parent);
  reply->start(HttpReply::Method::Get, {});
  return reply;
}

HttpReply *Http::head(const QUrl &url, const HttpOptions &options, QObject *parent) {
  auto *reply = new HttpReply(url, options, parent);
  reply->start(HttpReply::Method::Head, {});
  return reply;
}

HttpReply *Http::post(const QUrl &url, const FormFields &fields, const HttpOptions &options, QObject *parent) {
  QUrlQuery form;
  for (const auto &[name, value] : fields)
    form.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                      QString::fromLatin1(QUrl::toPercentEncoding(value)));
  auto *reply = new HttpReply(url, options, parent);
  reply->start(HttpReply::Method::Post, form.query(QUrl::FullyEncoded).toLatin1());
  return reply;
}

bool Http::isWebAddress(const QUrl &url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QString Http::displayAddress(const QUrl &url) {
  return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

QString Http::withoutQueries(const QString &text) {
  static const QRegularExpression address(QStringLiteral(R"(((?:https?|ftp|file)://[^\s?#"'<>]*)[?#][^\s"'<>]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression userInfo(QStringLiteral(R"(((?:https?)://)[^\s/@"'<>]*@)"),
                                           QRegularExpression::CaseInsensitiveOption);
  QString out = text;
  out.replace(address, QStringLiteral("\\1"));
  out.replace(userInfo, QStringLiteral("\\1"));
  return out;
}

QUrl Http::toUrl(const QString &address) {
  QUrl url(address, QUrl::TolerantMode);
  // Addresses that already held a query get a second "?rnd=" appended; a
  // literal '?' inside a query is refused by strict servers, so it travels
  // encoded (it decodes to the same value).
  if (url.hasQuery()) {
    QString query = url.query(QUrl::FullyEncoded);
    if (query.contains(u'?')) {
      query.replace(u'?', QStringLiteral("%3F"));
      url.setQuery(query, QUrl::StrictMode);
    }
  }
  return url;
}

} // namespace platform
