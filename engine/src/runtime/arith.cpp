#include "runtime/arith.h"

// --- Shared helpers ---
// --- Operand pairs ---
// --- Addition ---
// --- Subtraction ---
// --- Multiplication and repetition ---
// --- True division ---
// --- Floor division and remainder ---
// --- Unary minus ---
// --- Set operators ---
// --- Vector norm ---
// --- min and max ---

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>

#include "runtime/arith_internal.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "runtime/key_index.h"
#include "runtime/kind_ops.h"

namespace telvar {

using arith_detail::is_plain_number;
using arith_detail::is_small_int;
using arith_detail::unsupported_operand;

// --- Shared helpers ---

namespace arith_detail {

PyValue int_from_i128(__int128 v) {
  if (v >= INT64_MIN && v <= INT64_MAX) return PyValue::make_int(static_cast<std::int64_t>(v));
  const unsigned __int128 mag = v < 0 ? 0 - static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  mp_limb_t limbs[2] = {static_cast<mp_limb_t>(mag), static_cast<mp_limb_t>(mag >> 64)};
  __mpz_struct z;
  z._mp_alloc = 2;
  z._mp_size = (limbs[1] != 0 ? 2 : 1) * (v < 0 ? -1 : 1);
  z._mp_d = limbs;
  return py_int_from_bigint(&z);
}

Result<PyComplexParts, PyError> complex_div(double a, double b, double c, double d) {
  const double abs_c = std::fabs(c), abs_d = std::fabs(d);
  if (abs_c >= abs_d) {
    if (abs_c == 0.0) return py_zero_division();
    const double r = d / c, t = c + d * r;
    return PyComplexParts{(a + b * r) / t, (b - a * r) / t};
  }
  if (abs_d > abs_c) {
    const double r = c / d, t = c * r + d;
    return PyComplexParts{(a * r + b) / t, (b * r - a) / t};
  }
  return PyComplexParts{NAN, NAN};  // a NaN in the divisor
}

}  // namespace arith_detail

namespace {

using arith_detail::complex_div;
using arith_detail::int_from_i128;

PyError memory_error() { return py_memory_error(); }

// Kinds that only the multi-precision or symbolic layer may take (before any rule of ours), through
// the table of kind operations.
bool needs_hand_off(const PyValue& a, const PyValue& b) {
  constexpr unsigned mask = (1u << static_cast<unsigned>(PyKind::Mpf)) | (1u << static_cast<unsigned>(PyKind::Expr)) |
                            (1u << static_cast<unsigned>(PyKind::Poly));
  return ((mask >> static_cast<unsigned>(a.kind())) & 1u) || ((mask >> static_cast<unsigned>(b.kind())) & 1u);
}

// Both operands in {Bool, Int, Float} with at least one Float: no exact rule can take them.
bool is_simple_float_pair(const PyValue& a, const PyValue& b) {
  const bool a_ok = a.is_float() || is_small_int(a), b_ok = b.is_float() || is_small_int(b);
  return a_ok && b_ok && (a.is_float() || b.is_float());
}

// A Bool, Int or Float as a double (never fails).
double simple_f64(const PyValue& v) { return v.is_float() ? v.as_float() : static_cast<double>(v.as_int()); }

// Left, then right, through py_to_f64: the first failure is the result.
Result<std::pair<double, double>, PyError> plain_pair(const PyValue& a, const PyValue& b) {
  auto x = py_to_f64(a);
  if (!x) return x.error();
  auto y = py_to_f64(b);
  if (!y) return y.error();
  return std::pair{*x, *y};
}

// --- Small fractions ---
// A Fraction, Int or Bool whose numerator and denominator both fit in 63 bits is added, subtracted,
// multiplied and divided in machine arithmetic; a result past 63 bits, like any larger operand,
// goes to GMP. The results are reduced exactly as GMP reduces them.

using SmallRatio = PySmallRatio;

bool small_limb(mpz_srcptr z, std::int64_t& out) {
  if (mpz_size(z) > 1) return false;
  const mp_limb_t m = mpz_getlimbn(z, 0);
  if (m > static_cast<mp_limb_t>(INT64_MAX)) return false;
  out = mpz_sgn(z) < 0 ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
  return true;
}

bool small_ratio(const PyValue& v, SmallRatio& out) {
  if (v.is_fraction()) {
    const ExactRational& r = v.as_fraction();
    return small_limb(r.num(), out.num) && small_limb(r.den(), out.den);
  }
  if (!is_small_int(v) || v.as_int() == INT64_MIN) return false;
  out = {v.as_int(), 1};
  return true;
}


unsigned __int128 magnitude(__int128 v) {
  return v < 0 ? 0 - static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
}

bool fits_small(__int128 v) { return v >= -static_cast<__int128>(INT64_MAX) && v <= INT64_MAX; }

// n/d with d > 0, already reduced: a Fraction, or nothing when either part is past 63 bits.
std::optional<PyValue> small_fraction(__int128 n, __int128 d) {
  if (!fits_small(n) || d > INT64_MAX) return std::nullopt;
  return py_fraction_small(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d));
}

// x + y (y.num negated for a difference by the caller): with g = gcd(dx, dy), the numerator
// nx*(dy/g) + ny*(dx/g) shares with the denominator at most factors of g.
std::optional<PyValue> small_add(SmallRatio x, SmallRatio y) {
  const std::uint64_t g = std::gcd(static_cast<std::uint64_t>(x.den), static_cast<std::uint64_t>(y.den));
  const std::int64_t xd = x.den / static_cast<std::int64_t>(g), yd = y.den / static_cast<std::int64_t>(g);
  const __int128 t = static_cast<__int128>(x.num) * yd + static_cast<__int128>(y.num) * xd;
  if (t == 0) return py_fraction_small(0, 1);
  const std::uint64_t g2 = g == 1 ? 1 : std::gcd(static_cast<std::uint64_t>(magnitude(t) % g), g);
  return small_fraction(t / static_cast<__int128>(g2), static_cast<__int128>(xd) * (y.den / static_cast<std::int64_t>(g2)));
}

// x * y, cross-reduced first: gcd(nx, dy) and gcd(ny, dx) leave a reduced product.
std::optional<PyValue> small_mul(SmallRatio x, SmallRatio y) {
  if (x.num == 0 || y.num == 0) return py_fraction_small(0, 1);
  const auto g1 = static_cast<std::int64_t>(std::gcd(static_cast<std::uint64_t>(x.num < 0 ? -x.num : x.num),
                                                     static_cast<std::uint64_t>(y.den)));
  const auto g2 = static_cast<std::int64_t>(std::gcd(static_cast<std::uint64_t>(y.num < 0 ? -y.num : y.num),
                                                     static_cast<std::uint64_t>(x.den)));
  return small_fraction(static_cast<__int128>(x.num / g1) * (y.num / g2),
                        static_cast<__int128>(x.den / g2) * (y.den / g1));
}

// x / y for y != 0: x times the reciprocal, its sign carried by the numerator.
std::optional<PyValue> small_div(SmallRatio x, SmallRatio y) {
  const SmallRatio inv = y.num < 0 ? SmallRatio{-y.den, -y.num} : SmallRatio{y.den, y.num};
  return small_mul(x, inv);
}

// Sums, differences and products of big integers are integer results: the bit limit applies. A
// result of at most k_max_int_bits / 64 limbs is within it whatever its top limb holds, so only a
// longer one needs its bits counted.
PyResult checked(Mpz& z) {
  if (mpz_size(z.get()) <= k_max_int_bits / GMP_NUMB_BITS) [[likely]]
    return py_int_from_bigint_take(z.raw());
  return py_int_from_bigint_checked(z.raw());
}

// a + b, or a - b, of two integers at least one of them big: the digits written straight into the
// new value's block. A result that fits in 64 bits is an Int.
PyResult bigint_sum(mpz_srcptr a, mpz_srcptr b, bool subtract) {
  const std::size_t room = std::max(mpz_size(a), mpz_size(b)) + 1;
  if (room > k_max_int_bits / GMP_NUMB_BITS) {
    Mpz z;
    (subtract ? mpz_sub : mpz_add)(z.raw(), a, b);
    return checked(z);
  }
  PyBigInt* sum = PyBigInt::with_room(room);
  (subtract ? mpz_sub : mpz_add)(sum->z, a, b);
  if (bigint_fits_i64(sum->z)) {
    const std::int64_t i = bigint_get_i64(sum->z);
    delete sum;
    return py_int(i);
  }
  return PyValue::adopt(PyKind::BigInt, sum);
}

}  // namespace

