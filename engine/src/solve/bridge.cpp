#include "solve/bridge.h"

// --- JSON form of a value ---
// --- Inputs to values ---

#include <algorithm>
#include <string>

#include "runtime/convert.h"
#include "runtime/payloads.h"
#include "runtime/text.h"
#include "symbolic/sym.h"

namespace telvar {

// --- JSON form of a value ---

namespace {

// A finite double as a JSON float; -0.0 is written as 0.0, a non-finite value becomes null.
Json json_float(double x) { return Json(x + 0.0); }

Json expr_json(const SymExpr& e) {
  std::vector<PyValue> symbols;
  sym_free_symbols(e, symbols);
  if (symbols.empty())
    if (const std::optional<double> x = sym_expr_eval_f64(e)) return json_float(*x);
  return Json(sym_expr_str(e));
}

// Walks a value tree. A List, Set or Dict already open on the way down (a container that holds
// itself) and containers nested deeper than a JSON reader accepts become null, so the walk always
// ends and its text always reads back.
class JsonWalk {
 public:
  Json convert(const PyValue& v) {
    switch (v.kind()) {
      case PyKind::None:
      case PyKind::Function:
      case PyKind::Pattern:
      case PyKind::Match:
      case PyKind::NoValue:
        return Json();
      case PyKind::Bool:
        return Json(v.as_bool());
      case PyKind::Int:
        return Json(v.as_int());
      case PyKind::BigInt: {
        const auto digits = py_bigint_to_decimal(v.as_mpz());
        if (!digits) return Json();  // past the digit limit
        return Json::integer_text(*digits);
      }
      case PyKind::Float:
        return json_float(v.as_float());
      case PyKind::Complex: {
        if (open_.size() >= json_max_depth) return Json();
        Json parts = Json::object();
        parts.set("re", json_float(v.complex_re()));
        parts.set("im", json_float(v.complex_im()));
        return parts;
      }
      case PyKind::Fraction:
        return json_float(py_fraction_to_f64(v.as_fraction()));  // null beyond the double range
      case PyKind::Str:
        return Json(v.str_view());
      case PyKind::List:
      case PyKind::Set:
      case PyKind::Tuple:
        return array(v);
      case PyKind::Dict:
        return object(v);
      case PyKind::Expr:
        return expr_json(py_as_expr(v));
      case PyKind::Poly:
        return Json(sym_expr_str(*sym_poly_as_expr(py_as_poly(v))));
      case PyKind::Mpf:
        return json_float(mp_to_f64(py_as_mpf(v).value));
    }
    return Json();
  }

 private:
  // Marks `v` open for the guard's lifetime; false when it may not be entered.
  bool enter(const PyValue& v) {
    if (open_.size() >= json_max_depth) return false;
    const PyHeap* h = v.heap();
    if (!v.is_tuple() && std::find(open_.begin(), open_.end(), h) != open_.end()) return false;
    open_.push_back(h);
    return true;
  }

  Json array(const PyValue& v) {
    if (!enter(v)) return Json();
    Json out = Json::array();
    {
      const auto items = v.items_read();
      out.items().reserve(items.size());
      for (const PyValue& item : items) out.push_back(convert(item));
    }
    open_.pop_back();
    return out;
  }

  Json object(const PyValue& v) {
    if (!enter(v)) return Json();
    Json out = Json::object();
    {
      const auto pairs = v.dict_read();
      // Keys equal as texts (1 and '1') share one entry: the later value, in the first one's place.
      for (const PyPair& p : pairs) out.set(py_str(p.first), convert(p.second));
    }
    open_.pop_back();
    return out;
  }

  std::vector<const PyHeap*> open_;  // containers on the way down from the root
};

}  // namespace

Json py_to_json(const PyValue& value) { return JsonWalk().convert(value); }

std::vector<Json> py_to_json_each(std::span<const PyValue> values) {
  std::vector<Json> out;
  out.reserve(values.size());
  for (const PyValue& v : values) out.push_back(py_to_json(v));
  return out;
}

// --- Inputs to values ---

namespace {

PyValue edge_value(const CoercedEdge& edge) {
  std::vector<PyValue> parts;
  parts.reserve(3);
  parts.push_back(py_str_new(edge.from));
  parts.push_back(py_str_new(edge.to));
  if (edge.weight) parts.push_back(py_float(*edge.weight));
  return py_tuple_new(std::move(parts));
}

}  // namespace

PyValue py_value_from_input(const Coerced& input) {
  switch (input.kind()) {
    case CoercedKind::Number:
      return py_float(input.as_number());
    case CoercedKind::Integer:
      return py_int(input.as_integer());
    case CoercedKind::Text:
      return py_str_new(input.as_text());
    case CoercedKind::Boolean:
      return py_bool(input.as_boolean());
    case CoercedKind::Vector:
      return py_list_from_f64s(input.as_vector());
    case CoercedKind::Matrix: {
      std::vector<PyValue> rows;
      rows.reserve(input.as_matrix().size());
      for (const std::vector<double>& row : input.as_matrix()) rows.push_back(py_list_from_f64s(row));
      return py_list_new(std::move(rows));
    }
    case CoercedKind::Edges: {
      std::vector<PyValue> edges;
      edges.reserve(input.as_edges().size());
      for (const CoercedEdge& edge : input.as_edges()) edges.push_back(edge_value(edge));
      return py_list_new(std::move(edges));
    }
  }
  return py_none();
}

}  // namespace telvar
