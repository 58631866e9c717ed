// The names an expression can use besides its lambda parameters: built-in functions, modules and
// their functions and constants, and attributes of values (x.real). Each area registers its names
// in its own file (bind_core.cpp, bind_math.cpp, ...) through one registration function; bindings()
// calls them all once and the table is read-only afterwards.
//
// An adapter receives the positional values and the keyword arguments of one call and maps them
// onto the runtime function's parameters.
//
// --- Calls ---
// --- The table ---
// --- Areas ---
// --- Helpers for adapters ---
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/value.h"

namespace telvar::pyeval {

// --- Calls ---

struct Keyword {
  std::string_view name;
  PyValue value;
};

struct CallArgs {
  std::string_view name;  // as registered: "sorted", "math.sqrt"
  std::span<const PyValue> args;
  std::span<const Keyword> kwargs;

  // The keyword argument `keyword`, or null.
  const PyValue* keyword(std::string_view keyword) const;
  // The name without its module: "sqrt" for "math.sqrt".
  std::string_view short_name() const;
};

using CallAdapter = PyResult (*)(const CallArgs& call);
using ConstantAdapter = PyValue (*)();
using AttributeAdapter = PyResult (*)(const PyValue& receiver);

// --- The table ---

struct Binding {
  CallAdapter call = nullptr;          // a function
  ConstantAdapter constant = nullptr;  // a value (made afresh on each use: values stay per thread)
  std::string_view name{};             // the qualified name as stored (it outlives every call)
};

class Bindings {
 public:
  // A module name ("math"); its members are registered as "math.sqrt" and so on.
  void add_module(std::string_view name);
  void add_function(std::string_view name, CallAdapter fn);
  void add_constant(std::string_view name, ConstantAdapter fn);
  // value.name for a value that is not a module, e.g. "real".
  void add_attribute(std::string_view name, AttributeAdapter fn);

  bool is_module(std::string_view name) const;
  // The binding of a plain or module-qualified name, or null.
  const Binding* find(std::string_view name) const;
  // The qualified name as stored (it outlives every call), or empty when unknown.
  std::string_view stored_name(std::string_view name) const;
  AttributeAdapter find_attribute(std::string_view name) const;

 private:
  // Looked up by a view of the name, without making a string.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class T>
  using Table = std::unordered_map<std::string, T, Hash, std::equal_to<>>;

  Table<bool> modules_;
  Table<Binding> names_;
  Table<AttributeAdapter> attributes_;
};

// Every area's names, registered on first use.
const Bindings& bindings();

// --- Areas ---
// One registration function per area, each in its own bind_<area>.cpp and called from bindings().

// Built-in functions over the core runtime (len, sorted, int, ...), .real/.imag, heapq, itertools.
void bind_core(Bindings& b);
// The math and cmath modules and round().
void bind_math(Bindings& b);
// The re module: compile, match, search, fullmatch, findall, split and sub.
void bind_re(Bindings& b);
// math.copysign (the runtime's own copysign).
void bind_iter(Bindings& b);
// The mpmath-like module: its functions and constants.
void bind_mpmath(Bindings& b);
// Fraction() and format().
void bind_frac(Bindings& b);
// The symbolic module: S, N, diff, Poly and the others of its entry point.
void bind_sympy(Bindings& b);

// --- Helpers for adapters ---

// Type "{name}() missing an argument" below `min` positional values, Type "{name}() takes at most
// {max} arguments ({n} given)" above `max`.
std::optional<PyError> check_arity(const CallArgs& call, std::size_t min, std::size_t max);
// Unsupported "keyword argument {kw} of {name}()" for a keyword not in `allowed`.
std::optional<PyError> check_keywords(const CallArgs& call, std::initializer_list<std::string_view> allowed);
// Positional value `index`, else the keyword `keyword` (empty: positional only), else null. Both
// given fail with Type "{name}() got multiple values for argument '{keyword}'".
Result<const PyValue*, PyError> argument(const CallArgs& call, std::size_t index, std::string_view keyword);

}  // namespace telvar::pyeval