// The pairs the exact rules would take, short of big digits.
bool py_small_ratio_pair(const PyValue& a, const PyValue& b, PySmallRatio& x, PySmallRatio& y) {
  return (a.is_fraction() || b.is_fraction()) && small_ratio(a, x) && small_ratio(b, y);
}

// --- Operand pairs ---

std::optional<std::pair<PyIntView, PyIntView>> py_bigint_pair(const PyValue& a, const PyValue& b) {
  if (!(a.is_bigint() || b.is_bigint()) || !py_is_int_like(a) || !py_is_int_like(b)) return std::nullopt;
  return std::pair{PyIntView(a), PyIntView(b)};
}

std::optional<std::pair<PyComplexParts, PyComplexParts>> py_complex_pair(const PyValue& a, const PyValue& b) {
  if (!a.is_complex() && !b.is_complex()) return std::nullopt;
  const auto x = py_to_complex(a);
  if (!x) return std::nullopt;
  const auto y = py_to_complex(b);
  if (!y) return std::nullopt;
  return std::pair{PyComplexParts{x->first, x->second}, PyComplexParts{y->first, y->second}};
}

std::optional<std::pair<PyRatioView, PyRatioView>> py_exact_ratio_pair(const PyValue& a, const PyValue& b) {
  if (!a.is_fraction() && !b.is_fraction()) return std::nullopt;
  const auto exact = [](const PyValue& v) { return v.is_fraction() || py_is_int_like(v); };
  if (!exact(a) || !exact(b)) return std::nullopt;
  return std::pair{PyRatioView(a), PyRatioView(b)};
}

