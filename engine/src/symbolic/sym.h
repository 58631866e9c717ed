// Symbolic expressions and polynomials as the value runtime sees them: the node and polynomial
// types held by Expr and Poly values, the canonical constructors, and the services the runtime
// calls.
//
// --- Node and polynomial types ---
// --- Building nodes ---
// --- Canonical constructors ---
// --- Node order and reading nodes ---
// --- Collection into a polynomial ---
// --- Services the runtime calls ---
// --- Services of the expression and polynomial methods ---
// --- Services of the mpmath-like module ---
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/bigint.h"
#include "runtime/value.h"

namespace telvar {

// --- Node and polynomial types ---

enum class SymKind : std::uint8_t { Number, Pi, E, Symbol, Add, Mul, Pow, Func, ComplexInfinity, NaN };

enum class SymFuncKind : std::uint8_t {
  Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs,
};

// "sin", "cos", ..., "exp", "log", "Abs".
const char* sym_func_name(SymFuncKind kind);

struct SymExpr;
using ExprRef = PyRef<const SymExpr>;

// Shared and immutable once built; an Expr value holds a counted handle on its root.
struct SymExpr : PyHeap {
  explicit SymExpr(SymKind k) : PyHeap(PyHeapKind::Expr), kind(k) {}

  const SymKind kind;
  SymFuncKind func = SymFuncKind::Sin;  // Func
  ExactRational number;                  // Number
  PyValue name;                          // Symbol: a shared Str, compared byte for byte
  std::vector<ExprRef> args;             // Add: terms; Mul: factors; Pow: base, exponent; Func: argument

  bool is_number() const { return kind == SymKind::Number; }
  bool is_zero() const { return kind == SymKind::Number && number.is_zero(); }
};

// Exact rational coefficients by ascending power; with `expr_coeffs` it is the form with
// irrational coefficients.
struct SymPoly : PyHeap {
  SymPoly() : PyHeap(PyHeapKind::Poly) {}

