/*
 * Supplies a fixed table of three regions, read through regions and findRegion. makeRegions fills
 * each Region field by field and copies it into the list, and a function-local static keeps that
 * list until the program ends, so pointers into it stay valid. Many of the numbers feed the sea
 * model in Model.cpp, where base temperature, coastal term, fronts and chlorophyll are added
 * together, so changing one alters the generated fields and not just a label.
 */
#include "fishchart/demo/Model.h"

namespace fishchart::demo {

namespace {

std::vector<Region> makeRegions() {
  std::vector<Region> all;

  Region sc;
  // The id also selects the coast block and seeds the eddies and noise, so changing it rearranges
  // the whole sea. Without a matching block the region counts as open water.
  sc.id = 1;
  sc.name = QStringLiteral("Southern California Bight");
  // The text forms hold degrees and minutes: N.32.30 is 32 degrees 30 minutes, the 32.5 set below.
  // Start is the southern and eastern edge, end the northern and western one.
  sc.startLat = QStringLiteral("N.32.30");
  sc.endLat = QStringLiteral("N.34.00");
  sc.startLong = QStringLiteral("W.117.00");
  sc.endLong = QStringLiteral("W.119.20");
  // SeaField divides by north - south and east - west, so both must stay positive. Western
  // longitudes are negative, which makes east the larger number.
  sc.south = 32.5;
  sc.north = 34.0;
  sc.east = -117.0;
  // 20 minutes are a third of a degree, giving about -119.333. Writing -119.2 from the text form
  // would move the edge about 12 km east.
  sc.west = -(119.0 + 20.0 / 60.0);
  // This is the standard-time offset; PDT is one hour ahead of it, at -7.
  sc.utcOffset = -8;
  sc.zoneStd = QStringLiteral("PST");
  sc.zoneDst = QStringLiteral("PDT");
  sc.tideStation = QStringLiteral("San Diego Bay entrance");
  // The base temperature runs from 67.5 on day 235 to 58.5 half a year later, before gradients,
  // coast, fronts, eddies and noise are added.
  sc.meanF = 63.0;
  sc.ampF = 4.5;
  sc.peakDay = 235;
  // Degrees per 100 km, counted from a point 80 km east and north of the southwest corner. The
  // region is about 166 km high, so -1.6 adds about 1.3 at the southern edge and takes off about
  // 1.4 at the northern one.
  sc.gradEastF = 0.6;
  sc.gradNorthF = -1.6;
  sc.coastMeanF = -2.5; // upwelling, strongest in late spring
  sc.coastAmpF = 2.0;
  sc.coastPeakDay = 140;
  // Without filament noise the coastal term falls to 37% at 16 km from land and to 14% at 32 km.
  sc.coastKm = 16;
  // Each eddy gets between half and all of this with either sign, here 0.8 to 1.6 degrees warm or
  // cold at its centre.
  sc.eddyF = 1.6;
  // Both are base-10 logarithms: -0.75 is about 0.18 offshore, and adding 1.2 at the shore gives
  // about 2.8, before the other terms.
  sc.chlBase = -0.75;
  sc.chlCoast = 1.2;
  // Points are latitude then longitude, and their order matters: signedDistance is positive on the
  // right, and the temperature step is added there. This line runs southeast, so the step lies
  // offshore; reversing the points would move it inshore. Both ends lie outside the region, which
  // keeps the fading past the ends mostly out of view.
  sc.fronts = {{{{{34.05, -119.40}, {33.55, -118.85}, {33.10, -118.55}, {32.45, -118.25}}}, 2.2, 0.4, 1.5, 14, 90, 7}};
  // Entries without the final string leave that member at its default.
  sc.features = {{QStringLiteral("Santa Catalina Island"), 33.385, -118.420, 18, QStringLiteral("large")},
                 {QStringLiteral("San Clemente Island"), 32.900, -118.500, 18, QStringLiteral("large")},
                 {QStringLiteral("Santa Barbara Island"), 33.475, -119.035, 12},
                 {QStringLiteral("Tanner Bank"), 32.700, -119.120, 16},
                 {QStringLiteral("Osborn Bank"), 33.360, -119.030, 14},
                 {QStringLiteral("Farnsworth Bank"), 33.345, -118.515, 12},
                 {QStringLiteral("Forty Mile Bank"), 32.620, -117.970, 16},
                 {QStringLiteral("Nine Mile Bank"), 32.640, -117.390, 14},
                 {QStringLiteral("La Jolla Canyon"), 32.870, -117.280, 12},
                 {QStringLiteral("Redondo Canyon"), 33.830, -118.430, 12},
                 {QStringLiteral("Newport Canyon"), 33.585, -117.900, 12},
                 {QStringLiteral("Lasuen Knoll"), 33.400, -117.970, 12},
                 {QStringLiteral("San Pedro Channel"), 33.550, -118.350, 16},
                 {QStringLiteral("Santa Monica Bay"), 33.880, -118.600, 18}};
  sc.buoys = {{QStringLiteral("46025"), QStringLiteral("Santa Monica Basin"), 33.749, -119.053},
              {QStringLiteral("46221"), QStringLiteral("Santa Monica Bay"), 33.855, -118.634},
              {QStringLiteral("46222"), QStringLiteral("San Pedro"), 33.618, -118.317},
              {QStringLiteral("46253"), QStringLiteral("San Pedro South"), 33.576, -118.181},
              {QStringLiteral("46224"), QStringLiteral("Oceanside Offshore"), 33.178, -117.472},
              {QStringLiteral("46225"), QStringLiteral("Torrey Pines Outer"), 32.933, -117.391},
              {QStringLiteral("46231"), QStringLiteral("Mission Bay West"), 32.747, -117.370}};
  sc.species = {{QStringLiteral("Bluefin Tuna"), QStringLiteral("Tuna"), 25, 90},
                {QStringLiteral("Yellowfin Tuna"), QStringLiteral("Tuna"), 40, 120},
                {QStringLiteral("Yellowtail"), QStringLiteral("Pelagics"), 2, 40},
                {QStringLiteral("Dorado"), QStringLiteral("Pelagics"), 20, 100},
                {QStringLiteral("Bonito"), QStringLiteral("Pelagics"), 1, 15},
                {QStringLiteral("Calico Bass"), QStringLiteral("Bass"), 0.3, 3},
                {QStringLiteral("White Seabass"), QStringLiteral("Bass"), 0.5, 6},
                {QStringLiteral("Rockfish"), QStringLiteral("Bottom Fish"), 2, 20},
                {QStringLiteral("California Halibut"), QStringLiteral("Bottom Fish"), 0.3, 4}};
  sc.z0Ft = 2.9;
  // The names are standard tidal constituents: M2, S2, N2 and K2 have periods of about half a day,
  // K1, O1, P1 and Q1 of about a day.
  sc.tide = {{"M2", 1.74, 147.6}, {"S2", 0.70, 144.0}, {"N2", 0.40, 131.0}, {"K2", 0.19, 138.0},
             {"K1", 1.10, 219.6}, {"O1", 0.70, 203.9}, {"P1", 0.34, 216.8}, {"Q1", 0.13, 198.0}};
  sc.city = QStringLiteral("San Diego");
  // The list takes a copy, so a field set after this line would not reach it.
  all.push_back(sc);

  Region oc;
  oc.id = 2;
  oc.name = QStringLiteral("Outer Banks and Cape Hatteras");
  oc.startLat = QStringLiteral("N.34.30");
  oc.endLat = QStringLiteral("N.36.00");
  oc.startLong = QStringLiteral("W.74.30");
  oc.endLong = QStringLiteral("W.76.30");
  oc.south = 34.5;
  oc.north = 36.0;
  oc.east = -74.5;
  oc.west = -76.5;
  oc.utcOffset = -5;
  oc.zoneStd = QStringLiteral("EST");
  oc.zoneDst = QStringLiteral("EDT");
  oc.tideStation = QStringLiteral("Cape Hatteras");
  // The swing is nearly three times that of region 1: 76 on day 225 and 50 half a year later.
  oc.meanF = 63.0;
  oc.ampF = 13.0;
  oc.peakDay = 225;
  oc.gradEastF = 1.5;
  oc.gradNorthF = -3.0;
  oc.coastMeanF = 0.0; // shallow sounds: warmer than the shelf in summer, colder in winter
  // With a mean of 0 the coastal term changes sign over the year, +3 on day 200 and -3 half a year
  // later, each scaled by the wind factor of 0.65 to 1.35.
  oc.coastAmpF = 3.0;
  oc.coastPeakDay = 200;
  oc.coastKm = 7;
  oc.eddyF = 1.5;
  oc.chlBase = -0.55;
  oc.chlCoast = 1.0;
  // Each front adds its own step, so a cell to the right of both lines gets both. The first runs
  // northeast with its right side offshore; the second runs southeast with its right side to the
  // southwest. The second also ends inside the region, so its step fades out there, to 37% at 25
  // km past an end and about 2% at 50 km.
  oc.fronts = {
      // the Gulf Stream's western wall along the shelf break, leaving the coast at Hatteras
      {{{{34.40, -76.05}, {34.85, -75.45}, {35.15, -75.02}, {35.40, -74.80}, {35.75, -74.56}, {36.10, -74.25}}},
       15.0,
       -11.0,
       2.0,
       9,
       110,
       14},
      // colder Virginia shelf water meeting the Carolina shelf off Cape Hatteras
      {{{{35.60, -75.48}, {35.35, -75.20}, {35.22, -74.95}}}, 2.5, -1.0, 1.5, 6, 60, 5}};
  oc.features = {{QStringLiteral("Diamond Shoals"), 35.150, -75.300, 16},
                 {QStringLiteral("The Point"), 35.370, -74.850, 14},
                 {QStringLiteral("Wimble Shoals"), 35.550, -75.420, 14},
                 {QStringLiteral("Pamlico Sound"), 35.300, -76.000, 18},
                 {QStringLiteral("Cape Hatteras"), 35.240, -75.530, 14},
                 {QStringLiteral("Ocracoke Island"), 35.110, -75.940, 12, QStringLiteral("large")},
                 {QStringLiteral("Roanoke Island"), 35.880, -75.660, 12},
                 {QStringLiteral("Oregon Inlet"), 35.770, -75.530, 12},
                 {QStringLiteral("Hatteras Inlet"), 35.195, -75.750, 12},
                 {QStringLiteral("Ocracoke Inlet"), 35.065, -76.020, 12}};
  oc.buoys = {{QStringLiteral("41025"), QStringLiteral("Diamond Shoals"), 35.010, -75.454},
              {QStringLiteral("44095"), QStringLiteral("Oregon Inlet"), 35.750, -75.330}};
  oc.species = {{QStringLiteral("Yellowfin Tuna"), QStringLiteral("Tuna"), 35, 90},
                {QStringLiteral("Blackfin Tuna"), QStringLiteral("Tuna"), 30, 80},
                {QStringLiteral("Mahi-mahi"), QStringLiteral("Pelagics"), 30, 90},
                {QStringLiteral("Wahoo"), QStringLiteral("Pelagics"), 35, 90},
                {QStringLiteral("Blue Marlin"), QStringLiteral("Billfish"), 40, 100},
                {QStringLiteral("Sailfish"), QStringLiteral("Billfish"), 30, 90},
                {QStringLiteral("King Mackerel"), QStringLiteral("Pelagics"), 3, 30},
                {QStringLiteral("Red Drum"), QStringLiteral("Inshore"), 0.2, 2},
                {QStringLiteral("Cobia"), QStringLiteral("Inshore"), 1, 10},
                {QStringLiteral("Bluefish"), QStringLiteral("Inshore"), 0.3, 6}};
  oc.z0Ft = 1.8;
  oc.tide = {{"M2", 1.48, 225.0}, {"N2", 0.34, 207.0}, {"S2", 0.27, 249.0}, {"K2", 0.07, 246.0},
             {"K1", 0.26, 178.0}, {"O1", 0.20, 186.0}, {"P1", 0.08, 178.0}, {"Q1", 0.04, 190.0}};
  oc.city = QStringLiteral("Hatteras");
  all.push_back(oc);

  Region cc;
  cc.id = 3;
  cc.name = QStringLiteral("Cape Cod and Massachusetts Bay");
  // Here the two notations differ visibly: 15 minutes are a quarter of a degree, so N.41.15 is
  // 41.25 and N.42.45 is 42.75.
  cc.startLat = QStringLiteral("N.41.15");
  cc.endLat = QStringLiteral("N.42.45");
  cc.startLong = QStringLiteral("W.69.30");
  cc.endLong = QStringLiteral("W.71.30");
  cc.south = 41.25;
  cc.north = 42.75;
  cc.east = -69.5;
  cc.west = -71.5;
  cc.utcOffset = -5;
  cc.zoneStd = QStringLiteral("EST");
  cc.zoneDst = QStringLiteral("EDT");
  cc.tideStation = QStringLiteral("Nantucket Island");
  // The coldest of the three bases: 64 on day 230 and 40 half a year later.
  cc.meanF = 52.0;
  cc.ampF = 12.0;
  cc.peakDay = 230;
  // Negative, so the water cools towards the east, unlike in the other two regions.
  cc.gradEastF = -0.5;
  cc.gradNorthF = -2.5;
  cc.coastMeanF = 0.0;
  cc.coastAmpF = 4.0;
  cc.coastPeakDay = 205;
  cc.coastKm = 9;
  cc.eddyF = 1.2;
  // The highest starting level in the table, about 0.79 offshore and about 5 at the shore once
  // chlCoast is added.
  cc.chlBase = -0.1;
  cc.chlCoast = 0.8;
  // tidally mixed water of the Great South Channel, colder in summer, east of the Cape
  cc.fronts = {{{{{42.15, -69.50}, {41.70, -69.78}, {41.40, -69.92}, {41.15, -70.05}}}, 2.5, 2.5, 1.5, 8, 70, 4}};
  cc.features = {{QStringLiteral("Stellwagen Bank"), 42.350, -70.320, 18},
                 {QStringLiteral("Tillies Bank"), 42.470, -70.050, 12},
                 {QStringLiteral("Cape Cod Bay"), 41.850, -70.300, 18},
                 {QStringLiteral("Massachusetts Bay"), 42.330, -70.750, 16},
                 {QStringLiteral("Nantucket Sound"), 41.500, -70.300, 16},
                 {QStringLiteral("Martha's Vineyard"), 41.400, -70.620, 14},
                 {QStringLiteral("Nantucket Island"), 41.280, -70.050, 14, QStringLiteral("large")},
                 {QStringLiteral("Monomoy Island"), 41.590, -69.990, 12},
                 {QStringLiteral("Great South Channel"), 41.450, -69.650, 14},
                 {QStringLiteral("Peaked Hill Bars"), 42.090, -70.150, 12},
                 {QStringLiteral("Buzzards Bay"), 41.600, -70.780, 14},
                 {QStringLiteral("Vineyard Sound"), 41.450, -70.780, 12}};
  cc.buoys = {{QStringLiteral("44013"), QStringLiteral("Boston 16 NM East"), 42.346, -70.651},
              {QStringLiteral("44029"), QStringLiteral("Massachusetts Bay"), 42.523, -70.566},
              {QStringLiteral("44090"), QStringLiteral("Cape Cod Bay"), 41.840, -70.329},
              {QStringLiteral("44020"), QStringLiteral("Nantucket Sound"), 41.443, -70.186}};
  cc.species = {{QStringLiteral("Bluefin Tuna"), QStringLiteral("Tuna"), 8, 60},
                {QStringLiteral("Striped Bass"), QStringLiteral("Inshore"), 0.2, 4},
                {QStringLiteral("Bluefish"), QStringLiteral("Inshore"), 0.3, 8},
                {QStringLiteral("False Albacore"), QStringLiteral("Pelagics"), 0.5, 10},
                {QStringLiteral("Atlantic Bonito"), QStringLiteral("Pelagics"), 0.5, 12},
                {QStringLiteral("Atlantic Cod"), QStringLiteral("Bottom Fish"), 6, 50},
                {QStringLiteral("Haddock"), QStringLiteral("Bottom Fish"), 10, 60},
                {QStringLiteral("Black Sea Bass"), QStringLiteral("Bottom Fish"), 1, 12},
                {QStringLiteral("Summer Flounder"), QStringLiteral("Bottom Fish"), 0.5, 8}};
  cc.z0Ft = 1.9;
  cc.tide = {{"M2", 1.42, 12.0},  {"N2", 0.33, 350.0}, {"S2", 0.20, 40.0},  {"K2", 0.05, 38.0},
             {"K1", 0.37, 190.0}, {"O1", 0.30, 205.0}, {"P1", 0.12, 190.0}, {"Q1", 0.06, 200.0}};
  cc.city = QStringLiteral("Chatham");
  all.push_back(cc);
  return all;
}

} // namespace

// The list is built on the first call and not changed afterwards. SeaField keeps a pointer to its
// region, so handing out references to this one list, and not to a temporary copy, matters.
const std::vector<Region> &regions() {
  static const std::vector<Region> all = makeRegions();
  return all;
}

// Returns null for an unknown id, which callers must check before use. Ids should stay unique,
// since the first match wins.
const Region *findRegion(int id) {
  for (const auto &r : regions())
    if (r.id == id)
      return &r;
  return nullptr;
}

} // namespace fishchart::demo
