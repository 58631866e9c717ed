#include "runtime/bitwise.h"

// --- & and | ---
// --- Shifts ---
// --- Slices ---

#include <string>
#include <vector>

#include "runtime/arith_internal.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "base/unicode.h"

namespace telvar {

using arith_detail::is_small_int;
using arith_detail::unsupported_operand;

// --- & and | ---

PyResult py_bitop_rules(const PyValue& x, const PyValue& y, char op) {
  const bool is_and = op == '&';
  if (auto s = py_set_binop(x, y, op)) return std::move(*s);
  if (x.is_bool() && y.is_bool())
    return PyValue::make_bool(is_and ? (x.as_bool() && y.as_bool()) : (x.as_bool() || y.as_bool()));
  if (auto p = py_bigint_pair(x, y)) {
    // GMP's and/or work in two's complement with an unbounded sign extension, as Python's do.
    Mpz z;
    if (is_and)
      mpz_and(z.raw(), p->first.get(), p->second.get());
    else
      mpz_ior(z.raw(), p->first.get(), p->second.get());
    return py_int_from_bigint_take(z.raw());
  }
  if (is_small_int(x) && is_small_int(y))
    return PyValue::make_int(is_and ? (x.as_int() & y.as_int()) : (x.as_int() | y.as_int()));
  return unsupported_operand(is_and ? "&" : "|");
}

// --- Shifts ---

Result<PyShiftOperands, PyError> py_shift_operands(const PyValue& value, const PyValue& count, std::string_view op) {
  const auto type_error = [&] { return py_type_error(std::string("unsupported operand for ").append(op)); };
  if (!py_is_int_like(value)) return type_error();
  std::int64_t n;
  if (is_small_int(count)) {
    n = count.as_int();
    if (n < 0) return py_value_error("negative shift count");
  } else if (count.is_bigint()) {
    if (mpz_sgn(count.as_mpz()) < 0) return py_value_error("negative shift count");
    n = INT64_MAX;
  } else {
    return type_error();
  }
  return PyShiftOperands{PyIntView(value), n};
}

PyResult py_lshift(const PyValue& value, const PyValue& count) {
  if (value.is_int() && count.is_int()) {
    const std::int64_t v = value.as_int(), c = count.as_int();
    // Machine shift when no bit reaches the sign bit.
    if (c >= 0 && c < 63 && ((v << c) >> c) == v) return PyValue::make_int(static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << c));
  }
  auto ops = py_shift_operands(value, count, "<<");
  if (!ops) return ops.error();
  mpz_srcptr v = ops->value.get();
  if (mpz_sgn(v) == 0) return PyValue::make_int(0);
  const std::uint64_t bits = mpz_sizeinbase(v, 2);
  const std::uint64_t c = static_cast<std::uint64_t>(ops->count);
  // The size test comes before any allocation (a count near 2^63 saturates instead of wrapping).
  if (c > k_max_int_bits || bits + c > k_max_int_bits) return py_err_int_beyond_64_bits();
  Mpz z;
  mpz_mul_2exp(z.raw(), v, static_cast<mp_bitcnt_t>(c));
  return py_int_from_bigint_take(z.raw());
}

PyResult py_rshift(const PyValue& value, const PyValue& count) {
  if (value.is_int() && count.is_int() && count.as_int() >= 0) {
    const std::int64_t v = value.as_int(), c = count.as_int();
    // An arithmetic shift floors; a count of 64 or more leaves only the sign.
    return PyValue::make_int(c < 64 ? (v >> c) : (v < 0 ? -1 : 0));
  }
  auto ops = py_shift_operands(value, count, ">>");
  if (!ops) return ops.error();
  mpz_srcptr v = ops->value.get();
  const int sign = mpz_sgn(v);
  if (sign == 0) return PyValue::make_int(0);
  const std::uint64_t c = static_cast<std::uint64_t>(ops->count);
  if (c >= mpz_sizeinbase(v, 2)) return PyValue::make_int(sign < 0 ? -1 : 0);
  Mpz z;
  mpz_fdiv_q_2exp(z.raw(), v, static_cast<mp_bitcnt_t>(c));
  return py_int_from_bigint_take(z.raw());
}

// --- Slices ---

namespace {

// Python's clamping of slice bounds to 0..n (absent start 0, absent stop n, negatives from the end).
std::pair<std::size_t, std::size_t> slice_bounds(std::size_t n, std::optional<std::int64_t> start,
                                                 std::optional<std::int64_t> stop) {
  const auto clamp = [n](std::optional<std::int64_t> b, std::int64_t absent) {
    std::int64_t i = b ? *b : absent;
    const auto len = static_cast<std::int64_t>(n);
    if (i < 0) i += len;
    if (i < 0) return std::size_t{0};
    if (i > len) return n;
    return static_cast<std::size_t>(i);
  };
  const std::size_t from = clamp(start, 0), to = clamp(stop, static_cast<std::int64_t>(n));
  return {from, std::max(from, to)};
}

}  // namespace

PyResult py_slice(const PyValue& value, std::optional<std::int64_t> start, std::optional<std::int64_t> stop) {
  // Texts, lists and tuples are sliced in place: the same selection as over their collected
  // items, without making an item for every character or copying what is not selected.
  if (value.is_str()) {
    const PyStr& s = value.as_str();
    const auto [from, to] = slice_bounds(s.char_count, start, stop);
    const std::string_view text = s.view();
    if (s.is_ascii) return py_str_new(text.substr(from, to - from));
    const std::size_t begin = unicode::utf8_offset(text, from);
    const std::size_t end = begin + unicode::utf8_offset(text.substr(begin), to - from);
    return py_str_new(text.substr(begin, end - begin));
  }
  if (value.is_list() || value.is_tuple()) {
    std::vector<PyValue> out;
    {
      auto items = value.items_read();
      const auto [from, to] = slice_bounds(items.size(), start, stop);
      out.assign(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return value.is_tuple() ? py_tuple_new(std::move(out)) : py_list_new(std::move(out));
  }
  auto items = py_iter(value);
  if (!items) return items.error();
  const auto [from, to] = slice_bounds(items->size(), start, stop);
  std::vector<PyValue> out(std::make_move_iterator(items->begin() + static_cast<std::ptrdiff_t>(from)),
                           std::make_move_iterator(items->begin() + static_cast<std::ptrdiff_t>(to)));
  return py_list_new(std::move(out));
}

}  // namespace telvar
