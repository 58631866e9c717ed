// The auxiliary angle of the Mollweide projection, shared by its forward mapping and by the Tissot
// indicatrix of its spherical form.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// cos θ and sin θ of the angle θ with 2θ + sin 2θ = π sin φ.
struct MollweideAngle {
  V cos_theta;
  V sin_theta;
};

// θ at latitude phi (radians), whose distance from the nearer pole colat = π/2 − |φ| the caller gives
// from the exact complement of its own latitude (90 − |lat| degrees is exact above 45 degrees, where
// π/2 − |φ| in radians would keep only the digits φ has beyond π/2). Up to 45 degrees θ comes by Newton's
// method from θ = φ; nearer a pole by Newton's method on δ = π/2 − |θ|, so that cos θ = sin δ keeps its
// digits up to the pole, where it is exactly 0.
MollweideAngle orv_mollweide_angle(const V& phi, const V& colat);

}  // namespace telvar::model
