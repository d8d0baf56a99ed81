#include "NetCdfFile.h"

#include <hdf5.h>
#include <netcdf.h>

#include <limits>
#include <set>

namespace fishchart::ingest {

std::size_t NetCdfFile::Variable::cells() const {
  std::size_t n = 1;
  for (std::size_t s : shape) {
    if (s != 0 && n > std::numeric_limits<std::size_t>::max() / s)
      return std::numeric_limits<std::size_t>::max();
    n *= s;
  }
  return n;
}

std::mutex &NetCdfFile::lock() {
  static std::mutex m;
  return m;
}

bool NetCdfFile::isNumeric(int type) {
  switch (type) {
  case NC_BYTE:
  case NC_UBYTE:
  case NC_SHORT:
  case NC_USHORT:
  case NC_INT:
  case NC_UINT:
  case NC_INT64:
  case NC_UINT64:
  case NC_FLOAT:
  case NC_DOUBLE: return true;
  default: return false;
  }
}

namespace {

// netCDF-4 files are HDF5 files, whose groups may link back to an ancestor: netCDF-C follows
// such a cycle until it runs out of memory. Walk the groups first, each once, within bounds.
struct GroupWalk {
  std::set<haddr_t> seen;
  int depth = 0;
  std::string problem;
};

herr_t visitLink(hid_t group, const char *name, const H5L_info_t *info, void *data);

bool walkGroup(hid_t group, GroupWalk *w) {
  H5O_info_t oi;
  if (H5Oget_info2(group, &oi, H5O_INFO_BASIC) < 0) {
    w->problem = "an HDF5 object that cannot be read";
    return false;
  }
  if (!w->seen.insert(oi.addr).second) {
    w->problem = "an HDF5 group cycle (a group reached twice)";
    return false;
  }
  if (w->seen.size() > 100000 || w->depth > 64) {
    w->problem = "HDF5 groups nested too deep or too many";
    return false;
  }
  hsize_t index = 0;
  ++w->depth;
  const herr_t rc = H5Literate(group, H5_INDEX_NAME, H5_ITER_NATIVE, &index, visitLink, w);
  --w->depth;
  return rc >= 0 && w->problem.empty();
}

herr_t visitLink(hid_t group, const char *name, const H5L_info_t *info, void *data) {
  auto *w = static_cast<GroupWalk *>(data);
  if (info->type != H5L_TYPE_HARD)
    return 0; // soft and external links are not followed by netCDF
  H5O_info_t oi;
  if (H5Oget_info_by_name2(group, name, &oi, H5O_INFO_BASIC, H5P_DEFAULT) < 0) {
    w->problem = "an HDF5 link that cannot be read";
    return -1;
  }
  if (oi.type != H5O_TYPE_GROUP)
    return 0;
  const hid_t child = H5Gopen2(group, name, H5P_DEFAULT);
  if (child < 0) {
    w->problem = "an HDF5 group that cannot be opened";
    return -1;
  }
  const bool ok = walkGroup(child, w);
  H5Gclose(child);
  return ok ? 0 : -1;
}

// Empty when the file is not HDF5 or its groups form a tree.
std::string hdf5Problem(const std::string &path) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  if (H5Fis_hdf5(path.c_str()) <= 0)
    return {};
  const hid_t f = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0)
    return "an HDF5 file that cannot be opened";
  GroupWalk w;
  const hid_t root = H5Gopen2(f, "/", H5P_DEFAULT);
  if (root < 0)
    w.problem = "an HDF5 file without a root group";
  else {
    walkGroup(root, &w);
    H5Gclose(root);
  }
  H5Fclose(f);
  return w.problem;
}

} // namespace

std::unique_ptr<NetCdfFile> NetCdfFile::open(const std::string &path, std::string *error) {
  std::lock_guard g(lock());
  if (const std::string problem = hdf5Problem(path); !problem.empty()) {
    if (error)
      *error = "not a readable netCDF file (" + problem + ")";
    return nullptr;
  }
  int id = -1;
  const int rc = nc_open(path.c_str(), NC_NOWRITE, &id);
  if (rc != NC_NOERR) {
    if (error)
      *error = "not a readable netCDF file (" + std::string(nc_strerror(rc)) + ")";
    return nullptr;
  }
  return std::unique_ptr<NetCdfFile>(new NetCdfFile(id));
}

