// Slope and aspect, hillshade, curvature and ruggedness of a 3 x 3 elevation window through the
// procedure runner and through the solve.
// Reference values, computed once for windows of our own (A, B, C, D below) and read at the centre cell:
// - gdaldem (GDAL 3.6.2) on a 3 x 3 ASCII grid whose cell size is the window's: slope in degrees and
//   with -p in per cent, aspect (Horn's default), hillshade with -az and -alt, TRI with -alg Riley, TPI
//   and roughness. Its float32 rasters carry about 7 digits (tolerance 1e-6 relative); its hillshade is
//   a byte 1 + 254 cos i rounded, so ours (255 max(0, cos i)) must lie within one level of it.
// - the Zevenbergen-Thorne coefficients and curvatures written anew in CPython 3.11 with exact
//   Fractions, rounded to 12 significant digits (tolerance 1e-12 relative).
// The exact emitted values of simple windows (rising along an axis, flat, self-shadowed) are CPython's
// math module with the same order of operations, formatted with '.12g'.
//
// --- Helpers ---
// --- Slope and aspect ---
// --- Hillshade ---
// --- Curvature and ruggedness ---
// --- Refusals ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// --- Helpers ---

using Rows = std::vector<std::vector<double>>;

const double k_nan = std::numeric_limits<double>::quiet_NaN();
const double k_inf = std::numeric_limits<double>::infinity();

struct Window {
  Rows z;
  double cell_size;
};

const Window k_a = {{{12.5, 14, 17.25}, {11, 13.5, 16}, {9.75, 12, 15.5}}, 2};
const Window k_b = {{{200, 190, 185}, {205, 198, 180}, {215, 207, 190}}, 30};
const Window k_c = {{{50, 52, 49}, {47, 51, 53}, {44, 48, 50}}, 5};
const Window k_d = {{{3.2, 1.1, 0.4}, {4.8, 2.5, 1.9}, {6.0, 4.4, 2.7}}, 0.5};

const Rows k_flat = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
const Rows k_rising_east = {{100, 101, 102}, {100, 101, 102}, {100, 101, 102}};
const Rows k_hillshade_example = {{2452.25, 2463, 2473.75}, {2450, 2461, 2472}, {2447.75, 2459, 2470.25}};
const Rows k_curvature_example = {{10, 12, 14}, {9, 10, 13}, {7, 9, 11}};

ProcedureResult slope(const Rows& z, double cell_size) {
  return run("orv_slope_aspect_horn", {{"window", Coerced::matrix(z)}, {"cell_size", num(cell_size)}});
}
ProcedureResult hillshade(const Rows& z, double cell_size, double azimuth, double altitude) {
  return run("orv_hillshade", {{"window", Coerced::matrix(z)},
                               {"cell_size", num(cell_size)},
                               {"sun_azimuth", num(azimuth)},
                               {"sun_altitude", num(altitude)}});
}
ProcedureResult curvature(const Rows& z, double cell_size) {
  return run("orv_terrain_curvature", {{"window", Coerced::matrix(z)}, {"cell_size", num(cell_size)}});
}
ProcedureResult ruggedness(const Rows& z) { return run("orv_terrain_ruggedness", {{"window", Coerced::matrix(z)}}); }

// The outputs as name=JSON text (Floats keep their fraction, None is null), or a description of what came
// back instead.
std::string values_of(const ProcedureResult& r) {
  if (!r.is_outputs()) return "<" + output_names(r) + ">";
  std::string text;
  for (const auto& [name, value] : r.as_outputs().outputs)
    text += (text.empty() ? "" : " ") + name + "=" + json_write(value);
  return text;
}

// --- Slope and aspect ---

