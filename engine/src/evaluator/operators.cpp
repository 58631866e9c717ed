/*
 * Turns an operator code and already evaluated operands into one runtime call. Binary and unary
 * operators are looked up as function pointers, with null leading to an Unsupported error, while
 * comparisons are dispatched directly because some swap their operands or negate the result.
 */
#include "evaluator/operators.h"

#include <string>

#include "runtime/arith.h"
#include "runtime/bitwise.h"
#include "runtime/compare.h"

namespace telvar::pyeval {

namespace {

using BinaryFn = PyResult (*)(const PyValue&, const PyValue&);
using UnaryFn = PyResult (*)(const PyValue&);

// Gives py_bitop, which takes the operator as a character, the two-operand signature that BinaryFn
// needs.
PyResult bit_and(const PyValue& a, const PyValue& b) { return py_bitop(a, b, '&'); }
PyResult bit_or(const PyValue& a, const PyValue& b) { return py_bitop(a, b, '|'); }

// The runtime's function of each binary operator; null where the runtime has none (it has no
// exclusive-or on values).
BinaryFn binary_fn(Op op) {
  switch (op) {
    case Op::Add: return py_add;
    case Op::Sub: return py_sub;
    case Op::Mul: return py_mul;
    case Op::TrueDiv: return py_truediv;
    case Op::FloorDiv: return py_floordiv;
    case Op::Mod: return py_mod;
    case Op::Pow: return py_pow;
    case Op::LShift: return py_lshift;
    case Op::RShift: return py_rshift;
    case Op::BitAnd: return bit_and;
    case Op::BitOr: return bit_or;
    default: return nullptr;
  }
}

// Null where the runtime has no such operation (unary plus and inversion).
UnaryFn unary_fn(Op op) { return op == Op::Neg ? py_neg : nullptr; }

// Plus is both a unary and a binary symbol, so unary Pos reads "operator unary +"; "~" is only
// unary and reads "operator ~".
PyError unsupported_operator(Op op, bool unary) {
  std::string what = "operator ";
  if (unary && op != Op::Invert) what += "unary ";
  what += op_symbol(op);
  return py_unsupported(std::move(what));
}

// An error passes through unchanged; only a successful result, which must hold a Bool, is flipped.
PyResult negated(PyResult r) {
  if (!r) return r;
  return py_bool(!r->as_bool());
}

}  // namespace

// The null check comes before the call: `5 ^ 3` finds no function and answers "operator ^" without
// looking at its operands.
PyResult apply_binary(Op op, const PyValue& left, const PyValue& right) {
  const BinaryFn fn = binary_fn(op);
  if (!fn) return unsupported_operator(op, false);
  return fn(left, right);
}

PyResult apply_unary(Op op, const PyValue& operand) {
  const UnaryFn fn = unary_fn(op);
  if (!fn) return unsupported_operator(op, true);
  return fn(operand);
}

PyResult apply_compare(Op op, const PyValue& left, const PyValue& right) {
  switch (op) {
    case Op::Eq: return py_bool(py_eq(left, right));
    case Op::Ne: return py_bool(!py_eq(left, right));
    case Op::Lt: return py_lt(left, right);
    case Op::Le: return py_le(left, right);
    case Op::Gt: return py_lt(right, left);  // Python reflects > onto the right operand's <
    // Swapped, not negated: `not left < right` would be True for a NaN, where Python's >= is
    // False.
    case Op::Ge: return py_le(right, left);
    // The container is the right operand, so it goes first: `2 in xs` calls py_contains(xs, 2).
    case Op::In: return py_contains(right, left);
    case Op::NotIn: return negated(py_contains(right, left));
    case Op::Is: return py_bool(py_is(left, right));
    case Op::IsNot: return py_bool(!py_is(left, right));
    default: return unsupported_operator(op, false);
  }
}

}  // namespace telvar::pyeval
