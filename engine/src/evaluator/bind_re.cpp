// The re module: compile, and match, search, fullmatch, findall, split and sub with the pattern as
// their first argument (a text, compiled through the cache, or a compiled pattern). The runtime
// has no flags; inline groups such as (?i) take their place.
//
// --- Adapters ---
// --- Registration ---

#include <string>
#include <vector>

#include "evaluator/bindings.h"
#include "runtime/modules/pyre.h"

namespace telvar::pyeval {

namespace {

// --- Adapters ---

// The compiled pattern of the first argument.
PyResult pattern_of(const PyValue& v) {
  if (v.is_pattern()) return v;
  if (!v.is_str()) return py_type_error("first argument must be string or compiled pattern");
  return pyre_compile(v.str_view());
}

PyResult compile_(const CallArgs& c) {
  if (auto e = check_keywords(c, {})) return *e;
  if (auto e = check_arity(c, 1, 1)) return *e;
  return pattern_of(c.args[0]);
}

// re.name(pattern, *rest) as pattern.name(*rest), `count` positional arguments in all.
template <std::size_t count>
PyResult pattern_method_(const CallArgs& c) {
  if (auto e = check_keywords(c, {})) return *e;
  if (auto e = check_arity(c, count, count)) return *e;
  PyResult pattern = pattern_of(c.args[0]);
  if (!pattern) return pattern;
  return pyre_call(py_as_pattern(*pattern), c.short_name(), c.args.subspan(1));
}

PyResult split_(const CallArgs& c) {
  if (auto e = check_keywords(c, {"maxsplit"})) return *e;
  if (auto e = check_arity(c, 2, 3)) return *e;
  auto maxsplit = argument(c, 2, "maxsplit");
  if (!maxsplit) return std::move(maxsplit).error();
  PyResult pattern = pattern_of(c.args[0]);
  if (!pattern) return pattern;
  std::vector<PyValue> args{c.args[1]};
  if (*maxsplit) args.push_back(**maxsplit);
  return pyre_call(py_as_pattern(*pattern), "split", args);
}

}  // namespace

// --- Registration ---

void bind_re(Bindings& b) {
  b.add_module("re");
  b.add_function("re.compile", compile_);
  b.add_function("re.match", pattern_method_<2>);
  b.add_function("re.search", pattern_method_<2>);
  b.add_function("re.fullmatch", pattern_method_<2>);
  b.add_function("re.findall", pattern_method_<2>);
  b.add_function("re.split", split_);
  b.add_function("re.sub", pattern_method_<3>);
}

}  // namespace telvar::pyeval
