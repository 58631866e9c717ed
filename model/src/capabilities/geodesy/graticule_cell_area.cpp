#include "capabilities/geodesy/authalic.h"

#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "kernels/latitudes.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Area of the cell between the parallels φ1 < φ2 and the meridians λ1 < λ2 on the ellipsoid:
//   A = (a²/2) (q(φ2) − q(φ1)) (λ2 − λ1),   whole surface S = 2π a² q(π/2),
// with the authalic function q(φ) = (1 − e²) (sin φ / (1 − e² sin²φ) + atanh(e sin φ) / e).
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS PP 1395 (1987), ch. 3 (authalic latitude).
// Degrees at the interface, metres for a; q is odd, so mirrored cells have equal areas.
namespace {
// The least normal double: a cell whose fraction of the ellipsoid falls below it (an area under some
// 1e-293 m², as of a cell 1e-300 degrees square, 1e-590 m²) would be shown with few digits or as 0, an
// empty cell, which it is not.
constexpr double k_least_normal = 2.2250738585072014e-308;
}  // namespace

V orv_graticule_cell_area_compute(const V& lat1, const V& lat2, const V& lon1, const V& lon2, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat1", lat1, true);
  orv_check_latitude("lat2", lat2, true);
  orv_require(lat1 < lat2, "lat2 must be north of lat1");
  orv_check_longitude("lon1", lon1);
  orv_check_longitude("lon2", lon2);
  // Not wrapped: a cell across the 180th meridian runs on past 180 (170 to 190), and 360 is the full turn.
  const V dlon = lon2 - lon1;
  orv_require(V(0) < dlon && dlon <= V(360), "lon2 must lie east of lon1 by at most 360 degrees");

  const V a = E["a"];
  // The difference of q taken whole: q2 − q1 cancels for a thin cell or one next to a pole.
  const V k = (pow(a, 2) / 2) * orv_authalic_q_between(E, lat1, lat2);
  const V q_p = orv_authalic_q(E, orv_pi() / 2);
  const V S = 2 * orv_pi() * pow(a, 2) / 2 * q_p * 2;
  const V area = k * dlon * orv_deg();
  const V fraction_of_ellipsoid = area / S;
  orv_require(V(k_least_normal) <= fraction_of_ellipsoid,
              "the cell is too small: its fraction of the ellipsoid passes below the range of numbers this program "
              "can represent (about 2.2e-308)");
  return orv_round_outputs(dict_of({{"area", area}, {"fraction_of_ellipsoid", fraction_of_ellipsoid}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_graticule_cell_area_compute>("orv_graticule_cell_area");

}  // namespace telvar::model
