// Fixed-point kernels of exp, sin and cos for working precisions up to 1024 bits, with their
// per-thread cache of ln 2 and pi/2, and the 256-bit fixed-point carrier that keeps the series free
// of allocation at low precisions. Both carriers run the same series and give the same bits.
//
// --- Fixed-point conversions ---
// --- 256-bit fixed point ---
// --- Carriers ---
// --- Kernel constants ---
// --- Exponential ---
// --- Sine and cosine ---

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "mpmath/internal.h"
#include "mpmath/pympf.h"

namespace telvar {

using mpf_detail::mp_new;
using mpf_detail::word_prec;

// --- Fixed-point conversions ---

std::optional<Mpz> mp_to_fixed(const MpFloat& x, std::uint64_t f) {
  mpfr_srcptr v = x.get();
  Mpz r;
  // Zero leaves first because it has no exponent to work from; NaN and the infinities have no
  // fixed-point form and give nullopt.
  if (mpfr_zero_p(v)) return r;
  if (!mpfr_number_p(v)) return std::nullopt;
  const mpfr_exp_t e = mpfr_get_z_2exp(r.raw(), v);  // x = r * 2^e exactly
  // With x = 1.5 held at 64 bits, r is 3 * 2^62 and e is -63, so f = 8 gives a shift of -55 and r
  // becomes 384, which is 1.5 * 2^8.
  const std::int64_t shift = static_cast<std::int64_t>(e) + static_cast<std::int64_t>(f);
  if (shift >= 0)
    mpz_mul_2exp(r.raw(), r.get(), static_cast<mp_bitcnt_t>(shift));
  else
    mpz_tdiv_q_2exp(r.raw(), r.get(), static_cast<mp_bitcnt_t>(-shift));  // cuts the magnitude
  return r;
}

std::optional<MpFloat> mp_from_fixed(mpz_srcptr x, std::uint64_t f, std::int64_t k, std::uint64_t bits) {
  MpFloat r(static_cast<mpfr_prec_t>(bits < 1 ? 1 : bits));
  if (mpz_sgn(x) == 0) {
    mpfr_set_zero(r.raw(), 1);
    return r;
  }
  // An upper bound on the result's exponent, counted in whole limbs: a 113-bit x with f = 112 and
  // k = 1 gives 128 - 112 + 1 = 17. Beyond 2^28 either way the caller gets nullopt.
  const std::int64_t limbs = static_cast<std::int64_t>((mpz_sizeinbase(x, 2) + 63) / 64);
  const std::int64_t exponent = 64 * limbs - static_cast<std::int64_t>(f) + k;
  if (exponent > (std::int64_t{1} << 28) || exponent < -(std::int64_t{1} << 28)) return std::nullopt;
  mpfr_set_z_2exp(r.raw(), x, static_cast<mpfr_exp_t>(k - static_cast<std::int64_t>(f)), MPFR_RNDN);
  return r;
}

// --- 256-bit fixed point ---

namespace {

using u128 = unsigned __int128;

}  // namespace

std::optional<Fx256> fx256_from_int(mpz_srcptr z) {
  Fx256 r;
  // Keeps mpz_export within the four limbs. It writes just the words z needs, lowest first and
  // without the sign, so the higher limbs rely on a fresh Fx256 being zero.
  if (mpz_sizeinbase(z, 2) > 256) return std::nullopt;
  std::size_t count = 0;
  mpz_export(r.limb, &count, -1, sizeof(std::uint64_t), 0, 0, z);
  r.negative = mpz_sgn(z) < 0;
  return r;
}

Mpz fx256_to_int(const Fx256& a) {
  Mpz r;
  mpz_import(r.raw(), 4, -1, sizeof(std::uint64_t), 0, 0, a.limb);
  if (a.negative) mpz_neg(r.raw(), r.get());
  return r;
}

std::optional<Fx256> fx256_mul_shift(const Fx256& a, const Fx256& b, unsigned s) {
  std::uint64_t p[8] = {};
  for (int i = 0; i < 4; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      // This cannot overflow: (2^64 - 1)^2 + 2 * (2^64 - 1) is exactly 2^128 - 1.
      const u128 t = static_cast<u128>(a.limb[i]) * b.limb[j] + p[i + j] + carry;
      p[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    p[i + 4] = carry;
  }
  const unsigned word = s / 64, bit = s % 64;
  // The shifted window can reach past the eight product limbs, where it has to read zeros.
  auto at = [&](unsigned i) { return i < 8 ? p[i] : std::uint64_t{0}; };
  Fx256 r;
  for (unsigned i = 0; i < 4; ++i)
    r.limb[i] = bit == 0 ? at(word + i) : (at(word + i) >> bit) | (at(word + i + 1) << (64 - bit));
  // Any product bit at or above s + 256 overflows.
  const std::uint64_t top = bit == 0 ? at(word + 4) : at(word + 4) >> bit;
  if (top != 0) return std::nullopt;
  for (unsigned i = word + 5; i < 8; ++i)
    if (p[i] != 0) return std::nullopt;
  const bool differ = a.negative != b.negative && !a.is_zero() && !b.is_zero();
  // The limbs hold a magnitude, so the shift alone rounds toward zero. For -3 times 1 with s = 1
  // it leaves 1 and drops a set bit; adding one gives -2, the floor of -1.5, which is what
  // mpz_fdiv_q_2exp yields in BigCarrier.
  if (differ) {
    bool below = bit != 0 && (p[word] & ((std::uint64_t{1} << bit) - 1)) != 0;
    for (unsigned i = 0; i < word && !below; ++i) below = p[i] != 0;
    if (below) {  // a negative result floors toward minus infinity
      unsigned i = 0;
      while (i < 4 && ++r.limb[i] == 0) ++i;
      if (i == 4) return std::nullopt;
    }
  }
  r.negative = differ && !r.is_zero();
  return r;
}

namespace {

// |a| >= |b| by magnitude.
bool mag_ge(const Fx256& a, const Fx256& b) {
  for (int i = 3; i >= 0; --i)
    if (a.limb[i] != b.limb[i]) return a.limb[i] > b.limb[i];
  return true;
}

}  // namespace

// Adds magnitudes for equal signs, otherwise subtracts the smaller from the larger. A carry out of
// the top limb is dropped, so the sum must stay below 2^256; the series keep that room by using
// this carrier with at most 250 fraction bits.
Fx256 fx256_add(const Fx256& a, const Fx256& b) {
  Fx256 r;
  if (a.negative == b.negative) {
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
      const u128 t = static_cast<u128>(a.limb[i]) + b.limb[i] + carry;
      r.limb[i] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    r.negative = a.negative;
  } else {
    const Fx256& big = mag_ge(a, b) ? a : b;
    const Fx256& small = &big == &a ? b : a;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      // A negative difference wraps around in 128 bits, so a nonzero high half marks the borrow.
      const u128 t = static_cast<u128>(big.limb[i]) - small.limb[i] - borrow;
      r.limb[i] = static_cast<std::uint64_t>(t);
      borrow = static_cast<std::uint64_t>(t >> 64) != 0 ? 1 : 0;
    }
    r.negative = big.negative;
  }
  if (r.is_zero()) r.negative = false;
  return r;
}

Fx256 fx256_div_small(const Fx256& a, std::uint64_t d) {
  Fx256 r;
  u128 rem = 0;
  for (int i = 3; i >= 0; --i) {
    // Long division from the top limb: rem stays below d, so each partial quotient fits in 64
    // bits. Working on the magnitude truncates toward zero, as mpz_tdiv_q_ui does; d must not be
    // zero.
    const u128 cur = (rem << 64) | a.limb[i];
    r.limb[i] = static_cast<std::uint64_t>(cur / d);
    rem = cur % d;
  }
  r.negative = a.negative && !r.is_zero();
  return r;
}

// --- Carriers ---

namespace {

// The series run on either carrier through these few operations.
struct BigCarrier {
  using T = Mpz;
  // This carrier grows as needed and so never comes back empty; the optional is there to share a
  // signature with FxCarrier.
  static std::optional<T> from(const Mpz& z) { return z; }
  static Mpz to_int(const T& a) { return a; }
  static T one(std::uint64_t h) {
    Mpz r;
    mpz_setbit(r.raw(), static_cast<mp_bitcnt_t>(h));
    return r;
  }
  static std::optional<T> mul_shift(const T& a, const T& b, std::uint64_t s) {
    Mpz r;
    mpz_mul(r.raw(), a.get(), b.get());
    // Products floor while div_small truncates. FxCarrier has to round the same way at both steps,
    // or the two carriers would part in their last bits.
    mpz_fdiv_q_2exp(r.raw(), r.get(), static_cast<mp_bitcnt_t>(s));
    return r;
  }
  static void div_small(T& a, std::uint64_t d) { mpz_tdiv_q_ui(a.raw(), a.get(), static_cast<unsigned long>(d)); }
  static void add(T& a, const T& b) { mpz_add(a.raw(), a.get(), b.get()); }
  static void neg(T& a) { mpz_neg(a.raw(), a.get()); }
  static bool is_zero(const T& a) { return a.sign() == 0; }
};

struct FxCarrier {
  using T = Fx256;
  static std::optional<T> from(const Mpz& z) { return fx256_from_int(z.get()); }
  static Mpz to_int(const T& a) { return fx256_to_int(a); }
  static T one(std::uint64_t h) {
    Fx256 r;
    // Needs h below 256: h = 112 sets bit 48 of limb 1.
    r.limb[h / 64] = std::uint64_t{1} << (h % 64);
    return r;
  }
  static std::optional<T> mul_shift(const T& a, const T& b, std::uint64_t s) {
    return fx256_mul_shift(a, b, static_cast<unsigned>(s));
  }
  static void div_small(T& a, std::uint64_t d) { a = fx256_div_small(a, d); }
  static void add(T& a, const T& b) { a = fx256_add(a, b); }
  static void neg(T& a) {
    if (!a.is_zero()) a.negative = !a.negative;
  }
  static bool is_zero(const T& a) { return a.is_zero(); }
};

// Bounds both series; one that has not reached a zero term by then is given up, and the public
// functions fall back to MPFR.
constexpr int k_max_terms = 399;

// e^(s / 2^h) by its Taylor series, then squared ten times; none when the series does not end or
// a square overflows the carrier.
template <class C>
std::optional<Mpz> exp_series(const Mpz& s_int, std::uint64_t h) {
  const auto s = C::from(s_int);
  if (!s) return std::nullopt;
  typename C::T term = C::one(h), sum = term;
  bool ended = false;
  for (int i = 1; i <= k_max_terms; ++i) {
    auto t = C::mul_shift(term, *s, h);
    if (!t) return std::nullopt;
    term = std::move(*t);
    C::div_small(term, static_cast<std::uint64_t>(i));
    // Flooring alone would hold a tiny negative term at -1 for good; the truncating division by i
    // >= 2 is what brings it to zero.
    if (C::is_zero(term)) {
      ended = true;
      break;
    }
    C::add(sum, term);
  }
  if (!ended) return std::nullopt;
  for (int i = 0; i < 10; ++i) {
    auto sq = C::mul_shift(sum, sum, h);
    if (!sq) return std::nullopt;
    sum = std::move(*sq);
  }
  return C::to_int(sum);
}

// The sine (or cosine) series of r / 2^w; none when it does not end or overflows the carrier.
template <class C>
std::optional<Mpz> sincos_series(const Mpz& r_int, std::uint64_t w, bool cosine) {
  const auto r = C::from(r_int);
  if (!r) return std::nullopt;
  const auto r2 = C::mul_shift(*r, *r, w);
  if (!r2) return std::nullopt;
  typename C::T term = cosine ? C::one(w) : *r, sum = term;
  for (int n = 1; n <= k_max_terms; ++n) {
    auto t = C::mul_shift(term, *r2, w);
    if (!t) return std::nullopt;
    term = std::move(*t);
    const std::uint64_t m = static_cast<std::uint64_t>(n);
    // The divisors run 2, 12, 30 for cosine and 6, 20, 42 for sine, so each term gains the next
    // two factors of its factorial.
    C::div_small(term, cosine ? (2 * m - 1) * (2 * m) : (2 * m) * (2 * m + 1));
    C::neg(term);
    if (C::is_zero(term)) return C::to_int(sum);
    C::add(sum, term);
  }
  return std::nullopt;
}

// d / unit rounded half away from zero, saturating.
std::int64_t round_quotient(double d, double unit) {
  const double q = std::round(d / unit);
  if (std::isnan(q)) return 0;
  // The literal rounds to 2^63 as a double, so >= keeps values out of the cast that int64 cannot
  // hold.
  if (q >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (q <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(q);
}

}  // namespace

// --- Kernel constants ---

namespace {

constexpr std::size_t k_kernel_cache_size = 64;

// One constant scaled by 2^(bits + guard). Kind 0 is ln 2 and kind 1 is pi/2, both with 32 guard
// bits; kind 2 is pi/2 with 96.
struct KernelEntry {
  std::uint64_t bits;
  std::uint8_t kind;
  Mpz value;
};

thread_local std::vector<KernelEntry> t_kernel_cache;

}  // namespace

std::optional<Mpz> mp_kernel_const(std::uint8_t kind, std::uint64_t bits, MpConsts& consts) {
  (void)consts;  // MPFR reaches its own per-thread cache; the caller holds the borrow
  for (const KernelEntry& e : t_kernel_cache)
    if (e.kind == kind && e.bits == bits) return e.value;
  const std::uint64_t guard = kind == 2 ? 96 : 32;
  MpFloat c = mp_new(bits + guard);
  if (kind == 0)
    mpfr_const_log2(c.raw(), MPFR_RNDN);
  else
    mpfr_const_pi(c.raw(), MPFR_RNDN);
  auto v = mp_to_fixed(c, bits + guard);
  if (!v) return std::nullopt;
  if (kind != 0) mpz_fdiv_q_2exp(v->raw(), v->get(), 1);
  // A full cache is emptied as a whole before the new entry goes in.
  if (t_kernel_cache.size() >= k_kernel_cache_size) t_kernel_cache.clear();
  t_kernel_cache.push_back({bits, kind, *v});
  return v;
}

std::optional<Mpz> mp_reduce_half_pi(const MpFloat& x, std::int64_t k, bool wide, std::uint64_t f, MpConsts& consts) {
  const auto c = mp_kernel_const(wide ? 2 : 1, f, consts);
  if (!c) return std::nullopt;
  auto r = mp_to_fixed(x, f);
  if (!r) return std::nullopt;
  Mpz ck(k);
  mpz_mul(ck.raw(), ck.get(), c->get());
  // The shift must equal the guard of the kind chosen above. An error of about one unit in the
  // constant grows by |k|: below 2^20 the 32 guard bits absorb it, and the wide form covers larger
  // multiples.
  mpz_fdiv_q_2exp(ck.raw(), ck.get(), wide ? 96 : 32);
  mpz_sub(r->raw(), r->get(), ck.get());
  return r;
}

// --- Exponential ---

namespace {

std::optional<MpFloat> exp_fixed(const MpFloat& x, std::uint64_t bits, MpConsts& consts) {
  const double d = mp_to_f64(x);
  // Written as a negated comparison so that NaN is turned away too. Zero also goes to MPFR, as do
  // precisions above 1024 bits.
  if (bits > 1024 || !(std::fabs(d) < 1e6) || mpfr_zero_p(x.get())) return std::nullopt;
  const std::uint64_t h = bits + 48;
  auto r = mp_to_fixed(x, h);
  if (!r) return std::nullopt;
  // Uses e^x = 2^k * e^r with r = x - k * ln 2. For x = 1, k is 1 and r about 0.3069; e^r is about
  // 1.3591, and doubling it gives 2.7183.
  const std::int64_t k = round_quotient(d, 0.6931471805599453);
  const auto ln2 = mp_kernel_const(0, h, consts);
  if (!ln2) return std::nullopt;
  Mpz kl(k);
  mpz_mul(kl.raw(), kl.get(), ln2->get());
  mpz_fdiv_q_2exp(kl.raw(), kl.get(), 32);
  mpz_sub(r->raw(), r->get(), kl.get());
  mpz_fdiv_q_2exp(r->raw(), r->get(), 10);  // the series runs on r / 1024, then squares ten times
  std::optional<Mpz> sum;
  // Below 203 bits h is at most 250, which leaves the 256-bit carrier six bits for the integer
  // part.
  if (bits < 203 && mpz_sizeinbase(r->get(), 2) <= 256)
    sum = exp_series<FxCarrier>(*r, h);
  else
    sum = exp_series<BigCarrier>(*r, h);
  if (!sum) return std::nullopt;
  return mp_from_fixed(sum->get(), h, k, bits);
}

}  // namespace

MpFloat mp_exp_kernel(const MpFloat& x, std::uint64_t bits, MpConsts& consts) {
  if (auto r = exp_fixed(x, bits, consts)) return std::move(*r);
  // A fallback result has its precision rounded up to whole words, while the fixed-point path
  // returns exactly `bits` bits.
  MpFloat r = mp_new(bits);
  mpfr_srcptr v = x.get();
  if (mpfr_inf_p(v) && mpfr_signbit(v))
    mpfr_set_zero(r.raw(), 1);
  else
    mpfr_exp(r.raw(), v, MPFR_RNDN);  // NaN and plus infinity pass through
  return r;
}

// --- Sine and cosine ---

std::optional<MpFloat> mp_sincos_kernel(const MpFloat& x, std::uint64_t bits, MpConsts& consts, int selector) {
  const double d = mp_to_f64(x);
  if (bits > 1024 || !(std::fabs(d) < 1e15) || mpfr_zero_p(x.get())) return std::nullopt;
  // k need not be the exact nearest multiple, since r is computed from whichever k is picked. For
  // x = 2, k is 1 and r about 0.4292, and the sine comes out as cos(0.4292) = 0.9093.
  const std::int64_t k = round_quotient(d, 1.5707963267948966);
  const bool wide = k <= -(std::int64_t{1} << 20) || k >= (std::int64_t{1} << 20);
  const std::uint64_t l = bits + 64;
  auto r = mp_reduce_half_pi(x, k, wide, l, consts);
  if (!r) return std::nullopt;
  const auto bit_length = [](const Mpz& z) -> std::uint64_t {
    return z.sign() == 0 ? 0 : static_cast<std::uint64_t>(mpz_sizeinbase(z.get(), 2));
  };
  std::uint64_t w = l;
  const std::uint64_t n = bit_length(*r);
  if (n + 24 < l) {
    // Cancellation near a multiple of pi/2: reduce again with more fraction bits.
    const std::uint64_t extra = bits + 72 - n;
    // n is below bits + 40 here, so the unsigned subtraction cannot wrap. With bits = 53 and n =
    // 60, extra is 65 and w is 182 rounded up to 192. A small x with k = 0 takes this route as
    // well.
    if (extra > 2048) return std::nullopt;
    w = 64 * ((bits + extra + 127) / 64);
    r = mp_reduce_half_pi(x, k, wide, w, consts);
    if (!r || bit_length(*r) + 24 < l) return std::nullopt;
  }
  // The inner + 4 corrects the negative remainder of a negative k: k = -1 with selector 0 gives q
  // = 3, so sin(r - pi/2) becomes -cos(r). Odd q picks the cosine series, and q of 2 or 3 flips
  // the sign.
  const int q = static_cast<int>(((k % 4 + 4) % 4 + selector) % 4);
  const bool cosine = q % 2 == 1;
  std::optional<Mpz> sum;
  if (w < 251 && mpz_sizeinbase(r->get(), 2) <= 256)
    sum = sincos_series<FxCarrier>(*r, w, cosine);
  else
    sum = sincos_series<BigCarrier>(*r, w, cosine);
  if (!sum) return std::nullopt;
  if (q >= 2) mpz_neg(sum->raw(), sum->get());
  return mp_from_fixed(sum->get(), w, 0, bits);
}

MpFloat mp_sin(const MpFloat& x, std::uint64_t bits, MpConsts& consts) {
  if (auto r = mp_sincos_kernel(x, bits, consts, 0)) return std::move(*r);
  MpFloat r = mp_new(bits);
  mpfr_sin(r.raw(), x.get(), MPFR_RNDN);
  return r;
}

MpFloat mp_cos(const MpFloat& x, std::uint64_t bits, MpConsts& consts) {
  // Selector 1 moves on by a quarter turn, as cos(x) = sin(x + pi/2).
  if (auto r = mp_sincos_kernel(x, bits, consts, 1)) return std::move(*r);
  MpFloat r = mp_new(bits);
  mpfr_cos(r.raw(), x.get(), MPFR_RNDN);
  return r;
}

}  // namespace telvar
