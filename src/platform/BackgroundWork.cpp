#include "BackgroundWork.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <atomic>

namespace platform {

namespace {
std::atomic<int> g_inFlight{0};

QThreadPool &sharedWorker() {
  static QThreadPool *p = BackgroundWork::makeQueue(QCoreApplication::instance());
  return *p;
}
} // namespace

QThreadPool *BackgroundWork::makeQueue(QObject *parent) {
  auto *pool = new QThreadPool(parent);
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);
  return pool;
}

void BackgroundWork::run(QObject *context, std::function<Step()> job) { run(sharedWorker(), context, std::move(job)); }

void BackgroundWork::run(QThreadPool &pool, QObject *context, std::function<Step()> job) {
  ++g_inFlight;
  QPointer<QObject> guard(context);
  pool.start([guard, job = std::move(job)] {
    Step step = job();
    // Delivered through the application object, which outlives every
    // context, so the count is kept even when context is gone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, step = std::move(step)] {
          --g_inFlight;
          if (guard && step)
            step();
        },
        Qt::QueuedConnection);
  });
}

int BackgroundWork::inFlight() { return g_inFlight.load(); }

} // namespace platform
