// Exact fractions: the reader of decimal and fraction texts and the Fraction constructor. Expected
// values are CPython 3.11's unless a row says otherwise ("here": this runtime's own rules).
#include "runtime/modules/pyfrac.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/bigint.h"
#include "evaluator/pyeval.h"

namespace telvar {
namespace {

// "n/d", or the error's debug text.
std::string show(const Result<ExactRational, PyError>& r) {
  // A whole value prints without its denominator, so the rows expect "100" for 1E+2 and "0" for
  // -0, not "100/1" or "0/1".
  return r ? r->to_string() : py_error_debug_fmt(r.error());
}

struct Case {
  const char* input;
  const char* expected;
};

// --- Reading a text ---

TEST(PyFracParse, DecimalAndFractionTexts) {
  // Each result is in lowest terms and carries its sign in the numerator: "007.50" is 750/100 and
  // so 15/2, "12e-2" is 12/100 and so 3/25. A minus before zero leaves no trace, as there is no
  // negative zero among fractions.
  const Case cases[] = {
      {"0.1", "1/10"},
      {" -1.5e2 ", "-150"},
      {"007.50", "15/2"},
      {"5.", "5"},
      {".5", "1/2"},
      {"+.5", "1/2"},
      {"-5.", "-5"},
      {"1e-3", "1/1000"},
      {"1E+2", "100"},
      {"12e-2", "3/25"},
      {"0e999", "0"},
      {"-0", "0"},
      {"-0.0e5", "0"},
      {"\u00a0 2.50\u2003", "5/2"},  // Unicode white space around the number
      {"3/6", "1/2"},
      {"-3/6", "-1/2"},
      {"+3/6", "1/2"},
      {"0012/0004", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(pyfrac_parse_decimal(c.input)), c.expected) << c.input;
}

TEST(PyFracParse, InvalidTexts) {
  // The second column is only the quoted input that ends the message. It is the text as given, not
  // the trimmed one: " 1x " keeps its blanks, although the reader skips white space around a valid
  // number.
  const Case cases[] = {
      {"1/-2", "'1/-2'"},   {"1.5/2", "'1.5/2'"}, {"1 / 2", "'1 / 2'"}, {"/2", "'/2'"},     {"1/", "'1/'"},
      {"1/2/3", "'1/2/3'"}, {"1.2.3", "'1.2.3'"}, {"inf", "'inf'"},     {"nan", "'nan'"},   {"--5", "'--5'"},
      {"+-5", "'+-5'"},     {"1e", "'1e'"},       {"1e+", "'1e+'"},     {"e5", "'e5'"},     {"1e5.5", "'1e5.5'"},
      {".", "'.'"},         {"", "''"},           {" ", "' '"},         {" 1x ", "' 1x '"},
      {"\u0661", "'\u0661'"},  // here: ASCII digits only
      {"1_000", "'1_000'"},  // here: no underscores
      {"1e99999999999999999999", "'1e99999999999999999999'"},  // the exponent does not fit 64 bits
  };
  for (const Case& c : cases) {
    // The expected error goes through the same debug formatter as the actual one, so how that
    // formatter quotes or escapes a message does not have to be repeated in the table.
    EXPECT_EQ(show(pyfrac_parse_decimal(c.input)),
              py_error_debug_fmt(py_value_error(std::string("Invalid literal for Fraction: ") + c.expected)))
        << c.input;
  }
}

// here: CPython has no bound and gives ZeroDivision a message.
TEST(PyFracParse, ZeroDenominatorAndExponentBound) {
  // A zero denominator is refused whatever the numerator is, so 0/0 fails like 1/0, and "000"
  // counts as zero.
  EXPECT_EQ(show(pyfrac_parse_decimal("1/0")), "ZeroDivision");
  EXPECT_EQ(show(pyfrac_parse_decimal("-0/000")), "ZeroDivision");
  const std::string beyond = py_error_debug_fmt(py_unsupported("a decimal exponent beyond 100000"));
  EXPECT_EQ(show(pyfrac_parse_decimal("1e100001")), beyond);
  EXPECT_EQ(show(pyfrac_parse_decimal("1e-100001")), beyond);
  // The bound applies to the exponent left once the decimal point is gone: 0.1e-100000 is 1 *
  // 10^-100001 and fails, while 1.5e100000 below is 15 * 10^99999 and passes.
  EXPECT_EQ(show(pyfrac_parse_decimal("0.1e-100000")), beyond);
  // The two ends of the 64-bit range still read as exponents and meet the bound, unlike the
  // twenty-digit exponent in InvalidTexts, which is an invalid literal. The lower end has no
  // positive counterpart in 64 bits, so its sign must not simply be flipped.
  EXPECT_EQ(show(pyfrac_parse_decimal("1e-9223372036854775808")), beyond);
  EXPECT_EQ(show(pyfrac_parse_decimal("1e9223372036854775807")), beyond);

  Mpz p10, p10_less;  // 10^100000 and 10^99999
  mpz_ui_pow_ui(p10.raw(), 10, 100000);
  mpz_ui_pow_ui(p10_less.raw(), 10, 99999);
  // The bound is inclusive. The numbers are compared as integers, since their texts would run to
  // 100001 digits.
  auto big = pyfrac_parse_decimal("1e100000");
  ASSERT_TRUE(big);
  EXPECT_EQ(mpz_cmp(big->num(), p10.get()), 0);
  auto shifted = pyfrac_parse_decimal("1.5e100000");  // E = 99999
  ASSERT_TRUE(shifted);
  mpz_mul_ui(p10_less.raw(), p10_less.get(), 15);
  EXPECT_EQ(mpz_cmp(shifted->num(), p10_less.get()), 0);
  auto small = pyfrac_parse_decimal("-1e-100000");
  ASSERT_TRUE(small);
  EXPECT_EQ(mpz_cmp_si(small->num(), -1), 0);
  EXPECT_EQ(mpz_cmp(small->den(), p10.get()), 0);
}

// --- The constructor ---

TEST(PyFracNew, Constructor) {
  // A float is taken at its exact binary value, so 0.1 becomes 3602879701896397 / 2^55, whereas
  // the text '0.1' reads as 1/10. With two arguments both must be integers or fractions: floats
  // and texts are refused there, though each is accepted alone.
  const Case cases[] = {
      {"Fraction(4, 2)", "Fraction(2, 1)"},
      {"Fraction(1, -2)", "Fraction(-1, 2)"},
      {"Fraction(-6, -4)", "Fraction(3, 2)"},
      {"Fraction(True, 2)", "Fraction(1, 2)"},
      {"Fraction(2**64, 2**65)", "Fraction(1, 2)"},
      {"Fraction(2**70, 3)", "Fraction(1180591620717411303424, 3)"},
      {"Fraction(Fraction(1, 3), Fraction(2, 3))", "Fraction(1, 2)"},
      {"Fraction(0.1)", "Fraction(3602879701896397, 36028797018963968)"},
      {"Fraction(-0.0)", "Fraction(0, 1)"},
      {"Fraction(True)", "Fraction(1, 1)"},
      {"Fraction(7)", "Fraction(7, 1)"},
      {"Fraction(Fraction(1, 3))", "Fraction(1, 3)"},
      {"Fraction(' 1.25 ')", "Fraction(5, 4)"},
      {"Fraction()", "Fraction(0, 1)"},
      {"Fraction(1, 3) + Fraction(1, 6)", "Fraction(1, 2)"},
      {"Fraction(1, 2) * 2", "Fraction(1, 1)"},
      {"str(Fraction(6, 3))", "'2'"},
      {"Fraction(1.5, 2)", "TypeError: unsupported operand for Fraction"},  // here
      {"Fraction(1, 2.0)", "TypeError: unsupported operand for Fraction"},
      {"Fraction('1', 2)", "TypeError: unsupported operand for Fraction"},
      {"Fraction(1, 0)", "ZeroDivisionError: Fraction(1, 0)"},
      {"Fraction(1, Fraction(0, 5))", "ZeroDivisionError: Fraction(1, 0)"},
      {"Fraction(1+2j)", "TypeError: argument should be a string or a Rational instance"},
      {"Fraction(None)", "TypeError: argument should be a string or a Rational instance"},
      {"Fraction([1])", "TypeError: argument should be a string or a Rational instance"},
      {"Fraction(float('nan'))", "ValueError: cannot convert NaN to integer ratio"},
      {"Fraction(float('inf'))", "OverflowError: cannot convert Infinity to integer ratio"},  // here: no message
      {"Fraction('1.2.3')", "ValueError: Invalid literal for Fraction: '1.2.3'"},
      {"Fraction('1/0')", "ZeroDivisionError: Fraction(1, 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(pyeval::pyeval_line(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace telvar
