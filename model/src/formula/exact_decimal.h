// Exact rational arithmetic on decimal inputs. A number is taken as the decimal that its shortest repr
// writes and read back as a Fraction, so the digits a user typed count exactly: 0.1 is 1/10 rather than
// the double nearest to it, and 0.1 m at 1 : 3 is 0.3 m rather than 0.30000000000000004 m.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// Fraction(x): an int or a Fraction exactly, a Float's binary value, a Str as an exact decimal.
V fraction(const V& x);
// Fraction(n, d) of two exact numbers, reduced; a zero d raises ZeroDivision.
V fraction(const V& n, const V& d);

// Fraction(repr(x)): for a Float the decimal of its shortest round-trip text (1e-05 is 1/100000), for
// an int its value.
V orv_exact_decimal(const V& x);

}  // namespace telvar::model
