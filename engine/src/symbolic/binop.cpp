// The runtime's operators when an operand is an Expr or a Poly: polynomial arithmetic while both
// operands stay polynomials in one generator, canonical expression arithmetic otherwise.
#include "symbolic/sym.h"

namespace telvar {

// Carries out the arithmetic operators for symbolic operands. When an operand is a Poly, sym_binop
// first tries poly_rules; if that gives nothing, both operands become expressions and combine
// picks the constructor. The small helpers write subtraction and square root as sums and powers,
// so they share those canonical rules. An empty result from sym_binop means neither operand was
// symbolic, whereas a failed conversion comes back as an error.
ExprRef sym_add2(ExprRef a, ExprRef b) { return sym_add({std::move(a), std::move(b)}); }

ExprRef sym_sub(ExprRef a, ExprRef b) { return sym_add2(std::move(a), sym_neg(std::move(b))); }

ExprRef sym_sqrt(ExprRef x) { return sym_pow(std::move(x), sym_number(ExactRational(1, 2))); }

Result<PolyRef, SymPolyFail> sym_poly_from_expr(const SymExpr& e, const PyValue& gen) {
  auto terms = sym_to_poly(e, gen.str_view());
  if (!terms) return SymPolyFail::NotPolynomial;
  std::vector<ExactRational> coeffs;
  coeffs.reserve(terms->size());
  // Coefficients run from the constant term upwards, so x**2 + 3 in x gives 3, 0, 1. A coefficient
  // such as y stops the conversion, since the list holds numbers only.
  for (const ExprRef& c : *terms) {
    if (!c->is_number()) return SymPolyFail::CoefficientNotNumber;
    coeffs.push_back(c->number);
  }
  return sym_poly_from_coeffs(std::move(coeffs), gen);
}

std::optional<PolyRef> sym_poly_from_value(const PyValue& gen, const PyValue& v) {
  if (v.is_poly()) {
    const SymPoly& p = py_as_poly(v);
    // A Poly with number coefficients in the same generator is reused; any other value goes
    // through its expression, and the reason for a failure is dropped.
    if (!p.expr_coeffs && p.gen.str_view() == gen.str_view()) return PolyRef::share(&p);
  }
  auto e = sym_from_value(v);
  if (!e) return std::nullopt;
  auto p = sym_poly_from_expr(**e, gen);
  if (!p) return std::nullopt;
  return std::move(*p);
}

namespace {

// The quotient, with a zero divisor caught first: any division by the number 0 is zoo here.
ExprRef divide(ExprRef a, ExprRef b) {
  if (b->is_zero()) return sym_atom(SymKind::ComplexInfinity);
  return sym_div(std::move(a), std::move(b));
}

ExprRef combine(ExprRef a, ExprRef b, std::string_view op) {
  if (op == "+") return sym_add2(std::move(a), std::move(b));
  if (op == "-") return sym_sub(std::move(a), std::move(b));
  if (op == "*") return sym_mul2(std::move(a), std::move(b));
  if (op == "/") return divide(std::move(a), std::move(b));
  // Whatever is not one of the four operators above is taken as a power.
  return sym_pow(std::move(a), std::move(b));
}

// The exponent 0..512 of a polynomial power, or nothing.
std::optional<std::uint32_t> poly_exponent(const PyValue& v) {
  const ExprRef e = py_to_expr(v);
  if (!e || !e->is_number() || !e->number.is_integer()) return std::nullopt;
  // The range is checked before the narrowing cast, so no digits are lost.
  if (e->number.sign() < 0 || mpz_cmp_ui(e->number.num(), 512) > 0) return std::nullopt;
  return static_cast<std::uint32_t>(mpz_get_ui(e->number.num()));
}

std::optional<PyValue> poly_rules(const PyValue& a, const PyValue& b, std::string_view op) {
  // The left operand's generator wins when both are Polys. With x on the left and y on the right,
  // y is then a coefficient that is no number, and the operation falls back to expressions.
  const PyValue& gen = a.is_poly() ? py_as_poly(a).gen : py_as_poly(b).gen;
  if (op == "+" || op == "-" || op == "*") {
    auto p = sym_poly_from_value(gen, a);
    auto q = p ? sym_poly_from_value(gen, b) : std::nullopt;
    if (q) {
      if (op == "+") return sym_poly_value(sym_poly_add(**p, **q));
      if (op == "-") return sym_poly_value(sym_poly_add(**p, *sym_poly_neg(**q)));
      return sym_poly_value(sym_poly_mul(**p, **q));
    }
  } else if (op == "**" && a.is_poly() && !py_as_poly(a).expr_coeffs) {
    if (const auto n = poly_exponent(b)) return sym_poly_value(sym_poly_pow(py_as_poly(a), *n));
  }
  return std::nullopt;
}

}  // namespace

std::optional<PyResult> sym_binop(const PyValue& a, const PyValue& b, std::string_view op) {
  if (a.is_poly() || b.is_poly()) {
    if (auto p = poly_rules(a, b, op)) return PyResult(std::move(*p));
    auto x = sym_from_value(a);
    if (!x) return PyResult(std::move(x).error());
    auto y = sym_from_value(b);
    if (!y) return PyResult(std::move(y).error());
    return PyResult(sym_value(combine(std::move(*x), std::move(*y), op)));
  }
  if (!a.is_expr() && !b.is_expr()) return std::nullopt;
  ExprRef x = py_to_expr(a);
  ExprRef y = py_to_expr(b);
  if (!x || !y) return PyResult(py_type_error("unsupported operand for " + std::string(op)));
  return PyResult(sym_value(combine(std::move(x), std::move(y), op)));
}

}  // namespace telvar
