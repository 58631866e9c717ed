// The web Mercator capabilities through the procedure runner: forward, inverse and the web-map tile.
// Reference values: PROJ 9.1 through python3-pyproj (EPSG:4326 to EPSG:3857 and back), and the tiles
// and quadkeys from the published slippy-map and quadkey formulas in CPython; each computed once.
//
// --- Forward ---
// --- Inverse ---
// --- Tile ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();
constexpr double k_half_width = 6378137.0 * 3.141592653589793;  // h = R·π, metres

// --- Forward ---

ProcedureResult forward(double lat, double lon) {
  return run("orv_web_mercator_forward", {{"lat", num(lat)}, {"lon", num(lon)}});
}

TEST(ProjectionsWebMercator, ForwardMatchesProj) {
  struct Case {
    double lat, lon, x, y;
  };
  // PROJ; to 1e-11 relative (the outputs carry 12 significant digits).
  const Case cases[] = {
      {52.2, 0.12, 13358.338895192826, 6836369.119003472},
      {-33.87, 151.21, 16832620.202850897, -4011359.531052427},
      {85.06, -179.5, -19981848.597392607, 20048966.104014594},
      {-60.5, 200.25, -17783288.65422545, -8511908.69220489},
      {40.7128, -74.006, -8238310.235647004, 4970071.579142427},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = forward(c.lat, c.lon);
    ASSERT_EQ(output_names(r), "x y") << c.lat;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "x"), c.x, 1e-11)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "y"), c.y, 1e-11)) << c.lat;
  }
}

