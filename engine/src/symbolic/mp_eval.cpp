// Expression trees evaluated at the working precision on the multi-precision floats: the fifteen
// function kinds and the evaluator behind expression functions above 53 bits.
//
// --- Function kinds ---
// --- Expression evaluation ---
#include "symbolic/numeric.h"

#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/convert.h"
#include "mpmath/internal.h"

namespace telvar {

using mpf_detail::mp_new;

// --- Function kinds ---

namespace {

// a ** n for a 64-bit magnitude (MPFR's unsigned long is 32 bits on some targets).
void pow_u64(mpfr_ptr r, mpfr_srcptr a, std::uint64_t n) {
  // Where unsigned long has 64 bits this branch takes every n; on 32-bit ones, larger exponents go
  // through a big integer so that they are not cut off.
  if (n <= ULONG_MAX) {
    mpfr_pow_ui(r, a, static_cast<unsigned long>(n), MPFR_RNDN);
    return;
  }
  Mpz z;
  bigint_set_u64(z.raw(), n);
  mpfr_pow_z(r, a, z.get(), MPFR_RNDN);
}

// Zero would give an infinity here, which is why the Csc case tests its sine first.
MpFloat reciprocal(const MpFloat& x, std::uint64_t bits) {
  MpFloat r = mp_new(bits);
  mpfr_ui_div(r.raw(), 1, x.get(), MPFR_RNDN);
  return r;
}

}  // namespace

// Computes one function at the given number of bits. Sine, cosine and exp use the kernels that
// take the borrowed constants, and the others mostly call MPFR directly on r. Arguments outside a
// real domain and divisions by zero come back as failures, not as NaN or infinity.
MpEvalResult mp_apply_func(SymFuncKind kind, const MpFloat& x, std::uint64_t bits) {
  mpfr_srcptr f = x.get();
  // The constants are reached by reference through borrow, so it has to stay alive until the
  // kernels below have returned.
  MpConstBorrow borrow;
  MpConsts& consts = borrow.get();
  MpFloat r = mp_new(bits);
  switch (kind) {
    case SymFuncKind::Sin: return mp_sin(x, bits, consts);
    case SymFuncKind::Cos: return mp_cos(x, bits, consts);
    case SymFuncKind::Tan: mpfr_tan(r.raw(), f, MPFR_RNDN); return r;
    case SymFuncKind::Sec: return reciprocal(mp_cos(x, bits, consts), bits);
    case SymFuncKind::Csc:
    case SymFuncKind::Cot: {
      const MpFloat s = mp_sin(x, bits, consts);
      // Both functions divide by the sine, so an exact zero, as at x = 0, has to be caught before
      // either division.
      if (mpfr_zero_p(s.get())) return MpEvalFailure::ZeroDivision;
      if (kind == SymFuncKind::Csc) return reciprocal(s, bits);
      mpfr_div(r.raw(), mp_cos(x, bits, consts).get(), s.get(), MPFR_RNDN);
      return r;
    }
    case SymFuncKind::Asin:
    case SymFuncKind::Acos:
      if (std::fabs(mp_to_f64(x)) > 1) return MpEvalFailure::NotReal;  // infinities included
      if (kind == SymFuncKind::Asin)
        mpfr_asin(r.raw(), f, MPFR_RNDN);
      else
        mpfr_acos(r.raw(), f, MPFR_RNDN);
      return r;
    case SymFuncKind::Atan: mpfr_atan(r.raw(), f, MPFR_RNDN); return r;
    case SymFuncKind::Sinh: mpfr_sinh(r.raw(), f, MPFR_RNDN); return r;
    case SymFuncKind::Cosh: mpfr_cosh(r.raw(), f, MPFR_RNDN); return r;
    case SymFuncKind::Tanh: mpfr_tanh(r.raw(), f, MPFR_RNDN); return r;
    case SymFuncKind::Exp: return mp_exp_kernel(x, bits, consts);
    case SymFuncKind::Log:
      // The order of these tests matters. NaN goes first because it carries a sign bit too, and it
      // is answered by r as mp_new made it, which this line relies on being NaN. Zero goes before
      // the sign test so that -0 gives minus infinity like +0, while minus infinity itself ends as
      // NotReal.
      if (mpfr_nan_p(f)) return r;  // NaN
      if (mpfr_inf_p(f) && !mpfr_signbit(f)) {
        mpfr_set_inf(r.raw(), 1);
        return r;
      }
      if (mpfr_zero_p(f)) {
        mpfr_set_inf(r.raw(), -1);
        return r;
      }
      if (mpfr_signbit(f)) return MpEvalFailure::NotReal;
      mpfr_log(r.raw(), f, MPFR_RNDN);
      return r;
    case SymFuncKind::Abs: mpfr_abs(r.raw(), f, MPFR_RNDN); return r;
  }
  // Reached only if kind holds a value that no case above covers.
  return r;
}

// --- Expression evaluation ---

namespace {

// Walks the tree recursively with two precisions: lit_ for the numbers written in the expression
// and w_ for constants and the results of operations. Rounding after each operation keeps
// intermediate results at the working precision, and the first failure in a subtree becomes the
// result of the whole evaluation.
class Evaluator {
 public:
  // Literals get at least one bit, since a precision of zero would leave no number to round to.
  Evaluator(const MpEvalEnv& env, std::uint64_t literal_bits, std::uint64_t w)
      : env_(env), lit_(literal_bits < 1 ? 1 : literal_bits), w_(w) {}

