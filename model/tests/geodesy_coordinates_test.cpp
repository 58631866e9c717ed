// The coordinate capabilities of the geodesy procedures through the model's procedure runner: graticule
// cell area, auxiliary latitudes, ECEF and ENU conversions, look angles and the UTM zone. Expected values
// were worked out with CPython (mpmath for the 30-digit sines and cosines) from the same formulas in the
// same order; outputs are rounded to 12 significant digits, so the texts compare exactly.
//
// --- Helpers ---
// --- Graticule cell area ---
// --- Auxiliary latitudes ---
// --- Earth-centred coordinates ---
// --- Local east-north-up coordinates and look angles ---
// --- UTM zone ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "solve/engine.h"
#include "base/json.h"
#include "runner/registration.h"
#include "runner/runner.h"
#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

// --- Helpers ---

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// One input of a request: a number or a text (the ellipsoid).
struct In {
  In(const char* n, double x) : name(n), value(Coerced::number(x)) {}
  In(const char* n, int x) : In(n, static_cast<double>(x)) {}  // numbers reach a compute as Floats
  In(const char* n, const char* s) : name(n), value(Coerced::text(s)) {}
  const char* name;
  Coerced value;
};

CoercedInputs inputs_of(std::initializer_list<In> list) {
  CoercedInputs inputs;
  for (const In& in : list) inputs.emplace(in.name, in.value);
  return inputs;
}

// A float as CPython's format(x, ".12g"), with ".0" on whole numbers as repr shows them.
std::string number_text(const Json& v) {
  if (v.is_integer()) return v.number_text();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12g", v.as_double());
  std::string s = buf;
  if (s.find_first_of(".ein") == std::string::npos) s += ".0";
  return s;
}

// "name=value ..." for outputs that passed the check, the message of a refusal, or "not handled".
std::string solve(const char* id, std::initializer_list<In> list) {
  const ProcedureResult r = model_run_procedure(id, inputs_of(list));
  if (r.is_error()) return r.as_error().message;
  if (r.is_not_handled()) return "not handled";
  if (r.is_past_range()) return testing_support::past_range_text(r);
  std::string out;
  for (const auto& [name, value] : r.as_outputs().outputs) {
    if (!out.empty()) out += ' ';
    out += name + "=" + (value.is_string() ? "\"" + value.as_string() + "\"" : number_text(value));
  }
  if (r.as_outputs().residual != 0.0) out += " residual=" + std::to_string(r.as_outputs().residual);
  return out;
}

// The outputs as numbers, for properties that hold across many inputs.
std::vector<double> solve_numbers(const char* id, std::initializer_list<In> list) {
  const ProcedureResult r = model_run_procedure(id, inputs_of(list));
  std::vector<double> out;
  if (!r.is_outputs()) return out;
  for (const auto& entry : r.as_outputs().outputs) out.push_back(entry.second.as_double());
  return out;
}

const In k_wgs84{"ellipsoid", "WGS84"};
const In k_grs80{"ellipsoid", "GRS80"};

struct Case {
  std::initializer_list<In> inputs;
  const char* expected;
};

void expect_cases(const char* id, std::initializer_list<Case> cases) {
  int row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(solve(id, c.inputs), c.expected) << id << " row " << row;
    ++row;
  }
}

// --- Graticule cell area ---

