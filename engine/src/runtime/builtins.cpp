#include "runtime/builtins.h"

// --- Calls and subscripts ---
// --- min/max with a key ---
// --- sum and fsum ---
// --- map, zip, reversed, enumerate ---
// --- dict() ---
// --- combinations ---
// --- abs, len, real, imag ---
// --- += ---
// --- heapq ---

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/arith.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "runtime/key_index.h"
#include "runtime/pool.h"
#include "runtime/text.h"
#include "runtime/modules/pyre.h"
#include "base/unicode.h"

namespace telvar {

namespace {

PyError not_callable() { return py_type_error("object is not callable"); }

// A one-character Str: the character at `index` (already in range) of a Str value.
PyValue str_char_at(const PyStr& s, std::size_t index) {
  const std::string_view text = s.view();
  if (s.is_ascii) return py_str_new(text.substr(index, 1));
  std::size_t pos = unicode::utf8_offset(text, index);
  const std::size_t start = pos;
  unicode::utf8_next(text, pos);
  return py_str_new(text.substr(start, pos - start));
}

// Index rule of sequences: negative counts from the end; out of range is an Index error.
Result<std::size_t, PyError> sequence_index(const PyValue& key, std::size_t length) {
  auto i = py_as_i64(key);
  if (!i) return i.error();
  std::int64_t index = *i;
  if (index < 0) index += static_cast<std::int64_t>(length);
  if (index < 0 || static_cast<std::uint64_t>(index) >= length) return py_index_error();
  return static_cast<std::size_t>(index);
}

}  // namespace

// --- Calls and subscripts ---

PyResult py_call(const PyValue& function, std::span<const PyValue> args) {
  if (!function.is_function()) return not_callable();
  return function.as_function().call(args);
}

PyResult py_getitem_rules(const PyValue& container, const PyValue& key) {
  switch (container.kind()) {
    case PyKind::Str: {
      const PyStr& s = container.as_str();
      auto index = sequence_index(key, s.char_count);
      if (!index) return index.error();
      return str_char_at(s, *index);
    }
    case PyKind::List:
    case PyKind::Tuple: {
      auto items = container.items_read();
      if (key.is_int()) {  // the common case, without an index result in between
        const auto n = static_cast<std::int64_t>(items.size());
        const std::int64_t i = key.as_int() < 0 ? key.as_int() + n : key.as_int();
        if (i >= 0 && i < n) return items[static_cast<std::size_t>(i)];
      }
      auto index = sequence_index(key, items.size());
      if (!index) return index.error();
      return items[*index];
    }
    case PyKind::Dict: {
      if (std::optional<PyError> unhashable = py_unhashable(key)) return *std::move(unhashable);
      {
        auto pairs = container.dict_read();
        const std::size_t at = py_dict_find(container, key);
        if (at < pairs.size()) return pairs[at].second;
      }
      return py_key_error_of(key);
    }
    case PyKind::Match: return pyre_match_group(py_as_match(container), key);
    default:
      return py_type_error("object is not subscriptable");
  }
}

// --- min/max with a key ---

PyResult py_min_max_key(const PyValue& iterable, const PyValue& key_fn, bool want_max) {
  auto items = py_iter(iterable);
  if (!items) return items.error();
  if (items->empty()) return py_value_error("min() arg is an empty sequence");
  if (!key_fn.is_function()) return not_callable();
  const PyFunction& key = key_fn.as_function();

  std::size_t best = 0;
  PyResult best_key = key.call(std::span(&(*items)[0], 1));
  if (!best_key) return best_key.error();
  for (std::size_t i = 1; i < items->size(); ++i) {
    PyResult k = key.call(std::span(&(*items)[i], 1));
    if (!k) return k.error();
    PyResult wins = want_max ? py_lt(*best_key, *k) : py_lt(*k, *best_key);
    if (!wins) return wins.error();
    if (py_truthy(*wins)) {
      best = i;
      best_key = std::move(k);
    }
  }
  return std::move((*items)[best]);
}

// --- sum and fsum ---

namespace {

bool is_float_phase_kind(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::BigInt:
    case PyKind::Float:
    case PyKind::Mpf:
      return true;
    default:
      return false;
  }
}

// Neumaier's compensated summation of acc and items[from..] on doubles:
//   t = s + x;  c += |x| <= |s| ? (s - t) + x : (x - t) + s;  s = t;   result s + c
// Source: A. Neumaier, "Rundungsfehleranalyse einiger Verfahren zur Summation endlicher Summen",
// ZAMM 54 (1974), 39-51. The correction is left out when it is zero or not finite.
PyResult neumaier_sum(const PyValue& acc, std::span<const PyValue> items, std::size_t from) {
  auto first = py_to_f64(acc);
  if (!first) return first.error();
  double s = *first, c = 0.0;
  for (std::size_t i = from; i < items.size(); ++i) {
    auto xr = py_to_f64(items[i]);
    if (!xr) return xr.error();
    const double x = *xr;
    const double t = s + x;
    if (std::fabs(x) <= std::fabs(s))
      c += (s - t) + x;
    else
      c += (x - t) + s;
    s = t;
  }
  return py_float(std::isfinite(c) && c != 0.0 ? s + c : s);
}

// Lists after a list put together in one allocation: adding them one at a time copies the sum so far
// at every step, which grows with the square of the item count. The run ends before the first item of
// another kind; each item counts one unit of work, as its + would. Gives the position after the run.
Result<std::size_t, PyError> concat_run(PyValue& acc, std::span<const PyValue> items, std::size_t from) {
  std::size_t end = from;
  if (!acc.is_list()) return end;
  std::size_t count = acc.items_read().size();
  for (; end < items.size() && items[end].is_list(); ++end) {
    if (!py_work_tick()) return py_work_limit_error();
    count += items[end].items_read().size();
    if (count > k_arith_max_items) return py_memory_error();
  }
  if (end == from) return end;
  if (!py_mem_fits(py_mem_items_bytes(count))) return py_memory_error();
  std::vector<PyValue> sum;
  sum.reserve(count);
  const auto put = [&sum](const PyValue& list) {
    auto part = list.items_read();
    sum.insert(sum.end(), part.begin(), part.end());
  };
  put(acc);
  for (std::size_t i = from; i < end; ++i) put(items[i]);
  acc = py_list_new(std::move(sum));
  return end;
}

}  // namespace

