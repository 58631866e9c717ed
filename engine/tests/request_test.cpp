/*
 * Pins down how outside input becomes engine values: JSON turns into an InputValue, an InputValue
 * splits into number and unit, a caller's name is matched to a relation symbol, and names, values
 * and units are joined into answer inputs. The tests call these steps directly on hand-built
 * symbols and models, so no solver runs and no state passes between tests. The table-driven ones
 * print the case's input when a check fails, which is how a failing row is found.
 */
#include "solve/request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "solve/pack.h"

namespace {

using telvar::InputValue;
using telvar::Json;
using telvar::Model;
using telvar::RelationSymbol;

// The result is dereferenced unchecked, so the text has to be valid JSON; a literal that does not
// parse would break the test itself and not show up as a failed check.
Json parse(const char* text) { return *telvar::json_parse(text); }

// --- From JSON ---

struct FromJsonCase {
  const char* json;
  InputValue expected;
};

TEST(RequestInputValue, FromJsonKeepsIntegersExactAndStringsAsText) {
  // The spelling picks the kind, not the value: 7 is an integer, while 7.0 and 1E3 are reals
  // although both are whole. One step outside the signed 64-bit range falls back to a real:
  // -9223372036854775809 has no double of its own and rounds to -9223372036854775808.0.
  const FromJsonCase cases[] = {
      {"7", InputValue::integer(7)},
      {"7.0", InputValue::real(7.0)},
      {"-0", InputValue::integer(0)},
      {"1E3", InputValue::real(1000.0)},
      {"9223372036854775807", InputValue::integer(INT64_MAX)},
      {"-9223372036854775808", InputValue::integer(INT64_MIN)},
      {"-9223372036854775809", InputValue::real(-9223372036854775808.0)},
      {"9223372036854775808", InputValue::real(9223372036854775808.0)},
      {"\"7\"", InputValue::text("7")},
      {"\"\"", InputValue::text("")},
      {"null", InputValue::json(Json())},
      {"true", InputValue::json(Json(true))},
  };
  for (const FromJsonCase& c : cases)
    EXPECT_EQ(telvar::engine_input_value_from_json(parse(c.json)), c.expected) << c.json;
}

// Overflow of either sign gives a float that is NaN, not an infinity; 1e400 is past the largest
// double, about 1.8e308. NaN compares unequal to itself, hence std::isnan in place of EXPECT_EQ.
TEST(RequestInputValue, FromJsonNumbersBeyondTheDoubleRangeAreNaN) {
  for (const char* text : {"1e999", "-1e400", "1e400"}) {
    const InputValue v = telvar::engine_input_value_from_json(parse(text));
    ASSERT_TRUE(v.is_float()) << text;
    EXPECT_TRUE(std::isnan(v.as_float())) << text;
  }
}

TEST(RequestInputValue, FromJsonKeepsArraysAndObjectsInOrder) {
  for (const char* text : {"[1, 2]", R"({"b": 1, "a": [2.0, "x"]})", "[]", "{}"}) {
    const InputValue v = telvar::engine_input_value_from_json(parse(text));
    ASSERT_TRUE(v.is_json()) << text;
    EXPECT_EQ(telvar::json_write(v.as_json()), telvar::json_write(parse(text))) << text;
  }
}

TEST(RequestInputValue, JsonMakerRefusesBareNumbersAndStrings) {
  EXPECT_THROW((void)InputValue::json(Json(3)), telvar::Defect);
  EXPECT_THROW((void)InputValue::json(Json("x")), telvar::Defect);
}

// --- Number and unit ---

struct SplitCase {
  InputValue value;
  std::optional<double> number;  // nothing: no split
  const char* unit;
};

// The longest numeric prefix is taken and the trimmed rest is the unit, or the caller's default
// DEF when nothing is left. An exponent counts only with digits after it: "2E-3s" gives 0.002 and
// "s", but "1e m" gives 1 and "e m". At least one digit is needed, so "3." and ".5" start a number
// while a lone point does not, and a space between sign and digits means no split.
TEST(RequestSplitQuantity, ReadsTheLeadingNumberAndTheUnitAfterIt) {
  const SplitCase cases[] = {
      {InputValue::text("3 km"), 3, "km"},
      {InputValue::text("-2.5e3m/s"), -2500, "m/s"},
      {InputValue::text(" .5 kg "), 0.5, "kg"},
      {InputValue::text("12"), 12, "DEF"},
      {InputValue::text("1e m"), 1, "e m"},
      {InputValue::text("1e+"), 1, "e+"},
      {InputValue::text("2E-3s"), 0.002, "s"},
      {InputValue::text("+4.5 N\u00b7m"), 4.5, "N\u00b7m"},
      {InputValue::text("3."), 3, "DEF"},
      {InputValue::text("3.km"), 3, "km"},
      {InputValue::text("\u00a0\u20037\u3000m\u2003"), 7, "m"},  // Unicode white space on both sides
      {InputValue::text("1.2.3"), 1.2, ".3"},
      {InputValue::integer(5), 5, "DEF"},
      {InputValue::real(-0.25), -0.25, "DEF"},
      {InputValue::text("km"), std::nullopt, ""},
      {InputValue::text("- 3"), std::nullopt, ""},
      {InputValue::text("e5"), std::nullopt, ""},
      {InputValue::text("  "), std::nullopt, ""},
      {InputValue::text(""), std::nullopt, ""},
      {InputValue::text("."), std::nullopt, ""},
      {InputValue::text(".e5"), std::nullopt, ""},
      {InputValue::text("\u22123"), std::nullopt, ""},  // no other sign character is a sign here
      {InputValue::text("--3"), std::nullopt, ""},
      {InputValue::json(parse("[1]")), std::nullopt, ""},
      {InputValue::json(Json()), std::nullopt, ""},
  };
  for (const SplitCase& c : cases) {
    const auto split = telvar::engine_split_quantity(c.value, "DEF");
    // as_text is called for text values alone; writing the text as JSON puts quotes round it, so
    // blank strings stay visible in a failure message.
    const std::string shown =
        telvar::json_write(Json(c.value.is_text() ? c.value.as_text() : std::string("<non-text>")));
    // Past this check both sides are present or both absent, so a present split also means that
    // *c.number can be read below.
    ASSERT_EQ(split.has_value(), c.number.has_value()) << shown;
    if (!split) continue;
    EXPECT_EQ(split->number, *c.number) << shown;
    EXPECT_EQ(split->unit, c.unit) << shown;
  }
}

// --- Input names ---

RelationSymbol symbol(const char* name, const char* kind, const char* role = "plain", const char* desc = "") {
  RelationSymbol s;
  s.name = name;
  s.kind = kind;
  s.role = role;
  s.desc = desc;
  return s;
}

// Labels map a phrase to a kind and a role. Length alone has a kind entry, with the unit m, so
// other kinds have no unit to look up.
Model labelled_model() {
  Model m;
  m.labels["wavelength"] = {"length", "wavelength"};
  m.labels["acceleration due to gravity"] = {"acceleration", "gravity"};
  m.labels["distance"] = {"length", "plain"};
  m.labels["mass"] = {"mass", "plain"};
  m.labels["time"] = {"time", "plain"};
  m.labels["height"] = {"length", "height"};
  m.kinds["length"] = {"length", "m", {}, false};
  return m;
}

struct ResolveCase {
  std::vector<RelationSymbol> symbols;
  const char* name;
  std::optional<std::string> expected;
};

TEST(RequestResolveInputName, FollowsNameKindLabelAndDescriptionInTurn) {
  const Model model = labelled_model();
  const std::vector<RelationSymbol> lengths = {symbol("d", "length"), symbol("lam", "length", "wavelength"),
                                               symbol("g", "acceleration", "gravity")};
  const std::vector<RelationSymbol> one_length = {symbol("d", "length"), symbol("t", "time")};
  const std::vector<RelationSymbol> two_plain = {symbol("a", "length"), symbol("b", "length"),
                                                 symbol("m", "mass", "plain", "Mass Of Body")};
  // The symbol called wavelength has kind time, while lam has the label's kind and role, so the
  // row using this list tells the name step from the label step.
  const std::vector<RelationSymbol> label_named = {symbol("wavelength", "time"), symbol("lam", "length", "wavelength")};
  const ResolveCase cases[] = {
      {label_named, "wavelength", "wavelength"},  // an exact symbol name beats a label phrase
      {lengths, "length/", "d"},                  // an empty role is "plain"
      {lengths, "length/wavelength", "lam"},
      {two_plain, "length/plain", std::nullopt},  // several: no fallback to labels
      {lengths, "distance/plain", std::nullopt},  // kind/role compares kinds exactly
      {one_length, "Length ", "d"},               // trimmed, lowercased, then compared with the kinds
      {lengths, "wavelength", "lam"},
      {one_length, "wavelength", "d"},        // no symbol has the role: the only symbol of the kind
      {two_plain, "height", std::nullopt},    // kind shared, role held by none
      {two_plain, "distance", std::nullopt},  // two symbols with the label's kind and role
      {lengths, "Acceleration_due_to_gravity", "g"},
      {lengths, "  ACCELERATION DUE TO GRAVITY", "g"},
      {two_plain, "mass of body", "m"},  // description, lowercased
      {two_plain, "mass_of_body", "m"},
      {two_plain, "nothing", std::nullopt},
      {{}, "d", std::nullopt},
  };
  for (const ResolveCase& c : cases)
    EXPECT_EQ(telvar::engine_resolve_input_name(c.symbols, model, c.name), c.expected) << c.name;
}

TEST(RequestResolveInputName, AFoundLabelEndsTheSearchBeforeDescriptions) {
  Model model = labelled_model();
  const std::vector<RelationSymbol> symbols = {symbol("x", "volume", "plain", "height"), symbol("a", "length"),
                                               symbol("b", "length")};
  // The label height stands for kind length and role height. Neither a nor b has that role and
  // there are two lengths, so the label step finds no single symbol; x, whose description is
  // height, must not be picked instead.
  EXPECT_EQ(telvar::engine_resolve_input_name(symbols, model, "height"), std::nullopt);
  model.labels.clear();  // without labels the description decides
  EXPECT_EQ(telvar::engine_resolve_input_name(symbols, model, "height"), "x");
}

TEST(RequestResolveInputName, KindStepNeedsExactlyOneSymbol) {
  const Model model;
  const std::vector<RelationSymbol> symbols = {symbol("v1", "speed", "initial"), symbol("v2", "speed", "final"),
                                               symbol("s", "length", "plain", "speed")};
  // Two symbols of kind speed: the kind step passes on, no labels, the description decides.
  EXPECT_EQ(telvar::engine_resolve_input_name(symbols, model, "speed"), "s");
}

// --- Answer inputs ---

TEST(RequestAnswerInputs, TakeUnitsFromKindsAndValuesFromTheMaps) {
  const Model model = labelled_model();
  const std::vector<RelationSymbol> symbols = {symbol("d", "length"), symbol("n", "number")};
  // The order differs from that of the symbols, which shows that the result follows the names. z
  // has a value but no symbol.
  const std::vector<std::string> names = {"n", "d", "z"};
  const std::unordered_map<std::string, double> values = {{"d", 1500.0}, {"n", 3.0}, {"z", -1.0}};
  const std::unordered_map<std::string, std::string> units = {{"d", "km"}};
  const auto built = telvar::engine_answer_inputs_build(names, symbols, model, values, units);
  ASSERT_EQ(built.size(), 3u);
  EXPECT_EQ(built[0].symbol, "n");
  EXPECT_EQ(built[0].si_unit, "");  // a kind the model lacks
  EXPECT_EQ(built[0].value, 3.0);
  EXPECT_EQ(built[0].text, "");
  EXPECT_EQ(built[1].symbol, "d");
  EXPECT_EQ(built[1].si_unit, "m");
  // The value is passed through as given: 1500.0 is not scaled by the km.
  EXPECT_EQ(built[1].value, 1500.0);
  EXPECT_EQ(built[1].text, "km");
  EXPECT_EQ(built[2].symbol, "z");  // no relation symbol: no unit, the value still from the map
  EXPECT_EQ(built[2].si_unit, "");
  EXPECT_EQ(built[2].value, -1.0);

  const std::vector<std::string> unvalued = {"q"};
  // q lacks both a symbol and a value; z above shows that a missing symbol is accepted, so it is
  // the missing value that throws.
  EXPECT_THROW((void)telvar::engine_answer_inputs_build(unvalued, symbols, model, values, units), telvar::Defect);
}

}  // namespace