TEST(ProjectionsWebMercator, ForwardEdgesAndRefusals) {
  EXPECT_EQ(out(forward(0, 0), "x"), 0.0);
  EXPECT_FALSE(std::signbit(out(forward(-0.0, -0.0), "y")));
  // 180, -180 and 540 are one meridian, wrapped to +180: x = +h at 12 significant digits.
  for (double lon : {180.0, -180.0, 540.0}) EXPECT_EQ(out(forward(10, lon), "x"), 20037508.3428) << lon;
  EXPECT_EQ(output_names(forward(-85.06, 0)), "x y");
  struct Case {
    double lat, lon;
    const char* message;
  };
  const Case cases[] = {
      {k_nan, 0, "lat must be a finite number"},
      {90, 0, "lat must lie strictly between -90 and 90 degrees"},
      {85.07, k_inf, "lon must be a finite number"},
      {85.07, -540.5, "lon must be a longitude in degrees (-540 to 540)"},
      {85.07, 0, "the latitude must lie within 85.06 degrees of the equator"},
      {-85.07, 0, "the latitude must lie within 85.06 degrees of the equator"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(forward(c.lat, c.lon)), c.message) << c.message;
}

// --- Inverse ---

ProcedureResult inverse(double x, double y) {
  return run("orv_web_mercator_inverse", {{"x", num(x)}, {"y", num(y)}});
}

TEST(ProjectionsWebMercator, InverseMatchesProj) {
  struct Case {
    double x, y, lat, lon;
  };
  // PROJ; degrees to 1e-9 (12 significant digits).
  const Case cases[] = {
      {1234567.0, -2345678.0, -20.612038597879497, 11.090304053695851},
      {-20000000.0, 19000000.0, 84.1783309511545, -179.6630568239043},
      {13358338.9, -4865942.28, -40.00000000341889, 120.00000004318355},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = inverse(c.x, c.y);
    ASSERT_EQ(output_names(r), "lat lon") << c.x;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_NEAR(out(r, "lat"), c.lat, 1e-9) << c.x;
    EXPECT_NEAR(out(r, "lon"), c.lon, 1e-9) << c.x;
  }
  // A forward point comes back.
  const ProcedureResult f = forward(-60.5, 20.25);
  const ProcedureResult r = inverse(out(f, "x"), out(f, "y"));
  EXPECT_NEAR(out(r, "lat"), -60.5, 1e-9);
  EXPECT_NEAR(out(r, "lon"), 20.25, 1e-9);
}

TEST(ProjectionsWebMercator, InverseKeepsToTheSquare) {
  // x = h is the antimeridian; y may exceed h by 1e-4 of it (about 85.05268 degrees).
  EXPECT_EQ(out(inverse(k_half_width, 0), "lon"), 180.0);
  EXPECT_EQ(out(inverse(-k_half_width, 0), "lon"), -180.0);
  EXPECT_NEAR(out(inverse(0, k_half_width * 1.0001), "lat"), 85.05268, 5e-6);
  const char* outside = "x and y must lie within the web-map square (about 20037.5 km)";
  struct Case {
    double x, y;
    const char* message;
  };
  const Case cases[] = {
      {k_nan, 0, "x and y must be a finite number"},
      {0, -k_inf, "x and y must be a finite number"},
      {k_half_width * (1 + 2e-12), 0, outside},
      {0, k_half_width * 1.0001 * (1 + 1e-15), outside},
      {0, -k_half_width * 1.00011, outside},
      // The forward reaches 85.06 degrees, beyond the square.
      {0, out(forward(85.06, 0), "y"), outside},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(inverse(c.x, c.y)), c.message) << c.x << ", " << c.y;
}

// --- Tile ---

ProcedureResult tile(double lat, double lon, std::int64_t zoom) {
  return run("orv_web_map_tile", {{"lat", num(lat)}, {"lon", num(lon)}, {"zoom", Coerced::integer(zoom)}});
}

std::string quadkey(const ProcedureResult& r) {
  if (!r.is_outputs()) return "<" + output_names(r) + ">";
  for (const auto& [name, value] : r.as_outputs().outputs)
    if (name == "quadkey" && value.is_string()) return value.as_string();
  return "<no quadkey>";
}

TEST(ProjectionsWebMapTile, MatchesTheSlippyMapFormulas) {
  struct Case {
    double lat, lon;
    int zoom;
    double tile_x, tile_y;
    const char* quadkey;
  };
  // CPython, exact.
  const Case cases[] = {
      {52.2, 0.12, 10, 512, 337, "1202020002"},
      {-33.87, 151.21, 15, 30147, 19663, "311230133002233"},
      {40.7128, -74.006, 24, 4939678, 6307911, "032010110301111112011332"},
      {85.0511, 0, 24, 8388608, 15, "100000000000000000002222"},  // just south of the north edge
      {-85.0511, 0, 24, 8388608, 16777200, "322222222222222222220000"},
      {51.5, -0.13, 3, 3, 2, "031"},
      {35.6762, 139.6503, 18, 232762, 103231, "133002112300333232"},
      {0, 0, 1, 1, 1, "3"},   // the corner of four tiles belongs to the south-east one
      {10, 20, 0, 0, 0, ""},  // one tile, the empty quadkey
  };
  for (const Case& c : cases) {
    const ProcedureResult r = tile(c.lat, c.lon, c.zoom);
    ASSERT_EQ(output_names(r), "tile_x tile_y quadkey") << c.lat;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_EQ(out(r, "tile_x"), c.tile_x) << c.lat;
    EXPECT_EQ(out(r, "tile_y"), c.tile_y) << c.lat;
    EXPECT_EQ(quadkey(r), c.quadkey) << c.lat;
  }
}

TEST(ProjectionsWebMapTile, EdgesAndNesting) {
  // Both 180 and -180 fall in the last column.
  for (double lon : {180.0, -180.0}) EXPECT_EQ(out(tile(10, lon, 5), "tile_x"), 31.0) << lon;
  // A tile's quadkey begins with its parent's.
  std::string parent;
  for (int zoom = 0; zoom <= 24; ++zoom) {
    const std::string key = quadkey(tile(-12.34, 56.78, zoom));
    EXPECT_EQ(key.size(), static_cast<std::size_t>(zoom));
    EXPECT_EQ(key.substr(0, parent.size()), parent) << zoom;
    parent = key;
  }
}

// Rows of latitudes next to a row's edge. In doubles fy = 1/2 − asinh(tan φ)/(2π) lost the small term's
// digits: a latitude 1e-13 relative from an edge fell in the neighbouring row, and 1e-300 fell south of
// the equator. Reference: python3-mpmath at 60 digits, the row n/2 − ⌈n asinh(tan φ)/(2π)⌉ of the same
// double; exact.
TEST(HardNumbersProjections, TileRowsNextToTheirEdges) {
  struct Case {
    double lat;
    int zoom;
    double tile_y;
  };
  const Case cases[] = {
      {-0.12569894244179747, 24, 8394465},  // doubles gave 8394466
      {-24.206889622398016, 10, 582},       // 583
      {62.3835766086237, 24, 4641450},      // 4641451
      {1e-300, 24, 8388607},                // north of the equator; doubles gave 8388608
      {5e-324, 1, 0},
      {-1e-300, 24, 8388608},
      {0.0, 24, 8388608},  // on the edge: the tile south of it
      {-0.0, 1, 1},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = tile(c.lat, 0.5, c.zoom);
    ASSERT_EQ(output_names(r), "tile_x tile_y quadkey") << c.lat;
    EXPECT_EQ(out(r, "tile_y"), c.tile_y) << c.lat;
  }
}

TEST(ProjectionsWebMapTile, RefusesInputsInOrder) {
  struct Case {
    double lat, lon;
    std::int64_t zoom;
    const char* message;
  };
  const Case cases[] = {
      {90, 0, 25, "lat must lie strictly between -90 and 90 degrees"},
      {0, 541, 25, "lon must be a longitude in degrees (-540 to 540)"},
      {85.06, 0, 25, "the latitude must lie within 85.0511 degrees of the equator"},
      {-85.0512, 0, 1, "the latitude must lie within 85.0511 degrees of the equator"},
      {0, 0, 25, "the zoom must be a whole number from 0 to 24"},
      {0, 0, -1, "the zoom must be a whole number from 0 to 24"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(tile(c.lat, c.lon, c.zoom)), c.message) << c.message;
  // A zoom that reaches the compute as a float is refused too.
  EXPECT_EQ(error_of(run("orv_web_map_tile", {{"lat", num(0)}, {"lon", num(0)}, {"zoom", num(3)}})),
            "the zoom must be a whole number from 0 to 24");
}

}  // namespace
}  // namespace telvar::model
