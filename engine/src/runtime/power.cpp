// The power operator ** and its kernels (declared in arith.h).
//
// --- Kernels: integers and rationals ---
// --- Kernels: doubles and complex numbers ---
// --- py_pow ---

#include <cmath>
#include <cstdint>

#include "runtime/arith.h"
#include "runtime/arith_internal.h"
#include "runtime/convert.h"
#include "runtime/kind_ops.h"

namespace telvar {

using arith_detail::complex_div;
using arith_detail::is_plain_number;
using arith_detail::is_small_int;
using arith_detail::unsupported_operand;

namespace {

// Exact rational powers refuse larger exponents.
constexpr std::int64_t k_max_exact_exponent = 100000;
// Complex powers with an integral exponent up to this size use repeated squaring.
constexpr double k_max_squaring_exponent = 100.0;

// The lower estimate (bitlen(|b|) - 1) * e of the size of b ** e passes the integer limit.
bool power_too_big(mpz_srcptr b, std::uint64_t e) {
  const std::uint64_t l = mpz_sizeinbase(b, 2);
  return static_cast<unsigned __int128>(l - 1) * e > k_max_int_bits;
}

}  // namespace

// --- Kernels: integers and rationals ---

PyResult py_bigint_pow(mpz_srcptr b, std::int64_t e) {
  if (power_too_big(b, static_cast<std::uint64_t>(e))) return py_err_int_beyond_64_bits();
  // With |b| >= 2 the estimate bounds e by the limit, so it fits GMP's exponent type everywhere.
  Mpz r;
  mpz_pow_ui(r.raw(), b, static_cast<unsigned long>(e));
  return py_int_from_bigint_take(r.raw());
}

Result<ExactRational, PyError> py_fraction_powi(const ExactRational& r, std::int64_t n) {
  if (n > k_max_exact_exponent || n < -k_max_exact_exponent) return py_unsupported("an exact power beyond 100000");
  ExactRational base = r;
  if (n < 0) {
    if (base.is_zero()) return py_zero_division();
    mpq_inv(base.raw(), base.get());
    n = -n;
  }
  // Numerator and denominator are integer results: the integer size limit applies to each.
  if (power_too_big(base.num(), static_cast<std::uint64_t>(n)) || power_too_big(base.den(), static_cast<std::uint64_t>(n)))
    return py_err_int_beyond_64_bits();
  // Powers of coprime parts stay coprime, so the result is already reduced.
  ExactRational out;
  mpz_pow_ui(mpq_numref(out.raw()), base.num(), static_cast<unsigned long>(n));
  mpz_pow_ui(mpq_denref(out.raw()), base.den(), static_cast<unsigned long>(n));
  return out;
}

// --- Kernels: doubles and complex numbers ---

Result<PyComplexParts, PyError> py_complex_pow(double a, double b, double c, double d) {
  PyComplexParts r;
  if (d == 0.0 && c == std::trunc(c) && std::fabs(c) <= k_max_squaring_exponent) {
    const auto n = static_cast<std::int64_t>(c);
    // Repeated squaring over the bits of |n|, products computed plainly.
    std::uint64_t m = static_cast<std::uint64_t>(n < 0 ? -n : n);
    PyComplexParts acc{1.0, 0.0}, p{a, b};
    while (m != 0) {
      if (m & 1) acc = {acc.re * p.re - acc.im * p.im, acc.re * p.im + acc.im * p.re};
      p = {p.re * p.re - p.im * p.im, p.re * p.im + p.im * p.re};
      m >>= 1;
    }
    if (n > 0) {
      r = acc;
    } else {
      auto q = complex_div(1.0, 0.0, acc.re, acc.im);
      if (!q) return q.error();
      r = *q;
    }
  } else if (c == 0.0 && d == 0.0) {
    r = {1.0, 0.0};
  } else if (a == 0.0 && b == 0.0) {
    if (c < 0.0 || d != 0.0) return py_zero_division();  // NaN != 0 holds too
    r = {0.0, 0.0};
  } else {
    const double v = std::hypot(a, b);
    double len = std::pow(v, c);
    const double at = std::atan2(b, a);
    double phase = at * c;
    if (d != 0.0) {
      len /= std::exp(at * d);
      phase += d * std::log(v);
    }
    r = {len * std::cos(phase), len * std::sin(phase)};
  }
  const bool finite_in = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
  if (finite_in && !(std::isfinite(r.re) && std::isfinite(r.im))) return py_overflow();
  return r;
}

PyResult py_float_pow(double x, double y) {
  if (y == 0.0) return PyValue::make_float(1.0);
  if (std::isnan(x)) return PyValue::make_float(x);
  if (std::isnan(y)) return PyValue::make_float(x == 1.0 ? 1.0 : y);
  if (std::isfinite(y)) {
    if (y < 0.0 && x == 0.0) return py_zero_division();
    if (x < 0.0 && y != std::trunc(y)) {
      auto c = py_complex_pow(x, 0.0, y, 0.0);
      if (!c) return c.error();
      return py_complex(c->re, c->im);
    }
  }
  const double r = std::pow(x, y);
  if (std::isfinite(y) && std::isfinite(x) && std::isinf(r)) return py_overflow();
  return PyValue::make_float(r);
}

// --- py_pow ---

namespace {

// Rule 7: x then y as doubles.
PyResult float_power(const PyValue& x, const PyValue& y) {
  auto fx = py_to_f64(x);
  if (!fx) return fx.error();
  auto fy = py_to_f64(y);
  if (!fy) return fy.error();
  return py_float_pow(*fx, *fy);
}

bool is_real_kind(const PyValue& v) { return is_plain_number(v) || v.is_fraction(); }

PyResult fraction_power(const PyValue& x, const PyValue& y) {
  std::int64_t e;
  if (is_small_int(y)) {
    e = y.as_int();
  } else if (y.is_fraction() && y.as_fraction().is_integer()) {
    auto n = py_bigint_to_i64_checked(y.as_fraction().num());
    if (!n) return n.error();
    e = *n;
  } else {
    if (is_real_kind(x)) return float_power(x, y);
    return unsupported_operand("**");
  }
  if (py_is_int_like(x)) {
    if (e >= 0) return py_pow(x, PyValue::make_int(e));
    auto r = py_fraction_powi(*py_to_exact_ratio(x), e);
    if (!r) return r.error();
    return py_fraction_new(std::move(*r));
  }
  if (x.is_float() || x.is_mpf()) return float_power(x, y);
  if (x.is_fraction()) {
    auto r = py_fraction_powi(x.as_fraction(), e);
    if (!r) return r.error();
    return py_fraction_new(std::move(*r));
  }
  return unsupported_operand("**");
}

PyResult small_int_power(std::int64_t f, std::int64_t e) {
  if (e < 0) {
    if (f == 0) return py_zero_division();
    return py_float_pow(static_cast<double>(f), static_cast<double>(e));
  }
  if (f == -1) return PyValue::make_int((e & 1) ? -1 : 1);
  if (f == 0) return PyValue::make_int(e == 0 ? 1 : 0);
  if (f == 1) return PyValue::make_int(1);
  if (e >= (std::int64_t{1} << 32)) return py_err_int_beyond_64_bits();
  std::int64_t acc = 1, p = f;
  for (std::int64_t m = e; m != 0;) {
    if ((m & 1) && __builtin_mul_overflow(acc, p, &acc)) break;
    m >>= 1;
    if (m == 0) return PyValue::make_int(acc);
    if (__builtin_mul_overflow(p, p, &p)) break;
  }
  if (e == 0) return PyValue::make_int(1);
  const PyIntView big(f);
  return py_bigint_pow(big.get(), e);
}

}  // namespace

PyResult py_pow(const PyValue& x, const PyValue& y) {
  if (x.is_float()) {
    if (y.is_float()) return py_float_pow(x.as_float(), y.as_float());
    // A Float with an Int or Bool: no other rule takes the pair, and the fallback converts the
    // integer exactly as this does (x ** 2 of the formulas).
    if (is_small_int(y)) return py_float_pow(x.as_float(), static_cast<double>(y.as_int()));
  } else if (y.is_float() && is_small_int(x)) {
    return py_float_pow(static_cast<double>(x.as_int()), y.as_float());
  }
  if (auto r = py_kind_binop(x, y, "**")) return std::move(*r);
  if (x.is_complex() || y.is_complex()) {
    const auto a = py_to_complex(x);
    const auto b = py_to_complex(y);
    if (a && b) {
      auto r = py_complex_pow(a->first, a->second, b->first, b->second);
      if (!r) return r.error();
      return py_complex(r->re, r->im);
    }
  }
  if (x.is_fraction() || y.is_fraction()) return fraction_power(x, y);
  if (is_small_int(x) && is_small_int(y)) return small_int_power(x.as_int(), y.as_int());
  if (auto p = py_bigint_pair(x, y)) {
    const PyIntView& base = p->first;
    const PyIntView& exponent = p->second;
    if (exponent.sign() < 0) return float_power(x, y);
    if (mpz_cmpabs_ui(base.get(), 1) <= 0) {  // 0, 1 or -1 (only a small base)
      const std::int64_t f = x.as_int();
      if (f == -1) return PyValue::make_int(mpz_odd_p(exponent.get()) ? -1 : 1);
      return PyValue::make_int(f);
    }
    const auto e = py_bigint_to_i64(exponent.get());
    if (!e) return py_err_int_beyond_64_bits();
    return py_bigint_pow(base.get(), *e);
  }
  if (!is_plain_number(x) || !is_plain_number(y)) return unsupported_operand("**");
  return float_power(x, y);
}

}  // namespace telvar
