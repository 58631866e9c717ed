// Function values of one Float argument with a path on plain doubles. The body is written once, for
// any argument type:
//
//   V g = make_float_function([k2](const auto& sigma) { return sqrt(1 + k2 * pow(sin(sigma), 2)); });
//
// Called as any function value, it runs the body on V; given a Float, it runs the same body on VFloat,
// whose steps are the Float cases of V's own inline steps (the same C functions, each + - * / counting
// its unit of work), so both give the same value and count the same work. A step outside those cases
// (a non-Float operand, a zero divisor, a domain edge) leaves the double path: the work counted on it
// is taken back and the body runs again on V, which gives the runtime's answer or error.
//
// --- The double path's number ---
// --- Function values ---
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "formula/v.h"
#include "runtime/meter.h"

namespace telvar::model {

// --- The double path's number ---

namespace detail {
struct LeftFloatPath {};
[[noreturn]] void leave_float_path();

// A V operand of a step on the double path: a Float, or an Int converted as the runtime's mixed
// arithmetic converts it.
inline double float_operand(const V& v) {
  if (v.py().is_float()) [[likely]]
    return v.py().as_float();
  if (v.py().is_int()) return static_cast<double>(v.py().as_int());
  leave_float_path();
}
inline void float_tick() {
  if (!py_work_tick()) [[unlikely]]
    raise_work_limit();
}
// n units counted together where the limit leaves room for all of them; else one by one, so that the
// count and the failure are those of n single ticks.
inline void float_ticks(std::uint64_t n) {
  WorkMeter& m = t_work_meter;
  if (m.count + n <= m.limit) [[likely]] {
    m.count += n;
    return;
  }
  for (std::uint64_t i = 0; i < n; ++i) float_tick();
}
}  // namespace detail

class VFloat {
 public:
  explicit VFloat(double x) noexcept : x_(x) {}
  double value() const noexcept { return x_; }

