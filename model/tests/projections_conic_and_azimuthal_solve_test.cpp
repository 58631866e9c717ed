// The conic and azimuthal projections through the whole solve: every documented form of their pack
// and each of its checks solves, the coercion of the ellipsoid's name comes before the compute, and
// a refusal reaches the answer with the capability's name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

const std::set<std::string> k_keys = {
    "orv_lambert_conformal_conic_forward",
    "orv_lambert_conformal_conic_inverse",
    "orv_albers_equal_area_forward",
    "orv_albers_equal_area_inverse",
    "orv_lambert_azimuthal_equal_area_forward",
    "orv_azimuthal_equidistant_forward",
};

using testing_support::solve_answer;

TEST(ProjectionsConicAndAzimuthalSolve, DocumentedFormsAndTheirChecksSolve) { testing_support::expect_documented_forms_solve(k_keys); }

TEST(ProjectionsConicAndAzimuthalSolve, NamesAreCoercedBeforeTheComputeAndRefusalsCarryTheMessage) {
  // The choice's coercion matches the name without regard to case; the compute itself does not.
  EXPECT_EQ(solve_answer("orv_lambert_conformal_conic_forward",
                         R"({"lat": 40, "lon": -100, "lat1": 33, "lat2": 45, "lat0": 23, "lon0": -96,)"
                         R"( "ellipsoid": "grs80"})"),
            "SOLVED");
  EXPECT_EQ(solve_answer("orv_lambert_conformal_conic_inverse",
                         R"({"x": 0, "y": "10615816.7304 m", "lat1": 33, "lat2": 45, "lat0": 23, "lon0": -96,)"
                         R"( "ellipsoid": "GRS80"})"),
            "INVALID_INPUT Inverse Lambert conformal conic projection (two standard parallels): the point lies "
            "outside the projected area.");
  EXPECT_EQ(solve_answer("orv_albers_equal_area_inverse",
                         R"({"x": 0, "y": "17970896.44 m", "lat1": 29.5, "lat2": 45.5, "lat0": 23, "lon0": -96,)"
                         R"( "ellipsoid": "GRS80"})"),
            "INVALID_INPUT Inverse Albers equal-area conic projection: the point lies outside the projected area.");
}

}  // namespace
}  // namespace telvar::model
