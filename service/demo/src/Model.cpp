/*
 * Builds a synthetic sea for a region and date and maps its values to palette positions.
 * Run-length coded land rows are read once from a Qt resource into a land grid, from which a
 * distance grid is derived. The SeaField constructor combines that distance with seasonal curves,
 * fronts, drifting eddies and noise to fill the temperature grid, then makes a second pass for
 * gradients and chlorophyll, which need neighbouring temperatures. Readers interpolate between
 * cells, and the palette helpers choose positions whose colour paletteLookup can turn back into
 * the same position.
 */
#include "fishchart/demo/Model.h"

#include "Noise.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace fishchart::demo {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double KmPerDegLat = 110.57;

double kmPerDegLon(double lat) { return 111.32 * std::cos(lat * Pi / 180.0); }

} // namespace

// ---- coast ----------------------------------------------------------------

struct Coast::Data {
  double west = 0, east = 0, south = 0, north = 0, step = 1;
  int cols = 0, rows = 0;
  std::vector<float> land; // 1 land, 0 sea; row 0 is the northernmost
  std::vector<float> distance;

  // Interpolates between the four surrounding cell centres; the 0.5 is there because a value
  // belongs to the middle of its cell. Points outside the grid take the edge value. With 10
  // columns fx reaches 9 but x0 stops at 8, so the last column is reached through tx = 1 and p[1]
  // stays inside the row. This needs at least two columns and rows, which loadCoasts checks.
  double lookup(const std::vector<float> &grid, double lat, double lon) const {
    const double fx = std::clamp((lon - west) / step - 0.5, 0.0, double(cols - 1));
    const double fy = std::clamp((north - lat) / step - 0.5, 0.0, double(rows - 1));
    const int x0 = std::min(int(fx), cols - 2), y0 = std::min(int(fy), rows - 2);
    const double tx = fx - x0, ty = fy - y0;
    const float *p = grid.data() + std::size_t(y0) * std::size_t(cols) + std::size_t(x0);
    const double top = p[0] + (p[1] - p[0]) * tx;
    const double bottom = p[cols] + (p[cols + 1] - p[cols]) * tx;
    return top + (bottom - top) * ty;
  }

  // Chamfer distance from the nearest land cell, in km.
  void computeDistance() {
    const double lat = (south + north) / 2;
    const float dx = float(step * kmPerDegLon(lat)), dy = float(step * KmPerDegLat);
    const float dd = std::sqrt(dx * dx + dy * dy);
    // Stands for not reached yet. In a grid without land it stays this large, and the coastal
    // exponentials in SeaField fall to zero.
    distance.assign(land.size(), std::numeric_limits<float>::max() / 4);
    for (std::size_t i = 0; i < land.size(); ++i)
      if (land[i] > 0.5f)
        distance[i] = 0;
    auto at = [this](int x, int y) -> float & { return distance[std::size_t(y) * std::size_t(cols) + std::size_t(x)]; };
    // This pass goes down and right, so it uses neighbours already settled above and to the left.
    // With land at x = 0 in a single row it gives 0, dx, 2dx; land at the right end reaches the
    // other cells only in the pass below.
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        float &v = at(x, y);
        if (x > 0)
          v = std::min(v, at(x - 1, y) + dx);
        if (y > 0) {
          v = std::min(v, at(x, y - 1) + dy);
          if (x > 0)
            v = std::min(v, at(x - 1, y - 1) + dd);
          if (x + 1 < cols)
            v = std::min(v, at(x + 1, y - 1) + dd);
        }
      }
    // The reverse pass builds on the first one's results: min keeps the shorter of the routes
    // found in either direction.
    for (int y = rows - 1; y >= 0; --y)
      for (int x = cols - 1; x >= 0; --x) {
        float &v = at(x, y);
        if (x + 1 < cols)
          v = std::min(v, at(x + 1, y) + dx);
        if (y + 1 < rows) {
          v = std::min(v, at(x, y + 1) + dy);
          if (x + 1 < cols)
            v = std::min(v, at(x + 1, y + 1) + dd);
          if (x > 0)
            v = std::min(v, at(x - 1, y + 1) + dd);
        }
      }
  }
};

