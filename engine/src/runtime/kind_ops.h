// The table of kind operations: how the kinds whose computing lives above the runtime (Mpf from
// mpmath/, Expr and Poly from symbolic/) add, compare, hash, print and convert. The runtime knows
// their tags and asks this table for the rest; the layers that own the kinds fill it once, from the
// engine's start-up. A kind asked for before its layer has registered is a defect: the dispatchers
// below throw Defect naming the kind, never answer as if the kind had no operation.
//
// The table is consulted only after the inline kinds (Int, Float, Str, List, Dict, ...) have been
// tried, so their fast paths do not pay for it.
//
// --- Operations of one kind ---
// --- Registration ---
// --- Dispatch ---
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/value.h"

namespace telvar {

enum class PyOrdering : std::uint8_t;

// --- Operations of one kind ---

// Keyword arguments of a module call, in the order written.
using PyKwargs = std::span<const std::pair<std::string, PyValue>>;

// A null operation means the kind has none, and the runtime gives its generic answer (a Type error,
// unequal, no hash, ...).
struct PyKindOps {
  // a op b with at least one operand of this kind; op is "+", "-", "*", "/" or "**". nullopt
  // leaves the pair to the runtime's own rules.
  std::optional<PyResult> (*binop)(const PyValue& a, const PyValue& b, std::string_view op) = nullptr;
  PyResult (*neg)(const PyValue& v) = nullptr;
  // Equality with a value of any kind (this kind on either side).
  bool (*eq)(const PyValue& a, const PyValue& b) = nullptr;
  // The order of two values, one of this kind; Unordered for a NaN or a side without a value.
  PyOrdering (*order)(const PyValue& a, const PyValue& b) = nullptr;
  // A hash equal to that of every value eq finds equal, or nothing (the key stays unindexed).
  std::optional<std::uint64_t> (*hash)(const PyValue& v) = nullptr;
  bool (*truthy)(const PyValue& v) = nullptr;
  // The text form, which is both str() and repr().
  void (*repr)(std::string& out, const PyValue& v) = nullptr;
  Result<double, PyError> (*to_f64)(const PyValue& v) = nullptr;
  PyResult (*to_int)(const PyValue& v) = nullptr;
  PyResult (*method)(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) = nullptr;
  // Destroys a payload of this kind whose count reached zero.
  void (*free)(PyHeap* heap) noexcept = nullptr;
};

// Services of the symbolic layer that the mpmath module offers on function values made from
// expressions (mpmath names nothing of symbolic/).
struct PyFunctionCalculus {
  // mpmath.diff(f, x[, n], n=): the whole call.
  PyResult (*diff)(std::span<const PyValue> args, PyKwargs kwargs) = nullptr;
  // mpmath.taylor(f, x0, n).
  PyResult (*taylor)(std::span<const PyValue> args) = nullptr;
};

// --- Registration ---

// Called by the owning layer's registration, from the engine's start-up only (never from a static
// initialiser). `kind` is Expr, Poly or Mpf; registering a kind again replaces its operations.
void py_register_kind(PyKind kind, const PyKindOps& ops);
void py_register_function_calculus(const PyFunctionCalculus& calculus);

// Whether a layer has registered `kind` (for the start-up's own checks and tests).
bool py_kind_registered(PyKind kind);

// --- Dispatch ---

// The operations of an Expr, Poly or Mpf; Defect when its layer has not registered.
const PyKindOps& py_kind_ops(PyKind kind);
// The layer's function calculus; Defect when unregistered.
const PyFunctionCalculus& py_function_calculus();

// The table kind that speaks for a pair of operands: an Mpf first, then a Poly, then an Expr (the
// multi-precision rules see a pair before the symbolic ones); NoValue when neither is a table kind.
inline PyKind py_table_kind_of_pair(const PyValue& a, const PyValue& b) noexcept {
  if (a.is_mpf() || b.is_mpf()) return PyKind::Mpf;
  if (a.is_poly() || b.is_poly()) return PyKind::Poly;
  if (a.is_expr() || b.is_expr()) return PyKind::Expr;
  return PyKind::NoValue;
}

// a op b when one operand is a table kind: the Mpf's rules first, then the symbolic ones; nullopt
// when neither takes the pair.
std::optional<PyResult> py_kind_binop(const PyValue& a, const PyValue& b, std::string_view op);

}  // namespace telvar
