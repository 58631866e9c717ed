// The bitwise operators & and | (also set intersection and union, and dict union), the shifts << and
// >>, and slices obj[start:stop] without a step. Integers behave as two's complement with an
// unbounded sign extension. Nothing here counts work.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/arith.h"
#include "runtime/value.h"

namespace telvar {

// x & y or x | y; `op` is '&' or '|'.
inline PyResult py_bitop(const PyValue& x, const PyValue& y, char op);
PyResult py_bitop_rules(const PyValue& x, const PyValue& y, char op);

PyResult py_lshift(const PyValue& value, const PyValue& count);
PyResult py_rshift(const PyValue& value, const PyValue& count);

struct PyShiftOperands {
  PyIntView value;      // borrows from the value operand
  std::int64_t count;   // never negative; a positive BigInt count is 2^63 - 1
};
// The operands of a shift; `op` ("<<" or ">>") names the operator in the Type error.
Result<PyShiftOperands, PyError> py_shift_operands(const PyValue& value, const PyValue& count, std::string_view op);

// The items start .. stop-1 (Python's clamping of absent and negative bounds) as a Str (sliced by
// characters), a Tuple, or a List for every other iterable; the error of py_iter otherwise.
PyResult py_slice(const PyValue& value, std::optional<std::int64_t> start, std::optional<std::int64_t> stop);

// The text of a Str value; the empty text for any other kind.
inline std::string_view py_str_text(const PyValue& v) noexcept { return v.is_str() ? v.str_view() : std::string_view{}; }

inline PyResult py_bitop(const PyValue& x, const PyValue& y, char op) {
  if (x.is_int() && y.is_int()) [[likely]]
    return PyValue::make_int(op == '&' ? (x.as_int() & y.as_int()) : (x.as_int() | y.as_int()));
  return py_bitop_rules(x, y, op);
}

}  // namespace telvar
