// Shared parts of the point-pattern and surface capabilities: the checks of a pair of coordinate lists
// x, y (one planar point per index) and reading their items. Coordinates carry no unit; every distance
// and area is in the units of the coordinates given.
#pragma once

#include <cstdint>
#include <vector>

#include "formula/v.h"

namespace telvar::model {

// n = len(x) as an Int; refuses lists of different lengths, or empty ones, with "give one y per x".
V orv_point_count(const V& x, const V& y);

// n = len(x) as an Int; refuses lists of different lengths with "give one y per x", then fewer than
// `least` points with "give at least {least} points".
V orv_point_count_at_least(const V& x, const V& y, std::int64_t least);

// Counts k units on the work meter, as k runtime operations would, and fails as the first of them past
// the meter's limit would: for loops over plain doubles that stand for runtime comparisons and sums.
void orv_charge_work(std::uint64_t k);

// The quadrat a coordinate falls in on a side from lo to hi (lo < hi) cut into n equal cells, as an Int
// from 0: the exact decimals of the values as written are compared with the exact edges lo + k (hi − lo)/n,
// so a point on an inner edge lies in the cell that begins there, and hi in the last cell.
V orv_quadrat_cell(const V& p, const V& lo, const V& hi, const V& n);

// The items of an iterable in order (a list's items), or its Type error.
std::vector<PyValue> orv_items_of(const V& iterable);

// A new List of the given items.
V orv_list_from(std::vector<PyValue> items);

}  // namespace telvar::model
