#include "ProductReader.h"

#include "NetCdfFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace fishchart::ingest {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

struct Unpack {
  double scale = 1, offset = 0;
  std::optional<double> fill, missing, validMin, validMax;
  // NaN for a fill, a value outside the valid range or one that is not finite.
  double operator()(double raw) const {
    if (!std::isfinite(raw) || (fill && raw == *fill) || (missing && raw == *missing) ||
        (validMin && raw < *validMin) || (validMax && raw > *validMax))
      return std::numeric_limits<double>::quiet_NaN();
    const double v = raw * scale + offset;
    return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
  }
};

bool unpackOf(const NetCdfFile &f, const NetCdfFile::Variable &v, Unpack *u, std::string *error) {
  u->scale = f.number(v, "scale_factor").value_or(1.0);
  u->offset = f.number(v, "add_offset").value_or(0.0);
  if (u->scale == 0 || !std::isfinite(u->scale) || !std::isfinite(u->offset)) {
    *error = "variable " + v.name + " has an unusable scale_factor or add_offset";
    return false;
  }
  u->fill = f.number(v, "_FillValue");
  u->missing = f.number(v, "missing_value");
  u->validMin = f.number(v, "valid_min");
  u->validMax = f.number(v, "valid_max");
  return true;
}

// Degrees Celsius from a value in `units`, or nothing for units that are no temperature.
std::optional<double> celsiusShift(const std::string &units) {
  const std::string u = lower(units);
  if (u == "k" || u == "kelvin" || u == "kelvins" || u == "degree_k" || u == "degrees_k" || u == "deg_k")
    return -273.15;
  if (u == "degc" || u == "celsius" || u == "degree_c" || u == "degrees_c" || u == "deg_c" || u == "degree_celsius" ||
      u == "degrees_celsius" || u == "c")
    return 0.0;
  return std::nullopt;
}

bool isChlorophyllUnit(const std::string &units) {
  std::string u = lower(units);
  u.erase(std::remove(u.begin(), u.end(), ' '), u.end());
  return u == "mgm-3" || u == "mgm^-3" || u == "mg/m3" || u == "mg/m^3" || u == "mgm**-3" || u == "milligramm-3";
}

// A coordinate axis: 1-D, finite, strictly monotonic.
bool readAxis(const NetCdfFile &f, const std::string &dim, std::size_t size, std::size_t maxCells,
              std::vector<double> *axis, std::string *error) {
  const auto v = f.variable(dim);
  if (!v || v->shape.size() != 1 || v->shape[0] != size) {
    *error = "dimension " + dim + " has no coordinate variable of its length";
    return false;
  }
  Unpack u;
  if (!unpackOf(f, *v, &u, error) || !f.read(*v, {0}, {size}, maxCells, axis, error))
    return false;
  for (double &x : *axis)
    x = x * u.scale + u.offset;
  for (std::size_t i = 0; i < axis->size(); ++i)
    if (!std::isfinite((*axis)[i]) ||
        (i > 0 && ((*axis)[i] == (*axis)[i - 1] || (((*axis)[i] > (*axis)[i - 1]) != ((*axis)[1] > (*axis)[0]))))) {
      *error = "coordinate " + dim + " is not strictly monotonic";
      return false;
    }
  return true;
}

// The rows x cols plane at index 0 of every leading dimension of v, whose last two dimensions
// must be latDim and lonDim.
bool readPlane(const NetCdfFile &f, const NetCdfFile::Variable &v, const std::string &latDim, const std::string &lonDim,
               std::size_t maxCells, std::vector<double> *out, std::string *error) {
  const std::size_t rank = v.shape.size();
  if (!NetCdfFile::isNumeric(v.type)) {
    *error = "variable " + v.name + " is not numeric";
    return false;
  }
  if (rank < 2 || rank > 4 || v.dims[rank - 2] != latDim || v.dims[rank - 1] != lonDim) {
    *error = "variable " + v.name + " is not a grid of " + latDim + " by " + lonDim;
    return false;
  }
  std::vector<std::size_t> start(rank, 0), count(v.shape);
  for (std::size_t i = 0; i + 2 < rank; ++i) {
    if (v.shape[i] == 0) {
      *error = "variable " + v.name + " holds no " + v.dims[i];
      return false;
    }
    count[i] = 1;
  }
  return f.read(v, start, count, maxCells, out, error);
}

bool isLatitude(const std::string &name) {
  const std::string n = lower(name);
  return n == "lat" || n == "latitude" || n == "y";
}
bool isLongitude(const std::string &name) {
  const std::string n = lower(name);
  return n == "lon" || n == "longitude" || n == "x";
}

} // namespace

