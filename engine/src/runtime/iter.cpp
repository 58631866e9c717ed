#include "runtime/iter.h"

// --- Collecting items ---
// --- Iterators ---
// --- Variable cells ---
// --- copysign ---

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "runtime/convert.h"

namespace telvar {

// --- Collecting items ---

namespace {

// One-character ASCII texts are made once per thread: walking a text character by character is
// common and would otherwise allocate for every step (Strs are immutable, so sharing is invisible).
const PyValue& ascii_char(char c) {
  thread_local std::array<PyValue, 128> cache;
  PyValue& slot = cache[static_cast<unsigned char>(c)];
  if (!slot.is_str()) slot = py_str_new(std::string_view(&c, 1));
  return slot;
}

std::vector<PyValue> str_chars(const PyStr& s) {
  std::vector<PyValue> out;
  out.reserve(s.char_count);
  const std::string_view text = s.view();
  if (s.is_ascii) {
    for (char c : text) out.push_back(ascii_char(c));
    return out;
  }
  // The text is valid UTF-8: a character runs from a lead byte to the next byte that is not a
  // continuation byte (10xxxxxx).
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i++;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    if (i - start == 1)
      out.push_back(ascii_char(text[start]));
    else
      out.push_back(py_str_new(text.substr(start, i - start)));
  }
  return out;
}

}  // namespace

// The collected items are a copy: a long one must fit under the byte bound too (a text of 2^28
// characters becomes 6 GB of items).
Result<std::vector<PyValue>, PyError> py_iter(const PyValue& value) {
  const auto memory_error = [] { return py_memory_error(); };
  switch (value.kind()) {
    case PyKind::Str:
      if (!py_mem_fits(py_mem_items_bytes(value.as_str().char_count))) return memory_error();
      return str_chars(value.as_str());
    case PyKind::List:
    case PyKind::Set: {
      const auto items = value.items_read();
      if (!py_mem_fits(py_mem_items_bytes(items.size()))) return memory_error();
      return std::vector<PyValue>(items.begin(), items.end());
    }
    case PyKind::Tuple: {
      const std::span<const PyValue> items = value.tuple_items();
      if (!py_mem_fits(py_mem_items_bytes(items.size()))) return memory_error();
      return std::vector<PyValue>(items.begin(), items.end());
    }
    case PyKind::Dict: {
      const auto pairs = value.dict_read();
      if (!py_mem_fits(py_mem_items_bytes(pairs.size()))) return memory_error();
      std::vector<PyValue> keys;
      keys.reserve(pairs.size());
      for (const PyPair& p : pairs) keys.push_back(p.first);
      return keys;
    }
    default:
      return py_type_error(std::string("'") + py_type_name(value.kind()) + "' object is not iterable");
  }
}

// --- Iterators ---

Result<PyIterator, PyError> py_iterator_new(const PyValue& value) {
  if (value.is_list()) return PyIterator(value, {});
  auto items = py_iter(value);
  if (!items) return std::move(items).error();
  return PyIterator(py_no_value(), std::move(*items));
}

PyValue py_iterator_next(PyIterator& it) {
  const std::size_t i = it.next_++;
  if (it.list_.is_list()) {
    // Re-read at every step: items appended in the loop are visited, removals end it early.
    const auto items = it.list_.items_read();
    if (i < items.size()) return items[i];
    return py_no_value();
  }
  if (i < it.items_.size()) return std::move(it.items_[i]);
  it.next_ = it.items_.size();  // stays put at the end however often it is asked
  return py_no_value();
}

// --- Variable cells ---

PyResult py_cell_get(const PyCell& cell) {
  const PyReadBorrow<PyValue> value(&cell, cell.value);
  if (value->is_no_value()) return py_other_error("NameError");
  return *value;
}

void py_cell_set(PyCell& cell, PyValue value) {
  {
    const PyWriteBorrow<PyValue> slot(&cell, cell.value);
    std::swap(*slot, value);
  }
  // `value` now holds the old value; it is released here, after the borrow has ended, so a closure
  // freed with it may touch this cell again.
}

// --- copysign ---

PyResult py_copysign(const PyValue& x, const PyValue& y) {
  const auto magnitude = py_to_f64(x);
  if (!magnitude) return magnitude.error();
  const auto sign = py_to_f64(y);
  if (!sign) return sign.error();
  return py_float(std::copysign(*magnitude, *sign));
}

}  // namespace telvar
