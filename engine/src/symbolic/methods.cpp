// The methods of Expr and Poly values, which the runtime reaches through the table of kind
// operations: which names exist, how their arguments become what the symbolic layer takes, and how
// its results come back as values. The receiver is never changed.
//
// --- Expression methods ---
// --- Polynomial methods ---
#include "symbolic/sym.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/convert.h"

namespace telvar {

namespace {

PyError unsupported_name(std::string_view before, std::string_view name, std::string_view after = {}) {
  std::string message(before);
  message += name;
  message += after;
  return py_unsupported(std::move(message));
}

// Lets a symbolic result be returned directly: an error passes through unchanged, and an
// expression is moved into a value.
PyResult expr_result(Result<ExprRef, PyError> e) {
  if (!e) return std::move(e).error();
  return sym_value(std::move(*e));
}

}  // namespace

// --- Expression methods ---

namespace {

// Accepts either one dict of replacements or an old and a new value; arguments after the second
// are not read. Both forms end as a list of pairs, so a single call to sym_subs serves them.
PyResult expr_subs(const SymExpr& e, std::span<const PyValue> args) {
  if (args.empty()) return py_type_error(".subs() missing an argument");
  std::vector<SymSubsPair> pairs;
  if (args.size() == 1) {
    if (!args[0].is_dict()) return sym_type_error("subs() arguments");
    auto from_dict = sym_subs_pairs(args[0]);
    if (!from_dict) return std::move(from_dict).error();
    pairs = std::move(*from_dict);
  } else {
    auto old = sym_value_as_variable(args[0]);
    if (!old) return std::move(old).error();
    auto replacement = sym_from_value(args[1]);
    if (!replacement) return std::move(replacement).error();
    pairs.push_back({std::move(*old), std::move(*replacement)});
  }
  // The pairs apply in one pass and replacements are not searched again, so {x: y, y: x} swaps the
  // two variables instead of turning both into one.
  return expr_result(sym_subs(e, pairs));
}

}  // namespace

// Matches the name against the known methods in turn, and a name that none of them claims ends in
// the unsupported error. Arguments given to evalf, expand and as_expr are not read.
PyResult py_expr_method(const PyValue& expr, std::string_view name, std::span<const PyValue> args) {
  const SymExpr& e = py_as_expr(expr);
  if (name == "has") {
    // One matching target is enough. Targets that are not Expr values are skipped without an
    // error, and a call with no targets gives False.
    for (const PyValue& target : args)
      if (target.is_expr() && sym_has(e, py_as_expr(target))) return py_bool(true);
    return py_bool(false);
  }
  if (name == "subs") return expr_subs(e, args);
  if (name == "diff") {
    // The receiver goes in front so that the module function reads the rest as usual: f.diff(x, 2)
    // runs as diff(f, x, 2), with the same checks on variables and orders.
    std::vector<PyValue> call;
    call.reserve(args.size() + 1);
    call.push_back(expr);
    call.insert(call.end(), args.begin(), args.end());
    return sym_module_call("diff", call);
  }
  if (name == "evalf") return sym_module_call("N", std::span<const PyValue>(&expr, 1));
  if (name == "expand") return expr_result(sym_expand(e));
  if (name == "as_expr") return expr;
  // sym_integrate takes a counted reference, so the receiver is shared here and not copied.
  if (name == "integrate") return sym_integrate(ExprRef::share(&e), args);
  return unsupported_name("expression method .", name);
}

// --- Polynomial methods ---

namespace {

PyResult poly_eval(const SymPoly& p, std::span<const PyValue> args) {
  if (args.empty()) return sym_eval_needs_point();
  const PyValue& point = args[0];
  // An exact point gives an exact value; a Float always goes through doubles.
  if (!point.is_float()) {
    // Null means the point is no expression, and an expression such as pi is not a number; both go
    // on to the double route below.
    if (ExprRef x = py_to_expr(point); x && x->is_number())
      return sym_value(sym_number(sym_poly_eval_rational(p.coeffs, x->number)));
  }
  auto x = py_to_f64(point);
  if (!x) return x.error();
  double value = 0.0;
  // Horner's rule from the highest power down, since coefficients are stored lowest first. For
  // x**2 + 2*x + 3, stored as 3, 2, 1, the point 2.0 gives 1, then 1*2+2 = 4, then 4*2+3 = 11. A
  // coefficient without a double value makes the result NaN, and an empty list gives 0.0.
  for (auto c = p.coeffs.rbegin(); c != p.coeffs.rend(); ++c)
    value = value * *x + py_ratio_to_f64(*c).value_or(std::numeric_limits<double>::quiet_NaN());
  return py_float(value);
}

PyResult poly_sqf_list(const SymPoly& p) {
  SymSqfList sqf = sym_poly_sqf_list(p);
  // The leading constant is treated as a list of one, so it is converted by the same helper as
  // ordinary coefficient lists. The result pairs it with the list of factors.
  std::vector<PyValue> coeff = sym_coeffs_to_list(std::span<const ExactRational>(&sqf.coeff, 1));
  return py_tuple_new({std::move(coeff[0]), py_list_new(sym_sqf_list_value(sqf.factors))});
}

// The form with irrational coefficients answers only degree, as_expr and all_coeffs.
PyResult irrational_poly_method(const SymPoly& p, std::string_view name) {
  // The caller must have checked that expr_coeffs is present, as py_poly_method does.
  const std::vector<ExprRef>& coeffs = *p.expr_coeffs;
  if (name == "degree") return py_int(static_cast<std::int64_t>(coeffs.size()) - 1);
  if (name == "as_expr") return sym_value(sym_poly_as_expr(p));
  if (name == "all_coeffs") {
    std::vector<PyValue> out;
    out.reserve(coeffs.size());
    // Storage runs from the constant term up but the list is given from the highest power down, so
    // sqrt(2)*x + 1 lists sqrt(2) first and 1 last.
    for (auto c = coeffs.rbegin(); c != coeffs.rend(); ++c) out.push_back(sym_value(*c));
    return py_list_new(std::move(out));
  }
  return unsupported_name("method .", name, " of a polynomial with irrational coefficients");
}

}  // namespace

PyResult py_poly_method(const PyValue& poly, std::string_view name, std::span<const PyValue> args) {
  const SymPoly& p = py_as_poly(poly);
  // This test has to come before the rest: the methods below work on the rational coefficients,
  // which module_poly leaves empty for this form.
  if (p.expr_coeffs) return irrational_poly_method(p, name);
  if (name == "diff") return sym_poly_value(sym_poly_diff(p));
  if (name == "eval") return poly_eval(p, args);
  if (name == "monic") return sym_poly_value(sym_poly_monic(p));
  if (name == "degree") {
    // The zero polynomial has no coefficients, and its degree is minus infinity, which only a
    // float can hold. Otherwise the degree is one less than the count, so a constant gives 0.
    if (p.coeffs.empty()) return py_float(-std::numeric_limits<double>::infinity());
    return py_int(static_cast<std::int64_t>(p.coeffs.size()) - 1);
  }
  if (name == "as_expr") return sym_value(sym_poly_as_expr(p));
  if (name == "sqf_part") return sym_poly_value(sym_poly_sqf_part(p));
  if (name == "sqf_list") return poly_sqf_list(p);
  if (name == "integrate") return sym_poly_value(sym_poly_integrate(p));
  if (name == "all_coeffs") return py_list_new(sym_coeffs_to_list(sym_poly_all_coeffs(p.coeffs)));
  return unsupported_name("polynomial method .", name);
}

}  // namespace telvar
