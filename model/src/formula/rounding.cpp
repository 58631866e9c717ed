#include "formula/rounding.h"

#include <charconv>
#include <vector>

namespace telvar::model {

namespace {

// float(format(x, '.12g')) of a finite Float: the 12 significant digits, correctly rounded (ties to
// even, as format rounds), read back correctly rounded; only the layout of the text differs.
double round_to_12_digits(double x) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 11);
  double r = 0.0;
  std::from_chars(text, written.ptr, r);
  return r;
}

}  // namespace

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
  const bool z = value == 0;
  if (z || !isfinite(value)) return z ? V(0.0) : value;
  if (v.is_float()) [[likely]]
    return V(round_to_12_digits(v.as_float())) + 0.0;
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
