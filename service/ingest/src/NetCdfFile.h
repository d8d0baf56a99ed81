#pragma once

// A small wrapper over netCDF-C: opens a file, describes variables and reads them raw (no
// unpacking). netCDF-C is not thread-safe, so every call of every instance holds one lock.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fishchart::ingest {

class NetCdfFile {
public:
  struct Variable {
    int id = -1;
    std::string name;
    int type = 0; // nc_type
    std::vector<std::string> dims;
    std::vector<std::size_t> shape;
    std::size_t cells() const; // saturates at SIZE_MAX
  };

  // nullptr and a line in *error for anything that is not a readable netCDF file.
  static std::unique_ptr<NetCdfFile> open(const std::string &path, std::string *error);
  ~NetCdfFile();
  NetCdfFile(const NetCdfFile &) = delete;
  NetCdfFile &operator=(const NetCdfFile &) = delete;

  std::optional<Variable> variable(const std::string &name) const;
  // The first numeric value of a numeric attribute; a text attribute is not a number.
  std::optional<double> number(const Variable &v, const std::string &attribute) const;
  std::optional<std::string> text(const Variable &v, const std::string &attribute) const;

  // Reads the hyperslab start/count (one entry per dimension) as doubles, unconverted. Refuses
  // before reading when the slab holds more than maxCells cells.
  bool read(const Variable &v, const std::vector<std::size_t> &start, const std::vector<std::size_t> &count,
            std::size_t maxCells, std::vector<double> *out, std::string *error) const;

  static bool isNumeric(int type);

private:
  explicit NetCdfFile(int ncid) : m_ncid(ncid) {}
  static std::mutex &lock();
  int m_ncid;
};

} // namespace fishchart::ingest
