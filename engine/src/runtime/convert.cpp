#include "runtime/convert.h"

// --- Errors ---
// --- To a double ---
// --- Rational to double ---
// --- float() ---
// --- int() ---
// --- Double to integer ---
// --- Exact rationals ---
// --- Big integers ---

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "base/num.h"
#include "runtime/kind_ops.h"
#include "runtime/text.h"
#include "base/unicode.h"

namespace telvar {

static_assert(GMP_NUMB_BITS == 64, "the conversions read GMP limbs as 64-bit words");

namespace {

std::size_t bit_length(mpz_srcptr z) { return mpz_sgn(z) == 0 ? 0 : mpz_sizeinbase(z, 2); }

// Limb i of |z|, 0 past the top.
std::uint64_t limb(mpz_srcptr z, std::size_t i) {
  return i < mpz_size(z) ? static_cast<std::uint64_t>(mpz_getlimbn(z, static_cast<mp_size_t>(i))) : 0;
}

}  // namespace

// --- Errors ---

PyError py_err_int_beyond_64_bits() { return py_unsupported("an integer beyond 64 bits"); }
PyError py_err_float_nan_to_int() { return py_value_error("cannot convert float NaN to integer"); }

// --- To a double ---

Result<double, PyError> py_to_f64_slow(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: return static_cast<double>(v.as_int());
    case PyKind::Float: return v.as_float();
    case PyKind::BigInt: return py_bigint_to_f64(v.as_mpz());
    case PyKind::Fraction: return py_fraction_to_f64(v.as_fraction());
    case PyKind::Expr:
    case PyKind::Poly:
    case PyKind::Mpf:
      if (const auto to_f64 = py_kind_ops(v.kind()).to_f64) return to_f64(v);
      return py_type_error("a number is required");
    default: return py_type_error("a number is required");
  }
}

// Correct rounding without dividing: the top 64 bits of the magnitude with a sticky bit for
// everything below them round exactly as the whole magnitude would in one conversion.
Result<double, PyError> py_bigint_to_f64(mpz_srcptr z) {
  const std::size_t length = bit_length(z);
  double magnitude;
  if (length <= 64) {
    magnitude = static_cast<double>(limb(z, 0));
  } else {
    const std::size_t shift = length - 64;
    const std::size_t word = shift / 64, offset = shift % 64;
    std::uint64_t top = limb(z, word) >> offset;
    if (offset != 0) top |= limb(z, word + 1) << (64 - offset);
    bool sticky = offset != 0 && (limb(z, word) & ((std::uint64_t{1} << offset) - 1)) != 0;
    for (std::size_t i = 0; i < word && !sticky; ++i) sticky = limb(z, i) != 0;
    if (sticky) top |= 1;
    // The exponent stays within int: lengths are bounded by memory, and ldexp saturates to inf.
    const long long scale = static_cast<long long>(shift);
    magnitude = std::ldexp(static_cast<double>(top), scale > 2000 ? 2000 : static_cast<int>(scale));
  }
  if (std::isinf(magnitude)) return py_overflow();
  return mpz_sgn(z) < 0 ? -magnitude : magnitude;
}

std::optional<std::pair<double, double>> py_to_complex(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Complex: return std::pair{v.complex_re(), v.complex_im()};
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::BigInt:
    case PyKind::Float:
    case PyKind::Fraction:
    case PyKind::Mpf:
    case PyKind::Expr: {
      const auto x = py_to_f64(v);
      if (!x) return std::nullopt;
      return std::pair{*x, 0.0};
    }
    default: return std::nullopt;
  }
}

// --- Rational to double ---

