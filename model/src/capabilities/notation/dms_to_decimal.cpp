#include "capabilities/notation/notations.h"

#include "formula/constants.h"
#include "formula/exact_decimal.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// decimal = ±(d + m/60 + s/3600), summed exactly as fractions with the seconds taken at the decimal digits
// of their shortest text, so 0.1 seconds are exactly a tenth; the float comes only at the end. The
// hemisphere gives the sign (S and W negative) and bounds the angle: 90 for N and S, 180 for E and W.

namespace {
constexpr int k_max_minutes = 59;
}

V orv_dms_to_decimal_compute(const V& degrees, const V& minutes, const V& seconds, const V& hemisphere) {
  orv_require(py_is_int_like(degrees.py()) && V(0) <= degrees,
              "degrees must be a whole number >= 0 (the hemisphere gives the sign)");
  orv_require(py_is_int_like(minutes.py()) && V(0) <= minutes && minutes <= k_max_minutes,
              "minutes must be a whole number from 0 to 59");
  orv_check_finite_value("seconds", seconds);
  orv_require(V(0) <= seconds && seconds < k_minutes_per_degree, "seconds must lie in [0, 60)");
  orv_require(contains(tuple_of(V::str("N"), V::str("S"), V::str("E"), V::str("W")), hemisphere),
              "the hemisphere must be N, S, E or W");

  V angle = fraction(degrees) + fraction(minutes, k_minutes_per_degree) +
            orv_exact_decimal(float_of(seconds)) / k_seconds_per_degree;
  const bool north_south = contains(V::str("NS"), hemisphere);
  orv_require(angle <= (north_south ? k_max_latitude : k_max_longitude),
              "a latitude is at most 90 and a longitude at most 180 degrees");
  if (contains(V::str("SW"), hemisphere)) angle = -angle;

  const V decimal = float_of(angle);
  return dict_of({{"decimal", decimal + 0.0}, {"radians", orv_round12(radians(decimal))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_dms_to_decimal_compute>("orv_dms_to_decimal");

}  // namespace telvar::model
