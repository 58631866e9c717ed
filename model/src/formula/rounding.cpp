#include "formula/rounding.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace telvar::model {

namespace {

// x correctly rounded to `digits` significant digits (1 to 17) through the text (ties to even, as format
// rounds), read back correctly rounded: float(format(x, '.12g')) for 12, only the layout of the text
// differing.
double round_to_digits(double x, int digits) {
  char text[40];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, digits - 1);
  double r = 0.0;
  std::from_chars(text, written.ptr, r);
  return r;
}

double round_to_12_digits_by_text(double x) { return round_to_digits(x, 12); }

// The powers of ten a double holds exactly.
constexpr double k_exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The same double without the text, for magnitudes in [1e-11, 1e12): with p = 10^k exact and
// y = |x|·p in (1e11, 1e12), the 12 digits are the integer n nearest to y, and the answer is n / p, one
// correctly rounded division of two exact doubles, as reading the text back gives. y is held exactly
// as hi + lo (the fma gives the product's rounding error); a y within reach of a tie or of the ends
// of the range goes through the text.
double round_to_12_digits(double x) {
  const double ax = std::fabs(x);
  if (!(ax >= 1e-11 && ax < 1e12)) return round_to_12_digits_by_text(x);
  // floor(log10 |x|) from the binary exponent, possibly one too low; corrected below.
  const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(ax) >> 52) & 0x7FF) - 1023;
  int k = 11 - ((e2 * 78913) >> 18);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (k < 0 || k > 22) break;
    const double p = k_exact_powers_of_ten[k];
    const double hi = ax * p;
    if (hi >= 1e12) {
      --k;
      continue;
    }
    if (!(hi > 1e11)) break;
    const double lo = std::fma(ax, p, -hi);
    // hi < 2^52: adding and taking away 2^52 rounds it to an integer, ties to even.
    const double n = (hi + 0x1p52) - 0x1p52;
    const double off = (hi - n) + lo;  // hi - n is exact
    // |off| < 0.5 after rounding means the exact y - n is inside (-0.5, 0.5) too.
    if (!(std::fabs(off) < 0.5)) break;
    return std::copysign(n / p, x);
  }
  return round_to_12_digits_by_text(x);
}

}  // namespace

// The rounding is monotonic, so the two ends of the interval agreeing settles every value between.
bool orv_round12_settled(double x, double error) {
  if (!std::isfinite(x) || !(error >= 0.0)) return false;
  // A little more than the error, for the rounding of the two ends themselves.
  const double widened = error + std::fabs(x) * 0x1p-51;
  const double low = x - widened;
  const double high = x + widened;
  if (!std::isfinite(low) || !std::isfinite(high)) return false;
  // An interval about zero holds values of both signs.
  if (low <= 0.0 && high >= 0.0) return false;
  return round_to_12_digits(low) == round_to_12_digits(high);
}

std::optional<double> orv_round_to_settled_digits(double x, double error) {
  if (orv_round12_settled(x, error)) return round_to_12_digits(x);
  if (!std::isfinite(x) || !(error >= 0.0)) return std::nullopt;
  const double widened = error + std::fabs(x) * 0x1p-51;
  const double low = x - widened;
  const double high = x + widened;
  if (low <= 0.0 && high >= 0.0) return std::nullopt;
  // Fewer digits need not settle where more do (1.5 ± 1e-6 settles at 5 digits, not at 1): each count is tried.
  for (int digits = 11; digits >= 1; --digits)
    if (round_to_digits(low, digits) == round_to_digits(high, digits)) return round_to_digits(x, digits);
  return std::nullopt;
}

V orv_round12(const V& value) {
  const PyValue& v = value.py();
  if (v.is_bool() || v.is_str() || v.is_none() || v.is_int() || v.is_bigint()) return value;
  if (py_is_sequence(v)) {
    std::vector<PyValue> items;
    {
      const auto src = v.items_read();
      items.reserve(src.size());
      for (const PyValue& item : src) items.push_back(orv_round12(V(item)).py());
    }
    return V(py_list_new(std::move(items)));
  }
  if (v.is_float()) [[likely]] {
    // The steps below for a Float, with math.isfinite's answer read directly.
    const double x = v.as_float();
    if (x == 0.0) return V(0.0);
    if (!std::isfinite(x)) return value;
    return V(round_to_12_digits(x)) + 0.0;
  }
  const bool z = value == 0;
  if (z || !isfinite(value)) return z ? V(0.0) : value;
  return float_of(format(value, ".12g")) + 0.0;
}

namespace {

// A dict of the same keys, in the same order, each value through orv_round12; `split` gives an
// item's key and value.
template <class Items, class Split>
V rounded_dict(const Items& items, Split split) {
  std::vector<PyPair> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    const auto& [key, value] = split(item);
    out.emplace_back(key, orv_round12(V(value)).py());
  }
  return V(py_dict_new(std::move(out)));
}

}  // namespace

V orv_round_outputs(const V& d) {
  // A dict's pairs are read in place, in the order d.items() gives them.
  if (d.py().is_dict()) [[likely]]
    return rounded_dict(*d.py().dict_read(), [](const PyPair& pair) -> const PyPair& { return pair; });
  const V pairs = d.method("items");
  return rounded_dict(pairs.py().items_read(), [](const PyValue& pair) {
    const auto& kv = pair.tuple_items();
    return std::pair<const PyValue&, const PyValue&>(kv[0], kv[1]);
  });
}

}  // namespace telvar::model