PyResult py_sum(const PyValue& iterable, const PyValue& start) {
  auto collected = py_iter(iterable);
  if (!collected) return collected.error();
  const std::vector<PyValue>& items = *collected;
  // A text start would join quadratically; CPython sends it to join instead (the runtime has no bytes).
  if (start.has_value() && start.kind() == PyKind::Str)
    return py_type_error("sum() can't sum strings [use ''.join(seq) instead]");
  PyValue acc = start.has_value() ? start : py_int(0);

  // Exact while both the running sum and the items are integers (a Bool start does not enter).
  std::size_t i = 0;
  while (i < items.size() && (acc.is_int() || acc.is_bigint()) && py_is_int_like(items[i])) {
    PyResult r = py_add(acc, items[i]);
    if (!r) return r.error();
    acc = *std::move(r);
    ++i;
  }
  if (i == items.size()) return acc;

  bool all_plain = is_float_phase_kind(acc);
  for (std::size_t j = i; all_plain && j < items.size(); ++j) all_plain = is_float_phase_kind(items[j]);
  if (all_plain) return neumaier_sum(acc, items, i);

  while (i < items.size()) {
    auto after = concat_run(acc, items, i);
    if (!after) return after.error();
    i = *after;
    if (i == items.size()) break;
    PyResult r = py_add(acc, items[i]);
    if (!r) return r.error();
    acc = *std::move(r);
    ++i;
  }
  return acc;
}

PyError py_fsum_overflow() { return {PyErrorKind::Overflow, "intermediate overflow in fsum"}; }