namespace {

// Each block is a header of nine words (region, id, west, east, south, north, step, columns, rows)
// followed by one line of run lengths per row. A block that fails a check is left out, and a
// resource that cannot be opened gives an empty map.
std::map<int, std::shared_ptr<const Coast::Data>> loadCoasts() {
  std::map<int, std::shared_ptr<const Coast::Data>> out;
  QFile f(QStringLiteral(":/fishchart/demo/coastline.txt"));
  if (!f.open(QIODevice::ReadOnly))
    return out;
  const QList<QByteArray> lines = f.readAll().split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QList<QByteArray> head = lines[i].simplified().split(' ');
    if (head.size() != 9 || head[0] != "region")
      continue;
    auto d = std::make_shared<Coast::Data>();
    const int id = head[1].toInt();
    d->west = head[2].toDouble();
    d->east = head[3].toDouble();
    d->south = head[4].toDouble();
    d->north = head[5].toDouble();
    d->step = head[6].toDouble();
    d->cols = head[7].toInt();
    d->rows = head[8].toInt();
    if (d->cols < 2 || d->rows < 2 || i + d->rows >= lines.size())
      continue;
    d->land.reserve(std::size_t(d->cols) * std::size_t(d->rows));
    bool ok = true;
    for (int r = 0; r < d->rows && ok; ++r) {
      float v = 0;
      std::size_t n = 0;
      for (const QByteArray &run : lines[i + 1 + r].simplified().split(' ')) {
        const int count = run.toInt();
        d->land.insert(d->land.end(), std::size_t(count), v);
        n += std::size_t(count);
        v = 1 - v;
      }
      // Runs that do not add up to the column count would shift the rows after them, so the whole
      // block is dropped.
      ok = n == std::size_t(d->cols);
    }
    if (!ok)
      continue;
    d->computeDistance();
    out[id] = d;
    i += d->rows;
  }
  return out;
}

} // namespace

Coast::Coast(std::shared_ptr<const Data> data) : d(std::move(data)) {}

// The map is built on the first call and lives until the program ends, so the returned reference
// stays valid. An unknown id gets a shared Coast without data, which reports no land and 1000 km
// everywhere.
const Coast &Coast::of(int regionId) {
  static const std::map<int, Coast> coasts = [] {
    std::map<int, Coast> m;
    for (auto &[id, data] : loadCoasts())
      m.emplace(id, Coast(data));
    return m;
  }();
  static const Coast none(nullptr);
  const auto it = coasts.find(regionId);
  return it == coasts.end() ? none : it->second;
}

// Interpolation lets the shoreline run between cells: a point midway between a land and a sea
// centre gives 0.5 and counts as land.
bool Coast::isLand(double lat, double lon) const { return d && d->lookup(d->land, lat, lon) >= 0.5; }

double Coast::distanceKm(double lat, double lon) const {
  return d ? std::max(0.0, d->lookup(d->distance, lat, lon)) : 1000.0;
}

// ---- sea field --------------------------------------------------------------

namespace {

// The dated state of one region: eddies drift, fronts meander.
struct Eddy {
  // Positions are in km from the region's southwest corner and velocities in km per day; a
  // negative amp makes a cold eddy.
  double x0, y0, vx, vy, radius, amp;
};

// A negative amp turns the peak day into the low: mean 15 and amp -11 give 4 on peakDay and 26
// half a year later.
double seasonal(double mean, double amp, int peakDay, double dayOfYear) {
  return mean + amp * std::cos(2 * Pi * (dayOfYear - peakDay) / 365.25);
}

// Signed distance in km from a polyline, positive on its right; `along` is the
// distance along it of the nearest point, `beyond` how far past either end the
// point lies (there the line goes on straight, so the sign does not jump).
double signedDistance(const std::vector<std::array<double, 2>> &pts, double lat0, double x, double y, double *along,
                      double *beyond) {
  double best = std::numeric_limits<double>::max(), value = 0, bestAlong = 0, run = 0;
  *beyond = 0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double ax = pts[i][1] * kmPerDegLon(lat0), ay = pts[i][0] * KmPerDegLat;
    const double bx = pts[i + 1][1] * kmPerDegLon(lat0), by = pts[i + 1][0] * KmPerDegLat;
    const double ux = bx - ax, uy = by - ay, len2 = ux * ux + uy * uy, len = std::sqrt(len2);
    // Fraction of the segment at which the perpendicular from the point falls. Consecutive points
    // must differ, because len2 is the divisor.
    const double raw = ((x - ax) * ux + (y - ay) * uy) / len2;
    // Only the outer ends are extended. With two points 10 km apart, raw = 1.5 gives along = 15
    // and beyond = 5, while at an inner corner the fraction is held within 0 to 1.
    const bool open = (i == 0 && raw < 0) || (i + 2 == pts.size() && raw > 1);
    const double t = open ? raw : std::clamp(raw, 0.0, 1.0);
    const double px = ax + t * ux - x, py = ay + t * uy - y, dist = std::sqrt(px * px + py * py);
    if (dist < best) {
      best = dist;
      const double side = (ux * (y - ay) - uy * (x - ax)) > 0 ? -1 : 1; // left of the direction is negative
      value = side * dist;
      bestAlong = run + t * len;
      *beyond = open ? (raw < 0 ? -raw : raw - 1) * len : 0;
    }
    run += len;
  }
  *along = bestAlong;
  return value;
}

} // namespace

