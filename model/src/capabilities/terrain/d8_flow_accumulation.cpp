#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/terrain/terrain_flow.h"
#include "kernels/raster.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The D8 flow accumulation A(c) = 1 + Σ_{u → c} A(u): every cell counts itself and all cells upstream.
// The flow graph has no cycles, so the counts are passed on in topological order (Kahn's algorithm):
// a cell hands its count to its receiver once every donor has handed it its own. Source: A. B. Kahn,
// "Topological sorting of large networks", Communications of the ACM 5 (1962) 558-562.
V orv_d8_flow_accumulation_compute(const V& dem, const V& cell_size) {
  const V codes = orv_d8_directions(dem, cell_size);
  const std::int64_t rows = as_i64(len(dem));
  const std::int64_t cols = as_i64(len(dem[0]));
  const std::vector<std::int32_t> receivers = orv_d8_receivers(codes);
  const std::size_t n = receivers.size();

  std::vector<std::int32_t> donors_left(n, 0);
  for (const std::int32_t v : receivers)
    if (v >= 0) ++donors_left[static_cast<std::size_t>(v)];
  std::vector<std::int64_t> accumulation(n, 1);
  std::vector<std::int32_t> pending;
  pending.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (donors_left[i] == 0) pending.push_back(static_cast<std::int32_t>(i));
  while (!pending.empty()) {
    const auto u = static_cast<std::size_t>(pending.back());
    pending.pop_back();
    const std::int32_t v = receivers[u];
    if (v < 0) continue;  // an outlet keeps its count
    const auto w = static_cast<std::size_t>(v);
    accumulation[w] += accumulation[u];
    if (--donors_left[w] == 0) pending.push_back(v);
  }

  std::vector<PyValue> grid;
  grid.reserve(static_cast<std::size_t>(rows));
  std::int64_t largest = 0;
  for (std::int64_t r = 0; r < rows; ++r) {
    std::vector<PyValue> row;
    row.reserve(static_cast<std::size_t>(cols));
    for (std::int64_t c = 0; c < cols; ++c) {
      const std::int64_t a = accumulation[static_cast<std::size_t>(r * cols + c)];
      if (a > largest) largest = a;
      row.push_back(py_float(static_cast<double>(a)));
    }
    grid.push_back(py_list_new(std::move(row)));
  }
  return dict_of({{"accumulation", V(py_list_new(std::move(grid)))},
                  {"max_accumulation", V(static_cast<double>(largest))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_d8_flow_accumulation_compute>("orv_d8_flow_accumulation");

}  // namespace telvar::model
