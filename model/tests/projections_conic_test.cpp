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
// --- Close and nearly symmetric standard parallels ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <span>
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

// One forward reference row: the point, its grid coordinates, k and the fourth output (the Lambert's
// convergence gamma, the Albers's h).
struct ForwardRow {
  const char* source;
  Cone cone;
  double lat, lon, x, y, k, fourth;
};

// Each row through the forward `id`, whose outputs are `names`: x and y within 1e-5 m, k and the fourth
// within 1e-9, and a second run that agrees exactly.
void expect_forward_rows(const char* id, const char* names, const char* fourth, std::span<const ForwardRow> rows) {
  for (const ForwardRow& r : rows) {
    const ProcedureResult got = conic(id, "lat", r.lat, "lon", r.lon, r.cone);
    const std::string where = std::string(r.source) + " " + std::to_string(r.lat) + ", " + std::to_string(r.lon);
    ASSERT_EQ(output_names(got), names) << where;
    EXPECT_EQ(residual(got), 0.0) << where;
    EXPECT_NEAR(out(got, "x"), r.x, 1e-5) << where;
    EXPECT_NEAR(out(got, "y"), r.y, 1e-5) << where;
    EXPECT_NEAR(out(got, "k"), r.k, 1e-9) << where;
    EXPECT_NEAR(out(got, fourth), r.fourth, 1e-9) << where;
  }
}

// A point for a round trip through a forward and its inverse.
struct TripRow {
  const char* what;
  Cone cone;
  double lat, lon;
};

// The inverse of each point's rounded forward comes back within 1e-9 degrees, its longitude in
// (-180, 180], and a second run of the inverse agrees exactly.
void expect_round_trips(const char* forward_id, const char* inverse_id, std::span<const TripRow> rows) {
  for (const TripRow& r : rows) {
    const ProcedureResult fwd = conic(forward_id, "lat", r.lat, "lon", r.lon, r.cone);
    const ProcedureResult inv = conic(inverse_id, "x", out(fwd, "x"), "y", out(fwd, "y"), r.cone);
    ASSERT_EQ(output_names(inv), "lat lon") << r.what;
    EXPECT_EQ(residual(inv), 0.0) << r.what;
    EXPECT_NEAR(out(inv, "lat"), r.lat, 1e-9) << r.what;
    EXPECT_NEAR(std::remainder(out(inv, "lon") - r.lon, 360.0), 0.0, 1e-9) << r.what;
    EXPECT_GT(out(inv, "lon"), -180.0) << r.what;
    EXPECT_LE(out(inv, "lon"), 180.0) << r.what;
  }
}

// One refused request: the point (lat, lon) of a forward or (x, y) of an inverse, the cone, the false
// easting, and the message of the check that must fail first.
struct RefusalRow {
  double a, b, lat1, lat2, lat0, lon0;
  const char* ellipsoid;
  double FE;
  const char* message;
};

void expect_refusals(const char* id, const char* a_name, const char* b_name, std::span<const RefusalRow> rows) {
  for (const RefusalRow& r : rows) {
    const Cone c{r.lat1, r.lat2, r.lat0, r.lon0, r.ellipsoid, r.FE};
    EXPECT_EQ(error_of(conic(id, a_name, r.a, b_name, r.b, c)), r.message) << r.message;
  }
}

// The documented cones.
const Cone k_lcc_example{33, 45, 23, -96};
const Cone k_lcc_south{-20, -40, -30, 135, "WGS84"};
const Cone k_aea_example{29.5, 45.5, 23, -96};
const Cone k_aea_south{-18, -36, 0, 132};

// --- Lambert conformal conic ---

