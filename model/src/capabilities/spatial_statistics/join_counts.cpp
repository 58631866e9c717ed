#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <cstdint>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The joins of a binary map (1 black, 0 white) under binary symmetric weights, each neighbouring pair
// counted once by its colours:
//   BB = ½ Σ_i Σ_j w_ij y_i y_j,   BW = ½ Σ_i Σ_j w_ij (y_i − y_j)²,   WW = ½ Σ_i Σ_j w_ij (1 − y_i)(1 − y_j),
// and J = BB + BW + WW = ½ Σ_i Σ_j w_ij. Source: A. D. Cliff and J. K. Ord, "Spatial Processes: Models &
// Applications", Pion (1981), §1.3. Areas without neighbours take part in no join.
V orv_join_counts_compute(const V& y, const V& W) {
  const V n = len(y);
  orv_require(V(3) <= n, "give at least 3 observations");
  const std::int64_t count = as_i64(n);
  const V colours = tuple_of(0, 1);
  const std::vector<V> values = orv_items_by_index(y, count);
  bool binary = true;
  for (const V& v : values) binary = contains(colours, v) && binary;
  orv_require(binary, "the variable must be binary (1 black, 0 white)");
  const V Wm =
      orv_weights_matrix(W, n, V::str("none"), {.binary = true, .symmetric = true, .islands_allowed = true});

  V BB = 0;
  V BW = 0;
  V WW = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const V row = Wm[V(i)];
    const V& yi = values[static_cast<std::size_t>(i)];
    for (std::int64_t j = i + 1; j < count; ++j) {
      if (!row[V(j)]) continue;
      const V& yj = values[static_cast<std::size_t>(j)];
      if (yi == 1 && yj == 1)
        BB += 1;
      else if (yi == 0 && yj == 0)
        WW += 1;
      else
        BW += 1;
    }
  }
  const V J = (BB + BW) + WW;
  return dict_of({{"BB", float_of(BB)}, {"BW", float_of(BW)}, {"WW", float_of(WW)}, {"J", float_of(J)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_join_counts_compute>("orv_join_counts");

}  // namespace telvar::model
