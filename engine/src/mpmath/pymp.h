// Quadrature, summation and calls of function values for the mpmath-like module: quad by
// tanh-sinh on finite intervals and adaptive Gauss-Kronrod elsewhere (all on doubles, complex
// integrands allowed; the working precision sets only the default degree and the tolerances), and
// fsum at the working precision plus guard bits.
//
// --- Integrand values ---
// --- Quadrature ---
// --- Summation ---
#pragma once

#include <optional>
#include <span>

#include "runtime/value.h"
#include "mpmath/pympf.h"

namespace telvar {

// --- Integrand values ---

struct MpCx {
  double re = 0, im = 0;
};
using MpCxResult = Result<MpCx, PyError>;

// f(Float(x)): a Complex answer gives its parts, any other goes through py_to_f64 with imaginary
// part 0. A value that is not a function fails with Type "object is not callable".
MpCxResult mp_eval_complex(const PyValue& f, double x);
// f(x) at a node of the interval (a, b): inside, as mp_eval_complex; at or past an end (a node
// that rounded there) an error or a non-finite part counts as 0.
MpCxResult mp_eval_node(double a, double b, const PyValue& f, double x);

// --- Quadrature ---

// A function of one double for the Gauss-Kronrod rules: the value function and its environment.
struct MpIntegrand {
  MpCxResult (*call)(const void* env, double t);
  const void* env;
  MpCxResult operator()(double t) const { return call(env, t); }
};

struct MpQuadEstimate {
  MpCx value;
  double error = 0;
};
using MpQuadResult = Result<MpQuadEstimate, PyError>;

// quad(f, points, method=, maxdegree=, error=): Float, Complex, or (value, Float error).
PyResult mp_quad(const PyValue& f, const PyValue& points, MpKwargs kwargs);
// The integral of f over [a, b] by adaptive Gauss-Kronrod; infinite ends are mapped onto [0, 1].
MpQuadResult mp_quad_gk(const PyValue& f, double a, double b);
// Gauss-Kronrod 7-15 on [a, b], splitting the worst segment until the error estimate is below
// 1e-14 of the value or 4000 splits are made.
MpQuadResult mp_gk_adaptive(const MpIntegrand& g, double a, double b);
// One Gauss-Kronrod 7-15 rule on [a, b]; the error is the Kronrod-Gauss difference.
MpQuadResult mp_gk15(const MpIntegrand& g, double a, double b);

// --- Summation ---

// fsum(items) above 53 bits: the Mpf sum at the working precision plus 64 guard bits. nullopt at
// 53 bits or less, where the math module's exact fsum answers instead.
std::optional<PyResult> mp_fsum(const PyValue& items);
// The items as doubles (each through py_to_f64), summed exactly without any bound on the exponent and
// rounded once to a Float: mpmath's answer at 53 bits where math.fsum's running sum overflows
// ([1e308, 1e308, -1e308] gives 1e308; a total past the largest double gives inf).
PyResult mp_fsum_doubles(const PyValue& items);

}  // namespace telvar
