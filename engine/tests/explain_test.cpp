#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "solve/explain.h"
#include "base/json.h"

namespace {

using telvar::explain_fill;
using telvar::explain_format_value;
using telvar::explain_number_text;
using telvar::Json;
using telvar::json_literal_text;

Json parse(const std::string& text) {
  auto j = telvar::json_parse(text);
  if (!j) throw std::runtime_error("bad JSON in test: " + text);
  return std::move(*j);
}

// Expected texts are CPython 3.11's repr() of the same values.
TEST(JsonLiteralText, WritesRuntimeLiterals) {
  struct Case {
    const char* json;
    const char* text;
  };
  const Case cases[] = {
      {R"([1, 2.5, "x", null, true])", "[1, 2.5, 'x', None, True]"},
      {R"({"a": [], "b": {}})", "{'a': [], 'b': {}}"},
      {R"({"b": 1, "a": false})", "{'b': 1, 'a': False}"},  // the object's own order
      {"[]", "[]"},
      {"{}", "{}"},
      {"0", "0"},
      {"-0", "0"},
      {"-7", "-7"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "1.8446744073709552e+19"},
      {"0.1", "0.1"},
      {"2.50", "2.5"},
      {"1e3", "1000.0"},
      {"1e-5", "1e-05"},
      {"1.0", "1.0"},
      {"-0.0", "-0.0"},
      {"1e400", "nan"},
      {"-1e400", "nan"},
      {R"("abc")", "'abc'"},
      {R"("it's")", "\"it's\""},
      {R"("say \"hi\" it's")", R"('say "hi" it\'s')"},
      {R"("tab\there\n\u00e9\u0001")", R"('tab\there\né\x01')"},
      {R"([[1, [null]], {"k": {"z": "v"}}])", "[[1, [None]], {'k': {'z': 'v'}}]"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_literal_text(parse(c.json)), c.text) << c.json;
  EXPECT_EQ(telvar::json_entry_literal_text("it's", Json(2.5)), "\"it's\": 2.5");
}

TEST(ExplainFormatValue, TextsOfAnswerValues) {
  struct Case {
    const char* json;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"true", "yes"},
      {"false", "no"},
      {"5", "5"},
      {"-0", "0"},
      {"1234567", "1,234,567"},  // as the figures group the same whole number
      {"-1000", "-1,000"},
      {"999", "999"},
      {"123456789012345678901234567890", "123,456,789,012,345,678,901,234,567,890"},
      {"2.50", "2.5"},
      {"1234567.0", "1,234,567"},  // whole digits, never an exponent that hides them
      {"10001965.7293", "10,001,966"},
      {"-12308.8", "-12,308.8"},
      {"0.000123456789", "0.000123457"},
      {"0.00001234", "1.234 × 10⁻⁵"},
      {"1500000000.0", "1.5 × 10⁹"},
      {"999999999.7", "10⁹"},
      {"-0.0", "-0"},
      {"1e400", "inf"},
      {R"({"re": 1.5, "im": -0.0})", "1.5 - 0i"},
      {R"({"re": 3, "im": -4})", "3 - 4i"},
      {R"({"im": 2, "re": 0.5})", "0.5 + 2i"},
      {R"({"re": 1, "im": "x"})", std::nullopt},
      {R"({"re": 1, "im": 2, "x": 3})", "{re: 1, im: 2, x: 3}"},
      {R"(["a", 1])", "[a, 1]"},
      {R"({"k": "v"})", "{k: v}"},
      {"null", std::nullopt},
      {R"([1, null])", std::nullopt},
      {R"({"k": null})", std::nullopt},
      {R"("text as is")", "text as is"},
  };
  for (const Case& c : cases) EXPECT_EQ(explain_format_value(parse(c.json)), c.text) << c.json;
}

// A number the user gave, repeated with every digit it takes to read back as itself: past a billion that
// is a whole run of digits, grouped as the answer groups its own (never "1660726113"); one that reads back
// from fewer digits keeps its power of ten.
TEST(ExplainGivenNumber, ManyDigitsAreGrouped) {
  const std::pair<double, const char*> cases[] = {
      {1660726113, "1,660,726,113"}, {-1660726113, "-1,660,726,113"}, {12345678901.5, "12,345,678,901.5"},
      {1.5e9, "1.5 × 10⁹"},          {24544775, "24,544,775"},        {2.5e-7, "2.5 × 10⁻⁷"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(telvar::explain_given_number_text(x, 4), text) << x;
}

TEST(ExplainNumberText, AHalfRoundsAlikeAtEveryCountOfDigits) {
  // A figure's label at four digits and its caption at six write the same whole number.
  for (const double x : {597000.5, 6643000.5, 6643001.5, -1234566.5, 10001965.7293})
    for (const unsigned digits : {2u, 3u, 4u, 5u})
      EXPECT_EQ(explain_number_text(x, digits), explain_number_text(x, 6)) << x << " at " << digits;
  EXPECT_EQ(explain_number_text(597000.5, 6), "597,000");
  EXPECT_EQ(explain_number_text(6643000.5, 6), "6,643,000");
  EXPECT_EQ(explain_number_text(6643001.5, 4), "6,643,002");
}

TEST(ExplainParsePlaceholder, ReadsKindNameAndLength) {
  auto ph = telvar::explain_parse_placeholder("out:d_1} rest");
  ASSERT_TRUE(ph);
  EXPECT_EQ(ph->kind, "out");
  EXPECT_EQ(ph->name, "d_1");
  EXPECT_EQ(ph->length, 8u);
  for (const char* bad : {"foo:x}", "in:}", "in:2x}", "in:x y}", "in:x", "inx}", "in :x}", "in:_x-}"})
    EXPECT_FALSE(telvar::explain_parse_placeholder(bad)) << bad;
  EXPECT_TRUE(telvar::explain_parse_placeholder("unit:_x9}"));
}

TEST(ExplainFill, ReplacesPlaceholdersOrGivesNothing) {
  const Json answer = parse(R"({
    "inputs": {"x": {"value": 2, "unit": "m"}, "only_in": {"value": 1.5, "unit": "s"},
               "n": {"value": 3}, "bad": 7, "near": {"value": 179.999999}, "far": {"value": 1234567.891},
               "round": {"value": 51.5}},
    "outputs": {"near": {"value": 179.999999}, "x": {"value": 40.0, "unit": "km"}, "r": {"value": 0.5, "unit": "1"},
                "c": {"value": {"re": 1, "im": -2}, "unit": null}, "u": {"value": 1, "unit": {"a": 1}},
                "nul": {"value": null}, "lst": {"value": [1, null]}, "novalue": {"unit": "m"}}
  })");
  struct Case {
    const char* tmpl;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"From {in:x} to {out:x}.", "From 2 m to 40 km."},
      {"{val:x} in {unit:x}", "40 km in km"},              // outputs first
      {"{val:only_in}", "1.5 s"},                          // then inputs
      {"ratio {val:r}", "ratio 0.5"},                      // unit "1" is no unit
      {"{val:c}", "1 - 2i"},
      {"{val:u}", "1 {\"a\":1}"},                           // a unit that is no string: its JSON
      {"{val:n} items", "3 items"},
      // An input is repeated with the digits that keep it the user's number; an output as the answer writes it,
      // with the digits that keep it below the whole number it would round to.
      {"{in:near} is split into", "179.999999 is split into"},
      {"{in:far} {in:round}", "1,234,567.891 51.5"},
      {"{out:near}", "179.999999"},
      {"{foo:x} {in:} {in:2x} {in:x y} {in:x", "{foo:x} {in:} {in:2x} {in:x y} {in:x"},
      {"{{in:x}}", "{2 m}"},
      {"no placeholders", "no placeholders"},
      {"", ""},
      {"{in:only_out}", std::nullopt},
      {"{in:r}", std::nullopt},                            // "in" never looks at outputs
      {"{unit:r}", std::nullopt},
      {"{unit:n}", std::nullopt},
      {"{unit:c}", std::nullopt},
      {"{val:nul}", std::nullopt},
      {"{val:lst}", std::nullopt},
      {"{val:novalue}", std::nullopt},
      {"{in:bad}", std::nullopt},
      {"ok {in:x} then {out:missing}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(explain_fill(c.tmpl, answer), c.text) << c.tmpl;
  // "in" finds x among the inputs even though the outputs also have it, and fails when only outputs do.
  const Json only_out = parse(R"({"outputs": {"x": {"value": 1}}})");
  EXPECT_EQ(explain_fill("{in:x}", only_out), std::nullopt);
  EXPECT_EQ(explain_fill("{out:x}", only_out), "1");
  EXPECT_EQ(explain_fill("{val:x}", parse(R"({"inputs": 3, "outputs": {"x": {"value": 1}}})")), "1");
}

// A long list or matrix, typed or returned, is cut in a sentence to its first six items and its size, so
// that the sentence that says what the result means is not pushed out by a thousand numbers; a short one
// and text that is no list stay whole.
TEST(ExplainFill, LongListsGiveTheirFirstItemsAndSize) {
  std::string w;
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < 32; ++j) w += std::string(j ? ", " : "") + ((i + j) % 3 == 0 ? "1" : "0");
    if (i < 31) w += "; ";
  }
  Json twenty = Json::array(), square = Json::array();
  for (int i = 0; i < 20; ++i) twenty.push_back(Json(0.5 * i));
  for (int i = 0; i < 4; ++i) {
    Json row = Json::array();
    for (int j = 0; j < 4; ++j) row.push_back(Json(static_cast<double>(i * 4 + j) + 0.25));
    square.push_back(std::move(row));
  }
  Json inputs = Json::object();
  inputs.set("W", Json::object({{"value", Json(w)}}));
  inputs.set("bracketed", Json::object({{"value", Json("[[1, 2, 3, 4, 5], [6, 7, 8, 9, 10], [11, 12, 13, 14, 15]]")}}));
  inputs.set("short", Json::object({{"value", Json("1, 2; 3, 4")}}));
  inputs.set("words", Json::object({{"value", Json("a, b, c, d, e, f, g, h, i, j, k, l, m, n")}}));
  // Rows of unequal lengths, and a closing ";", are no rows × columns.
  inputs.set("ragged", Json::object({{"value", Json("[[1, 2, 3, 4, 5], [6, 7, 8, 9, 10, 11, 12, 13, 14]]")}}));
  inputs.set("closed", Json::object({{"value", Json("1, 2, 3, 4, 5, 6, 7; 8, 9, 10, 11, 12, 13, 14;")}}));
  Json outputs = Json::object();
  outputs.set("Is", Json::object({{"value", twenty}}));
  outputs.set("M", Json::object({{"value", square}}));
  const Json answer = Json::object({{"inputs", inputs}, {"outputs", outputs}});
  const std::pair<const char*, const char*> cases[] = {
      {"weights {in:W}.", "weights 1, 0, 0, 1, 0, 0, … (32 × 32 values)."},
      {"{in:bracketed}", "1, 2, 3, 4, 5, 6, … (3 × 5 values)"},
      {"{in:short}", "1, 2; 3, 4"},
      {"{in:ragged}", "1, 2, 3, 4, 5, 6, … (14 values)"},
      {"{in:closed}", "1, 2, 3, 4, 5, 6, … (2 × 7 values)"},
      {"{in:words}", "a, b, c, d, e, f, g, h, i, j, k, l, m, n"},
      {"{out:Is}", "0, 0.5, 1, 1.5, 2, 2.5, … (20 values)"},
      {"{out:M}", "0.25, 1.25, 2.25, 3.25, 4.25, 5.25, … (4 × 4 values)"},
  };
  for (const auto& [tmpl, text] : cases) EXPECT_EQ(explain_fill(tmpl, answer), text) << tmpl;
}

}  // namespace
