#include "capabilities/coordinates/frames.h"

#include "kernels/ellipsoid.h"
#include "kernels/frames.h"
#include "formula/rounding.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// X = (N + h) cos φ cos λ,  Y = (N + h) cos φ sin λ,  Z = (N (1 − e²) + h) sin φ,
// with N = a / √(1 − e² sin²φ). Source: B. Hofmann-Wellenhof, H. Lichtenegger, E. Wasle, "GNSS –
// Global Navigation Satellite Systems" (Springer, 2008), ch. 2 (reference systems). The conversion is
// the model's frames kernel, shared with the local frame.

V orv_geodetic_to_ecef_compute(const V& lat, const V& lon, const V& h, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_geodetic_point(lat, lon, h, "");
  if (const auto xyz = orv_ecef_on_doubles(E, lat, lon, h))
    return orv_round_outputs(dict_of({{"X", V((*xyz)[0])}, {"Y", V((*xyz)[1])}, {"Z", V((*xyz)[2])}}));
  const auto [X, Y, Z] = unpack<3>(orv_ecef_from_geodetic(E, lat, lon, h));
  return orv_round_outputs(dict_of({{"X", X}, {"Y", Y}, {"Z", Z}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_geodetic_to_ecef_compute>("orv_geodetic_to_ecef");

}  // namespace telvar::model
