#include "fishchart/service/Server.h"

#include "Documents.h"
#include "fishchart/service/Users.h"

#include <httplib.h>

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace fs = std::filesystem;

namespace fishchart::service {

namespace {

constexpr const char *XmlType = "text/xml; charset=utf-8";
constexpr std::uintmax_t MaxFileBytes = 64u * 1024 * 1024;

// Failed logins per client address within a sliding minute. Attempts still being
// checked count too, so a burst of parallel guesses cannot slip past the limit.
class LoginLimiter {
public:
  explicit LoginLimiter(int limit) : limit_(limit) {}

  bool begin(const std::string &addr) {
    std::lock_guard lock(mutex_);
    auto &s = states_[addr];
    prune(s);
    if (int(s.failures.size()) + s.inFlight >= limit_)
      return false;
    ++s.inFlight;
    return true;
  }

  void end(const std::string &addr, bool failed) {
    std::lock_guard lock(mutex_);
    auto &s = states_[addr];
    --s.inFlight;
    if (failed)
      s.failures.push_back(Clock::now());
    if (states_.size() > 4096) // forget quiet addresses so the table stays small
      for (auto it = states_.begin(); it != states_.end();) {
        prune(it->second);
        it = it->second.failures.empty() && it->second.inFlight == 0 ? states_.erase(it) : std::next(it);
      }
  }

private:
  using Clock = std::chrono::steady_clock;
  struct State {
    std::deque<Clock::time_point> failures;
    int inFlight = 0;
  };
  static void prune(State &s) {
    const auto horizon = Clock::now() - std::chrono::minutes(1);
    while (!s.failures.empty() && s.failures.front() < horizon)
      s.failures.pop_front();
  }
  int limit_;
  std::mutex mutex_;
  std::unordered_map<std::string, State> states_;
};

bool readFile(const fs::path &file, std::string *out) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec))
    return false;
  const auto size = fs::file_size(file, ec);
  if (ec || size > MaxFileBytes)
    return false;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return false;
  out->resize(size);
  in.read(out->data(), std::streamsize(size));
  out->resize(std::size_t(in.gcount()));
  return true;
}

// True when `inner` lies inside `root`; both canonical.
bool isInside(const fs::path &inner, const fs::path &root) {
  auto r = root.begin();
  auto i = inner.begin();
  for (; r != root.end(); ++r, ++i)
    if (i == inner.end() || *i != *r)
      return false;
  return i != inner.end();
}

