// Truncated Taylor series of an expression along a line, on doubles: forward-mode differentiation
// of any order in one parameter. Every node becomes the series of its value in t, and every
// operation has a recurrence on series; coefficients above the order are dropped. The summation
// orders below are kept exactly as written: results are compared to the last digit.
//
// --- Series operations ---
// --- Series of an expression ---

#include <cmath>
#include <numbers>

#include "runtime/arith.h"
#include "runtime/convert.h"
#include "runtime/memory.h"
#include "symbolic/numeric.h"

namespace telvar {

// --- Series operations ---

namespace {

// c = a * b truncated; c is not a or b.
void mul_into(Series& c, const Series& a, const Series& b) {
  // Coefficient k collects the pairs whose powers add up to k, so [1, 1] * [1, 1] gives [1, 2] and
  // the t**2 term is dropped. Earlier entries of a and b are read again for each later k, which is
  // why c must be a separate series.
  for (std::size_t k = 0; k < c.size(); ++k) {
    double s = 0.0;
    for (std::size_t j = 0; j <= k; ++j) s += a[j] * b[k - j];
    c[k] = s;
  }
}

}  // namespace

Series series_const(std::uint64_t n, double v) {
  Series c(n + 1, 0.0);
  c[0] = v;
  return c;
}

Series series_mul(const Series& a, const Series& b) {
  Series c(a.size(), 0.0);
  mul_into(c, a, b);
  return c;
}

// Follows from a * b = 1: beyond the constant term each coefficient of the product is 0, which can
// be solved for b[i] from the earlier b. For a = [1, 1, 0] this gives [1, -1, 1]. A zero a[0] is a
// pole, since each step divides by it.
SeriesResult series_recip(const Series& a) {
  if (a[0] == 0.0) return SymEvalError::ZeroDivision;
  Series b(a.size(), 0.0);
  b[0] = 1.0 / a[0];
  for (std::size_t i = 1; i < b.size(); ++i) {
    double s = 0.0;
    for (std::size_t k = 1; k <= i; ++k) s += a[k] * b[i - k];
    b[i] = -s / a[0];
  }
  return b;
}

// From b = a**alpha follows a * b' = alpha * a' * b, and comparing coefficients gives b[i] from
// the earlier ones. For sqrt(1 + t), a = [1, 1, 0] and alpha = 0.5 give b = [1, 0.5, -0.125]. A
// zero a[0] is refused for positive alpha too, because each step divides by it.
SeriesResult series_pow_real(const Series& a, double alpha) {
  if (a[0] == 0.0) return SymEvalError::ZeroDivision;
  Series b(a.size(), 0.0);
  b[0] = std::pow(a[0], alpha);
  for (std::size_t i = 1; i < b.size(); ++i) {
    double s = 0.0;
    for (std::size_t k = 1; k <= i; ++k)
      s += (alpha * static_cast<double>(k) - static_cast<double>(i - k)) * a[k] * b[i - k];
    b[i] = s / (static_cast<double>(i) * a[0]);
  }
  return b;
}

// Solves g' = a' * r with g[0] = v, where r is the outer function's derivative taken along a. For
// log(1 + t), a = [1, 1, 0], r = [1, -1, 1] and v = 0 give g = [0, 1, -0.5].
Series series_integrate(const Series& a, const Series& r, double v) {
  Series g(a.size(), 0.0);
  g[0] = v;
  for (std::size_t i = 1; i < g.size(); ++i) {
    double s = 0.0;
    for (std::size_t k = 1; k <= i; ++k) s += static_cast<double>(k) * a[k] * r[i - k];
    g[i] = s / static_cast<double>(i);
  }
  return g;
}

// Both series advance in one loop because s' = a' * c and c' = -a' * s: s[i] needs c only up to i
// - 1, and c[i] needs s only up to i - 1.
std::pair<Series, Series> series_sin_cos(const Series& a, bool hyperbolic) {
  Series s(a.size(), 0.0);
  Series c(a.size(), 0.0);
  s[0] = hyperbolic ? std::sinh(a[0]) : std::sin(a[0]);
  c[0] = hyperbolic ? std::cosh(a[0]) : std::cos(a[0]);
  for (std::size_t i = 1; i < a.size(); ++i) {
    double ss = 0.0;
    for (std::size_t k = 1; k <= i; ++k) ss += static_cast<double>(k) * a[k] * c[i - k];
    s[i] = ss / static_cast<double>(i);
    double cs = 0.0;
    for (std::size_t k = 1; k <= i; ++k) cs += static_cast<double>(k) * a[k] * s[i - k];
    // The hyperbolic pair differs only in this sign, as cosh' is +sinh while cos' is -sin.
    c[i] = (hyperbolic ? cs : -cs) / static_cast<double>(i);
  }
  return {std::move(s), std::move(c)};
}

Series series_neg(Series a) {
  for (double& x : a) x = -x;
  return a;
}

Series series_scale(Series a, double s) {
  for (double& x : a) x *= s;
  return a;
}

// --- Series of an expression ---

namespace {

// exp(a): r0 = exp a0, ri = (sum k a_k r_(i-k)) / i.
Series series_exp(const Series& a) {
  Series r(a.size(), 0.0);
  r[0] = std::exp(a[0]);
  // This is r' = a' * r read coefficient by coefficient; k starts at 1, so r[i] depends only on
  // entries already filled.
  for (std::size_t i = 1; i < r.size(); ++i) {
    double s = 0.0;
    for (std::size_t k = 1; k <= i; ++k) s += static_cast<double>(k) * a[k] * r[i - k];
    r[i] = s / static_cast<double>(i);
  }
  return r;
}

// [1, 0, ...] + sign * a * a, coefficient by coefficient.
Series one_plus_square(const Series& a, double sign) {
  Series d = series_mul(a, a);
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = (i == 0 ? 1.0 : 0.0) + sign * d[i];
  return d;
}

// A denominator with a zero constant term passes its ZeroDivision on, as for cot where the
// argument is 0.
SeriesResult times_recip(const Series& a, const Series& b) {
  auto rb = series_recip(b);
  if (!rb) return rb;
  return series_mul(a, *rb);
}

// Evaluates the tree bottom up. Each successful node gives a series of n_ + 1 coefficients, so the
// series can be combined without checking their lengths, and the first error ends the walk.
class Walker {
 public:
  Walker(const SeriesBinder& binder, std::uint64_t n) : binder_(binder), n_(n) {}