  MpEvalResult eval(const SymExpr& e) const {
    switch (e.kind) {
      case SymKind::Number: return number(e.number);
      case SymKind::Pi: return mp_round_to_prec(mp_pi_at(w_), w_);
      case SymKind::E: return mp_round_to_prec(mp_e_at(w_), w_);
      case SymKind::Symbol: return symbol(e.name.str_view());
      case SymKind::Add:
      case SymKind::Mul: return fold(e);
      case SymKind::Pow: return pow(*e.args[0], *e.args[1]);
      case SymKind::Func: {
        // The argument is already rounded to w_ when the function sees it, and the function's own
        // result is rounded once more below.
        auto x = eval(*e.args[0]);
        if (!x) return x;
        auto r = mp_apply_func(e.func, *x, w_);
        if (!r) return r;
        return round(*r);
      }
      // Neither has a real value to compute with, so a tree that contains one and gets as far as
      // evaluating it fails.
      case SymKind::ComplexInfinity:
      case SymKind::NaN: return MpEvalFailure::Value;
    }
    return MpEvalFailure::Value;
  }

 private:
  MpFloat round(const MpFloat& x) const { return mp_round_to_prec(x, w_); }
  MpFloat fresh() const { return mp_new(w_); }

  MpEvalResult number(const ExactRational& q) const {
    // The numerator is rounded to the literal precision before the division, and an integer is
    // finished at this point.
    MpFloat num = mp_round_to_prec(mp_from_bigint(q.num(), w_), lit_);
    if (mpz_cmp_ui(q.den(), 1) == 0) return num;
    const MpFloat den = mp_from_bigint(q.den(), w_);
    // The quotient gets 64 spare bits before the final rounding, so that rounding twice seldom
    // changes the last bit. With 53 literal bits, 1/3 is divided at 117 bits and then cut to 53.
    MpFloat r = mp_new(lit_ + 64);
    mpfr_div(r.raw(), num.get(), den.get(), MPFR_RNDN);
    return mp_round_to_prec(r, lit_);
  }

  MpEvalResult symbol(std::string_view name) const {
    for (std::size_t i = 0; i < env_.names.size(); ++i) {
      // Names that are not strings are passed over, and the first match decides. A match without a
      // value at the same index fails, as does a name that is not found.
      if (!env_.names[i].is_str() || env_.names[i].str_view() != name) continue;
      if (i >= env_.values.size()) return MpEvalFailure::Value;
      return env_.values[i];
    }
    return MpEvalFailure::Value;
  }

  // Combines the operands from left to right and rounds after each step, so their order can affect
  // the last bits. The node must have at least one operand, because the first is read without a
  // test.
  MpEvalResult fold(const SymExpr& e) const {
    auto acc = eval(*e.args[0]);
    if (!acc) return acc;
    MpFloat sum = std::move(*acc);
    for (std::size_t i = 1; i < e.args.size(); ++i) {
      auto t = eval(*e.args[i]);
      if (!t) return t;
      MpFloat r = fresh();
      if (e.kind == SymKind::Add)
        mpfr_add(r.raw(), sum.get(), t->get(), MPFR_RNDN);
      else
        mpfr_mul(r.raw(), sum.get(), t->get(), MPFR_RNDN);
      sum = round(r);
    }
    return sum;
  }

