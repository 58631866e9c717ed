// Values in questions written as people write them reach their inputs as written: a degree value
// unchanged, a height beside its point, a pair of parallels, a network's edges, a window of elevations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/ask.h"
#include "base/json.h"
#include "runner/registration.h"

using namespace telvar;

namespace {

const Json* input_of(const Json& result, const char* symbol) {
  const Json* inputs = result.find("inputs");
  return inputs ? inputs->find(symbol) : nullptr;
}

struct InputCase {
  const char* question;
  const char* symbol;
  const char* want;  // the input as JSON text
};

void expect_inputs(const std::vector<InputCase>& cases) {
  const Model& model = model::model_get();
  for (const InputCase& c : cases) {
    const Json result = ask_question(model, c.question);
    const Json* got = input_of(result, c.symbol);
    ASSERT_NE(got, nullptr) << c.question << "\n" << json_write(result);
    EXPECT_EQ(json_write(*got), c.want) << c.question << ": " << c.symbol;
  }
}

// A degree value goes to the input exactly as written, not by way of radians.
TEST(WordsQuestionValues, DegreesReachTheInputAsWritten) {
  expect_inputs({
      {"What is the meridional radius of curvature M of the WGS84 ellipsoid at 30\xC2\xB0 latitude?", "lat", "30.0"},
      {"radii of curvature at 30 degrees latitude on WGS84", "lat", "30.0"},
      {"Sailing from 20 N 150 W, keep a bearing of 60\xC2\xB0 for 300 nautical miles: what latitude do I reach?",
       "bearing", "60.0"},
      {"geodesic destination from -33.8688, 151.2093, azimuth 250\xC2\xB0, distance 1500 km", "azimuth", "250.0"},
      {"radii of curvature at 2700 arcmin latitude on WGS84", "lat", "45.0"},
  });
}

}  // namespace
