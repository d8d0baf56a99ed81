#pragma once

// Land and water from the binned GSHHG shorelines (Debian's gmt-gshhg data, read at run time).
// The file cuts the world into square bins; each bin holds the pieces of shoreline inside it and
// the level at its corners (0 ocean, 1 land, 2 lake, 3 island in a lake, 4 pond). A point's level
// is its corner's level changed at every shoreline crossed on the way from the corner to it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fishchart::ingest {

class Shoreline {
public:
  // The most detailed shoreline file installed: full, high, intermediate, low, crude. `dir`
  // empty: the environment's FISHCHART_GSHHG_DIR, else /usr/share/gmt-gshhg.
  static std::string bestFile(const std::string &dir = {});
  static std::unique_ptr<Shoreline> load(const std::string &path, std::string *error);

  // 1 where the centre of a pixel of a width x height picture of the box is land (lakes and
  // their islands count as land: only the sea carries sea values).
  std::vector<std::uint8_t> landMask(double north, double south, double west, double east, int width, int height) const;
  int level(double lat, double lon) const;

private:
  struct Point {
    std::uint16_t x, y; // from the bin's south-west corner, 65535 = the bin's size
  };
  struct Segment {
    int level;
    std::size_t first, count;
  };
  struct Bin {
    int corner; // level at the south-west corner
    std::size_t firstSegment, segments;
  };
  Shoreline() = default;
  // Levels at the rel. latitude py (0..65535) of bin b for the rel. longitudes xs (ascending).
  void rowLevels(int bin, double py, const std::vector<double> &xs, std::vector<int> *levels) const;

  int m_binsX = 0, m_binsY = 0;
  double m_binDeg = 0;
  std::vector<Bin> m_bins;
  std::vector<Segment> m_segments;
  std::vector<Point> m_points;
};

} // namespace fishchart::ingest
