// Module constants of the model and the longitude wrap. Each constant lives in a per-thread slot
// built on its first read in that thread (runtime values never cross threads) and is read-only
// afterwards; a read is one reference count, not a copy.
#pragma once

#include <cmath>
#include <utility>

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

// The sine and cosine of x degrees, exact at the multiples of 90: x is first brought within 45 degrees of
// the nearest multiple, which subtracts exactly, and the quarter turns then swap and negate the pair. From
// the rounded radians sin 180° is 1.2e-16, which put a point half a turn of longitude away 1e-9 m off
// its meridian.
inline double orv_quarter_turns(const V& x) { return to_f64(floor((x + V(45)) / V(90))); }
// The same steps on the double path, counted alike.
inline double orv_quarter_turns(VFloat x) { return std::floor(((x + VFloat(45)) / VFloat(90)).value()); }
template <class T>
std::pair<T, T> orv_sin_cos_degrees(const T& x) {
  const double q = orv_quarter_turns(x);
  if (!std::isfinite(q)) return {sin(radians(x)), cos(radians(x))};
  const T r = x - T(90 * q);
  const T s = sin(radians(r)), c = cos(radians(r));
  switch (static_cast<int>(std::fmod(std::fmod(q, 4) + 4, 4))) {
    case 1: return {c, T(0.0) - s};
    case 2: return {T(0.0) - s, T(0.0) - c};
    case 3: return {T(0.0) - c, s};
    default: return {s, c};
  }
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
