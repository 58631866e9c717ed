// The world-map projections through the procedure runner: equirectangular and cylindrical equal-area
// (sphere), sinusoidal (ellipsoid), Mollweide (sphere) and Tissot's indicatrix of five spherical
// projections. Exact rows are the worked values of the capabilities, rounded to 12 significant digits
// as the computes round them; reference rows name their source and tolerance.
//
// --- Equirectangular and cylindrical equal-area ---
// --- Sinusoidal ---
// --- Mollweide ---
// --- Tissot's indicatrix ---
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "kernels/mollweide.h"
#include "projections_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// NaN and infinity feed the refusal rows. NaN compares false with every number, so a range test
// written as a pair of comparisons could let it pass; the rows therefore expect the finite-number
// message for it where an angle is checked.
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// --- Equirectangular and cylindrical equal-area ---

std::string equirectangular(double lat, double lon, double lat_ts, double lat0, double lon0, double R) {
  // The text is either the outputs as name=value pairs or the refusal message, so the worked-value
  // rows and the refusal rows can share this helper.
  return solve_text("orv_equirectangular_forward",
                    {{"lat", lat}, {"lon", lon}, {"lat_ts", lat_ts}, {"lat0", lat0}, {"lon0", lon0}, {"R", R}});
}

std::string cylindrical_equal_area(double lat, double lon, double lat_ts, double lon0, double R) {
  // There is no lat0 here: y is counted from the equator. The arguments after lat_ts therefore
  // differ from those of the equirectangular helper, and both are plain doubles, so a swapped lon0
  // and R would still compile.
  return solve_text("orv_cylindrical_equal_area_forward",
                    {{"lat", lat}, {"lon", lon}, {"lat_ts", lat_ts}, {"lon0", lon0}, {"R", R}});
}

// The rows follow x = R·cos(lat_ts)·Δλ and y = R·(lat − lat0), with the angles in radians. For the
// second row Δλ is 30 − 20 = 10°, or 0.174533, and 6371007·cos 30°·0.174533 gives x = 962977.37.
TEST(ProjectionsEquirectangular, WorkedValuesAndTheWrappedLongitude) {
  struct Case {
    double lat, lon, lat_ts, lat0, lon0, R;
    // The whole text is compared, so the names, their order, the digits and a zero written as 0.0
    // and not -0.0 are pinned together.
    const char* expected;
  };
  // The difference lon − lon0 is wrapped, not the longitude alone: 179 − (−179) = 358 becomes −2°,
  // and −0.0349066·6371000 gives −222389.85. A half turn in either direction must end at the
  // positive edge, or one meridian would be drawn on both sides of the map.
  const Case cases[] = {
      {45, 10, 0, 0, 0, 6371000, "x=1111949.26645 y=5003771.69901"},
      {-20, 30, 30, 0, 20, 6371007, "x=962977.370511 y=-2223900.97635"},
      {0, 179, 0, 0, -179, 6371000, "x=-222389.853289 y=0.0"},  // 358° is -2°
      {0, 180, 0, 0, 0, 6371000, "x=20015086.796 y=0.0"},       // ±180 and ±540 all give +180
      {0, -180, 0, 0, 0, 6371000, "x=20015086.796 y=0.0"},
      {0, 540, 0, 0, 0, 6371000, "x=20015086.796 y=0.0"},
      {0, -540, 0, 0, 0, 6371000, "x=20015086.796 y=0.0"},
      {0, 360, 0, 0, 0, 6371000, "x=0.0 y=0.0"},
      {10, 0, 0, 90, 0, 6371000, "x=0.0 y=-8895594.13156"},  // a pole as the latitude of origin
  };
  // The expected text doubles as the failure label, because several rows share the same latitude
  // and radius.
  for (const Case& c : cases)
    EXPECT_EQ(equirectangular(c.lat, c.lon, c.lat_ts, c.lat0, c.lon0, c.R), c.expected) << c.expected;
}

