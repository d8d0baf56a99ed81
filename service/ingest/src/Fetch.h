#pragma once

// Downloads one address into a file with libcurl: time-outs, a size cap that stops the transfer
// the moment it is passed, and retries with a growing pause for failures that may pass (no
// connection, a time-out, a cut reply, a 5xx status). A 4xx status is final.

#include <cstddef>
#include <string>

namespace fishchart::ingest {

struct FetchLimits {
  long connectSeconds = 20;
  long totalSeconds = 600;
  long stallSeconds = 60;            // less than 1 byte a second for this long
  std::size_t maxBytes = 256u << 20; // of one reply
  int attempts = 3;
  long firstPauseMs = 5000; // doubled after each failed attempt
};

// False and one line in *error (the address without its query) on failure.
bool fetchToFile(const std::string &url, const std::string &file, const FetchLimits &limits, std::string *error);

} // namespace fishchart::ingest
