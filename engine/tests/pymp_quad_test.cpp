// Quadrature, summation and the calls that reach the symbolic layer (diff, taylor), through
// mp_call. Integrals are checked against their closed forms (mpmath 1.2.1 agrees with each).

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "mp_test_support.h"
#include "runtime/convert.h"
#include "mpmath/pymp.h"
#include "mpmath/pympf.h"

namespace telvar {
namespace {

using namespace test_support;

using PympQuad = MpDefaultPrecision;

PyValue cfn(std::complex<double> (*f)(double)) {
  return py_function_new([f](std::span<const PyValue> args) -> PyResult {
    auto x = py_to_f64(args[0]);
    if (!x) return x.error();
    const std::complex<double> z = f(*x);
    return py_complex(z.real(), z.imag());
  });
}

double square(double x) { return x * x; }

TEST_F(PympQuad, TanhSinhOnFiniteIntervals) {
  const double third = as_double(call("quad", {fn(square), L({I(0), I(1)})}));
  EXPECT_NEAR(third, 1.0 / 3, 4e-16);
  EXPECT_NEAR(as_double(call("quad", {fn(square), L({I(0), I(1), I(2)})})), 8.0 / 3, 2e-15);
  EXPECT_NEAR(as_double(call("quad", {fn(square), L({I(1), I(0)})})), -1.0 / 3, 4e-16);
  EXPECT_NEAR(as_double(call("quad", {fn([](double x) { return std::sin(x); }), L({I(0), F(M_PI)})})), 2.0, 1e-15);

  auto with_error = call("quad", {fn(square), L({I(0), I(1)})}, {{"error", B(true)}});
  ASSERT_TRUE(with_error.ok() && with_error->is_tuple()) << show(with_error);
  const auto& pair = with_error->tuple_items();
  EXPECT_EQ(pair[0].as_float(), third);
  ASSERT_TRUE(pair[1].is_float());
  EXPECT_LT(pair[1].as_float(), 1e-14);

  // A higher working precision asks for more levels; doubles still bound the result.
  mp_prec_set(100);
  EXPECT_NEAR(as_double(call("quad", {fn(square), L({I(0), I(1)})})), 1.0 / 3, 4e-16);
}

TEST_F(PympQuad, NodesOnAnEndCountAsZero) {
  // 1/sqrt(1 - x) fails at x = 1 (as Python's 1/0.0 does); nodes that round onto 1 are skipped.
  const PyValue f = py_function_new([](std::span<const PyValue> args) -> PyResult {
    const double x = args[0].as_float();
    if (x == 1) return py_zero_division();
    return py_float(1 / std::sqrt(1 - x));
  });
  EXPECT_NEAR(as_double(call("quad", {f, L({I(0), I(1)})})), 2.0, 1e-6);
  // Inside the interval the error ends the call.
  EXPECT_EQ(show(call("quad", {f, L({I(0), I(2)})})), "ZeroDivision");
}

TEST_F(PympQuad, GaussKronrodOnInfiniteEndsAndByRequest) {
  EXPECT_NEAR(as_double(call("quad", {fn([](double x) { return std::exp(-x); }), L({I(0), F(INFINITY)})})), 1.0,
              1e-14);
  EXPECT_NEAR(as_double(call("quad", {fn([](double x) { return std::exp(x); }), L({F(-INFINITY), I(0)})})), 1.0,
              1e-14);
  EXPECT_NEAR(
      as_double(call("quad", {fn([](double x) { return std::exp(-x * x); }), L({F(-INFINITY), F(INFINITY)})})),
      std::sqrt(M_PI), 1e-14);
  EXPECT_NEAR(as_double(call("quad", {fn([](double x) { return std::exp(-x); }), L({F(INFINITY), I(0)})})), -1.0,
              1e-14);

  // Any method but "tanh-sinh" takes Gauss-Kronrod: 15 points give x^2 exactly in one segment.
  int calls = 0;
  EXPECT_NEAR(as_double(call("quad", {fn(square, &calls), L({I(0), I(1)})}, {{"method", S("gauss-legendre")}})),
              1.0 / 3, 1e-16);
  EXPECT_EQ(calls, 15);

  // A pole inside: the split budget runs out, and the estimate says so (mpmath does not raise).
  auto pole = call("quad", {fn([](double x) { return 1 / x; }), L({I(0), I(1)})},
                   {{"method", S("gk")}, {"error", B(true)}});
  ASSERT_TRUE(pole.ok() && pole->is_tuple()) << show(pole);
  EXPECT_GT(pole->tuple_items()[1].as_float(), 1e-3);
}

TEST_F(PympQuad, ComplexIntegrands) {
  auto r = call("quad", {cfn([](double x) { return std::exp(std::complex<double>(0, x)); }), L({I(0), F(M_PI)})});
  ASSERT_TRUE(r.ok() && r->is_complex()) << show(r);
  EXPECT_NEAR(r->complex_re(), 0, 1e-15);
  EXPECT_NEAR(r->complex_im(), 2, 1e-15);
  // Imaginary parts that are all zero give a Float.
  auto real = call("quad", {cfn([](double x) { return std::complex<double>(x * x, 0); }), L({I(0), I(1)})});
  ASSERT_TRUE(real.ok() && real->is_float()) << show(real);
}

TEST_F(PympQuad, Arguments) {
  int calls = 0;
  const PyValue counted = fn(square, &calls);
  check_rows({
      {call("quad", {counted, L({I(1), I(1)})}), "0.0"},
      {call("quad", {counted, L({I(0)})}), "Type(\"quad needs at least two points\")"},
      {call("quad", {counted, I(3)}), "Type(\"'int' object is not iterable\")"},
      {call("quad", {counted, L({I(0), S("a")})}), "Type(\"a number is required\")"},
      {call("quad", {counted}), "Type(\"quad() missing an argument\")"},
      {call("quad", {I(2), L({I(0), I(1)})}), "Type(\"object is not callable\")"},
      {call("quad", {fn([](double) { return 0.0; }), L({I(0), I(1)})}, {{"maxdegree", I(1)}, {"error", I(1)}}),
       "(0.0, 0.0)"},
  });
  EXPECT_EQ(calls, 0);
  const PyValue text = py_function_new([](std::span<const PyValue>) -> PyResult { return S("x"); });
  EXPECT_EQ(show(call("quad", {text, L({I(0), I(1)})})), "Type(\"a number is required\")");
}

TEST_F(PympQuad, Fsum) {
  check_rows({
      {call("fsum", {L({I(1), I(2), I(3)})}), "6.0"},
      {call("fsum", {L({F(0.1), F(0.1), F(0.1), F(0.1), F(0.1), F(0.1), F(0.1), F(0.1), F(0.1), F(0.1)})}), "1.0"},
  });
  mp_prec_set(100);
  auto six = call("fsum", {L({I(1), I(2), I(3)})});
  ASSERT_TRUE(six.ok() && six->is_mpf()) << show(six);
  EXPECT_EQ(mpfr_cmp_ui(py_as_mpf(*six).value.get(), 6), 0);
  // mpmath at prec 100: 21617278211378381 * 2^-55, the exact sum of the three doubles.
  auto tenths = call("fsum", {T({F(0.1), F(0.2), F(0.3)})});
  ASSERT_TRUE(tenths.ok() && tenths->is_mpf()) << show(tenths);
  MpFloat expected(100);
  mpfr_set_ui_2exp(expected.raw(), 21617278211378381ul, -55, MPFR_RNDN);
  EXPECT_EQ(mpfr_cmp(py_as_mpf(*tenths).value.get(), expected.get()), 0);
  EXPECT_EQ(show(call("fsum", {L({I(1), S("a")})})), "Type(\"fsum of a non-number\")");
  EXPECT_EQ(show(call("fsum", {L({I(1), C(1, 1)})})), "Type(\"fsum of a non-number\")");
}

// A plain function value has no expression.
TEST_F(PympQuad, DiffAndTaylorOfPlainFunctions) {
  const PyValue f = fn(square);
  check_rows({
      {call("taylor", {f}), "Type(\"taylor() needs a point\")"},
      {call("taylor", {f, I(0)}), "Type(\"taylor() needs an order\")"},
      {call("taylor", {f, I(0)}, {{"n", I(3)}}), "Type(\"taylor() needs an order\")"},
      {call("taylor", {f, S("a"), I(3)}), "Type(\"a number is required\")"},
      {call("taylor", {f, I(0), I(3)}), "Unsupported(\"mpmath.taylor of a function with no expression\")"},
      {call("diff", {f, I(1), I(2)}), "Unsupported(\"mpmath.diff of higher order of a function with no expression\")"},
  });
}

}  // namespace
}  // namespace telvar
