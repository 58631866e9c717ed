#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/terrain/terrain_flow.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/raster.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The catchment of an outlet o under D8 flow directions, W(o) = {c : c → ⋯ → o}: the outlet and every
// cell whose flow path passes through it, found by a search upstream through the donors of each cell.
// Source: J. F. O'Callaghan and D. M. Mark (1984), as for the flow directions.
V orv_watershed_delineation_compute(const V& dem, const V& cell_size, const V& row, const V& col) {
  const V codes = orv_d8_directions(dem, cell_size);
  const V rows = len(dem);
  const V cols = len(dem[0]);
  // A float such as 2.0 names no cell: the outlet must be given as whole numbers.
  const bool outlet_ok = py_is_int_like(row.py()) && py_is_int_like(col.py()) && V(0) <= row && row < rows &&
                         V(0) <= col && col < cols;
  orv_require(outlet_ok, "the outlet must be a cell of the raster (row and column from 0)");

  const std::vector<std::int32_t> receivers = orv_d8_receivers(codes);
  const std::size_t n = receivers.size();
  std::vector<std::vector<std::int32_t>> donors(n);
  for (std::size_t i = 0; i < n; ++i)
    if (receivers[i] >= 0) donors[static_cast<std::size_t>(receivers[i])].push_back(static_cast<std::int32_t>(i));

  const std::int64_t ncols = as_i64(cols);
  const auto outlet = static_cast<std::int32_t>(as_i64(row) * ncols + as_i64(col));
  std::vector<char> inside(n, 0);
  inside[static_cast<std::size_t>(outlet)] = 1;
  std::int64_t count = 1;
  std::vector<std::int32_t> search{outlet};
  while (!search.empty()) {
    const auto u = static_cast<std::size_t>(search.back());
    search.pop_back();
    for (const std::int32_t donor : donors[u]) {
      if (inside[static_cast<std::size_t>(donor)]) continue;
      inside[static_cast<std::size_t>(donor)] = 1;
      ++count;
      search.push_back(donor);
    }
  }

  std::vector<PyValue> mask;
  const std::int64_t nrows = as_i64(rows);
  mask.reserve(static_cast<std::size_t>(nrows));
  for (std::int64_t r = 0; r < nrows; ++r) {
    std::vector<PyValue> line;
    line.reserve(static_cast<std::size_t>(ncols));
    for (std::int64_t c = 0; c < ncols; ++c)
      line.push_back(py_float(inside[static_cast<std::size_t>(r * ncols + c)] ? 1.0 : 0.0));
    mask.push_back(py_list_new(std::move(line)));
  }
  const V area = orv_round12(V(count) * cell_size * cell_size);
  return dict_of({{"cells", V(static_cast<double>(count))}, {"area", area}, {"mask", V(py_list_new(std::move(mask)))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_watershed_delineation_compute>("orv_watershed_delineation");

}  // namespace telvar::model
