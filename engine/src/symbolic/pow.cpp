// The canonical power, and exact powers of rationals with the split of q-th power factors.
#include <algorithm>
#include <cmath>

#include "runtime/bigint.h"

#include "symbolic/sym.h"
#include "symbolic/sym_internal.h"

namespace telvar {

using namespace sym_detail;

namespace {

// The runtime's integer limit: an exact power whose result would pass it is left unevaluated.
constexpr double k_max_bits = 4194304.0;

// log2 of |z| for a non-zero z.
double log2_abs(mpz_srcptr z) {
  // GMP returns a mantissa in [0.5, 1) and a separate exponent, so integers far beyond the range
  // of a double work: 12 is 0.75 * 2**4, giving 4 - 0.415 = 3.585.
  long e = 0;
  const double m = std::fabs(mpz_get_d_2exp(&e, z));
  return static_cast<double>(e) + std::log2(m);
}

// b**n for n >= 0 (exact, by repeated squaring inside GMP), or nothing when it would be too large.
std::optional<ExactRational> rational_pow(const ExactRational& b, unsigned long n) {
  // Zero is answered first because it has no logarithm; 0**0 is 1 here.
  if (b.is_zero()) return n == 0 ? ExactRational(1) : ExactRational();
  // Estimates the larger of numerator and denominator before any big power is computed. A base of
  // 2 with n = 4194304 is exactly at the limit and still evaluated.
  const double bits = static_cast<double>(n) * std::max(log2_abs(b.num()), log2_abs(b.den()));
  if (bits > k_max_bits) return std::nullopt;
  mpz_t num, den;
  mpz_init(num);
  mpz_init(den);
  mpz_pow_ui(num, b.num(), n);
  mpz_pow_ui(den, b.den(), n);
  ExactRational r(num, den);
  mpz_clear(num);
  mpz_clear(den);
  return r;
}

// b**n for any signed 64-bit n; b non-zero when n < 0.
std::optional<ExactRational> rational_pow_signed(const ExactRational& b, std::int64_t n) {
  if (n >= 0) return rational_pow(b, static_cast<unsigned long>(n));
  ExactRational inv;
  mpq_inv(inv.raw(), b.get());
  // Negating as unsigned avoids signed overflow for the smallest 64-bit n, whose magnitude has no
  // signed counterpart.
  return rational_pow(inv, 0UL - static_cast<unsigned long>(n));
}

// Builds the node directly: going through sym_pow would call sym_pow_number on the same leftover
// again, without end.
ExprRef number_pow_node(ExactRational b, ExactRational e) {
  return sym_node(SymKind::Pow, {sym_number(std::move(b)), sym_number(std::move(e))});
}

}  // namespace

// Splits a positive m into a**q * c and returns (a, c), by trial division and then one exact root
// test on the rest. For m = 72 and q = 2, d = 2 leaves 18 with a = 2, d = 3 leaves 2 with a = 6,
// and the result is (6, 2). Because trial division is bounded, c may still contain the q-th power
// of a large prime.
std::pair<Mpz, Mpz> sym_split_power(const Mpz& m_in, std::uint32_t q) {
  mpz_t m, a, dq, t;
  mpz_init_set(m, m_in.get());
  mpz_init_set_ui(a, 1);
  mpz_init(dq);
  mpz_init(t);
  for (unsigned long d = 2; d < 100000; ++d) {
    // With q at least 2, no further d**q fits into m. Since m shrinks as factors are removed, this
    // often ends the loop early.
    if (mpz_cmp_d(m, static_cast<double>(d) * static_cast<double>(d)) < 0) break;
    // d**q cannot divide m once it exceeds m; larger divisors exceed it too.
    if (static_cast<double>(q) * std::log2(static_cast<double>(d)) > static_cast<double>(mpz_sizeinbase(m, 2))) break;
    if (!mpz_divisible_ui_p(m, d)) continue;
    mpz_ui_pow_ui(dq, d, q);
    while (mpz_divisible_p(m, dq)) {
      mpz_divexact(m, m, dq);
      mpz_mul_ui(a, a, d);
    }
  }
  // Catches a remainder that is itself a q-th power, including one of a prime beyond the trial
  // range.
  if (mpz_root(t, m, q) != 0) {
    mpz_mul(a, a, t);
    mpz_set_ui(m, 1);
  }
  std::pair<Mpz, Mpz> out{Mpz(a), Mpz(m)};
  mpz_clear(m);
  mpz_clear(a);
  mpz_clear(dq);
  mpz_clear(t);
  return out;
}

// Writes a fractional exponent as k + r/q, computes b**k exactly and pulls q-th powers out of
// numerator and denominator. 8**(1/2) has k = 0 and r = 1, and 8 splits into (2, 2), giving 2 *
// 2**(1/2). Returns nothing when the power has to stay unevaluated.
std::optional<ExprRef> sym_pow_number(const ExactRational& b, const ExactRational& e) {
  if (e.is_integer()) {
    if (!bigint_fits_i64(e.num())) return std::nullopt;
    const std::int64_t n = bigint_get_i64(e.num());
    if (b.is_zero()) return n > 0 ? num(0) : sym_atom(SymKind::ComplexInfinity);
    auto r = rational_pow_signed(b, n);
    if (!r) return std::nullopt;
    return sym_number(std::move(*r));
  }
  if (b.is_zero()) return e.sign() > 0 ? num(0) : sym_atom(SymKind::ComplexInfinity);
  if (b.sign() < 0) return std::nullopt;
  if (mpz_sizeinbase(e.den(), 2) > 32) return std::nullopt;
  const auto q = static_cast<std::uint32_t>(mpz_get_ui(e.den()));
  mpz_t k, r;
  mpz_init(k);
  mpz_init(r);
  // Floor division keeps r between 0 and q for negative exponents as well: -1/2 becomes k = -1, r
  // = 1.
  mpz_fdiv_qr_ui(k, r, e.num(), q);
  const bool k_fits = bigint_fits_i64(k);
  const std::int64_t kk = k_fits ? bigint_get_i64(k) : 0;
  const auto rr = static_cast<std::int64_t>(mpz_get_ui(r));
  mpz_clear(k);
  mpz_clear(r);
  if (!k_fits) return std::nullopt;
  auto integer_part = rational_pow_signed(b, kk);
  if (!integer_part) return std::nullopt;

  auto [a_n, c_n] = sym_split_power(Mpz(b.num()), q);
  auto [a_d, c_d] = sym_split_power(Mpz(b.den()), q);
  // a_n**r < b's numerator and a_d**r < its denominator, so this power is small.
  auto root = rational_pow(ExactRational(a_n.get(), a_d.get()), static_cast<unsigned long>(rr));
  ExactRational coeff = q_mul(*integer_part, *root);

  const ExactRational frac(rr, static_cast<std::int64_t>(q));
  std::vector<ExprRef> leftovers;
  mpz_t one;
  mpz_init_set_ui(one, 1);
  if (mpz_cmp_ui(c_n.get(), 1) != 0) leftovers.push_back(number_pow_node(ExactRational(c_n.get(), one), frac));
  // A leftover of the denominator takes the negated exponent, so (1/2)**(1/2) becomes 2**(-1/2).
  if (mpz_cmp_ui(c_d.get(), 1) != 0) leftovers.push_back(number_pow_node(ExactRational(c_d.get(), one), q_neg(frac)));
  mpz_clear(one);
  if (leftovers.empty()) return sym_number(std::move(coeff));
  ExprRef rest = leftovers.size() == 1 ? std::move(leftovers[0]) : sym_node(SymKind::Mul, std::move(leftovers));
  return sym_term_from_coeff(std::move(coeff), std::move(rest));
}

// The order of the tests decides the special cases: NaN wins even over a zero exponent, a zero
// exponent gives 1 even for base 0 or ComplexInfinity, and E**1 stays E because exponent one is
// tested before the rewrite to Exp.
ExprRef sym_pow(ExprRef base, ExprRef exponent) {
  if (base->kind == SymKind::NaN || exponent->kind == SymKind::NaN) return sym_atom(SymKind::NaN);
  if (exponent->is_zero()) return num(1);
  if (sym_is_one(*exponent)) return base;
  if (sym_is_one(*base)) return num(1);
  if (base->kind == SymKind::E) return sym_func(SymFuncKind::Exp, std::move(exponent));
  if (base->kind == SymKind::ComplexInfinity) {
    // A symbolic exponent has no known sign, so neither infinity nor zero can be chosen.
    if (!exponent->is_number()) return sym_atom(SymKind::NaN);
    return exponent->number.sign() > 0 ? std::move(base) : num(0);
  }
  const bool even = is_int_number(*exponent) && mpz_even_p(exponent->number.num());
  if (base->kind == SymKind::Func && base->func == SymFuncKind::Abs && even) return sym_pow(base->args[0], exponent);
  if (base->kind == SymKind::Pow && is_num(*exponent, 1, 2)) {
    const SymExpr& e = *base->args[1];
    // The square root of an even power needs the absolute value: (x**6)**(1/2) is Abs(x)**3, not
    // x**3, which would be negative for negative x.
    if (is_int_number(e) && e.number.sign() > 0 && mpz_even_p(e.number.num()) && !sym_is_constant(*base->args[0])) {
      ExactRational half = e.number;
      mpq_div_2exp(half.raw(), half.get(), 1);
      return sym_pow(sym_func(SymFuncKind::Abs, base->args[0]), sym_number(std::move(half)));
    }
  }
  if (base->is_number() && exponent->is_number()) {
    if (auto v = sym_pow_number(base->number, exponent->number)) return std::move(*v);
    // Still needed for a zero base whose integer exponent exceeds 64 bits, which sym_pow_number
    // declines.
    if (base->is_zero()) return exponent->number.sign() > 0 ? num(0) : sym_atom(SymKind::ComplexInfinity);
  }
  // Only integer exponents may be multiplied into an inner power or spread over a product; with
  // 1/2, (x**2)**(1/2) would wrongly become x.
  if (is_int_number(*exponent)) {
    if (base->kind == SymKind::Func && base->func == SymFuncKind::Exp)
      return sym_func(SymFuncKind::Exp, sym_mul2(base->args[0], exponent));
    if (base->kind == SymKind::Pow) return sym_pow(base->args[0], sym_mul2(base->args[1], exponent));
    if (base->kind == SymKind::Mul) {
      std::vector<ExprRef> factors;
      factors.reserve(base->args.size());
      for (const ExprRef& f : base->args) factors.push_back(sym_pow(f, exponent));
      // Multiplying again folds the numeric powers together: (2 * x)**3 becomes 8 * x**3.
      return sym_mul(std::move(factors));
    }
  }
  return sym_node(SymKind::Pow, {std::move(base), std::move(exponent)});
}

}  // namespace telvar
