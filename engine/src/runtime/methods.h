// Method calls, receiver.name(args): the dispatcher and the methods of numbers, Lists, Tuples,
// Dicts and Sets; expressions and polynomials answer through the table of kind operations. Arguments are positional only; those a method does not
// read are ignored. Str receivers go to the string methods (str_methods.h).
//
// --- Dispatch ---
// --- Methods by receiver kind ---
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "runtime/str_methods.h"
#include "runtime/value.h"

namespace telvar {

// Methods that would grow a container beyond this many items, or past the thread's byte bound
// (runtime/memory.h), fail with a Memory error before anything is allocated.
inline constexpr std::size_t k_method_max_items = std::size_t{1} << 28;

// --- Dispatch ---

// receiver.name(args). A name the receiver's kind lacks fails with Unsupported "method .{name}"
// (Sets, expressions and polynomials have fallback texts of their own). list.append and dict.get,
// the calls of the loops that build and read containers, are inline below.
inline PyResult py_call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);
// The rules after the inline fast path.
PyResult py_call_method_rules(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);
// list.append(args[0]) and dict.get(args...) on a List and a Dict receiver. The append while there
// is room is inline below.
inline PyResult py_list_append(const PyValue& list, std::span<const PyValue> args);
// The rules of append after the inline fast path.
PyResult py_list_append_rules(const PyValue& list, std::span<const PyValue> args);
PyResult py_dict_get(const PyValue& dict, std::span<const PyValue> args);

// A copy of argument i, or Type "{name}() missing an argument".
PyResult py_method_arg(std::span<const PyValue> args, std::size_t i, std::string_view name);

// --- Methods by receiver kind ---

// Bool, Int, BigInt, Float, Complex, Fraction: conjugate, is_integer, bit_length.
PyResult py_number_method(const PyValue& number, std::string_view name, std::span<const PyValue> args);
// List (and the index and count of a Tuple).
PyResult py_list_method(const PyValue& list, std::string_view name, std::span<const PyValue> args);
PyResult py_dict_method(const PyValue& dict, std::string_view name, std::span<const PyValue> args);
// Unknown names fail with Unsupported "method set.{name}".
PyResult py_set_method(const PyValue& set, std::string_view name, std::span<const PyValue> args);
// Expr, Poly and Mpf receivers go to their layer's methods (runtime/kind_ops.h).

// --- Inline fast paths ---

// Copying the item in runs no other code, so no borrow is taken; a list that is borrowed, full, or
// at the item bound goes to the rules, which report or grow.
inline PyResult py_list_append(const PyValue& list, std::span<const PyValue> args) {
  auto& cell = const_cast<PyList&>(list.payload<PyList>());
  std::vector<PyValue>& items = cell.items;
  const std::size_t size = items.size();
  if (cell.borrow == 0 && !args.empty() && size != items.capacity() && size < k_method_max_items && !cell.index)
      [[likely]] {
    items.push_back(args[0]);
    return py_none();
  }
  return py_list_append_rules(list, args);
}

[[gnu::always_inline]] inline PyResult py_call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  if (receiver.is_list() && name == "append") return py_list_append(receiver, args);
  if (receiver.is_dict() && name == "get") return py_dict_get(receiver, args);
  if (receiver.is_str()) return py_str_method(receiver, name, args);
  return py_call_method_rules(receiver, name, args);
}

}  // namespace telvar