TEST(GeodesyGraticuleCellArea, WorkedExamplesWholeEllipsoidAndSymmetry) {
  expect_cases("orv_graticule_cell_area", {
      {{{"lat1", 0}, {"lat2", 1}, {"lon1", 0}, {"lon2", 1}, k_wgs84},
       "area=12308463894.0 fraction_of_ellipsoid=2.41311379747e-05"},
      {{{"lat1", 50}, {"lat2", 51}, {"lon1", 4}, {"lon2", 5}, k_grs80},
       "area=7892218858.04 fraction_of_ellipsoid=1.54729480325e-05"},
      // Both poles and a full turn: the whole surface.
      {{{"lat1", -90}, {"lat2", 90}, {"lon1", 0}, {"lon2", 360}, k_wgs84},
       "area=5.10065621724e+14 fraction_of_ellipsoid=1.0"},
      {{{"lat1", -90}, {"lat2", 90}, {"lon1", 0}, {"lon2", 360}, k_grs80},
       "area=5.10065621718e+14 fraction_of_ellipsoid=1.0"},
      // Twice as wide, twice the area; the mirror image south of the equator, the same area.
      {{{"lat1", 0}, {"lat2", 1}, {"lon1", 0}, {"lon2", 2}, k_wgs84},
       "area=24616927788.0 fraction_of_ellipsoid=4.82622759494e-05"},
      {{{"lat1", -1}, {"lat2", 0}, {"lon1", 0}, {"lon2", 1}, k_wgs84},
       "area=12308463894.0 fraction_of_ellipsoid=2.41311379747e-05"},
      // Across the 180th meridian, written as 170 to 190.
      {{{"lat1", -10}, {"lat2", 10}, {"lon1", 170}, {"lon2", 190}, k_wgs84},
       "area=4.89932917591e+12 fraction_of_ellipsoid=0.00960529188254"},
  });
}

TEST(GeodesyGraticuleCellArea, RefusalsInOrder) {
  expect_cases("orv_graticule_cell_area", {
      {{{"lat1", 95}, {"lat2", 1}, {"lon1", 0}, {"lon2", 1}, {"ellipsoid", "Clarke"}},
       "the ellipsoid must be WGS84 or GRS80"},
      {{{"lat1", 95}, {"lat2", 1}, {"lon1", 0}, {"lon2", 1}, k_wgs84},
       "lat1 must lie between -90 and 90 degrees"},
      {{{"lat1", 0}, {"lat2", k_nan}, {"lon1", 0}, {"lon2", 1}, k_wgs84}, "lat2 must be a finite number"},
      {{{"lat1", 1}, {"lat2", 1}, {"lon1", 0}, {"lon2", 1}, k_wgs84}, "lat2 must be north of lat1"},
      // The latitudes are refused before any longitude is looked at.
      {{{"lat1", 5}, {"lat2", 1}, {"lon1", 0}, {"lon2", 999}, k_wgs84}, "lat2 must be north of lat1"},
      {{{"lat1", 0}, {"lat2", 1}, {"lon1", 0}, {"lon2", 999}, k_wgs84},
       "lon2 must be a longitude in degrees (-540 to 540)"},
      {{{"lat1", 0}, {"lat2", 1}, {"lon1", k_inf}, {"lon2", 1}, k_wgs84}, "lon1 must be a finite number"},
      {{{"lat1", 0}, {"lat2", 1}, {"lon1", 1}, {"lon2", 1}, k_wgs84},
       "lon2 must lie east of lon1 by at most 360 degrees"},
      {{{"lat1", 0}, {"lat2", 1}, {"lon1", 170}, {"lon2", -170}, k_wgs84},
       "lon2 must lie east of lon1 by at most 360 degrees"},
      {{{"lat1", 0}, {"lat2", 1}, {"lon1", -180}, {"lon2", 181}, k_wgs84},
       "lon2 must lie east of lon1 by at most 360 degrees"},
      {{{"lat2", 1}, {"lon1", 0}, {"lon2", 1}, k_wgs84}, "not handled"},
      // 1e-300 degrees square is some 1e-590 m², below every double: it was answered 0, an empty cell.
      {{{"lat1", 0}, {"lat2", 1e-300}, {"lon1", 0}, {"lon2", 1e-300}, k_wgs84},
       "the cell is too small: its fraction of the ellipsoid passes below the range of numbers this program can "
       "represent (about 2.2e-308)"},
  });
}

// --- Auxiliary latitudes ---

