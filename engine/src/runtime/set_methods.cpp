// The methods of Set values (declared in methods.h). Every call first copies the receiver's items
// (a snapshot), answers from it and borrows the receiver exclusively only for the final change, so
// an argument that is the receiver itself is safe.
//
// --- Helpers ---
// --- Set methods ---
#include "runtime/methods.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/compare.h"
#include "runtime/iter.h"
#include "runtime/text.h"

namespace telvar {

// --- Helpers ---

namespace {

// Whether some item of `items` equals x (the item first, as containers compare).
bool contains(const std::vector<PyValue>& items, const PyValue& x) {
  for (const PyValue& item : items)
    if (py_eq(item, x)) return true;
  return false;
}

std::size_t find_item(const std::vector<PyValue>& items, const PyValue& x) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (py_eq(items[i], x)) return i;
  return items.size();
}

PyError missing_argument(std::string_view name) {
  std::string message(name);
  message += "() missing an argument";
  return py_type_error(std::move(message));
}

void replace_items(const PyValue& set, std::vector<PyValue> items) {
  items.swap(*set.items_write());
  // the old items are released here, after the borrow ended
}

// discard and remove: the position found in the snapshot is the receiver's position.
Result<bool, PyError> remove_equal(const PyValue& set, const std::vector<PyValue>& snapshot,
                                   std::span<const PyValue> args, std::string_view name) {
  PyResult x = py_method_arg(args, 0, name);
  if (!x) return x.error();
  const std::size_t at = find_item(snapshot, *x);
  if (at == snapshot.size()) {
    if (name == "remove") return py_key_error(py_repr(*x));
    return false;
  }
  PyValue gone;
  {
    auto items = set.items_write();
    gone = std::move((*items)[at]);
    items->erase(items->begin() + static_cast<std::ptrdiff_t>(at));
  }
  return true;
}

Result<std::vector<PyValue>, PyError> set_union(std::vector<PyValue> result,
                                                const std::vector<std::vector<PyValue>>& others) {
  for (const auto& other : others) {
    for (const PyValue& x : other) {
      if (contains(result, x)) continue;
      if (result.size() >= k_method_max_items) return py_other_error("MemoryError");
      result.push_back(x);
    }
  }
  return result;
}

// Snapshot items in none of the others (difference) or in every one of them (intersection).
std::vector<PyValue> set_filter(const std::vector<PyValue>& snapshot, const std::vector<std::vector<PyValue>>& others,
                                bool keep_common) {
  std::vector<PyValue> result;
  for (const PyValue& x : snapshot) {
    bool keep = true;
    for (const auto& other : others) {
      if (contains(other, x) != keep_common) {
        keep = false;
        break;
      }
    }
    if (keep) result.push_back(x);
  }
  return result;
}

}  // namespace

// --- Set methods ---

PyResult py_set_method(const PyValue& set, std::string_view name, std::span<const PyValue> args) {
  std::vector<PyValue> snapshot = *set.items_read();

  if (name == "add") {
    PyResult x = py_method_arg(args, 0, name);
    if (!x) return x;
    if (contains(snapshot, *x)) return py_none();
    auto items = set.items_write();
    if (items.size() >= k_method_max_items || !py_items_reserve(set, 1)) return py_other_error("MemoryError");
    items->push_back(std::move(*x));
    return py_none();
  }
  if (name == "discard" || name == "remove") {
    auto removed = remove_equal(set, snapshot, args, name);
    if (!removed) return removed.error();
    return py_none();
  }

  // Every other method collects all its arguments first, even one it does not read.
  std::vector<std::vector<PyValue>> others;
  others.reserve(args.size());
  for (const PyValue& arg : args) {
    auto items = py_iter(arg);
    if (!items) return items.error();
    others.push_back(std::move(*items));
  }

  if (name == "pop") {
    if (snapshot.empty()) return py_key_error("'pop from an empty set'");
    PyValue first;
    {
      auto items = set.items_write();
      first = std::move((*items)[0]);
      items->erase(items->begin());
    }
    return first;
  }
  if (name == "copy") return py_set_new(std::move(snapshot));
  if (name == "clear") {
    replace_items(set, {});
    return py_none();
  }
  if (name == "union" || name == "update") {
    auto result = set_union(std::move(snapshot), others);
    if (!result) return result.error();
    if (name == "union") return py_set_new(std::move(*result));
    replace_items(set, std::move(*result));
    return py_none();
  }
  if (name == "difference" || name == "difference_update" || name == "intersection" ||
      name == "intersection_update") {
    const bool common = name.starts_with("intersection");
    std::vector<PyValue> result = set_filter(snapshot, others, common);
    if (!name.ends_with("_update")) return py_set_new(std::move(result));
    replace_items(set, std::move(result));
    return py_none();
  }
  if (name == "symmetric_difference" || name == "issubset" || name == "issuperset" || name == "isdisjoint") {
    if (others.empty()) return missing_argument(name);
    const std::vector<PyValue>& other = others[0];
    if (name == "issubset") {
      for (const PyValue& x : snapshot)
        if (!contains(other, x)) return py_bool(false);
      return py_bool(true);
    }
    if (name == "issuperset") {
      for (const PyValue& x : other)
        if (!contains(snapshot, x)) return py_bool(false);
      return py_bool(true);
    }
    if (name == "isdisjoint") {
      for (const PyValue& x : snapshot)
        if (contains(other, x)) return py_bool(false);
      return py_bool(true);
    }
    const std::vector<PyValue> unique = py_unique_values(other);
    std::vector<PyValue> result;
    for (const PyValue& x : snapshot)
      if (!contains(unique, x)) result.push_back(x);
    for (const PyValue& x : unique)
      if (!contains(snapshot, x)) result.push_back(x);
    return py_set_new(std::move(result));
  }

  std::string message = "method set.";
  message += name;
  return py_unsupported(std::move(message));
}

}  // namespace telvar
