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

// {Is, quadrant}: the local Moran's I of every location under row-standardised W and its Moran
// scatterplot quadrant (1 high-high, 2 low-high, 3 low-low, 4 high-low, 0 when z_i or its lag is zero).
V orv_local_morans_i_compute(const V& y, const V& W);

// {Gs, Zs}: the local Getis-Ord G of every location of positive values under binary W and its z score,
// the location included ("gi_star") or left out ("gi").
V orv_local_getis_ord_gi_compute(const V& y, const V& W, const V& statistic);

// {I_xy}: the bivariate Moran's I of x against the row-standardised spatial lag of y, both standardised.
V orv_bivariate_morans_i_compute(const V& x, const V& y, const V& W);

// The weights builders take planar points (x_i, y_i) and give a matrix of the Floats 0.0 and 1.0 of the
// form the statistics take as W, unrounded and without the statistics' weights checks.

// {W, s0, symmetric}: the k-nearest-neighbour weights, their total n·k and whether W is symmetric.
V orv_knn_weights_compute(const V& x, const V& y, const V& k);

// {W, neighbours, s0, islands}: the weights of the points within the threshold distance of each other,
// each point's neighbour count, the total weight and the number of points without a neighbour.
V orv_distance_band_weights_compute(const V& x, const V& y, const V& threshold);

}  // namespace telvar::model
