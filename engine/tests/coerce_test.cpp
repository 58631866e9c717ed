/*
 * Checks how a raw input value becomes the typed value that an input's specification asks for, or
 * a refusal. Small builders make the values and specifications, outcome() runs coerce_input and
 * flattens its result to one line, and expect_cases compares that line with the expected text. The
 * shared readers for display text, item splitting, JSON items and single numbers are called
 * directly first; the later tests go through coerce_input type by type. Messages are compared
 * whole, so a change of wording in a reader shows up here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "solve/coerce.h"
#include "solve/engine.h"
#include "base/json.h"
#include "base/num.h"
#include "solve/pack.h"
#include "solve/request.h"

namespace {

using telvar::Coerced;
using telvar::CoercedKind;
using telvar::InputSpec;
using telvar::InputValue;

// --- Fixture ---

InputValue text(const char* s) { return InputValue::text(s); }
// integer(2) and real(2.0) are different variants, and some readers answer them differently: a
// choice listed as "2" takes the first and refuses the second.
InputValue integer(std::int64_t n) { return InputValue::integer(n); }
InputValue real(double x) { return InputValue::real(x); }
// A request value as the JSON reader would give it (numbers to Int or Float, strings to Text).
InputValue json(const char* s) { return telvar::engine_input_value_from_json(*telvar::json_parse(s)); }

// Sets only the symbol and the type; a test that needs bounds, lengths or choices adds them to the
// returned copy. The symbol opens the refusal messages, which is why the expected texts start with
// "x: " or "geohash: ".
InputSpec spec(const char* symbol, const char* type) {
  InputSpec s;
  s.symbol = symbol;
  s.type = type;
  return s;
}

// Works on its own copy of the specification. A nullopt leaves that side open, as the edges test
// does with a minimum of 2 and no maximum.
InputSpec with_length(InputSpec s, std::optional<std::uint64_t> min, std::optional<std::uint64_t> max) {
  s.min_length = min;
  s.max_length = max;
  return s;
}

// Numbers go through py_float_repr, so a whole value keeps its point: an integer 3 read into a
// vector shows as 3.0, which proves that it became a double.
std::string numbers_text(const std::vector<double>& xs) {
  std::string out = "[";
  for (std::size_t i = 0; i < xs.size(); ++i) out += (i ? ", " : "") + telvar::py_float_repr(xs[i]);
  return out + "]";
}

// A coercion's outcome as one comparable line: the value in a short form, the message, or "Unreadable".
std::string outcome(const InputSpec& s, const InputValue& v) {
  const auto r = telvar::coerce_input(s, v);
  // Two kinds of failure are kept apart. A value with no list to read, such as 2.0 given for a
  // vector, is unreadable and is shown by that word alone; a list with a bad item gives a message
  // that names the item.
  if (!r) return r.error().is_unreadable() ? "Unreadable" : r.error().message;
  const Coerced& c = *r;
  switch (c.kind()) {
    case CoercedKind::Number:
      return "number " + telvar::py_float_repr(c.as_number());
    case CoercedKind::Integer:
      return "int " + std::to_string(c.as_integer());
    case CoercedKind::Text:
      // The angle brackets make outer blanks visible, so a text kept as " u4pr " cannot pass for a
      // trimmed one.
      return "text <" + c.as_text() + ">";
    case CoercedKind::Boolean:
      return c.as_boolean() ? "bool true" : "bool false";
    case CoercedKind::Vector:
      return "vector " + numbers_text(c.as_vector());
    case CoercedKind::Matrix: {
      std::string out = "matrix ";
      // Rows stand back to back with no separator: rows 1, 2 and 3, 4 show as "[1.0, 2.0][3.0,
      // 4.0]".
      for (const auto& row : c.as_matrix()) out += numbers_text(row);
      return out;
    }
    case CoercedKind::Edges: {
      std::string out = "edges";
      for (const auto& e : c.as_edges()) {
        out += " <" + e.from + "|" + e.to;
        // A missing weight adds nothing, so "<c|d>" and "<c|d|0.0>" tell an edge without a weight
        // from one that weighs zero.
        if (e.weight) out += "|" + telvar::py_float_repr(*e.weight);
        out += ">";
      }
      return out;
    }
  }
  return "?";
}

// For expect_cases the expected text is a line from outcome(); the display test reuses the type
// with the text of coerce_value_display instead.
struct Case {
  InputValue value;
  const char* expected;
};

void expect_cases(const InputSpec& s, std::initializer_list<Case> cases) {
  for (const Case& c : cases)
    EXPECT_EQ(outcome(s, c.value), c.expected) << s.type << " given " << telvar::coerce_value_display(c.value);
}

// --- Dispatch ---

TEST(CoerceInput, RefusesTypesItDoesNotRead) {
  // The message quotes the type as given, and an empty type gets no default.
  EXPECT_EQ(outcome(spec("x", "number"), integer(1)), "x: unknown input type 'number'");
  EXPECT_EQ(outcome(spec("x", ""), integer(1)), "x: unknown input type ''");
  EXPECT_EQ(outcome(spec("x", "Vector"), text("1")), "x: unknown input type 'Vector'");  // case matters
}

// --- Shared readings ---

TEST(CoerceValueText, WritesEachVariantInTheRuntimesForms) {
  // The display form follows Python's repr: single quotes unless the text holds an apostrophe, a
  // kept ".0" on whole floats, and None, True and False for the JSON words, also inside lists and
  // objects.
  const Case cases[] = {
      {text("it's"), "\"it's\""},
      {text("abc"), "'abc'"},
      {integer(-42), "-42"},
      {real(2.0), "2.0"},
      {real(1e-5), "1e-05"},
      {json("null"), "None"},
      {json("true"), "True"},
      {json("[1, \"a\", 2.5]"), "[1, 'a', 2.5]"},
      {json(R"({"k": false})"), "{'k': False}"},
  };
  for (const Case& c : cases) EXPECT_EQ(telvar::coerce_value_display(c.value), c.expected);
  // The plain text form leaves a text value bare, where the display form above puts quotes around
  // it.
  EXPECT_EQ(telvar::coerce_value_text(text("it's")), "it's");
  EXPECT_EQ(telvar::coerce_value_text(real(std::numeric_limits<double>::quiet_NaN())), "nan");
}

TEST(CoerceSplitItems, CutsAtCommasSemicolonsAndWhiteSpace) {
  using V = std::vector<std::string>;
  // One outer pair of brackets is dropped, and a comma with the blank after it makes a single cut,
  // so no empty item appears between 1 and 2.
  EXPECT_EQ(telvar::coerce_split_items("[1, 2, 3]"), (V{"1", "2", "3"}));
  EXPECT_EQ(telvar::coerce_split_items(" 1 2\t3 "), (V{"1", "2", "3"}));
  EXPECT_EQ(telvar::coerce_split_items("1;2;3"), (V{"1", "2", "3"}));
  // Splitting comes before any number is read, so a comma always separates here. The same comma
  // inside a single number is a thousands mark, as in " 1,000.5 " in the number test.
  EXPECT_EQ(telvar::coerce_split_items("1,000"), (V{"1", "000"}));
  EXPECT_EQ(telvar::coerce_split_items("1\u20032\u00a0;3"), (V{"1", "2", "3"}));  // Unicode white space
  EXPECT_EQ(telvar::coerce_split_items("[[1, 2]]"), (V{"[1", "2]"}));             // one pair only
  EXPECT_EQ(telvar::coerce_split_items("[]"), V{});
  // A lone "[" is no pair and stays as an item, while "[]" is a pair around nothing and gives no
  // items.
  EXPECT_EQ(telvar::coerce_split_items("["), (V{"["}));
}

TEST(CoerceJsonItems, GivesArrayItemsAndObjectKeys) {
  const auto items = telvar::coerce_json_items(json(R"([3, 2.5, "x", [1], null])"));
  ASSERT_TRUE(items);
  // Items keep their own kind: 3 stays an integer, 2.5 a real and "x" a text, while the nested
  // list and the null remain JSON values for the caller to judge.
  EXPECT_EQ(*items, (std::vector<InputValue>{integer(3), real(2.5), text("x"), json("[1]"), json("null")}));
  // An object gives its keys in the order written, b before a, and its values are dropped. That is
  // why a vector given {"3": 0, "4": 0} reads as 3 and 4.
  EXPECT_EQ(telvar::coerce_json_items(json(R"({"b": 1, "a": 2})")), (std::vector<InputValue>{text("b"), text("a")}));
  // A scalar gives no result at all, not a list of one. The last sample is a JSON string that
  // merely looks like a list, and it is not parsed again.
  for (const char* scalar : {"null", "true", "3", "2.5", "\"[1]\""})
    EXPECT_FALSE(telvar::coerce_json_items(json(scalar)));
}

// Text may carry outer blanks, commas, underscores between digits and a U+2212 minus. What cannot
// be read as a number and what is read but not finite get different messages: "abc" is the first
// kind, "inf" and "1e400" the second. Booleans are refused with a message of their own instead of
// counting as 1 and 0.
TEST(CoerceReadNumber, ReadsFiniteNumbersOnly) {
  const struct {
    InputValue value;
    const char* expected;  // the number's repr or the message
  } cases[] = {
      {integer(7), "7.0"},
      {real(-0.5), "-0.5"},
      {text(" 1,000.5 "), "1000.5"},
      {text("\u22122.5"), "-2.5"},  // U+2212 MINUS SIGN
      {text("1_000"), "1000.0"},
      {text("abc"), "x: 'abc' is not a number"},
      {text(""), "x: '' is not a number"},
      {text("inf"), "x: 'inf' is not a finite number"},
      {text("-NaN"), "x: '-NaN' is not a finite number"},
      {text("1e400"), "x: '1e400' is not a finite number"},
      {real(std::numeric_limits<double>::quiet_NaN()), "x: nan is not a finite number"},
      {json("true"), "x: expected a number, got True"},
      {json("false"), "x: expected a number, got False"},
      {json("null"), "x: None is not a number"},
      {json("[1]"), "x: [1] is not a number"},
      {json(R"({"a": 1})"), "x: {'a': 1} is not a number"},
  };
  for (const auto& c : cases) {
    const auto r = telvar::coerce_read_number(c.value, "x");
    // The error of coerce_read_number is the message itself, unlike that of coerce_input, which
    // has to be asked whether it is unreadable first.
    EXPECT_EQ(r ? telvar::py_float_repr(*r) : r.error(), c.expected) << c.expected;
  }
}

// --- text, choice, boolean ---

TEST(CoerceText, KeepsTheTextAndCountsCharacters) {
  const InputSpec geohash = with_length(spec("geohash", "text"), 1, 12);
  expect_cases(geohash, {
                            {text(""), "geohash: needs at least 1 entries, got 0"},
                            {text("\u00e9"), "text <\u00e9>"},
                            {text("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"),
                             "text <\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9>"},
                            {text("0123456789abc"), "geohash: allows at most 12 entries, got 13"},
                            {text(" u4pr "), "text < u4pr >"},
                            {integer(5), "geohash: expected text, got 5"},
                            {json("null"), "geohash: expected text, got None"},
                        });
  // With no minimum set, empty text is a valid value; above it is the minimum of 1 that refuses
  // it.
  expect_cases(spec("t", "text"), {{text(""), "text <>"}});
}

// The result is the choice as listed, not as typed: " grs80 " gives "GRS80". A refusal lists the
// choices in their order and quotes the value as it came.
TEST(CoerceChoice, MatchesTheChoicesIgnoringCaseAndSpaces) {
  InputSpec ellipsoid = spec("ellipsoid", "choice");
  ellipsoid.choices = {"WGS84", "GRS80"};
  expect_cases(ellipsoid, {
                              {text("wgs84"), "text <WGS84>"},
                              {text(" grs80 "), "text <GRS80>"},
                              {text("Clarke"), "ellipsoid: one of WGS84, GRS80; got 'Clarke'"},
                              {json("null"), "ellipsoid: one of WGS84, GRS80; got None"},
                          });
  // A value that is not text is matched by its written form: the integer 2 is "2" and fits, the
  // real 2.0 is "2.0" and does not. A null is written "None", so it fits only where a choice reads
  // "none" once case is ignored, which the ellipsoid list above lacks.
  InputSpec digits = spec("k", "choice");
  digits.choices = {"2", "\u00c9t\u00e9", "none"};
  expect_cases(digits, {
                           {integer(2), "text <2>"},
                           {real(2.0), "k: one of 2, \u00c9t\u00e9, none; got 2.0"},
                           {text("\u00e9T\u00c9"), "text <\u00c9t\u00e9>"},  // full Unicode lowercase
                           {json("null"), "text <none>"},                    // None lowercased
                       });
}

// Case and outer blanks do not matter for an accepted word, but short forms such as "y" and "on"
// are refused. The integers 0 and 1 are read, while the real 1.0 is not. The message shows the
// value with its blanks, as in ' on '.
TEST(CoerceBoolean, ReadsWordsAndJsonBooleans) {
  expect_cases(spec("flag", "boolean"), {
                                            {text(" YES "), "bool true"},
                                            {text("True"), "bool true"},
                                            {text("1"), "bool true"},
                                            {text("no"), "bool false"},
                                            {integer(0), "bool false"},
                                            {integer(1), "bool true"},
                                            {json("false"), "bool false"},
                                            {json("true"), "bool true"},
                                            {text("maybe"), "flag: expected true or false, got 'maybe'"},
                                            {text(" on "), "flag: expected true or false, got ' on '"},
                                            {text("y"), "flag: expected true or false, got 'y'"},
                                            {integer(2), "flag: expected true or false, got 2"},
                                            {real(1.0), "flag: expected true or false, got 1.0"},
                                            {json("null"), "flag: expected true or false, got None"},
                                        });
}

// --- integer ---

TEST(CoerceInteger, ReadsWholeNumbersExactly) {
  // Whole numbers in text are read exactly up to both 64-bit limits, and one past the upper limit
  // is refused, not rounded. A point or an exponent is accepted when the value is whole: "3.0"
  // gives 3 and "1e3" gives 1000. A real is taken up to 9007199254740992, which is 2 to the power
  // 53; beyond it doubles no longer hold every whole number, so 9.1e15 is refused although it is
  // whole. An underscore must stand between digits, so "1_000" is read and "_1" is not.
  expect_cases(
      spec("n", "integer"),
      {
          {text("12"), "int 12"},
          {text("+7"), "int 7"},
          {text("-0"), "int 0"},
          {text(" 1,000 "), "int 1000"},
          {text("1_000"), "int 1000"},
          {text("\u221212"), "int -12"},
          {text("-9223372036854775808"), "int -9223372036854775808"},
          {text("9223372036854775807"), "int 9223372036854775807"},
          {text("9223372036854775808"), "n: expected a whole number written exactly, got '9223372036854775808'"},
          {text("99999999999999999999"), "n: expected a whole number written exactly, got '99999999999999999999'"},
          {text("7.5"), "n: expected a whole number written exactly, got '7.5'"},
          {text("3.0"), "int 3"},
          {text("1e3"), "int 1000"},
          {text("1e20"), "n: expected a whole number written exactly, got '1e20'"},
          {text("abc"), "n: 'abc' is not a number"},
          {text("_1"), "n: '_1' is not a number"},
          {text("inf"), "n: 'inf' is not a finite number"},
          {integer(INT64_MIN), "int -9223372036854775808"},
          {real(3.0), "int 3"},
          {real(2.5), "n: expected a whole number written exactly, got 2.5"},
          {real(9.1e15), "n: expected a whole number written exactly, got 9100000000000000.0"},
          {real(9007199254740992.0), "int 9007199254740992"},
          {real(-9007199254740992.0), "int -9007199254740992"},
          {json("true"), "n: expected a whole number, got True"},
          {json("null"), "n: None is not a number"},
          {json("[3]"), "n: [3] is not a number"},
      });
}

// Both ends belong to the range: 1 and 60 pass, 0 and 61 do not. The refused value is written with
// six significant digits, so 1234567 appears as 1.23457e+06 in the message.
TEST(CoerceInteger, ChecksBoundsAsFloats) {
  InputSpec p = spec("p", "integer");
  p.min = telvar::InputBound{1.0, "1"};
  p.max = telvar::InputBound{60.0, "60"};
  expect_cases(p, {
                      {integer(0), "p: must be at least 1, got 0"},
                      {integer(61), "p: must be at most 60, got 61"},
                      {integer(1), "int 1"},
                      {text("60"), "int 60"},
                      {integer(1234567), "p: must be at most 60, got 1.23457e+06"},
                  });
  // With only a maximum set the lower side is open, so -5 passes.
  InputSpec zoom = spec("zoom", "integer");
  zoom.max = telvar::InputBound{24.0, "24"};
  expect_cases(zoom, {{integer(25), "zoom: must be at most 24, got 25"}, {integer(-5), "int -5"}});
}

// --- vector and matrix ---

TEST(CoerceVector, ReadsTypedListsAndJsonLists) {
  // Each item follows the rules for a single number, and one bad item refuses the whole list with
  // that item's message. A JSON list may mix numbers and numeric text. A lone number, a null or a
  // boolean is unreadable, not a vector of one, while an empty list is a valid vector when no
  // minimum is set.
  expect_cases(spec("x", "vector"), {
                                        {text("[1, 2, 3]"), "vector [1.0, 2.0, 3.0]"},
                                        {text("1 2;3"), "vector [1.0, 2.0, 3.0]"},
                                        {text("[]"), "vector []"},
                                        {text("1, two"), "x: 'two' is not a number"},
                                        {text("1, inf"), "x: 'inf' is not a finite number"},
                                        {json("[1, 2.5, \"3\"]"), "vector [1.0, 2.5, 3.0]"},
                                        {json("[1, true]"), "x: expected a number, got True"},
                                        {json("[[1]]"), "x: [1] is not a number"},
                                        {json(R"({"3": 0, "4": 0})"), "vector [3.0, 4.0]"},
                                        {real(2.0), "Unreadable"},
                                        {integer(2), "Unreadable"},
                                        {json("null"), "Unreadable"},
                                        {json("true"), "Unreadable"},
                                    });
  // Numbers are read before the length is checked: "1 x 3 4" has four entries against a maximum of
  // 3, yet the message is about 'x'.
  expect_cases(with_length(spec("x", "vector"), 2, 3), {
                                                           {text("[]"), "x: needs at least 2 entries, got 0"},
                                                           {text("1 2 3 4"), "x: allows at most 3 entries, got 4"},
                                                           {text("1 x 3 4"), "x: 'x' is not a number"},
                                                           {json("[1, 2]"), "vector [1.0, 2.0]"},
                                                       });
}

// In a matrix a ";" ends a row, while in a vector it only separates items: "1 2;3" is three
// numbers there, and "1 2; 3" is two uneven rows here.
TEST(CoerceMatrix, ReadsRowsFromTextAndJson) {
  // The same message answers input without any entry, such as empty text, "[[]]" and an empty JSON
  // list.
  const char* rectangular = "m: expected a rectangular matrix (rows of equal length)";
  // A JSON row need not be a list: the text "34" is taken character by character as 3 and 4, and
  // an object gives its keys. A number or a null in place of a row has no items, which makes the
  // whole matrix unreadable. In text, empty rows left by a trailing ";" are dropped, so "1 2;;"
  // has one row.
  expect_cases(spec("m", "matrix"),
               {
                   {text("1 2; 3 4"), "matrix [1.0, 2.0][3.0, 4.0]"},
                   {text("[1,2];[3,4]"), "matrix [1.0, 2.0][3.0, 4.0]"},
                   {text("[[1, 2], [3, 4]]"), "matrix [1.0, 2.0][3.0, 4.0]"},
                   {text("[[1 2] [3 4]]"), "matrix [1.0, 2.0][3.0, 4.0]"},
                   {text(" [[1, 2] ,\n [3, 4]] "), "matrix [1.0, 2.0][3.0, 4.0]"},
                   {text("[[[1, 2]]]"), "matrix [1.0, 2.0]"},
                   {text("[[1] 2]"), "m: '1]' is not a number"},  // a "]" that opens no row stays
                   {text("1 2; 3"), rectangular},
                   {text("1 2;;"), "matrix [1.0, 2.0]"},
                   {text("[[]]"), rectangular},
                   {text(""), rectangular},
                   {text("1 a; 3"), "m: 'a' is not a number"},  // numbers are read before the shape
                   {json("[[1, 2], [3, 4]]"), "matrix [1.0, 2.0][3.0, 4.0]"},
                   {json(R"([[1, 2], "34"])"), "matrix [1.0, 2.0][3.0, 4.0]"},
                   {json(R"([{"1": 0, "2": 0}])"), "matrix [1.0, 2.0]"},
                   {json("[[1, 2], 3]"), "Unreadable"},
                   {json("[[1, 2], null]"), "Unreadable"},
                   {json("[[]]"), rectangular},
                   {json("[]"), rectangular},
                   {json("[[1, 2], [3]]"), rectangular},
                   {json("[[1, \"x\"]]"), "m: 'x' is not a number"},
                   {integer(3), "Unreadable"},
               });
  // No length check applies to a matrix.
  expect_cases(with_length(spec("m", "matrix"), 5, 5), {{text("1 2"), "matrix [1.0, 2.0]"}});
}

// A large JSON matrix is read straight from its numbers; its values and refusals must be those of reading
// each item as a request value, which the same matrix written as text also gives.
TEST(CoerceMatrix, LargeJsonMatrixReadsAsItsItemsDo) {
  // 120 rows of 120 make 14,400 cells. The index (i * 7 + j) % 9 runs through the nine samples
  // along a row and starts each row seven places further on, so neighbouring rows differ.
  constexpr int n = 120;
  const char* samples[] = {"0", "1", "-7", "2.5", "-0.125", "1e-3", "6.02E23", "100000000000000000000", "0.1"};
  std::vector<std::vector<std::string>> cells(n, std::vector<std::string>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) cells[i][j] = samples[(i * 7 + j) % 9];
  // Captures cells by reference, so each call writes them as they stand at that moment; the
  // refusal cases below change a cell and simply call it again.
  const auto written = [&](const char* open, const char* close) {
    std::string out = open;
    for (int i = 0; i < n; ++i) {
      out += i ? ", [" : "[";
      for (int j = 0; j < n; ++j) out += (j ? ", " : "") + cells[i][j];
      out += "]";
    }
    return out + close;
  };
  const InputSpec m = spec("m", "matrix");
  const auto read = telvar::coerce_input(m, json(written("[", "]").c_str()));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, *telvar::coerce_input(m, text(written("[", "]").c_str())));
  // Row 0, column 7 holds sample (0 * 7 + 7) % 9 = 7, the 1 with twenty zeros. It is too large for
  // a 64-bit integer and must arrive as the double 1e20.
  EXPECT_EQ(read->as_matrix()[0][7], 1e20);

  // The JSON reader's values go in as they are; the request's own reader hands over the same value.
  const std::string request = R"({"inputs": {"m": )" + written("[", "]") + "}}";
  // The first call passes the parsed document as a temporary, and the cast makes the second pass
  // it as a const reference, which must be left unchanged. Both ways have to give equal values.
  EXPECT_EQ(telvar::engine_request_read(*telvar::json_parse(request)).inputs[0].value,
            telvar::engine_request_read(static_cast<const telvar::Json&>(*telvar::json_parse(request))).inputs[0].value);

  // The bad cell stands at row 100, column 3, so 100 * 120 + 3 = 12,003 good numbers come before
  // it. The JSON number 1e999 is shown as nan in its message, whereas a text such as "1e400" is
  // quoted as typed.
  const struct {
    int row, column;
    const char* cell;
    const char* expected;
  } refusals[] = {
      {100, 3, "\"x\"", "m: 'x' is not a number"},
      {100, 3, "true", "m: expected a number, got True"},
      {100, 3, "\"NaN\"", "m: 'NaN' is not a finite number"},
      {100, 3, "1e999", "m: nan is not a finite number"},
      {100, 3, "[1]", "m: [1] is not a number"},
  };
  for (const auto& r : refusals) {
    // The cell is put back after each case, so the next matrix has a single bad item and the
    // ragged one below starts from good numbers.
    const std::string kept = cells[r.row][r.column];
    cells[r.row][r.column] = r.cell;
    EXPECT_EQ(outcome(m, json(written("[", "]").c_str())), r.expected) << r.cell;
    cells[r.row][r.column] = kept;
  }
  // A row one short, and a non-number after it: the numbers are read before the shape.
  std::string ragged = written("[", "]");
  // Removes the last comma and the cell after it. The 2 taken off the length spares the closing
  // "]]", so the text is still valid JSON and its last row has 119 entries.
  ragged.erase(ragged.rfind(", "), ragged.size() - ragged.rfind(", ") - 2);
  EXPECT_EQ(outcome(m, json(ragged.c_str())), "m: expected a rectangular matrix (rows of equal length)");
  cells[n - 1][0] = "null";
  EXPECT_EQ(outcome(m, json(written("[", "]").c_str())), "m: None is not a number");
  // A NaN token is no JSON: the request is refused before any reading.
  cells[n - 1][0] = "NaN";
  // Calls json_parse directly because json() dereferences the result at once and needs text that
  // parses.
  EXPECT_FALSE(telvar::json_parse(written("[", "]")));
}

// --- edges ---

TEST(CoerceEdges, ReadsDashAndSpaceForms) {
  // In text, both ";" and "," end an edge, so "0-1 1,5" is the edge 0-1 with weight 1 and then a
  // stray "5", which is refused. A blank piece after the last ";" is dropped. The dash may be a
  // hyphen or an en dash with blanks around it. In JSON, node names are written as text and
  // trimmed: 1.5 gives "1.5", null gives "None", " x " gives "x", and a name of blanks alone is
  // refused. The text "CD" counts as a pair of its two characters.
  expect_cases(
      spec("edges", "edges"),
      {
          {text("0-1 4.5; 1-2 3"), "edges <0|1|4.5> <1|2|3.0>"},
          {text("0 1 4.5, 1 2 3"), "edges <0|1|4.5> <1|2|3.0>"},
          {text("A\u2013B"), "edges <A|B>"},
          {text("0-1; 1-2; "), "edges <0|1> <1|2>"},
          {text("0 \u2013 1 2.5"), "edges <0|1|2.5>"},
          {text("0-1 \u22123"), "edges <0|1|-3.0>"},
          {text("a-b 1e3, c-d 0"), "edges <a|b|1000.0> <c|d|0.0>"},
          {text("A-B x"), "edges <A-B|x>"},  // the space form takes what the dash form cannot
          {text(""), "edges"},
          {text("0-1 1,5"), "edges: cannot read the edge '5'; write 'A-B 4' or 'A B 4'"},
          {text("0-1-2"), "edges: cannot read the edge '0-1-2'; write 'A-B 4' or 'A B 4'"},
          {text("A B C D"), "edges: cannot read the edge 'A B C D'; write 'A-B 4' or 'A B 4'"},
          {text("0-1 2.5.5"), "edges: '2.5.5' is not a number"},
          {text("0-1 2; 1-2"), "edges: give a weight for every edge or for none"},
          {json("[[0, 1, 4.5], [1, 2, 3]]"), "edges <0|1|4.5> <1|2|3.0>"},
          {json(R"([["A", "B"], "CD", [1.5, " x "]])"), "edges <A|B> <C|D> <1.5|x>"},
          {json(R"([["0", "1", "x"]])"), "edges: 'x' is not a number"},
          {json(R"([["0", "1", -2]])"), "edges <0|1|-2.0>"},
          {json(R"([["0", " "]])"), "edges: an edge needs two node names; got ['0', ' ']"},
          {json(R"([["0"]])"), "edges: each edge is (u, v) or (u, v, weight); got ['0']"},
          {json(R"([["A", "B", 4, 5]])"), "edges: each edge is (u, v) or (u, v, weight); got ['A', 'B', 4, 5]"},
          {json(R"([[null, 2]])"), "edges <None|2>"},
          {json("[[1, 2], 3]"), "Unreadable"},
          {json("[[1, 2], true]"), "Unreadable"},
          {integer(1), "Unreadable"},
          {json("null"), "Unreadable"},
      });
  // The length of an edges input counts edges, not nodes: "0-1" names two nodes but is one entry,
  // short of the minimum of 2.
  expect_cases(
      with_length(spec("edges", "edges"), 2, std::nullopt),
      {{text("0-1"), "edges: needs at least 2 entries, got 1"}, {text("0-1 1; 1-2 2"), "edges <0|1|1.0> <1|2|2.0>"}});
}

}  // namespace
