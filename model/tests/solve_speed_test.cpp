// The formula layer's double paths against the runtime steps they stand for: the same doubles, the
// same errors and the same work counted.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "formula/float_function.h"
#include "formula/v.h"
#include "kernels/geodesic_line.h"
#include "kernels/quadrature.h"
#include "runtime/builtins.h"
#include "runtime/meter.h"
#include "runtime/text.h"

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
TEST(SolveSpeedSquare, FloatSquareIsCsPow) {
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
TEST(SolveSpeedFloatFunction, DoublePathMatchesTheBodyOnV) {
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
TEST(SolveSpeedFloatFunction, QuadratureCountsTheBoxedWork) {
  const V k2(0.006739496742276434);
  const V g = orv_geodesic_distance_integrand(k2);
  const V boxed = make_function([k2](std::span<const PyValue> args) {
    const V sigma = arg(args, 0);
    return sqrt(1 + k2 * pow(sin(sigma), 2));
  });
  const std::pair<V, V> ends[] = {{V(0.1), V(0.9)}, {V(-1.0), V(4.0)}, {V(0.0), V(2)}, {V(3), V(0.5)}};
  for (const auto& [a, b] : ends)
    EXPECT_EQ(counted([&] { return orv_gauss_legendre_integrate(g, a, b); }),
              counted([&] { return orv_gauss_legendre_integrate(boxed, a, b); }))
        << py_repr(a.py()) << " " << py_repr(b.py());
}

}  // namespace
}  // namespace telvar::model
