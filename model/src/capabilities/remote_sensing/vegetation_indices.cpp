#include <array>

#include "capabilities/remote_sensing/remote_sensing.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "kernels/spectral_bands.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Six vegetation indices of one pixel from its surface reflectances (R red, N near infrared, B blue):
//   NDVI  = (N - R)/(N + R)                              Rouse et al. (1974)
//   EVI   = 2.5 (N - R)/(N + 6R - 7.5B + 1)              Huete et al. (2002)
//   SAVI  = (1 + L)(N - R)/(N + R + L)                   Huete (1988)
//   OSAVI = (N - R)/(N + R + 0.16)                       Rondeaux, Steven and Baret (1996)
//   MSAVI = (2N + 1 - sqrt((2N + 1)² - 8(N - R)))/2      Qi et al. (1994)
//   EVI2  = 2.5 (N - R)/(N + 2.4R + 1)                   Jiang et al. (2008)
V orv_vegetation_indices_compute(const V& red, const V& nir, const V& blue, const V& L) {
  orv_band_reflectances("each band", {red, nir, blue});
  orv_check_finite_value("L", L);
  orv_require(V(0) <= L && L <= V(1), "the soil adjustment factor L must lie between 0 and 1");
  // N + 6R − 7.5B + 1 as one exactly rounded sum of terms that are each exact (6R = 4R + 2R and
  // 7.5B = 8B − B/2): near zero it cancels, and the rounded steps gave it the wrong size or sign.
  const double R = to_f64(red);
  const double B = to_f64(blue);
  const std::array<double, 6> evi_terms{to_f64(nir), 4 * R, 2 * R, -8 * B, B / 2, 1.0};
  const V evi_denominator(orv_fsum_floats(evi_terms));
  orv_require(V(0) < evi_denominator, "the EVI denominator must be positive");
  orv_require(V(0) < (nir + red) + L && V(0) < (nir + red) + V(0.16), "the band sums must be positive");

  // The discriminant taken as (2N - 1)² + 8R, a sum of two terms that are never negative, and MSAVI in
  // the equal form 4(N - R)/((2N + 1) + sqrt(Q)): (2N + 1) - sqrt(Q) cancels when N and R are close.
  const V Q = pow(V(2) * nir - V(1), V(2)) + V(8) * red;

  const V difference = nir - red;
  return orv_round_outputs(dict_of({
      {"NDVI", orv_normalized_difference(nir, red)},
      {"EVI", (V(2.5) * difference) / evi_denominator},
      {"SAVI", ((V(1) + L) * difference) / ((nir + red) + L)},
      {"OSAVI", difference / ((nir + red) + V(0.16))},
      {"MSAVI", (V(4) * difference) / ((V(2) * nir + V(1)) + sqrt(Q))},
      {"EVI2", (V(2.5) * difference) / ((nir + V(2.4) * red) + V(1))},
  }));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_vegetation_indices_compute>("orv_vegetation_indices");

}  // namespace telvar::model
