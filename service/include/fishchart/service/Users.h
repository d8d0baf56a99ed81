#pragma once

#include <filesystem>
#include <string>

namespace fishchart::service {

// The users file of a data directory: one "name:hash" line per user, the hash
// an Argon2id string.
std::filesystem::path usersFile(const std::filesystem::path &dataDir);

// True for names the users file can hold: 1 to 64 bytes, no colon, no control
// characters, no leading or trailing blank.
bool validUserName(const std::string &name);

// Adds the user or replaces its password. The file is replaced atomically.
bool addUser(const std::filesystem::path &dataDir, const std::string &name, const std::string &password,
             std::string *error);

// Makes what password checks need once (the hash unknown names are checked
// against); later checks then all cost the same. Checks call it themselves.
void preparePasswordChecks();

// True when the file holds the user with that password.
bool verifyUser(const std::filesystem::path &dataDir, const std::string &name, const std::string &password);

} // namespace fishchart::service
