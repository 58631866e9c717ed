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

V orv_round_outputs(const V& d) {
  std::vector<PyPair> out;
  // A dict's pairs are read in place, in the order d.items() gives them.
  if (d.py().is_dict()) [[likely]] {
    const auto pairs = d.py().dict_read();
    out.reserve(pairs->size());
    for (const PyPair& pair : *pairs) out.emplace_back(pair.first, orv_round12(V(pair.second)).py());
    return V(py_dict_new(std::move(out)));
  }
  const V pairs = d.method("items");
  {
    const auto items = pairs.py().items_read();
    out.reserve(items.size());
    for (const PyValue& pair : items) {
      const auto& kv = pair.tuple_items();
      out.emplace_back(kv[0], orv_round12(V(kv[1])).py());
    }
  }
  return V(py_dict_new(std::move(out)));
}

}  // namespace telvar::model