TEST(TerrainSlopeAspect, AgreesWithGdaldem) {
  struct Row {
    const Window* w;
    double slope_deg, slope_percent, aspect_deg;  // gdaldem slope, slope -p, aspect
  };
  const Row rows[] = {
      {&k_a, 54.2095489501953, 138.702133178711, 247.479431152344},
      {&k_b, 23.6207885742188, 43.7321395874023, 59.0362434387207},
      {&k_c, 28.1478214263916, 53.5023345947266, 232.594650268555},
      {&k_d, 76.5211410522461, 417.207977294922, 45.4855461120605},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = slope(row.w->z, row.w->cell_size);
    EXPECT_TRUE(near_rel(out(r, "slope_deg"), row.slope_deg, 1e-6)) << row.slope_deg;
    EXPECT_TRUE(near_rel(out(r, "slope_percent"), row.slope_percent, 1e-6)) << row.slope_percent;
    EXPECT_TRUE(near_rel(out(r, "aspect_deg"), row.aspect_deg, 1e-6)) << row.aspect_deg;
    EXPECT_EQ(residual(r), 0.0);
  }
}

TEST(TerrainSlopeAspect, EmittedValuesOfSimpleWindows) {
  struct Case {
    Rows z;
    double cell_size;
    const char* expected;
  };
  const Case cases[] = {
      {{{37.2, 42, 47.2}, {45.2, 50, 55.2}, {53.2, 58, 63.2}},
       10,
       "slope_deg=43.3317197502 slope_percent=94.3398113206 aspect_deg=327.994616792"},
      {k_rising_east, 10, "slope_deg=5.7105931375 slope_percent=10.0 aspect_deg=270.0"},
      // The centre never enters the gradient.
      {{{100, 101, 102}, {100, -5000, 102}, {100, 101, 102}},
       10,
       "slope_deg=5.7105931375 slope_percent=10.0 aspect_deg=270.0"},
      {k_flat, 10, "slope_deg=0.0 slope_percent=0.0 aspect_deg=null"},
      // Rising due south: downslope due north is 0.0, never 360 nor -0.0; rising due north gives 180.
      {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, 1, "slope_deg=45.0 slope_percent=100.0 aspect_deg=0.0"},
      {{{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}, 1, "slope_deg=45.0 slope_percent=100.0 aspect_deg=180.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(values_of(slope(c.z, c.cell_size)), c.expected);
}

// --- Hillshade ---

TEST(TerrainHillshade, WithinOneLevelOfGdaldem) {
  struct Row {
    const Window* w;
    double azimuth, altitude;
    double gdal_byte;  // gdaldem hillshade -az -alt
  };
  const Row rows[] = {
      {&k_a, 315, 45, 162},
      {&k_b, 200, 20, 6},
      {&k_c, 90, 60, 147},
      {&k_d, 45, 10, 255},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = hillshade(row.w->z, row.w->cell_size, row.azimuth, row.altitude);
    EXPECT_NEAR(out(r, "hillshade"), row.gdal_byte, 1.0) << row.azimuth;
    EXPECT_NEAR(out(r, "hillshade"), 255 * out(r, "illumination"), 1e-9);
  }
}

TEST(TerrainHillshade, EmittedValues) {
  struct Case {
    Rows z;
    double cell_size, azimuth, altitude;
    const char* expected;
  };
  const Case cases[] = {
      {k_hillshade_example, 5, 315, 45, "illumination=0.656098596012 hillshade=167.305141983"},
      // The azimuth is taken as it comes, without a range.
      {k_hillshade_example, 5, -45, 45, "illumination=0.656098596012 hillshade=167.305141983"},
      {k_hillshade_example, 5, 675, 45, "illumination=0.656098596012 hillshade=167.305141983"},
      {k_rising_east, 10, 135, 30, "illumination=0.436585260327 hillshade=111.329241383"},
      // A flat centre ignores the azimuth; an altitude of exactly 0 leaves cos(90°) in floats.
      {k_flat, 10, 123, 90, "illumination=1.0 hillshade=255.0"},
      {k_flat, 10, 0, 30, "illumination=0.5 hillshade=127.5"},
      {k_flat, 10, 0, 0, "illumination=6.12323399574e-17 hillshade=1.56142466891e-14"},
      // A steep slope facing away from a low sun is in its own shadow.
      {k_rising_east, 1, 90, 5, "illumination=-0.642787609687 hillshade=0.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(values_of(hillshade(c.z, c.cell_size, c.azimuth, c.altitude)), c.expected) << c.azimuth;
}

// --- Curvature and ruggedness ---

TEST(TerrainCurvature, AgreesWithTheZevenbergenThorneFormulas) {
  struct Row {
    Rows z;
    double cell_size;
    double curvature, profile, plan;  // CPython, exact Fractions
  };
  const Row rows[] = {
      {k_a.z, k_a.cell_size, 0.25, 0.0775862068966, -0.172413793103},
      {k_b.z, k_b.cell_size, 0.0111111111111, 0.00542304886944, -0.00568806224167},
      {k_c.z, k_c.cell_size, 0.16, 0.144615384615, -0.0153846153846},
      {k_d.z, k_d.cell_size, -8.8, -4.5874611399, 4.2125388601},
      {k_curvature_example, 1, -3.0, -1.64, 1.36},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = curvature(row.z, row.cell_size);
    EXPECT_TRUE(near_rel(out(r, "curvature"), row.curvature, 1e-12));
    EXPECT_TRUE(near_rel(out(r, "profile"), row.profile, 1e-12));
    EXPECT_TRUE(near_rel(out(r, "plan"), row.plan, 1e-12));
  }
  // D + E = 0 computes the total as -0.0, emitted as 0.0.
  EXPECT_EQ(values_of(curvature({{105, 100, 98}, {104, 101, 97}, {106, 103, 99}}, 10)),
            "curvature=0.0 profile=0.00689655172414 plan=0.00689655172414");
}

TEST(TerrainRuggedness, AgreesWithGdaldem) {
  struct Row {
    Rows z;
    double TRI, TPI, relief;  // gdaldem TRI -alg Riley, TPI, roughness
  };
  const Row rows[] = {
      {k_a.z, 6.93721866607666, 0, 7.5},
      {k_b.z, 32.3109893798828, 1.5, 35},
      {k_c.z, 9.21954441070557, 1.875, 9},
      {k_d.z, 5.33010339736938, -0.5625, 5.59999990463257},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = ruggedness(row.z);
    EXPECT_TRUE(near_rel(out(r, "TRI"), row.TRI, 1e-6));
    EXPECT_TRUE(near_rel(out(r, "TPI"), row.TPI, 1e-6));
    EXPECT_TRUE(near_rel(out(r, "relief"), row.relief, 1e-6));
  }
  struct Case {
    Rows z;
    const char* expected;
  };
  const Case cases[] = {
      {k_curvature_example, "TRI=6.40312423743 TPI=-0.625 relief=7.0"},
      {{{105, 100, 98}, {104, 101, 97}, {106, 103, 99}}, "TRI=9.16515138991 TPI=-0.5 relief=9.0"},
      {k_flat, "TRI=0.0 TPI=0.0 relief=0.0"},
      // A centre above all its neighbours is in the relief and has a positive TPI.
      {{{1, 2, 1}, {2, 10, 2}, {1, 2, 1}}, "TRI=24.0831891576 TPI=8.5 relief=9.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(values_of(ruggedness(c.z)), c.expected);
}

// --- Refusals ---

TEST(TerrainWindowRefusals, EveryWindowCapabilityChecksInTheSameOrder) {
  const char* shape = "the elevation window must be 3 x 3 (row 0 to the north)";
  const char* elevation = "each elevation must be a finite number";
  const char* cell = "the cell size must be a positive number";
  struct Case {
    Rows z;
    double cell_size;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 2, 3}, {4, 5, 6}}, 0, shape},
      {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, 1, shape},
      {{{k_nan, 2, 3}, {4, 5}, {7, 8, 9}}, 1, shape},  // the shape before any value
      {{{1, 2, 3}, {4, k_inf, 6}, {7, 8, 9}}, 0, elevation},
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, k_nan}}, 1, elevation},
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0, cell},
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, -2, cell},
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, k_inf, cell},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(slope(c.z, c.cell_size)), c.message);
    EXPECT_EQ(error_of(hillshade(c.z, c.cell_size, k_nan, 100)), c.message);
    EXPECT_EQ(error_of(curvature(c.z, c.cell_size)), c.message);
    // Ruggedness takes no cell size.
    if (std::string_view(c.message) != cell) {
      EXPECT_EQ(error_of(ruggedness(c.z)), c.message);
    }
  }

  const char* sun = "the sun azimuth and altitude must be a finite number";
  const char* altitude = "the sun altitude must lie between 0 and 90 degrees";
  EXPECT_EQ(error_of(hillshade(k_flat, 1, k_nan, 100)), sun);
  EXPECT_EQ(error_of(hillshade(k_flat, 1, 0, k_inf)), sun);
  EXPECT_EQ(error_of(hillshade(k_flat, 1, 0, -0.5)), altitude);
  EXPECT_EQ(error_of(hillshade(k_flat, 1, 0, 90.5)), altitude);

  // A symmetric pit has a total curvature but no slope line: refused as a whole, as is a flat window.
  const char* flat_centre = "profile and plan curvature are undefined on a flat centre (zero gradient)";
  EXPECT_EQ(error_of(curvature({{1, 1, 1}, {1, 0, 1}, {1, 1, 1}}, 1)), flat_centre);
  EXPECT_EQ(error_of(curvature(k_flat, 1)), flat_centre);
}

