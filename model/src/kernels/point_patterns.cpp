/*
 * Validates paired coordinate lists, places a coordinate in one of n equal cells using exact
 * decimals, and charges work in bulk to the thread's meter.
 */
#include "kernels/point_patterns.h"

#include <string>
#include <utility>

#include "formula/exact_decimal.h"
#include "formula/validators.h"
#include "runtime/iter.h"
#include "runtime/meter.h"

namespace telvar::model {

V orv_quadrat_cell(const V& p, const V& lo, const V& hi, const V& n) {
  const V low = orv_exact_decimal(lo);
  const V cell = int_of(floordiv((orv_exact_decimal(p) - low) * n, orv_exact_decimal(hi) - low));
  // Only the top is clamped: over 0 to 10 with n = 5, p = 10 gives 50 / 10 = 5, lowered to 4,
  // while p below lo stays negative.
  return min(cell, n - 1);
}

V orv_point_count(const V& x, const V& y) {
  const V n = len(x);
  orv_require(n == len(y) && V(1) <= n, "give one y per x");
  return n;
}

V orv_point_count_at_least(const V& x, const V& y, std::int64_t least) {
  const V n = len(x);
  orv_require(n == len(y), "give one y per x");
  const V least_v(static_cast<long long>(least));
  // Tested first so the message is built only on failure.
  if (!(least_v <= n)) orv_require(false, "give at least " + std::to_string(least) + " points");
  return n;
}

void orv_charge_work(std::uint64_t k) {
  WorkMeter& meter = t_work_meter;
  // The first test keeps the unsigned subtraction from wrapping once count exceeds limit.
  if (meter.count <= meter.limit && meter.limit - meter.count >= k) [[likely]] {
    meter.count += k;
    return;
  }
  for (; k > 0; --k)
    if (!py_work_tick()) raise(py_work_limit_error());
}

std::vector<PyValue> orv_items_of(const V& iterable) {
  auto items = py_iter(iterable.py());
  if (!items) raise(std::move(items).error());
  return std::move(*items);
}

V orv_list_from(std::vector<PyValue> items) { return V(py_list_new(std::move(items))); }

}  // namespace telvar::model
