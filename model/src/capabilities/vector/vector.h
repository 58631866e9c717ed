// Computes of the planar vector capabilities: compactness scores of a polygon, Douglas-Peucker line
// simplification and the discrete Fréchet distance of two polylines. Coordinates are planar and in one
// unit of their own; each line or polygon comes as a list of x and a list of y. Each compute takes its
// inputs in the pack's order and gives the dict of its outputs, or raises a Value error whose message
// refuses the first bad input.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {area, perimeter, polsby_popper, schwartzberg, convex_hull_ratio, reock} of a simple polygon of 3 to
// 200 distinct vertices (the first not repeated), rounded to 12 significant digits.
V orv_polygon_compactness_compute(const V& x, const V& y);

// {kept, n_kept}: the indices (Floats, ascending) of the vertices of a line of distinct vertices that the
// Ramer-Douglas-Peucker simplification keeps at a positive tolerance, and their count (an Int); unrounded.
V orv_douglas_peucker_simplification_compute(const V& x, const V& y, const V& tolerance);

// {distance}: the discrete Fréchet distance between the lines (x1, y1) and (x2, y2), unrounded.
V orv_discrete_frechet_distance_compute(const V& x1, const V& y1, const V& x2, const V& y2);

}  // namespace telvar::model
