// The methods of Set values (declared in methods.h). add, discard and remove search the receiver
// under a read borrow and change it under a write borrow after; every other call first copies the
// receiver's items (a snapshot), answers from it and borrows the receiver exclusively only for the
// final change, so an argument that is the receiver itself is safe.
//
// --- Helpers ---
// --- Set methods ---
#include "runtime/methods.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/compare.h"
#include "runtime/iter.h"
#include "runtime/key_index.h"
#include "runtime/text.h"

namespace telvar {

// --- Helpers ---

namespace {

PyError missing_argument(std::string_view name) {
  std::string message(name);
  message += "() missing an argument";
  return py_type_error(std::move(message));
}

void replace_items(const PyValue& set, std::vector<PyValue> items) {
  items.swap(*set.items_write());
  // the old items are released here, after the borrow ended
}

// discard and remove: the position is found under a read borrow, then the item goes under a write.
Result<bool, PyError> remove_equal(const PyValue& set, std::span<const PyValue> args, std::string_view name) {
  PyResult x = py_method_arg(args, 0, name);
  if (!x) return x.error();
  if (std::optional<PyError> unhashable = py_unhashable(*x)) return *std::move(unhashable);
  bool found;
  std::size_t at;
  {
    const auto items = set.items_read();
    at = py_set_find(set, *x);
    found = at < items.size();
  }
  if (!found) {
    if (name == "remove") return py_key_error_of(*x);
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
  PyValueFinder in_result;
  for (const auto& other : others) {
    for (const PyValue& x : other) {
      // A set holds no list, dict or set, as in its display and add().
      if (std::optional<PyError> unhashable = py_unhashable(x)) return *std::move(unhashable);
      if (in_result.contains(result, x)) continue;
      if (result.size() >= k_method_max_items) return py_memory_error();
      result.push_back(x);
    }
  }
  return result;
}

// Snapshot items in none of the others (difference) or in every one of them (intersection).
std::vector<PyValue> set_filter(const std::vector<PyValue>& snapshot, const std::vector<std::vector<PyValue>>& others,
                                bool keep_common) {
  std::vector<PyValue> result;
  std::vector<PyValueFinder> in_others(others.size());
  for (const PyValue& x : snapshot) {
    bool keep = true;
    for (std::size_t i = 0; i < others.size(); ++i) {
      if (in_others[i].contains(others[i], x) != keep_common) {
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
  if (name == "add") {
    PyResult x = py_method_arg(args, 0, name);
    if (!x) return x;
    if (std::optional<PyError> unhashable = py_unhashable(*x)) return *std::move(unhashable);
    {
      const auto items = set.items_read();
      if (py_set_find(set, *x) < items.size()) return py_none();
    }
    auto items = set.items_write_appending();
    if (items.size() >= k_method_max_items || !py_items_reserve(set, 1)) return py_memory_error();
    items->push_back(std::move(*x));
    return py_none();
  }
  if (name == "discard" || name == "remove") {
    auto removed = remove_equal(set, args, name);
    if (!removed) return removed.error();
    return py_none();
  }

  std::vector<PyValue> snapshot = py_items_copy(set);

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
    PyValueFinder in_other, in_snapshot;
    if (name == "issubset") {
      for (const PyValue& x : snapshot)
        if (!in_other.contains(other, x)) return py_bool(false);
      return py_bool(true);
    }
    if (name == "issuperset") {
      for (const PyValue& x : other)
        if (!in_snapshot.contains(snapshot, x)) return py_bool(false);
      return py_bool(true);
    }
    if (name == "isdisjoint") {
      for (const PyValue& x : snapshot)
        if (in_other.contains(other, x)) return py_bool(false);
      return py_bool(true);
    }
    const std::vector<PyValue> unique = py_unique_values(other);
    std::vector<PyValue> result;
    for (const PyValue& x : snapshot)
      if (!in_other.contains(unique, x)) result.push_back(x);
    for (const PyValue& x : unique)
      if (!in_snapshot.contains(snapshot, x)) result.push_back(x);
    return py_set_new(std::move(result));
  }

  std::string message = "method set.";
  message += name;
  return py_unsupported(std::move(message));
}

}  // namespace telvar
