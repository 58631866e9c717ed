#include "capabilities/cartography/map_scale.h"

#include "formula/exact_decimal.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// S = D / d and RF = 1/S, both exact on the decimal digits of the two lengths (in the same unit) before
// they become floats, then rounded to 12 significant digits. The map distance must be the shorter.

V orv_map_scale_from_distances_compute(const V& map_distance, const V& ground_distance) {
  orv_check_positive_value("the map distance", map_distance);
  orv_check_positive_value("the ground distance", ground_distance);
  orv_require(map_distance < ground_distance, "the ground distance must exceed the map distance");

  const V S = orv_exact_decimal(ground_distance) / orv_exact_decimal(map_distance);
  return dict_of({{"scale", orv_round12(float_of(S))}, {"rf", orv_round12(float_of(1 / S))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_map_scale_from_distances_compute>("orv_map_scale_from_distances");

}  // namespace telvar::model