TEST(GeodesyAuxiliaryLatitudes, WorkedExamplesAndEnds) {
  expect_cases("orv_auxiliary_latitudes", {
      {{{"lat", 45}, k_wgs84},
       "geocentric=44.807576784 reduced=44.9037878494 conformal=44.8076840561 authalic=44.8717028734 "
       "rectifying=44.8556819889"},
      {{{"lat", -30}, k_grs80},
       "geocentric=-29.833635809 reduced=-29.9167477128 conformal=-29.8336820417 authalic=-29.8889970339 "
       "rectifying=-29.8751479354"},
      {{{"lat", 0}, k_wgs84}, "geocentric=0.0 reduced=0.0 conformal=0.0 authalic=0.0 rectifying=0.0"},
      // Just inside the open range: the authalic ratio is held within [-1, 1] and nothing fails.
      {{{"lat", std::nextafter(90.0, 0.0)}, k_wgs84},
       "geocentric=90.0 reduced=90.0 conformal=90.0 authalic=90.0 rectifying=90.0"},
      {{{"lat", std::nextafter(-90.0, 0.0)}, k_grs80},
       "geocentric=-90.0 reduced=-90.0 conformal=-90.0 authalic=-90.0 rectifying=-90.0"},
      {{{"lat", 90}, k_wgs84}, "lat must lie strictly between -90 and 90 degrees"},
      {{{"lat", -90}, k_wgs84}, "lat must lie strictly between -90 and 90 degrees"},
      {{{"lat", k_nan}, k_wgs84}, "lat must be a finite number"},
      {{{"lat", 95}, {"ellipsoid", "wgs84"}}, "the ellipsoid must be WGS84 or GRS80"},
      {{k_wgs84}, "not handled"},
  });
}

TEST(GeodesyAuxiliaryLatitudes, OrderedBelowTheGeodeticLatitudeAndOdd) {
  for (const char* ellipsoid : {"WGS84", "GRS80"}) {
    for (double lat = 0.1; lat < 89.95; lat += 0.7) {
      const std::vector<double> v = solve_numbers("orv_auxiliary_latitudes", {{"lat", lat}, {"ellipsoid", ellipsoid}});
      ASSERT_EQ(v.size(), 5u) << lat;
      const double geocentric = v[0], reduced = v[1], conformal = v[2], authalic = v[3], rectifying = v[4];
      EXPECT_TRUE(geocentric < conformal && conformal < rectifying && rectifying < authalic && authalic < reduced &&
                  reduced < lat)
          << ellipsoid << " " << lat;
      const std::vector<double> m = solve_numbers("orv_auxiliary_latitudes", {{"lat", -lat}, {"ellipsoid", ellipsoid}});
      ASSERT_EQ(m.size(), 5u);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(m[i], -v[i]) << ellipsoid << " " << lat << " output " << i;
    }
  }
}

// --- Earth-centred coordinates ---

TEST(GeodesyGeodeticToEcef, WorkedExamplesAndLimits) {
  expect_cases("orv_geodetic_to_ecef", {
      {{{"lat", 45}, {"lon", 10}, {"h", 100}, k_wgs84},
       "X=4449028.15885 Y=784483.702337 Z=4487419.11954"},
      {{{"lat", -33.8568}, {"lon", 151.2153}, {"h", 50}, k_grs80},
       "X=-4647005.02841 Y=2553096.91367 Z=-3533294.98335"},
      // At the pole Z is the polar semi-axis and X is 0, not the 30-digit residue of cos 90°.
      {{{"lat", 90}, {"lon", 0}, {"h", 0}, k_wgs84}, "X=0.0 Y=0.0 Z=6356752.31425"},
      {{{"lat", 0}, {"lon", 0}, {"h", -100000}, k_wgs84}, "X=6278137.0 Y=0.0 Z=0.0"},
      {{{"lat", 0}, {"lon", 90}, {"h", 100000000}, k_grs80}, "X=0.0 Y=106378137.0 Z=0.0"},
      {{{"lat", 90.5}, {"lon", 0}, {"h", 0}, k_wgs84}, "lat must lie between -90 and 90 degrees"},
      {{{"lat", 0}, {"lon", 541}, {"h", 0}, k_wgs84}, "lon must be a longitude in degrees (-540 to 540)"},
      {{{"lat", 0}, {"lon", 0}, {"h", k_inf}, k_wgs84}, "h must be a finite number"},
      {{{"lat", 0}, {"lon", 0}, {"h", -100001}, k_wgs84},
       "the height must lie between -100 km and 100000 km"},
      {{{"lat", 99}, {"lon", 0}, {"h", 0}, {"ellipsoid", "Clarke"}}, "the ellipsoid must be WGS84 or GRS80"},
      {{{"lon", 10}, {"h", 100}, k_wgs84}, "not handled"},
  });
}

