// The mpmath-like module's single entry point: one-argument functions at an extended working
// precision, then the general table of functions on doubles (and the few that follow the working
// precision).
//
// --- Keywords and mpc ---
// --- Extended one-argument path ---
// --- General table ---
// --- Entry point ---

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/arith.h"
#include "runtime/builtins.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "runtime/kind_ops.h"
#include "runtime/modules/pymath.h"
#include "mpmath/pymp.h"
#include "mpmath/internal.h"
#include "mpmath/pympf.h"

namespace telvar {

using mpf_detail::mp_new;

// --- Keywords and mpc ---

const PyValue* mp_kwarg(MpKwargs kwargs, std::string_view name) {
  // The first keyword of that name wins. An absent one gives null, which callers have to test
  // before reading.
  for (const MpKwarg& kw : kwargs)
    if (kw.first == name) return &kw.second;
  return nullptr;
}

PyResult mp_mpc_new(std::span<const PyValue> args) {
  const PyError bad = py_type_error("unsupported operand for complex");
  // mp_call sends an empty mpc() here as well, so the count is checked before args[0] is touched.
  if (args.empty() || args.size() > 2) return bad;
  const auto re = py_to_complex(args[0]);
  if (!re) return bad;
  if (args.size() == 1) return py_complex(re->first, re->second);
  const auto im = py_to_complex(args[1]);
  if (!im) return bad;
  // Two real numbers are taken as they stand (so a -0.0 imaginary part survives).
  if (!args[0].is_complex() && !args[1].is_complex()) return py_complex(re->first, im->first);
  // Computes re + i * im with both parts complex: mpc(1+2j, 3+4j) gives (1 - 4) + (2 + 3)j =
  // -3+5j.
  return py_complex(re->first - im->second, re->second + im->first);
}

// --- Extended one-argument path ---

namespace {

// Returned by the extended path where a real argument has no real result. The general table sends
// such arguments to the complex module instead.
PyError mpc_needed() { return py_unsupported("mpc"); }

enum class Ext { None, Exp, Log, Sqrt, Asin, Acos, Atan, Sinh, Cosh, Tanh, Tan, Fabs, Sin, Cos, Sec, Csc, Cot, Expm1, Log1p };

// Maps a name to its extended operation, by length first. A name that yields None, such as log10
// or floor, is computed on doubles even when the working precision is extended, so a new extended
// function needs an entry here and a case in extended().
Ext extended_kind(std::string_view n) {
  switch (n.size()) {
    case 2: return n == "ln" ? Ext::Log : Ext::None;
    case 3:
      if (n == "log") return Ext::Log;
      if (n == "exp") return Ext::Exp;
      if (n == "sin") return Ext::Sin;
      if (n == "cos") return Ext::Cos;
      if (n == "tan") return Ext::Tan;
      if (n == "sec") return Ext::Sec;
      if (n == "csc") return Ext::Csc;
      if (n == "cot") return Ext::Cot;
      return Ext::None;
    case 4:
      if (n == "sqrt") return Ext::Sqrt;
      if (n == "asin") return Ext::Asin;
      if (n == "acos") return Ext::Acos;
      if (n == "atan") return Ext::Atan;
      if (n == "sinh") return Ext::Sinh;
      if (n == "cosh") return Ext::Cosh;
      if (n == "tanh") return Ext::Tanh;
      if (n == "fabs") return Ext::Fabs;
      return Ext::None;
    case 5:
      if (n == "expm1") return Ext::Expm1;
      if (n == "log1p") return Ext::Log1p;
      return Ext::None;
    default: return Ext::None;
  }
}

// expm1 and log1p near zero: enough guard bits to keep the digits that cancel.
Result<MpFloat, PyError> near_one(Ext kind, const MpFloat& x, std::uint64_t p, MpConsts& consts) {
  mpfr_srcptr f = x.get();
  // Both functions map zero to itself, and returning x keeps the sign of a negative zero.
  if (mpfr_zero_p(f)) return x;
  const double d = mp_to_f64(x);
  std::uint64_t extra = 16;
  // Adds one bit for each leading bit that cancels against 1: x = 2^-20 makes extra 36, and with p
  // = 100 the work is done at 200 bits before whole-word rounding.
  if (d != 0 && !std::isnan(d) && std::fabs(d) < 1)
    extra += static_cast<std::uint64_t>(std::ceil(-std::log2(std::fabs(d))));
  const std::uint64_t w = p + extra + 64;
  MpFloat r = mp_new(w);
  if (kind == Ext::Expm1) {
    const MpFloat e = mp_exp_kernel(x, w, consts);
    mpfr_sub_ui(r.raw(), e.get(), 1, MPFR_RNDN);
  } else {
    mpfr_add_ui(r.raw(), f, 1, MPFR_RNDN);
    // x = -1 gives the pole, answered as minus infinity. A smaller x makes the sum negative, and
    // its logarithm would be complex.
    if (mpfr_zero_p(r.get())) {
      mpfr_set_inf(r.raw(), -1);
    } else {
      if (mpfr_sgn(r.get()) < 0) return mpc_needed();
      mpfr_log(r.raw(), r.get(), MPFR_RNDN);
    }
  }
  // The guard bits are dropped only here, after the subtraction or logarithm has used them up.
  return mp_round_to_prec(r, p);
}

Result<MpFloat, PyError> extended(Ext kind, const MpFloat& x, std::uint64_t p) {
  mpfr_srcptr f = x.get();
  // Held until the function returns, because the kernels take the constants by reference and rely
  // on their caller keeping the borrow.
  MpConstBorrow borrow;
  MpConsts& consts = borrow.get();
  MpFloat r = mp_new(p);
  const bool negative = mpfr_sgn(f) < 0;  // minus infinity included, NaN and zeros not
  switch (kind) {
    case Ext::Exp: return mp_exp_kernel(x, p, consts);
    case Ext::Log:
      // Tested before the sign, so a zero of either sign gives minus infinity.
      if (mpfr_zero_p(f)) {
        mpfr_set_inf(r.raw(), -1);
        return r;
      }
      if (negative) return mpc_needed();
      mpfr_log(r.raw(), f, MPFR_RNDN);
      return r;
    case Ext::Sqrt:
      if (negative) return mpc_needed();
      mpfr_sqrt(r.raw(), f, MPFR_RNDN);
      return r;
    case Ext::Asin:
    case Ext::Acos:
      // The domain is judged on the nearest double. NaN compares false and goes on to MPFR.
      if (std::fabs(mp_to_f64(x)) > 1) return mpc_needed();
      if (kind == Ext::Asin)
        mpfr_asin(r.raw(), f, MPFR_RNDN);
      else
        mpfr_acos(r.raw(), f, MPFR_RNDN);
      return r;
    case Ext::Atan: mpfr_atan(r.raw(), f, MPFR_RNDN); return r;
    case Ext::Sinh: mpfr_sinh(r.raw(), f, MPFR_RNDN); return r;
    case Ext::Cosh: mpfr_cosh(r.raw(), f, MPFR_RNDN); return r;
    case Ext::Tanh: mpfr_tanh(r.raw(), f, MPFR_RNDN); return r;
    case Ext::Tan: mpfr_tan(r.raw(), f, MPFR_RNDN); return r;
    case Ext::Fabs: mpfr_abs(r.raw(), f, MPFR_RNDN); return r;
    case Ext::Sin: return mp_sin(x, p, consts);
    case Ext::Cos: return mp_cos(x, p, consts);
    case Ext::Sec:
    case Ext::Csc:
    case Ext::Cot: {
      // Both values are computed for all three functions, though sec and csc divide by just one of
      // them. csc and cot of zero meet an exact zero divisor and fail with a division error.
      const MpFloat s = mp_sin(x, p, consts), c = mp_cos(x, p, consts);
      const MpFloat& divisor = kind == Ext::Sec ? c : s;
      if (mpfr_zero_p(divisor.get())) return py_zero_division();
      if (kind == Ext::Cot)
        mpfr_div(r.raw(), c.get(), s.get(), MPFR_RNDN);
      else
        mpfr_ui_div(r.raw(), 1, divisor.get(), MPFR_RNDN);
      return r;
    }
    case Ext::Expm1:
    case Ext::Log1p: return near_one(kind, x, p, consts);
    // try_extended turns None away before calling, so this case just completes the switch.
    case Ext::None: break;
  }
  return r;
}

// The value, or nullopt when the path does not apply and the general table takes the call.
std::optional<PyResult> try_extended(std::string_view name, std::span<const PyValue> args) {
  // Applies to calls with exactly one argument and only while the working precision is extended;
  // others go to the general table with their arguments untouched.
  if (args.size() != 1 || !mp_prec_is_extended()) return std::nullopt;
  const Ext kind = extended_kind(name);
  if (kind == Ext::None) return std::nullopt;
  auto x = mp_from_value(args[0]);  // an Mpf is copied at its own precision
  // An argument with no multi-precision form is not an error at this point: the general table gets
  // its turn with it.
  if (!x) return std::nullopt;
  auto r = extended(kind, *x, mp_prec_get());
  // An error raised inside the extended path is the final answer. A negative sqrt reports the
  // unsupported complex result here and is not tried again on doubles.
  if (!r) return PyResult(std::move(r).error());
  return PyResult(mp_value_from_bigfloat(std::move(*r)));
}

// --- General table ---

PyError missing(std::string_view name) { return py_type_error(std::string(name) + "() missing an argument"); }

// Complex arguments go to the complex module under the same name.
std::optional<PyResult> complex_first(std::string_view name, const PyValue& z) {
  // An empty result means the argument is not complex and the caller carries on with its own real
  // path.
  if (!z.is_complex()) return std::nullopt;
  return pycmath_call1(name, z);
}

PyResult log_f64(const PyValue& v) {
  if (auto c = complex_first("log", v)) return std::move(*c);
  auto x = py_to_f64(v);
  if (!x) return x.error();
  // A negative real has a complex logarithm, so it goes to the complex module. Zero of either sign
  // is answered below as minus infinity and never reaches pymath_call1.
  if (*x < 0) return pycmath_call1("log", py_float(*x));
  if (*x == 0) return py_float(-std::numeric_limits<double>::infinity());
  return pymath_call1("log", py_float(*x));
}

PyResult sqrt_f64(const PyValue& v) {
  if (auto c = complex_first("sqrt", v)) return std::move(*c);
  auto x = py_to_f64(v);
  if (!x) return x.error();
  if (*x < 0) return pycmath_call1("sqrt", py_float(*x));
  return pymath_call1("sqrt", py_float(*x));
}

PyResult plain_f64(std::string_view name, const PyValue& v) {
  if (auto c = complex_first(name, v)) return std::move(*c);
  auto x = py_to_f64(v);
  if (!x) return x.error();
  // Outside [-1, 1] the inverse sine and cosine are complex. fabs, ceil and floor are computed
  // right here and return floats.
  if ((name == "asin" || name == "acos") && std::fabs(*x) > 1) return pycmath_call1(name, py_float(*x));
  if (name == "fabs") return py_float(std::fabs(*x));
  if (name == "ceil") return py_float(std::ceil(*x));
  if (name == "floor") return py_float(std::floor(*x));
  return pymath_call1(name, py_float(*x));
}

PyResult trig_reciprocal(std::string_view name, const PyValue& v) {
  auto x = py_to_f64(v);
  if (!x) return x.error();
  const double s = std::sin(*x), c = std::cos(*x);
  // sec is settled before s is looked at, so a zero sine fails only csc and cot, the two that
  // divide by it.
  if (name == "sec") return c == 0 ? PyResult(py_zero_division()) : PyResult(py_float(1 / c));
  if (s == 0) return py_zero_division();
  return py_float(name == "csc" ? 1 / s : c / s);
}

PyResult gamma_f64(std::string_view name, const PyValue& v) {
  auto x = py_to_f64(v);
  if (!x) return x.error();
  // Uses n! = gamma(n + 1), so factorial(5) evaluates gamma(6) = 120. A failure is reported as a
  // value error under the name that was called.
  auto g = pymath_gamma(name == "factorial" ? *x + 1 : *x);
  if (!g) return py_value_error(std::string(name));
  return py_float(*g);
}

// log|Γ(v)| for beta: a pole fails, an overflow is an infinite value.
Result<double, PyError> lgamma_beta(double v) {
  auto r = pymath_lgamma(v);
  if (r) return *r;
  if (r.error().kind == PyErrorKind::Overflow) return std::numeric_limits<double>::infinity();
  return py_value_error("beta");
}

PyResult beta_f64(std::span<const PyValue> args) {
  if (args.size() < 2) return missing("beta");
  auto a = py_to_f64(args[0]);
  if (!a) return a.error();
  auto b = py_to_f64(args[1]);
  if (!b) return b.error();
  // The log-gammas below lose the sign, so it is rebuilt from the three gammas. For beta(-0.5, 2)
  // they are about -3.545, 1 and 0.886, which makes sign -1; the exponential gives 4 and the
  // result is -4.
  double sign = 1;
  for (double v : {*a, *b, *a + *b}) {
    auto g = pymath_gamma(v);
    // A gamma that fails leaves the sign as it was; lgamma_beta then decides whether the argument
    // is a pole or merely too large.
    if (g) sign *= std::isnan(*g) ? NAN : std::copysign(1.0, *g);
  }
  auto la = lgamma_beta(*a);
  if (!la) return la.error();
  auto lb = lgamma_beta(*b);
  if (!lb) return lb.error();
  auto lab = lgamma_beta(*a + *b);
  if (!lab) return lab.error();
  return py_float(sign * std::exp(*la + *lb - *lab));
}

PyResult besselj_f64(std::span<const PyValue> args) {
  if (args.size() < 2) return missing("besselj");
  auto n = py_to_f64(args[0]);
  if (!n) return n.error();
  auto x = py_to_f64(args[1]);
  if (!x) return x.error();
  // The negated test also rejects NaN, and the bound rejects infinities, so the cast to int stays
  // in range.
  if (!(std::trunc(*n) == *n && std::fabs(*n) <= 1000000))
    return py_unsupported("mpmath.besselj of a non-integer order");
  return py_float(::jn(static_cast<int>(*n), *x));
}

PyResult polyval_f64(std::span<const PyValue> args) {
  if (args.size() < 2) return missing("polyval");
  auto items = py_iter(args[0]);
  if (!items) return items.error();
  auto x = py_to_f64(args[1]);
  if (!x) return x.error();
  // Horner's scheme with the highest power first: [1, 2, 3] at x = 2 runs 1, 4, 11. An empty
  // sequence gives 0.
  double acc = 0;
  for (const PyValue& c : *items) {
    auto cv = py_to_f64(c);
    if (!cv) return cv.error();
    acc = acc * *x + *cv;
  }
  return py_float(acc);
}

PyResult linspace_f64(std::span<const PyValue> args) {
  if (args.size() < 2) return missing("linspace");
  auto a = py_to_f64(args[0]);
  if (!a) return a.error();
  auto b = py_to_f64(args[1]);
  if (!b) return b.error();
  // The count is required, but it is checked after both ends have been converted, so an end that
  // fails to convert is reported ahead of a missing count.
  if (args.size() != 3) return missing("linspace");
  auto nv = py_to_f64(args[2]);
  if (!nv) return nv.error();
  const std::uint64_t n = mp_count_of(*nv);
  // Rather than abort on allocation; the doubles are made before the list and live beside it.
  if (n > k_arith_max_items || !py_mem_fits(py_mem_items_bytes(n) + n * sizeof(double)))
    return py_memory_error();
  // A single point is the start itself; without this exit the step would divide by n - 1 = 0.
  if (n == 1) return py_list_from_f64s(std::span<const double>(&*a, 1));
  std::vector<double> out(n);
  const double step = (*b - *a) / static_cast<double>(n - 1);
  // Each point is computed from its index, so rounding errors do not pile up along the list.
  // linspace(0, 1, 5) has a step of 0.25. With n = 0 the loop does not run and the list is empty.
  for (std::uint64_t i = 0; i < n; ++i) out[i] = static_cast<double>(i) * step + *a;
  return py_list_from_f64s(out);
}

PyResult mpf_entry(const PyValue& v) {
  if (mp_prec_is_extended()) return mp_mpf_new(v);
  // Strings skip py_to_f64 and are handed whole to py_float. With an extended precision neither is
  // used, since mp_mpf_new takes the value directly.
  if (v.is_str()) return py_float(v);
  auto x = py_to_f64(v);
  if (!x) return x.error();
  return py_float(*x);
}

PyResult unknown(std::string_view name) { return py_unsupported("mpmath." + std::string(name)); }

PyResult zeta_f64(const PyValue& v) {
  auto s = py_to_f64(v);
  if (!s) return s.error();
  return mp_zeta(*s);
}

// gammainc(s, a=0, b=inf, regularized=False): a is read from two arguments on, b only from three.
PyResult gammainc_f64(std::span<const PyValue> args, MpKwargs kwargs) {
  // args[0] exists because mp_call rejects an empty argument list before it reaches the general
  // table.
  auto s = py_to_f64(args[0]);
  if (!s) return s.error();
  double a = 0, b = std::numeric_limits<double>::infinity();
  if (args.size() > 1) {
    auto av = py_to_f64(args[1]);
    if (!av) return av.error();
    a = *av;
  }
  if (args.size() == 3) {
    auto bv = py_to_f64(args[2]);
    if (!bv) return bv.error();
    b = *bv;
  }
  const PyValue* regularized = mp_kwarg(kwargs, "regularized");
  // A missing keyword counts as false, and the null test has to come first. A given value is read
  // by its truth, so it need not be a bool.
  return mp_gammainc(*s, a, b, regularized && py_truthy(*regularized));
}

// The degree is checked before x is read; x enters exactly, so the recurrence adds no rounding.
PyResult orthopoly_f64(std::string_view name, std::span<const PyValue> args) {
  if (args.size() < 2) return missing(name);
  auto n = py_to_f64(args[0]);
  if (!n) return n.error();
  // Rejects NaN, negative and fractional degrees, which also keeps the cast to an unsigned integer
  // below in range.
  if (!(std::trunc(*n) == *n && *n >= 0 && *n <= 5000))
    return py_unsupported("mpmath.orthogonal polynomial of this degree");
  auto x = py_to_f64(args[1]);
  if (!x) return x.error();
  auto q = py_float_to_ratio(*x);
  if (!q) return q.error();
  // Every name but legendre means Chebyshev, so a further polynomial family routed here would need
  // its own branch.
  const MpOrthoKind kind = name == "legendre" ? MpOrthoKind::Legendre : MpOrthoKind::Chebyshev;
  return py_float(mp_orthopoly(kind, static_cast<std::uint64_t>(*n), *q));
}

PyResult fsum_entry(const PyValue& items) {
  // mp_fsum is asked first and may decline by returning nothing. The double sum then runs, and
  // only its overflow error leads on to mp_fsum_doubles; other errors are returned as they are.
  if (auto r = mp_fsum(items)) return std::move(*r);
  PyResult r = py_fsum(items);
  if (!r && r.error() == py_fsum_overflow()) return mp_fsum_doubles(items);
  return r;
}

// The general table, switched on the name's length first.
PyResult general(std::string_view name, std::span<const PyValue> args, MpKwargs kwargs) {
  const PyValue& x = args[0];
  // A new name must be added under the case for its exact length, or it is never compared. Names
  // that match nothing break out of the switch to the unsupported error at the end.
  switch (name.size()) {
    case 2:
      if (name == "ln") return log_f64(x);
      if (name == "e1") return mp_e1(x);
      if (name == "re") return py_attr_real(x);
      if (name == "im") return py_attr_imag(x);
      break;
    case 3:
      if (name == "mpf") return mpf_entry(x);
      if (name == "mpc") return mp_mpc_new(args);
      if (name == "log") return log_f64(x);
      if (name == "exp" || name == "sin" || name == "cos" || name == "tan") return plain_f64(name, x);
      if (name == "sec" || name == "csc" || name == "cot") return trig_reciprocal(name, x);
      if (name == "erf") {
        auto v = py_to_f64(x);
        if (!v) return v.error();
        return py_float(std::erf(*v));
      }
      break;
    case 4:
      if (name == "sqrt") return sqrt_f64(x);
      if (name == "sinh" || name == "cosh" || name == "tanh" || name == "atan" || name == "asin" ||
          name == "acos" || name == "fabs" || name == "ceil")
        return plain_f64(name, x);
      if (name == "erfc") {
        auto v = py_to_f64(x);
        if (!v) return v.error();
        return py_float(std::erfc(*v));
      }
      if (name == "beta") return beta_f64(args);
      if (name == "zeta") return zeta_f64(x);
      if (name == "fsum") return fsum_entry(x);
      // The second argument is read only once its presence is known; findroot below does the same.
      if (name == "quad") return args.size() < 2 ? PyResult(missing(name)) : mp_quad(x, args[1], kwargs);
      if (name == "diff") return py_function_calculus().diff(args, kwargs);
      break;
    case 5:
      if (name == "expm1" || name == "log1p" || name == "log10" || name == "floor") return plain_f64(name, x);
      if (name == "atan2") {
        if (args.size() < 2) return missing(name);
        return pymath_atan2(args[0], args[1]);
      }
      if (name == "power") {
        if (args.size() < 2) return missing(name);
        auto v = py_to_f64(x);
        if (!v) return v.error();
        // The base is reduced to a double, but the exponent is passed on as it came, leaving its
        // type to py_pow.
        return py_pow(py_float(*v), args[1]);
      }
      if (name == "gamma") return gamma_f64(name, x);
      break;
    case 6:
      if (name == "chebyt") return orthopoly_f64(name, args);
      if (name == "taylor") return py_function_calculus().taylor(args);
      break;
    case 7:
      if (name == "besselj") return besselj_f64(args);
      if (name == "polyval") return polyval_f64(args);
      break;
    case 8:
      if (name == "linspace") return linspace_f64(args);
      if (name == "legendre") return orthopoly_f64(name, args);
      if (name == "gammainc") return gammainc_f64(args, kwargs);
      if (name == "findroot") return args.size() < 2 ? PyResult(missing(name)) : mp_findroot(x, args[1]);
      break;
    case 9:
      if (name == "factorial") return gamma_f64(name, x);
      break;
    default: break;
  }
  return unknown(name);
}

}  // namespace

// --- Entry point ---

PyResult mp_call(std::string_view name, std::span<const PyValue> args, MpKwargs kwargs) {
  // mpc reports an empty call with its own type error. From here on args[0] can be read without
  // another check.
  if (args.empty()) return name == "mpc" ? mp_mpc_new(args) : PyResult(missing(name));
  // The extended path comes first, so at a raised precision it takes names such as exp and sqrt
  // that the general table also knows.
  if (auto r = try_extended(name, args)) return std::move(*r);
  if (name == "polyroots") return mp_polyroots_call(args[0], kwargs);
  return general(name, args, kwargs);
}

}  // namespace telvar
