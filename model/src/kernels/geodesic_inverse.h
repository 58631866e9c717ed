// The geodesic inverse problem: length and azimuths of the geodesic between two points given in
// degrees, and the constants of its line, by a fixed-point iteration on the longitude of the
// auxiliary sphere with the longitude and distance integrals taken by quadrature.
#pragma once

#include "formula/float_function.h"
#include "formula/v.h"
#include "kernels/ellipsoid.h"

namespace telvar::model {

// Refuses points that the inverse cannot serve well: latitudes at the poles or out of range,
// longitudes out of range, the same point twice (equal latitudes and longitudes) and points
// more than 150 degrees apart. The inverse itself does not call this.
void orv_check_geodesic_endpoints(const V& lat1, const V& lon1, const V& lat2, const V& lon2);

// The GeodesicInverse dict {s (m), az1, az2 (degrees, [0, 360)), sa0, ca0, s1, k2, sig}. Raises
// Value "the two points must be distinct" for coincident points and "the geodesic iteration did
// not converge (points nearly antipodal)" after 300 iterations.
V orv_geodesic_inverse(const V& E, const V& lat1, const V& lon1, const V& lat2, const V& lon2);
// With fewer_points, its integrals take panels of 8 or 4 points where those give the same digits as 16
// (the last place of a result may differ).
V orv_geodesic_inverse(const V& E, const V& lat1, const V& lon1, const V& lat2, const V& lon2, bool fewer_points);

// The entries of that dict with the sine and cosine of az1 (in degrees within 1e-14 of a quarter turn az1
// is that turn, where its sine and cosine keep a line's 1e-300 degrees of latitude), and the same steps on
// the double path of a caller (where a step leaves it, the caller's double path is left; a raise passes).
template <class T>
struct GeodesicInverseParts {
  T s;
  T az1;
  T az2;
  T sa0;
  T ca0;
  T sigma1;
  T k2;
  T sigma;
  T sin_alpha1;
  T cos_alpha1;
};
GeodesicInverseParts<V> orv_geodesic_inverse_parts(const V& E, const V& lat1, const V& lon1, const V& lat2,
                                                   const V& lon2);
GeodesicInverseParts<VFloat> orv_geodesic_inverse(const FloatEllipsoid& E, VFloat lat1, VFloat lon1, VFloat lat2,
                                                  VFloat lon2, bool fewer_points = false);

}  // namespace telvar::model
