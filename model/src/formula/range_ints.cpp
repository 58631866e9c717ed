#include "formula/range_ints.h"

#include <vector>

#include "runtime/arith.h"

namespace telvar::model {

namespace {
// A list past the runtime's item or byte bound fails as the runtime's own containers do, before
// allocating.
void check_count(std::uint64_t n) {
  if (n > k_arith_max_items || !py_mem_fits(py_mem_items_bytes(n))) raise(py_memory_error());
}
}  // namespace

V orv_range_ints(std::int64_t start, std::int64_t stop, std::int64_t step) {
  std::vector<PyValue> items;
  if (step > 0 && start < stop) {
    // Counted in unsigned steps so that a range reaching the ends of int64 cannot overflow.
    const std::uint64_t n = (static_cast<std::uint64_t>(stop) - static_cast<std::uint64_t>(start) - 1) /
                                static_cast<std::uint64_t>(step) + 1;
    check_count(n);
    items.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i)
      items.push_back(PyValue::make_int(static_cast<std::int64_t>(static_cast<std::uint64_t>(start) +
                                                                   i * static_cast<std::uint64_t>(step))));
  } else if (step < 0 && start > stop) {
    const std::uint64_t mag = 0 - static_cast<std::uint64_t>(step);
    const std::uint64_t n = (static_cast<std::uint64_t>(start) - static_cast<std::uint64_t>(stop) - 1) / mag + 1;
    check_count(n);
    items.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i)
      items.push_back(PyValue::make_int(static_cast<std::int64_t>(static_cast<std::uint64_t>(start) - i * mag)));
  }
  return V(py_list_new(std::move(items)));
}

}  // namespace telvar::model
