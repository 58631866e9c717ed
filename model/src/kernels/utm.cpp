// UTM zone rule and the grid notations' letter tables.
// Zones are 6 degrees wide from 180 W; zone 32 is widened over south-western Norway
// (56-64 N, 3-12 E) and zones 31, 33, 35 and 37 replace the even zones over Svalbard (72-84 N,
// 0-42 E). Source: NGA.SIG.0012_2.0.0_UTMUPS, "The Universal Grids and the Transverse Mercator
// and Polar Stereographic Map Projections" (2014), section 4.2.
//
// --- Zone number ---
// --- Constants ---
#include "kernels/utm.h"

#include "formula/constants.h"

namespace telvar::model {

// --- Zone number ---

V orv_grid_index(const V& x, int origin, int width) {
  V k = floor((x - origin) / V(static_cast<double>(width)));
  // The quotient may round up to the next whole number just below an edge (5.999999999999999 + 180 is
  // 186.0): the edges origin + k·width are exact, so comparing with them settles the cell.
  if (x < origin + k * width)
    k = k - 1;
  else if (origin + (k + 1) * width <= x)
    k = k + 1;
  return k;
}

V orv_utm_zone_number(const V& lat, const V& lon) {
  V lam = orv_wrap_longitude(lon);
  if (lam == V(180.0)) lam = V(-180.0);  // [-180, 180): 180 E starts zone 1
  V zone = orv_grid_index(lam, -180, 6) + 1;
  if (V(56) <= lat && lat < V(64) && V(3) <= lam && lam < V(12)) zone = V(32);
  if (V(72) <= lat && lat <= V(84) && lam >= V(0)) {
    if (lam < V(9))
      zone = V(31);
    else if (lam < V(21))
      zone = V(33);
    else if (lam < V(33))
      zone = V(35);
    else if (lam < V(42))
      zone = V(37);
  }
  return zone;
}

// --- Constants ---

namespace {

PyValue build_utm_band_letters() { return py_str_new("CDEFGHJKLMNPQRSTUVWXX"); }
PyValue build_mgrs_column_sets() {
  return py_list_new({py_str_new("ABCDEFGH"), py_str_new("JKLMNPQR"), py_str_new("STUVWXYZ")});
}
PyValue build_mgrs_row_letters() { return py_str_new("ABCDEFGHJKLMNPQRSTUV"); }
PyValue build_geohash_alphabet() { return py_str_new("0123456789bcdefghjkmnpqrstuvwxyz"); }

}  // namespace

V orv_utm_band_letters() { return V(orv_module_constant<build_utm_band_letters>()); }
V orv_mgrs_column_sets() { return V(orv_module_constant<build_mgrs_column_sets>()); }
V orv_mgrs_row_letters() { return V(orv_module_constant<build_mgrs_row_letters>()); }
V orv_geohash_alphabet() { return V(orv_module_constant<build_geohash_alphabet>()); }
V orv_web_mercator_radius() { return V(6378137.0); }

}  // namespace telvar::model