std::optional<std::pair<double, double>> py_fraction_float_pair(const PyValue& a, const PyValue& b) {
  if (a.is_fraction() && b.is_float()) return std::pair{py_fraction_to_f64(a.as_fraction()), b.as_float()};
  if (a.is_float() && b.is_fraction()) return std::pair{a.as_float(), py_fraction_to_f64(b.as_fraction())};
  return std::nullopt;
}

// --- Addition ---

namespace {

// The items of a List then those of another (a Tuple with a Tuple likewise).
PyResult concat_items(const PyValue& a, const PyValue& b) {
  std::vector<PyValue> out;
  {
    auto x = a.items_read();
    auto y = b.items_read();
    if (x.size() + y.size() > k_arith_max_items) return memory_error();
    if (!py_mem_fits(py_mem_items_bytes(x.size() + y.size()))) return memory_error();
    out.reserve(x.size() + y.size());
    out.insert(out.end(), x.begin(), x.end());
    out.insert(out.end(), y.begin(), y.end());
  }
  return a.is_tuple() ? py_tuple_new(std::move(out)) : py_list_new(std::move(out));
}

[[gnu::noinline]] PyResult str_concat_rules(const PyStr& x, const PyStr& y) {
  const std::size_t chars = x.char_count + y.char_count;
  if (chars > k_arith_max_items) return memory_error();
  if (!py_mem_fits(py_mem_text_bytes(x.len + y.len))) return memory_error();
  char* out;
  PyValue r = py_str_new_uninit(x.len + y.len, chars, x.is_ascii && y.is_ascii, &out);
  py_copy_bytes(out, x.data(), x.len);
  py_copy_bytes(out + x.len, y.data(), y.len);
  return r;
}

// Short texts are joined at a high rate (names and labels built piece by piece): two pieces of
// fewer than 64 bytes each are joined in a pooled block with the copies inline and no call; anything
// else, or a pool without a block, goes to the rules. Such a result's character count stays far below
// the limit on characters, so only the byte bound is asked, as the rules ask it, and charged in the
// same step. Inline in both + and py_str_concat, so that a text reaches it through one call.
[[gnu::always_inline]] inline PyResult str_concat(const PyStr& x, const PyStr& y) {
  constexpr std::size_t k_inline_piece = 63;
  static_assert(py_mem_text_bytes(2 * k_inline_piece) <= k_pool_max_bytes);
  const std::size_t x_len = x.len, y_len = y.len, len = x_len + y_len;
  if (x_len <= k_inline_piece && y_len <= k_inline_piece) [[likely]] {
    // The block first, then the header's fields read: fewer values held across the block's taking.
    if (void* const block = py_str_pooled_block<true>(len)) [[likely]] {
      char* out;
      PyValue r = py_str_in_block(block, len, x.char_count + y.char_count, x.is_ascii & y.is_ascii, &out);
      // The lengths read again: fewer values held across the block's making than two reloads cost.
      const std::size_t x_n = x.len, y_n = y.len;
      if (x_n > k_inline_piece || y_n > k_inline_piece) __builtin_unreachable();
      if (y_n <= 16 && x_n + y_n >= 16) {
        // A short right piece as the one vector word that ends where the text ends: its first bytes
        // come from before the piece in its own block (its header) and land where the left piece
        // goes, which the copy of the left piece then writes over.
        PyBytes16 tail;
        std::memcpy(&tail, (y.data() + y_n) - 16, 16);
        std::memcpy((out + x_n + y_n) - 16, &tail, 16);
      } else {
        py_copy_bytes_inline(out + x_n, y.data(), y_n);
      }
      py_copy_bytes_inline(out, x.data(), x_n);
      return r;
    }
  }
  return str_concat_rules(x, y);
}

}  // namespace