  SeriesResult eval(const SymExpr& e) const {
    switch (e.kind) {
      // A number for which the conversion yields no double becomes a NaN that spreads through the
      // series instead of an error.
      case SymKind::Number: return series_const(n_, py_ratio_to_f64(e.number).value_or(std::nan("")));
      case SymKind::Pi: return series_const(n_, std::numbers::pi);
      case SymKind::E: return series_const(n_, std::numbers::e);
      case SymKind::Symbol: {
        const auto line = binder_.bind(binder_.env, e.name.str_view());
        if (!line) return SymEvalError::Value;
        Series c = series_const(n_, line->first);
        // At order 0 there is no slot for the slope, so only the value is kept.
        if (n_ >= 1) c[1] = line->second;
        return c;
      }
      case SymKind::Add: {
        Series sum(n_ + 1, 0.0);
        for (const ExprRef& t : e.args) {
          auto s = eval(*t);
          if (!s) return s;
          for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += (*s)[i];
        }
        return sum;
      }
      case SymKind::Mul: {
        Series product = series_const(n_, 1.0);
        // mul_into cannot write into its own input, so two buffers take turns: the product goes
        // into next and the swap makes it current.
        Series next(product.size(), 0.0);
        for (const ExprRef& f : e.args) {
          auto s = eval(*f);
          if (!s) return s;
          mul_into(next, product, *s);
          product.swap(next);
        }
        return product;
      }
      case SymKind::Pow: return power(e);
      case SymKind::Func: {
        auto a = eval(*e.args[0]);
        if (!a) return a;
        return func(e.func, *a);
      }
      case SymKind::ComplexInfinity:
      case SymKind::NaN: return SymEvalError::Value;
    }
    return SymEvalError::Value;
  }

 private:
  // Whole exponents use repeated products, which also work for a zero or negative base. Other
  // numeric exponents use the power recurrence, and exponents that are not plain numbers, which
  // may themselves vary with t, go through exp and log.
  SeriesResult power(const SymExpr& e) const {
    auto b = eval(*e.args[0]);
    if (!b) return b;
    const SymExpr& x = *e.args[1];
    if (x.is_number() && x.number.is_integer()) {
      // e products one after another: exponents past 2**32, or past the work bound for this
      // order, would run for hours.
      if (mpz_sizeinbase(x.number.num(), 2) > 32) return SymEvalError::Overflow;
      // mpz_get_ui ignores the sign, so x**-2 runs two products and is inverted at the end. The
      // size test above ensures that the magnitude fits.
      const std::uint64_t count = mpz_get_ui(x.number.num());
      const double side = static_cast<double>(n_) + 1.0;
      // Each product costs about side * side steps: exponent 1000 at order 9 counts as 1000 * 10 *
      // 10 = 100000. The estimate is made in doubles so that it cannot wrap around.
      if (static_cast<double>(count) * side * side > k_series_power_work_max) return SymEvalError::Overflow;
      Series p = series_const(n_, 1.0);
      Series next(p.size(), 0.0);
      for (std::uint64_t k = 0; k < count; ++k) {
        mul_into(next, p, *b);
        p.swap(next);
      }
      // Exponent 0 ran no products and gives the constant 1 even for a zero base. A negative
      // exponent on a zero base fails with ZeroDivision in series_recip.
      if (x.number.sign() >= 0) return p;
      return series_recip(p);
    }
    if (x.is_number()) {
      // A negative base has no real value here, and std::pow would return a NaN. A zero base is
      // left to series_pow_real, which refuses it.
      if ((*b)[0] < 0.0) return SymEvalError::NotReal;
      return series_pow_real(*b, py_ratio_to_f64(x.number).value_or(std::nan("")));
    }
    // exp(exponent * log(base)); the logarithm's rule judges the base.
    auto log_base = eval(*sym_func(SymFuncKind::Log, e.args[0]));
    if (!log_base) return log_base;
    auto ex = eval(x);
    if (!ex) return ex;
    return series_exp(series_mul(*log_base, *ex));
  }

