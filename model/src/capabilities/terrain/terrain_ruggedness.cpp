#include <utility>
#include <vector>

#include "capabilities/terrain/terrain_window.h"
#include "formula/rounding.h"
#include "kernels/terrain_window.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// TRI = √Σ (z_i − z₀)² over the eight neighbours, TPI = z₀ − mean(z_i), relief = max − min of all nine.
V orv_terrain_ruggedness_compute(const V& window) {
  orv_elevation_window(window);
  const V z0 = window[1][1];
  std::vector<PyValue> nb;
  std::vector<PyValue> squares;
  nb.reserve(9);
  squares.reserve(8);
  for (int r = 0; r < 3; ++r) {
    const V row = window[r];
    for (int c = 0; c < 3; ++c) {
      if (r == 1 && c == 1) continue;
      const V v = row[c];
      squares.push_back(pow(v - z0, 2).py());
      nb.push_back(v.py());
    }
  }
  const V TRI = sqrt(fsum(V(py_list_new(std::move(squares)))));
  const V neighbours = V(py_list_new(nb));
  const V TPI = z0 - fsum(neighbours) / 8;
  nb.push_back(z0.py());
  const V all = V(py_list_new(std::move(nb)));
  const V relief = max_of(all) - min_of(all);
  return orv_round_outputs(dict_of({{"TRI", TRI}, {"TPI", TPI}, {"relief", relief}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_terrain_ruggedness_compute>("orv_terrain_ruggedness");

}  // namespace telvar::model