// Here x = R·cos(lat_ts)·Δλ and y = R·sin(lat)/cos(lat_ts). The same cosine multiplies one and
// divides the other, which is what keeps areas true.
TEST(ProjectionsCylindricalEqualArea, WorkedValues) {
  // At latitude 45 with standard parallel 45 the sine and the cosine cancel, so y is the radius
  // itself; x is 6371000·0.707107·0.174533 = 786266.87.
  EXPECT_EQ(cylindrical_equal_area(45, 10, 45, 0, 6371000), "x=786266.866639 y=6371000.0");
  // With R = 1 the result is the bare formula: y = −0.5/0.866025 = −0.57735 and x =
  // 0.866025·2.094395 = 1.8138.
  EXPECT_EQ(cylindrical_equal_area(-30, 120, 30, 0, 1), "x=1.81379936423 y=-0.57735026919");
  EXPECT_EQ(cylindrical_equal_area(0, 20, 0, 20, 1), "x=0.0 y=0.0");
  // A standard parallel near the pole makes y large without bound, never a division by zero.
  EXPECT_EQ(output_names(run_inputs("orv_cylindrical_equal_area_forward",
                                    {{"lat", 89.999}, {"lon", 0}, {"lat_ts", 89.9999999}, {"lon0", 0}, {"R", 1}})),
            "x y");
}

// Reference: python3-pyproj 3.4.1 (PROJ 9.1.1): +proj=eqc, cea and moll with +R, +proj=sinu on the
// ellipsoid. Tolerance 1e-10 relative.
TEST(ProjectionsWorldMaps, MatchProj) {
  // One table serves procedures with different inputs, so a row carries its procedure id and its
  // own named inputs.
  struct Case {
    const char* id;
    // An initializer_list does not own its elements. The arrays live as long as the table because
    // they are written directly in its braces; a row filled in by later assignment would be left
    // pointing at a dead array.
    std::initializer_list<In> inputs;
    double x, y;
  };
  // The rows put the central meridian away from 0 so that a dropped or reversed lon0 shows. In the
  // first Mollweide row −135 − 30 = −165°, hence the large negative x; in the second 100 − (−20) =
  // 120°, hence a positive one.
  const Case cases[] = {
      {"orv_equirectangular_forward",
       {{"lat", -35.5}, {"lon", 75.25}, {"lat_ts", 30}, {"lat0", 10}, {"lon0", 20}, {"R", 6371000}},
       5320444.12634896,
       -5059369.162327423},
      {"orv_cylindrical_equal_area_forward",
       {{"lat", 25}, {"lon", -10}, {"lat_ts", 40}, {"lon0", -60}, {"R", 6371000}},
       4259012.78295433,
       3514810.3608550173},
      {"orv_mollweide_forward",
       {{"lat", 62.5}, {"lon", -135}, {"lon0", 30}, {"R", 6371000}},
       -10159432.701165786,
       7104291.858940148},
      {"orv_mollweide_forward", {{"lat", -75}, {"lon", 100}, {"lon0", -20}, {"R", 1}}, 0.7979165783331873,
       -1.2813557811501246},
      {"orv_sinusoidal_forward",
       {{"lat", 51.5}, {"lon", -0.13}, {"lon0", -3}, {"ellipsoid", "WGS84"}},
       199294.2827560405,
       5707712.251672105},
      {"orv_sinusoidal_forward",
       {{"lat", -33.5}, {"lon", 151.25}, {"lon0", 100}, {"ellipsoid", "GRS80"}},
       4762280.365517258,
       -3708202.501402169},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = run_inputs(c.id, c.inputs);
    // A residual of 0.0 says only that the repeated compute agreed with the first. It does not
    // show that the numbers are right, which is why the comparison with PROJ follows.
    EXPECT_EQ(residual(r), 0.0);
    // The label adds the reference x to the id, since an id can occur in two rows.
    EXPECT_TRUE(near_rel(out(r, "x"), c.x, 1e-10)) << c.id << " " << c.x;
    EXPECT_TRUE(near_rel(out(r, "y"), c.y, 1e-10)) << c.id << " " << c.x;
  }
}

