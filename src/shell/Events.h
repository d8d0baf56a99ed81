#pragma once

#include "UIEvent.h"

#include <functional>

// Delivery of UIEvents: a receiver registers on the sending component for a
// type name and is called with the record when that component sends it.
// Registrations end when either side is destroyed, or by unlisten().
class Events {
public:
  using Handler = std::function<void(const UIEvent &)>;

  static void listen(QObject *sender, const QString &type, QObject *receiver, Handler handler);
  static void unlisten(QObject *sender, const QString &type, QObject *receiver);
  // Hears the type from any sender (the capture phase at the screen root).
  static void listenAnywhere(const QString &type, QObject *receiver, Handler handler);
  static void unlistenAnywhere(const QString &type, QObject *receiver);

  static void dispatch(QObject *sender, const UIEvent &event);
  static bool hasListener(QObject *sender, const QString &type);
};
