#include "kernels/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "runtime/text.h"
#include "formula/validators.h"

namespace telvar::model {

// --- Reading a raster ---

void orv_elevation_raster_check(const V& dem) {
  // Every row's length is compared before any is judged, so a row that is no list fails even after a
  // short one; an empty raster fails before dem[0] is read.
  const V nrows = len(dem);
  bool rectangular = V(2) <= nrows;
  if (rectangular) {
    bool same_lengths = true;
    for (std::int64_t r = 0; r < as_i64(nrows); ++r) same_lengths = (len(dem[V(r)]) == len(dem[0])) && same_lengths;
    rectangular = same_lengths && V(2) <= len(dem[0]);
  }
  orv_require(rectangular, "the elevation raster must be a rectangular matrix of at least 2 x 2");
  orv_require(nrows * len(dem[0]) <= V(900), "the raster may have at most 900 cells");
  for (std::int64_t r = 0; r < as_i64(nrows); ++r) orv_check_finite("each elevation", dem[V(r)]);
}

double orv_scale_elevations(std::span<double> z) {
  double largest = 0.0;
  for (const double x : z) largest = std::max(largest, std::fabs(x));
  if (!(largest > 0x1p1016)) return 1.0;
  for (double& x : z) x *= 0x1p-8;
  return 0x1p-8;
}

V orv_d8_directions(const V& dem, const V& cell_size) {
  orv_elevation_raster_check(dem);
  const std::int64_t nrows = as_i64(len(dem));
  const std::int64_t ncols = as_i64(len(dem[0]));
  orv_check_positive_value("the cell size", cell_size);

  // The steepest descent does not depend on the cell size, which divides every slope alike: the drops are
  // compared as they are and, for a diagonal neighbour, over √2. A cell size of 1e300 would otherwise
  // sink the slopes of ordinary drops to zero, and one of 1e-300 make them all infinite and equal.
  // The elevations are scaled so that no drop overflows.
  std::vector<double> z;
  z.reserve(static_cast<std::size_t>(nrows * ncols));
  for (std::int64_t r = 0; r < nrows; ++r) {
    const V row = dem[V(r)];
    for (std::int64_t c = 0; c < ncols; ++c) z.push_back(to_f64(row[V(c)]));
  }
  orv_scale_elevations(z);
  const double diagonal = std::sqrt(2.0);

  std::vector<PyValue> grid;
  grid.reserve(static_cast<std::size_t>(nrows));
  for (std::int64_t r = 0; r < nrows; ++r) {
    std::vector<PyValue> codes;
    codes.reserve(static_cast<std::size_t>(ncols));
    for (std::int64_t c = 0; c < ncols; ++c) {
      const double here = z[static_cast<std::size_t>(r * ncols + c)];
      double best = 0.0;
      int code = 0;
      for (const D8Step& step : k_d8_steps) {
        const std::int64_t rr = r + step.dr;
        const std::int64_t cc = c + step.dc;
        if (rr < 0 || rr >= nrows || cc < 0 || cc >= ncols) continue;  // no flow off the edge
        const double drop = here - z[static_cast<std::size_t>(rr * ncols + cc)];
        const double slope = step.dr != 0 && step.dc != 0 ? drop / diagonal : drop;
        if (best < slope) {  // strict: only a positive drop wins, and ties keep the earlier neighbour
          best = slope;
          code = step.code;
        }
      }
      codes.push_back(py_float(code));
    }
    grid.push_back(py_list_new(std::move(codes)));
  }
  return V(py_list_new(std::move(grid)));
}

// --- Flow graph ---

std::vector<std::int32_t> orv_d8_receivers(const V& codes) {
  const std::int64_t rows = as_i64(len(codes));
  const std::int64_t cols = as_i64(len(codes[0]));
  std::vector<std::int32_t> receivers(static_cast<std::size_t>(rows * cols), -1);
  for (std::int64_t r = 0; r < rows; ++r) {
    const V row = codes[V(r)];
    for (std::int64_t c = 0; c < cols; ++c) {
      const std::int64_t code = as_i64(int_of(row[V(c)]));
      if (code == 0) continue;
      const D8Step* step = nullptr;
      for (const D8Step& s : k_d8_steps)
        if (s.code == code) step = &s;
      if (!step) raise(py_key_error(py_repr(py_int(code))));
      receivers[static_cast<std::size_t>(r * cols + c)] =
          static_cast<std::int32_t>((r + step->dr) * cols + (c + step->dc));
    }
  }
  return receivers;
}

}  // namespace telvar::model
