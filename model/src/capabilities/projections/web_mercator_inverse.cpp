#include "capabilities/projections/mercator.h"

#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/utm.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The inverse of web Mercator on the sphere of radius R:
//   φ = atan(sinh(y/R)),   λ = x/R.
// Source: IOGP Publication 373-7-2, "Geomatics Guidance Note 7, part 2", EPSG method 1024.
// The point must lie in the square of half-width h = R·π: x within rounding of h, y within h·1.0001
// (about 85.0527 degrees), so a y from the forward's last 0.01 degree is refused. The longitude is
// given back as x/R, unwrapped.

namespace {
constexpr double k_x_slack = 1 + 1e-12;  // x at the square's edge, after rounding
constexpr double k_y_slack = 1.0001;
}  // namespace

V orv_web_mercator_inverse_compute(const V& x, const V& y) {
  orv_check_finite("x and y", tuple_of(x, y));
  const V R = orv_web_mercator_radius();
  const V h = R * orv_pi();
  orv_require(abs(x) <= h * k_x_slack && abs(y) <= h * k_y_slack,
              "x and y must lie within the web-map square (about 20037.5 km)");
  const V lat = degrees(atan(sinh(y / R)));
  const V lon = degrees(x / R);
  return orv_round_outputs(dict_of({{"lat", lat}, {"lon", lon}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_web_mercator_inverse_compute>("orv_web_mercator_inverse");

}  // namespace telvar::model
