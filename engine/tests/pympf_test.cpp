// Multi-precision floats: precision keywords, rounding, mpf(), operators, constants, expression
// evaluation and the exp/sin/cos kernels. Expected bits come from mpmath (mantissa in hex, binary
// exponent), made once.

#include <gmp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "mp_test_support.h"
#include "runtime/arith.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/text.h"
#include "evaluator/pyeval.h"
#include "mpmath/pympf.h"
#include "symbolic/numeric.h"
#include "symbolic/sym.h"

namespace telvar {
namespace {

// Every test starts and ends at the thread's default precision.
class Mpf : public test_support::MpDefaultPrecision {
 protected:
  // Sets the precision and does not put it back; the fixture does that after the test. A failed
  // ASSERT_TRUE leaves this helper and not the calling test, which would then go on at the old
  // precision.
  static void dps(int digits) { ASSERT_TRUE(mp_prec_enter("workdps", py_int(digits)).ok()); }
};

using test_support::bits;

// Turns errors and results of another kind into text as well, so a table can hold bits and
// failures in one string column. A plain Float shows up as "kind ..." and so cannot pass for an
// Mpf.
std::string bits(const PyResult& r) {
  if (!r) return "error " + py_error_debug_fmt(r.error());
  if (!r->is_mpf()) return "kind " + std::string(py_type_name(r->kind()));
  return bits(py_as_mpf(*r).value);
}

// Builds the value at the precision in force at the call, so dps() or mp_prec_set() has to come
// first. A failure is recorded and None returned, which lets the rest of the test run.
PyValue mpf(const PyValue& v) {
  auto r = mp_mpf_new(v);
  EXPECT_TRUE(r.ok());
  return r.ok() ? *r : py_none();
}
PyValue mpf(const char* text) { return mpf(py_str_new(text)); }
// Without this overload the literal in mpf(0) would convert to a null const char* and pick the
// text version.
PyValue mpf(int i) { return mpf(py_int(i)); }
PyValue ok(PyResult r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : py_error_debug_fmt(r.error()));
  return r.ok() ? *r : py_none();
}
// Takes the converted value without testing that there is one, so v must be a number.
MpFloat big(const PyValue& v) { return *mp_from_value(v); }

// --- Working precision ---

TEST_F(Mpf, PrecisionKeywords) {
  struct Case {
    std::uint64_t start;
    const char* keyword;
    double value;
    std::uint64_t expected;
  };
  // The workdps rows fit (digits + 1) * log2(10), rounded: 31 * 3.3219 = 102.98 gives 103, and 0
  // digits give 3. Results below 1, and NaN, end at 1 bit, and a fraction is cut, 7.9 to 7. The
  // unknown keyword "other" adds bits as extraprec does, 53 + 1 = 54.
  const Case cases[] = {
      {53, "workdps", 30, 103}, {53, "workdps", 15, 53},   {53, "workdps", 0, 3},     {53, "extradps", 10, 87},
      {1, "extradps", -5, 1},   {53, "workprec", 200, 200}, {53, "workprec", -4, 1},  {53, "extraprec", 10, 63},
      {53, "other", 1, 54},     {53, "workdps", NAN, 1},    {53, "workprec", 7.9, 7},
  };
  for (const Case& c : cases) {
    // Each row has to set its own start, since the row before leaves its new precision in force.
    mp_prec_set(c.start);
    auto saved = mp_prec_enter(c.keyword, py_float(c.value));
    ASSERT_TRUE(saved.ok()) << c.keyword;
    // The return value is the precision from before the call, which a caller needs to restore it
    // later.
    EXPECT_EQ(*saved, c.start) << c.keyword << " " << c.value;
    EXPECT_EQ(mp_prec_get(), c.expected) << c.keyword << " " << c.value;
  }
}

TEST_F(Mpf, PrecisionKeywordFailuresLeaveThePrecision) {
  mp_prec_set(80);
  // Text is refused even when it spells a number; the keyword's value has to be numeric.
  auto r = mp_prec_enter("workdps", py_str_new("30"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, PyErrorKind::Type);
  // Beyond what the platform can hold.
  for (const char* kw : {"workprec", "extraprec", "workdps"}) {
    auto huge = mp_prec_enter(kw, py_float(1e300));
    ASSERT_FALSE(huge.ok()) << kw;
    EXPECT_EQ(huge.error(), py_value_error("precision out of range"));
  }
  // After four refused calls the precision is still 80, so the value has to be checked before
  // anything is stored.
  EXPECT_EQ(mp_prec_get(), 80u);
  mp_prec_set(53);
  EXPECT_FALSE(mp_prec_is_extended());
  mp_prec_set(54);
  EXPECT_TRUE(mp_prec_is_extended());
}

TEST_F(Mpf, FreshThreadIsAt53Bits) {
  std::uint64_t seen = 0;
  mp_prec_set(300);
  // The precision belongs to the thread, so the 300 set above must not be visible in the new one.
  // The join comes before the read of seen, which is what makes that read free of a race.
  std::thread([&] { seen = mp_prec_get(); }).join();
  EXPECT_EQ(seen, 53u);
}

// --- Rounding and boxing ---

TEST_F(Mpf, RoundToPrecTiesToEvenAndCarries) {
  struct Case {
    double in;
    std::uint64_t bits;
    double out;
  };
  // 19/32 and 17/32 both lie halfway between two 4-bit values: 1001|1 goes to the even 1010, and
  // 1000|1 to the even 1000. With 0 bits the value comes back unrounded, and with 64 bits 1/3
  // keeps its 53.
  const Case cases[] = {
      {255.0 / 256, 4, 1.0},     // 0.11111111 carries out of the top
      {19.0 / 32, 4, 20.0 / 32},  // 0.10011 rounds up
      {17.0 / 32, 4, 16.0 / 32},  // 0.10001 is a tie: to even
      {-19.0 / 32, 4, -20.0 / 32}, {0.0, 4, 0.0}, {1.0 / 3, 0, 1.0 / 3}, {1.0 / 3, 64, 1.0 / 3},
  };
  for (const Case& c : cases) {
    const MpFloat r = mp_round_to_prec(big(py_float(c.in)), c.bits);
    EXPECT_EQ(mpfr_get_d(r.get(), MPFR_RNDN), c.out) << c.in << " to " << c.bits;
  }
  // A fresh MPFR variable holds NaN, which rounding has to pass through.
  EXPECT_TRUE(mpfr_nan_p(mp_round_to_prec(MpFloat(64), 4).get()));
  // Binary exponents are 32-bit: a carry out of the largest one is infinity.
  MpFloat top = big(py_int(-1));
  // Builds 64 one bits and scales them to the largest 32-bit exponent. 2^64 - 1 needs a variable
  // of at least 64 bits: in a shorter one the subtraction would round back to 2^64 and the
  // exponent would come out one too high. The two checks below the scaling guard this setup.
  mpfr_set_ui(top.raw(), 1, MPFR_RNDN);
  mpfr_mul_2ui(top.raw(), top.get(), 64, MPFR_RNDN);
  mpfr_sub_ui(top.raw(), top.get(), 1, MPFR_RNDN);  // 64 one bits
  mpfr_mul_2si(top.raw(), top.get(), std::numeric_limits<std::int32_t>::max() - 64, MPFR_RNDN);
  ASSERT_TRUE(mpfr_regular_p(top.get()));
  EXPECT_EQ(mpfr_get_exp(top.get()), std::numeric_limits<std::int32_t>::max());
  // Cutting 64 ones to 4 bits carries into the next power of two, whose exponent no longer fits in
  // 32 bits.
  const MpFloat carried = mp_round_to_prec(top, 4);
  EXPECT_TRUE(mpfr_inf_p(carried.get()) && !mpfr_signbit(carried.get()));
}

TEST_F(Mpf, ResultsAreFloatsAtOrBelow53Bits) {
  dps(15);
  EXPECT_EQ(mp_prec_get(), 53u);
  // The division itself picks the kind of its result from the working precision: at 53 bits it
  // gives a plain Float, equal to the quotient of doubles.
  const PyValue third = ok(py_truediv(mpf(1), py_int(3)));
  ASSERT_TRUE(third.is_float());
  EXPECT_EQ(third.as_float(), 1.0 / 3);
}

TEST_F(Mpf, ValuesKeepTheirBitsWhenThePrecisionDrops) {
  dps(30);
  const PyValue tenth = mpf("0.1");
  ASSERT_TRUE(tenth.is_mpf());
  // The 103-bit value is not the double 0.1, but it is nearer to it than to any other double, so
  // converting back gives 0.1 exactly.
  EXPECT_EQ(py_to_f64(tenth).value(), 0.1);
  const PyValue third = ok(py_truediv(mpf(1), py_int(3)));
  // The mantissa is (2^104 - 1) / 3, written as 26 hex fives. The leading 5 has three bits, so the
  // length is 25 * 4 + 3 = 103 bits.
  EXPECT_EQ(bits(third), "0x55555555555555555555555555p-104");  // 103 bits, as mpmath at dps 30
  EXPECT_EQ(bits(mpf(py_fraction(ExactRational(1, 3)))), "0x55555555555555555555555555p-104");
  mp_prec_set(53);
  EXPECT_EQ(bits(third), "0x55555555555555555555555555p-104");
  // A new operation goes by the precision in force now and not by the bits of its operands, so the
  // sum is a Float although third still has 103 bits.
  EXPECT_TRUE(ok(py_add(third, py_int(1))).is_float());
}

// --- mpf() ---

TEST_F(Mpf, ConstructorReadsTextsAndNumbers) {
  dps(30);
  // Blanks, tabs and newlines around the text are dropped, and the letters of inf may be in either
  // case. The list of bad texts below shows the limits: nan is refused although inf is read, and
  // so are an empty text and digit groups with an underscore.
  EXPECT_EQ(py_to_f64(mpf(py_str_new(" \t2.5\n"))).value(), 2.5);
  EXPECT_EQ(py_to_f64(mpf("inf")).value(), INFINITY);
  EXPECT_EQ(py_to_f64(mpf("-INF")).value(), -INFINITY);
  EXPECT_EQ(py_to_f64(mpf("-1.5e3")).value(), -1500.0);
  EXPECT_EQ(bits(mpf(py_bool(true))), "0x1p0");
  for (const char* bad : {"nan", "abc", "", "1.5x", "1_000"}) {
    auto r = mp_mpf_new(py_str_new(bad));
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error(), py_value_error(std::string("cannot create mpf from '") + bad + "'"));
  }
  auto c = mp_mpf_new(py_complex(1, 2));
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error(), py_type_error("cannot create mpf from this value"));
  // At 53 bits it is float().
  mp_prec_set(53);
  // The refusal of text at 53 bits belongs to mp_mpf_new. The mpf entry of mp_call reads " 2.5 "
  // at the same precision, as a row of ModuleDispatch shows, so the two must not be taken for one
  // another.
  auto s = mp_mpf_new(py_str_new("2.5"));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, PyErrorKind::Type);
}