// A decimal identifier of 1 to 9 digits ("007" is 7), or -1.
int parseId(const std::string &text) {
  if (text.empty() || text.size() > 9)
    return -1;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string contentType(const fs::path &file) {
  const auto ext = file.extension().string();
  if (ext == ".png")
    return "image/png";
  if (ext == ".jpg" || ext == ".jpeg")
    return "image/jpeg";
  if (ext == ".css")
    return "text/css; charset=utf-8";
  if (ext == ".xml")
    return XmlType;
  if (ext == ".html" || ext == ".htm")
    return "text/html; charset=utf-8";
  if (ext == ".txt")
    return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// The path as the log may hold it: never a query, no control characters.
std::string loggablePath(const std::string &path) {
  std::string out;
  for (unsigned char c : path) {
    if (c == '?' || c == '#' || out.size() > 256)
      break;
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string utcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// A socket stream that keeps every "?" after the first in the request target as
// "%3F": the app's addresses may carry two random parts ("?rnd= 0.1?rnd=0.2"),
// which the HTTP library would otherwise refuse as a malformed request line.
class TolerantStream : public httplib::Stream {
public:
  TolerantStream(int sock, int readSec, int writeSec) :
      sock_(sock), readMs_(readSec * 1000), writeMs_(writeSec * 1000) {}

  void startRequest() {
    inRequestLine_ = true;
    spaces_ = 0;
    questionMarks_ = 0;
  }

  bool is_readable() const override { return !pending_.empty() || wait(POLLIN, readMs_); }
  bool is_writable() const override { return wait(POLLOUT, writeMs_); }

  ssize_t read(char *ptr, size_t size) override {
    if (size == 0)
      return 0;
    if (pending_.empty()) {
      if (!wait(POLLIN, readMs_))
        return -1;
      char buf[4096];
      // Byte by byte while in the request line, so that nothing of a following request is taken.
      const ssize_t n = ::recv(sock_, buf, inRequestLine_ ? 1 : std::min(sizeof buf, size), 0);
      if (n <= 0)
        return n;
      for (ssize_t i = 0; i < n; ++i)
        take(buf[i]);
    }
    const size_t n = std::min(size, pending_.size());
    std::copy(pending_.begin(), pending_.begin() + std::ptrdiff_t(n), ptr);
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(n));
    return ssize_t(n);
  }

  ssize_t write(const char *ptr, size_t size) override {
    if (!wait(POLLOUT, writeMs_))
      return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string &ip, int &port) const override { address(true, ip, port); }
  void get_local_ip_and_port(std::string &ip, int &port) const override { address(false, ip, port); }
  socket_t socket() const override { return sock_; }

  bool waitForRequest(int ms) const { return !pending_.empty() || wait(POLLIN, ms); }

private:
  void take(char c) {
    if (inRequestLine_) {
      if (c == '\n')
        inRequestLine_ = false;
      else if (c == ' ')
        ++spaces_;
      else if (c == '?' && spaces_ == 1 && questionMarks_++ > 0) {
        pending_.insert(pending_.end(), {'%', '3', 'F'});
        return;
      }
    }
    pending_.push_back(c);
  }
  bool wait(short events, int ms) const {
    pollfd p{sock_, events, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & (events | POLLHUP | POLLERR));
  }
  void address(bool remote, std::string &ip, int &port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    const int r = remote ? ::getpeername(sock_, reinterpret_cast<sockaddr *>(&a), &len)
                         : ::getsockname(sock_, reinterpret_cast<sockaddr *>(&a), &len);
    if (r != 0)
      return;
    char buf[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto *v4 = reinterpret_cast<const sockaddr_in *>(&a);
      ::inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
      port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&a);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
      port = ntohs(v6->sin6_port);
    }
    ip = buf;
  }

  int sock_;
  int readMs_, writeMs_;
  bool inRequestLine_ = true;
  int spaces_ = 0, questionMarks_ = 0;
  std::vector<char> pending_;
};

class TolerantServer : public httplib::Server {
public:
  int readSec = 5, writeSec = 5, keepAliveSec = 5;
  std::size_t keepAliveMax = 100;

private:
  bool process_and_close_socket(socket_t sock) override {
    TolerantStream strm(sock, readSec, writeSec);
    bool ret = false;
    for (std::size_t count = keepAliveMax; count > 0; --count) {
      if (count != keepAliveMax) { // between requests: wait for the next, but notice a stop
        bool ready = false;
        for (int waited = 0; waited < keepAliveSec * 1000 && !ready; waited += 100) {
          if (svr_sock_ == INVALID_SOCKET)
            break;
          ready = strm.waitForRequest(100);
        }
        if (!ready)
          break;
      }
      strm.startRequest();
      bool closed = false;
      ret = process_request(strm, count == 1, closed, [&strm](httplib::Request &req) {
        strm.get_remote_ip_and_port(req.remote_addr, req.remote_port);
        strm.get_local_ip_and_port(req.local_addr, req.local_port);
      });
      if (!ret || closed)
        break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
  }
};

std::string toStd(const QByteArray &b) { return std::string(b.constData(), std::size_t(b.size())); }
QString fromStd(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

struct Server::Impl {
  ServerOptions options;
  fs::path dataDir;    // canonical
  fs::path publicRoot; // canonical, or empty when the data has no public folder
  std::string siteUrl;
  std::string publicUrl;
  int port = 0;
  TolerantServer http;
  std::thread thread;
  std::atomic<bool> finished{false};
  std::unique_ptr<LoginLimiter> limiter;

  void xml(httplib::Response &res, int status, const QByteArray &body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(toStd(body), XmlType);
  }
  void error(httplib::Response &res, int status, const QString &message) {
    xml(res, status, docs::errorDocument(message));
  }

  void dispatch(const httplib::Request &req, httplib::Response &res);
  void serveStored(httplib::Response &res, const fs::path &file, bool rewrite);
  void serveRegionDocument(const httplib::Request &req, httplib::Response &res, const char *name, bool rewrite);
  void serveAnimation(const httplib::Request &req, httplib::Response &res);
  void serveLogin(const httplib::Request &req, httplib::Response &res);
  void serveStatic(const std::string &relative, httplib::Response &res);
  void log(const httplib::Request &req, const httplib::Response &res);
};

void Server::Impl::dispatch(const httplib::Request &req, httplib::Response &res) {
  const std::string &path = req.path;
  static const std::string root = "/chart/";
  if (path == "/chart" || path == root) { // the connectivity probe's address
    res.set_content("<html><body><p>Fishing chart service</p></body></html>\n", "text/html; charset=utf-8");
    return;
  }
  if (path.compare(0, root.size(), root) != 0)
    return error(res, 404, QStringLiteral("Not found."));
  const std::string rel = path.substr(root.size());
  if (rel == "service/config.php")
    return serveStored(res, dataDir / "config.xml", false);
  if (rel == "service/region_service.php")
    return serveStored(res, dataDir / "regions.xml", false);
  if (rel == "service/regyn.php")
    return serveStored(res, dataDir / "regyn.xml", false);
  if (rel == "service/mapdata_service.php")
    return serveRegionDocument(req, res, "mapdata.xml", true);
  if (rel == "service/tidedata_service.php")
    return serveRegionDocument(req, res, "tidedata.xml", false);
  if (rel == "service/get_reports.php")
    return serveRegionDocument(req, res, "reports.xml", true);
  if (rel == "service/animationdata_service.php")
    return serveAnimation(req, res);
  if (rel == "service/login.php")
    return serveLogin(req, res);
  if (rel.compare(0, 8, "service/") == 0)
    return error(res, 404, QStringLiteral("No such script."));
  serveStatic(rel, res);
}

void Server::Impl::serveStored(httplib::Response &res, const fs::path &file, bool rewrite) {
  std::string body;
  if (!readFile(file, &body))
    return error(res, 404, QStringLiteral("This document is not available."));
  if (!rewrite) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(body), XmlType);
    return;
  }
  QByteArray out;
  if (!docs::withFullAddresses(QByteArray(body.data(), qsizetype(body.size())), fromStd(publicUrl), &out))
    return error(res, 500, QStringLiteral("The stored document is damaged."));
  xml(res, 200, out);
}

void Server::Impl::serveRegionDocument(const httplib::Request &req, httplib::Response &res, const char *name,
                                       bool rewrite) {
  if (!req.has_param("regionid"))
    return error(res, 400, QStringLiteral("Missing regionid."));
  if (req.get_param_value_count("regionid") > 1)
    return error(res, 400, QStringLiteral("regionid given more than once."));
  const int id = parseId(req.get_param_value("regionid"));
  if (id < 0)
    return error(res, 400, QStringLiteral("regionid must be a decimal number."));
  const fs::path file = dataDir / "regions" / std::to_string(id) / name;
  std::error_code ec;
  if (!fs::is_regular_file(dataDir / "regions" / std::to_string(id) / "mapdata.xml", ec))
    return error(res, 404, QStringLiteral("Unknown region %1.").arg(id));
  serveStored(res, file, rewrite);
}

void Server::Impl::serveAnimation(const httplib::Request &req, httplib::Response &res) {
  for (const char *field : {"type", "regionlayerid", "noofdays"})
    if (req.get_param_value_count(field) != 1)
      return error(res, 400, QStringLiteral("Give each of type, regionlayerid and noofdays once."));
  const std::string type = req.get_param_value("type");
  if (type != "sstlayer" && type != "chllayer" && type != "cfsstimage" && type != "bitezone")
    return error(res, 400, QStringLiteral("type must be sstlayer, chllayer, cfsstimage or bitezone."));
  const int layer = parseId(req.get_param_value("regionlayerid"));
  if (layer < 0)
    return error(res, 400, QStringLiteral("regionlayerid must be a decimal number."));
  const int days = parseId(req.get_param_value("noofdays"));
  if (days < 1 || days > 7)
    return error(res, 400, QStringLiteral("noofdays must be a whole number from 1 to 7."));
  std::string index;
  if (!readFile(dataDir / "animation" / (std::to_string(layer) + ".xml"), &index))
    return error(res, 404, QStringLiteral("No animation for layer %1.").arg(layer));
  QByteArray out;
  if (!docs::animationReply(QByteArray(index.data(), qsizetype(index.size())), fromStd(type), days, fromStd(publicUrl),
                            &out))
    return error(res, 404, QStringLiteral("No %1 animation for layer %2.").arg(fromStd(type)).arg(layer));
  xml(res, 200, out);
}

void Server::Impl::serveLogin(const httplib::Request &req, httplib::Response &res) {
  const std::string &addr = req.remote_addr;
  if (!limiter->begin(addr))
    return xml(
        res, 200,
        docs::loginDocument(false, QStringLiteral("Too many failed logins. Please wait a minute and try again.")));
  const bool ok = verifyUser(dataDir, req.get_param_value("user"), req.get_param_value("pass"));
  limiter->end(addr, !ok);
  xml(res, 200,
      ok ? docs::loginDocument(true, QStringLiteral("Login successful."))
         : docs::loginDocument(false, QStringLiteral("Invalid username or password.")));
}

void Server::Impl::serveStatic(const std::string &relative, httplib::Response &res) {
  // Plain names only: no empty, dot or hidden segments, no NUL or backslash.
  bool ok = !relative.empty() && !publicRoot.empty();
  std::size_t start = 0;
  while (ok && start <= relative.size()) {
    const auto slash = relative.find('/', start);
    const std::string seg = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (seg.empty() || seg[0] == '.')
      ok = false;
    for (unsigned char c : seg)
      if (c < 0x20 || c == 0x7f || c == '\\' || c == ':')
        ok = false;
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  if (!ok)
    return error(res, 404, QStringLiteral("Not found."));
  std::error_code ec;
  const fs::path file = fs::canonical(publicRoot / fs::path(relative), ec);
  std::string body;
  // Symbolic links may not lead out of the public folder.
  if (ec || !isInside(file, publicRoot) || !readFile(file, &body))
    return error(res, 404, QStringLiteral("Not found."));
  res.set_content(std::move(body), contentType(file));
}

void Server::Impl::log(const httplib::Request &req, const httplib::Response &res) {
  if (!options.accessLog)
    return;
  std::string line = utcNow();
  line += ' ';
  line += req.remote_addr.empty() ? std::string("-") : req.remote_addr;
  line += " \"";
  line += loggablePath(req.method);
  line += ' ';
  line += loggablePath(req.path);
  line += "\" ";
  line += std::to_string(res.status);
  line += ' ';
  line += std::to_string(res.body.size());
  options.accessLog(line);
}

Server::Server(ServerOptions options) : d(std::make_unique<Impl>()) { d->options = std::move(options); }

Server::~Server() { stop(); }

bool Server::start(std::string *error) {
  auto fail = [error](const std::string &why) {
    if (error)
      *error = why;
    return false;
  };
  if (d->thread.joinable())
    return fail("already started");
  std::error_code ec;
  d->dataDir = fs::canonical(d->options.dataDir, ec);
  if (ec || !fs::is_directory(d->dataDir))
    return fail("data directory " + d->options.dataDir.string() + " does not exist");
  d->publicRoot = fs::canonical(d->dataDir / "public", ec);
  if (ec)
    d->publicRoot.clear();
  if (!d->options.publicUrl.empty()) {
    const auto &u = d->options.publicUrl;
    if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0)
      return fail("the public URL must start with http:// or https://");
  }
  d->limiter = std::make_unique<LoginLimiter>(d->options.failedLoginsPerMinute);

  auto &http = d->http;
  http.new_task_queue = [] { return new httplib::ThreadPool(8); };
  http.set_read_timeout(d->options.readTimeoutSeconds, 0);
  http.set_write_timeout(d->options.writeTimeoutSeconds, 0);
  http.set_keep_alive_timeout(d->options.readTimeoutSeconds);
  http.readSec = http.writeSec = http.keepAliveSec = std::max(1, d->options.readTimeoutSeconds);
  http.writeSec = std::max(1, d->options.writeTimeoutSeconds);
  http.set_payload_max_length(d->options.maxBodyBytes);
  // Address reuse for quick restarts, but no port sharing: a second server on the same port must fail.
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  Impl *impl = d.get();
  auto handler = [impl](const httplib::Request &req, httplib::Response &res) { impl->dispatch(req, res); };
  http.Get(".*", handler);
  http.Post(".*", handler);
  http.set_error_handler(httplib::Server::HandlerWithResponse([impl](const httplib::Request &, httplib::Response &res) {
    if (!res.body.empty())
      return httplib::Server::HandlerResponse::Unhandled;
    const int status = res.status;
    impl->error(res, status,
                status == 413   ? QStringLiteral("The request is too large.")
                : status == 404 ? QStringLiteral("Not found.")
                : status == 405 ? QStringLiteral("Method not allowed.")
                                : QStringLiteral("Bad request."));
    return httplib::Server::HandlerResponse::Handled;
  }));
  http.set_exception_handler([impl](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
    impl->error(res, 500, QStringLiteral("Internal error."));
  });
  http.set_logger([impl](const httplib::Request &req, const httplib::Response &res) { impl->log(req, res); });

  const int port = d->options.port == 0 ? http.bind_to_any_port(d->options.host)
                                        : (http.bind_to_port(d->options.host, d->options.port) ? d->options.port : -1);
  if (port <= 0)
    return fail("cannot listen on " + d->options.host + ":" + std::to_string(d->options.port));
  d->port = port;
  const bool v6 = d->options.host.find(':') != std::string::npos;
  d->siteUrl =
      "http://" + (v6 ? "[" + d->options.host + "]" : d->options.host) + ":" + std::to_string(port) + "/chart/";
  d->publicUrl = d->options.publicUrl.empty() ? d->siteUrl : d->options.publicUrl;
  if (d->publicUrl.back() != '/')
    d->publicUrl += '/';

  d->finished = false;
  d->thread = std::thread([impl] {
    impl->http.listen_after_bind();
    impl->finished = true;
  });
  // stop() only reaches a server that is already listening.
  while (!http.is_running() && !d->finished)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (d->finished) {
    d->thread.join();
    return fail("the server stopped at once");
  }
  return true;
}

std::string Server::siteUrl() const { return d->siteUrl; }
std::string Server::publicUrl() const { return d->publicUrl; }
int Server::port() const { return d->port; }

void Server::stop() {
  if (!d->thread.joinable())
    return;
  d->http.stop();
  d->thread.join();
}

} // namespace fishchart::service
