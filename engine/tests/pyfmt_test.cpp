// format(value, spec). Expected lines are CPython 3.11's unless a row says otherwise: the rows
// marked "here" are this runtime's own reductions and fall-backs (an unknown float type prints the
// repr, a spec without a type prints 12 significant digits, 'E' and 'F' write lower case, 'c'
// ignores the sign, an explicit alignment keeps the blank fill, fractions have an exact fixed form).
#include "runtime/modules/pyfmt.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/bigint.h"
#include "runtime/text.h"
#include "evaluator/pyeval.h"

namespace telvar {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) EXPECT_EQ(pyeval::pyeval_line(c->source), c->expected) << c->source;
}
template <std::size_t N>
void check(const Case (&cases)[N]) {
  check(cases, cases + N);
}

// --- Integers ---

const Case k_int_cases[] = {
    {"format(True)", "'True'"},
    {"format(True, 'd')", "'1'"},
    {"format(True, '>3')", "'  1'"},
    {"format(False, '.2f')", "'0.00'"},
    {"format(42)", "'42'"},
    {"format(5, '02d')", "'05'"},
    {"format(-5, '05d')", "'-0005'"},
    {"format(5, '<05')", "'5    '"},  // here: the explicit alignment keeps the blank fill
    {"format(0, '+d')", "'+0'"},
    {"format(0, ' d')", "' 0'"},
    {"format(-42, ' ')", "'-42'"},
    {"format(42, '=+8')", "'+     42'"},
    {"format(42, '*^9')", "'***42****'"},
    {"format(-42, 'x<8')", "'-42xxxxx'"},
    {"format(7, '\u00e9>5')", "'\u00e9\u00e9\u00e9\u00e97'"},
    {"format(255, '#x')", "'0xff'"},
    {"format(255, '#X')", "'0XFF'"},
    {"format(255, '#o')", "'0o377'"},
    {"format(255, '+#b')", "'+0b11111111'"},
    {"format(255, '_b')", "'1111_1111'"},
    {"format(11259375, '_x')", "'ab_cdef'"},
    {"format(-255, '#010x')", "'-0x00000ff'"},
    {"format(1234567, ',')", "'1,234,567'"},
    {"format(1234567, '_')", "'1_234_567'"},
    {"format(1234, 'n')", "'1234'"},
    {"format(65, 'c')", "'A'"},
    {"format(65, '>3c')", "'  A'"},
    {"format(9786, 'c')", "'\u263a'"},
    {"format(65, '+c')", "'A'"},  // here: 'c' ignores the sign
    // Specs that are no integer presentation go the float way.
    {"format(5, '.2f')", "'5.00'"},
    {"format(5, '%')", "'500.000000%'"},
    {"format(5, 'e')", "'5.000000e+00'"},
    {"format(5, '10.1f')", "'       5.0'"},
    {"format(12345, 'g')", "'12345'"},
    {"format(2**53 + 1, '.0f')", "'9007199254740992'"},
    {"format(5, 's')", "'5.0'"},          // here: an unknown type ends in the float repr
    // Errors.
    {"format(255, ',x')", "ValueError: Cannot specify ',' with 'x'."},
    {"format(5, '.2')", "ValueError: Precision not allowed in integer format specifier"},
    {"format(5, '.2d')", "ValueError: Precision not allowed in integer format specifier"},
    {"format(-1, 'c')", "ValueError: %c arg not in range(0x110000)"},       // here: Value
    {"format(1114112, 'c')", "ValueError: %c arg not in range(0x110000)"},  // here: Value
    {"format(55296, 'c')", "ValueError: %c arg not in range(0x110000)"},    // here: no surrogates
    {"format(1, 2)", "TypeError: format() argument 2 must be str, not int"},
};

TEST(PyFmtInt, MatchesCPythonAndItsOwnRules) { check(k_int_cases); }

TEST(PyFmtInt, WidthBoundIsInclusive) {
  auto r = pyfmt_format(py_int(5), "1048576d");
  ASSERT_TRUE(r);
  const std::string_view text = r->str_view();
  EXPECT_EQ(text.size(), 1048576u);
  EXPECT_EQ(text.find_first_not_of(' '), 1048575u);
}

