// The cmath module: complex functions on (x, y) = real and imaginary part. Huge arguments (a part
// beyond a quarter of the largest double) and tiny ones (both parts below the smallest normal
// double) take formulas of their own so that nothing overflows or underflows on the way; an
// infinite or NaN part is refused rather than looked up in tables of special values.
// Source of the formulas: W. Kahan, "Branch Cuts for Complex Elementary Functions", in The State
// of the Art in Numerical Analysis (1987); the scaling follows CPython's cmathmodule.c.
//
// --- Constants and checks ---
// --- exp, log, sqrt ---
// --- Hyperbolic functions and their rotations ---
// --- Inverse functions ---
// --- Magnitude ---
// --- Dispatch by name ---
#include "pymath.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "runtime/arith.h"
#include "runtime/convert.h"

namespace telvar {

namespace {

// --- Constants and checks ---

constexpr double k_large = DBL_MAX / 4.0;               // L = 4.4942328371557893e307
constexpr double k_log_large = 708.3964185322641;       // log L
constexpr double k_sqrt_large = 6.703903964971298e153;  // √L
constexpr double k_min = DBL_MIN;                       // smallest normal double
constexpr double k_sqrt_min = 1.4916681462400413e-154;  // √DBL_MIN
constexpr double k_ln2 = 0.6931471805599453;
constexpr double k_two_ln2 = 1.3862943611198906;
constexpr double k_53_ln2 = 36.7368005696771;
constexpr double k_e = 2.718281828459045;
constexpr double k_ln10 = 2.302585092994046;
constexpr double k_half_pi = 1.5707963267948966;
constexpr int k_scale_up = 53;     // tiny arguments are scaled by 2^53 ...
constexpr int k_scale_down = -27;  // ... and a square root of them back by 2^-27

PyError infinite_or_nan(const char* function) {
  std::string message = "cmath.";
  message += function;
  message += " of an infinite or nan argument";
  return py_unsupported(std::move(message));
}

bool finite_parts(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// exp, cosh and sinh: an infinite part of the result is a range error.
ComplexResult range_checked(double re, double im) {
  if (std::isinf(re) || std::isinf(im)) return py_overflow();
  return ComplexParts{re, im};
}

// --- exp, log, sqrt ---

}  // namespace

ComplexResult pycmath_exp(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("exp");
  if (x > k_log_large) {
    const double l = std::exp(x - 1.0);  // e^x = e^(x−1)·e keeps l finite a little longer
    return range_checked(std::cos(y) * l * k_e, std::sin(y) * l * k_e);
  }
  const double l = std::exp(x);
  return range_checked(std::cos(y) * l, std::sin(y) * l);
}

ComplexResult pycmath_log(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("log");
  const double a = std::fabs(x), b = std::fabs(y);
  double re;
  if (a > k_large || b > k_large) {
    re = std::log(std::hypot(a / 2.0, b / 2.0)) + k_ln2;
  } else if (a < k_min && b < k_min) {
    if (a == 0.0 && b == 0.0) return pymath_domain_error();
    const double scale = std::ldexp(1.0, k_scale_up);
    re = std::log(std::hypot(a * scale, b * scale)) - k_53_ln2;
  } else {
    const double h = std::hypot(a, b);
    if (0.71 <= h && h <= 1.73) {
      // log|z| near |z| = 1 from log1p of |z|² − 1, which loses nothing to cancellation.
      const double am = a > b ? a : b, an = a > b ? b : a;
      re = std::log1p((am - 1.0) * (am + 1.0) + an * an) / 2.0;
    } else {
      re = std::log(h);
    }
  }
  return ComplexParts{re, std::atan2(y, x)};
}

ComplexResult pycmath_sqrt(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("sqrt");
  if (x == 0.0 && y == 0.0) return ComplexParts{0.0, y};
  const double a = std::fabs(x), b = std::fabs(y);
  double s;
  if (a < k_min && b < k_min) {
    // hypot(a, b) could be subnormal: scale up, and the root back down by half the power.
    const double sa = std::ldexp(a, k_scale_up);
    s = std::ldexp(std::sqrt(sa + std::hypot(sa, std::ldexp(b, k_scale_up))), k_scale_down);
  } else {
    s = 2.0 * std::sqrt(a / 8.0 + std::hypot(a / 8.0, b / 8.0));
  }
  const double d = b / (2.0 * s);
  if (x >= 0.0) return ComplexParts{s, std::copysign(d, y)};
  return ComplexParts{d, std::copysign(s, y)};
}

// --- Hyperbolic functions and their rotations ---

ComplexResult pycmath_cosh(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("cosh");
  if (std::fabs(x) > k_log_large) {
    const double x1 = x - std::copysign(1.0, x);  // cosh(x) ≈ e·cosh(x − 1) for large |x|
    return range_checked(std::cos(y) * std::cosh(x1) * k_e, std::sin(y) * std::sinh(x1) * k_e);
  }
  return range_checked(std::cos(y) * std::cosh(x), std::sin(y) * std::sinh(x));
}

ComplexResult pycmath_sinh(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("sinh");
  if (std::fabs(x) > k_log_large) {
    const double x1 = x - std::copysign(1.0, x);
    return range_checked(std::cos(y) * std::sinh(x1) * k_e, std::sin(y) * std::cosh(x1) * k_e);
  }
  return range_checked(std::cos(y) * std::sinh(x), std::sin(y) * std::cosh(x));
}

ComplexResult pycmath_tanh(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("tanh");
  if (std::fabs(x) > k_log_large)
    return ComplexParts{std::copysign(1.0, x), 4.0 * std::sin(y) * std::cos(y) * std::exp(-2.0 * std::fabs(x))};
  // tanh(x + iy) = (tx(1 + ty²) + i ty(1 − tx²)) / (1 + tx²ty²), with 1 − tx² = 1/cosh²x.
  const double tx = std::tanh(x), ty = std::tan(y), c = 1.0 / std::cosh(x);
  const double txty = tx * ty, d = 1.0 + txty * txty;
  return ComplexParts{tx * (1.0 + ty * ty) / d, ty / d * c * c};
}

// sin z = −i sinh(iz), tan z = −i tanh(iz), cos z = cosh(iz), with iz = (−y, x).
ComplexResult pycmath_sin(double x, double y) {
  auto r = pycmath_sinh(-y, x);
  if (!r) return r;
  return ComplexParts{r->im, -r->re};
}

ComplexResult pycmath_tan(double x, double y) {
  auto r = pycmath_tanh(-y, x);
  if (!r) return r;
  return ComplexParts{r->im, -r->re};
}

// --- Inverse functions ---

ComplexResult pycmath_acos(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("acos");
  if (std::fabs(x) > k_large || std::fabs(y) > k_large) {
    // Halved parts keep hypot finite; log|z| + log 2 = log|z/2| + 2 log 2.
    const double im = std::log(std::hypot(x / 2.0, y / 2.0)) + k_two_ln2;
    return ComplexParts{std::atan2(std::fabs(y), x), std::copysign(im, -y)};
  }
  const auto s1 = pycmath_sqrt(1.0 - x, -y);
  if (!s1) return s1;
  const auto s2 = pycmath_sqrt(1.0 + x, y);
  if (!s2) return s2;
  return ComplexParts{2.0 * std::atan2(s1->re, s2->re), std::asinh(s2->re * s1->im - s2->im * s1->re)};
}

ComplexResult pycmath_acosh(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("acosh");
  if (std::fabs(x) > k_large || std::fabs(y) > k_large)
    return ComplexParts{std::log(std::hypot(x / 2.0, y / 2.0)) + k_two_ln2, std::atan2(y, x)};
  const auto s1 = pycmath_sqrt(x - 1.0, y);
  if (!s1) return s1;
  const auto s2 = pycmath_sqrt(x + 1.0, y);
  if (!s2) return s2;
  return ComplexParts{std::asinh(s1->re * s2->re + s1->im * s2->im), 2.0 * std::atan2(s1->im, s2->re)};
}

ComplexResult pycmath_asinh(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("asinh");
  const double a = std::fabs(x);
  if (a > k_large || std::fabs(y) > k_large) {
    const double re = std::log(std::hypot(x / 2.0, y / 2.0)) + k_two_ln2;
    return ComplexParts{std::copysign(re, x), std::atan2(y, a)};
  }
  const auto s1 = pycmath_sqrt(1.0 + y, -x);
  if (!s1) return s1;
  const auto s2 = pycmath_sqrt(1.0 - y, x);
  if (!s2) return s2;
  return ComplexParts{std::asinh(s1->re * s2->im - s1->im * s2->re),
                      std::atan2(y, s1->re * s2->re - s1->im * s2->im)};
}

ComplexResult pycmath_atanh(double x, double y) {
  if (!finite_parts(x, y)) return infinite_or_nan("atanh");
  if (x < 0.0) {  // atanh(z) = −atanh(−z)
    auto r = pycmath_atanh(-x, -y);
    if (!r) return r;
    return ComplexParts{-r->re, -r->im};
  }
  const double b = std::fabs(y);
  if (x > k_sqrt_large || b > k_sqrt_large) {
    const double h = std::hypot(x / 2.0, y / 2.0);  // halved: no overflow
    return ComplexParts{x / 4.0 / h / h, std::copysign(k_half_pi, y)};
  }
  if (x == 1.0 && b < k_sqrt_min) {
    if (y == 0.0) return pymath_domain_error();  // the logarithmic pole at ±1
    return ComplexParts{-std::log(std::sqrt(b) / std::sqrt(std::hypot(b, 2.0))),
                        std::copysign(std::atan2(2.0, -b) / 2.0, y)};
  }
  return ComplexParts{std::log1p(4.0 * x / ((1.0 - x) * (1.0 - x) + b * b)) / 4.0,
                      -std::atan2(-2.0 * y, (1.0 - x) * (1.0 + x) - b * b) / 2.0};
}

// asin z = −i asinh(iz), atan z = −i atanh(iz).
ComplexResult pycmath_asin(double x, double y) {
  auto r = pycmath_asinh(-y, x);
  if (!r) return r;
  return ComplexParts{r->im, -r->re};
}

ComplexResult pycmath_atan(double x, double y) {
  auto r = pycmath_atanh(-y, x);
  if (!r) return r;
  return ComplexParts{r->im, -r->re};
}

// --- Magnitude ---

Result<double, PyError> pycmath_abs(double x, double y) {
  double parts[2] = {std::fabs(x), std::fabs(y)};
  if (std::isnan(x) && std::isinf(y)) return std::fabs(y);
  if (std::isinf(x) && std::isnan(y)) return std::fabs(x);
  const double max = parts[0] > parts[1] ? parts[0] : parts[1];
  const double r = py_vector_norm(parts, max, std::isnan(x) || std::isnan(y));
  if (std::isinf(r) && finite_parts(x, y)) return py_overflow();
  return r;
}

// --- Dispatch by name ---

namespace {

enum class CFn : std::uint8_t {
  Exp, Log, Sin, Cos, Tan,
  Sqrt, Cosh, Sinh, Tanh, Acos, Asin, Atan,
  Log10, Acosh, Asinh, Atanh, Phase, Polar, Isnan,
  Isfinite,
  Unknown,
};

CFn find_cfn(std::string_view name) {
  switch (name.size()) {
    case 3:
      if (name == "exp") return CFn::Exp;
      if (name == "log") return CFn::Log;
      if (name == "sin") return CFn::Sin;
      if (name == "cos") return CFn::Cos;
      if (name == "tan") return CFn::Tan;
      break;
    case 4:
      if (name == "sqrt") return CFn::Sqrt;
      if (name == "cosh") return CFn::Cosh;
      if (name == "sinh") return CFn::Sinh;
      if (name == "tanh") return CFn::Tanh;
      if (name == "acos") return CFn::Acos;
      if (name == "asin") return CFn::Asin;
      if (name == "atan") return CFn::Atan;
      break;
    case 5:
      if (name == "log10") return CFn::Log10;
      if (name == "acosh") return CFn::Acosh;
      if (name == "asinh") return CFn::Asinh;
      if (name == "atanh") return CFn::Atanh;
      if (name == "phase") return CFn::Phase;
      if (name == "polar") return CFn::Polar;
      if (name == "isnan") return CFn::Isnan;
      break;
    case 8:
      if (name == "isfinite") return CFn::Isfinite;
      break;
    default: break;
  }
  return CFn::Unknown;
}

PyResult complex_value(const ComplexResult& r) {
  if (!r) return r.error();
  return py_complex(r->re, r->im);
}

}  // namespace

PyResult pycmath_call1(std::string_view name, const PyValue& z) {
  const auto parts = py_to_complex(z);
  if (!parts) {
    std::string message = "unsupported operand for ";
    message += name;
    return py_type_error(std::move(message));
  }
  const auto [x, y] = *parts;
  switch (find_cfn(name)) {
    case CFn::Exp: return complex_value(pycmath_exp(x, y));
    case CFn::Log: return complex_value(pycmath_log(x, y));
    case CFn::Log10: {
      const auto r = pycmath_log(x, y);
      if (!r) return r.error();
      return py_complex(r->re / k_ln10, r->im / k_ln10);
    }
    case CFn::Sqrt: return complex_value(pycmath_sqrt(x, y));
    case CFn::Cos: return complex_value(pycmath_cosh(-y, x));
    case CFn::Sin: return complex_value(pycmath_sin(x, y));
    case CFn::Tan: return complex_value(pycmath_tan(x, y));
    case CFn::Cosh: return complex_value(pycmath_cosh(x, y));
    case CFn::Sinh: return complex_value(pycmath_sinh(x, y));
    case CFn::Tanh: return complex_value(pycmath_tanh(x, y));
    case CFn::Acos: return complex_value(pycmath_acos(x, y));
    case CFn::Asin: return complex_value(pycmath_asin(x, y));
    case CFn::Atan: return complex_value(pycmath_atan(x, y));
    case CFn::Acosh: return complex_value(pycmath_acosh(x, y));
    case CFn::Asinh: return complex_value(pycmath_asinh(x, y));
    case CFn::Atanh: return complex_value(pycmath_atanh(x, y));
    case CFn::Phase: return py_float(std::atan2(y, x));
    case CFn::Polar: {
      const auto r = pycmath_abs(x, y);
      if (!r) return r.error();
      return py_tuple_new({py_float(*r), py_float(std::atan2(y, x))});
    }
    case CFn::Isnan: return py_bool(std::isnan(x) || std::isnan(y));
    case CFn::Isfinite: return py_bool(finite_parts(x, y));
    case CFn::Unknown: break;
  }
  std::string message = "cmath.";
  message += name;
  return py_unsupported(std::move(message));
}

}  // namespace telvar
