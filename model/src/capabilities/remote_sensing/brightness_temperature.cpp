#include "capabilities/remote_sensing/remote_sensing.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// At-sensor brightness temperature of a thermal band by the inverted Planck relation
//   T = K2 / ln(K1 / L + 1),
// with L the spectral radiance and the band's calibration constants K1 (radiance units) and K2 (kelvin).
// Source: G. Chander, B. L. Markham and D. L. Helder, "Summary of current radiometric calibration
// coefficients for Landsat MSS, TM, ETM+ and EO-1 ALI sensors", Remote Sensing of Environment 113 (2009)
// 893-903.
V orv_brightness_temperature_compute(const V& radiance, const V& K1, const V& K2) {
  orv_check_positive_value("the radiance", radiance);
  orv_check_positive("K1 and K2", tuple_of(K1, K2));
  return orv_round_outputs(dict_of({{"T", K2 / log((K1 / radiance) + V(1))}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_brightness_temperature_compute>("orv_brightness_temperature");

}  // namespace telvar::model
