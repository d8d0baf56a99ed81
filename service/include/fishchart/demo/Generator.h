#pragma once

#include <QDate>
#include <QString>

#include <filesystem>

namespace fishchart::demo {

// The demo account that the generated users file holds.
inline constexpr const char *DemoUser = "demo";
inline constexpr const char *DemoPassword = "tightlines";

struct Options {
  int imageWidth = 1600; // layer images of every region; heights follow the region's shape
  int frameWidth = 480;  // animation frames
  int framesPerDay = 4;  // animation frames per day (1, 2, 4 or 8)
  int threads = 0;       // 0: one per processor
};

// Writes a complete data directory for the service into `out` (created when
// missing), with dates, sun and moon and tides for `date`. The same date gives
// the same files, except for the salted password hash of the users file.
bool generate(const std::filesystem::path &out, QDate date, QString *error);
bool generate(const std::filesystem::path &out, QDate date, const Options &options, QString *error);

} // namespace fishchart::demo
