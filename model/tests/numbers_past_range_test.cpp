// Solves whose numbers pass the range of doubles (about 1.8e308): a value that the range holds is
// computed, and one beyond it is refused, naming the outputs and the inputs that drove them there, never
// answered SOLVED without a value and never blamed on the engine.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

const std::string k_past =
    " as given, the computation passes the range of numbers this program can represent (about \u00b11.8e308).";

TEST(NumbersPastRange, RefusalsNameTheOutputsAndTheirInputs) {
  struct Case {
    const char* key;
    const char* inputs;
    std::string expected;
  };
  const Case cases[] = {
      // Before: SOLVED with every value null.
      {"orv_map_scale_ground_distance", R"({"map_distance": "1e300 m", "scale": "1e300"})",
       "INVALID_INPUT Ground distance from a map distance and a representative fraction: ground_distance and "
       "ground_km cannot be computed: with map_distance and scale" + k_past},
      {"orv_map_scale_from_distances", R"({"map_distance": "1e-300 m", "ground_distance": "1e300 m"})",
       "INVALID_INPUT Map scale (representative fraction) from a map and a ground distance: scale cannot be "
       "computed: with map_distance and ground_distance" + k_past},
      // Before: INTERNAL_ERROR from the runtime's Overflow.
      {"orv_spatial_lag", R"({"y": [1e308, 1e308, 1.0], "W": [[0, 1, 1], [1, 0, 1], [1, 1, 0]], "transform": "none"})",
       "INVALID_INPUT Spatial lag of a variable: lag cannot be computed: with y" + k_past},
      // Within the range a value is computed. Before: SOLVED with every value null (the centre is 1e308,
      // the distances those of y: sqrt(2/3)).
      {"orv_weighted_mean_center", R"({"x": [1e308, 1e308, 1e308], "y": [1, 2, 3], "w": [1, 1, 1]})",
       "SOLVED wmean_x=1e+308 wmean_y=2.0 weighted_std_distance=0.816496580928"},
      // Before, T = 0 K (mpmath: 1.7768856974552139 K).
      {"orv_brightness_temperature", R"({"radiance": 1e-320, "K1": 774.8853, "K2": 1321.0789})",
       "SOLVED T=1.77688569746"},
  };
  for (const Case& c : cases) EXPECT_EQ(solve_values(c.key, parsed(c.inputs)), c.expected) << c.key;
}

// Each documented form with one of its inputs at 1e300, -1e300, 1e-300 or 1e308 (the first number of a
// number or a quantity, every number of a list, matrix or edge list): refused or solved, never an internal
// error. Before, 25 of these were internal errors or SOLVED without values.
TEST(NumbersPastRange, NoDocumentedFormAtTheEdgesOfTheRangeIsAnInternalError) {
  const std::regex number(R"((^|[^\w.])-?\d+(\.\d+)?([eE][-+]?\d+)?)");
  std::set<std::string> keys;
  int solves = 0;
  for (const Json& form : model_get().forms) {
    const Json* key_field = form.find("key");
    const Json* inputs_field = form.find("inputs");
    if (!key_field || !inputs_field) continue;
    const std::string key = key_field->as_string();
    if (!keys.insert(key).second) continue;  // the first form of each capability
    const Json& inputs = *inputs_field;
    for (std::size_t i = 0; i < inputs.pairs().size(); ++i) {
      const Json& value = inputs.pairs()[i].second;
      for (const char* far : {"1e300", "-1e300", "1e-300", "1e308"}) {
        Json changed = inputs;
        Json& target = changed.pairs()[i].second;
        if (value.is_number()) {
          target = Json(std::stod(far));
        } else if (value.is_string() && std::regex_search(value.as_string(), number)) {
          const std::string& text = value.as_string();
          const bool many = text.find_first_of("[;,") != std::string::npos;
          target = Json(std::regex_replace(text, number, std::string("$01") + far,
                                           many ? std::regex_constants::format_default
                                                : std::regex_constants::format_first_only));
        } else {
          continue;
        }
        ++solves;
        const std::string answer = solve_answer(key, changed);
        EXPECT_EQ(answer.rfind("INTERNAL_ERROR", 0), std::string::npos)
            << key << " " << inputs.pairs()[i].first << "=" << far << ": " << answer;
      }
    }
  }
  EXPECT_EQ(keys.size(), model_get().procedures.size());
  EXPECT_GT(solves, 1000);
}

}  // namespace
}  // namespace telvar::model
