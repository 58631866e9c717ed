// The 3 x 3 elevation window of the local terrain capabilities: a list of 3 rows of 3 elevations in metres,
// row 0 to the north and column 0 to the west, its cells named a to i row by row (e the centre). The window
// carries no cell size; the capabilities take it apart, square cells.
#pragma once

#include <array>

#include "formula/v.h"

namespace telvar::model {

// Refuses, in this order, a window that is not 3 x 3 and an elevation that is not a finite number. The
// window is neither copied nor converted.
void orv_elevation_window(const V& window);

// The nine elevations row by row (a to i, e = z[4]) as floats, all times `scale`: 1, or 2^-8 when one
// passes 2^1016, so that the difference of two and small weighted sums of them stay finite. Divide a
// result linear in the elevations by `scale` to undo it. Checks nothing, as the gradient below.
struct WindowCells {
  std::array<double, 9> z{};
  double scale = 1.0;
};
WindowCells orv_window_cells(const V& window);

// Horn's weighted gradient (dz/dx east, dz/dy north) in metres per metre, a 2-tuple of Floats: edge weights
// 1, 2, 1, the centre left out. Checks nothing: the callers have checked the window and a positive cell
// size.
V orv_horn_gradient(const V& window, const V& cell_size);

}  // namespace telvar::model
