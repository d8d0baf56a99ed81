#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

// The fixed 405-colour scale of the satellite layers and the search for a
// colour's position in it. A colour matches a palette colour within a
// tolerance t when each channel differs by at most t; the search widens t
// from 0 to 10 and the lowest position matching at the smallest t wins, so
// the result is the palette colour nearest in the largest channel difference
// (ties to the lowest position). position() answers that from a table made
// once: the colour cube is cut into 16 x 16 x 16 cells and each cell keeps the
// few palette colours within 10 of it, so a lookup scans a handful instead of
// 405 colours up to eleven times.
class TemperaturePalette {
public:
  static constexpr int SIZE = 405;
  static constexpr int MAX_TOLERANCE = 10;

  static const std::array<quint32, SIZE> &colours();
  static const TemperaturePalette &instance();

  // Position of a 24-bit colour found by the widening search from tolerance
  // 0; 0 when none is within MAX_TOLERANCE (and for the first colour itself).
  int position(quint32 rgb) const;
  // The same search, plainly: positions in order for each tolerance from
  // the given one up to MAX_TOLERANCE.
  static int scan(quint32 rgb, int tolerance);

private:
  TemperaturePalette();
  static int cellOf(int r, int g, int b) { return (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4); }

  // Per cell, the first and one-past-last index into m_candidates.
  std::vector<quint32> m_cellStart;
  // Palette positions, ascending within each cell.
  std::vector<quint16> m_candidates;
};
