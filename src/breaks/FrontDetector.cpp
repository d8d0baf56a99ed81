#include "breaks/FrontDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>

namespace {
// Histogram bins of 0.02 °F, finer than the noise and than the palette's steps.
constexpr double BIN_F = 0.02;
// At most this many bins over the image's range, so a histogram stays small.
constexpr int MAX_BINS = 0xFFFF;

// Whether a gap lies within `margin` pixels (square) of pixel i.
bool nearGap(const TemperatureGrid &grid, size_t i, int margin) {
  const int w = grid.width(), x = int(i % size_t(w)), y = int(i / size_t(w));
  for (int yy = std::max(0, y - margin); yy <= std::min(grid.height() - 1, y + margin); ++yy)
    for (int xx = std::max(0, x - margin); xx <= std::min(w - 1, x + margin); ++xx)
      if (grid.isGap(xx, yy))
        return true;
  return false;
}

// Window origins along one axis: every step, and one flush with the far edge.
std::vector<int> origins(int length, int window, int step) {
  std::vector<int> out;
  if (length < window)
    return out;
  for (int o = 0; o + window <= length; o += step)
    out.push_back(o);
  if (out.back() + window < length)
    out.push_back(length - window);
  return out;
}

// A 3 x 3 mean over the temperatures around each one: noise and the palette's
// steps would otherwise break the two populations up along a wide front.
// The sums over each pixel's row of three are kept for three rows at a time.
// Also gives the lowest and highest mean (lo > hi when all are gaps).
TemperatureGrid smoothed(const TemperatureGrid &grid, float &lo, float &hi) {
  const int w = grid.width(), h = grid.height();
  const float *in = grid.values().data();
  std::vector<float> out(size_t(w) * h);
  lo = INFINITY;
  hi = -INFINITY;
  std::array<std::vector<float>, 3> sums, counts;
  for (size_t k = 0; k < 3; ++k) {
    sums[k].resize(size_t(w));
    counts[k].resize(size_t(w));
  }
  auto rowSums = [&](int y) {
    const float *row = in + size_t(y) * w;
    float *sum = sums[size_t(y % 3)].data(), *count = counts[size_t(y % 3)].data();
    for (int x = 0; x < w; ++x) {
      float s = 0, n = 0;
      auto add = [&](float v) {
        if (!std::isnan(v)) {
          s += v;
          n += 1;
        }
      };
      if (x > 0)
        add(row[x - 1]);
      add(row[x]);
      if (x + 1 < w)
        add(row[x + 1]);
      sum[x] = s;
      count[x] = n;
    }
  };
  if (h > 0)
    rowSums(0);
  for (int y = 0; y < h; ++y) {
    if (y + 1 < h)
      rowSums(y + 1);
    const size_t r = size_t(y) * w;
    const float *sum = sums[size_t(y % 3)].data(), *count = counts[size_t(y % 3)].data();
    const float *sumUp = sums[size_t((y + 2) % 3)].data(), *countUp = counts[size_t((y + 2) % 3)].data();
    const float *sumDown = sums[size_t((y + 1) % 3)].data(), *countDown = counts[size_t((y + 1) % 3)].data();
    if (y == 0)
      sumUp = sum, countUp = count;
    if (y + 1 == h)
      sumDown = sum, countDown = count;
    const float upOn = y > 0, downOn = y + 1 < h;
    float rowLo = INFINITY, rowHi = -INFINITY;
    for (int x = 0; x < w; ++x) {
      const float s = sum[x] + upOn * sumUp[x] + downOn * sumDown[x];
      const float n = count[x] + upOn * countUp[x] + downOn * countDown[x];
      if (std::isnan(in[r + x])) {
        out[r + x] = TemperatureGrid::GAP;
        continue;
      }
      const float v = s / n;
      out[r + x] = v;
      rowLo = std::min(rowLo, v);
      rowHi = std::max(rowHi, v);
    }
    lo = std::min(lo, rowLo);
    hi = std::max(hi, rowHi);
  }
  return TemperatureGrid(w, h, std::move(out));
}

// Counts, sums and sums of squares of the temperatures over square blocks
// of a grid, so that any window made of whole blocks has them at once. The
// values are taken less an offset near them, which keeps the squares exact
// enough.
class BlockSums {
public:
  struct Sums {
    double n = 0, sum = 0, sumSq = 0;
  };
  BlockSums(const TemperatureGrid &grid, int block, double offset) :
      m_block(std::max(1, block)), m_cols((grid.width() + m_block - 1) / m_block),
      m_blocks(size_t(m_cols) * ((grid.height() + m_block - 1) / m_block)) {
    const int w = grid.width(), h = grid.height();
    const float *in = grid.values().data();
    for (int y = 0; y < h; ++y) {
      const float *row = in + size_t(y) * w;
      Sums *blocks = m_blocks.data() + size_t(y / m_block) * m_cols;
      for (int x0 = 0; x0 < w; x0 += m_block) {
        // One block's part of the row, in float: a row of a block is short.
        float n = 0, sum = 0, sumSq = 0;
        for (int x = x0; x < std::min(w, x0 + m_block); ++x)
          if (const float v = row[x]; !std::isnan(v)) {
            const float d = v - float(offset);
            n += 1;
            sum += d;
            sumSq += d * d;
          }
        Sums &b = blocks[x0 / m_block];
        b.n += n;
        b.sum += sum;
        b.sumSq += sumSq;
      }
    }
  }
  // The sums over a window of side `size` at (x0, y0), when it is made of
  // whole blocks; the sum and the squares are about the offset.
  std::optional<Sums> window(int x0, int y0, int size) const {
    if (x0 % m_block || y0 % m_block || size % m_block)
      return std::nullopt;
    Sums out;
    for (int by = y0 / m_block; by < (y0 + size) / m_block; ++by)
      for (int bx = x0 / m_block; bx < (x0 + size) / m_block; ++bx) {
        const Sums &b = m_blocks[size_t(by) * m_cols + bx];
        out.n += b.n;
        out.sum += b.sum;
        out.sumSq += b.sumSq;
      }
    return out;
  }

private:
  int m_block;
  int m_cols;
  std::vector<Sums> m_blocks;
};

double median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}
} // namespace