// Shewchuk's exact summation with non-overlapping partials, rounded once at the end with the
// half-way correction of the last two partials.
// Source: J. R. Shewchuk, "Adaptive Precision Floating-Point Arithmetic and Fast Robust Geometric
// Predicates", Discrete & Computational Geometry 18 (1997), 305-363.
// Items that are infinities or NaNs are summed apart and that sum is the result (an infinity among
// finite items would otherwise turn the partials into NaN). Finite items whose running sum passes the
// largest double fail as CPython's does: a NaN partial would otherwise stay and grow the list by one
// per item, and the answer would be NaN.
PyResult py_fsum(const PyValue& iterable) {
  PyFsum sum;
  // Lists, sets and tuples are read in place (the conversions change nothing); other iterables
  // are collected first.
  if (iterable.is_list() || iterable.is_set() || iterable.is_tuple()) {
    for (const PyValue& item : iterable.items_read())
      if (auto e = sum.add(item)) return std::move(*e);
  } else {
    auto items = py_iter(iterable);
    if (!items) return items.error();
    for (const PyValue& item : *items)
      if (auto e = sum.add(item)) return std::move(*e);
  }
  return sum.total();
}

std::optional<PyError> PyFsum::add(const PyValue& item) {
  auto xr = py_to_f64(item);
  if (!xr) return std::move(xr).error();
  return add_float(*xr);
}

std::optional<PyError> PyFsum::add_float(double x) {
  if (!std::isfinite(x)) {
    special_sum_ += x;  // inf + -inf gives NaN
    special_seen_ = true;
  } else if (!add_finite(x)) {
    return py_fsum_overflow();
  }
  return std::nullopt;
}

// Adds the finite x to the partials, keeping them non-overlapping; false when the running sum
// overflowed (the partials are then of no further use).
bool PyFsum::add_finite(double x) {
  std::size_t i = 0;
  for (std::size_t j = 0; j < n_; ++j) {
    double y = data_[j];
    if (std::fabs(y) > std::fabs(x)) std::swap(x, y);
    const double hi = x + y;
    const double lo = y - (hi - x);
    if (lo != 0.0) data_[i++] = lo;  // a NaN lo is kept too
    x = hi;
  }
  if (!std::isfinite(x)) [[unlikely]]
    return false;
  n_ = i;
  if (n_ == cap_) [[unlikely]]
    grow();
  data_[n_++] = x;
  return true;
}

void PyFsum::grow() {
  std::vector<double> next(cap_ * 2);
  std::copy(data_, data_ + n_, next.begin());
  heap_ = std::move(next);
  data_ = heap_.data();
  cap_ = heap_.size();
}

PyValue PyFsum::total() const {
  if (special_seen_) return PyValue::make_float(special_sum_);
  std::size_t n = n_;
  if (n == 0) return PyValue::make_float(0.0);
  double hi = data_[--n];
  double lo = 0.0;
  while (n > 0) {
    const double x = hi;
    const double y = data_[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0.0) break;
  }
  // Round half to even across the remaining partials: when lo is exactly half an ulp and the
  // next partial pushes the same way, the true sum lies beyond the half-way point.
  if (n > 0 && ((lo < 0.0 && data_[n - 1] < 0.0) || (lo > 0.0 && data_[n - 1] > 0.0))) {
    const double y = lo * 2.0;
    const double x = hi + y;
    if (x - hi == y) hi = x;
  }
  return PyValue::make_float(hi);
}

// --- map, zip, reversed, enumerate ---

PyResult py_map_list(const PyValue& function, const PyValue& iterable) {
  auto items = py_iter(iterable);
  if (!items) return items.error();
  std::vector<PyValue> out;
  if (items->empty()) return py_list_new(std::move(out));
  if (!function.is_function()) return not_callable();
  const PyFunction& f = function.as_function();
  out.reserve(items->size());
  for (const PyValue& item : *items) {
    PyResult r = f.call(std::span(&item, 1));
    if (!r) return r.error();
    out.push_back(*std::move(r));
  }
  return py_list_new(std::move(out));
}