const Case k_bigint_cases[] = {
    {"format(2**70, 'x')", "'400000000000000000'"},
    {"format(-2**70, ',')", "'-1,180,591,620,717,411,303,424'"},
    {"format(2**70, ',d')", "'1,180,591,620,717,411,303,424'"},
    {"format(2**70, 'd')", "'1180591620717411303424'"},
    {"format(2**70, '>30')", "'        1180591620717411303424'"},
    {"format(-2**64, '_')", "'-18_446_744_073_709_551_616'"},
    {"format(2**70, '.3e')", "'1.181e+21'"},
    {"format(2**70, 'g')", "'1.18059e+21'"},
    // Correctly rounded to a double: the bit below the leading 64 decides this tie.
    {"format(2**70 + 2**17 + 1, '.17e')", "'1.18059162071741157e+21'"},
    {"format(2**1024, 'f')", "OverflowError: int too large to convert to float"},
    {"format(-2**1024, 'e')", "OverflowError: int too large to convert to float"},
};

TEST(PyFmtInt, BigIntegers) { check(k_bigint_cases); }

// The decimal digit limit: by bit length, with the digits counted in the narrow band where the bit
// length alone does not decide.
TEST(PyFmtInt, DecimalDigitLimit) {
  const std::string limit =
      "ValueError: Exceeds the limit (4300 digits) for integer string conversion; use "
      "sys.set_int_max_str_digits() to increase the limit";
  const Case cases[] = {
      {"len(format(10**4299))", "4300"},
      {"len(format(2**14284, '>1'))", "4300"},  // 14285 bits, 4300 digits
      {"len(format(-2**14284, '+'))", "4301"},
      {"format(10**4300)", limit.c_str()},       // 14285 bits, 4301 digits
      {"format(10**4300, 'd')", limit.c_str()},
      {"format(10**4300, ',')", limit.c_str()},
      {"format(10**4300, '>5')", limit.c_str()},
      {"format(2**14288, '_')", limit.c_str()},
      {"len(format(10**4300, 'x'))", "3572"},    // other radixes have no limit
  };
  check(cases);
}

// --- Floats ---

const Case k_float_cases[] = {
    {"format(0.1)", "'0.1'"},
    {"format(0.1 + 0.2, '')", "'0.30000000000000004'"},
    {"format(0.1 + 0.2, '+')", "'+0.3'"},  // here: 12 significant digits without a type
    {"format(2.0, '.3')", "'2'"},          // here: likewise
    {"format(0.1 + 0.2, '>20')", "' 0.30000000000000004'"},
    {"format(1.5, '5')", "'  1.5'"},
    {"format(1.5, ' ')", "' 1.5'"},
    {"format(-1.5, '+')", "'-1.5'"},
    {"format(1234.5, ',.2f')", "'1,234.50'"},
    {"format(1234567.891, ',')", "'1,234,567.891'"},
    {"format(1234567.891, ',g')", "'1.23457e+06'"},
    {"format(0.5, '.0f')", "'0'"},
    {"format(1.5, '.0f')", "'2'"},
    {"format(2.5, '.0f')", "'2'"},
    {"format(1e22, 'f')", "'10000000000000000000000.000000'"},
    {"format(-0.0, '.2f')", "'-0.00'"},
    {"format(-0.001, '.2f')", "'-0.00'"},
    {"format(1500.0, '.1e')", "'1.5e+03'"},
    {"format(-0.00000025, '.1e')", "'-2.5e-07'"},
    {"format(123.456, '.0e')", "'1e+02'"},
    {"format(1500.0, 'E')", "'1.500000e+03'"},  // here: lower case
    {"format(float('inf'), 'F')", "'inf'"},     // here: lower case
    {"format(float('-inf'), 'e')", "'-inf'"},
    {"format(float('nan'), '+.2f')", "'+nan'"},
    {"format(float('inf'), '%')", "'inf%'"},
    {"format(0.25, '.1%')", "'25.0%'"},
    {"format(-3.14159, '010.2f')", "'-000003.14'"},
    {"format(3.14159, ' .2f')", "' 3.14'"},
    {"format(3.14159, '^9.2f')", "'  3.14   '"},
    {"format(1.5, '\u00e9<8.2f')", "'1.50\u00e9\u00e9\u00e9\u00e9'"},
    {"format(1234.5, '=+12,.1f')", "'+    1,234.5'"},
    {"format(1e300, 'g')", "'1e+300'"},
    {"format(0.00001, '.12g')", "'1e-05'"},
    {"format(1.23456789e8, '.12g')", "'123456789'"},
    {"format(1e16, '.3g')", "'1e+16'"},
    {"format(1.5, '+,.1f')", "'+1.5'"},
    // Flags the direct reading passes over, so that precision and type still count.
    {"format(1.5, '-.2f')", "'1.50'"},
    {"format(1.5, '#.2f')", "'1.50'"},
    {"format(1.5, 'z.2f')", "'1.50'"},
    {"format(1234567.891, '_.2f')", "'1234567.89'"},  // here: no grouping by '_' for floats
    // Fall-backs of specs CPython refuses (here).
    {"format(1.5, '.2fx')", "'1.5'"},
    {"format(1.5, '.f')", "'1.500000'"},
    {"format(1.5, '.+3f')", "'1.500'"},
    {"format(5.0, '02d')", "'5.0'"},
};

