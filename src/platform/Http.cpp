#include "Http.h"

#include "Clock.h"
#include "Log.h"
#include "NetworkActivity.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace platform {

namespace {
constexpr int MAX_REDIRECTS = 5;
constexpr qint64 READ_BUFFER_BYTES = 256 * 1024;
// A body that grows past this gets room for the whole cap at once.
constexpr qint64 EARLY_BYTES = 1024 * 1024;

QNetworkRequest makeRequest(const QUrl &url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(MAX_REDIRECTS);
  // Without this Qt inflates gzip bodies, and the announced length no longer
  // tells a cut-off reply from a whole one.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  return request;
}

bool isSecurityError(QNetworkReply::NetworkError error) {
  return error == QNetworkReply::SslHandshakeFailedError || error == QNetworkReply::InsecureRedirectError;
}
} // namespace

HttpReply::HttpReply(QNetworkReply *reply, const QUrl &url, const HttpOptions &options, QObject *parent) :
    QObject(parent), m_reply(reply), m_url(url), m_options(options), m_idle(new Timer(this)), m_total(new Timer(this)) {
  NetworkActivity::track(reply);
  // Without a bound Qt's network thread reads on into memory as fast as the
  // peer sends, however busy this thread is and whatever the cap says.
  reply->setReadBufferSize(READ_BUFFER_BYTES);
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
  m_idle->start(m_options.idleTimeoutMs);
  m_total->start(m_options.totalTimeoutMs);

  connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
    m_idle->start(m_options.idleTimeoutMs);
    QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A HEAD reply announces the length of a body it never sends.
    bool head = m_reply->operation() == QNetworkAccessManager::HeadOperation;
    m_announced = length.isValid() && !head ? length.toLongLong() : -1;
    if (m_announced > m_options.maxBytes)
      fail(Error::TooLarge, QStringLiteral("Reply of %1 bytes is over the limit of %2: %3")
                                .arg(m_announced)
                                .arg(m_options.maxBytes)
                                .arg(Http::displayAddress(m_url)));
  });
  connect(reply, &QNetworkReply::readyRead, this, &HttpReply::onReadyRead);
  connect(reply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
    if (target.scheme() == u"http" || target.scheme() == u"https") {
      emit m_reply->redirectAllowed();
      return;
    }
    fail(Error::Redirect, QStringLiteral("Redirect to a %1 address refused: %2")
                              .arg(target.scheme().isEmpty() ? QStringLiteral("relative") : target.scheme())
                              .arg(Http::displayAddress(m_url)));
  });
  // TLS errors are never ignored: the handshake fails and finished() reports it.
  connect(reply, &QNetworkReply::finished, this, &HttpReply::onFinished);
}

HttpReply::~HttpReply() {
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
  }
}

void HttpReply::onReadyRead() {
  if (m_finished || !m_reply)
    return;
  m_idle->start(m_options.idleTimeoutMs);
  // The cap is checked before the bytes are taken, so the body never holds more.
  if (m_body.size() + m_reply->bytesAvailable() > m_options.maxBytes) {
    fail(Error::TooLarge, QStringLiteral("Reply over the limit of %1 bytes: %2")
                              .arg(m_options.maxBytes)
                              .arg(Http::displayAddress(m_url)));
    return;
  }
  take();
  emit progress(m_body.size(), m_announced);
}

// Reads what has arrived straight into the body. Room for the announced
// length, or past the first megabyte for the whole cap, is set aside once, so
// the body is not copied again as it grows (pages set aside but not written
// take no memory).
void HttpReply::take() {
  qint64 available = m_reply->bytesAvailable();
  if (available <= 0)
    return;
  qint64 size = m_body.size();
  if (size + available > m_body.capacity()) {
    qint64 room = m_announced >= 0 ? m_announced : (size + available > EARLY_BYTES ? m_options.maxBytes : EARLY_BYTES);
    m_body.reserve(std::min(std::max(room, size + available), m_options.maxBytes + 1));
  }
  m_body.resize(size + available);
  qint64 n = m_reply->read(m_body.data() + size, available);
  m_body.resize(size + std::max<qint64>(n, 0));
}

void HttpReply::onFinished() {
  if (m_finished || !m_reply)
    return;
  if (m_body.size() + m_reply->bytesAvailable() > m_options.maxBytes) {
    fail(Error::TooLarge, QStringLiteral("Reply over the limit of %1 bytes: %2")
                              .arg(m_options.maxBytes)
                              .arg(Http::displayAddress(m_url)));
    return;
  }
  take();
  m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Only a 2xx body is data. A redirect loop, a 3xx Qt did not follow, a 1xx,
  // every error page and a 204/205 (which by definition carry no document)
  // end here, before an empty or foreign body could be taken as a good
  // document and stored over the offline copy.
  QNetworkReply::NetworkError error = m_reply->error();
  bool refusedByQt = error != QNetworkReply::NoError && m_status < 400;
  bool noContent = m_status == 204 || m_status == 205;
  if (m_status != 0 && (m_status < 200 || m_status > 299 || noContent) && !refusedByQt) {
    fail(Error::Status,
         QStringLiteral("Server replied with status %1: %2").arg(m_status).arg(Http::displayAddress(m_url)));
    return;
  }
  if (error != QNetworkReply::NoError) {
    QString text = m_reply->errorString();
    // Qt writes the whole address into its texts; take every spelling out.
    for (const QString &spelling : {m_url.toString(), QString::fromLatin1(m_url.toEncoded()), m_url.toDisplayString(),
                                    m_reply->url().toString(), QString::fromLatin1(m_reply->url().toEncoded())})
      if (!spelling.isEmpty())
        text.replace(spelling, Http::displayAddress(m_url));
    fail(isSecurityError(error) ? Error::Security : Error::Network, Http::withoutQueries(text));
    return;
  }
  if (m_announced >= 0 && m_body.size() < m_announced) {
    fail(Error::Truncated, QStringLiteral("Reply cut off after %1 of %2 bytes: %3")
                               .arg(m_body.size())
                               .arg(m_announced)
                               .arg(Http::displayAddress(m_url)));
    return;
  }
  end();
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
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
  }
  end();
}

void HttpReply::end() {
  m_finished = true;
  m_idle->stop();
  m_total->stop();
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
  }
  emit finished();
}

QNetworkAccessManager *Http::manager() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) {
    manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
  }
  return manager;
}

HttpReply *Http::get(const QUrl &url, const HttpOptions &options, QObject *parent) {
  return new HttpReply(manager()->get(makeRequest(url)), url, options, parent);
}

HttpReply *Http::head(const QUrl &url, const HttpOptions &options, QObject *parent) {
  return new HttpReply(manager()->head(makeRequest(url)), url, options, parent);
}

HttpReply *Http::post(const QUrl &url, const FormFields &fields, const HttpOptions &options, QObject *parent) {
  QUrlQuery form;
  for (const auto &[name, value] : fields)
    form.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                      QString::fromLatin1(QUrl::toPercentEncoding(value)));
  QNetworkRequest request = makeRequest(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
  QByteArray body = form.query(QUrl::FullyEncoded).toLatin1();
  return new HttpReply(manager()->post(request, body), url, options, parent);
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
