/*
 * Narrows a cell by halving its two ranges in turn; next_mid must be read before take_bit, which
 * switches to the other range.
 */
#include "kernels/geohash.h"

namespace telvar::model {

V GeohashCell::next_mid() const { return longitude_next_ ? (lon_lo_ + lon_hi_) / 2 : (lat_lo_ + lat_hi_) / 2; }

void GeohashCell::take_bit(bool upper, const V& mid) {
  // A first bit of 1 with mid 0 lifts lon_lo_ from −180 to 0.
  V& end = longitude_next_ ? (upper ? lon_lo_ : lon_hi_) : (upper ? lat_lo_ : lat_hi_);
  end = mid;
  longitude_next_ = !longitude_next_;
}

V GeohashCell::lat_center() const { return (lat_lo_ + lat_hi_) / 2; }
V GeohashCell::lon_center() const { return (lon_lo_ + lon_hi_) / 2; }
V GeohashCell::lat_error() const { return (lat_hi_ - lat_lo_) / 2; }
V GeohashCell::lon_error() const { return (lon_hi_ - lon_lo_) / 2; }

}  // namespace telvar::model
