#include "formula/v.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "formula/float_function.h"
#include "runtime/builtins.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "runtime/meter.h"
#include "runtime/methods.h"
#include "runtime/modules/pyfmt.h"
#include "runtime/modules/pymath.h"

namespace telvar::model {

// --- Raising ---

// Out of line and cold: the operators inline only the test and the call.
[[noreturn, gnu::cold, gnu::noinline]] void raise(PyError error) { throw PyRaise{std::move(error)}; }

// --- The value wrapper ---

V V::operator[](std::string_view key) const {
  // A dict by a str key is the common case; py_eq of two Strs is a byte comparison, and no other
  // key kind equals a Str, so the key need not be made as a value unless something fails.
  if (v_.is_dict()) {
    const auto pairs = v_.dict_read();
    for (const PyPair& p : *pairs)
      if (p.first.is_str() && p.first.str_view() == key) return V(p.second);
  }
  return take(py_getitem(v_, py_str_new(key)));
}

V V::operator[](int index) const { return take(py_getitem(v_, PyValue::make_int(index))); }

V V::operator[](const V& key) const { return take(py_getitem(v_, key.v_)); }

V& V::operator+=(const V& o) { return *this = take(py_iadd(v_, o.v_)); }

// --- Operators ---

namespace detail {

[[gnu::cold, gnu::noinline]] void raise_work_limit() { raise(py_work_limit_error()); }
V add_rules(const V& a, const V& b) { return V::take(py_add_rules(a.py(), b.py())); }
V sub_rules(const V& a, const V& b) { return V::take(py_sub_rules(a.py(), b.py())); }
V mul_rules(const V& a, const V& b) { return V::take(py_mul_rules(a.py(), b.py())); }
V truediv_rules(const V& a, const V& b) { return V::take(py_truediv_rules(a.py(), b.py())); }
namespace {
// A Float and an Int of at most 2^53 in magnitude, on either side, as two doubles: the Int converts exactly,
// so the doubles compare as Python compares the two numbers. A NaN is left to the runtime's rules.
bool float_and_whole(const PyValue& a, const PyValue& b, double& x, double& y) {
  constexpr std::int64_t k_exact = std::int64_t{1} << 53;
  if (a.is_float() && b.is_int() && b.as_int() >= -k_exact && b.as_int() <= k_exact && !std::isnan(a.as_float())) {
    x = a.as_float();
    y = static_cast<double>(b.as_int());
    return true;
  }
  if (a.is_int() && b.is_float() && a.as_int() >= -k_exact && a.as_int() <= k_exact && !std::isnan(b.as_float())) {
    x = static_cast<double>(a.as_int());
    y = b.as_float();
    return true;
  }
  return false;
}
}  // namespace

bool lt_rules(const V& a, const V& b) {
  if (double x, y; float_and_whole(a.py(), b.py(), x, y)) return x < y;
  return V::take(py_lt_rules(a.py(), b.py())).py().as_bool();
}
bool le_rules(const V& a, const V& b) {
  if (double x, y; float_and_whole(a.py(), b.py(), x, y)) return x <= y;
  return V::take(py_le_rules(a.py(), b.py())).py().as_bool();
}
double c_pow(double x, double y) { return std::pow(x, y); }
V pow_rules(const V& base, const V& exponent) { return V::take(py_pow(base.py(), exponent.py())); }
V math1_rules(PyMath1 fn, const V& x) { return V::take(pymath_call1(fn, x.py())); }

}  // namespace detail

V operator-(const V& a) { return V::take(py_neg(a.py())); }

// --- Math module and built-ins ---

V math1(std::string_view name, const V& x) { return V::take(pymath_call1(name, x.py())); }
V tan(const V& x) { return V::take(pymath_call1(PyMath1::Tan, x.py())); }
V asin(const V& x) { return V::take(pymath_call1(PyMath1::Asin, x.py())); }
V acos(const V& x) { return V::take(pymath_call1(PyMath1::Acos, x.py())); }
V atan(const V& x) { return V::take(pymath_call1(PyMath1::Atan, x.py())); }
V sinh(const V& x) { return V::take(pymath_call1(PyMath1::Sinh, x.py())); }
V cosh(const V& x) { return V::take(pymath_call1(PyMath1::Cosh, x.py())); }
V tanh(const V& x) { return V::take(pymath_call1(PyMath1::Tanh, x.py())); }
V asinh(const V& x) { return V::take(pymath_call1(PyMath1::Asinh, x.py())); }
V atanh(const V& x) { return V::take(pymath_call1(PyMath1::Atanh, x.py())); }
V log1p(const V& x) { return V::take(pymath_call1(PyMath1::Log1p, x.py())); }
V expm1(const V& x) { return V::take(pymath_call1(PyMath1::Expm1, x.py())); }
V floor(const V& x) { return V::take(pymath_call1(PyMath1::Floor, x.py())); }
V ceil(const V& x) { return V::take(pymath_call1(PyMath1::Ceil, x.py())); }
bool isfinite(const V& x) { return V::take(pymath_call1(PyMath1::Isfinite, x.py())).py().as_bool(); }
V atan2(const V& y, const V& x) { return V::take(pymath_atan2(y.py(), x.py())); }
V hypot(const V& x, const V& y) { return V::take(pymath_hypot(x.py(), y.py())); }
V fmod(const V& x, const V& y) { return V::take(pymath_fmod(x.py(), y.py())); }
V copysign(const V& x, const V& y) { return V::take(py_copysign(x.py(), y.py())); }
V round(const V& x) { return V::take(py_round(x.py())); }
V abs_rules(const V& x) { return V::take(py_abs(x.py())); }

// Two Floats take max's one comparison (a < b, counted) directly: b replaces a only when greater.
V max(const V& a, const V& b) {
  if (a.py().is_float() && b.py().is_float()) [[likely]] {
    detail::float_tick();
    return a.py().as_float() < b.py().as_float() ? b : a;
  }
  const PyValue args[2] = {a.py(), b.py()};
  return V::take(py_min_max(args, true));
}

V min(const V& a, const V& b) {
  if (a.py().is_float() && b.py().is_float()) [[likely]] {
    detail::float_tick();
    return b.py().as_float() < a.py().as_float() ? b : a;
  }
  const PyValue args[2] = {a.py(), b.py()};
  return V::take(py_min_max(args, false));
}

V max_of(const V& iterable) { return V::take(py_min_max({&iterable.py(), 1}, true)); }
V min_of(const V& iterable) { return V::take(py_min_max({&iterable.py(), 1}, false)); }
V float_of_rules(const V& x) { return V::take(py_float(x.py())); }
V int_of(const V& x) { return V::take(py_int(x.py())); }
V len(const V& x) { return V::take(py_len(x.py())); }
V fsum(const V& iterable) { return V::take(py_fsum(iterable.py())); }

V fsum(std::span<const V> items) {
  PyFsum sum;
  for (const V& item : items)
    if (auto e = sum.add(item.py())) raise(std::move(*e));
  return V(sum.total());
}
V sorted(const V& iterable) { return V::take(py_sorted(iterable.py(), false)); }

std::int64_t as_i64(const V& x) {
  auto r = py_as_i64(x.py());
  if (!r) raise(std::move(r).error());
  return *r;
}

double to_f64(const V& x) {
  auto r = py_to_f64(x.py());
  if (!r) raise(std::move(r).error());
  return *r;
}

V format(const V& x, std::string_view spec) { return V::take(pyfmt_format(x.py(), spec)); }

// --- Containers and calls ---

V dict_of(std::initializer_list<std::pair<std::string_view, V>> entries) {
  std::vector<PyPair> pairs;
  pairs.reserve(entries.size());
  for (const auto& [key, value] : entries) pairs.emplace_back(py_str_new(key), value.py());
  return V(py_dict_new(std::move(pairs)));
}

V enumerate(const V& iterable, std::int64_t start) { return V::take(py_enumerate(iterable.py(), start)); }

void setitem(const V& container, const V& key, const V& value) {
  V::take(py_setitem(container.py(), key.py(), value.py()));
}

void setitem(const V& container, std::string_view key, const V& value) {
  V::take(py_setitem(container.py(), py_str_new(key), value.py()));
}

bool contains(const V& container, const V& item) {
  return V::take(py_contains(container.py(), item.py())).py().as_bool();
}

namespace detail {

V call(const V& f, std::span<const PyValue> args) {
  // A function made by make_float_function given one Float runs its double path, as its call would,
  // without the runtime's call and result in between: a raise of its body reaches the caller either way.
  if (args.size() == 1 && args[0].is_float())
    if (const FloatFunction* on_double = float_function_of(f))
      return float_function_at(*on_double, args[0].as_float());
  return V::take(py_call(f.py(), args));
}

V call_method(const V& receiver, std::string_view name, std::span<const PyValue> args) {
  return V::take(py_call_method(receiver.py(), name, args));
}

void unpack_into(const V& iterable, std::span<V> out) {
  // A Tuple, the usual case, is read in place; anything else is collected by py_iter.
  if (iterable.py().is_tuple()) {
    const auto& items = iterable.py().tuple_items();
    if (items.size() != out.size()) raise(py_value_error("unpack"));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = V(items[i]);
    return;
  }
  auto items = py_iter(iterable.py());
  if (!items) raise(std::move(items).error());
  if (items->size() != out.size()) raise(py_value_error("unpack"));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = V(std::move((*items)[i]));
}

}  // namespace detail

}  // namespace telvar::model
