// MGRS references through the procedure runner. Reference values: GeographicLib's GeoConvert -m -p 0
// (geographiclib-tools, 1 m, digits truncated) for points of our own choosing, run once; the worked
// values of the capability's documentation besides.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "capabilities/notation/notations.h"
#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// The reference text, or what came back instead; a residual other than 0 shows too.
std::string mgrs(double lat, double lon) {
  const ProcedureResult r = run("orv_mgrs_encode", {{"lat", num(lat)}, {"lon", num(lon)}});
  if (!r.is_outputs()) return "<" + output_names(r) + ">";
  const auto& outputs = r.as_outputs().outputs;
  if (outputs.size() != 1 || outputs[0].first != "mgrs" || !outputs[0].second.is_string()) return "<bad outputs>";
  std::string text = outputs[0].second.as_string();
  if (r.as_outputs().residual != 0.0) text += " residual " + std::to_string(r.as_outputs().residual);
  return text;
}

struct Case {
  double lat, lon;
  const char* expected;
};

TEST(NotationMgrs, DocumentedPoints) {
  const Case cases[] = {
      {50, 10, "32UNA7166639109"},              // even zone: the row letter moves on by five
      {-33.8568, 151.2153, "56HLH3490052288"},  // the northing counts from 10000 km south
      {0, 0, "31NAA6602100000"},                // the equator is north
      {60, 5, "32VKM7697958157"},               // Norway: zone 32
      {78, 15, "33XWG0000058369"},              // Svalbard, on the central meridian: E is exactly 500 km
      {0, 180, "01NAA6602100000"},              // 180 starts zone 1, like -180 and 540
      {0, -180, "01NAA6602100000"},
      {0, 540, "01NAA6602100000"},
      {50, 370, "32UNA7166639109"},  // the raw longitude enters the difference
      {84, 0, "31XDP6500529005"},    // both ends of the latitude range
      {-80, 0, "31CDM4186716915"},
  };
  for (const Case& c : cases) EXPECT_EQ(mgrs(c.lat, c.lon), c.expected) << c.lat << ", " << c.lon;
}

TEST(NotationMgrs, AgreesWithGeoConvert) {
  // GeoConvert -m -p 0, WGS84.
  const Case cases[] = {
      {47.3769, 8.5417, "32TMT6540347150"},   {-22.9068, -43.1729, "23KPQ8739465634"},
      {64.1466, -21.9426, "27WVM5413813689"}, {35.6762, 139.6503, "54SUE7785548874"},
      {1.3521, 103.8198, "48NUG6870049479"},  {-54.8019, -68.303, "19FEV4480527029"},
      {58.97, 5.73, "32VLL1201541310"},       {79.0, 11.9, "33XVH3399671727"},
      {-0.0001, 30.5, "36MTE2172399988"},     {83.9, -40.2, "24XVU8576417078"},
      {-79.9, 170.1, "59CMM8238029439"},      {12.5, -179.9, "01PAP8477983571"},
  };
  for (const Case& c : cases) EXPECT_EQ(mgrs(c.lat, c.lon), c.expected) << c.lat << ", " << c.lon;
}

// Points a hair south of the equator or west of a central meridian lie below a grid line by less than
// half a unit in the last place of 10000000 or 500000 m: the false origin was added before the metres
// were truncated, and the sum rounded up onto the line, naming the next square (31MAA6602100000 for
// 31MAV6602199999). The first rows from GeoConvert -m -p 0; where GeoConvert itself rounds the longitude
// 3 − 4.4e-16 onto the meridian (31XEP0000028093), the easting is 500000 − 5e-12 m by the first term of
// the series, k0 N cos φ Δλ, so the truncated metre is 499999 in square D.
TEST(HardNumbersNotation, MgrsTruncatesAHairBelowAGridLine) {
  const Case cases[] = {
      {-1e-300, 0, "31MAV6602199999"},
      {-1e-300, 3, "31MEV0000099999"},
      {-1e-300, 177, "60MWE0000099999"},
      {83.99999999999999, 2.9999999999999996, "31XDP9999928093"},
      {72, 2.9999999999999996, "31XDV9999988932"},
      {-80, 2.9999999999999996, "31CDM9999918414"},
  };
  for (const Case& c : cases) EXPECT_EQ(mgrs(c.lat, c.lon), c.expected) << c.lat << ", " << c.lon;
}

TEST(NotationMgrs, RefusesInputsInOrder) {
  const char* const utm_range = "UTM covers latitudes from 80 S to 84 N (polar regions use UPS)";
  const Case cases[] = {
      {k_nan, k_nan, "lat must be a finite number"},
      {90.5, k_inf, "lat must lie between -90 and 90 degrees"},
      {90, k_inf, "lon must be a finite number"},  // the range of UTM is checked after the longitude
      {90, 540.5, "lon must be a longitude in degrees (-540 to 540)"},
      {90, 0, utm_range},
      {84.0001, 0, utm_range},
      {-80.0001, 0, utm_range},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = run("orv_mgrs_encode", {{"lat", num(c.lat)}, {"lon", num(c.lon)}});
    EXPECT_EQ(error_of(r), c.expected) << c.lat << ", " << c.lon;
  }
  EXPECT_EQ(output_names(run("orv_mgrs_encode", {{"lon", num(10)}})), "not handled");
  // The runner always passes WGS84; the compute itself checks the name first.
  const PyResult other = run_guarded([] { return orv_mgrs_encode_compute(V(k_nan), V(0.0), V::str("Clarke")); });
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message, "the ellipsoid must be WGS84 or GRS80");
}

}  // namespace
}  // namespace telvar::model