namespace {

// Columns of a zip read in place rather than copied: up to this many Lists and Tuples.
constexpr std::size_t k_zip_in_place = 8;

// The items of a List or Tuple read in place, or nothing for another kind or a List being written to
// (whose copy reports the conflict).
std::optional<std::span<const PyValue>> items_in_place(const PyValue& v) {
  if (v.is_tuple()) return v.tuple_items();
  if (!v.is_list()) return std::nullopt;
  const PyList& cell = v.payload<PyList>();
  if (cell.borrow < 0) return std::nullopt;
  return std::span<const PyValue>(cell.items);
}

// zip over Lists and Tuples: each row's items copied straight into its tuple (nothing else runs
// meanwhile, so no column can change). Nothing where a column is of another kind.
std::optional<PyResult> zip_in_place(std::span<const PyValue> iterables) {
  if (iterables.empty() || iterables.size() > k_zip_in_place) return std::nullopt;
  std::span<const PyValue> columns[k_zip_in_place];
  std::size_t rows = SIZE_MAX;
  for (std::size_t c = 0; c < iterables.size(); ++c) {
    const auto items = items_in_place(iterables[c]);
    if (!items) return std::nullopt;
    columns[c] = *items;
    rows = std::min(rows, items->size());
  }
  // The bound each column's copy would have been checked against.
  for (std::size_t c = 0; c < iterables.size(); ++c)
    if (!py_mem_fits(py_mem_items_bytes(columns[c].size()))) return PyResult(py_memory_error());
  // Each row's tuple made with its items copied straight into its block (a row gathered first and moved
  // in costs a copy each), and put in its place in a list made at its size: an append per row stays a
  // call, where a place holding None is written over inline.
  // The rows' items are charged together, once: nothing between asks the bound.
  const std::size_t n = iterables.size();
  std::vector<PyValue> out(rows);
  PyValue* row = out.data();
  py_mem_charge(rows * py_mem_items_bytes(n));
  const auto make_rows = [&](std::size_t width, const auto& item) {
    for (std::size_t r = 0; r < rows; ++r) {
      auto* t = new (py_pool_alloc(py_tuple_block_bytes(width))) PyTuple(width);
      PyValue* slot = t->items();
      for (std::size_t c = 0; c < width; ++c) new (slot + c) PyValue(item(c, r));
      new (row + r) PyValue(PyValue::adopt(PyKind::Tuple, t));  // over None, which holds nothing
    }
  };
  // Pairs, the usual zip, with their width known to the compiler and their columns' items read from
  // registers (the stores into the rows would otherwise have the columns read again for every row).
  if (n == 2) {
    const PyValue* const firsts = columns[0].data();
    const PyValue* const seconds = columns[1].data();
    make_rows(2, [=](std::size_t c, std::size_t r) -> const PyValue& { return c == 0 ? firsts[r] : seconds[r]; });
  } else {
    make_rows(n, [&](std::size_t c, std::size_t r) -> const PyValue& { return columns[c][r]; });
  }
  return PyResult(py_list_new(std::move(out)));
}

}  // namespace

PyResult py_zip(std::span<const PyValue> iterables) {
  if (std::optional<PyResult> zipped = zip_in_place(iterables)) return *std::move(zipped);
  std::vector<std::vector<PyValue>> columns;
  columns.reserve(iterables.size());
  std::size_t rows = SIZE_MAX;
  for (const PyValue& it : iterables) {
    auto items = py_iter(it);
    if (!items) return items.error();
    rows = std::min(rows, items->size());
    columns.push_back(*std::move(items));
  }
  if (columns.empty()) rows = 0;
  std::vector<PyValue> out;
  out.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<PyValue> row;
    row.reserve(columns.size());
    for (std::vector<PyValue>& column : columns) row.push_back(std::move(column[r]));
    out.push_back(py_tuple_new(std::move(row)));
  }
  return py_list_new(std::move(out));
}