// Many rows hold several bad inputs at once, and the message then shows which check ran first. The
// order pinned is lat, lon, lat_ts, lon0, R, with lat0 between lat_ts and lon0 for the
// equirectangular case.
TEST(ProjectionsCylindrical, RefuseInputsInOrder) {
  struct Case {
    double lat, lon, lat_ts, lat0, lon0, R;
    const char* message;
  };
  // Both projections must give the same message for a row. A bad lat0 of 91 can therefore stand
  // only in rows refused at lat_ts or earlier; in a lon0 or R row it would stop the
  // equirectangular projection first, while the other never sees it.
  const Case both[] = {
      {90, 0, 90, 91, 0, 0, "lat must lie strictly between -90 and 90 degrees"},
      {-90, 0, 0, 0, 0, 1, "lat must lie strictly between -90 and 90 degrees"},
      {0, -541, 90, 91, 0, 0, "lon must be a longitude in degrees (-540 to 540)"},
      {0, 0, 90, 91, 0, 0, "lat_ts must lie strictly between -90 and 90 degrees"},
      {0, 0, k_nan, 91, 0, 0, "lat_ts must be a finite number"},
      {0, 0, 0, 0, 541, 0, "lon0 must be a longitude in degrees (-540 to 540)"},
      {0, 0, 0, 0, 0, 0, "the radius R must be a positive number"},
      {0, 0, 0, 0, 0, -1, "the radius R must be a positive number"},
      {0, 0, 0, 0, 0, k_inf, "the radius R must be a positive number"},
  };
  // The equal-area call simply leaves out the lat0 column of the row.
  for (const Case& c : both) {
    EXPECT_EQ(equirectangular(c.lat, c.lon, c.lat_ts, c.lat0, c.lon0, c.R), c.message) << c.message;
    EXPECT_EQ(cylindrical_equal_area(c.lat, c.lon, c.lat_ts, c.lon0, c.R), c.message) << c.message;
  }
  // The latitude of origin is the equirectangular projection's alone, and comes before lon0.
  EXPECT_EQ(equirectangular(0, 0, 0, 91, 541, 1), "lat0 must lie between -90 and 90 degrees");
  // A latitude just inside the open bound is accepted: 89.999° is 1.5707788735 radians, which is y
  // itself when R is 1.
  EXPECT_EQ(equirectangular(89.999, 0, 0, 0, 0, 1), "x=0.0 y=1.5707788735");
}

// --- Sinusoidal ---

ProcedureResult sinusoidal(double lat, double lon, double lon0, const char* ellipsoid = "WGS84") {
  // This returns the result rather than its text, because the tests below compare outputs with
  // those of another procedure and look at sign bits.
  return run_inputs("orv_sinusoidal_forward", {{"lat", lat}, {"lon", lon}, {"lon0", lon0}, {"ellipsoid", ellipsoid}});
}

