// The working precision, the constant-cache borrow, conversions into and out of multi-precision
// floats, the mpf constructor and the operators with an mpf operand.
//
// --- Working precision ---
// --- Constant cache ---
// --- Values and conversions ---
// --- mpf() ---
// --- Operators ---

#include "mpmath/pympf.h"

#include <cmath>
#include <limits>
#include <string>

#include "runtime/convert.h"
#include "runtime/text.h"
#include "mpmath/internal.h"
#include "base/unicode.h"

namespace telvar {

using mpf_detail::k_max_prec;
using mpf_detail::mp_new;
using mpf_detail::word_prec;
using unicode::is_white_space;
using unicode::utf8_next;

// --- Working precision ---

namespace {

// Made on a thread's first use of the layer, before any platform call, so it ends after every other
// cache of the layer. Binary exponents are signed 32-bit numbers, as the layer's numbers are defined;
// MPFR keeps its exponent range per thread, and its constant cache and integer pool too, which it does
// not give back by itself when the thread ends.
struct MpContext {
  MpContext() {
    mpfr_set_emax(std::numeric_limits<std::int32_t>::max());
    mpfr_set_emin(std::numeric_limits<std::int32_t>::min());
  }
  ~MpContext() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
  MpContext(const MpContext&) = delete;
  MpContext& operator=(const MpContext&) = delete;
  std::uint64_t bits = 53;
};

thread_local MpContext t_context;

// NaN and negatives to 0, 2^64 and beyond saturate, otherwise cut toward zero.
std::uint64_t clamp64(double x) {
  if (std::isnan(x) || x < 0) return 0;
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t s = a + b;
  return s < a ? std::numeric_limits<std::uint64_t>::max() : s;
}

// Bits for a count of decimal digits, one digit of margin: max(1, round((trunc(v) + 1) log2 10)).
std::uint64_t dps_bits(double v) {
  const std::uint64_t b = clamp64(std::round((std::trunc(v) + 1) * 3.3219280948873626));
  return b < 1 ? 1 : b;
}

}  // namespace

std::uint64_t mp_prec_get() { return t_context.bits; }

void mp_prec_set(std::uint64_t bits) {
  if (bits > k_max_prec) throw Defect("working precision out of range");
  t_context.bits = bits;
}

void mp_prec_restore(std::uint64_t bits) { mp_prec_set(bits); }

bool mp_prec_is_extended() { return t_context.bits >= 54; }

Result<std::uint64_t, PyError> mp_prec_enter(std::string_view keyword, const PyValue& value) {
  const auto v = py_to_f64(value);
  if (!v) return v.error();
  const std::uint64_t w = t_context.bits;
  std::uint64_t next;
  if (keyword == "workdps") {
    next = dps_bits(*v);
  } else if (keyword == "workprec") {
    next = clamp64(*v);
  } else if (keyword == "extradps") {
    const std::uint64_t s = sat_add(w, dps_bits(*v));
    next = s < 3 ? 0 : s - 3;
  } else {
    next = sat_add(w, clamp64(*v));
  }
  if (next < 1) next = 1;
  // No number of such a precision could be allocated; refusing beats aborting inside the library.
  if (next > k_max_prec) return py_value_error("precision out of range");
  t_context.bits = next;
  return w;
}

// --- Constant cache ---

namespace {

// MPFR creates its constant cache itself on first use and keeps it per thread; the cell only
// marks the exclusive borrow.
struct ConstCell {
  MpConsts* consts = nullptr;
  bool borrowed = false;
};

thread_local ConstCell t_consts;

}  // namespace

MpConstBorrow::MpConstBorrow() {
  (void)t_context.bits;  // the exponent range is set before any platform call
  ConstCell& cell = t_consts;
  if (cell.borrowed) throw Defect("mpmath constants");
  if (!cell.consts) {
    static thread_local MpConsts token;
    cell.consts = &token;
  }
  cell.borrowed = true;
  consts_ = cell.consts;
}

MpConstBorrow::~MpConstBorrow() { t_consts.borrowed = false; }

// --- Values and conversions ---

MpFloat mp_round_to_prec(const MpFloat& x, std::uint64_t bits) {
  (void)t_context.bits;
  mpfr_srcptr f = x.get();
  if (!mpfr_regular_p(f) || bits == 0 || bits >= static_cast<std::uint64_t>(x.precision())) return x;
  MpFloat r(static_cast<mpfr_prec_t>(bits));
  mpfr_set(r.raw(), f, MPFR_RNDN);  // ties to even; a carry past the top raises the exponent
  return r;
}

namespace {

// mp_value_from_bigfloat of any MPFR number. Above 53 bits the value's own number is made once,
// already rounded (as mp_round_to_prec rounds); a number that is not regular, or has no more than W
// bits, keeps its precision, as a move of it would.
PyValue value_of(mpfr_srcptr x) {
  const std::uint64_t w = t_context.bits;
  if (w <= 53) return PyValue::make_float(mp_to_f64(x));
  const mpfr_prec_t own = mpfr_get_prec(x);
  const bool round = mpfr_regular_p(x) && static_cast<std::uint64_t>(own) > w;
  return py_mpf_rounded(x, round ? static_cast<mpfr_prec_t>(w) : own);
}

// The precision of a number made from a runtime value: never fewer than 64 bits, so that integers
// and doubles enter exactly.
mpfr_prec_t entry_prec() { return word_prec(t_context.bits < 64 ? 64 : t_context.bits); }

bool is_machine_number(const PyValue& v) { return v.is_int() || v.is_bool() || v.is_float(); }

// An Int, Bool or Float (is_machine_number) into x, of entry_prec() bits: exact.
mpfr_srcptr set_machine_number(mpfr_ptr x, const PyValue& v) {
  if (v.is_float())
    mpfr_set_d(x, v.as_float(), MPFR_RNDN);
  else
    mpfr_set_sj(x, v.as_int(), MPFR_RNDN);
  return x;
}

// mp_from_value made in `out` (left empty for any other kind), so that a caller holding the number
// in an optional of its own moves none.
void from_value_into(std::optional<MpFloat>& out, const PyValue& v) {
  const mpfr_prec_t p = entry_prec();
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::Float: set_machine_number(out.emplace(p).raw(), v); return;
    case PyKind::BigInt: mpfr_set_z(out.emplace(p).raw(), v.as_mpz(), MPFR_RNDN); return;
    case PyKind::Fraction: {
      // Numerator and denominator each rounded at p, then divided at p.
      MpFloat& x = out.emplace(p);
      MpFloat d(p);
      mpfr_set_z(x.raw(), v.as_fraction().num(), MPFR_RNDN);
      mpfr_set_z(d.raw(), v.as_fraction().den(), MPFR_RNDN);
      mpfr_div(x.raw(), x.get(), d.get(), MPFR_RNDN);
      return;
    }
    case PyKind::Mpf: out.emplace(py_as_mpf(v).value); return;
    default: return;
  }
}

}  // namespace