// Keeps a pointer to the region, which must therefore outlive the field. The minimum of four
// columns and rows also means sample has a next cell to blend with.
SeaField::SeaField(const Region &region, QDate date, double day, int columns, int rows) :
    region_(&region), cols_(std::max(columns, 4)), rows_(std::max(rows, 4)) {
  const Coast &coast = Coast::of(region.id);
  const double doy = date.dayOfYear() + day;
  const double lat0 = (region.south + region.north) / 2;
  const double t = double(QDate(2000, 1, 1).daysTo(date)) + day; // days on a fixed axis: fields drift smoothly
  // The seed depends on the region and not on the date, so successive days show the same eddies
  // and noise moved on in time.
  const std::uint32_t seed = std::uint32_t(region.id) * 7919u;

  // Eddies wander over a box a little larger than the region.
  std::vector<Eddy> eddies;
  {
    Rng rng(seed + 17);
    const double w = (region.east - region.west) * kmPerDegLon(lat0), h = (region.north - region.south) * KmPerDegLat;
    for (int i = 0; i < 8; ++i) {
      Eddy e;
      e.x0 = rng.uniform() * w * 1.2 - 0.1 * w;
      e.y0 = rng.uniform() * h * 1.2 - 0.1 * h;
      const double dir = rng.uniform() * 2 * Pi, speed = 1.0 + rng.uniform() * 3.0;
      e.vx = std::cos(dir) * speed;
      e.vy = std::sin(dir) * speed;
      e.radius = 10 + rng.uniform() * 20;
      e.amp = (rng.uniform() < 0.5 ? -1 : 1) * (0.5 + rng.uniform() * 0.5) * region.eddyF;
      // Positions wrap around the box so that every date has eddies inside.
      const double bw = w * 1.4, bh = h * 1.4;
      // t is negative before 2000 and fmod keeps the sign, so bw is added and the remainder taken
      // again. With w = 200 and bw = 280, a position of -50 becomes 230, and 190 after the shift.
      e.x0 = std::fmod(std::fmod(e.x0 + e.vx * t, bw) + bw, bw) - 0.2 * w;
      e.y0 = std::fmod(std::fmod(e.y0 + e.vy * t, bh) + bh, bh) - 0.2 * h;
      eddies.push_back(e);
    }
  }
  const double base = seasonal(region.meanF, region.ampF, region.peakDay, doy);
  const double wind = 1.0 + 0.35 * std::sin(2 * Pi * t / 5.3 + region.id); // upwelling comes and goes with the wind
  const double coastF = seasonal(region.coastMeanF, region.coastAmpF, region.coastPeakDay, doy) * wind;
  // The floor gives one draw per whole day, so cover, between 0.04 and 0.30, changes in daily
  // jumps while the cloud pattern itself moves gradually.
  const double cloudCover = 0.04 + 0.26 * hashUnit(seed + 3, std::uint32_t(int(std::floor(t))), 0, 0);

  const std::size_t n = std::size_t(cols_) * std::size_t(rows_);
  sst_.resize(n);
  chl_.resize(n);
  grad_.resize(n);
  cloud_.resize(n);
  std::vector<float> dist(n);
  minF_ = std::numeric_limits<double>::max();
  maxF_ = std::numeric_limits<double>::lowest();
  const double x00 = region.west * kmPerDegLon(lat0), y00 = region.south * KmPerDegLat;
  for (int r = 0; r < rows_; ++r) {
    const double lat = region.north - (r + 0.5) * (region.north - region.south) / rows_;
    for (int c = 0; c < cols_; ++c) {
      const double lon = region.west + (c + 0.5) * (region.east - region.west) / cols_;
      const double x = lon * kmPerDegLon(lat0), y = lat * KmPerDegLat;
      const double lx = x - x00, ly = y - y00;
      const double d = coast.distanceKm(lat, lon);
      double v = base + region.gradEastF * (lx - 80) / 100 + region.gradNorthF * (ly - 80) / 100;
      const double filament = fractal(seed + 5, lx / 25, ly / 25, t / 4, 2);
      // The filament noise scales the reach of the coast by 0.4 to 1.6, so with coastKm = 16 the
      // effect drops to 37% somewhere between 6.4 and 25.6 km offshore.
      v += coastF * std::exp(-d / (region.coastKm * (1 + 0.6 * filament)));
      for (const Front &f : region.fronts) {
        double along = 0, beyond = 0;
        double nd = signedDistance(f.line, lat0, x, y, &along, &beyond);
        const double k = 2 * Pi / f.wavelengthKm;
        // Shifting the distance bends the front while its points stay put. The second wave travels
        // at about 0.3 of the first one's speed (0.7 / 2.3), so the shape changes as it moves.
        nd += f.meanderKm * std::sin(k * (along - f.speedKmPerDay * t)) +
              0.4 * f.meanderKm * std::sin(2.3 * k * along - 0.7 * k * f.speedKmPerDay * t + 1.3);
        const double delta =
            seasonal(f.deltaMeanF, f.deltaAmpF, region.peakDay, doy) * std::exp(-(beyond / 25) * (beyond / 25));
        // Far to the left nothing is added, on the bent line half of delta, and far to the right
        // all of it.
        v += delta * 0.5 * (1 + std::tanh(nd / f.widthKm));
      }
      for (const Eddy &e : eddies) {
        const double ex = lx - e.x0, ey = ly - e.y0;
        v += e.amp * std::exp(-(ex * ex + ey * ey) / (e.radius * e.radius));
      }
      v += 0.9 * fractal(seed + 7, lx / 40, ly / 40, t / 3, 3);
      const std::size_t i = std::size_t(r) * std::size_t(cols_) + std::size_t(c);
      sst_[i] = float(v);
      dist[i] = float(d);
      const double cl = fractal(seed + 11, lx / 55, ly / 55, t * 1.7, 3);
      // Positive means cloud. More cover lowers the threshold: 0.04 gives 0.382 and 0.30 gives
      // 0.135.
      cloud_[i] = float(cl - (0.42 - 0.95 * cloudCover));
      // Land cells hold temperatures too, so interpolation works near the shore, but they are kept
      // out of the range.
      if (!coast.isLand(lat, lon)) {
        minF_ = std::min(minF_, v);
        maxF_ = std::max(maxF_, v);
      }
    }
  }
  // Temperature breaks and the chlorophyll that gathers on them.
  const double kmx = (region.east - region.west) * kmPerDegLon(lat0) / cols_;
  const double kmy = (region.north - region.south) * KmPerDegLat / rows_;
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c) {
      auto at = [&](int cc, int rr) {
        return double(sst_[std::size_t(std::clamp(rr, 0, rows_ - 1)) * std::size_t(cols_) +
                           std::size_t(std::clamp(cc, 0, cols_ - 1))]);
      };
      const double gx = (at(c + 1, r) - at(c - 1, r)) / (2 * kmx), gy = (at(c, r + 1) - at(c, r - 1)) / (2 * kmy);
      const std::size_t i = std::size_t(r) * std::size_t(cols_) + std::size_t(c);
      grad_[i] = float(std::sqrt(gx * gx + gy * gy));
      const double lx = c * kmx, ly = (rows_ - r) * kmy;
      // lc is a base-10 logarithm, so each term multiplies the concentration: the 0.5 reached at a
      // gradient of 0.6 per km means about 3.2 times as much. Water colder than base also raises
      // it.
      double lc = region.chlBase + region.chlCoast * std::exp(-dist[i] / 14.0) - 0.07 * (sst_[i] - base) +
                  0.5 * std::min(grad_[i] / 0.6, 1.0) + 0.22 * fractal(seed + 13, lx / 20, ly / 20, t / 3, 3);
      chl_[i] = float(std::pow(10.0, std::clamp(lc, -1.95, 1.95)));
    }
  if (minF_ > maxF_)
    minF_ = maxF_ = base;
  minF_ = std::floor(minF_);
  maxF_ = std::ceil(maxF_);
  // A sea from 61.3 to 63.8 is rounded to 61 and 64, then widened to 61 and 65.
  if (maxF_ - minF_ < 4)
    maxF_ = minF_ + 4;
}

