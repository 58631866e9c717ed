// The symbolic module's functions by name (S, N, the elementary functions, sign, prod, diff, Poly),
// the substitution behind subs, and the error makers and argument readers they share with the
// expression and polynomial methods.
//
// --- Errors and arguments ---
// --- Substitution ---
// --- Module functions ---
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mpmath/pympf.h"
#include "runtime/arith.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "symbolic/sym.h"
#include "symbolic/sym_internal.h"
#include "symbolic/symparse.h"

namespace telvar {

using namespace sym_detail;

// --- Errors and arguments ---

PyError sym_error_kind6(std::string message) { return py_unsupported(std::move(message)); }

PyError sym_poly_needs_generator() { return py_unsupported("Poly without a generator"); }

// sym_module_call uses this before it dispatches, which is why module_diff and module_poly can
// read args[0] without a test of their own.
Result<PyValue, PyError> sym_first_arg(std::span<const PyValue> args, std::string_view name) {
  if (args.empty()) return py_type_error("sympy." + std::string(name) + "() missing an argument");
  return args[0];
}

// --- Substitution ---

namespace {

// Rebuilds the tree from its leaves up, passing the new parts through the ordinary constructors.
// Symbols without a replacement and constant leaves are shared, not copied.
ExprRef substitute(const SymExpr& e, std::span<const SymSubsPair> pairs) {
  switch (e.kind) {
    case SymKind::Symbol:
      // The first pair with the name wins, and its value is returned as it stands, without
      // substituting inside it.
      for (const SymSubsPair& p : pairs)
        if (p.name.str_view() == e.name.str_view()) return p.value;
      return ExprRef::share(&e);
    case SymKind::Add:
    case SymKind::Mul: {
      std::vector<ExprRef> parts;
      parts.reserve(e.args.size());
      for (const ExprRef& a : e.args) parts.push_back(substitute(*a, pairs));
      return e.kind == SymKind::Add ? sym_add(std::move(parts)) : sym_mul(std::move(parts));
    }
    case SymKind::Pow: return sym_pow(substitute(*e.args[0], pairs), substitute(*e.args[1], pairs));
    case SymKind::Func: return sym_func(e.func, substitute(*e.args[0], pairs));
    default: return ExprRef::share(&e);
  }
}

}  // namespace

// Substitution reports no failure of its own; the Result return type lets callers treat it like
// the other symbolic operations.
Result<ExprRef, PyError> sym_subs(const SymExpr& e, std::span<const SymSubsPair> pairs) {
  return substitute(e, pairs);
}

// --- Module functions ---

namespace {

// Derivatives of a higher order are refused before any work.
constexpr std::uint64_t k_max_diff_order = 10000;

// The elementary functions answer by their printed names: Abs, sin, ..., exp, log.
std::optional<SymFuncKind> function_kind(std::string_view name) {
  // The scan runs from 0 up to Abs, so it relies on Abs having the highest number among the kinds;
  // one numbered after it would not be found by name.
  for (int k = 0; k <= static_cast<int>(SymFuncKind::Abs); ++k)
    if (name == sym_func_name(static_cast<SymFuncKind>(k))) return static_cast<SymFuncKind>(k);
  return std::nullopt;
}

// This list must agree with the branches of sym_module_call. A name accepted here without a branch
// there would fall through to the last line, which dereferences function_kind without a test.
bool known_name(std::string_view name) {
  return function_kind(name) || name == "S" || name == "N" || name == "sqrt" || name == "sign" ||
         name == "prod" || name == "diff" || name == "Poly";
}

PyResult expr_value(Result<ExprRef, PyError> e) {
  if (!e) return std::move(e).error();
  return sym_value(std::move(*e));
}

// Text goes through the parser, whose failure becomes a ValueError; other values except
// polynomials are converted directly.
PyResult module_s(const PyValue& v) {
  if (v.is_str()) {
    auto e = symparse_read(v.str_view());
    if (!e) return py_value_error(std::move(e).error());
    return sym_value(std::move(*e));
  }
  // Returned before the conversion below so that a polynomial keeps its kind and does not become a
  // plain expression.
  if (v.is_poly()) return v;
  return expr_value(sym_from_value(v));
}

// Plain ints and floats skip the expression machinery. For the rest, a failed evaluation still
// yields a value and not an error: a complex NaN if the result is not real, a float NaN for any
// other failure. Only a failed conversion is reported as an error.
PyResult module_n(const PyValue& v) {
  if (v.is_int() || v.is_float()) {
    auto x = py_to_f64(v);
    if (!x) return x.error();
    return py_float(*x);
  }
  auto e = sym_from_value(v);
  if (!e) return std::move(e).error();
  auto x = sym_expr_eval_f64_lenient(**e);
  if (x) return py_float(*x);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (x.error() == SymEvalError::NotReal) return py_complex(nan, nan);
  return py_float(nan);
}

PyResult module_sign(const PyValue& v) {
  const ExprRef e = py_to_expr(v);
  if (!e) return sym_type_error("sign() of this value");
  // An exact number answers from its own sign without rounding, so -3/4 gives -1 however small the
  // fraction might be.
  if (e->is_number()) return sym_value(num(e->number.sign()));
  // Other expressions are judged by their double value, and one that cannot be evaluated, such as
  // a free symbol, is refused as unsupported.
  auto x = sym_expr_eval_f64_lenient(*e);
  if (!x) return sym_error_kind6("sign");
  return sym_value(num(*x < 0 ? -1 : *x > 0 ? 1 : 0));
}

// The product starts from a symbolic 1, so an empty iterable gives the expression 1. The first
// multiplication that fails ends the loop and its error is returned.
PyResult module_prod(const PyValue& iterable) {
  auto items = py_iter(iterable);
  if (!items) return std::move(items).error();
  PyValue acc = sym_value(num(1));
  for (const PyValue& item : *items) {
    PyResult next = py_mul(acc, item);
    if (!next) return next;
    acc = std::move(*next);
  }
  return acc;
}

// A count of derivatives: an integer, or a float cut toward zero; negative values and NaN are 0.
std::uint64_t diff_count(const PyValue& v) {
  // Going through a double can round integers above 2**53, but that does not affect the outcome
  // because module_diff refuses counts above 10000.
  if (v.is_int()) return mp_count_of(static_cast<double>(v.as_int()));
  if (v.is_bigint()) return mp_count_of(mpz_get_d(v.as_mpz()));
  return mp_count_of(v.as_float());
}

PyResult module_diff(std::span<const PyValue> args) {
  auto f = sym_from_value(args[0]);
  if (!f) return std::move(f).error();
  if (args.size() < 2) return sym_type_error("diff() needs a variable");
  // The variables and counts are all read before any differentiation, so a bad later argument
  // fails without wasted work. diff(f, x, 2, y) gives the steps (x, 2) and (y, 1).
  std::vector<std::pair<PyValue, std::uint64_t>> steps;
  for (std::size_t k = 1; k < args.size(); ++k) {
    auto var = sym_value_as_variable(args[k]);
    if (!var) return std::move(var).error();
    std::uint64_t count = 1;
    if (k + 1 < args.size() && (args[k + 1].is_int() || args[k + 1].is_bigint() || args[k + 1].is_float())) {
      // Advancing k consumes the count, so the loop does not try to read it as the next variable.
      // The limit applies to each step separately, not to their sum.
      count = diff_count(args[++k]);
      if (count > k_max_diff_order) return sym_error_kind6("sympy.diff order above 10000");
    }
    steps.emplace_back(std::move(*var), count);
  }
  ExprRef e = std::move(*f);
  // Each step continues from the result of the one before; a count of 0 leaves the expression as
  // it is.
  for (const auto& [var, count] : steps) {
    // Once the derivative is 0 every further one is 0 as well.
    for (std::uint64_t n = 0; n < count && !e->is_zero(); ++n) e = sym_diff(*e, var.str_view());
  }
  return sym_value(std::move(e));
}

PyResult module_poly(std::span<const PyValue> args) {
  const PyValue& first = args[0];
  if (args.size() < 2) return sym_poly_needs_generator();
  auto gen = sym_value_as_variable(args[1]);
  if (!gen) return std::move(gen).error();
  if (first.is_poly() && !py_as_poly(first).expr_coeffs)
    return sym_poly_value(sym_poly_from_coeffs(py_as_poly(first).coeffs, *gen));
  // Any other value, a polynomial with irrational coefficients too, is read through its expression.
  auto e = sym_from_value(first);
  if (!e) return std::move(e).error();
  auto p = sym_poly_from_expr(**e, *gen);
  if (p) return sym_poly_value(std::move(*p));
  // Only this failure means the expression is no polynomial in the generator. Other failures fall
  // through to the form that keeps its coefficients as expressions.
  if (p.error() == SymPolyFail::NotPolynomial) return py_other_error("PolynomialError");
  // The result is dereferenced without a test, so sym_to_poly has to succeed whenever
  // sym_poly_from_expr failed for a reason other than NotPolynomial. Zero coefficients at the top
  // are then dropped, because the degree is taken from the count.
  std::vector<ExprRef> coeffs = *sym_to_poly(**e, gen->str_view());
  while (!coeffs.empty() && coeffs.back()->is_zero()) coeffs.pop_back();
  // Only gen and expr_coeffs are filled. The presence of expr_coeffs marks this form for poly_eq
  // and py_poly_method, and adopt hands the new object over to the reference.
  auto* poly = new SymPoly();
  poly->gen = std::move(*gen);
  poly->expr_coeffs = std::move(coeffs);
  return sym_poly_value(PolyRef::adopt(poly));
}

}  // namespace

PyResult sym_module_call(std::string_view name, std::span<const PyValue> args) {
  // The name is checked before the arguments, so an unknown function is reported as such even when
  // called with none.
  if (!known_name(name)) return sym_error_kind6("sympy." + std::string(name));
  auto first = sym_first_arg(args, name);
  if (!first) return std::move(first).error();
  if (name == "S") return module_s(*first);
  if (name == "N") return module_n(*first);
  if (name == "sign") return module_sign(*first);
  if (name == "prod") return module_prod(*first);
  if (name == "diff") return module_diff(args);
  if (name == "Poly") return module_poly(args);
  // What remains is sqrt and the elementary functions, which read one argument and leave further
  // ones unread.
  auto x = sym_from_value(*first);
  if (!x) return std::move(x).error();
  if (name == "sqrt") return sym_value(sym_sqrt(std::move(*x)));
  // function_kind cannot be empty here: known_name accepted the name, and every accepted name that
  // is not an elementary function has returned above.
  return sym_value(sym_func(*function_kind(name), std::move(*x)));
}

}  // namespace telvar
