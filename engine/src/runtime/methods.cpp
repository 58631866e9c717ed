/*
 * Runs method calls on runtime values: the receiver's kind picks a family of rules, and the
 * method's name picks the rule within it. Numbers, lists, tuples and dicts are handled here, while
 * the other kinds are passed on to their own modules or to the table of kind operations. Container
 * methods that search before they change something do so in two steps, a read borrow for the
 * search and then a write borrow for the change, because equality may read the receiver again.
 * Methods that grow a container check the item bound and reserve room before they store anything,
 * and failures come back as error values.
 */
#include "runtime/methods.h"

// --- Dispatch ---
// --- Numbers ---
// --- Lists and tuples ---
// --- Dicts ---

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "runtime/builtins.h"
#include "runtime/compare.h"
#include "runtime/iter.h"
#include "runtime/key_index.h"
#include "runtime/kind_ops.h"
#include "runtime/str_methods.h"
#include "runtime/text.h"
#include "runtime/modules/pyre.h"

namespace telvar {

namespace {

// The common answer for a name the receiver's kind does not have: Unsupported with a text such as
// "method .foo".
PyError no_such_method(std::string_view name) {
  std::string message = "method .";
  message += name;
  return py_unsupported(std::move(message));
}

// Linear searches with Python equality, the container's item first. The caller holds a borrow,
// so the bounds are read once (the out-of-line equality would otherwise reload them per item).
std::size_t find_item(std::span<const PyValue> items, const PyValue& x) {
  const PyValue* const p = items.data();
  const std::size_t n = items.size();
  // Only items that are not Int pay for a call to py_eq here, so a Float item can still match an
  // Int x.
  if (x.is_int()) {
    // Int items answer in the loop itself; the rest of py_eq stays out of it.
    const std::int64_t v = x.as_int();
    for (std::size_t i = 0; i < n; ++i)
      if (p[i].is_int() ? p[i].as_int() == v : py_eq(p[i], x)) return i;
    // The item count stands for "not found"; callers compare the result with the size.
    return n;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (py_eq(p[i], x)) return i;
  return n;
}

PyError memory_error() { return py_memory_error(); }

PyResult list_push(const PyValue& list, std::span<const PyValue> args, bool front);

}  // namespace

// --- Dispatch ---

PyResult py_method_arg(std::span<const PyValue> args, std::size_t i, std::string_view name) {
  // Only a missing argument is an error: asking for index 1 of a one-argument insert gives
  // "insert() missing an argument". Surplus arguments are not noticed here.
  if (i < args.size()) return args[i];
  std::string message(name);
  message += "() missing an argument";
  return py_type_error(std::move(message));
}

// Sends a call to the rules of the receiver's kind without looking at the name or the arguments;
// each target rejects the names it does not know.
PyResult py_call_method_rules(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  switch (receiver.kind()) {
    case PyKind::Str: return py_str_method(receiver, name, args);
    case PyKind::Set: return py_set_method(receiver, name, args);
    case PyKind::Expr:
    case PyKind::Poly:
    case PyKind::Mpf:
      // A registered kind may leave its method operation null, which reads as having no methods. A
      // kind that was not registered throws Defect from py_kind_ops instead.
      if (const auto method = py_kind_ops(receiver.kind()).method) return method(receiver, name, args);
      return no_such_method(name);
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::BigInt:
    case PyKind::Float:
    case PyKind::Complex:
    case PyKind::Fraction: return py_number_method(receiver, name, args);
    case PyKind::List:
    case PyKind::Tuple: return py_list_method(receiver, name, args);
    case PyKind::Dict: return py_dict_method(receiver, name, args);
    case PyKind::Pattern: return pyre_call(py_as_pattern(receiver), name, args);
    case PyKind::Match: return pyre_match_method(py_as_match(receiver), name, args);
    default: return no_such_method(name);
  }
}

// --- Numbers ---

PyResult py_number_method(const PyValue& number, std::string_view name, std::span<const PyValue> args) {
  const PyKind kind = number.kind();
  if (name == "conjugate") {
    switch (kind) {
      // A Bool gives an Int here, so the conjugate of True is 1; the other real kinds return the
      // receiver itself.
      case PyKind::Bool: return py_int(number.as_int());
      case PyKind::Complex: return py_complex(number.complex_re(), -number.complex_im());
      default: return number;
    }
  }
  if (name == "is_integer") {
    switch (kind) {
      case PyKind::Bool:
      case PyKind::Int:
      case PyKind::BigInt: return py_bool(true);
      case PyKind::Float: {
        const double x = number.as_float();
        // An infinity equals its own truncation, so the comparison alone would call it an integer;
        // the finite test rules it out.
        return py_bool(std::isfinite(x) && x == std::trunc(x));
      }
      case PyKind::Fraction: return py_bool(number.as_fraction().is_integer());
      default: break;
    }
  } else if (name == "bit_length") {
    switch (kind) {
      case PyKind::Bool:
      case PyKind::Int: {
        const std::int64_t i = number.as_int();
        // Through unsigned so that the magnitude of the most negative value does not overflow.
        const std::uint64_t magnitude = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
        // For -8 the magnitude is 8, binary 1000, so the answer is 4; for 0 it is 0.
        return py_int(std::bit_width(magnitude));
      }
      // mpz_sizeinbase ignores the sign and is exact for base 2, so a negative BigInt is measured
      // by its magnitude, as in the Int case.
      case PyKind::BigInt: return py_int(static_cast<std::int64_t>(mpz_sizeinbase(number.as_mpz(), 2)));
      default: break;
    }
  }
  return no_such_method(name);
}

// --- Lists and tuples ---

namespace {

// Removes and returns the item at an optional index, the last one by default. The index is fully
// checked under no write borrow, so a bad one leaves the list as it was.
PyResult list_pop(const PyValue& list, std::span<const PyValue> args) {
  std::size_t len = list.items_read().size();
  if (len == 0) return py_index_error();  // before the argument is looked at
  std::size_t at = len - 1;
  if (!args.empty()) {
    auto index = py_as_i64(args[0]);
    if (!index) return index.error();
    std::int64_t i = *index;
    // With three items, -1 becomes 2, the last one; -4 becomes -1, still negative, and is an index
    // error. Unlike insert, pop does not clamp.
    if (i < 0) i += static_cast<std::int64_t>(len);
    if (i < 0 || static_cast<std::uint64_t>(i) >= len) return py_index_error();
    at = static_cast<std::size_t>(i);
  }
  auto items = list.items_write();
  // Taken out before the erase, which shifts the later items down over this place.
  PyValue item = std::move((*items)[at]);
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(at));
  return item;
}

// Both arguments are fetched and the index converted before the write borrow, so a missing or
// unusable argument fails with the list untouched.
PyResult list_insert(const PyValue& list, std::span<const PyValue> args) {
  PyResult where = py_method_arg(args, 0, "insert");
  if (!where) return where;
  PyResult x = py_method_arg(args, 1, "insert");
  if (!x) return x;
  auto index = py_as_i64(*where);
  if (!index) return index.error();
  auto items = list.items_write();
  const auto len = static_cast<std::int64_t>(items.size());
  std::int64_t i = *index;
  // Positions out of range are clamped rather than refused. With three items, -1 becomes 2 (before
  // the last), -10 becomes 0, and 10 becomes 3, which appends.
  if (i < 0) i = std::max<std::int64_t>(i + len, 0);
  i = std::min(i, len);
  // The item bound is tested first, then room is reserved; either failure returns before the
  // insertion.
  if (items.size() >= k_method_max_items || !py_items_reserve(list, 1)) return memory_error();
  items->insert(items->begin() + i, std::move(*x));
  return py_none();
}

// append and appendleft hold the receiver exclusively while they fetch their argument.
PyResult list_push(const PyValue& list, std::span<const PyValue> args, bool front) {
  auto items = list.items_write();
  if (args.empty()) [[unlikely]]
    return py_method_arg(args, 0, front ? std::string_view("appendleft") : std::string_view("append"));
  // Both ends share this bound check. Adding at the front then shifts all the present items, so
  // its cost grows with the length, unlike push_back.
  if (items.size() >= k_method_max_items || !py_items_reserve(list, 1)) return memory_error();
  if (front)
    items->insert(items->begin(), args[0]);
  else
    items->push_back(args[0]);
  return py_none();
}

PyResult list_extend(const PyValue& list, std::span<const PyValue> args) {
  PyResult source = py_method_arg(args, 0, "extend");
  if (!source) return source;
  // Collected before the receiver is borrowed, so a list may extend itself.
  auto more = py_iter(*source);
  if (!more) return more.error();
  auto items = list.items_write();
  // Compared by subtraction so that no sum of two sizes is needed: with a bound of 10 and 8 items
  // present, 3 more fail because 3 > 2.
  if (more->size() > k_method_max_items - items.size()) return memory_error();
  if (!py_items_reserve(list, more->size())) return memory_error();
  // Both checks cover the whole batch, so a refused extend adds none of the items.
  items->insert(items->end(), std::make_move_iterator(more->begin()), std::make_move_iterator(more->end()));
  return py_none();
}

// Removes the first item equal to the argument; whether one was found.
Result<bool, PyError> list_remove_first(const PyValue& list, std::span<const PyValue> args, std::string_view name) {
  PyResult x = py_method_arg(args, 0, name);
  if (!x) return x.error();
  std::size_t at;
  {
    // py_eq may read the receiver again (an item or x can be the list itself): read first, write after.
    auto items = list.items_read();
    // The search runs to its end under the read borrow, and only the position is carried out of
    // the block.
    at = find_item(*items, *x);
    if (at == items.size()) return false;
  }
  auto items = list.items_write();
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

// Appends x when no item equals it.
PyResult list_add_new(const PyValue& list, PyValue x) {
  {
    auto items = list.items_read();
    // An equal item already present counts as success and the list is unchanged; the new value
    // does not replace the old one.
    if (find_item(*items, x) != items.size()) return py_none();
  }
  auto items = list.items_write();
  if (items.size() >= k_method_max_items || !py_items_reserve(list, 1)) return memory_error();
  items->push_back(std::move(x));
  return py_none();
}

// Adds the items of the argument one by one, skipping those already there: [1, 2] updated with [2,
// 3, 3] becomes [1, 2, 3], since the second 3 finds the first. Each item searches the list anew,
// so the cost grows with the product of both lengths. If an addition fails, the items added before
// it stay.
PyResult list_update(const PyValue& list, std::span<const PyValue> args) {
  PyResult source = py_method_arg(args, 0, "update");
  if (!source) return source;
  auto more = py_iter(*source);
  if (!more) return more.error();
  for (PyValue& x : *more) {
    PyResult added = list_add_new(list, std::move(x));
    if (!added) return added;
  }
  return py_none();
}

// Serves lists and tuples alike. Only the first argument is used, and the whole sequence is
// searched from the start.
PyResult sequence_index(const PyValue& seq, std::span<const PyValue> args) {
  PyResult x = py_method_arg(args, 0, "index");
  if (!x) return x;
  {
    auto items = seq.items_read();
    const std::size_t at = find_item(*items, *x);
    if (at != items.size()) return py_int(static_cast<std::int64_t>(at));
  }
  // Reached only when nothing matched. The value's text goes into the message, so if making that
  // text fails, its error is returned in place of the value error.
  auto quoted = py_repr_quoted(*x);
  if (!quoted) return std::move(quoted).error();
  return py_value_error(*std::move(quoted) + " is not in list");
}

PyResult sequence_count(const PyValue& seq, std::span<const PyValue> args) {
  PyResult x = py_method_arg(args, 0, "count");
  if (!x) return x;
  auto items = seq.items_read();
  std::int64_t n = 0;
  // Goes through every item with no early exit, the item as the left operand as in find_item.
  for (const PyValue& item : items) n += py_eq(item, *x) ? 1 : 0;
  return py_int(n);
}

// remove and discard share list_remove_first and differ only in the answer when nothing matched:
// an error here, None from discard.
PyResult list_remove(const PyValue& list, std::span<const PyValue> args) {
  auto found = list_remove_first(list, args, "remove");
  if (!found) return found.error();
  if (!*found) return py_value_error("list.remove(x): x not in list");
  return py_none();
}

PyResult list_discard(const PyValue& list, std::span<const PyValue> args) {
  auto found = list_remove_first(list, args, "discard");
  if (!found) return found.error();
  return py_none();
}

PyResult list_add(const PyValue& list, std::span<const PyValue> args) {
  PyResult x = py_method_arg(args, 0, "add");
  if (!x) return x;
  return list_add_new(list, std::move(*x));
}

// A shallow copy: the new list has its own storage, but the item values are copied as they are,
// not rebuilt.
PyValue list_copy(const PyValue& list) {
  const auto items = list.items_read();
  std::vector<PyValue> copy(items.begin(), items.end());
  return py_list_new(std::move(copy));
}

PyValue list_clear(const PyValue& list) {
  std::vector<PyValue> old;
  // The borrow is a temporary that ends with this statement, while old lives until the function
  // returns. Clearing in place would destroy the items while the list is still borrowed for
  // writing.
  old.swap(*list.items_write());
  return py_none();  // the items are released after the borrow ends
}

PyValue list_reverse(const PyValue& list) {
  auto items = list.items_write();
  std::reverse(items.begin(), items.end());
  return py_none();
}

PyResult list_popleft(const PyValue& list) {
  auto items = list.items_write();
  if (items.empty()) return py_index_error();
  PyValue first = std::move((*items)[0]);
  // Shifts each remaining item down by one, so emptying a long list from the front costs time
  // quadratic in its length.
  items->erase(items->begin());
  return first;
}

}  // namespace

PyResult py_list_append_rules(const PyValue& list, std::span<const PyValue> args) {
  return list_push(list, args, false);
}

// Tuples share these rules but get only index and count; the is_list test in front of each other
// name makes it unsupported for them.
PyResult py_list_method(const PyValue& list, std::string_view name, std::span<const PyValue> args) {
  // One switch on the length picks the candidates; append, the hot one, is tested first.
  const bool is_list = !list.is_tuple();
  switch (name.size()) {
    case 3:
      if (is_list && name == "pop") return list_pop(list, args);
      if (is_list && name == "add") return list_add(list, args);
      break;
    case 4:
      if (is_list && name == "copy") return list_copy(list);
      break;
    case 5:
      if (name == "index") return sequence_index(list, args);
      if (name == "count") return sequence_count(list, args);
      if (is_list && name == "clear") return list_clear(list);
      break;
    case 6:
      if (is_list && name == "append") return py_list_append(list, args);
      if (is_list && name == "extend") return list_extend(list, args);
      if (is_list && name == "insert") return list_insert(list, args);
      if (is_list && name == "remove") return list_remove(list, args);
      if (is_list && name == "update") return list_update(list, args);
      break;
    case 7:
      if (is_list && name == "reverse") return list_reverse(list);
      if (is_list && name == "popleft") return list_popleft(list);
      if (is_list && name == "discard") return list_discard(list, args);
      break;
    case 10:
      if (is_list && name == "appendleft") return list_push(list, args, true);
      break;
    default:
      break;
  }
  return no_such_method(name);
}

// --- Dicts ---

namespace {

// Stores value under key: an equal key keeps its place and its own key value.
PyResult dict_store(const PyValue& dict, PyValue key, PyValue value) {
  // Checked before the search and before the write borrow, so a key that cannot be hashed leaves
  // the dict untouched.
  if (std::optional<PyError> unhashable = py_unhashable(key)) return *std::move(unhashable);
  std::size_t at;
  {
    auto pairs = dict.dict_read();
    at = py_dict_find(dict, key);
  }
  PyValue old;  // released after the borrow ends
  auto pairs = dict.dict_write_appending();
  // The search gives the number of pairs when the key is absent, so a smaller position means an
  // equal key exists. Only its value is swapped, which needs no room; the bounds matter just for a
  // new pair.
  if (at < pairs.size()) {
    old = std::exchange((*pairs)[at].second, std::move(value));
  } else {
    if (pairs.size() >= k_method_max_items || !py_pairs_reserve(dict, 1)) return memory_error();
    pairs->emplace_back(std::move(key), std::move(value));
  }
  return py_none();
}

// dict.get past the home-slot fast path: the full search under a read borrow. Out of line, so that
// the fast path of py_dict_get saves no registers.
[[gnu::noinline]] PyResult dict_get_searched(const PyValue& dict, std::span<const PyValue> args) {
  if (args.empty()) return py_method_arg(args, 0, "get");
  if (std::optional<PyError> unhashable = py_unhashable(args[0])) return *std::move(unhashable);
  {
    auto pairs = dict.dict_read();
    const std::size_t at = py_dict_find(dict, args[0]);
    // The value is copied into the result while the borrow still holds the pairs in place.
    if (at < pairs.size()) return pairs[at].second;
  }
  // A missing key is not an error for get: the second argument is returned if given, else None.
  return args.size() > 1 ? args[1] : py_none();
}

// Finds the key under a read borrow, then removes the pair under a write borrow. With a default, a
// missing key returns it and the dict stays as it was; without one it is a key error.
PyResult dict_pop(const PyValue& dict, std::span<const PyValue> args) {
  PyResult key = py_method_arg(args, 0, "pop");
  if (!key) return key;
  if (std::optional<PyError> unhashable = py_unhashable(*key)) return *std::move(unhashable);
  std::size_t at;
  {
    auto pairs = dict.dict_read();
    at = py_dict_find(dict, *key);
  }
  // Declared outside the block below so that the removed pair outlives the write borrow.
  PyPair entry;
  {
    auto pairs = dict.dict_write();
    if (at == pairs.size()) {
      if (args.size() > 1) return args[1];
      return py_key_error_of(*key);
    }
    entry = std::move((*pairs)[at]);
    pairs->erase(pairs->begin() + static_cast<std::ptrdiff_t>(at));
  }
  return std::move(entry.second);  // the key is released after the borrow ends
}

// Returns the stored value if the key is present, without needing a default; otherwise stores the
// second argument and returns it.
PyResult dict_setdefault(const PyValue& dict, std::span<const PyValue> args) {
  PyResult key = py_method_arg(args, 0, "setdefault");
  if (!key) return key;
  if (std::optional<PyError> unhashable = py_unhashable(*key)) return *std::move(unhashable);
  {
    auto pairs = dict.dict_read();
    const std::size_t at = py_dict_find(dict, *key);
    if (at < pairs.size()) return pairs[at].second;
  }
  // A missing key without a default fails rather than storing None.
  PyResult fallback = py_method_arg(args, 1, "setdefault");
  if (!fallback) return fallback;
  auto pairs = dict.dict_write_appending();
  if (pairs.size() >= k_method_max_items || !py_pairs_reserve(dict, 1)) return memory_error();
  // The key is moved because it is no longer needed, but the fallback is copied since it is also
  // the result.
  pairs->emplace_back(std::move(*key), *fallback);
  return fallback;
}

// Merges another dict, or hands any other argument to py_dict_update_from_pairs. Going through
// dict_store keeps the order of existing keys: {a: 1, b: 2} updated with {b: 3, c: 4} becomes {a:
// 1, b: 3, c: 4}. An entry that fails ends the loop, and those stored before it remain.
PyResult dict_update(const PyValue& dict, std::span<const PyValue> args) {
  PyResult other = py_method_arg(args, 0, "update");
  if (!other) return other;
  if (!other->is_dict()) return py_dict_update_from_pairs(dict, *other);
  // A copy of the entries first: the argument may be the receiver itself.
  std::vector<PyPair> entries = *other->dict_read();
  for (PyPair& entry : entries) {
    PyResult stored = dict_store(dict, std::move(entry.first), std::move(entry.second));
    if (!stored) return stored;
  }
  return py_none();
}

}  // namespace

PyResult py_dict_get(const PyValue& dict, std::span<const PyValue> args) {
  // A Str key found through the index alone runs no other code: no borrow is needed while the
  // dict is not being written to (which the search's borrow reports).
  const PyDict& cell = dict.payload<PyDict>();
  if (!args.empty() && cell.borrow >= 0) [[likely]]
    if (const PyValue* value = py_dict_str_home_value(cell, args[0])) [[likely]]
      return *value;
  // A null from the quick lookup does not prove the key absent, so the full search decides; it
  // also deals with missing arguments, unhashable keys and the default.
  return dict_get_searched(dict, args);
}

// Tests the names in turn, get first.
PyResult py_dict_method(const PyValue& dict, std::string_view name, std::span<const PyValue> args) {
  if (name == "get") return py_dict_get(dict, args);
  if (name == "pop") return dict_pop(dict, args);
  if (name == "setdefault") return dict_setdefault(dict, args);
  if (name == "update") return dict_update(dict, args);
  if (name == "keys" || name == "values") {
    // keys, values and items build new lists, not live views: later changes to the dict do not
    // show in them, and all three keep the order of the pairs.
    const bool keys = name == "keys";
    auto pairs = dict.dict_read();
    std::vector<PyValue> out;
    out.reserve(pairs.size());
    for (const PyPair& p : pairs) out.push_back(keys ? p.first : p.second);
    return py_list_new(std::move(out));
  }
  if (name == "items") {
    auto pairs = dict.dict_read();
    std::vector<PyValue> out;
    out.reserve(pairs.size());
    for (const PyPair& p : pairs) out.push_back(py_tuple_new({p.first, p.second}));
    return py_list_new(std::move(out));
  }
  if (name == "copy") {
    std::vector<PyPair> copy = *dict.dict_read();
    return py_dict_new(std::move(copy));
  }
  if (name == "clear") {
    std::vector<PyPair> old;
    // Same order as in list_clear: the borrow ends with this statement, and the old pairs are
    // destroyed on return.
    old.swap(*dict.dict_write());
    return py_none();
  }
  return no_such_method(name);
}

}  // namespace telvar
