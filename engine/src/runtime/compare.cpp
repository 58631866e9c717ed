#include "runtime/compare.h"

// --- Nesting guard ---
// --- Equality ---
// --- Identity ---
// --- Exact and multi-precision orderings ---
// --- Three-way ordering ---
// --- Less than, less or equal ---
// --- Sorting ---
// --- Membership ---
// --- Item assignment and dict update ---
// --- Sets from iterables ---

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/arith.h"
#include "runtime/convert.h"
#include "runtime/iter.h"
#include "runtime/key_index.h"
#include "runtime/kind_ops.h"
#include "runtime/meter.h"

namespace telvar {

constinit thread_local int compare_depth::t_compare_depth = 0;
constinit thread_local bool compare_depth::t_compare_tripped = false;

namespace {

// --- Nesting guard ---

// Containers that hold themselves would recurse without end; past this depth py_eq answers "not
// equal" and the ordering fails as CPython does. Once tripped, every container comparison of the
// same outermost call gives up at once, so containers that branch back to themselves cannot turn
// the walk exponential.
using compare_depth::k_max_compare_depth;
using compare_depth::t_compare_depth;
using compare_depth::t_compare_tripped;

class DepthGuard {
 public:
  DepthGuard() noexcept : ok_(++t_compare_depth <= k_max_compare_depth && !t_compare_tripped) {
    if (!ok_) t_compare_tripped = true;
  }
  ~DepthGuard() {
    if (--t_compare_depth == 0) t_compare_tripped = false;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool ok() const noexcept { return ok_; }

 private:
  bool ok_;
};

PyError recursion_error() { return py_other_error("RecursionError: maximum recursion depth exceeded in comparison"); }

bool is_small_int(const PyValue& v) noexcept { return v.is_int() || v.is_bool(); }
bool is_int_like_or_float(const PyValue& v) noexcept { return is_small_int(v) || v.is_float(); }

template <class T>
PyOrdering order_of_values(T a, T b) {
  if (a < b) return PyOrdering::Less;
  if (b < a) return PyOrdering::Greater;
  return PyOrdering::Equal;
}

// NaN gives Unordered.
PyOrdering order_of_doubles(double a, double b) {
  if (a < b) return PyOrdering::Less;
  if (a > b) return PyOrdering::Greater;
  if (a == b) return PyOrdering::Equal;
  return PyOrdering::Unordered;
}

// Bytes in order, the first difference decides, a prefix is less: code-point order for UTF-8.
PyOrdering order_of_texts(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c < 0 ? PyOrdering::Less : PyOrdering::Greater;
  return order_of_values(a.size(), b.size());
}

// --- Equality ---

bool sequences_eq(const PyValue& a, const PyValue& b) {
  const DepthGuard guard;
  if (!guard.ok()) return false;
  const auto left = a.items_read();
  const auto right = b.items_read();
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (!py_eq(left[i], right[i])) return false;
  return true;
}

bool contains_equal(std::span<const PyValue> items, const PyValue& wanted) {
  for (const PyValue& item : items)
    if (py_eq(item, wanted)) return true;
  return false;
}

bool sets_eq(const PyValue& a, const PyValue& b) {
  const DepthGuard guard;
  if (!guard.ok()) return false;
  const auto left = a.items_read();
  const auto right = b.items_read();
  return left.size() == right.size() && py_set_is_subset(*left, *right);
}

bool dicts_eq(const PyValue& a, const PyValue& b) {
  const DepthGuard guard;
  if (!guard.ok()) return false;
  const auto left = a.dict_read();
  const auto right = b.dict_read();
  if (left.size() != right.size()) return false;
  for (const PyPair& l : left) {
    // The first equal key of `right` when its keys are distinct and the equality transitive, as
    // it is where the index applies; any pair with an equal key and value elsewhere.
    const std::size_t at = py_dict_find(b, l.first);
    if (at < right.size() && py_eq(l.second, right[at].second)) continue;
    const bool found = std::any_of(right.begin(), right.end(), [&](const PyPair& r) {
      return py_eq(l.first, r.first) && py_eq(l.second, r.second);
    });
    if (!found) return false;
  }
  return true;
}

bool eq_slow(const PyValue& a, const PyValue& b) {
  const PyKind ka = a.kind(), kb = b.kind();
  // An mpf, a polynomial or an expression on either side: its layer's equality decides.
  if (const PyKind table = py_table_kind_of_pair(a, b); table != PyKind::NoValue) {
    const auto eq = py_kind_ops(table).eq;
    return eq && eq(a, b);
  }
  if (ka == PyKind::None && kb == PyKind::None) return true;
  if (ka == PyKind::Str && kb == PyKind::Str) return a.same_object(b) || a.str_view() == b.str_view();
  if (ka == kb && (ka == PyKind::List || ka == PyKind::Tuple)) return sequences_eq(a, b);
  if (ka == PyKind::Set && kb == PyKind::Set) return sets_eq(a, b);
  if (ka == PyKind::Dict && kb == PyKind::Dict) return dicts_eq(a, b);
  if (ka == PyKind::Complex || kb == PyKind::Complex) {
    const auto x = py_to_complex(a);
    const auto y = x ? py_to_complex(b) : std::nullopt;
    if (x && y) return x->first == y->first && x->second == y->second;
  }
  if (ka == PyKind::BigInt || kb == PyKind::BigInt || ka == PyKind::Fraction || kb == PyKind::Fraction) {
    const auto order = py_compare_exact(a, b);
    return order && *order == PyOrdering::Equal;
  }
  if (!is_int_like_or_float(a) || !is_int_like_or_float(b)) return false;
  if (is_small_int(a) && is_small_int(b)) return a.as_int() == b.as_int();
  const auto x = py_to_f64(a);
  const auto y = py_to_f64(b);
  return x && y && *x == *y;
}

}  // namespace

// Two Tuples: sequences_eq, through py_flat_tuples_eq where the depth guard could not refuse (an Int
// or a Str holds no container, so comparing them never counts a level).
bool py_tuples_eq(const PyValue& a, const PyValue& b) {
  if (py_compare_guard_open()) [[likely]] {
    const int flat = py_flat_tuples_eq(a.tuple_items(), b.tuple_items());
    if (flat >= 0) return flat == 1;
  }
  return sequences_eq(a, b);  // comparing again the items found equal changes nothing
}

bool py_eq_rules(const PyValue& a, const PyValue& b) {
  if (is_small_int(a) && is_small_int(b)) [[likely]]
    return a.as_int() == b.as_int();
  if (a.is_float() && b.is_float()) return a.as_float() == b.as_float();
  if (a.is_tuple() && b.is_tuple()) return py_tuples_eq(a, b);  // tuple keys of dicts
  return eq_slow(a, b);
}

// --- Identity ---

bool py_is(const PyValue& a, const PyValue& b) {
  switch (a.kind()) {
    case PyKind::None: return b.is_none();
    case PyKind::Bool: return b.is_bool() && a.as_bool() == b.as_bool();
    // CPython caches the small ints; larger ones are separate objects.
    case PyKind::Int: return b.is_int() && a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
    case PyKind::Str:
    case PyKind::List:
    case PyKind::Tuple:
    case PyKind::Dict:
    case PyKind::Set: return a.same_object(b);
    default: return false;
  }
}

// --- Exact and multi-precision orderings ---

namespace {

// The exact rational of one side: Unordered for NaN; an infinity decides at once.
struct ExactSide {
  std::optional<ExactRational> ratio;
  std::optional<PyOrdering> decided;  // the order of the whole comparison, seen from the left
  bool nan = false;
};

Result<ExactSide, PyError> exact_side(const PyValue& v, bool left) {
  ExactSide side;
  if (v.is_float()) {
    const double x = v.as_float();
    if (std::isnan(x)) {
      side.nan = true;
    } else if (std::isinf(x)) {
      side.decided = (x > 0) == left ? PyOrdering::Greater : PyOrdering::Less;
    } else {
      side.ratio = std::move(*py_float_to_ratio(x));
    }
    return side;
  }
  side.ratio = py_to_exact_ratio(v);
  if (!side.ratio) return py_type_error("unsupported operand for <");
  return side;
}

// Both Bool, Int or BigInt: compared without building rationals.
std::optional<PyOrdering> integer_order(const PyValue& a, const PyValue& b) {
  if (!py_is_int_like(a) || !py_is_int_like(b)) return std::nullopt;
  if (a.is_bigint() && b.is_bigint()) return order_of_values(mpz_cmp(a.as_mpz(), b.as_mpz()), 0);
  // A BigInt lies beyond every 64-bit integer, on the side of its sign.
  if (a.is_bigint()) return a.as_bigint().sign() < 0 ? PyOrdering::Less : PyOrdering::Greater;
  if (b.is_bigint()) return b.as_bigint().sign() < 0 ? PyOrdering::Greater : PyOrdering::Less;
  return order_of_values(a.as_int(), b.as_int());
}

}  // namespace

Result<PyOrdering, PyError> py_compare_exact(const PyValue& a, const PyValue& b) {
  // Two small exact numbers, one a Fraction: the cross products, exact in 128 bits (denominators are
  // positive).
  if (PySmallRatio x, y; py_small_ratio_pair(a, b, x, y))
    return order_of_values(static_cast<__int128>(x.num) * y.den, static_cast<__int128>(y.num) * x.den);
  if (b.is_float() && std::isinf(b.as_float())) return b.as_float() > 0 ? PyOrdering::Less : PyOrdering::Greater;
  if (const auto order = integer_order(a, b)) return *order;
  // Two exact numbers, one a Fraction: compared in place, without copying either.
  if (const auto pair = py_exact_ratio_pair(a, b))
    return order_of_values(mpq_cmp(pair->first.get(), pair->second.get()), 0);
  auto left = exact_side(a, true);
  if (!left) return left.error();
  if (left->decided) return *left->decided;
  auto right = exact_side(b, false);
  if (!right) return right.error();
  if (left->nan || right->nan) return PyOrdering::Unordered;
  return order_of_values(mpq_cmp(left->ratio->get(), right->ratio->get()), 0);
}

PyOrdering py_compare_mpf(const PyValue& a, const PyValue& b) {
  const auto order = py_kind_ops(PyKind::Mpf).order;
  return order ? order(a, b) : PyOrdering::Unordered;
}

// --- Three-way ordering ---

namespace {

Result<PyOrdering, PyError> compare_sequences(const PyValue& a, const PyValue& b) {
  const DepthGuard guard;
  if (!guard.ok()) return recursion_error();
  const auto left = a.items_read();
  const auto right = b.items_read();
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i)
    if (!py_eq(left[i], right[i])) return py_compare(left[i], right[i]);
  return order_of_values(left.size(), right.size());
}

}  // namespace

Result<PyOrdering, PyError> py_compare(const PyValue& a, const PyValue& b) {
  if (is_small_int(a) && is_small_int(b)) return order_of_values(a.as_int(), b.as_int());
  if (a.is_float() && b.is_float()) {
    const PyOrdering order = order_of_doubles(a.as_float(), b.as_float());
    if (order == PyOrdering::Unordered) return py_unsupported("nan");
    return order;
  }
  if (a.is_mpf() || b.is_mpf()) {
    const PyOrdering order = py_compare_mpf(a, b);
    if (order == PyOrdering::Unordered) return py_unsupported("nan or not a number");
    return order;
  }
  const bool any_expr = a.is_expr() || b.is_expr();
  if (!any_expr) {
    if (a.is_bigint() || b.is_bigint() || a.is_fraction() || b.is_fraction()) {
      const auto order = py_compare_exact(a, b);
      if (order && *order == PyOrdering::Unordered) return py_unsupported("nan");
      return order;
    }
    if (!is_int_like_or_float(a) || !is_int_like_or_float(b)) {
      if (a.is_str() && b.is_str()) return order_of_texts(a.str_view(), b.str_view());
      if (a.kind() == b.kind() && py_is_sequence(a)) return compare_sequences(a, b);
      return py_type_error("'<' not supported");
    }
  }
  const auto x = py_to_f64(a);
  if (!x) return x.error();
  const auto y = py_to_f64(b);
  if (!y) return y.error();
  const PyOrdering order = order_of_doubles(*x, *y);
  if (order == PyOrdering::Unordered) return py_unsupported("nan");
  return order;
}

// --- Less than, less or equal ---

namespace {

bool is_float_pair(const PyValue& a, const PyValue& b) {
  return (a.is_float() && is_int_like_or_float(b)) || (b.is_float() && is_small_int(a));
}

// Both converted to doubles; only Bools, Ints, Floats and Mpfs come here, so neither fails.
bool doubles_lt(const PyValue& a, const PyValue& b, bool or_equal) {
  const double x = *py_to_f64(a), y = *py_to_f64(b);
  return or_equal ? x <= y : x < y;
}

}  // namespace

PyResult py_lt_rules(const PyValue& a, const PyValue& b) {
  if (is_small_int(a) && is_small_int(b)) [[likely]]
    return py_bool(a.as_int() < b.as_int());
  if (a.is_set() || b.is_set()) {
    if (!a.is_set() || !b.is_set()) return py_type_error("unsupported operand for <");
    const auto left = a.items_read();
    const auto right = b.items_read();
    return py_bool(py_set_is_subset(*left, *right) && !py_set_is_subset(*right, *left));
  }
  if (a.is_mpf() || b.is_mpf()) return py_bool(py_compare_mpf(a, b) == PyOrdering::Less);
  if (is_float_pair(a, b)) return py_bool(doubles_lt(a, b, false));
  const auto order = py_compare(a, b);
  if (!order) return order.error();
  return py_bool(*order == PyOrdering::Less);
}

PyResult py_le_rules(const PyValue& a, const PyValue& b) {
  if (is_small_int(a) && is_small_int(b)) [[likely]]
    return py_bool(a.as_int() <= b.as_int());
  if (a.is_set() || b.is_set()) {
    if (!a.is_set() || !b.is_set()) return py_type_error("unsupported operand for <=");
    const auto left = a.items_read();
    const auto right = b.items_read();
    return py_bool(py_set_is_subset(*left, *right));
  }
  // An mpf meets a double or a small integer at double precision here, unlike in py_lt.
  const bool a_double = a.is_float() || a.is_mpf(), b_double = b.is_float() || b.is_mpf();
  if ((a_double && (b_double || is_small_int(b))) || (b_double && is_small_int(a)))
    return py_bool(doubles_lt(a, b, true));
  const auto order = py_compare(a, b);
  if (!order) return order.error();
  return py_bool(*order != PyOrdering::Greater);
}

// --- Sorting ---

namespace {

// The first eight bytes of a text, zero-padded, as a big-endian number: a smaller prefix means a
// smaller text (a zero byte of padding ties with a real zero byte, and the tie goes to the texts).
// A short text is read as overlapping words inside its own bytes, as in py_copy_bytes.
[[gnu::always_inline]] inline std::uint64_t text_prefix(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  const auto big_endian = [](auto word) {
    if constexpr (std::endian::native == std::endian::big) return word;
    else if constexpr (sizeof word == 8) return __builtin_bswap64(word);
    else return __builtin_bswap32(word);
  };
  if (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return big_endian(word);
  }
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    // The bytes both words hold land on the same places, so the or is exact.
    return std::uint64_t{big_endian(head)} << 32 | std::uint64_t{big_endian(tail)} << (64 - 8 * n);
  }
  if (n == 0) return 0;
  const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])} << (56 - 8 * i); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

