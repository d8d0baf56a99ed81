#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// An Argon2id string of the password (1 to 4096 bytes); empty when it cannot be made.
std::string passwordHash(const std::string &password);
// True when the hash is of that password. An empty or unusable hash is checked against a
// stand-in, so it costs what a real check costs, and fails. Two checks run at a time.
bool passwordMatches(const std::string &hash, const std::string &password);

// Makes what password checks need once (the hash unknown names are checked
// against); later checks then all cost the same. Checks call it themselves.
void preparePasswordChecks();

// The names of the users file, in its order.
std::vector<std::string> userNames(const std::filesystem::path &dataDir);

// The disabled users' file: one name a line. A disabled user's password is
// still checked (so timing tells nothing) but never accepted.
std::filesystem::path disabledFile(const std::filesystem::path &dataDir);
bool isDisabled(const std::filesystem::path &dataDir, const std::string &name);
// Adds the name to, or takes it out of, a one-name-a-line file, replacing it atomically.
bool setListed(const std::filesystem::path &file, const std::string &name, bool listed, std::string *error);

// True when the file holds the user with that password and the user is not disabled.
bool verifyUser(const std::filesystem::path &dataDir, const std::string &name, const std::string &password);

} // namespace fishchart::service
