// The model pack: one JSON text embedded in the program that describes the model to the engine (its
// capabilities with their inputs and outputs, documented questions, quantity kinds, phrase vocabulary and
// relations). pack_load reads it once into the Model record, which every consumer then reads; the model's
// registration fills in the two entry points afterwards and never changes the record again.
//
// --- Entry points ---
// --- Capabilities ---
// --- Kinds and labels ---
// --- Relations ---
// --- Model ---
// --- Loading and reading ---
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "coerced.h"
#include "expr.h"
#include "base/json.h"
#include "base/result.h"
#include "units.h"

namespace telvar {

// --- Entry points ---
// The records that cross the two entry points are declared by their own headers (the procedure result by
// the solve pipeline, the figure records by the figure planner); the pack only names them.

struct ProcedureResult;
struct FigureContext;
struct Figure;

// Runs the capability `id` on the solve's coerced inputs. A plain function (no state): the model stores
// its procedure runner here.
using ProcedureRunner = ProcedureResult (*)(const std::string& id, const CoercedInputs& inputs);
// Draws the model's own figures for the capability named in the context; re-solves made by the model's
// figure builders count on the context's solve counter, hence the mutable reference.
using FigureDispatcher = std::vector<Figure> (*)(FigureContext& context);

// --- Capabilities ---

// One bound of a number input: the value and the text shown for it ("1", "0.5", "1e-06").
struct InputBound {
  double value = 0.0;
  std::string text;
};

// What an angle input in degrees measures, from its data's "angle" ("latitude", "longitude", "azimuth",
// "signed"): the range it keeps to when no bound is declared.
enum class InputAngle : std::uint8_t { None, Latitude, Longitude, Azimuth, Signed };

// The angle named by a data word; nothing for another word.
std::optional<InputAngle> pack_input_angle(std::string_view word);

struct InputSpec {
  std::string symbol;
  std::string kind;  // a quantity kind name, or "number" for a plain number
  std::string meaning;
  bool required = true;
  std::string type;  // "number", "integer", "choice", "text", "vector", "matrix", "edges", ...
  std::vector<std::string> choices;
  std::optional<InputBound> min;
  std::optional<InputBound> max;
  InputAngle angle = InputAngle::None;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
};

struct OutputSpec {
  std::string symbol;
  std::string kind;  // a quantity kind name, "number", or another word such as "text"
  std::string meaning;
  std::optional<ExprNode> expr;
  // What an answer notes when this output comes out below zero (a variance that least squares drove
  // negative); empty for none.
  std::string below_zero_note = {};
  std::string type = {};  // what the value holds when not a plain value: "edges" (a list of [from, to] pairs)
};

// The value of `diff` must satisfy `op` against zero.
struct Condition {
  std::string text;
  ExprNode diff;
  std::string op;
};

struct Equation {
  ExprNode lhs;
  ExprNode rhs;
};

// One procedure of the pack.
struct Capability {
  std::string key;  // the capability id
  std::string name;
  std::string method;
  std::string primary;  // the symbol of the main output
  std::vector<InputSpec> inputs;
  std::vector<OutputSpec> outputs;
  std::vector<Condition> conditions;
  std::vector<Equation> equations;
  std::vector<std::string> assumptions;
  std::string structured_example;
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
  bool native = false;  // computed by the model's procedure runner, not from output expressions
};

// --- Kinds and labels ---

struct Kind {
  std::string name;
  std::string unit;  // the SI unit text; "1" for pure numbers
  Dimension dim;
  bool difference = false;  // converted to SI without the unit's offset
};

struct Label {
  std::string kind;
  std::string role;  // "plain", "initial", "radius", ...
};

// Lets the maps be searched with a string_view without building a string.
struct PackKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using PackMap = std::unordered_map<std::string, V, PackKeyHash, std::equal_to<>>;

// --- Relations ---

struct SymbolDefault {
  double value = 0.0;
  std::string unit;
  std::optional<std::string> assumption;
  std::vector<std::string> unless;
};

struct RelationSymbol {
  std::string name;
  std::string kind;
  std::string role;  // "plain" when the pack gives none
  std::string sign;  // "any" when the pack gives none
  std::string desc;
  std::optional<SymbolDefault> default_;  // "default" in the pack
};

struct RelationForm {
  std::vector<ExprNode> variants;
  std::vector<ExprNode> terms;
  std::vector<ExprNode> bounded_terms;
  ExprNode form;
  std::optional<ExprNode> alt;
};

struct Relation {
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<RelationSymbol> symbols;  // in the order of the relation's "order" list
  std::vector<std::string> assumptions;
  std::vector<std::string> requires_;  // "requires" in the pack
  std::vector<std::string> excludes;
  std::vector<ExprNode> residual_terms;
  std::vector<ExprNode> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
  PackMap<std::vector<RelationForm>> forms;  // by target symbol
  bool dimensions_consistent = false;
};

// --- Model ---

// A JSON value of the pack. Loaded with the place of its text, the holder keeps the text and parses it on
// first use (from any thread); the text must then outlive the holder, as the embedded pack does. A copy
// holds the value as read (the text is read first); a move takes it as it is.
class PackLazyJson {
 public:
  PackLazyJson() = default;
  PackLazyJson(Json value) : value_(std::move(value)) {}
  // A text that does not parse, or whose value is of another kind than a non-null `otherwise`, reads as
  // `otherwise`. The build checked that the whole pack loads, so the embedded texts do parse.
  static PackLazyJson deferred(std::string_view text, Json otherwise);
  PackLazyJson(const PackLazyJson& other) : value_(other.value()) {}
  PackLazyJson(PackLazyJson&& other) noexcept = default;
  PackLazyJson& operator=(const PackLazyJson& other);
  PackLazyJson& operator=(PackLazyJson&& other) noexcept = default;

