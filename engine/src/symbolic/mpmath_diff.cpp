// mpmath.diff and mpmath.taylor of function values, which the mpmath module reaches through the
// table of kind operations. diff works from the expression behind the function when the lambda
// table knows it (Taylor series in doubles, or exact derivatives evaluated at the working
// precision), else numerically for a first derivative of one variable (Ridders' extrapolation at
// 53 bits, a central difference at raised precision above); taylor needs the expression.
//
// --- Orders ---
// --- Numeric derivatives ---
// --- mpmath.diff ---
// --- mpmath.taylor ---

#include <array>
#include <cmath>
#include <limits>

#include "runtime/arith.h"
#include "runtime/builtins.h"
#include "runtime/convert.h"
#include "symbolic/numeric.h"

namespace telvar {

// --- Orders ---

Result<std::vector<std::uint64_t>, PyError> sym_next_order(std::span<const PyValue> items) {
  std::vector<std::uint64_t> out;
  out.reserve(items.size());
  for (const PyValue& v : items) {
    auto d = py_to_f64(v);
    if (!d) return d.error();
    out.push_back(mp_count_of(*d));
  }
  return out;
}

std::vector<PyValue> sym_collect_values(std::span<const double> values) {
  std::vector<PyValue> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(py_float(v));
  return out;
}

// --- Numeric derivatives ---

Result<double, PyError> diff_ridders(const PyValue& f, double x) {
  constexpr std::size_t k_steps = 12;
  constexpr double k_shrink = 1.4;
  constexpr double k_shrink_squared = 1.96;
  const auto central = [&](double h) -> Result<double, PyError> {
    auto up = mp_call_float_fn(f, x + h);
    if (!up) return up;
    auto down = mp_call_float_fn(f, x - h);
    if (!down) return down;
    return (*up - *down) / (2.0 * h);
  };
  std::array<std::array<double, k_steps>, k_steps> a{};
  double h = 0.1 * std::max(std::fabs(x), 1.0);
  double err = std::numeric_limits<double>::infinity();
  double best = std::nan("");  // stays so only when no estimate is comparable (NaN values)
  auto first = central(h);
  if (!first) return first;
  a[0][0] = *first;
  for (std::size_t i = 1; i < k_steps; ++i) {
    h = h / k_shrink;
    auto d = central(h);
    if (!d) return d;
    a[0][i] = *d;
    double fac = k_shrink_squared;
    for (std::size_t j = 1; j <= i; ++j) {
      a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1.0);
      fac = fac * k_shrink_squared;
      const double errt = std::max(std::fabs(a[j][i] - a[j - 1][i]), std::fabs(a[j][i] - a[j - 1][i - 1]));
      if (errt <= err) {
        err = errt;
        best = a[j][i];
      }
    }
    if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= 2.0 * err) break;
  }
  return best;
}

namespace {

PyResult call1(const PyValue& f, const PyValue& x) { return py_call(f, std::span(&x, 1)); }

// (f(x + h) - f(x - h)) / (2 h) at 2p + 40 bits, with h = 2**(-10 - p), rounded back to p bits.
PyResult central_difference(const PyValue& f, const PyValue& x) {
  const std::uint64_t p = mp_prec_get();
  PyResult q = [&]() -> PyResult {
    auto saved = mp_prec_enter("workprec", py_int(static_cast<std::int64_t>(2 * p + 40)));
    if (!saved) return saved.error();
    const PrecisionRestore restore(*saved);
    // The step is made exactly at the raised precision: as a double it would underflow to zero
    // from p = 1065 bits on.
    MpFloat step(64);
    mpfr_set_ui_2exp(step.raw(), 1, -10 - static_cast<mpfr_exp_t>(p), MPFR_RNDN);
    const PyValue h = mp_value_from_bigfloat(std::move(step));
    auto up_at = py_add(x, h);
    if (!up_at) return up_at;
    auto up = call1(f, *up_at);
    if (!up) return up;
    auto down_at = py_sub(x, h);
    if (!down_at) return down_at;
    auto down = call1(f, *down_at);
    if (!down) return down;
    auto rise = py_sub(*up, *down);
    if (!rise) return rise;
    auto run = py_mul(py_int(2), h);
    if (!run) return run;
    return py_truediv(*rise, *run);
  }();
  if (!q) return q;
  auto zero = mp_mpf_new(py_int(0));
  if (!zero) return zero;
  return py_add(*q, *zero);
}

// --- mpmath.diff ---

PyError higher_order() { return py_unsupported("mpmath.diff of higher order of a function with no expression"); }

// Differentiates exactly, then evaluates through an expression function at the working precision.
PyResult symbolic_path(const SymLambda& lambda, std::span<const std::uint64_t> orders, const PyValue& x) {
  ExprRef d = lambda.expr;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    // Every further derivative of the number 0 is 0.
    for (std::uint64_t k = 0; k < orders[i] && !d->is_zero(); ++k) d = sym_diff(*d, lambda.names[i].str_view());
  }
  auto f = sym_make_function(d, lambda.names);
  if (!f) return f.error();
  if (x.is_list() || x.is_tuple()) {
    const std::vector<PyValue> items = py_items_copy(x);
    return py_call(*f, items);
  }
  return call1(*f, x);
}

}  // namespace

