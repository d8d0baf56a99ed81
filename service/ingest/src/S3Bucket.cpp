#include "S3Bucket.h"

#include <curl/curl.h>

#include <QByteArrayList>
#include <QCryptographicHash>

#include <mutex>

namespace fishchart::ingest {

namespace {

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Keys are paths of plain names: each byte outside the unreserved set is percent-encoded, slashes kept.
std::string encodedKey(const std::string &key) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : key) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '/') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

struct Reply {
  long status = 0;
  std::string headers;
};

std::size_t ignoreBody(char *, std::size_t size, std::size_t count, void *) { return size * count; }

std::size_t onHeader(char *data, std::size_t size, std::size_t count, void *user) {
  static_cast<Reply *>(user)->headers.append(data, size * count);
  return size * count;
}

struct Upload {
  const std::string *bytes;
  std::size_t at = 0;
};

std::size_t onRead(char *to, std::size_t size, std::size_t count, void *user) {
  auto *u = static_cast<Upload *>(user);
  const std::size_t n = std::min(size * count, u->bytes->size() - u->at);
  std::copy_n(u->bytes->data() + u->at, n, to);
  u->at += n;
  return n;
}

std::string sha256Hex(const std::string &bytes) {
  return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

} // namespace

S3Bucket::S3Bucket(S3Config config) : config_(std::move(config)) {
  while (!config_.url.empty() && config_.url.back() == '/')
    config_.url.pop_back();
}

namespace {

// One signed request; false with a line (the key, the status) in *error when it could not be made.
bool request(const S3Config &cfg, const char *method, const std::string &key, const std::string *body,
             const std::string &contentType, Reply *reply, std::string *error) {
  globalInit();
  CURL *c = curl_easy_init();
  if (!c) {
    *error = "cannot make a request";
    return false;
  }
  const std::string url = cfg.url + '/' + encodedKey(key);
  const std::string sigv4 = "aws:amz:" + cfg.region + ":s3";
  const std::string credentials = cfg.accessKey + ':' + cfg.secretKey;
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_AWS_SIGV4, sigv4.c_str());
  curl_easy_setopt(c, CURLOPT_USERPWD, credentials.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, cfg.totalSeconds);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ignoreBody);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, reply);
  // S3 signs the payload's hash too, and wants it as a header of its own.
  curl_slist *headers = nullptr;
  const std::string payload = "x-amz-content-sha256: " + sha256Hex(body ? *body : std::string());
  headers = curl_slist_append(headers, payload.c_str());
  const std::string type = "Content-Type: " + contentType;
  Upload upload{body};
  if (body) {
    headers = curl_slist_append(headers, type.c_str());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(body->size()));
  } else if (std::string(method) == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  const CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply->status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  if (rc != CURLE_OK) {
    *error = std::string(method) + ' ' + key + ": " + (message[0] ? message : curl_easy_strerror(rc));
    return false;
  }
  return true;
}

void setError(std::string *error, const std::string &why) {
  if (error)
    *error = why;
}

} // namespace

bool S3Bucket::put(const std::string &key, const std::string &bytes, const std::string &contentType,
                   std::string *error) {
  Reply r;
  std::string why;
  if (!request(config_, "PUT", key, &bytes, contentType, &r, &why))
    return setError(error, why), false;
  if (r.status != 200)
    return setError(error, "PUT " + key + ": status " + std::to_string(r.status)), false;
  return true;
}

std::optional<std::string> S3Bucket::etag(const std::string &key, std::string *error) {
  Reply r;
  std::string why;
  if (!request(config_, "HEAD", key, nullptr, {}, &r, &why))
    return setError(error, why), std::nullopt;
  if (r.status != 200)
    return std::nullopt;
  const QByteArray headers = QByteArray::fromStdString(r.headers);
  for (const QByteArray &line : headers.split('\n')) {
    const auto colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "etag") {
      QByteArray v = line.mid(colon + 1).trimmed();
      if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2)
        v = v.mid(1, v.size() - 2);
      return v.toStdString();
    }
  }
  return std::string();
}

bool S3Bucket::remove(const std::string &key, std::string *error) {
  Reply r;
  std::string why;
  if (!request(config_, "DELETE", key, nullptr, {}, &r, &why))
    return setError(error, why), false;
  if (r.status != 204 && r.status != 200 && r.status != 404)
    return setError(error, "DELETE " + key + ": status " + std::to_string(r.status)), false;
  return true;
}

} // namespace fishchart::ingest