PyValue mp_value_from_bigfloat(const MpFloat& x) { return value_of(x.get()); }

std::optional<MpFloat> mp_from_value(const PyValue& v) {
  std::optional<MpFloat> x;
  from_value_into(x, v);
  return x;
}

MpFloat mp_parse_decimal(std::string_view text, std::uint64_t bits) {
  MpFloat x = mp_new(bits);
  const std::string s(text);  // MPFR reads a NUL-terminated text
  char* end = nullptr;
  {
    MpConstBorrow borrow;
    mpfr_strtofr(x.raw(), s.c_str(), &end, 10, MPFR_RNDN);
  }
  // Blanks first, nothing read, or anything left over: not a number.
  if (s.empty() || is_white_space(static_cast<unsigned char>(s[0])) || end != s.c_str() + s.size())
    mpfr_set_nan(x.raw());
  return x;
}

// --- mpf() ---

namespace {

std::string_view strip_white_space(std::string_view s) {
  std::size_t pos = 0, start = s.size(), stop = 0;
  while (pos < s.size()) {
    const std::size_t at = pos;
    if (!is_white_space(utf8_next(s, pos))) {
      if (start == s.size()) start = at;
      stop = pos;
    }
  }
  return start >= stop ? std::string_view() : s.substr(start, stop - start);
}

}  // namespace

PyResult mp_mpf_new(const PyValue& x) {
  if (t_context.bits <= 53) {
    const auto d = py_to_f64(x);
    if (!d) return d.error();
    return PyValue::make_float(*d);
  }
  if (x.is_str()) {
    MpFloat r = mp_parse_decimal(strip_white_space(x.str_view()), t_context.bits);
    if (mpfr_nan_p(r.get())) {
      auto quoted = py_repr_quoted(x);
      if (!quoted) return std::move(quoted).error();
      return py_value_error("cannot create mpf from " + *quoted);
    }
    return mp_value_from_bigfloat(std::move(r));
  }
  auto r = mp_from_value(x);
  if (!r) return py_type_error("cannot create mpf from this value");
  return mp_value_from_bigfloat(std::move(*r));
}