PyResult py_str_concat(const PyStr& x, const PyStr& y) { return str_concat(x, y); }

namespace {

// The rules of + past Str + Str; apart, so that py_add_rules sets up no frame for a text.
[[gnu::noinline]] PyResult add_rules(const PyValue& a, const PyValue& b) {
  if (a.is_bigint() && b.is_bigint()) return bigint_sum(a.as_mpz(), b.as_mpz(), false);
  if (SmallRatio x, y; py_small_ratio_pair(a, b, x, y))
    if (auto r = small_add(x, y)) return std::move(*r);
  if (is_simple_float_pair(a, b)) return PyValue::make_float(simple_f64(a) + simple_f64(b));
  if (needs_hand_off(a, b))
    if (auto r = py_kind_binop(a, b, "+")) return std::move(*r);
  if (is_small_int(a) && is_small_int(b)) return int_from_i128(static_cast<__int128>(a.as_int()) + b.as_int());
  if (auto p = py_bigint_pair(a, b)) return bigint_sum(p->first.get(), p->second.get(), false);
  if (a.is_complex() || b.is_complex()) {
    if (auto p = py_complex_pair(a, b)) return py_complex(p->first.re + p->second.re, p->first.im + p->second.im);
  }
  if (auto p = py_exact_ratio_pair(a, b)) {
    ExactRational r;
    mpq_add(r.raw(), p->first.get(), p->second.get());
    return py_fraction_new(std::move(r));
  }
  if (auto p = py_fraction_float_pair(a, b)) return py_add(PyValue::make_float(p->first), PyValue::make_float(p->second));
  if (is_plain_number(a) && is_plain_number(b)) {
    auto xy = plain_pair(a, b);
    if (!xy) return xy.error();
    return PyValue::make_float(xy->first + xy->second);
  }
  if ((a.is_list() && b.is_list()) || (a.is_tuple() && b.is_tuple())) return concat_items(a, b);
  return unsupported_operand("+");
}

}  // namespace

namespace {

// The rules of + past Str + Str. Two big integers, add_rules' first case, go to their sum without
// the frame add_rules sets up for its other cases; apart from py_add_rules, so that a text's path
// there stays as it was.
[[gnu::noinline]] PyResult add_rules_past_text(const PyValue& a, const PyValue& b) {
  if (a.is_bigint() && b.is_bigint()) return bigint_sum(a.as_mpz(), b.as_mpz(), false);
  return add_rules(a, b);
}

}  // namespace

PyResult py_add_rules(const PyValue& a, const PyValue& b) {
  // Before the numeric pairings, none of which a text can meet.
  if (a.is_str() && b.is_str()) [[likely]]
    return str_concat(a.as_str(), b.as_str());
  return add_rules_past_text(a, b);
}

// --- Subtraction ---