// The northing must be the meridian arc from the equator, whatever the longitude, and x must be
// odd in the longitude difference: with lon0 at 50, the longitudes 20 and 80 are −30° and +30°
// away.
TEST(ProjectionsSinusoidal, NorthingIsTheMeridianArcAndEastingTheParallelArc) {
  // The list ends at ±89.9, the last latitudes the projection accepts, and takes both hemispheres
  // so that a lost sign in the arc shows.
  for (const double lat : {-89.9, -45.0, -0.5, 12.25, 60.0, 89.9}) {
    // The arc depends on latitude alone, so it is computed once for the three longitudes. Its
    // ellipsoid must be the one passed to the projection below.
    const ProcedureResult arc = run_inputs("orv_meridian_arc", {{"lat1", 0}, {"lat2", lat}, {"ellipsoid", "GRS80"}});
    for (const double lon : {-170.0, 0.0, 33.0}) {
      const ProcedureResult r = sinusoidal(lat, lon, 0, "GRS80");
      EXPECT_EQ(residual(r), 0.0);
      // This is exact equality with no tolerance, so the two procedures must agree in every digit
      // they give. A change to the arc or its rounding in one of them alone fails here.
      EXPECT_EQ(out(r, "y"), out(arc, "m2")) << lat << ", " << lon;
    }
    // Mirrored longitude differences mirror x.
    EXPECT_EQ(out(sinusoidal(lat, 20, 50), "x"), -out(sinusoidal(lat, 80, 50), "x")) << lat;
  }
  // On the equator x is a·Δλ in radians; at the origin both are 0.0, never -0.0.
  EXPECT_EQ(solve_text("orv_sinusoidal_forward", {{"lat", 0}, {"lon", 10}, {"lon0", 0}, {"ellipsoid", "WGS84"}}),
            "x=1113194.90793 y=0.0");
  // The point lies on the equator and on its own central meridian, −30 − (−30) = 0, so both
  // coordinates are zero.
  const ProcedureResult origin = sinusoidal(0, -30, -30);
  // An equality test cannot do this job, since -0.0 == 0.0 is true; only the sign bit tells the
  // two zeros apart.
  EXPECT_FALSE(std::signbit(out(origin, "x")));
  EXPECT_FALSE(std::signbit(out(origin, "y")));
  // The ellipsoids differ only in the flattening, which x and y both feel away from the equator.
  EXPECT_NE(out(sinusoidal(45, 10, 0, "WGS84"), "y"), out(sinusoidal(45, 10, 0, "GRS80"), "y"));
}

