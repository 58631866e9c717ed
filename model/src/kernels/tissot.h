// The shared mathematics of the Tissot indicatrix: the projections it knows and the partial
// derivatives of their plane coordinates on the unit sphere.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// ["mercator", "equirectangular", "cylindrical_equal_area", "sinusoidal", "mollweide"]: a
// per-thread constant, each read a new reference to the thread's one list.
V orv_tissot_projections();

// (x_lam, y_lam, x_phi, y_phi) of the projection at latitude phi and longitude lam from the central
// meridian (radians). A name other than the first four takes Mollweide; nothing is checked.
V orv_tissot_core(const V& projection, const V& phi, const V& lam);

}  // namespace telvar::model
