// Module constants of the model and the longitude wrap. Each constant lives in a per-thread slot
// built on its first read in that thread (runtime values never cross threads) and is read-only
// afterwards; a read is one reference count, not a copy.
#pragma once

#include <array>

#include "formula/float_function.h"
#include "formula/v.h"

namespace telvar::model {

// π/180, the one factor between degrees and radians: multiply to go to radians, divide to come back.
inline V orv_deg() { return V(0.017453292519943295); }

// Degrees to radians and back, one runtime step each: x * orv_deg() and x / orv_deg(), with that
// step's results and errors. degrees() divides, as the model always has: Python's math.degrees
// multiplies by 180/π instead and can differ in the last bit.
inline V radians(const V& x) { return x * orv_deg(); }
inline V degrees(const V& x) { return x / orv_deg(); }
inline VFloat radians(VFloat x) { return x * orv_deg(); }
inline VFloat degrees(VFloat x) { return x / orv_deg(); }

// cos x for x in degrees: from the complement, sin(90 − |x|), beyond 45 degrees, where the cosine of the
// rounded radians keeps only a few digits next to ±90 (cos 89.9999° is 1.7e-6 and radians() moves it by
// 1e-16 absolute).
inline V orv_cos_degrees(const V& x) {
  const V size = abs(x);
  return size <= V(45) ? cos(radians(x)) : sin(radians(90 - size));
}

// (sin x, cos x) of x in degrees, reduced to within 45 degrees of a quarter turn first (fmod and the
// subtraction are exact): at whole quarter turns a cosine or sine is exactly 0, where those of the
// rounded radians are 1e-16 off (sin 180° put a point half a turn of longitude away 1e-9 m off its
// meridian, and moved a line along a meridian 1e-16 of a turn aside).
template <class T>
std::array<T, 2> orv_sin_cos_degrees(const T& x) {
  const T a = fmod(x, 360.0);
  const T quarter = round(a / 90.0);
  const T r = radians(a - quarter * 90.0);
  const T s = sin(r);
  const T c = cos(r);
  T q = fmod(quarter, 4.0);
  if (q < V(0.0)) q = q + 4.0;
  if (q == V(0.0)) return {s + 0.0, c};
  if (q == V(1.0)) return {c, 0.0 - s};
  if (q == V(2.0)) return {0.0 - s, 0.0 - c};
  return {0.0 - c, s + 0.0};
}

// π as the nearest double.
inline V orv_pi() { return V(3.141592653589793); }

// The slot of a module constant: `build` runs on the first read in the calling thread. The build
// functions make their values from literals and cannot fail.
template <PyValue (*Build)()>
const PyValue& orv_module_constant() {
  thread_local const PyValue slot = Build();
  return slot;
}

// A longitude in degrees brought into (-180, 180]; a value that is not a number raises the
// runtime's Type error, an infinity or NaN gives NaN.
V orv_wrap_longitude(const V& x);
VFloat orv_wrap_longitude(VFloat x);  // the same steps on the double path

}  // namespace telvar::model
