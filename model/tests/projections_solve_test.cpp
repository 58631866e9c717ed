// The Mercator, web Mercator, tile, transverse Mercator and UTM capabilities through the whole solve:
// coercion of the request's inputs, the procedure and its check, and the answer's outcome and message.
// The documented questions' inputs and their perturbed checks must solve; refusals carry the capability's
// name before the compute's message, and coercion refuses what the pack's input types rule out.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/json.h"
#include "runner/registration.h"
#include "solve/engine.h"

namespace telvar::model {
namespace {

// The answer to {"key": key, "inputs": inputs} from the embedded model.
Json answer_of(const std::string& key, const Json& inputs) {
  Json request = Json::object();
  request.set("key", Json(key));
  request.set("inputs", inputs);
  Result<Json> answer = json_parse(engine_solve_json(model_get(), request));
  return answer ? std::move(*answer) : Json();
}

Json answer_of(const std::string& key, const char* inputs) {
  const Result<Json> parsed = json_parse(inputs);
  return parsed ? answer_of(key, *parsed) : Json();
}

// The outcome, then the message when there is one.
std::string outcome_of(const Json& answer) {
  const Json* outcome = answer.find("outcome");
  if (!outcome) return "unreadable answer";
  const Json* message = answer.find("message");
  return outcome->as_string() +
         (message && message->is_string() && !message->as_string().empty() ? " " + message->as_string() : "");
}

// One value of the answer's outputs, as its JSON text.
std::string value_of(const Json& answer, const std::string& name) {
  const Json* values = answer.find("values");
  if (!values) return "<" + outcome_of(answer) + ">";
  for (const Json& row : values->items())
    if (row.items()[0].as_string() == name) return json_write(row.items()[1]);
  return "<no " + name + ">";
}

const std::set<std::string> k_keys = {"orv_mercator_forward",     "orv_mercator_inverse",
                                      "orv_web_mercator_forward", "orv_web_mercator_inverse",
                                      "orv_web_map_tile",         "orv_transverse_mercator_forward",
                                      "orv_utm_forward",          "orv_utm_inverse"};

TEST(ProjectionsMercatorAndUtmSolve, DocumentedQuestionsAndTheirChecksSolve) {
  std::set<std::string> solved_keys;
  for (const Json& form : model_get().forms) {
    const Json* key = form.find("key");
    if (!key || !k_keys.count(key->as_string())) continue;
    solved_keys.insert(key->as_string());
    const Json answer = answer_of(key->as_string(), *form.find("inputs"));
    EXPECT_EQ(outcome_of(answer), "SOLVED") << form.find("q")->as_string();
    for (const Json& check : form.find("checks")->items())
      EXPECT_EQ(outcome_of(answer_of(key->as_string(), *check.find("inputs"))), "SOLVED")
          << check.find("q")->as_string();
  }
  EXPECT_EQ(solved_keys, k_keys);
}

TEST(ProjectionsMercatorAndUtmSolve, AnswersOfTheWorkedCases) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* output;
    const char* value;
  };
  const Case cases[] = {
      {"orv_mercator_forward", R"({"lat": 60, "lon": 0, "lon0": 0, "lat_ts": 0, "ellipsoid": "WGS84"})", "k",
       "1.99497289707"},
      {"orv_utm_forward", R"({"lat": 0, "lon": -3, "ellipsoid": "WGS84"})", "easting", "500000.0"},
      {"orv_utm_forward", R"({"lat": 0, "lon": -3, "ellipsoid": "WGS84"})", "northing", "0.0"},
      {"orv_utm_forward", R"({"lat": 0, "lon": -3, "ellipsoid": "WGS84"})", "k", "0.9996"},
      {"orv_utm_forward", R"({"lat": 0, "lon": -3, "ellipsoid": "WGS84"})", "gamma", "0.0"},
      {"orv_utm_forward", R"({"lat": 60, "lon": 5.3, "ellipsoid": "WGS84"})", "zone", "32"},
      {"orv_utm_inverse",
       R"({"easting": 900000, "northing": 0, "zone": 60, "hemisphere": "N", "ellipsoid": "WGS84"})", "lat", "0.0"},
      {"orv_utm_inverse",
       R"({"easting": 900000, "northing": 0, "zone": 60, "hemisphere": "N", "ellipsoid": "WGS84"})", "lon",
       "-179.407672797"},
      // Coercion turns a whole float into the integer zone and a lower-case letter into the choice.
      {"orv_utm_inverse",
       R"({"easting": "900 km", "northing": 0, "zone": 30.0, "hemisphere": "n", "ellipsoid": "WGS84"})", "lon",
       "0.592327202567"},
      {"orv_web_map_tile", R"({"lat": 0, "lon": 0, "zoom": 1})", "tile_x", "1"},
      {"orv_web_map_tile", R"({"lat": 0, "lon": 0, "zoom": 1})", "tile_y", "1"},
      {"orv_web_map_tile", R"({"lat": 0, "lon": 0, "zoom": 1})", "quadkey", "\"3\""},
      {"orv_web_map_tile", R"({"lat": 85.0511, "lon": 0, "zoom": 24})", "tile_y", "15"},
  };
  for (const Case& c : cases) {
    const Json answer = answer_of(c.key, c.inputs);
    EXPECT_EQ(value_of(answer, c.output), c.value) << c.key << " " << c.inputs;
    EXPECT_EQ(outcome_of(answer), "SOLVED") << c.key << " " << c.inputs;
  }
}

TEST(ProjectionsMercatorAndUtmSolve, RefusalsCarryTheMessage) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* answer;
  };
  const Case cases[] = {
      {"orv_mercator_forward", R"({"lat": 89.6, "lon": 0, "lon0": 0, "lat_ts": 0, "ellipsoid": "WGS84"})",
       "INVALID_INPUT Mercator projection (ellipsoidal): coordinates and scale factor: the latitude must lie within "
       "89.5 degrees of the equator."},
      // The forward's y at 85.06 degrees lies outside the inverse's square.
      {"orv_web_mercator_inverse", R"({"x": 0, "y": 20048966.104})",
       "INVALID_INPUT Web Mercator (EPSG:3857) to latitude and longitude: x and y must lie within the web-map "
       "square (about 20037.5 km)."},
      {"orv_web_map_tile", R"({"lat": 0, "lon": 0, "zoom": 25})", "INVALID_INPUT zoom: must be at most 24, got 25."},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome_of(answer_of(c.key, c.inputs)), c.answer) << c.key;
  // The y of the forward at 85.06 is what the inverse refuses.
  const Json forward = answer_of("orv_web_mercator_forward", R"({"lat": 85.06, "lon": 0})");
  EXPECT_EQ(value_of(forward, "y"), "20048966.104");
}

}  // namespace
}  // namespace telvar::model
