#include "capabilities/point_patterns/point_patterns.h"

#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// fsum of w_i · v_i over the pairs in order, the weight the left operand.
V weighted_sum(const std::vector<PyValue>& w, const std::vector<PyValue>& v) {
  std::vector<PyValue> products;
  products.reserve(w.size());
  for (std::size_t i = 0; i < w.size() && i < v.size(); ++i) products.push_back((V(w[i]) * V(v[i])).py());
  return fsum(orv_list_from(std::move(products)));
}

}  // namespace

// The weighted mean centre of n points with weights w_i ≥ 0, W = Σ w_i > 0, and the weighted standard
// distance about it:
//   x̄_w = Σ w_i x_i / W,   ȳ_w = Σ w_i y_i / W,   SD_w = √( Σ w_i [(x_i − x̄_w)² + (y_i − ȳ_w)²] / W ).
// Source: D. Ebdon, "Statistics in Geography", 2nd ed., Blackwell (1985), ch. 9. Every sum is exactly
// rounded (fsum); a point of weight zero adds nothing.
V orv_weighted_mean_center_compute(const V& x, const V& y, const V& w) {
  const V n = len(x);
  const V ny = len(y);
  orv_require(n == ny && ny == len(w) && V(1) <= n, "give one y and one weight per x");
  const std::vector<PyValue> ws = orv_items_of(w);
  for (const PyValue& wi : ws) orv_check_nonnegative_value("each weight", V(wi));
  const V W = fsum(w);
  orv_require(V(0) < W, "the weights must not all be zero");

  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  const V wmean_x = weighted_sum(ws, xs) / W;
  const V wmean_y = weighted_sum(ws, ys) / W;
  std::vector<PyValue> terms;
  terms.reserve(ws.size());
  for (std::size_t i = 0; i < ws.size(); ++i) {
    const V dx2 = pow(V(xs[i]) - wmean_x, 2);
    const V dy2 = pow(V(ys[i]) - wmean_y, 2);
    const V d2 = dx2 + dy2;
    terms.push_back((V(ws[i]) * d2).py());
  }
  const V weighted_std_distance = sqrt(fsum(orv_list_from(std::move(terms))) / W);
  return orv_round_outputs(
      dict_of({{"wmean_x", wmean_x}, {"wmean_y", wmean_y}, {"weighted_std_distance", weighted_std_distance}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_weighted_mean_center_compute>("orv_weighted_mean_center");

}  // namespace telvar::model
