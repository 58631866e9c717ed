// The mpmath-like module: every function goes to the module's single entry point with its
// positional values and keyword arguments; the constants come from the module's constant table.
//
// --- Adapters ---
// --- Registration ---

#include <string>
#include <vector>

#include "evaluator/bindings.h"
#include "mpmath/pympf.h"

namespace telvar::pyeval {

namespace {

// --- Adapters ---

PyResult mp_call_(const CallArgs& c) {
  std::vector<MpKwarg> kwargs;
  kwargs.reserve(c.kwargs.size());
  for (const Keyword& k : c.kwargs) kwargs.emplace_back(std::string(k.name), k.value);
  return mp_call(c.short_name(), c.args, kwargs);
}

// The module's constants never fail for these names.
template <const char* Name>
PyValue constant_() {
  return *mp_constant(Name);
}

constexpr char k_pi[] = "pi";
constexpr char k_inf[] = "inf";
constexpr char k_nan[] = "nan";
constexpr char k_eps[] = "eps";

constexpr const char* k_function_names[] = {
    "mpf",   "mpc",   "re",      "im",       "ln",       "log",     "sqrt",      "exp",    "sin",
    "cos",   "tan",   "sinh",    "cosh",     "tanh",     "atan",    "expm1",     "log1p",  "log10",
    "asin",  "acos",  "fabs",    "ceil",     "floor",    "sec",     "csc",       "cot",    "erf",
    "erfc",  "atan2", "power",   "gamma",    "factorial", "beta",   "zeta",      "e1",     "gammainc",
    "besselj", "legendre", "chebyt", "polyval", "linspace", "findroot", "polyroots", "fsum", "quad",
    "diff",  "taylor",
};

}  // namespace

// --- Registration ---

void bind_mpmath(Bindings& b) {
  b.add_module("mpmath");
  for (const char* name : k_function_names) b.add_function(std::string("mpmath.") + name, mp_call_);
  b.add_constant("mpmath.pi", constant_<k_pi>);
  b.add_constant("mpmath.inf", constant_<k_inf>);
  b.add_constant("mpmath.nan", constant_<k_nan>);
  b.add_constant("mpmath.eps", constant_<k_eps>);
}

}  // namespace telvar::pyeval