 private:
  double x_;
};

inline VFloat operator+(VFloat a, VFloat b) {
  detail::float_tick();
  return VFloat(a.value() + b.value());
}
inline VFloat operator+(const V& a, VFloat b) {
  detail::float_tick();
  return VFloat(detail::float_operand(a) + b.value());
}
inline VFloat operator+(VFloat a, const V& b) {
  detail::float_tick();
  return VFloat(a.value() + detail::float_operand(b));
}
inline VFloat operator-(VFloat a, VFloat b) {
  detail::float_tick();
  return VFloat(a.value() - b.value());
}
inline VFloat operator-(const V& a, VFloat b) {
  detail::float_tick();
  return VFloat(detail::float_operand(a) - b.value());
}
inline VFloat operator-(VFloat a, const V& b) {
  detail::float_tick();
  return VFloat(a.value() - detail::float_operand(b));
}
inline VFloat operator*(VFloat a, VFloat b) {
  detail::float_tick();
  return VFloat(a.value() * b.value());
}
inline VFloat operator*(const V& a, VFloat b) {
  detail::float_tick();
  return VFloat(detail::float_operand(a) * b.value());
}
inline VFloat operator*(VFloat a, const V& b) {
  detail::float_tick();
  return VFloat(a.value() * detail::float_operand(b));
}
// A zero divisor is the runtime's error.
inline VFloat float_quotient(double x, double y) {
  if (y == 0.0) [[unlikely]]
    detail::leave_float_path();
  return VFloat(x / y);
}
inline VFloat operator/(VFloat a, VFloat b) {
  detail::float_tick();
  return float_quotient(a.value(), b.value());
}
inline VFloat operator/(const V& a, VFloat b) {
  detail::float_tick();
  return float_quotient(detail::float_operand(a), b.value());
}
inline VFloat operator/(VFloat a, const V& b) {
  detail::float_tick();
  return float_quotient(a.value(), detail::float_operand(b));
}

// The Float cases of V's sin, sqrt and pow.
inline VFloat sin(VFloat x) {
  if (std::isinf(x.value())) [[unlikely]]
    detail::leave_float_path();
  return VFloat(std::sin(x.value()));
}
inline VFloat sqrt(VFloat x) {
  if (!(x.value() >= 0.0)) [[unlikely]]
    detail::leave_float_path();
  return VFloat(std::sqrt(x.value()));
}
inline VFloat pow(VFloat base, int exponent) {
  double r;
  if (detail::float_pow_fast(base.value(), static_cast<double>(exponent), true, r)) [[likely]]
    return VFloat(r);
  // A zero to a positive power is C's pow too (a signed zero), as in the runtime: a line along the
  // equator or a meridian has such factors at every point.
  // C gives ±0 to an odd power and +0 to an even one.
  if (base.value() == 0.0 && exponent > 0) return VFloat(exponent % 2 == 1 ? base.value() : 0.0);
  detail::leave_float_path();
}

// The Float cases of V's cos, abs, atan2, hypot, fmod, copysign and round: the C functions the math
// module calls, on the same doubles; like those, none of them counts work.
inline VFloat cos(VFloat x) {
  if (std::isinf(x.value())) [[unlikely]]
    detail::leave_float_path();
  return VFloat(std::cos(x.value()));
}
inline VFloat abs(VFloat x) { return VFloat(std::fabs(x.value())); }
// Outside (−1, 1) (and at NaN) the module's answer is its error.
inline VFloat atanh(VFloat x) {
  if (!(std::fabs(x.value()) < 1.0)) [[unlikely]]
    detail::leave_float_path();
  return VFloat(std::atanh(x.value()));
}
inline VFloat atan2(VFloat y, VFloat x) { return VFloat(std::atan2(y.value(), x.value())); }
// Infinities and NaNs are left to the module.
inline VFloat hypot(VFloat x, VFloat y) {
  double magnitudes[2] = {std::fabs(x.value()), std::fabs(y.value())};
  if (!std::isfinite(magnitudes[0]) || !std::isfinite(magnitudes[1])) [[unlikely]]
    detail::leave_float_path();
  return VFloat(py_vector_norm(magnitudes, std::fmax(magnitudes[0], magnitudes[1]), false));
}
inline VFloat fmod(VFloat x, const V& y) {
  const double d = detail::float_operand(y);
  if (d == 0.0) [[unlikely]]
    detail::leave_float_path();
  return VFloat(std::fmod(x.value(), d));
}
inline VFloat copysign(const V& x, VFloat y) { return VFloat(std::copysign(detail::float_operand(x), y.value())); }
inline VFloat copysign(VFloat x, VFloat y) { return VFloat(std::copysign(x.value(), y.value())); }
// round(x) is an Int; here the same whole number as a double, which every later step converts it to.
inline VFloat round(VFloat x) {
  if (!std::isfinite(x.value())) [[unlikely]]
    detail::leave_float_path();
  return VFloat(std::nearbyint(x.value()));  // the default rounding mode: ties to even
}
inline double to_f64(VFloat x) { return x.value(); }

// Comparisons count their unit as V's do; an Int operand compares as a double only where a double
// holds it exactly, so that the doubles compare as the runtime compares the numbers.
namespace detail {
inline double compared_operand(const V& v) {
  constexpr std::int64_t k_exact = std::int64_t{1} << 53;
  if (v.py().is_float()) [[likely]]
    return v.py().as_float();
  if (v.py().is_int() && v.py().as_int() >= -k_exact && v.py().as_int() <= k_exact)
    return static_cast<double>(v.py().as_int());
  leave_float_path();
}
}  // namespace detail
inline bool operator<(VFloat a, VFloat b) {
  detail::float_tick();
  return a.value() < b.value();
}
inline bool operator<(const V& a, VFloat b) {
  detail::float_tick();
  return detail::compared_operand(a) < b.value();
}
inline bool operator<(VFloat a, const V& b) {
  detail::float_tick();
  return a.value() < detail::compared_operand(b);
}
inline bool operator<=(VFloat a, VFloat b) {
  detail::float_tick();
  return a.value() <= b.value();
}
inline bool operator<=(const V& a, VFloat b) {
  detail::float_tick();
  return detail::compared_operand(a) <= b.value();
}
inline bool operator<=(VFloat a, const V& b) {
  detail::float_tick();
  return a.value() <= detail::compared_operand(b);
}
// == is the runtime's equality, which counts nothing.
inline bool operator==(VFloat a, const V& b) { return a.value() == detail::compared_operand(b); }
// max(a, b): b replaces a only when greater, by one counted comparison.
inline VFloat max(VFloat a, VFloat b) { return a < b ? b : a; }

// The parts of a kernel's answer on the double path, as unpack gives them on V.
template <std::size_t N>
std::array<VFloat, N> unpack(const std::array<VFloat, N>& parts) {
  return parts;
}

// --- Function values ---

// The state of a function made by make_float_function: its body on doubles and on V.
struct FloatFunction {
  double (*on_double)(const FloatFunction& self, double x);  // may leave the double path
  V (*on_value)(const FloatFunction& self, const V& x);
  void (*drop)(FloatFunction* self) noexcept;
  // The double path at n points in turn, out[i] the value at x[i]: false where a step leaves it (the
  // work counted so far is not taken back; a raise passes).
  bool (*on_doubles)(const FloatFunction& self, const double* x, double* out, std::size_t n);

