// The conic projections through the procedure runner: Lambert conformal conic and Albers equal-area,
// forward and inverse. Reference rows: python3-pyproj 3.4 (PROJ 9.1; +proj=lcc / +proj=aea with
// +ellps, +lat_1, +lat_2, +lat_0, +lon_0, +x_0, +y_0; k, h and the convergence from Proj.get_factors),
// computed once. Outputs are rounded to 12 significant digits, so x and y are compared within 1e-5 m
// and the angles within 1e-9 degrees; PROJ takes k and h by numerical differentiation, good to about
// 1e-10, hence 1e-9 relative for them.
//
// --- Helpers ---
// --- Lambert conformal conic ---
// --- Albers equal-area ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "formula/constants.h"
#include "geodesy_solve_support.h"
#include "kernels/conic.h"
#include "kernels/ellipsoid.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// --- Helpers ---

// The parameters of one cone: the standard parallels, the origin, the ellipsoid and the false origin
// (absent when not given).
struct Cone {
  double lat1, lat2, lat0, lon0;
  const char* ellipsoid = "GRS80";
  std::optional<double> FE = {}, FN = {};
};

ProcedureResult conic(const char* id, const char* a_name, double a, const char* b_name, double b, const Cone& c) {
  CoercedInputs in;
  in.insert_or_assign(a_name, num(a));
  in.insert_or_assign(b_name, num(b));
  in.insert_or_assign("lat1", num(c.lat1));
  in.insert_or_assign("lat2", num(c.lat2));
  in.insert_or_assign("lat0", num(c.lat0));
  in.insert_or_assign("lon0", num(c.lon0));
  in.insert_or_assign("ellipsoid", text(c.ellipsoid));
  if (c.FE) in.insert_or_assign("FE", num(*c.FE));
  if (c.FN) in.insert_or_assign("FN", num(*c.FN));
  return model_run_procedure(id, in);
}

ProcedureResult lcc_forward(double lat, double lon, const Cone& c) {
  return conic("orv_lambert_conformal_conic_forward", "lat", lat, "lon", lon, c);
}
ProcedureResult lcc_inverse(double x, double y, const Cone& c) {
  return conic("orv_lambert_conformal_conic_inverse", "x", x, "y", y, c);
}
ProcedureResult aea_forward(double lat, double lon, const Cone& c) {
  return conic("orv_albers_equal_area_forward", "lat", lat, "lon", lon, c);
}
ProcedureResult aea_inverse(double x, double y, const Cone& c) {
  return conic("orv_albers_equal_area_inverse", "x", x, "y", y, c);
}

// ρ0, the radius of the parallel of origin, from the kernels (the apex lies ρ0 north of the origin).
double rho0_of(const Cone& c, bool albers) {
  PyResult r = run_guarded([&] {
    const V E = orv_ellipsoid(V::str(c.ellipsoid));
    const V setup = albers ? orv_albers_setup(E, V(c.lat1), V(c.lat2), V(c.lat0))
                           : orv_lcc_setup(E, V(c.lat1), V(c.lat2), V(c.lat0));
    return setup[2](V(c.lat0) * orv_deg());
  });
  return r ? r->as_float() : k_nan;
}

// The documented cones.
const Cone k_lcc_example{33, 45, 23, -96};
const Cone k_lcc_south{-20, -40, -30, 135, "WGS84"};
const Cone k_aea_example{29.5, 45.5, 23, -96};
const Cone k_aea_south{-18, -36, 0, 132};

// --- Lambert conformal conic ---

