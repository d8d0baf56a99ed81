#include "Clock.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// Drives Qt's own animations (kinetic scrolling among them) from virtual frame ticks.
class VirtualAnimationDriver : public QAnimationDriver {
public:
  qint64 elapsed() const override { return Clock::instance().now(); }
  void tick() { advance(); }
};

} // namespace

struct Clock::Impl {
  QElapsedTimer real;
  QTimer wake; // the only real timer: armed for the earliest deadline
  VirtualAnimationDriver *driver = nullptr;
};

Clock &Clock::instance() {
  static Clock *clock = new Clock; // lives as long as the process
  return *clock;
}

Clock::~Clock() = default;

Clock::Clock() : d(std::make_unique<Impl>()) {
  d->real.start();
  d->wake.setSingleShot(true);
  d->wake.setTimerType(Qt::PreciseTimer);
  connect(&d->wake, &QTimer::timeout, this, [this] { fireDue(now()); });
  m_frameTimer = new Timer(this);
  m_frameTimer->setInterval(FRAME_INTERVAL_MS);
  connect(m_frameTimer, &Timer::timeout, this, [this] {
    if (!m_virtual && !isSignalConnected(QMetaMethod::fromSignal(&Clock::frameTick))) {
      m_frameTimer->stop();
      return;
    }
    if (d->driver)
      d->driver->tick();
    emit frameTick();
  });
}

void Clock::setVirtual(bool isVirtual) {
  if (isVirtual == m_virtual)
    return;
  m_virtual = isVirtual;
  m_virtualNow = 0;
  d->wake.stop();
  if (isVirtual) {
    if (!d->driver) {
      d->driver = new VirtualAnimationDriver;
      d->driver->install();
    }
    // Qt's animations tick only while they run; keep frames going for them.
    m_frameTimer->start();
  }
  for (Timer *timer : std::as_const(m_timers))
    timer->m_deadline = now() + timer->m_interval;
  armRealTimer();
}

qint64 Clock::now() const { return m_virtual ? m_virtualNow : d->real.elapsed(); }

QDateTime Clock::wallTime() const {
  if (!m_virtual)
    return QDateTime::currentDateTimeUtc();
  return QDateTime::fromMSecsSinceEpoch(m_wallOriginMs + m_virtualNow, QTimeZone::utc());
}

void Clock::setWallTime(const QDateTime &time) {
  Q_ASSERT(m_virtual);
  if (m_virtual && time.isValid())
    m_wallOriginMs = time.toMSecsSinceEpoch() - m_virtualNow;
}

void Clock::advance(qint64 ms) {
  Q_ASSERT(m_virtual);
  if (!m_virtual || ms < 0)
    return;
  qint64 target = m_virtualNow + ms;
  fireDue(target);
  m_virtualNow = std::max(m_virtualNow, target);
}

void Clock::delay(int ms, QObject *context, std::function<void()> fn) {
  auto *timer = new Timer(context);
  timer->setSingleShot(true);
  connect(timer, &Timer::timeout, timer, [timer, fn = std::move(fn)] {
    timer->deleteLater();
    fn();
  });
  timer->start(ms);
}

QMetaObject::Connection Clock::onFrame(QObject *context, std::function<void()> fn) {
  return connect(this, &Clock::frameTick, context, std::move(fn));
}

void Clock::connectNotify(const QMetaMethod &signal) {
  if (signal == QMetaMethod::fromSignal(&Clock::frameTick) && !m_frameTimer->isActive())
    m_frameTimer->start();
}

void Clock::disconnectNotify(const QMetaMethod &) {}

void Clock::schedule(Timer *timer) {
  m_timers.removeOne(timer);
  timer->m_sequence = ++m_sequence;
  auto before = [](const Timer *a, const Timer *b) {
    return a->m_deadline != b->m_deadline ? a->m_deadline < b->m_deadline : a->m_sequence < b->m_sequence;
  };
  m_timers.insert(std::upper_bound(m_timers.begin(), m_timers.end(), timer, before), timer);
  armRealTimer();
}

void Clock::unschedule(Timer *timer) {
  if (m_timers.removeOne(timer))
    armRealTimer();
}

void Clock::fireDue(qint64 until) {
  while (!m_timers.isEmpty() && m_timers.first()->m_deadline <= until) {
    Timer *timer = m_timers.takeFirst();
    if (m_virtual)
      m_virtualNow = std::max(m_virtualNow, timer->m_deadline);
    if (timer->m_singleShot) {
      timer->m_active = false;
    } else {
      timer->m_deadline = (m_virtual ? timer->m_deadline : now()) + std::max(1, timer->m_interval);
      schedule(timer);
    }
    emit timer->timeout();
  }
  armRealTimer();
}

void Clock::armRealTimer() {
  if (m_virtual || m_timers.isEmpty()) {
    d->wake.stop();
    return;
  }
  d->wake.start(int(std::clamp<qint64>(m_timers.first()->m_deadline - now(), 0, 1 << 30)));
}

Timer::Timer(QObject *parent) : QObject(parent) {}

Timer::~Timer() { stop(); }

void Timer::start() {
  m_active = true;
  m_deadline = Clock::instance().now() + std::max(0, m_interval);
  Clock::instance().schedule(this);
}

void Timer::start(int ms) {
  m_interval = ms;
  start();
}

void Timer::stop() {
  if (!m_active)
    return;
  m_active = false;
  Clock::instance().unschedule(this);
}

} // namespace platform
