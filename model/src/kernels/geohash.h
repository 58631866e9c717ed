// The cell of a geohash as its bits narrow it down. Each bit halves one of the two ranges, longitude
// first and then alternating, and keeps the upper half for a 1 and the lower half for a 0; five bits
// make one character of the base-32 alphabet (orv_geohash_alphabet). Every end point is a dyadic
// fraction of 90 or 180 degrees, exact in a double. Source: G. Niemeyer, geohash.org (2008).
#pragma once

#include "formula/v.h"

namespace telvar::model {

class GeohashCell {
 public:
  // Whether the next bit halves the longitude range (else the latitude range).
  bool next_is_longitude() const { return longitude_next_; }
  // The midpoint of the range that the next bit halves, (lo + hi) / 2.
  V next_mid() const;
  // Takes the next bit: the upper half of that range (lo := mid) or the lower half (hi := mid).
  void take_bit(bool upper, const V& mid);

  // The centre of the cell and its half-height and half-width, in degrees.
  V lat_center() const;
  V lon_center() const;
  V lat_error() const;
  V lon_error() const;

 private:
  V lat_lo_ = -90.0, lat_hi_ = 90.0;
  V lon_lo_ = -180.0, lon_hi_ = 180.0;
  bool longitude_next_ = true;
};

// The bits of one geohash character, and the most characters of a code that the model reads or writes.
inline constexpr int k_geohash_bits_per_char = 5;
inline constexpr int k_geohash_max_chars = 12;

}  // namespace telvar::model
