// Exact fractions: the Fraction constructor over runtime values, and the exact reader of decimal and
// fraction texts ("0.1" is exactly 1/10, not the nearest double), which the expression reader of the
// symbolic layer also uses for number literals. Every result is reduced with a positive denominator.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/rational.h"
#include "runtime/value.h"

namespace telvar {

// A decimal text's power of ten (its exponent less its number of fraction digits) must lie within
// ±this, so that no text asks for more than about 100000 digits.
inline constexpr std::int64_t k_pyfrac_max_exponent = 100000;

// Fraction(n, d) with two arguments: both exact (Bool, Int, BigInt or Fraction), else Type
// "unsupported operand for Fraction"; d zero fails with ZeroDivision. Fraction(x) with one: a Float's
// exact binary value, a Str read by pyfrac_parse_decimal, or an exact number; anything else fails with
// Type "argument should be a string or a Rational instance". With any other count of arguments only
// the first is read (the bindings check arity); no argument gives 0. Always a Fraction value.
PyResult pyfrac_new(std::span<const PyValue> args);

// "[sign]digits/digits" or "[sign]digits[.digits][e[sign]digits]" between Unicode white space.
// Fails with Value "Invalid literal for Fraction: {repr of text}", ZeroDivision for a zero
// denominator, or Unsupported "a decimal exponent beyond 100000".
Result<ExactRational, PyError> pyfrac_parse_decimal(std::string_view text);

}  // namespace telvar
