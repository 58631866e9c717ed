// polyroots at the working precision plus extra bits: the same Durand-Kerner search as on doubles,
// on pairs of multi-precision floats.
//
// --- Complex pairs ---
// --- Entry ---
// --- Search ---

#include "mpmath/pympf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/arith.h"
#include "mpmath/internal.h"

namespace telvar {

using mpf_detail::mp_new;

// --- Complex pairs ---

namespace {

constexpr std::uint64_t k_cdiv_guard = 10;

// The sums of mp_cdiv, kept between calls so that the sweeps do not allocate.
struct CdivScratch {
  explicit CdivScratch(std::uint64_t q)
      : den(mp_new(q + k_cdiv_guard)), re(mp_new(q + k_cdiv_guard)), im(mp_new(q + k_cdiv_guard)) {}
  MpFloat den, re, im;
};

// x / y into `out` (at out's precision), which may be x itself; false when y is zero.
bool cdiv_into(MpComplex& out, const MpComplex& x, const MpComplex& y, CdivScratch& s) {
  mpfr_fmma(s.den.raw(), y.re.get(), y.re.get(), y.im.get(), y.im.get(), MPFR_RNDZ);
  if (mpfr_zero_p(s.den.get())) return false;
  mpfr_fmma(s.re.raw(), x.re.get(), y.re.get(), x.im.get(), y.im.get(), MPFR_RNDZ);
  mpfr_fmms(s.im.raw(), x.im.get(), y.re.get(), x.re.get(), y.im.get(), MPFR_RNDZ);
  mpfr_div(out.re.raw(), s.re.get(), s.den.get(), MPFR_RNDN);
  mpfr_div(out.im.raw(), s.im.get(), s.den.get(), MPFR_RNDN);
  return true;
}

}  // namespace

// den = y.re^2 + y.im^2, exact squares summed toward zero with 10 guard bits;
// x / y = ((x.re y.re + x.im y.im) + (x.im y.re - x.re y.im) i) / den, the sums likewise.
std::optional<MpComplex> mp_cdiv(const MpComplex& x, const MpComplex& y, std::uint64_t q) {
  CdivScratch s(q);
  MpComplex r{mp_new(q), mp_new(q)};
  if (!cdiv_into(r, x, y, s)) return std::nullopt;
  return r;
}

// |z| = sqrt(re^2 + im^2), the exact squares summed toward zero with 4 guard bits; a zero part
// gives the other's magnitude exactly.
MpFloat mp_cabs(const MpComplex& z, std::uint64_t q) {
  constexpr std::uint64_t k_guard = 4;
  MpFloat r = mp_new(q);
  if (mpfr_zero_p(z.im.get())) {
    mpfr_abs(r.raw(), z.re.get(), MPFR_RNDN);
    return r;
  }
  if (mpfr_zero_p(z.re.get())) {
    mpfr_abs(r.raw(), z.im.get(), MPFR_RNDN);
    return r;
  }
  MpFloat sum = mp_new(q + k_guard);
  mpfr_fmma(sum.raw(), z.re.get(), z.re.get(), z.im.get(), z.im.get(), MPFR_RNDZ);
  mpfr_sqrt(r.raw(), sum.get(), MPFR_RNDN);
  return r;
}

const MpFloat& mp_bigfloat_max(std::span<const MpFloat> xs) {
  const MpFloat* m = &xs[0];
  for (const MpFloat& x : xs.subspan(1))
    if (mpfr_greater_p(x.get(), m->get())) m = &x;
  return *m;
}

// --- Entry ---

namespace {

// The search's limits: beyond them the double search answers.
constexpr std::uint64_t k_max_extraprec = 4096, k_max_steps = 100000, k_max_working_prec = 1000;

PyError zero_polynomial() { return py_value_error("Input to polyroots must not be the zero polynomial"); }

MpFloat exact_f64(double x) {
  MpFloat r(64);
  mpfr_set_d(r.raw(), x, MPFR_RNDN);
  return r;
}

MpFloat zero_at(std::uint64_t bits) {
  MpFloat r = mp_new(bits);
  mpfr_set_zero(r.raw(), 1);
  return r;
}

}  // namespace

std::optional<PyResult> mp_polyroots_ext(std::span<const PyValue> coeffs, std::uint64_t maxsteps,
                                         std::uint64_t extraprec, bool error) {
  if (extraprec > k_max_extraprec || maxsteps > k_max_steps) return std::nullopt;
  const std::uint64_t p = mp_prec_get();
  const std::uint64_t wp = p + extraprec;

  std::vector<MpCoefficient> c;
  c.reserve(coeffs.size());
  for (const PyValue& v : coeffs) {
    if (v.is_complex()) {
      c.push_back({exact_f64(v.complex_re()), exact_f64(v.complex_im()), true});
      continue;
    }
    auto re = mp_from_value(v);
    if (!re) return std::nullopt;
    c.push_back({std::move(*re), zero_at(64), false});
  }
  if (c.empty()) return PyResult(zero_polynomial());
  if (c.size() == 1) {
    if (mpfr_zero_p(c[0].re.get()) && mpfr_zero_p(c[0].im.get())) return PyResult(zero_polynomial());
    return PyResult(py_list_new({}));
  }
  if (p > k_max_working_prec) return std::nullopt;
  return mp_polyroots_search(p, std::move(c), wp, maxsteps, error);
}

// --- Search ---

namespace {

// Working values of one sweep, made once per search so that the sweeps allocate nothing.
struct Sweep {
  explicit Sweep(std::uint64_t wp) : re(mp_new(wp)), im(mp_new(wp)) {}

