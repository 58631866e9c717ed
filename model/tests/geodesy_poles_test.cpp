// Geodesics along a meridian and over a pole, through the capabilities that run the direct or the
// inverse problem: an arc that passes a pole goes on down the opposite meridian.
// Reference values: GeographicLib 2.1.2's GeodSolve (Debian package geographiclib-tools), run once with
// `-p 12` (direct: "lat1 lon1 azi1 s12"; inverse with `-i`; a midpoint as the direct problem from the
// first point along the inverse's azi1 for half its s12). Longitudes are compared modulo 360.
#include <gtest/gtest.h>

#include <cmath>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_deg_tolerance = 1e-9;    // latitudes, longitudes and azimuths, degrees
constexpr double k_length_tolerance = 1e-10;  // lengths, relative

// The difference of two angles in degrees brought into [-180, 180].
double angle_gap(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(TruthPolesDestination, ArcsOverAPoleLandOnTheOppositeMeridian) {
  struct Case {
    const char* source;
    double lat1, lon1, azimuth, distance;
    const char* ellipsoid;
    double lat2, lon2, azimuth2;
  };
  const Case cases[] = {
      {"GeodSolve 85 0 0 800000", 85, 0, 0, 800000, "WGS84", 87.837434286794945, 180, 180},
      {"GeodSolve -e 6378137 1/298.257222101 85 0 0 800000", 85, 0, 0, 800000, "GRS80", 87.837434286912369, 180,
       180},
      {"GeodSolve 85 30 0 800000", 85, 30, 0, 800000, "WGS84", 87.837434286794945, -150, 180},
      {"GeodSolve 85 0 360 800000", 85, 0, 360, 800000, "WGS84", 87.837434286794945, 180, 180},
      {"GeodSolve 85 0 0.001 800000", 85, 0, 0.001, 800000, "WGS84", 87.837434284281883, 179.996695814783237,
       179.997690364662219},
      {"GeodSolve 89.99 0 0 10000", 89.99, 0, 0, 10000, "WGS84", 89.920469659177158, 180, 180},
      {"GeodSolve 60 100 0 15000000", 60, 100, 0, 15000000, "WGS84", -14.920032862495306, -80, 180},
      {"GeodSolve 0 0 0 15000000", 0, 0, 0, 15000000, "WGS84", 45.170849381446160, 180, 180},
      {"GeodSolve -88 0 180 800000", -88, 0, 180, 800000, "WGS84", -84.837423562629539, 180, 0},
      {"GeodSolve -85 -45 180 1000000", -85, -45, 180, 1000000, "WGS84", -86.046774503843352, 135, 0},
      {"GeodSolve -30 0 180 15000000", -30, 0, 180, 15000000, "WGS84", -15.224387876506334, 180, 0},
      // Along a meridian without reaching a pole the longitude stays.
      {"GeodSolve 10 5 0 2000000", 10, 5, 0, 2000000, "WGS84", 28.066893038223160, 5, 0},
      {"GeodSolve -89 120 0 500000", -89, 120, 0, 500000, "WGS84", -84.523315708215193, 120, 0},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = run("orv_geodesic_destination", {{"lat1", num(c.lat1)},
                                                               {"lon1", num(c.lon1)},
                                                               {"azimuth", num(c.azimuth)},
                                                               {"distance", num(c.distance)},
                                                               {"ellipsoid", text(c.ellipsoid)}});
    ASSERT_EQ(output_names(r), "lat2 lon2 azimuth2") << c.source;
    EXPECT_NEAR(out(r, "lat2"), c.lat2, k_deg_tolerance) << c.source;
    EXPECT_NEAR(angle_gap(out(r, "lon2"), c.lon2), 0.0, k_deg_tolerance) << c.source << ": " << out(r, "lon2");
    EXPECT_NEAR(angle_gap(out(r, "azimuth2"), c.azimuth2), 0.0, k_deg_tolerance) << c.source;
  }
}

TEST(TruthPolesInverse, MidpointsAndProjectionAcrossAPole) {
  struct Case {
    const char* source;
    double lat1, lon1, lat2, lon2;
    double lat_mid, lon_mid;  // NaN longitude: the midpoint is the pole itself
    double distance;
  };
  const double pole = std::nan("");
  const Case cases[] = {
      {"GeodSolve -i 85 0 80 180; 85 0 0 837640.7230111632", 85, 0, 80, 180, 87.500429966925822, 180,
       1675281.4460223264},
      {"GeodSolve -i 80 0 85 180; 80 0 0 837640.7230111632", 80, 0, 85, 180, 87.500429966925822, 0,
       1675281.4460223264},
      {"GeodSolve -i 85 0 85 180; 85 0 0 558455.58864647675", 85, 0, 85, -180, 90, pole, 1116911.1772929535},
      {"GeodSolve -i -80 10 -85 -170; -80 10 180 837640.7230111632", -80, 10, -85, -170, -87.500429966925822, 10,
       1675281.4460223264},
      {"GeodSolve -i 10 20 50 20; 10 20 0 2217496.10422488905", 10, 20, 50, 20, 30.029205782541759, 20,
       4434992.2084497781},
      {"GeodSolve -i 50 20 10 20; 50 20 180 2217496.10422488905", 50, 20, 10, 20, 30.029205782541755, 20,
       4434992.2084497781},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = run("orv_geodesic_midpoint", {{"lat1", num(c.lat1)},
                                                            {"lon1", num(c.lon1)},
                                                            {"lat2", num(c.lat2)},
                                                            {"lon2", num(c.lon2)},
                                                            {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "lat_mid lon_mid distance") << c.source;
    EXPECT_NEAR(out(r, "lat_mid"), c.lat_mid, k_deg_tolerance) << c.source;
    if (!std::isnan(c.lon_mid)) {
      EXPECT_NEAR(angle_gap(out(r, "lon_mid"), c.lon_mid), 0.0, k_deg_tolerance) << c.source << ": " << out(r, "lon_mid");
    }
    EXPECT_TRUE(near_rel(out(r, "distance"), c.distance, k_length_tolerance)) << c.source;
  }

  // The projection centred on one side of the pole sees the other side straight ahead (GeodSolve -i 80 0 80
  // 180: azi1 0, s12 2233651.7147516990).
  const ProcedureResult p = run("orv_azimuthal_equidistant_forward", {{"lat", num(80)},
                                                                      {"lon", num(180)},
                                                                      {"lat0", num(80)},
                                                                      {"lon0", num(0)},
                                                                      {"ellipsoid", text("WGS84")},
                                                                      {"FE", num(0)},
                                                                      {"FN", num(0)}});
  ASSERT_EQ(output_names(p), "x y distance azimuth");
  EXPECT_NEAR(angle_gap(out(p, "azimuth"), 0), 0.0, k_deg_tolerance);
  EXPECT_TRUE(near_rel(out(p, "distance"), 2233651.7147516990, k_length_tolerance));
  EXPECT_TRUE(near_rel(out(p, "y"), 2233651.7147516990, k_length_tolerance));
}

}  // namespace
}  // namespace telvar::model
