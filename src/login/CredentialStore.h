#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The remembered password, in the platform's secret store under the user
// name; never in a file. Every call is asynchronous and ends with its
// callback on the user-interface thread (unless context was given and is
// gone by then).
// Where there is no secret store, or it refuses, nothing is remembered: there
// is no fallback to a clear-text copy.
class CredentialStore {
public:
  static inline const QString SERVICE = QStringLiteral("fishchart-login");

  // The password for user, or none when there is none or no store.
  static void read(const QString &user, QObject *context, std::function<void(std::optional<QString>)> done);
  static void write(const QString &user, const QString &password, QObject *context, std::function<void(bool)> done);
  // Removing a credential that does not exist counts as done.
  static void remove(const QString &user, QObject *context, std::function<void(bool)> done);
};