// --- Operators ---

struct BitsCase {
  const char* what;
  // A function and not a value, so each case is computed inside the loop, after the test has set
  // its precision, and a failure there carries the name of the case.
  std::function<PyResult()> make;
  // An odd hex mantissa, then p and a power of two: 0x5p-1 is 5 / 2 = 2.5. Trailing zero bits move
  // into the exponent, which gives each number a single spelling.
  const char* expected;
};

TEST_F(Mpf, ArithmeticAt100DigitsMatchesMpmath) {
  dps(100);
  // 101 * 3.3219 = 335.5 rounds to 336. The expected mantissas below hold for this precision
  // alone, so the test stops here if it differs.
  ASSERT_EQ(mp_prec_get(), 336u);
  // Each step rounds to 336 bits by itself. In mpf('1.1')*mpf('2.3')-1 both texts, the product and
  // the difference are rounded in turn, so computing the same formula with fewer roundings could
  // change the last digits.
  const BitsCase cases[] = {
      {"mpf(1)/3", [] { return py_truediv(mpf(1), py_int(3)); },
       "0xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabp-337"},
      {"mpf(2)**0.5", [] { return py_pow(mpf(2), py_float(0.5)); },
       "0x5a827999fcef32422cbec4d9baa55f4f8eb7b05d449dd426768bd642c199cc8aa57e41821d5c5161d459p-334"},
      {"mpf('1.1')*mpf('2.3')-1", [] { return py_sub(ok(py_mul(mpf("1.1"), mpf("2.3"))), py_int(1)); },
       "0x187ae147ae147ae147ae147ae147ae147ae147ae147ae147ae147ae147ae147ae147ae147ae147ae147bp-332"},
      {"mpf(10)**-3", [] { return py_pow(mpf(10), py_int(-3)); },
       "0x83126e978d4fdf3b645a1cac083126e978d4fdf3b645a1cac083126e978d4fdf3b645a1cac083126e979p-345"},
      {"mpf(2)**mpf('0.3333')", [] { return py_pow(mpf(2), mpf("0.3333")); },
       "0x50a211cd901a7c4a5556c4b923fe96d6aa78f1966398a0d8a16de21bc4cf3c5ae88a2b3ca032427aecfp-330"},
      {"mpf('0.1')", [] { return PyResult(mpf("0.1")); },
       "0xcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccdp-339"},
      {"mpf(1)/7 + 2", [] { return py_add(ok(py_truediv(mpf(1), py_int(7))), py_int(2)); },
       "0x449249249249249249249249249249249249249249249249249249249249249249249249249249249249p-333"},
      {"3 - mpf('1e-50')", [] { return py_sub(py_int(3), mpf("1e-50")); },
       "0x5fffffffffffffffffffffffffffffffffffffffff884616d4ad1f8441b4e0ccbd38495ddfdaa1d30ddfp-333"},
      {"-mpf(1)/7", [] { return py_neg(ok(py_truediv(mpf(1), py_int(7)))); },
       "-0x924924924924924924924924924924924924924924924924924924924924924924924924924924924925p-338"},
      {"pi", [] { return mp_constant("pi"); },
       "0xc90fdaa22168c234c4c6628b80dc1cd129024e088a67cc74020bbea63b139b22514a08798e3404ddef95p-334"},
  };
  for (const BitsCase& c : cases) EXPECT_EQ(bits(c.make()), c.expected) << c.what;
}