std::vector<uint8_t> FrontDetector::edges(const TemperatureGrid &grid) const {
  std::vector<uint8_t> out(size_t(grid.width()) * grid.height(), 0);
  float lo = INFINITY, hi = -INFINITY;
  const TemperatureGrid calm = smoothed(grid, lo, hi);
  Bins bins;
  if (!(lo <= hi))
    return out;
  bins.low = lo;
  bins.width = std::max(BIN_F, double(hi - lo) / (MAX_BINS - 1));
  bins.count = int((hi - lo) / bins.width) + 1;
  std::vector<int> count(size_t(bins.count), 0);
  std::vector<double> binSum(size_t(bins.count), 0);
  const BlockSums blocks(calm, std::gcd(m_params.window, m_params.step), lo);
  // A window whose variance is below what the least accepted split adds
  // (the smaller population's share s and the least step between the means:
  // s (1 - s) step^2) cannot pass; most of a sea is such windows, and they
  // are told from sums over blocks without a histogram.
  const double share = std::clamp(m_params.minPopulationShare, 0.0, 0.5);
  // (A little under it, for the rounding of the block sums.)
  const double leastVariance = 0.98 * share * (1 - share) * m_params.minStepF * m_params.minStepF;
  for (int y0 : origins(grid.height(), m_params.window, m_params.step))
    for (int x0 : origins(grid.width(), m_params.window, m_params.step)) {
      if (const std::optional<BlockSums::Sums> s = blocks.window(x0, y0, m_params.window)) {
        if (s->n < m_params.minValidShare * m_params.window * m_params.window)
          continue;
        const double mean = s->sum / s->n;
        if (s->sumSq / s->n - mean * mean < leastVariance)
          continue;
      }
      windowEdges(calm, bins, count, binSum, x0, y0, out);
    }
  return out;
}

