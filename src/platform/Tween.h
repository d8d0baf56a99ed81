#pragma once

#include <QEasingCurve>
#include <QObject>

#include <functional>

namespace platform {

class Timer;
class DisplayObject;

// A value animation on the Clock: steps on frame ticks and ends exactly at
// start + duration with the final value, then emits finished().
class Tween : public QObject {
  Q_OBJECT
public:
  enum Property { X, Y, ScaleX, ScaleY, Alpha, Rotation };

  Tween(QObject *parent, std::function<void(qreal)> setter, qreal from, qreal to, int durationMs,
        QEasingCurve easing = QEasingCurve::Linear);
  ~Tween() override;

  // Animates one property of target; the tween belongs to target and deletes
  // itself when it ends or is stopped.
  static Tween *animate(DisplayObject *target, Property property, qreal from, qreal to, int durationMs,
                        QEasingCurve easing = QEasingCurve::Linear);

  void start();
  void stop(); // no finished(); the value stays where it is
  bool isRunning() const { return m_running; }
  qreal value() const { return m_value; }
  void setDeleteWhenDone(bool on) { m_deleteWhenDone = on; }

signals:
  void changed(qreal value);
  void finished();

private:
  void step();
  void apply(qreal progress);

  std::function<void(qreal)> m_setter;
  qreal m_from, m_to, m_value;
  int m_duration;
  QEasingCurve m_easing;
  qint64 m_startTime = 0;
  bool m_running = false;
  bool m_deleteWhenDone = false;
  Timer *m_end;
  QMetaObject::Connection m_frame;
};

} // namespace platform