// From this many keys on, the keys are spread by their leading bits (below) rather than compared.
constexpr std::size_t k_radix_min_items = 64;

// Sorts 64-bit keys into ascending order. From k_radix_min_items keys on, the keys are spread into
// groups by their leading bits within the range they span, and each group of more than
// k_small_group keys again by its own range, down to groups of one value; then one insertion pass
// orders the small groups, which it finds already near their places. Each level takes as many bits
// from the range as its group count has, so no input costs more than a few passes (a cluster far
// from one outlier is spread at the next level), and no pair of keys is compared but in the small
// groups.
class KeySorter {
 public:
  // Room for n keys, followed by the sort's spare room.
  static std::unique_ptr<std::uint64_t[]> room(std::size_t n) {
    return std::make_unique_for_overwrite<std::uint64_t[]>(spreads(n) ? 2 * n : n);
  }

  // Sorts the n keys at the start of room(n), the least of which is `low` and the greatest `high`.
  static void sort(std::uint64_t* keys, std::size_t n, std::uint64_t low, std::uint64_t high) {
    if (!spreads(n)) {
      std::sort(keys, keys + n);
      return;
    }
    // The group counts of one path of nested groups: as each level takes at least as many bits from
    // the range as its count's bits, at most six levels of 2^11 groups.
    const auto counts = std::make_unique_for_overwrite<std::uint32_t[]>(k_counts);
    spread(keys, keys + n, n, counts.get(), low, high);
    // The least key is among the first small group (or first, when that group was spread again):
    // put first, it stops every insertion below without a test of the start.
    std::iter_swap(keys, std::min_element(keys, keys + std::min(n, k_small_group + 1)));
    for (std::size_t i = 2; i < n; ++i) {
      const std::uint64_t x = keys[i];
      std::uint64_t* at = keys + i;
      for (; *(at - 1) > x; --at) *at = *(at - 1);
      *at = x;
    }
  }