  // acc = acc * z + c: exact products, each part rounded to wp before and after adding c.
  void mul_add(MpComplex& acc, const MpComplex& z, const MpFloat& c_re, const MpFloat& c_im) {
    mpfr_fmms(re.raw(), acc.re.get(), z.re.get(), acc.im.get(), z.im.get(), MPFR_RNDN);
    mpfr_fmma(im.raw(), acc.re.get(), z.im.get(), acc.im.get(), z.re.get(), MPFR_RNDN);
    mpfr_add(acc.re.raw(), re.get(), c_re.get(), MPFR_RNDN);
    mpfr_add(acc.im.raw(), im.get(), c_im.get(), MPFR_RNDN);
  }

  MpFloat re, im;
};

bool below(const MpFloat& x, const MpFloat& bound) { return mpfr_less_p(x.get(), bound.get()) != 0; }

// Partial order on one key: an unordered pair counts as equal.
int compare_partial(mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_unordered_p(a, b)) return 0;
  return mpfr_cmp(a, b);
}

struct MpRoot {
  MpFloat re, im;
  bool is_real = false;
};

}  // namespace

namespace {

// Divides every coefficient by the leading one, at wp bits; false when that one is zero.
bool make_monic(std::vector<MpCoefficient>& c, std::uint64_t wp) {
  const MpCoefficient& lead = c[0];
  const bool monic = mpfr_number_p(lead.re.get()) && mpfr_cmp_ui(lead.re.get(), 1) == 0 && mpfr_zero_p(lead.im.get());
  if (monic) return true;
  if (lead.is_complex) {
    const MpComplex divisor{lead.re, lead.im};
    for (MpCoefficient& ck : c) {
      auto q = mp_cdiv({ck.re, ck.im}, divisor, wp);
      if (!q) return false;
      ck.re = std::move(q->re);
      ck.im = std::move(q->im);
    }
    return true;
  }
  if (mpfr_zero_p(lead.re.get())) return false;
  const MpFloat divisor = lead.re;
  for (MpCoefficient& ck : c) {
    MpFloat q = mp_new(wp);
    mpfr_div(q.raw(), ck.re.get(), divisor.get(), MPFR_RNDN);
    ck.re = std::move(q);
    if (ck.is_complex) {
      MpFloat qi = mp_new(wp);
      mpfr_div(qi.raw(), ck.im.get(), divisor.get(), MPFR_RNDN);
      ck.im = std::move(qi);
    }
  }
  return true;
}

// The d starting points (0.4 + 0.9i)^k, as the runtime's complex power makes them in doubles; held at
// wp (exactly) so that every iterate lives at that precision.
std::vector<MpComplex> starting_points(std::size_t d, std::uint64_t wp) {
  constexpr double k_start_re = 0.4, k_start_im = 0.9;
  std::vector<MpComplex> r;
  r.reserve(d);
  for (std::size_t k = 0; k < d; ++k) {
    auto z = py_complex_pow(k_start_re, k_start_im, static_cast<double>(k), 0.0);
    MpComplex start{mp_new(wp), mp_new(wp)};
    mpfr_set_d(start.re.raw(), z ? z->re : 1.0, MPFR_RNDN);
    mpfr_set_d(start.im.raw(), z ? z->im : 0.0, MPFR_RNDN);
    r.push_back(std::move(start));
  }
  return r;
}

// Up to maxsteps sweeps of r_i <- r_i - P(r_i) / prod_{j != i} (r_i - r_j) over the monic c, each root
// updated in place in turn, until every correction is below tol; the last correction of each root.
std::vector<MpFloat> durand_kerner(const std::vector<MpCoefficient>& c, std::vector<MpComplex>& r, const MpFloat& tol,
                                   std::uint64_t wp, std::uint64_t maxsteps) {
  const std::size_t n = c.size(), d = r.size();
  std::vector<MpFloat> err(d, exact_f64(1.0));
  Sweep s(wp);
  CdivScratch scratch(wp);
  MpComplex x{mp_new(wp), mp_new(wp)}, delta{mp_new(wp), mp_new(wp)}, next{mp_new(wp), mp_new(wp)};
  for (std::uint64_t step = 0; step < maxsteps; ++step) {
    if (below(mp_bigfloat_max(err), tol)) break;
    for (std::size_t i = 0; i < d; ++i) {
      const MpComplex& pi = r[i];
      mpfr_set(x.re.raw(), c[0].re.get(), MPFR_RNDN);
      mpfr_set(x.im.raw(), c[0].im.get(), MPFR_RNDN);
      for (std::size_t k = 1; k < n; ++k) s.mul_add(x, pi, c[k].re, c[k].im);
      for (std::size_t j = 0; j < d; ++j) {
        if (j == i) continue;
        mpfr_sub(delta.re.raw(), pi.re.get(), r[j].re.get(), MPFR_RNDN);
        mpfr_sub(delta.im.raw(), pi.im.get(), r[j].im.get(), MPFR_RNDN);
        cdiv_into(x, x, delta, scratch);  // a zero difference leaves x as it is
      }
      mpfr_sub(next.re.raw(), pi.re.get(), x.re.get(), MPFR_RNDN);
      mpfr_sub(next.im.raw(), pi.im.get(), x.im.get(), MPFR_RNDN);
      err[i] = mp_cabs(x, wp);
      std::swap(r[i], next);
    }
  }
  return err;
}

// The roots with parts below tol (the search's noise) made zero, ordered by the size of the imaginary
// part, then by the real part.
std::vector<MpRoot> cleaned_roots(std::vector<MpComplex>& r, const MpFloat& tol, std::uint64_t wp) {
  std::vector<MpRoot> roots;
  roots.reserve(r.size());
  for (MpComplex& z : r) {
    if (below(mp_cabs(z, wp), tol)) {
      roots.push_back({zero_at(wp), zero_at(wp), true});
      continue;
    }
    MpFloat abs_im = mp_new(wp), abs_re = mp_new(wp);
    mpfr_abs(abs_im.raw(), z.im.get(), MPFR_RNDN);
    mpfr_abs(abs_re.raw(), z.re.get(), MPFR_RNDN);
    if (below(abs_im, tol))
      roots.push_back({std::move(z.re), zero_at(wp), true});
    else if (below(abs_re, tol))
      roots.push_back({zero_at(wp), std::move(z.im), false});
    else
      roots.push_back({std::move(z.re), std::move(z.im), false});
  }
  std::stable_sort(roots.begin(), roots.end(), [](const MpRoot& a, const MpRoot& b) {
    const int by_im = mpfr_cmpabs(a.im.get(), b.im.get());
    if (!mpfr_unordered_p(a.im.get(), b.im.get()) && by_im != 0) return by_im < 0;
    return compare_partial(a.re.get(), b.re.get()) < 0;
  });
  return roots;
}

// The roots rounded to p bits: a real one as an mpf, a complex one in doubles.
PyValue roots_list(std::vector<MpRoot>& roots, std::uint64_t p) {
  std::vector<PyValue> out;
  out.reserve(roots.size());
  for (MpRoot& z : roots) {
    if (z.is_real) {
      out.push_back(mp_value_from_bigfloat(mp_round_to_prec(z.re, p)));
      continue;
    }
    out.push_back(py_complex(mp_to_f64(mp_round_to_prec(z.re, p)), mp_to_f64(mp_round_to_prec(z.im, p))));
  }
  return py_list_new(std::move(out));
}

}  // namespace

