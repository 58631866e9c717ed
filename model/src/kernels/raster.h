// The model's small elevation rasters and their D8 flow directions, shared by the hydrology
// capabilities. A raster `dem` is a list of at least 2 rows of at least 2 elevations, every row as
// long as the first and at most 900 cells in all; row 0 is the northern edge and column 0 the western
// one; the square cells have the side `cell_size` (metres).
//
// --- D8 codes ---
// --- Reading a raster ---
// --- Flow graph ---
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formula/v.h"

namespace telvar::model {

// --- D8 codes ---

// One neighbour of a cell: its row and column offsets and the D8 code of the flow towards it.
struct D8Step {
  int dr;
  int dc;
  int code;
};

// The eight neighbours from east clockwise to north-east: the order in which ties are broken.
inline constexpr D8Step k_d8_steps[8] = {{0, 1, 1},    {1, 1, 2},     {1, 0, 4},   {1, -1, 8},
                                         {0, -1, 16}, {-1, -1, 32}, {-1, 0, 64}, {-1, 1, 128}};

// --- Reading a raster ---

// Refuses, in this order, a raster that is not a rectangular matrix of at least 2 x 2, one of more
// than 900 cells, and an elevation that is not a finite number.
void orv_elevation_raster_check(const V& dem);

// Elevations as floats, all brought down by 2^-8 in place when one passes 2^1016, so that the difference
// of two and small weighted sums of them stay finite; gives the scale taken, 1 or 2^-8. Divide a result
// linear in the elevations by it to undo it.
double orv_scale_elevations(std::span<double> z);

// The D8 code of every cell after the checks of the raster and of the cell size ("the cell size must
// be a positive number"): the code of the neighbour inside the raster with the largest positive drop
// per distance (diagonals √2 cell sizes away; ties to the earlier neighbour of k_d8_steps), 0 where no
// neighbour inside the raster is lower. A new list of rows of Floats, oriented as `dem`.
V orv_d8_directions(const V& dem, const V& cell_size);

// --- Flow graph ---

// The receiver of every cell of a code grid made by orv_d8_directions: the row-major index
// (row × columns + column) of the neighbour that the cell drains into, or -1 for a cell with code 0.
// Each receiver is strictly lower than its donor, so the graph has no cycles.
std::vector<std::int32_t> orv_d8_receivers(const V& codes);

}  // namespace telvar::model
