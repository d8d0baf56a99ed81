#pragma once

#include "fishchart/service/BoundText.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace fishchart::service::admin {

// One hot bite as the region's map-data document holds it; positions are
// bound texts ("N.33.15.30"), the note is the operator's text as given.
struct HotBite {
  QString species, category, icon, date, latitude, longitude, note;
  QString fingerprint() const; // tells whether an item changed since a form showed it
};

// One buoy of the region: its name, position, the card's text and the report's (rich text), and
// the address of its page (relative to the public folder, or http/https).
struct Buoy {
  QString label, latitude, longitude, icon, tooltip, report, link;
  QString fingerprint() const;
};

// The region's frame in decimal degrees (west and south negative).
struct RegionBounds {
  double north = 0, south = 0, west = 0, east = 0;
  bool valid = false;
  bool contains(double lat, double lon) const;
};

using fishchart::service::boundDegrees;
using fishchart::service::boundText;

struct MapData {
  RegionBounds bounds;
  QString name;
  QString baseMap; // the base map image's address under the public folder
  int width = 0, height = 0;
  std::vector<HotBite> bites;
  std::vector<Buoy> buoys;
};

// False when the document is not well formed.
bool readMapData(const QByteArray &doc, MapData *out);
// The document with its hot bites replaced; everything else as it was.
bool withHotBites(const QByteArray &doc, const std::vector<HotBite> &bites, QByteArray *out);
bool withBuoys(const QByteArray &doc, const std::vector<Buoy> &buoys, QByteArray *out);
// The document as the app gets it: hot-bite notes and buoy texts reduced to the rich text it renders safely.
bool withSafeNotes(const QByteArray &doc, QByteArray *out);

// Reads, changes and rewrites one region's map-data document under a lock of
// that region, so concurrent edits each see the other's result. The file is
// replaced by a rename: readers see the old or the new one, never a mix.
bool editMapData(const std::filesystem::path &file, const std::function<bool(MapData &, QString *why)> &change,
                 QString *why);

} // namespace fishchart::service::admin
