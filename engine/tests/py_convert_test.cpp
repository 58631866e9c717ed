// Numeric conversions: to doubles (correct rounding of big integers and rationals), exact ratios,
// float() and int(), and the big-integer doors. Expected texts were made once with CPython 3.11;
// rows marked "differs from CPython" follow the runtime's own rules.
#include "runtime/convert.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>

#include "base/num.h"
#include "runtime/payloads.h"
#include "runtime/text.h"
#include "py_test_builders.h"
#include "evaluator/pyeval.h"
#include "symbolic/sym.h"

namespace telvar {
namespace {

// --- Builders ---

using test_support::big;
using test_support::mpf_of;
using test_support::show;

// sign * (2^e + extra)
PyValue pow2_plus(unsigned long e, long extra = 0, int sign = 1) {
  // Setting bit e in a fresh zero gives 2^e without computing a power. GMP's add and subtract
  // calls take an unsigned operand, so a negative extra is turned into its magnitude and
  // subtracted.
  Mpz z;
  mpz_setbit(z.raw(), e);
  if (extra >= 0)
    mpz_add_ui(z.raw(), z.get(), static_cast<unsigned long>(extra));
  else
    mpz_sub_ui(z.raw(), z.get(), static_cast<unsigned long>(-extra));
  // The sign comes last and applies to the whole sum: pow2_plus(70, 5, -1) is -(2^70 + 5), not
  // -2^70 + 5.
  if (sign < 0) mpz_neg(z.raw(), z.get());
  // The kind follows from the value, so the result is a plain Int wherever 64 bits are enough, as
  // for pow2_plus(63, 0, -1).
  return py_int_from_bigint(z.get());
}

ExactRational ratio(const char* text) {
  ExactRational q;
  mpq_set_str(q.raw(), text, 10);
  // GMP reads the text as written and does not reduce it, while its other rational functions
  // expect lowest terms. With this step "-6/4" becomes -3/2.
  mpq_canonicalize(q.raw());
  return q;
}

PyValue frac(const char* text) { return py_fraction(ratio(text)); }

// 1 / 2^e, times n
ExactRational over_pow2(long n, unsigned long e) {
  ExactRational q;
  mpz_set_si(mpq_numref(q.raw()), n);
  // A fresh rational has the denominator 1. Without clearing it first, setting bit e would give
  // 2^e + 1 instead of 2^e.
  mpz_set_ui(mpq_denref(q.raw()), 0);
  mpz_setbit(mpq_denref(q.raw()), e);
  // Needed for an even n, which shares a factor of two with the denominator.
  mpq_canonicalize(q.raw());
  return q;
}

// Printing the double in its repr form lets a row tell neighbouring doubles apart, and errors
// share the same column.
std::string show(const Result<double, PyError>& r) {
  return r ? py_float_repr(*r) : py_error_debug_fmt(r.error());
}

struct Row {
  PyValue value;
  const char* expected;
};

// --- To a double ---

TEST(PyToF64, ConvertsRealNumbersAndRefusesTheRest) {
  // Doubles between 2^70 and 2^71 are 2^18 apart. 2^70 + 2^17 is therefore exactly halfway and
  // goes to the even neighbour, 2^70. One more unit breaks the tie and the result is 2^70 + 2^18,
  // so that lowest bit must not be lost although it lies far below the bits a double keeps.
  // INT64_MAX is 2^63 - 1 and rounds to 2^63, hence the same text as the row after it.
  const Row rows[] = {
      {py_bool(true), "1.0"},
      {py_int(-7), "-7.0"},
      {py_int(INT64_MAX), "9.223372036854776e+18"},
      {pow2_plus(63), "9.223372036854776e+18"},
      {pow2_plus(70, 1L << 17), "1.1805916207174113e+21"},          // a tie: to even
      {pow2_plus(70, (1L << 17) + 1), "1.1805916207174116e+21"},    // sticky bit below the 64 read
      {pow2_plus(70, (1L << 17) + 1, -1), "-1.1805916207174116e+21"},
      {pow2_plus(1024, -1), "Overflow"},                              // rounds up to 2^1024
      {pow2_plus(1023), "8.98846567431158e+307"},
      {big(("1" + std::string(400, '0')).c_str()), "Overflow"},
      {frac("1/3"), "0.3333333333333333"},
      {frac("-5/1"), "-5.0"},
      {mpf_of(0.1), "0.1"},
      {sym_value(sym_number(ExactRational(3, 4))), "0.75"},
      {sym_value(sym_symbol("x")), "Type(\"Cannot convert expression to float\")"},
      {py_none(), "Type(\"a number is required\")"},
      {py_complex(1, 2), "Type(\"a number is required\")"},
      {py_str_new("1"), "Type(\"a number is required\")"},
      {py_list_new({}), "Type(\"a number is required\")"},
  };
  for (const Row& row : rows) EXPECT_EQ(show(py_to_f64(row.value)), row.expected) << py_repr(row.value);
}

// The rounding of big integers and rationals against MPFR's correctly rounded conversion.
TEST(PyToF64, RoundsBigIntegersAndRationalsCorrectly) {
  std::mt19937_64 rng(20240611);
  mpfr_t exact;
  // 8192 bits hold the integers below exactly, so just the final step to a double rounds them.
  // Quotients are rounded here first, but numerator and denominator are far too short for a
  // quotient to lie that close to a tie without being one, so rounding twice does no harm.
  mpfr_init2(exact, 8192);
  Mpz n, d;
  for (int i = 0; i < 3000; ++i) {
    // Integers of 65 to 1100 bits with runs of zeros and ones, so ties and near-ties occur.
    const unsigned bits = 65 + static_cast<unsigned>(rng() % 1036);
    mpz_set_ui(n.raw(), 0);
    for (unsigned b = 0; b < bits; ++b)
      if ((rng() % 8 < 4) != (b % 61 < 30)) mpz_setbit(n.raw(), b);
    // This bit lies above those the loop may set, so it fixes the length of the number whatever
    // the random bits were.
    mpz_setbit(n.raw(), bits);
    if (i % 3 == 0) mpz_neg(n.raw(), n.get());
    mpfr_set_z(exact, n.get(), MPFR_RNDN);
    const double want = mpfr_get_d(exact, MPFR_RNDN);
    const auto got = py_bigint_to_f64(n.get());
    // The reference returns infinity when the rounded value leaves the double range. The integer
    // conversion has to report an error in that case instead of handing out an infinity.
    if (std::isinf(want)) {
      EXPECT_FALSE(got) << i;
    } else {
      ASSERT_TRUE(got) << i;
      EXPECT_EQ(*got, want) << i;
    }
  }
  for (int i = 0; i < 3000; ++i) {
    // Quotients from far below the subnormals to beyond the largest double.
    const unsigned nb = 1 + static_cast<unsigned>(rng() % 1200), db = 1 + static_cast<unsigned>(rng() % 1200);
    // Both numbers are reused from turn to turn, and setting bits never clears old ones, so each
    // turn starts again from zero.
    mpz_set_ui(n.raw(), 0);
    mpz_set_ui(d.raw(), 0);
    for (unsigned b = 0; b < nb; ++b)
      if (rng() % 2) mpz_setbit(n.raw(), b);
    for (unsigned b = 0; b < db; ++b)
      if (rng() % 2) mpz_setbit(d.raw(), b);
    mpz_setbit(n.raw(), nb);
    // Besides fixing the length, this keeps the denominator from being zero when no random bit was
    // set.
    mpz_setbit(d.raw(), db);
    if (i % 4 == 0) mpz_mul_2exp(d.raw(), d.get(), 1000);  // into the subnormal range
    ExactRational q(n.get(), d.get());
    if (i % 2 == 1) mpq_neg(q.raw(), q.get());
    mpfr_set_q(exact, q.get(), MPFR_RNDN);
    const double want = mpfr_get_d(exact, MPFR_RNDN);
    // The conversion of a rational returns a plain double, so overflow shows as an infinity that
    // is compared directly with the reference, unlike the integer case above.
    const double got = py_fraction_to_f64(q);
    // The equality below takes 0.0 and -0.0 as the same, so the sign is checked by itself. A tiny
    // negative quotient must round to -0.0.
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << i;
    EXPECT_EQ(got, want) << i << " " << q.to_string();
  }
  // An mpfr_t is a C type without a destructor, so its memory is released by hand.
  mpfr_clear(exact);
}

TEST(PyFractionToF64, EdgesOfTheRange) {
  struct Case {
    ExactRational q;
    double expected;
  };
  // The smallest subnormal is 2^-1074, and between it and zero there is no double. Values below it
  // can therefore go just to one of those two: 3/2^1076 is 0.75 of it and goes up, 1/2^1076 is
  // 0.25 of it and goes down.
  const Case cases[] = {
      {ratio("1/3"), 1.0 / 3},
      {over_pow2(1, 1075), 0.0},                     // exactly half the smallest subnormal: to even
      {over_pow2(3, 1076), 0x1p-1074},               // three quarters of it: up
      {over_pow2(1, 1076), 0.0},                     // a quarter: down
      {over_pow2(-3, 1076), -0x1p-1074},
      {over_pow2(1, 1074), 0x1p-1074},
      {ratio("0"), 0.0},
      {ExactRational(over_pow2(1, 1)), 0.5},
  };
  for (const Case& c : cases) {
    const double got = py_fraction_to_f64(c.q);
    EXPECT_EQ(got, c.expected) << c.q.to_string();
    EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.q.to_string();
  }
  ExactRational huge;
  // Just the numerator is written; the denominator keeps its initial 1, so the value is the whole
  // number 10^400 and needs no reduction.
  mpz_ui_pow_ui(mpq_numref(huge.raw()), 10, 400);
  EXPECT_EQ(py_fraction_to_f64(huge), INFINITY);
  EXPECT_EQ(py_ratio_to_f64(ratio("1/10")), 0.1);
  EXPECT_EQ(py_fraction_to_f64(over_pow2(-1, 1200)), 0.0);
  // The check above passes for either zero. This one makes sure that a negative value too small
  // for a double keeps its sign.
  EXPECT_TRUE(std::signbit(py_fraction_to_f64(over_pow2(-1, 1200))));
}

// --- Exact rationals ---

TEST(PyFloatToRatio, ExactBinaryValues) {
  // The double nearest to 0.1 is 3602879701896397 / 2^55, and that is what must come out, not
  // 1/10. The value 1e22 below has an exact double, so its ratio is the round number.
  EXPECT_EQ(py_float_to_ratio(0.1)->to_string(), "3602879701896397/36028797018963968");
  // A rational has no negative zero, so the sign of -0.0 is lost on this way.
  EXPECT_EQ(py_float_to_ratio(-0.0)->to_string(), "0");
  EXPECT_EQ(py_float_to_ratio(-2.5)->to_string(), "-5/2");
  EXPECT_EQ(py_float_to_ratio(0x1p-1074)->to_string(), over_pow2(1, 1074).to_string());
  EXPECT_EQ(py_float_to_ratio(1e22)->to_string(), "10000000000000000000000");
  EXPECT_EQ(py_error_debug_fmt(py_float_to_ratio(INFINITY).error()), "Overflow");
  EXPECT_EQ(py_error_debug_fmt(py_float_to_ratio(NAN).error()), "Value(\"cannot convert NaN to integer ratio\")");
  // Back and forth over every binade, subnormals included.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 5000; ++i) {
    const std::uint64_t exponent = rng() % 0x7ff;  // finite: 0x7ff is left out
    // The mask clears the eleven exponent bits and the chosen exponent takes their place; sign and
    // fraction bits stay random. Exponent 0 gives the subnormals, and leaving out 0x7ff avoids
    // infinities and NaN, which have no ratio.
    const double x = std::bit_cast<double>((rng() & ~(std::uint64_t{0x7ff} << 52)) | (exponent << 52));
    const auto q = py_float_to_ratio(x);
    ASSERT_TRUE(q);
    // The ratio is exact, so the way back has nothing to round and must give the very same double.
    EXPECT_EQ(py_fraction_to_f64(*q), x);
  }
}

TEST(PyToExactRatio, IntegersAndFractionsOnly) {
  EXPECT_EQ(py_to_exact_ratio(py_bool(true))->to_string(), "1");
  EXPECT_EQ(py_to_exact_ratio(py_int(-4))->to_string(), "-4");
  EXPECT_EQ(py_to_exact_ratio(pow2_plus(64))->to_string(), "18446744073709551616");
  EXPECT_EQ(py_to_exact_ratio(frac("-6/4"))->to_string(), "-3/2");
  // A Float is refused even though 0.5 has an exact ratio; py_float_to_ratio is the way for
  // floats.
  EXPECT_FALSE(py_to_exact_ratio(py_float(0.5)));
  EXPECT_FALSE(py_to_exact_ratio(py_str_new("1")));
}

TEST(PyToComplex, PairsOrNone) {
  // Real numbers get the imaginary part 0.0. The extra parentheses around the expected pair keep
  // the comma inside its braces from splitting the macro's arguments.
  EXPECT_EQ(py_to_complex(py_complex(1, -2)), (std::pair{1.0, -2.0}));
  EXPECT_EQ(py_to_complex(py_int(3)), (std::pair{3.0, 0.0}));
  EXPECT_EQ(py_to_complex(frac("1/4")), (std::pair{0.25, 0.0}));
  EXPECT_FALSE(py_to_complex(pow2_plus(1100)));  // beyond the double range: no complex number
  EXPECT_FALSE(py_to_complex(sym_value(sym_symbol("x"))));
  EXPECT_FALSE(py_to_complex(py_str_new("1")));
  EXPECT_FALSE(py_to_complex(py_none()));
}

// --- float() ---

TEST(PyFloat, TextsAndNumbers) {
  // py_float has two uses in these tests: given a C++ double it builds a value, given a PyValue it
  // converts as float() does. Space around the text is ignored for parsing, but the error quotes
  // the text as it was passed, so ' x ' keeps its blanks. The quoting follows repr, which switches
  // to double quotes for it's.
  const Row rows[] = {
      {py_bool(true), "1.0"},
      {pow2_plus(63), "9.223372036854776e+18"},
      {pow2_plus(1400), "Overflow"},
      {frac("1/8"), "0.125"},
      {py_str_new("  -Infinity "), "-inf"},
      {py_str_new("1_0"), "10.0"},
      {py_str_new(" 1e5\n"), "100000.0"},
      {py_str_new("nan"), "nan"},
      {py_str_new("abc"), "Value(\"could not convert string to float: 'abc'\")"},
      {py_str_new(" x "), "Value(\"could not convert string to float: ' x '\")"},
      {py_str_new("it's"), "Value(\"could not convert string to float: \\\"it's\\\"\")"},
      {py_none(), "Type(\"a number is required\")"},
      {py_complex(1, 2), "Type(\"a number is required\")"},
  };
  for (const Row& row : rows) EXPECT_EQ(show(py_float(row.value)), row.expected) << py_repr(row.value);
  ExactRational huge;
  mpz_ui_pow_ui(mpq_numref(huge.raw()), 10, 400);
  // An integer such as 2^1400 reports Overflow in the table above, so the two kinds must not share
  // one overflow rule.
  EXPECT_EQ(show(py_float(py_fraction(huge))), "inf");  // a Fraction overflows without an error
}

// --- int() ---

TEST(PyInt, NumbersByKind) {
  // Conversion drops the fraction and so moves toward zero on both sides: 7/2 gives 3 and -7/2
  // gives -3, where a floor would give -4. The same holds for floats, the mpf and the symbolic
  // number. As with py_float, a C++ number passed to py_int builds a value, while a PyValue is
  // converted.
  const Row rows[] = {
      {py_bool(true), "1"},
      {py_int(-5), "-5"},
      {pow2_plus(70), "1180591620717411303424"},
      {py_float(2.9), "2"},
      {py_float(-2.9), "-2"},
      {py_float(-0.5), "0"},
      {py_float(1e19), "10000000000000000000"},
      {py_float(-1e19), "-10000000000000000000"},
      {py_float(9.22e18), "9220000000000000000"},
      {py_float(NAN), "Value(\"cannot convert float NaN to integer\")"},
      {py_float(-INFINITY), "Overflow"},
      {frac("-7/2"), "-3"},
      {frac("7/2"), "3"},
      {py_fraction(ExactRational(5)), "5"},
      {sym_value(sym_number(ExactRational(-9, 4))), "-2"},
      {mpf_of(-3.75), "-3"},
      {sym_value(sym_symbol("x")), "Type(\"Cannot convert expression to float\")"},
      {py_complex(1, 0), "Type(\"unsupported operand for int\")"},
      {py_none(), "Type(\"unsupported operand for int\")"},
      {py_list_new({}), "Type(\"unsupported operand for int\")"},
  };
  for (const Row& row : rows) EXPECT_EQ(show(py_int(row.value)), row.expected) << py_repr(row.value);
  const auto r = py_int(py_float(1e19));
  ASSERT_TRUE(r);
  // Int and BigInt print alike, so the kind is checked separately. 1e19 lies above 2^63 - 1, about
  // 9.22e18, and needs a BigInt, while 9.2e18 still fits an Int.
  EXPECT_TRUE(r->is_bigint());
  EXPECT_TRUE(py_int(py_float(9.2e18))->is_int());
}

TEST(PyInt, Texts) {
  struct TextRow {
    const char* text;
    const char* expected;
  };
  // The accepted form is optional space, at most one sign directly before the digits, and single
  // underscores strictly between digits. Leading zeros are allowed, and the space may be Unicode
  // space. The two rows around 9223372036854775808 lie on either side of the 64-bit range: the
  // negative one still fits and the positive one doesn't.
  const TextRow rows[] = {
      {" -1_000 ", "-1000"},
      {"007", "7"},
      {"+12", "12"},
      {"-0", "0"},
      {"\u3000\u2028 42\u00a0", "42"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775808", "9223372036854775808"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"1__0", "Value(\"invalid literal for int() with base 10: '1__0'\")"},
      {"_1", "Value(\"invalid literal for int() with base 10: '_1'\")"},
      {"1_", "Value(\"invalid literal for int() with base 10: '1_'\")"},
      {"+", "Value(\"invalid literal for int() with base 10: '+'\")"},
      {"+-5", "Value(\"invalid literal for int() with base 10: '+-5'\")"},
      {"", "Value(\"invalid literal for int() with base 10: ''\")"},
      {" ", "Value(\"invalid literal for int() with base 10: ' '\")"},
      {"1.5", "Value(\"invalid literal for int() with base 10: '1.5'\")"},
      {"- 1", "Value(\"invalid literal for int() with base 10: '- 1'\")"},
      // Differs from CPython, which reads digits of every script.
      {"\u0661\u0662", "Value(\"invalid literal for int() with base 10: '\u0661\u0662'\")"},
  };
  for (const TextRow& row : rows) EXPECT_EQ(show(py_int(py_str_new(row.text))), row.expected) << row.text;

  // Exactly 4300 digits are allowed. The sign and the surrounding blanks are not counted, so this
  // text passes although it is longer than 4300 characters.
  const std::string limit = "-" + std::string(4300, '9');
  const auto at_limit = py_int(py_str_new("  " + limit));
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(py_repr(*at_limit), limit);
  // A one followed by 4300 zeros has 4301 digits, one more than allowed.
  EXPECT_EQ(show(py_int(py_str_new("1" + std::string(4300, '0')))),
            "Value(\"Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; use "
            "sys.set_int_max_str_digits() to increase the limit\")");
  // Underscores do not count as digits.
  EXPECT_TRUE(py_int(py_str_new("1_" + std::string(4299, '0'))));
}

// --- Big integers ---

TEST(PyIntFromBigint, FitsIn64BitsOrNot) {
  // The 64-bit range is not symmetric: -2^63 fits, while 2^63 and -2^63 - 1 need a BigInt.
  EXPECT_TRUE(pow2_plus(63, 0, -1).is_int());
  EXPECT_TRUE(pow2_plus(63).is_bigint());
  EXPECT_TRUE(pow2_plus(63, 1, -1).is_bigint());

  Mpz z;
  // Bits are numbered from zero, so a highest bit at k_max_int_bits - 1 makes a number of
  // k_max_int_bits bits.
  mpz_setbit(z.raw(), k_max_int_bits - 1);  // k_max_int_bits bits: allowed
  const auto allowed = py_int_from_bigint_checked(z.raw());
  ASSERT_TRUE(allowed);
  EXPECT_TRUE(allowed->is_bigint());
  mpz_setbit(z.raw(), k_max_int_bits);  // one bit more: refused
  EXPECT_EQ(show(py_int_from_bigint_checked(z.raw())), "Unsupported(\"an integer beyond 64 bits\")");
  // The same variable now holds a small value, which the checked conversion has to pass through as
  // an ordinary integer.
  mpz_set_si(z.raw(), -12);
  EXPECT_EQ(show(py_int_from_bigint_checked(z.raw())), "-12");

  EXPECT_EQ(py_bigint_to_i64(Mpz(INT64_MIN).get()), INT64_MIN);
  EXPECT_FALSE(py_bigint_to_i64(pow2_plus(63).as_mpz()));
  // The checked form refuses the same value as the plain one but gives an error that can be handed
  // on to the caller.
  EXPECT_EQ(py_error_debug_fmt(py_bigint_to_i64_checked(pow2_plus(63).as_mpz()).error()),
            "Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(*py_bigint_to_i64_checked(Mpz(-3).get()), -3);
}

TEST(PyIntFromF64, TruncatesOrRefuses) {
  EXPECT_EQ(show(py_int_from_f64(-7.9)), "-7");
  // 2^63 is one above INT64_MAX and becomes a BigInt. Its negative is exactly INT64_MIN, so it
  // must stay an Int, which the check on its kind below makes sure of.
  EXPECT_EQ(show(py_int_from_f64(0x1p63)), "9223372036854775808");
  EXPECT_EQ(show(py_int_from_f64(-0x1p63)), "-9223372036854775808");
  EXPECT_TRUE(py_int_from_f64(-0x1p63)->is_int());
  // 1e300 is a one followed by 300 more digits. The length is checked because the double is not
  // exactly 10^300, so the digits are not all zeros.
  EXPECT_EQ(show(py_int_from_f64(1e300)).size(), 301u);
  // NaN and infinity share one error here, while int() on a float tells them apart with a Value
  // error and Overflow.
  EXPECT_EQ(show(py_int_from_f64(NAN)), "Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(show(py_int_from_f64(INFINITY)), "Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_FALSE(py_f64_to_biguint(NAN));
  const auto m = py_f64_to_biguint(-12345.75);
  ASSERT_TRUE(m);
  // The result is a magnitude: the sign of -12345.75 is dropped along with its fraction.
  EXPECT_EQ(mpz_get_si(m->get()), 12345);
}

TEST(PyToBigint, IntegersOnly) {
  EXPECT_EQ(mpz_get_si(py_to_bigint(py_bool(true))->get()), 1);
  EXPECT_EQ(mpz_get_si(py_to_bigint(py_int(-9))->get()), -9);
  // 2^100 is a one followed by 100 zero bits, which makes 101 bits.
  EXPECT_EQ(mpz_sizeinbase(py_to_bigint(pow2_plus(100))->get(), 2), 101u);
  // The kind decides and not the value: 1.0 and the Fraction 2/1 are whole numbers but are refused
  // all the same.
  EXPECT_FALSE(py_to_bigint(py_float(1.0)));
  EXPECT_FALSE(py_to_bigint(frac("2/1")));
  // A pair comes back when both sides are Bools or Ints. One Float or one integer beyond 64 bits
  // is enough to get nothing, as the two checks below show.
  EXPECT_EQ(py_small_int_pair(py_bool(true), py_int(-2)), (std::pair<std::int64_t, std::int64_t>{1, -2}));
  EXPECT_FALSE(py_small_int_pair(py_int(1), py_float(2)));
  EXPECT_FALSE(py_small_int_pair(pow2_plus(64), py_int(2)));
}


// --- Through the expression evaluator (lines as CPython 3.11 prints them) ---

struct EvalRow {
  // The source line and its printed result; errors appear as the exception name followed by the
  // message.
  const char* source;
  const char* expected;
};

// These lines add what the direct tests can't show: how the runtime's errors turn into Python
// exceptions. Overflow carries no text of its own, and its printed message depends on the
// conversion, one for float() of a large integer and another for int() of infinity. The line with
// 2**70 + 2**17 + 1 is the broken tie from the table for doubles, with the integer now computed by
// the evaluator.
const EvalRow kConvertLines[] = {
    {"float('nan') == float('nan')", "False"},
    {"float('  -Infinity ')", "-inf"},
    {"float('1_0')", "10.0"},
    {"float('abc')", "ValueError: could not convert string to float: 'abc'"},
    {"float(None)", "TypeError: a number is required"},  // the runtime's own wording
    {"float(10**400)", "OverflowError: int too large to convert to float"},  // no message
    {"float(2**70 + 2**17 + 1)", "1.1805916207174116e+21"},
    {"int(' -1_000 ')", "-1000"},
    {"int('1__0')", "ValueError: invalid literal for int() with base 10: '1__0'"},
    {"int(2.9)", "2"},
    {"int(-2.9)", "-2"},
    {"int(1e19)", "10000000000000000000"},
    {"int(float('nan'))", "ValueError: cannot convert float NaN to integer"},
    {"int(float('inf'))", "OverflowError: cannot convert float infinity to integer"},  // no message
    {"int(None)", "TypeError: unsupported operand for int"},  // the runtime's own wording
};

TEST(PyConvertEval, FloatAndIntMatchCPython) {
  for (const EvalRow& row : kConvertLines) EXPECT_EQ(pyeval::pyeval_line(row.source), row.expected) << row.source;
}

}  // namespace
}  // namespace telvar
