// Computes of the capabilities on one 3 x 3 elevation window (row 0 north, column 0 west): slope and
// aspect, hillshade, curvature and ruggedness at the centre cell. Each takes its inputs in the pack's order
// and gives the dict of its outputs, or raises a Value error with the model's message.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// {slope_deg, slope_percent, aspect_deg}: Horn's slope and the downslope aspect clockwise from north (None
// for a flat window).
V orv_slope_aspect_horn_compute(const V& window, const V& cell_size);

// {illumination, hillshade}: the cosine of the sun's incidence on the centre and 255 times its positive
// part.
V orv_hillshade_compute(const V& window, const V& cell_size, const V& sun_azimuth, const V& sun_altitude);

// {curvature, profile, plan}: Zevenbergen-Thorne curvatures at the centre in 1/m.
V orv_terrain_curvature_compute(const V& window, const V& cell_size);

// {TRI, TPI, relief}: Riley's ruggedness index, the topographic position index and the local relief.
V orv_terrain_ruggedness_compute(const V& window);

}  // namespace telvar::model
