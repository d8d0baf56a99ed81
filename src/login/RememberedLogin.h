#pragma once

#include <QString>

#include <optional>

// The remembered login "auth.xml" in the offline store: the root login with
// the children username and password, each always present and escaped as XML
// requires. This version writes password empty; the password itself lives in
// the secret store (CredentialStore).
struct RememberedLogin {
  QString username;
  QString password; // only in files written by older versions

  // None when the store has no auth.xml (or it does not parse).
  static std::optional<RememberedLogin> read();
  static bool write(const QString &username);
};
