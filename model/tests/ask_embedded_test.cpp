// The documented questions of the embedded pack as the question reader prepares them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ask/form_match.h"
#include "ask/form_pattern.h"
#include "ask/words.h"
#include "runner/registration.h"

using namespace telvar;

namespace {

// Tokenizes and trims the question, then matches only the tokens from `start` up to but not
// including `end`. The span views the local `tokens`, which must stay alive until the match
// returns.
std::optional<std::vector<NamedInput>> match(const AskFormPattern& p, std::string_view question) {
  const std::vector<AskToken> tokens = ask_tokenize(question);
  const auto [start, end] = ask_trim_question(tokens);
  return ask_match_form(p, std::span<const AskToken>(tokens).subspan(start, end - start));
}

// Builds a pattern from one documented question and reads other values through it, which shows
// what may vary and what is fixed. The four numbers may change, while the unit, the ellipsoid and
// the end of the sentence must stay as documented.
TEST(AskEmbeddedForms, GeodesicDestinationReadsItsSlots) {
  const Model& model = model::model_get();
  const std::string documented =
      "Geodesic destination: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100 km, ellipsoid = WGS84";
  std::optional<AskFormPattern> pattern;
  // The question is found by its exact text, so rewording it in the pack leaves `pattern` empty
  // and stops the test at the next assertion.
  for (const Json& form : model.forms)
    if (const Json* q = form.find("q"); q && q->is_string() && q->as_string() == documented)
      pattern = ask_index_add_form(model, form);
  ASSERT_TRUE(pattern);
  ASSERT_EQ(pattern->key, "orv_geodesic_destination");

  const auto read = match(*pattern,
                          "Geodesic destination: lat1 = 10, lon1 = 20, azimuth = 90, distance = 5 km, ellipsoid = WGS84");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 5u);
  // Bare numbers are expected as reals, but the distance keeps its unit and stays a text, "5 km",
  // as does the ellipsoid's name.
  const std::pair<const char*, InputValue> expected[] = {
      {"lat1", InputValue::real(10)},         {"lon1", InputValue::real(20)},
      {"azimuth", InputValue::real(90)},      {"distance", InputValue::text("5 km")},
      {"ellipsoid", InputValue::text("WGS84")},
  };
  for (const auto& [name, value] : expected) {  // slots follow the documented inputs' order
    const auto it = std::find_if(read->begin(), read->end(), [&](const NamedInput& in) { return in.name == name; });
    ASSERT_NE(it, read->end()) << name;
    EXPECT_EQ(ask_input_value_to_json(it->value), ask_input_value_to_json(value)) << name;
    // The kind is compared as well as the JSON form, so a number read as the wrong kind of value
    // fails even if it is written alike.
    EXPECT_EQ(it->value.kind(), value.kind()) << name;
  }
  // Each question departs from the accepted one in a single place: m for km, GRS80 for WGS84, a
  // trailing word, or a unit after the azimuth. None may match.
  for (const char* other :
       {"Geodesic destination: lat1 = 10, lon1 = 20, azimuth = 90, distance = 5 m, ellipsoid = WGS84",
        "Geodesic destination: lat1 = 10, lon1 = 20, azimuth = 90, distance = 5 km, ellipsoid = GRS80",
        "Geodesic destination: lat1 = 10, lon1 = 20, azimuth = 90, distance = 5 km, ellipsoid = WGS84 please",
        "Geodesic destination: lat1 = 10, lon1 = 20, azimuth = 90 deg, distance = 5 km, ellipsoid = WGS84"})
    EXPECT_FALSE(match(*pattern, other)) << other;
}

// Every documented question becomes a pattern, and a solved one read through its own pattern gives back
// its documented inputs.
TEST(AskEmbeddedForms, EveryDocumentedQuestionReadsItsOwnInputs) {
  const Model& model = model::model_get();
  ASSERT_FALSE(model.forms.empty());
  for (const Json& form : model.forms) {
    const std::optional<AskFormPattern> pattern = ask_index_add_form(model, form);
    // Failure questions must give a pattern too, so this check stands before the skip of outcomes
    // other than Solved.
    ASSERT_TRUE(pattern) << json_write(form);
    if (pattern->outcome != Outcome::Solved) continue;
    const auto read = match(*pattern, form.find("q")->as_string());
    ASSERT_TRUE(read) << json_write(form);
    const Json& inputs = *form.find("inputs");
    // The loop below walks only the inputs that were read, so the equal count is what exposes a
    // documented input that was left out.
    ASSERT_EQ(read->size(), inputs.size());
    for (const NamedInput& in : *read)
      EXPECT_TRUE(ask_form_values_same(ask_input_value_to_json(in.value), *inputs.find(in.name), false))
          << in.name << " of " << form.find("q")->as_string();
  }
}

}  // namespace
