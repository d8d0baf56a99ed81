#pragma once

#include <QObject>

#include <functional>

class QThreadPool;

namespace platform {

// Work that would stall the screen (decoding a picture, writing a file,
// finding fronts) runs off the user-interface thread; what it produced comes
// back to the user-interface thread as a step to run there. The jobs in
// flight are counted, so the headless runner and the tests (Driver::settle)
// hold the virtual clock until their results have arrived, as they do for
// loopback network replies: a result then arrives between the same frames on
// every run, however busy the machine.
//
// Ownership: a job touches nothing but what it captured by value; its step
// is dropped when context is gone by the time it arrives. A caller's own
// pool must outlive its jobs (an owner that waits for it in its destructor).
class BackgroundWork {
public:
  using Step = std::function<void()>;

  // Runs job on the shared worker thread, one job after another in the order
  // given; then the step it returns on the user-interface thread, unless
  // context was destroyed meanwhile.
  static void run(QObject *context, std::function<Step()> job);
  // The same on a pool of the caller's, for work that must not hold up the
  // shared queue.
  static void run(QThreadPool &pool, QObject *context, std::function<Step()> job);
  // A pool of one thread that stays, so its jobs run one after another in
  // the order given; owned by parent, whose end waits for them.
  static QThreadPool *makeQueue(QObject *parent);
  // Jobs started whose step has not run (or been dropped) yet.
  static int inFlight();
};

} // namespace platform
