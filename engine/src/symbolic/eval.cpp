// Double-precision values of expressions. The strict evaluator answers with a finite number or
// nothing (float() and JSON); the lenient one keeps infinities and NaNs and says why a value is
// missing (numeric evaluation).
#include <climits>
#include <cmath>
#include <numbers>

#include "runtime/convert.h"
#include "symbolic/sym.h"

namespace telvar {

namespace {

// Computes a double from an expression tree and a list of symbol values. Two recursive evaluators
// walk the same node kinds: strict returns an empty optional on failure, and the lenient one
// returns a SymEvalError naming the cause. Both evaluate operands from left to right and stop at
// the first that fails. They share the symbol lookup, the test for the exponent 1/2 and
// plain_func, and differ in how they treat infinities, domain errors and huge exponents. In a
// binding list, the first entry for a name wins.
std::optional<double> bound(const SymExpr& e, std::span<const SymBinding> bindings) {
  for (const SymBinding& b : bindings)
    if (b.first == e.name.str_view()) return b.second;
  return std::nullopt;
}

// Matches 1/2 in lowest terms only, and lets the power rules use sqrt instead of pow.
bool is_half(const SymExpr& e) {
  return e.is_number() && mpz_cmp_ui(e.number.num(), 1) == 0 && mpz_cmp_ui(e.number.den(), 2) == 0;
}

// Infinities and NaN do not count as whole.
bool is_whole(double x) { return std::isfinite(x) && std::trunc(x) == x; }

std::optional<double> strict(const SymExpr& e, std::span<const SymBinding> bindings);

// Whole-number powers are exempt from the finiteness test: x**1000 may overflow to infinity.
std::optional<double> strict_pow(const SymExpr& e, std::span<const SymBinding> bindings, bool& exempt) {
  const auto d = strict(*e.args[0], bindings);
  if (!d) return std::nullopt;
  const SymExpr& ex = *e.args[1];
  if (ex.is_number() && ex.number.is_integer()) {
    // An exponent outside the int range gives nothing here, while lenient_pow clamps it.
    if (!mpz_fits_sint_p(ex.number.num())) return std::nullopt;
    const long n = mpz_get_si(ex.number.num());
    if (*d == 0.0 && n < 0) return std::nullopt;
    // The flag lifts the test for this node alone: 10**1000 may come out as infinity, but a sum or
    // product that holds it has its own test and gives nothing.
    exempt = true;
    return std::pow(*d, static_cast<double>(n));
  }
  if (is_half(ex)) {
    if (*d < 0.0) return std::nullopt;
    return std::sqrt(*d);
  }
  const auto x = strict(ex, bindings);
  if (!x) return std::nullopt;
  // pow would give NaN for a negative base with a fractional exponent. A whole value is fine even
  // if it comes from a symbol: (-2)**n with n = 2.0 is 4.
  if (*d < 0.0 && !is_whole(*x)) return std::nullopt;
  if (*d == 0.0 && *x < 0.0) return std::nullopt;
  return std::pow(*d, *x);
}

// The functions both evaluators compute alike; nothing for the others.
std::optional<double> plain_func(SymFuncKind f, double x) {
  switch (f) {
    case SymFuncKind::Sec: return 1.0 / std::cos(x);
    case SymFuncKind::Abs: return std::fabs(x);
    default: return std::nullopt;
  }
}

std::optional<double> strict_func(SymFuncKind f, double x) {
  switch (f) {
    // At x = 0 this and Cot divide by zero; the finiteness test in strict turns the infinity into
    // nothing.
    case SymFuncKind::Csc: return 1.0 / std::sin(x);
    case SymFuncKind::Cot: return std::cos(x) / std::sin(x);
    case SymFuncKind::Asin:
      if (std::fabs(x) > 1.0) return std::nullopt;
      return std::asin(x);
    case SymFuncKind::Acos:
      if (std::fabs(x) > 1.0) return std::nullopt;
      return std::acos(x);
    case SymFuncKind::Log:
      if (x <= 0.0) return std::nullopt;
      return std::log(x);
    default: return plain_func(f, x);
  }
}

std::optional<double> strict(const SymExpr& e, std::span<const SymBinding> bindings) {
  std::optional<double> v;
  bool exempt = false;
  switch (e.kind) {
    case SymKind::Number: v = py_fraction_to_f64(e.number); break;
    case SymKind::Pi: return std::numbers::pi;
    case SymKind::E: return std::numbers::e;
    case SymKind::Symbol: v = bound(e, bindings); break;
    case SymKind::ComplexInfinity:
    case SymKind::NaN: return std::nullopt;
    case SymKind::Add:
    case SymKind::Mul: {
      const bool add = e.kind == SymKind::Add;
      double acc = add ? 0.0 : 1.0;
      for (const ExprRef& a : e.args) {
        const auto x = strict(*a, bindings);
        // One missing operand makes the whole result missing, even when another factor is 0.
        if (!x) return std::nullopt;
        acc = add ? acc + *x : acc * *x;
      }
      v = acc;
      break;
    }
    case SymKind::Pow: v = strict_pow(e, bindings, exempt); break;
    case SymKind::Func: {
      const auto x = strict(*e.args[0], bindings);
      if (!x) return std::nullopt;
      v = strict_func(e.func, *x);
      break;
    }
  }
  // Catches overflow and NaN from the cases that break out of the switch, save whole-number
  // powers.
  if (v && !exempt && !std::isfinite(*v)) return std::nullopt;
  return v;
}

using Lenient = Result<double, SymEvalError>;

Lenient lenient_pow(const SymExpr& e, std::span<const SymBinding> bindings) {
  const Lenient w = sym_expr_eval_f64_lenient(*e.args[0], bindings);
  if (!w) return w;
  const SymExpr& ex = *e.args[1];
  if (ex.is_number() && ex.number.is_integer()) {
    // A larger magnitude takes the bound of its sign.
    long n = ex.number.sign() < 0 ? INT_MIN : INT_MAX;
    // The clamped value still decides between overflow and decay: 2 to the power 10**12 becomes
    // pow(2, INT_MAX), which is infinity, and a base of 1/2 gives 0.
    if (mpz_fits_sint_p(ex.number.num())) n = mpz_get_si(ex.number.num());
    if (*w == 0.0 && n < 0) return SymEvalError::ZeroDivision;
    return std::pow(*w, static_cast<double>(n));
  }
  if (is_half(ex)) {
    if (*w < 0.0) return SymEvalError::NotReal;
    return std::sqrt(*w);
  }
  const Lenient d = sym_expr_eval_f64_lenient(ex, bindings);
  if (!d) return d;
  if (*w == 0.0 && *d < 0.0) return SymEvalError::ZeroDivision;
  // Infinite and NaN exponents pass this test, and pow decides their value.
  if (*w < 0.0 && std::isfinite(*d) && std::trunc(*d) != *d) return SymEvalError::NotReal;
  return std::pow(*w, *d);
}

Lenient lenient_func(SymFuncKind f, double x) {
  switch (f) {
    case SymFuncKind::Sin: return std::sin(x);
    case SymFuncKind::Cos: return std::cos(x);
    case SymFuncKind::Tan: return std::tan(x);
    case SymFuncKind::Csc:
      // Only an exact zero counts. The double nearest pi has a sine of about 1.2e-16, so there the
      // quotient is large but finite.
      if (std::sin(x) == 0.0) return SymEvalError::ZeroDivision;
      return 1.0 / std::sin(x);
    case SymFuncKind::Cot:
      if (std::sin(x) == 0.0) return SymEvalError::ZeroDivision;
      return std::cos(x) / std::sin(x);
    case SymFuncKind::Asin:
      if (std::fabs(x) > 1.0) return SymEvalError::NotReal;
      return std::asin(x);
    case SymFuncKind::Acos:
      if (std::fabs(x) > 1.0) return SymEvalError::NotReal;
      return std::acos(x);
    case SymFuncKind::Atan: return std::atan(x);
    case SymFuncKind::Sinh: return std::sinh(x);
    case SymFuncKind::Cosh: return std::cosh(x);
    case SymFuncKind::Tanh: return std::tanh(x);
    case SymFuncKind::Exp: return std::exp(x);
    case SymFuncKind::Log:
      if (x < 0.0) return SymEvalError::NotReal;
      // The limit from the right is returned as a value, where strict gives nothing.
      if (x == 0.0) return -HUGE_VAL;
      return std::log(x);
    default:
      if (const auto y = plain_func(f, x)) return *y;
      return SymEvalError::Value;
  }
}

}  // namespace

std::optional<double> sym_expr_eval_f64(const SymExpr& e, std::span<const SymBinding> bindings) {
  return strict(e, bindings);
}

Result<double, SymEvalError> sym_expr_eval_f64_lenient(const SymExpr& e, std::span<const SymBinding> bindings) {
  switch (e.kind) {
    // A number without a double value becomes NaN, not an error.
    case SymKind::Number: return py_ratio_to_f64(e.number).value_or(std::nan(""));
    case SymKind::Pi: return std::numbers::pi;
    case SymKind::E: return std::numbers::e;
    case SymKind::Symbol:
      if (const auto x = bound(e, bindings)) return *x;
      return SymEvalError::Value;
    case SymKind::ComplexInfinity:
    case SymKind::NaN: return SymEvalError::Value;
    case SymKind::Add:
    case SymKind::Mul: {
      const bool add = e.kind == SymKind::Add;
      // Starting from the first operand requires at least one; strict starts from 0 or 1 instead.
      Lenient acc = sym_expr_eval_f64_lenient(*e.args[0], bindings);
      if (!acc) return acc;
      for (std::size_t k = 1; k < e.args.size(); ++k) {
        const Lenient x = sym_expr_eval_f64_lenient(*e.args[k], bindings);
        if (!x) return x;
        *acc = add ? *acc + *x : *acc * *x;
      }
      return acc;
    }
    case SymKind::Pow: return lenient_pow(e, bindings);
    case SymKind::Func: {
      const Lenient x = sym_expr_eval_f64_lenient(*e.args[0], bindings);
      if (!x) return x;
      return lenient_func(e.func, *x);
    }
  }
  return SymEvalError::Value;
}

}  // namespace telvar