// The order pinned is the ellipsoid, the open ±90 range of lat, lon, the 89.9 degree limit, then
// lon0. The latitude is thus judged in two steps, with the longitude check between them.
TEST(ProjectionsSinusoidal, RefusesInputsInOrder) {
  struct Case {
    double lat, lon, lon0;
    const char* ellipsoid;
    const char* message;
  };
  // The first row has a bad latitude too, yet the ellipsoid is named, and lower case is not
  // accepted. At 89.95 the latitude passes the ±90 test, so a longitude of 541 is reported before
  // the 89.9 limit, while a lon0 of 541 is reported after it.
  const Case cases[] = {
      {95, 0, 0, "wgs84", "the ellipsoid must be WGS84 or GRS80"},
      {90, 0, 0, "WGS84", "lat must lie strictly between -90 and 90 degrees"},
      {k_nan, 0, 0, "WGS84", "lat must be a finite number"},
      {89.95, 541, 0, "WGS84", "lon must be a longitude in degrees (-540 to 540)"},
      {89.95, 0, 541, "WGS84", "the latitude must lie within 89.9 degrees of the equator"},
      {-89.95, 0, 0, "WGS84", "the latitude must lie within 89.9 degrees of the equator"},
      {0, 0, k_inf, "WGS84", "lon0 must be a finite number"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(sinusoidal(c.lat, c.lon, c.lon0, c.ellipsoid)), c.message) << c.message;
  // The limit is inclusive: 89.9 itself still gives outputs.
  EXPECT_EQ(output_names(sinusoidal(89.9, 0, 0)), "x y");
}

// --- Mollweide ---

std::string mollweide(double lat, double lon, double lon0, double R) {
  // As with the cylindrical helpers, a refusal comes back as its message in place of the outputs.
  return solve_text("orv_mollweide_forward", {{"lat", lat}, {"lon", lon}, {"lon0", lon0}, {"R", R}});
}

// With 2θ + sin 2θ = π·sin φ, the map is x = (2√2/π)·R·Δλ·cos θ and y = √2·R·sin θ.
TEST(ProjectionsMollweide, WorkedValues) {
  struct Case {
    double lat, lon, lon0, R;
    const char* expected;
  };
  // On the equator θ is 0, so Δλ = π leaves 2√2. The rows at −30 and 30 degrees have the same |y|
  // and differ only in Δλ: −60 − 10 = −70° against 190 wrapped to −170°. At 89.99 y is just short
  // of √2 = 1.41421356.
  const Case cases[] = {
      {0, 180, 0, 1, "x=2.82842712475 y=0.0"},  // 2√2
      {0, -180, 0, 1, "x=2.82842712475 y=0.0"},  // -180 wraps to +180
      {0, 540, 0, 1, "x=2.82842712475 y=0.0"},
      {45, 90, 0, 1, "x=1.13972502513 y=0.837273472104"},
      {-30, -60, 10, 1, "x=-1.00619678407 y=-0.571303746545"},
      {30, 190, 0, 1, "x=-2.44362076131 y=0.571303746545"},  // 190 wraps to -170
      {89.99, 0, 0, 1, "x=0.0 y=1.41420586914"},
  };
  for (const Case& c : cases) EXPECT_EQ(mollweide(c.lat, c.lon, c.lon0, c.R), c.expected) << c.expected;
}

// Reference: mpmath at 40 digits (python3-mpmath 1.2.1), θ by bisection of 2δ − sin 2δ = π(1 − sin φ) in
// δ = π/2 − |θ|, 1 − sin φ as 2 sin²(ε/2) with ε the exact complement 90 − |lat| of the double latitude;
// lon 180, lon0 0, R 6371000 m. Tolerance 1e-9 relative at every latitude. Newton's method on θ itself
// gave x = 0 (1.1e-9 m) at 89.9999999 and 2758.946 m at 89.9999.
TEST(ProjectionsMollweide, HoldsItsDigitsUpToThePoles) {
  struct Case {
    double lat, x, y;
  };
  // Between the rows at 89.9999999 and 89.999999999999 y changes by about 0.00001 m, while x falls
  // from 27.6 m to 0.013 m. A loss of digits in cos θ therefore shows in x long before y. The two
  // southern rows repeat northern ones with y negated and x unchanged.
  const Case cases[] = {
      {10.0, 17850471.15833656, 1232660.4789432737},
      {44.999, 14522535.484363371, 5334160.9252394784},  // either side of the change of method
      {45.001, 14522217.052142284, 5334377.655604913},
      {60, 11661087.62223857, 6869064.0458958164},
      {75.5, 7462358.551662818, 8201072.0769669012},
      {85, 3727318.3075605822, 8815103.8881303565},
      {89.5, 806535.03867714781, 9000925.358419906},
      {89.99, 59437.985848581014, 9009905.5922611956},
      {89.999, 12805.539158153799, 9009952.3308695545},
      {89.9999, 2758.8699116201082, 9009954.5002824072},
      {89.99999, 594.3805057291866, 9009954.6009776294},
      {89.999999, 128.05539783281425, 9009954.6056514876},
      {89.9999996, 69.519166214357489, 9009954.6058119389},
      {89.9999999, 27.588698088327062, 9009954.6058684289},
      {89.99999999, 5.9438025689905479, 9009954.6058784984},
      {89.999999999999, 0.012760765173584972, 9009954.6058789886},
      {-89.9999999, 27.588698088327062, -9009954.6058684289},
      {-89.9999, 2758.8699116201082, -9009954.5002824072},
  };
  for (const Case& c : cases) {
    // Longitude 180 gives the widest x on each parallel, 2√2·R·cos θ, so the column tests cos θ
    // directly.
    const ProcedureResult r = run_inputs("orv_mollweide_forward", {{"lat", c.lat}, {"lon", 180}, {"lon0", 0}, {"R", 6371000}});
    EXPECT_EQ(residual(r), 0.0) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "x"), c.x, 1e-9)) << c.lat << " x " << out(r, "x");
    EXPECT_TRUE(near_rel(out(r, "y"), c.y, 1e-9)) << c.lat << " y " << out(r, "y");
  }
  // The same point also goes in as a JSON request with the radius given as text with its unit. The
  // answer must be the 89.9999999 row above at 12 digits: 27.588698088327062 becomes
  // 27.5886980883.
  EXPECT_EQ(engine_values(R"({"key": "orv_mollweide_forward", "inputs": {"lat": 89.9999999, "lon": 180, "lon0": 0,)"
                          R"( "R": "6371000 m"}})"),
            "x=27.5886980883 y=9009954.60587");
}

