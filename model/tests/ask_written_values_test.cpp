// Questions in words place the values written the usual ways (coordinate pairs with signs, hemisphere
// letters or a place name before them, angles in degrees, minutes and seconds, scales) by the engine's one
// reader of written values, the same that reads the window's sentences.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ask/ask.h"
#include "runner/model_data.h"
#include "runner/registration.h"

using namespace telvar;

namespace {

// The number placed in the named input, NaN when it is not placed as a number.
double placed(const Json& result, std::string_view symbol) {
  const Json* inputs = result.find("inputs");
  const Json* value = inputs ? inputs->find(symbol) : nullptr;
  if (!value || !value->is_number()) return std::nan("");
  return std::stod(value->number_text());
}

TEST(WordsValuesQuestions, PlacesPairsAnglesAndScalesWrittenAsPeopleWriteThem) {
  const Model& model = model::model_get();
  struct Case {
    const char* question;
    const char* symbol;
    double value;  // exact arithmetic from the written value
  };
  const Case cases[] = {
      {"what UTM zone is New York, 40.7128 N 74.0060 W?", "lat", 40.7128},
      {"what UTM zone is New York, 40.7128 N 74.0060 W?", "lon", -74.006},
      {"what is the MGRS reference of 40.6892, -74.0445?", "lon", -74.0445},
      {"geohash of 48.8584, 2.2945 with 8 characters", "lat", 48.8584},
      {"which web map tile is 52.2, 0.12 in at zoom 12?", "lon", 0.12},
      {"ground distance for 4 cm on a 1:25000 map?", "scale", 25000},
      {"ground distance for 4 cm on a 1:25 000 map?", "scale", 25000},
      {"what UTM zone is 48°51'24\"N 2°21'E?", "lat", 48 + 51.0 / 60 + 24.0 / 3600},
      {"what UTM zone is 48°51'24\"N 2°21'E?", "lon", 2.35},
  };
  for (const Case& c : cases) {
    const Json result = ask_question(model, c.question);
    EXPECT_NEAR(placed(result, c.symbol), c.value, 1e-12) << c.question << " -> " << c.symbol;
  }
}

}  // namespace