  // The call at x on the double path of a caller: the body's double path, which leaves the caller's
  // double path where it leaves its own.
  VFloat operator()(VFloat x) const;
};

namespace detail {
PyResult float_function_call(void* state, std::span<const PyValue> args);
void float_function_drop(void* state) noexcept;
PyValue float_function_new(FloatFunction* state);

template <class Body>
struct FloatFunctionOf : FloatFunction {
  explicit FloatFunctionOf(Body b)
      : FloatFunction{&run_double, &run_value, &destroy, &run_doubles}, body(std::move(b)) {}
  static double run_double(const FloatFunction& self, double x) {
    return static_cast<const FloatFunctionOf&>(self).body(VFloat(x)).value();
  }
  // The body inlined into the loop: no call per point.
  [[gnu::flatten]] static bool run_doubles(const FloatFunction& self, const double* x, double* out, std::size_t n) {
    const Body& b = static_cast<const FloatFunctionOf&>(self).body;
    try {
      for (std::size_t i = 0; i < n; ++i) out[i] = b(VFloat(x[i])).value();
    } catch (const LeftFloatPath&) {
      return false;
    }
    return true;
  }
  static V run_value(const FloatFunction& self, const V& x) { return static_cast<const FloatFunctionOf&>(self).body(x); }
  static void destroy(FloatFunction* self) noexcept { delete static_cast<FloatFunctionOf*>(self); }
  Body body;
};
}  // namespace detail

// A function value whose body is `body(x)` for a V or a VFloat x, x being the call's first argument
// (None when the call gives none); a raise inside the body comes back as the call's error.
template <class Body>
V make_float_function(Body body) {
  return V(detail::float_function_new(new detail::FloatFunctionOf<Body>(std::move(body))));
}

// The state of `f` when it was made by make_float_function, else null.
inline const FloatFunction* float_function_of(const V& f) {
  if (!f.py().is_function()) return nullptr;
  const PyFunction& fn = f.py().as_function();
  return fn.call_fn == &detail::float_function_call ? static_cast<const FloatFunction*>(fn.state) : nullptr;
}

// f at the Float x: the double path's value, or, where a step leaves that path, the body's value on V
// (the work counted once either way; a raise of the body is raised here).
V float_function_at(const FloatFunction& f, double x);
// The double path alone: true with its value in `out`, or false, with nothing counted, where a step
// leaves it (the caller then runs f.on_value). Inline, so that a caller's loop keeps its values in
// registers across the call of the body.
inline bool float_function_double_at(const FloatFunction& f, double x, double& out) {
  const std::uint64_t counted = py_work_count();
  try {
    out = f.on_double(f, x);
    return true;
  } catch (const detail::LeftFloatPath&) {
    // The steps up to here are counted again on V.
    t_work_meter.count = counted;
  }
  return false;
}

inline VFloat FloatFunction::operator()(VFloat x) const {
  double value;
  if (!float_function_double_at(*this, x.value(), value)) [[unlikely]]
    detail::leave_float_path();
  return VFloat(value);
}

// Whether every one of `values` is a Float, so that a caller may take its double path.
inline bool all_floats(std::initializer_list<const V*> values) {
  for (const V* v : values)
    if (!v->py().is_float()) return false;
  return true;
}

// A caller's double path: `on_double()` gives its value, or, where a step leaves the double path, the
// work counted on it is taken back and `on_value()` gives the answer (the same steps on V).
template <class OnDouble, class OnValue>
auto with_float_path(OnDouble on_double, OnValue on_value) {
  const std::uint64_t counted = py_work_count();
  try {
    return on_double();
  } catch (const detail::LeftFloatPath&) {
    t_work_meter.count = counted;
  }
  return on_value();
}

}  // namespace telvar::model