TEST(PyFmtFloat, MatchesCPythonAndItsOwnRules) { check(k_float_cases); }

// Digits are written out up to a bound; past it the fixed and exponent forms fail, the
// significant-digit form and the non-finite values need no digits.
TEST(PyFmtFloat, PrecisionBound) {
  auto fixed = pyfmt_format_float(1.5, ".65535f");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->size(), 65537u);
  EXPECT_EQ(fixed->substr(0, 6), "1.5000");
  auto tiny = pyfmt_format_float(5e-324, ".1100f");  // every digit of the exact binary value
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->substr(tiny->size() - 10), "0000000000");
  EXPECT_EQ(tiny->substr(325, 8), "49406564");
  const Case cases[] = {
      {"format(1.5, '.65536f')", "ValueError: precision too big"},
      {"format(1.5, '.65536%')", "ValueError: precision too big"},
      {"format(1.5, '.65536e')", "ValueError: precision too big"},
      {"format(1.5, '>9.99999999999999f')", "ValueError: precision too big"},
      {"format(float('inf'), '.65536f')", "'inf'"},
      {"format(1.5, '.99999999999g')", "'1.5'"},
  };
  check(cases);
}

// --- Complex numbers, fractions and other kinds ---

const Case k_other_cases[] = {
    {"format(1+2j)", "'(1+2j)'"},
    {"format(1+2j, '.1f')", "'1.0+2.0j'"},
    {"format(1+2j, '+.1f')", "'+1.0+2.0j'"},
    {"format(1-2j, '.1f')", "'1.0-2.0j'"},
    {"format(Fraction(3, 1))", "'3'"},
    {"format(Fraction(-1, 3))", "'-1/3'"},
    // here: CPython 3.11 has no format of fractions.
    {"format(Fraction(1, 3), '.5f')", "'0.33333'"},
    {"format(Fraction(-1, 1000), '.2f')", "'-0.00'"},
    {"format(Fraction(5, 2), '.0f')", "'2'"},
    {"format(Fraction(7, 2), '.0f')", "'4'"},
    {"format(Fraction(-5, 2), '.0f')", "'-2'"},
    {"format(Fraction(1, 8), '.3f')", "'0.125'"},
    {"format(Fraction(2, 3), '.+2f')", "'0.67'"},
    {"format(Fraction(10**20 + 1, 10**20), '.25f')", "'1.0000000000000000000100000'"},
    {"format(Fraction(1, 3), '10.2f')", "'      0.33'"},  // the float way from here on
    {"format(Fraction(1, 3), '.2g')", "'0.33'"},
    {"format(Fraction(1, 3), '.f')", "'0.333333'"},
    {"format(Fraction(1, 3), '%')", "'33.333333%'"},
    {"format(Fraction(1, 3), '.17f')", "'0.33333333333333333'"},
    {"format(Fraction(1, 3), '.10001f')", "ValueError: precision too big"},
    {"format('abc')", "'abc'"},
    {"format('abc', '>5')", "Unsupported: format spec >5 for this value"},
    {"format(None)", "'None'"},
    {"format(None, '>5')", "Unsupported: format spec >5 for this value"},
    {"format([1, 2])", "'[1, 2]'"},
};

TEST(PyFmtOther, ComplexFractionsAndTheRest) { check(k_other_cases); }

TEST(PyFmtOther, FractionFixedFormIsExact) {
  auto r = pyeval::pyeval_line("format(Fraction(1, 8), '.100f')");
  EXPECT_EQ(r, "'0.125" + std::string(97, '0') + "'");
  auto third = pyeval::pyeval_line("format(Fraction(1, 3), '.10000f')");
  EXPECT_EQ(third, "'0." + std::string(10000, '3') + "'");
}

