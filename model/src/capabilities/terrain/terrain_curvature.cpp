#include <cmath>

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
// The terms are taken from differences of elevations, exact where the elevations nearly agree, rather
// than from their sums; the gradient enters only through its direction (G, H)/‖(G, H)‖, so its square
// neither overflows nor underflows; the cell size divides last, once per power.
V orv_terrain_curvature_compute(const V& window, const V& cell_size) {
  orv_elevation_window(window);
  orv_check_positive_value("the cell size", cell_size);
  const WindowCells cells = orv_window_cells(window);
  const auto& z = cells.z;
  // D, E, F, G, H times L² (the first three) or L (the last two), in the window's scaled metres.
  const double D = (z[3] - z[4]) / 2 + (z[5] - z[4]) / 2;
  const double E = (z[1] - z[4]) / 2 + (z[7] - z[4]) / 2;
  const double F = ((z[2] - z[0]) + (z[6] - z[8])) / 4;
  const double G = (z[5] - z[3]) / 2;
  const double H = (z[1] - z[7]) / 2;
  orv_require(G != 0.0 || H != 0.0,
              "profile and plan curvature are undefined on a flat "
              "centre (zero gradient)");
  const double norm = std::hypot(G, H);
  const double g = G / norm;
  const double h = H / norm;
  const V& L = cell_size;
  const V scale(cells.scale);
  const auto per_square_metre = [&L, &scale](double x) { return ((V(x) / L) / L) / scale; };
  const V curvature = per_square_metre(-2 * (D + E));
  const V profile = per_square_metre(-2 * ((D * g * g + E * h * h) + F * g * h));
  const V plan = per_square_metre(2 * ((D * h * h + E * g * g) - F * g * h));
  return orv_round_outputs(dict_of({{"curvature", curvature}, {"profile", profile}, {"plan", plan}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_terrain_curvature_compute>("orv_terrain_curvature");

}  // namespace telvar::model