// Round half to even over the whole double range. With n and d the magnitudes, n/d is scaled by
// 2^s so that the quotient q has 55 or 56 bits; the remainder r tells a true half from a half
// with more below it. The value lies in [2^e, 2^(e+1)); p bits are kept (fewer when subnormal).
double py_fraction_to_f64(const ExactRational& value) {
  if (value.is_zero()) return 0.0;
  mpz_t n, d, q;
  mpz_init(n);
  mpz_init_set(d, value.den());
  mpz_init(q);
  mpz_abs(n, value.num());
  const long s = static_cast<long>(bit_length(d)) + 55 - static_cast<long>(bit_length(n));
  if (s >= 0)
    mpz_mul_2exp(n, n, static_cast<mp_bitcnt_t>(s));
  else
    mpz_mul_2exp(d, d, static_cast<mp_bitcnt_t>(-s));
  mpz_tdiv_qr(q, n, n, d);  // n now holds the remainder
  const bool exact = mpz_sgn(n) == 0;
  const std::uint64_t quotient = limb(q, 0);  // 55 or 56 bits
  mpz_clears(n, d, q, nullptr);

  const int q_bits = std::bit_width(quotient);
  const long e = q_bits - 1 - s;
  double magnitude = 0.0;
  if (e > 1024) {
    magnitude = HUGE_VAL;
  } else if (e >= -1075) {
    const long p = e >= -1022 ? 53 : e + 1075;
    const int k = q_bits - static_cast<int>(p);  // dropped bits, at least 2
    std::uint64_t kept = quotient >> k;
    const std::uint64_t dropped = quotient & ((std::uint64_t{1} << k) - 1);
    const std::uint64_t half = std::uint64_t{1} << (k - 1);
    if (dropped > half || (dropped == half && (!exact || (kept & 1) != 0))) ++kept;
    // ldexp is exact here (a carry into a new top bit included); past the top it gives inf.
    magnitude = std::ldexp(static_cast<double>(kept), static_cast<int>(e - p + 1));
  }
  return value.sign() < 0 ? -magnitude : magnitude;
}

// The correctly rounded quotient; a reduced rational with a nonzero denominator always has one.
std::optional<double> py_ratio_to_f64(const ExactRational& q) { return py_fraction_to_f64(q); }

// --- float() ---

PyResult py_float(const PyValue& v) {
  if (v.is_str()) {
    if (const auto x = coerce_parse_float(v.str_view())) return py_float(*x);
    auto quoted = py_repr_quoted(v);
    if (!quoted) return std::move(quoted).error();
    return py_value_error("could not convert string to float: " + *quoted);
  }
  const auto x = py_to_f64(v);
  if (!x) return x.error();
  return py_float(*x);
}

// --- int() ---

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

PyError invalid_int_literal(const PyValue& text) {
  auto quoted = py_repr_quoted(text);
  if (!quoted) return std::move(quoted).error();
  return py_value_error("invalid literal for int() with base 10: " + *quoted);
}

// int() of a text: base 10, "_" only between digits, at most 4300 digits.
PyResult int_from_text(const PyValue& text) {
  const std::string_view trimmed = unicode::trim_white_space(text.str_view());
  const bool signed_text = !trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+');
  const std::string_view digits = trimmed.substr(signed_text ? 1 : 0);
  if (digits.empty() || digits.front() == '_' || digits.back() == '_') return invalid_int_literal(text);
  std::string clean;
  clean.reserve(trimmed.size());
  if (signed_text && trimmed[0] == '-') clean += '-';
  const std::size_t sign_length = clean.size();
  char previous = 0;
  for (const char c : digits) {
    if (c == '_') {
      if (previous == '_') return invalid_int_literal(text);
    } else if (is_ascii_digit(c)) {
      clean += c;
    } else {
      return invalid_int_literal(text);
    }
    previous = c;
  }
  const std::size_t count = clean.size() - sign_length;
  if (count > k_int_max_text_digits) {
    return py_value_error("Exceeds the limit (" + std::to_string(k_int_max_text_digits) +
                          " digits) for integer string conversion: value has " + std::to_string(count) +
                          " digits; use sys.set_int_max_str_digits() to increase the limit");
  }
  if (count <= 18) {  // fits in 64 bits whatever the digits
    std::int64_t magnitude = 0;
    for (std::size_t i = sign_length; i < clean.size(); ++i) magnitude = magnitude * 10 + (clean[i] - '0');
    return py_int(sign_length != 0 ? -magnitude : magnitude);
  }
  Mpz z;
  mpz_set_str(z.raw(), clean.c_str(), 10);
  return py_int_from_bigint_checked(z.raw());
}