TEST(Projections3Lambert, ForwardMatchesTheWorkedExampleAndProj) {
  struct Row {
    const char* source;
    Cone cone;
    double lat, lon, x, y, k, gamma;
  };
  const Cone france{44, 49, 46.5, 3, "GRS80", 700000.0, 6600000.0};
  const Row rows[] = {
      // The worked example: the Part's figures at 12 digits.
      {"worked example", k_lcc_example, 40, -100, -339643.77848, 1904595.04641, 0.994666043649, -2.52198500557},
      {"pyproj", k_lcc_example, 25, -80, 1644428.2793174225, 372780.7847623872, 1.0233740735419246,
       10.087940022184343},
      {"pyproj", k_lcc_example, 60, -130, -1991147.7694544136, 4544615.484332309, 1.0744109546661562,
       -21.43687254721269},
      {"pyproj", france, 48.85, 2.35, 652301.5648305281, 6861302.725899575, 0.9998878002802188, -0.4716450472854641},
      {"pyproj", france, 43.3, 5.37, 892394.7774196876, 6247424.645813701, 1.000595001689211, 1.719690403173635},
      // Southern cone (n < 0).
      {"pyproj", k_lcc_south, -30, 140, 474979.9492236236, -10418.550366863105, 0.9848701500197689,
       -2.51313032406484},
      {"pyproj", k_lcc_south, -12.5, 130.8, -470416.2095717266, 1929524.5907271171, 1.0306481278175352,
       2.1110294722220817},
      {"pyproj", k_lcc_south, -42.9, 147.3, 1013443.8809720022, -1476510.3796947126, 1.0107848594837925,
       -6.1823005972498635},
      // Tangent cone: n = sin 45°, so γ = Δλ/√2.
      {"pyproj", {45, 45, 40, 10, "WGS84"}, 50, 20, 717947.7607971801, 1157086.6455812808, 1.003927656942151,
       7.071067811878925},
      {"pyproj", {45, 45, 40, 10, "WGS84"}, 35, -5, -1381334.7167027043, -431453.5431985408, 1.0145571465076193,
       -10.606601717709971},
      // Across the antimeridian from the central meridian.
      {"pyproj", {30, 60, 45, 170, "WGS84"}, 50, -175, 1035538.9251438179, 634609.6464847439, 0.9685580875472037,
       10.735066469162126},
  };
  for (const Row& r : rows) {
    const ProcedureResult got = lcc_forward(r.lat, r.lon, r.cone);
    ASSERT_EQ(output_names(got), "x y k gamma") << r.lat << ", " << r.lon;
    EXPECT_EQ(residual(got), 0.0);
    EXPECT_NEAR(out(got, "x"), r.x, 1e-5) << r.source << " " << r.lat << ", " << r.lon;
    EXPECT_NEAR(out(got, "y"), r.y, 1e-5) << r.source << " " << r.lat << ", " << r.lon;
    EXPECT_TRUE(near_rel(out(got, "k"), r.k, 1e-9)) << r.source << " " << r.lat << ", " << r.lon;
    EXPECT_NEAR(out(got, "gamma"), r.gamma, 1e-9) << r.source << " " << r.lat << ", " << r.lon;
  }
  // The worked example's figures digit for digit, and the false origin shifts x and y only.
  const ProcedureResult plain = lcc_forward(40, -100, k_lcc_example);
  EXPECT_EQ(out(plain, "x"), -339643.77848);
  EXPECT_EQ(out(plain, "y"), 1904595.04641);
  EXPECT_EQ(out(plain, "k"), 0.994666043649);
  Cone shifted = k_lcc_example;
  shifted.FE = 700000.0;
  shifted.FN = 6600000.0;
  const ProcedureResult moved = lcc_forward(40, -100, shifted);
  EXPECT_NEAR(out(moved, "x"), 700000 - 339643.77848, 1e-5);
  EXPECT_NEAR(out(moved, "y"), 6600000 + 1904595.04641, 1e-5);
  EXPECT_EQ(out(moved, "k"), out(plain, "k"));
  EXPECT_EQ(out(moved, "gamma"), out(plain, "gamma"));
}

TEST(Projections3Lambert, OriginAndWrappedLongitudes) {
  // The origin of the southern cone: the convergence, a negative zero there, comes out as 0.0.
  const ProcedureResult origin = lcc_forward(-30, 135, k_lcc_south);
  EXPECT_EQ(out(origin, "x"), 0.0);
  EXPECT_EQ(out(origin, "y"), 0.0);
  EXPECT_EQ(out(origin, "gamma"), 0.0);
  EXPECT_FALSE(std::signbit(out(origin, "gamma")));
  // Δλ is wrapped: lon -175 about lon0 170 is 15 degrees east, and lon 260 is lon -100.
  const Cone east{33, 45, 23, 170};
  EXPECT_NEAR(out(lcc_forward(40, -175, east), "gamma"), 15 * 0.6304962513888, 1e-9);
  EXPECT_EQ(out(lcc_forward(40, 260, k_lcc_example), "x"), out(lcc_forward(40, -100, k_lcc_example), "x"));
  // The tangent cone's convergence at Δλ = 10 degrees.
  EXPECT_NEAR(out(lcc_forward(50, 20, {45, 45, 40, 10}), "gamma"), 7.0710678, 5e-8);
}

