// The model's formula layer: a thin value wrapper over the runtime so that a procedure reads like its
// formulas while every step is the runtime's own operation, in the written order and grouping.
//
//   V central(const V& E, const V& phi) {                 // E: an Ellipsoid dict, phi: radians
//     const V s = sin(phi);                                // pymath_call1(PyMath1::Sin, phi)
//     const V w = sqrt(1 - E["e2"] * s * s);               // Int 1, py_getitem, py_mul, py_mul, py_sub
//     if (w <= 0.0) raise(py_value_error("flat"));        // py_le, then a Value error
//     return tuple_of(E["a"] / w, pow(w, 2));              // py_truediv, py_pow, a new Tuple
//   }
//   PyResult r = run_guarded([&] { return central(E, phi); });   // the one catch: value or PyError
//
// - A failing step throws PyRaise carrying the runtime's PyError unchanged. Kernels of the model take
//   and return V and let it pass; each procedure boundary catches it exactly once with run_guarded.
//   PyRaise never leaves the model layer, and never crosses a runtime frame: functions made with
//   make_function catch inside their body.
// - Whole numbers written in formulas (1, 2) are Int constants and decimals (1.0, 1e-15) Floats, as
//   the runtime's mixed arithmetic expects; a bare V() is None.
// - Comparisons return bool through py_lt/py_le (each counts one unit of work); a > b is b < a and
//   a >= b is b <= a. == and != are py_eq, which never fails.
// - C++ leaves the order of the two operands of one operator open: where a formula reads a value
//   whose failure must come first, name it in a local before the expression.
// - Python operators without a C++ spelling are functions: floordiv (//), pow (**).
//
// --- Raising ---
// --- The value wrapper ---
// --- Operators ---
// --- Math module and built-ins ---
// --- Containers and calls ---
// --- The procedure boundary ---
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/arith.h"
#include "runtime/compare.h"
#include "runtime/modules/pymath.h"
#include "runtime/value.h"

namespace telvar::model {

// --- Raising ---

// The runtime error of a failed step, in flight between the step and the procedure boundary.
struct PyRaise {
  PyError error;
};

[[noreturn]] void raise(PyError error);

// --- The value wrapper ---

class V {
 public:
  V() noexcept = default;  // None
  V(PyValue v) noexcept : v_(std::move(v)) {}
  V(int i) noexcept : v_(PyValue::make_int(i)) {}
  V(long i) noexcept : v_(PyValue::make_int(i)) {}
  V(long long i) noexcept : v_(PyValue::make_int(static_cast<std::int64_t>(i))) {}
  V(double f) noexcept : v_(PyValue::make_float(f)) {}

  static V boolean(bool b) noexcept { return V(PyValue::make_bool(b)); }
  static V str(std::string_view text) { return V(py_str_new(text)); }

  // The value of a runtime result, or the raise of its error.
  static V take(PyResult&& r) {
    if (!r) [[unlikely]]
      raise(std::move(r).error());
    return V(std::move(r).value());
  }

  const PyValue& py() const& noexcept { return v_; }
  PyValue py() && noexcept { return std::move(v_); }

  // Python's truth of the value (py_truthy); never fails.
  explicit operator bool() const noexcept { return py_truthy(v_); }

  // Subscripts (py_getitem): a dict by a str key, a list or tuple by an integer index.
  V operator[](std::string_view key) const;
  V operator[](int index) const;
  V operator[](const V& key) const;

  // Calls a function value with positional arguments (py_call).
  template <class... A>
  V operator()(const A&... args) const;

  // receiver.name(args) (py_call_method).
  template <class... A>
  V method(std::string_view name, const A&... args) const;

  V& operator+=(const V& o);  // py_iadd
  V& operator-=(const V& o);
  V& operator*=(const V& o);
  V& operator/=(const V& o);

