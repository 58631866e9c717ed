// The operator table: each operator of the expression language mapped to the runtime operation
// that performs it. An operator the runtime does not have answers Unsupported "operator {}".
#pragma once

#include "runtime/value.h"
#include "evaluator/ast.h"

namespace telvar::pyeval {

// left OP right for the binary operators (Add .. BitXor).
PyResult apply_binary(Op op, const PyValue& left, const PyValue& right);
// OP operand for Neg, Pos and Invert (`not` is truth, handled by the evaluator).
PyResult apply_unary(Op op, const PyValue& operand);
// left OP right for the comparisons (Eq .. IsNot): a Bool, or the runtime's error.
PyResult apply_compare(Op op, const PyValue& left, const PyValue& right);

}  // namespace telvar::pyeval