TEST_F(Mpf, OperatorEdges) {
  dps(30);
  const PyValue m = mpf(5);
  // No value means that the pair is not for mp_binop: one operand is complex, or neither is an
  // Mpf. The caller then applies its own rule, as py_add does below. A text operand is different,
  // because there mp_binop answers with an error of its own.
  EXPECT_FALSE(mp_binop(m, py_complex(1, 1), "+").has_value());
  EXPECT_FALSE(mp_binop(py_int(1), py_float(2), "+").has_value());
  EXPECT_TRUE(ok(py_add(m, py_complex(1, 1))).is_complex());  // the operator's complex rule
  const auto str = mp_binop(m, py_str_new("x"), "+");
  ASSERT_TRUE(str.has_value());
  EXPECT_EQ(str->error(), py_type_error("unsupported operand type(s) for +"));

  struct Case {
    const char* what;
    PyValue a, b;
    const char* op;
    const char* expected;  // bits, or the error's debug text
  };
  const PyValue neg8 = mpf(-8), zero = mpf(0);
  // A negative base takes integer exponents: (-8)**3 = -512 = -0x1p9. The float 1e9 is refused
  // like 0.5 although it is whole. A zero base gives 1 for exponent 0, 0 for positive exponents
  // and also for NaN, and a division by zero for negative ones, -inf included.
  const Case cases[] = {
      {"m/0", m, py_int(0), "/", "error ZeroDivision"},
      {"m/mpf(-0.0)", m, py_float(-0.0), "/", "error ZeroDivision"},
      {"m/mpf(0)", m, zero, "/", "error ZeroDivision"},
      {"m/inf", m, mpf("inf"), "/", "0"},
      {"(-8)**3", neg8, py_int(3), "**", "-0x1p9"},
      {"(-8)**-1", neg8, py_int(-1), "**", "-0x1p-3"},
      {"(-8)**0.5", neg8, py_float(0.5), "**", "error Unsupported(\"a complex power (mpc) of a negative mpf\")"},
      {"(-8)**1e9", neg8, py_float(1e9), "**", "error Unsupported(\"a complex power (mpc) of a negative mpf\")"},
      {"-inf**2.5", mpf("-inf"), py_float(2.5), "**", "error Unsupported(\"a complex power (mpc) of a negative mpf\")"},
      {"0**-2", zero, py_int(-2), "**", "error ZeroDivision"},
      {"0**-0.5", zero, py_float(-0.5), "**", "error ZeroDivision"},
      {"0**-inf", zero, py_float(-INFINITY), "**", "error ZeroDivision"},
      {"0**0", zero, py_int(0), "**", "0x1p0"},
      {"0**nan", zero, py_float(NAN), "**", "0"},
      {"0**inf", zero, py_float(INFINITY), "**", "0"},
      {"0**2.5", zero, py_float(2.5), "**", "0"},
      {"4**0.5", mpf(4), py_float(0.5), "**", "0x1p1"},
      {"2**-1074", mpf(2), py_int(-1074), "**", "0x1p-1074"},
  };
  for (const Case& c : cases) {
    auto r = mp_binop(c.a, c.b, c.op);
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_EQ(bits(*r), c.expected) << c.what;
  }
  // NaN and infinities are values, not failures.
  EXPECT_TRUE(std::isnan(py_to_f64(ok(py_mul(mpf("inf"), py_int(0)))).value()));
}

TEST_F(Mpf, ComparisonsUseTheWorkingPrecision) {
  dps(30);
  const PyValue third = ok(py_truediv(mpf(1), py_int(3)));
  // Equality does not go through doubles: the 103-bit third and the double nearest 1/3 differ,
  // although third would round to that same double.
  EXPECT_FALSE(py_eq(third, py_float(1.0 / 3)));
  EXPECT_TRUE(ok(py_lt(py_float(1.0 / 3), third)).as_bool());  // the double is below 1/3
  EXPECT_TRUE(py_eq(mpf(2), py_int(2)));
  EXPECT_TRUE(py_eq(mpf("0.5"), py_fraction(ExactRational(1, 2))));
  // A text never equals a number, even when it spells the same value, and the comparison is no
  // error.
  EXPECT_FALSE(py_eq(mpf("0.5"), py_str_new("0.5")));
}

// --- Constants ---

TEST_F(Mpf, Constants) {
  EXPECT_EQ(ok(mp_constant("pi")).as_float(), 3.141592653589793);
  EXPECT_EQ(ok(mp_constant("eps")).as_float(), 2.220446049250313e-16);
  EXPECT_EQ(ok(mp_constant("inf")).as_float(), INFINITY);
  EXPECT_TRUE(std::isnan(ok(mp_constant("nan")).as_float()));
  auto e = mp_constant("e");
  ASSERT_FALSE(e.ok());
  // The constant e has no value here and is refused by name; it must not fall back to another
  // constant.
  EXPECT_EQ(e.error(), py_unsupported("mpmath.e"));
  dps(30);
  const PyValue pi = ok(mp_constant("pi"));
  ASSERT_TRUE(pi.is_mpf());
  // The same object has to come back, not merely an equal one, which shows that pi is cached for
  // its precision.
  EXPECT_TRUE(pi.same_object(ok(mp_constant("pi"))));
  // eps does not follow the working precision: at 30 digits it is still the Float 2^-52.
  EXPECT_EQ(ok(mp_constant("eps")).as_float(), 2.220446049250313e-16);
}