void FrontDetector::windowEdges(const TemperatureGrid &grid, const Bins &bins, std::vector<int> &count,
                                std::vector<double> &binSum, int x0, int y0, std::vector<uint8_t> &edges) const {
  const int win = m_params.window, w = grid.width();
  const float *values = grid.values().data();
  const float low = float(bins.low);
  int n = 0, lo = bins.count, hi = -1;
  double sum = 0, sumSq = 0;
  for (int y = y0; y < y0 + win; ++y) {
    const size_t r = size_t(y) * w;
    for (int x = x0; x < x0 + win; ++x) {
      const float t = values[r + x];
      if (std::isnan(t))
        continue;
      const int b = std::min(bins.count - 1, int((t - low) / bins.width));
      const double v = t;
      ++n;
      sum += v;
      sumSq += v * v;
      ++count[size_t(b)];
      binSum[size_t(b)] += v;
      lo = std::min(lo, b);
      hi = std::max(hi, b);
    }
  }
  // Leaves the shared histogram empty for the next window.
  struct Clear {
    std::vector<int> &count;
    std::vector<double> &binSum;
    int lo, hi;
    ~Clear() {
      for (int b = lo; b <= hi; ++b) {
        count[size_t(b)] = 0;
        binSum[size_t(b)] = 0;
      }
    }
  } clear{count, binSum, lo, hi};
  if (n < m_params.minValidShare * win * win || (hi - lo + 1) * bins.width < m_params.minStepF)
    return;
  const double mean = sum / n, variance = sumSq / n - mean * mean;
  if (variance <= 0)
    return;

  // The threshold that maximises the variance between the two populations.
  int n1 = 0, best = -1, bestN1 = 0;
  double s1 = 0, bestBetween = 0, bestStep = 0;
  for (int k = lo; k < hi; ++k) {
    n1 += count[size_t(k)];
    s1 += binSum[size_t(k)];
    if (n1 == 0 || n1 == n)
      continue;
    const double m1 = s1 / n1, m2 = (sum - s1) / (n - n1);
    const double between = double(n1) * (n - n1) * (m2 - m1) * (m2 - m1) / (double(n) * n);
    if (between > bestBetween) {
      bestBetween = between;
      best = k;
      bestN1 = n1;
      bestStep = m2 - m1;
    }
  }
  if (best < 0 || bestBetween / variance < m_params.criterion || bestStep < m_params.minStepF)
    return;
  // A break near the window's side leaves one population small and the split
  // off the break's middle; a window further over places it better.
  if (std::min(bestN1, n - bestN1) < m_params.minPopulationShare * n)
    return;
  const float threshold = float(bins.low + (best + 1) * bins.width);

  // Cohesion: neighbours (right and below) of each population mostly belong to it.
  std::array<int, 2> same{}, total{};
  std::vector<size_t> candidates;
  auto pair = [&](size_t a, size_t b) {
    const float va = values[a], vb = values[b];
    if (std::isnan(va) || std::isnan(vb))
      return;
    const int pa = va >= threshold, pb = vb >= threshold;
    if (pa == pb) {
      ++same[size_t(pa)];
      ++total[size_t(pa)];
      return;
    }
    ++total[0];
    ++total[1];
    candidates.push_back(std::abs(va - threshold) <= std::abs(vb - threshold) ? a : b);
  };
  for (int y = y0; y < y0 + win; ++y)
    for (int x = x0; x < x0 + win; ++x) {
      const size_t i = size_t(y) * w + x;
      if (x + 1 < x0 + win)
        pair(i, i + 1);
      if (y + 1 < y0 + win)
        pair(i, i + size_t(w));
    }
  if (total[0] == 0 || total[1] == 0)
    return;
  const double c0 = double(same[0]) / total[0], c1 = double(same[1]) / total[1];
  const double both = double(same[0] + same[1]) / (total[0] + total[1]);
  if (c0 < m_params.cohesionEach || c1 < m_params.cohesionEach || both < m_params.cohesionBoth)
    return;
  // Gaps on the smoothed grid are those of the image, so no edge lies on the border of a cloud or of land.
  for (size_t i : candidates)
    if (!edges[i] && !nearGap(grid, i, m_params.gapMargin))
      edges[i] = 1;
}

std::vector<std::vector<QPointF>> FrontDetector::follow(std::vector<uint8_t> edges, int width, int height) const {
  enum : uint8_t { FREE = 1, TAKEN = 2 };
  auto isFree = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height && edges[size_t(y) * width + x] == FREE;
  };
  // From (x, y), keep stepping to the free edge pixel that turns least from
  // the way so far; a one-pixel hole in the edges is bridged.
  auto walk = [&](int x, int y, QPointF dir) {
    std::vector<QPointF> out;
    for (;;) {
      int bx = 0, by = 0;
      double bestScore = -2;
      for (int radius = 1; radius <= 2 && bestScore == -2; ++radius)
        for (int dy = -radius; dy <= radius; ++dy)
          for (int dx = -radius; dx <= radius; ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) != radius || !isFree(x + dx, y + dy))
              continue;
            const double len = std::hypot(dx, dy);
            const double score = dir.isNull() ? -len : (dx * dir.x() + dy * dir.y()) / len;
            if (radius == 2 && score <= 0)
              continue;
            if (score > bestScore) {
              bestScore = score;
              bx = dx;
              by = dy;
            }
          }
      if (bestScore == -2)
        break;
      const double len = std::hypot(bx, by);
      const QPointF step(bx / len, by / len);
      // Free pixels beside the step ahead are the same line, one pixel thicker.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && isFree(x + dx, y + dy) && dx * step.x() + dy * step.y() > 0)
            edges[size_t(y + dy) * width + (x + dx)] = TAKEN;
      x += bx;
      y += by;
      edges[size_t(y) * width + x] = TAKEN;
      out.emplace_back(x, y);
      dir = step;
    }
    return out;
  };

  std::vector<std::vector<QPointF>> lines;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!isFree(x, y))
        continue;
      edges[size_t(y) * width + x] = TAKEN;
      std::vector<QPointF> ahead = walk(x, y, QPointF());
      QPointF back;
      if (!ahead.empty())
        back = QPointF(x, y) - ahead.front();
      std::vector<QPointF> behind = walk(x, y, back);
      std::vector<QPointF> line(behind.rbegin(), behind.rend());
      line.emplace_back(x, y);
      line.insert(line.end(), ahead.begin(), ahead.end());
      if (line.size() > 1)
        lines.push_back(std::move(line));
    }
  return lines;
}

