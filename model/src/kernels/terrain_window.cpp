#include "kernels/terrain_window.h"

#include <cstdint>

#include "formula/validators.h"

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

// B. K. P. Horn, "Hill shading and the reflectance map", Proceedings of the IEEE 69 (1981) 14-47:
//   dz/dx = ((c + 2f + i) − (a + 2d + g)) / 8Δ,   dz/dy = ((a + 2b + c) − (g + 2h + i)) / 8Δ.
V orv_horn_gradient(const V& window, const V& cell_size) {
  const V north_row = window[0];
  const V middle_row = window[1];
  const V south_row = window[2];
  const V a = north_row[0], b = north_row[1], c = north_row[2];
  const V d = middle_row[0], f = middle_row[2];
  const V g = south_row[0], h = south_row[1], i = south_row[2];
  const V east = (c + 2 * f) + i;
  const V west = (a + 2 * d) + g;
  const V dzdx = (east - west) / (8 * cell_size);
  const V north = (a + 2 * b) + c;
  const V south = (g + 2 * h) + i;
  const V dzdy = (north - south) / (8 * cell_size);
  return tuple_of(dzdx, dzdy);
}

}  // namespace telvar::model