TEST_F(Mpf, PiCacheHolds32Precisions) {
  // A fresh thread starts with an empty cache.
  std::thread([] {
    mp_prec_set(1000);
    const PyValue first = ok(mp_constant("pi"));
    for (std::uint64_t w = 1001; w < 1032; ++w) {  // 31 more: 32 entries
      mp_prec_set(w);
      (void)ok(mp_constant("pi"));
    }
    mp_prec_set(1000);
    // A hit at 1000 bits with 32 entries present shows that the cache has thrown nothing out yet.
    EXPECT_TRUE(first.same_object(ok(mp_constant("pi"))));
    mp_prec_set(1032);  // the 33rd empties the cache
    (void)ok(mp_constant("pi"));
    mp_prec_set(1000);
    // The entry for 1000 bits went with the rest when the cache was emptied, so pi is computed
    // again and comes back as another object.
    EXPECT_FALSE(first.same_object(ok(mp_constant("pi"))));
  }).join();
}

// --- Expression evaluation ---

ExprRef num(std::int64_t p, std::int64_t q = 1) { return sym_number(ExactRational(p, q)); }
// Its arguments are expression nodes, so pow(num(0), num(-1)) builds a tree for the evaluator and
// calculates nothing itself.
ExprRef pow(ExprRef a, ExprRef b) { return sym_node(SymKind::Pow, {std::move(a), std::move(b)}); }

TEST_F(Mpf, EvalExpr) {
  mp_prec_set(200);
  // Three names stand against two values on purpose. The first x is -4 and hides the second, which
  // is 7, and y is at an index with no value, so looking it up has to fail like an unknown name.
  const PyValue names[] = {py_str_new("x"), py_str_new("x"), py_str_new("y")};
  const MpFloat values[] = {big(py_int(-4)), big(py_int(7))};
  const MpEvalEnv env{names, values};
  struct Case {
    const char* what;
    ExprRef e;
    const char* expected;  // bits, or "fail N" with the failure's order
  };
  // In these rows 0 stands for a division by zero or a pole, 1 for an exponent that is too large,
  // 2 for a name or atom without a value, and 3 for a result that is not real. (-8)^(1/3) is a 3
  // because its principal root is complex, not -2. The exponent -1/2 + -1/2 adds up to -1 and then
  // counts as an integer, giving -1/8.
  const Case cases[] = {
      {"x^(1/2), x = -4", pow(sym_symbol("x"), num(1, 2)), "fail 3"},
      {"4^(1/2)", pow(num(4), num(1, 2)), "0x1p1"},
      {"0^-1", pow(num(0), num(-1)), "fail 0"},
      {"0^(-1/3)", pow(num(0), num(-1, 3)), "fail 0"},
      {"0^0", pow(num(0), num(0)), "0x1p0"},
      {"0^(1/3)", pow(num(0), num(1, 3)), "0"},
      {"(-8)^(1/3)", pow(num(-8), num(1, 3)), "fail 3"},
      {"(-8)^3", pow(num(-8), num(3)), "-0x1p9"},
      {"(-8)^-1.0 as -2/2", pow(num(-8), sym_node(SymKind::Add, {num(-1, 2), num(-1, 2)})), "-0x1p-3"},
      {"2^(10^30)", pow(num(2), sym_number(ExactRational(*py_to_exact_ratio(ok(py_pow(py_int(10), py_int(30))))))),
       "fail 1"},
      {"csc(0)", sym_func_node(SymFuncKind::Csc, num(0)), "fail 0"},
      {"cot(0)", sym_func_node(SymFuncKind::Cot, num(0)), "fail 0"},
      {"sec(0)", sym_func_node(SymFuncKind::Sec, num(0)), "0x1p0"},
      {"log(0)", sym_func_node(SymFuncKind::Log, num(0)), "special"},
      {"log(-1)", sym_func_node(SymFuncKind::Log, num(-1)), "fail 3"},
      {"asin(2)", sym_func_node(SymFuncKind::Asin, num(2)), "fail 3"},
      {"Abs(-3)", sym_func_node(SymFuncKind::Abs, num(-3)), "0x3p0"},
      {"unknown z", sym_symbol("z"), "fail 2"},
      {"y without a value", sym_symbol("y"), "fail 2"},
      {"x + 11 (first x)", sym_node(SymKind::Add, {sym_symbol("x"), num(11)}), "0x7p0"},
      {"2 * 3/4", sym_node(SymKind::Mul, {num(2), num(3, 4)}), "0x3p-1"},
      {"zoo", sym_atom(SymKind::ComplexInfinity), "fail 2"},
      {"nan", sym_atom(SymKind::NaN), "fail 2"},
  };
  for (const Case& c : cases) {
    auto r = mp_eval_expr(*c.e, env, 200);
    // The failure is printed as its enumerator's number, so adding or moving a member of that enum
    // changes the expected texts.
    EXPECT_EQ(r.ok() ? bits(*r) : "fail " + std::to_string(static_cast<int>(r.error())), c.expected) << c.what;
  }
  // Literals round to their own bits: 1/3 at 10 bits even at W = 200.
  EXPECT_EQ(bits(mp_eval_expr(*num(1, 3), env, 10).value()), "0x2abp-11");
  // Pi is not cut to 10 bits like a literal: the result still rounds to the double nearest pi.
  EXPECT_EQ(mpfr_get_d(mp_eval_expr(*sym_atom(SymKind::Pi), env, 10).value().get(), MPFR_RNDN), 3.141592653589793);
  mp_prec_set(60);
  EXPECT_EQ(bits(mp_eval_expr(*num(3, 4), env, 60).value()), "0x3p-2");
}

// --- Kernels ---

