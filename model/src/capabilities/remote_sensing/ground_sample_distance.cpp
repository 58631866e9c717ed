#include "capabilities/remote_sensing/remote_sensing.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The ground footprint of one detector pixel of a camera looking straight down on flat ground, by similar
// triangles, and the swath of a line of pixels across track:
//   GSD = p H / f,   W = GSD N
// with p the pixel pitch, f the focal length and H the height above the ground (metres), N the pixels.
// Source: T. M. Lillesand, R. W. Kiefer and J. W. Chipman, "Remote Sensing and Image Interpretation",
// Wiley (the scale of a vertical photograph).
V orv_ground_sample_distance_compute(const V& pixel_pitch, const V& focal_length, const V& altitude, const V& pixels) {
  orv_check_positive("the pixel pitch, focal length and altitude", tuple_of(pixel_pitch, focal_length, altitude));
  orv_require(py_is_int_like(pixels.py()) && V(1) <= pixels, "the number of pixels across must be a whole number >= 1");
  // p H / f apart from the powers of two: a pitch, height and focal length all of 1e-300 (or 1e300) give
  // 1e-300 (or 1e300), where p H alone would underflow (or overflow).
  const V gsd = V(orv_scaled_quotient({to_f64(pixel_pitch), to_f64(altitude)}, {to_f64(focal_length)}));
  return orv_round_outputs(dict_of({{"gsd", gsd}, {"swath", gsd * pixels}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_ground_sample_distance_compute>("orv_ground_sample_distance");

}  // namespace telvar::model
