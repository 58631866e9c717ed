// Computes of the remote-sensing capabilities: the radiometry of one pixel (top-of-atmosphere
// reflectance, brightness temperature), its spectral indices, the accuracy of a classified map from its
// error matrix, and the footprint of a nadir camera. Each takes its inputs in the pack's order and gives
// the dict of its outputs rounded to 12 significant digits, or raises a Value error whose message
// refuses the first bad input.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {earth_sun_distance, reflectance}: the planetary reflectance of a reflective band from its at-sensor
// radiance, the band's ESUN, the day of year (an integer) and the sun elevation in degrees.
V orv_toa_reflectance_compute(const V& radiance, const V& esun, const V& doy, const V& sun_elevation);

// {T}: the brightness temperature in kelvin of a thermal band from its radiance and constants K1, K2.
V orv_brightness_temperature_compute(const V& radiance, const V& K1, const V& K2);

// {NDVI, EVI, SAVI, OSAVI, MSAVI, EVI2} from the red, near-infrared and blue reflectances and SAVI's L.
V orv_vegetation_indices_compute(const V& red, const V& nir, const V& blue, const V& L);

// {NDWI, MNDWI, NDMI, NBR, NDBI} from the green, near-infrared and two shortwave-infrared reflectances.
V orv_water_burn_built_indices_compute(const V& green, const V& nir, const V& swir1, const V& swir2);

// {overall, kappa, producers, users} of a confusion matrix, rows the map classes, columns the reference;
// each value rounded to 12 significant digits as it is put in.
V orv_classification_accuracy_compute(const V& matrix);

// {gsd, swath} in metres of a nadir camera from its pixel pitch, focal length, height and pixel count.
V orv_ground_sample_distance_compute(const V& pixel_pitch, const V& focal_length, const V& altitude,
                                     const V& pixels);

}  // namespace telvar::model
