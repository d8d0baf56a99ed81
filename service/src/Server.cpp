/*
 * Turns requests into replies for the chart app and the admin pages, leaving sockets to Frontend
 * and HTTP parsing and writing to httplib. A worker calls HttpCore::serve() with one request as a
 * string; the library reads it through a BufferStream and calls a handler set in start(), which
 * gathers form fields and passes on to Impl::dispatch(). How a login was admitted travels beside
 * the request in the thread-local currentLogin. Failed logins are counted both in this process and
 * in the store: the frontend opens the attempt in the limiter, and checkLogin() closes it.
 * Requests the frontend refuses itself bypass the library and get their text from refusal().
 */
#include "fishchart/service/Server.h"

#include "Documents.h"
#include "Frontend.h"
#include "LoginLimiter.h"
#include "admin/AdminSite.h"
#include "admin/HotBites.h"
#include "admin/Reports.h"
#include "fishchart/service/Users.h"
#include "users/Stores.h"

#include <httplib.h>

#include <QString>

#include <algorithm>
#include <ctime>
#include <fstream>

namespace fs = std::filesystem;

namespace fishchart::service {

namespace {

constexpr const char *XmlType = "text/xml; charset=utf-8";
// Files are held in memory whole, so this bounds what one reply can cost. A larger file is treated
// as unreadable.
constexpr std::uintmax_t MaxFileBytes = 64u * 1024 * 1024;

// False for a missing file, a folder, a read error or a file over the limit. *out may then hold a
// part and must not be used.
bool readFile(const fs::path &file, std::string *out) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec))
    return false;
  // The size comes from the file opened, not from the name: a document
  // replaced by a rename between the two would be cut at the old one's size.
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return false;
  out->clear();
  char chunk[64 * 1024];
  // The last, short read fails yet delivers bytes, which gcount() shows. A file of 100000 bytes
  // comes as 65536, then 34464 from a failed read, then 0 ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    out->append(chunk, std::size_t(in.gcount()));
    if (out->size() > MaxFileBytes)
      return false;
  }
  // Tells the end of the file from an error on the way, which would otherwise pass for a shorter
  // document.
  return in.eof();
}

// True when `inner` lies inside `root`; both canonical.
bool isInside(const fs::path &inner, const fs::path &root) {
  // Compares whole path parts rather than text, so a folder "public2" does not count as lying
  // inside "public".
  auto r = root.begin();
  auto i = inner.begin();
  for (; r != root.end(); ++r, ++i)
    if (i == inner.end() || *i != *r)
      return false;
  // The root itself is not inside: at least one part must be left over.
  return i != inner.end();
}

