#include "capabilities/notation/notations.h"

#include <cstdint>
#include <string>

#include "formula/constants.h"
#include "formula/validators.h"
#include "kernels/geohash.h"
#include "kernels/utm.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Each bit compares the coordinate with the midpoint of its range: at or above it (mid <= value) the
// bit is 1 and the upper half stays, so a point on a midpoint lies in the upper cell, 90 in the
// northernmost, and a longitude of 180 (or -180, wrapped to 180) in the easternmost.

V orv_geohash_encode_compute(const V& lat, const V& lon, const V& precision) {
  orv_check_latitude("lat", lat, true);
  orv_check_longitude("lon", lon);
  orv_require(py_is_int_like(precision.py()) && V(1) <= precision && precision <= k_geohash_max_chars,
              "the precision must be a whole number of characters from 1 to 12");

  const V lam = orv_wrap_longitude(lon);
  const V alphabet = orv_geohash_alphabet();
  const std::int64_t length = as_i64(precision);
  GeohashCell cell;
  std::string code;
  code.reserve(length);
  int bits = 0;
  int value = 0;
  while (static_cast<std::int64_t>(code.size()) < length) {
    const V& coordinate = cell.next_is_longitude() ? lam : lat;
    const V mid = cell.next_mid();
    const bool upper = mid <= coordinate;
    value = value * 2 + (upper ? 1 : 0);
    cell.take_bit(upper, mid);
    if (++bits == k_geohash_bits_per_char) {
      code += alphabet.py().str_view()[value];  // the alphabet is ASCII: one byte per character
      bits = 0;
      value = 0;
    }
  }
  return dict_of({{"geohash", V::str(code)},
                  {"lat_center", cell.lat_center()},
                  {"lon_center", cell.lon_center()},
                  {"lat_error", cell.lat_error()},
                  {"lon_error", cell.lon_error()}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_geohash_encode_compute>("orv_geohash_encode");

}  // namespace telvar::model
