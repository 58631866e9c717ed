#include "formula/rounding.h"

#include <vector>

namespace telvar::model {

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
  return float_of(format(value, ".12g")) + 0.0;
}

V orv_round_outputs(const V& d) {
  const V pairs = d.method("items");
  std::vector<PyPair> out;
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
