// The built-in functions that are neither operators nor methods: calling a function value,
// subscripting, min/max with a key, abs, len, map, sum, zip, fsum, +=, .real/.imag, the heapq
// functions, reversed, dict(), enumerate and itertools.combinations.
//
// Where Python hands back a lazy iterator (map, zip, reversed, enumerate, combinations) these give
// a List that already holds every item. Every one that walks an iterable collects it first with
// py_iter, so a failure to iterate comes before anything else.
//
// --- Calls and subscripts ---
// --- Reductions ---
// --- Sequences built from iterables ---
// --- Numbers ---
// --- In-place operations ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/key_index.h"
#include "runtime/value.h"

namespace telvar {

// --- Calls and subscripts ---

// Calls a Function value with `args`; any other kind fails with Type "object is not callable".
PyResult py_call(const PyValue& function, std::span<const PyValue> args);

// container[key] for Str, List, Tuple (integer index, negative from the end), Dict (Key error
// holding the key's repr when missing) and Match (a group); Type "object is not subscriptable"
// for any other kind. Slices are not taken here. An Int index into a List or Tuple is inline below.
inline PyResult py_getitem(const PyValue& container, const PyValue& key);
// The rules after the inline fast path.
PyResult py_getitem_rules(const PyValue& container, const PyValue& key);

// --- Reductions ---

// The item of `iterable` whose key (key_fn(item), called once per item) is least, or greatest
// when `want_max`; ties keep the earlier item. Empty: Value "min() arg is an empty sequence".
PyResult py_min_max_key(const PyValue& iterable, const PyValue& key_fn, bool want_max);

// sum(iterable, start); `start` absent (NoValue) means Int 0. Exact while the items are integers,
// compensated on doubles once a Float (or Mpf) takes part, py_add for everything else.
PyResult py_sum(const PyValue& iterable, const PyValue& start = PyValue::no_value());

// math.fsum: the correctly rounded Float sum of the items (each through py_to_f64).
// A running sum of finite items past the largest double fails with py_fsum_overflow(), Overflow
// "intermediate overflow in fsum", as in CPython.
PyResult py_fsum(const PyValue& iterable);
PyError py_fsum_overflow();

// math.fsum fed one item at a time, for sums whose terms are too many to collect first (a sum over
// the pairs of n items has n² terms): the same partials and the same final rounding as py_fsum.
class PyFsum {
 public:
  PyFsum() = default;
  PyFsum(const PyFsum&) = delete;  // data_ may point into local_
  PyFsum& operator=(const PyFsum&) = delete;

  // Adds one item (through py_to_f64); fails as py_fsum fails on it, after which the sum is spent.
  std::optional<PyError> add(const PyValue& item);
  // Adds a Float's value, as add does after its conversion.
  std::optional<PyError> add_float(double x);
  // The correctly rounded sum of the items added so far: py_fsum of them.
  PyValue total() const;

 private:
  bool add_finite(double x);
  void grow();

  // The running partials: a handful for the sums formulas make, so they start on the stack.
  static constexpr std::size_t k_local = 32;
  double local_[k_local];
  std::vector<double> heap_;
  double* data_ = local_;
  std::size_t n_ = 0;
  std::size_t cap_ = k_local;
  // Infinities and NaNs are summed apart: among finite items they would turn the partials into NaN.
  double special_sum_ = 0.0;
  bool special_seen_ = false;
};

// --- Sequences built from iterables ---

// List of function(item) for each item.
PyResult py_map_list(const PyValue& function, const PyValue& iterable);

// List of Tuples as long as the shortest iterable; no iterables give an empty List.
PyResult py_zip(std::span<const PyValue> iterables);

PyResult py_reversed(const PyValue& iterable);

// List of (Int start + i, item) Tuples.
PyResult py_enumerate(const PyValue& iterable, std::int64_t start = 0);

// dict(source, **kwargs): a new Dict filled from a Dict's entries or from an iterable of
// two-item iterables, then from the keyword pairs, in order.
PyResult py_dict_ctor(const PyValue& source, std::span<const PyPair> kwargs = {});
// dict.update(source) of a source that is no Dict: each element a pair stored into `dict` in turn, as
// dict() reads them; None, or the error of the first element that is no pair (those before it stored).
PyResult py_dict_update_from_pairs(const PyValue& dict, const PyValue& source);
// dict(zip(*iterables)): the same Dict, or the same error, as py_dict_ctor of py_zip's List; two
// Lists or Tuples go straight into the dict, with no pair made between.
PyResult py_dict_zip(std::span<const PyValue> iterables);

// itertools.combinations(iterable, r) as a List of r-Tuples in CPython's order; `args` holds the
// iterable and r.
PyResult py_combinations(std::span<const PyValue> args);

// --- Numbers ---

PyResult py_abs(const PyValue& v);

// Int: characters of a Str, items of a List, Tuple, Dict or Set; Type "object has no len()".
PyResult py_len(const PyValue& v);

// x.real and x.imag of Bool, Int, BigInt, Float and Complex.
PyResult py_attr_real(const PyValue& v);
PyResult py_attr_imag(const PyValue& v);

// --- In-place operations ---

// target += operand: a List target with a List or Tuple operand is extended in place and is the
// result (every holder sees it); anything else is py_add and gives a new value.
PyResult py_iadd(const PyValue& target, const PyValue& operand);

// heapq.heappush(heap, item), heapq.heappop(heap) and heapq.heapify(heap) on a List (a min-heap
// ordered by py_lt); None, or the popped item. Other names: Unsupported "heapq.{name}".
PyResult py_heapq_call(std::string_view name, std::span<const PyValue> args);

// --- Inline fast paths ---

// The item is copied out at once, so no borrow is held: a List being written to goes to the rules,
// which report the conflict. Always taken inline, as the arithmetic operators are: in a large caller
// the compiler otherwise keeps it as a call, which costs as much as the lookup.
[[gnu::always_inline]] inline PyResult py_getitem(const PyValue& container, const PyValue& key) {
  if (key.is_int()) [[likely]] {
    const PyValue *begin, *end;
    if (container.is_list()) [[likely]] {
      const PyList& cell = container.payload<PyList>();
      if (cell.borrow < 0) [[unlikely]]
        return py_getitem_rules(container, key);
      begin = cell.items.data();
      end = std::to_address(cell.items.end());
    } else if (container.is_tuple()) {
      const PyTuple& t = container.payload<PyTuple>();
      begin = t.items();
      end = begin + t.size;
    } else {
      return py_getitem_rules(container, key);
    }
    if (const PyValue* item = py_item_at(begin, end, key.as_int())) [[likely]]
      return *item;
  } else if (container.is_dict()) {
    // A Str key found through the index alone runs no other code: no borrow is needed while the
    // dict is not being written to.
    const PyDict& cell = container.payload<PyDict>();
    if (cell.borrow >= 0) [[likely]]
      if (const PyValue* value = py_dict_str_home_value(cell, key)) [[likely]]
        return *value;
    // A Tuple key whose hash is kept goes straight to the slots, past the rules' dispatch.
    if (key.is_tuple())
      if (const PyValue* value = py_dict_tuple_value(container, key)) return *value;
  }
  return py_getitem_rules(container, key);
}

}  // namespace telvar