// On a multiple of 90 degrees a sine or cosine is 0: the answer gave X = 5.40766e-25 m at longitude 90 and
// at the poles, the rounding of π to 30 digits. Coordinates that are small but real keep their digits.
// References: mpmath at 40 digits of N cos φ cos λ, N cos φ sin λ, N (1 − e²) sin φ.
TEST(TruthFiguresVEcef, MultiplesOfNinetyDegreesGiveExactZeros) {
  expect_cases("orv_geodetic_to_ecef", {
      {{{"lat", 0}, {"lon", 90}, {"h", 0}, k_wgs84}, "X=0.0 Y=6378137.0 Z=0.0"},
      {{{"lat", 45}, {"lon", 90}, {"h", 0}, k_wgs84}, "X=0.0 Y=4517590.87885 Z=4487348.40887"},
      {{{"lat", 0}, {"lon", 180}, {"h", 0}, k_wgs84}, "X=-6378137.0 Y=0.0 Z=0.0"},
      {{{"lat", -90}, {"lon", 45}, {"h", 0}, k_grs80}, "X=0.0 Y=0.0 Z=-6356752.31414"},
      {{{"lat", 30}, {"lon", -270}, {"h", 0}, k_wgs84}, "X=0.0 Y=5528256.63929 Z=3170373.73538"},
      {{{"lat", 1e-10}, {"lon", 90}, {"h", 0}, k_wgs84}, "X=0.0 Y=6378137.0 Z=1.10574275822e-05"},
      {{{"lat", 0}, {"lon", 89.99999999999}, {"h", 0}, k_wgs84}, "X=1.11368935789e-06 Y=6378137.0 Z=0.0"},
      {{{"lat", 0}, {"lon", 1e-300}, {"h", 0}, k_wgs84}, "X=6378137.0 Y=1.11319490793e-295 Z=0.0"},
  });
}

TEST(GeodesyGeodeticToEcef, WholeTurnsOfLongitudeGiveTheSamePoint) {
  const std::vector<double> p180 =
      solve_numbers("orv_geodetic_to_ecef", {{"lat", 10}, {"lon", 180}, {"h", 0}, k_wgs84});
  const std::vector<double> p540 =
      solve_numbers("orv_geodetic_to_ecef", {{"lat", 10}, {"lon", 540}, {"h", 0}, k_wgs84});
  ASSERT_EQ(p180.size(), 3u);
  ASSERT_EQ(p540.size(), 3u);
  EXPECT_EQ(p180[0], p540[0]);
  EXPECT_LT(std::abs(p180[1] - p540[1]), 1e-20);  // both the vanishing sine of half a turn
  EXPECT_EQ(p180[2], p540[2]);
}

