#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fishchart::service {

struct ServerOptions {
  std::filesystem::path dataDir;
  std::string host = "127.0.0.1";
  int port = 0;                // 0 picks a free port
  std::string publicUrl;       // where image addresses point; empty: the site URL
  int readTimeoutSeconds = 5;  // from a request's first byte to its last, headers and body
  int writeTimeoutSeconds = 5; // a reply that makes no progress for this long is dropped
  std::size_t maxBodyBytes = 16 * 1024;
  int failedLoginsPerMinute = 5;
  // One line per request, without a line break; the path only, never a query.
  // Empty: no access log.
  std::function<void(const std::string &line)> accessLog;
  int keepAliveSeconds = 5;        // waiting for the next request on a connection
  int connectionSeconds = 60;      // a connection's whole life; the request past it is its last
  int requestsPerConnection = 100; // the last one's reply closes the connection
  int maxConnections = 1000;       // past it, the oldest idle connection makes room
  // Replies made but not yet taken by slow readers; past it, new requests wait.
  std::size_t maxPendingReplyBytes = 256u * 1024 * 1024;
  int workers = 8;      // threads that answer requests
  int loginWorkers = 2; // threads that check passwords (each check takes tens of MB)
  int loginQueue = 8;   // logins waiting for a check; more get "busy" at once
  // The publishing pages under /admin/: a session ends after this long without a request.
  int adminIdleSeconds = 30 * 60;
  // The time sessions are measured on; empty: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> adminClock = {};
  bool secureCookies = false; // the service is reached over HTTPS (through a proxy)
  // One line per change made through the pages (also appended to DATA/audit.log).
  std::function<void(const std::string &line)> auditLog = {};
  // Where users live: empty for the data directory's files, or a "postgresql://…" connection
  // string that every process of the service shares (a secret: never logged).
  std::string users = {};
  // Addresses of reverse proxies whose X-Real-IP header names the client; the login limits and
  // the access log go by that address. A request from any other address is its own client.
  std::vector<std::string> trustedProxies = {};
  // The written-report form with its pictures, posted in a live session of the publishing pages:
  // its body may be this large and take this long to arrive.
  std::size_t maxUploadBytes = 25u * 1024 * 1024;
  int uploadSeconds = 60;
};

// The reference web service over one data directory (layout in docs/service.md).
// Everything it answers lies under /chart/ of HOST:PORT.
class Server {
public:
  explicit Server(ServerOptions options);
  ~Server(); // stops
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  // Binds and serves on a thread of its own. False (with a reason) when the
  // data directory is unusable or the address cannot be bound.
  bool start(std::string *error);
  std::string siteUrl() const; // http://HOST:PORT/chart/
  std::string publicUrl() const;
  int port() const;
  void stop();

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

} // namespace fishchart::service
