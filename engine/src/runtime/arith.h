// The arithmetic operators + - * / // % and unary minus, the power operator **, the set operators
// they share with & and |, and min/max without a key. Every operator takes two values, changes
// neither, and gives a new value or a PyError.
//
// The hot cases (two Ints, two Floats) are inline below: overflow-checked machine arithmetic, no
// allocation; everything else goes to the out-of-line rules in arith.cpp and power.cpp.
//
// --- Limits and small types ---
// --- Operand pairs ---
// --- Operators ---
// --- Helpers the operators share ---
// --- Powers ---
// --- Inline fast paths ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "runtime/meter.h"
#include "runtime/value.h"

namespace telvar {

// --- Limits and small types ---

// Results of more items or characters than this, or past the thread's byte bound (runtime/memory.h),
// fail with a Memory error before anything is allocated (repetition, concatenation).
inline constexpr std::size_t k_arith_max_items = std::size_t{1} << 28;

// The real and imaginary part of a complex number.
struct PyComplexParts {
  double re = 0.0;
  double im = 0.0;
};

// A Bool, Int or BigInt seen as a read-only GMP integer without allocating: the BigInt's own
// digits, or one limb held here for a small integer. The value it was made from must outlive it.
class PyIntView {
 public:
  explicit PyIntView(const PyValue& v) noexcept {
    if (v.is_bigint()) {
      big_ = v.as_mpz();
    } else {
      set_small(v.as_int());
    }
  }
  explicit PyIntView(std::int64_t i) noexcept { set_small(i); }

  mpz_srcptr get() const noexcept {
    return big_ ? big_ : mpz_roinit_n(&z_, &limb_, size_);
  }
  int sign() const noexcept { return big_ ? mpz_sgn(big_) : (size_ > 0) - (size_ < 0); }

 private:
  void set_small(std::int64_t i) noexcept {
    const std::uint64_t mag = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    limb_ = static_cast<mp_limb_t>(mag);
    size_ = i < 0 ? -1 : (i > 0 ? 1 : 0);
  }

  mpz_srcptr big_ = nullptr;
  mutable mp_limb_t limb_ = 0;
  int size_ = 0;
  mutable __mpz_struct z_{};
};
static_assert(sizeof(mp_limb_t) == 8, "one limb must hold a 64-bit magnitude");

// A Bool, Int, BigInt or Fraction seen as a read-only GMP rational without allocating (an integer
// over one). The value it was made from must outlive it.
class PyRatioView {
 public:
  explicit PyRatioView(const PyValue& v) noexcept
      : frac_(v.is_fraction() ? v.as_fraction().get() : nullptr), num_(v.is_fraction() ? PyIntView(0) : PyIntView(v)) {}

  mpq_srcptr get() const noexcept {
    if (frac_) return frac_;
    // GMP has no read-only rational initialiser: the two parts are read-only integers.
    q_._mp_num = *num_.get();
    q_._mp_den = *mpz_roinit_n(&den_, &one_, 1);
    return &q_;
  }

