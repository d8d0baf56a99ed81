#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace platform {

class Timer;

// The one source of time. In the app it follows real time; in tests and the
// headless runner it is virtual and moves only through advance(), which fires
// timers, frame ticks and animations in deadline order.
//
// Ownership: the Clock is process-wide; Timers register themselves while
// active and unregister when stopped or destroyed.
class Clock : public QObject {
  Q_OBJECT
public:
  static constexpr int FRAME_INTERVAL_MS = 16;

  static Clock &instance();

  // Switches between real and virtual time; only before anything is scheduled.
  void setVirtual(bool isVirtual);
  bool isVirtual() const { return m_virtual; }

  // Milliseconds since the clock started.
  qint64 now() const;

  // The date and time of day, in UTC: the system's in real time. In virtual
  // time it starts at VIRTUAL_WALL_START, daytime in every demo region, and
  // moves only with now(), so a run does not depend on when it runs.
  QDateTime wallTime() const;
  // Virtual time only: the wall time from this moment on.
  void setWallTime(const QDateTime &time);
  static constexpr qint64 VIRTUAL_WALL_START_MS = 1798056000000; // 2026-12-23 20:00 UTC

  // Virtual time only: moves the clock by ms, firing everything due in order.
  void advance(qint64 ms);

  // Runs fn once after ms on the clock; cancelled when context is destroyed.
  static void delay(int ms, QObject *context, std::function<void()> fn);

  // Frame ticks run while anybody listens; each listener is called once per frame.
  QMetaObject::Connection onFrame(QObject *context, std::function<void()> fn);

signals:
  void frameTick();

private:
  friend class Timer;
  Clock();
  ~Clock() override;
  void schedule(Timer *timer);
  void unschedule(Timer *timer);
  void fireDue(qint64 until);
  void armRealTimer();
  void connectNotify(const QMetaMethod &signal) override;
  void disconnectNotify(const QMetaMethod &signal) override;

  bool m_virtual = false;
  qint64 m_virtualNow = 0;
  qint64 m_realOrigin = 0;
  qint64 m_wallOriginMs = VIRTUAL_WALL_START_MS; // virtual: wall time at now() == 0
  quint64 m_sequence = 0;
  QList<Timer *> m_timers; // active, sorted by (deadline, sequence)
  struct Impl;
  std::unique_ptr<Impl> d;
  Timer *m_frameTimer = nullptr;
};

// A one-shot or repeating timer on the Clock.
class Timer : public QObject {
  Q_OBJECT
public:
  explicit Timer(QObject *parent = nullptr);
  ~Timer() override;

  void setInterval(int ms) { m_interval = ms; }
  int interval() const { return m_interval; }
  void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
  bool isSingleShot() const { return m_singleShot; }
  bool isActive() const { return m_active; }
  qint64 deadline() const { return m_deadline; }

  void start();
  void start(int ms);
  void stop();

signals:
  void timeout();

private:
  friend class Clock;
  int m_interval = 0;
  bool m_singleShot = false;
  bool m_active = false;
  qint64 m_deadline = 0;
  quint64 m_sequence = 0;
};

} // namespace platform