TEST_F(Mpf, KernelsMatchMpmath) {
  MpConstBorrow borrow;
  // k refers to constants held by borrow, and the lambdas below capture k by reference, so borrow
  // has to live until the last case has run.
  MpConsts& k = borrow.get();
  mp_prec_set(336);
  struct Case {
    const char* what;
    std::function<MpFloat()> make;
    const char* expected;
  };
  const auto x = [](double d) { return big(py_float(d)); };
  // The arguments strain different parts of the kernels. exp(-745.2) is below the normal range of
  // doubles, 355 is so near 113 * pi that its sine is about -3e-5, and 1e14 needs many integer
  // bits of the quotient by pi. The results are compared without another rounding, so they have to
  // carry the asked number of bits already.
  const Case cases[] = {
      {"exp(1)", [&] { return mp_exp_kernel(x(1), 336, k); },
       "0xadf85458a2bb4a9aafdc5620273d3cf1d8b9c583ce2d3695a9e13641146433fbcc939dce249b3ef97d3p-330"},
      {"exp(-745.2)", [&] { return mp_exp_kernel(x(-745.2), 336, k); },
       "0xef7661f99468d9ebf4a6f25c254646892646eec846b41bb6b1dd6d61b6d67deb15397cb55d62f43f3cb3p-1411"},
      {"exp(700)", [&] { return mp_exp_kernel(x(700), 336, k); },
       "0xeca2efa7c76471183392684a46e55d144b56fbbb8c02cd18eb4e9e9d6f0ca8147514656ad45ade977fe9p674"},
      {"sin(1)", [&] { return mp_sin(x(1), 336, k); },
       "0x6bb5523c2433b8106374f484e2879e1944f2888997a8c5a6f7db652feb6324defd85ecff8f6e6a2bbb2bp-335"},
      {"cos(3)", [&] { return mp_cos(x(3), 336, k); },
       "-0x3f5c097d0bcba4c1f7fe0bf7da9c14fad7a928e1c81abbf0d9918f21cdc0583ee2e5d855e2c1e481a09p-330"},
      {"sin(355)", [&] { return mp_sin(x(355), 336, k); },
       "-0xfcde8183e8ef14ed6f165b5ae5c0b4ab9f174d0e32d467eabfb1fa5c867512bc1abc817adc9810b3cbcdp-351"},
      {"sin(1e14)", [&] { return mp_sin(x(1e14), 336, k); },
       "-0x6b3790d06a7b9ab47fb6a2a80de469560b0322a3da6db0fe925eb4be84b70c1f53ad5008e93c5190f2fbp-337"},
      {"cos(-10)", [&] { return mp_cos(x(-10), 336, k); },
       "-0x6b66b22431ac7c827bf1505ccca7261dd669706d6cd38e34e3c1163601c0df57b2f8ccfcf29c25ad3b99p-335"},
      {"cos(3) at 200", [&] { return mp_cos(x(3), 200, k); },
       "-0x7eb812fa17974983effc17efb53829f5af5251c3903577e1b3p-199"},
      {"exp(2.5) at 200", [&] { return mp_exp_kernel(x(2.5), 200, k); },
       "0x30badfb263c1763a9bd869bd093f29cec31d0a39f7e88910e7p-194"},
      {"sin(0.5) at 200", [&] { return mp_sin(x(0.5), 200, k); },
       "0x7abba1d12c17bfa1d92f0d93f60ded9992f45b4fcaf13cd58bp-200"},
      {"exp(1) at 1024", [&] { return mp_exp_kernel(x(1), 1024, k); },
       "0x56fc2a2c515da54d57ee2b10139e9e78ec5ce2c1e7169b4ad4f09b208a3219fde649cee7124d9f7cbe97f1b1b1863aec7b40d9015762"
       "30bd69ef8f6aeafeb2b09219fa8faf83376842b1b2aa9ef68d79daab89af3fabe49acc278638707345bbf15344ed79f7f4390ef8ac509b"
       "56f39a98566527a41d3cbd5e0558c159927db1p-1021"},
      {"sin(2) at 1024", [&] { return mp_sin(x(2), 1024, k); },
       "0xe8c7b7568da22efd5c240c4004e4ddca8aa4ff179b037abce3f11445bc03f52ff0bca09cfa0af4833046b1a8840df69836dc4aed53fa"
       "17c39832b4c32ca1a7693c517044f0bba574766839b2077eaf82f4199ffd9a9be9f2839b3bfd883602a836af4ec984e5581604fe9a413f"
       "04242f827f119f31ee6b0b7329f9e2b151d1f5p-1024"},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(c.make()), c.expected) << c.what;
}

TEST_F(Mpf, KernelRangesAndFallbacks) {
  MpConstBorrow borrow;
  MpConsts& k = borrow.get();
  const auto x = [](double d) { return big(py_float(d)); };
  // An empty result means that the kernel declines: above 1024 bits, for an argument of 0, and at
  // 1e15, while 1e14 still runs. mp_sin and mp_cos have to supply the value in those cases, as
  // cos(0) shows.
  EXPECT_TRUE(mp_sincos_kernel(x(1), 1024, k, 0).has_value());
  EXPECT_FALSE(mp_sincos_kernel(x(1), 1025, k, 0).has_value());
  EXPECT_FALSE(mp_sincos_kernel(x(0), 200, k, 1).has_value());
  EXPECT_FALSE(mp_sincos_kernel(x(1e15), 200, k, 0).has_value());
  EXPECT_TRUE(mp_sincos_kernel(x(1e14), 200, k, 0).has_value());
  EXPECT_EQ(bits(mp_cos(x(0), 200, k)), "0x1p0");
  EXPECT_EQ(bits(mp_exp_kernel(x(0), 200, k)), "0x1p0");
  EXPECT_EQ(bits(mp_exp_kernel(x(-INFINITY), 200, k)), "0");
  EXPECT_TRUE(mpfr_inf_p(mp_exp_kernel(x(INFINITY), 200, k).get()));
  EXPECT_TRUE(mpfr_nan_p(mp_exp_kernel(x(NAN), 200, k).get()));

  // Where the kernel falls back or declines, the platform's correctly rounded value serves; where
  // it runs it agrees with it to the last bit or within one unit.
  const double args[] = {1e6, 2e6, 0.3, -20, 1e14, 1e15, 3.14159265358979, 1.5707963267948966};
  // 64 and 200 bits are within the sine kernel's range, while 1025 is one above its limit and
  // takes the other path for each argument. Both paths are held to the same bound below.
  for (std::uint64_t w : {64u, 200u, 1025u}) {
    for (double a : args) {
      MpFloat e(static_cast<mpfr_prec_t>(w)), s(static_cast<mpfr_prec_t>(w));
      mpfr_exp(e.raw(), x(a).get(), MPFR_RNDN);
      mpfr_sin(s.raw(), x(a).get(), MPFR_RNDN);
      // The kernel's value is rounded to w bits first, to stand at the same precision as MPFR's.
      // The second member is a pointer, so e and s must stay alive and unchanged through this
      // inner loop.
      for (auto [got, want] : {std::pair{mp_round_to_prec(mp_exp_kernel(x(a), w, k), w), &e},
                               std::pair{mp_round_to_prec(mp_sin(x(a), w, k), w), &s}}) {
        // An overflow to infinity has no exponent to compare: it must be the same infinity.
        if (!mpfr_number_p(want->get())) {
          EXPECT_TRUE(mpfr_inf_p(want->get()) && mpfr_equal_p(got.get(), want->get())) << a << " at " << w;
          continue;
        }
        ASSERT_TRUE(mpfr_number_p(got.get())) << a << " at " << w;
        MpFloat diff(static_cast<mpfr_prec_t>(w + 64));
        mpfr_sub(diff.raw(), got.get(), want->get(), MPFR_RNDN);
        // Zero has no exponent to read, so an exact match has to leave before the check below.
        if (mpfr_zero_p(diff.get())) continue;
        // MPFR writes a value as a fraction from 0.5 up to 1 times 2^E, so its last unit is 2^(E -
        // w), and that number itself has the exponent E - w + 1. With E = 0 and w = 64, a
        // difference of one unit, 2^-64, has exponent -63, which is exactly the limit; two units
        // would have -62 and fail.
        EXPECT_LE(mpfr_get_exp(diff.get()), mpfr_get_exp(want->get()) - static_cast<long>(w) + 1)
            << a << " at " << w;
      }
    }
  }
}

