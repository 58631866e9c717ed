#include "capabilities/terrain/terrain_flow.h"
#include "kernels/raster.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// D8 (eight-direction steepest descent): each cell drains to the neighbour with the largest
//   (z₀ − z_k) / ℓ_k,   ℓ_k ∈ {Δ, √2 Δ},
// over positive drops only. Source: J. F. O'Callaghan and D. M. Mark, "The extraction of drainage
// networks from digital elevation data", Computer Vision, Graphics and Image Processing 28 (1984)
// 323-344; the power-of-two codes are the usual raster convention.
V orv_d8_flow_direction_compute(const V& dem, const V& cell_size) {
  return dict_of({{"direction", orv_d8_directions(dem, cell_size)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_d8_flow_direction_compute>("orv_d8_flow_direction");

}  // namespace telvar::model