TEST(Projections3Lambert, InverseUndoesTheForward) {
  struct Row {
    const char* what;
    Cone cone;
    double lat, lon;
  };
  const Row rows[] = {
      {"north", k_lcc_example, 40, -100},
      {"north, far east", k_lcc_example, 25, -80},
      {"north, false origin", {44, 49, 46.5, 3, "GRS80", 700000.0, 6600000.0}, 48.85, 2.35},
      {"south", k_lcc_south, -30, 140},
      {"south, near its apex", k_lcc_south, -85, 100},
      {"tangent", {45, 45, 40, 10, "WGS84"}, 35, -5},
      {"antimeridian", {30, 60, 45, 170, "WGS84"}, 50, -175},
      {"the meridian opposite the central one", k_lcc_example, 40, 84},
      {"the same, from the west", k_lcc_example, 40, -276},
  };
  for (const Row& r : rows) {
    const ProcedureResult fwd = lcc_forward(r.lat, r.lon, r.cone);
    const ProcedureResult inv = lcc_inverse(out(fwd, "x"), out(fwd, "y"), r.cone);
    ASSERT_EQ(output_names(inv), "lat lon") << r.what;
    EXPECT_EQ(residual(inv), 0.0) << r.what;
    EXPECT_NEAR(out(inv, "lat"), r.lat, 1e-9) << r.what;
    const double dlon = std::remainder(out(inv, "lon") - r.lon, 360.0);
    EXPECT_NEAR(dlon, 0.0, 1e-9) << r.what;
    EXPECT_GT(out(inv, "lon"), -180.0) << r.what;
    EXPECT_LE(out(inv, "lon"), 180.0) << r.what;
  }
  // The worked example comes back exactly after the rounding.
  const ProcedureResult back = lcc_inverse(-339643.77848, 1904595.04641, k_lcc_example);
  EXPECT_EQ(out(back, "lat"), 40.0);
  EXPECT_EQ(out(back, "lon"), -100.0);
}

TEST(Projections3Lambert, InverseAtTheApexAndOffTheCone) {
  const double rho0 = rho0_of(k_lcc_example, false);
  EXPECT_NEAR(rho0, 9615816.7304, 1e-4);
  EXPECT_EQ(error_of(lcc_inverse(0, rho0, k_lcc_example)), "the point is the apex of the cone");
  EXPECT_EQ(error_of(lcc_inverse(0, rho0 - 1000, k_lcc_example)), "the point lies too close to a pole");
  // Beyond the apex on the central meridian: θ = π lies outside the sector π n of the developed cone.
  EXPECT_EQ(error_of(lcc_inverse(0, rho0 + 1000000, k_lcc_example)), "the point lies outside the projected area");
  EXPECT_EQ(error_of(lcc_inverse(0, 10615816.7304, k_lcc_example)), "the point lies outside the projected area");
  // The same for a southern cone, whose apex lies below its origin.
  const double rho0_south = rho0_of(k_lcc_south, false);
  EXPECT_LT(rho0_south, 0.0);
  EXPECT_EQ(error_of(lcc_inverse(0, rho0_south, k_lcc_south)), "the point is the apex of the cone");
  EXPECT_EQ(error_of(lcc_inverse(0, rho0_south - 3000000, k_lcc_south)), "the point lies outside the projected area");
  // A longitude within 5e-10 above -180 is written -180.0, the same meridian: this grid point is the
  // 12-digit forward of (30, -179.9999999999) about lon0 0, which pyproj inverts to -179.99999999973588.
  const Cone greenwich{33, 45, 23, 0};
  const ProcedureResult edge = lcc_inverse(-8094757.16605, 13133724.2034, greenwich);
  EXPECT_EQ(out(edge, "lon"), -180.0);
  EXPECT_NEAR(out(edge, "lat"), 30.0, 1e-9);
}

