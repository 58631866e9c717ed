// Figures in the plane, on runtime values: the orientation of three points, the simple-polygon test,
// the shoelace area, the convex hull, the smallest enclosing circle and the distance of a point from a
// segment. A point is anything indexable by 0 and 1 (a tuple (x, y) of floats from the capabilities);
// a vertex ring is a list of points closed implicitly. Nothing here validates: a step that fails raises
// the runtime's error unchanged. No tolerance is applied except the circle's relative containment.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// The z component of (a − o) × (b − o): positive when o → a → b turns counter-clockwise.
V orv_cross(const V& o, const V& a, const V& b);

// True when no two edges of the closed ring (x[k], y[k]) that share no vertex cross properly; touching
// and collinear overlap are not crossings. x and y have the same length.
bool orv_polygon_is_simple(const V& x, const V& y);

// The signed area of a vertex ring (positive counter-clockwise), the fsum of the shoelace terms times 0.5,
// the terms taken relative to the ring's least vertex.
V orv_shoelace_area(const V& pts);

// The corners of the convex hull of a list of points, counter-clockwise from the least point, by the
// monotone chain; at most two distinct points come back sorted.
V orv_convex_hull(const V& pts);

// The circle (cx, cy, r) with the segment ab as diameter, r measured from a.
V orv_circle_two_points(const V& a, const V& b);
// The circle through a, b and c, found relative to a; for collinear points (an exact zero determinant) the
// largest of the circles on ab, ac and bc, the first of equal radii.
V orv_circle_three_points(const V& a, const V& b, const V& c);
// p lies within the circle's radius times (1 + 1e-12) of its centre.
bool orv_circle_contains(const V& c, const V& p);
// The smallest circle (cx, cy, r) enclosing the points of a list, by the incremental construction over
// prefixes in list order, on the points moved to the least of them; None for an empty list.
V orv_min_enclosing_circle(const V& pts);

// 1.0 for a figure of ordinary size (the larger spread of its coordinate lists x and y between 2^-400 and
// 2^400), else the power of two that brings that spread next to 1: a figure far from unit size is
// measured after this scale, as the squares of its lengths and its area would otherwise leave the
// double range or sink into the subnormals.
double orv_shape_scale(const V& x, const V& y);

// The distance of (px, py) from the closed segment from (sx, sy) to (ex, ey).
V orv_point_segment_distance(const V& px, const V& py, const V& sx, const V& sy, const V& ex, const V& ey);

}  // namespace telvar::model
