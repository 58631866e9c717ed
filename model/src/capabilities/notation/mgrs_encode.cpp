#include "capabilities/notation/notations.h"

#include "capabilities/coordinates/utm_zone.h"
#include "formula/constants.h"
#include "formula/validators.h"
#include "kernels/ellipsoid.h"
#include "kernels/transverse_mercator.h"
#include "kernels/utm.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// UTM grid coordinates of the point from the transverse Mercator series of its zone,
//   E = FE + k0 y,   N = FN + k0 x,   k0 = 0.9996, FE = 500 km, FN = 0 north and 10000 km south,
// then the MGRS 100 km square: the column letter ⌊E / 100 km⌋ from the zone's set (A-H, J-R, S-Z in
// turn), the row letter ⌊N / 100 km⌋ mod 20 in A-V, moved on by 5 in even zones; and the metres within
// the square, truncated. Source: NGA.STND.0037_2.0.0_GRIDS, "Universal Grids and Grid Reference
// Systems" (2014), the MGRS 100,000-metre square identification of the AA scheme (WGS84).

namespace {

constexpr double k_square_m = 100000.0;   // the side of a lettered square, for its letters
constexpr int k_square_whole_m = 100000;  // the same, for the whole-metre digits
constexpr int k_rows = 20;
constexpr int k_even_zone_row_offset = 5;
constexpr int k_columns_per_zone = 8;
constexpr int k_column_sets = 3;

}  // namespace

V orv_mgrs_encode_compute(const V& lat, const V& lon, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  const V utm = orv_utm_zone_compute(lat, lon);
  const V zone = utm["zone"];

  const V phi = radians(lat);
  const V lam = radians(orv_wrap_longitude(lon - utm["central_meridian"]));
  const auto [x, y, gamma, k] = unpack<4>(orv_tm_forward(E, phi, lam));
  // The whole metres of the grid coordinates, FE + ⌊k0 y⌋ and FN + ⌊k0 x⌋, floored before the false
  // origins are added: their sum with a part of a metre rounds up to the next metre, and with it to the
  // next square, for a point a hair south of the equator (10000000 − 1e-295 is 10000000.0) or west of
  // a central meridian.
  const V easting = int_of(V(k_utm_false_easting_m)) + int_of(floor(k_utm_k0 * y));
  const V false_northing = V(0) <= lat ? V(0) : V(int_of(V(k_utm_false_northing_south_m)));  // the equator is north
  const V northing = false_northing + int_of(floor(k_utm_k0 * x));

  const V col = int_of(floor(easting / k_square_m));
  orv_require(V(1) <= col && col <= k_columns_per_zone, "the point lies outside its zone's grid squares");
  const V column_letter = orv_mgrs_column_sets()[(zone - 1) % k_column_sets][col - 1];
  V row = int_of(floor(northing / k_square_m)) % k_rows;
  if (zone % 2 == V(0)) row = (row + k_even_zone_row_offset) % k_rows;
  const V row_letter = orv_mgrs_row_letters()[row];

  const V e = easting % k_square_whole_m;
  const V n = northing % k_square_whole_m;
  const V pieces = list_of(format(zone, "02d"), format(utm["band"], ""), format(column_letter, ""),
                           format(row_letter, ""), format(e, "05d"), format(n, "05d"));
  return dict_of({{"mgrs", V::str("").method("join", pieces)}});
}

// The grid is always WGS84, which the pack does not ask for: it follows the pack's inputs.
[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_mgrs_encode_compute>("orv_mgrs_encode", "WGS84");

}  // namespace telvar::model
