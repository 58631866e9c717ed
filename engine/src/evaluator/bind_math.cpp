// The math and cmath modules and round(): every one-argument function goes to the module's call
// by name, the rest to their own entry points.
//
// --- Adapters ---
// --- Registration ---

#include <cmath>
#include <optional>
#include <string>

#include "runtime/builtins.h"
#include "evaluator/bindings.h"
#include "runtime/modules/pymath.h"

namespace telvar::pyeval {

namespace {

// --- Adapters ---

std::optional<PyError> positional(const CallArgs& c, std::size_t n) {
  if (auto e = check_keywords(c, {})) return e;
  // The same number as minimum and maximum demands an exact count: math.sqrt(4, 2) fails with
  // "sqrt() takes at most 1 argument (2 given)".
  return check_arity(c, n, n);
}

// Serves every name in k_math1_names: the function is chosen at run time from the call's own name,
// "math.sqrt" giving "sqrt".
PyResult math1_(const CallArgs& c) {
  if (auto e = positional(c, 1)) return *e;
  return pymath_call1(c.short_name(), c.args[0]);
}

PyResult cmath1_(const CallArgs& c) {
  if (auto e = positional(c, 1)) return *e;
  return pycmath_call1(c.short_name(), c.args[0]);
}

// The runtime function is a template argument, so each instance is a plain function that fits the
// CallAdapter pointer, which has no room for captured state.
template <PyResult (*F)(const PyValue&, const PyValue&)>
PyResult math2_(const CallArgs& c) {
  if (auto e = positional(c, 2)) return *e;
  return F(c.args[0], c.args[1]);
}

PyResult fsum_(const CallArgs& c) {
  if (auto e = positional(c, 1)) return *e;
  return py_fsum(c.args[0]);
}

PyResult round_(const CallArgs& c) {
  if (auto e = check_keywords(c, {"ndigits"})) return *e;
  if (auto e = check_arity(c, 1, 2)) return *e;
  // Any second argument is refused, even None, so round(x, None) is Unsupported too.
  if (c.args.size() == 2 || c.keyword("ndigits")) return py_unsupported("round() with a number of digits");
  return py_round(c.args[0]);
}

// Each entry is both the registered suffix and the key given to pymath_call1, so it must be
// spelled as that function knows it.
constexpr const char* k_math1_names[] = {
    "exp",   "log",   "sin",   "cos",   "tan",   "erf",   "sqrt",  "log2",   "asin",    "acos",    "atan",
    "sinh",  "cosh",  "tanh",  "fabs",  "ceil",  "erfc",  "expm1", "log10",  "log1p",   "asinh",   "acosh",
    "atanh", "isnan", "isinf", "floor", "trunc", "gamma", "lgamma", "radians", "degrees", "isfinite",
};

// Names shared with the list above, such as "isnan", do not clash, because the module prefix is
// part of the key.
constexpr const char* k_cmath1_names[] = {
    "exp",  "log",  "log10", "sqrt",  "cos",   "sin",   "tan",   "cosh",  "sinh",  "tanh",
    "acos", "asin", "atan",  "acosh", "asinh", "atanh", "phase", "polar", "isnan", "isfinite",
};

}  // namespace

// --- Registration ---

void bind_math(Bindings& b) {
  // bind_iter adds "math" as well; a repeated module is ignored, while a repeated function throws.
  b.add_module("math");
  for (const char* name : k_math1_names) b.add_function(std::string("math.") + name, math1_);
  b.add_function("math.atan2", math2_<pymath_atan2>);
  b.add_function("math.hypot", math2_<pymath_hypot>);
  b.add_function("math.comb", math2_<pymath_comb>);
  b.add_function("math.fmod", math2_<pymath_fmod>);
  b.add_function("math.fsum", fsum_);
  // Python's module constants, so that expressions written for CPython read the same here.
  b.add_constant("math.pi", [] { return py_float(3.141592653589793); });
  b.add_constant("math.e", [] { return py_float(2.718281828459045); });
  // Twice pi: 2 * 3.141592653589793 = 6.283185307179586.
  b.add_constant("math.tau", [] { return py_float(6.283185307179586); });
  b.add_constant("math.inf", [] { return py_float(INFINITY); });
  b.add_constant("math.nan", [] { return py_float(NAN); });

  b.add_module("cmath");
  for (const char* name : k_cmath1_names) b.add_function(std::string("cmath.") + name, cmath1_);

  b.add_function("round", round_);
}

}  // namespace telvar::pyeval
