// The reference ellipsoid as the model's kernels read it: a dict of seven floats, keys in the order
// a, f, b, e2, e, ep2, n (semi-major axis in metres, flattening, semi-minor axis, first
// eccentricity squared, first eccentricity, second eccentricity squared, third flattening).
#pragma once

#include <optional>
#include <string_view>

#include "formula/float_function.h"
#include "formula/v.h"

namespace telvar::model {

// The per-thread table {"WGS84": (a, f), "GRS80": (a, f)}; the flattenings are stored as the
// nearest doubles of 1/298.257223563 and 1/298.257222101.
V orv_ellipsoid_table();

// A new Ellipsoid dict for "WGS84" or "GRS80" (exact, case-sensitive); any other value raises
// Value "the ellipsoid must be WGS84 or GRS80".
V orv_ellipsoid(const V& name);

// The entries f, b and ep2 of an Ellipsoid dict as a kernel's double path reads them: E["f"] is the
// Float under "f". Only those three names are read.
struct FloatEllipsoid {
  double f;
  double b;
  double ep2;

  VFloat operator[](std::string_view key) const {
    if (key == "f") return VFloat(f);
    if (key == "b") return VFloat(b);
    if (key == "ep2") return VFloat(ep2);
    detail::leave_float_path();
  }
};

// Those entries of E when E is a dict holding each of them as a Float, else nothing.
std::optional<FloatEllipsoid> orv_float_ellipsoid(const V& E);

}  // namespace telvar::model