 private:
  mpq_srcptr frac_;
  PyIntView num_;
  mutable mp_limb_t one_ = 1;
  mutable __mpz_struct den_{};
  mutable __mpq_struct q_{};
};

// --- Operand pairs ---
// Each answers nothing when the pair does not fit its rule.

// At least one is a BigInt and each is a Bool, Int or BigInt.
std::optional<std::pair<PyIntView, PyIntView>> py_bigint_pair(const PyValue& a, const PyValue& b);
// At least one is a Complex and both convert with py_to_complex.
std::optional<std::pair<PyComplexParts, PyComplexParts>> py_complex_pair(const PyValue& a, const PyValue& b);
// At least one is a Fraction and the other a Bool, Int, BigInt or Fraction.
std::optional<std::pair<PyRatioView, PyRatioView>> py_exact_ratio_pair(const PyValue& a, const PyValue& b);
// One is a Fraction and the other a Float: both as doubles, in operand order.
std::optional<std::pair<double, double>> py_fraction_float_pair(const PyValue& a, const PyValue& b);

// A Fraction, Int or Bool whose numerator and denominator both fit in 63 bits, as machine integers:
// the operands of the small-fraction paths (machine arithmetic, GMP past 63 bits).
struct PySmallRatio {
  std::int64_t num, den;  // reduced, den > 0, |num| and den at most INT64_MAX
};
// At least one is a Fraction and both are small.
bool py_small_ratio_pair(const PyValue& a, const PyValue& b, PySmallRatio& x, PySmallRatio& y);

// --- Operators ---
// + - * / count one unit of work first and hand Mpf, Expr and Poly operands to their modules;
// // % and unary minus do neither.

inline PyResult py_add(const PyValue& a, const PyValue& b);
inline PyResult py_sub(const PyValue& a, const PyValue& b);
inline PyResult py_mul(const PyValue& a, const PyValue& b);
inline PyResult py_truediv(const PyValue& a, const PyValue& b);
inline PyResult py_floordiv(const PyValue& a, const PyValue& b);
inline PyResult py_mod(const PyValue& a, const PyValue& b);
PyResult py_neg(const PyValue& v);

// The rules after the inline fast paths (the work unit already counted).
PyResult py_add_rules(const PyValue& a, const PyValue& b);
PyResult py_sub_rules(const PyValue& a, const PyValue& b);
PyResult py_mul_rules(const PyValue& a, const PyValue& b);
PyResult py_truediv_rules(const PyValue& a, const PyValue& b);
PyResult py_floordiv_rules(const PyValue& a, const PyValue& b);
PyResult py_mod_rules(const PyValue& a, const PyValue& b);

// Str + Str: the two texts in one new Str, or a Memory error past the bounds (the work unit
// already counted). Out of line, with the rules of +: the inline + stays small for numbers.
PyResult py_str_concat(const PyStr& x, const PyStr& y);

// --- Helpers the operators share ---

// & | or - of two Lists/Sets (a Set in the left operand's order), or | of two Dicts (merged, the
// right side's value winning); nothing for any other pairing.
std::optional<PyValue> py_set_binop(const PyValue& a, const PyValue& b, char op);

// Python's divmod of two doubles: the floor quotient and the remainder (sign of y); ZeroDivision
// when y is zero.
Result<std::pair<double, double>, PyError> py_float_divmod(double x, double y);

// The Euclidean norm of non-negative magnitudes without overflow or underflow; `max` is their
// largest, `nan_seen` tells that a NaN was among the inputs. Tiny elements are rescaled in place.
double py_vector_norm(std::span<double> v, double max, bool nan_seen);

// The exact a - b, an Int when it fits, else a BigInt.
PyValue py_bigint_sub_i64(std::int64_t a, std::int64_t b);

// A Fraction value, also when its denominator is 1.
inline PyValue py_fraction_new(ExactRational r) { return py_fraction(std::move(r)); }

// min() or max() without a key: the items of one iterable argument, or the arguments themselves.
PyResult py_min_max(std::span<const PyValue> args, bool want_max);

// --- Powers ---

// base ** exponent.
PyResult py_pow(const PyValue& base, const PyValue& exponent);
// b ** e for |b| >= 2 and e >= 0, refused with Unsupported "an integer beyond 64 bits" when
// (bitlen(|b|) - 1) * e exceeds 4194304.
PyResult py_bigint_pow(mpz_srcptr b, std::int64_t e);
// r ** n exactly; ZeroDivision for 0 ** negative, Unsupported "an exact power beyond 100000".
Result<ExactRational, PyError> py_fraction_powi(const ExactRational& r, std::int64_t n);
// x ** y with Python's special cases: a Float, or a Complex for a negative base and a fractional
// exponent; ZeroDivision or Overflow.
PyResult py_float_pow(double x, double y);
// (a + bi) ** (c + di); ZeroDivision or Overflow.
Result<PyComplexParts, PyError> py_complex_pow(double a, double b, double c, double d);

// --- Inline fast paths ---
// The two-Int, two-Float and Int-with-Float cases of + - * / alone, before any work is counted: the
// result, or nothing when the pair needs the rules. The operators and the model's formula wrapper
// share them, so both give the same values.

// Two Floats, or an Int and a Float in either order: both as doubles, converted as the rules do.
inline bool py_float_pair_fast(const PyValue& a, const PyValue& b, double& x, double& y) noexcept {
  if (a.is_float())
    x = a.as_float();
  else if (a.is_int())
    x = static_cast<double>(a.as_int());
  else
    return false;
  if (b.is_float())
    y = b.as_float();
  else if (b.is_int())
    y = static_cast<double>(b.as_int());
  else
    return false;
  return a.is_float() || b.is_float();
}

inline std::optional<PyValue> py_add_fast(const PyValue& a, const PyValue& b) noexcept {
  if (a.is_int() && b.is_int()) [[likely]] {
    std::int64_t r;
    if (!__builtin_add_overflow(a.as_int(), b.as_int(), &r)) [[likely]]
      return PyValue::make_int(r);
  } else if (a.is_float() && b.is_float()) {
    return PyValue::make_float(a.as_float() + b.as_float());
  } else if (double x, y; py_float_pair_fast(a, b, x, y)) {
    return PyValue::make_float(x + y);
  }
  return std::nullopt;
}

inline std::optional<PyValue> py_sub_fast(const PyValue& a, const PyValue& b) noexcept {
  if (a.is_int() && b.is_int()) [[likely]] {
    std::int64_t r;
    if (!__builtin_sub_overflow(a.as_int(), b.as_int(), &r)) [[likely]]
      return PyValue::make_int(r);
  } else if (a.is_float() && b.is_float()) {
    return PyValue::make_float(a.as_float() - b.as_float());
  } else if (double x, y; py_float_pair_fast(a, b, x, y)) {
    return PyValue::make_float(x - y);
  }
  return std::nullopt;
}

inline std::optional<PyValue> py_mul_fast(const PyValue& a, const PyValue& b) noexcept {
  if (a.is_int() && b.is_int()) [[likely]] {
    std::int64_t r;
    if (!__builtin_mul_overflow(a.as_int(), b.as_int(), &r)) [[likely]]
      return PyValue::make_int(r);
  } else if (a.is_float() && b.is_float()) {
    return PyValue::make_float(a.as_float() * b.as_float());
  } else if (double x, y; py_float_pair_fast(a, b, x, y)) {
    return PyValue::make_float(x * y);
  }
  return std::nullopt;
}

inline std::optional<PyValue> py_truediv_fast(const PyValue& a, const PyValue& b) noexcept {
  if (double x, y; py_float_pair_fast(a, b, x, y)) [[likely]] {
    if (y != 0.0) [[likely]]
      return PyValue::make_float(x / y);
  } else if (a.is_int() && b.is_int()) {
    if (b.as_int() != 0) [[likely]]
      return PyValue::make_float(static_cast<double>(a.as_int()) / static_cast<double>(b.as_int()));
  }
  return std::nullopt;
}

// The four counted operators are always taken inline: in a large caller the compiler otherwise keeps
// them as calls, and the call costs as much as the operation.
[[gnu::always_inline]] inline PyResult py_add(const PyValue& a, const PyValue& b) {
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  if (auto r = py_add_fast(a, b)) [[likely]]
    return std::move(*r);
  return py_add_rules(a, b);
}

[[gnu::always_inline]] inline PyResult py_sub(const PyValue& a, const PyValue& b) {
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  if (auto r = py_sub_fast(a, b)) [[likely]]
    return std::move(*r);
  return py_sub_rules(a, b);
}

[[gnu::always_inline]] inline PyResult py_mul(const PyValue& a, const PyValue& b) {
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  if (auto r = py_mul_fast(a, b)) [[likely]]
    return std::move(*r);
  return py_mul_rules(a, b);
}

[[gnu::always_inline]] inline PyResult py_truediv(const PyValue& a, const PyValue& b) {
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  if (auto r = py_truediv_fast(a, b)) [[likely]]
    return std::move(*r);
  return py_truediv_rules(a, b);
}

inline PyResult py_floordiv(const PyValue& a, const PyValue& b) {
  if (a.is_int() && b.is_int()) [[likely]] {
    const std::int64_t x = a.as_int(), y = b.as_int();
    if (y > 0 || y < -1) [[likely]] {
      const std::int64_t q = x / y;
      return PyValue::make_int(q - ((x % y != 0) & ((x < 0) != (y < 0))));
    }
  }
  return py_floordiv_rules(a, b);
}

inline PyResult py_mod(const PyValue& a, const PyValue& b) {
  if (a.is_int() && b.is_int()) [[likely]] {
    const std::int64_t x = a.as_int(), y = b.as_int();
    if (y > 0 || y < -1) [[likely]] {
      const std::int64_t m = x % y;
      return PyValue::make_int(m != 0 && ((m < 0) != (y < 0)) ? m + y : m);
    }
  }
  return py_mod_rules(a, b);
}

}  // namespace telvar