PyResult py_reversed(const PyValue& iterable) {
  auto items = py_iter(iterable);
  if (!items) return items.error();
  std::reverse(items->begin(), items->end());
  return py_list_new(*std::move(items));
}

PyResult py_enumerate(const PyValue& iterable, std::int64_t start) {
  auto items = py_iter(iterable);
  if (!items) return items.error();
  std::vector<PyValue> out;
  out.reserve(items->size());
  for (std::size_t i = 0; i < items->size(); ++i) {
    std::int64_t index;
    PyValue number = __builtin_add_overflow(start, static_cast<std::int64_t>(i), &index)
                         ? py_bigint_sub_i64(start, -static_cast<std::int64_t>(i))
                         : py_int(index);
    std::vector<PyValue> pair;
    pair.reserve(2);
    pair.push_back(std::move(number));
    pair.push_back(std::move((*items)[i]));
    out.push_back(py_tuple_new(std::move(pair)));
  }
  return py_list_new(std::move(out));
}

// --- dict() ---

namespace {

// dict[k] = v of one element of an iterable of pairs, the `number`th, as dict() and dict.update read
// it: a Tuple of two from its own items; another element as a sequence of two, named where it is no
// sequence or not of two. `room`: `dict` is being built and has room for every element.
std::optional<PyError> store_pair_element(const PyValue& dict, const PyValue& element, std::size_t number, bool room) {
  if (element.is_tuple() && element.tuple_items().size() == 2) {
    const std::span<const PyValue> kv = element.tuple_items();
    if (std::optional<PyError> unhashable = py_unhashable(kv[0])) return unhashable;
    if (room) {
      py_dict_store_new(dict, kv[0], kv[1]);
      return std::nullopt;
    }
    PyResult stored = py_setitem(dict, kv[0], kv[1]);
    if (!stored) return std::move(stored).error();
    return std::nullopt;
  }
  auto kv = py_iter(element);
  if (!kv)
    return py_type_error("cannot convert dictionary update sequence element #" + std::to_string(number) +
                         " to a sequence");
  if (kv->size() != 2)
    return py_value_error("dictionary update sequence element #" + std::to_string(number) + " has length " +
                          std::to_string(kv->size()) + "; 2 is required");
  PyResult stored = py_setitem(dict, (*kv)[0], std::move((*kv)[1]));
  if (!stored) return std::move(stored).error();
  return std::nullopt;
}

}  // namespace

PyResult py_dict_update_from_pairs(const PyValue& dict, const PyValue& source) {
  // The elements copied first: storing into the dict may not meet a borrow of the source.
  auto elements = py_iter(source);
  if (!elements) return elements.error();
  std::size_t number = 0;
  for (const PyValue& element : *elements)
    if (std::optional<PyError> failed = store_pair_element(dict, element, number++, false)) return *std::move(failed);
  return py_none();
}

PyResult py_dict_ctor(const PyValue& source, std::span<const PyPair> kwargs) {
  PyValue dict;
  if (source.is_dict()) {
    // A Dict's keys are already distinct, so its pairs are the new dict's pairs.
    std::vector<PyPair> pairs;
    {
      auto read = source.dict_read();
      pairs.assign(read.begin(), read.end());
    }
    dict = py_dict_new(std::move(pairs));
  } else if (source.is_list() || source.is_tuple()) {
    // Read in place under a read borrow: the new dict is the only thing written. A pair that is a
    // Tuple is stored from its own items, without a copy of them, into a dict whose room was made
    // for all by the store of a dict being built.
    const auto elements = source.items_read();
    if (!py_mem_fits(py_mem_items_bytes(elements.size()))) return py_memory_error();
    dict = py_dict_new({});
    const bool room = py_dict_expect(dict, elements.size());
    std::size_t number = 0;
    for (const PyValue& element : elements)
      if (std::optional<PyError> failed = store_pair_element(dict, element, number++, room)) return *std::move(failed);
  } else {
    dict = py_dict_new({});
    if (PyResult filled = py_dict_update_from_pairs(dict, source); !filled) return filled;
  }
  for (const PyPair& kw : kwargs) {
    PyResult stored = py_setitem(dict, kw.first, kw.second);
    if (!stored) return stored.error();
  }
  return dict;
}

