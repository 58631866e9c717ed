// The model's input checks. Each passes silently or raises a Value error whose text names the
// input in the model's words ("lat must lie strictly between -90 and 90 degrees"); the first
// failing check ends the procedure. A number here is an Int, a BigInt or a Float, never a Bool.
// Runtime errors met on the way (the work limit, a value that cannot be iterated) pass unchanged.
#pragma once

#include <string_view>

#include "formula/v.h"

namespace telvar::model {

// Raises Value str(message) when cond is falsy.
void orv_require(const V& cond, const V& message);
void orv_require(bool cond, std::string_view message);

// Every item of the iterable `values` is a finite number / also > 0 / also >= 0; otherwise
// label + " must be a finite number" / " must be a positive number" / " must be zero or positive".
void orv_check_finite(std::string_view label, const V& values);
void orv_check_positive(std::string_view label, const V& values);
void orv_check_nonnegative(std::string_view label, const V& values);

// The same checks of one value, with the message and the work of a one-item tuple but no tuple.
void orv_check_finite_value(std::string_view label, const V& value);
void orv_check_positive_value(std::string_view label, const V& value);
void orv_check_nonnegative_value(std::string_view label, const V& value);

// R is a finite number > 0, else "the radius R must be a positive number".
void orv_check_radius(const V& R);

// A finite latitude in degrees in [-90, 90] with the poles allowed, else in (-90, 90).
void orv_check_latitude(std::string_view name, const V& value, bool allow_poles);
// A finite longitude in degrees in [-540, 540].
void orv_check_longitude(std::string_view name, const V& value);
// lat in (-90, 90), lon a longitude, and |lat| <= limit, else
// "the latitude must lie within {limit:g} degrees of the equator".
void orv_check_latitude_within(const V& lat, const V& lon, const V& limit);

}  // namespace telvar::model
