/*
 * Checks the conversions between numbers and text in base/num.h in both directions: doubles to
 * text, and text to a double or a 64-bit integer. Apart from the long-literal test, each test runs
 * a table of its own through one function and tags a failure with the row's text. Checks that
 * don't fit a table, such as appending, NaN or very high precision, follow the loop. The tests
 * share only the two constants below, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "base/num.h"

namespace {

using telvar::coerce_parse_float;
using telvar::num_format_sig;
using telvar::num_read_int64;
using telvar::py_complex_part_text;
using telvar::py_float_repr;

constexpr double k_inf = std::numeric_limits<double>::infinity();
const double k_nan = std::nan("");

// Expected texts are CPython 3.11's repr().
TEST(PyFloatRepr, MatchesCPython) {
  struct Case {
    double x;
    const char* repr;
  };
  // Positional notation covers decimal exponents from -4 to 15: 0.0001 and 1e15 are written out,
  // while 1e-05 and 1e16 switch to an exponent. 9007199254740993.0 is 2**53 + 1, which no double
  // holds, so the literal itself already becomes ...992.
  const Case cases[] = {
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {0.0001, "0.0001"},
      {1e-05, "1e-05"},
      {0.1 + 0.2, "0.30000000000000004"},
      {2.5e-07, "2.5e-07"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {5e-324, "5e-324"},
      {1.0, "1.0"},
      {123.456, "123.456"},
      {0.001234, "0.001234"},
      {-1.5e-05, "-1.5e-05"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e22, "1e+22"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {9007199254740993.0, "9007199254740992.0"},
      // Seventeen digits at the widest positional places.
      {1234567890123456.8, "1234567890123456.8"},
      {0.00012345678901234567, "0.00012345678901234567"},
      {12345678901234.566, "12345678901234.566"},
      {100.0, "100.0"},
      {k_inf, "inf"},
      {-k_inf, "-inf"},
      {k_nan, "nan"},
  };
  // Comparing texts rather than doubles lets the table hold -0.0, which == can't tell from 0.0,
  // and NaN, which equals nothing.
  for (const Case& c : cases) EXPECT_EQ(py_float_repr(c.x), c.repr) << c.repr;

  // Two calls on a string that already holds text show that the function appends and adds no
  // separator.
  std::string out = "x=";
  telvar::py_float_repr_to(out, 2.5);
  telvar::py_float_repr_to(out, -1e100);
  EXPECT_EQ(out, "x=2.5-1e+100");
}

TEST(PyComplexPartText, DropsAFinalPointZero) {
  struct Case {
    double x;
    const char* text;
  };
  // Only a final ".0" goes: 1e15 keeps its own zeros, 2.5 its fraction, and -0.0 its sign.
  const Case cases[] = {
      {3.0, "3"},     {-0.0, "-0"},   {0.0, "0"},       {1e16, "1e+16"},   {2.5, "2.5"},
      {1e-05, "1e-05"}, {1e15, "1000000000000000"},  {k_nan, "nan"},    {-k_inf, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(py_complex_part_text(c.x), c.text) << c.text;
}

// Expected texts are CPython's format(x, '.{n}g').
TEST(NumFormatSig, MatchesCPythonG) {
  struct Case {
    double x;
    unsigned n;
    const char* text;
  };
  // The exponent after rounding picks the notation: positional from -4 up to n - 1. So 9.9999e-05
  // at two digits rounds up to 1.0e-04 and prints as 0.0001, and 1e16 needs n = 17 to be written
  // out.
  const Case cases[] = {
      {0.1 + 0.2, 6, "0.3"},
      {100.0, 6, "100"},
      {123456.0, 6, "123456"},
      {999999.5, 6, "1e+06"},  // rounding carries into the exponent
      {0.0001, 6, "0.0001"},
      {1.234e-05, 6, "1.234e-05"},
      {1e100, 6, "1e+100"},
      {5e-324, 6, "4.94066e-324"},
      {0.0, 6, "0"},
      {-0.0, 3, "-0"},
      {2.5, 1, "2"},  // ties to even
      {3.5, 1, "4"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {9.995, 3, "9.99"},  // the double lies below the tie
      {1234567.0, 6, "1.23457e+06"},
      {123456789.0, 12, "123456789"},
      {1e-05, 12, "1e-05"},
      {0.00012345, 3, "0.000123"},
      {9.9999e-05, 2, "0.0001"},
      {99999.95, 6, "99999.9"},
      {123.456, 4, "123.5"},
      {1e15, 16, "1000000000000000"},
      {1e16, 16, "1e+16"},
      {1e16, 17, "10000000000000000"},
      {-1.5, 0, "-2"},  // 0 counts as 1
      {1.7976931348623157e308, 17, "1.7976931348623157e+308"},
      {0.1, 30, "0.100000000000000005551115123126"},
      {5e-324, 30, "4.94065645841246544176568792868e-324"},
      {k_nan, 6, "nan"},
      {k_inf, 6, "inf"},
      {-k_inf, 3, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(num_format_sig(c.x, c.n), c.text) << c.text;

  // Past the 767 significant digits of a double's exact value only zeros follow, and they are dropped.
  const std::string exact = num_format_sig(5e-324, 800);
  EXPECT_EQ(exact.size(), 752u + 5u);  // 751 digits, the point, "e-324"
  EXPECT_EQ(exact.substr(0, 12), "4.9406564584");
  // The last digits prove that the expansion runs to its true end, which the length alone would
  // not.
  EXPECT_EQ(exact.substr(exact.size() - 10), "65625e-324");
  EXPECT_EQ(num_format_sig(5e-324, 65536), exact);
  // The exponent 16 is far below n, so the number stays positional, with no padding up to the
  // digits asked for.
  EXPECT_EQ(num_format_sig(1e16, 65536), "10000000000000000");
}

// Expected values are CPython's float(text), except where noted.
TEST(CoerceParseFloat, MatchesCPythonFloat) {
  struct Case {
    const char* text;
    // Empty means the text must be rejected. Overflow and underflow are no rejections: they give
    // infinity and zero.
    std::optional<double> value;
  };
  // An underscore counts only between two digits, in the exponent too: 1e1_0 is read, 1_.5 and
  // 1e_10 are not. 2.4703282292062328e-324 lies just above half the smallest subnormal, so it
  // rounds up to 5e-324 instead of down to zero.
  const Case cases[] = {
      {"1_000", 1000.0},
      {"1.5_0", 1.5},
      {"1e1_0", 1e10},
      {"+.5e-1_0", 5e-11},
      {"_1", std::nullopt},
      {"1__0", std::nullopt},
      {"1_", std::nullopt},
      {"1_.5", std::nullopt},
      {"1._5", std::nullopt},
      {"1e_10", std::nullopt},
      {" inf ", k_inf},
      {"-iNfInItY", -k_inf},
      {"infinit", std::nullopt},
      {"1e5", 1e5},
      {"1E+02", 100.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"0001.50", 1.5},
      {"1.5e-3", 0.0015},
      {"-0", -0.0},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"nan(1)", std::nullopt},
      {"1 2", std::nullopt},
      {"\xc2\xa0" "1.5\xe2\x80\x83", 1.5},  // U+00A0 and U+2003 around the number
      {"\t\n1\r\x0b\x0c", 1.0},
      {"\x1c" "1.5", std::nullopt},           // U+001C is no White_Space
      {"\xef\xbc\x91\xef\xbc\x92", std::nullopt},  // full-width digits: ASCII only here (CPython reads 12)
      {"1e400", k_inf},
      {"-1e400", -k_inf},
      {"1e-400", 0.0},
      {"1.7976931348623159e308", k_inf},
      {"2.4703282292062328e-324", 5e-324},
      {"0.000000000000000000000000000001e-300", 0.0},  // underflows to zero
  };
  for (const Case& c : cases) {
    const std::optional<double> got = coerce_parse_float(c.text);
    // Must stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(*got, *c.value) << c.text;
    // 0.0 == -0.0 holds, so only the sign bit shows that "-0" kept its minus.
    EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << c.text;
  }

  // NaN is unequal to itself and would fail the table's EXPECT_EQ, so it is checked by class and
  // sign.
  const std::optional<double> nan = coerce_parse_float("-NaN");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
  EXPECT_TRUE(std::signbit(*nan));  // as CPython: copysign(1, float('-nan')) is -1.0
  ASSERT_TRUE(coerce_parse_float(" nan"));
  EXPECT_FALSE(std::signbit(*coerce_parse_float(" nan")));
}

TEST(CoerceParseFloat, ReadsLongLiteralsCorrectlyRounded) {
  // 2**53 + 1 lies halfway between two doubles: ties to even, unless a digit far to the right breaks the tie.
  EXPECT_EQ(coerce_parse_float("9007199254740993"), 9007199254740992.0);
  // A reader that dropped digits after some fixed count would see an exact tie here and return
  // ...992.
  EXPECT_EQ(coerce_parse_float("9007199254740993." + std::string(300, '0') + "1"), 9007199254740994.0);
  EXPECT_EQ(coerce_parse_float(std::string(400, '9')), k_inf);
  EXPECT_EQ(coerce_parse_float("1" + std::string(300, '0')), 1e300);
}

TEST(NumReadInt64, SignDigitsAndRange) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // Stricter than the float reader: spaces, underscores and exponents are refused, and a value out
  // of range gives nothing rather than the nearest limit. The minimum's magnitude is one more than
  // the maximum, so negating a positive int64 could not produce it.
  const Case cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1_000", std::nullopt},
      {"1e3", std::nullopt},
      {"\u0661", std::nullopt},  // a digit, but not ASCII
  };
  // Whole optionals are compared, and two empty ones are equal, so rejected texts need no separate
  // check.
  for (const Case& c : cases) EXPECT_EQ(num_read_int64(c.text), c.value) << c.text;
}

}  // namespace
