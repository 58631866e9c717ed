#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "capabilities/geodesy/arcs.h"
#include "kernels/radii.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The shorter arc along the parallel φ between two longitudes: the parallel is a circle of radius
// r = N(φ) cos φ, so s = r |Δλ| with Δλ wrapped into (−180°, 180°].
V orv_parallel_arc_compute(const V& lat, const V& lon1, const V& lon2, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat", lat, false);
  orv_check_longitude("lon1", lon1);
  orv_check_longitude("lon2", lon2);
  const V dlon = abs(orv_wrap_longitude(lon2 - lon1));
  // Longitudes a whole number of turns apart are the same meridian.
  orv_require(V(0) < dlon, "the two longitudes must differ");

  const V phi = radians(lat);
  // cos φ from the complement: next to a pole the cosine of the rounded radians keeps few digits.
  const V radius = orv_prime_vertical_radius(E, phi) * orv_cos_degrees(lat);
  const V distance = radius * dlon * orv_deg();
  return orv_round_outputs(dict_of({{"distance", distance}, {"radius", radius}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_parallel_arc_compute>("orv_parallel_arc");

}  // namespace telvar::model
