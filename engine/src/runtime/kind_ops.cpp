/*
 * Keeps one slot of function pointers each for Expr, Poly and Mpf, and separate storage for the
 * function calculus. Registration copies a table into place and raises a flag; the lookups test
 * that flag and hand out a reference to the stored table, or throw Defect. Binary operators enter
 * through py_kind_binop, which picks the table from the kinds of both operands.
 */
#include "runtime/kind_ops.h"

#include <string>

#include "base/result.h"

namespace telvar {

namespace {

// Written by the start-up's one-time registration and read-only afterwards: every thread that
// reads it was started, or called the start-up, after the writes.
struct KindSlot {
  PyKindOps ops;
  bool registered = false;
};
KindSlot g_expr, g_poly, g_mpf;
PyFunctionCalculus g_calculus;
bool g_calculus_registered = false;

// Null for a kind without a slot, so callers test the pointer before they read the flag.
KindSlot* slot_of(PyKind kind) noexcept {
  switch (kind) {
    case PyKind::Expr: return &g_expr;
    case PyKind::Poly: return &g_poly;
    case PyKind::Mpf: return &g_mpf;
    default: return nullptr;
  }
}

[[noreturn, gnu::cold]] void unregistered(const char* what) {
  throw Defect(std::string("the operations of ") + what +
               " are not registered: the engine's start-up (engine_start) has not run");
}

}  // namespace

void py_register_kind(PyKind kind, const PyKindOps& ops) {
  KindSlot* slot = slot_of(kind);
  if (!slot) throw Defect(std::string("no table of operations for the kind ") + py_type_name(kind));
  slot->ops = ops;
  slot->registered = true;
}

void py_register_function_calculus(const PyFunctionCalculus& calculus) {
  g_calculus = calculus;
  g_calculus_registered = true;
}

bool py_kind_registered(PyKind kind) {
  const KindSlot* slot = slot_of(kind);
  return slot && slot->registered;
}

const PyKindOps& py_kind_ops(PyKind kind) {
  const KindSlot* slot = slot_of(kind);
  if (!slot) throw Defect(std::string("no table of operations for the kind ") + py_type_name(kind));
  if (!slot->registered) [[unlikely]]
    unregistered(py_type_name(kind));
  // The reference is to the slot itself, so registering the kind again changes what a holder of it
  // sees.
  return slot->ops;
}

const PyFunctionCalculus& py_function_calculus() {
  if (!g_calculus_registered) [[unlikely]]
    unregistered("function values with an expression");
  return g_calculus;
}

std::optional<PyResult> py_kind_binop(const PyValue& a, const PyValue& b, std::string_view op) {
  if (a.is_mpf() || b.is_mpf()) {
    if (const auto binop = py_kind_ops(PyKind::Mpf).binop)
      if (auto r = binop(a, b, op)) return r;
  }
  // An mpf that passed meets a Complex, or nothing symbolic: the pair is the runtime's.
  const PyKind symbolic = py_table_kind_of_pair(a, b);
  // Int + Expr goes on with Expr's table and Expr * Poly with Poly's; two plain numbers stop here.
  if (symbolic == PyKind::NoValue || symbolic == PyKind::Mpf) return std::nullopt;
  const auto binop = py_kind_ops(symbolic).binop;
  if (!binop) return std::nullopt;
  return binop(a, b, op);
}

}  // namespace telvar
