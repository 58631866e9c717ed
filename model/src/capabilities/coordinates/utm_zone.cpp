#include "capabilities/coordinates/utm_zone.h"

#include "kernels/utm.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Zones are 6 degrees of longitude wide from 180 W, zone = floor((λ + 180)/6) + 1, with the Norway and
// Svalbard exceptions; bands are 8 degrees of latitude from 80 S, lettered C to X without I and O, the
// last band X stretched to 84 N; the central meridian is 6·zone − 183 degrees.
// Source: NGA.SIG.0012_2.0.0_UTMUPS, "The Universal Grids and the Transverse Mercator and Polar
// Stereographic Map Projections" (2014).

V orv_utm_zone_compute(const V& lat, const V& lon) {
  orv_check_latitude("lat", lat, true);
  orv_check_longitude("lon", lon);
  orv_require(V(-80) <= lat && lat <= V(84), "UTM covers latitudes from 80 S to 84 N (polar regions use UPS)");

  const V zone = orv_utm_zone_number(lat, lon);
  const V band = orv_utm_band_letters()[orv_grid_index(lat, -80, 8)];
  const V hemisphere = V::str(V(0) <= lat ? "N" : "S");  // the equator, -0.0 included, is north
  const V central_meridian = float_of(6 * zone - 183);
  return dict_of({{"zone", zone}, {"band", band}, {"hemisphere", hemisphere}, {"central_meridian", central_meridian}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_utm_zone_compute>("orv_utm_zone");

}  // namespace telvar::model