// --- The parsed spec and the pieces ---

// The spec of a text whose digits are within bounds (the bounds are tested with the failures).
std::optional<FormatSpec> spec_of(std::string_view text) { return pyfmt_parse_spec(text).value(); }

TEST(PyFmtSpec, Fields) {
  auto s = spec_of("x<+z#012,.3f");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fill, U'x');
  EXPECT_EQ(s->align, '<');  // an explicit alignment keeps its fill despite the '0'
  EXPECT_EQ(s->sign, '+');
  EXPECT_TRUE(s->alternate);
  EXPECT_TRUE(s->zero);
  EXPECT_EQ(s->width, 12u);
  EXPECT_EQ(s->grouping, ',');
  EXPECT_TRUE(s->has_precision);
  EXPECT_EQ(s->precision, 3u);
  EXPECT_EQ(s->type, "f");

  auto z = spec_of("010");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->fill, U'0');
  EXPECT_EQ(z->align, '=');
  EXPECT_EQ(z->width, 10u);
  EXPECT_FALSE(z->has_precision);

  auto fill = spec_of("\u263a^5\u00e9");
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->fill, U'\u263a');
  EXPECT_EQ(fill->align, '^');
  EXPECT_EQ(fill->type, "\u00e9");

  auto plain = spec_of("");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->sign, '-');
  EXPECT_EQ(plain->align, '\0');
  EXPECT_EQ(plain->width, 0u);

  for (const char* invalid : {".", ".f", "ff", "<<<<"}) EXPECT_FALSE(spec_of(invalid)) << invalid;
}

TEST(PyFmtSpec, Pieces) {
  const std::pair<const char*, const char*> commas[] = {
      {"", ""}, {"123", "123"}, {"1234", "1,234"}, {"-1234567.5e+10", "-1,234,567.5e+10"}, {"abc", "abc"},
      {"inf", "inf"}, {"+1234", "+1234"},
  };
  for (const auto& [in, out] : commas) EXPECT_EQ(pyfmt_group_commas(in), out) << in;
  EXPECT_EQ(pyfmt_digit_count("--123"), 3u);
  EXPECT_EQ(pyfmt_fill(3, U'\u00e9'), "\u00e9\u00e9\u00e9");
  EXPECT_EQ(pyfmt_fixed(1234567.125, 2, true), "1,234,567.12");
  EXPECT_EQ(pyfmt_fixed(-1e300 * 1e10, 2, false), "-inf");

  FormatSpec spec;
  spec.width = 8;
  spec.fill = U'*';
  EXPECT_EQ(pyfmt_pad(spec, "-", "0x", "ff", '>'), "***-0xff");
  EXPECT_EQ(pyfmt_pad(spec, "-", "0x", "ff", '='), "-0x***ff");
  EXPECT_EQ(pyfmt_pad(spec, "-", "0x", "ff", '<'), "-0xff***");
  EXPECT_EQ(pyfmt_pad(spec, "-", "0x", "ff", '^'), "*-0xff**");
  spec.align = '<';
  EXPECT_EQ(pyfmt_pad(spec, "", "", "\u00e9\u00e9", '>'), "\u00e9\u00e9******");

  Mpz z;
  mpz_ui_pow_ui(z.raw(), 10, 5000);
  mpz_neg(z.raw(), z.get());
  const std::string text = pyfmt_bigint_text(z.get());
  EXPECT_EQ(text.size(), 5002u);
  EXPECT_EQ(pyfmt_digit_count(text), 5001u);
}

TEST(PyFmtInt, ThreeOutcomes) {
  Mpz z(255);
  auto text = pyfmt_format_int(z.get(), "#x");
  EXPECT_EQ(text.kind, FormatIntOutcome::Kind::Text);
  EXPECT_EQ(text.text, "0xff");
  auto error = pyfmt_format_int(z.get(), ".1");
  EXPECT_EQ(error.kind, FormatIntOutcome::Kind::Error);
  EXPECT_EQ(error.text, "Precision not allowed in integer format specifier");
  for (const char* spec : {"f", "%", "e", "s", "\u00e9", "."})
    EXPECT_EQ(pyfmt_format_int(z.get(), spec).kind, FormatIntOutcome::Kind::NotInteger) << spec;
}

}  // namespace
}  // namespace telvar