PyValue py_bigint_sub_i64(std::int64_t a, std::int64_t b) { return int_from_i128(static_cast<__int128>(a) - b); }

PyResult py_sub_rules(const PyValue& a, const PyValue& b) {
  if (a.is_bigint() && b.is_bigint()) return bigint_sum(a.as_mpz(), b.as_mpz(), true);
  if (SmallRatio x, y; py_small_ratio_pair(a, b, x, y))
    if (auto r = small_add(x, {-y.num, y.den})) return std::move(*r);
  if (is_simple_float_pair(a, b)) return PyValue::make_float(simple_f64(a) - simple_f64(b));
  if (needs_hand_off(a, b))
    if (auto r = py_kind_binop(a, b, "-")) return std::move(*r);
  if (auto s = py_set_binop(a, b, '-')) return std::move(*s);
  if (is_small_int(a) && is_small_int(b)) {
    std::int64_t r;
    if (!__builtin_sub_overflow(a.as_int(), b.as_int(), &r)) return PyValue::make_int(r);
    return py_bigint_sub_i64(a.as_int(), b.as_int());
  }
  if (auto p = py_bigint_pair(a, b)) return bigint_sum(p->first.get(), p->second.get(), true);
  if (auto p = py_complex_pair(a, b)) return py_complex(p->first.re - p->second.re, p->first.im - p->second.im);
  if (auto p = py_exact_ratio_pair(a, b)) {
    ExactRational r;
    mpq_sub(r.raw(), p->first.get(), p->second.get());
    return py_fraction_new(std::move(r));
  }
  if (auto p = py_fraction_float_pair(a, b)) return py_sub(PyValue::make_float(p->first), PyValue::make_float(p->second));
  if (is_plain_number(a) && is_plain_number(b)) {
    auto xy = plain_pair(a, b);
    if (!xy) return xy.error();
    return PyValue::make_float(xy->first - xy->second);
  }
  return unsupported_operand("-");
}

// --- Multiplication and repetition ---

namespace {

// A text repeated n times (n <= 0: the empty text).
PyResult repeat_str(const PyStr& s, std::int64_t n) {
  if (n <= 0 || s.len == 0) return py_str_new({});
  const auto count = static_cast<std::uint64_t>(n);
  if (count > k_arith_max_items / s.char_count) return memory_error();
  if (!py_mem_fits(py_mem_text_bytes(s.len * count))) return memory_error();
  char* out;
  const std::size_t total = s.len * count;
  PyValue r = py_str_new_uninit(total, s.char_count * count, s.is_ascii, &out);
  // Copies of what is written so far, doubling each time: short units repeated many times would
  // otherwise cost one small copy per unit.
  std::memcpy(out, s.data(), s.len);
  for (std::size_t done = s.len; done < total;) {
    const std::size_t n = std::min(done, total - done);
    std::memcpy(out + done, out, n);
    done += n;
  }
  return r;
}

// A List's items, copied once, then n copies of them in a new List (n <= 0: empty).
PyResult repeat_list(const PyValue& list, std::int64_t n) {
  std::vector<PyValue> items;
  {
    auto r = list.items_read();
    items.assign(r.begin(), r.end());
  }
  if (n <= 0 || items.empty()) return py_list_new({});
  const auto count = static_cast<std::uint64_t>(n);
  if (count > k_arith_max_items / items.size()) return memory_error();
  if (!py_mem_fits(py_mem_items_bytes(items.size() * count))) return memory_error();
  std::vector<PyValue> out;
  out.reserve(items.size() * count);
  for (std::uint64_t i = 0; i < count; ++i) out.insert(out.end(), items.begin(), items.end());
  return py_list_new(std::move(out));
}

}  // namespace