// int() of a double: the errors of int() first, then the truncation.
PyResult int_from_double(double x) {
  if (std::isnan(x)) return py_err_float_nan_to_int();
  if (std::isinf(x)) return py_overflow();
  return py_int_from_f64(x);
}

PyValue int_truncating(const ExactRational& q) {
  Mpz z;
  mpz_tdiv_q(z.raw(), q.num(), q.den());
  return py_int_from_bigint_take(z.raw());
}

}  // namespace

PyResult py_int(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool: return py_int(v.as_int());
    case PyKind::Int:
    case PyKind::BigInt: return v;
    case PyKind::Float: return int_from_double(v.as_float());
    case PyKind::Fraction: return int_truncating(v.as_fraction());
    case PyKind::Expr:
    case PyKind::Poly:
    case PyKind::Mpf:
      if (const auto to_int = py_kind_ops(v.kind()).to_int) return to_int(v);
      return py_type_error("unsupported operand for int");
    case PyKind::Str: return int_from_text(v);
    default: return py_type_error("unsupported operand for int");
  }
}

// --- Double to integer ---

PyResult py_int_from_f64(double x) {
  if (std::fabs(x) < 9.2e18) return py_int(static_cast<std::int64_t>(x));
  auto magnitude = py_f64_to_biguint(x);
  if (!magnitude) return py_err_int_beyond_64_bits();
  if (x < 0) mpz_neg(magnitude->raw(), magnitude->get());
  return py_int_from_bigint_take(magnitude->raw());
}

std::optional<Mpz> py_f64_to_biguint(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  Mpz z;
  mpz_set_d(z.raw(), std::trunc(std::fabs(x)));  // exact: a double's integer part is an integer
  return z;
}

// --- Exact rationals ---

// |x| = m * 2^(b - 1075) with m the integer mantissa and b the biased exponent.
Result<ExactRational, PyError> py_float_to_ratio(double x) {
  if (std::isnan(x)) return py_value_error("cannot convert NaN to integer ratio");
  if (std::isinf(x)) return py_overflow();
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = biased > 0 ? fraction | (std::uint64_t{1} << 52) : fraction << 1;
  ExactRational result;
  if (m == 0) return result;
  mpz_ptr num = mpq_numref(result.raw());
  mpz_ptr den = mpq_denref(result.raw());
  if (biased >= 1075) {
    bigint_set_u64(num, m);
    mpz_mul_2exp(num, num, static_cast<mp_bitcnt_t>(biased - 1075));
  } else {
    // Lowest terms: the denominator is a power of two, so only common factors of two cancel.
    int power = 1075 - biased;
    const int common = std::min(std::countr_zero(m), power);
    m >>= common;
    power -= common;
    bigint_set_u64(num, m);
    mpz_set_ui(den, 0);
    mpz_setbit(den, static_cast<mp_bitcnt_t>(power));
  }
  if (x < 0) mpz_neg(num, num);
  return result;
}

std::optional<ExactRational> py_to_exact_ratio(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: return ExactRational(v.as_int());
    case PyKind::BigInt: {
      ExactRational result;
      mpz_set(mpq_numref(result.raw()), v.as_mpz());
      return result;
    }
    case PyKind::Fraction: return v.as_fraction();
    default: return std::nullopt;
  }
}

// --- Big integers ---

PyResult py_int_from_bigint_checked(mpz_ptr z) {
  if (bit_length(z) > k_max_int_bits) {
    mpz_set_ui(z, 0);
    return py_err_int_beyond_64_bits();
  }
  return py_int_from_bigint_take(z);
}

std::optional<std::int64_t> py_bigint_to_i64(mpz_srcptr z) {
  if (!bigint_fits_i64(z)) return std::nullopt;
  return bigint_get_i64(z);
}

Result<std::int64_t, PyError> py_bigint_to_i64_checked(mpz_srcptr z) {
  if (!bigint_fits_i64(z)) return py_err_int_beyond_64_bits();
  return bigint_get_i64(z);
}

std::optional<Mpz> py_to_bigint(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: return Mpz(v.as_int());
    case PyKind::BigInt: return Mpz(v.as_mpz());
    default: return std::nullopt;
  }
}

}  // namespace telvar
