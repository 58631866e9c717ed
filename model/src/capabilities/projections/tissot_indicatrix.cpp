#include "capabilities/projections/projections_world_maps.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/tissot.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Tissot's indicatrix from the partial derivatives of the projection on the unit sphere:
//   h = |(x_φ, y_φ)|,   k = |(x_λ, y_λ)| / cos φ,
//   sin θ′ = |y_φ x_λ − x_φ y_λ| / (h k cos φ),   cos θ′ = (x_φ x_λ + y_φ y_λ) / (h k cos φ),
//   A = √(h² + k² + 2hk sin θ′),   B = √(h² + k² − 2hk sin θ′),   a = (A + B)/2,   b = (A − B)/2,
//   ω = 2 asin((a − b)/(a + b)),   s = h k sin θ′
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// pp. 20-26 (distortion), on the unit sphere.
// θ′ is folded into [0, π/2] by taking |cos θ′|, and B is written as
// √((h − k)² + 2hk cos² θ′/(1 + sin θ′)), equal to the form above without its cancellation when h ≈ k
// and θ′ ≈ 90°.
namespace {

// An indicatrix whose axes agree to this relative difference is a circle to the 12 digits shown.
constexpr double k_circle_tolerance = 1e-12;

// The distortion grows without bound towards the poles; the longitude is from the central meridian.
constexpr int k_max_lat_deg = 80;
constexpr int k_max_lon_deg = 180;

}  // namespace

V orv_tissot_indicatrix_compute(const V& projection, const V& lat, const V& lon) {
  const V projections = orv_tissot_projections();
  if (!contains(projections, projection)) {  // the message is made only for a refusal
    const V names = V::str(", ").method("join", projections);
    orv_require(V::boolean(false), V::str("the projection must be one of ") + names);
  }
  orv_check_latitude("lat", lat, false);
  orv_require(abs(lat) <= V(k_max_lat_deg), "the latitude must lie within 80 degrees of the equator");
  orv_check_finite_value("lon", lon);
  orv_require(-V(k_max_lon_deg) <= lon && lon <= V(k_max_lon_deg),
              "the longitude from the central meridian must lie between -180 and 180");

  const V phi = radians(lat);
  const V lam = radians(lon);
  const auto [x_lam, y_lam, x_phi, y_phi] = unpack<4>(orv_tissot_core(projection, phi, lam));
  const V h = hypot(x_phi, y_phi);
  const V k = hypot(x_lam, y_lam) / cos(phi);
  const V sin_t = abs(y_phi * x_lam - x_phi * y_lam) / ((h * k) * cos(phi));
  const V cos_t = (x_phi * x_lam + y_phi * y_lam) / ((h * k) * cos(phi));
  const V theta_prime = atan2(sin_t, abs(cos_t));
  const V st = sin(theta_prime);
  const V ct = cos(theta_prime);
  const V A = sqrt((h * h + k * k) + ((2 * h) * k) * st);
  const V B = sqrt(pow(h - k, 2) + ((((2 * h) * k) * ct) * ct) / (1 + st));
  V a = (A + B) / 2;
  V b = (A - B) / 2;
  V omega = 2 * asin((a - b) / (a + b));
  if (abs(a - b) <= V(k_circle_tolerance) * a) {
    const V m = (a + b) / 2;
    a = m;
    b = m;
    omega = V(0.0);
  }
  return orv_round_outputs(dict_of({{"h", h},
                                    {"k", k},
                                    {"theta_prime", degrees(theta_prime)},
                                    {"a", a},
                                    {"b", b},
                                    {"omega", degrees(omega)},
                                    {"s", (h * k) * st}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_tissot_indicatrix_compute>("orv_tissot_indicatrix");

}  // namespace telvar::model
