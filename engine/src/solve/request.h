// The values that a request gives its inputs, as the engine holds them: one JSON value of a request turned
// into an InputValue, the named inputs of a SolveRequest, and the small readings that the solve pipeline
// applies before coercion: a number with the unit written after it, the relation symbol a request name
// designates, and the inputs an answer keeps.
//
// --- InputValue ---
// --- Requests ---
// --- Readings of request values ---
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/json.h"

namespace telvar {

struct Model;
struct RelationSymbol;

// --- InputValue ---

// The variants in their declared order; the position is the index of InputValue::value.
enum class InputValueKind : std::uint8_t { Json, Text, Int, Float };

// One input value of a request. A Json value never holds a bare number or string at its top level: those
// are always Int, Float or Text (engine_input_value_from_json makes sure of it).
struct InputValue {
  using Value = std::variant<Json, std::string, std::int64_t, double>;

  // Named makers: a plain converting constructor would mix up int64_t and double. `json` takes null, a
  // boolean, an array or an object; a number or a string there is a defect of the caller.
  static InputValue json(Json j);
  static InputValue text(std::string s) { return InputValue{Value(std::in_place_index<1>, std::move(s))}; }
  static InputValue integer(std::int64_t n) { return InputValue{Value(std::in_place_index<2>, n)}; }
  static InputValue real(double x) { return InputValue{Value(std::in_place_index<3>, x)}; }

  InputValueKind kind() const { return static_cast<InputValueKind>(value.index()); }
  bool is_json() const { return value.index() == 0; }
  bool is_text() const { return value.index() == 1; }
  bool is_int() const { return value.index() == 2; }
  bool is_float() const { return value.index() == 3; }

  // Each accessor expects its kind (std::get throws std::bad_variant_access otherwise).
  const Json& as_json() const { return std::get<0>(value); }
  const std::string& as_text() const { return std::get<1>(value); }
  std::int64_t as_int() const { return std::get<2>(value); }
  double as_float() const { return std::get<3>(value); }

  friend bool operator==(const InputValue&, const InputValue&) = default;

  Value value;
};

// --- Requests ---

// One stated value under the name the caller wrote; a request may name an input twice.
struct NamedInput {
  std::string name;
  InputValue value;
};

// What engine_solve takes besides the Model.
struct SolveRequest {
  std::string key;                    // a procedure's or a relation's key
  std::vector<NamedInput> inputs;     // in the caller's order
  std::optional<std::string> target;  // absent: the engine chooses
};

// An input as an answer keeps it (never written as JSON).
struct AnswerInput {
  std::string symbol;
  std::string si_unit;  // SI unit of the symbol's kind; empty when unknown
  double value = 0.0;   // in SI units
  std::string text;     // the unit as the request wrote it; empty when none was given
};

// --- Readings of request values ---

// A JSON number whose text is a signed 64-bit integer gives Int (so -0 is Int 0); any other number gives
// Float, NaN when its text does not read to a finite double (1e999); a string gives Text; null, booleans,
// arrays and objects give Json holding a copy. Never fails.
InputValue engine_input_value_from_json(const Json& value);
// The same, taking over an array or object without a copy.
InputValue engine_input_value_from_json(Json&& value);

struct SplitQuantity {
  double number;
  std::string unit;
};

// The number of a value and the unit written after it: Int and Float take `default_unit`; a Text is read
// as a leading decimal number (an optional sign, digits with an optional point part, an exponent only when
// complete) and the trimmed rest as its unit ("3 km" -> 3, "km"; "12" -> 12, default). Nothing for a Json
// value and for a text that does not begin with a number.
std::optional<SplitQuantity> engine_split_quantity(const InputValue& value, std::string_view default_unit);

// The relation symbol that a request name designates: the exact name, then a "kind/role" pair, then the
// symbol of the only matching kind, then a label of the pack's vocabulary, then a symbol's description.
// Nothing when no symbol or several fit.
std::optional<std::string> engine_resolve_input_name(std::span<const RelationSymbol> symbols, const Model& model,
                                                     std::string_view name);

// One AnswerInput per listed name, in order, with the SI unit of the relation symbol's kind. Every listed
// name must have an entry in `si_values`; a missing one is a defect of the caller.
std::vector<AnswerInput> engine_answer_inputs_build(std::span<const std::string> names,
                                                    std::span<const RelationSymbol> symbols, const Model& model,
                                                    const std::unordered_map<std::string, double>& si_values,
                                                    const std::unordered_map<std::string, std::string>& given_units);

}  // namespace telvar
