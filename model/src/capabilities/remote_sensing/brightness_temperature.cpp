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
// The logarithm is log1p(K1 / L), exact where K1 / L + 1 would round. Where K1 / L passes the range of
// doubles it is ln K1 − ln L + log1p(L / K1); where K1 / L falls below the normal doubles, ln(1 + x) is x to
// the last digit and T = K2 L / K1 is taken through logarithms, so that no intermediate leaves the range
// while T itself does not.
namespace {

constexpr double k_smallest_normal = 2.2250738585072014e-308;

}  // namespace

V orv_brightness_temperature_compute(const V& radiance, const V& K1, const V& K2) {
  orv_check_positive_value("the radiance", radiance);
  orv_check_positive("K1 and K2", tuple_of(K1, K2));
  const V x = K1 / radiance;
  V T;
  if (!isfinite(x)) T = K2 / ((log(K1) - log(radiance)) + log1p(radiance / K1));
  else if (x < V(k_smallest_normal)) T = exp((log(K2) + log(radiance)) - log(K1));
  else T = K2 / log1p(x);
  return orv_round_outputs(dict_of({{"T", T}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_brightness_temperature_compute>("orv_brightness_temperature");

}  // namespace telvar::model