 private:
  // Whether n keys are spread (the counts are 32 bits wide).
  static bool spreads(std::size_t n) { return n >= k_radix_min_items && n <= UINT32_MAX; }

  static constexpr std::size_t k_small_group = 32;
  static constexpr unsigned k_max_group_bits = 11;
  static constexpr std::size_t k_counts = 6 << k_max_group_bits;

  // Spreads a group again within its own range.
  static void spread(std::uint64_t* keys, std::uint64_t* spare, std::size_t n, std::uint32_t* counts) {
    // The least and the greatest key in two chains, so that neighbouring keys do not wait on each
    // other's compare-and-move.
    std::uint64_t low = keys[0], high = keys[0], low_odd = keys[0], high_odd = keys[0];
    for (std::size_t i = 0; i + 2 <= n; i += 2) {
      low = std::min(low, keys[i]);
      high = std::max(high, keys[i]);
      low_odd = std::min(low_odd, keys[i + 1]);
      high_odd = std::max(high_odd, keys[i + 1]);
    }
    spread(keys, spare, n, counts, std::min({low, low_odd, keys[n - 1]}), std::max({high, high_odd, keys[n - 1]}));
  }

  static void spread(std::uint64_t* keys, std::uint64_t* spare, std::size_t n, std::uint32_t* counts,
                     std::uint64_t low, std::uint64_t high) {
    const std::uint64_t range = high - low;
    if (range == 0) return;
    const unsigned group_bits = std::min<unsigned>(k_max_group_bits, std::bit_width(n));
    const unsigned range_bits = std::bit_width(range);
    const unsigned shift = range_bits > group_bits ? range_bits - group_bits : 0;
    const std::size_t groups = static_cast<std::size_t>(range >> shift) + 1;
    const auto group = [low, shift](std::uint64_t key) { return static_cast<std::size_t>((key - low) >> shift); };
    std::fill_n(counts, groups, 0u);
    for (std::size_t i = 0; i < n; ++i) ++counts[group(keys[i])];
    std::uint32_t at = 0;
    for (std::size_t g = 0; g < groups; ++g) at += std::exchange(counts[g], at);
    for (std::size_t i = 0; i < n; ++i) spare[counts[group(keys[i])]++] = keys[i];
    std::memcpy(keys, spare, n * sizeof *keys);
    if (shift == 0) return;  // each group holds one value
    // counts[g] is now the end of group g.
    std::uint32_t begin = 0;
    for (std::size_t g = 0; g < groups; ++g) {
      const std::uint32_t end = counts[g];
      if (end - begin > k_small_group) spread(keys + begin, spare + begin, end - begin, counts + groups);
      begin = end;
    }
  }
};