PyResult py_dict_zip(std::span<const PyValue> iterables) {
  std::span<const PyValue> columns[2];
  const auto in_place = [&](std::size_t c) {
    const auto items = items_in_place(iterables[c]);
    if (items) columns[c] = *items;
    return items.has_value();
  };
  if (iterables.size() != 2 || !in_place(0) || !in_place(1)) {
    PyResult pairs = py_zip(iterables);
    if (!pairs) return pairs;
    return py_dict_ctor(*pairs);
  }
  // The bounds zip and then dict() would have met.
  for (const std::span<const PyValue> column : columns)
    if (!py_mem_fits(py_mem_items_bytes(column.size()))) return py_memory_error();
  const std::size_t rows = std::min(columns[0].size(), columns[1].size());
  PyValue dict = py_dict_new({});
  const bool room = py_dict_expect(dict, rows);
  if (room) {
    py_dict_store_new_rows(dict, columns[0], columns[1]);
    // Keys its index hashed are hashable: only a dict that kept a key out of it is searched for one that
    // is not (the dict is still this call's own, so nothing saw it).
    if (!py_dict_all_keys_hashed(dict))
      for (std::size_t r = 0; r < rows; ++r)
        if (std::optional<PyError> unhashable = py_unhashable(columns[0][r])) return *std::move(unhashable);
    return dict;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    PyResult stored = py_setitem(dict, columns[0][r], columns[1][r]);
    if (!stored) return stored;
  }
  return dict;
}

// --- combinations ---

namespace {

// More combinations than this are refused.
constexpr std::uint64_t k_max_combinations = 10'000'000;

// C(n, r) for r <= n, or k_max_combinations + 1 as soon as it passes the limit. Built up as
// C(n-k+i, i) for i = 1..k with k = min(r, n-r); each step is exact and the sequence grows, so
// the first value past the limit settles it.
std::uint64_t capped_binomial(std::uint64_t n, std::uint64_t r) {
  const std::uint64_t k = std::min(r, n - r);
  unsigned __int128 c = 1;
  for (std::uint64_t i = 1; i <= k; ++i) {
    c = c * (n - k + i) / i;
    if (c > k_max_combinations) return k_max_combinations + 1;
  }
  return static_cast<std::uint64_t>(c);
}

}  // namespace

PyResult py_combinations(std::span<const PyValue> args) {
  if (args.size() < 2) return py_type_error("combinations() missing an argument");
  if (args.size() > 2) return py_type_error("combinations() takes at most 2 arguments");
  auto collected = py_iter(args[0]);
  if (!collected) return collected.error();
  const std::vector<PyValue>& pool = *collected;

  const PyValue& rv = args[1];
  if (rv.is_none()) return py_type_error("unsupported operand for combinations");
  if (!py_is_int_like(rv)) return py_type_error("an integer is required");
  if (rv.is_bigint()) return py_err_int_beyond_64_bits();
  if (rv.as_int() < 0) return py_value_error("r must be non-negative");

  const std::size_t n = pool.size();
  const std::uint64_t r = static_cast<std::uint64_t>(rv.as_int());
  std::vector<PyValue> out;
  if (r > n) return py_list_new(std::move(out));

  const std::uint64_t count = capped_binomial(n, r);
  if (count > k_max_combinations) return py_err_int_beyond_64_bits();
  // Tuples of many items each: refuse before allocating what cannot be held.
  if (r != 0 && count > k_arith_max_items / r) return py_memory_error();
  if (!py_mem_fits(py_mem_items_bytes(count * (r + 1)))) return py_memory_error();

  out.reserve(count);
  std::vector<std::size_t> index(r);
  for (std::size_t i = 0; i < r; ++i) index[i] = i;
  for (;;) {
    std::vector<PyValue> combo;
    combo.reserve(r);
    for (std::size_t i : index) combo.push_back(pool[i]);
    out.push_back(py_tuple_new(std::move(combo)));
    // The rightmost position that can still move; none left ends the walk.
    std::size_t i = r;
    while (i > 0 && index[i - 1] == i - 1 + n - r) --i;
    if (i == 0) break;
    ++index[i - 1];
    for (std::size_t j = i; j < r; ++j) index[j] = index[j - 1] + 1;
  }
  return py_list_new(std::move(out));
}

