#pragma once

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace fishchart::service {

// Failed logins per client within a sliding minute. Attempts still being checked
// or waiting for a check count too, so a burst of parallel guesses cannot slip
// past the limit. An IPv6 client is its whole /64: one host can take any
// address of its network at will.
class LoginLimiter {
public:
  explicit LoginLimiter(int limit) : limit_(limit) {}

  // The address, or for IPv6 its /64 ("2001:db8:1:2::/64"); IPv4 in IPv6 form counts as IPv4.
  static std::string clientKey(const std::string &addr) {
    in6_addr v6{};
    if (::inet_pton(AF_INET6, addr.c_str(), &v6) != 1)
      return addr;
    char buf[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      ::inet_ntop(AF_INET, &v6.s6_addr[12], buf, sizeof buf);
      return buf;
    }
    std::memset(&v6.s6_addr[8], 0, 8);
    ::inet_ntop(AF_INET6, &v6, buf, sizeof buf);
    return std::string(buf) + "/64";
  }

  // False when the client has failed too often; else the attempt counts until end().
  bool begin(const std::string &addr) {
    std::lock_guard lock(mutex_);
    auto &s = states_[clientKey(addr)];
    prune(s);
    if (int(s.failures.size()) + s.inFlight >= limit_)
      return false;
    ++s.inFlight;
    return true;
  }

  void end(const std::string &addr, bool failed) {
    std::lock_guard lock(mutex_);
    auto &s = states_[clientKey(addr)];
    --s.inFlight;
    if (failed)
      s.failures.push_back(Clock::now());
    if (states_.size() > 4096) // forget quiet clients so the table stays small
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

} // namespace fishchart::service
