// Grid cells of points a hair inside an edge: the UTM zone, the latitude band, the MGRS reference built on
// them, and the web-map column. Zones, bands and columns are the floor of the exact quotient, python3's
// fractions.Fraction on the exact double of the input (floor((Fraction(lon) + 180) / 6) + 1 and the like);
// the MGRS digits are the metres of python3-pyproj's UTM easting and northing in that zone.
#include <gtest/gtest.h>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// Before, λ + 180 and φ + 80 rounded onto the next edge: zone 61 at 179.99999999999997, band X at
// 71.99999999999999 (and so the Svalbard zone), band W at 63.99999999999999.
TEST(GridEdgeAccuracy, UtmZonesAndBands) {
  struct Row {
    double lat, lon;
    double zone;
    const char* band;
    const char* mgrs;
  };
  const Row rows[] = {
      {0, 179.99999999999997, 60, "N", "60NZF3397800000"},
      {71.99999999999999, 5.999999999999999, 31, "W", "31WFV0343391508"},
      {63.99999999999999, 11.999999999999998, 32, "V", "32VPS4669500467"},
      {7.999999999999999, 11.999999999999998, 32, "N", "32NRP3074385503"},
      {-72.00000000000001, -0.0000000000000001, 30, "C", "30CXF0343308491"},
      {8, 12, 33, "P", "33PSJ6925685503"},
  };
  for (const Row& row : rows) {
    const ProcedureResult zone = run("orv_utm_zone", {{"lat", num(row.lat)}, {"lon", num(row.lon)}});
    ASSERT_EQ(output_names(zone), "zone band hemisphere central_meridian") << row.lat << " " << row.lon;
    EXPECT_EQ(out(zone, "zone"), row.zone) << row.lat << " " << row.lon;
    EXPECT_EQ(out_text(zone, "band"), row.band) << row.lat << " " << row.lon;
    const ProcedureResult mgrs = run("orv_mgrs_encode", {{"lat", num(row.lat)}, {"lon", num(row.lon)}});
    EXPECT_EQ(out_text(mgrs, "mgrs"), row.mgrs) << row.lat << " " << row.lon;
  }
}

// Before, 89.99999999999999 + 180 rounded to 270 and the point fell in column 3 of 4.
TEST(GridEdgeAccuracy, WebMapColumns) {
  struct Row {
    double lon;
    std::int64_t zoom;
    double column;
  };
  const Row rows[] = {
      {89.99999999999999, 2, 2},  {44.99999999999999, 3, 4},        {45, 3, 5},
      {-1e-300, 24, 8388607},     {179.99999999999997, 24, 16777215}, {-179.99999999999997, 24, 0},
  };
  for (const Row& row : rows) {
    const ProcedureResult r =
        run("orv_web_map_tile", {{"lat", num(0)}, {"lon", num(row.lon)}, {"zoom", integer(row.zoom)}});
    ASSERT_EQ(output_names(r), "tile_x tile_y quadkey") << row.lon;
    EXPECT_EQ(out(r, "tile_x"), row.column) << row.lon << " zoom " << row.zoom;
  }
}

}  // namespace
}  // namespace telvar::model
