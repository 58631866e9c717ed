#include "capabilities/notation/notations.h"

#include <cstdint>

#include "formula/validators.h"
#include "kernels/geohash.h"
#include "kernels/utm.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Each character gives five bits, the most significant first, that halve the longitude and latitude
// ranges in turn; upper-case codes read like lower-case ones. A character outside the alphabet stops the
// decoding where it stands.

V orv_geohash_decode_compute(const V& geohash) {
  orv_require(geohash.py().is_str() && V(1) <= len(geohash) && len(geohash) <= k_geohash_max_chars,
              "a geohash has 1 to 12 characters");

  const V text = geohash.method("lower");
  const V alphabet = orv_geohash_alphabet();
  const std::int64_t n = as_i64(len(text));
  GeohashCell cell;
  for (std::int64_t k = 0; k < n; ++k) {
    const V c = text[V(k)];
    orv_require(contains(alphabet, c), "a geohash uses the characters 0-9 and b-z without a, i, l, o");
    const std::int64_t d = as_i64(alphabet.method("index", c));
    for (int bit = k_geohash_bits_per_char - 1; bit >= 0; --bit) cell.take_bit(((d >> bit) & 1) != 0, cell.next_mid());
  }
  return dict_of({{"lat_center", cell.lat_center()},
                  {"lon_center", cell.lon_center()},
                  {"lat_error", cell.lat_error()},
                  {"lon_error", cell.lon_error()}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_geohash_decode_compute>("orv_geohash_decode");

}  // namespace telvar::model
