// Iteration over values (the items of an iterable, and the iterator behind the compiled
// procedures' for-loops), the shared variable cells captured by inner functions, and copysign,
// which the compiled procedures call directly.
//
// --- Collecting items ---
// --- Iterators ---
// --- Variable cells ---
// --- copysign ---
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/value.h"

namespace telvar {

// --- Collecting items ---

// The items of an iterable as a new vector: a Str's characters as one-character Strs, a List's,
// Set's or Tuple's items, a Dict's keys (in insertion order). Any other kind fails with Type
// "'<type>' object is not iterable".
Result<std::vector<PyValue>, PyError> py_iter(const PyValue& value);

// --- Iterators ---

// A live walk over a List (re-read at every step, so items appended during the loop are visited)
// or a walk over items collected when the loop starts (every other iterable).
class PyIterator {
 public:
  bool is_live() const noexcept { return list_.is_list(); }

 private:
  friend Result<PyIterator, PyError> py_iterator_new(const PyValue& value);
  friend PyValue py_iterator_next(PyIterator& it);
  PyIterator(PyValue list, std::vector<PyValue> items) : list_(std::move(list)), items_(std::move(items)) {}

  PyValue list_;                // the List of a live walk; NoValue otherwise
  std::vector<PyValue> items_;  // the items of a collected walk
  std::size_t next_ = 0;
};

// A live walk for a List, else a collected walk over py_iter's items (whose error it returns).
Result<PyIterator, PyError> py_iterator_new(const PyValue& value);
// The next value, or NoValue at the end.
PyValue py_iterator_next(PyIterator& it);

// --- Variable cells ---

// A copy of the cell's value; an empty cell fails with Other "NameError".
PyResult py_cell_get(const PyCell& cell);
// Stores `value`, releasing the value held before.
void py_cell_set(PyCell& cell, PyValue value);

// --- copysign ---

// A Float with the magnitude of x and the sign bit of y; x then y go through py_to_f64, whose
// first error is returned.
PyResult py_copysign(const PyValue& x, const PyValue& y);

}  // namespace telvar
