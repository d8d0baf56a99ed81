#include "Fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace fishchart::ingest {

namespace {

struct Sink {
  std::FILE *file;
  std::size_t written = 0, cap = 0;
  bool overCap = false;
};

std::size_t onData(char *data, std::size_t size, std::size_t count, void *user) {
  auto *s = static_cast<Sink *>(user);
  const std::size_t n = size * count;
  if (n > s->cap - s->written) {
    s->overCap = true;
    return 0; // aborts the transfer
  }
  if (std::fwrite(data, 1, n, s->file) != n)
    return 0;
  s->written += n;
  return n;
}

std::string withoutQuery(const std::string &url) { return url.substr(0, url.find('?')); }

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

enum class Outcome { Done, Retry, Final };

Outcome attempt(const std::string &url, const std::string &file, const FetchLimits &l, std::string *why) {
  std::FILE *f = std::fopen(file.c_str(), "wb");
  if (!f) {
    *why = "cannot write " + file;
    return Outcome::Final;
  }
  Sink sink{f, 0, l.maxBytes};
  CURL *c = curl_easy_init();
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, l.connectSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, l.totalSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, l.stallSeconds);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "fishchart-ingest");
  if (l.maxBytes < std::size_t(1) << 62)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(l.maxBytes));
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  const bool closed = std::fclose(f) == 0;
  const std::string where = withoutQuery(url);
  if (sink.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
    *why = where + ": reply larger than " + std::to_string(l.maxBytes) + " bytes";
    return Outcome::Final;
  }
  if (rc != CURLE_OK) {
    *why = where + ": " + (message[0] ? std::string(message) : std::string(curl_easy_strerror(rc)));
    return rc == CURLE_WRITE_ERROR ? Outcome::Final : Outcome::Retry;
  }
  if (status < 200 || status > 299) {
    *why = where + ": HTTP status " + std::to_string(status);
    return status >= 500 || status == 429 ? Outcome::Retry : Outcome::Final;
  }
  if (!closed) {
    *why = "cannot write " + file;
    return Outcome::Final;
  }
  return Outcome::Done;
}

} // namespace

bool fetchToFile(const std::string &url, const std::string &file, const FetchLimits &limits, std::string *error) {
  globalInit();
  std::string why;
  long pause = limits.firstPauseMs;
  for (int i = 1; i <= std::max(1, limits.attempts); ++i) {
    const Outcome o = attempt(url, file, limits, &why);
    if (o == Outcome::Done)
      return true;
    if (o == Outcome::Final || i == limits.attempts)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    pause *= 2;
  }
  std::remove(file.c_str());
  if (error)
    *error = why;
  return false;
}

} // namespace fishchart::ingest
