// Conversions between the kinds of the numeric tower: any real number to a double, any number to a
// complex pair, exact numbers to rationals and back, big integers to and from the 64-bit Int kind,
// and the float() and int() built-ins. Every operator, comparison and module reaches the numeric
// kinds through these, so their rounding and error words are the runtime's. All are pure.
//
// --- Errors ---
// --- To a double ---
// --- float() and int() ---
// --- Exact rationals ---
// --- Big integers ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "runtime/bigint.h"
#include "runtime/rational.h"
#include "runtime/value.h"

namespace telvar {

// --- Errors ---

// Unsupported "an integer beyond 64 bits".
PyError py_err_int_beyond_64_bits();
// Value "cannot convert float NaN to integer".
PyError py_err_float_nan_to_int();

// Integer results above this many bits are refused (products, int() of a text, binomials).
inline constexpr std::size_t k_max_int_bits = 4194304;
// int() of a text refuses more decimal digits than this.
inline constexpr std::size_t k_int_max_text_digits = 4300;

// --- To a double ---

Result<double, PyError> py_to_f64_slow(const PyValue& v);
// A real number (Bool, Int, BigInt, Float, Fraction, Expr, Mpf) as a double. A BigInt beyond the
// double range fails with Overflow; an expression without a value with Type "Cannot convert
// expression to float"; any other kind with Type "a number is required".
inline Result<double, PyError> py_to_f64(const PyValue& v) {
  if (v.is_float()) [[likely]]
    return v.as_float();
  if (v.is_int() || v.is_bool()) return static_cast<double>(v.as_int());
  return py_to_f64_slow(v);
}

// The nearest double of a big integer (ties to even), or Overflow when that is infinite.
Result<double, PyError> py_bigint_to_f64(mpz_srcptr z);

// (re, im): a Complex's parts; a real number that converts gives (double, 0.0); none otherwise
// (a conversion error is dropped).
std::optional<std::pair<double, double>> py_to_complex(const PyValue& v);

// --- float() and int() ---

// float(): a Str is read as a number text, any other kind goes through py_to_f64.
PyResult py_float(const PyValue& v);
// int(): truncates toward zero; a Str is read as a base-10 integer text.
PyResult py_int(const PyValue& v);

// The value of x truncated toward zero as an Int or BigInt; NaN and the infinities fail with
// Unsupported "an integer beyond 64 bits".
PyResult py_int_from_f64(double x);
// The magnitude of x truncated toward zero; none when x is not finite.
std::optional<Mpz> py_f64_to_biguint(double x);

// --- Exact rationals ---

// The exact binary value of x; NaN fails with Value "cannot convert NaN to integer ratio" and the
// infinities with Overflow.
Result<ExactRational, PyError> py_float_to_ratio(double x);
// Bool, Int and BigInt over 1, a Fraction's own rational; none for every other kind (Float too).
std::optional<ExactRational> py_to_exact_ratio(const PyValue& v);
// The nearest double (ties to even over the whole range, subnormals included; infinity beyond it).
double py_fraction_to_f64(const ExactRational& q);
// The platform's own rational-to-double rounding; none only for a result that is not a number.
std::optional<double> py_ratio_to_f64(const ExactRational& q);

// --- Big integers ---
// py_int_from_bigint and py_int_from_bigint_take (value.h) make integer values.

// As py_int_from_bigint_take, but a magnitude above k_max_int_bits bits is dropped and fails with
// Unsupported "an integer beyond 64 bits". Takes the digits out of z.
PyResult py_int_from_bigint_checked(mpz_ptr z);
std::optional<std::int64_t> py_bigint_to_i64(mpz_srcptr z);
Result<std::int64_t, PyError> py_bigint_to_i64_checked(mpz_srcptr z);
// Bool, Int and BigInt as a big integer; none otherwise.
std::optional<Mpz> py_to_bigint(const PyValue& v);

// Both as 64-bit integers when each is a Bool or an Int; none otherwise.
inline std::optional<std::pair<std::int64_t, std::int64_t>> py_small_int_pair(const PyValue& a,
                                                                              const PyValue& b) {
  if ((a.is_int() || a.is_bool()) && (b.is_int() || b.is_bool())) return std::pair{a.as_int(), b.as_int()};
  return std::nullopt;
}

}  // namespace telvar