// Arguments next to a multiple of pi/2 are reduced again with more fraction bits; beyond 2048
// extra bits the kernel declines and the platform serves.
TEST_F(Mpf, KernelReductionNearMultiplesOfHalfPi) {
  MpConstBorrow borrow;
  MpConsts& k = borrow.get();
  const auto x = [](double d) { return big(py_float(d)); };
  // mpmath at prec 200.
  EXPECT_EQ(bits(mp_cos(x(1.5707963267948966), 200, k)), "0x8d313198a2e03707344a40938220cfd409bb5ff3807a0ac315p-253");
  // The product is rounded to a double before big() sees it, so the argument lies near 3 * pi / 2
  // but not on it. The sine is therefore just short of -1, which is where the long run of f digits
  // comes from.
  EXPECT_EQ(bits(mp_sin(x(3 * 1.5707963267948966), 200, k)), "-0x3fffffffffffffffffffffffffea1937a9c4570f0de0f1ef55p-198");
  EXPECT_EQ(bits(mp_cos(x(1e14), 200, k)), "-0xfa52f465edb34ed32200b876185d72fe27fc24a8579f706d9dp-200");
  // With 3000 bits the distance to the true pi / 2 is about 2^-3000. Telling it from zero takes
  // more fraction bits than the kernel may add, so it has to decline; the double
  // 1.5707963267948966 is about 6e-17 away and is still handled.
  MpFloat half_pi(3000);
  mpfr_const_pi(half_pi.raw(), MPFR_RNDN);
  mpfr_div_2ui(half_pi.raw(), half_pi.get(), 1, MPFR_RNDN);
  EXPECT_FALSE(mp_sincos_kernel(half_pi, 200, k, 1).has_value());
  MpFloat want(200);
  mpfr_cos(want.raw(), half_pi.get(), MPFR_RNDN);
  // The wrapper must answer although the kernel has just declined the same argument, and with
  // MPFR's own bits.
  EXPECT_EQ(bits(mp_round_to_prec(mp_cos(half_pi, 200, k), 200)), bits(want));
}

TEST_F(Mpf, FixedPointConversions) {
  // Scales by 2^f and drops the fraction: 2.75 * 2 = 5.5 gives 5. Rounding down would turn -5.5
  // into -6, but the expected value is -5. Infinity and NaN have no fixed-point form and give no
  // value.
  const auto to_fixed = [](double d, std::uint64_t f) {
    auto r = mp_to_fixed(big(py_float(d)), f);
    return r ? std::to_string(mpz_get_si(r->get())) : "none";
  };
  EXPECT_EQ(to_fixed(2.75, 1), "5");
  EXPECT_EQ(to_fixed(-2.75, 1), "-5");  // the magnitude is cut
  EXPECT_EQ(to_fixed(0.0, 10), "0");
  EXPECT_EQ(to_fixed(INFINITY, 10), "none");
  EXPECT_EQ(to_fixed(NAN, 10), "none");
  Mpz three(3);
  // The integer is divided by 2 to the second argument and multiplied by 2 to the third: 3 / 2^2 *
  // 2^1 = 1.5 = 0x3p-1. The fourth is the precision of the result.
  EXPECT_EQ(bits(*mp_from_fixed(three.get(), 2, 1, 64)), "0x3p-1");
  EXPECT_EQ(bits(*mp_from_fixed(three.get(), 0, 0, 1)), "0x1p2");  // 3 to one bit: tie to even, 4
  // The scale is one above 2^28, and the answer is no value instead of a number.
  EXPECT_FALSE(mp_from_fixed(three.get(), 0, (std::int64_t{1} << 28) + 1, 64).has_value());
  EXPECT_EQ(bits(*mp_from_fixed(Mpz().get(), 5, 5, 64)), "0");
}

