// Python's ==, is, < and <= over runtime values, the three-way ordering behind sorting and the
// comparison of sequences, sorted() and list.sort(), and the container operations that rest on
// equality: membership, item assignment, dict update and the building of sets. Containers find
// keys and members by a linear search with py_eq, which never fails.
//
// --- Orderings ---
// --- Equality and identity ---
// --- Ordering ---
// --- Sorting ---
// --- Containers ---
// --- Inline fast paths ---
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "runtime/key_index.h"
#include "runtime/meter.h"
#include "runtime/value.h"

namespace telvar {

// --- Orderings ---

// Unordered (a NaN took part, or a side did not convert) never leaves this module as such.
enum class PyOrdering : std::uint8_t { Less, Equal, Greater, Unordered };

// --- Equality and identity ---

// Python equality; never fails. Functions, patterns and matches equal nothing, themselves
// included; an int and a float compare as doubles. Two Ints or two Strs are compared inline:
// containers call this once per item or key in their linear searches.
inline bool py_eq(const PyValue& a, const PyValue& b);
// The rules after the inline fast paths.
bool py_eq_rules(const PyValue& a, const PyValue& b);
// py_eq of two Tuples.
bool py_tuples_eq(const PyValue& a, const PyValue& b);
// Python's `is`: the same shared payload, equal Bools, or equal Ints from -5 to 256.
bool py_is(const PyValue& a, const PyValue& b);

// --- Ordering ---

// a < b and a <= b as Bool values; each counts one unit of work. Between Sets: (proper) subset.
// Two Ints or two Floats are compared inline (a call and its result cost as much as the comparison).
inline PyResult py_lt(const PyValue& a, const PyValue& b);
inline PyResult py_le(const PyValue& a, const PyValue& b);
// The rules after the inline fast paths (the work unit already counted).
PyResult py_lt_rules(const PyValue& a, const PyValue& b);
PyResult py_le_rules(const PyValue& a, const PyValue& b);
// Less, Equal or Greater; kinds without an order fail with Type "'<' not supported", a NaN with
// Unsupported "nan" (or "nan or not a number" against an mpf). Counts no work.
Result<PyOrdering, PyError> py_compare(const PyValue& a, const PyValue& b);
// Exact comparison when one side is a BigInt or a Fraction (floats by their exact value); a side
// with no exact value fails with Type "unsupported operand for <".
Result<PyOrdering, PyError> py_compare_exact(const PyValue& a, const PyValue& b);
// Both sides as multi-precision numbers; Unordered for NaN or a side that is not a real number.
PyOrdering py_compare_mpf(const PyValue& a, const PyValue& b);

// --- Sorting ---

// The items of an iterable in a new List, in ascending py_compare order (stable); with `reverse`
// the sorted vector is reversed, so equal items end in the reverse of their order.
PyResult py_sorted(const PyValue& iterable, bool reverse);
// Sorts a List in place (Type "sort of a non-list" otherwise); on an error the list is unchanged.
PyResult py_list_sort(const PyValue& list);

// --- Containers ---

// Whether every item of `a` is equal to some item of `b` (the items of two Sets).
bool py_set_is_subset(std::span<const PyValue> a, std::span<const PyValue> b);
// `item in container` as a Bool value.
PyResult py_contains(const PyValue& container, const PyValue& item);
// container[key] = value for a List or a Dict; gives None. An Int index into a List is inline below.
// The value is copied once (or moved) into its place.
inline PyResult py_setitem(const PyValue& container, const PyValue& key, const PyValue& value);
inline PyResult py_setitem(const PyValue& container, const PyValue& key, PyValue&& value);
// The rules after the inline fast path; `value` is taken (the old item, when one is replaced, is left
// in it for the caller to release).
PyResult py_setitem_rules(const PyValue& container, const PyValue& key, PyValue&& value);
// The Dict case of py_setitem; the old value, if any, is left in `value`.
PyResult py_dict_setitem(const PyValue& dict, const PyValue& key, PyValue&& value);
// py_setitem past its inline List store: the value copied (or moved) into a value of its own that
// takes the old item or value with it, then the Dict case or the rules. Out of line, so that the
// inline store needs no frame.
PyResult py_setitem_slow(const PyValue& container, const PyValue& key, const PyValue& value);
PyResult py_setitem_slow(const PyValue& container, const PyValue& key, PyValue&& value);
// Stores the pairs of a Dict, or of a List or Tuple of pairs, into the Dict `target`; gives None.
PyResult py_dict_update(const PyValue& target, const PyValue& source);
// A new Set of the distinct items of an iterable, first occurrences kept.
PyResult py_set_from_iterable(const PyValue& iterable);
// A Set of `items` (equal ones kept once), or the TypeError of an unhashable item.
PyResult py_set_of(std::vector<PyValue> items);
// The values without repeats (by py_eq), the first of equal items kept, in order.
std::vector<PyValue> py_unique_values(std::vector<PyValue> values);

// --- Inline fast paths ---

// Two texts, equal byte for byte.
inline bool py_str_eq(const PyStr& x, const PyStr& y) {
  if (&x == &y) return true;
  const std::size_t n = x.len;
  if (n != y.len) return false;
  const char* p = x.data();
  const char* q = y.data();
  // Keys of dicts and most texts compared are short: words from the start and overlapping words at
  // the end cover up to 64 bytes without a call; all reads stay inside the texts.
  const auto diff = [&](std::size_t at, auto word) {
    decltype(word) a, b;
    std::memcpy(&a, p + at, sizeof a);
    std::memcpy(&b, q + at, sizeof b);
    return a ^ b;
  };
  if (n > 16) {
    if (n > 64) return std::memcmp(p, q, n) == 0;
    // Sixteen bytes at a time (one vector register each): the first and last blocks, and the two
    // before the last when the texts pass 32 bytes.
    using Word2 = std::uint64_t __attribute__((vector_size(16)));
    Word2 d = diff(0, Word2{}) | diff(n - 16, Word2{});
    if (n > 32) d |= diff(16, Word2{}) | diff(n - 32, Word2{});
    return (d[0] | d[1]) == 0;
  }
  if (n >= 8) return (diff(0, std::uint64_t{}) | diff(n - 8, std::uint64_t{})) == 0;
  if (n >= 4) return (diff(0, std::uint32_t{}) | diff(n - 4, std::uint32_t{})) == 0;
  if (n == 0) return true;
  return p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1];
}