TEST(ProjectionsLambert, ForwardMatchesTheWorkedExampleAndProj) {
  const Cone france{44, 49, 46.5, 3, "GRS80", 700000.0, 6600000.0};
  const ForwardRow rows[] = {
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
  expect_forward_rows("orv_lambert_conformal_conic_forward", "x y k gamma", "gamma", rows);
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

TEST(ProjectionsLambert, OriginAndWrappedLongitudes) {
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

TEST(ProjectionsLambert, InverseUndoesTheForward) {
  const TripRow rows[] = {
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
  expect_round_trips("orv_lambert_conformal_conic_forward", "orv_lambert_conformal_conic_inverse", rows);
  // The worked example comes back exactly after the rounding.
  const ProcedureResult back = lcc_inverse(-339643.77848, 1904595.04641, k_lcc_example);
  EXPECT_EQ(out(back, "lat"), 40.0);
  EXPECT_EQ(out(back, "lon"), -100.0);
}

TEST(ProjectionsLambert, InverseAtTheApexAndOffTheCone) {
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

TEST(ProjectionsLambert, ForwardRefusesInputsInOrder) {
  const RefusalRow rows[] = {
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
  expect_refusals("orv_lambert_conformal_conic_forward", "lat", "lon", rows);
  // The limits themselves pass: lat 89, lat -79.999 on a northern cone, an origin at -89.
  EXPECT_EQ(output_names(lcc_forward(89, -100, k_lcc_example)), "x y k gamma");
  EXPECT_EQ(output_names(lcc_forward(-79.999, -100, k_lcc_example)), "x y k gamma");
  EXPECT_EQ(output_names(lcc_forward(40, -100, {33, 45, -89, -96})), "x y k gamma");
}

TEST(ProjectionsLambert, InverseRefusesInputsInOrder) {
  const RefusalRow rows[] = {
      {k_nan, 0, 33, 45, 23, -96, "WGS 84", 0, "the ellipsoid must be WGS84 or GRS80"},
      {k_nan, 0, 33, 45, 23, -96, "GRS80", 0, "x and y must be a finite number"},
      {0, -k_inf, 33, 45, 23, -96, "GRS80", 0, "x and y must be a finite number"},
      {0, 0, 33, 45, 23, k_nan, "GRS80", 0, "lon0 must be a finite number"},
      {0, 0, 33, 45, 23, -96, "GRS80", k_nan, "the false easting and northing must be a finite number"},
      {0, 0, 95, 45, 23, -96, "GRS80", 0, "lat1 must lie strictly between -90 and 90 degrees"},
      {0, 0, 33, 45, 89.5, -96, "GRS80", 0, "lat0 must lie within 89 degrees of the equator"},
      {0, 0, -45, 45, 23, -96, "GRS80", 0, "the standard parallels must not be symmetric about the equator"},
  };
  expect_refusals("orv_lambert_conformal_conic_inverse", "x", "y", rows);
}

// --- Albers equal-area ---

TEST(ProjectionsAlbers, ForwardMatchesTheDocumentedValuesAndProj) {
  const ForwardRow rows[] = {
      // The two documented questions: the Part's figures at 12 digits.
      {"documented", k_aea_example, 40, -100, -338390.587551, 1894100.14004, 0.990968602864, 1.00911370664},
      {"documented", k_aea_south, -25, 135, 299362.220846, -2706085.97953, 0.988573442887, 1.01155863249},
      {"pyproj", k_aea_example, 25, -80, 1627221.6676271658, 355425.773584545, 1.0122171849501191, 0.9879302730978092},
      {"pyproj", k_aea_example, 49, -123, -1973543.5656160659, 3170476.218370211, 1.0125062346411446,
       0.9876482393447678},
      {"pyproj", k_aea_south, -12.4, 130.8, -132855.82146225552, -1308327.4974731165, 1.0181660607711889,
       0.9821580570087525},
      {"pyproj", k_aea_south, -42.9, 147.3, 1285927.1684046988, -4765986.3491652915, 1.0315366279364415,
       0.9694275247964586},
      // Tangent cone.
      {"pyproj", {50, 50, 45, 10, "WGS84"}, 60, 25, 847819.6528249526, 1747040.7961191174, 1.0197487083049364,
       0.9806337500008901},
      {"pyproj", {50, 50, 45, 10, "WGS84"}, 40, -5, -1288651.1856538288, -421523.52249724744, 1.0128208742667315,
       0.9873414197306822},
      // Across the antimeridian from the central meridian.
      {"pyproj", {40, 60, 50, -170, "WGS84"}, 55, 175, -941655.3585626076, 657867.1442302294, 0.9873891666961939,
       1.0127718975274314},
  };
  expect_forward_rows("orv_albers_equal_area_forward", "x y k h", "h", rows);
  // Equal area: k h = 1 but for the rounding of each to 12 digits.
  for (const ForwardRow& r : rows) {
    const ProcedureResult got = aea_forward(r.lat, r.lon, r.cone);
    EXPECT_NEAR(out(got, "k") * out(got, "h"), 1.0, 1e-11) << r.lat << ", " << r.lon;
  }
  const ProcedureResult doc = aea_forward(40, -100, k_aea_example);
  EXPECT_EQ(out(doc, "x"), -338390.587551);
  EXPECT_EQ(out(doc, "y"), 1894100.14004);
  EXPECT_EQ(out(doc, "k"), 0.990968602864);
  EXPECT_EQ(out(doc, "h"), 1.00911370664);
  // lon 260 is lon -100.
  EXPECT_EQ(out(aea_forward(40, 260, k_aea_example), "x"), out(doc, "x"));
}

TEST(ProjectionsAlbers, OriginAndStandardParallels) {
  Cone shifted = k_aea_example;
  shifted.FE = 1000000.0;
  shifted.FN = -500000.0;
  const ProcedureResult origin = aea_forward(23, -96, shifted);
  EXPECT_EQ(out(origin, "x"), 1000000.0);
  EXPECT_EQ(out(origin, "y"), -500000.0);
  const ProcedureResult plain = aea_forward(23, -96, k_aea_example);
  EXPECT_EQ(out(plain, "x"), 0.0);
  EXPECT_FALSE(std::signbit(out(plain, "x")));
  EXPECT_EQ(out(plain, "y"), 0.0);
  // True scale along the standard parallels, and along the one parallel of a tangent cone.
  for (double lat : {29.5, 45.5}) {
    const ProcedureResult r = aea_forward(lat, -90, k_aea_example);
    EXPECT_EQ(out(r, "k"), 1.0) << lat;
    EXPECT_EQ(out(r, "h"), 1.0) << lat;
  }
  EXPECT_EQ(out(aea_forward(50, 30, {50, 50, 45, 10, "WGS84"}), "k"), 1.0);
}

TEST(ProjectionsAlbers, InverseMatchesProjAndUndoesTheForward) {
  struct Row {
    const char* source;
    Cone cone;
    double x, y, lat, lon;
  };
  const Row documented[] = {
      {"documented", k_aea_example, -338796.0, 1952260.0, 40.5185245587, -100.033951495},
      {"documented", k_aea_south, 300000, -2700000, -24.9455667384, 135.00495475},
      {"pyproj", k_aea_example, -338796.0, 1952260.0, 40.51852455866965, -100.03395149537268},
      {"pyproj", k_aea_south, 300000, -2700000, -24.945566738392657, 135.00495474979252},
  };
  for (const Row& r : documented) {
    const ProcedureResult got = aea_inverse(r.x, r.y, r.cone);
    ASSERT_EQ(output_names(got), "lat lon") << r.x;
    EXPECT_EQ(residual(got), 0.0);
    EXPECT_NEAR(out(got, "lat"), r.lat, 1e-9) << r.source << " " << r.x;
    EXPECT_NEAR(out(got, "lon"), r.lon, 1e-9) << r.source << " " << r.x;
  }
  const TripRow trips[] = {
      {"north", k_aea_example, 40, -100},
      {"north, false origin", {29.5, 45.5, 23, -96, "GRS80", 1000000.0, -500000.0}, 49, -123},
      {"south", k_aea_south, -25, 135},
      {"south, near its apex", k_aea_south, -88, 60},
      {"tangent", {50, 50, 45, 10, "WGS84"}, 40, -5},
      {"antimeridian", {29.5, 45.5, 23, -170}, 40, 179},
      {"the meridian opposite the central one", k_aea_example, 40, 84},
  };
  expect_round_trips("orv_albers_equal_area_forward", "orv_albers_equal_area_inverse", trips);
  // The documented forwards come back exactly after the rounding.
  const ProcedureResult back = aea_inverse(-338390.587551, 1894100.14004, k_aea_example);
  EXPECT_EQ(out(back, "lat"), 40.0);
  EXPECT_EQ(out(back, "lon"), -100.0);
  const ProcedureResult back_south = aea_inverse(299362.220846, -2706085.97953, k_aea_south);
  EXPECT_EQ(out(back_south, "lat"), -25.0);
  EXPECT_EQ(out(back_south, "lon"), 135.0);
}

TEST(ProjectionsAlbers, InverseOutsideTheProjectedArea) {
  const double rho0 = rho0_of(k_aea_example, true);
  // The apex side: the image of the north pole is a circle about the apex; its centre and the ring
  // inside it are outside, as is everything beyond the image of the south pole.
  EXPECT_EQ(error_of(aea_inverse(0, rho0, k_aea_example)), "the point lies outside the projected area");
  EXPECT_EQ(error_of(aea_inverse(0, rho0 - 30000000, k_aea_example)), "the point lies outside the projected area");
  // Beyond the apex on the central meridian, at the radius of latitude 40: no point maps there.
  EXPECT_EQ(error_of(aea_inverse(0, 17970896.44, k_aea_example)), "the point lies outside the projected area");
  // Near the stretched pole away from a southern cone's apex, the rounded forward of latitude 89
  // resolves just beyond 89; that of 88.99 comes back within a hair.
  const ProcedureResult r89 = aea_forward(89, -100, k_aea_south);
  EXPECT_EQ(error_of(aea_inverse(out(r89, "x"), out(r89, "y"), k_aea_south)), "the point lies too close to a pole");
  const ProcedureResult r8899 = aea_forward(88.99, -100, k_aea_south);
  EXPECT_NEAR(out(aea_inverse(out(r8899, "x"), out(r8899, "y"), k_aea_south), "lat"), 88.99, 1e-7);
}

TEST(ProjectionsAlbers, RefusesInputsInOrder) {
  const RefusalRow rows[] = {
      {95, 0, 29.5, 45.5, 23, -96, "grs80", 0, "the ellipsoid must be WGS84 or GRS80"},
      {90, -100, 29.5, 45.5, 23, -96, "GRS80", 0, "lat must lie strictly between -90 and 90 degrees"},
      {89.5, -100, 29.5, 45.5, 23, -96, "GRS80", 0, "the latitude must lie within 89 degrees of the equator"},
      {40, 541, 29.5, 45.5, 23, -96, "GRS80", 0, "lon must be a longitude in degrees (-540 to 540)"},
      {40, -100, 29.5, 45.5, 23, k_inf, "GRS80", 0, "lon0 must be a finite number"},
      {40, -100, 29.5, 45.5, 23, -96, "GRS80", k_nan, "the false easting and northing must be a finite number"},
      {40, -100, 89.5, 45.5, 23, -96, "GRS80", 0, "lat1 must lie within 89 degrees of the equator"},
      {40, -100, 29.5, 45.5, 91, -96, "GRS80", 0, "lat0 must lie strictly between -90 and 90 degrees"},
      {40, -100, 30, -30, 23, -96, "GRS80", 0, "the standard parallels must not be symmetric about the equator"},
  };
  expect_refusals("orv_albers_equal_area_forward", "lat", "lon", rows);
  EXPECT_EQ(output_names(aea_forward(89, -100, k_aea_example)), "x y k h");
  EXPECT_EQ(output_names(aea_forward(40, -100, {30.000002, -30, 23, -96})), "x y k h");  // |sum| 2e-6 passes

  const RefusalRow inverse_rows[] = {
      {0, 0, 29.5, 45.5, 23, -96, "WGS 84", 0, "the ellipsoid must be WGS84 or GRS80"},
      {k_nan, 0, 29.5, 45.5, 23, -96, "GRS80", 0, "x and y must be a finite number"},
      {0, 0, 29.5, 45.5, 23, 600, "GRS80", 0, "lon0 must be a longitude in degrees (-540 to 540)"},
      {0, 0, 29.5, 45.5, 23, -96, "GRS80", -k_inf, "the false easting and northing must be a finite number"},
      {0, 0, 29.5, k_nan, 23, -96, "GRS80", 0, "lat2 must be a finite number"},
  };
  expect_refusals("orv_albers_equal_area_inverse", "x", "y", inverse_rows);
}

// --- Close and nearly symmetric standard parallels ---

// Reference: mpmath at 50 digits (python3-mpmath 1.2.1), Snyder's n, F and C and the forward formulas of
// both cones from the exact doubles of the inputs, on WGS84. Parallels a hair apart (the differences in
// n cancel) and nearly symmetric about the equator (n near 0, the cone's radii near 1e14 m): before, the
// first were 1.85 m off at 1e-9 degrees and 19 m at 1e-10, the second 2 to 11 cm off in y, and the
// inverses of the second up to 0.7 m. Tolerance 1e-4 m in x and y (the 12-digit rounding is 1e-5 m at
// 2e7 m), 1e-10 relative in k; the inverse of the reference point comes back within 1e-9 degrees. PROJ
// 9.1.1 (python3-pyproj 3.4.1) agrees within 2e-6 m on the rows 1e-9 degrees apart; on the others its own
// differences are off by 3 mm to 4 cm.
TEST(ProjectionsConicCloseParallels, MatchMpmathAsTheParallelsMeet) {
  constexpr bool k_lcc = false;
  constexpr bool k_aea = true;
  struct Row {
    bool albers;
    Cone cone;
    double lat, lon, x, y, k;
  };
  const Row rows[] = {
      {k_lcc, {45, 45.000000001, 40, 0, "WGS84"}, 60, 10, 578421.75511935406, 2281898.8703109789, 1.0392341635421425},
      {k_lcc, {45, 45.0000000001, 40, 0, "WGS84"}, 60, 10, 578421.75512077294, 2281898.8703125353, 1.0392341635446503},
      {k_lcc, {45, 45.000001, 40, 0, "WGS84"}, 60, 10, 578421.75354438133, 2281898.8685834035, 1.039234160758477},
      {k_lcc, {45, 45.0001, 40, 0, "WGS84"}, 60, 10, 578421.59746606899, 2281898.697382303, 1.039233884899844},
      {k_lcc, {-30.0000001, -30, -35, 145, "WGS84"}, -40, 150, 433633.03839617415, -569493.29451713064, 1.0159294366884919},
      {k_lcc, {-20, 20.000002, 0, 0, "WGS84"}, 10, 30, 3139412.5597139499, 1044854.1482452946, 0.9544663653717346},
      {k_lcc, {-20, 20.000002, 0, 0, "WGS84"}, -35, -60, -6278825.2116147056, -3891261.8884375697, 1.1463378799886433},
      {k_lcc, {-20, 20.0000011, 0, 0, "WGS84"}, 80, 179, 18731827.937990373, 14567718.295729628, 5.3959915199699082},
      {k_aea, {45, 45.000000001, 40, 0, "WGS84"}, 60, 10, 583945.06059410135, 2236023.0497580375, 1.0491577317589921},
      {k_aea, {45, 45.000001, 40, 0, "WGS84"}, 60, 10, 583945.05849647873, 2236023.0522377202, 1.0491577280367357},
      {k_aea, {-45, -45.00000001, -40, 0, "WGS84"}, 60, 10, 1830545.413932438, 7813654.1404396838, 3.2888896643975629},
      {k_aea, {-30.0000001, -30, -35, 145, "WGS84"}, -40, 150, 434151.00466946022, -559068.98675947875, 1.0171429447417283},
      {k_aea, {-20, 20.000002, 0, 0, "WGS84"}, 10, 30, 3139412.5594092368, 1170440.9181248569, 0.95446636527909358},
      {k_aea, {-20, 20.000002, 0, 0, "WGS84"}, -35, -60, -6278825.2054989188, -3871244.0834952674, 1.1463378788720717},
      {k_aea, {-20, 20.0000011, 0, 0, "WGS84"}, 80, 179, 18731828.196357938, 6665903.3349894677, 5.3959915943966643},
  };
  for (const Row& r : rows) {
    const std::string where = std::string(r.albers ? "Albers " : "Lambert ") + std::to_string(r.cone.lat1) + " " +
                              std::to_string(r.cone.lat2) + " at " + std::to_string(r.lat) + ", " + std::to_string(r.lon);
    const ProcedureResult fwd = r.albers ? aea_forward(r.lat, r.lon, r.cone) : lcc_forward(r.lat, r.lon, r.cone);
    EXPECT_EQ(residual(fwd), 0.0) << where;
    EXPECT_NEAR(out(fwd, "x"), r.x, 1e-4) << where;
    EXPECT_NEAR(out(fwd, "y"), r.y, 1e-4) << where;
    EXPECT_TRUE(near_rel(out(fwd, "k"), r.k, 1e-10)) << where;
    const ProcedureResult inv = r.albers ? aea_inverse(r.x, r.y, r.cone) : lcc_inverse(r.x, r.y, r.cone);
    EXPECT_NEAR(out(inv, "lat"), r.lat, 1e-9) << where;
    EXPECT_NEAR(out(inv, "lon"), r.lon, 1e-9) << where;
  }
}

}  // namespace
}  // namespace telvar::model
