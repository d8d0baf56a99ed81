#include "Shoreline.h"

#include "NetCdfFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace fishchart::ingest {

namespace {

constexpr std::size_t MaxCells = std::size_t(1) << 26;

bool readInts(const NetCdfFile &f, const char *name, std::vector<double> *out, std::string *error) {
  const auto v = f.variable(name);
  if (!v || v->shape.size() != 1) {
    *error = std::string("no variable ") + name;
    return false;
  }
  return f.read(*v, {0}, {v->shape[0]}, MaxCells, out, error);
}

} // namespace

std::string Shoreline::bestFile(const std::string &dir) {
  std::string d = dir;
  if (d.empty()) {
    const char *env = std::getenv("FISHCHART_GSHHG_DIR");
    d = env && *env ? env : "/usr/share/gmt-gshhg";
  }
  for (const char *r : {"f", "h", "i", "l", "c"}) {
    const std::string p = d + "/binned_GSHHS_" + r + ".nc";
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec))
      return p;
  }
  return {};
}

std::unique_ptr<Shoreline> Shoreline::load(const std::string &path, std::string *error) {
  std::string why;
  auto fail = [&](const std::string &line) {
    if (error)
      *error = "shoreline " + path + ": " + line;
    return nullptr;
  };
  if (path.empty())
    return fail("no shoreline data installed (gmt-gshhg)");
  const auto f = NetCdfFile::open(path, &why);
  if (!f)
    return fail(why);
  std::vector<double> size, nx, ny, firstSeg, nodes, nSeg, segInfo, firstPt, px, py;
  if (!readInts(*f, "Bin_size_in_minutes", &size, &why) || !readInts(*f, "N_bins_in_360_longitude_range", &nx, &why) ||
      !readInts(*f, "N_bins_in_180_degree_latitude_range", &ny, &why) ||
      !readInts(*f, "Id_of_first_segment_in_a_bin", &firstSeg, &why) ||
      !readInts(*f, "Embedded_node_levels_in_a_bin", &nodes, &why) ||
      !readInts(*f, "N_segments_in_a_bin", &nSeg, &why) ||
      !readInts(*f, "Embedded_npts_levels_exit_entry_for_a_segment", &segInfo, &why) ||
      !readInts(*f, "Id_of_first_point_in_a_segment", &firstPt, &why) ||
      !readInts(*f, "Relative_longitude_from_SW_corner_of_bin", &px, &why) ||
      !readInts(*f, "Relative_latitude_from_SW_corner_of_bin", &py, &why))
    return fail(why);
  if (size.empty() || nx.empty() || ny.empty() || size[0] <= 0 || nx[0] < 1 || ny[0] < 1 ||
      std::fabs(nx[0] * size[0] - 21600) > 0.5 || std::fabs(ny[0] * size[0] - 10800) > 0.5)
    return fail("bins do not tile the world");
  std::unique_ptr<Shoreline> s(new Shoreline);
  s->m_binsX = int(nx[0]);
  s->m_binsY = int(ny[0]);
  s->m_binDeg = size[0] / 60.0;
  const std::size_t bins = std::size_t(s->m_binsX) * std::size_t(s->m_binsY);
  if (firstSeg.size() != bins || nodes.size() != bins || nSeg.size() != bins || segInfo.size() != firstPt.size() ||
      px.size() != py.size())
    return fail("arrays of unequal length");
  for (std::size_t i = 0; i < px.size(); ++i)
    s->m_points.push_back({std::uint16_t(int(px[i]) & 0xFFFF), std::uint16_t(int(py[i]) & 0xFFFF)});
  for (std::size_t i = 0; i < segInfo.size(); ++i) {
    const long info = long(segInfo[i]);
    const std::size_t n = std::size_t(info >> 9), first = std::size_t(firstPt[i]);
    if (firstPt[i] < 0 || first > px.size() || n > px.size() - first)
      return fail("a segment outside the points");
    s->m_segments.push_back({int((info >> 6) & 7), first, n});
  }
  for (std::size_t b = 0; b < bins; ++b) {
    const std::size_t first = std::size_t(std::max(0.0, firstSeg[b])), n = std::size_t(std::max(0.0, nSeg[b]));
    if (n > 0 && (first > s->m_segments.size() || n > s->m_segments.size() - first))
      return fail("a bin outside the segments");
    s->m_bins.push_back({(int(nodes[b]) >> 9) & 7, first, n});
  }
  return s;
}

