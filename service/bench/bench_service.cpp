// Load figures of the reference service on 127.0.0.1: requests a second and the
// 99th percentile of the reply time for a small document at 1, 16, 64 and 256
// connections, with and without keep-alive; then the same small document under
// 64 slow sockets that trickle a request header a byte at a time, and under a
// login flood from 64 loopback addresses, each as a ratio against the figure
// without the attack measured in this run. Prints one line per figure.

#include "fishchart/demo/Generator.h"
#include "fishchart/service/Server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto Window = 3s;           // measuring time of one figure
constexpr int ReplyTimeoutMs = 20000; // a request that takes longer counts as failed

int connectTo(int port, in_addr_t from = htonl(INADDR_LOOPBACK)) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return -1;
  if (from != htonl(INADDR_LOOPBACK)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = from;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(std::uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const std::string &data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    sent += std::size_t(n);
  }
  return true;
}

// Reads one reply (headers and a Content-Length body). False on a time-out, a
// close before the end or a reply that is not 200.
bool readReply(int fd, Clock::time_point deadline, bool *closeAfter) {
  std::string buf;
  char chunk[16384];
  std::size_t headEnd = std::string::npos;
  std::size_t total = std::string::npos;
  for (;;) {
    if (headEnd == std::string::npos && (headEnd = buf.find("\r\n\r\n")) != std::string::npos) {
      headEnd += 4;
      const auto cl = buf.find("Content-Length: ");
      if (cl == std::string::npos || cl > headEnd)
        return false;
      total = headEnd + std::stoul(buf.substr(cl + 16));
      *closeAfter = buf.find("Connection: close") < headEnd;
      if (buf.compare(0, 12, "HTTP/1.1 200") != 0)
        return false;
    }
    if (total != std::string::npos && buf.size() >= total)
      return true;
    const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, left) <= 0)
      return false;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0)
      return false;
    buf.append(chunk, std::size_t(n));
  }
}

struct Figures {
  double perSecond = 0;
  double p99Ms = 0;
  int failed = 0;
};

double percentile(std::vector<double> v, double q) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v[std::size_t(std::min<double>(double(v.size() - 1), std::ceil(double(v.size()) * q) - 1))];
}

// `connections` clients, each asking for `path` again and again for the window.
Figures load(int port, int connections, bool keepAlive, const std::string &path) {
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              (keepAlive ? std::string() : std::string("Connection: close\r\n")) + "\r\n";
  std::mutex mutex;
  std::vector<double> times;
  int failed = 0;
  std::atomic<bool> go{false};
  const auto start = Clock::now() + 50ms;
  const auto end = start + Window;
  std::vector<std::thread> threads;
  for (int i = 0; i < connections; ++i)
    threads.emplace_back([&] {
      std::vector<double> mine;
      int myFailed = 0;
      int fd = -1;
      std::this_thread::sleep_until(start);
      while (Clock::now() < end) {
        const auto t0 = Clock::now();
        if (fd < 0)
          fd = connectTo(port);
        bool closeAfter = true;
        const bool ok = fd >= 0 && sendAll(fd, request) &&
                        readReply(fd, t0 + std::chrono::milliseconds(ReplyTimeoutMs), &closeAfter);
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!ok)
          ++myFailed;
        if (!ok || !keepAlive || closeAfter) {
          if (fd >= 0)
            ::close(fd);
          fd = -1;
        }
      }
      if (fd >= 0)
        ::close(fd);
      std::lock_guard lock(mutex);
      times.insert(times.end(), mine.begin(), mine.end());
      failed += myFailed;
    });
  for (auto &t : threads)
    t.join();
  const double seconds = std::chrono::duration<double>(std::max(Clock::now(), end) - start).count();
  return {double(times.size() - std::size_t(failed)) / seconds, percentile(times, 0.99), failed};
}

// Sockets that open a request and then send one header byte a second, for as
// long as the object lives; a socket the server closes is opened again.
class SlowSockets {
public:
  SlowSockets(int port, int count) {
    thread_ = std::thread([this, port, count] {
      std::vector<int> fds(std::size_t(count), -1);
      const std::string head = "GET /chart/service/config.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
      while (!stop_) {
        for (int &fd : fds) {
          if (fd < 0) {
            fd = connectTo(port);
            if (fd >= 0 && !sendAll(fd, head)) {
              ::close(fd);
              fd = -1;
            }
            continue;
          }
          char drain[4096];
          while (::recv(fd, drain, sizeof drain, MSG_DONTWAIT) > 0) {
          }
          if (::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
            ::close(fd);
            fd = -1;
            ++reopened_;
          }
        }
        for (int i = 0; i < 10 && !stop_; ++i)
          std::this_thread::sleep_for(100ms);
      }
      for (int fd : fds)
        if (fd >= 0)
          ::close(fd);
    });
    std::this_thread::sleep_for(300ms); // all of them connected and holding
  }
  ~SlowSockets() {
    stop_ = true;
    thread_.join();
  }
  int reopened() const { return reopened_; }

private:
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  std::thread thread_;
};

