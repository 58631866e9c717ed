#include "kernels/terrain_window.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "formula/validators.h"
#include "kernels/raster.h"
#include "kernels/statistics.h"

namespace telvar::model {

void orv_elevation_window(const V& window) {
  // Every row's length is compared before any is judged, so a row that is no
  // list fails even after a short one.
  bool ok = len(window) == V(3);
  if (ok) {
    bool rows_ok = true;
    for (std::int64_t r = 0; r < 3; ++r) rows_ok = (len(window[V(r)]) == V(3)) && rows_ok;
    ok = rows_ok;
  }
  orv_require(ok, "the elevation window must be 3 x 3 (row 0 to the north)");
  for (std::int64_t r = 0; r < 3; ++r) orv_check_finite("each elevation", window[V(r)]);
}

WindowCells orv_window_cells(const V& window) {
  WindowCells cells;
  for (std::size_t r = 0; r < 3; ++r) {
    const V row = window[V(static_cast<std::int64_t>(r))];
    for (std::size_t c = 0; c < 3; ++c) cells.z[r * 3 + c] = to_f64(row[V(static_cast<std::int64_t>(c))]);
  }
  cells.scale = orv_scale_elevations(cells.z);
  return cells;
}

// B. K. P. Horn, "Hill shading and the reflectance map", Proceedings of the IEEE 69 (1981) 14-47:
//   dz/dx = ((c + 2f + i) − (a + 2d + g)) / 8Δ,   dz/dy = ((a + 2b + c) − (g + 2h + i)) / 8Δ.
// Each numerator is one exactly rounded sum of its six terms: elevations that nearly agree (1e16 + 2
// beside 1e16, or 8848.000000012 beside 8848.00000001) keep their difference, which the two sums rounded
// apart lose. It is divided by 8 (exactly), then by Δ, so that 8Δ never overflows, and only then is the
// elevations' scale undone.
V orv_horn_gradient(const V& window, const V& cell_size) {
  const WindowCells cells = orv_window_cells(window);
  const auto numerator = [&cells](std::size_t p0, std::size_t p1, std::size_t p2, std::size_t m0, std::size_t m1,
                                  std::size_t m2) {
    const std::array<double, 6> terms{cells.z[p0], 2.0 * cells.z[p1], cells.z[p2],
                                      -cells.z[m0], -2.0 * cells.z[m1], -cells.z[m2]};
    return orv_fsum_floats(terms);
  };
  const double east_west = numerator(2, 5, 8, 0, 3, 6);
  const double north_south = numerator(0, 1, 2, 6, 7, 8);
  const V scale(cells.scale);
  const V dzdx = (V(east_west / 8.0) / cell_size) / scale;
  const V dzdy = (V(north_south / 8.0) / cell_size) / scale;
  return tuple_of(dzdx, dzdy);
}

}  // namespace telvar::model