  SeriesResult func(SymFuncKind kind, const Series& a) const {
    const double a0 = a[0];
    switch (kind) {
      case SymFuncKind::Sin: return series_sin_cos(a, false).first;
      case SymFuncKind::Cos: return series_sin_cos(a, false).second;
      case SymFuncKind::Tan: {
        auto [s, c] = series_sin_cos(a, false);
        return times_recip(s, c);
      }
      case SymFuncKind::Sec: return series_recip(series_sin_cos(a, false).second);
      case SymFuncKind::Csc: return series_recip(series_sin_cos(a, false).first);
      case SymFuncKind::Cot: {
        auto [s, c] = series_sin_cos(a, false);
        return times_recip(c, s);
      }
      case SymFuncKind::Asin:
      case SymFuncKind::Acos: {
        // At -1 and 1 the derivative (1 - a**2)**(-1/2) is infinite, so the end points are refused
        // along with values outside the range.
        if (std::fabs(a0) >= 1.0) return SymEvalError::NotReal;
        auto r = series_pow_real(one_plus_square(a, -1.0), -0.5);
        if (!r) return r;
        Series g = series_integrate(a, *r, std::asin(a0));
        if (kind == SymFuncKind::Asin) return g;
        // acos and asin differ by a constant and a sign, so the negated asin series is right
        // except for its first entry, which is then set. For a = [0, 1], asin gives [0, 1] and
        // acos gives [pi/2, -1].
        g = series_neg(std::move(g));
        g[0] = std::acos(a0);
        return g;
      }
      case SymFuncKind::Atan: {
        auto r = series_recip(one_plus_square(a, 1.0));
        if (!r) return r;
        return series_integrate(a, *r, std::atan(a0));
      }
      case SymFuncKind::Sinh: return series_sin_cos(a, true).first;
      case SymFuncKind::Cosh: return series_sin_cos(a, true).second;
      case SymFuncKind::Tanh: {
        auto [s, c] = series_sin_cos(a, true);
        return times_recip(s, c);
      }
      case SymFuncKind::Exp: return series_exp(a);
      case SymFuncKind::Log: {
        // These tests come before series_recip, which would accept a negative a0 and leave the
        // failure to std::log as a NaN.
        if (a0 == 0.0) return SymEvalError::ZeroDivision;
        if (a0 < 0.0) return SymEvalError::NotReal;
        auto r = series_recip(a);
        if (!r) return r;
        return series_integrate(a, *r, std::log(a0));
      }
      case SymFuncKind::Abs: {
        // Abs has a corner at 0 and so no series there. Elsewhere it is a multiplication by the
        // sign of a0, with a NaN passed on.
        if (a0 == 0.0) return SymEvalError::Value;
        const double s = a0 > 0.0 ? 1.0 : a0 < 0.0 ? -1.0 : std::nan("");
        return series_scale(a, s);
      }
    }
    return SymEvalError::Value;
  }

  // Held by reference, so the binder must outlive the walker.
  const SeriesBinder& binder_;
  const std::uint64_t n_;
};

}  // namespace

// Entry i is the coefficient of t**i, that is the i-th derivative along the line divided by i!,
// not the derivative itself. The limit on n is tested first, so n + 1 cannot wrap in the size
// check.
Result<std::vector<double>, SymEvalError> sym_taylor_series(const SymExpr& e, const SeriesBinder& binder,
                                                           std::uint64_t n) {
  // An order whose series cannot be stored is refused before anything is sized.
  if (n >= k_arith_max_items || !py_mem_fits((n + 1) * sizeof(double))) return SymEvalError::Overflow;
  return Walker(binder, n).eval(e);
}

}  // namespace telvar