  std::vector<ExactRational> coeffs;
  PyValue gen;  // the generator's name, a shared Str
  std::optional<std::vector<ExprRef>> expr_coeffs;
};

using PolyRef = PyRef<const SymPoly>;

inline const SymExpr& py_as_expr(const PyValue& v) { return v.payload<SymExpr>(); }
inline const SymPoly& py_as_poly(const PyValue& v) { return v.payload<SymPoly>(); }

// --- Building nodes ---
// Plain node builders: they keep what they are given, without ordering or simplifying.

ExprRef sym_number(ExactRational value);
ExprRef sym_symbol(std::string_view name);
ExprRef sym_atom(SymKind kind);  // Pi, E, ComplexInfinity or NaN
ExprRef sym_node(SymKind kind, std::vector<ExprRef> args);  // Add, Mul or Pow
ExprRef sym_func_node(SymFuncKind func, ExprRef arg);

// --- Canonical constructors ---
// They consume their operands and never fail: undefined results are NaN, infinite ones
// ComplexInfinity, and values without an exact form stay Pow or Func nodes.

ExprRef sym_add(std::vector<ExprRef> terms);    // the empty list gives 0
ExprRef sym_mul(std::vector<ExprRef> factors);  // the empty list gives 1
ExprRef sym_mul2(ExprRef a, ExprRef b);
ExprRef sym_pow(ExprRef base, ExprRef exponent);
ExprRef sym_func(SymFuncKind func, ExprRef arg);
ExprRef sym_div(ExprRef a, ExprRef b);
ExprRef sym_neg(ExprRef x);
// The exact value of b**e, or nothing when it has no exact form or would pass the runtime's
// integer size limit.
std::optional<ExprRef> sym_pow_number(const ExactRational& b, const ExactRational& e);
// (a, c) with m = a**q * c, q-th power factors taken out of m (not negative) as far as found.
std::pair<Mpz, Mpz> sym_split_power(const Mpz& m, std::uint32_t q);
// A Number coefficient and the rest of a term (the rest is the Number 1 for a Number).
std::pair<ExactRational, ExprRef> sym_term_split_coeff(const SymExpr& term);
// The canonical product c * rest.
ExprRef sym_term_from_coeff(ExactRational c, ExprRef rest);
ExprRef sym_number_abs(const ExactRational& q);
// The exact sine of c*pi at multiples of pi/6 and pi/4, or nothing.
std::optional<ExprRef> sym_sin_pi(const ExactRational& c);

// --- Node order and reading nodes ---

// A total order: kind first, then numbers by value, names by bytes, lists lexicographically.
std::strong_ordering sym_expr_cmp(const SymExpr& a, const SymExpr& b);
ExprRef sym_expr_clone(const SymExpr& e);
// Appends the distinct symbol names (shared Strs) in order of first appearance, depth first.
void sym_free_symbols(const SymExpr& e, std::vector<PyValue>& out);
bool sym_is_constant(const SymExpr& e);  // no Symbol inside
bool sym_is_one(const SymExpr& e);
// Whether the term's coefficient (a sum's first non-number term's) is negative.
bool sym_is_negative(const SymExpr& x);
// -x when that is the preferred sign of x, else nothing.
std::optional<ExprRef> sym_negated_if_negative(const SymExpr& x);
// The degree that orders the terms of a sum for printing.
ExactRational sym_print_degree(const SymExpr& e);

// --- Collection into a polynomial ---

// The coefficients of e in gen by ascending power (untrimmed), or nothing when e is not a
// polynomial in gen (negative, fractional or symbolic powers, powers above 512, functions of it).
std::optional<std::vector<ExprRef>> sym_to_poly(const SymExpr& e, std::string_view gen);

// --- Services the runtime calls ---

// The text form of an expression; the appending form stops at the byte bound of texts (py_text_room).
std::string sym_expr_str(const SymExpr& e);
void sym_expr_print(std::string& out, const SymExpr& e);
// The canonical sum of the terms c_i * gen**i of a polynomial.
ExprRef sym_poly_as_expr(const SymPoly& p);
// Structural equality (numbers, symbol names, sums, products, powers, function kind and argument).
bool sym_expr_eq(const SymExpr& a, const SymExpr& b);
// A numeric or symbolic value as an expression (Bool, Int, BigInt, Float by its exact ratio,
// Fraction, Expr); null for any other kind.
ExprRef py_to_expr(const PyValue& v);
std::strong_ordering sym_rational_cmp(const ExactRational& a, const ExactRational& b);

using SymBinding = std::pair<std::string_view, double>;
// The finite value under bindings; nothing when a symbol is unbound or a node has no finite
// value (whole-number powers alone may overflow to an infinity).
std::optional<double> sym_expr_eval_f64(const SymExpr& e, std::span<const SymBinding> bindings = {});

// Why a numeric evaluation of an expression has no value.
enum class SymEvalError : std::uint8_t { ZeroDivision, Overflow, Value, NotReal };
// The value under bindings with infinities and NaNs kept; poles, unbound symbols and values that
// are not real fail.
Result<double, SymEvalError> sym_expr_eval_f64_lenient(const SymExpr& e, std::span<const SymBinding> bindings = {});

// `op` is "+", "-", "*", "/" or "**". Nothing (not handled) when neither side is an Expr or a Poly.
std::optional<PyResult> sym_binop(const PyValue& a, const PyValue& b, std::string_view op);
ExprRef sym_add2(ExprRef a, ExprRef b);
ExprRef sym_sub(ExprRef a, ExprRef b);
ExprRef sym_sqrt(ExprRef x);
// The exact derivative in the symbol named `var`, built canonically; never fails.
ExprRef sym_diff(const SymExpr& e, std::string_view var);

// Why an expression is no polynomial with rational coefficients in a generator.
enum class SymPolyFail : std::uint8_t { NotPolynomial, CoefficientNotNumber };
// The expression's rational coefficients in `gen` (a shared Str).
Result<PolyRef, SymPolyFail> sym_poly_from_expr(const SymExpr& e, const PyValue& gen);
// A value as an operand of polynomial arithmetic in `gen`; nothing when it cannot be one.
std::optional<PolyRef> sym_poly_from_value(const PyValue& gen, const PyValue& v);

PolyRef sym_poly_neg(const SymPoly& p);
// Bool, Int, BigInt, Fraction, Float, Expr, or a Poly as its expression; else Type
// "cannot use {} as an expression" with the type name.
Result<ExprRef, PyError> sym_from_value(const PyValue& v);

PyValue sym_value(ExprRef e);
PyValue sym_poly_value(PolyRef p);

PyError sym_type_error(std::string message);
PyError sym_eval_needs_point();
PyError sym_error_kind6(std::string message);  // Unsupported with the message
PyError sym_poly_needs_generator();            // Unsupported "Poly without a generator"
// The first argument, or Type "sympy.{name}() missing an argument".
Result<PyValue, PyError> sym_first_arg(std::span<const PyValue> args, std::string_view name);
// The symbolic module's function `name` over `args` (S, N, Abs, sin, ..., log, sqrt, sign, prod,
// diff, Poly); any other name is Unsupported "sympy.{name}".
PyResult sym_module_call(std::string_view name, std::span<const PyValue> args);

// --- Services of the expression and polynomial methods ---

// receiver.name(args) of an Expr; unknown names fail with Unsupported "expression method .{name}".
PyResult py_expr_method(const PyValue& expr, std::string_view name, std::span<const PyValue> args);
// receiver.name(args) of a Poly; unknown names fail with Unsupported "polynomial method .{name}"
// (or, for a polynomial with irrational coefficients, "method .{name} of a polynomial with
// irrational coefficients").
PyResult py_poly_method(const PyValue& poly, std::string_view name, std::span<const PyValue> args);

// A variable name (a shared Str) and the expression that replaces the symbol of that name.
struct SymSubsPair {
  PyValue name;
  ExprRef value;
};

// A Str as its text, or an Expr that is a single symbol as its name (both as a shared Str); else
// Type "a variable is expected".
Result<PyValue, PyError> sym_value_as_variable(const PyValue& v);
// The entries of a Dict, in order, as pairs: each key a variable, each value through
// sym_from_value; the first error is returned.
Result<std::vector<SymSubsPair>, PyError> sym_subs_pairs(const PyValue& dict);
// Whether `target` occurs in `e`: structurally equal to it, or inside a member of a sum or
// product, either side of a power or a function's argument.
bool sym_has(const SymExpr& e, const SymExpr& target);
// Symbols replaced by name (the first matching pair), rebuilt canonically.
Result<ExprRef, PyError> sym_subs(const SymExpr& e, std::span<const SymSubsPair> pairs);
// Products and integer powers of sums multiplied out.
Result<ExprRef, PyError> sym_expand(const SymExpr& e);
// The antiderivative (or definite integral) of `e` in the variables given by `args`.
PyResult sym_integrate(const ExprRef& e, std::span<const PyValue> args);

// Polynomials with rational coefficients; results take the generator of their (first) operand.
PolyRef sym_poly_from_coeffs(std::vector<ExactRational> coeffs, const PyValue& gen);  // trailing zeros removed
PolyRef sym_poly_add(const SymPoly& a, const SymPoly& b);
PolyRef sym_poly_mul(const SymPoly& a, const SymPoly& b);
PolyRef sym_poly_pow(const SymPoly& a, std::uint32_t n);  // repeated products; a**0 is 1
// Quotient and remainder; b is not the zero polynomial.
std::pair<PolyRef, PolyRef> sym_poly_divmod(const SymPoly& a, const SymPoly& b);
PolyRef sym_poly_gcd(const SymPoly& a, const SymPoly& b);  // monic
PolyRef sym_poly_diff(const SymPoly& a);
PolyRef sym_poly_integrate(const SymPoly& a);  // constant of integration 0
PolyRef sym_poly_monic(const SymPoly& a);      // the zero polynomial stays zero
PolyRef sym_poly_sqf_part(const SymPoly& a);

struct SymSqfFactor {
  PolyRef poly;  // monic and square-free
  std::uint32_t multiplicity;
};
struct SymSqfList {
  ExactRational coeff;
  std::vector<SymSqfFactor> factors;  // increasing multiplicity
};
// Square-free decomposition (Yun): a = coeff * prod(factor ** multiplicity).
SymSqfList sym_poly_sqf_list(const SymPoly& a);
// Each factor as a 2-Tuple (Poly, Int multiplicity).
std::vector<PyValue> sym_sqf_list_value(std::span<const SymSqfFactor> factors);

// Coefficients from the highest power down; the zero polynomial gives one zero.
std::vector<ExactRational> sym_poly_all_coeffs(std::span<const ExactRational> coeffs);
// Each coefficient as an Int when it is whole (a BigInt when large), else as a Fraction.
std::vector<PyValue> sym_coeffs_to_list(std::span<const ExactRational> coeffs);
// The exact value at x by Horner's rule from the highest coefficient.
ExactRational sym_poly_eval_rational(std::span<const ExactRational> coeffs, const ExactRational& x);

// --- Services of the mpmath-like module ---

// The expression behind a function value and its parameter names (shared Strs).
struct SymLambda {
  ExprRef expr;
  std::vector<PyValue> names;
};
// The expression of a function value made from one; nothing for any other value.
std::optional<SymLambda> sym_lambda_expr(const PyValue& f);

// Binds a symbol to the line value + slope * t, or answers nothing for an unknown name.
struct SeriesBinder {
  std::optional<std::pair<double, double>> (*bind)(const void* env, std::string_view name);
  const void* env;
};
// The n + 1 Taylor coefficients in t of the expression along the binder's line, on doubles.
Result<std::vector<double>, SymEvalError> sym_taylor_series(const SymExpr& e, const SeriesBinder& binder,
                                                           std::uint64_t n);
// The runtime error of an evaluation failure.
PyError sym_eval_error(SymEvalError kind);
// Each double as a Float, in order.
std::vector<PyValue> sym_collect_values(std::span<const double> values);
// mpmath's diff(f, x[, n], n=): the whole call, positional values and keyword pairs.
PyResult sym_mpmath_diff(std::span<const PyValue> args, std::span<const std::pair<std::string, PyValue>> kwargs);
// mpmath's taylor(f, x0, n): the coefficients f(x0), f'(x0), f''(x0)/2!, ... of f's expression.
PyResult sym_mpmath_taylor(std::span<const PyValue> args);

}  // namespace telvar
