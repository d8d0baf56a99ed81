#include "fishchart/service/Users.h"

#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <semaphore>
#include <sstream>
#include <vector>

namespace fishchart::service {

namespace {

constexpr std::size_t MaxPasswordBytes = 4096;

bool initSodium() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// Each check takes tens of megabytes; a burst of logins must not exhaust memory.
std::counting_semaphore<2> &verifySlots() {
  static std::counting_semaphore<2> slots(2);
  return slots;
}

struct Entry {
  std::string name;
  std::string hash;
};

std::vector<Entry> readEntries(const std::filesystem::path &file) {
  std::vector<Entry> entries;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty() || line[0] == '#')
      continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    entries.push_back({line.substr(0, colon), line.substr(colon + 1)});
  }
  return entries;
}

std::string hashPassword(const std::string &password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return out;
}

// Unknown names cost as much as known ones, so timing does not tell which exist.
const std::string &dummyHash() {
  static const std::string hash = hashPassword("not a password of anyone");
  return hash;
}

bool checkHash(const std::string &hash, const std::string &password) {
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
    return false;
  if (password.size() > MaxPasswordBytes)
    return false;
  verifySlots().acquire();
  const bool ok = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
  verifySlots().release();
  return ok;
}

} // namespace

std::string passwordHash(const std::string &password) {
  if (!initSodium() || password.empty() || password.size() > MaxPasswordBytes)
    return {};
  return hashPassword(password);
}

bool passwordMatches(const std::string &hash, const std::string &password) {
  if (!initSodium())
    return false;
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) {
    checkHash(dummyHash(), password);
    return false;
  }
  return checkHash(hash, password);
}

std::filesystem::path usersFile(const std::filesystem::path &dataDir) { return dataDir / "users.txt"; }

void preparePasswordChecks() {
  if (initSodium())
    dummyHash();
}

bool validUserName(const std::string &name) {
  if (name.empty() || name.size() > 64 || name.front() == ' ' || name.back() == ' ')
    return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == ':')
      return false;
  return true;
}

bool addUser(const std::filesystem::path &dataDir, const std::string &name, const std::string &password,
             std::string *error) {
  auto fail = [error](const std::string &why) {
    if (error)
      *error = why;
    return false;
  };
  if (!initSodium())
    return fail("the crypto library cannot be initialised");
  if (!validUserName(name))
    return fail("a user name has 1 to 64 characters, no colon and no control characters");
  if (password.empty() || password.size() > MaxPasswordBytes)
    return fail("a password has 1 to 4096 bytes");
  const std::string hash = hashPassword(password);
  if (hash.empty())
    return fail("hashing the password failed (out of memory?)");

  // One writer at a time within this process; across processes the rename keeps the file whole.
  static std::mutex writeMutex;
  std::lock_guard lock(writeMutex);
  const auto file = usersFile(dataDir);
  auto entries = readEntries(file);
  bool replaced = false;
  for (auto &e : entries)
    if (e.name == name) {
      e.hash = hash;
      replaced = true;
    }
  if (!replaced)
    entries.push_back({name, hash});

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const auto tmp = std::filesystem::path(file).concat(".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out)
      return fail("cannot write " + tmp.string());
    for (const auto &e : entries)
      out << e.name << ':' << e.hash << '\n';
    out.flush();
    if (!out)
      return fail("cannot write " + tmp.string());
  }
  std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  std::filesystem::rename(tmp, file, ec);
  if (ec)
    return fail("cannot replace " + file.string() + ": " + ec.message());
  return true;
}

std::vector<std::string> userNames(const std::filesystem::path &dataDir) {
  std::vector<std::string> out;
  for (const auto &e : readEntries(usersFile(dataDir)))
    out.push_back(e.name);
  return out;
}

std::filesystem::path disabledFile(const std::filesystem::path &dataDir) { return dataDir / "disabled.txt"; }

namespace {

std::vector<std::string> readNames(const std::filesystem::path &file) {
  std::vector<std::string> names;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty())
      names.push_back(line);
  }
  return names;
}

} // namespace

bool isDisabled(const std::filesystem::path &dataDir, const std::string &name) {
  for (const auto &n : readNames(disabledFile(dataDir)))
    if (n == name)
      return true;
  return false;
}

bool setListed(const std::filesystem::path &file, const std::string &name, bool listed, std::string *error) {
  static std::mutex listMutex;
  std::lock_guard lock(listMutex);
  auto names = readNames(file);
  std::erase(names, name);
  if (listed)
    names.push_back(name);
  const auto tmp = std::filesystem::path(file).concat(".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const auto &n : names)
      out << n << '\n';
    out.flush();
    if (!out) {
      if (error)
        *error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    if (error)
      *error = "cannot replace " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool verifyUser(const std::filesystem::path &dataDir, const std::string &name, const std::string &password) {
  if (!initSodium())
    return false;
  if (password.size() > MaxPasswordBytes)
    return false;
  const auto entries = readEntries(usersFile(dataDir));
  for (const auto &e : entries)
    if (e.name == name)
      return checkHash(e.hash, password) && !isDisabled(dataDir, name);
  checkHash(dummyHash(), password);
  return false;
}

} // namespace fishchart::service
