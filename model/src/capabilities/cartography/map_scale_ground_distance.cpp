#include "capabilities/cartography/map_scale.h"

#include "formula/exact_decimal.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// D = d S, with d and S taken at the decimal digits of their shortest texts and multiplied exactly, so
// 0.1 m at 1 : 3 is 0.3 m (the product of the doubles would be 0.30000000000000004); kilometres are the
// exact product over 1000, converted once. An integer scale gives the same fraction as the equal float.

namespace {
constexpr int k_metres_per_km = 1000;
}

V orv_map_scale_ground_distance_compute(const V& map_distance, const V& scale) {
  orv_check_positive_value("the map distance", map_distance);
  orv_check_positive_value("the scale denominator", scale);

  const V D = orv_exact_decimal(map_distance) * orv_exact_decimal(float_of(scale));
  return dict_of({{"ground_distance", float_of(D)}, {"ground_km", float_of(D / k_metres_per_km)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_map_scale_ground_distance_compute>("orv_map_scale_ground_distance");

}  // namespace telvar::model
