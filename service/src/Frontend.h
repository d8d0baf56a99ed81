#pragma once

// The service's network side: one thread owns every socket (accepts, reads
// whole requests, writes replies) and hands complete requests to worker
// threads, so a slow or hostile client costs a socket and a few kilobytes,
// never a worker. Password checks run on a small lane of their own.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace fishchart::service {

struct FrontendLimits {
  int requestSeconds = 5;     // from a request's first byte to its last (headers and body)
  int idleSeconds = 5;        // waiting for the next request on a kept-alive connection
  int writeSeconds = 5;       // a reply that makes no progress for this long is dropped
  int replySeconds = 120;     // and one that takes longer than this in all
  int connectionSeconds = 60; // a connection's whole life; the request past it is its last
  int requestsPerConnection = 100;
  std::size_t maxRequestLine = 8 * 1024; // 414 past it
  std::size_t maxHeaderBytes = 8 * 1024; // header fields in all; 431 past it
  int maxHeaderCount = 100;              // 431 past it
  std::size_t maxBodyBytes = 16 * 1024;  // 413 past it
  // A request head that isUpload accepts may carry a body this large, and arrive within this long.
  std::size_t maxUploadBytes = 16 * 1024;
  int uploadSeconds = 5;
  int maxConnections = 1000;
  // Replies made but not yet taken by their clients; past it, new requests wait (and time out).
  std::size_t maxPendingReplyBytes = 256u * 1024 * 1024;
  int workers = 8;
  int loginWorkers = 2;
  int loginQueue = 8; // logins waiting for a password check; more are answered "busy" at once
};

struct Peer {
  std::string remoteAddr;
  int remotePort = -1;
  std::string localAddr;
  int localPort = -1;
};

// What became of a login on its way in.
enum class LoginAdmission {
  NotLogin, // not a login request
  Check,    // runs on the login lane
  Busy,     // the login lane is full
  Refused,  // the address has failed too often
};

struct FrontendJob {
  std::string request; // exactly one request: head and body
  Peer peer;
  bool last = false; // the connection closes after this reply
  LoginAdmission login = LoginAdmission::NotLogin;
};

struct FrontendHandlers {
  // The client's address for a request head that came from the peer's address (behind a trusted
  // proxy, the one the proxy names). Empty: the peer's address.
  std::function<std::string(const std::string &head, const std::string &peerAddr)> clientAddress;
  // True for a request head (request line and headers) that is a login.
  std::function<bool(const std::string &head)> isLogin;
  // True for a request head whose body may be as large as an upload; asked once a request.
  std::function<bool(const std::string &head)> isUpload;
  // Asked for a login when the login lane has room: may the address try?
  std::function<bool(const std::string &remoteAddr)> admitLogin;
  // Serves one request on a worker: appends the whole reply to *out and tells
  // whether the connection may stay open.
  std::function<bool(const FrontendJob &job, std::string *out)> serve;
  // The whole reply to a request refused while it was read (status 400, 408,
  // 411, 413, 414, 431); method and target are empty when they were not read.
  std::function<std::string(int status, const std::string &method, const std::string &target, const Peer &peer)> refuse;
};

class Frontend {
public:
  Frontend(FrontendLimits limits, FrontendHandlers handlers);
  ~Frontend(); // stops
  Frontend(const Frontend &) = delete;
  Frontend &operator=(const Frontend &) = delete;

  // Binds HOST:PORT (0: a free port) and serves on threads of its own.
  bool start(const std::string &host, int port, std::string *error);
  int port() const { return port_; }
  void stop();

private:
  struct Connection;
  struct Done {
    std::uint64_t id;
    std::string out;
    std::size_t sent; // by the worker, when the socket took it at once
    bool keepOpen;
  };
  class Lane;

  void run();
  void accept();
  void readFrom(Connection &c);
  void frame(Connection &c);
  void dispatch(Connection &c, std::size_t length, const std::string &head);
  void refuse(Connection &c, int status, const std::string &method, const std::string &target);
  void writeTo(Connection &c);
  void replied(Connection &c);
  void linger(Connection &c);
  void close(std::uint64_t id);
  void finished(Done done); // from a worker
  void wake();

  FrontendLimits limits_;
  FrontendHandlers handlers_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  int port_ = 0;
  bool stopping_ = false; // loop thread only
  std::thread thread_;
  std::unique_ptr<Lane> documents_;
  std::unique_ptr<Lane> logins_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_; // loop thread only
  std::uint64_t nextId_ = 1;
  std::chrono::steady_clock::time_point acceptPausedUntil_; // loop thread only
  std::size_t pendingBytes_ = 0;                            // of replies not yet sent; loop thread only
  std::deque<std::uint64_t> waiting_;                       // connections in Waiting; loop thread only

  std::mutex doneMutex_;
  std::deque<Done> done_;
  bool stopRequested_ = false; // under doneMutex_
};

} // namespace fishchart::service
