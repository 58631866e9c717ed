#include "capabilities/point_patterns/point_patterns.h"

#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "kernels/point_patterns.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The mean centre (x̄, ȳ) of n points and their standard distance in the population form:
//   x̄ = Σ x_i / n,   ȳ = Σ y_i / n,   SD = √( Σ [(x_i − x̄)² + (y_i − ȳ)²] / n ).
// Source: D. Ebdon, "Statistics in Geography", 2nd ed., Blackwell (1985), ch. 9. Sums are exactly rounded
// (fsum), and the distances are taken from the computed centre, so three equal points give a residue.
V orv_mean_center_standard_distance_compute(const V& x, const V& y) {
  const V n = orv_point_count(x, y);

  const V mean_x = fsum(x) / n;
  const V mean_y = fsum(y) / n;
  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  std::vector<PyValue> squares;
  squares.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    const V dx2 = pow(V(xs[i]) - mean_x, 2);
    const V dy2 = pow(V(ys[i]) - mean_y, 2);
    squares.push_back((dx2 + dy2).py());
  }
  const V std_distance = sqrt(fsum(orv_list_from(std::move(squares))) / n);
  return orv_round_outputs(dict_of({{"mean_x", mean_x}, {"mean_y", mean_y}, {"std_distance", std_distance}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_mean_center_standard_distance_compute>("orv_mean_center_standard_distance");

}  // namespace telvar::model
