// Numeric evaluation of expressions: evaluation at the working precision, expression functions and
// the per-thread table that remembers the expression behind each, truncated Taylor series on
// doubles, partial derivatives by series along lines, and the derivatives behind mpmath.diff.
//
// --- Conversions and errors ---
// --- Evaluation at the working precision ---
// --- Expression functions ---
// --- Taylor series ---
// --- Partial derivatives ---
// --- Derivatives of function values ---
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "mpmath/pympf.h"
#include "symbolic/sym.h"

namespace telvar {

// --- Conversions and errors ---

// The items in order through py_to_f64; the first failure is returned unchanged.
Result<std::vector<double>, PyError> sym_next_float(std::span<const PyValue> items);
// The items in order through mp_from_value; the first that is not a number fails with Type
// "a number is required".
Result<std::vector<MpFloat>, PyError> sym_next_mpf(std::span<const PyValue> items);
// The name of the first special node, in the order of a walk of the tree: "ComplexInfinity" or "NaN".
std::optional<std::string_view> sym_find_special(const SymExpr& e);
// Value "the expression is not real there".
PyError sym_not_real_error();
// The error of an evaluation failure in a call of an expression function: as sym_eval_error, but a
// division by zero is a Value error naming it.
PyError sym_call_eval_error(SymEvalError kind);

// --- Evaluation at the working precision ---

enum class MpEvalFailure : std::uint8_t { ZeroDivision, Overflow, Value, NotReal };
using MpEvalResult = Result<MpFloat, MpEvalFailure>;

// Symbol values by position: the value of names[i] (a Str) is values[i].
struct MpEvalEnv {
  std::span<const PyValue> names;
  std::span<const MpFloat> values;
};

// The function of `kind` at x, at `bits` bits.
MpEvalResult mp_apply_func(SymFuncKind kind, const MpFloat& x, std::uint64_t bits);
// Evaluates the tree at the working precision; number literals are rounded to `literal_bits`.
MpEvalResult mp_eval_expr(const SymExpr& e, const MpEvalEnv& env, std::uint64_t literal_bits);

// --- Expression functions ---

// The closure of an expression function: called at the working precision, evaluated at `precision`
// (the working precision when it was made) above 53 bits.
struct ExprFunction {
  std::vector<PyValue> names;  // shared Strs, in parameter order
  ExprRef expression;
  std::uint64_t precision = 53;

  PyResult operator()(std::span<const PyValue> args) const;
};

// Live expression functions one thread keeps track of; the next one made is not registered.
inline constexpr std::size_t k_lambda_table_max = 4096;

// A function value of the expression in the parameters `names` (shared Strs). A free symbol that
// is not a parameter fails with Value "unexpected variable <name>"; ComplexInfinity or NaN with
// "cannot evaluate <name>".
Result<PyValue, PyError> sym_make_function(const ExprRef& expression, std::span<const PyValue> names);
// The expression at the arguments: above 53 bits an mpf (evaluated at the stored precision, then
// rounded to the working one), else a Float by the lenient evaluator. Parameters without an
// argument have no value; surplus arguments are converted but unused.
PyResult expr_function_call(const ExprFunction& f, std::span<const PyValue> args);

// --- Taylor series ---

// Series are n + 1 coefficients c0 ... cn; every operation keeps the order of its operands.
using Series = std::vector<double>;
using SeriesResult = Result<Series, SymEvalError>;

Series series_const(std::uint64_t n, double v);
Series series_mul(const Series& a, const Series& b);
SeriesResult series_recip(const Series& a);                  // a0 == 0: ZeroDivision
SeriesResult series_pow_real(const Series& a, double alpha);  // a0 == 0: ZeroDivision
// g with g0 = v and g' = a' * r.
Series series_integrate(const Series& a, const Series& r, double v);
// (sin a, cos a), or (sinh a, cosh a) when `hyperbolic`.
std::pair<Series, Series> series_sin_cos(const Series& a, bool hyperbolic);
Series series_neg(Series a);
Series series_scale(Series a, double s);

// An integer power in a series takes e products one after another: past this bound on
// e * (n + 1)**2 it fails with Overflow instead of running for hours.
inline constexpr double k_series_power_work_max = 1e9;

// --- Partial derivatives ---

// The most derivatives one least-squares fit solves for, and the most parameters with an order.
inline constexpr std::uint64_t k_partial_fit_max = 500;
inline constexpr std::size_t k_partial_active_max = 6;

// Every multi-index of k orders summing to v, the first component increasing slowest.
std::vector<std::vector<std::uint64_t>> sym_multi_indices(std::size_t k, std::uint64_t v);
// The v-th derivative of t -> e(point + t * direction) at t = 0.
Result<double, PyError> sym_directional_derivative(const SymExpr& e, std::span<const PyValue> names,
                                                  std::span<const double> point, std::span<const double> direction,
                                                  std::uint64_t v);
// The partial derivative of the given orders (one per name) at the point, in doubles.
Result<double, PyError> sym_partial_derivative(const SymExpr& e, std::span<const PyValue> names,
                                              std::span<const double> point, std::span<const std::uint64_t> orders);

// --- Derivatives of function values ---

// The highest order that mpmath.diff and mpmath.taylor size a series for.
inline constexpr std::uint64_t k_mp_order_max = 1000;

// The items in order through py_to_f64 and mp_count_of; the first failure is returned unchanged.
Result<std::vector<std::uint64_t>, PyError> sym_next_order(std::span<const PyValue> items);
// f'(x) at 53 bits by Ridders' extrapolation of central differences.
Result<double, PyError> diff_ridders(const PyValue& f, double x);

}  // namespace telvar
