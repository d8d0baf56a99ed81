#include "FailOnWarning.h"

#include <array>

namespace testing {

// The Qt messages a test run may print without failing, each with its reason.
// A message one test expects belongs in that test (QTest::ignoreMessage).
std::span<const AllowedMessage> allowedMessages() {
  static constexpr std::array allowed{
      AllowedMessage{"^QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ",
                     "the machine, not the code: a run outside a login session (ctest without scripts/test.sh, a "
                     "build server) has no runtime folder, and Qt falls back to a private one",
                     "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'"},
  };
  return allowed;
}

} // namespace testing
