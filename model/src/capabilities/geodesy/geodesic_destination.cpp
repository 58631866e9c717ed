#include "capabilities/geodesy/geodesics.h"
#include "base/num.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_direct.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"
#include "runner/registration.h"

namespace telvar::model {

// The direct problem: from (lat1, lon1), along the geodesic of initial azimuth α1, after s metres.
// The start may not be a pole (its azimuth would be undefined) and s is kept within the bound its data
// gives the distance (15000 km), where the Newton steps on the arc-length integral converge fast.
namespace {
constexpr double k_metres_per_km = 1000.0;
}  // namespace

V orv_geodesic_destination_compute(const V& lat1, const V& lon1, const V& azimuth, const V& distance,
                                   const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat1", lat1, false);
  orv_check_longitude("lon1", lon1);
  orv_check_finite_value("azimuth", azimuth);
  orv_check_positive_value("the distance", distance);
  static const double max_distance_m = model_input_max("orv_geodesic_destination", "distance");
  orv_require(distance <= V(max_distance_m),
              "the distance must be at most " + num_format_sig(max_distance_m / k_metres_per_km, 15) + " km");

  const auto [lat2, lon2, azimuth2] = unpack<3>(orv_geodesic_direct(E, lat1, lon1, azimuth, distance));
  return orv_round_outputs(dict_of({{"lat2", lat2}, {"lon2", lon2}, {"azimuth2", azimuth2}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_geodesic_destination_compute>("orv_geodesic_destination");

}  // namespace telvar::model
