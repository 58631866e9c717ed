// Questions in words as people write them: the capability chosen by what is asked, every written value
// placed by its meaning, the asked value as an independent tool gives it; and a question whose values do
// not all go anywhere shows which did not and no answer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ask/ask.h"
#include "base/json.h"
#include "runner/registration.h"

using namespace telvar;

namespace {

const Json* answer_value(const Json& result, std::string_view name) {
  const Json* answer = result.find("answer");
  const Json* values = answer ? answer->find("values") : nullptr;
  if (!values || !values->is_array()) return nullptr;
  for (const Json& row : values->items())
    if (row.is_array() && row.size() >= 2 && row.items()[0].is_string() && row.items()[0].as_string() == name)
      return &row.items()[1];
  return nullptr;
}

struct WordsCase {
  const char* question;
  const char* capability;
  const char* output;
  double want;      // a number, or NaN when `text` is wanted
  double within;
  const char* text;
  const char* source;
};

constexpr double k_text = std::numeric_limits<double>::quiet_NaN();

TEST(WordsQuestions, AnsweredWithTheValueOfAnIndependentTool) {
  const std::vector<WordsCase> cases = {
      {"what UTM zone is New York, 40.7128 N 74.0060 W?", "orv_utm_zone", "zone", 18, 0, "", "GeoConvert -u"},
      {"what UTM zone is Sydney, 33.8688 S 151.2093 E?", "orv_utm_zone", "zone", 56, 0, "", "GeoConvert -u"},
      {"what is the MGRS reference of 40.6892, -74.0445?", "orv_mgrs_encode", "mgrs", k_text, 0, "18TWL8073504695",
       "GeoConvert -m -p 0"},
      {"ECEF coordinates of latitude 45.5, longitude 10, height 200 m?", "orv_geodetic_to_ecef", "X", 4410232.423,
       0.01, "", "pyproj EPSG:4979 to EPSG:4978"},
      {"ECEF coordinates of latitude -33.9, longitude 18.4, height 50 m?", "orv_geodetic_to_ecef", "Z",
       -3537273.235, 0.01, "", "pyproj EPSG:4979 to EPSG:4978"},
      {"what's the scale if 5 cm on the map is 2 km on the ground?", "orv_map_scale_from_distances", "scale", 40000,
       1e-6, "", "exact arithmetic"},
      {"ground distance for 4 cm on a 1:25000 map?", "orv_map_scale_ground_distance", "ground_distance", 1000, 1e-9,
       "", "exact arithmetic"},
      {"ground distance for 7 cm on a 1:50 000 map?", "orv_map_scale_ground_distance", "ground_distance", 3500,
       1e-9, "", "exact arithmetic"},
      {"which web map tile is 52.2, 0.12 in at zoom 12?", "orv_web_map_tile", "tile_y", 1349, 0, "",
       "pyproj EPSG:3857, floor"},
      {"how long is one degree of longitude at 45 degrees north?", "orv_parallel_arc", "distance", 78846.835, 0.01,
       "", "pyproj Geod WGS84, N cos(phi) pi/180"},
      {"how long is one degree of longitude at 60 degrees south?", "orv_parallel_arc", "distance", 55800.002, 0.01,
       "", "pyproj Geod WGS84, N cos(phi) pi/180"},
      {"convert 48\xC2\xB0" "51'24\"N to decimal degrees", "orv_dms_to_decimal", "decimal", 48.856667, 1e-6, "",
       "exact arithmetic"},
      {"convert 51.4772 N to degrees, minutes and seconds", "orv_decimal_to_dms", "minutes", 28, 0, "",
       "exact arithmetic"},
      {"geohash of 48.8584, 2.2945 with 8 characters", "orv_geohash_encode", "geohash", k_text, 0, "u09tunqu",
       "the issue's reference"},
  };
  const Model& model = model::model_get();
  for (const WordsCase& c : cases) {
    const Json result = ask_question(model, c.question);
    EXPECT_EQ(result.string_or("outcome"), "SOLVED") << c.question << "\n" << result.string_or("message");
    EXPECT_EQ(result.string_or("capability"), c.capability) << c.question;
    const Json* got = answer_value(result, c.output);
    ASSERT_NE(got, nullptr) << c.question;
    if (std::isnan(c.want)) {
      ASSERT_TRUE(got->is_string()) << c.question;
      EXPECT_EQ(got->as_string(), c.text) << c.question << " (" << c.source << ")";
    } else {
      ASSERT_TRUE(got->is_number()) << c.question;
      EXPECT_NEAR(got->as_double(), c.want, c.within) << c.question << " (" << c.source << ")";
    }
  }
}

TEST(WordsQuestions, ValuesThatGoNowhereAreNamedAndNothingIsAnswered) {
  const Model& model = model::model_get();
  const Json result = ask_question(model, "what UTM zone is New York, 40.7128 N 74.0060 W, 17 and 3?");
  EXPECT_EQ(result.string_or("outcome"), "NEEDS_INPUT");
  EXPECT_EQ(result.find("answer"), nullptr);
  const Json* unplaced = result.find("unplaced");
  ASSERT_NE(unplaced, nullptr);
  EXPECT_EQ(json_write(*unplaced), R"(["17","3"])");
  EXPECT_NE(result.string_or("message").find("could not be placed: 17, 3"), std::string::npos);

  // A point written where a capability takes two is not spread over them, and the question's words
  // stay a doubt rather than an answer from some other point.
  const Json one = ask_question(model, "how far is it from 51.5074, -0.1278?");
  EXPECT_EQ(one.find("answer"), nullptr) << json_write(one);
}

}  // namespace