TEST(Projections3Lambert, ForwardRefusesInputsInOrder) {
  struct Row {
    double lat, lon, lat1, lat2, lat0, lon0;
    const char* ellipsoid;
    double FE;
    const char* message;
  };
  const Row rows[] = {
      {95, 0, 33, 45, 23, -96, "grs80", 0, "the ellipsoid must be WGS84 or GRS80"},  // case-sensitive, first
      {k_nan, -100, 33, 45, 23, -96, "GRS80", 0, "lat must be a finite number"},
      {90, -100, 33, 45, 23, -96, "GRS80", 0, "lat must lie strictly between -90 and 90 degrees"},
      {90.5, -100, 33, 45, 23, -96, "GRS80", 0, "lat must lie strictly between -90 and 90 degrees"},
      {89.5, 600, 33, 45, 23, -96, "GRS80", 0, "lon must be a longitude in degrees (-540 to 540)"},
      {40, k_inf, 33, 45, 23, -96, "GRS80", 0, "lon must be a finite number"},
      {89.0000001, -100, 33, 45, 23, -96, "GRS80", 0, "the latitude must lie within 89 degrees of the equator"},
      {40, -100, 33, 45, 23, 541, "GRS80", 0, "lon0 must be a longitude in degrees (-540 to 540)"},
      {40, -100, 33, 45, 23, -96, "GRS80", k_inf, "the false easting and northing must be a finite number"},
      {40, -100, 89.5, 45, 23, -96, "GRS80", 0, "lat1 must lie within 89 degrees of the equator"},
      {40, -100, 33, k_nan, 23, -96, "GRS80", 0, "lat2 must be a finite number"},
      {40, -100, 33, 45, -90, -96, "GRS80", 0, "lat0 must lie strictly between -90 and 90 degrees"},
      {40, -100, 30, -30, 23, -96, "GRS80", 0, "the standard parallels must not be symmetric about the equator"},
      {40, -100, 0.000001, 0, 23, -96, "GRS80", 0, "the standard parallels must not be symmetric about the equator"},
      {-80, -100, 33, 45, 23, -96, "GRS80", 0, "the point lies too close to the pole opposite the cone's apex"},
      {80, 140, -20, -40, -30, 135, "WGS84", 0, "the point lies too close to the pole opposite the cone's apex"},
  };
  for (const Row& r : rows) {
    const Cone c{r.lat1, r.lat2, r.lat0, r.lon0, r.ellipsoid, r.FE};
    EXPECT_EQ(error_of(lcc_forward(r.lat, r.lon, c)), r.message) << r.message;
  }
  // The limits themselves pass: lat 89, lat -79.999 on a northern cone, an origin at -89.
  EXPECT_EQ(output_names(lcc_forward(89, -100, k_lcc_example)), "x y k gamma");
  EXPECT_EQ(output_names(lcc_forward(-79.999, -100, k_lcc_example)), "x y k gamma");
  EXPECT_EQ(output_names(lcc_forward(40, -100, {33, 45, -89, -96})), "x y k gamma");
}

TEST(Projections3Lambert, InverseRefusesInputsInOrder) {
  struct Row {
    double x, y, lat1, lat0, lon0;
    const char* ellipsoid;
    double FN;
    const char* message;
  };
  const Row rows[] = {
      {k_nan, 0, 33, 23, -96, "WGS 84", 0, "the ellipsoid must be WGS84 or GRS80"},
      {k_nan, 0, 33, 23, -96, "GRS80", 0, "x and y must be a finite number"},
      {0, -k_inf, 33, 23, -96, "GRS80", 0, "x and y must be a finite number"},
      {0, 0, 33, 23, k_nan, "GRS80", 0, "lon0 must be a finite number"},
      {0, 0, 33, 23, -96, "GRS80", k_nan, "the false easting and northing must be a finite number"},
      {0, 0, 95, 23, -96, "GRS80", 0, "lat1 must lie strictly between -90 and 90 degrees"},
      {0, 0, 33, 89.5, -96, "GRS80", 0, "lat0 must lie within 89 degrees of the equator"},
      {0, 0, -45, 23, -96, "GRS80", 0, "the standard parallels must not be symmetric about the equator"},
  };
  for (const Row& r : rows) {
    const Cone c{r.lat1, 45, r.lat0, r.lon0, r.ellipsoid, 0.0, r.FN};
    EXPECT_EQ(error_of(lcc_inverse(r.x, r.y, c)), r.message) << r.message;
  }
}

}  // namespace
}  // namespace telvar::model
