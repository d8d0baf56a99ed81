#pragma once

// The demo regions and the model behind their pictures, shared with tests.

#include <QColor>
#include <QDate>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace fishchart::demo {

struct Feature {
  QString name;
  double lat, lon;
  int font;
  // Written as the font instead of the number when set: services send words
  // there too, which the chart reads as its default size.
  QString fontWord = {};
};

struct Buoy {
  QString id;
  QString name;
  double lat, lon;
};

struct Species {
  QString name;
  QString category;
  double minKm, maxKm; // distance from the coast where it is caught
};

struct Constituent {
  const char *name;
  double amplitudeFt;
  double phaseDeg; // Greenwich phase lag
};

struct Front {
  std::vector<std::array<double, 2>> line; // lat, lon; the warm side is to the right
  double deltaMeanF, deltaAmpF;            // temperature step; seasonal part peaks with the region's SST
  double widthKm, meanderKm, wavelengthKm, speedKmPerDay;
};

struct Region {
  int id;
  QString name;
  QString startLat, endLat, startLong, endLong; // bound texts of the chart's edges
  double south, north, west, east;              // decimal degrees, west and east negative
  int utcOffset;                                // standard time, hours
  QString zoneStd, zoneDst;
  QString tideStation;
  double meanF, ampF;
  int peakDay;                  // day of the year of the warmest water
  double gradEastF, gradNorthF; // per 100 km
  double coastMeanF, coastAmpF;
  int coastPeakDay;
  double coastKm;
  double eddyF;
  double chlBase, chlCoast; // log10 mg/m3 offshore, and its rise at the coast
  std::vector<Front> fronts;
  std::vector<Feature> features;
  std::vector<Buoy> buoys;
  std::vector<Species> species;
  double z0Ft;
  std::vector<Constituent> tide;
  QString city; // harbour the reports speak of
};

const std::vector<Region> &regions();
const Region *findRegion(int id);

// The region's land mask, from the embedded shoreline extract.
class Coast {
public:
  static const Coast &of(int regionId);
  bool isLand(double lat, double lon) const;
  double distanceKm(double lat, double lon) const; // from the nearest land; 0 on land

  struct Data;
  explicit Coast(std::shared_ptr<const Data> data);

private:
  std::shared_ptr<const Data> d;
};

// The sea's state at one moment over a region, on a regular grid that the
// pictures are coloured from.
class SeaField {
public:
  // `day` counts days from `date` (0: that day, -1: the day before; fractions are times of day).
  SeaField(const Region &region, QDate date, double day, int columns, int rows);
  double sst(double lat, double lon) const;      // degrees Fahrenheit
  double chl(double lat, double lon) const;      // mg/m3
  double gradient(double lat, double lon) const; // degrees Fahrenheit per km
  bool cloud(double lat, double lon) const;
  // Range of the sea surface temperature over the sea, in whole degrees.
  double minF() const { return minF_; }
  double maxF() const { return maxF_; }
  const Region &region() const { return *region_; }

private:
  double sample(const std::vector<float> &grid, double lat, double lon) const;
  const Region *region_;
  int cols_, rows_;
  std::vector<float> sst_, chl_, grad_, cloud_;
  double minF_ = 0, maxF_ = 0;
};

// The field a generated data set's dated SST, CHL and bite-zone images of `daysBack` days before
// `date` were coloured from, for layer images `imageWidth` pixels wide.
SeaField dailySea(const Region &region, QDate date, int daysBack, int imageWidth);

// Latitude and longitude of the centre of pixel (x, y) of a width x height image of the region.
std::array<double, 2> pixelCentre(const Region &region, int width, int height, int x, int y);

// The 405-colour temperature palette.
const std::array<QRgb, 405> &palette();
// The palette position a reader finds for a colour (the lowest position of an equal colour,
// widening the tolerance to 10 per channel), 0 when none.
int paletteLookup(QRgb colour);
// The readable palette position nearest to value on the scale min..max (position i stands for
// min + (max - min) * i / 405).
int palettePosition(double value, double min, double max);
// Chlorophyll uses the palette on a log scale: position i stands for 10^(-2 + 4 i / 405) mg/m3.
int chlPosition(double mgm3);
double chlValue(int position);

} // namespace fishchart::demo