// Wrong-password logins from 64 loopback addresses, back to back, while it lives.
class LoginFlood {
public:
  explicit LoginFlood(int port) {
    for (int i = 0; i < 64; ++i)
      threads_.emplace_back([this, port, i] {
        const in_addr_t from = htonl(INADDR_LOOPBACK + std::uint32_t(i + 2)); // 127.0.0.2 ...
        const std::string request = "GET /chart/service/login.php?user=demo&pass=wrong HTTP/1.1\r\nHost: "
                                    "127.0.0.1\r\nConnection: close\r\n\r\n";
        while (!stop_) {
          const int fd = connectTo(port, from);
          if (fd < 0) {
            std::this_thread::sleep_for(10ms);
            continue;
          }
          bool closeAfter = true;
          if (sendAll(fd, request))
            readReply(fd, Clock::now() + std::chrono::milliseconds(ReplyTimeoutMs), &closeAfter);
          ::close(fd);
        }
      });
    std::this_thread::sleep_for(300ms);
  }
  ~LoginFlood() {
    stop_ = true;
    for (auto &t : threads_)
      t.join();
  }

private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

void print(const char *figure, double value, const char *unit) {
  std::printf("%-58s %12.1f %s\n", figure, value, unit);
}

void printRatio(const char *figure, double value, double baseline) {
  std::printf("%-58s ratio %6.3f  (%.1f against %.1f)\n", figure, baseline > 0 ? value / baseline : 0.0, value,
              baseline);
}

// The figures of 16 keep-alive connections during an attack, and their ratios against `calm`.
void underAttack(const std::string &attack, const Figures &f, const Figures &calm) {
  print(("requests/s, 16 connections, " + attack).c_str(), f.perSecond, "");
  print(("p99, 16 connections, " + attack).c_str(), f.p99Ms, "ms");
  print(("failed requests, 16 connections, " + attack).c_str(), f.failed, "");
  printRatio(("requests/s " + attack).c_str(), f.perSecond, calm.perSecond);
  printRatio(("p99 " + attack).c_str(), f.p99Ms, calm.p99Ms);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // 256 clients and the server's side of each in one process.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  QTemporaryDir dir;
  fishchart::demo::Options small;
  small.imageWidth = 200;
  small.frameWidth = 60;
  small.framesPerDay = 1;
  QString error;
  if (!dir.isValid() || !fishchart::demo::generate(dir.path().toStdString(), QDate(2025, 6, 15), small, &error)) {
    std::fprintf(stderr, "bench_service: no demo data: %s\n", qPrintable(error));
    return 1;
  }
  fishchart::service::ServerOptions options;
  options.dataDir = dir.path().toStdString();
  fishchart::service::Server server(options);
  std::string why;
  if (!server.start(&why)) {
    std::fprintf(stderr, "bench_service: %s\n", why.c_str());
    return 1;
  }
  const int port = server.port();
  const std::string doc = "/chart/service/config.php";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  Figures sixteen;
  for (bool keepAlive : {true, false})
    for (int connections : {1, 16, 64, 256}) {
      const Figures f = load(port, connections, keepAlive, doc);
      if (keepAlive && connections == 16)
        sixteen = f;
      char name[96];
      std::snprintf(name, sizeof name, "requests/s, %3d connections, keep-alive %s", connections,
                    keepAlive ? "on " : "off");
      print(name, f.perSecond, "");
      std::snprintf(name, sizeof name, "p99, %3d connections, keep-alive %s", connections, keepAlive ? "on " : "off");
      print(name, f.p99Ms, "ms");
      if (f.failed > 0) {
        std::snprintf(name, sizeof name, "failed requests, %3d connections, keep-alive %s", connections,
                      keepAlive ? "on " : "off");
        print(name, f.failed, "");
      }
    }

  {
    SlowSockets slow(port, 64);
    underAttack("under 64 slow sockets", load(port, 16, true, doc), sixteen);
  }
  {
    LoginFlood flood(port);
    underAttack("under a login flood from 64 addresses", load(port, 16, true, doc), sixteen);
  }
  return 0;
}
