// Built-in functions over the core runtime, the .real and .imag attributes, and the heapq and
// itertools functions the runtime has.
//
// --- Conversions ---
// --- Reductions and sequences ---
// --- Modules ---
// --- Registration ---

#include <string>
#include <vector>

#include "runtime/arith.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "runtime/text.h"
#include "evaluator/bindings.h"

namespace telvar::pyeval {

namespace {

// Positional arguments from `min` to `max` and no keywords.
std::optional<PyError> positional(const CallArgs& c, std::size_t min, std::size_t max) {
  // Keywords are checked before the count, so a call with both faults, such as abs(1, 2, x=3),
  // reports the keyword.
  if (auto e = check_keywords(c, {})) return e;
  return check_arity(c, min, max);
}

// --- Conversions ---

PyResult int_(const CallArgs& c) {
  // base passes this check only to be refused below with a message of its own instead of the
  // general one for keywords.
  if (auto e = check_keywords(c, {"base"})) return *e;
  if (auto e = check_arity(c, 0, 2)) return *e;
  // The runtime reads integer texts in base 10 only.
  if (c.args.size() == 2 || c.keyword("base")) return py_unsupported("int() with a base");
  if (c.args.empty()) return py_int(std::int64_t{0});
  return py_int(c.args[0]);
}

PyResult float_(const CallArgs& c) {
  if (auto e = positional(c, 0, 1)) return *e;
  if (c.args.empty()) return py_float(0.0);
  return py_float(c.args[0]);
}

PyResult str_(const CallArgs& c) {
  if (auto e = positional(c, 0, 1)) return *e;
  if (c.args.empty()) return py_str_new("");
  return py_str_value(c.args[0]);
}

PyResult repr_(const CallArgs& c) {
  if (auto e = positional(c, 1, 1)) return *e;
  return py_repr_value(c.args[0]);
}

PyResult bool_(const CallArgs& c) {
  if (auto e = positional(c, 0, 1)) return *e;
  // The emptiness test short-circuits, so bool() is False and args[0] is read only when it exists.
  return py_bool(!c.args.empty() && py_truthy(c.args[0]));
}

PyResult list_(const CallArgs& c) {
  if (auto e = positional(c, 0, 1)) return *e;
  if (c.args.empty()) return py_list_new({});
  // The iterable is drained completely before the List is made, so a failure part way returns the
  // error and no partial list.
  auto items = py_iter(c.args[0]);
  if (!items) return std::move(items).error();
  return py_list_new(std::move(*items));
}

PyResult tuple_(const CallArgs& c) {
  if (auto e = positional(c, 0, 1)) return *e;
  if (c.args.empty()) return py_tuple_new({});
  // A tuple cannot change, so the same value is returned; any other iterable is drained into a new
  // one.
  if (c.args[0].is_tuple()) return c.args[0];
  auto items = py_iter(c.args[0]);
  if (!items) return std::move(items).error();
  return py_tuple_new(std::move(*items));
}

PyResult set_(const CallArgs& c) {
  if (auto e = positional(c, 0, 1)) return *e;
  if (c.args.empty()) return py_set_new({});
  return py_set_from_iterable(c.args[0]);
}

// dict(source, **pairs): every keyword becomes a Str key.
PyResult dict_(const CallArgs& c) {
  // Only the positional count is checked: a keyword here is data for the dict, not an option, so
  // no name is refused.
  if (auto e = check_arity(c, 0, 1)) return *e;
  std::vector<PyPair> pairs;
  pairs.reserve(c.kwargs.size());
  for (const Keyword& k : c.kwargs) pairs.emplace_back(py_str_new(k.name), k.value);
  // Without a source an empty tuple stands in as an iterable of no pairs, so dict(a=1) takes the
  // same path as a call with a source.
  const PyValue source = c.args.empty() ? py_tuple_new({}) : c.args[0];
  return py_dict_ctor(source, pairs);
}

// --- Reductions and sequences ---

PyResult abs_(const CallArgs& c) {
  if (auto e = positional(c, 1, 1)) return *e;
  return py_abs(c.args[0]);
}

PyResult len_(const CallArgs& c) {
  if (auto e = positional(c, 1, 1)) return *e;
  return py_len(c.args[0]);
}

// Shared body of min() and max(). Without a key the arguments go to py_min_max as they came, and
// the choice between one iterable and several candidates is made there; with a key it is made
// here.
PyResult min_max(const CallArgs& c, bool want_max) {
  if (auto e = check_keywords(c, {"key"})) return *e;
  // SIZE_MAX means no upper bound; only an empty call fails, with "min() missing an argument" or
  // the same for max.
  if (auto e = check_arity(c, 1, SIZE_MAX)) return *e;
  const PyValue* key = c.keyword("key");
  // key=None counts as no key, as in Python.
  if (!key || key->is_none()) return py_min_max(c.args, want_max);
  // A single argument is the iterable itself; several are packed into a tuple, so min(3, -5,
  // key=abs) runs over (3, -5) and compares 3 with 5.
  const PyValue iterable = c.args.size() == 1 ? c.args[0] : py_tuple_new({c.args.begin(), c.args.end()});
  return py_min_max_key(iterable, *key, want_max);
}
PyResult min_(const CallArgs& c) { return min_max(c, false); }
PyResult max_(const CallArgs& c) { return min_max(c, true); }

PyResult sum_(const CallArgs& c) {
  if (auto e = check_keywords(c, {"start"})) return *e;
  if (auto e = check_arity(c, 1, 2)) return *e;
  // start may come by position or by keyword; sum(x, 1, start=2) gives both and fails here.
  auto start = argument(c, 1, "start");
  if (!start) return std::move(start).error();
  // *start is a pointer, null when no start was given; no_value() passes that absence on, so the
  // default is left to py_sum.
  return py_sum(c.args[0], *start ? **start : PyValue::no_value());
}

PyResult sorted_(const CallArgs& c) {
  // key is let through so that key=None still sorts and a real key gets its own message below.
  if (auto e = check_keywords(c, {"key", "reverse"})) return *e;
  if (auto e = check_arity(c, 1, 1)) return *e;
  const PyValue* key = c.keyword("key");
  // The runtime's sort orders the items themselves.
  if (key && !key->is_none()) return py_unsupported("sorted() with a key");
  bool reverse = false;
  if (const PyValue* r = c.keyword("reverse")) {
    // reverse is read as an integer and any non-zero value turns the order round; a value that
    // cannot be read so fails the call with the conversion's error.
    auto flag = py_as_i64(*r);
    if (!flag) return std::move(flag).error();
    reverse = *flag != 0;
  }
  return py_sorted(c.args[0], reverse);
}

PyResult map_(const CallArgs& c) {
  if (auto e = positional(c, 2, SIZE_MAX)) return *e;
  // Several iterables are valid Python, so they answer Unsupported rather than a TypeError about
  // the count.
  if (c.args.size() > 2) return py_unsupported("map() over several iterables");
  return py_map_list(c.args[0], c.args[1]);
}

// There is no count check, because zip() accepts any number of iterables, none included.
PyResult zip_(const CallArgs& c) {
  if (auto e = check_keywords(c, {})) return *e;
  return py_zip(c.args);
}

PyResult reversed_(const CallArgs& c) {
  if (auto e = positional(c, 1, 1)) return *e;
  return py_reversed(c.args[0]);
}

PyResult enumerate_(const CallArgs& c) {
  if (auto e = check_keywords(c, {"start"})) return *e;
  if (auto e = check_arity(c, 1, 2)) return *e;
  auto start = argument(c, 1, "start");
  if (!start) return std::move(start).error();
  std::int64_t from = 0;
  if (*start) {
    // A null pointer keeps the count from 0; a given start must convert to a 64-bit integer, or
    // its error becomes the call's.
    auto n = py_as_i64(**start);
    if (!n) return std::move(n).error();
    from = *n;
  }
  return py_enumerate(c.args[0], from);
}

PyResult pow_(const CallArgs& c) {
  if (auto e = positional(c, 2, 3)) return *e;
  // A modulus of None is the same as none at all: pow(2, 3, None) goes on as pow(2, 3).
  if (c.args.size() == 3 && !c.args[2].is_none()) return py_unsupported("pow() with a modulus");
  return py_pow(c.args[0], c.args[1]);
}

// --- Modules ---

// heapq.heappush, heappop, heapify: the runtime checks the argument count itself.
PyResult heapq_(const CallArgs& c) {
  if (auto e = check_keywords(c, {})) return *e;
  // One adapter serves the three heapq names: "heapq.heappop" arrives as "heappop", so the
  // registered suffix must be a name the runtime dispatches on.
  return py_heapq_call(c.short_name(), c.args);
}

PyResult combinations_(const CallArgs& c) {
  if (auto e = check_keywords(c, {"r"})) return *e;
  // The minimum is 1 and not 2 because r may be a keyword; combinations(x) therefore passes here
  // and is caught by the null test below.
  if (auto e = check_arity(c, 1, 2)) return *e;
  auto r = argument(c, 1, "r");
  if (!r) return std::move(r).error();
  if (!*r) return py_type_error("combinations() missing an argument");
  // The runtime takes both values as one sequence, so a keyword r is put back in its positional
  // place.
  const PyValue args[2] = {c.args[0], **r};
  return py_combinations(args);
}

}  // namespace

// --- Registration ---

void bind_core(Bindings& b) {
  b.add_function("abs", abs_);
  b.add_function("bool", bool_);
  b.add_function("dict", dict_);
  b.add_function("enumerate", enumerate_);
  b.add_function("float", float_);
  b.add_function("int", int_);
  b.add_function("len", len_);
  b.add_function("list", list_);
  b.add_function("map", map_);
  b.add_function("max", max_);
  b.add_function("min", min_);
  b.add_function("pow", pow_);
  b.add_function("repr", repr_);
  b.add_function("reversed", reversed_);
  b.add_function("set", set_);
  b.add_function("sorted", sorted_);
  b.add_function("str", str_);
  b.add_function("sum", sum_);
  b.add_function("tuple", tuple_);
  b.add_function("zip", zip_);

  // Attributes are found by name alone, whatever the receiver's type, so these functions must
  // themselves answer for values that lack the attribute.
  b.add_attribute("real", py_attr_real);
  b.add_attribute("imag", py_attr_imag);

  // The evaluator resolves the part before the dot with is_module; without this entry
  // heapq.heappush(...) would be treated as a method call on a value named heapq and never reach
  // its binding.
  b.add_module("heapq");
  b.add_function("heapq.heappush", heapq_);
  b.add_function("heapq.heappop", heapq_);
  b.add_function("heapq.heapify", heapq_);
  b.add_module("itertools");
  b.add_function("itertools.combinations", combinations_);
}

}  // namespace telvar::pyeval
