#include "Tween.h"

#include "Clock.h"
#include "DisplayObject.h"

namespace platform {

Tween::Tween(QObject *parent, std::function<void(qreal)> setter, qreal from, qreal to, int durationMs,
             QEasingCurve easing) :
    QObject(parent),
    m_setter(std::move(setter)), m_from(from), m_to(to), m_value(from), m_duration(std::max(0, durationMs)),
    m_easing(easing), m_end(new Timer(this)) {
  m_end->setSingleShot(true);
  connect(m_end, &Timer::timeout, this, [this] {
    apply(1.0);
    m_running = false;
    QObject::disconnect(m_frame);
    emit finished();
    if (m_deleteWhenDone)
      deleteLater();
  });
}

Tween::~Tween() { QObject::disconnect(m_frame); }

Tween *Tween::animate(DisplayObject *target, Property property, qreal from, qreal to, int durationMs,
                      QEasingCurve easing) {
  QPointer<DisplayObject> guard(target);
  auto setter = [guard, property](qreal v) {
    if (!guard)
      return;
    switch (property) {
    case X: guard->setX(v); break;
    case Y: guard->setY(v); break;
    case ScaleX: guard->setScaleX(v); break;
    case ScaleY: guard->setScaleY(v); break;
    case Alpha: guard->setAlpha(v); break;
    case Rotation: guard->setRotationDegrees(v); break;
    }
  };
  auto *tween = new Tween(target, setter, from, to, durationMs, easing);
  tween->setDeleteWhenDone(true);
  tween->start();
  return tween;
}

void Tween::start() {
  m_startTime = Clock::instance().now();
  m_running = true;
  apply(0.0);
  QObject::disconnect(m_frame);
  m_frame = Clock::instance().onFrame(this, [this] { step(); });
  m_end->start(m_duration);
}

void Tween::stop() {
  if (!m_running)
    return;
  m_running = false;
  m_end->stop();
  QObject::disconnect(m_frame);
  if (m_deleteWhenDone)
    deleteLater();
}

void Tween::step() {
  if (!m_running || m_duration == 0)
    return;
  qreal progress = qreal(Clock::instance().now() - m_startTime) / m_duration;
  if (progress < 1.0)
    apply(progress);
}

void Tween::apply(qreal progress) {
  m_value = m_from + (m_to - m_from) * m_easing.valueForProgress(std::clamp(progress, 0.0, 1.0));
  if (m_setter)
    m_setter(m_value);
  emit changed(m_value);
}

} // namespace platform