void Shoreline::rowLevels(int bin, double py, const std::vector<double> &xs, std::vector<int> *levels) const {
  const Bin &b = m_bins[std::size_t(bin)];
  struct Cross {
    double at;
    int level;
  };
  std::vector<Cross> up, along;
  for (std::size_t s = b.firstSegment; s < b.firstSegment + b.segments; ++s) {
    const Segment &seg = m_segments[s];
    if (seg.count == 0)
      continue;
    const Point *p = &m_points[seg.first];
    // Ends on the west edge below the row are crossed on the way up from the corner.
    for (const Point *e : {p, p + seg.count - 1})
      if (e->x == 0 && e->y < py && !(seg.count > 1 && p->x == p[seg.count - 1].x && p->y == p[seg.count - 1].y))
        up.push_back({double(e->y), seg.level});
    for (std::size_t i = 0; i + 1 < seg.count; ++i) {
      const double y0 = p[i].y, y1 = p[i + 1].y;
      if ((y0 < py) != (y1 < py)) {
        const double t = (py - y0) / (y1 - y0);
        along.push_back({p[i].x + t * (double(p[i + 1].x) - p[i].x), seg.level});
      }
    }
  }
  auto byAt = [](const Cross &a, const Cross &c) { return a.at < c.at; };
  std::sort(up.begin(), up.end(), byAt);
  std::sort(along.begin(), along.end(), byAt);
  auto cross = [](int level, int boundary) { return level == boundary ? boundary - 1 : boundary; };
  int level = b.corner;
  for (const Cross &c : up)
    level = cross(level, c.level);
  std::size_t k = 0;
  levels->resize(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    for (; k < along.size() && along[k].at < xs[i]; ++k)
      level = cross(level, along[k].level);
    (*levels)[i] = level;
  }
}

int Shoreline::level(double lat, double lon) const {
  const double l = std::fmod(std::fmod(lon, 360) + 360, 360);
  const int col = std::min(m_binsX - 1, int(l / m_binDeg));
  const int row = std::clamp(int((90 - lat) / m_binDeg), 0, m_binsY - 1);
  const double south = 90 - (row + 1) * m_binDeg, west = col * m_binDeg;
  std::vector<int> levels;
  rowLevels(row * m_binsX + col, (lat - south) / m_binDeg * 65535 + 1e-3, {(l - west) / m_binDeg * 65535 + 1e-3},
            &levels);
  return levels[0];
}

std::vector<std::uint8_t> Shoreline::landMask(double north, double south, double west, double east, int width,
                                              int height) const {
  std::vector<std::uint8_t> land(std::size_t(width) * std::size_t(height), 0);
  std::vector<double> xs;
  std::vector<int> levels, cols;
  for (int y = 0; y < height; ++y) {
    const double lat = north - (y + 0.5) * (north - south) / height;
    const int row = std::clamp(int((90 - lat) / m_binDeg), 0, m_binsY - 1);
    const double binSouth = 90 - (row + 1) * m_binDeg;
    const double py = (lat - binSouth) / m_binDeg * 65535 + 1e-3; // never on a stored coordinate
    int x = 0;
    while (x < width) {
      const double lon = west + (x + 0.5) * (east - west) / width;
      const double l = std::fmod(std::fmod(lon, 360) + 360, 360);
      const int col = std::min(m_binsX - 1, int(l / m_binDeg));
      const double binWest = col * m_binDeg;
      xs.clear();
      cols.clear();
      for (; x < width; ++x) {
        const double lx = std::fmod(std::fmod(west + (x + 0.5) * (east - west) / width, 360) + 360, 360);
        if (std::min(m_binsX - 1, int(lx / m_binDeg)) != col)
          break;
        xs.push_back((lx - binWest) / m_binDeg * 65535 + 1e-3);
        cols.push_back(x);
      }
      rowLevels(row * m_binsX + col, py, xs, &levels);
      for (std::size_t i = 0; i < cols.size(); ++i)
        land[std::size_t(y) * std::size_t(width) + std::size_t(cols[i])] = levels[i] >= 1 ? 1 : 0;
    }
  }
  return land;
}

} // namespace fishchart::ingest