// The nesting guard of container comparisons (see compare.cpp).
namespace compare_depth {
inline constexpr int k_max_compare_depth = 1000;
extern constinit thread_local int t_compare_depth;
extern constinit thread_local bool t_compare_tripped;
}  // namespace compare_depth

// Whether the nesting guard would let one more level of comparison through: only then may items that
// hold no container (Ints, Strs) be compared without it, as py_flat_tuples_eq does.
[[gnu::always_inline]] inline bool py_compare_guard_open() noexcept {
  using namespace compare_depth;
  return t_compare_depth < k_max_compare_depth && !t_compare_tripped;
}

// py_flat_tuples_eq of two items that are not both Ints: 1 equal, 0 not, -1 left to the full
// comparison. `y` is the item of the key looked up (see py_short_key_eq).
[[gnu::always_inline]] inline int py_flat_texts_eq(const PyValue& x, const PyValue& y) {
  if (!x.is_str() || !y.is_str()) return -1;
  const PyStr &p = x.as_str(), &q = y.as_str();
  if (p.len != q.len) return 0;
  // Kept hashes that differ tell texts apart; equal ones let a short text be compared inline.
  if (p.hash != q.hash) {
    if (p.hash != 0 && q.hash != 0) return 0;
    return -1;
  }
  if (q.len > k_short_key_bytes) return -1;
  return py_short_key_eq(q, p);
}