TEST(GeodesyEcefToGeodetic, WorkedExamplesAndLimits) {
  const double b = 6356752.314245179;  // the WGS84 polar semi-axis
  expect_cases("orv_ecef_to_geodetic", {
      {{{"X", 4517590.879}, {"Y", 796576.168}, {"Z", 4487348.409}, k_wgs84},
       "lat=44.5599648566 lon=10.0000370024 h=49468.6669929"},
      {{{"X", -4646678.4}, {"Y", 2553002.1}, {"Z", -3534200.6}, k_grs80},
       "lat=-33.8652469349 lon=151.214498353 h=278.965934223"},
      {{{"X", 6200000.0}, {"Y", 0}, {"Z", 0}, k_wgs84}, "lat=0.0 lon=0.0 h=-178137.0"},
      {{{"X", std::nextafter(6200000.0, 0.0)}, {"Y", 0}, {"Z", 0}, k_wgs84},
       "the point must lie between 6200 km and 100000 km from the Earth's centre"},
      {{{"X", 100000000.0}, {"Y", 0}, {"Z", 0}, k_wgs84}, "lat=0.0 lon=0.0 h=93621863.0"},
      {{{"X", std::nextafter(100000000.0, 1e9)}, {"Y", 0}, {"Z", 0}, k_wgs84},
       "the point must lie between 6200 km and 100000 km from the Earth's centre"},
      // A square that overflows is out of range, not a failure of the computation.
      {{{"X", 1e300}, {"Y", 0}, {"Z", 0}, k_wgs84},
       "the point must lie between 6200 km and 100000 km from the Earth's centre"},
      {{{"X", -6378137.0}, {"Y", 0}, {"Z", 0}, k_wgs84}, "lat=0.0 lon=180.0 h=0.0"},
      {{{"X", 0}, {"Y", 0}, {"Z", b}, k_wgs84},
       "the point lies on the polar axis: its longitude is undefined"},
      // A millimetre off the axis is off it (CartConvert -r: 89.9999999910°, h 0 m to 1e-10).
      {{{"X", 0.001}, {"Y", 0}, {"Z", b}, k_wgs84}, "lat=89.999999991 lon=0.0 h=0.0"},
      {{{"X", 0.0011}, {"Y", 0}, {"Z", b}, k_wgs84}, "lat=89.9999999902 lon=0.0 h=0.0"},
      {{{"X", 7e6}, {"Y", k_nan}, {"Z", 0}, k_wgs84}, "X, Y and Z must be a finite number"},
      {{{"X", k_inf}, {"Y", 0}, {"Z", 0}, {"ellipsoid", "GRS80 "}}, "the ellipsoid must be WGS84 or GRS80"},
      {{{"Y", 796576.168}, {"Z", 4487348.409}, k_wgs84}, "not handled"},
  });
}

// --- Local east-north-up coordinates and look angles ---

TEST(GeodesyGeodeticToEnu, WorkedExamplesAndRefusals) {
  expect_cases("orv_geodetic_to_enu", {
      {{{"lat0", 46.017}, {"lon0", 7.75}, {"h0", 1673}, {"lat", 45.976}, {"lon", 7.658}, {"h", 4531}, k_wgs84},
       // mpmath at 50 digits: u = 2852.390423944922 (the offset in doubles gave ...395).
       "e=-7134.75719598 n=-4556.32151385 u=2852.39042394 slant_range=8933.13814478"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"lat", 0.5}, {"lon", 0.5}, {"h", 1000}, k_grs80},
       "e=55665.6600083 n=55295.1768134 u=515.838910843 slant_range=78463.2931553"},
      {{{"lat0", 46.017}, {"lon0", 7.75}, {"h0", 1673}, {"lat", 46.017}, {"lon", 7.75}, {"h", 1673}, k_wgs84},
       "e=0.0 n=0.0 u=0.0 slant_range=0.0"},
      // An origin next to the pole is accepted, and so is a point at it.
      {{{"lat0", 89.999999}, {"lon0", 0}, {"h0", 0}, {"lat", 90}, {"lon", 0}, {"h", 0}, k_wgs84},
       // mpmath at 50 digits: u = -9.74713844059178e-10 (the offset in doubles gave -1.018e-09).
       "e=0.0 n=0.111693979277 u=-9.74713844059e-10 slant_range=0.111693979277"},
      // Across the pole to longitude 180 from an origin on the prime meridian: no east at all (CartConvert -l
      // 89.9 0 0 -p 9: e 0.000000000 n 149.544083129 u -12722352.758992324); it was 1.9e-27 m.
      {{{"lat0", 89.9}, {"lon0", 0}, {"h0", 0}, {"lat", -89.9}, {"lon", 180}, {"h", 8848}, k_wgs84},
       "e=0.0 n=149.544083129 u=-12722352.759 slant_range=12722352.7599"},
      {{{"lat0", 90}, {"lon0", 0}, {"h0", 0}, {"lat", 45}, {"lon", 0}, {"h", 0}, k_wgs84},
       "the origin must not be a pole"},
      {{{"lat0", 90.5}, {"lon0", 0}, {"h0", 0}, {"lat", 45}, {"lon", 0}, {"h", 0}, k_wgs84},
       "the origin's lat must lie between -90 and 90 degrees"},
      {{{"lat0", 0}, {"lon0", k_nan}, {"h0", 0}, {"lat", 45}, {"lon", 0}, {"h", 0}, k_wgs84},
       "the origin's lon must be a finite number"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", k_inf}, {"lat", 45}, {"lon", 0}, {"h", 0}, k_wgs84},
       "the origin's h must be a finite number"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 2e8}, {"lat", 45}, {"lon", 0}, {"h", 0}, k_wgs84},
       "the height must lie between -100 km and 100000 km"},
      // The point is checked before the origin's pole.
      {{{"lat0", 90}, {"lon0", 0}, {"h0", 0}, {"lat", 45}, {"lon", -541}, {"h", 0}, k_wgs84},
       "lon must be a longitude in degrees (-540 to 540)"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"lat", 45}, {"lon", 0}, {"h", 0}, {"ellipsoid", "Clarke"}},
       "the ellipsoid must be WGS84 or GRS80"},
  });
}

