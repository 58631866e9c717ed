// The notation and map-scale capabilities through the whole solve: the documented questions' forms and
// their perturbed checks solve, and refusals reach the answer with their message, coercion first.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using testing_support::solve_answer;

const std::set<std::string> k_keys = {"orv_mgrs_encode",
                                      "orv_geohash_encode",
                                      "orv_geohash_decode",
                                      "orv_dms_to_decimal",
                                      "orv_decimal_to_dms",
                                      "orv_map_scale_ground_distance",
                                      "orv_map_scale_from_distances"};

TEST(NotationSolve, DocumentedFormsAndTheirChecksSolve) { testing_support::expect_documented_forms_solve(k_keys); }

// Coercion runs before the compute: it reads 11.0 as the integer 11 and refuses what the pack's bounds
// exclude with its own message; the computes' refusals reach the answer as sentences.
TEST(NotationSolve, AnswersAfterCoercion) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* answer;
  };
  const Case cases[] = {
      {"orv_mgrs_encode", R"({"lat": 84.0001, "lon": 0})",
       "INVALID_INPUT MGRS grid reference of a point (1 m): UTM covers latitudes from 80 S to 84 N (polar regions "
       "use UPS)."},
      {"orv_geohash_encode", R"({"lat": 57.64911, "lon": 10.40744, "precision": 11.0})", "SOLVED"},
      {"orv_geohash_encode", R"({"lat": 57.64911, "lon": 10.40744, "precision": 13})",
       "INVALID_INPUT precision: must be at most 12, got 13."},
      {"orv_geohash_decode", R"({"geohash": "u4pruaqqvj"})",
       "INVALID_INPUT Decode a geohash: cell centre and size: a geohash uses the characters 0-9 and b-z without a, "
       "i, l, o."},
      {"orv_dms_to_decimal", R"({"degrees": 51, "minutes": 60, "seconds": 38, "hemisphere": "N"})",
       "INVALID_INPUT minutes: must be at most 59, got 60."},
      {"orv_dms_to_decimal", R"({"degrees": 51, "minutes": 28, "seconds": 38, "hemisphere": "n"})", "SOLVED"},
      {"orv_dms_to_decimal", R"({"degrees": 90, "minutes": 0, "seconds": 0.0001, "hemisphere": "S"})",
       "INVALID_INPUT Degrees, minutes and seconds to decimal degrees: a latitude is at most 90 and a longitude at "
       "most 180 degrees."},
      {"orv_decimal_to_dms", R"({"decimal": 90.0000001, "axis": "latitude"})",
       "INVALID_INPUT Decimal degrees to degrees, minutes and seconds: a latitude is at most 90 and a longitude at "
       "most 180 degrees in size."},
      {"orv_map_scale_ground_distance", R"({"map_distance": "0.1 m", "scale": 3})", "SOLVED"},
      {"orv_map_scale_from_distances", R"({"map_distance": "5 cm", "ground_distance": "50 mm"})",
       "INVALID_INPUT Map scale (representative fraction) from a map and a ground distance: the ground distance must "
       "exceed the map distance."},
  };
  for (const Case& c : cases) EXPECT_EQ(solve_answer(c.key, c.inputs), c.answer) << c.key << " " << c.inputs;
}

}  // namespace
}  // namespace telvar::model
