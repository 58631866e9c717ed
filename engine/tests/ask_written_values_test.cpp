/*
 * Checks the readers of values written in a question: the unit behind a number, a bracketed list
 * of numbers, and the comparison of two JSON values. The unit cases start from ask_tokenize,
 * because the unit reader works on tokens and the index of the number. The list cases start from
 * raw text and are compared as written JSON, which shows integers and floats apart.
 */
#include "ask/written_values.h"

#include <gtest/gtest.h>

#include <string>

using namespace telvar;

namespace {

// The unit read after the first number of the text, as "text/count", or "-" when none.
std::string unit_after(std::string_view text) {
  const std::vector<AskToken> tokens = ask_tokenize(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != AskTokenKind::Number) continue;
    // Only the first number counts, since the loop returns here whether or not a unit follows. The
    // count covers the unit's tokens alone: "m/s^2" is m, /, s, ^ and 2, so 5.
    const std::optional<AskUnitReading> r = ask_read_unit_after(tokens, i);
    return r ? r->unit_text + "/" + std::to_string(r->token_count) : "-";
  }
  return "no number";
}

TEST(AskUnits, ReadsTheLongestUnitAfterANumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"9.81 m / s", "m/1"},
      {"9.81 m/s^2", "m/s^2/5"},
      {"30\u00B0C", "\u00B0C/2"},
      {"5 km / h", "km/1"},
      {"5 km/h", "km/h/3"},
      {"20 %", "%/1"},
      {"5 2", "-"},
      {"5 (1, 2)", "-"},
      {"12 apples", "-"},
      {"100 km, then", "km/1"},
      {"3 m/s/s/s/", "m/s/s/s/7"},  // the eighth token is never looked at
      {"3 m/s/s/s/s", "m/s/s/s/7"},
      // A length's square or cube typed without the power sign; nothing else ending in a digit.
      {"12 km2", "km^2/1"},
      {"4 m3", "m^3/1"},
      {"3 mi2", "mi^2/1"},
      {"9 s2", "-"},
      {"7 km4", "-"},
      {"2 B2", "-"},
  };
  for (const auto& [text, unit] : cases) EXPECT_EQ(unit_after(text), unit) << text;

  const std::optional<AskUnitReading> km = ask_read_unit_after(ask_tokenize("5 km"), 0);
  ASSERT_TRUE(km);
  EXPECT_EQ(km->unit.factor, 1000.0);
}

// The number form shows which reader took the text: "[1, 2, 3]" is JSON and keeps its integers,
// while the trailing comma in "[1, 2,]" needs the lenient reader, which gives 1.0 and 2.0. Nesting
// is read up to three levels.
TEST(AskLists, ReadsWrittenListsOfNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"(1, 2, 3)", "[1,2,3]"},
      {" [1, 2, 3] ", "[1,2,3]"},
      {"((1, 2), (3, 4))", "-"},
      {"[[1, 2], [3, 4]]", "[[1,2],[3,4]]"},
      {"[[[1, 2], [3, 4]]]", "[[[1,2],[3,4]]]"},
      {"[[[[1]]]]", "-"},
      {"[]", "[]"},
      {"[1,,2]", "-"},
      {"[1 2]", "-"},
      {"[1, 2,]", "[1.0,2.0]"},
      {"[+5, .5, 5.]", "[5.0,0.5,5.0]"},
      {"[[1, 2,], [3]]", "[[1.0,2.0],[3.0]]"},
      {"[1e999, +1]", "-"},
      {"[1, \"a\"]", "-"},
      {"5", "-"},
      {"{\"a\": 1}", "-"},
      {"[1, 2] x", "-"},
  };
  for (const auto& [text, list] : cases) {
    const std::optional<Json> v = ask_parse_number_list(text);
    EXPECT_EQ(v ? json_write(*v) : "-", list) << text;
  }
}

TEST(AskLists, RefusesMoreThan2000Items) {
  for (const char* tail : {"]", ",]"}) {  // JSON and the lenient reader
    // The list starts with one item, so the loop from 1 to 1999 brings it to exactly 2000, and the
    // extra ",1" below makes 2001.
    std::string text = "[0";
    for (int i = 1; i < 2000; ++i) text += ",1";
    EXPECT_TRUE(ask_parse_number_list(text + tail)) << tail;
    EXPECT_FALSE(ask_parse_number_list(text + ",1" + tail)) << tail;
  }
}

// Numbers may differ slightly, but arrays must agree in length and nesting. Texts, nulls and 1e999
// are not close even to themselves.
TEST(AskLists, ComparesDocumentedValues) {
  auto close = [](const char* a, const char* b) { return ask_json_values_close(*json_parse(a), *json_parse(b)); };
  EXPECT_TRUE(close("1", "1.0000000001"));
  EXPECT_TRUE(close("0", "1e-310"));
  EXPECT_FALSE(close("0", "1e-300"));
  EXPECT_FALSE(close("1", "1.00001"));
  EXPECT_FALSE(close("1e999", "1e999"));
  EXPECT_TRUE(close("[1, [2, 3]]", "[1.0, [2, 3.0]]"));
  EXPECT_FALSE(close("[1, 2]", "[1, 2, 3]"));
  EXPECT_FALSE(close("[\"a\"]", "[\"a\"]"));
  EXPECT_FALSE(close("1", "[1]"));
  EXPECT_FALSE(close("null", "null"));
}

}  // namespace
