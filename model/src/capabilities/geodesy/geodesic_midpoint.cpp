#include "kernels/ellipsoid.h"
#include "kernels/geodesic_direct.h"
#include "kernels/geodesic_inverse.h"
#include "capabilities/geodesy/geodesics.h"
#include "formula/rounding.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The midpoint is measured along the geodesic, not averaged in coordinates: the inverse problem gives
// the length s and the initial azimuth α1, and the direct problem goes s/2 from the first point on α1.
V orv_geodesic_midpoint_compute(const V& lat1, const V& lon1, const V& lat2, const V& lon2, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_geodesic_endpoints(lat1, lon1, lat2, lon2);

  const V inv = orv_geodesic_inverse(E, lat1, lon1, lat2, lon2);
  const V half = inv["s"] / 2;
  const auto [lat_mid, lon_mid, az] = unpack<3>(orv_geodesic_direct(E, lat1, lon1, inv["az1"], half));
  return orv_round_outputs(dict_of({{"lat_mid", lat_mid}, {"lon_mid", lon_mid}, {"distance", inv["s"]}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_geodesic_midpoint_compute>("orv_geodesic_midpoint");

}  // namespace telvar::model