// The 256-bit carrier must give the big-integer carrier's bits.
TEST_F(Mpf, Fx256MatchesBigIntegers) {
  // The fixed seed gives the same numbers in each run, so the index i printed with a failure is
  // enough to find the case again.
  std::mt19937_64 rng(12345);
  const auto random = [&](int limbs) {
    Mpz z;
    for (int i = 0; i < limbs; ++i) {
      mpz_mul_2exp(z.raw(), z.get(), 64);
      Mpz part;
      bigint_set_u64(part.raw(), rng());
      mpz_add(z.raw(), z.get(), part.get());
    }
    // Cutting off 0 to 63 low bits varies the length within a limb. Together with one to four
    // limbs this covers short values as well as full ones, and none is longer than 256 bits.
    mpz_tdiv_q_2exp(z.raw(), z.get(), rng() % 64);
    if (rng() & 1) mpz_neg(z.raw(), z.get());
    return z;
  };
  for (int i = 0; i < 2000; ++i) {
    const Mpz a = random(1 + static_cast<int>(rng() % 4)), b = random(1 + static_cast<int>(rng() % 4));
    const unsigned s = static_cast<unsigned>(rng() % 256);
    // Taking the values unchecked relies on random() staying within 256 bits; the sign is kept
    // apart from the magnitude and needs no bit of its own.
    const Fx256 fa = *fx256_from_int(a.get()), fb = *fx256_from_int(b.get());
    ASSERT_EQ(mpz_cmp(fx256_to_int(fa).get(), a.get()), 0);
    Mpz sum;
    mpz_add(sum.raw(), a.get(), b.get());
    // Two 256-bit magnitudes can add up to 257 bits, so the sum is compared only where the carrier
    // can hold it.
    if (mpz_sizeinbase(sum.get(), 2) <= 256) {
      EXPECT_EQ(mpz_cmp(fx256_to_int(fx256_add(fa, fb)).get(), sum.get()), 0);
    }
    Mpz prod;
    mpz_mul(prod.raw(), a.get(), b.get());
    // The product is shifted with rounding toward minus infinity, so -3 shifted by 1 gives -2. The
    // division further down cuts toward zero instead, and the two rules must not be swapped.
    mpz_fdiv_q_2exp(prod.raw(), prod.get(), s);
    const auto fp = fx256_mul_shift(fa, fb, s);
    // Below 256 bits a result is required, and above 257 bits it must be refused. At 256 and 257
    // bits the carrier may do either, but a value it does return still has to be exact.
    if (mpz_sizeinbase(prod.get(), 2) < 256) {
      ASSERT_TRUE(fp.has_value()) << i;
    }
    if (fp) {
      EXPECT_EQ(mpz_cmp(fx256_to_int(*fp).get(), prod.get()), 0) << i;
    }
    if (mpz_sizeinbase(prod.get(), 2) > 257) {
      EXPECT_FALSE(fp.has_value()) << i;
    }
    const std::uint64_t d = 1 + rng() % 1000000;
    Mpz q;
    mpz_tdiv_q_ui(q.raw(), a.get(), static_cast<unsigned long>(d));
    const Fx256 fq = fx256_div_small(fa, d);
    EXPECT_EQ(mpz_cmp(fx256_to_int(fq).get(), q.get()), 0);
    // A quotient cut to zero, such as -3 / 5, must not keep the minus sign, so that zero has one
    // form.
    if (mpz_sgn(q.get()) == 0) {
      EXPECT_FALSE(fq.negative);
    }
  }
  Mpz over;
  // 2^256 has 257 bits and is the smallest magnitude that does not fit.
  mpz_setbit(over.raw(), 256);
  EXPECT_FALSE(fx256_from_int(over.get()).has_value());
}

}  // namespace
}  // namespace telvar

