// The math and cmath modules over runtime values, with Python's results and error words.
// One-argument functions are reached by name (pymath_call1 "cos", pycmath_call1 "sqrt"); the
// functions of two arguments, rounding and the exact helpers other modules use have their own
// entry points. Domain failures are Value "math domain error", range failures Overflow without a
// message, unknown names Unsupported "math.{}" / "cmath.{}".
//
// --- math: entry points ---
// --- math: gamma and its parts ---
// --- math: exact helpers ---
// --- cmath ---
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/bigint.h"
#include "runtime/rational.h"
#include "runtime/value.h"

namespace telvar {

// --- math: entry points ---

// math.<name>(x) for the module's one-argument functions (exp, log, sin, cos, tan, erf, sqrt, log2,
// asin, acos, atan, sinh, cosh, tanh, fabs, ceil, erfc, expm1, log10, log1p, asinh, acosh, atanh,
// isnan, isinf, floor, trunc, gamma, lgamma, radians, degrees, isfinite). The argument is converted
// first (its error wins over an unknown name); floor, ceil, trunc and the logarithms treat big
// integers and fractions exactly.
PyResult pymath_call1(std::string_view name, const PyValue& x);

// The same functions for callers that name them in code: no text to match on each call.
enum class PyMath1 : std::uint8_t {
  Exp, Log, Sin, Cos, Tan, Erf,
  Sqrt, Log2, Asin, Acos, Atan, Sinh, Cosh, Tanh, Fabs, Ceil, Erfc,
  Expm1, Log10, Log1p, Asinh, Acosh, Atanh, Isnan, Isinf, Floor, Trunc, Gamma,
  Lgamma,
  Radians, Degrees,
  Isfinite,
};
PyResult pymath_call1(PyMath1 fn, const PyValue& x);
// math.atan2(y, x) as a Float; y is converted first.
PyResult pymath_atan2(const PyValue& y, const PyValue& x);
// math.hypot(x, y) as a Float, through the runtime's scaled vector norm (an infinity beats NaN).
PyResult pymath_hypot(const PyValue& x, const PyValue& y);
// math.comb(n, k): the exact binomial coefficient; n and k must be Bool or Int.
PyResult pymath_comb(const PyValue& n, const PyValue& k);
// math.fmod(x, y) as a Float; y equal to zero is a domain error.
PyResult pymath_fmod(const PyValue& x, const PyValue& y);
// round(x) with one argument: an integer value, ties to even; fractions are rounded exactly.
PyResult py_round(const PyValue& x);

// Value "math domain error".
PyError pymath_domain_error();

// --- math: gamma and its parts ---

// Γ(x) by a Lanczos approximation: a domain error at the poles and -inf, Overflow when too large.
Result<double, PyError> pymath_gamma(double x);
// log|Γ(x)|: a domain error at the poles (integers ≤ 0), Overflow when infinite.
Result<double, PyError> pymath_lgamma(double x);
// The Lanczos rational sum Σ a_i x^i / Σ b_i x^i for x ≥ 0.
double pymath_lanczos_sum(double x);
// sin(πx) for a finite x, exact at the integers and half-integers.
double pymath_sinpi(double x);

// --- math: exact helpers ---

// The nearest integer to n/d, ties to even.
Mpz pymath_round_rational(const ExactRational& q);
// a × (a+1) × ... × b (1 when b < a), halving ranges of more than 16 factors.
Mpz pymath_range_product(std::int64_t a, std::int64_t b);

// --- cmath ---

// cmath.<name>(z) for exp, log, log10, sqrt, cos, sin, tan, cosh, sinh, tanh, acos, asin, atan,
// acosh, asinh, atanh (Complex results), phase (Float), polar (Tuple of two Floats), isnan and
// isfinite (Bool). An argument that is no number fails with Type "unsupported operand for {}"
// naming the function; an infinite or NaN part is refused with Unsupported
// "cmath.{} of an infinite or nan argument".
PyResult pycmath_call1(std::string_view name, const PyValue& z);

// A complex number as two doubles.
struct ComplexParts {
  double re, im;
};
using ComplexResult = Result<ComplexParts, PyError>;

// The functions behind pycmath_call1 on (x, y); each refuses infinite or NaN parts itself, under
// its own name.
ComplexResult pycmath_exp(double x, double y);
ComplexResult pycmath_log(double x, double y);
ComplexResult pycmath_sqrt(double x, double y);
ComplexResult pycmath_cosh(double x, double y);
ComplexResult pycmath_sinh(double x, double y);
ComplexResult pycmath_tanh(double x, double y);
ComplexResult pycmath_acos(double x, double y);
ComplexResult pycmath_acosh(double x, double y);
ComplexResult pycmath_asinh(double x, double y);
ComplexResult pycmath_atanh(double x, double y);
ComplexResult pycmath_sin(double x, double y);
ComplexResult pycmath_tan(double x, double y);
ComplexResult pycmath_asin(double x, double y);
ComplexResult pycmath_atan(double x, double y);
// |z| without overflow on the way; Overflow when it is infinite for finite parts.
Result<double, PyError> pycmath_abs(double x, double y);

}  // namespace telvar