TEST(GeodesyEnuToGeodetic, WorkedExamplesAndLimits) {
  const double u_floor = 6200000.0 - 6378137.0;  // r is then exactly 6200 km
  expect_cases("orv_enu_to_geodetic", {
      {{{"lat0", 46.017}, {"lon0", 7.75}, {"h0", 1673}, {"e", -7123.1}, {"n", -4557.3}, {"u", 2848.2}, k_wgs84},
       "lat=45.975991297 lon=7.65815026928 h=4526.79728174"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"e", 1000}, {"n", 2000}, {"u", 10}, k_grs80},
       "lat=0.0180873601614 lon=0.00898313868332 h=10.394076664"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"e", 0}, {"n", 0}, {"u", u_floor}, k_wgs84},
       "lat=0.0 lon=0.0 h=-178137.0"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"e", 0}, {"n", 0}, {"u", u_floor - 0.001}, k_wgs84},
       "the point would lie deep inside the Earth"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"e", 50000000.0}, {"n", 0}, {"u", 0}, k_wgs84},
       "lat=0.0 lon=82.7304543458 h=44027027.7313"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"e", std::nextafter(50000000.0, 1e9)}, {"n", 0}, {"u", 0}, k_wgs84},
       "the local coordinates must be at most 50000 km"},
      // Each component is bounded on its own, not the length of the vector.
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"e", 1}, {"n", std::nextafter(-50000000.0, -1e9)}, {"u", 1}, k_wgs84},
       "the local coordinates must be at most 50000 km"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"e", 1}, {"n", 2}, {"u", k_nan}, k_wgs84},
       "e, n and u must be a finite number"},
      {{{"lat0", -90}, {"lon0", 0}, {"h0", 0}, {"e", k_nan}, {"n", 2}, {"u", 3}, k_wgs84},
       "the origin must not be a pole"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"e", 1}, {"n", 2}, {"u", 3}, {"ellipsoid", ""}},
       "the ellipsoid must be WGS84 or GRS80"},
      {{{"lon0", 7.75}, {"h0", 1673}, {"e", -7123.1}, {"n", -4557.3}, {"u", 2848.2}, k_wgs84}, "not handled"},
  });
}

