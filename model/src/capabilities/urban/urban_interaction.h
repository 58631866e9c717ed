// Computes of the spatial-interaction capabilities of urban geography: the Huff probabilities of the
// stores seen from one node of a road network, and the gravity model fitted to observed flows. Each
// gives the dict of its outputs rounded to 12 significant digits, or raises a Value error naming what
// it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {probabilities, distances}: for each of `stores` (in their order) S^alpha d^-beta over the sum of
// these weights, with d the shortest-path distance from `origin`, and the distances themselves. Every
// store must be reachable and away from the origin; beta > 0.
V orv_huff_model_compute(const V& edges, const V& origin, const V& stores, const V& attractiveness, const V& alpha,
                         const V& beta);

// {k, alpha, beta, gamma}: the gravity model T = k O^alpha D^beta d^-gamma fitted to the flows `T` of
// at least 6 pairs by Poisson maximum likelihood (iteratively reweighted least squares, log link).
V orv_gravity_model_poisson_fit_compute(const V& T, const V& O, const V& D, const V& d);

}  // namespace telvar::model