// Only Ints, or only Floats without a NaN, sorted: the order the merge sort gives (equal Ints cannot
// be told apart; equal Floats are the same bits but for 0.0 and -0.0, which keep their order).
// Nothing for any other items. Runs no other code, so it may read the items of a borrowed list.
std::optional<std::vector<PyValue>> sorted_numbers(std::span<const PyValue> items) {
  const std::size_t n = items.size();
  constexpr std::uint64_t k_sign = std::uint64_t{1} << 63;
  if (!items.front().is_int() && !items.front().is_float()) return std::nullopt;
  const auto room = KeySorter::room(n);
  std::uint64_t* const keys = room.get();
  std::uint64_t low = UINT64_MAX, high = 0;
  std::vector<PyValue> sorted;
  if (items.front().is_int()) {
    // Ints as unsigned numbers in the same order.
    for (std::size_t i = 0; i < n; ++i) {
      if (!items[i].is_int()) return std::nullopt;
      keys[i] = static_cast<std::uint64_t>(items[i].as_int()) ^ k_sign;
      low = std::min(low, keys[i]);
      high = std::max(high, keys[i]);
    }
    KeySorter::sort(keys, n, low, high);
    sorted.reserve(n);
    for (std::size_t i = 0; i < n; ++i) sorted.push_back(py_int(static_cast<std::int64_t>(keys[i] ^ k_sign)));
    return sorted;
  }
  // Doubles without a NaN sort as unsigned keys: the bits of a positive double with the sign set,
  // and all bits of a negative double flipped, order as the doubles do, but -0.0 comes just before
  // 0.0. Equal doubles are the same bits but for the zeros, so an unstable sort, then the run of
  // zeros rewritten with their signs in the order they came, is what a stable sort gives.
  const auto key_of = [](double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return bits ^ (static_cast<std::uint64_t>(static_cast<std::int64_t>(bits) >> 63) | k_sign);
  };
  const auto double_of = [](std::uint64_t key) {
    return std::bit_cast<double>(key ^ (static_cast<std::uint64_t>(static_cast<std::int64_t>(~key) >> 63) | k_sign));
  };
  constexpr std::uint64_t k_infinity_bits = 0x7ff0000000000000;
  std::vector<bool> zero_signs;
  for (std::size_t i = 0; i < n; ++i) {
    if (!items[i].is_float()) return std::nullopt;
    const auto bits = std::bit_cast<std::uint64_t>(items[i].as_float());
    // One test for both rare cases: a zero (no magnitude) and a NaN (past infinity's).
    const std::uint64_t magnitude = bits & ~k_sign;
    if (magnitude - 1 >= k_infinity_bits) [[unlikely]] {
      if (magnitude != 0) return std::nullopt;
      zero_signs.push_back(bits != 0);
    }
    keys[i] = key_of(items[i].as_float());
    low = std::min(low, keys[i]);
    high = std::max(high, keys[i]);
  }
  KeySorter::sort(keys, n, low, high);
  if (!zero_signs.empty()) {
    std::uint64_t* const zeros = std::lower_bound(keys, keys + n, key_of(-0.0));
    for (std::size_t k = 0; k < zero_signs.size(); ++k) zeros[k] = key_of(zero_signs[k] ? -0.0 : 0.0);
  }
  sorted.reserve(n);
  for (std::size_t i = 0; i < n; ++i) sorted.push_back(py_float(double_of(keys[i])));
  return sorted;
}

