/*
 * Connects expression and polynomial values to the generic operations the runtime performs on a
 * value, such as negation, comparison, printing and conversion. The small adapters take the
 * symbolic object out of a value, call the symbolic layer and wrap its answer again, while
 * arithmetic and method calls go straight to functions defined elsewhere. Nothing here takes
 * effect until register_symbolic_kinds has stored the functions under their kind, and that pairing
 * is what the unwrapping and the deleting casts rely on.
 */
#include "symbolic/kind_ops.h"

#include <string>

#include "runtime/convert.h"
#include "runtime/kind_ops.h"
#include "symbolic/sym.h"

namespace telvar {

namespace {

// --- Expr ---

PyResult expr_neg(const PyValue& v) { return sym_value(sym_neg(ExprRef::share(&py_as_expr(v)))); }

// An Expr equals a number or an expression of the same structure.
bool expr_eq(const PyValue& a, const PyValue& b) {
  // An operand that py_to_expr cannot read comes back null, and the answer is then false rather
  // than an error; b is not converted at all once a has failed.
  const ExprRef x = py_to_expr(a);
  const ExprRef y = x ? py_to_expr(b) : ExprRef();
  return x && y && sym_expr_eq(*x, *y);
}

bool expr_truthy(const PyValue& v) { return !py_as_expr(v).is_zero(); }

void expr_repr(std::string& out, const PyValue& v) { sym_expr_print(out, py_as_expr(v)); }

// Evaluation that yields no double becomes a TypeError here, and expr_to_int passes the same error
// on for expressions that are not plain numbers.
Result<double, PyError> expr_to_f64(const PyValue& v) {
  if (const auto x = sym_expr_eval_f64(py_as_expr(v))) return *x;
  return py_type_error("Cannot convert expression to float");
}

// A number truncates exactly (as a Fraction does); any other expression through its double.
PyResult expr_to_int(const PyValue& v) {
  const SymExpr& e = py_as_expr(v);
  // The exact route keeps integers beyond 2**53 intact, which a double would round; -7/2 gives -3.
  if (e.is_number()) return py_int(py_fraction(e.number));
  const auto x = expr_to_f64(v);
  if (!x) return x.error();
  return py_int(py_float(*x));
}

// The cast is unchecked, so this must stay registered under the kind whose heap objects are
// SymExpr.
void expr_free(PyHeap* heap) noexcept { delete static_cast<SymExpr*>(heap); }

// --- Poly ---

PyResult poly_neg(const PyValue& v) { return sym_poly_value(sym_poly_neg(py_as_poly(v))); }

// A Poly equals only a Poly of the same generator and coefficients.
bool poly_eq(const PyValue& av, const PyValue& bv) {
  if (!av.is_poly() || !bv.is_poly()) return false;
  const SymPoly& a = py_as_poly(av);
  const SymPoly& b = py_as_poly(bv);
  if (&a == &b) return true;
  // Equal sizes are established first because the loop below indexes both vectors with one
  // counter.
  if (a.gen.str_view() != b.gen.str_view() || a.coeffs.size() != b.coeffs.size()) return false;
  for (std::size_t i = 0; i < a.coeffs.size(); ++i)
    if (sym_rational_cmp(a.coeffs[i], b.coeffs[i]) != 0) return false;
  // Polynomials with irrational coefficients carry expr_coeffs and can leave coeffs empty, as
  // module_poly does, so the comparison so far may have compared nothing. If just one side has
  // expr_coeffs the two differ; if neither has, the rational coefficients have already decided.
  if (!a.expr_coeffs || !b.expr_coeffs) return !a.expr_coeffs && !b.expr_coeffs;
  const auto& x = *a.expr_coeffs;
  const auto& y = *b.expr_coeffs;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] != y[i] && !sym_expr_eq(*x[i], *y[i])) return false;
  return true;
}

bool poly_truthy(const PyValue& v) { return !py_as_poly(v).coeffs.empty(); }

void poly_repr(std::string& out, const PyValue& v) {
  const SymPoly& p = py_as_poly(v);
  out += "Poly(";
  sym_expr_print(out, *sym_poly_as_expr(p));
  out += ", ";
  out += p.gen.str_view();
  out += ", domain='QQ')";
}

void poly_free(PyHeap* heap) noexcept { delete static_cast<SymPoly*>(heap); }

}  // namespace

void register_symbolic_kinds() {
  py_register_kind(PyKind::Expr, {.binop = sym_binop,
                                  .neg = expr_neg,
                                  .eq = expr_eq,
                                  .truthy = expr_truthy,
                                  .repr = expr_repr,
                                  .to_f64 = expr_to_f64,
                                  .to_int = expr_to_int,
                                  .method = py_expr_method,
                                  .free = expr_free});
  // A Poly has no order, no float and no int: the runtime's generic errors answer.
  py_register_kind(PyKind::Poly, {.binop = sym_binop,
                                  .neg = poly_neg,
                                  .eq = poly_eq,
                                  .truthy = poly_truthy,
                                  .repr = poly_repr,
                                  .method = py_poly_method,
                                  .free = poly_free});
  // Function values are not one of the two kinds above, so their derivatives and Taylor series are
  // registered as separate callbacks.
  py_register_function_calculus({.diff = sym_mpmath_diff, .taylor = sym_mpmath_taylor});
}

}  // namespace telvar
