// The auxiliary angle of the Mollweide projection, shared by its forward mapping and by the Tissot
// indicatrix of its spherical form.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// θ with 2θ + sin 2θ = π sin φ (φ in radians) by Newton's method from θ = φ: at most 100 steps, ending
// after the first step below 1e-15 in magnitude; after 100 steps the last θ stands. Where the step's
// denominator 2 + 2 cos 2θ is exactly 0 (θ has reached ±π/2 in floating point, |φ| within about 3e-7
// degrees of a pole) θ is ±π/2 with the sign of φ.
V orv_mollweide_theta(const V& phi);

}  // namespace telvar::model
