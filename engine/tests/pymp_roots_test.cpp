// Root finding and special functions of the mpmath-like module, reached through mp_call. Expected
// values come from mpmath 1.2.1 (float() of its results), made once.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mp_test_support.h"
#include "runtime/convert.h"
#include "mpmath/pympf.h"

namespace telvar {
namespace {

using namespace test_support;

using PympRoots = MpDefaultPrecision;

// Within `ulps` units in the last place of `expected`.
void expect_near_ulps(double got, double expected, int ulps, const char* what) {
  // The unit is the gap from expected to its neighbour toward zero, about 4.4e-16 at pi. For a
  // power of two that gap is half the one above it, so the check is at its strictest there. A NaN
  // result fails because the comparison is false, and an expected value of 0 would have a gap of 0
  // and accept nothing but 0.
  EXPECT_LE(std::fabs(got - expected), ulps * std::fabs(std::nextafter(expected, 0.0) - expected)) << what;
}

TEST_F(PympRoots, FindrootBisects) {
  const double root = as_double(call("findroot", {fn([](double x) { return x * x - 2; }), L({I(0), I(2)})}));
  // sqrt(2) is no double, so f changes sign between two neighbouring doubles and either may come
  // back. The bound is the gap above std::sqrt(2.0), about 2.2e-16.
  EXPECT_LE(std::fabs(root - std::sqrt(2.0)), std::nextafter(std::sqrt(2.0), 2.0) - std::sqrt(2.0));

  int calls = 0;
  // f is exactly 0 at the left end, so that end is the answer and no halving is due. The counter
  // proves it, since one midpoint more would make it 3.
  const PyValue at_one = fn([](double x) { return x - 1; }, &calls);
  EXPECT_EQ(show(call("findroot", {at_one, T({I(1), I(2)})})), "1.0");
  EXPECT_EQ(calls, 2);  // both ends, nothing more

  // sin has its root at the double nearest pi, from a bracket given backwards.
  expect_near_ulps(as_double(call("findroot", {fn([](double x) { return std::sin(x); }), L({F(4), F(3)})})), M_PI, 1,
                   "sin");
}

TEST_F(PympRoots, FindrootRefusals) {
  const PyValue square = fn([](double x) { return x * x - 2; });
  // f(0) is about -3.3 and f(1) about 1.4, so the bracket passes the sign test and the halving
  // closes in on 0.3. There f is huge, so the refusal has to come from a look at the size of f at
  // the end.
  const PyValue pole = fn([](double x) { return 1 / (x - 0.3); });
  // In the first row f is 2 and 7 at the ends, both positive. In the last one, 200 halvings divide
  // a width of 2e300 by about 1.6e60, which still leaves a bracket some 1e240 wide.
  check_rows({
      {call("findroot", {square, L({I(2), I(3)})}), "Unsupported(\"mpmath.findroot: no sign change in the bracket\")"},
      {call("findroot", {square, L({I(1), I(2), I(3)})}), "Unsupported(\"mpmath.findroot without a bracket\")"},
      {call("findroot", {square, F(1.5)}), "Type(\"'float' object is not iterable\")"},
      {call("findroot", {square}), "Type(\"findroot() missing an argument\")"},
      {call("findroot", {I(3), L({I(0), I(2)})}), "Type(\"object is not callable\")"},
      {call("findroot", {square, L({S("a"), I(2)})}), "Type(\"a number is required\")"},
      // A pole changes sign too; it is not a root.
      {call("findroot", {pole, L({I(0), I(1)})}),
       "Value(\"Could not find root within given tolerance.\\nTry another starting point or tweak arguments.\")"},
      // 200 halvings cannot close a bracket this wide.
      {call("findroot", {fn([](double x) { return x - 1; }), L({F(-1e300), F(1e300)})}),
       "Value(\"findroot failed to converge\")"},
  });
}

TEST_F(PympRoots, FindrootPassesErrorsOfF) {
  const PyValue failing = py_function_new([](std::span<const PyValue>) -> PyResult { return py_value_error("boom"); });
  EXPECT_EQ(show(call("findroot", {failing, L({I(0), I(1)})})), "Value(\"boom\")");
  // A result of f that is not a number ends the call with the same error text as a bracket end
  // that is not a number.
  const PyValue text = py_function_new([](std::span<const PyValue>) -> PyResult { return S("x"); });
  EXPECT_EQ(show(call("findroot", {text, L({I(0), I(1)})})), "Type(\"a number is required\")");
}

TEST_F(PympRoots, Zeta) {
  struct Case {
    double s, expected;
  };
  const Case cases[] = {{2, 1.6449340668482264}, {3, 1.2020569031595942}, {1.5, 2.612375348685488},
                        {10, 1.000994575127818}};
  for (const Case& c : cases) expect_near_ulps(as_double(call("zeta", {F(c.s)})), c.expected, 2, "zeta");
  // zeta(61) is 1 + 2^-61 and a little more, far less than half a unit above 1, so 1.0 is the
  // correctly rounded value. NaN has to get past the s <= 1 refusal and come out as NaN.
  check_rows({
      {call("zeta", {I(61)}), "1.0"},
      {call("zeta", {I(1)}), "Value(\"zeta(1) is a pole\")"},
      {call("zeta", {F(0.5)}), "Unsupported(\"mpmath.zeta for s <= 1\")"},
      {call("zeta", {F(NAN)}), "nan"},
  });
}

TEST_F(PympRoots, E1AtDoublePrecision) {
  struct Case {
    double x, expected;
  };
  // 0.001 and 1 take the series, 20 and 50 the continued fraction.
  const Case cases[] = {{1, 0.21938393439552029}, {0.001, 6.331539364136149}, {20, 9.835525290649882e-11},
                        {50, 3.783264029550459e-24}};
  for (const Case& c : cases) expect_near_ulps(as_double(call("e1", {F(c.x)})), c.expected, 1, "e1");
  check_rows({
      {call("e1", {I(0)}), "inf"},
      {call("e1", {F(INFINITY)}), "0.0"},
      {call("e1", {F(NAN)}), "nan"},
      {call("e1", {I(-1)}), "Unsupported(\"mpmath.e1 of a negative argument (complex)\")"},
      {call("e1", {S("a")}), "Type(\"e1 of a non-number\")"},
  });
}

TEST_F(PympRoots, E1AtExtendedPrecision) {
  mp_prec_set(100);
  // mpmath at prec 100: e1(1) = 1112408704467647105136409835309 * 2^-102,
  // e1(30) = 1078125783911665383221582945281 * 2^-148.
  const struct {
    int x;
    // Decimal digits as text, because a mantissa of 100 bits does not fit a built-in integer. The
    // value is man * 2^exp: 1.1124e30 / 2^102 is about 0.2194, which is e1(1).
    const char* man;
    long exp;
  } cases[] = {{1, "1112408704467647105136409835309", -102}, {30, "1078125783911665383221582945281", -148}};
  for (const auto& c : cases) {
    auto r = call("e1", {I(c.x)});
    ASSERT_TRUE(r.ok() && r->is_mpf()) << show(r);
    MpFloat expected(100);
    Mpz man;
    mpz_set_str(man.raw(), c.man, 10);
    // Both mantissas lie between 2^99 and 2^100, so they fill the 100 bits and nothing is rounded
    // here. The comparison below therefore asks for the exact mpmath result.
    mpfr_set_z_2exp(expected.raw(), man.get(), c.exp, MPFR_RNDN);
    EXPECT_EQ(mpfr_cmp(py_as_mpf(*r).value.get(), expected.get()), 0) << c.x;
  }
  mp_prec_set(301);
  EXPECT_EQ(show(call("e1", {I(1)})), "Unsupported(\"mpmath.e1 above 300 bits\")");
}

TEST_F(PympRoots, Gammainc) {
  struct Case {
    // Two arguments are the order and the lower limit, with the integral running to infinity; a
    // third is the upper limit. Regularized divides by Gamma(order), which is 1 for order 2, so
    // the two {2, 1} rows agree. For {5, 2, 7} the upper parts are 0.947347 and 0.172992, and
    // their difference is 0.774355.
    std::vector<PyValue> args;
    bool regularized;
    double expected;
  };
  const Case cases[] = {
      {{I(1), I(0), I(2)}, false, 0.8646647167633873},  // 1 - e^-2
      {{I(2), I(1)}, false, 0.7357588823428847},        // upper: 2/e
      {{I(2), I(1)}, true, 0.7357588823428847},
      {{F(0.5), I(0), I(3)}, false, 1.7470973415820525},
      {{I(5), I(2), I(7)}, true, 0.7743553747742175},
      {{I(3), I(10)}, false, 0.005538791431023152},
  };
  for (const Case& c : cases) {
    std::vector<MpKwarg> kw;
    if (c.regularized) kw.emplace_back("regularized", B(true));
    const double got = as_double(mp_call("gammainc", c.args, kw));
    // The tolerance is relative, as the expected values run from 1.7 down to 0.0055; a fixed 4e-15
    // would be loose for the smallest.
    EXPECT_NEAR(got, c.expected, 4e-15 * c.expected) << show(c.args[0]);
  }
  // A NaN order shares the refusal of order 0, which a bare a <= 0 test would miss, as comparisons
  // with NaN are false. Equal limits give 0 without an error.
  check_rows({
      {call("gammainc", {I(3), I(2), I(2)}), "0.0"},
      {call("gammainc", {I(0), I(1)}), "Unsupported(\"mpmath.gammainc of an order <= 0\")"},
      {call("gammainc", {F(NAN), I(1)}), "Unsupported(\"mpmath.gammainc of an order <= 0\")"},
      {call("gammainc", {I(200), I(1)}), "Overflow"},  // Gamma(200) is beyond doubles
      // The series would need far more than its 100000 terms here.
      {call("gammainc", {F(1e12), F(1e12)}), "Unsupported(\"mpmath.gammainc series did not converge\")"},
  });
}

TEST_F(PympRoots, OrthogonalPolynomials) {
  // The small rows can be worked by hand: P2(0.5) = (3 * 0.25 - 1) / 2 = -0.125 and T3(0.5) = 4 *
  // 0.125 - 1.5 = -1. The longer decimals are compared as repr text, so they pin the last bit, and
  // a change in the order of the floating-point operations can break them.
  check_rows({
      {call("legendre", {I(2), F(0.5)}), "-0.125"},
      {call("chebyt", {I(3), F(0.5)}), "-1.0"},
      {call("chebyt", {I(2), F(0.5)}), "-0.5"},
      {call("legendre", {I(0), F(0.7)}), "1.0"},
      {call("legendre", {I(7), F(0.3)}), "-0.22407298125000003"},
      {call("chebyt", {I(10), F(0.7)}), "-0.09984005120000061"},
      {call("legendre", {I(50), F(0.9)}), "-0.1700376599438368"},
      {call("legendre", {I(5001), F(0.5)}), "Unsupported(\"mpmath.orthogonal polynomial of this degree\")"},
      {call("chebyt", {I(-1), F(0.5)}), "Unsupported(\"mpmath.orthogonal polynomial of this degree\")"},
      {call("chebyt", {F(1.5), F(0.5)}), "Unsupported(\"mpmath.orthogonal polynomial of this degree\")"},
      {call("legendre", {I(2), F(NAN)}), "Value(\"cannot convert NaN to integer ratio\")"},
      {call("legendre", {I(2)}), "Type(\"legendre() missing an argument\")"},
  });
}

}  // namespace
}  // namespace telvar