NetCdfFile::~NetCdfFile() {
  std::lock_guard g(lock());
  nc_close(m_ncid);
}

std::optional<NetCdfFile::Variable> NetCdfFile::variable(const std::string &name) const {
  std::lock_guard g(lock());
  Variable v;
  if (nc_inq_varid(m_ncid, name.c_str(), &v.id) != NC_NOERR)
    return std::nullopt;
  nc_type type = 0;
  int rank = 0;
  if (nc_inq_vartype(m_ncid, v.id, &type) != NC_NOERR || nc_inq_varndims(m_ncid, v.id, &rank) != NC_NOERR || rank < 0 ||
      rank > NC_MAX_VAR_DIMS)
    return std::nullopt;
  v.name = name;
  v.type = type;
  std::vector<int> dimIds(static_cast<std::size_t>(rank));
  if (rank > 0 && nc_inq_vardimid(m_ncid, v.id, dimIds.data()) != NC_NOERR)
    return std::nullopt;
  for (int d : dimIds) {
    char dimName[NC_MAX_NAME + 1] = {};
    std::size_t len = 0;
    if (nc_inq_dim(m_ncid, d, dimName, &len) != NC_NOERR)
      return std::nullopt;
    v.dims.emplace_back(dimName);
    v.shape.push_back(len);
  }
  return v;
}

std::optional<double> NetCdfFile::number(const Variable &v, const std::string &attribute) const {
  std::lock_guard g(lock());
  nc_type type = 0;
  std::size_t len = 0;
  if (nc_inq_att(m_ncid, v.id, attribute.c_str(), &type, &len) != NC_NOERR || len == 0 || !isNumeric(type))
    return std::nullopt;
  std::vector<double> values(len);
  if (nc_get_att_double(m_ncid, v.id, attribute.c_str(), values.data()) != NC_NOERR)
    return std::nullopt;
  return values[0];
}

std::optional<std::string> NetCdfFile::text(const Variable &v, const std::string &attribute) const {
  std::lock_guard g(lock());
  nc_type type = 0;
  std::size_t len = 0;
  if (nc_inq_att(m_ncid, v.id, attribute.c_str(), &type, &len) != NC_NOERR || type != NC_CHAR || len > 4096)
    return std::nullopt;
  std::string s(len, '\0');
  if (len > 0 && nc_get_att_text(m_ncid, v.id, attribute.c_str(), s.data()) != NC_NOERR)
    return std::nullopt;
  while (!s.empty() && s.back() == '\0')
    s.pop_back();
  return s;
}

bool NetCdfFile::read(const Variable &v, const std::vector<std::size_t> &start, const std::vector<std::size_t> &count,
                      std::size_t maxCells, std::vector<double> *out, std::string *error) const {
  auto fail = [error](const std::string &why) {
    if (error)
      *error = why;
    return false;
  };
  if (!isNumeric(v.type))
    return fail("variable " + v.name + " is not numeric");
  if (start.size() != v.shape.size() || count.size() != v.shape.size())
    return fail("variable " + v.name + " has rank " + std::to_string(v.shape.size()));
  std::size_t cells = 1;
  for (std::size_t i = 0; i < count.size(); ++i) {
    if (start[i] > v.shape[i] || count[i] > v.shape[i] - start[i])
      return fail("variable " + v.name + ": slab outside its dimension " + v.dims[i]);
    if (count[i] != 0 && cells > maxCells / count[i] + 1)
      return fail("variable " + v.name + " claims more than " + std::to_string(maxCells) + " cells");
    cells *= count[i];
  }
  if (cells > maxCells)
    return fail("variable " + v.name + " claims " + std::to_string(cells) + " cells, more than " +
                std::to_string(maxCells));
  out->assign(cells, 0.0);
  if (cells == 0)
    return true;
  std::lock_guard g(lock());
  const int rc = nc_get_vara_double(m_ncid, v.id, start.data(), count.data(), out->data());
  // NC_ERANGE: a value did not fit a double; cannot happen for the numeric types, but be honest.
  if (rc != NC_NOERR) {
    out->clear();
    return fail("cannot read " + v.name + " (" + std::string(nc_strerror(rc)) + ")");
  }
  return true;
}

} // namespace fishchart::ingest
