/*
 * Keeps registrations in one process-wide list and calls the matching handlers directly inside
 * dispatch(). Entries whose receiver has been destroyed are passed over on delivery; the next
 * registration prunes them along with those whose sender is gone. Registering twice adds two
 * entries, so the handler runs twice, and unlisten() removes both.
 */
#include "Events.h"

#include <QList>

namespace {
struct Listener {
  QPointer<QObject> sender; // null for listenAnywhere
  QString type;
  QPointer<QObject> receiver;
  Events::Handler handler;
  // Tells a listener for any sender apart from one whose sender was destroyed, as both hold a null
  // sender.
  bool anywhere = false;
};

QList<Listener> &listeners() {
  static QList<Listener> l;
  return l;
}

void prune() {
  listeners().removeIf([](const Listener &l) { return !l.receiver || (!l.anywhere && !l.sender); });
}
} // namespace

void Events::listen(QObject *sender, const QString &type, QObject *receiver, Handler handler) {
  if (!sender || !receiver)
    return;
  prune();
  listeners().append({sender, type, receiver, std::move(handler), false});
}

void Events::unlisten(QObject *sender, const QString &type, QObject *receiver) {
  listeners().removeIf(
      [&](const Listener &l) { return !l.anywhere && l.sender == sender && l.type == type && l.receiver == receiver; });
}

void Events::listenAnywhere(const QString &type, QObject *receiver, Handler handler) {
  if (!receiver)
    return;
  prune();
  listeners().append({nullptr, type, receiver, std::move(handler), true});
}

void Events::unlistenAnywhere(const QString &type, QObject *receiver) {
  listeners().removeIf([&](const Listener &l) { return l.anywhere && l.type == type && l.receiver == receiver; });
}

void Events::dispatch(QObject *sender, const UIEvent &event) {
  // Capture-phase listeners hear it first, then those registered on the sender.
  QList<Listener> due;
  // due holds copies, so handlers may change the list during delivery; a listener they add waits
  // for the next event.
  for (const Listener &l : std::as_const(listeners()))
    if (l.receiver && l.type == event.type() && l.anywhere)
      due.append(l);
  for (const Listener &l : std::as_const(listeners()))
    if (l.receiver && l.type == event.type() && !l.anywhere && l.sender == sender)
      due.append(l);
  for (const Listener &l : std::as_const(due)) {
    if (!l.receiver)
      continue;
    // A handler may have unlistened the ones after it.
    bool stillThere = false;
    // Handlers cannot be compared, so an entry counts as present when its receiver, type, sender
    // and kind match.
    for (const Listener &current : std::as_const(listeners()))
      if (current.receiver == l.receiver && current.type == l.type && current.sender == l.sender &&
          current.anywhere == l.anywhere) {
        stillThere = true;
        break;
      }
    if (stillThere)
      l.handler(event);
  }
}

bool Events::hasListener(QObject *sender, const QString &type) {
  for (const Listener &l : std::as_const(listeners()))
    if (l.receiver && !l.anywhere && l.sender == sender && l.type == type)
      return true;
  return false;
}
