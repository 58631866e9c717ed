/*
 * Runs function values that carry one body for doubles and one for V: a call whose first argument
 * is a Float tries the double path and falls back to V where a step leaves it, and other calls go
 * to V directly.
 */
#include "formula/float_function.h"

namespace telvar::model {

namespace detail {

[[gnu::cold, gnu::noinline]] void leave_float_path() { throw LeftFloatPath{}; }

PyResult float_function_call(void* state, std::span<const PyValue> args) {
  const auto& f = *static_cast<const FloatFunction*>(state);
  if (!args.empty() && args[0].is_float()) [[likely]]
    return run_guarded([&] { return float_function_at(f, args[0].as_float()); });
  return run_guarded([&] { return f.on_value(f, arg(args, 0)); });
}

void float_function_drop(void* state) noexcept {
  auto* f = static_cast<FloatFunction*>(state);
  f->drop(f);
}

// The call pointer stored here is also the mark by which float_function_of recognises these
// functions before it casts their state.
PyValue float_function_new(FloatFunction* state) {
  return PyValue::adopt(PyKind::Function, new PyFunction(&float_function_call, &float_function_drop, state));
}

}  // namespace detail

V float_function_at(const FloatFunction& f, double x) {
  double value;
  if (float_function_double_at(f, x, value)) [[likely]]
    return V(value);
  return f.on_value(f, V(x));
}

}  // namespace telvar::model