// --- abs, len, real, imag ---

PyResult py_abs(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
      return py_int(v.as_int());
    case PyKind::Int: {
      const std::int64_t i = v.as_int();
      if (i == INT64_MIN) return py_bigint_sub_i64(0, i);
      return py_int(i < 0 ? -i : i);
    }
    case PyKind::BigInt: {
      if (v.as_bigint().sign() > 0) return v;
      Mpz magnitude(v.as_mpz());
      mpz_neg(magnitude.raw(), magnitude.raw());
      return py_int_from_bigint_take(magnitude.raw());
    }
    case PyKind::Float:
      return py_float(std::fabs(v.as_float()));
    case PyKind::Complex: {
      double parts[2] = {std::fabs(v.complex_re()), std::fabs(v.complex_im())};
      if (std::isinf(parts[0]) || std::isinf(parts[1])) return py_float(INFINITY);
      const bool nan_seen = std::isnan(parts[0]) || std::isnan(parts[1]);
      const double norm = py_vector_norm(parts, std::fmax(parts[0], parts[1]), nan_seen);
      if (std::isinf(norm)) return py_overflow();  // both parts finite here
      return py_float(norm);
    }
    case PyKind::Fraction: {
      const ExactRational& q = v.as_fraction();
      if (q.sign() >= 0) return v;
      ExactRational magnitude = q;
      mpq_neg(magnitude.raw(), magnitude.raw());
      return py_fraction(std::move(magnitude));
    }
    case PyKind::Mpf:
      // Boxing a multi-precision result needs the multi-precision module, which joins later.
      return py_unsupported("abs of an mpf");
    default:
      return py_type_error("unsupported operand for abs");
  }
}

PyResult py_len(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Str:
      return py_int(static_cast<std::int64_t>(v.as_str().char_count));
    case PyKind::List:
    case PyKind::Set:
    case PyKind::Tuple:
      return py_int(static_cast<std::int64_t>(v.items_read().size()));
    case PyKind::Dict:
      return py_int(static_cast<std::int64_t>(v.dict_read().size()));
    default:
      return py_type_error("object has no len()");
  }
}

PyResult py_attr_real(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
      return py_int(v.as_int());
    case PyKind::Int:
    case PyKind::BigInt:
    case PyKind::Float:
      return v;
    case PyKind::Complex:
      return py_float(v.complex_re());
    default:
      return py_type_error("object has no attribute 'real'");
  }
}

PyResult py_attr_imag(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::BigInt:
      return py_int(0);
    case PyKind::Float:
      return py_float(0.0);
    case PyKind::Complex:
      return py_float(v.complex_im());
    default:
      return py_type_error("object has no attribute 'imag'");
  }
}

// --- += ---

PyResult py_iadd(const PyValue& target, const PyValue& operand) {
  if (!target.is_list() || !py_is_sequence(operand)) return py_add(target, operand);
  // Collected before the target is borrowed, so `x += x` reads x's items first.
  auto extra = py_iter(operand);
  if (!extra) return extra.error();
  {
    auto items = target.items_write();
    if (extra->size() > k_arith_max_items - std::min(items.size(), k_arith_max_items) ||
        !py_items_reserve(target, extra->size()))
      return py_memory_error();
    for (PyValue& item : *extra) items->push_back(std::move(item));
  }
  return target;
}