namespace telvar {
namespace {

// --- Module dispatch ---

// Bits of an Mpf, the repr of any other value, or the error's debug text.
std::string show(const PyResult& r) {
  // An Mpf prints as bits and a Float as its repr, so the expected text also fixes the kind of the
  // result: "0x1p-1" and "0.5" are the same number but not the same answer.
  if (!r) return py_error_debug_fmt(r.error());
  if (r->is_mpf()) return bits(r);
  return py_repr(*r);
}

PyResult call(const char* name, std::vector<PyValue> args, std::vector<MpKwarg> kw = {}) {
  return mp_call(name, args, kw);
}

TEST_F(Mpf, ModuleExtendedPathMatchesMpmath) {
  mp_prec_set(100);
  struct Case {
    const char* name;
    double x;
    const char* expected;
  };
  // mpmath at prec 100.
  const Case cases[] = {
      {"log", 2, "0x162e42fefa39ef35793c7673p-93"},
      {"sqrt", 2, "0xb504f333f9de6484597d89b37p-99"},
      {"atan", 1, "0x1921fb54442d18469898cc517p-97"},
      {"tan", 1, "0x63ac9172fb8e96e2b31f504c9p-98"},
      {"sinh", 1, "0x12cd9fc44eb9825a80249487fp-96"},
      {"expm1", 1e-300, "0x156e1fc2f8f359p-1049"},
      {"log1p", 1e-20, "0xbce50864921117ffee93d9d89p-166"},
      // cos/sin of the rounded sine and cosine: one unit above mpmath's 0x148c05d04e1cfd83453b2b743p-97.
      {"cot", 1, "0xa4602e8270e7ec1a29d95ba19p-100"},
      {"sec", 2, "-0x4ce55bfb3e7920df2607210e1p-97"},
      {"csc", 3, "0xe2c1e2205586c9222f0b88b01p-97"},
      {"asin", 0.5, "0x860a91c16b9b2c232dd99707bp-100"},
      {"acos", -0.25, "0x74b3d71f1c3c2e38bf6d0b73dp-98"},
      {"cosh", 3, "0xa11524beb0c2f251cb107aa83p-96"},
      {"tanh", 0.5, "0xec9a9ebab4579b28947710e33p-101"},
      {"exp", 1, "0x56fc2a2c515da54d57ee2b101p-97"},
      {"ln", 10, "0x126bb1bbb5551582dd4adac57p-95"},
      {"expm1", 0.5, "0x53094c70f034de4b96ff7d5b7p-99"},
      {"log1p", 3, "0x162e42fefa39ef35793c7673p-92"},
      {"fabs", -3.25, "0xdp-2"},
  };
  // The tiny arguments show why expm1 and log1p cannot be built from exp(x) - 1 and log(1 + x) at
  // 100 bits. For 1e-300 that difference would be 0, while the right answer is the double's own 53
  // bits. For 1e-20 the next term, x^2 / 2, is about 2^-67 of the result and so changes its lower
  // bits.
  for (const Case& c : cases) EXPECT_EQ(show(call(c.name, {py_float(c.x)})), c.expected) << c.name << " " << c.x;
}

TEST_F(Mpf, ModuleDispatch) {
  struct Case {
    std::uint64_t prec;
    const char* name;
    std::vector<PyValue> args;
    const char* expected;
  };
  const PyValue list123 = py_list_new({py_int(1), py_int(2), py_int(3)});
  // The rows in pairs show how the precision changes the outcome: log(-1) is complex at 53 bits
  // and refused as mpc at 100. mpc(1j, 1j) is 1j + 1j * 1j = -1+1j, and polyval takes the highest
  // power first, 1 * 4 + 2 * 2 + 3 = 11. linspace with one point gives the start, and a count of
  // 1e300 is a memory error.
  const Case cases[] = {
      {53, "nsum", {py_int(1)}, "Unsupported(\"mpmath.nsum\")"},
      {53, "Sin", {py_int(1)}, "Unsupported(\"mpmath.Sin\")"},
      {53, "log", {py_int(-1)}, "3.141592653589793j"},
      {53, "log", {py_int(0)}, "-inf"},
      {100, "log", {py_int(-1)}, "Unsupported(\"mpc\")"},
      {100, "log", {py_int(0)}, "special"},
      {100, "sqrt", {py_int(-4)}, "Unsupported(\"mpc\")"},
      {53, "sqrt", {py_int(-4)}, "2j"},
      {53, "asin", {py_int(2)}, "(1.5707963267948966+1.3169578969248166j)"},
      {100, "asin", {py_int(2)}, "Unsupported(\"mpc\")"},
      {100, "exp", {py_int(1), py_int(2)}, "2.718281828459045"},
      {100, "exp", {py_str_new("1")}, "Type(\"a number is required\")"},
      {100, "log1p", {py_int(-1)}, "special"},
      {100, "log1p", {py_int(-2)}, "Unsupported(\"mpc\")"},
      {100, "expm1", {py_int(0)}, "0"},
      {100, "cot", {py_int(0)}, "ZeroDivision"},
      {53, "sec", {py_int(0)}, "1.0"},
      {53, "cot", {py_int(0)}, "ZeroDivision"},
      {53, "floor", {py_float(2.5)}, "2.0"},
      {53, "ceil", {py_float(2.5)}, "3.0"},
      {53, "fabs", {py_int(-3)}, "3.0"},
      {53, "gamma", {py_int(0)}, "Value(\"gamma\")"},
      {53, "factorial", {py_int(-1)}, "Value(\"factorial\")"},
      {53, "factorial", {py_int(5)}, "120.0"},
      {53, "beta", {py_int(2), py_int(3)}, "0.08333333333333337"},  // exp(lgamma sums), as CPython's math gives
      {53, "beta", {py_int(1)}, "Type(\"beta() missing an argument\")"},
      {53, "beta", {py_int(0), py_int(1)}, "Value(\"beta\")"},
      {53, "besselj", {py_float(0.5), py_int(1)}, "Unsupported(\"mpmath.besselj of a non-integer order\")"},
      {53, "besselj", {py_int(2000000), py_int(1)}, "Unsupported(\"mpmath.besselj of a non-integer order\")"},
      {53, "besselj", {py_int(0), py_int(0)}, "1.0"},
      {53, "polyval", {list123, py_int(2)}, "11.0"},
      {53, "linspace", {py_int(0), py_int(1), py_int(5)}, "[0.0, 0.25, 0.5, 0.75, 1.0]"},
      {53, "linspace", {py_int(0), py_int(1), py_int(0)}, "[]"},
      {53, "linspace", {py_int(2), py_int(1), py_int(1)}, "[2.0]"},
      {53, "linspace", {py_int(0), py_int(1)}, "Type(\"linspace() missing an argument\")"},
      {53, "linspace", {py_int(0), py_int(1), py_float(1e300)}, "Memory"},
      {53, "mpc", {py_int(1), py_int(2)}, "(1+2j)"},
      {53, "mpc", {py_complex(0, 1), py_complex(0, 1)}, "(-1+1j)"},
      {53, "mpc", {py_int(1), py_float(-0.0)}, "(1-0j)"},
      {53, "mpc", {}, "Type(\"unsupported operand for complex\")"},
      {53, "mpc", {py_int(1), py_int(2), py_int(3)}, "Type(\"unsupported operand for complex\")"},
      {53, "mpf", {py_str_new(" 2.5 ")}, "2.5"},
      {100, "mpf", {py_str_new("0.5")}, "0x1p-1"},
      {53, "atan2", {py_int(1), py_int(1)}, "0.7853981633974483"},
      {53, "atan2", {py_int(1)}, "Type(\"atan2() missing an argument\")"},
      {53, "power", {py_int(2), py_int(10)}, "1024.0"},
      {53, "re", {py_complex(3, 4)}, "3.0"},
      {53, "im", {py_complex(3, 4)}, "4.0"},
      {53, "erf", {py_int(0)}, "0.0"},
      {53, "exp", {py_complex(0, 0)}, "(1+0j)"},
  };
  for (const Case& c : cases) {
    // The arguments were built with the table at 53 bits; the row's precision applies to the call
    // and to the printing of its result.
    mp_prec_set(c.prec);
    EXPECT_EQ(show(call(c.name, c.args)), c.expected) << c.name << " at " << c.prec;
  }
}

TEST_F(Mpf, ModuleKeywordLookup) {
  // The name "error" is there twice with values of different kinds, so the lookup below can tell
  // which one was found.
  const std::vector<MpKwarg> kw = {{"error", py_bool(true)}, {"maxsteps", py_int(3)}, {"error", py_int(0)}};
  ASSERT_NE(mp_kwarg(kw, "maxsteps"), nullptr);
  EXPECT_EQ(mp_kwarg(kw, "maxsteps")->as_int(), 3);
  EXPECT_TRUE(mp_kwarg(kw, "error")->is_bool());  // the first of two
  EXPECT_EQ(mp_kwarg(kw, "Error"), nullptr);
}

}  // namespace
}  // namespace telvar

namespace telvar {
namespace {

// Through the expression evaluator, as CPython with mpmath prints the same lines at 53 bits.
TEST_F(Mpf, EvaluatorBindings) {
  struct Row {
    const char* source;
    const char* expected;
  };
  const Row rows[] = {
      {"mpmath.sqrt(2)", "1.4142135623730951"},
      {"mpmath.exp(1) * 2", "5.43656365691809"},
      {"mpmath.pi", "3.141592653589793"},
      {"mpmath.mpf('0.1') + 1", "1.1"},
      {"mpmath.floor(-2.5)", "-3.0"},
      {"mpmath.atan2(1, -1)", "2.356194490192345"},
      {"mpmath.linspace(0, 1, 5)", "[0.0, 0.25, 0.5, 0.75, 1.0]"},
      {"mpmath.mpc(1j, 1j)", "(-1+1j)"},
      {"mpmath.beta(1)", "TypeError: beta() missing an argument"},
      {"mpmath.cot(0)", "ZeroDivisionError"},
      {"-mpmath.mpf(2)", "-2.0"},
  };
  // These lines go through the parser and the name lookup as well, starting at the fixture's 53
  // bits. Errors are printed as Python words them, TypeError: and the message, where the same
  // beta(1) call through mp_call gives Type("...").
  for (const Row& r : rows) EXPECT_EQ(pyeval::pyeval_line(r.source), r.expected) << r.source;
}

}  // namespace
}  // namespace telvar
