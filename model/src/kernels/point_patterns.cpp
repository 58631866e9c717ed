#include "kernels/point_patterns.h"

#include <string>
#include <utility>

#include "formula/validators.h"
#include "runtime/iter.h"

namespace telvar::model {

V orv_point_count(const V& x, const V& y) {
  const V n = len(x);
  orv_require(n == len(y) && V(1) <= n, "give one y per x");
  return n;
}

V orv_point_count_at_least(const V& x, const V& y, std::int64_t least) {
  const V n = len(x);
  orv_require(n == len(y), "give one y per x");
  const V least_v(static_cast<long long>(least));
  if (!(least_v <= n)) orv_require(false, "give at least " + std::to_string(least) + " points");
  return n;
}

std::vector<PyValue> orv_items_of(const V& iterable) {
  auto items = py_iter(iterable.py());
  if (!items) raise(std::move(items).error());
  return std::move(*items);
}

V orv_list_from(std::vector<PyValue> items) { return V(py_list_new(std::move(items))); }

}  // namespace telvar::model
