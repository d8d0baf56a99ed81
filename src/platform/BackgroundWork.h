#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace platform {

// Work run on a thread pool whose result comes back to a receiver on the
// receiver's thread. Each piece counts as pending from the moment it is
// started until its result has been handed over (or dropped with a receiver
// that was destroyed first), so the headless runner can hold the virtual
// clock while work is out, as it does for loopback replies: a result then
// arrives between the same frames on every run, however busy the machine.
//
// Ownership: the caller owns the pool and keeps the receiver alive until the
// pool has finished its jobs (a receiver that owns its pool and waits for it
// in its destructor does that); a result still queued for a receiver that is
// then destroyed is dropped with it.
class BackgroundWork {
public:
  // Work started and not yet handed over, on every pool.
  static int pending();

  template <class Work, class Done> static void run(QThreadPool &pool, QObject *receiver, Work work, Done done) {
    std::shared_ptr<Ticket> ticket = std::make_shared<Ticket>();
    pool.start([receiver, work = std::move(work), done = std::move(done), ticket]() mutable {
      auto result = work();
      QMetaObject::invokeMethod(
          receiver, [done = std::move(done), result = std::move(result), ticket]() mutable { done(std::move(result)); },
          Qt::QueuedConnection);
    });
  }

private:
  // Counts one piece of work while any copy of it is alive.
  class Ticket {
  public:
    Ticket();
    ~Ticket();
    Ticket(const Ticket &) = delete;
    Ticket &operator=(const Ticket &) = delete;
  };
};

} // namespace platform
