/*
 * Runs a single loop thread that polls the sockets and moves each connection through its states:
 * Reading until frame() finds one whole request, Busy while a worker serves it, Writing while the
 * reply goes out, then Reading again or an end. dispatch() puts the request on one of two worker
 * lanes; the worker builds the reply, tries one send and posts a Done, which run() collects at the
 * start of its next round. Results cross between the threads under doneMutex_, and a Busy
 * connection's socket is left to its worker until that Done arrives. pendingBytes_ adds up the
 * reply bytes not yet sent, and past its limit whole requests park in waiting_. stop() ends the
 * loop first, then the workers, and closes the connections last.
 */
#include "Frontend.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>

namespace fishchart::service {

namespace {

using Clock = std::chrono::steady_clock;

// The most one connection can take from its socket per poll round, so a fast sender cannot keep
// the loop from the others.
constexpr std::size_t ReadChunk = 16 * 1024;
// After the last reply of a connection, what the client still sends is read and
// dropped for a moment, so that closing does not reset the reply away.
constexpr auto LingerTime = std::chrono::seconds(2);
// Bounds the dropping by volume as well as by time, for a client that goes on sending at full
// speed.
constexpr std::size_t LingerBytes = 256 * 1024;

// The address as numbers and the port in host order. For any other family the text is empty and
// *port keeps the value it had.
std::string addressText(const sockaddr_storage &a, int *port) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    const auto *v4 = reinterpret_cast<const sockaddr_in *>(&a);
    ::inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
    *port = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&a);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
    *port = ntohs(v6->sin6_port);
  }
  return buf;
}

// The result points into the caller's text and lives no longer than that. A carriage return is cut
// at the end alone, where it is left over from splitting lines at '\n'.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Folds ASCII letters by hand, 'A' (65) + 32 = 'a' (97), so the locale has no say in which header
// names match.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// The cast drops fractions, so 0.4 ms would become 0 and poll would spin until the time came; the
// added 1 makes it wait 1 ms. A time 5 ms past gives -4, clamped to 0.
int msUntil(Clock::time_point t, Clock::time_point now) {
  return int(
      std::clamp<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count() + 1, 0, 1000));
}

} // namespace

// Belongs to the loop thread. A worker is given copies of id and fd, not this object, so the loop
// can change the rest without a lock.
struct Frontend::Connection {
  // Waiting: a whole request that waits until slow readers have taken enough of their replies.
  enum class State { Reading, Waiting, Busy, Writing, Lingering };
  // Counts up without reuse, whereas the system hands out descriptor numbers again. Finished
  // replies and waiting_ therefore name a connection by this.
  std::uint64_t id = 0;
  int fd = -1;
  Peer peer;
  State state = State::Reading;
  // Received but not yet dispatched; it may already hold the start of the next request.
  std::string in;
  std::string out;
  // Bytes of out the socket has taken. out.size() - sent is this connection's share of
  // pendingBytes_, so the two must change together.
  std::size_t sent = 0;
  Clock::time_point born;
  Clock::time_point deadline;      // of what the connection waits for now
  Clock::time_point replyDeadline; // of the whole reply being written
  bool requestStarted = false;
  bool closeAfterReply = false;
  bool refused = false;   // the client may still be sending what was refused
  bool continued = false; // "100 Continue" sent for the request being read
  bool upload = false;    // the request being read may carry an upload's body
  bool headSeen = false;  // its head was asked about that
  int requests = 0;
  std::size_t lingered = 0;
};

