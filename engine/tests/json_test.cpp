/*
 * Checks the JSON value type with its reader and writer. Most tests parse a text, look at the
 * value and write it back, because the central promise is that key order and the spelling of
 * numbers survive that trip. Bad input comes back as an error with line and column, whereas
 * calling an accessor on the wrong kind of value throws Defect. The rest covers string escapes,
 * both layouts and the shortest text of a float.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/json.h"

namespace {

using telvar::Json;
using telvar::JsonKind;
using telvar::JsonStyle;
using telvar::json_float_text;
using telvar::json_parse;
using telvar::json_write;

// A failed parse marks the test as failed but does not stop it: the caller goes on with a null
// value, and the message names the text at fault.
Json parsed(const std::string& text) {
  auto r = json_parse(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : Json();
}

TEST(JsonParse, RoundTripKeepsKeyOrderAndNumberTexts) {
  // Each number is spelled in a way that a trip through double would alter: 1E3, -0.50, 40 digits,
  // and exponents outside the double range.
  const std::string text =
      R"({"z":1,"a":[true,false,null],"m":{"y":"s\"\\","b":40,"c":40.0,"d":1E3,"n":-0.50},)"
      R"("big":1234567890123456789012345678901234567890,"huge":1e400,"tiny":-1e-400})";
  const Json v = parsed(text);
  // The input has no spaces between tokens, so the compact writer must reproduce it byte for byte.
  EXPECT_EQ(json_write(v), text);

  ASSERT_EQ(v.size(), 6u);
  const char* order[] = {"z", "a", "m", "big", "huge", "tiny"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(v.pairs()[i].first, order[i]);

  const Json& m = *v.find("m");
  // The spelling decides the kind: 40 is an integer and 40.0 is not, so as_int64 gives no value
  // for the latter although it is whole.
  EXPECT_TRUE(m.find("b")->is_integer());
  EXPECT_FALSE(m.find("c")->is_integer());
  EXPECT_FALSE(*m.find("b") == *m.find("c"));  // 40 and 40.0 stay apart
  EXPECT_EQ(m.find("b")->as_int64(), 40);
  EXPECT_EQ(m.find("c")->as_int64(), std::nullopt);
  EXPECT_EQ(m.find("c")->as_double(), 40.0);
  EXPECT_EQ(m.find("d")->as_double(), 1000.0);

  const Json& big = *v.find("big");
  EXPECT_TRUE(big.is_integer());
  EXPECT_EQ(big.number_text(), "1234567890123456789012345678901234567890");
  // Too big for 64 bits, the number is still an integer with its full text. as_int64 gives nothing
  // instead of a wrapped value, and as_double gives the nearest double.
  EXPECT_EQ(big.as_int64(), std::nullopt);
  EXPECT_EQ(big.as_double(), 1.2345678901234568e39);

  EXPECT_EQ(v.find("huge")->number_text(), "1e400");
  EXPECT_EQ(v.find("huge")->as_double(), std::numeric_limits<double>::infinity());
  const double tiny = v.find("tiny")->as_double();
  EXPECT_EQ(tiny, 0.0);
  // -1e-400 underflows to negative zero, which compares equal to 0.0, so only the sign bit shows
  // that the minus was kept.
  EXPECT_TRUE(std::signbit(tiny));
}

TEST(JsonParse, NumbersBeyondTheDoubleRangeKeepTheirTextAndPlace) {
  // 400 digits: more than a double can hold, so the reader's float path overflows on it.
  const std::string digits = "9" + std::string(399, '7');
  // The string and the key also contain 1e999. They must stay untouched and must not be counted as
  // numbers, or the later texts would land on the wrong items.
  const std::string text =
      "[1, \"q\\\"1e999\", " + digits + ", -2e999, {\"1e999\": 3.5e-999}, 1e309, 4]";
  const Json v = parsed(text);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v.items()[1].as_string(), "q\"1e999");
  EXPECT_EQ(v.items()[2].number_text(), digits);
  EXPECT_TRUE(v.items()[2].is_integer());
  EXPECT_EQ(v.items()[3].number_text(), "-2e999");
  EXPECT_EQ(v.items()[3].as_double(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(v.items()[4].find("1e999")->number_text(), "3.5e-999");
  EXPECT_EQ(v.items()[5].number_text(), "1e309");
  EXPECT_EQ(v.items()[6].as_int64(), 4);
  EXPECT_EQ(json_write(v), "[1,\"q\\\"1e999\"," + digits + ",-2e999,{\"1e999\":3.5e-999},1e309,4]");

  // An error after such a number still points at the right place.
  auto bad = json_parse("[1e400, x]");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message.substr(0, 29), "parse error at line 1, column");
  // The x is the ninth character: the bracket, five characters of 1e400, the comma and a space
  // come before it.
  EXPECT_NE(bad.error().message.find("column 9:"), std::string::npos) << bad.error().message;
  EXPECT_FALSE(json_parse("[1e400, 1.e999]"));  // the second token is no JSON number
  EXPECT_FALSE(json_parse("[1e400, 01e999]"));
  // The stray e after 1e400 makes the token invalid, so the text is refused with an overflow error
  // at the number's last character, column 6.
  EXPECT_EQ(json_parse("[1e400e]").error().message,
            "parse error at line 1, column 6: number overflow parsing '1e400'");
}

// Both ends of the 64-bit range convert exactly, and one step beyond gives no value. Even there
// the digits are kept, and the number still counts as an integer.
TEST(JsonParse, Int64Range) {
  EXPECT_EQ(parsed("-9223372036854775808").as_int64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(parsed("9223372036854775807").as_int64(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(parsed("9223372036854775808").as_int64(), std::nullopt);
  EXPECT_EQ(parsed("18446744073709551615").number_text(), "18446744073709551615");
  EXPECT_EQ(parsed("-9223372036854775809").number_text(), "-9223372036854775809");
  EXPECT_TRUE(parsed("-9223372036854775809").is_integer());
}

TEST(JsonParse, LaterDuplicateKeyReplacesInPlace) {
  const Json v = parsed(R"({"a":1,"b":2,"a":{"x":[3]}})");
  // The second "a" gives its value to the first one's place, so "a" still comes before "b".
  EXPECT_EQ(json_write(v), R"({"a":{"x":[3]},"b":2})");

  // Past a few keys duplicates are found through an index; the outcome must not change.
  std::string text = "{";
  // Each round leaves a trailing comma, which lets the repeated keys follow directly.
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k3\":\"three\",\"k39\":null}";
  const Json w = parsed(text);
  // 42 members are read, but two repeat earlier keys, one from the middle and one from the end, so
  // 40 remain.
  ASSERT_EQ(w.size(), 40u);
  EXPECT_EQ(w.pairs()[3].first, "k3");
  EXPECT_EQ(w.pairs()[3].second.as_string(), "three");
  EXPECT_TRUE(w.pairs()[39].second.is_null());
}

TEST(JsonParse, ErrorsComeBackAsJSONError) {
  // The texts cover empty input, unclosed or mismatched brackets, trailing content, malformed
  // numbers, and strings with a lone surrogate, a byte that is not UTF-8 or a raw line break.
  const char* bad[] = {
      "",          "   ",      "[1,",        "{\"a\":1} x", "[1,]",   "01",   "{'a':1}", "nul",
      "[1 2]",     "\"abc",    "\"\\x\"",    "\"\\ud800\"", "\"\xff\"", "\"a\nb\"", "{\"a\"}", "[1}",
      "-",         "1.",       ".5",         "+1",          "NaN",    "[] []",
  };
  for (const char* text : bad) {
    auto r = json_parse(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().kind, "JSONError") << text;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.error().message.rfind("parse error at line ", 0), 0u) << text << ": " << r.error().message;
  }
  // The end of input is reported one column past the last character: three characters, column 4.
  EXPECT_EQ(json_parse("[1,").error().message,
            "parse error at line 1, column 4: syntax error while parsing value - unexpected end of input; "
            "expected '[', '{', or a literal");
  // Columns start again on each line: the 2 is the eleventh character of the second line.
  EXPECT_EQ(json_parse("{\n  \"a\": [1 2]}").error().message,
            "parse error at line 2, column 11: syntax error while parsing array - unexpected number literal; "
            "expected ']'");
}

TEST(JsonParse, NestingDepthIsBounded) {
  const std::size_t limit = telvar::json_max_depth;
  const std::string ok = std::string(limit, '[') + std::string(limit, ']');
  EXPECT_TRUE(json_parse(ok));
  // The object adds one level, so the last of the 1000 opening brackets is level 1001. Five
  // characters precede the brackets, which puts it at column 1005.
  const std::string deep = "{\"a\":" + std::string(limit, '[') + std::string(limit, ']') + "}";
  auto r = json_parse(deep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, "JSONError");
  EXPECT_EQ(r.error().message, "parse error at line 1, column 1005: nesting deeper than 1000 levels");
  EXPECT_FALSE(json_parse(std::string(1'000'000, '[')));  // refused quickly, without exhausting the stack
}

TEST(JsonWrite, EscapesStrings) {
  struct Case {
    std::string text, written;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x1b[0m", R"("\u001b[0m")"},
      {"\x7f/<>", "\"\x7f/<>\""},
      {"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80", "\"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_write(Json(c.text)), c.written) << c.written;
    EXPECT_EQ(parsed(c.written).as_string(), c.text) << c.written;  // and reads back
  }
  // Unlike numbers, strings do not keep their spelling: the escapes are decoded on reading, and
  // the characters are written back raw.
  EXPECT_EQ(json_write(parsed(R"("\u00e9\/\u20AC")")), "\"\xc3\xa9/\xe2\x82\xac\"");
}

TEST(JsonWrite, CompactAndIndentedStyles) {
  const Json v = Json::object({
      {"name", "a\"b"},
      {"list", Json::array({1, 2.5, Json::array(), Json::object()})},
      {"obj", Json::object({{"k", nullptr}, {"t", true}})},
      {"e", Json::array()},
  });
  EXPECT_EQ(json_write(v), R"({"name":"a\"b","list":[1,2.5,[],{}],"obj":{"k":null,"t":true},"e":[]})");
  // Indentation is two spaces per level, and empty arrays and objects stay closed on one line.
  EXPECT_EQ(json_write(v, JsonStyle::Indented),
            "{\n"
            "  \"name\": \"a\\\"b\",\n"
            "  \"list\": [\n"
            "    1,\n"
            "    2.5,\n"
            "    [],\n"
            "    {}\n"
            "  ],\n"
            "  \"obj\": {\n"
            "    \"k\": null,\n"
            "    \"t\": true\n"
            "  },\n"
            "  \"e\": []\n"
            "}");
  EXPECT_EQ(json_write(Json::object(), JsonStyle::Indented), "{}");
  EXPECT_EQ(json_write(Json(7), JsonStyle::Indented), "7");
  // Layout is not part of the value, so the indented text must read back as an equal one.
  EXPECT_TRUE(parsed(json_write(v, JsonStyle::Indented)) == v);
}

// The text has the fewest digits that still read back as the same number, so 0.1 stays short while
// 0.1 + 0.2 needs 17 digits. A whole number in fixed layout keeps ".0", which makes it read back
// as a float. NaN and infinity have no JSON form and become null.
TEST(JsonFloatText, ShortestDigitsLaidOut) {
  struct Case {
    double x;
    const char* text;
  };
  // Where the decimal exponent lies in [-4, 15] or beyond ±9, these are also Python's repr().
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {40.0, "40.0"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"},
      {0.000123, "0.000123"},
      {1e15, "1000000000000000.0"},
      {9007199254740993.0, "9007199254740992.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e16, "1e+16"},
      {1.2345e20, "1.2345e+20"},
      {1e100, "1e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      // Below Python's fixed range: fixed down to 1e-5, then an exponent without padding.
      {1e-5, "0.00001"},
      {-1.5e-5, "-0.000015"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1.2345678e-6, "1.2345678e-6"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_float_text(c.x), c.text) << c.text;

  // A float gets the shortest digits for its own precision. Widened to double first, 0.1f would
  // come out as 0.10000000149011612.
  EXPECT_EQ(json_float_text(0.1f), "0.1");
  EXPECT_EQ(json_float_text(16777216.0f), "16777216.0");
  EXPECT_EQ(json_float_text(296.59998f), "296.59998");
  EXPECT_EQ(json_float_text(3.4028235e38f), "3.4028235e+38");
}

TEST(JsonValue, BuildAndAccess) {
  // A repeated key in a built object follows the same rule as in parsed text: last value, first
  // place.
  Json o = Json::object({{"a", 1}, {"b", "x"}, {"a", 2}});
  EXPECT_EQ(json_write(o), R"({"a":2,"b":"x"})");
  // Indexing an absent key adds the member, and indexing it again reaches the stored array, so the
  // push_back changes the object itself.
  o["c"] = Json::array({true});
  // The largest unsigned 64-bit value lies beyond the signed range and must still be written digit
  // for digit.
  o["c"].push_back(Json(std::numeric_limits<std::uint64_t>::max()));
  o.set("a", -7);  // keeps its place
  o.set("d", Json(std::nan("")));
  EXPECT_EQ(json_write(o), R"({"a":-7,"b":"x","c":[true,18446744073709551615],"d":null})");
  EXPECT_EQ(o.find("zz"), nullptr);
  EXPECT_EQ(o.find("a")->as_int64(), -7);
  // A string member only: a number, an absent key or a value that is no object gives the fallback.
  EXPECT_EQ(*o.find_string("b"), "x");
  EXPECT_EQ(o.find_string("a"), nullptr);
  EXPECT_EQ(o.string_or("a", "none"), "none");
  EXPECT_EQ(o.string_or("zz"), "");
  // Looking for a member in something that is no object gives a null pointer, not a throw.
  EXPECT_EQ(Json("b").find_string("b"), nullptr);

  // An integer built from a C++ int equals one built from text, while 40 and 40.0 differ by kind.
  EXPECT_TRUE(Json(40) == Json::integer_text("40"));
  EXPECT_FALSE(Json(40) == Json(40.0));
  EXPECT_EQ(Json(40.0).number_text(), "40.0");
  EXPECT_EQ(Json::integer_text("-123456789012345678901234567890").number_text(),
            "-123456789012345678901234567890");
  EXPECT_EQ(Json(1e16).as_double(), 1e16);
  EXPECT_TRUE(Json(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_FALSE(parsed(R"({"a":1,"b":2})") == parsed(R"({"b":2,"a":1})"));  // key order is part of the value

  // integer_text accepts only what JSON allows as an integer, so trailing letters and leading
  // zeros throw.
  EXPECT_THROW(Json::integer_text("12a"), telvar::Defect);
  EXPECT_THROW(Json::integer_text("007"), telvar::Defect);
  EXPECT_THROW(Json(3).as_bool(), telvar::Defect);
  EXPECT_THROW(Json("s").items(), telvar::Defect);
  EXPECT_THROW(Json::array()["k"], telvar::Defect);
  // Not each mismatch throws: size() of a string is 0 and as_int64 gives no value, so both can be
  // asked without checking the kind first.
  EXPECT_EQ(Json("s").size(), 0u);
  EXPECT_EQ(Json("s").as_int64(), std::nullopt);
}

}  // namespace
