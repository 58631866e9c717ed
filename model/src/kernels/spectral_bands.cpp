/*
 * Range-checks reflectances and forms band ratios; the ratio does not itself check the range.
 */
#include "kernels/spectral_bands.h"

#include <string>

#include "formula/validators.h"

namespace telvar::model {

void orv_band_reflectances(std::string_view label, std::initializer_list<V> bands) {
  for (const V& band : bands) {
    orv_check_finite_value(label, band);
    // The message string is built only once a band has failed.
    if (!(V(0) <= band && band <= V(1)))
      orv_require(false, std::string(label) + " must be a reflectance between 0 and 1");
  }
}

V orv_normalized_difference(const V& a, const V& b) {
  // Bands 0 and 0 pass the range check yet leave nothing to divide by.
  orv_require(!(a + b == V(0)), "a normalized difference needs a non-zero sum of the bands");
  return (a - b) / (a + b);
}

}  // namespace telvar::model