PyResult sym_mpmath_diff(std::span<const PyValue> args, std::span<const std::pair<std::string, PyValue>> kwargs) {
  if (args.size() < 2) return py_type_error("diff() needs a point");
  const PyValue* order = nullptr;
  if (args.size() == 3)
    order = &args[2];
  else if (!kwargs.empty() && kwargs.front().first == "n")
    order = &kwargs.front().second;

  const PyValue& x = args[1];
  const bool x_listed = x.is_list() || x.is_tuple();
  std::vector<double> point;
  if (x_listed) {
    const std::vector<PyValue> items = py_items_copy(x);
    auto p = sym_next_float(items);
    if (!p) return p.error();
    point = std::move(*p);
  } else {
    auto p = py_to_f64(x);
    if (!p) return p.error();
    point.push_back(*p);
  }
  const std::size_t m = point.size();

  std::vector<std::uint64_t> orders;
  if (order && (order->is_list() || order->is_tuple())) {
    const std::vector<PyValue> items = py_items_copy(*order);
    auto o = sym_next_order(items);
    if (!o) return o.error();
    orders = std::move(*o);
  } else if (order) {
    auto o = py_to_f64(*order);
    if (!o) return o.error();
    orders.push_back(mp_count_of(*o));
  } else {
    orders.assign(m, 0);
    if (m > 0) orders[0] = 1;
  }
  if (orders.size() != m) return py_type_error("diff(): the orders do not match the point");

  auto lambda = sym_lambda_expr(args[0]);
  if (lambda && lambda->names.size() != m) lambda.reset();
  if (lambda) {
    for (std::uint64_t o : orders)
      if (o > k_mp_order_max) return py_unsupported("mpmath.diff order above 1000");
    if (!mp_prec_is_extended()) {
      auto d = sym_partial_derivative(*lambda->expr, lambda->names, point, orders);
      if (!d) return d.error();
      return py_float(*d);
    }
    return symbolic_path(*lambda, orders, x);
  }
  if (m != 1) return higher_order();
  if (orders[0] == 0) return call1(args[0], py_float(point[0]));
  if (orders[0] != 1) return higher_order();
  if (mp_prec_is_extended()) {
    if (!x_listed) return central_difference(args[0], x);
    const std::vector<PyValue> items = py_items_copy(x);
    return central_difference(args[0], items[0]);
  }
  auto d = diff_ridders(args[0], point[0]);
  if (!d) return d.error();
  return py_float(*d);
}

// --- mpmath.taylor ---

namespace {

// t -> (x0, 1) for the one parameter, nothing for any other name.
struct TaylorLine {
  std::string_view name;
  double x0;
};

std::optional<std::pair<double, double>> taylor_bind(const void* env, std::string_view name) {
  const auto& line = *static_cast<const TaylorLine*>(env);
  if (name != line.name) return std::nullopt;
  return std::pair{line.x0, 1.0};
}

}  // namespace

// taylor(f, x0, n): the coefficients f(x0), f'(x0), f''(x0)/2!, ... of f's known expression.
PyResult sym_mpmath_taylor(std::span<const PyValue> args) {
  if (args.size() < 2) return py_type_error("taylor() needs a point");
  if (args.size() != 3) return py_type_error("taylor() needs an order");
  auto x0 = py_to_f64(args[1]);
  if (!x0) return x0.error();
  auto nv = py_to_f64(args[2]);
  if (!nv) return nv.error();
  const std::uint64_t n = mp_count_of(*nv);
  const auto lambda = sym_lambda_expr(args[0]);
  if (!lambda) return py_unsupported("mpmath.taylor of a function with no expression");
  if (lambda->names.size() != 1) return py_unsupported("mpmath.taylor of several variables");
  if (n > k_mp_order_max) return py_unsupported("mpmath.taylor order above 1000");
  const TaylorLine line{lambda->names[0].str_view(), *x0};
  auto series = sym_taylor_series(*lambda->expr, SeriesBinder{taylor_bind, &line}, n);
  if (!series) return sym_eval_error(series.error());
  return py_list_new(sym_collect_values(*series));
}

}  // namespace telvar
