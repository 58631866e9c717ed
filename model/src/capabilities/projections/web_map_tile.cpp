#include "capabilities/projections/mercator.h"

#include <string>
#include <vector>

#include "formula/constants.h"
#include "formula/precision.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"
#include "runtime/bitwise.h"
#include "runtime/text.h"

namespace telvar::model {

// The web-map tile (XYZ) of a point at zoom z: with n = 2^z tiles a side and the square's fractions
//   fx = (λ + 180°)/360°,   fy = 1/2 − asinh(tan φ)/(2π),
// the column is ⌊fx·n⌋ and the row ⌊fy·n⌋, clamped to 0 … n − 1. The quadkey has one digit per level,
// coarsest first: the column's bit of that level plus twice the row's.
// Source: OpenStreetMap wiki, "Slippy map tilenames"; Microsoft, "Bing Maps Tile System".
// A point on a tile edge belongs to the tile east or south of it; the wrap takes -180 to 180, so both
// fall in the last column.

namespace {

constexpr std::string_view k_zoom_message = "the zoom must be a whole number from 0 to 24";
constexpr double k_max_lat_deg = 85.0511;
constexpr int k_max_zoom = 24;

V tile_index(const V& fraction, const V& n) { return min(max(V(0), int_of(floor(fraction * n))), n - 1); }

// The row, ⌊fy·n⌋ clamped, as n/2 − ⌈u⌉ with u = n·asinh(tan φ)/(2π) at 30 digits from the latitude as
// given: in doubles 1/2 minus the Mercator term loses that term's last digits, and at zoom 24 a latitude
// some hundreds of units in the last place from a row's edge (1e-14 degrees near the equator) fell in
// the neighbouring row; and 1/2 − u/n at any precision puts a latitude of 1e-300 south of the equator.
V tile_row(const V& lat, const V& n) {
  if (n == V(1)) return V(0);
  const WorkingDigits digits(30);
  const V pi = V::take(mp_constant("pi"));
  // asinh t = log1p(t + t²/(1 + √(1 + t²))) for t ≥ 0, odd in t: the module has log1p, not asinh.
  const V t = mp_function("fabs", mp_function("tan", mp_function("mpf", lat) * pi / 180));
  const V size = mp_function("log1p", t + (t * t) / (1 + mp_function("sqrt", 1 + t * t)));
  const V u = ((lat < V(0) ? -size : size) * n) / (2 * pi);
  // ⌈u⌉ through the double nearest u, which rounds onto an integer k only from within k's own cell; a
  // subnormal latitude's u underflows to 0 on its way through the module, and its sign settles the side.
  V up = ceil(float_of(u));
  if (up < u || (u == V(0) && V(0) < lat)) up = up + 1;
  return min(max(V(0), int_of(floordiv(n, V(2)) - up)), n - 1);
}

bool has_bit(const V& tile, const V& mask) { return bool(V::take(py_bitop(tile.py(), mask.py(), '&'))); }

}  // namespace

V orv_web_map_tile_compute(const V& lat, const V& lon, const V& zoom) {
  orv_check_latitude_within(lat, lon, k_max_lat_deg);
  orv_require(py_is_int_like(zoom.py()) && V(0) <= zoom && zoom <= V(k_max_zoom), k_zoom_message);

  const V n = pow(V(2), zoom);
  const V lam = orv_wrap_longitude(lon);
  const V fx = (lam + 180.0) / 360.0;
  V tile_x = tile_index(fx, n);
  // λ + 180 may round up onto the next column's edge (89.99999999999999 is in column 2 of 4, not 3);
  // the edges −180 + 360 k/n are exact, so comparing with them settles the column.
  if (lam < -180 + (360 * tile_x) / n)
    tile_x = tile_x - 1;
  else if (tile_x + 1 < n && -180 + (360 * (tile_x + 1)) / n <= lam)
    tile_x = tile_x + 1;
  const V tile_y = tile_row(lat, n);

  std::vector<PyValue> digits;
  for (V i = zoom; V(0) < i; i = i - 1) {
    const V mask = V::take(py_lshift(V(1).py(), (i - 1).py()));
    const V digit = V(has_bit(tile_x, mask) ? 1 : 0) + V(has_bit(tile_y, mask) ? 2 : 0);
    digits.push_back(py_str_new(py_str(digit.py())));
  }
  const V quadkey = V::str("").method("join", V(py_list_new(std::move(digits))));
  return dict_of({{"tile_x", tile_x}, {"tile_y", tile_y}, {"quadkey", quadkey}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_web_map_tile_compute>("orv_web_map_tile");

}  // namespace telvar::model