// A decimal identifier of 1 to 9 digits ("007" is 7), or -1.
int parseId(const std::string &text) {
  // Nine digits reach 999999999 at most, which fits an int, so the sum below needs no overflow
  // check. Signs and spaces are refused too, which leaves -1 free to mean failure.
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

// Goes by the last extension, in lower case: "a.PNG" is sent as plain bytes.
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
  // Unsigned, because a signed byte of 0x80 or more would be negative, pass for a control
  // character and index hex out of range.
  for (unsigned char c : path) {
    if (c == '?' || c == '#' || out.size() > 256)
      break;
    // A line feed becomes \x0a and a quote \x22, so a path cannot start a new log line or end its
    // quoted field. The backslash is escaped as well, so these escapes cannot be imitated.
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
  // The _r form, since workers log at the same time and plain gmtime() shares one buffer.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Keeps every "?" after the first in the request target as "%3F": the app's
// addresses may carry two random parts ("?rnd= 0.1?rnd=0.2"), which the HTTP
// library would otherwise refuse as a malformed request line.
std::string withExtraQuestionMarksEncoded(const std::string &request) {
  // Works on the first line alone and there on the second word: "GET /a?x=1?x=2 HTTP/1.1" becomes
  // "GET /a?x=1%3Fx=2 HTTP/1.1".
  std::string out;
  out.reserve(request.size() + 8);
  int spaces = 0, questionMarks = 0;
  std::size_t i = 0;
  for (; i < request.size() && request[i] != '\n'; ++i) {
    const char c = request[i];
    if (c == ' ')
      ++spaces;
    if (c == '?' && spaces == 1 && questionMarks++ > 0)
      out += "%3F";
    else
      out += c;
  }
  // The rest is copied byte for byte, so the body still matches its Content-Length.
  out.append(request, i, std::string::npos);
  return out;
}

// One whole request, already read, in; the whole reply into a string out.
class BufferStream : public httplib::Stream {
public:
  // Keeps references to the request and the peer, so both must outlive the stream.
  BufferStream(const std::string &in, const Peer &peer, std::string *out) : in_(in), peer_(peer), out_(out) {}

  bool is_readable() const override { return pos_ < in_.size(); }
  bool is_writable() const override { return true; }
  // Returns 0 once everything is read, as a connection closed by the client would, so the library
  // cannot block waiting for more.
  ssize_t read(char *ptr, size_t size) override {
    const std::size_t n = std::min(size, in_.size() - pos_);
    std::copy_n(in_.data() + pos_, n, ptr);
    pos_ += n;
    return ssize_t(n);
  }
  ssize_t write(const char *ptr, size_t size) override {
    out_->append(ptr, size);
    return ssize_t(size);
  }
  void get_remote_ip_and_port(std::string &ip, int &port) const override {
    ip = peer_.remoteAddr;
    port = peer_.remotePort;
  }
  void get_local_ip_and_port(std::string &ip, int &port) const override {
    ip = peer_.localAddr;
    port = peer_.localPort;
  }
  // There is no socket to give out here: a reply is a string until the frontend sends it.
  socket_t socket() const override { return INVALID_SOCKET; }

private:
  const std::string &in_;
  std::size_t pos_ = 0;
  const Peer &peer_;
  std::string *out_;
};

// The HTTP library parses, routes and writes; the frontend owns the sockets.
class HttpCore : public httplib::Server {
public:
  // False when the connection must close after the reply.
  bool serve(const FrontendJob &job, std::string *out) {
    // A named copy, because the stream refers to it for the whole call.
    const std::string request = withExtraQuestionMarksEncoded(job.request);
    BufferStream strm(request, job.peer, out);
    bool closed = false;
    // job.last lets the library announce the close in its reply. The callback puts in the job's
    // addresses, so handlers and log see the client that clientAddress() named, not the proxy.
    const bool ok = process_request(strm, job.last, closed, [&job](httplib::Request &req) {
      req.remote_addr = job.peer.remoteAddr;
      req.remote_port = job.peer.remotePort;
      req.local_addr = job.peer.localAddr;
      req.local_port = job.peer.localPort;
    });
    // Kept open only if the library was content, did not ask to close, and the frontend had not
    // already decided to.
    return ok && !closed && !job.last;
  }
};

// How the login being served on this worker was admitted.
thread_local LoginAdmission currentLogin = LoginAdmission::NotLogin;

// Covers the statuses the frontend refuses with; 400 takes the default.
const char *reasonPhrase(int status) {
  switch (status) {
  case 408: return "Request Timeout";
  case 411: return "Length Required";
  case 413: return "Payload Too Large";
  case 414: return "URI Too Long";
  case 431: return "Request Header Fields Too Large";
  default: return "Bad Request";
  }
}

// Used for frontend refusals and for errors the library raises without a body, hence 404 and 405
// here as well.
QString errorMessage(int status) {
  switch (status) {
  case 404: return QStringLiteral("Not found.");
  case 405: return QStringLiteral("Method not allowed.");
  case 408: return QStringLiteral("The request took too long to arrive.");
  case 411: return QStringLiteral("A request body needs a Content-Length.");
  case 413: return QStringLiteral("The request is too large.");
  case 414: return QStringLiteral("The request line is too long.");
  case 431: return QStringLiteral("The request headers are too large.");
  default: return QStringLiteral("Bad request.");
  }
}

// The size is passed along, so a zero byte inside does not cut the text.
std::string toStd(const QByteArray &b) { return std::string(b.constData(), std::size_t(b.size())); }
QString fromStd(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

// All workers share this one object without a lock. The request handlers here do not change its
// fields, and the limiter does its own locking.
struct Server::Impl {
  ServerOptions options;
  fs::path dataDir;    // canonical
  fs::path publicRoot; // canonical, or empty when the data has no public folder
  std::string siteUrl;
  // The base of the full addresses written into documents; ends in a slash.
  std::string publicUrl;
  int port = 0;
  HttpCore http;
  std::unique_ptr<LoginLimiter> limiter;
  users::Stores stores;
  std::unique_ptr<Frontend> frontend;
  std::unique_ptr<admin::AdminSite> admin;

  // Must not be cached: the same address gives another document as soon as the stored one changes.
  void xml(httplib::Response &res, int status, const QByteArray &body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(toStd(body), XmlType);
  }
  void error(httplib::Response &res, int status, const QString &message) {
    xml(res, status, docs::errorDocument(message));
  }

  void dispatch(const httplib::Request &req, httplib::Response &res);
  void dispatchMultipart(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &content);
  void serveStored(httplib::Response &res, const fs::path &file, bool rewrite);
  void serveRegionDocument(const httplib::Request &req, httplib::Response &res, const char *name, bool rewrite);
  void serveAnimation(const httplib::Request &req, httplib::Response &res);
  void serveLogin(const httplib::Request &req, httplib::Response &res);
  admin::LoginOutcome checkLogin(const std::string &addr, const std::string &name, const std::string &password);
  std::string clientAddress(const std::string &head, const std::string &peerAddr) const;
  void serveStatic(const std::string &relative, httplib::Response &res);
  void log(const httplib::Request &req, const httplib::Response &res);
  void logLine(const std::string &addr, const std::string &method, const std::string &path, int status,
               std::size_t bytes);
  std::string refusal(int status, const std::string &method, const std::string &target, const Peer &peer);
};

// Compares the decoded path without its query. Admin paths go first; what matches no script below
// ends up as a file in the public folder.
void Server::Impl::dispatch(const httplib::Request &req, httplib::Response &res) {
  const std::string &path = req.path;
  if (admin::AdminSite::isAdminPath(path))
    return admin->serve(req, res, currentLogin);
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
  // Keeps unknown scripts from falling through to the static files, so a "service" folder in the
  // public one is not reachable.
  if (rel.compare(0, 8, "service/") == 0)
    return error(res, 404, QStringLiteral("No such script."));
  serveStatic(rel, res);
}

// A form with files (the written reports' pictures): its fields become parameters, its files files.
void Server::Impl::dispatchMultipart(const httplib::Request &req, httplib::Response &res,
                                     const httplib::ContentReader &content) {
  // The reader announces each part to the first callback and then hands its content in pieces to
  // the second, so back() is the part being filled.
  httplib::MultipartFormDataItems parts;
  const bool read = content(
      [&parts](const httplib::MultipartFormData &part) {
        parts.push_back(part);
        // Returning false stops the reading: the 101st part turns the whole form into a 400.
        return parts.size() <= 100;
      },
      [&parts](const char *data, std::size_t n) {
        parts.back().content.append(data, n);
        return true;
      });
  if (!read)
    return error(res, 400, QStringLiteral("Bad request."));
  // The request is const, so the parsed form goes into a copy, which then takes the same route as
  // any other request.
  httplib::Request withForm = req;
  for (auto &part : parts) {
    // A part with neither a file name nor a type is an ordinary field and can be read like a query
    // parameter.
    if (part.filename.empty() && part.content_type.empty())
      withForm.params.emplace(part.name, std::move(part.content));
    else
      withForm.files.emplace(part.name, std::move(part));
  }
  dispatch(withForm, res);
}

// Without rewrite the file goes out byte for byte and is not parsed, so damage in it is not
// noticed here. With rewrite it is parsed, and damage becomes a 500.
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

// Answers 400 for a bad regionid, 404 for an unknown region or a document it lacks, and 500 for
// one that cannot be parsed.
void Server::Impl::serveRegionDocument(const httplib::Request &req, httplib::Response &res, const char *name,
                                       bool rewrite) {
  if (!req.has_param("regionid"))
    return error(res, 400, QStringLiteral("Missing regionid."));
  // With two values it would be unclear which one counts, so neither is taken.
  if (req.get_param_value_count("regionid") > 1)
    return error(res, 400, QStringLiteral("regionid given more than once."));
  const int id = parseId(req.get_param_value("regionid"));
  if (id < 0)
    return error(res, 400, QStringLiteral("regionid must be a decimal number."));
  // Built from the parsed number, not from the client's text: "007" leads to folder 7, and a path
  // cannot be slipped in.
  const fs::path file = dataDir / "regions" / std::to_string(id) / name;
  std::error_code ec;
  // A region exists if it has a mapdata.xml. That separates an unknown region from a known one
  // without, say, tide data.
  if (!fs::is_regular_file(dataDir / "regions" / std::to_string(id) / "mapdata.xml", ec))
    return error(res, 404, QStringLiteral("Unknown region %1.").arg(id));
  const bool map = std::string(name) == "mapdata.xml", reports = std::string(name) == "reports.xml";
  // Other documents hold no operator text to filter and take the simple way.
  if (!map && !reports)
    return serveStored(res, file, rewrite);
  // Notes and reports are kept as the operator wrote them; the app gets only the rich text it renders safely.
  std::string body;
  QByteArray safe, out;
  if (!readFile(file, &body))
    return error(res, 404, QStringLiteral("This document is not available."));
  const QByteArray stored(body.data(), qsizetype(body.size()));
  // The texts are filtered first and the addresses completed on the result. If either step fails
  // nothing is sent, so an unfiltered document does not reach the app.
  if (!(map ? admin::withSafeNotes(stored, &safe) : admin::withSafeReports(stored, &safe)) ||
      !docs::withFullAddresses(safe, fromStd(publicUrl), &out))
    return error(res, 500, QStringLiteral("The stored document is damaged."));
  xml(res, 200, out);
}

// Checks every parameter before touching the disk. The layer number alone chooses the index file;
// type and days select frames within it.
void Server::Impl::serveAnimation(const httplib::Request &req, httplib::Response &res) {
  for (const char *field : {"type", "regionlayerid", "noofdays"})
    if (req.get_param_value_count(field) != 1)
      return error(res, 400, QStringLiteral("Give each of type, regionlayerid and noofdays once."));
  const std::string type = req.get_param_value("type");
  // A fixed list, so the type that goes into the lookup and the error text below is one of these
  // four.
  if (type != "sstlayer" && type != "chllayer" && type != "cfsstimage" && type != "bitezone")
    return error(res, 400, QStringLiteral("type must be sstlayer, chllayer, cfsstimage or bitezone."));
  const int layer = parseId(req.get_param_value("regionlayerid"));
  if (layer < 0)
    return error(res, 400, QStringLiteral("regionlayerid must be a decimal number."));
  const int days = parseId(req.get_param_value("noofdays"));
  // Text that is no number has become -1 and is caught by the lower bound, so one message covers
  // both cases.
  if (days < 1 || days > 7)
    return error(res, 400, QStringLiteral("noofdays must be a whole number from 1 to 7."));
  std::string index;
  if (!readFile(dataDir / "animation" / (std::to_string(layer) + ".xml"), &index))
    return error(res, 404, QStringLiteral("No animation for layer %1.").arg(layer));
  QByteArray out;
  // One index serves one type, so asking for another is answered like a missing animation.
  if (!docs::animationReply(QByteArray(index.data(), qsizetype(index.size())), fromStd(type), days, fromStd(publicUrl),
                            &out))
    return error(res, 404, QStringLiteral("No %1 animation for layer %2.").arg(fromStd(type)).arg(layer));
  xml(res, 200, out);
}

// Every outcome goes out with status 200, and success or failure is told in the document itself.
void Server::Impl::serveLogin(const httplib::Request &req, httplib::Response &res) {
  switch (currentLogin) {
  case LoginAdmission::Check: break;
  case LoginAdmission::Refused:
    return xml(
        res, 200,
        docs::loginDocument(false, QStringLiteral("Too many failed logins. Please wait a minute and try again.")));
  case LoginAdmission::Busy:
  // No attempt was opened in the limiter for these two, so going on would close one that does not
  // exist.
  case LoginAdmission::NotLogin: // never checked off the login lane
    return xml(res, 200,
               docs::loginDocument(false, QStringLiteral("The server is busy. Please try again in a moment.")));
  }
  // The address is the one the frontend had admitted, so opening and closing an attempt reach the
  // same client's count.
  switch (checkLogin(req.remote_addr, req.get_param_value("user"), req.get_param_value("pass"))) {
  case admin::LoginOutcome::Accepted:
    return xml(res, 200, docs::loginDocument(true, QStringLiteral("Login successful.")));
  case admin::LoginOutcome::Rejected:
    return xml(res, 200, docs::loginDocument(false, QStringLiteral("Invalid username or password.")));
  case admin::LoginOutcome::Refused:
    return xml(
        res, 200,
        docs::loginDocument(false, QStringLiteral("Too many failed logins. Please wait a minute and try again.")));
  case admin::LoginOutcome::Unavailable:
    return xml(res, 200,
               docs::loginDocument(false, QStringLiteral("The server is busy. Please try again in a moment.")));
  }
}

// The process's own limiter has admitted the attempt; the store's count is the one every process
// of the service shares.
admin::LoginOutcome Server::Impl::checkLogin(const std::string &addr, const std::string &name,
                                             const std::string &password) {
  // Expects that the limiter's begin() has said yes for this address; both ways out give that
  // attempt back once. The store gets the same key as the limiter, so an IPv6 client is its whole
  // network there too.
  const LoginAttempt attempt =
      stores.users->beginLogin(LoginLimiter::clientKey(addr), std::max(1, options.failedLoginsPerMinute));
  if (attempt.result != LoginAttempt::Result::Admitted) {
    // No password was tried, so the attempt is given back without counting as a failure.
    limiter->end(addr, false);
    return attempt.result == LoginAttempt::Result::Refused ? admin::LoginOutcome::Refused
                                                           : admin::LoginOutcome::Unavailable;
  }
  // The slow step, and the reason logins have a lane of their own.
  const bool ok = stores.users->verify(name, password);
  // Both counts learn the outcome: a wrong password adds a failure to each, a right one just ends
  // the attempt.
  stores.users->endLogin(attempt, !ok);
  limiter->end(addr, !ok);
  return ok ? admin::LoginOutcome::Accepted : admin::LoginOutcome::Rejected;
}

// The proxy sets X-Real-IP itself (overwriting any the client sent); anyone else's is ignored.
std::string Server::Impl::clientAddress(const std::string &head, const std::string &peerAddr) const {
  // Compares text, so a proxy must be listed in the form inet_ntop() prints; another spelling of
  // the same IPv6 address does not match.
  if (std::find(options.trustedProxies.begin(), options.trustedProxies.end(), peerAddr) == options.trustedProxies.end())
    return peerAddr;
  // Starts at the end of the request line, so the search sees header fields alone.
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const std::size_t start = at + 2, end = head.find("\r\n", start);
    const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const auto colon = line.find(':');
    // The first field of this name decides. If its value is not an address, the peer's own is used
    // and later fields are not looked at.
    if (colon != std::string::npos && QByteArray::fromStdString(line.substr(0, colon)).toLower() == "x-real-ip") {
      std::string value = line.substr(colon + 1);
      // A value of blanks alone is erased completely, and the empty text then fails both address
      // checks.
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t") + 1);
      // Large enough for either family. The parsed bytes are not used, only whether parsing
      // worked.
      in6_addr any{};
      if (::inet_pton(AF_INET, value.c_str(), &any) == 1 || ::inet_pton(AF_INET6, value.c_str(), &any) == 1)
        return value;
      return peerAddr;
    }
    at = end;
  }
  return peerAddr;
}

void Server::Impl::serveStatic(const std::string &relative, httplib::Response &res) {
  // Plain names only: no empty, dot or hidden segments, no NUL or backslash.
  bool ok = !relative.empty() && !publicRoot.empty();
  std::size_t start = 0;
  // Includes the position just past the end, so "a/" yields an empty last segment and is refused.
  // "img/../x" fails at its second segment.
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
  // Resolves links and fails if the file does not exist. The check against publicRoot needs this
  // resolved form, since the plain text says nothing about where a link leads.
  const fs::path file = fs::canonical(publicRoot / fs::path(relative), ec);
  std::string body;
  // Symbolic links may not lead out of the public folder.
  if (ec || !isInside(file, publicRoot) || !readFile(file, &body))
    return error(res, 404, QStringLiteral("Not found."));
  // The type follows the resolved file, so for a link the target's extension decides.
  res.set_content(std::move(body), contentType(file));
}

void Server::Impl::log(const httplib::Request &req, const httplib::Response &res) {
  // Counts the body alone, without the header fields.
  logLine(req.remote_addr, req.method, req.path, res.status, res.body.size());
}

// Called on the workers and, through refusal(), on the frontend's loop thread, so accessLog must
// cope with calls at the same time. Empty parts become "-", which keeps the fields of a line in
// place.
void Server::Impl::logLine(const std::string &addr, const std::string &method, const std::string &path, int status,
                           std::size_t bytes) {
  if (!options.accessLog)
    return;
  std::string line = utcNow();
  line += ' ';
  line += addr.empty() ? std::string("-") : addr;
  line += " \"";
  line += method.empty() ? std::string("-") : loggablePath(method);
  line += ' ';
  line += path.empty() ? std::string("-") : loggablePath(path);
  line += "\" ";
  line += std::to_string(status);
  line += ' ';
  line += std::to_string(bytes);
  options.accessLog(line);
}

// Written by hand, as the library has not seen this request. It runs on the thread that serves
// every socket, so anything slow here holds up all clients. The close it announces matches what
// Frontend::refuse() then does.
std::string Server::Impl::refusal(int status, const std::string &method, const std::string &target, const Peer &peer) {
  const std::string body = toStd(docs::errorDocument(errorMessage(status)));
  logLine(peer.remoteAddr, method, target, status, body.size());
  return "HTTP/1.1 " + std::to_string(status) + ' ' + reasonPhrase(status) + "\r\nContent-Type: " + XmlType +
         "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

Server::Server(ServerOptions options) : d(std::make_unique<Impl>()) { d->options = std::move(options); }

// Stops the threads before the members go: admin is declared after frontend and is destroyed
// first, while a running worker could still call it.
Server::~Server() { stop(); }

// Checks the options, opens the stores, sets up the handlers and opens the port last, so no
// request arrives before there is something to answer it. After a failure frontend is still empty
// and start() may be tried again.
bool Server::start(std::string *error) {
  auto fail = [error](const std::string &why) {
    if (error)
      *error = why;
    return false;
  };
  // Stays set after stop(), so a stopped server cannot be started a second time.
  if (d->frontend)
    return fail("already started");
  std::error_code ec;
  // Resolved once here, because comparing paths part by part needs both sides without links.
  d->dataDir = fs::canonical(d->options.dataDir, ec);
  if (ec || !fs::is_directory(d->dataDir))
    return fail("data directory " + d->options.dataDir.string() + " does not exist");
  d->publicRoot = fs::canonical(d->dataDir / "public", ec);
  // A missing public folder is no error. The empty path makes serveStatic() answer 404.
  if (ec)
    d->publicRoot.clear();
  if (!d->options.publicUrl.empty()) {
    const auto &u = d->options.publicUrl;
    // rfind() from position 0 tests the beginning alone.
    if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0)
      return fail("the public URL must start with http:// or https://");
  }
  std::string why;
  auto stores = users::openStores(d->options.users, d->dataDir, &why);
  if (!stores)
    return fail(why);
  d->stores = std::move(*stores);
  d->limiter = std::make_unique<LoginLimiter>(d->options.failedLoginsPerMinute);
  // The hash that unknown names are checked against is made now, so the first
  // unknown name costs what every later one does.
  preparePasswordChecks();
  // The handlers keep this plain pointer. The Impl stays at one place on the heap until ~Server()
  // has stopped the threads that use them.
  Impl *impl = d.get();
  // Borrows the limiter and the stores, so they must be there before it and stay as they are. With
  // checkLogin shared, a failure on the admin page and one in the app count towards the same
  // limit.
  d->admin = std::make_unique<admin::AdminSite>(admin::AdminOptions{
      .dataDir = d->dataDir,
      .limiter = d->limiter.get(),
      .users = d->stores.users.get(),
      .sessions = d->stores.sessions.get(),
      .checkLogin = [impl](const std::string &addr, const std::string &name,
                           const std::string &password) { return impl->checkLogin(addr, name, password); },
      .clock = d->options.adminClock,
      .idleSeconds = d->options.adminIdleSeconds,
      .secureCookies = d->options.secureCookies,
      .auditLog = d->options.auditLog});

  auto &http = d->http;
  // The frontend holds each request to its own limit before the library sees it.
  http.set_payload_max_length(std::max(d->options.maxBodyBytes, d->options.maxUploadBytes));
  // Only for the Keep-Alive header it writes; the frontend enforces both.
  http.set_keep_alive_timeout(std::max(1, d->options.keepAliveSeconds));
  http.set_keep_alive_max_count(std::size_t(std::max(1, d->options.requestsPerConnection)));
  auto handler = [impl](const httplib::Request &req, httplib::Response &res) { impl->dispatch(req, res); };
  // One pattern takes every path, so the routing is left to dispatch().
  http.Get(".*", handler);
  // Form bodies are read here rather than by the library, whose own form limit is fixed at 8 KiB.
  http.Post(".*", [impl](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &content) {
    if (req.is_multipart_form_data())
      return impl->dispatchMultipart(req, res, content);
    std::string body;
    content([&body](const char *data, std::size_t n) {
      body.append(data, n);
      return true;
    });
    // The fields are added to those of the query, so a name given in both places counts as given
    // twice.
    httplib::Request withForm = req;
    // Tests the beginning alone, as a charset may follow the type.
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
      httplib::detail::parse_query_text(body, withForm.params);
    withForm.body = std::move(body);
    impl->dispatch(withForm, res);
  });
  http.set_error_handler(httplib::Server::HandlerWithResponse([impl](const httplib::Request &, httplib::Response &res) {
    // Replies that already carry a body are kept; the library's own errors come without one and
    // get the usual document.
    if (!res.body.empty())
      return httplib::Server::HandlerResponse::Unhandled;
    impl->error(res, res.status, errorMessage(res.status));
    return httplib::Server::HandlerResponse::Handled;
  }));
  // The client gets a fixed text; what was thrown is not passed on.
  http.set_exception_handler([impl](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
    impl->error(res, 500, QStringLiteral("Internal error."));
  });
  http.set_logger([impl](const httplib::Request &req, const httplib::Response &res) { impl->log(req, res); });

  FrontendLimits limits;
  // Raised to at least 1, here and below, since 0 seconds would expire at once and 0 workers or
  // connections would serve nobody.
  limits.requestSeconds = std::max(1, d->options.readTimeoutSeconds);
  limits.idleSeconds = std::max(1, d->options.keepAliveSeconds);
  limits.writeSeconds = std::max(1, d->options.writeTimeoutSeconds);
  limits.connectionSeconds = std::max(1, d->options.connectionSeconds);
  limits.requestsPerConnection = std::max(1, d->options.requestsPerConnection);
  limits.maxBodyBytes = d->options.maxBodyBytes;
  limits.maxUploadBytes = d->options.maxUploadBytes;
  limits.uploadSeconds = std::max(1, d->options.uploadSeconds);
  limits.maxConnections = std::max(1, d->options.maxConnections);
  limits.maxPendingReplyBytes = d->options.maxPendingReplyBytes;
  limits.workers = std::max(1, d->options.workers);
  limits.loginWorkers = std::max(1, d->options.loginWorkers);
  // 0 is allowed here: a login then gets a free login worker or is told the server is busy.
  limits.loginQueue = std::max(0, d->options.loginQueue);
  FrontendHandlers handlers;
  // Left empty without proxies, and the frontend then uses the socket's address as it is.
  if (!d->options.trustedProxies.empty())
    handlers.clientAddress = [impl](const std::string &head, const std::string &peerAddr) {
      return impl->clientAddress(head, peerAddr);
    };
  // Runs on the loop thread for each dispatched request and must agree with dispatch(). A login
  // missed here would arrive as NotLogin and be answered as busy.
  handlers.isLogin = [](const std::string &head) {
    const auto sp = head.find(' ');
    if (sp == std::string::npos)
      return false;
    // Ends the path at the query, the next space or the line end, so a login with a query string
    // is still recognised. Decoding below finds "login%2Ephp" as well.
    const auto end = head.find_first_of("? \r\n", sp + 1);
    // Decoded as the library decodes it for routing.
    const std::string path = httplib::detail::decode_url(head.substr(sp + 1, end - sp - 1), false);
    return path == "/chart/service/login.php" || admin::AdminSite::isSignIn(head.substr(0, sp), path);
  };
  handlers.isUpload = [impl](const std::string &head) { return impl->admin->mayUpload(head); };
  // A yes counts as an attempt under way until checkLogin() ends it.
  handlers.admitLogin = [impl](const std::string &addr) { return impl->limiter->begin(addr); };
  handlers.serve = [impl](const FrontendJob &job, std::string *out) {
    // Set for every job, because the thread is used again and would otherwise still hold the value
    // of the one before.
    currentLogin = job.login;
    return impl->http.serve(job, out);
  };
  handlers.refuse = [impl](int status, const std::string &method, const std::string &target, const Peer &peer) {
    return impl->refusal(status, method, target, peer);
  };
  d->frontend = std::make_unique<Frontend>(limits, std::move(handlers));
  if (!d->frontend->start(d->options.host, d->options.port, &why)) {
    d->frontend.reset();
    return fail(why);
  }
  // Asked after the start, since a configured port 0 is replaced by a real one there.
  d->port = d->frontend->port();
  // A colon in the host means an IPv6 address, which goes in brackets to keep its colons apart
  // from the port's.
  const bool v6 = d->options.host.find(':') != std::string::npos;
  d->siteUrl =
      "http://" + (v6 ? "[" + d->options.host + "]" : d->options.host) + ":" + std::to_string(d->port) + "/chart/";
  d->publicUrl = d->options.publicUrl.empty() ? d->siteUrl : d->options.publicUrl;
  // The text is not empty at this point, as siteUrl stands in for a missing option, so back() is
  // allowed.
  if (d->publicUrl.back() != '/')
    d->publicUrl += '/';
  return true;
}

std::string Server::siteUrl() const { return d->siteUrl; }
std::string Server::publicUrl() const { return d->publicUrl; }
int Server::port() const { return d->port; }

// The frontend object stays, and with it the mark that this server has been started. Calling this
// before start() or twice does no harm.
void Server::stop() {
  if (d->frontend)
    d->frontend->stop();
}

} // namespace fishchart::service
