#pragma once

// One bucket of S3-compatible object storage, path-style ("http://HOST:PORT/BUCKET/PREFIX"), with
// requests signed by AWS Signature Version 4 (libcurl's own). The secret key is never part of a
// message.

#include <optional>
#include <string>

namespace fishchart::ingest {

struct S3Config {
  std::string url; // the bucket, optionally with a key prefix
  std::string region = "us-east-1";
  std::string accessKey;
  std::string secretKey;
  long totalSeconds = 300; // of one request
};

class S3Bucket {
public:
  explicit S3Bucket(S3Config config);

  // Stores the bytes under the key (a relative path, as under public/).
  bool put(const std::string &key, const std::string &bytes, const std::string &contentType, std::string *error);
  // The object's ETag without its quotes (the MD5 of what a single put stored), nothing when absent.
  std::optional<std::string> etag(const std::string &key, std::string *error);
  bool remove(const std::string &key, std::string *error);

private:
  S3Config config_;
};

} // namespace fishchart::ingest