// Only Strs, sorted in code-point order (their UTF-8 bytes), equal texts in their order; nothing
// for any other items. Runs no other code, so it may read the items of a borrowed list.
// Past the bytes all texts share, the next eight as a big-endian number, with its lowest bits
// replaced by the text's place in the list, make a key unique to each text that orders it but
// among texts whose keys agree above those bits. The keys are sorted as the numbers' keys are (so
// keys that agree above the place stay in the order of places); then each run of keys that agree
// above the place is put in text order (a run is mostly one equal text, already in order).
std::optional<std::vector<PyValue>> sorted_texts(std::span<const PyValue> items) {
  const std::size_t n = items.size();
  const std::uint64_t place_mask = (std::uint64_t{1} << std::bit_width(n - 1)) - 1;
  const auto room = KeySorter::room(n);
  std::uint64_t* const keys = room.get();
  // The first eight bytes of each text; the bytes all share are skipped below, then the keys read
  // again past them.
  std::size_t head = 0;
  {
    const std::string_view first = items.front().str_view();
    std::size_t shortest = first.size();
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!items[i].is_str()) return std::nullopt;
      const std::string_view text = items[i].str_view();
      shortest = std::min(shortest, text.size());
      keys[i] = text_prefix(text);
      differ |= keys[i] ^ keys[0];
    }
    head = std::min<std::size_t>(differ == 0 ? 8 : std::countl_zero(differ) / 8, shortest);
    // Eight more bytes at a time while all texts have them and share them.
    for (std::size_t offset = 8; head == offset; offset += 8) {
      const std::uint64_t first_word = text_prefix(first.substr(offset));
      differ = 0;
      for (const PyValue& item : items) differ |= text_prefix(item.str_view().substr(offset)) ^ first_word;
      head = std::min<std::size_t>(offset + (differ == 0 ? 8 : std::countl_zero(differ) / 8), shortest);
    }
  }
  std::uint64_t low = UINT64_MAX, high = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (head != 0) {
      const std::string_view text = items[i].str_view();
      keys[i] = text_prefix({text.data() + head, text.size() - head});
    }
    keys[i] = (keys[i] & ~place_mask) | i;
    low = std::min(low, keys[i]);
    high = std::max(high, keys[i]);
  }
  if ((low ^ high) > place_mask) KeySorter::sort(keys, n, low, high);
  const auto before = [&items, place_mask](std::uint64_t x, std::uint64_t y) {
    if (const int c = items[x & place_mask].str_view().compare(items[y & place_mask].str_view())) return c < 0;
    return x < y;
  };
  const auto tied = [place_mask](std::uint64_t x, std::uint64_t y) { return (x ^ y) <= place_mask; };
  for (std::uint64_t *run = keys, *const end = keys + n; (run = std::adjacent_find(run, end, tied)) != end;) {
    std::uint64_t* run_end = run + 2;
    while (run_end != end && tied(*run, *run_end)) ++run_end;
    if (!std::is_sorted(run, run_end, before)) std::sort(run, run_end, before);
    run = run_end;
  }
  std::vector<PyValue> sorted;
  sorted.reserve(n);
  for (std::size_t i = 0; i < n; ++i) sorted.push_back(items[keys[i] & place_mask]);
  return sorted;
}