// Worker threads over a queue of jobs.
class Frontend::Lane {
public:
  using Work = std::function<void(std::uint64_t id, int fd, const FrontendJob &job)>;
  // Starts at least one thread, so a count of 0 still gives a lane that works off its jobs.
  Lane(int threads, Work work) : work_(std::move(work)) {
    for (int i = 0; i < std::max(1, threads); ++i)
      threads_.emplace_back([this] { loop(); });
  }
  // Waits for the jobs that are running; those still queued are dropped unserved.
  ~Lane() {
    {
      // Set under the mutex, or a worker that has just found nothing to do but is not yet asleep
      // would miss the notification and join() would hang.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wakeup_.notify_all();
    for (auto &t : threads_)
      t.join();
  }
  // Jobs running and waiting.
  std::size_t load() {
    std::lock_guard lock(mutex_);
    return running_ + jobs_.size();
  }
  void push(std::uint64_t id, int fd, FrontendJob job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back({id, fd, std::move(job)});
    }
    wakeup_.notify_one();
  }

private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wakeup_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_)
        return;
      Item item = std::move(jobs_.front());
      jobs_.pop_front();
      // Counted in the same hold of the lock as the removal, so load() cannot miss a job on its
      // way from the queue to a thread.
      ++running_;
      // The work runs unlocked, so other threads can take jobs and the loop's push() and load() do
      // not wait for it. An exception out of work_ would leave the thread function and end the
      // process.
      lock.unlock();
      work_(item.id, item.fd, item.job);
      lock.lock();
      --running_;
    }
  }
  Work work_;
  std::mutex mutex_;
  std::condition_variable wakeup_;
  struct Item {
    std::uint64_t id;
    int fd;
    FrontendJob job;
  };
  std::deque<Item> jobs_;
  std::size_t running_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

Frontend::Frontend(FrontendLimits limits, FrontendHandlers handlers) :
    limits_(limits), handlers_(std::move(handlers)) {}

Frontend::~Frontend() { stop(); }

// On failure the listening socket is closed again and *error says why. The wake descriptor and
// both lanes must exist before the loop thread starts, as its first round may already need them.
bool Frontend::start(const std::string &host, int port, std::string *error) {
  auto fail = [&](const std::string &why) {
    if (error)
      *error = why;
    if (listenFd_ >= 0)
      ::close(listenFd_);
    listenFd_ = -1;
    return false;
  };
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo *found = nullptr;
  // An empty host is passed as null, which together with AI_PASSIVE means all local addresses. The
  // port is given as digits, so no service name is looked up.
  if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    return fail("cannot resolve " + host);
  // Ends at the first address that can be bound: a name with several addresses is served on one of
  // them.
  for (addrinfo *a = found; a && listenFd_ < 0; a = a->ai_next) {
    // Non-blocking, because accept() goes on until nothing is pending and a blocking socket would
    // halt the whole loop there.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0)
      continue;
    // Address reuse for quick restarts, but no port sharing: a second server on the same port must fail.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0)
      listenFd_ = fd;
    else
      ::close(fd);
  }
  ::freeaddrinfo(found);
  if (listenFd_ < 0)
    return fail("cannot listen on " + host + ":" + std::to_string(port));
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&bound), &len);
  // Port 0 lets the system choose, so the port to report is read back from the bound socket.
  addressText(bound, &port_);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0)
    return fail("no event descriptor");

  // Runs on the threads of both lanes. The id passes through untouched, for run() to find the
  // connection again.
  auto work = [this](std::uint64_t id, int fd, const FrontendJob &job) {
    Done done{id, {}, 0, false};
    try {
      done.keepOpen = handlers_.serve(job, &done.out);
    } catch (...) {
      // Half a reply must not go out. An empty one makes run() close the connection.
      done.out.clear();
      done.keepOpen = false;
    }
    // The connection is this worker's until it reports back: a reply the socket
    // takes at once saves the loop a round.
    if (!done.out.empty()) {
      // One attempt without waiting. Of a 5000 byte reply the socket may take 3000, and the loop
      // sends the other 2000. An error counts as 0 sent and is left for the loop's own send to
      // meet.
      const ssize_t n = ::send(fd, done.out.data(), done.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      done.sent = n > 0 ? std::size_t(n) : 0;
    }
    finished(std::move(done));
  };
  documents_ = std::make_unique<Lane>(limits_.workers, work);
  logins_ = std::make_unique<Lane>(limits_.loginWorkers, work);
  thread_ = std::thread([this] { run(); });
  return true;
}

