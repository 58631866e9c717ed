// The symbolic module: every function goes to the module's single entry point with its positional
// values; it takes no keyword arguments.
//
// --- Registration ---

#include <string>

#include "evaluator/bindings.h"
#include "symbolic/sym.h"

namespace telvar::pyeval {

namespace {

PyResult sym_call_(const CallArgs& c) {
  if (auto refused = check_keywords(c, {})) return *refused;
  return sym_module_call(c.short_name(), c.args);
}

constexpr const char* k_function_names[] = {
    "S",    "N",    "Abs",  "sin",  "cos",  "tan", "sec", "csc",  "cot",  "asin", "acos",
    "atan", "sinh", "cosh", "tanh", "exp",  "log", "sqrt", "sign", "prod", "diff", "Poly",
};

}  // namespace

// --- Registration ---

void bind_sympy(Bindings& b) {
  b.add_module("sympy");
  for (const char* name : k_function_names) b.add_function(std::string("sympy.") + name, sym_call_);
}

}  // namespace telvar::pyeval