  // b ** |n|, and its reciprocal for negative n, each rounded to W.
  MpFloat int_power(const MpFloat& b, std::uint64_t magnitude, bool negative) const {
    // A negative power is rounded twice: 3 ** -2 first rounds 9 and then rounds 1/9.
    MpFloat p = fresh();
    pow_u64(p.raw(), b.get(), magnitude);
    p = round(p);
    if (!negative) return p;
    MpFloat r = fresh();
    mpfr_ui_div(r.raw(), 1, p.get(), MPFR_RNDN);
    return round(r);
  }

  static std::uint64_t magnitude(std::int64_t n) {
    // Subtracting in unsigned arithmetic avoids negating the smallest 64-bit integer, which would
    // overflow; -2**63 correctly gives 2**63.
    return n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  }

  // Picks the method from the form of the exponent: an integer literal is raised exactly, the
  // literal 1/2 becomes a square root, and anything else is evaluated first. The base is evaluated
  // before all of these, so its failure is reported first.
  MpEvalResult pow(const SymExpr& base, const SymExpr& exponent) const {
    auto bv = eval(base);
    if (!bv) return bv;
    const MpFloat& b = *bv;
    mpfr_srcptr bf = b.get();
    // The literal is read from the tree itself, so it is not rounded to lit_. One that does not
    // fit in 64 bits is an Overflow whatever the base.
    if (exponent.is_number() && mpz_cmp_ui(exponent.number.den(), 1) == 0) {
      const auto n = py_bigint_to_i64(exponent.number.num());
      if (!n) return MpEvalFailure::Overflow;
      if (mpfr_zero_p(bf) && *n < 0) return MpEvalFailure::ZeroDivision;
      return int_power(b, magnitude(*n), *n < 0);
    }
    // Only 1/2 itself matches; -1/2 has numerator -1 and takes the general route below.
    if (exponent.is_number() && mpz_cmp_ui(exponent.number.num(), 1) == 0 &&
        mpz_cmp_ui(exponent.number.den(), 2) == 0) {
      if (mpfr_nan_p(bf)) return b;
      if (mpfr_signbit(bf)) return MpEvalFailure::NotReal;  // minus infinity, a negative number or -0
      MpFloat r = fresh();
      mpfr_sqrt(r.raw(), bf, MPFR_RNDN);
      return round(r);
    }
    auto ev = eval(exponent);
    if (!ev) return ev;
    mpfr_srcptr ef = ev->get();
    if (!mpfr_zero_p(bf)) {  // NaN, infinities and nonzero numbers
      if (mpfr_nan_p(bf) || !mpfr_signbit(bf)) return round(mp_pow_at(b, *ev, w_));
      // A negative base has a real power only for an integer exponent. This covers exponents that
      // are computed, such as a symbol holding 3; infinities and NaN are not integers and fail
      // here too.
      if (!mpfr_integer_p(ef)) return MpEvalFailure::NotReal;
      const double d = mpfr_get_d(ef, MPFR_RNDN);
      std::int64_t m = 0;  // saturating
      if (d >= 9223372036854775807.0)
        m = std::numeric_limits<std::int64_t>::max();
      else if (d <= -9223372036854775808.0)
        m = std::numeric_limits<std::int64_t>::min();
      else
        m = static_cast<std::int64_t>(d);
      return int_power(b, magnitude(m), m < 0);
    }
    // The base is zero from here on, so a negative exponent, minus infinity included, would divide
    // by zero. mpfr_number_p comes first because mpfr_sgn is meant for values that are not NaN.
    if ((mpfr_inf_p(ef) && mpfr_signbit(ef)) || (mpfr_number_p(ef) && mpfr_sgn(ef) < 0))
      return MpEvalFailure::ZeroDivision;
    MpFloat r = fresh();
    // Zero to the power zero is 1, and a positive exponent gives +0.
    if (mpfr_zero_p(ef))
      mpfr_set_ui(r.raw(), 1, MPFR_RNDN);
    else
      mpfr_set_zero(r.raw(), 1);
    return r;
  }

  // Held by reference, so the caller's names and values must outlive the evaluator; mp_eval_expr
  // uses it only within one statement.
  const MpEvalEnv& env_;
  const std::uint64_t lit_;
  const std::uint64_t w_;
};

}  // namespace

// The working precision is read once here, so the whole tree is evaluated at the same one, while
// literal_bits sets the precision of literals independently.
MpEvalResult mp_eval_expr(const SymExpr& e, const MpEvalEnv& env, std::uint64_t literal_bits) {
  return Evaluator(env, literal_bits, mp_prec_get()).eval(e);
}

}  // namespace telvar
