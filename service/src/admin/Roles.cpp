#include "Roles.h"

#include <fstream>

namespace fishchart::service::admin {

std::filesystem::path operatorsFile(const std::filesystem::path &dataDir) { return dataDir / "operators.txt"; }

bool isOperator(const std::filesystem::path &dataDir, const std::string &name) {
  if (name.empty())
    return false;
  std::ifstream in(operatorsFile(dataDir), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line == name)
      return true;
  }
  return false;
}

} // namespace fishchart::service::admin