TEST(GeodesyLookAngles, WorkedExamplesDirectionsAndRefusals) {
  expect_cases("orv_look_angles", {
      {{{"lat0", 40}, {"lon0", -105}, {"h0", 1600}, {"lat", 0}, {"lon", -100}, {"h", 35786000}, k_wgs84},
       "azimuth=172.243227782 elevation=43.4643492959 slant_range=37513689.2073"},
      {{{"lat0", 46.017}, {"lon0", 7.75}, {"h0", 1673}, {"lat", 45.976}, {"lon", 7.658}, {"h", 4478}, k_wgs84},
       "azimuth=237.437325357 elevation=18.298258795 slant_range=8916.28979808"},
      // East, north, south, west of an observer on the equator, all a little below its horizontal plane.
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"lat", 0}, {"lon", 1}, {"h", 0}, k_wgs84},
       "azimuth=90.0 elevation=-0.5 slant_range=111318.077888"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"lat", 1}, {"lon", 0}, {"h", 0}, k_wgs84},
       "azimuth=0.0 elevation=-0.500000254884 slant_range=110572.985109"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"lat", -1}, {"lon", 0}, {"h", 0}, k_wgs84},
       "azimuth=180.0 elevation=-0.500000254884 slant_range=110572.985109"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"lat", 0}, {"lon", -1}, {"h", 0}, k_wgs84},
       "azimuth=270.0 elevation=-0.5 slant_range=111318.077888"},
      {{{"lat0", 0}, {"lon0", 0}, {"h0", 0}, {"lat", 0}, {"lon", 0}, {"h", -100}, k_wgs84},
       "azimuth=0.0 elevation=-90.0 slant_range=100.0"},
      {{{"lat0", 46.017}, {"lon0", 7.75}, {"h0", 1673}, {"lat", 46.017}, {"lon", 7.75}, {"h", 1673}, k_wgs84},
       "the target must differ from the observer"},
      // 10 and 370 degrees have the same 30-digit sine and cosine: the same position.
      {{{"lat0", 20}, {"lon0", 10}, {"h0", 5}, {"lat", 20}, {"lon", 370}, {"h", 5}, k_wgs84},
       "the target must differ from the observer"},
      {{{"lat0", -90}, {"lon0", 0}, {"h0", 0}, {"lat", 0}, {"lon", 0}, {"h", 0}, k_wgs84},
       "the origin must not be a pole"},
      {{{"lat0", 90.5}, {"lon0", 0}, {"h0", 0}, {"lat", 0}, {"lon", 0}, {"h", 0}, k_wgs84},
       "the origin's lat must lie between -90 and 90 degrees"},
      {{{"lon0", -105}, {"h0", 1600}, {"lat", 0}, {"lon", -100}, {"h", 35786000}, k_wgs84}, "not handled"},
  });
}

TEST(GeodesyLookAngles, StraightAboveIsElevation90) {
  const std::vector<double> v = solve_numbers(
      "orv_look_angles", {{"lat0", 30}, {"lon0", 40}, {"h0", 0}, {"lat", 30}, {"lon", 40}, {"h", 1000}, k_grs80});
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1], 90.0);
  EXPECT_NEAR(v[2], 1000.0, 1e-6);
}

// --- UTM zone ---