bool readProduct(const std::string &path, const ProductQuery &query, SeaGrid *result, std::string *error) {
  SeaGrid grid;
  SeaGrid *out = &grid;
  std::string why;
  auto fail = [&](const std::string &line) {
    if (error)
      *error = line;
    return false;
  };
  const auto file = NetCdfFile::open(path, &why);
  if (!file)
    return fail(why);
  const auto var = file->variable(query.variable);
  if (!var)
    return fail("no variable " + query.variable);
  const std::size_t rank = var->shape.size();
  if (rank < 2 || rank > 4)
    return fail("variable " + query.variable + " has rank " + std::to_string(rank) + ", not 2 to 4");
  const std::string latDim = var->dims[rank - 2], lonDim = var->dims[rank - 1];
  if (!isLatitude(latDim) || !isLongitude(lonDim))
    return fail("variable " + query.variable + " is not indexed by latitude and longitude");
  const std::size_t rows = var->shape[rank - 2], cols = var->shape[rank - 1];
  if (rows == 0 || cols == 0 || (rows > query.maxCells / cols))
    return fail("variable " + query.variable + " claims " + std::to_string(rows) + " x " + std::to_string(cols) +
                " cells, more than the cap of " + std::to_string(query.maxCells));

  Unpack unpack;
  if (!unpackOf(*file, *var, &unpack, &why))
    return fail(why);
  const std::string units = file->text(*var, "units").value_or("");
  double shift = 0;
  if (query.kind == ProductQuery::Kind::Temperature) {
    const auto s = celsiusShift(units);
    if (!s)
      return fail("variable " + query.variable + " has units '" + units + "', not a temperature");
    shift = *s;
  } else if (query.kind == ProductQuery::Kind::Elevation) {
    const std::string u = lower(units);
    if (u != "m" && u != "meters" && u != "metres" && u != "meter" && u != "metre")
      return fail("variable " + query.variable + " has units '" + units + "', not metres");
  } else if (!isChlorophyllUnit(units)) {
    return fail("variable " + query.variable + " has units '" + units + "', not mg m-3");
  }

  std::vector<double> lat, lon, raw;
  if (!readAxis(*file, latDim, rows, query.maxCells, &lat, &why) ||
      !readAxis(*file, lonDim, cols, query.maxCells, &lon, &why) ||
      !readPlane(*file, *var, latDim, lonDim, query.maxCells, &raw, &why))
    return fail(why);

  std::vector<double> keep; // 1 where the quality or mask variable allows the cell
  auto filter = [&](const std::string &name, auto allowed) {
    const auto q = file->variable(name);
    if (!q)
      return fail("no variable " + name);
    Unpack qu;
    std::vector<double> values;
    if (!unpackOf(*file, *q, &qu, &why) || !readPlane(*file, *q, latDim, lonDim, query.maxCells, &values, &why))
      return fail(why);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const double level = qu(values[i]);
      if (std::isnan(level) || !allowed(int(std::lround(level))))
        raw[i] = std::numeric_limits<double>::quiet_NaN();
    }
    return true;
  };
  if (!query.quality.empty() && !filter(query.quality, [&](int level) { return level == query.bestQuality; }))
    return false;
  if (!query.mask.empty() && !filter(query.mask, [&](int m) {
        return std::find(query.seaMask.begin(), query.seaMask.end(), m) != query.seaMask.end();
      }))
    return false;

  // Physical values, rows south to north and columns west to east in -180..180.
  for (double &x : lon)
    if (x > 180)
      x -= 360;
  std::vector<std::size_t> colOrder(cols);
  for (std::size_t c = 0; c < cols; ++c)
    colOrder[c] = c;
  std::stable_sort(colOrder.begin(), colOrder.end(), [&](std::size_t a, std::size_t b) { return lon[a] < lon[b]; });
  const bool southFirst = rows < 2 || lat[1] > lat[0];
  out->lat.resize(rows);
  out->lon.resize(cols);
  out->values.assign(rows * cols, std::numeric_limits<float>::quiet_NaN());
  for (std::size_t c = 0; c < cols; ++c)
    out->lon[c] = lon[colOrder[c]];
  for (std::size_t c = 1; c < cols; ++c)
    if (out->lon[c] == out->lon[c - 1])
      return fail("coordinate " + lonDim + " repeats a longitude");
  std::size_t good = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t src = southFirst ? r : rows - 1 - r;
    out->lat[r] = lat[src];
    for (std::size_t c = 0; c < cols; ++c) {
      double v = unpack(raw[src * cols + colOrder[c]]);
      if (query.kind == ProductQuery::Kind::Temperature)
        v = (v + shift) * 9 / 5 + 32;
      else if (query.kind == ProductQuery::Kind::Elevation)
        ; // any sign
      else if (!(v > 0))
        v = std::numeric_limits<double>::quiet_NaN(); // no concentration on a log scale
      if (std::isfinite(v) && std::fabs(v) < 1e30) {
        out->values[r * cols + c] = float(v);
        ++good;
      }
    }
  }
  if (good == 0)
    return fail("variable " + query.variable + " holds no good value");
  *result = std::move(grid);
  return true;
}

} // namespace fishchart::ingest