// Can be called again, as each step finds its work already done. The loop thread goes first: after
// the join nothing pushes jobs any more, and this thread may touch connections_.
void Frontend::stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(doneMutex_);
      stopRequested_ = true;
    }
    wake();
    thread_.join();
  }
  // Workers finish the request in hand; their replies go nowhere. Sockets close
  // only then, as a worker may still be sending on its own.
  logins_.reset();
  documents_.reset();
  for (auto &[id, c] : connections_)
    ::close(c->fd);
  connections_.clear();
  // Closed after the lanes, since a worker finishing its last job still calls wake().
  if (wakeFd_ >= 0)
    ::close(wakeFd_);
  wakeFd_ = -1;
}

// Several calls before the next poll add up in the counter and wake the loop once. A failed write
// is ignored: a counter too full to take one more is readable anyway.
void Frontend::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

void Frontend::finished(Done done) {
  {
    // Queued before the wake. The other way round the loop could use up the event, find nothing,
    // and leave the reply until its next timeout.
    std::lock_guard lock(doneMutex_);
    done_.push_back(std::move(done));
  }
  wake();
}

// Each round takes finished replies, resumes waiting requests, handles deadlines, and only then
// builds the poll set, so the set reflects every state change made before it.
void Frontend::run() {
  std::vector<pollfd> fds;
  std::vector<std::uint64_t> ids;
  std::vector<std::uint64_t> expired;
  for (;;) {
    std::deque<Done> done;
    {
      std::lock_guard lock(doneMutex_);
      // Swapped out in one step, so workers can post more while these are handled without the
      // lock.
      done.swap(done_);
      stopping_ = stopRequested_;
    }
    if (stopping_)
      break;
    for (Done &d : done) {
      const auto it = connections_.find(d.id);
      if (it == connections_.end())
        continue;
      Connection &c = *it->second;
      // Nothing to send: the handler threw or wrote no reply, so closing is the only answer left.
      if (d.out.empty()) {
        close(c.id);
        continue;
      }
      c.out = std::move(d.out);
      c.sent = d.sent;
      // Counts what the worker's own send left over, which is exactly what writeTo() and close()
      // will take off again.
      pendingBytes_ += c.out.size() - c.sent;
      // Either side can ask for the close; a handler that would keep the connection cannot undo
      // what dispatch() decided.
      c.closeAfterReply = c.closeAfterReply || !d.keepOpen;
      c.state = Connection::State::Writing;
      const auto now = Clock::now();
      c.deadline = now + std::chrono::seconds(limits_.writeSeconds);
      c.replyDeadline = now + std::chrono::seconds(limits_.replySeconds);
      // Called even when the worker has sent everything: the send loop is then skipped and
      // replied() moves the connection on.
      writeTo(c);
    }

    // Requests held back while replies piled up go on once there is room again.
    while (!waiting_.empty() && pendingBytes_ <= limits_.maxPendingReplyBytes) {
      // The request may have timed out while it waited, so its id can be stale or the state
      // changed. frame() parses again from the start of c.in, which was left whole.
      const auto it = connections_.find(waiting_.front());
      waiting_.pop_front();
      if (it != connections_.end() && it->second->state == Connection::State::Waiting) {
        it->second->state = Connection::State::Reading;
        frame(*it->second);
      }
    }

    // Deadlines.
    auto now = Clock::now();
    auto nearest = now + std::chrono::seconds(1);
    expired.clear();
    for (auto &[id, c] : connections_) {
      // No deadline while a worker has the socket: closing it here would free a descriptor number
      // the worker may be about to send on.
      if (c->state == Connection::State::Busy)
        continue;
      // The first moves with each bit of progress, the second stays. With 5 and 120 seconds, a
      // client that takes a little every 4 seconds is still cut off at 120.
      const auto due = c->state == Connection::State::Writing ? std::min(c->deadline, c->replyDeadline) : c->deadline;
      if (due <= now)
        expired.push_back(id);
      else
        nearest = std::min(nearest, due);
    }
    // Handled after the walk, because closing erases from connections_ and would break the
    // iteration above.
    for (const auto id : expired) {
      Connection &c = *connections_.at(id);
      if ((c.state == Connection::State::Reading && c.requestStarted) || c.state == Connection::State::Waiting)
        refuse(c, 408, {}, {}); // too slow: say so, then close
      else
        close(id);
    }

    fds.clear();
    ids.clear();
    // Paused accepting clears the events but keeps the entry, so the wake descriptor stays at
    // index 1 and connection i at i + 2.
    fds.push_back({listenFd_, short(now >= acceptPausedUntil_ ? POLLIN : 0), 0});
    fds.push_back({wakeFd_, POLLIN, 0});
    for (auto &[id, c] : connections_) {
      short events = 0;
      switch (c->state) {
      case Connection::State::Reading:
      case Connection::State::Lingering: events = POLLIN; break;
      case Connection::State::Writing: events = POLLOUT; break;
      case Connection::State::Waiting:
      // Left out of the poll set: what these clients send stays in the system's buffers, and
      // readable data does not make the loop spin.
      case Connection::State::Busy: continue;
      }
      fds.push_back({c->fd, events, 0});
      ids.push_back(id);
    }
    if (now < acceptPausedUntil_)
      nearest = std::min(nearest, acceptPausedUntil_);
    now = Clock::now();
    // After expiries the wait is 0, since refuse() may have set deadlines that nearest does not
    // know of.
    const int ready = ::poll(fds.data(), fds.size(), expired.empty() ? msUntil(nearest, now) : 0);
    if (ready < 0 && errno != EINTR)
      break;
    if (ready <= 0)
      continue;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count;
      // Resets the counter; unread, it would make every later poll return at once.
      [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const short ev = fds[i + 2].revents;
      if (!ev)
        continue;
      const auto it = connections_.find(ids[i]);
      if (it == connections_.end())
        continue;
      Connection &c = *it->second;
      // Errors and hang-ups are reported even when not asked for. They go to the usual send or
      // recv, which meets the failure and closes.
      if (c.state == Connection::State::Writing && (ev & (POLLOUT | POLLERR | POLLHUP)))
        writeTo(c);
      else if (c.state == Connection::State::Reading && (ev & (POLLIN | POLLERR | POLLHUP)))
        readFrom(c);
      else if (c.state == Connection::State::Lingering && (ev & (POLLIN | POLLERR | POLLHUP)))
        linger(c);
    }
    // Last, because it may close an idle connection to make room, and the events of this round are
    // dealt with by then.
    if (fds[0].revents & POLLIN)
      accept();
  }
  ::close(listenFd_);
  listenFd_ = -1;
}

