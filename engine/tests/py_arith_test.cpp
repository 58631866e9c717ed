// Arithmetic, powers, bitwise operators, shifts and slices over runtime values. Expected texts are
// CPython 3.11's reprs where the runtime follows it; error rows carry the runtime's own wording, and
// the deliberate departures ('ab' * True, (1, 2) * 2, sets from lists) say so.
#include "runtime/arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/bitwise.h"
#include "runtime/convert.h"
#include "runtime/meter.h"
#include "runtime/payloads.h"
#include "runtime/text.h"
#include "py_test_builders.h"
#include "evaluator/pyeval.h"
#include "symbolic/sym.h"

namespace telvar {
namespace {

// --- Helpers ---

using namespace test_support;

// 2**70 lies outside the signed 64-bit range, so rows that use it exercise the arbitrary-precision
// route.
const PyValue k_big = pow2(70);  // 1180591620717411303424

// An error result maps to NoValue, so a failed operation shows up as a wrong kind in the
// comparison instead of dereferencing a result that holds no value.
PyKind kind_of(const PyResult& r) { return r ? r->kind() : PyKind::NoValue; }

const char* k_memory = "Memory";
// The wording speaks of 64 bits, yet 2**70 is an ordinary value in these rows. The refusal appears
// only when a result, or the size estimated for a power, goes past 4194304 bits.
const char* k_beyond = "Unsupported(\"an integer beyond 64 bits\")";

// --- + - * ---

TEST(PyArithAdd, Rules) {
  // 4611686018427387904 is 2**62, so doubling it gives 2**63, the first value above INT64_MAX, and
  // the sum must widen instead of wrapping. A Fraction stays exact with an Int but becomes a Float
  // with a Float: 1/2 + 0.25 is 0.75. 2**1400 is past the double range (just under 2**1024), so
  // converting it for a Float partner overflows.
  check_rows({
      {py_add(I(1), I(2)), "3"},
      {py_add(I(4611686018427387904), I(4611686018427387904)), "9223372036854775808"},
      {py_add(I(INT64_MAX), B(true)), "9223372036854775808"},
      {py_add(B(true), B(true)), "2"},
      {py_add(I(1), F(2.5)), "3.5"},
      {py_add(k_big, I(1)), "1180591620717411303425"},
      {py_add(Fr(1, 2), I(1)), "Fraction(3, 2)"},
      {py_add(Fr(1, 2), F(0.25)), "0.75"},
      {py_add(C(1, 2), I(1)), "(2+2j)"},
      {py_add(pow2(1400), F(1.0)), "Overflow"},  // the left conversion fails first
      {py_add(S("a"), S("b")), "'ab'"},
      {py_add(S("h\xc3\xa9"), S("!")), "'h\xc3\xa9!'"},
      {py_add(T({I(1)}), T({I(2)})), "(1, 2)"},
      {py_add(L({I(1)}), L({I(2)})), "[1, 2]"},
      {py_add(L({I(1)}), T({I(2)})), "Type(\"unsupported operand for +\")"},
      {py_add(S("a"), I(1)), "Type(\"unsupported operand for +\")"},
      {py_add(Set({I(1)}), Set({I(2)})), "Type(\"unsupported operand for +\")"},
      {py_add(py_none(), I(1)), "Type(\"unsupported operand for +\")"},
      {py_add(C(1, 0), S("a")), "Type(\"unsupported operand for +\")"},
  });
}

TEST(PyArithSub, Rules) {
  // -2**62 - 2**62 is exactly INT64_MIN and still fits; INT64_MIN - 1 is the first difference that
  // does not. The List row drops repeats as well as matches: [1, 1, 2] - [2] leaves a single 1.
  check_rows({
      {py_sub(I(-4611686018427387904), I(4611686018427387904)), "-9223372036854775808"},
      {py_sub(I(INT64_MIN), I(1)), "-9223372036854775809"},
      {py_sub(pow2(63), I(1)), "9223372036854775807"},
      {py_sub(F(1.0), F(2.5)), "-1.5"},
      {py_sub(B(true), F(2.0)), "-1.0"},
      {py_sub(Fr(1, 2), I(1)), "Fraction(-1, 2)"},
      {py_sub(C(1, 2), C(1, 2)), "0j"},
      {py_sub(Set({I(1), I(2)}), Set({I(2)})), "{1}"},
      {py_sub(L({I(1), I(1), I(2)}), L({I(2)})), "{1}"},  // a Set, also from two Lists
      {py_sub(Set({I(1)}), I(1)), "Type(\"unsupported operand for -\")"},
      {py_sub(D({}), D({})), "Type(\"unsupported operand for -\")"},
      {py_sub(S("a"), S("a")), "Type(\"unsupported operand for -\")"},
  });
}

// Sizes of repeated sequences sit just over 2**28: two bytes times 2**27 + 1 is 2**28 + 2 bytes,
// and the List row asks for 2**28 + 1 elements. The INT64_MAX row has a count so large that size
// arithmetic must not wrap on longer texts either.
TEST(PyArithMul, Rules) {
  // INT64_MIN * -1 is 2**63, one too large for 64 bits. 2**62 * 4 is 2**64, whose low 64 bits are
  // all zero, so a wrapping multiply would quietly answer 0. A Float product that grows too large
  // becomes inf without an error, unlike a Float power or the conversion of a huge integer. Zero
  // and negative counts give an empty sequence, with the count on either side.
  check_rows({
      {py_mul(I(6), I(7)), "42"},
      {py_mul(I(INT64_MIN), I(-1)), "9223372036854775808"},
      {py_mul(I(4611686018427387904), I(4)), "18446744073709551616"},
      {py_mul(B(true), F(3.5)), "3.5"},
      {py_mul(pow2(64), F(0.5)), "9.223372036854776e+18"},
      {py_mul(k_big, k_big), "1393796574908163946345982392040522594123776"},
      {py_mul(C(1, 2), C(3, 4)), "(-5+10j)"},
      {py_mul(Fr(1, 2), I(2)), "Fraction(1, 1)"},
      {py_mul(F(1e308), I(10)), "inf"},
      {py_mul(S("ab"), I(3)), "'ababab'"},
      {py_mul(I(3), S("ab")), "'ababab'"},
      {py_mul(S("ab"), I(0)), "''"},
      {py_mul(S("ab"), I(-1)), "''"},
      {py_mul(L({I(1), I(2)}), I(2)), "[1, 2, 1, 2]"},
      {py_mul(I(-3), L({I(1)})), "[]"},
      // Only an exact Int count repeats; CPython also repeats tuples and takes a Bool count.
      {py_mul(T({I(1), I(2)}), I(2)), "Type(\"unsupported operand for *\")"},
      {py_mul(S("ab"), B(true)), "Type(\"unsupported operand for *\")"},
      {py_mul(L({I(1)}), pow2(70)), "Type(\"unsupported operand for *\")"},
      {py_mul(S("a"), F(2.0)), "Type(\"unsupported operand for *\")"},
      // Enormous results are refused before anything is allocated.
      {py_mul(S("ab"), I((std::int64_t{1} << 27) + 1)), k_memory},
      {py_mul(L({I(1)}), I((std::int64_t{1} << 28) + 1)), k_memory},
      {py_mul(S("x"), I(INT64_MAX)), k_memory},
  });
  // The text is one character in two UTF-8 bytes. Repeating it must double the stored character
  // count to 2, not record the 4 bytes; the printed form alone would not show a wrong count.
  EXPECT_EQ(py_mul(S("\xc3\xa9"), I(2))->as_str().char_count, 2u);
}

TEST(PyArithMul, ProductSizeLimit) {
  // 2**2097152 * 2**2097151 has 4194304 bits; one more bit is refused.
  const PyResult ok = py_mul(pow2(2097152), pow2(2097151));
  ASSERT_TRUE(ok);
  // 2**n has n + 1 bits. The exponents add up to 4194303, so the product has exactly 4194304 bits
  // and is the largest size accepted.
  EXPECT_EQ(mpz_sizeinbase(ok->as_mpz(), 2), 4194304u);
  // Here the exponents add up to 4194304, which makes 4194305 bits.
  EXPECT_EQ(show(py_mul(pow2(2097152), pow2(2097152))), k_beyond);
  // The sign does not count towards the size. The magnitude 3 * 2**4194303 needs one bit more than
  // 2**4194303, which already fills the limit.
  EXPECT_EQ(show(py_mul(pow2(4194303), I(-3))), k_beyond);
}

// Sums and differences are integer results too: past 4194304 bits they are refused like products.
TEST(PyArithAdd, SumSizeLimit) {
  // The left operand alone has 4194305 bits, so the builder can make values that the operators
  // refuse to return.
  EXPECT_EQ(show(py_add(pow2(4194304), I(1))), k_beyond);
  // The second argument of pow2 makes the value negative, so this subtraction adds magnitudes:
  // 2**4194303 + 2**4194303 is 2**4194304, one bit too many.
  EXPECT_EQ(show(py_sub(pow2(4194303), pow2(4194303, true))), k_beyond);
  // The sum is 3 * 2**4194302. The two set bits are neighbours and nothing carries past the top
  // one, so the size stays at 4194304 bits.
  const PyResult edge = py_add(pow2(4194303), pow2(4194302));
  ASSERT_TRUE(edge);
  EXPECT_EQ(mpz_sizeinbase(edge->as_mpz(), 2), 4194304u);
}

// Integer results that fit in 64 bits are always Ints, whichever rule made them.
TEST(PyArithKinds, FittingResultsAreInts) {
  // An Int and a BigInt of equal value print the same digits, so the text rows cannot catch a
  // result left in the wide form. The kind has to be checked directly.
  EXPECT_EQ(kind_of(py_sub(pow2(63), I(1))), PyKind::Int);
  EXPECT_EQ(kind_of(py_add(pow2(64), pow2(64, true))), PyKind::Int);
  EXPECT_EQ(kind_of(py_add(I(4611686018427387904), I(4611686018427387904))), PyKind::BigInt);
  // The range is lopsided: 2**63 needs a BigInt, but its negation is INT64_MIN and must shrink
  // back to an Int.
  EXPECT_EQ(kind_of(py_neg(pow2(63))), PyKind::Int);
  EXPECT_EQ(kind_of(py_floordiv(pow2(64), I(4))), PyKind::Int);
  EXPECT_EQ(kind_of(py_pow(I(-2), I(63))), PyKind::Int);
  EXPECT_EQ(kind_of(py_rshift(pow2(100), I(98))), PyKind::Int);
  // In two's complement -2**70 has 70 zero low bits, so masking with 5 leaves 0, which fits
  // although one operand was big.
  EXPECT_EQ(kind_of(py_bitop(pow2(70, true), I(5), '&')), PyKind::Int);
  EXPECT_EQ(kind_of(py_bigint_sub_i64(INT64_MIN, 1)), PyKind::BigInt);
  // -1 - INT64_MAX lands exactly on INT64_MIN, the last difference that still fits; the check
  // above goes one step below it.
  EXPECT_EQ(kind_of(py_bigint_sub_i64(-1, INT64_MAX)), PyKind::Int);
}

// --- / // % ---

TEST(PyArithDiv, TrueDivision) {
  // Two integers are divided as integers, not as converted doubles: 2**1400 / 2**1399 gives 2.0
  // although neither operand fits a double, while 2**1400 / 1 overflows because the quotient
  // itself is too large. A zero of either sign, False and 0j all count as zero divisors. The
  // complex row works out as (1+2j)(3-4j) / 25 = (11+2j) / 25.
  check_rows({
      {py_truediv(I(3), I(2)), "1.5"},
      {py_truediv(B(true), I(2)), "0.5"},
      {py_truediv(I(1), I(0)), "ZeroDivision"},
      {py_truediv(F(1.0), F(0.0)), "ZeroDivision"},
      {py_truediv(F(1.0), F(-0.0)), "ZeroDivision"},
      {py_truediv(I(1), B(false)), "ZeroDivision"},
      {py_truediv(I(1), C(0, 0)), "ZeroDivision"},
      {py_truediv(C(1, 2), C(3, 4)), "(0.44+0.08j)"},
      {py_truediv(C(1, 2), C(NAN, 0)), "(nan+nanj)"},
      {py_truediv(big("100000000000000000000"), I(3)), "3.333333333333333e+19"},
      {py_truediv(pow2(70), I(3)), "3.935305402391371e+20"},
      {py_truediv(py_add(pow2(70), I(1)).value(), pow2(70)), "1.0"},
      {py_truediv(pow2(1400), I(1)), "Overflow"},
      {py_truediv(pow2(1400), pow2(1399)), "2.0"},
      {py_truediv(k_big, I(0)), "ZeroDivision"},
      {py_truediv(Fr(1, 2), Fr(1, 4)), "Fraction(2, 1)"},
      {py_truediv(Fr(1, 2), I(0)), "ZeroDivision"},
      {py_truediv(Fr(1, 2), F(0.25)), "2.0"},
      {py_truediv(S("a"), I(1)), "Type(\"unsupported operand for /\")"},
      {py_truediv(I(1), S("a")), "Type(\"unsupported operand for /\")"},
      // The divisor is converted and tested before the dividend.
      {py_truediv(pow2(1400), F(0.0)), "ZeroDivision"},
  });
}

TEST(PyArithDiv, FloorAndRemainder) {
  // Quotients round towards minus infinity and remainders take the divisor's sign: 7 / -2 is -3.5,
  // so the quotient is -4 and the remainder 7 - 8 = -1. INT64_MIN with -1 needs its own route,
  // since both / and % on that pair are undefined in C++. For the big row, 2**70 leaves 2 modulo
  // 7, so -2**70 leaves 5. With fractions, -7/2 over 1/3 is -10.5, giving -11 and the remainder
  // -7/2 + 11/3 = 1/6.
  check_rows({
      {py_floordiv(I(7), I(-2)), "-4"},
      {py_floordiv(I(-7), I(2)), "-4"},
      {py_mod(I(7), I(-2)), "-1"},
      {py_mod(I(-7), I(2)), "1"},
      {py_floordiv(I(INT64_MIN), I(-1)), "9223372036854775808"},
      {py_mod(I(INT64_MIN), I(-1)), "0"},
      {py_floordiv(I(5), I(-1)), "-5"},
      {py_floordiv(B(true), B(true)), "1"},
      {py_floordiv(I(5), I(0)), "ZeroDivision"},
      {py_mod(I(5), B(false)), "ZeroDivision"},
      {py_floordiv(F(7.5), I(2)), "3.0"},
      {py_mod(F(6.0), F(-3.0)), "-0.0"},
      {py_mod(F(-7.5), I(2)), "0.5"},
      {py_mod(F(5.5), I(2)), "1.5"},
      {py_floordiv(I(-3), F(2.5)), "-2.0"},
      {py_floordiv(F(-0.0), F(1.0)), "-0.0"},
      {py_floordiv(F(5.0), F(0.0)), "ZeroDivision"},
      {py_mod(F(5.0), F(-0.0)), "ZeroDivision"},
      {py_floordiv(k_big, I(-3)), "-393530540239137101142"},
      {py_mod(pow2(70, true), I(7)), "5"},
      {py_floordiv(pow2(70, true), I(7)), "-168655945816773043347"},
      {py_floordiv(k_big, I(0)), "ZeroDivision"},
      {py_mod(I(3), k_big), "3"},
      {py_floordiv(Fr(7, 2), I(1)), "3"},
      {py_mod(Fr(-7, 2), I(2)), "Fraction(1, 2)"},
      {py_floordiv(Fr(-7, 2), Fr(1, 3)), "-11"},
      {py_mod(Fr(-7, 2), Fr(1, 3)), "Fraction(1, 6)"},
      {py_floordiv(Fr(1, 2), I(0)), "ZeroDivision"},
      {py_floordiv(Fr(1, 2), F(0.25)), "2.0"},
      {py_floordiv(S("a"), I(1)), "Type(\"unsupported operand for //\")"},
      {py_floordiv(C(1, 0), I(1)), "Type(\"unsupported operand for //\")"},
      {py_mod(S("%d"), I(1)), "Type(\"unsupported operand for %\")"},
  });
}

TEST(PyArithDiv, FloatDivmod) {
  auto qm = py_float_divmod(-7.0, 2.0);
  ASSERT_TRUE(qm);
  // -7 / 2 is -3.5, which floors to -4; the remainder is then -7 - (-8) = 1.
  EXPECT_EQ(qm->first, -4.0);
  EXPECT_EQ(qm->second, 1.0);
  // A zero remainder takes the divisor's sign; a zero quotient the sign of x / y.
  qm = py_float_divmod(0.0, -3.0);
  // -0.0 compares equal to 0.0, so only the sign bit can tell them apart.
  EXPECT_TRUE(std::signbit(qm->first));
  EXPECT_TRUE(std::signbit(qm->second));
  EXPECT_FALSE(py_float_divmod(1.0, 0.0));
}

// Floor division and remainder take an mpf as a plain number (a double) and refuse expressions;
// an mpf meets a complex number in the complex rule.
TEST(PyArithDiv, MpfAndExprOperands) {
  const PyValue mpf = mpf_of(7.5);
  const PyValue x = sym_value(sym_symbol("x"));
  // 7.5 / 2 is 3.75, so the quotient is 3.0 and the remainder 7.5 - 6 = 1.5. The expression
  // appears once on each side because either operand must trigger the refusal.
  check_rows({
      {py_floordiv(mpf, I(2)), "3.0"},
      {py_mod(mpf, I(2)), "1.5"},
      {py_add(mpf, C(0, 1)), "(7.5+1j)"},
      {py_floordiv(x, I(1)), "Type(\"unsupported operand for //\")"},
      {py_mod(I(1), x), "Type(\"unsupported operand for %\")"},
  });
}

// --- Unary minus ---

TEST(PyArithNeg, ByKind) {
  // A Bool is negated as an integer, giving an Int. Float negation must flip the sign bit:
  // computing 0 - x would turn 0.0 into 0.0 instead of -0.0.
  check_rows({
      {py_neg(B(true)), "-1"},
      {py_neg(I(INT64_MIN)), "9223372036854775808"},
      {py_neg(pow2(63)), "-9223372036854775808"},
      {py_neg(F(0.0)), "-0.0"},
      {py_neg(C(1, -2)), "(-1+2j)"},
      {py_neg(Fr(1, 2)), "Fraction(-1, 2)"},
      {py_neg(S("a")), "Type(\"unsupported operand for unary -\")"},
      {py_neg(py_none()), "Type(\"unsupported operand for unary -\")"},
      {py_neg(L({})), "Type(\"unsupported operand for unary -\")"},
  });
}

// --- Set operators ---

TEST(PyArithSets, SetAndDictOperators) {
  // Members are matched by value across kinds: 1.0 equals the 1 already present, so the first one
  // seen stays and only 5 is added. In a Dict union a shared key keeps its place from the left but
  // takes the value from the right, which is why 'b' stays second and becomes 3.
  check_rows({
      {py_bitop(Set({I(1), I(2), I(3)}), Set({I(2), I(3), I(4)}), '&'), "{2, 3}"},
      {py_bitop(L({I(1), I(2)}), L({I(2), I(3)}), '|'), "{1, 2, 3}"},
      {py_bitop(L({I(3), I(1), I(3)}), Set({F(1.0), I(5)}), '|'), "{3, 1, 5}"},  // left order, repeats dropped
      {py_bitop(D({{S("a"), I(1)}, {S("b"), I(2)}}), D({{S("b"), I(3)}, {S("c"), I(4)}}), '|'),
       "{'a': 1, 'b': 3, 'c': 4}"},
      {py_bitop(D({}), D({}), '&'), "Type(\"unsupported operand for &\")"},
  });
  // These pairs have no set rule: a List with a Tuple, and two Dicts under any sign tried here
  // except '|'. The result then tests false.
  EXPECT_FALSE(py_set_binop(L({}), T({}), '|'));
  EXPECT_FALSE(py_set_binop(D({}), D({}), '-'));
  // Operands are never changed.
  const PyValue left = D({{I(1), I(1)}});
  ASSERT_TRUE(py_bitop(left, D({{I(1), I(2)}}), '|'));
  // Both Dicts share the key 1, so a merge done in place would show up here as {1: 2}.
  EXPECT_EQ(py_repr(left), "{1: 1}");
}

// --- min and max ---

TEST(PyArithMinMax, Rules) {
  const PyValue three[] = {I(3), I(1), I(2)};
  // 1 and True compare equal but print differently, which makes it visible which of the two was
  // kept.
  const PyValue tie[] = {I(1), B(true)};
  // A single argument is itself the sequence to search, so the answer is the element 4, not the
  // List.
  const PyValue one_list[] = {L({I(5), I(4)})};
  // The one argument holds no elements. Both directions report it with the text naming min(), so
  // max shares that wording.
  const PyValue empty[] = {L({})};
  const PyValue mixed[] = {I(1), S("a")};
  check_rows({
      {py_min_max(three, false), "1"},
      {py_min_max(three, true), "3"},
      {py_min_max(tie, true), "1"},  // equal: the earlier kept
      {py_min_max(one_list, false), "4"},
      {py_min_max(empty, false), "Value(\"min() arg is an empty sequence\")"},
      {py_min_max(empty, true), "Value(\"min() arg is an empty sequence\")"},
      {py_min_max(mixed, false), "Type(\"'<' not supported\")"},
  });
}

// --- Vector norm ---

TEST(PyArithNorm, ScaledAndCompensated) {
  // The second argument is the largest magnitude in the vector and the third says whether it
  // contains a NaN; the function is given both along with the elements.
  std::vector<double> v{3.0, 4.0};
  EXPECT_EQ(py_vector_norm(v, 4.0, false), 5.0);
  // An infinity outranks a NaN: the norm is infinite whatever the unknown element may be.
  v = {INFINITY, NAN};
  EXPECT_EQ(py_vector_norm(v, INFINITY, true), INFINITY);
  v = {1.0, NAN};
  EXPECT_TRUE(std::isnan(py_vector_norm(v, 1.0, true)));
  // Squaring 1e-320 underflows to zero, so an unscaled sum would lose the vector entirely. The
  // answer has few digits because doubles this small carry little precision.
  v = {1e-320, 1e-320};
  EXPECT_EQ(py_repr(F(py_vector_norm(v, 1e-320, false))), "1.414e-320");
  v = {2.5};
  EXPECT_EQ(py_vector_norm(v, 2.5, false), 2.5);
  // The squares would be 1e600, far past the double range; scaling by the largest element keeps
  // the sum near 2.
  v = {1e300, 1e300};  // no overflow of the squares
  EXPECT_EQ(py_repr(F(py_vector_norm(v, 1e300, false))), "1.4142135623730952e+300");
}

// --- Work meter ---

TEST(PyArithMeter, CountsPlusMinusTimesDivideOnly) {
  // The count keeps running across operations, so the checks compare differences from this
  // starting point rather than absolute values.
  const std::uint64_t start = py_work_count();
  ASSERT_TRUE(py_add(I(1), I(2)));
  ASSERT_TRUE(py_sub(F(1), I(2)));
  ASSERT_TRUE(py_mul(S("a"), I(2)));
  ASSERT_TRUE(py_truediv(I(1), I(2)));
  EXPECT_EQ(py_work_count() - start, 4u);
  // Fraction + Float is counted once on entry and once more when it is redone with both sides as
  // Floats, taking the total from 4 to 6.
  ASSERT_TRUE(py_add(Fr(1, 2), F(0.25)));  // the repeat on two Floats counts again
  EXPECT_EQ(py_work_count() - start, 6u);
  ASSERT_TRUE(py_floordiv(I(7), I(2)));
  ASSERT_TRUE(py_mod(I(7), I(2)));
  ASSERT_TRUE(py_pow(I(7), I(2)));
  ASSERT_TRUE(py_neg(I(7)));
  ASSERT_TRUE(py_bitop(I(7), I(2), '&'));
  EXPECT_EQ(py_work_count() - start, 6u);

  // This leaves room for exactly one more counted operation: the addition passes and the
  // multiplication after it is refused. The checks up to the reset are EXPECTs, since a failing
  // ASSERT would leave the test with the lowered limit still in force.
  py_work_set_limit(py_work_count() + 1);
  EXPECT_TRUE(py_add(I(1), I(1)));
  EXPECT_EQ(show(py_mul(I(1), I(1))), "Unsupported(\"work limit\")");
  // Without the limit this would be a ZeroDivision, so the row fixes the order: the meter is
  // consulted before the operands are looked at.
  EXPECT_EQ(show(py_truediv(I(1), I(0))), "Unsupported(\"work limit\")");  // before any other rule
  // The limit outlives the calls above, so it must be lifted again or later counted operations
  // would be refused too.
  py_work_set_limit(UINT64_MAX);
  EXPECT_TRUE(py_work_take_limit_hit());
}

// --- Powers ---

TEST(PyArithPow, Integers) {
  // A negative exponent gives a Float, so 2**1400 to the -1 overflows in conversion. Bases 0, 1
  // and -1 never grow and are answered for exponents of any size; for -1 only parity matters, so
  // 2**40 gives 1 and 2**66 + 1 gives -1. Other bases are refused by estimated size: 5 has three
  // bits, so 5 ** 2**32 is put at 2 * 2**32 bits.
  check_rows({
      {py_pow(I(2), I(10)), "1024"},
      {py_pow(I(2), I(63)), "9223372036854775808"},
      {py_pow(I(-2), I(63)), "-9223372036854775808"},
      {py_pow(I(3), I(40)), "12157665459056928801"},
      {py_pow(I(-3), I(41)), "-36472996377170786403"},
      {py_pow(I(2), I(-1)), "0.5"},
      {py_pow(I(-1), I(-1)), "-1.0"},
      {py_pow(I(7), I(-2)), "0.02040816326530612"},
      {py_pow(I(0), I(0)), "1"},
      {py_pow(B(true), I(5)), "1"},
      {py_pow(I(0), I(-1)), "ZeroDivision"},
      {py_pow(I(-1), I(std::int64_t{1} << 40)), "1"},
      {py_pow(I(1), I(std::int64_t{1} << 40)), "1"},
      {py_pow(I(5), I(std::int64_t{1} << 32)), k_beyond},
      {py_pow(I(2), pow2(66)), k_beyond},
      {py_pow(I(-1), py_add(pow2(66), I(1)).value()), "-1"},
      {py_pow(I(0), pow2(66)), "0"},
      {py_pow(big("100000000000000000000"), I(2)), "10000000000000000000000000000000000000000"},
      {py_pow(big("100000000000000000000"), I(-1)), "1e-20"},
      {py_pow(k_big, I(0)), "1"},
      {py_pow(pow2(1400), I(-1)), "Overflow"},
      {py_pow(I(2), I(4194305)), k_beyond},
  });
}

TEST(PyArithPow, SizeEstimate) {
  // (bitlen - 1) * e = 4194304 exactly: accepted although the result has one bit more.
  const PyResult two = py_pow(I(2), I(4194304));
  ASSERT_TRUE(two);
  EXPECT_EQ(mpz_sizeinbase(two->as_mpz(), 2), 4194305u);
  // The true size is about 1.585 * 4194304, some 6.6 million bits. The estimate is a lower bound,
  // so a power may exceed the limit that products and sums must keep.
  const PyResult three = py_pow(I(3), I(4194304));  // the estimate counts bitlen(3) - 1 = 1
  ASSERT_TRUE(three);
  EXPECT_GT(mpz_sizeinbase(three->as_mpz(), 2), 6000000u);
  // 4 has three bits, so the estimate is 2 * 2097153 = 4194306, just over the limit; an exponent
  // of 2097152 would meet it exactly.
  EXPECT_EQ(show(py_pow(I(4), I(2097153))), k_beyond);
}

TEST(PyArithPow, Fractions) {
  // A negative exponent swaps numerator and denominator and keeps the sign: (-2/3) ** -3 is (-3/2)
  // ** 3 = -27/8. A whole Fraction as exponent stays exact, so 2 ** Fraction(-1, 1) is Fraction(1,
  // 2) where 2 ** -1 is 0.5. The exponent cap applies to its magnitude. The last check passes that
  // cap with 100000 but fails on size: the numerator 2**1000 alone is estimated at 1000 * 100000
  // bits.
  check_rows({
      {py_pow(Fr(2, 3), I(2)), "Fraction(4, 9)"},
      {py_pow(Fr(2, 3), I(-2)), "Fraction(9, 4)"},
      {py_pow(Fr(-2, 3), I(-3)), "Fraction(-27, 8)"},
      {py_pow(Fr(2, 3), I(0)), "Fraction(1, 1)"},
      {py_pow(Fr(0, 1), I(-1)), "ZeroDivision"},
      {py_pow(Fr(1, 2), I(100001)), "Unsupported(\"an exact power beyond 100000\")"},
      {py_pow(Fr(1, 2), I(-100001)), "Unsupported(\"an exact power beyond 100000\")"},
      {py_pow(Fr(1, 4), F(0.5)), "0.5"},
      {py_pow(I(4), Fr(1, 2)), "2.0"},
      {py_pow(I(2), Fr(3, 1)), "8"},
      {py_pow(I(2), Fr(-1, 1)), "Fraction(1, 2)"},
      {py_pow(F(2.0), Fr(1, 1)), "2.0"},
      {py_pow(Fr(1, 2), B(true)), "Fraction(1, 2)"},
      {py_pow(S("a"), Fr(1, 1)), "Type(\"unsupported operand for **\")"},
      // Any other exponent of a real base is a float power (its conversion decides).
      {py_pow(Fr(1, 2), S("a")), "Type(\"a number is required\")"},
  });
  // Numerator and denominator are integer results: the integer size limit holds for each.
  EXPECT_EQ(show(py_pow(py_fraction(ExactRational(pow2(1000).as_mpz(), PyIntView(3).get())), I(100000))), k_beyond);
}

TEST(PyArithPow, Floats) {
  // A negative base with a fractional exponent moves to complex numbers, so -8.0 to the 1/3 gives
  // the principal root near 1+1.732j, not -2. Too large a result is an Overflow error, but too
  // small a one fades to zero and keeps its sign: (-1e-300) ** 5 is -0.0. Zero to a finite
  // negative power is a ZeroDivision, while 0.0 ** -inf is inf. An exponent of 0 or a base of 1
  // gives 1.0 even against a NaN.
  check_rows({
      {py_pow(F(2.0), F(0.5)), "1.4142135623730951"},
      {py_pow(I(2), F(0.5)), "1.4142135623730951"},
      {py_pow(F(-8.0), F(1.0 / 3.0)), "(1.0000000000000002+1.7320508075688772j)"},
      {py_pow(F(-2.0), F(0.5)), "(8.659560562354934e-17+1.4142135623730951j)"},
      {py_pow(F(0.0), F(-1.0)), "ZeroDivision"},
      {py_pow(F(10.0), I(400)), "Overflow"},
      {py_pow(F(NAN), I(0)), "1.0"},
      {py_pow(F(1.0), F(NAN)), "1.0"},
      {py_pow(F(2.0), F(NAN)), "nan"},
      {py_pow(F(0.0), F(-INFINITY)), "inf"},
      {py_pow(F(-2.0), F(INFINITY)), "inf"},
      {py_pow(S("a"), I(2)), "Type(\"unsupported operand for **\")"},
      {py_pow(L({I(1)}), I(2)), "Type(\"unsupported operand for **\")"},
      {py_pow(I(2), py_none()), "Type(\"unsupported operand for **\")"},
      // A Float with an Int or Bool on either side takes the same C pow as two Floats.
      {py_pow(F(1.1), I(2)), "1.2100000000000002"},
      {py_pow(F(-2.5), I(3)), "-15.625"},
      {py_pow(F(0.1), I(-2)), "99.99999999999999"},
      {py_pow(F(-1e-300), I(5)), "-0.0"},
      {py_pow(F(0.0), I(-1)), "ZeroDivision"},
      {py_pow(F(1e200), I(2)), "Overflow"},
      {py_pow(F(2.0), B(true)), "2.0"},
      {py_pow(B(true), F(0.5)), "1.0"},
      {py_pow(I(3), F(-0.5)), "0.5773502691896257"},
      {py_pow(I(0), F(-1.0)), "ZeroDivision"},
      {py_pow(I(-8), F(1.0 / 3.0)), "(1.0000000000000002+1.7320508075688772j)"},
  });
}

TEST(PyArithPow, Complex) {
  // (1+1j) ** 2 is 2j, and its inverse 1/(2j) is -0.5j. The exact value of 1j ** 101 is 1j; the
  // tiny real part is rounding from the polar formula, which CPython uses for whole exponents
  // beyond 100, so small exponents must keep the multiplying route. A zero base fails with a
  // negative or non-real exponent, but 0j ** 0 is 1.
  check_rows({
      {py_pow(C(1, 1), I(2)), "2j"},
      {py_pow(C(1, 1), I(-2)), "-0.5j"},
      {py_pow(C(0, 1), I(101)), "(4.408109496293883e-15+1j)"},
      {py_pow(C(3, 4), F(0.5)), "(2+1j)"},
      {py_pow(I(2), C(0, 0.5)), "(0.9405421046832438+0.3396771251026685j)"},
      {py_pow(C(0, 0), I(-1)), "ZeroDivision"},
      {py_pow(C(0, 0), C(0, 1)), "ZeroDivision"},
      {py_pow(C(0, 0), I(0)), "(1+0j)"},
      {py_pow(C(0, 0), F(0.5)), "0j"},
      {py_pow(C(1e200, 0), I(2)), "Overflow"},
      {py_pow(C(1, 0), S("a")), "Type(\"unsupported operand for **\")"},
  });
}

// --- Bitwise operators and shifts ---

TEST(PyArithBitwise, AndOr) {
  // Negative numbers act as two's complement with endless leading ones: -8 | 3 is ...11000 | 00011
  // = ...11011, which is -5, and -1 & x gives x at any width. Two Bools yield a Bool, but a Bool
  // with an Int yields an Int.
  check_rows({
      {py_bitop(I(6), I(3), '&'), "2"},
      {py_bitop(I(6), I(3), '|'), "7"},
      {py_bitop(I(-8), I(3), '|'), "-5"},
      {py_bitop(B(true), B(false), '&'), "False"},
      {py_bitop(B(true), B(false), '|'), "True"},
      {py_bitop(B(true), I(3), '&'), "1"},
      {py_bitop(I(-1), k_big, '&'), "1180591620717411303424"},
      {py_bitop(pow2(70, true), I(1), '|'), "-1180591620717411303423"},
      {py_bitop(F(1.0), I(1), '&'), "Type(\"unsupported operand for &\")"},
      {py_bitop(S("a"), I(1), '|'), "Type(\"unsupported operand for |\")"},
  });
}

TEST(PyArithBitwise, Shifts) {
  // Right shifts floor: -5 >> 1 is -2.5 rounded down to -3, so a negative value settles at -1 and
  // a non-negative one at 0. C++ leaves shifts by the full width or more undefined, so counts such
  // as 100 need an explicit answer. Zero shifted left stays 0 for any count, even 10**30, where 1
  // is refused.
  check_rows({
      {py_lshift(I(1), I(0)), "1"},
      {py_lshift(I(1), I(63)), "9223372036854775808"},
      {py_lshift(I(-1), I(63)), "-9223372036854775808"},
      {py_lshift(I(-3), I(2)), "-12"},
      {py_lshift(B(true), B(true)), "2"},
      {py_lshift(k_big, I(2)), "4722366482869645213696"},
      {py_lshift(I(1), I(4194304)), k_beyond},
      {py_lshift(I(0), big("1000000000000000000000000000000")), "0"},
      {py_lshift(I(1), big("1000000000000000000000000000000")), k_beyond},
      {py_lshift(I(1), I(-1)), "Value(\"negative shift count\")"},
      {py_lshift(I(1), pow2(70, true)), "Value(\"negative shift count\")"},
      {py_lshift(I(1), F(2.0)), "Type(\"unsupported operand for <<\")"},
      {py_lshift(F(1.0), I(-1)), "Type(\"unsupported operand for <<\")"},  // the value's error first
      {py_rshift(I(5), I(1)), "2"},
      {py_rshift(I(-5), I(1)), "-3"},
      {py_rshift(I(-1), I(100)), "-1"},
      {py_rshift(I(5), I(100)), "0"},
      {py_rshift(pow2(100), I(98)), "4"},
      {py_rshift(pow2(100, true), I(99)), "-2"},
      {py_rshift(pow2(100, true), I(100)), "-1"},
      {py_rshift(I(5), big("1000000000000000000000000000000")), "0"},
      {py_rshift(I(5), I(-1)), "Value(\"negative shift count\")"},
      {py_rshift(S("a"), I(1)), "Type(\"unsupported operand for >>\")"},
  });
  const PyResult edge = py_lshift(I(1), I(4194303));  // 4194304 bits: allowed
  ASSERT_TRUE(edge);
  // The shift limit is on the exact result size, so 1 << 4194304 is refused although 2 ** 4194304
  // is accepted by the power's looser estimate.
  EXPECT_EQ(mpz_sizeinbase(edge->as_mpz(), 2), 4194304u);
}

// --- Slices ---

TEST(PyArithSlice, Bounds) {
  const auto none = std::nullopt;
  // Bounds count characters, not bytes. A negative bound counts from the end, and bounds are then
  // clamped: on five characters -4 and -1 become 1 and 4, and -100 and 100 become 0 and 5. A start
  // at or past the stop gives an empty sequence. Slicing a Dict gives a List of its keys, and
  // slicing a Set gives a List of its members.
  check_rows({
      {py_slice(S("hello"), 1, 3), "'el'"},
      {py_slice(S("hello"), -3, none), "'llo'"},
      {py_slice(S("h\xc3\xa9llo"), 1, 2), "'\xc3\xa9'"},
      {py_slice(S("h\xc3\xa9llo"), -4, -1), "'\xc3\xa9ll'"},
      {py_slice(S("hello"), -100, 100), "'hello'"},
      {py_slice(L({I(1), I(2), I(3)}), 5, none), "[]"},
      {py_slice(T({I(1), I(2), I(3)}), none, -1), "(1, 2)"},
      {py_slice(L({I(1), I(2), I(3)}), 2, 1), "[]"},
      {py_slice(D({{S("a"), I(1)}, {S("b"), I(2)}}), none, none), "['a', 'b']"},
      {py_slice(Set({I(1), I(2)}), 1, none), "[2]"},
      {py_slice(I(5), 0, 1), "Type(\"'int' object is not iterable\")"},
  });
  // The slice holds two characters in three bytes, so the stored count must be that of the piece
  // and not its byte length.
  EXPECT_EQ(py_slice(S("h\xc3\xa9llo"), 1, 3)->as_str().char_count, 2u);
  EXPECT_EQ(py_str_text(S("ab")), "ab");
  EXPECT_EQ(py_str_text(I(1)), "");
}

// --- Through the expression evaluator (lines as CPython 3.11 prints them) ---

struct EvalRow {
  const char* source;
  // The printed value, or for a failure the error's name and message, which are worded differently
  // from the error texts in the direct rows.
  const char* expected;
};

const EvalRow kArithLines[] = {
    {"4611686018427387904 + 4611686018427387904", "9223372036854775808"},
    {"9223372036854775808 - 1", "9223372036854775807"},
    {"(1+2j) * (3+4j)", "(-5+10j)"},
    {"10**20 / 3", "3.333333333333333e+19"},
    {"-9223372036854775808 // -1", "9223372036854775808"},
    {"6.0 % -3.0", "-0.0"},
    {"-(-9223372036854775808)", "9223372036854775808"},
    {"(-2) ** 63", "-9223372036854775808"},
    {"(-8.0) ** (1/3)", "(1.0000000000000002+1.7320508075688772j)"},
    {"1j ** 101", "(4.408109496293883e-15+1j)"},
    {"-(2**70) | 1", "-1180591620717411303423"},
    {"{'a': 1, 'b': 2} | {'b': 3, 'c': 4}", "{'a': 1, 'b': 3, 'c': 4}"},
    {"(2**100) >> 98", "4"},
    {"'h\\u00e9llo'[1:2]", "'\xc3\xa9'"},
    {"(1, 2, 3)[:-1]", "(1, 2)"},
    {"max(1, True)", "1"},
    // The runtime's own wording and deliberate departures from CPython.
    {"1 / 0", "ZeroDivisionError: division by zero"},
    {"10**400 + 1.0", "OverflowError: int too large to convert to float"},
    {"(1, 2) * 2", "Unsupported: repetition of a tuple"},
    {"'ab' * True", "Unsupported: repetition by a bool"},
    {"[1, 1, 2] - [2]", "{1}"},
    {"[1, 2] | [2, 3]", "{1, 2, 3}"},
    {"max([])", "ValueError: min() arg is an empty sequence"},
    {"2 ** (10**20)", "Unsupported: an integer beyond 64 bits"},
    {"5 >> (10**30)", "0"},
};

TEST(PyArithEval, OperatorsMatchCPython) {
  // The source text is attached to each check so that a failure names its row, and the loop goes
  // on to the remaining rows.
  for (const EvalRow& row : kArithLines) EXPECT_EQ(pyeval::pyeval_line(row.source), row.expected) << row.source;
}

}  // namespace
}  // namespace telvar
