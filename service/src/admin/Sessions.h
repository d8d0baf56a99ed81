#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace fishchart::service::admin {

// Signed-in operators. A session is a random id (the cookie) with a random
// form token of its own; it ends after a stretch without requests, measured on
// the clock it is given so tests can drive it. With a backend the sessions live
// there instead, shared by every process of the service, and the backend's own
// clock measures the idle time.
class Sessions {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  struct Session {
    std::string id;
    std::string user;
    std::string csrf;
  };
  struct Backend {
    virtual ~Backend() = default;
    virtual void put(const Session &s, int idleSeconds) = 0;
    // The live session, its idle time restarted.
    virtual std::optional<Session> touch(const std::string &id, int idleSeconds) = 0;
    virtual void remove(const std::string &id) = 0;
  };

  Sessions(Clock clock, int idleSeconds, Backend *backend = nullptr);

  Session create(const std::string &user);
  // The live session of that id, its idle time restarted; nothing when unknown or expired.
  std::optional<Session> find(const std::string &id);
  void end(const std::string &id);

  // 256 random bits as hex.
  static std::string randomToken();
  // Compares in constant time.
  static bool sameToken(const std::string &a, const std::string &b);

private:
  struct Entry {
    Session session;
    std::chrono::steady_clock::time_point lastSeen;
  };
  void prune(std::chrono::steady_clock::time_point now);

  Clock clock_;
  std::chrono::seconds idle_;
  Backend *backend_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
};

} // namespace fishchart::service::admin