void Frontend::accept() {
  for (;;) {
    sockaddr_storage remote{};
    socklen_t len = sizeof remote;
    const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr *>(&remote), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: the pending connection stays pending; look again a little later
      // instead of spinning on a listening socket that stays readable.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(100);
      return;
    }
    if (int(connections_.size()) >= limits_.maxConnections) {
      // Full: make room by dropping a connection that waits idle for a next request.
      std::uint64_t idle = 0;
      // Ids grow, so the lowest is the oldest. 0 can stand for none, as the first id is 1.
      for (auto &[id, c] : connections_)
        if (c->state == Connection::State::Reading && !c->requestStarted && (!idle || id < idle))
          idle = id;
      // Nobody is idle, so the newcomer is dropped without a reply and the next pending one is
      // tried.
      if (!idle) {
        ::close(fd);
        continue;
      }
      close(idle);
    }
    // Small replies go out at once instead of waiting for the client's acknowledgement.
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto c = std::make_unique<Connection>();
    c->id = nextId_++;
    c->fd = fd;
    c->peer.remoteAddr = addressText(remote, &c->peer.remotePort);
    sockaddr_storage local{};
    // accept4() has overwritten the length, so it is set again before the next call.
    len = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) == 0)
      c->peer.localAddr = addressText(local, &c->peer.localPort);
    c->born = Clock::now();
    // Holds until the first byte of a request, when frame() sets the request's own deadline.
    c->deadline = c->born + std::chrono::seconds(limits_.idleSeconds);
    connections_.emplace(c->id, std::move(c));
  }
}

