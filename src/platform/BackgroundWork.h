#pragma once

#include <QObject>

#include <functional>

namespace platform {

// Work that would stall the screen (decoding a picture, writing a file)
// runs on one worker thread, one job after another in the order given; what
// it produced comes back to the user-interface thread as a step to run
// there. The jobs in flight are counted, so the headless runner and the
// tests (Driver::settle) let their results arrive between virtual frames, as
// they do for loopback network replies.
//
// Ownership: the worker thread is process-wide. A job touches nothing but
// what it captured by value; its step is dropped when context is gone by
// the time it arrives.
class BackgroundWork {
public:
  using Step = std::function<void()>;

  // Runs job on the worker thread; then the step it returns on the
  // user-interface thread, unless context was destroyed meanwhile.
  static void run(QObject *context, std::function<Step()> job);
  // Jobs started whose step has not run (or been dropped) yet.
  static int inFlight();
};

} // namespace platform