PyResult py_mul_rules(const PyValue& a, const PyValue& b) {
  if (SmallRatio x, y; py_small_ratio_pair(a, b, x, y))
    if (auto r = small_mul(x, y)) return std::move(*r);
  if (is_simple_float_pair(a, b)) return PyValue::make_float(simple_f64(a) * simple_f64(b));
  if (needs_hand_off(a, b))
    if (auto r = py_kind_binop(a, b, "*")) return std::move(*r);
  if (is_small_int(a) && is_small_int(b)) return int_from_i128(static_cast<__int128>(a.as_int()) * b.as_int());
  if (auto p = py_bigint_pair(a, b)) {
    mpz_srcptr x = p->first.get();
    mpz_srcptr y = p->second.get();
    // A product has bitlen(x) + bitlen(y) - 1 bits or one more: refuse before multiplying when even
    // the smaller size passes the limit.
    if (mpz_sgn(x) != 0 && mpz_sgn(y) != 0 && mpz_sizeinbase(x, 2) + mpz_sizeinbase(y, 2) - 1 > k_max_int_bits)
      return py_err_int_beyond_64_bits();
    Mpz z;
    mpz_mul(z.raw(), x, y);
    return checked(z);
  }
  if (a.is_complex() || b.is_complex()) {
    if (auto p = py_complex_pair(a, b)) {
      const auto [x, y] = *p;
      return py_complex(x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re);
    }
  }
  if (auto p = py_exact_ratio_pair(a, b)) {
    ExactRational r;
    mpq_mul(r.raw(), p->first.get(), p->second.get());
    return py_fraction_new(std::move(r));
  }
  if (auto p = py_fraction_float_pair(a, b)) return py_mul(PyValue::make_float(p->first), PyValue::make_float(p->second));
  // Repetition takes only an exact Int count: a Bool or a BigInt count is refused, as is a Tuple.
  if (a.is_str() && b.is_int()) return repeat_str(a.as_str(), b.as_int());
  if (a.is_int() && b.is_str()) return repeat_str(b.as_str(), a.as_int());
  if (a.is_list() && b.is_int()) return repeat_list(a, b.as_int());
  if (a.is_int() && b.is_list()) return repeat_list(b, a.as_int());
  if (is_plain_number(a) && is_plain_number(b)) {
    auto xy = plain_pair(a, b);
    if (!xy) return xy.error();
    return PyValue::make_float(xy->first * xy->second);
  }
  return unsupported_operand("*");
}

// --- True division ---

PyResult py_truediv_rules(const PyValue& a, const PyValue& b) {
  if (SmallRatio x, y; py_small_ratio_pair(a, b, x, y) && y.num != 0)
    if (auto r = small_div(x, y)) return std::move(*r);
  if (needs_hand_off(a, b))
    if (auto r = py_kind_binop(a, b, "/")) return std::move(*r);
  if (auto p = py_complex_pair(a, b)) {
    auto q = complex_div(p->first.re, p->first.im, p->second.re, p->second.im);
    if (!q) return q.error();
    return py_complex(q->re, q->im);
  }
  if (auto p = py_exact_ratio_pair(a, b)) {
    if (mpq_sgn(p->second.get()) == 0) return py_zero_division();
    ExactRational r;
    mpq_div(r.raw(), p->first.get(), p->second.get());
    return py_fraction_new(std::move(r));
  }
  if (auto p = py_fraction_float_pair(a, b))
    return py_truediv(PyValue::make_float(p->first), PyValue::make_float(p->second));
  if (auto p = py_bigint_pair(a, b)) {
    if (p->second.sign() == 0) return py_zero_division();
    // Correctly rounded as a whole: the exact ratio, then its nearest double.
    const double q = py_fraction_to_f64(ExactRational(p->first.get(), p->second.get()));
    if (std::isinf(q)) return py_overflow();
    return PyValue::make_float(q);
  }
  if (is_plain_number(a) && is_plain_number(b)) {
    auto y = py_to_f64(b);
    if (!y) return y.error();
    if (*y == 0.0) return py_zero_division();
    auto x = py_to_f64(a);
    if (!x) return x.error();
    return PyValue::make_float(*x / *y);
  }
  return unsupported_operand("/");
}

// --- Floor division and remainder ---

Result<std::pair<double, double>, PyError> py_float_divmod(double x, double y) {
  if (y == 0.0) return py_zero_division();
  double m = std::fmod(x, y);
  double q = (x - m) / y;
  if (m != 0.0) {
    if ((y < 0.0) != (m < 0.0)) {
      m += y;
      q -= 1.0;
    }
  } else {
    m = std::copysign(0.0, y);
  }
  double fq;
  if (q != 0.0) {
    fq = std::floor(q);
    if (q - fq > 0.5) fq += 1.0;  // a quotient that fell just below an integer
  } else {
    fq = std::copysign(0.0, x / y);
  }
  return std::pair{fq, m};
}

