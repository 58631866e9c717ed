// The projections on the sphere and the world maps through the engine's solve with the embedded model:
// the documented forms and their variants, the coercion of choices before the computes, and the
// answers' messages.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "projections_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// Solves requests against the embedded model and checks either the outcome word or the whole
// answer text. This set picks the documented forms that the first test walks, and that test also
// demands that each key in it was met, so a key added here needs a form in the model. The other
// tests send JSON text directly, to cover the spelling of choices, radii with units and the
// wording of refusals.
const std::set<std::string> k_keys = {"orv_polar_stereographic_forward", "orv_orthographic_forward",
                                      "orv_gnomonic_forward",           "orv_equirectangular_forward",
                                      "orv_cylindrical_equal_area_forward", "orv_sinusoidal_forward",
                                      "orv_mollweide_forward",          "orv_tissot_indicatrix"};

// Builds a request from key and inputs, solves it and parses the answer text. An answer that does
// not parse becomes "unreadable", which equals no expected outcome, so the calling check fails
// instead of reading a missing document.
std::string outcome_of(const std::string& key, const Json& inputs) {
  Json request = Json::object();
  request.set("key", Json(key));
  request.set("inputs", inputs);
  const Result<Json> answer = json_parse(engine_solve_json(model_get(), request));
  return answer ? answer->find("outcome")->as_string() : "unreadable";
}

TEST(ProjectionsPerspectiveAndWorldMapsSolve, DocumentedFormsAndTheirVariantsSolve) {
  // A variant that only moves one number of the question for the reader: the centre at 91 degrees.
  const std::set<std::string> refused = {"Gnomonic forward: lat = 60, lon = -30, lat0 = 91, lon0 = 0, R = 1 m"};
  // Filled as soon as a form is met, before its outcome is checked, so it records which keys have
  // a form at all.
  std::set<std::string> solved_keys;
  for (const Json& form : model_get().forms) {
    const Json* key = form.find("key");
    // Forms without a key or with one outside the set belong to other capabilities and are passed
    // over.
    if (!key || !k_keys.count(key->as_string())) continue;
    solved_keys.insert(key->as_string());
    EXPECT_EQ(outcome_of(key->as_string(), *form.find("inputs")), "SOLVED") << form.find("q")->as_string();
    for (const Json& check : form.find("checks")->items()) {
      const std::string& q = check.find("q")->as_string();
      // The exception is found by the full text of the question, so rewording that variant in the
      // model makes this line expect SOLVED until the set above is changed too.
      EXPECT_EQ(outcome_of(key->as_string(), *check.find("inputs")), refused.count(q) ? "INVALID_INPUT" : "SOLVED")
          << q;
    }
  }
  // The loop alone would pass if a form vanished from the model, since there would be nothing to
  // check; this comparison catches that.
  EXPECT_EQ(solved_keys, k_keys);
}

TEST(ProjectionsPerspectiveAndWorldMapsSolve, ChoicesAreCoercedBeforeTheCompute) {
  // At 60 degrees the Mercator scale on the sphere is 1/cos 60° = 2 in both directions, so the
  // area scale is 4 and the angular distortion 0.
  EXPECT_EQ(engine_values(R"({"key": "orv_tissot_indicatrix", "inputs": {"projection": "Mercator", "lat": 60,)"
                          R"( "lon": 0}})"),
            "h=2.0 k=2.0 theta_prime=90.0 a=2.0 b=2.0 omega=0.0 s=4.0");
  // The procedure itself refuses "North", as its own test shows, so a solved answer proves the
  // choice was rewritten first. Latitude and standard parallel are both 71, which makes the scale
  // exactly 1.
  const std::string north = engine_values(R"({"key": "orv_polar_stereographic_forward", "inputs": {"lat": 71,)"
                                          R"( "lon": 30, "pole": "North", "lat_ts": 71, "lon0": -45,)"
                                          R"( "ellipsoid": "wgs84"}})");
  EXPECT_NE(north.find(" k=1.0"), std::string::npos) << north;
  // Searching backwards from position 0 can only match at the very start, so this asserts that the
  // answer begins with x and is not a refusal.
  EXPECT_EQ(north.rfind("x=", 0), 0u) << north;
}

TEST(ProjectionsPerspectiveAndWorldMapsSolve, AnswersOfTheWorkedRequests) {
  struct Case {
    const char* request;
    const char* expected;
  };
  // Several rows can be worked by hand. Gnomonic from the pole at latitude 60: the distance is cot
  // 60° = 0.57735, so x = 0.57735·sin(−30°) = −0.288675 and y = −0.57735·cos 30° = −0.5.
  // Cylindrical equal-area: x = 2.0944·cos 30° = 1.8138 and y = sin(−30°)/cos 30° = −0.57735. In
  // the Mollweide indicatrix a·b = 1, as equal area requires.
  const Case cases[] = {
      {R"({"key": "orv_mollweide_forward", "inputs": {"lat": 45, "lon": 90, "lon0": 0, "R": 1}})",
       "x=1.13972502513 y=0.837273472104"},
      {R"({"key": "orv_mollweide_forward", "inputs": {"lat": 89.99, "lon": 0, "lon0": 0, "R": 1}})",
       "x=0.0 y=1.41420586914"},
      {R"({"key": "orv_tissot_indicatrix", "inputs": {"projection": "mollweide", "lat": 50, "lon": 100}})",
       "h=1.29970223711 k=1.0630080706 theta_prime=46.3692507281 a=1.5501868645 b=0.645083520509 "
       "omega=48.6984184462 s=1.0"},
      {R"({"key": "orv_orthographic_forward", "inputs": {"lat": 0, "lon": 90, "lat0": 0, "lon0": 0, "R": 1}})",
       "x=1.0 y=0.0"},
      {R"({"key": "orv_orthographic_forward", "inputs": {"lat": 0, "lon": 90.0000001, "lat0": 0, "lon0": 0, "R": 1}})",
       "INVALID_INPUT Orthographic projection (sphere): the point lies on the far side of the globe (not visible in "
       "the orthographic view)."},
      {R"({"key": "orv_orthographic_forward", "inputs": {"lat": -45, "lon": 180, "lat0": 45, "lon0": 0,)"
       R"( "R": "6371000 m"}})",
       "INVALID_INPUT Orthographic projection (sphere): the point lies on the far side of the globe (not visible in "
       "the orthographic view)."},
      {R"({"key": "orv_gnomonic_forward", "inputs": {"lat": 60, "lon": -30, "lat0": 90, "lon0": 0, "R": 1}})",
       "x=-0.288675134595 y=-0.5"},
      {R"({"key": "orv_gnomonic_forward", "inputs": {"lat": 85, "lon": 0, "lat0": 0, "lon0": 0, "R": 1}})",
       "INVALID_INPUT Gnomonic projection (sphere): the point must lie within about 84 degrees of the centre."},
      {R"({"key": "orv_cylindrical_equal_area_forward", "inputs": {"lat": -30, "lon": 120, "lat_ts": 30, "lon0": 0,)"
       R"( "R": 1}})",
       "x=1.81379936423 y=-0.57735026919"},
      {R"({"key": "orv_equirectangular_forward", "inputs": {"lat": -20, "lon": 30, "lat_ts": 30, "lat0": 0,)"
       R"( "lon0": 20, "R": "6371007 m"}})",
       "x=962977.370511 y=-2223900.97635"},
  };
  // The whole text is compared, so a change in output order, rounding or the wording of a refusal
  // fails the row.
  for (const Case& c : cases) EXPECT_EQ(engine_values(c.request), c.expected) << c.request;
}

}  // namespace
}  // namespace telvar::model