// Only Ints, only Floats without a NaN, or only Strs, sorted by the plain-key paths above.
std::optional<std::vector<PyValue>> sorted_plain(std::span<const PyValue> items) {
  return items.front().is_str() ? sorted_texts(items) : sorted_numbers(items);
}

// A stable merge sort over "x goes before y" = py_compare(x, y) gives Less. The first failed
// comparison stops it; the caller then drops the items, so their order no longer matters.
class Sorter {
 public:
  std::optional<PyError> error;

  bool sort(std::vector<PyValue>& items) {
    if (sort_plain_keys(items)) return true;
    const std::size_t n = items.size();
    PyValue* v = items.data();
    // Short runs by insertion, then merges of doubling width.
    constexpr std::size_t k_run = 16;
    for (std::size_t start = 0; start < n; start += k_run)
      if (!insertion_sort(v + start, v + std::min(n, start + k_run))) return false;
    std::vector<PyValue> buffer;
    for (std::size_t width = k_run; width < n; width *= 2) {
      for (std::size_t start = 0; start + width < n; start += 2 * width)
        if (!merge(v + start, v + start + width, v + std::min(n, start + 2 * width), buffer)) return false;
    }
    return true;
  }

 private:
  // Only Ints, only Floats without a NaN, or only Strs, sorted as plain keys: the order the merge
  // sort gives (equal Ints cannot be told apart, equal Floats such as 0.0 and -0.0 and equal Strs
  // keep their order) without a comparison call per pair. False, with the items untouched, for any
  // other list.
  static bool sort_plain_keys(std::vector<PyValue>& items) {
    auto sorted = sorted_plain(items);
    if (sorted) items.swap(*sorted);
    return sorted.has_value();
  }

  // Whether x goes before y; false with the error kept when the comparison fails.
  bool before(const PyValue& x, const PyValue& y, bool& failed) {
    // The common kinds without building a result.
    if (is_small_int(x) && is_small_int(y)) return x.as_int() < y.as_int();
    if (x.is_float() && y.is_float() && !std::isnan(x.as_float()) && !std::isnan(y.as_float()))
      return x.as_float() < y.as_float();
    if (x.is_str() && y.is_str()) return order_of_texts(x.str_view(), y.str_view()) == PyOrdering::Less;
    auto order = py_compare(x, y);
    if (!order) {
      error = std::move(order).error();
      failed = true;
      return false;
    }
    return *order == PyOrdering::Less;
  }