std::uint64_t mp_count_of(double n) {
  if (std::isnan(n) || n < 0) return 0;
  if (n >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(n);
}

// --- Operators ---

namespace {

// A number that lives only for one operation (its result before the rounding to W, an Int or Float
// operand): on the stack through MPFR's custom interface while its digits fit there, so that it
// costs no allocation, else an MpFloat. Never cleared nor resized, as the custom interface asks.
class ScratchNumber {
 public:
  ScratchNumber() = default;
  explicit ScratchNumber(mpfr_prec_t precision) { init(precision); }
  ScratchNumber(const ScratchNumber&) = delete;
  ScratchNumber& operator=(const ScratchNumber&) = delete;

  // A NaN of `precision` bits; once only.
  mpfr_ptr init(mpfr_prec_t precision) {
    if (mpfr_custom_get_size(precision) <= sizeof limbs_) {
      mpfr_custom_init(limbs_, precision);
      mpfr_custom_init_set(local_, MPFR_NAN_KIND, 0, precision, limbs_);
      f_ = local_;
    } else {
      f_ = heap_.emplace(precision).raw();
    }
    return f_;
  }
  mpfr_ptr raw() { return f_; }
  mpfr_srcptr get() const { return f_; }

 private:
  mp_limb_t limbs_[16];
  mpfr_t local_;
  std::optional<MpFloat> heap_;
  mpfr_ptr f_ = nullptr;
};

// An operand as MPFR reads it: an Mpf's own number, or a converted copy held here.
struct Operand {
  ScratchNumber machine;  // an Int, Bool or Float
  std::optional<MpFloat> own;
  mpfr_srcptr f = nullptr;
};

bool to_operand(const PyValue& v, Operand& out) {
  if (v.is_mpf()) {
    out.f = py_as_mpf(v).value.get();
    return true;
  }
  if (is_machine_number(v)) {
    out.f = set_machine_number(out.machine.init(entry_prec()), v);
    return true;
  }
  from_value_into(out.own, v);
  if (!out.own) return false;
  out.f = out.own->get();
  return true;
}

PyError negative_power() { return py_unsupported("a complex power (mpc) of a negative mpf"); }

// a ** b at the work precision of r.
std::optional<PyError> power(ScratchNumber& r, mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_integer_p(b)) {
    const double d = mpfr_get_d(b, MPFR_RNDN);
    if (std::fabs(d) < 1e9) {
      const auto n = static_cast<std::int64_t>(d);
      if (mpfr_zero_p(a) && n < 0) return py_zero_division();
      if (n >= 0) {
        mpfr_pow_ui(r.raw(), a, static_cast<unsigned long>(n), MPFR_RNDN);
      } else {
        mpfr_pow_ui(r.raw(), a, static_cast<unsigned long>(-n), MPFR_RNDN);
        mpfr_ui_div(r.raw(), 1, r.get(), MPFR_RNDN);
      }
      return std::nullopt;
    }
  }
  const bool positive_inf = mpfr_inf_p(a) && !mpfr_signbit(a);
  if (mpfr_nan_p(a) || positive_inf || (mpfr_regular_p(a) && !mpfr_signbit(a))) {
    MpConstBorrow borrow;
    mpfr_pow(r.raw(), a, b, MPFR_RNDN);
    return std::nullopt;
  }
  if (mpfr_signbit(a)) return negative_power();  // minus infinity, a negative number or -0
  // A positive zero.
  if ((mpfr_inf_p(b) && mpfr_signbit(b)) || (mpfr_number_p(b) && mpfr_sgn(b) < 0)) return py_zero_division();
  mpfr_set_zero(r.raw(), 1);
  return std::nullopt;
}

}  // namespace

std::optional<PyResult> mp_binop(const PyValue& a, const PyValue& b, std::string_view op) {
  if (!(a.is_mpf() || b.is_mpf()) || a.is_complex() || b.is_complex()) return std::nullopt;
  Operand x, y;
  if (!to_operand(a, x) || !to_operand(b, y))
    return PyResult(py_type_error("unsupported operand type(s) for " + std::string(op)));
  const std::uint64_t w = t_context.bits;
  ScratchNumber r(word_prec((w < 53 ? 53 : w) + 64));
  if (op == "+") {
    mpfr_add(r.raw(), x.f, y.f, MPFR_RNDN);
  } else if (op == "-") {
    mpfr_sub(r.raw(), x.f, y.f, MPFR_RNDN);
  } else if (op == "*") {
    mpfr_mul(r.raw(), x.f, y.f, MPFR_RNDN);
  } else if (op == "/") {
    if (mpfr_zero_p(y.f)) return PyResult(py_zero_division());
    mpfr_div(r.raw(), x.f, y.f, MPFR_RNDN);
  } else if (auto e = power(r, x.f, y.f)) {
    return PyResult(std::move(*e));
  }
  return PyResult(value_of(r.get()));
}

}  // namespace telvar
