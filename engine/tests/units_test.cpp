/*
 * Checks the parser of unit texts, which turns a text such as "kg*m^2/s" into a factor to SI,
 * eight base exponents and an offset, along with the fraction parser and the character folding
 * beside it. Tables pair each text with its expected result or its exact error message. Separate
 * tests cover fractional powers, the Celsius offset, which prefixes a unit takes, the length limit
 * and exponents that leave 64 bits. Each case is independent, so rows can be added in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "solve/units.h"

namespace {

using telvar::Dimension;
using telvar::Ratio;
using telvar::Unit;
using telvar::units_parse;
using telvar::units_ratio_parse;

//                              kg m  s  A  K mol cd rad
using Exps = std::array<int, 8>;

// Turns whole exponents into fractions over 1, in the column order shown above Exps. An empty {}
// fills with zeros and so means a dimensionless unit.
Dimension dim(const Exps& e) {
  Dimension d;
  for (std::size_t i = 0; i < 8; ++i) d.exps[i] = Ratio{e[i], 1};
  return d;
}

// The expected factor is what one of the unit is worth in SI base units; the expected offset is 0
// for all these rows and has no column.
struct GoodCase {
  const char* text;
  double factor;
  Exps exps;
};

// Many rows settle a choice of reading: "min" is 60 seconds, "mi" a mile, "Nm" newton metre but
// "nm" nanometre, "mN" millinewton. Compound rows follow by arithmetic: "rev/min" is 2 * pi / 60 =
// 0.10472, "kg/%" is 1 / 0.01 = 100, and C^2/(N*m^2) is A^2 s^2 over kg m^3 s^-2, which gives
// kg^-1 m^-3 s^4 A^2.
const GoodCase k_good_cases[] = {
    {"m", 1, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"km", 1000, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"m/s^2", 1, {0, 1, -2, 0, 0, 0, 0, 0}},
    {"kg*m^2/s", 1, {1, 2, -1, 0, 0, 0, 0, 0}},
    {"J/(mol*K)", 1, {1, 2, -2, 0, -1, -1, 0, 0}},
    {"C^2/(N*m^2)", 1, {-1, -3, 4, 2, 0, 0, 0, 0}},
    {"m**2", 1, {0, 2, 0, 0, 0, 0, 0, 0}},
    {"m\u00B2", 1, {0, 2, 0, 0, 0, 0, 0, 0}},
    {"m\u00B3", 1, {0, 3, 0, 0, 0, 0, 0, 0}},
    {"m ^2", 1, {0, 2, 0, 0, 0, 0, 0, 0}},
    {"N\u00B7m", 1, {1, 2, -2, 0, 0, 0, 0, 0}},
    {"N\u22C5m", 1, {1, 2, -2, 0, 0, 0, 0, 0}},
    {"m^0", 1, {}},
    {"m^00", 1, {}},
    {"m^(0/4)", 1, {}},
    {"deg", 0.017453292519943295, {0, 0, 0, 0, 0, 0, 0, 1}},
    {"\u00B0", 0.017453292519943295, {0, 0, 0, 0, 0, 0, 0, 1}},
    {"rev/min", 0.10471975511965977, {0, 0, -1, 0, 0, 0, 0, 1}},
    {"rpm", 0.10471975511965977, {0, 0, -1, 0, 0, 0, 0, 1}},
    {"%", 0.01, {}},
    {"kg/%", 100, {1, 0, 0, 0, 0, 0, 0, 0}},
    {"1/s", 1, {0, 0, -1, 0, 0, 0, 0, 0}},
    {"1 / s", 1, {0, 0, -1, 0, 0, 0, 0, 0}},
    {"1", 1, {}},
    {"(1)", 1, {}},
    {"1^2", 1, {}},
    {"1*1", 1, {}},
    {"mmHg", 133.322387415, {1, -1, -2, 0, 0, 0, 0, 0}},
    {"mm", 0.001, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"nm", 1e-9, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"Nm", 1, {1, 2, -2, 0, 0, 0, 0, 0}},
    {"mN", 0.001, {1, 1, -2, 0, 0, 0, 0, 0}},
    {"min", 60, {0, 0, 1, 0, 0, 0, 0, 0}},
    {"mi", 1609.344, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"cd", 1, {0, 0, 0, 0, 0, 0, 1, 0}},
    {"Pa", 1, {1, -1, -2, 0, 0, 0, 0, 0}},
    {"\u00B5m", 1e-6, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"\u03BCs", 1e-6, {0, 0, 1, 0, 0, 0, 0, 0}},
    {"um", 1e-6, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"uF", 1e-6, {-1, -2, 4, 2, 0, 0, 0, 0}},
    {"m\u03A9", 0.001, {1, 2, -3, -2, 0, 0, 0, 0}},
    {"kohm", 1000, {1, 2, -3, -2, 0, 0, 0, 0}},
    {"keV", 1.602176634e-16, {1, 2, -2, 0, 0, 0, 0, 0}},
    {"kWh", 3600000, {1, 2, -2, 0, 0, 0, 0, 0}},
    {"mL", 1e-6, {0, 3, 0, 0, 0, 0, 0, 0}},
    {"kcal", 4184, {1, 2, -2, 0, 0, 0, 0, 0}},
    {"MPa", 1e6, {1, -1, -2, 0, 0, 0, 0, 0}},
    {"mbar", 100, {1, -1, -2, 0, 0, 0, 0, 0}},
    {"kmol", 1000, {0, 0, 0, 0, 0, 1, 0, 0}},
    {"mK", 0.001, {0, 0, 0, 0, 1, 0, 0, 0}},
    {"mrad", 0.001, {0, 0, 0, 0, 0, 0, 0, 1}},
    {"GHz", 1e9, {0, 0, -1, 0, 0, 0, 0, 0}},
    {"fs", 1e-15, {0, 0, 1, 0, 0, 0, 0, 0}},
    {"pF", 1e-12, {-1, -2, 4, 2, 0, 0, 0, 0}},
    {"cm", 0.01, {0, 1, 0, 0, 0, 0, 0, 0}},
    {"hp", 745.6998715822702, {1, 2, -3, 0, 0, 0, 0, 0}},
    {"mph", 0.44704, {0, 1, -1, 0, 0, 0, 0, 0}},
    {"  m / s  ", 1, {0, 1, -1, 0, 0, 0, 0, 0}},
    {"m\u00A0/\u00A0s", 1, {0, 1, -1, 0, 0, 0, 0, 0}},  // no-break spaces between tokens
    {"\u2003kg\u3000", 1, {1, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(UnitsParse, ReadsFactorAndDimension) {
  for (const GoodCase& c : k_good_cases) {
    auto u = units_parse(c.text);
    ASSERT_TRUE(u) << c.text << ": " << u.error().message;
    // The tolerance scales with the factor, so 1e-15 for "fs" and 3600000 for "kWh" are held to
    // the same relative precision.
    EXPECT_NEAR(u->factor, c.factor, std::abs(c.factor) * 1e-15) << c.text;
    EXPECT_EQ(u->dimension, dim(c.exps)) << c.text;
    EXPECT_EQ(u->offset, 0.0) << c.text;
  }
}

TEST(UnitsParse, FractionalPowers) {
  struct Case {
    const char* text;
    Ratio exp;
  };
  // Exponents are compared as reduced fractions: -2.50 is -250/100, which becomes -5/2, and 2/4
  // becomes 1/2. Spaces are accepted inside the parentheses.
  const Case cases[] = {
      {"m^(1/2)", {1, 2}}, {"m^( -3 / 2 )", {-3, 2}}, {"m^0.5", {1, 2}}, {"m^-2.50", {-5, 2}},
      {"m^(2/4)", {1, 2}}, {"m^-1", {-1, 1}},
  };
  for (const Case& c : cases) {
    auto u = units_parse(c.text);
    ASSERT_TRUE(u) << c.text << ": " << u.error().message;
    Dimension want;
    // Only the metre's exponent is set; the others keep the default of a fresh Dimension.
    want[telvar::BaseDim::M] = c.exp;
    EXPECT_EQ(u->dimension, want) << c.text;
    EXPECT_DOUBLE_EQ(u->factor, 1.0) << c.text;
  }
  // The factor is raised to the floating power too.
  auto deg2 = units_parse("\u00B0^2");
  ASSERT_TRUE(deg2);
  EXPECT_DOUBLE_EQ(deg2->factor, 0.017453292519943295 * 0.017453292519943295);
  auto pct2 = units_parse("%^2");
  ASSERT_TRUE(pct2);
  EXPECT_DOUBLE_EQ(pct2->factor, 0.0001);
  auto sqrt_km = units_parse("km^(1/2)");
  ASSERT_TRUE(sqrt_km);
  EXPECT_DOUBLE_EQ(sqrt_km->factor, std::sqrt(1000.0));
}

// The offset survives parentheses, even nested ones, because they combine nothing. Products,
// quotients and powers of the unit are refused in the failure table below.
TEST(UnitsParse, CelsiusCarriesItsOffsetOnlyAlone) {
  for (const char* text : {"\u00B0C", "degC", "(\u00B0C)", "((degC))"}) {
    auto u = units_parse(text);
    ASSERT_TRUE(u) << text;
    EXPECT_EQ(u->factor, 1.0);
    EXPECT_EQ(u->offset, 273.15);
    EXPECT_EQ(u->dimension, dim({0, 0, 0, 0, 1, 0, 0, 0}));
  }
  auto c = units_parse("\u00B0C");
  ASSERT_TRUE(c);
  // With false the offset counts: 5 * 1 + 273.15 = 278.15. With true, on the next line, only the
  // factor is applied and 5 stays 5.
  EXPECT_DOUBLE_EQ(telvar::units_to_si(5, *c, false), 278.15);
  EXPECT_DOUBLE_EQ(telvar::units_to_si(5, *c, true), 5.0);
  auto km = units_parse("km");
  ASSERT_TRUE(km);
  EXPECT_EQ(telvar::units_to_si(2.5, *km, false), 2500.0);
}

// Where a text has several faults, the first one the parser meets decides the message: a lone
// micro sign before a space and an ohm sign is reported as an unknown unit, whereas "N m", with
// two known units, fails as a whole for want of an operator. "Not a unit" quotes the whole text,
// "unknown unit" just the word.
TEST(UnitsParse, FailuresInOrderOfTheAlgorithm) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "empty or oversized unit"},
      {"   ", "empty or oversized unit"},
      {"xyz", "unknown unit: xyz"},
      {"m)", "not a unit: m)"},
      {"(m", "unbalanced parenthesis"},
      {"m/", "not a unit: m/"},
      {"*m", "not a unit: *m"},
      {"^2", "not a unit: ^2"},
      {"()", "not a unit: ()"},
      {"m^ 2", "not a unit: m^ 2"},
      {"m^+2", "not a unit: m^+2"},
      {"m^(+2)", "not a unit: m^(+2)"},
      {"m^(0.5)", "not a unit: m^(0.5)"},
      {"m^.5", "not a unit: m^.5"},
      {"m^2.", "not a unit: m^2."},
      {"m^(1/-2)", "not a unit: m^(1/-2)"},
      {"m^(1/0)", "not a unit: m^(1/0)"},
      {"m^(1/2", "not a unit: m^(1/2"},
      {"m^99999999999999999999", "not a unit: m^99999999999999999999"},
      {"m^2^3", "not a unit: m^2^3"},
      {"m***2", "not a unit: m***2"},
      {"N m", "not a unit: N m"},
      {"1m", "not a unit: 1m"},
      {"1.5", "not a unit: 1.5"},
      {"10m", "not a unit: 10m"},
      {"2 m", "not a unit: 2 m"},
      {"1_", "not a unit: 1_"},
      {"m/s\u22121", "not a unit: m/s\u22121"},  // the caller's text, minus sign included
      {"kg-m", "not a unit: kg-m"},
      {"\u00B5 \u03A9", "unknown unit: \u00B5"},
      {"\u00B5", "unknown unit: \u00B5"},
      {"\u00B0C*m", "an offset unit cannot be combined with another unit"},
      {"\u00B0C/s", "an offset unit cannot be combined with another unit"},
      {"(\u00B0C)/s", "an offset unit cannot be combined with another unit"},
      {"m*degC", "an offset unit cannot be combined with another unit"},
      {"\u00B0C^2", "an offset unit cannot be raised to a power"},
      {"\u00B0F", "unknown unit: \u00B0F"},
      {"degF", "unknown unit: degF"},
      {"mmm", "unknown unit: mmm"},
  };
  for (const Case& c : cases) {
    auto u = units_parse(c.text);
    ASSERT_FALSE(u) << c.text;
    EXPECT_EQ(u.error().message, c.message) << c.text;
    EXPECT_EQ(u.error().kind, "UnitError");
  }
}

TEST(UnitsParse, PrefixesOnlyWhereTheTableAllowsThem) {
  // Several of these are near misses of accepted words: "rpm" parses but "krpm" does not, "mrad"
  // does but "mdeg" does not, and "kkg" would carry two prefixes.
  for (const char* word : {"hPa", "dam", "da", "kt", "kh", "kmin", "mcd", "matm", "mmho", "Ccal", "KM", "Km",
                           "pt", "Gy", "kkg", "mdeg", "Tm", "krpm"}) {
    auto u = units_parse(word);
    ASSERT_FALSE(u) << word;
    EXPECT_EQ(u.error().message, std::string("unknown unit: ") + word);
  }
}

TEST(UnitsParse, LengthLimitCountsFoldedCharacters) {
  std::string sixty;
  // 29 times two characters, then "mm", makes 60. As a unit it is m^29 * mm, hence the exponent 30
  // and the factor 0.001.
  for (int i = 0; i < 29; ++i) sixty += "m*";
  sixty += "mm";
  ASSERT_EQ(sixty.size(), 60u);
  // White space at the ends does not count towards the limit: this text has 63 characters and
  // still passes.
  auto u = units_parse("  " + sixty + "\t");
  ASSERT_TRUE(u) << u.error().message;
  EXPECT_EQ(u->dimension, dim({0, 30, 0, 0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(u->factor, 0.001);
  auto too_long = units_parse(sixty + "m");
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().message, "empty or oversized unit");
  // "²" folds to the two characters "^2": 58 + 2 = 60 passes, 59 + 2 fails.
  std::string base58;
  // One "m" and 28 times "*m" make 57 characters; the "m" added after the loop makes 58 and turns
  // the last unit into "mm".
  for (int i = 0; i < 29; ++i) base58 += i == 0 ? "m" : "*m";
  base58 += "m";  // 58 characters
  ASSERT_EQ(base58.size(), 58u);
  EXPECT_TRUE(units_parse(base58 + "\u00B2"));
  // The extra "m" in front makes "mm", a known unit, so the length of 61 is the one reason to
  // refuse the text.
  EXPECT_EQ(units_parse("m" + base58 + "\u00B2").error().message, "empty or oversized unit");
}

TEST(UnitsParse, ExponentOverflowIsRefused) {
  // Within the length limit, products of 19-digit exponents leave 64 bits.
  const std::string text = "m^4611686018427387904*m^4611686018427387904";
  auto u = units_parse(text);
  ASSERT_FALSE(u);
  EXPECT_EQ(u.error().message, "not a unit: " + text);
  // Nested powers multiply the denominators: 3037000500 squared is 9223372037000250000, just above
  // the limit of 9223372036854775807.
  const std::string scaled = "(m^(1/3037000500))^(1/3037000500)";
  EXPECT_EQ(units_parse(scaled).error().message, "not a unit: " + scaled);
}

// This parser takes more than the exponents in a unit text do: ".5", "+3" and "3/-6" are read
// here, while "m^.5", "m^+2" and "m^(1/-2)" are refused. Results are reduced and carry their sign
// in the numerator.
TEST(UnitsRatioParse, ReadsFractionsDecimalsAndIntegers) {
  struct Case {
    const char* text;
    std::optional<Ratio> want;
  };
  // The limits come from 64-bit parts. Eighteen decimals need the denominator 10^18, which fits;
  // nineteen need 10^19, which does not. The smallest value is accepted alone, but divided by -1
  // it would be 2^63, which is out of range.
  const Case cases[] = {
      {"2/4", Ratio{1, 2}},
      {" 1 / 2 ", Ratio{1, 2}},
      {"3/-6", Ratio{-1, 2}},
      {"0/5", Ratio{0, 1}},
      {"0.5", Ratio{1, 2}},
      {"-1.25", Ratio{-5, 4}},
      {".5", Ratio{1, 2}},
      {"1.", Ratio{1, 1}},
      {"1.00", Ratio{1, 1}},
      {"-0", Ratio{0, 1}},
      {"+3", Ratio{3, 1}},
      {"0.000000000000000001", Ratio{1, 1000000000000000000}},
      {"-9223372036854775808", Ratio{INT64_MIN, 1}},
      {"1/0", std::nullopt},
      {"1/2/3", std::nullopt},
      {"a", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {"0.1234567890123456789", std::nullopt},
      {"12345678901234567890", std::nullopt},
      {"1e5", std::nullopt},
      {"-9223372036854775808/-1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(units_ratio_parse(c.text), c.want) << c.text;
}

TEST(UnitsFoldChar, ReplacesTheTypographicForms) {
  // One character can fold to two, so the result is a text. This is why the length limit is
  // counted after folding.
  EXPECT_EQ(telvar::units_fold_char(U'\u00B2'), U"^2");
  EXPECT_EQ(telvar::units_fold_char(U'\u2212'), U"-");
  EXPECT_EQ(telvar::units_fold_char(U'\u22C5'), U"*");
  EXPECT_EQ(telvar::units_fold_char(U'x'), U"x");
}

}  // namespace