  bool insertion_sort(PyValue* first, PyValue* last) {
    bool failed = false;
    for (PyValue* i = first + 1; i < last; ++i) {
      if (!before(*i, *(i - 1), failed)) {
        if (failed) return false;
        continue;
      }
      PyValue moving = std::move(*i);
      PyValue* j = i;
      do {
        *j = std::move(*(j - 1));
        --j;
      } while (j > first && before(moving, *(j - 1), failed));
      *j = std::move(moving);
      if (failed) return false;
    }
    return true;
  }

  // Merges the sorted runs [first, middle) and [middle, last); on a tie the left run goes first.
  bool merge(PyValue* first, PyValue* middle, PyValue* last, std::vector<PyValue>& buffer) {
    bool failed = false;
    if (!before(*middle, *(middle - 1), failed)) return !failed;  // already in order
    buffer.assign(std::make_move_iterator(first), std::make_move_iterator(middle));
    PyValue* out = first;
    auto left = buffer.begin();
    PyValue* right = middle;
    while (left != buffer.end() && right != last) {
      if (before(*right, *left, failed))
        *out++ = std::move(*right++);
      else if (failed)
        return false;
      else
        *out++ = std::move(*left++);
    }
    while (left != buffer.end()) *out++ = std::move(*left++);
    return true;
  }
};

PyResult sorted_list(std::vector<PyValue> items, bool reverse) {
  if (items.size() >= 2) {
    Sorter sorter;
    if (!sorter.sort(items)) return std::move(*sorter.error);
  }
  if (reverse) std::reverse(items.begin(), items.end());
  return py_list_new(std::move(items));
}

}  // namespace

PyResult py_sorted(const PyValue& iterable, bool reverse) {
  // Numbers and texts are sorted straight from a list or tuple, without a copy of the items first.
  if (iterable.is_list() || iterable.is_tuple()) {
    std::optional<std::vector<PyValue>> plain;
    {
      const auto items = iterable.items_read();
      if (items->size() >= 2 && py_mem_fits(py_mem_items_bytes(items->size()))) plain = sorted_plain(*items);
    }
    if (plain) {
      if (reverse) std::reverse(plain->begin(), plain->end());
      return py_list_new(std::move(*plain));
    }
  }
  auto items = py_iter(iterable);
  if (!items) return std::move(items).error();
  return sorted_list(std::move(*items), reverse);
}

PyResult py_list_sort(const PyValue& list) {
  if (!list.is_list()) return py_type_error("sort of a non-list");
  std::vector<PyValue> items;
  bool sorted = false;
  {
    const auto read = list.items_read();
    if (read->size() >= 2)
      if (auto plain = sorted_plain(*read)) {
        items.swap(*plain);
        sorted = true;
      }
    if (!sorted) items.assign(read.begin(), read.end());
  }
  if (!sorted && items.size() >= 2) {
    Sorter sorter;
    if (!sorter.sort(items)) return std::move(*sorter.error);
  }
  {
    const auto write = list.items_write();
    std::swap(*write, items);
  }
  // `items` now holds the old vector; released here, after the borrow has ended.
  return py_none();
}

// --- Membership ---

bool py_set_is_subset(std::span<const PyValue> a, std::span<const PyValue> b) {
  PyValueFinder in_b;
  return std::all_of(a.begin(), a.end(), [&](const PyValue& x) { return in_b.contains(b, x); });
}

PyResult py_contains(const PyValue& container, const PyValue& item) {
  switch (container.kind()) {
    case PyKind::Str:
      if (!item.is_str())
        return py_type_error(std::string("'in <string>' requires string as left operand, not ") +
                             py_type_name(item.kind()));
      return py_bool(container.str_view().find(item.str_view()) != std::string_view::npos);
    case PyKind::Dict: {
      if (std::optional<PyError> unhashable = py_unhashable(item)) return *std::move(unhashable);
      const auto pairs = container.dict_read();
      return py_bool(py_dict_find(container, item) < pairs.size());
    }
    case PyKind::Set: {
      if (std::optional<PyError> unhashable = py_unhashable(item)) return *std::move(unhashable);
      const auto items = container.items_read();
      return py_bool(py_set_find(container, item) < items.size());
    }
    case PyKind::List:
    case PyKind::Tuple: {
      const auto items = container.items_read();
      return py_bool(contains_equal(*items, item));
    }
    default: {
      auto items = py_iter(container);
      if (!items) return py_type_error(std::string("argument of type '") + py_type_name(container.kind()) +
                                       "' is not iterable");
      return py_bool(contains_equal(*items, item));
    }
  }
}

// --- Item assignment and dict update ---

PyResult py_setitem_rules(const PyValue& container, const PyValue& key, PyValue&& value) {
  if (container.is_list()) {
    const auto index = py_as_i64(key);
    if (!index) return index.error();
    {
      const auto items = container.items_write();
      const auto n = static_cast<std::int64_t>(items.size());
      const std::int64_t i = *index < 0 ? *index + n : *index;
      if (i < 0 || i >= n) return py_index_error();
      std::swap(items[static_cast<std::size_t>(i)], value);
    }
    return py_none();  // the old item, now in `value`, is released after the borrow
  }
  if (container.is_dict()) return py_dict_setitem(container, key, std::move(value));
  return py_type_error("object does not support item assignment");
}