// The angle at the pole itself, and the exact zero of cos θ there.
TEST(ProjectionsMollweide, AngleAtThePole) {
  for (const double sign : {1.0, -1.0}) {
    // The kernel is called directly because the procedure refuses latitudes of ±90. In doubles the
    // cosine of 1.5707963267948966 is about 6e-17, so an angle passed through a plain cosine would
    // miss the exact zero expected next.
    const auto [c, s] = orv_mollweide_angle(V(sign * 1.5707963267948966), V(0.0));
    EXPECT_EQ(c.py().as_float(), 0.0);
    EXPECT_EQ(s.py().as_float(), sign);
  }
}

// The order pinned is lat, lon, lon0, R. The first rows also carry R = 0, which must stay
// unreported until the angles have passed.
TEST(ProjectionsMollweide, RefusesInputsInOrder) {
  struct Case {
    double lat, lon, lon0, R;
    const char* message;
  };
  // For the radius, zero, negative, infinite and NaN values share one message, unlike the angles,
  // where a value that is not finite has its own.
  const Case cases[] = {
      {90, 0, 0, 0, "lat must lie strictly between -90 and 90 degrees"},
      {-90, 0, 0, 0, "lat must lie strictly between -90 and 90 degrees"},
      {0, 540.5, 0, 0, "lon must be a longitude in degrees (-540 to 540)"},
      {0, 0, 540.5, 0, "lon0 must be a longitude in degrees (-540 to 540)"},
      {0, 0, k_nan, 0, "lon0 must be a finite number"},
      {0, 0, 0, 0, "the radius R must be a positive number"},
      {0, 0, 0, -2, "the radius R must be a positive number"},
      {0, 0, 0, k_inf, "the radius R must be a positive number"},
      {0, 0, 0, k_nan, "the radius R must be a positive number"},
  };
  for (const Case& c : cases) EXPECT_EQ(mollweide(c.lat, c.lon, c.lon0, c.R), c.message) << c.message;
}

// --- Tissot's indicatrix ---

std::string tissot(const char* projection, double lat, double lon) {
  // There is no radius and no central meridian among the inputs: the scales are ratios, and lon is
  // already the difference from the central meridian.
  return solve_text("orv_tissot_indicatrix", {{"projection", projection}, {"lat", lat}, {"lon", lon}});
}