// Uses the cell centres of the constructor, so asking at a centre returns the stored value; points
// outside the region take the edge value.
double SeaField::sample(const std::vector<float> &grid, double lat, double lon) const {
  const double fx =
      std::clamp((lon - region_->west) / (region_->east - region_->west) * cols_ - 0.5, 0.0, double(cols_ - 1));
  const double fy =
      std::clamp((region_->north - lat) / (region_->north - region_->south) * rows_ - 0.5, 0.0, double(rows_ - 1));
  const int x0 = std::min(int(fx), cols_ - 2), y0 = std::min(int(fy), rows_ - 2);
  const double tx = fx - x0, ty = fy - y0;
  const float *p = grid.data() + std::size_t(y0) * std::size_t(cols_) + std::size_t(x0);
  const double top = p[0] + (p[1] - p[0]) * tx;
  const double bottom = p[cols_] + (p[cols_ + 1] - p[cols_]) * tx;
  return top + (bottom - top) * ty;
}

double SeaField::sst(double lat, double lon) const { return sample(sst_, lat, lon); }
double SeaField::chl(double lat, double lon) const { return sample(chl_, lat, lon); }
double SeaField::gradient(double lat, double lon) const { return sample(grad_, lat, lon); }
bool SeaField::cloud(double lat, double lon) const { return sample(cloud_, lat, lon) > 0; }

