#include "capabilities/remote_sensing/remote_sensing.h"
#include "formula/rounding.h"
#include "kernels/spectral_bands.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Five normalized differences ND(a, b) = (a - b)/(a + b) of one pixel's reflectances:
//   NDWI  = ND(green, NIR)     open water, McFeeters (1996)
//   MNDWI = ND(green, SWIR1)   open water, Xu (2006)
//   NDMI  = ND(NIR, SWIR1)     vegetation moisture, Gao (1996)
//   NBR   = ND(NIR, SWIR2)     burn severity, Key and Benson (2006)
//   NDBI  = ND(SWIR1, NIR)     built-up land, Zha, Gao and Ni (2003)
V orv_water_burn_built_indices_compute(const V& green, const V& nir, const V& swir1, const V& swir2) {
  orv_band_reflectances("each band", {green, nir, swir1, swir2});
  return orv_round_outputs(dict_of({
      {"NDWI", orv_normalized_difference(green, nir)},
      {"MNDWI", orv_normalized_difference(green, swir1)},
      {"NDMI", orv_normalized_difference(nir, swir1)},
      {"NBR", orv_normalized_difference(nir, swir2)},
      {"NDBI", orv_normalized_difference(swir1, nir)},
  }));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_water_burn_built_indices_compute>("orv_water_burn_built_indices");

}  // namespace telvar::model