namespace {

// dict[key] = value past the home-slot fast path: the full search. Out of line, so that the fast path
// of py_dict_setitem saves no registers.
[[gnu::noinline]] PyResult dict_setitem_searched(const PyValue& dict, const PyValue& key, PyValue& value) {
  if (std::optional<PyError> unhashable = py_unhashable(key)) return *std::move(unhashable);
  // Search under a read borrow: the comparison may read this very dict (a key that holds it).
  std::optional<std::size_t> found;
  {
    const auto pairs = dict.dict_read();
    const std::size_t at = py_dict_find(dict, key);
    if (at < pairs.size()) found = at;
  }
  {
    const auto pairs = dict.dict_write_appending();
    if (found)
      std::swap(pairs[*found].second, value);
    else
      pairs->emplace_back(key, std::move(value));
  }
  return py_none();
}

}  // namespace

PyResult py_dict_setitem(const PyValue& dict, const PyValue& key, PyValue&& value) {
  // A Str key found through the index alone runs no other code: no borrow is needed. The old
  // value leaves with `value`.
  auto& cell = const_cast<PyDict&>(dict.payload<PyDict>());
  if (cell.borrow == 0) [[likely]]
    if (PyValue* old = py_dict_str_home_value(cell, key)) [[likely]] {
      swap(*old, value);
      return py_none();
    }
  return dict_setitem_searched(dict, key, value);
}

namespace {

// py_setitem_slow past the Dict's home-slot store: the value copied (or moved) into a value of its
// own that takes the old item or value with it. Apart, so that the store needs no frame.
template <class V>
[[gnu::noinline]] PyResult setitem_taken(const PyValue& container, const PyValue& key, V&& value) {
  PyValue taken(std::forward<V>(value));
  if (container.is_dict()) return dict_setitem_searched(container, key, taken);
  return py_setitem_rules(container, key, std::move(taken));
}

// The store of py_dict_setitem's fast path done here, with no further call.
template <class V>
[[gnu::always_inline]] inline PyResult setitem_slow(const PyValue& container, const PyValue& key, V&& value) {
  if (container.is_dict()) [[likely]] {
    auto& cell = const_cast<PyDict&>(container.payload<PyDict>());
    if (cell.borrow == 0) [[likely]]
      if (PyValue* slot = py_dict_str_home_value(cell, key)) [[likely]] {
        slot->replace_with(std::forward<V>(value));
        return py_none();
      }
  }
  return setitem_taken(container, key, std::forward<V>(value));
}

}  // namespace

PyResult py_setitem_slow(const PyValue& container, const PyValue& key, const PyValue& value) {
  return setitem_slow(container, key, value);
}

PyResult py_setitem_slow(const PyValue& container, const PyValue& key, PyValue&& value) {
  return setitem_slow(container, key, std::move(value));
}

PyResult py_dict_update(const PyValue& target, const PyValue& source) {
  if (source.is_dict()) {
    std::vector<PyPair> pairs;
    {
      const auto read = source.dict_read();
      pairs.assign(read.begin(), read.end());
    }
    for (PyPair& p : pairs) {
      auto stored = py_setitem(target, p.first, std::move(p.second));
      if (!stored) return stored;
    }
    return py_none();
  }
  if (!source.is_list() && !source.is_tuple()) return py_type_error("'object' is not a mapping");
  auto items = py_iter(source);
  if (!items) return std::move(items).error();
  for (const PyValue& item : *items) {
    auto pair = py_iter(item);
    if (!pair) return std::move(pair).error();
    if (pair->size() != 2) {
      return py_value_error("dictionary update sequence element has length " + std::to_string(pair->size()) +
                            "; 2 is required");
    }
    auto stored = py_setitem(target, (*pair)[0], std::move((*pair)[1]));
    if (!stored) return stored;
  }
  return py_none();
}

// --- Sets from iterables ---

std::vector<PyValue> py_unique_values(std::vector<PyValue> values) {
  PyValueFinder kept_values;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (kept_values.contains(std::span<const PyValue>(values.data(), kept), values[i])) continue;
    if (kept != i) values[kept] = std::move(values[i]);
    ++kept;
  }
  values.resize(kept);
  return values;
}

PyResult py_set_of(std::vector<PyValue> items) {
  for (const PyValue& item : items)
    if (std::optional<PyError> unhashable = py_unhashable(item)) return *std::move(unhashable);
  return py_set_new(py_unique_values(std::move(items)));
}

PyResult py_set_from_iterable(const PyValue& iterable) {
  auto items = py_iter(iterable);
  if (!items) return std::move(items).error();
  return py_set_of(std::move(*items));
}

}  // namespace telvar