  const Json& value() const;
  Json& value();
  operator const Json&() const { return value(); }
  const Json* find(std::string_view key) const { return value().find(key); }
  bool is_null() const { return value().is_null(); }
  bool is_object() const { return value().is_object(); }
  std::size_t size() const { return value().size(); }

 private:
  std::string_view text_;
  std::unique_ptr<std::once_flag> read_;  // set while there is a text to read
  mutable Json value_;
};

// The documented questions, read by the question reader. A pack loaded with the place of its forms reads
// them on first use: a solve never asks for them, and they are over half the pack.
class PackForms {
 public:
  PackForms() : list_(Json::array()) {}
  explicit PackForms(std::vector<Json> items);
  static PackForms deferred(std::string_view text);

  const std::vector<Json>& items() const { return list_.value().items(); }
  std::vector<Json>& items() { return list_.value().items(); }
  std::vector<Json>::const_iterator begin() const { return items().begin(); }
  std::vector<Json>::const_iterator end() const { return items().end(); }
  std::size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const Json& operator[](std::size_t i) const { return items()[i]; }
  void pop_back() { items().pop_back(); }

 private:
  PackLazyJson list_;  // always a list
};

// The record text of one procedure and the text of its key, both views into the pack text.
struct PackRecordText {
  std::string_view key;
  std::string_view text;
};

// The procedures in pack order. A pack loaded with the places of their records keeps the texts and reads a
// record on first use (from any thread): a solve reads the one it runs, the question reader all of them.
// Walking the list, copying it or changing it reads them all first. The texts must outlive the holder.
class PackProcedures {
 public:
  PackProcedures() = default;
  PackProcedures(std::vector<Capability> items) : items_(std::move(items)) {}
  PackProcedures(std::initializer_list<Capability> items) : items_(items) {}
  static PackProcedures deferred(std::vector<PackRecordText> records);
  PackProcedures(const PackProcedures& other) : items_(other.items()) {}
  PackProcedures(PackProcedures&& other) noexcept = default;
  PackProcedures& operator=(const PackProcedures& other);
  PackProcedures& operator=(PackProcedures&& other) noexcept = default;