// The negative day moves season and drift back together. One cell covers about three pixels: a
// width of 600 for a region 1.5 degrees high and 2.33 wide gives a height of 386 and a grid of 200
// by 128.
SeaField dailySea(const Region &region, QDate date, int daysBack, int imageWidth) {
  const int height =
      std::max(8, int(std::lround(imageWidth * (region.north - region.south) / (region.east - region.west))));
  return SeaField(region, date, -daysBack, std::max(48, imageWidth / 3), std::max(32, height / 3));
}

std::array<double, 2> pixelCentre(const Region &region, int width, int height, int x, int y) {
  return {region.north - (y + 0.5) * (region.north - region.south) / height,
          region.west + (x + 0.5) * (region.east - region.west) / width};
}

// ---- palette ------------------------------------------------------------------

const std::array<QRgb, 405> &palette() {
  static const std::array<QRgb, 405> colours = {
#include "palette.inc"
  };
  return colours;
}

// The tolerance is the outer loop, so the smallest channel difference wins and ties go to the
// lowest position. A colour more than 10 away from all entries gives 0, the same answer as
// position 0.
int paletteLookup(QRgb colour) {
  const auto &p = palette();
  for (int tol = 0; tol <= 10; ++tol)
    for (int i = 0; i < 405; ++i)
      if (std::abs(qRed(p[i]) - qRed(colour)) <= tol && std::abs(qGreen(p[i]) - qGreen(colour)) <= tol &&
          std::abs(qBlue(p[i]) - qBlue(colour)) <= tol)
        return i;
  return 0;
}

namespace {

// Positions whose colour reads back as themselves; the others repeat an earlier colour.
const std::vector<int> &readablePositions() {
  static const std::vector<int> positions = [] {
    std::vector<int> out;
    const auto &p = palette();
    for (int i = 1; i < 405; ++i)
      if (std::find(p.begin(), p.begin() + i, p[i]) == p.begin() + i)
        out.push_back(i);
    return out;
  }();
  return positions;
}

// With readable positions 10 and 14, 11.9 gives 10, while the midpoint 12 goes up to 14.
int nearestReadableSearch(double position) {
  const auto &r = readablePositions();
  auto it = std::lower_bound(r.begin(), r.end(), position, [](int a, double b) { return a < b; });
  if (it == r.end())
    return r.back();
  if (it != r.begin() && position - *(it - 1) < *it - position)
    --it;
  return *it;
}

// A table by sixteenths of a position: the search is too slow for every pixel.
int nearestReadable(double position) {
  constexpr int Steps = 16;
  static const std::vector<int> table = [] {
    // The extra entry is for position 405.0 itself, which lands on index 6480.
    std::vector<int> t(405 * Steps + 1);
    for (std::size_t i = 0; i < t.size(); ++i)
      t[i] = nearestReadableSearch(double(i) / Steps);
    return t;
  }();
  const long i = std::lround(std::clamp(position, 0.0, 405.0) * Steps);
  return table[std::size_t(i)];
}

} // namespace

// Values outside the range end up at the nearest readable end. A max not above min would divide by
// zero or reverse the scale, so a span of 1 is used.
int palettePosition(double value, double min, double max) {
  const double span = max > min ? max - min : 1;
  return nearestReadable((value - min) / span * 405.0);
}

// Four decades, 0.01 to 100, are spread over the palette, so 1 falls at 202.5 before snapping. The
// floor of 1e-6 keeps zero and negative input out of the logarithm.
int chlPosition(double mgm3) { return nearestReadable((std::log10(std::max(mgm3, 1e-6)) + 2) / 4 * 405.0); }

// Inverts chlPosition apart from its snapping: position 202 gives about 0.989.
double chlValue(int position) { return std::pow(10.0, -2 + 4.0 * position / 405.0); }

} // namespace fishchart::demo
