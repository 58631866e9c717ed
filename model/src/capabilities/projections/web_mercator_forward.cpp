#include "capabilities/projections/mercator.h"

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/utm.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Web Mercator (EPSG:3857): WGS84 latitude and longitude put on the spherical Mercator of radius R,
//   x = R·λ,   y = R·asinh(tan φ).
// Source: IOGP Publication 373-7-2, "Geomatics Guidance Note 7, part 2", EPSG method 1024 (Popular
// Visualisation Pseudo Mercator). R = 6378137 m; the square of half-width R·π ends near 85.0511
// degrees, and the forward takes points a little beyond it, up to 85.06.

namespace {
constexpr double k_max_lat_deg = 85.06;
}  // namespace

V orv_web_mercator_forward_compute(const V& lat, const V& lon) {
  orv_check_latitude_within(lat, lon, k_max_lat_deg);
  const V R = orv_web_mercator_radius();
  const V x = radians(R * orv_wrap_longitude(lon));
  const V y = R * asinh(tan(radians(lat)));
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_web_mercator_forward_compute>("orv_web_mercator_forward");

}  // namespace telvar::model
