// The formula layer's double paths against the runtime steps they stand for: the same doubles, the
// same errors and the same work counted.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "formula/float_function.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "formula/v.h"
#include "kernels/geodesic_line.h"
#include "kernels/quadrature.h"
#include "runtime/builtins.h"
#include "runtime/meter.h"
#include "runtime/text.h"
#include "runner/run_and_check.h"

namespace telvar::model {
namespace {

std::string outcome(const PyResult& r) {
  if (r) return r->is_float() ? std::to_string(std::bit_cast<std::uint64_t>(r->as_float())) : py_repr(*r);
  return py_error_debug_fmt(r.error());
}

// The outcome of `body` with the work it counted.
template <class F>
std::pair<std::string, std::uint64_t> counted(F&& body) {
  const std::uint64_t before = py_work_count();
  std::string out = outcome(run_guarded(body));
  return {out, py_work_count() - before};
}

// Squares whose product rounds differently from C's pow (near-ties), and plain ones: x ** 2 is pow's
// double in every case.
// The geodesic distance integrand as a boxed make_function body: what the float integrand must match.
V boxed_distance_integrand(const V& k2) {
  return make_function([k2](std::span<const PyValue> args) {
    const V sigma = arg(args, 0);
    return sqrt(1 + k2 * pow(sin(sigma), 2));
  });
}

TEST(DoublePathSquare, FloatSquareIsCsPow) {
  volatile double two = 2.0;  // keeps the compiler from rewriting the reference call
  const double xs[] = {0x1.ba3f8d9385795p+4, 0x1.ab519e04301c2p+2, 0x1.30c0670424289p-14,
                       -0x1.5d250744b1f0ap-20, 0x1.096e4a972b7b5p+0, 0x1.04dcc3809fb9ap+0,
                       0x1.2c9a366a7ddf4p+0, 0x1.92a654c9e15e3p+0, 0.7, -3.0, 0x1p-500, 1e-300, 1e150};
  for (const double x : xs) {
    const double expected = std::pow(x, two);
    EXPECT_EQ(outcome(run_guarded([&] { return pow(V(x), 2); })),
              outcome(run_guarded([&] { return V(expected); })))
        << x;
    EXPECT_EQ(outcome(run_guarded([&] { return pow(V(x), 2.0); })),
              outcome(run_guarded([&] { return V(expected); })))
        << x;
  }
  EXPECT_EQ(outcome(run_guarded([] { return pow(V(1e200), 2); })), "Overflow");
}

// A function made by make_float_function, called with a Float (its double path, or the V path where a
// step leaves it) and with other arguments, against its body run on V.
TEST(DoublePathFloatFunction, DoublePathMatchesTheBodyOnV) {
  const V k2(0.006739496742276434);
  const V flattening(1 / 298.257223563);
  const V f = orv_geodesic_longitude_integrand(flattening, k2);
  const V g = orv_geodesic_distance_integrand(k2);
  const V two_minus_f = 2 - flattening;
  const V one_minus_f = 1 - flattening;
  const auto on_v = [&](const V& x) {
    const V root = sqrt(1 + k2 * pow(sin(x), 2));
    return two_minus_f / (1 + one_minus_f * root);
  };
  const V args[] = {V(0.3), V(-2.5), V(0.0), V(1e300), V(INFINITY), V(std::nan("")), V(1), V::str("x")};
  for (const V& x : args) {
    EXPECT_EQ(counted([&] { return f(x); }), counted([&] { return on_v(x); })) << py_repr(x.py());
    EXPECT_EQ(counted([&] { return g(x); }), counted([&] { return sqrt(1 + k2 * pow(sin(x), 2)); }))
        << py_repr(x.py());
  }
  EXPECT_EQ(outcome(py_call(g.py(), {})), outcome(run_guarded([&] { return sin(V()); })));
}

// The quadrature of a float function counts what the same sum over boxed calls counts.
TEST(DoublePathFloatFunction, QuadratureCountsTheBoxedWork) {
  const V k2(0.006739496742276434);
  const V g = orv_geodesic_distance_integrand(k2);
  const V boxed = boxed_distance_integrand(k2);
  const std::pair<V, V> ends[] = {{V(0.1), V(0.9)}, {V(-1.0), V(4.0)}, {V(0.0), V(2)}, {V(3), V(0.5)}};
  for (const auto& [a, b] : ends)
    EXPECT_EQ(counted([&] { return orv_gauss_legendre_integrate(g, a, b); }),
              counted([&] { return orv_gauss_legendre_integrate(boxed, a, b); }))
        << py_repr(a.py()) << " " << py_repr(b.py());
}

// The double path's exact sum of the panels' terms gives fsum's double over the boxed calls, also where
// it hands the terms over to fsum: terms that cancel to zero, terms over many binary orders (x ** 40),
// tiny and huge ends, more than four panels.
template <class Body>
void expect_quadrature_as_boxed(Body body, std::initializer_list<std::pair<double, double>> ends) {
  const V fast = make_float_function(body);
  const V boxed = make_function([body](std::span<const PyValue> args) { return V(body(arg(args, 0))); });
  for (const auto& [a, b] : ends)
    EXPECT_EQ(counted([&] { return orv_gauss_legendre_integrate(fast, V(a), V(b)); }),
              counted([&] { return orv_gauss_legendre_integrate(boxed, V(a), V(b)); }))
        << a << " " << b;
}

TEST(DoublePathFloatFunction, QuadratureSumsAsFsum) {
  expect_quadrature_as_boxed([](const auto& x) { return sin(x); },
                             {{-0.7, 0.7}, {0.2, 1.3}, {-3.0, -2.0}, {0.0, 6.0}, {1e-300, 3e-300}});
  expect_quadrature_as_boxed([](const auto& x) { return pow(x, 40); }, {{0.05, 0.75}, {0.9, 1.1}, {-1.0, 0.5}});
  expect_quadrature_as_boxed([](const auto& x) { return V(1.0) / x; }, {{-0.5, 0.5}, {2.0, 2.5}});
  expect_quadrature_as_boxed([](const auto& x) { return x * V(0.0) + V(1.0); },
                             {{0.0, 0.5}, {1e300, 1.0000001e300}, {-1e200, 1e200}});
}

// The exact sum in 64 bits and its edges: one to four panels of terms within a few binary orders
// (the widest spread that 16 or 64 terms allow, and one more), totals on a power of two, cancelling to
// zero and to a few units, negative totals, and terms too small for the 64-bit units.
TEST(QuadratureDoublePath, QuadratureSumsAsFsumInSixtyFourBits) {
  expect_quadrature_as_boxed([](const auto& x) { return x * V(0.0) + V(1.0); },
                             {{0.0, 3.0}, {-1.5, 1.5}, {0.0, 2.0}, {0.0, 0.7853981633974483}, {5.0, 2.5}});
  expect_quadrature_as_boxed([](const auto& x) { return pow(x, 3); }, {{0.5, 1.0}, {0.125, 1.0}, {0.06, 1.0}});
  expect_quadrature_as_boxed([](const auto& x) { return pow(x, 5); }, {{0.25, 1.0}, {0.3, 2.0}, {-2.0, 1.0}});
  expect_quadrature_as_boxed([](const auto& x) { return x - V(0.5); }, {{0.0, 1.0}, {0.25, 0.75}, {-0.1, 1.1}});
  expect_quadrature_as_boxed([](const auto& x) { return x * V(1e-16) - V(1.0); }, {{0.0, 1.0}, {-3.0, 3.0}});
  expect_quadrature_as_boxed([](const auto& x) { return x * V(1e-300); }, {{1.0, 2.0}, {0.5, 3.0}});
}

// A body that leaves its double path at some or all of a panel's points, or fails on V there: the
// panel is worked out point by point, with the boxed calls' values, errors and counts.
TEST(QuadratureDoublePath, QuadratureOfABodyLeavingItsDoublePath) {
  const V huge(std::int64_t{1} << 60);  // compared exactly only by the runtime
  expect_quadrature_as_boxed([huge](const auto& x) { return x < huge ? x * V(2.0) : x; }, {{0.0, 1.0}, {-4.0, 4.0}});
  expect_quadrature_as_boxed([](const auto& x) { return sqrt(x); }, {{-1.0, 1.0}, {0.25, 4.0}, {-2.0, -1.0}});
  expect_quadrature_as_boxed([](const auto& x) { return cos(x * V(1e308) * V(10.0)); }, {{0.5, 1.0}});
}

// Under a work limit the panel's steps are counted one by one, so that the limit stops the quadrature
// at the step where the boxed calls stop.
TEST(QuadratureDoublePath, QuadratureStopsAtTheWorkLimitAsTheBoxedCalls) {
  const V k2(0.006739496742276434);
  const V fast = orv_geodesic_distance_integrand(k2);
  const V boxed = boxed_distance_integrand(k2);
  for (const std::uint64_t room : {0, 5, 33, 64, 95, 100, 170, 400}) {
    const auto limited = [&](const V& g) {
      py_work_set_limit(py_work_count() + room);
      auto r = counted([&] { return orv_gauss_legendre_integrate(g, V(0.2), V(1.4)); });
      py_work_set_limit(UINT64_MAX);
      return std::make_pair(r, py_work_take_limit_hit());
    };
    EXPECT_EQ(limited(fast), limited(boxed)) << room;
  }
}

// Rounding to 12 significant digits gives CPython's float(format(x, '.12g')): ties to even, a carry
// into the next power of ten, the ends of the range the exact division serves and beyond.
TEST(DoublePathRounding, TwelveDigitsAsFormatReadsBack) {
  const std::pair<double, double> cases[] = {
      {1234567890.125, 1234567890.12},          {1234567890.375, 1234567890.38},
      {-1234567890.375, -1234567890.38},        {999999999999.5, 1000000000000.0},
      {999999999999.4, 999999999999.0},         {0.1234567890125, 0.123456789012},
      {1e-11, 1e-11},                           {9.999999999995e-12, 1e-11},
      {1.00000000000049e-11, 1e-11},            {123456.78901234567, 123456.789012},
      {1e22, 1e22},                             {5e-324, 5e-324},
      {1.7976931348623157e308, 1.79769313486e308}, {0.30000000000000004, 0.3},
      {6371008.7714, 6371008.7714},             {-0.000123456789012345, -0.000123456789012},
  };
  for (const auto& [x, expected] : cases)
    EXPECT_EQ(outcome(run_guarded([&] { return orv_round12(V(x)); })), outcome(run_guarded([&] { return V(expected); })))
        << x;
}

// max and min of two Floats give what the general max and min of the pair give, counting one step:
// equal values keep the first, a NaN is kept only where it comes first.
TEST(DoublePathMinMax, TwoFloatsAsThePair) {
  const double nan = std::nan("");
  const std::pair<double, double> pairs[] = {{1.0, 2.0}, {2.0, 1.0}, {0.0, -0.0}, {-0.0, 0.0},
                                             {nan, 1.0}, {1.0, nan}, {-INFINITY, 3.5}};
  for (const auto& [a, b] : pairs) {
    EXPECT_EQ(counted([&] { return max(V(a), V(b)); }), counted([&] { return max_of(list_of(a, b)); })) << a << " " << b;
    EXPECT_EQ(counted([&] { return min(V(a), V(b)); }), counted([&] { return min_of(list_of(a, b)); })) << a << " " << b;
  }
}

// The checks of a Float give the message and count the steps that the same whole number as an Int does
// (the general path): each bound's comparison counted, the second only when the first holds.
TEST(DoublePathValidators, FloatsAsTheirWholeNumbers) {
  const auto checked = [](auto check) {
    return counted([&] {
      check();
      return V();
    });
  };
  const double values[] = {90.0, -90.0, 45.0, -91.0, 91.0, 540.0, -541.0, 0.0, -3.0, 7.0};
  for (const double x : values) {
    const auto as_int = static_cast<long>(x);
    for (const bool poles : {false, true})
      EXPECT_EQ(checked([&] { orv_check_latitude("lat", V(x), poles); }),
                checked([&] { orv_check_latitude("lat", V(as_int), poles); }))
          << x << " " << poles;
    EXPECT_EQ(checked([&] { orv_check_longitude("lon", V(x)); }), checked([&] { orv_check_longitude("lon", V(as_int)); }))
        << x;
    EXPECT_EQ(checked([&] { orv_check_positive_value("d", V(x)); }),
              checked([&] { orv_check_positive_value("d", V(as_int)); }))
        << x;
    EXPECT_EQ(checked([&] { orv_check_nonnegative_value("d", V(x)); }),
              checked([&] { orv_check_nonnegative_value("d", V(as_int)); }))
        << x;
  }
  EXPECT_EQ(checked([] { orv_check_latitude("lat", V(std::nan("")), true); }).first,
            "Value(\"lat must be a finite number\")");
}

// A Float against an Int of at most 2^53 in magnitude compares as in CPython (x < n, x <= n, n < x,
// n <= x); each comparison counts one step.
TEST(DoublePathCompare, FloatAgainstInt) {
  const struct {
    double x;
    long long n;
    bool lt, le, gt, ge;
  } cases[] = {
      {0.5, 1, true, true, false, false},
      {1.0, 1, false, true, false, true},
      {-0.0, 0, false, true, false, true},
      {0x1p53, 9007199254740992LL, false, true, false, true},
      {INFINITY, 1000000, false, false, true, true},
      {-INFINITY, -5, true, true, false, false},
      {1e300, 9007199254740992LL, false, false, true, true},
      {-3.5, -4, false, false, true, true},
  };
  for (const auto& c : cases) {
    const V x(c.x), n(c.n);
    const std::uint64_t before = py_work_count();
    EXPECT_EQ(x < n, c.lt) << c.x << " " << c.n;
    EXPECT_EQ(x <= n, c.le) << c.x << " " << c.n;
    EXPECT_EQ(n < x, c.gt) << c.x << " " << c.n;
    EXPECT_EQ(n <= x, c.ge) << c.x << " " << c.n;
    EXPECT_EQ(py_work_count() - before, 4u);
  }
}

// The residual of two Floats counts the steps of the general comparison (which an Int side takes): the
// difference, then the smallness tests that are reached, max's comparison and the quotient.
TEST(DoublePathResidual, FloatsCountTheComparisonSteps) {
  const struct {
    PyValue a, b;
    const char* expected;
    std::uint64_t work;
  } cases[] = {
      {py_float(1.0), py_float(1.000000000001), "1.0000889005813408e-12", 4},
      {py_int(1), py_float(1.000000000001), "1.0000889005813408e-12", 4},
      {py_float(3.0), py_float(3.0), "0.0", 1},
      {py_int(3), py_float(3.0), "0.0", 1},
      {py_float(1e-16), py_float(2e-16), "0.0", 3},
      {py_float(1e-16), py_float(0.5), "0.9999999999999998", 5},
      {py_float(0.5), py_float(1e-16), "0.9999999999999998", 4},
      {py_int(0), py_float(0.5), "1.0", 5},
      {py_float(INFINITY), py_float(1.0), "inf", 0},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = py_work_count();
    const PyResult r = model_residual(c.a, c.b);
    const std::uint64_t work = py_work_count() - before;
    ASSERT_TRUE(r) << py_repr(c.a);
    EXPECT_EQ(py_repr(*r), c.expected) << py_repr(c.a) << " " << py_repr(c.b);
    EXPECT_EQ(work, c.work) << py_repr(c.a) << " " << py_repr(c.b);
  }
}

}  // namespace
}  // namespace telvar::model