// Durand-Kerner (Weierstrass) iteration as in the double search,
//   r_i <- r_i - P(r_i) / prod_{j != i} (r_i - r_j),
// on the monic polynomial at wp bits, until every correction is below tol = 2^(1-p).
PyResult mp_polyroots_search(std::uint64_t p, std::vector<MpCoefficient> c, std::uint64_t wp,
                             std::uint64_t maxsteps, bool error) {
  // p bounded before it becomes an int exponent; the callers keep it at k_max_working_prec or less.
  constexpr std::uint64_t k_tol_bits_max = 2000;
  const MpFloat tol = exact_f64(std::ldexp(1.0, 1 - static_cast<int>(std::min<std::uint64_t>(p, k_tol_bits_max))));
  if (!make_monic(c, wp)) return py_zero_division();
  std::vector<MpComplex> r = starting_points(c.size() - 1, wp);
  const std::vector<MpFloat> err = durand_kerner(c, r, tol, wp, maxsteps);
  // Every correction must compare below tol: a NaN one is a failure too, not an answer.
  for (const MpFloat& e : err)
    if (!below(e, tol)) return py_other_error("NoConvergence");
  std::vector<MpRoot> roots = cleaned_roots(r, tol, wp);
  PyValue list = roots_list(roots, p);
  if (!error) return list;
  const MpFloat& m = mp_bigfloat_max(err);
  const MpFloat& e = mpfr_greater_p(tol.get(), m.get()) ? tol : m;
  return py_tuple_new({std::move(list), mp_value_from_bigfloat(mp_round_to_prec(e, p))});
}

}  // namespace telvar