std::vector<QPointF> FrontDetector::smooth(const std::vector<QPointF> &line) const {
  const int n = int(line.size());
  std::vector<QPointF> out(line.size());
  for (int i = 0; i < n; ++i) {
    const int k = std::min({m_params.smoothHalf, i, n - 1 - i});
    QPointF s;
    for (int j = i - k; j <= i + k; ++j)
      s += line[size_t(j)];
    out[size_t(i)] = s / (2 * k + 1);
  }
  return out;
}

void FrontDetector::measure(Front &front, const TemperatureGrid &grid, const ChartScale &scale) const {
  const auto &p = front.points;
  const int n = int(p.size()), d = m_params.sideOffset, along = m_params.smoothHalf;
  std::vector<double> deltas, gradients;
  std::vector<double> profile(size_t(2 * d + 1));
  std::vector<int> counts(profile.size());
  for (int i = 0; i < n; ++i) {
    QPointF t = p[size_t(std::min(n - 1, i + 3))] - p[size_t(std::max(0, i - 3))];
    const double len = std::hypot(t.x(), t.y());
    if (len == 0)
      continue;
    const QPointF normal(-t.y() / len, t.x() / len);
    // The temperatures across the line, averaged over a few points along it.
    std::fill(profile.begin(), profile.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    for (int j = std::max(0, i - along); j <= std::min(n - 1, i + along); ++j)
      for (int k = -d; k <= d; ++k) {
        const QPointF q = p[size_t(j)] + normal * k;
        if (const float v = grid.sample(q.x(), q.y()); !std::isnan(v)) {
          profile[size_t(k + d)] += v;
          ++counts[size_t(k + d)];
        }
      }
    for (size_t k = 0; k < profile.size(); ++k)
      profile[k] = counts[k] ? profile[k] / counts[k] : NAN;
    if (!std::isnan(profile.front()) && !std::isnan(profile.back()))
      deltas.push_back(std::abs(profile.back() - profile.front()));
    // Steepest change over 4 pixels across the line.
    const double across = scale.nm(4 * normal.x(), 4 * normal.y());
    double steepest = -1;
    for (size_t k = 2; k + 2 < profile.size(); ++k)
      if (!std::isnan(profile[k + 2]) && !std::isnan(profile[k - 2]))
        steepest = std::max(steepest, std::abs(profile[k + 2] - profile[k - 2]) / across);
    if (steepest >= 0)
      gradients.push_back(steepest);
  }
  front.deltaF = median(deltas);
  front.gradientFPerNm = median(gradients);
}

std::vector<Front> FrontDetector::detect(const TemperatureGrid &grid, const ChartScale &scale) const {
  const int w = grid.width(), h = grid.height();
  std::vector<std::vector<QPointF>> lines;
  for (const std::vector<QPointF> &line : follow(edges(grid), w, h))
    lines.push_back(smooth(line));
  // Windows offset over one wide break each split it a little apart: the
  // longest line stands for the break, and the parts of others that run
  // within a few pixels of a line already kept are dropped.
  std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
  std::vector<uint8_t> taken(size_t(w) * h, 0);
  const int r = m_params.mergeRadius;
  auto isTaken = [&](QPointF p) {
    const int x = int(std::lround(p.x())), y = int(std::lround(p.y()));
    return x >= 0 && y >= 0 && x < w && y < h && taken[size_t(y) * w + x];
  };
  std::vector<Front> fronts;
  for (const std::vector<QPointF> &line : lines) {
    std::vector<std::vector<QPointF>> runs(1);
    for (const QPointF &p : line)
      if (!isTaken(p))
        runs.back().push_back(p);
      else if (!runs.back().empty())
        runs.emplace_back();
    for (std::vector<QPointF> &run : runs) {
      Front front;
      front.points = std::move(run);
      for (size_t i = 1; i < front.points.size(); ++i)
        front.lengthPx +=
            std::hypot(front.points[i].x() - front.points[i - 1].x(), front.points[i].y() - front.points[i - 1].y());
      if (front.lengthPx < m_params.minLengthPx)
        continue;
      for (const QPointF &p : front.points) {
        const int px = int(std::lround(p.x())), py = int(std::lround(p.y()));
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const int x = px + dx, y = py + dy;
            if (dx * dx + dy * dy <= r * r && x >= 0 && y >= 0 && x < w && y < h)
              taken[size_t(y) * w + x] = 1;
          }
      }
      measure(front, grid, scale);
      if (front.gradientFPerNm < m_params.minGradientFPerNm)
        continue;
      fronts.push_back(std::move(front));
    }
  }
  return fronts;
}
