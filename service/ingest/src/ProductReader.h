#pragma once

// Reads one product's variable from a netCDF file into a SeaGrid, taking every fact from the
// file's own attributes: packing (scale_factor, add_offset), the fill and valid range (compared
// in the packed domain, as stored), units, the order of latitudes and longitudes, extra leading
// dimensions (time, altitude: their first index), and the quality or mask variable that says
// which cells are good.

#include "SeaGrid.h"

#include <cstddef>
#include <string>
#include <vector>

namespace fishchart::ingest {

// What to read of a product file: which variable, as what, and what of it to keep.
struct ProductQuery {
  enum class Kind { Temperature, Chlorophyll, Elevation };
  Kind kind = Kind::Temperature;
  std::string variable;
  std::string quality; // a quality_level variable: only bestQuality is kept
  int bestQuality = 5;
  std::string mask; // a surface-type mask: only the values in seaMask are kept
  std::vector<int> seaMask = {1};
  std::size_t maxCells = std::size_t(1) << 22; // of the latitude x longitude slab, checked before reading
};

// Temperatures come out in degrees Fahrenheit, chlorophyll in mg m-3, elevations (a bathymetry
// grid: negative below the sea) in metres. On failure: false and one
// line in *error saying why.
bool readProduct(const std::string &path, const ProductQuery &query, SeaGrid *out, std::string *error);

} // namespace fishchart::ingest