TEST(GeodesyUtmZone, ZonesBandsAndExceptions) {
  struct Row {
    double lat, lon;
    const char* expected;
  };
  const Row rows[] = {
      {51.5, -0.13, R"(zone=30 band="U" hemisphere="N" central_meridian=-3.0)"},
      {60, 5.3, R"(zone=32 band="V" hemisphere="N" central_meridian=9.0)"},     // Norway
      {78.2, 15.6, R"(zone=33 band="X" hemisphere="N" central_meridian=15.0)"},  // Svalbard
      {-33.9, 18.4, R"(zone=34 band="H" hemisphere="S" central_meridian=21.0)"},
      {-80, 0, R"(zone=31 band="C" hemisphere="S" central_meridian=3.0)"},
      {84, 40, R"(zone=37 band="X" hemisphere="N" central_meridian=39.0)"},
      {0, 0, R"(zone=31 band="N" hemisphere="N" central_meridian=3.0)"},
      {-0.0, 0, R"(zone=31 band="N" hemisphere="N" central_meridian=3.0)"},
      {0, 180, R"(zone=1 band="N" hemisphere="N" central_meridian=-177.0)"},
      {0, -180, R"(zone=1 band="N" hemisphere="N" central_meridian=-177.0)"},
      {0, 540, R"(zone=1 band="N" hemisphere="N" central_meridian=-177.0)"},
      {0, -540, R"(zone=1 band="N" hemisphere="N" central_meridian=-177.0)"},
      {0, 179.9, R"(zone=60 band="N" hemisphere="N" central_meridian=177.0)"},
      {64, 5, R"(zone=31 band="W" hemisphere="N" central_meridian=3.0)"},
      {56, 3, R"(zone=32 band="V" hemisphere="N" central_meridian=9.0)"},
      {72, 9, R"(zone=33 band="X" hemisphere="N" central_meridian=15.0)"},
      {80, 42, R"(zone=38 band="X" hemisphere="N" central_meridian=45.0)"},
      {78, -1, R"(zone=30 band="X" hemisphere="N" central_meridian=-3.0)"},
      {70.66, -0.13, R"(zone=30 band="W" hemisphere="N" central_meridian=-3.0)"},
      {85, 10, "UTM covers latitudes from 80 S to 84 N (polar regions use UPS)"},
      {90, 10, "UTM covers latitudes from 80 S to 84 N (polar regions use UPS)"},
      {-80.5, 10, "UTM covers latitudes from 80 S to 84 N (polar regions use UPS)"},
      {107.23, 10, "lat must lie between -90 and 90 degrees"},
      {k_nan, 10, "lat must be a finite number"},
      {51.5, k_inf, "lon must be a finite number"},
      {85, 600, "lon must be a longitude in degrees (-540 to 540)"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(solve("orv_utm_zone", {{"lat", r.lat}, {"lon", r.lon}}), r.expected) << r.lat << ", " << r.lon;
  EXPECT_EQ(solve("orv_utm_zone", {{"lon", -0.13}}), "not handled");
}

// --- Through the solve ---

using testing_support::solve_answer;

TEST(GeodesyCoordinatesSolve, DocumentedQuestionsAndTheirVariantsSolve) {
  const std::set<std::string> keys = {"orv_graticule_cell_area", "orv_auxiliary_latitudes", "orv_geodetic_to_ecef",
                                      "orv_ecef_to_geodetic",    "orv_geodetic_to_enu",     "orv_enu_to_geodetic",
                                      "orv_look_angles",         "orv_utm_zone"};
  // The variants of the cell area that move one side onto the other are refused by design.
  const std::set<std::string> refused = {
      "Graticule cell area: lat1 = 1, lat2 = 1, lon1 = 0, lon2 = 1, ellipsoid = WGS84",
      "Graticule cell area: lat1 = 0, lat2 = 1, lon1 = 1, lon2 = 1, ellipsoid = WGS84",
      "Graticule cell area: lat1 = 51, lat2 = 51, lon1 = 4, lon2 = 5, ellipsoid = GRS80",
      "Graticule cell area: lat1 = 50, lat2 = 51, lon1 = 5, lon2 = 5, ellipsoid = GRS80"};
  std::set<std::string> solved_keys;
  for (const Json& form : model_get().forms) {
    const Json* key = form.find("key");
    if (!key || !keys.count(key->as_string())) continue;
    solved_keys.insert(key->as_string());
    EXPECT_EQ(solve_answer(key->as_string(), *form.find("inputs")), "SOLVED") << form.find("q")->as_string();
    for (const Json& check : form.find("checks")->items()) {
      const std::string& q = check.find("q")->as_string();
      const std::string answer = solve_answer(key->as_string(), *check.find("inputs"));
      if (refused.count(q))
        EXPECT_EQ(answer.rfind("INVALID_INPUT", 0), 0u) << q;
      else
        EXPECT_EQ(answer, "SOLVED") << q;
    }
  }
  EXPECT_EQ(solved_keys, keys);
}

TEST(GeodesyCoordinatesSolve, RefusalsCarryTheMessage) {
  const Result<Json> utm = json_parse(R"({"lat": 85, "lon": 10})");
  ASSERT_TRUE(utm);
  EXPECT_EQ(solve_answer("orv_utm_zone", *utm),
            "INVALID_INPUT UTM zone, latitude band and central meridian: UTM covers latitudes from 80 S to 84 N "
            "(polar regions use UPS).");
  const Result<Json> look = json_parse(
      R"({"lat0": 46.017, "lon0": 7.75, "h0": "1673 m", "lat": 46.017, "lon": 7.75, "h": "1.673 km",)"
      R"( "ellipsoid": "WGS84"})");
  ASSERT_TRUE(look);
  EXPECT_EQ(solve_answer("orv_look_angles", *look),
            "INVALID_INPUT Look angles: azimuth, elevation and range from an observer to a target: the target must "
            "differ from the observer.");
}

}  // namespace
}  // namespace telvar::model
