#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "capabilities/terrain/terrain_window.h"
#include "formula/rounding.h"
#include "kernels/statistics.h"
#include "kernels/terrain_window.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// TRI = √Σ (z_i − z₀)² over the eight neighbours, TPI = z₀ − mean(z_i), relief = max − min of all nine.
// Both indices come from the differences z_i − z₀, exact where the elevations nearly agree: TPI as
// −Σ (z_i − z₀)/8 (exactly rounded), TRI with the differences scaled by a power of two so that their
// squares neither overflow nor underflow.
V orv_terrain_ruggedness_compute(const V& window) {
  orv_elevation_window(window);
  const WindowCells cells = orv_window_cells(window);
  const auto& z = cells.z;
  std::vector<double> differences;
  differences.reserve(8);
  for (std::size_t k = 0; k < 9; ++k)
    if (k != 4) differences.push_back(z[k] - z[4]);
  double largest = 0.0;
  for (const double d : differences) largest = std::max(largest, std::fabs(d));
  const double s = orv_unit_scale_of(largest);
  std::vector<double> squares;
  squares.reserve(8);
  for (const double d : differences) squares.push_back((d * s) * (d * s));
  const V scale(cells.scale);
  const V TRI = (V(std::sqrt(orv_fsum_floats(squares)) / s)) / scale;
  const V TPI = V(-(orv_fsum_floats(differences) / 8)) / scale;
  const auto [lowest, highest] = std::minmax_element(z.begin(), z.end());
  const V relief = V(*highest - *lowest) / scale;
  return orv_round_outputs(dict_of({{"TRI", TRI}, {"TPI", TPI}, {"relief", relief}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_terrain_ruggedness_compute>("orv_terrain_ruggedness");

}  // namespace telvar::model
