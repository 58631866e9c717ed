// The notation and map-scale capabilities through the whole solve: the documented questions' forms and
// their perturbed checks solve, and refusals reach the answer with their message, coercion first.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using testing_support::solve_answer;

// The answer to inputs written as a JSON text.
std::string solve_answer(const std::string& key, const char* inputs) {
  const Result<Json> parsed = json_parse(inputs);
  return parsed ? solve_answer(key, *parsed) : "unreadable inputs";
}

const std::set<std::string> k_keys = {"orv_mgrs_encode"};

TEST(NotationSolve, DocumentedFormsAndTheirChecksSolve) {
  std::set<std::string> seen;
  for (const Json& form : model_get().forms) {
    const Json* key = form.find("key");
    if (!key || !k_keys.count(key->as_string())) continue;
    seen.insert(key->as_string());
    EXPECT_EQ(solve_answer(key->as_string(), *form.find("inputs")), "SOLVED") << form.find("q")->as_string();
    for (const Json& check : form.find("checks")->items())
      EXPECT_EQ(solve_answer(key->as_string(), *check.find("inputs")), "SOLVED") << check.find("q")->as_string();
  }
  EXPECT_EQ(seen, k_keys);
}

TEST(NotationSolve, RefusalsCarryTheirMessage) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* answer;
  };
  const Case cases[] = {
      {"orv_mgrs_encode", R"({"lat": 84.0001, "lon": 0})",
       "INVALID_INPUT MGRS grid reference of a point (1 m): UTM covers latitudes from 80 S to 84 N (polar regions "
       "use UPS)."},
  };
  for (const Case& c : cases) EXPECT_EQ(solve_answer(c.key, c.inputs), c.answer) << c.key << " " << c.inputs;
}

}  // namespace
}  // namespace telvar::model