// Two Tuples compared item by item while the items are of the common key kinds (Ints and Strs, short
// texts with equal kept hashes compared inline): 1 equal, 0 not, -1 when an item of another kind (or a
// longer text) leaves it to the full comparison; `right` is the key looked up, `left` a held one.
// Calls nothing, so it saves no registers.
[[gnu::always_inline]] inline int py_flat_tuples_eq(std::span<const PyValue> left, std::span<const PyValue> right) {
  if (left.size() != right.size()) return 0;
  // Each step answers unless the items are equal.
#define TELVAR_FLAT_ITEM_EQ(x, y)                                     \
  if ((x).is_int() && (y).is_int()) {                                 \
    if ((x).as_int() != (y).as_int()) return 0;                       \
  } else if (const int eq = py_flat_texts_eq((x), (y)); eq != 1) {    \
    return eq;                                                        \
  }
  // A pair, the usual tuple key, with no loop to keep.
  if (left.size() == 2) {
    TELVAR_FLAT_ITEM_EQ(left[0], right[0])
    TELVAR_FLAT_ITEM_EQ(left[1], right[1])
    return 1;
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    TELVAR_FLAT_ITEM_EQ(left[i], right[i])
  }
#undef TELVAR_FLAT_ITEM_EQ
  return 1;
}

inline bool py_eq(const PyValue& a, const PyValue& b) {
  if (a.is_int() && b.is_int()) [[likely]]
    return a.as_int() == b.as_int();
  if (a.is_str() && b.is_str()) return py_str_eq(a.as_str(), b.as_str());
  return py_eq_rules(a, b);
}

// The two-Int and two-Float cases of < and <= alone, before any work is counted; nothing when the
// pair needs the rules. Shared with the model's formula wrapper.
inline std::optional<bool> py_lt_fast(const PyValue& a, const PyValue& b) noexcept {
  if (a.is_int() && b.is_int()) [[likely]]
    return a.as_int() < b.as_int();
  if (a.is_float() && b.is_float()) return a.as_float() < b.as_float();
  return std::nullopt;
}

inline std::optional<bool> py_le_fast(const PyValue& a, const PyValue& b) noexcept {
  if (a.is_int() && b.is_int()) [[likely]]
    return a.as_int() <= b.as_int();
  if (a.is_float() && b.is_float()) return a.as_float() <= b.as_float();
  return std::nullopt;
}

inline PyResult py_lt(const PyValue& a, const PyValue& b) {
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  if (a.is_int() && b.is_int()) [[likely]]
    return py_bool(a.as_int() < b.as_int());
  if (a.is_float() && b.is_float()) return py_bool(a.as_float() < b.as_float());
  return py_lt_rules(a, b);
}

inline PyResult py_le(const PyValue& a, const PyValue& b) {
  if (!py_work_tick_inline()) [[unlikely]]
    return py_work_tick_failed();
  if (a.is_int() && b.is_int()) [[likely]]
    return py_bool(a.as_int() <= b.as_int());
  if (a.is_float() && b.is_float()) return py_bool(a.as_float() <= b.as_float());
  return py_le_rules(a, b);
}

// No borrow is needed for a store that runs no other code; a List borrowed elsewhere goes to the
// rules, which report the conflict.
template <class V>
[[gnu::always_inline]] inline PyResult py_setitem_inline(const PyValue& container, const PyValue& key, V&& value) {
  if (container.is_list() && key.is_int()) [[likely]] {
    auto& cell = const_cast<PyList&>(container.payload<PyList>());
    PyValue* slot = py_item_at(cell.items, key.as_int());
    if (cell.borrow == 0 && slot) [[likely]] {
      slot->replace_with(std::forward<V>(value));
      return py_none();
    }
  }
  return py_setitem_slow(container, key, std::forward<V>(value));
}

// Always taken inline, as py_getitem is.
[[gnu::always_inline]] inline PyResult py_setitem(const PyValue& container, const PyValue& key, const PyValue& value) {
  return py_setitem_inline(container, key, value);
}
[[gnu::always_inline]] inline PyResult py_setitem(const PyValue& container, const PyValue& key, PyValue&& value) {
  return py_setitem_inline(container, key, std::move(value));
}

}  // namespace telvar
