#include "capabilities/notation/notations.h"

#include "formula/exact_decimal.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// |x| = D + M/60 + S/3600 split exactly: the angle is taken at the decimal digits of its shortest text
// (0.1 degrees is exactly 6 minutes), D = ⌊|x|⌋, M = ⌊60 (|x| − D)⌋, and S the rest in seconds. S is
// rounded to 12 significant digits only after the split; an input within about 5e-11 seconds of a whole
// minute rounds to 60 seconds, which is carried into the minutes (and on into the degrees), since 60
// seconds is no reading of an angle (10.99999999999999 reads 11 0 0.0, not 10 59 60.0).

V orv_decimal_to_dms_compute(const V& decimal, const V& axis) {
  orv_check_finite_value("the angle", decimal);
  orv_require(contains(tuple_of(V::str("latitude"), V::str("longitude")), axis),
              "the axis must be latitude or longitude");
  const bool latitude = axis == V::str("latitude");
  orv_require(abs(decimal) <= (latitude ? k_max_latitude : k_max_longitude),
              "a latitude is at most 90 and a longitude at most 180 degrees in size");

  const V A = abs(orv_exact_decimal(float_of(decimal)));
  V D = int_of(A);
  V M = int_of((A - D) * k_minutes_per_degree);
  const V S = ((A - D) - fraction(M, k_minutes_per_degree)) * k_seconds_per_degree;
  V seconds = orv_round12(float_of(S));
  if (seconds == V(60)) {
    seconds = V(0.0);
    M = M + 1;
    if (M == V(60)) {
      M = V(0);
      D = D + 1;
    }
  }
  const bool positive = V(0) <= decimal;  // -0.0 counts as positive
  const char* hemisphere = latitude ? (positive ? "N" : "S") : (positive ? "E" : "W");
  return dict_of(
      {{"degrees", D}, {"minutes", M}, {"seconds", seconds}, {"hemisphere", V::str(hemisphere)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_decimal_to_dms_compute>("orv_decimal_to_dms");

}  // namespace telvar::model