namespace {

// The floor quotient (want_quotient) or the floor remainder of two exact or plain numbers, after
// the small-int rule. `op` names the operator.
PyResult floor_rules(const PyValue& a, const PyValue& b, bool want_quotient, const char* op) {
  if (auto p = py_bigint_pair(a, b)) {
    if (p->second.sign() == 0) return py_zero_division();
    Mpz z;
    if (want_quotient)
      mpz_fdiv_q(z.raw(), p->first.get(), p->second.get());
    else
      mpz_fdiv_r(z.raw(), p->first.get(), p->second.get());
    return py_int_from_bigint_take(z.raw());
  }
  if (auto p = py_exact_ratio_pair(a, b)) {
    if (mpq_sgn(p->second.get()) == 0) return py_zero_division();
    ExactRational ratio;
    mpq_div(ratio.raw(), p->first.get(), p->second.get());
    Mpz fq;
    mpz_fdiv_q(fq.raw(), ratio.num(), ratio.den());
    if (want_quotient) return py_int_from_bigint_take(fq.raw());
    // left - right * floor(left / right), exactly
    ExactRational prod;
    mpz_mul(mpq_numref(prod.raw()), mpq_numref(p->second.get()), fq.get());
    mpz_set(mpq_denref(prod.raw()), mpq_denref(p->second.get()));
    mpq_canonicalize(prod.raw());
    ExactRational r;
    mpq_sub(r.raw(), p->first.get(), prod.get());
    return py_fraction_new(std::move(r));
  }
  if (auto p = py_fraction_float_pair(a, b)) {
    const PyValue x = PyValue::make_float(p->first), y = PyValue::make_float(p->second);
    return want_quotient ? py_floordiv(x, y) : py_mod(x, y);
  }
  if (is_plain_number(a) && is_plain_number(b)) {
    auto xy = plain_pair(a, b);
    if (!xy) return xy.error();
    auto qm = py_float_divmod(xy->first, xy->second);
    if (!qm) return qm.error();
    return PyValue::make_float(want_quotient ? qm->first : qm->second);
  }
  return unsupported_operand(op);
}

}  // namespace

PyResult py_floordiv_rules(const PyValue& a, const PyValue& b) {
  if (is_small_int(a) && is_small_int(b)) {
    const std::int64_t x = a.as_int(), y = b.as_int();
    if (y == 0) return py_zero_division();
    if (y == -1) return int_from_i128(-static_cast<__int128>(x));  // INT64_MIN // -1 is 2^63
    const std::int64_t q = x / y;
    return PyValue::make_int(q - ((x % y != 0) && ((x < 0) != (y < 0))));
  }
  return floor_rules(a, b, true, "//");
}

PyResult py_mod_rules(const PyValue& a, const PyValue& b) {
  if (is_small_int(a) && is_small_int(b)) {
    const std::int64_t x = a.as_int(), y = b.as_int();
    if (y == 0) return py_zero_division();
    if (y == -1) return PyValue::make_int(0);
    const std::int64_t m = x % y;
    return PyValue::make_int(m != 0 && ((m < 0) != (y < 0)) ? m + y : m);
  }
  return floor_rules(a, b, false, "%");
}

// --- Unary minus ---

PyResult py_neg(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: return int_from_i128(-static_cast<__int128>(v.as_int()));
    case PyKind::BigInt: {
      Mpz z;
      mpz_neg(z.raw(), v.as_mpz());
      return py_int_from_bigint_take(z.raw());
    }
    case PyKind::Float: return PyValue::make_float(-v.as_float());
    case PyKind::Complex: return py_complex(-v.complex_re(), -v.complex_im());
    case PyKind::Fraction: {
      ExactRational r;
      mpq_neg(r.raw(), v.as_fraction().get());
      return py_fraction_new(std::move(r));
    }
    case PyKind::Expr:
    case PyKind::Poly:
    case PyKind::Mpf:
      if (const auto neg = py_kind_ops(v.kind()).neg) return neg(v);
      return unsupported_operand("unary -");
    default: return unsupported_operand("unary -");
  }
}

