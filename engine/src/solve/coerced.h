// One request input read to its declared input type. The solve pipeline's coercion makes these; the
// runtime turns each into a fresh value (py_value_from_input) and never changes one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/name_word.h"

namespace telvar {

// Node names are texts even when they were written as numbers.
struct CoercedEdge {
  std::string from;
  std::string to;
  std::optional<double> weight;

  friend bool operator==(const CoercedEdge&, const CoercedEdge&) = default;
};

// The kinds in their declared order; the position is the index of Coerced::value.
enum class CoercedKind : std::uint8_t { Number, Integer, Text, Boolean, Vector, Matrix, Edges };

struct Coerced {
  using Matrix = std::vector<std::vector<double>>;
  using Edges = std::vector<CoercedEdge>;
  using Value = std::variant<double, std::int64_t, std::string, bool, std::vector<double>, Matrix, Edges>;

  // Named makers: a plain converting constructor would mix up double, int64_t and bool.
  static Coerced number(double x) { return Coerced{Value(std::in_place_index<0>, x)}; }
  static Coerced integer(std::int64_t n) { return Coerced{Value(std::in_place_index<1>, n)}; }
  static Coerced text(std::string s) { return Coerced{Value(std::in_place_index<2>, std::move(s))}; }
  static Coerced boolean(bool b) { return Coerced{Value(std::in_place_index<3>, b)}; }
  static Coerced vector(std::vector<double> v) { return Coerced{Value(std::in_place_index<4>, std::move(v))}; }
  static Coerced matrix(Matrix rows) { return Coerced{Value(std::in_place_index<5>, std::move(rows))}; }
  static Coerced edges(Edges e) { return Coerced{Value(std::in_place_index<6>, std::move(e))}; }

  CoercedKind kind() const { return static_cast<CoercedKind>(value.index()); }

  // Each accessor expects its kind (std::get throws std::bad_variant_access otherwise).
  double as_number() const { return std::get<0>(value); }
  std::int64_t as_integer() const { return std::get<1>(value); }
  const std::string& as_text() const { return std::get<2>(value); }
  bool as_boolean() const { return std::get<3>(value); }
  const std::vector<double>& as_vector() const { return std::get<4>(value); }
  const Matrix& as_matrix() const { return std::get<5>(value); }
  const Edges& as_edges() const { return std::get<6>(value); }

  friend bool operator==(const Coerced&, const Coerced&) = default;

  Value value;
};

// The inputs of one solve by symbol, one entry per symbol (a later value replaces an earlier one). Lookups
// are by exact name; a few entries at most, so an ordered map serves.
using CoercedInputs = std::map<std::string, Coerced, NameLess>;

}  // namespace telvar