// --- heapq ---
//
// No borrow of the heap List is held across a comparison: an item may hold the heap itself, and
// comparing it reads the heap. Each read or write of one slot borrows the cell for that step only,
// and the list always holds a full set of values (as with CPython's heapq, whose item positions
// these sifts reproduce).

namespace {

class HeapList {
 public:
  explicit HeapList(const PyValue& list) : list_(list) {}

  std::size_t size() const { return list_.items_read().size(); }
  PyValue get(std::size_t i) const { return list_.items_read()[i]; }
  void set(std::size_t i, PyValue v) const {
    PyValue old;
    {
      auto items = list_.items_write();
      old = std::exchange(items[i], std::move(v));
    }
  }  // the old item is released after the borrow ends
  void push(PyValue v) const { list_.items_write()->push_back(std::move(v)); }
  PyValue pop() const {
    auto items = list_.items_write();
    PyValue last = std::move(items->back());
    items->pop_back();
    return last;
  }

 private:
  const PyValue& list_;
};

// a < b through py_lt, as a bool or the comparison's error.
Result<bool, PyError> less(const PyValue& a, const PyValue& b) {
  PyResult r = py_lt(a, b);
  if (!r) return r.error();
  return py_truthy(*r);
}

// On a failed comparison the item aside goes into the open slot, so the list keeps each of its
// items exactly once.

// Moves the item at `pos` toward the root while it is less than its parent, stopping at `start`.
Result<bool, PyError> sift_toward_root(const HeapList& heap, std::size_t start, std::size_t pos) {
  PyValue item = heap.get(pos);
  while (pos > start) {
    const std::size_t parent = (pos - 1) / 2;
    PyValue above = heap.get(parent);
    auto lt = less(item, above);
    if (!lt) {
      heap.set(pos, std::move(item));  // keep every item in the list
      return lt.error();
    }
    if (!*lt) break;
    heap.set(pos, std::move(above));
    pos = parent;
  }
  heap.set(pos, std::move(item));
  return true;
}

// Leaf-first sift: move the smaller child up until a leaf is reached, then sift the item back
// toward `pos`. Fewer comparisons than the textbook order, and CPython's positions.
Result<bool, PyError> sift_down(const HeapList& heap, std::size_t pos) {
  const std::size_t end = heap.size();
  const std::size_t start = pos;
  PyValue item = heap.get(pos);
  std::size_t child = 2 * pos + 1;
  while (child < end) {
    const std::size_t right = child + 1;
    if (right < end) {
      auto lt = less(heap.get(child), heap.get(right));
      if (!lt) {
        heap.set(pos, std::move(item));  // keep every item in the list
        return lt.error();
      }
      if (!*lt) child = right;
    }
    heap.set(pos, heap.get(child));
    pos = child;
    child = 2 * pos + 1;
  }
  heap.set(pos, std::move(item));
  return sift_toward_root(heap, start, pos);
}

}  // namespace

PyResult py_heapq_call(std::string_view name, std::span<const PyValue> args) {
  if (!args.empty() && !args[0].is_list()) return py_type_error("heap argument must be a list");
  const bool push = name == "heappush" && args.size() == 2;
  const bool pop = name == "heappop" && args.size() == 1;
  const bool heapify = name == "heapify" && args.size() == 1;
  if (!push && !pop && !heapify) return py_unsupported("heapq." + std::string(name));
  const HeapList heap(args[0]);

  if (push) {
    heap.push(args[1]);
    auto done = sift_toward_root(heap, 0, heap.size() - 1);
    if (!done) return done.error();
    return py_none();
  }
  if (pop) {
    if (heap.size() == 0) return py_other_error("IndexError: index out of range");
    PyValue last = heap.pop();
    if (heap.size() == 0) return last;
    PyValue root = heap.get(0);
    heap.set(0, std::move(last));
    auto done = sift_down(heap, 0);
    if (!done) return done.error();
    return root;
  }
  for (std::size_t i = heap.size() / 2; i-- > 0;) {
    auto done = sift_down(heap, i);
    if (!done) return done.error();
  }
  return py_none();
}

}  // namespace telvar