 private:
  PyValue v_;
};

// --- Operators ---

// + - * / < <= count their unit of work, take the two-Int and two-Float cases inline and leave
// everything else, the failures included, to calls out of line: the inline part needs no stack
// frame, so it costs a caller little more than the arithmetic itself.
namespace detail {
[[noreturn]] void raise_work_limit();
V add_rules(const V& a, const V& b);  // the runtime's rules after the fast paths (py_add_rules ...)
V sub_rules(const V& a, const V& b);
V mul_rules(const V& a, const V& b);
V truediv_rules(const V& a, const V& b);
bool lt_rules(const V& a, const V& b);
bool le_rules(const V& a, const V& b);
V pow_rules(const V& base, const V& exponent);  // py_pow
V math1_rules(PyMath1 fn, const V& x);          // pymath_call1
}  // namespace detail

inline V operator+(const V& a, const V& b) {
  if (!py_work_tick()) [[unlikely]]
    detail::raise_work_limit();
  if (auto r = py_add_fast(a.py(), b.py())) [[likely]]
    return V(std::move(*r));
  return detail::add_rules(a, b);
}
inline V operator-(const V& a, const V& b) {
  if (!py_work_tick()) [[unlikely]]
    detail::raise_work_limit();
  if (auto r = py_sub_fast(a.py(), b.py())) [[likely]]
    return V(std::move(*r));
  return detail::sub_rules(a, b);
}
inline V operator*(const V& a, const V& b) {
  if (!py_work_tick()) [[unlikely]]
    detail::raise_work_limit();
  if (auto r = py_mul_fast(a.py(), b.py())) [[likely]]
    return V(std::move(*r));
  return detail::mul_rules(a, b);
}
inline V operator/(const V& a, const V& b) {
  if (!py_work_tick()) [[unlikely]]
    detail::raise_work_limit();
  if (auto r = py_truediv_fast(a.py(), b.py())) [[likely]]
    return V(std::move(*r));
  return detail::truediv_rules(a, b);
}
inline V operator%(const V& a, const V& b) { return V::take(py_mod(a.py(), b.py())); }
inline V floordiv(const V& a, const V& b) { return V::take(py_floordiv(a.py(), b.py())); }
V operator-(const V& a);                  // py_neg

inline bool operator<(const V& a, const V& b) {
  if (!py_work_tick()) [[unlikely]]
    detail::raise_work_limit();
  if (const auto r = py_lt_fast(a.py(), b.py())) [[likely]]
    return *r;
  return detail::lt_rules(a, b);
}
inline bool operator<=(const V& a, const V& b) {
  if (!py_work_tick()) [[unlikely]]
    detail::raise_work_limit();
  if (const auto r = py_le_fast(a.py(), b.py())) [[likely]]
    return *r;
  return detail::le_rules(a, b);
}
inline bool operator>(const V& a, const V& b) { return b < a; }
inline bool operator>=(const V& a, const V& b) { return b <= a; }
inline bool operator==(const V& a, const V& b) { return py_eq(a.py(), b.py()); }

namespace detail {
// C's pow, out of line: with a constant exponent the compiler may rewrite a visible call (pow(x, 2.0)
// becomes x * x), which is not always the same double.
double c_pow(double x, double y);

// C's pow(x, 2.0), through the product where that is provably the same double: pow's error is under
// 0.55 units in the last place (0.52 with fma), so when x * x is within 7/16 of a unit of the exact
// square (the fma gives its rounding error exactly) every other double is more than 0.56 units away,
// too far for pow to give it.
// Near-ties, powers of two (whose units differ on either side) and very small or large squares go to
// pow itself.
inline double square_as_pow(double x) {
  const double p = x * x;
  if (p >= 0x1p-968 && p <= 0x1p1000) [[likely]] {
    const auto bits = std::bit_cast<std::uint64_t>(p);
    if ((bits & 0x000FFFFFFFFFFFFFull) != 0) [[likely]] {
      const double unit = std::bit_cast<double>((bits & 0x7FF0000000000000ull) - (std::uint64_t{52} << 52));
      if (std::fabs(std::fma(x, x, -p)) <= 0.4375 * unit) [[likely]]
        return p;
    }
  }
  return c_pow(x, 2.0);
}

// The runtime's Float power where it is C's pow: a finite nonzero base and exponent (`integral` when
// the exponent is an Int), a negative base only to an integral exponent, and a finite result.
inline bool float_pow_fast(double x, double y, bool integral, double& r) {
  if (std::isfinite(x) && x != 0.0 && std::isfinite(y) && y != 0.0 && (x > 0.0 || integral)) [[likely]] {
    r = y == 2.0 ? square_as_pow(x) : c_pow(x, y);
    return std::isfinite(r);
  }
  return false;
}
}  // namespace detail

// A Float to a Float or Int power on the fast path above; everything else is the runtime's py_pow.
inline V pow(const V& base, const V& exponent) {
  if (base.py().is_float()) [[likely]] {
    double r;
    if (exponent.py().is_int()) {
      if (detail::float_pow_fast(base.py().as_float(), static_cast<double>(exponent.py().as_int()), true, r))
        [[likely]]
        return V(r);
    } else if (exponent.py().is_float()) {
      if (detail::float_pow_fast(base.py().as_float(), exponent.py().as_float(), false, r)) [[likely]]
        return V(r);
    }
  }
  return detail::pow_rules(base, exponent);
}

inline V& V::operator-=(const V& o) { return *this = *this - o; }
inline V& V::operator*=(const V& o) { return *this = *this * o; }
inline V& V::operator/=(const V& o) { return *this = *this / o; }

// --- Math module and built-ins ---
// One-argument functions go through pymath_call1 by the function's identity (math1 by its name);
// the result kinds are the module's.

// sin, cos, sqrt, exp and log of a Float inside their domain are worked out inline with the very C
// function the math module calls; everything else, the errors included, goes to the module.

V math1(std::string_view name, const V& x);
inline V sin(const V& x) {
  if (x.py().is_float() && !std::isinf(x.py().as_float())) [[likely]]
    return V(std::sin(x.py().as_float()));
  return detail::math1_rules(PyMath1::Sin, x);
}
inline V cos(const V& x) {
  if (x.py().is_float() && !std::isinf(x.py().as_float())) [[likely]]
    return V(std::cos(x.py().as_float()));
  return detail::math1_rules(PyMath1::Cos, x);
}
V tan(const V& x);
V asin(const V& x);
V acos(const V& x);
V atan(const V& x);
V sinh(const V& x);
V cosh(const V& x);
V tanh(const V& x);
V asinh(const V& x);
V atanh(const V& x);
V log1p(const V& x);  // log(1 + x) and exp(x) − 1 without the cancellation near x = 0
V expm1(const V& x);
inline V sqrt(const V& x) {
  if (x.py().is_float() && x.py().as_float() >= 0.0) [[likely]]
    return V(std::sqrt(x.py().as_float()));
  return detail::math1_rules(PyMath1::Sqrt, x);
}
// A finite input whose result is not finite is the module's error.
inline V exp(const V& x) {
  if (x.py().is_float()) [[likely]] {
    const double r = std::exp(x.py().as_float());
    if (std::isfinite(r)) [[likely]]
      return V(r);
  }
  return detail::math1_rules(PyMath1::Exp, x);
}
inline V log(const V& x) {
  if (x.py().is_float() && x.py().as_float() > 0.0) [[likely]]
    return V(std::log(x.py().as_float()));
  return detail::math1_rules(PyMath1::Log, x);
}
V floor(const V& x);  // an Int
V ceil(const V& x);   // an Int
bool isfinite(const V& x);                                 // math.isfinite; a non-number raises

V atan2(const V& y, const V& x);      // pymath_atan2
V hypot(const V& x, const V& y);      // pymath_hypot
V fmod(const V& x, const V& y);       // pymath_fmod
V copysign(const V& x, const V& y);   // py_copysign
V round(const V& x);                  // round(x): an Int, ties to even
V abs_rules(const V& x);              // py_abs
inline V abs(const V& x) {            // a Float's is fabs, inline
  if (x.py().is_float()) [[likely]]
    return V(std::fabs(x.py().as_float()));
  return abs_rules(x);
}
V max(const V& a, const V& b);        // py_min_max: b replaces a only when greater
V min(const V& a, const V& b);
V max_of(const V& iterable);          // max(iterable)
V min_of(const V& iterable);
V float_of_rules(const V& x);         // float(x)
inline V float_of(const V& x) {       // a Float is itself
  if (x.py().is_float()) [[likely]]
    return x;
  return float_of_rules(x);
}
V int_of(const V& x);                 // int(x)
V len(const V& x);                    // an Int
V fsum(const V& iterable);            // math.fsum
V fsum(std::span<const V> items);     // math.fsum of a list of these items, without the list
V sorted(const V& iterable);          // sorted(iterable), ascending
std::int64_t as_i64(const V& x);      // py_as_i64
double to_f64(const V& x);            // py_to_f64
V format(const V& x, std::string_view spec);  // format(x, spec), a Str

// --- Containers and calls ---

template <class... A>
V tuple_of(const A&... items);
template <class... A>
V list_of(const A&... items);
// A dict of str keys in the order given.
V dict_of(std::initializer_list<std::pair<std::string_view, V>> entries);
// enumerate(iterable, start) (py_enumerate): a new List of (Int index, item) Tuples, the index
// counted up from start; the items are collected before the List is built.
V enumerate(const V& iterable, std::int64_t start = 0);
// container[key] = value (py_setitem).
void setitem(const V& container, const V& key, const V& value);
void setitem(const V& container, std::string_view key, const V& value);
// item in container (py_contains).
bool contains(const V& container, const V& item);

// The items of an iterable unpacked into exactly N names; another count raises Value "unpack".
template <std::size_t N>
std::array<V, N> unpack(const V& iterable);

// A function value whose body is `V body(std::span<const PyValue> args)`; a raise inside the body
// comes back to the caller as the call's error (the runtime never sees the exception).
template <class F>
V make_function(F body);
// Argument i of a function's arguments, or None when the call gave fewer.
inline V arg(std::span<const PyValue> args, std::size_t i) { return i < args.size() ? V(args[i]) : V(); }

// --- The procedure boundary ---

// Runs `body` (returning V) and gives its value, or the PyError of the step that failed.
template <class F>
PyResult run_guarded(F&& body) {
  try {
    return V(body()).py();
  } catch (PyRaise& e) {
    return std::move(e.error);
  } catch (const std::bad_alloc&) {
    // The system refused an allocation (an address-space limit below the runtime's own bound).
    return py_memory_error();
  }
}

// --- Out-of-line parts of the templates ---

namespace detail {
V call(const V& f, std::span<const PyValue> args);
V call_method(const V& receiver, std::string_view name, std::span<const PyValue> args);
void unpack_into(const V& iterable, std::span<V> out);
}  // namespace detail

template <class... A>
V V::operator()(const A&... args) const {
  const std::array<PyValue, sizeof...(A)> a{V(args).py()...};
  return detail::call(*this, a);
}

template <class... A>
V V::method(std::string_view name, const A&... args) const {
  const std::array<PyValue, sizeof...(A)> a{V(args).py()...};
  return detail::call_method(*this, name, a);
}

template <class... A>
V tuple_of(const A&... items) {
  std::vector<PyValue> v;
  v.reserve(sizeof...(A));
  (v.push_back(V(items).py()), ...);
  return V(py_tuple_new(std::move(v)));
}

template <class... A>
V list_of(const A&... items) {
  std::vector<PyValue> v;
  v.reserve(sizeof...(A));
  (v.push_back(V(items).py()), ...);
  return V(py_list_new(std::move(v)));
}

template <std::size_t N>
std::array<V, N> unpack(const V& iterable) {
  std::array<V, N> out;
  detail::unpack_into(iterable, out);
  return out;
}

template <class F>
V make_function(F body) {
  return V(py_function_new([body = std::move(body)](std::span<const PyValue> args) -> PyResult {
    return run_guarded([&] { return body(args); });
  }));
}

}  // namespace telvar::model