// The seven outputs are tied together: s = h·k·sin θ′ = a·b, and sin(ω/2) = (a − b)/(a + b).
TEST(ProjectionsTissot, WorkedValues) {
  struct Case {
    const char* projection;
    double lat, lon;
    const char* expected;
  };
  // For the equal-area cylinder at 45°, a = √2 and b = 1/√2, so a·b = 1 and (a − b)/(a + b) = 1/3,
  // which gives ω = 2·19.4712 = 38.9424°. The two sinusoidal rows differ in the sign of both
  // angles and must give the same ellipse.
  const Case cases[] = {
      {"mercator", 0, 0, "h=1.0 k=1.0 theta_prime=90.0 a=1.0 b=1.0 omega=0.0 s=1.0"},
      {"equirectangular", 0, 0, "h=1.0 k=1.0 theta_prime=90.0 a=1.0 b=1.0 omega=0.0 s=1.0"},
      {"cylindrical_equal_area", 0, 0, "h=1.0 k=1.0 theta_prime=90.0 a=1.0 b=1.0 omega=0.0 s=1.0"},
      {"sinusoidal", 0, 0, "h=1.0 k=1.0 theta_prime=90.0 a=1.0 b=1.0 omega=0.0 s=1.0"},
      {"mollweide", 0, 0,
       "h=1.11072073454 k=0.900316316157 theta_prime=90.0 a=1.11072073454 b=0.900316316157 omega=12.0111042035 "
       "s=1.0"},
      // A circle to 12 digits: equal axes and no angular distortion.
      {"mercator", 60, 0, "h=2.0 k=2.0 theta_prime=90.0 a=2.0 b=2.0 omega=0.0 s=4.0"},
      {"cylindrical_equal_area", 45, 0,
       "h=0.707106781187 k=1.41421356237 theta_prime=90.0 a=1.41421356237 b=0.707106781187 omega=38.942441269 s=1.0"},
      {"equirectangular", 45, 0,
       "h=1.0 k=1.41421356237 theta_prime=90.0 a=1.41421356237 b=1.0 omega=19.7585638946 s=1.41421356237"},
      {"sinusoidal", 40, 30,
       "h=1.05511825024 k=1.0 theta_prime=71.3986812236 a=1.18234186958 b=0.845779064182 omega=19.104631309 s=1.0"},
      {"sinusoidal", -40, -30,
       "h=1.05511825024 k=1.0 theta_prime=71.3986812236 a=1.18234186958 b=0.845779064182 omega=19.104631309 s=1.0"},
      {"mollweide", 50, 100,
       "h=1.29970223711 k=1.0630080706 theta_prime=46.3692507281 a=1.5501868645 b=0.645083520509 "
       "omega=48.6984184462 s=1.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(tissot(c.projection, c.lat, c.lon), c.expected) << c.projection << c.lat;
}

// Reference: python3-pyproj 3.4.1 (PROJ 9.1.1), Proj.get_factors on +R=1 (+proj=merc, eqc, cea, sinu,
// moll): meridional and parallel scale, meridian-parallel angle, Tissot semi-axes, angular distortion
// and areal scale, all numerical derivatives. Tolerance 1e-8 relative.
TEST(ProjectionsTissot, MatchesProj) {
  struct Case {
    const char* projection;
    double lat, lon;
    double h, k, theta_prime, a, b, omega, s;
  };
  // The reference carries the noise of its numerical derivatives, such as h = 1.000000000001 for
  // the equirectangular projection, where the exact value is 1. This is why the tolerance is wider
  // than in the other comparisons with PROJ. The second point of each pair is south-west of the
  // origin, to catch a sign that leaks into a scale.
  const Case cases[] = {
      {"mercator", 35, 25, 1.2207745888004329, 1.2207745887626769, 90.0, 1.2207745887815549, 1.2207745887815549, 0.0,
       1.4902905966147744},
      {"mercator", -62, -150, 2.1300544684632605, 2.1300544682034666, 90.0, 2.1300544683333635, 2.1300544683333635,
       0.0, 4.537132038066929},
      {"equirectangular", 35, 25, 1.000000000001, 1.2207745887626769, 90.0, 1.2207745887626764, 1.0000000000010005,
       11.410776413443385, 1.2207745887638979},
      {"equirectangular", -62, -150, 0.9999999999954489, 2.1300544682034666, 90.0, 2.1300544682034666,
       0.9999999999954489, 42.327358702043746, 2.1300544681937725},
      {"cylindrical_equal_area", 35, 25, 0.8191520442735188, 1.2207745887626769, 90.0, 1.2207745887626766,
       0.8191520442735192, 22.709240362557093, 0.9999999999821111},
      {"cylindrical_equal_area", -62, -150, 0.4694715627751033, 2.1300544682034666, 90.0, 2.1300544682034666,
       0.4694715627751034, 79.40511848343593, 0.9999999999835731},
      {"sinusoidal", 35, 25, 1.0308419080735671, 0.9999999999489219, 75.94920119331333, 1.132933934527593,
       0.8826640013812869, 14.265260536218172, 0.99999999995077},
      {"sinusoidal", -62, -150, 2.518584888551796, 0.9999999999651977, 23.39378642186398, 2.6841138330490204,
       0.37256244041335185, 98.26598434406296, 0.9999999999879788},
      {"mollweide", 35, 25, 1.0407769384885517, 0.9711724037148638, 81.62697408950287, 1.084522437799494,
       0.92206483250168, 9.287743740637117, 0.9999999999539042},
      {"mollweide", -62, -150, 1.9514204919802516, 1.192061957412749, 25.460137725428826, 2.2428233618648115,
       0.4458665880110172, 83.87801836706679, 0.9999999998660621},
  };
  for (const Case& c : cases) {
    const ProcedureResult r =
        run_inputs("orv_tissot_indicatrix", {{"projection", c.projection}, {"lat", c.lat}, {"lon", c.lon}});
    EXPECT_EQ(residual(r), 0.0);
    // Pairing names with values lets one loop check the seven outputs and name the one that fails.
    const std::pair<const char*, double> want[] = {{"h", c.h}, {"k", c.k}, {"theta_prime", c.theta_prime},
                                                   {"a", c.a}, {"b", c.b}, {"omega", c.omega},
                                                   {"s", c.s}};
    for (const auto& [name, value] : want)
      EXPECT_TRUE(near_rel(out(r, name), value, 1e-8)) << c.projection << " " << c.lat << " " << name;
  }
}

TEST(ProjectionsTissot, TheEqualAreaProjectionsKeepTheArealScaleOne) {
  // The grid has 11 latitudes and 9 longitudes. The steps are whole numbers, exact in doubles, so
  // the loops do reach the end values 80 and 180, which are the limits of the procedure.
  for (const char* projection : {"cylindrical_equal_area", "sinusoidal", "mollweide"})
    for (double lat = -80; lat <= 80; lat += 16)
      for (double lon = -180; lon <= 180; lon += 45) {
        const ProcedureResult r =
            run_inputs("orv_tissot_indicatrix", {{"projection", projection}, {"lat", lat}, {"lon", lon}});
        // Exact equality holds only because outputs are rounded to 12 digits, which absorbs the
        // last-bit error of the product.
        EXPECT_EQ(out(r, "s"), 1.0) << projection << " " << lat << " " << lon;
        EXPECT_EQ(residual(r), 0.0);
      }
}

TEST(ProjectionsTissot, RefusesInputsInOrder) {
  struct Case {
    const char* projection;
    double lat, lon;
    const char* message;
  };
  const char* unknown =
      "the projection must be one of mercator, equirectangular, cylindrical_equal_area, sinusoidal, mollweide";
  // Latitude 90 must give the general ±90 message and not the 80 degree one, so the wider range is
  // tested before the narrower. The first row is wrong in its three inputs and must name only the
  // projection.
  const Case cases[] = {
      {"Mercator", 95, k_nan, unknown},  // no coercion at the compute: letter case counts
      {"mercator ", 0, 0, unknown},
      {"mercator", 90, 0, "lat must lie strictly between -90 and 90 degrees"},
      {"mercator", k_inf, 0, "lat must be a finite number"},
      {"mercator", 80.5, 0, "the latitude must lie within 80 degrees of the equator"},
      {"mercator", -80.5, 0, "the latitude must lie within 80 degrees of the equator"},
      {"mercator", 0, k_inf, "lon must be a finite number"},
      {"mercator", 0, 180.5, "the longitude from the central meridian must lie between -180 and 180"},
      {"sinusoidal", 0, -180.5, "the longitude from the central meridian must lie between -180 and 180"},
  };
  for (const Case& c : cases) EXPECT_EQ(tissot(c.projection, c.lat, c.lon), c.message) << c.message;
  // The four corners of the accepted range are themselves valid; a refusal message would not
  // contain the areal scale.
  for (const double lat : {80.0, -80.0})
    for (const double lon : {180.0, -180.0}) EXPECT_NE(tissot("mollweide", lat, lon).find("s=1.0"), std::string::npos);
}

}  // namespace
}  // namespace telvar::model
