#pragma once

#include "breaks/ChartScale.h"
#include "breaks/Front.h"
#include "breaks/TemperatureGrid.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

// Finds temperature breaks by the histogram method: in overlapping square
// windows the temperatures must split into two populations (the threshold
// that maximises the share of the variance between them, accepted above a
// criterion) that each lie together in space (cohesion); the pixels where
// the two meet are edges, which are followed into lines and smoothed.
// Gaps never take part: a window with too few temperatures is skipped and
// no edge lies within a few pixels of a gap, so the border of a cloud or
// of land is never a front.
//
// The defaults suit images of about 1600 pixels across a 2°-wide region
// (about 115 m a pixel, 16 pixels a nautical mile): a break a few km wide
// spans 20 to 40 pixels, so a 64-pixel window (7.4 km) holds the break with
// both water masses beside it, as the 32-pixel windows of 1 km imagery do
// for the ocean-scale fronts the method was made for; half-overlapping
// windows (step 32) put every break near the middle of some window. 0.7 is
// the method's own criterion: a single noisy water mass scores about 0.64
// (2/pi for a normal distribution), a step well above. Lines shorter than
// 64 pixels (4 nm) are dropped: shorter ones are mostly eddies of noise and
// of no use to an angler. A split whose two means differ by less than
// 0.5 °F is no break an angler would fish, nor is a line across which the
// water warms by less than 0.8 °F a nautical mile: a broad slope, such as
// coastal upwelling, passes the split in every window it fills and would
// draw a comb of parallel lines down its whole width.
class FrontDetector {
public:
  struct Params {
    int window = 64;
    int step = 32;
    double criterion = 0.7;
    double cohesionEach = 0.92;
    double cohesionBoth = 0.90;
    double minValidShare = 0.5;
    double minPopulationShare = 0.2;
    double minStepF = 0.5;
    double minLengthPx = 64;
    double minGradientFPerNm = 0.8;
    int gapMargin = 3;
    int smoothHalf = 3;
    // Lines closer than this to a longer one are the same break.
    int mergeRadius = 8;
    // How far across the line the two sides are read for its strength.
    int sideOffset = 16;
  };

  FrontDetector() = default;
  explicit FrontDetector(const Params &params) : m_params(params) {}

  std::vector<Front> detect(const TemperatureGrid &grid, const ChartScale &scale) const;
  // The edge pixels of the accepted windows (1 = edge), before they are followed into lines.
  std::vector<uint8_t> edges(const TemperatureGrid &grid) const;

  const Params &params() const { return m_params; }

private:
  struct Bins {
    double low = 0;
    double width = 1;
    int count = 0;
  };
  void windowEdges(const TemperatureGrid &grid, const Bins &bins, std::vector<int> &count, std::vector<double> &binSum,
                   int x0, int y0, std::vector<uint8_t> &edges) const;
  std::vector<std::vector<QPointF>> follow(std::vector<uint8_t> edges, int width, int height) const;
  std::vector<QPointF> smooth(const std::vector<QPointF> &line) const;
  void measure(Front &front, const TemperatureGrid &grid, const ChartScale &scale) const;

  Params m_params;
};
