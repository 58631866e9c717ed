// polyroots on doubles and at extended precision, the choice between them, the multi-precision
// complex helpers, and calls of function values with a float argument. Expected lines were made
// once with CPython 3.11 and mpmath 1.2.1 (mpmath.mp.prec set to the row's bits); extended roots
// are compared bit for bit as mpmath's (sign, mantissa, exponent).

#include <gmp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mp_test_support.h"
#include "runtime/convert.h"
#include "runtime/text.h"
#include "evaluator/pyeval.h"
#include "mpmath/pympf.h"

namespace telvar {
namespace {

using namespace test_support;

using Polyroots = MpDefaultPrecision;

struct Line {
  const char* source;
  const char* expected;
};

void expect_lines(std::initializer_list<Line> lines) {
  for (const Line& l : lines) EXPECT_EQ(pyeval::pyeval_line(l.source), l.expected) << l.source;
}

// The items of a List as bits (Mpf) or repr (any other kind), joined by spaces.
std::string root_bits(const PyResult& r) {
  if (!r) return py_error_debug_fmt(r.error());
  if (!r->is_list()) return "not a list: " + py_repr(*r);
  std::string out;
  for (const PyValue& v : *r->items_read()) {
    if (!out.empty()) out += ' ';
    out += v.is_mpf() ? bits(py_as_mpf(v).value) : py_repr(v);
  }
  return out;
}

PyResult polyroots(std::vector<PyValue> coeffs, std::vector<MpKwarg> kwargs = {}) {
  const PyValue list = L(std::move(coeffs));
  return mp_call("polyroots", std::span<const PyValue>(&list, 1), kwargs);
}

MpFloat mp_at(std::string_view decimal, std::uint64_t bits_) { return mp_parse_decimal(decimal, bits_); }

// --- Search on doubles ---

TEST_F(Polyroots, DoublesMatchMpmath) {
  expect_lines({
      {"mpmath.polyroots([1, 0, -1])", "[-1.0, 1.0]"},
      {"mpmath.polyroots([1, 0, 1])", "[-1j, 1j]"},  // both keys tie: the search's order stays
      {"mpmath.polyroots([2, 0, -2])", "[-1.0, 1.0]"},
      {"mpmath.polyroots([1, -6, 11, -6])", "[1.0, 2.0, 3.0]"},
      {"mpmath.polyroots([1, -2, 1])", "[1.0, 1.0]"},
      {"mpmath.polyroots([1, 2j, 3])", "[1j, -3j]"},
      {"mpmath.polyroots([1, 0, 0, 0, 0, -1])",
       "[1.0, (-0.8090169943749475+0.5877852522924731j), (-0.8090169943749475-0.5877852522924731j), "
       "(0.30901699437494745+0.9510565162951535j), (0.30901699437494745-0.9510565162951535j)]"},
      {"mpmath.polyroots([1, -3, 2], error=True)", "([1.0, 2.0], 2.220446049250313e-16)"},
      {"mpmath.polyroots((1, -1, 0))", "[0.0, 1.0]"},
  });
}

TEST_F(Polyroots, DoublesEdgesAndErrors) {
  expect_lines({
      {"mpmath.polyroots([])", "[]"},
      {"mpmath.polyroots([5])", "[]"},
      {"mpmath.polyroots([0])", "[]"},
      {"mpmath.polyroots([0, 1])", "ValueError: Input to polyroots must not be the zero polynomial"},
      {"mpmath.polyroots([1, 'a'])", "TypeError: a number is required"},
      {"mpmath.polyroots(5)", "TypeError: 'int' object is not iterable"},
      {"mpmath.polyroots([1, 2], maxsteps=1.5)", "TypeError: an integer is required"},
      {"mpmath.polyroots([1, float('nan'), 1])", "Unsupported: polyroots did not converge"},
      // At least 200 sweeps whatever maxsteps says (mpmath itself gives up at maxsteps=0).
      {"mpmath.polyroots([1, 2, 3], maxsteps=0)", "[(-1+1.414213562373095j), (-1-1.4142135623730951j)]"},
      {"mpmath.polyroots([1, 2, 3], maxsteps=-7)", "[(-1+1.414213562373095j), (-1-1.4142135623730951j)]"},
  });
  // A negative maxsteps reaches the search unchanged at 53 bits.
  const std::vector<PyValue> c{I(1), I(0), I(-4)};
  EXPECT_EQ(show(mp_polyroots_f64(c, -7, false)), "[-2.0, 2.0]");
  EXPECT_EQ(show(mp_polyroots_f64(c, 0, true)), "([-2.0, 2.0], 2.220446049250313e-16)");
}

// Roots the sweeps did not reach are a failure, worded as mpmath words it, not an answer.
TEST_F(Polyroots, DoublesReportNoConvergence) {
  expect_lines({
      // A triple root converges too slowly for the sweep budget (mpmath gives up as well).
      {"mpmath.polyroots([1, -3, 3, -1])", "NoConvergence: Didn't converge in maxsteps=200 steps."},
      {"mpmath.polyroots([1, -3, 3, -1], maxsteps=60)", "NoConvergence: Didn't converge in maxsteps=240 steps."},
      // The tolerance follows the largest coefficient (1e30): iterates still off by 3e6 pass it,
      // and would come back as one real and one lone complex root of x^2 - 1e30.
      {"mpmath.polyroots([1, 0, -1e30])", "NoConvergence: Didn't converge in maxsteps=200 steps."},
      // Coefficients that large once sent the starting points back as the roots [-1.0, -1.0].
      {"mpmath.polyroots([1e-20, 1, 1])", "[-1e+20, -1.0]"},
      {"mpmath.polyroots([1, 1e20, 1e20])", "[-1e+20, -1.0]"},
  });
}

TEST_F(Polyroots, KeywordNames) {
  const PyValue v = I(1);
  EXPECT_TRUE(mp_polyroots_kw_ok({}));
  const std::vector<MpKwarg> known{{"error", v}, {"maxsteps", v}, {"extraprec", v}};
  EXPECT_TRUE(mp_polyroots_kw_ok(known));
  const std::vector<MpKwarg> other{{"maxsteps", v}, {"cleanup", v}};
  EXPECT_FALSE(mp_polyroots_kw_ok(other));
  const std::vector<MpKwarg> wrong_case{{"Error", v}};
  EXPECT_FALSE(mp_polyroots_kw_ok(wrong_case));
}

// --- Extended search ---

TEST_F(Polyroots, ExtendedRootsMatchMpmathBits) {
  struct Case {
    std::uint64_t prec;
    std::vector<PyValue> coeffs;
    const char* expected;
  };
  mp_prec_set(100);
  const PyValue third = *mp_mpf_new(Fr(1, 3));  // mpf(1)/3 at 100 bits
  const Case cases[] = {
      {100, {I(1), I(0), I(-2)}, "-0xb504f333f9de6484597d89b37p-99 0xb504f333f9de6484597d89b37p-99"},
      {200, {I(1), I(0), I(-2)},
       "-0xb504f333f9de6484597d89b3754abe9f1d6f60ba893ba84cedp-199 "
       "0xb504f333f9de6484597d89b3754abe9f1d6f60ba893ba84cedp-199"},
      {100, {I(1), I(-6), I(11), I(-6)}, "0x1p0 0x1p1 0x3p0"},
      {100, {I(2), I(-3), I(-5)}, "-0x1p0 0x5p-1"},  // a real leading coefficient divides
      {100, {I(1), third, I(-2)}, "-0x19735f8b92c62f433c13efacbp-96 0xa0f051b1eb86cf6f35f4d2badp-99"},
      {100, {I(1), I(-2), I(1)}, "0x1p0 0x1p0"},
      // Complex roots are doubles of the parts rounded to the working precision.
      {100, {I(3), I(-2), I(5), I(7), I(-1), I(4)},
       "-0x897f6ab25b5235bcabd268c19p-99 (0.14920572928641126-0.6698870661042309j) "
       "(0.14920572928641126+0.6698870661042309j) (0.7212280798771165+1.4543321141472036j) "
       "(0.7212280798771165-1.4543321141472036j)"},
      {100, {I(2), C(0, -3), C(1, 1)},
       "(0.2363983811847027-0.3075368526092828j) (-0.2363983811847027+1.8075368526092828j)"},
      {100, {C(0, 1), I(2), I(3)}, "(-1.0397782600555705-0.4426152744526829j) (1.0397782600555705+2.442615274452683j)"},
      {100, {I(1), I(0), I(1)}, "-1j 1j"},
  };
  for (const Case& c : cases) {
    mp_prec_set(c.prec);
    EXPECT_EQ(root_bits(polyroots(c.coeffs)), c.expected) << c.prec << " bits, " << c.expected;
  }
  mp_prec_set(100);
  const std::vector<MpKwarg> no_extra{{"extraprec", I(0)}};
  EXPECT_EQ(root_bits(polyroots({I(1), I(0), I(-2)}, no_extra)),
            "-0xb504f333f9de6484597d89b37p-99 0xb504f333f9de6484597d89b37p-99");
}

TEST_F(Polyroots, ExtendedErrorBoundAndResultKinds) {
  mp_prec_set(100);
  const std::vector<MpKwarg> with_error{{"error", B(true)}};
  const PyResult r = polyroots({I(1), I(-3), I(2)}, with_error);
  ASSERT_TRUE(r.ok() && r->is_tuple()) << show(r);
  const auto& parts = r->tuple_items();
  EXPECT_EQ(root_bits(PyResult(parts[0])), "0x1p0 0x1p1");
  ASSERT_TRUE(parts[1].is_mpf());
  EXPECT_EQ(bits(py_as_mpf(parts[1]).value), "0x1p-99");  // mpmath: 1.5777218104420236108e-30
}

TEST_F(Polyroots, ExtendedEdgesAndErrors) {
  mp_prec_set(100);
  expect_lines({
      {"mpmath.polyroots([])", "ValueError: Input to polyroots must not be the zero polynomial"},
      {"mpmath.polyroots([0])", "ValueError: Input to polyroots must not be the zero polynomial"},
      {"mpmath.polyroots([5])", "[]"},
      {"mpmath.polyroots([0, 1, 2])", "ZeroDivisionError"},
      {"mpmath.polyroots([0j, 1, 2])", "ZeroDivisionError"},
      // A coefficient the extended search cannot read goes to the double search.
      {"mpmath.polyroots([1, 'a'])", "TypeError: a number is required"},
      {"mpmath.polyroots([1, [2]])", "TypeError: a number is required"},
      {"mpmath.polyroots([1, 2, 3], maxsteps=0)", "NoConvergence"},
      {"mpmath.polyroots([1, 2, 3], maxsteps=-5)", "NoConvergence"},
      {"mpmath.polyroots([1, -3, 3, -1])", "NoConvergence"},
      // NaN corrections never compare below the tolerance: a failure, not NaN roots.
      {"mpmath.polyroots([1, float('nan'), 1])", "NoConvergence"},
      {"mpmath.polyroots([float('nan'), 1, 1])", "NoConvergence"},
  });
  EXPECT_EQ(show(polyroots({C(1, NAN), I(1), I(1)})), "Other(\"NoConvergence\")");
}

// Outside its limits, or with another keyword, the extended search hands the call on.
TEST_F(Polyroots, ExtendedFallsBackOnTheDoubleSearch) {
  mp_prec_set(100);
  expect_lines({
      {"mpmath.polyroots([1, 0, -2], cleanup=True)", "[-1.414213562373095, 1.4142135623730951]"},
      {"mpmath.polyroots([1, 0, -2], extraprec=5000)", "[-1.414213562373095, 1.4142135623730951]"},
      {"mpmath.polyroots([1, 0, -2], maxsteps=100001)", "[-1.414213562373095, 1.4142135623730951]"},
      {"mpmath.polyroots([0], cleanup=True)", "[]"},
      {"mpmath.polyroots([1, 2], extraprec='a')", "TypeError: a number is required"},
  });
  mp_prec_set(1001);
  expect_lines({
      {"mpmath.polyroots([1, 0, -2])", "[-1.414213562373095, 1.4142135623730951]"},
      {"mpmath.polyroots([1, -3, 2], error=True)", "([1.0, 2.0], 2.220446049250313e-16)"},
      // Counted before the precision limit, these stay with the extended search.
      {"mpmath.polyroots([])", "ValueError: Input to polyroots must not be the zero polynomial"},
      {"mpmath.polyroots([0, 1, 2])", "ValueError: Input to polyroots must not be the zero polynomial"},
  });
  EXPECT_FALSE(mp_polyroots_ext(std::vector<PyValue>{I(1), I(0), I(-2)}, 50, 10, false).has_value());
  mp_prec_set(100);
  const std::vector<PyValue> c{I(1), I(0), I(-2)};
  EXPECT_FALSE(mp_polyroots_ext(c, 100001, 10, false).has_value());
  EXPECT_FALSE(mp_polyroots_ext(c, 50, 4097, false).has_value());
  EXPECT_TRUE(mp_polyroots_ext(c, 100000, 4096, false).has_value());
}

// --- Complex pairs ---

TEST_F(Polyroots, ComplexPairHelpers) {
  auto pair = [](const char* re, const char* im) { return MpComplex{mp_at(re, 128), mp_at(im, 128)}; };
  const auto q = mp_cdiv(pair("1", "2"), pair("3", "4"), 100);  // (1+2j)/(3+4j) = 0.44+0.08j
  ASSERT_TRUE(q.has_value());
  EXPECT_TRUE(mpfr_equal_p(q->re.get(), mp_at("0.44", 128).get()));
  EXPECT_TRUE(mpfr_equal_p(q->im.get(), mp_at("0.08", 128).get()));
  EXPECT_FALSE(mp_cdiv(pair("1", "2"), pair("0", "-0"), 100).has_value());

  EXPECT_EQ(bits(mp_cabs(pair("3", "4"), 100)), "0x5p0");
  EXPECT_EQ(bits(mp_cabs(pair("-2.5", "0"), 100)), "0x5p-1");
  EXPECT_EQ(bits(mp_cabs(pair("0", "-7"), 100)), "0x7p0");

  std::vector<MpFloat> xs{mp_at("1", 64), mp_at("nan", 64), mp_at("3", 64), mp_at("3", 64), mp_at("2", 64)};
  EXPECT_EQ(&mp_bigfloat_max(xs), &xs[2]);  // NaN passed over, the first of equal maxima kept
  std::vector<MpFloat> nan_first{mp_at("nan", 64), mp_at("5", 64)};
  EXPECT_EQ(&mp_bigfloat_max(nan_first), &nan_first[0]);
}

// --- Calls of function values ---

TEST_F(Polyroots, CallFloatFn) {
  const PyValue square = py_function_new([](std::span<const PyValue> a) -> PyResult {
    if (a.size() != 1 || !a[0].is_float()) return py_type_error("wanted one float");
    return py_float(a[0].as_float() * a[0].as_float());
  });
  const PyValue yes = py_function_new([](std::span<const PyValue>) -> PyResult { return py_bool(true); });
  const PyValue text = py_function_new([](std::span<const PyValue>) -> PyResult { return py_str_new("x"); });
  const PyValue fails = py_function_new([](std::span<const PyValue>) -> PyResult { return py_zero_division(); });
  auto show_f = [](const Result<double, PyError>& r) {
    return r ? py_repr(py_float(*r)) : py_error_debug_fmt(r.error());
  };
  EXPECT_EQ(show_f(mp_call_float_fn(square, 1.5)), "2.25");
  EXPECT_EQ(show_f(mp_call_float_fn(yes, 0)), "1.0");
  EXPECT_EQ(show_f(mp_call_float_fn(text, 0)), show_f(py_to_f64(S("x"))));
  EXPECT_EQ(show_f(mp_call_float_fn(fails, 0)), "ZeroDivision");
  EXPECT_EQ(show_f(mp_call_float_fn(S("f"), 0)), "Type(\"object is not callable\")");
}

}  // namespace
}  // namespace telvar
