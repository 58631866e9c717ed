#include "formula/constants.h"

#include "runtime/convert.h"

namespace telvar::model {

// fmod keeps the sign of d and a magnitude below 360, so one step of 360 either way lands in
// (-180, 180]; adding 0.0 turns a -0.0 (from -360) into 0.0.
namespace {
template <class T>
T wrap_longitude(const T& x) {
  T r = fmod(T(to_f64(x)), 360.0);
  if (V(180.0) < r) {
    r = r - 360.0;
  } else if (r <= -180.0) {
    r = r + 360.0;
  }
  return r + 0.0;
}
}  // namespace

V orv_wrap_longitude(const V& x) { return wrap_longitude(x); }
VFloat orv_wrap_longitude(VFloat x) { return wrap_longitude(x); }

}  // namespace telvar::model
