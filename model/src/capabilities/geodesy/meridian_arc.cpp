#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "capabilities/geodesy/arcs.h"
#include "kernels/radii.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The arc along a meridian between two latitudes, |m(φ2) − m(φ1)|, from the signed meridian distance
// m of Helmert's series in the third flattening (see radii.h); m1 and m2 follow their own latitudes.
V orv_meridian_arc_compute(const V& lat1, const V& lat2, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat1", lat1, true);
  orv_check_latitude("lat2", lat2, true);
  orv_require(!(lat1 == lat2), "the two latitudes must differ");

  const V m1 = orv_meridian_distance(E, radians(lat1));
  const V m2 = orv_meridian_distance(E, radians(lat2));
  // Not m2 − m1, which cancels when the latitudes are close.
  const V distance = abs(orv_meridian_arc_between(E, lat1, lat2));
  return orv_round_outputs(dict_of({{"distance", distance}, {"m1", m1}, {"m2", m2}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_meridian_arc_compute>("orv_meridian_arc");

}  // namespace telvar::model
