#include "breaks/FrontDetector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr int BINS = 100;

// 1 where a pixel lies within `margin` pixels (square) of a gap.
std::vector<uint8_t> nearGapMask(const TemperatureGrid &grid, int margin) {
  const int w = grid.width(), h = grid.height();
  std::vector<uint8_t> rows(size_t(w) * h, 0), mask(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    int last = -margin - 1;
    for (int x = 0; x < w; ++x)
      if (grid.isGap(x, y))
        last = x;
      else if (x - last <= margin)
        rows[size_t(y) * w + x] = 1;
    last = w + margin + 1;
    for (int x = w - 1; x >= 0; --x)
      if (grid.isGap(x, y)) {
        last = x;
        rows[size_t(y) * w + x] = 1;
      } else if (last - x <= margin)
        rows[size_t(y) * w + x] = 1;
  }
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      bool near = false;
      for (int dy = -margin; dy <= margin && !near; ++dy) {
        const int yy = y + dy;
        near = yy >= 0 && yy < h && rows[size_t(yy) * w + x];
      }
      mask[size_t(y) * w + x] = near;
    }
  return mask;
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
TemperatureGrid smoothed(const TemperatureGrid &grid) {
  const int w = grid.width(), h = grid.height();
  TemperatureGrid out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (grid.isGap(x, y))
        continue;
      double sum = 0;
      int n = 0;
      for (int dy = std::max(0, y - 1); dy <= std::min(h - 1, y + 1); ++dy)
        for (int dx = std::max(0, x - 1); dx <= std::min(w - 1, x + 1); ++dx)
          if (const float v = grid.at(dx, dy); !std::isnan(v)) {
            sum += v;
            ++n;
          }
      out.set(x, y, float(sum / n));
    }
  return out;
}

double median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}
} // namespace

std::vector<uint8_t> FrontDetector::edges(const TemperatureGrid &grid) const {
  std::vector<uint8_t> out(size_t(grid.width()) * grid.height(), 0);
  const std::vector<uint8_t> nearGap = nearGapMask(grid, m_params.gapMargin);
  const TemperatureGrid calm = smoothed(grid);
  for (int y0 : origins(grid.height(), m_params.window, m_params.step))
    for (int x0 : origins(grid.width(), m_params.window, m_params.step))
      windowEdges(calm, nearGap, x0, y0, out);
  return out;
}

void FrontDetector::windowEdges(const TemperatureGrid &grid, const std::vector<uint8_t> &nearGap, int x0, int y0,
                                std::vector<uint8_t> &edges) const {
  const int win = m_params.window, w = grid.width();
  const float *values = grid.values().data();
  int n = 0;
  double sum = 0, sumSq = 0;
  float lo = INFINITY, hi = -INFINITY;
  for (int y = y0; y < y0 + win; ++y) {
    const float *row = values + size_t(y) * w;
    for (int x = x0; x < x0 + win; ++x) {
      const float v = row[x];
      if (std::isnan(v))
        continue;
      ++n;
      sum += v;
      sumSq += double(v) * v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (n < m_params.minValidShare * win * win || hi - lo < m_params.minStepF)
    return;
  const double mean = sum / n, variance = sumSq / n - mean * mean;
  if (variance <= 0)
    return;

  std::array<int, BINS> count{};
  std::array<double, BINS> binSum{};
  const double toBin = BINS / double(hi - lo);
  for (int y = y0; y < y0 + win; ++y) {
    const float *row = values + size_t(y) * w;
    for (int x = x0; x < x0 + win; ++x) {
      const float v = row[x];
      if (std::isnan(v))
        continue;
      const int b = std::min(BINS - 1, int((v - lo) * toBin));
      ++count[size_t(b)];
      binSum[size_t(b)] += v;
    }
  }
  // The threshold that maximises the variance between the two populations.
  int n1 = 0, best = -1;
  double s1 = 0, bestBetween = 0, bestStep = 0;
  for (int k = 0; k < BINS - 1; ++k) {
    n1 += count[size_t(k)];
    s1 += binSum[size_t(k)];
    if (n1 == 0 || n1 == n)
      continue;
    const double m1 = s1 / n1, m2 = (sum - s1) / (n - n1);
    const double between = double(n1) * (n - n1) * (m2 - m1) * (m2 - m1) / (double(n) * n);
    if (between > bestBetween) {
      bestBetween = between;
      best = k;
      bestStep = m2 - m1;
    }
  }
  if (best < 0 || bestBetween / variance < m_params.criterion || bestStep < m_params.minStepF)
    return;
  const float threshold = float(lo + (best + 1) / toBin);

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
    if (!nearGap[a] && !nearGap[b])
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
  for (size_t i : candidates)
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
  std::vector<Front> fronts;
  for (const std::vector<QPointF> &line : follow(edges(grid), grid.width(), grid.height())) {
    Front front;
    front.points = smooth(line);
    for (size_t i = 1; i < front.points.size(); ++i)
      front.lengthPx +=
          std::hypot(front.points[i].x() - front.points[i - 1].x(), front.points[i].y() - front.points[i - 1].y());
    if (front.lengthPx < m_params.minLengthPx)
      continue;
    measure(front, grid, scale);
    fronts.push_back(std::move(front));
  }
  return fronts;
}