// One recv per event; poll reports again if more is left. The connection may be gone when this
// returns.
void Frontend::readFrom(Connection &c) {
  char buf[ReadChunk];
  const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
    return;
  if (n <= 0) { // closed or failed, within or between requests
    close(c.id);
    return;
  }
  c.in.append(buf, std::size_t(n));
  frame(c);
}

// Looks for one whole request at the start of c.in: refuses it as soon as a
// limit is passed, dispatches it once its body is in.
void Frontend::frame(Connection &c) {
  // Blank lines before a request are allowed and skipped.
  std::size_t skip = 0;
  while (skip < c.in.size() && (c.in[skip] == '\r' || c.in[skip] == '\n'))
    ++skip;
  // Blank lines alone do not start a request, so they cannot extend the idle deadline.
  c.in.erase(0, skip);
  if (c.in.empty())
    return;
  if (!c.requestStarted) {
    // Set once per request. Later bytes do not move the deadline, so a slow trickle gains no time.
    c.requestStarted = true;
    c.deadline = Clock::now() + std::chrono::seconds(limits_.requestSeconds);
  }
  const std::size_t lineEnd = c.in.find('\n');
  // Without a line end everything received counts, so an endless line is caught early. With a
  // limit of 8192, a line of 8192 bytes including its '\n' passes and 8193 is refused.
  if (lineEnd == std::string::npos ? c.in.size() > limits_.maxRequestLine : lineEnd + 1 > limits_.maxRequestLine)
    return refuse(c, 414, {}, {});
  if (lineEnd == std::string::npos)
    return;
  const std::string_view line = trimmed(std::string_view(c.in).substr(0, lineEnd));
  const auto sp1 = line.find(' ');
  // Copies, cut short for the log, because refuse() clears c.in while it still needs them.
  const std::string method(line.substr(0, std::min<std::size_t>(sp1, 16)));
  const std::string target(sp1 == std::string::npos ? std::string_view() : line.substr(sp1 + 1, 256));

  std::size_t pos = lineEnd + 1;
  std::size_t headEnd = 0;
  int count = 0;
  std::size_t length = 0;
  bool hasLength = false, badLength = false, transferEncoding = false;
  std::size_t expectAt = 0, expectEnd = 0;
  for (;;) {
    // No position is kept between calls: each new chunk scans the header fields again from the
    // first. The limits on size and count keep that cheap.
    const std::size_t e = c.in.find('\n', pos);
    if (e == std::string::npos) {
      if (c.in.size() - (lineEnd + 1) > limits_.maxHeaderBytes)
        return refuse(c, 431, method, target);
      return;
    }
    const std::string_view field = std::string_view(c.in).substr(pos, e - pos);
    if (field.empty() || field == "\r") {
      headEnd = e + 1;
      break;
    }
    // Bytes are counted from after the request line through this field. With a count limit of 100
    // the 101st field is refused.
    if (++count > limits_.maxHeaderCount || e + 1 - (lineEnd + 1) > limits_.maxHeaderBytes)
      return refuse(c, 431, method, target);
    const auto colon = field.find(':');
    if (colon != std::string::npos) {
      const std::string_view name = field.substr(0, colon), value = trimmed(field.substr(colon + 1));
      if (sameName(name, "Content-Length")) {
        std::size_t v = 0;
        // Twelve digits, at most 999999999999, fit 64 bits without overflow. For other text v is
        // meaningless, but badLength then stops the request before the length is used.
        bool digits = !value.empty() && value.size() <= 12;
        for (char ch : value) {
          digits = digits && ch >= '0' && ch <= '9';
          v = v * 10 + std::size_t(ch - '0');
        }
        // Repeating the same length is accepted; 5 followed by 6 is not, since the end of the
        // request would depend on which one is believed.
        badLength = badLength || !digits || (hasLength && v != length);
        hasLength = true;
        length = v;
      } else if (sameName(name, "Transfer-Encoding")) {
        transferEncoding = true;
      } else if (sameName(name, "Expect") && sameName(value, "100-continue")) {
        // The bounds of the whole line, so it can be cut out before the request goes on.
        expectAt = pos;
        expectEnd = e + 1;
      }
    }
    pos = e + 1;
  }
  if (badLength)
    return refuse(c, 400, method, target);
  if (transferEncoding) // bodies come with a length here
    return refuse(c, 411, method, target);
  // This function runs again with every chunk, but the handler is asked once per request, and just
  // for bodies over the normal limit.
  if (!c.headSeen) {
    c.headSeen = true;
    c.upload = length > limits_.maxBodyBytes && handlers_.isUpload && handlers_.isUpload(c.in.substr(0, headEnd));
    // Taking the later time means an upload is not given less than an ordinary request.
    if (c.upload)
      c.deadline = std::max(c.deadline, Clock::now() + std::chrono::seconds(limits_.uploadSeconds));
  }
  // Checked before waiting for the body, so an announced size that is too large is refused without
  // reading it.
  if (length > (c.upload ? std::max(limits_.maxUploadBytes, limits_.maxBodyBytes) : limits_.maxBodyBytes))
    return refuse(c, 413, method, target);
  if (c.in.size() < headEnd + length) {
    if (expectEnd && !c.continued) { // the client waits for a word before it sends the body
      static constexpr std::string_view Continue = "HTTP/1.1 100 Continue\r\n\r\n";
      c.continued = ::send(c.fd, Continue.data(), Continue.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
    }
    return;
  }
  if (pendingBytes_ > limits_.maxPendingReplyBytes) {
    // The request stays in c.in and its deadline is not moved, so it ends in a 408 if no room
    // comes in time.
    c.state = Connection::State::Waiting;
    waiting_.push_back(c.id);
    return;
  }
  if (expectEnd) { // answered here, so the library does not answer it again
    c.in.erase(expectAt, expectEnd - expectAt);
    // The body's start moves with the cut: "Expect: 100-continue" with its line end is 22 bytes,
    // so a head of 200 becomes 178. The body length is unchanged.
    headEnd -= expectEnd - expectAt;
  }
  dispatch(c, headEnd + length, c.in.substr(0, headEnd));
}

// Takes one request off the front of c.in; what follows waits there for replied() to frame it. The
// head comes as a copy of its own because c.in changes here.
void Frontend::dispatch(Connection &c, std::size_t length, const std::string &head) {
  FrontendJob job;
  job.request = c.in.substr(0, length);
  c.in.erase(0, length);
  job.peer = c.peer;
  if (handlers_.clientAddress)
    job.peer.remoteAddr = handlers_.clientAddress(head, c.peer.remoteAddr);
  ++c.requests;
  // With a limit of 100 the 100th request is the last. It is decided before serving, so the reply
  // itself can announce the close.
  c.closeAfterReply = stopping_ || c.requests >= limits_.requestsPerConnection ||
                      Clock::now() >= c.born + std::chrono::seconds(limits_.connectionSeconds);
  job.last = c.closeAfterReply;
  c.state = Connection::State::Busy;
  c.requestStarted = false;
  c.continued = false;
  c.headSeen = c.upload = false;
  if (handlers_.isLogin && handlers_.isLogin(head)) {
    // With 2 workers and a queue of 8 the eleventh login is Busy. Only this thread adds jobs, so
    // the load cannot grow before the push. admitLogin comes second, because a yes opens an
    // attempt that a Busy login would not end.
    if (logins_->load() >= std::size_t(limits_.loginWorkers + limits_.loginQueue))
      job.login = LoginAdmission::Busy;
    else if (handlers_.admitLogin && !handlers_.admitLogin(job.peer.remoteAddr))
      job.login = LoginAdmission::Refused;
    else
      job.login = LoginAdmission::Check;
  }
  // Answers that need no password check never wait behind one.
  (job.login == LoginAdmission::Check ? logins_ : documents_)->push(c.id, c.fd, std::move(job));
}

// Drops all input, as the place where a next request would start is no longer known. The
// connection may be closed on return, so callers must not touch c afterwards.
void Frontend::refuse(Connection &c, int status, const std::string &method, const std::string &target) {
  c.in.clear();
  c.requestStarted = false;
  c.headSeen = c.upload = false;
  c.closeAfterReply = true;
  c.refused = true;
  c.out = handlers_.refuse ? handlers_.refuse(status, method, target, c.peer) : std::string();
  c.sent = 0;
  pendingBytes_ += c.out.size();
  if (c.out.empty())
    return close(c.id);
  c.state = Connection::State::Writing;
  const auto now = Clock::now();
  c.deadline = now + std::chrono::seconds(limits_.writeSeconds);
  // A refusal gets one fixed time in all; progress does not extend it.
  c.replyDeadline = c.deadline;
  writeTo(c);
}

// Sends until the socket is full or the reply is out, and ends in close() or replied(), either of
// which can destroy c.
void Frontend::writeTo(Connection &c) {
  while (c.sent < c.out.size()) {
    const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
      return;
    if (n <= 0)
      return close(c.id);
    c.sent += std::size_t(n);
    pendingBytes_ -= std::size_t(n);
    c.deadline = Clock::now() + std::chrono::seconds(limits_.writeSeconds);
  }
  c.out.clear();
  // clear() alone keeps the memory, and an idle connection would go on holding room for its
  // largest reply.
  c.out.shrink_to_fit();
  c.sent = 0;
  replied(c);
}

void Frontend::replied(Connection &c) {
  if (c.closeAfterReply) {
    int unread = 0;
    // Closing a socket with unread input makes TCP send a reset, which can destroy the reply
    // before the client has read it. After a refusal more may still arrive, so an empty buffer
    // proves nothing.
    if (!c.refused && ::ioctl(c.fd, FIONREAD, &unread) == 0 && unread == 0)
      return close(c.id); // nothing to reset the reply away: close at once
    ::shutdown(c.fd, SHUT_WR);
    c.state = Connection::State::Lingering;
    c.in.clear();
    c.deadline = Clock::now() + LingerTime;
    return;
  }
  c.state = Connection::State::Reading;
  const auto now = Clock::now();
  c.deadline = now + std::chrono::seconds(limits_.idleSeconds);
  // These bytes have left the socket, so poll would not report them. A refusal inside frame() sets
  // closeAfterReply, so the calls do not nest further.
  if (!c.in.empty()) // a request sent before this reply was out
    frame(c);
}

// Throws the input away without moving the deadline, so the two seconds hold however much arrives.
void Frontend::linger(Connection &c) {
  char buf[ReadChunk];
  const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
    return;
  c.lingered += n > 0 ? std::size_t(n) : 0;
  if (n <= 0 || c.lingered > LingerBytes)
    close(c.id);
}

// An unknown id is ignored. References to the connection are dead afterwards, so callers return at
// once.
void Frontend::close(std::uint64_t id) {
  const auto it = connections_.find(id);
  if (it == connections_.end())
    return;
  // Gives back what was never sent; without this the total would stay too high and in time hold up
  // every request.
  pendingBytes_ -= it->second->out.size() - it->second->sent;
  ::close(it->second->fd);
  connections_.erase(it);
}

} // namespace fishchart::service
