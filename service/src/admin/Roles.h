#pragma once

#include <filesystem>
#include <string>

namespace fishchart::service::admin {

// The operators file of a data directory: one user name a line. Only the
// users it names may use the publishing pages; it is read on every request,
// so taking a name out takes effect at once.
std::filesystem::path operatorsFile(const std::filesystem::path &dataDir);
bool isOperator(const std::filesystem::path &dataDir, const std::string &name);

} // namespace fishchart::service::admin
