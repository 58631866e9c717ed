#include "kernels/variogram.h"

#include <span>

namespace telvar::model {

V orv_variogram_model_value(const V& model, const V& h, const V& a) {
  static const V exponential = V::str("exponential");
  static const V gaussian = V::str("gaussian");
  // 1 − e^−x as −expm1(−x): at lags far below the range (1e-300 of it) 1 − e^−x rounds to nothing, and
  // the square of a lag far beyond it may be infinite (the model is then at its sill) without raising.
  if (model == exponential) {
    const V t = -V(3) * h;
    return -math1("expm1", t / a);
  }
  if (model == gaussian) {
    const V s = a * 4.0 / 7.0;
    const V q = h / s;
    return -math1("expm1", -(q * q));
  }
  if (h <= a) {
    const V p = V(1.5) * h / a;
    const V r = h / a;
    return p - V(0.5) * pow(r, 3);
  }
  return V(1.0);
}

V orv_kriging_semivariance_at(const V& nugget, const V& ps, const V& model, const V& range, const V& h) {
  if (h == V(0)) return V(0.0);
  const V s = orv_variogram_model_value(model, h, range);
  return nugget + ps * s;
}

V orv_kriging_semivariance(const V& nugget, const V& ps, const V& model, const V& range) {
  return make_function([nugget, ps, model, range](std::span<const PyValue> args) {
    return orv_kriging_semivariance_at(nugget, ps, model, range, arg(args, 0));
  });
}

}  // namespace telvar::model
