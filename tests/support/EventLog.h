#pragma once

#include "shell/Events.h"

#include <QList>

namespace testing {

// Every UIEvent of one type that a sender sends.
struct EventLog {
  QList<UIEvent> events;
  QObject receiver;
  void watch(QObject *sender, const QString &type) {
    Events::listen(sender, type, &receiver, [this](const UIEvent &e) { events.append(e); });
  }
  int count() const { return int(events.size()); }
};

} // namespace testing
