#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

#include <functional>

namespace platform {
class TextField;
}

namespace preloader {

// The loading overlay: a centred panel with a spinner, a title line and a
// message line.
class Loading : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<Loading> inst;

  explicit Loading(platform::DisplayObject *parent = nullptr);

  QString LoadingText() const;
  void setLoadingText(const QString &text);
  QString Message() const;
  void setMessage(const QString &text);
  void show();
  void hide();
  qreal Alpha() const { return alpha(); }
  void setAlpha(qreal a) { DisplayObject::setAlpha(a); }

  // Writes the message line of the current overlay; nothing when none exists.
  static void message(const QString &text);

  // The Retry button of a step that failed, hidden until offered. A tap
  // hides it and calls again, unless context is gone by then.
  void offerRetry(QObject *context, std::function<void()> again);
  void hideRetry();
  bool retryOffered() const;

signals:
  void messageChanged(const QString &text);

private:
  void placeOnScreen();
  void onRetry_TEH();

  platform::TextField *m_title = nullptr;
  platform::DisplayObject *m_spinner = nullptr;
  platform::TextField *m_message = nullptr;
  platform::DisplayObject *m_retry = nullptr;
  QPointer<QObject> m_retryContext;
  std::function<void()> m_again;
};

} // namespace preloader
