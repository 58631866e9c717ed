#include <vector>

#include "capabilities/terrain/terrain_window.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/terrain_window.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The partial quartic surface through the nine cells: L. W. Zevenbergen and C. R. Thorne, "Quantitative
// analysis of land surface topography", Earth Surface Processes and Landforms 12 (1987) 47-56. With G, H
// the gradient and D, E, F the second-order terms,
//   K = −2(D + E),  K_prof = −2(DG² + EH² + FGH)/(G² + H²),  K_plan = 2(DH² + EG² − FGH)/(G² + H²),
// in 1/m, without the factor 100 of per-100-m conventions.
V orv_terrain_curvature_compute(const V& window, const V& cell_size) {
  orv_elevation_window(window);
  orv_check_positive_value("the cell size", cell_size);
  std::vector<V> z;
  z.reserve(9);
  for (int r = 0; r < 3; ++r) {
    const V row = window[r];
    for (int c = 0; c < 3; ++c) z.push_back(row[c]);
  }
  const V& L = cell_size;
  const V D = ((z[3] + z[5]) / 2 - z[4]) / pow(L, 2);
  const V E = ((z[1] + z[7]) / 2 - z[4]) / pow(L, 2);
  const V F = (((-z[0]) + z[2]) + z[6] - z[8]) / (4 * pow(L, 2));
  const V G = ((-z[3]) + z[5]) / (2 * L);
  const V H = (z[1] - z[7]) / (2 * L);
  const V den = G * G + H * H;
  orv_require(V(0) < den,
              "profile and plan curvature are undefined on a flat "
              "centre (zero gradient)");
  const V curvature = -V(2) * (D + E);
  const V profile = (-V(2) * (((D * G) * G + (E * H) * H) + (F * G) * H)) / den;
  const V plan = (2 * (((D * H) * H + (E * G) * G) - (F * G) * H)) / den;
  return orv_round_outputs(dict_of({{"curvature", curvature}, {"profile", profile}, {"plan", plan}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_terrain_curvature_compute>("orv_terrain_curvature");

}  // namespace telvar::model