// --- Set operators ---

std::optional<PyValue> py_set_binop(const PyValue& a, const PyValue& b, char op) {
  if (a.is_dict() && b.is_dict()) {
    if (op != '|') return std::nullopt;
    PyValue merged = py_dict_new({});
    // Updating with a Dict cannot fail.
    (void)py_dict_update(merged, a);
    (void)py_dict_update(merged, b);
    return merged;
  }
  if (!py_is_list_or_set(a) || !py_is_list_or_set(b)) return std::nullopt;
  std::vector<PyValue> left, right;
  {
    auto x = a.items_read();
    left.assign(x.begin(), x.end());
  }
  {
    auto y = b.items_read();
    right.assign(y.begin(), y.end());
  }
  PyValueFinder finder;
  std::vector<PyValue> out;
  switch (op) {
    case '&':
      for (PyValue& v : left)
        if (finder.contains(right, v)) out.push_back(std::move(v));
      break;
    case '|':
      out = left;
      for (PyValue& v : right)
        if (!finder.contains(left, v)) out.push_back(std::move(v));
      break;
    default:
      for (PyValue& v : left)
        if (!finder.contains(right, v)) out.push_back(std::move(v));
      break;
  }
  return py_set_new(py_unique_values(std::move(out)));
}

// --- Vector norm ---

// Euclidean norm with lossless scaling by a power of two and compensated summation of exact
// squares (an error-free product by fused multiply-add), then one Newton correction of the root.
// Source: R. Hettinger's scaled, compensated vector norm (CPython mathmodule.c, vector_norm).
double py_vector_norm(std::span<double> v, double max, bool nan_seen) {
  if (std::isinf(max)) return max;
  if (nan_seen) return NAN;
  if (v.size() < 2 || max == 0.0) return max;
  // max = m·2^e with m in [0.5, 1), and scale = 2^-e: read from the bits where both are normal
  // doubles, else by frexp and ldexp.
  int e;
  double scale;
  const int biased = static_cast<int>((std::bit_cast<std::uint64_t>(max) >> 52) & 0x7FF);
  if (biased >= 1 && biased <= 2044) [[likely]] {
    e = biased - 1022;
    scale = std::bit_cast<double>(static_cast<std::uint64_t>(1023 - e) << 52);
  } else {
    std::frexp(max, &e);
    if (e < -1023) {
      // 2^-e would overflow: bring subnormals into the normal range first.
      const double up = std::ldexp(1.0, 1022), down = std::ldexp(1.0, -1022);
      for (double& x : v) x *= up;
      return down * py_vector_norm(v, max * up, false);
    }
    scale = std::ldexp(1.0, -e);
  }
  double csum = 1.0, frac1 = 0.0, frac2 = 0.0;
  for (double element : v) {
    const double x = element * scale;
    const double hi = x * x, lo = std::fma(x, x, -hi);
    const double s = csum + hi;
    frac2 += (csum - s) + hi;
    csum = s;
    frac1 += lo;
  }
  double h = std::sqrt(csum - 1.0 + (frac1 + frac2));
  const double hi = -h * h, lo = std::fma(-h, h, -hi);
  const double s = csum + hi;
  frac2 += (csum - s) + hi;
  csum = s;
  frac1 += lo;
  const double x = csum - 1.0 + (frac1 + frac2);
  h += x / (2.0 * h);
  return h / scale;
}

// --- min and max ---

PyResult py_min_max(std::span<const PyValue> args, bool want_max) {
  std::vector<PyValue> collected;
  std::span<const PyValue> items = args;
  if (args.size() == 1) {
    auto r = py_iter(args[0]);
    if (!r) return r.error();
    collected = std::move(*r);
    items = collected;
  }
  if (items.empty()) return py_value_error("min() arg is an empty sequence");
  const PyValue* best = &items[0];
  for (std::size_t i = 1; i < items.size(); ++i) {
    auto less = want_max ? py_lt(*best, items[i]) : py_lt(items[i], *best);
    if (!less) return less.error();
    if (less->as_bool()) best = &items[i];
  }
  return *best;
}

}  // namespace telvar
