// Computes of the point-pattern capabilities: centrography (mean centre and standard distance, weighted
// mean centre, standard deviational ellipse), the tests of a pattern against complete spatial randomness
// (nearest-neighbour index, quadrat test, Ripley's K and L) and the kernel density of a pattern. Each
// takes the coordinate lists x and y and its other inputs in the pack's order and gives the dict of its
// outputs rounded to 12 significant digits, or raises a Value error that names what it refuses.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {mean_x, mean_y, std_distance}: the mean centre and the root-mean-square distance from it.
V orv_mean_center_standard_distance_compute(const V& x, const V& y);

// {wmean_x, wmean_y, weighted_std_distance}: the same under the weights w (zero or positive).
V orv_weighted_mean_center_compute(const V& x, const V& y, const V& w);

// {sx, sy, orientation}: the semi-axes of the standard deviational ellipse and the bearing of its
// major axis in degrees clockwise from north (the y axis), in [0, 180].
V orv_standard_deviational_ellipse_compute(const V& x, const V& y);

// {d_obs, d_exp, R, z, p_value}: the Clark-Evans ratio of the points in a study region of the given area.
V orv_nearest_neighbour_index_compute(const V& x, const V& y, const V& area);

// {chi2, df, p_value, vmr, counts}: the chi-square test of the counts in an nx by ny grid of quadrats
// over the bounding rectangle of the points.
V orv_quadrat_test_compute(const V& x, const V& y, const V& nx, const V& ny);

// {K, L, area}: Ripley's K and L at each distance of d, in the bounding rectangle of the points.
V orv_ripley_k_compute(const V& x, const V& y, const V& d);

// {density, intensity}: the kernel density (integrating to 1) and the sum of the kernel values of the
// events at (px, py), for the kernel "gaussian" (sd h), "epanechnikov" or "uniform" (radius h).
V orv_kernel_density_compute(const V& x, const V& y, const V& px, const V& py, const V& bandwidth,
                             const V& kernel);

}  // namespace telvar::model
