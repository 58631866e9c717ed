// Helpers shared only by the operator files (arith.cpp, power.cpp, bitwise.cpp).
#pragma once

#include <string>

#include "runtime/arith.h"

namespace telvar::arith_detail {

// Type "unsupported operand for {op}".
inline PyError unsupported_operand(const char* op) { return py_type_error(std::string("unsupported operand for ") + op); }

// Bool, Int, BigInt, Float or Mpf: the kinds that meet as doubles when no exact rule takes them.
inline bool is_plain_number(const PyValue& v) noexcept {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::BigInt:
    case PyKind::Float:
    case PyKind::Mpf: return true;
    default: return false;
  }
}

inline bool is_small_int(const PyValue& v) noexcept { return v.is_int() || v.is_bool(); }

// The exact value of a 128-bit integer: an Int when it fits, else a BigInt.
PyValue int_from_i128(__int128 v);

// (a + bi) / (c + di) by scaled division; ZeroDivision for a zero divisor, (NaN, NaN) when the
// divisor holds a NaN.
Result<PyComplexParts, PyError> complex_div(double a, double b, double c, double d);

}  // namespace telvar::arith_detail