// --- Through the solve ---

TEST(TerrainWindowSolve, AnswersWithTheOutputsOrTheMessage) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* expected;
  };
  const Case cases[] = {
      {"orv_slope_aspect_horn",
       R"({"window": [[37.2, 42, 47.2], [45.2, 50, 55.2], [53.2, 58, 63.2]], "cell_size": "10 m"})",
       "SOLVED slope_deg=43.3317197502 slope_percent=94.3398113206 aspect_deg=327.994616792"},
      {"orv_slope_aspect_horn",
       R"({"window": [[100, 101, 102], [100, 101, 102], [100, 101, 102]], "cell_size": "10 m"})",
       "SOLVED slope_deg=5.7105931375 slope_percent=10.0 aspect_deg=270.0"},
      {"orv_slope_aspect_horn", R"({"window": [[4, 4, 4], [4, 4, 4], [4, 4, 4]], "cell_size": "10 m"})",
       "SOLVED slope_deg=0.0 slope_percent=0.0 aspect_deg=null"},
      {"orv_hillshade",
       R"({"window": [[2452.25, 2463, 2473.75], [2450, 2461, 2472], [2447.75, 2459, 2470.25]], "cell_size": "5 m",)"
       R"( "sun_azimuth": 675, "sun_altitude": 45})",
       "SOLVED illumination=0.656098596012 hillshade=167.305141983"},
      {"orv_hillshade",
       R"({"window": [[2452.25, 2463, 2473.75], [2450, 2461, 2472], [2447.75, 2459, 2470.25]], "cell_size": "5 m",)"
       R"( "sun_azimuth": 315, "sun_altitude": 90.5})",
       "INVALID_INPUT Hillshade (analytical relief shading) of a 3x3 elevation window: the sun altitude must lie "
       "between 0 and 90 degrees."},
      {"orv_terrain_curvature", R"({"window": [[10, 12, 14], [9, 10, 13], [7, 9, 11]], "cell_size": "1 m"})",
       "SOLVED curvature=-3.0 profile=-1.64 plan=1.36"},
      {"orv_terrain_curvature", R"({"window": [[1, 1, 1], [1, 0, 1], [1, 1, 1]], "cell_size": "1 m"})",
       "INVALID_INPUT Terrain curvature: total, profile and plan curvature (Zevenbergen-Thorne): profile and plan "
       "curvature are undefined on a flat centre (zero gradient)."},
      {"orv_terrain_ruggedness", R"({"window": [[10, 12, 14], [9, 10, 13], [7, 9, 11]]})",
       "SOLVED TRI=6.40312423743 TPI=-0.625 relief=7.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(solve_values(c.key, parsed(c.inputs)), c.expected) << c.inputs;
}

TEST(TerrainWindowSolve, DocumentedFormsAndTheirChecksSolve) {
  expect_documented_forms_solve(
      {"orv_slope_aspect_horn", "orv_hillshade", "orv_terrain_curvature", "orv_terrain_ruggedness"});
}

}  // namespace
}  // namespace telvar::model