  const std::vector<Capability>& items() const;
  std::vector<Capability>& items();
  // The first procedure with the key, read alone when the records are not read yet; nullptr when none.
  const Capability* find(std::string_view key) const;
  std::size_t size() const { return deferred_ ? deferred_->records.size() : items_.size(); }
  bool empty() const { return size() == 0; }
  std::vector<Capability>::const_iterator begin() const { return items().begin(); }
  std::vector<Capability>::const_iterator end() const { return items().end(); }
  std::vector<Capability>::iterator begin() { return items().begin(); }
  std::vector<Capability>::iterator end() { return items().end(); }
  const Capability& operator[](std::size_t i) const { return items()[i]; }
  Capability& operator[](std::size_t i) { return items()[i]; }
  void push_back(Capability cap) { items().push_back(std::move(cap)); }
  operator std::span<const Capability>() const { return items(); }

 private:
  struct Deferred {
    std::vector<PackRecordText> records;
    std::unique_ptr<std::once_flag[]> read;  // one per record
    std::once_flag all;
  };
  const Capability& read(std::size_t i) const;

  std::unique_ptr<Deferred> deferred_;  // set while there are texts to read
  mutable std::vector<Capability> items_;  // sized to the records when deferred
};

struct Model {
  std::string model;         // the model id
  std::string distribution;  // the model id joined to the maker's word
  std::string version;
  std::vector<Relation> relations;
  PackProcedures procedures;  // pack order; the first equal key wins a lookup
  PackForms forms;                     // documented questions, read by the question reader
  PackLazyJson terms;                  // the question reader's vocabulary; null when the pack has none
  PackMap<Kind> kinds;
  PackMap<Label> labels;
  ProcedureRunner procedure_runner = nullptr;    // empty after pack_load
  FigureDispatcher figure_dispatcher = nullptr;  // empty after pack_load
};

// --- Loading and reading ---

// Reads a pack text into a Model with both entry points empty. Tolerant of what it does not need (a missing
// text or list is empty, a value of the wrong JSON kind counts as missing, non-text list items are skipped);
// it refuses structural faults only. Failures have kind "PackError" and a fixed message: the JSON reader's
// message, "no kinds", "bad dimension of {name}", "no relations", "no symbols", "no entry found for key",
// the float reader's "cannot parse float from empty string" / "invalid float literal", "{key}: bad default",
// "no forms", "bad forms", "expected a list", or a message of the expression reader.
Result<Model> pack_load(std::string_view text);
// Where the build placed the parts of a pack text that are read on first use: the top-level forms list,
// the terms, the top-level procedures list and each procedure's record with its key (views into the pack
// text).
struct PackPlaces {
  std::string_view forms;
  std::string_view terms;
  std::string_view procedures;
  std::vector<PackRecordText> records;
};
// The same, with the places the build recorded: the rest is read now, the forms, the terms and each
// procedure on first use, so `text` must outlive the model. A part that is not where it is said to be in
// `text` is read now; so are the procedures when any record is not inside their list.
Result<Model> pack_load(std::string_view text, const PackPlaces& places);

// The procedure or the relation with the key, the first in pack order; nullptr when there is none.
const Capability* pack_capability(const Model& model, std::string_view key);
const Relation* pack_relation(const Model& model, std::string_view key);
// The kind's SI unit text; empty for "number" and for a kind the model lacks.
std::string pack_kind_unit(const Model& model, std::string_view kind);
// A pack name (a kind, a symbol) as shown to people: every "_" a space.
std::string pack_display_name(std::string_view name);
// The text under `key`; empty when `value` is not an object, the key is missing or not a string.
std::string pack_string(const Json& value, std::string_view key);
// The texts of the list under `key`, in order, skipping items that are not strings; empty when `value` is
// not an object, the key is missing or its value is not a list.
std::vector<std::string> pack_string_list(const Json& value, std::string_view key);
// Every item of a list read as an expression; "expected a list" when `value` is not a list (a missing key
// passes null), else the message of the first item that fails.
Result<std::vector<ExprNode>> pack_expr_list(const Json& value);

}  // namespace telvar
