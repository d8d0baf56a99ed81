/*
 * Turns integer seeds and coordinates into repeatable values: mix64 scrambles the bits, and both
 * Rng and hashUnit keep 53 of them to form a double in [0, 1). Rng steps through a sequence, so
 * its results depend on call order, whereas hashUnit depends on its arguments alone. valueNoise
 * blends hashed values at lattice corners, and fractal averages several finer layers of it.
 */
#pragma once

// Deterministic randomness: the same seed gives the same numbers on every machine.

#include <cmath>
#include <cstdint>

namespace fishchart::demo {

inline std::uint64_t mix64(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

class Rng {
public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  double uniform() { return double(mix64(state_++) >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
  // For a positive n the result runs from 0 to n - 1.
  int below(int n) { return int(uniform() * n); }

private:
  std::uint64_t state_;
};

inline double hashUnit(std::uint32_t seed, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const std::uint64_t h = mix64(std::uint64_t(seed) * 0x9e3779b97f4a7c15ull ^ std::uint64_t(a) * 0xc2b2ae3d27d4eb4full ^
                                std::uint64_t(b) * 0x165667b19e3779f9ull ^ std::uint64_t(c) * 0x27d4eb2f165667c5ull);
  return double(h >> 11) * (1.0 / 9007199254740992.0);
}

// Smooth value noise in three dimensions, about -1 to 1.
inline double valueNoise(std::uint32_t seed, double x, double y, double z) {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  // Unsigned wrapping keeps corners consistent across zero: -1 becomes 0xffffffff, and adding 1
  // gives 0.
  const auto ix = std::uint32_t(std::int32_t(fx)), iy = std::uint32_t(std::int32_t(fy)),
             iz = std::uint32_t(std::int32_t(fz));
  // The slope is zero at 0 and 1, so neighbouring lattice cells join without a crease.
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  const double tx = s(x - fx), ty = s(y - fy), tz = s(z - fz);
  auto v = [&](std::uint32_t dx, std::uint32_t dy, std::uint32_t dz) {
    return hashUnit(seed, ix + dx, iy + dy, iz + dz) * 2 - 1;
  };
  auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  const double x00 = lerp(v(0, 0, 0), v(1, 0, 0), tx), x10 = lerp(v(0, 1, 0), v(1, 1, 0), tx);
  const double x01 = lerp(v(0, 0, 1), v(1, 0, 1), tx), x11 = lerp(v(0, 1, 1), v(1, 1, 1), tx);
  return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

inline double fractal(std::uint32_t seed, double x, double y, double z, int octaves) {
  double sum = 0, amp = 0.6, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * valueNoise(seed + std::uint32_t(o) * 101u, x, y, z);
    norm += amp;
    x *= 2.03;
    y *= 2.03;
    z *= 1.3;
    amp *= 0.5;
  }
  // Dividing by the summed weights, 0.6 + 0.3 for two octaves, keeps the result within the range
  // of valueNoise.
  return sum / norm;
}

} // namespace fishchart::demo
