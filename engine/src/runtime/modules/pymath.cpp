// The math module: one-argument functions by name, atan2, hypot, comb, fmod, round, gamma and
// log-gamma, and the exact rounding of fractions the format module shares.
//
// --- Names ---
// --- Exact paths: big integers and fractions ---
// --- One-argument functions ---
// --- Two-argument functions ---
// --- Rounding ---
// --- Gamma and log-gamma ---
// --- Binomial coefficient ---
#include "pymath.h"

#include <gmp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "base/name_word.h"
#include "runtime/arith.h"
#include "runtime/convert.h"

namespace telvar {

PyError pymath_domain_error() { return py_value_error("math domain error"); }

namespace {

// --- Names ---

using Fn1 = PyMath1;

// Each function's name, in the order of PyMath1.
constexpr std::string_view k_fn1_names[] = {
    "exp",   "log",   "sin",   "cos",   "tan",   "erf",   "sqrt",  "log2",  "asin",   "acos",    "atan",
    "sinh",  "cosh",  "tanh",  "fabs",  "ceil",  "erfc",  "expm1", "log10", "log1p",  "asinh",   "acosh",
    "atanh", "isnan", "isinf", "floor", "trunc", "gamma", "lgamma", "radians", "degrees", "isfinite",
};
static_assert(std::size(k_fn1_names) == static_cast<std::size_t>(Fn1::Isfinite) + 1);

std::optional<Fn1> find_fn1(std::string_view name) {
  if (name.empty() || name.size() > 8) return std::nullopt;
  Fn1 fn;
  switch (name_word(name)) {
    // The model's most frequent calls first.
    case name_word("sin"): fn = Fn1::Sin; break;
    case name_word("cos"): fn = Fn1::Cos; break;
    case name_word("sqrt"): fn = Fn1::Sqrt; break;
    case name_word("atan"): fn = Fn1::Atan; break;
    case name_word("tan"): fn = Fn1::Tan; break;
    case name_word("asin"): fn = Fn1::Asin; break;
    case name_word("acos"): fn = Fn1::Acos; break;
    case name_word("exp"): fn = Fn1::Exp; break;
    case name_word("log"): fn = Fn1::Log; break;
    case name_word("atanh"): fn = Fn1::Atanh; break;
    case name_word("floor"): fn = Fn1::Floor; break;
    case name_word("ceil"): fn = Fn1::Ceil; break;
    case name_word("isfinite"): fn = Fn1::Isfinite; break;
    case name_word("erf"): fn = Fn1::Erf; break;
    case name_word("log2"): fn = Fn1::Log2; break;
    case name_word("sinh"): fn = Fn1::Sinh; break;
    case name_word("cosh"): fn = Fn1::Cosh; break;
    case name_word("tanh"): fn = Fn1::Tanh; break;
    case name_word("fabs"): fn = Fn1::Fabs; break;
    case name_word("erfc"): fn = Fn1::Erfc; break;
    case name_word("expm1"): fn = Fn1::Expm1; break;
    case name_word("log10"): fn = Fn1::Log10; break;
    case name_word("log1p"): fn = Fn1::Log1p; break;
    case name_word("asinh"): fn = Fn1::Asinh; break;
    case name_word("acosh"): fn = Fn1::Acosh; break;
    case name_word("isnan"): fn = Fn1::Isnan; break;
    case name_word("isinf"): fn = Fn1::Isinf; break;
    case name_word("trunc"): fn = Fn1::Trunc; break;
    case name_word("gamma"): fn = Fn1::Gamma; break;
    case name_word("lgamma"): fn = Fn1::Lgamma; break;
    case name_word("radians"): fn = Fn1::Radians; break;
    case name_word("degrees"): fn = Fn1::Degrees; break;
    default: return std::nullopt;
  }
  // Equal words with other lengths differ only by trailing NUL bytes ("sin\0").
  if (name.size() != k_fn1_names[static_cast<std::size_t>(fn)].size()) return std::nullopt;
  return fn;
}

bool is_integer_rounding(Fn1 fn) { return fn == Fn1::Floor || fn == Fn1::Ceil || fn == Fn1::Trunc; }
bool is_logarithm(Fn1 fn) { return fn == Fn1::Log || fn == Fn1::Log2 || fn == Fn1::Log10; }

// --- Exact paths: big integers and fractions ---

double pymath_log_by_name(Fn1 fn, double x) {
  switch (fn) {
    case Fn1::Log2: return std::log2(x);
    case Fn1::Log10: return std::log10(x);
    default: return std::log(x);
  }
}

// The logarithm of an integer beyond the double range, from its bit length b:
//   log n = L(f) + m·L(2),  f = n / 2^m correctly rounded, in [0.5, 1)
// so nothing overflows. L(2) is fixed per function (log 2, 1, log10 2).
PyResult exact_big_log(Fn1 fn, mpz_srcptr n) {
  if (mpz_sgn(n) < 0) return pymath_domain_error();
  std::int64_t m = static_cast<std::int64_t>(mpz_sizeinbase(n, 2));
  const auto shift = static_cast<mp_bitcnt_t>(m - 64);
  // The top 64 bits with a sticky bit for everything below them round once, correctly.
  Mpz top;
  mpz_tdiv_q_2exp(top.raw(), n, shift);
  std::uint64_t t = 0;
  mpz_export(&t, nullptr, -1, sizeof t, 0, 0, top.get());
  if (mpz_scan1(n, 0) < shift) t |= 1;
  double f = std::ldexp(static_cast<double>(t), -64);
  if (f == 1.0) {
    f = 0.5;
    ++m;
  }
  const double l2 = fn == Fn1::Log ? std::log(2.0) : fn == Fn1::Log2 ? 1.0 : 0.3010299956639812;
  return py_float(pymath_log_by_name(fn, f) + static_cast<double>(m) * l2);
}

PyResult fraction_rounding(Fn1 fn, const ExactRational& q) {
  Mpz r;
  if (fn == Fn1::Floor)
    mpz_fdiv_q(r.raw(), q.num(), q.den());
  else if (fn == Fn1::Ceil)
    mpz_cdiv_q(r.raw(), q.num(), q.den());
  else
    mpz_tdiv_q(r.raw(), q.num(), q.den());
  return py_int_from_bigint_take(r.raw());
}

// --- One-argument functions ---

// exp, expm1, sinh and cosh: a finite input whose result is NaN or infinite is an error; NaN and
// infinite inputs pass through whatever the C function gives.
PyResult pymath_guarded_result(double x, double r) {
  if (std::isfinite(x)) {
    if (std::isnan(r)) return pymath_domain_error();
    if (std::isinf(r)) return py_overflow();
  }
  return py_float(r);
}

PyResult float_to_integer(Fn1 fn, double x) {
  if (std::isnan(x)) return py_err_float_nan_to_int();
  if (std::isinf(x)) return py_overflow();
  const double r = fn == Fn1::Floor ? std::floor(x) : fn == Fn1::Ceil ? std::ceil(x) : std::trunc(x);
  return py_int_from_f64(r);
}

PyResult from_gamma(Result<double, PyError> r) {
  if (!r) return std::move(r).error();
  return py_float(*r);
}

PyResult apply_fn1(Fn1 fn, const PyValue& v, double x) {
  switch (fn) {
    case Fn1::Exp: return pymath_guarded_result(x, std::exp(x));
    case Fn1::Log:
    case Fn1::Log2:
    case Fn1::Log10:
      if (x <= 0.0) return pymath_domain_error();
      return py_float(pymath_log_by_name(fn, x));
    case Fn1::Sin:
      if (std::isinf(x)) return pymath_domain_error();
      return py_float(std::sin(x));
    case Fn1::Cos:
      if (std::isinf(x)) return pymath_domain_error();
      return py_float(std::cos(x));
    case Fn1::Tan:
      if (std::isinf(x)) return pymath_domain_error();
      return py_float(std::tan(x));
    case Fn1::Erf: return py_float(std::erf(x));
    case Fn1::Sqrt:
      if (x < 0.0) return pymath_domain_error();
      return py_float(std::sqrt(x));
    case Fn1::Asin:
      if (!(std::fabs(x) <= 1.0)) return pymath_domain_error();
      return py_float(std::asin(x));
    case Fn1::Acos:
      if (!(std::fabs(x) <= 1.0)) return pymath_domain_error();
      return py_float(std::acos(x));
    case Fn1::Atan: return py_float(std::atan(x));
    case Fn1::Sinh: return pymath_guarded_result(x, std::sinh(x));
    case Fn1::Cosh: return pymath_guarded_result(x, std::cosh(x));
    case Fn1::Tanh: return py_float(std::tanh(x));
    case Fn1::Fabs: return py_float(std::fabs(x));
    case Fn1::Erfc: return py_float(std::erfc(x));
    case Fn1::Expm1: return pymath_guarded_result(x, std::expm1(x));
    case Fn1::Log1p:
      if (x <= -1.0) return pymath_domain_error();
      return py_float(std::log1p(x));
    case Fn1::Asinh: return py_float(std::asinh(x));
    case Fn1::Acosh:
      if (x < 1.0) return pymath_domain_error();
      return py_float(std::acosh(x));
    case Fn1::Atanh:
      if (std::fabs(x) >= 1.0) return pymath_domain_error();
      return py_float(std::atanh(x));
    case Fn1::Isnan: return py_bool(std::isnan(x));
    case Fn1::Isinf: return py_bool(std::isinf(x));
    case Fn1::Isfinite: return py_bool(std::isfinite(x));
    case Fn1::Ceil:
    case Fn1::Floor:
    case Fn1::Trunc:
      if (v.is_int()) return v;
      return float_to_integer(fn, x);
    case Fn1::Gamma: return from_gamma(pymath_gamma(x));
    case Fn1::Lgamma: return from_gamma(pymath_lgamma(x));
    case Fn1::Radians: return py_float(x * 0.017453292519943295);
    case Fn1::Degrees: return py_float(x * 57.29577951308232);
  }
  throw Defect("apply_fn1: not a math function");
}

}  // namespace

PyResult pymath_call1(Fn1 fn, const PyValue& x) {
  if (x.is_float()) [[likely]]
    return apply_fn1(fn, x, x.as_float());
  if (x.is_bigint()) {
    if (is_integer_rounding(fn)) return x;
    if (is_logarithm(fn)) {
      const auto d = py_bigint_to_f64(x.as_mpz());
      if (!d) return exact_big_log(fn, x.as_mpz());
      return apply_fn1(fn, x, *d);
    }
  } else if (x.is_fraction() && is_integer_rounding(fn)) {
    return fraction_rounding(fn, x.as_fraction());
  }
  const auto d = py_to_f64(x);
  if (!d) return d.error();
  return apply_fn1(fn, x, *d);
}

PyResult pymath_call1(std::string_view name, const PyValue& x) {
  if (const auto fn = find_fn1(name)) [[likely]]
    return pymath_call1(*fn, x);
  // The argument's conversion error comes before the unknown name.
  const auto d = py_to_f64(x);
  if (!d) return d.error();
  std::string message = "math.";
  message += name;
  return py_unsupported(std::move(message));
}

// --- Two-argument functions ---

PyResult pymath_atan2(const PyValue& y, const PyValue& x) {
  const auto yd = py_to_f64(y);
  if (!yd) return yd.error();
  const auto xd = py_to_f64(x);
  if (!xd) return xd.error();
  return py_float(std::atan2(*yd, *xd));
}

PyResult pymath_fmod(const PyValue& x, const PyValue& y) {
  const auto xd = py_to_f64(x);
  if (!xd) return xd.error();
  const auto yd = py_to_f64(y);
  if (!yd) return yd.error();
  if (*yd == 0.0) return pymath_domain_error();
  return py_float(std::fmod(*xd, *yd));
}

PyResult pymath_hypot(const PyValue& x, const PyValue& y) {
  double magnitudes[2];
  double max = 0.0;
  bool nan_seen = false;
  const PyValue* args[2] = {&x, &y};
  for (int i = 0; i < 2; ++i) {
    const auto d = py_to_f64(*args[i]);
    if (!d) return d.error();
    const double a = std::fabs(*d);
    magnitudes[i] = a;
    nan_seen = nan_seen || std::isnan(a);
    if (a > max) max = a;
  }
  return py_float(py_vector_norm(magnitudes, max, nan_seen));
}

// --- Rounding ---

Mpz pymath_round_rational(const ExactRational& q) {
  Mpz f, r;
  mpz_fdiv_qr(f.raw(), r.raw(), q.num(), q.den());  // q = f + r/d with 0 <= r < d
  mpz_mul_2exp(r.raw(), r.get(), 1);
  const int c = mpz_cmp(r.get(), q.den());  // r/d against 1/2
  if (c > 0 || (c == 0 && mpz_odd_p(f.get()))) mpz_add_ui(f.raw(), f.get(), 1);
  return f;
}

PyResult py_round(const PyValue& x) {
  if (x.is_int() || x.is_bigint()) return x;
  if (x.is_fraction()) {
    Mpz r = pymath_round_rational(x.as_fraction());
    return py_int_from_bigint_take(r.raw());
  }
  const auto d = py_to_f64(x);
  if (!d) return d.error();
  if (std::isnan(*d)) return py_err_float_nan_to_int();
  if (std::isinf(*d)) return py_overflow();
  return py_int_from_f64(std::nearbyint(*d));  // the default rounding mode: ties to even
}

// --- Gamma and log-gamma ---

namespace {

// Lanczos approximation with N = 13 and g = 6.024680040776729583740234375, for x > 0:
//   Γ(x) = L_g(x) · (x + g − 1/2)^(x − 1/2) · exp(−(x + g − 1/2)),  L_g(x) = Σ a_i x^i / Σ b_i x^i
// where the b_i are the coefficients of x(x+1)...(x+11) by ascending power.
// Source: C. Lanczos, "A Precision Approximation of the Gamma Function", SIAM J. Numer. Anal.
// Ser. B 1 (1964) 86–96; coefficients as in Boost.Math's lanczos13m53.
constexpr int k_lanczos_n = 13;
constexpr double k_lanczos_g = 6.024680040776729583740234375;
constexpr double k_lanczos_g_minus_half = 5.524680040776729583740234375;
constexpr double k_lanczos_num[k_lanczos_n] = {
    23531376880.41076,  42919803642.6491,  35711959237.35567,  17921034426.03721, 6039542586.352028,
    1439720407.3117216, 248874557.86205417, 31426415.585400194, 2876370.6289353725, 186056.26539522348,
    8071.672002365816,  210.82427775157936, 2.5066282746310002,
};
constexpr double k_lanczos_den[k_lanczos_n] = {
    0.0, 39916800.0, 120543840.0, 150917976.0, 105258076.0, 45995730.0, 13339535.0,
    2637558.0, 357423.0, 32670.0, 1925.0, 66.0, 1.0,
};

// Γ(k) = (k − 1)! for k = 1..23, all exact doubles.
constexpr int k_gamma_integral_n = 23;
constexpr double k_gamma_integral[k_gamma_integral_n] = {
    1.0, 1.0, 2.0, 6.0, 24.0, 120.0, 720.0, 5040.0, 40320.0, 362880.0, 3628800.0, 39916800.0,
    479001600.0, 6227020800.0, 87178291200.0, 1307674368000.0, 20922789888000.0,
    355687428096000.0, 6402373705728000.0, 121645100408832000.0, 2432902008176640000.0,
    51090942171709440000.0, 1124000727777607680000.0,
};

constexpr double k_pi = 3.141592653589793;
constexpr double k_log_pi = 1.1447298858494002;

}  // namespace

double pymath_lanczos_sum(double x) {
  double num = 0.0, den = 0.0;
  if (x < 5.0) {
    for (int i = k_lanczos_n - 1; i >= 0; --i) {
      num = num * x + k_lanczos_num[i];
      den = den * x + k_lanczos_den[i];
    }
  } else {
    // The same ratio in powers of 1/x, which cannot overflow for large x.
    for (int i = 0; i < k_lanczos_n; ++i) {
      num = num / x + k_lanczos_num[i];
      den = den / x + k_lanczos_den[i];
    }
  }
  return num / den;
}

// sin(πx) reduced to |x| mod 2 and to a quarter period first, so that integers give exact zeros
// and half-integers exact ±1.
double pymath_sinpi(double x) {
  const double y = std::fmod(std::fabs(x), 2.0);
  double r;
  switch (static_cast<int>(std::round(2.0 * y))) {
    case 0: r = std::sin(k_pi * y); break;
    case 1: r = std::cos(k_pi * (y - 0.5)); break;
    case 2: r = std::sin(k_pi * (1.0 - y)); break;  // -sin(π(y−1)) would give −0.0 at y = 1
    case 3: r = -std::cos(k_pi * (y - 1.5)); break;
    case 4: r = std::sin(k_pi * (y - 2.0)); break;
    default: return std::numeric_limits<double>::quiet_NaN();
  }
  return std::copysign(1.0, x) * r;
}

Result<double, PyError> pymath_gamma(double x) {
  if (!std::isfinite(x)) {
    if (std::isnan(x) || x > 0.0) return x;
    return pymath_domain_error();
  }
  if (x == 0.0) return pymath_domain_error();
  if (x == std::trunc(x)) {
    if (x < 0.0) return pymath_domain_error();
    if (x <= k_gamma_integral_n) return k_gamma_integral[static_cast<int>(x) - 1];
  }
  const double a = std::fabs(x);
  if (a < 1e-20) {
    const double r = 1.0 / x;  // Γ(x) ~ 1/x near 0
    if (std::isinf(r)) return py_overflow();
    return r;
  }
  if (a > 200.0) {
    if (x < 0.0) return 0.0 / pymath_sinpi(x);  // underflows to a signed zero
    return py_overflow();
  }
  const double y = a + k_lanczos_g_minus_half;
  // The rounding error of y, so that the power below sees the exact a + g − 1/2.
  double z = a > k_lanczos_g_minus_half ? (y - a) - k_lanczos_g_minus_half : (y - k_lanczos_g_minus_half) - a;
  z = z * k_lanczos_g / y;
  double r;
  if (x < 0.0) {
    // Reflection: Γ(x) = −π / (sin(πa) · a · Γ(a)) with a = −x.
    r = -k_pi / pymath_sinpi(a) / a * std::exp(y) / pymath_lanczos_sum(a);
    r -= z * r;
    if (a < 140.0) {
      r /= std::pow(y, a - 0.5);
    } else {
      const double s = std::pow(y, 0.5 * a - 0.25);  // the power in two halves, each finite
      r /= s;
      r /= s;
    }
  } else {
    r = pymath_lanczos_sum(a) / std::exp(y);
    r += z * r;
    if (a < 140.0) {
      r *= std::pow(y, a - 0.5);
    } else {
      const double s = std::pow(y, 0.5 * a - 0.25);
      r *= s;
      r *= s;
    }
  }
  if (std::isinf(r)) return py_overflow();
  return r;
}

Result<double, PyError> pymath_lgamma(double x) {
  if (!std::isfinite(x)) {
    if (std::isnan(x)) return x;
    return std::numeric_limits<double>::infinity();
  }
  if (x == std::floor(x) && x <= 2.0) {
    if (x <= 0.0) return pymath_domain_error();
    return 0.0;  // lgamma(1) = lgamma(2) = 0
  }
  const double a = std::fabs(x);
  if (a < 1e-20) return -std::log(a);
  double r = std::log(pymath_lanczos_sum(a)) - k_lanczos_g;
  r += (a - 0.5) * (std::log(a + k_lanczos_g - 0.5) - 1.0);
  if (x < 0.0) r = k_log_pi - std::log(std::fabs(pymath_sinpi(a))) - std::log(a) - r;  // reflection
  if (std::isinf(r)) return py_overflow();
  return r;
}

// --- Binomial coefficient ---

namespace {

// z *= v without going through `long` where it is 32 bits.
void mul_i64(mpz_ptr z, std::int64_t v) {
  if (v >= LONG_MIN && v <= LONG_MAX) {
    mpz_mul_si(z, z, static_cast<long>(v));
    return;
  }
  Mpz t(v);
  mpz_mul(z, z, t.get());
}

constexpr std::int64_t k_comb_max_small_side = 200000;

}  // namespace

Mpz pymath_range_product(std::int64_t a, std::int64_t b) {
  Mpz p(1);
  if (b < a) return p;
  const std::uint64_t width = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
  if (width > 15) {
    const std::int64_t mid = a + static_cast<std::int64_t>(width / 2);
    Mpz high = pymath_range_product(mid + 1, b);
    p = pymath_range_product(a, mid);
    mpz_mul(p.raw(), p.get(), high.get());
    return p;
  }
  for (std::int64_t i = a;; ++i) {
    mul_i64(p.raw(), i);
    if (i == b) break;
  }
  return p;
}

PyResult pymath_comb(const PyValue& n_value, const PyValue& k_value) {
  const auto n_arg = py_as_i64(n_value);
  if (!n_arg) return n_arg.error();
  const auto k_arg = py_as_i64(k_value);
  if (!k_arg) return k_arg.error();
  const std::int64_t n = *n_arg, k = *k_arg;
  if (n < 0) return py_value_error("n must be a non-negative integer");
  if (k < 0) return py_value_error("k must be a non-negative integer");
  if (k > n) return py_int(0);
  const std::int64_t m = std::min(k, n - k);

  // C(n, i) = C(n, i−1) · (n − i + 1) / i exactly, while the product stays inside 63 bits.
  using u128 = unsigned __int128;
  const u128 limit = static_cast<u128>(INT64_MAX) / (static_cast<u128>(n) + 1);
  u128 acc = 1;
  bool small = true;
  for (std::int64_t i = 1; i <= m; ++i) {
    acc = acc * static_cast<u128>(n - i + 1) / static_cast<u128>(i);
    if (acc > limit) {
      small = false;
      break;
    }
  }
  if (small) return py_int(static_cast<std::int64_t>(acc));

  if (m > k_comb_max_small_side) return py_err_int_beyond_64_bits();
  double bits = 0.0;  // the size of the numerator product
  for (std::int64_t j = 0; j < m; ++j) bits += std::log2(static_cast<double>(n - j));
  if (bits > static_cast<double>(k_max_int_bits)) return py_err_int_beyond_64_bits();
  Mpz num = pymath_range_product(n - m + 1, n);
  const Mpz den = pymath_range_product(2, m);
  mpz_divexact(num.raw(), num.get(), den.get());
  return py_int_from_bigint_checked(num.raw());
}

}  // namespace telvar
