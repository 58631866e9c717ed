// Computes of the spatial-statistics capabilities. Each takes a variable (one number per location), a
// spatial weights matrix W (row i holds the weights that location i gives to every location) and its
// options, in the pack's order, and gives the dict of its outputs, or raises a Value error with the
// model's message.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {lag}: the spatial lag W·y at every location, W row-standardised first under the transform "row".
V orv_spatial_lag_compute(const V& y, const V& W, const V& transform);

// {I, EI, VI_norm, z_norm, p_norm, VI_rand, z_rand, p_rand}: global Moran's I with its expectation and its
// variance, z score and two-sided p-value under normality and under randomization.
V orv_morans_i_compute(const V& y, const V& W, const V& transform);

// {C, VC_norm, z_norm, VC_rand, z_rand}: Geary's C with its variance and z score under normality and
// under randomization (E[C] = 1).
V orv_gearys_c_compute(const V& y, const V& W, const V& transform);

// {G, EG, VG, z_norm}: the Getis-Ord general G of positive values under binary weights, its expectation,
// variance under randomization and z score.
V orv_getis_ord_general_g_compute(const V& y, const V& W);

// {BB, BW, WW, J}: the black-black, black-white and white-white joins of a binary map under binary
// symmetric weights, and their total.
V orv_join_counts_compute(const V& y, const V& W);

}  // namespace telvar::model
