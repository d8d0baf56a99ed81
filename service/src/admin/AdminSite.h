#pragma once

// The operators' publishing pages under /admin/: sign-in, the regions and
// their hot bites, buoys and written reports, and the users. Every request but the sign-in itself needs a live session
// of a user the operators file names; every post carries the session's form
// token.

#include "../Frontend.h"
#include "Sessions.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace fishchart::service {
class LoginLimiter;
class UserStore;
}

namespace fishchart::service::admin {

// A password check on the login lane, under every login limit.
enum class LoginOutcome { Accepted, Rejected, Refused, Unavailable };

struct AdminOptions {
  std::filesystem::path dataDir; // canonical
  LoginLimiter *limiter = nullptr;
  UserStore *users = nullptr;
  Sessions::Backend *sessions = nullptr; // empty: the sessions live in this process
  std::function<LoginOutcome(const std::string &addr, const std::string &name, const std::string &password)>
      checkLogin;
  Sessions::Clock clock; // empty: the steady clock
  int idleSeconds = 1800;
  bool secureCookies = false; // served over HTTPS (also when the request says it came that way)
  std::function<void(const std::string &line)> auditLog;
};

class AdminSite {
public:
  explicit AdminSite(AdminOptions options);
  ~AdminSite();

  static bool isAdminPath(const std::string &path);
  // The sign-in post: checked on the login lane, under the login limits.
  static bool isSignIn(const std::string &method, const std::string &path);

  void serve(const httplib::Request &req, httplib::Response &res, LoginAdmission admission);
  // Whether a request head (request line and header fields) may carry an upload's body: the
  // written-report form posted in a live session of an operator. Asked before the body is read.
  bool mayUpload(const std::string &head);

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

} // namespace fishchart::service::admin
