#pragma once

// A region an operator describes once: DATA/regions/ID/region.json (the format is in
// docs/ingest.md). Everything in it is checked here, as it ends up in addresses and file names.

#include <QString>

#include <vector>

namespace fishchart::ingest {

struct ProductConfig {
  QString layer;   // sstlayer, chllayer or cfsstimage
  QString dataset; // the server's dataset id; also the name of a local file
  QString variable;
  QString quality; // a quality_level variable, or empty
  int bestQuality = 5;
  QString mask; // a surface-type mask variable, or empty
  std::vector<int> seaMask = {1};
  bool altitude = false;                      // the variable has an altitude dimension before latitude
  bool latDescending = false;                 // the server stores latitude north to south
  bool lon360 = false;                        // the server's longitudes run 0..360
  QString time = QStringLiteral("12:00:00Z"); // time of day asked for
  QString server; // this product's griddap server (http or https, up to /erddap), over --erddap
};

struct DepthLabel {
  QString name;
  double lat = 0, lon = 0;
  int font = 12;
};

struct RegionConfig {
  int id = 0;
  QString name;
  double north = 0, south = 0, west = 0, east = 0;
  int imageWidth = 1600;
  QString tideStation; // the station whose predictions become the region's tide document
  QString timeZone;    // an IANA zone name: the sun times' clock, and the station's for station files
  std::vector<ProductConfig> products;
  QString bathymetry; // a GEBCO or ETOPO grid, relative to the data directory, or empty
  QString bathymetryVariable = QStringLiteral("elevation");
  std::vector<int> contoursM = {50, 100, 200, 500, 1000, 2000};
  std::vector<DepthLabel> depthLabels;

  int imageHeight() const;
};

bool readRegionFile(const QString &path, RegionConfig *out, QString *error);

} // namespace fishchart::ingest
