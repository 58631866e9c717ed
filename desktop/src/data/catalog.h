// The catalog of this program's model: per capability its title, purpose, formula (styled runs and a math
// tree), conditions, outputs, worked example and explanation templates, keyed by capability id. Built from
// the embedded text on first use and shared read-only afterwards.
//
// --- Records ---
// --- Reading ---
// --- Lookups ---
// --- Texts ---
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

struct IndexCap;
struct IndexModel;

// --- Records ---

// Lets the maps be searched with a string_view without building a string.
struct CatalogKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using CatalogMap = std::unordered_map<std::string, V, CatalogKeyHash, std::equal_to<>>;

// One styled run of a formula: 0 plain, 1 superscript, 2 subscript; other styles show as plain.
struct EqRun {
  std::string text;
  std::uint8_t style = 0;
};

struct Output {
  std::string symbol;
  std::string meaning;  // often with the unit in brackets
  std::string unit;     // "m", "m^2", "K" or empty
};

// A worked-example input: its value and unit as texts ("52.2", "").
struct ExampleValue {
  std::string value;
  std::string unit;
};

struct CapData {
  std::string name;  // the title, the same as the index's
  std::string kind;
  std::string purpose;
  std::vector<EqRun> eq;
  std::vector<Json> conditions;              // texts in the embedded catalog
  std::vector<std::optional<Json>> cond_math;  // one math tree per condition, none where it has no math form
  std::vector<Output> outputs;
  std::string question;  // the worked-example question in words
  std::optional<Json> math;
  std::optional<std::string> target;
  CatalogMap<ExampleValue> example;  // by input symbol
};

// Explanation templates with {in:symbol}, {out:symbol} and {val:symbol} placeholders.
struct Explain {
  std::optional<std::string> short_;  // one sentence ("short" in the text)
  std::optional<std::string> standard;
};

struct Catalog {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  CatalogMap<CapData> caps;
  CatalogMap<Explain> explain;
};

// --- Reading ---

// One catalog text; the error names the place of the fault. The keys field, summary and topics are skipped.
Result<Catalog> read_catalog(std::string_view text);

// A catalog text that the build made and checked, so one that does not read is a defect: throws
// Defect("the bundled catalog is valid: ..."), rather than hide every capability behind an empty catalog.
Catalog bundled_catalog(std::string_view text);

// --- Lookups ---

// The catalog of the model `model_id` (byte for byte "orvalis"), or nullptr for any other id.
const Catalog* data_catalog(std::string_view model_id);
// This program's catalog, read with bundled_catalog on first use; after a defect a later call tries again.
const Catalog& data_own_catalog();

const CapData* catalog_cap(const Catalog& catalog, std::string_view cap_id);
const Explain* catalog_explain(const Catalog& catalog, std::string_view cap_id);

// The first non-empty worked-example question of the capabilities of one topic, in their order.
std::optional<std::string> data_first_cap_question(const Catalog& catalog, const std::vector<IndexCap>& caps);
// The first worked-example question of a model's capabilities in topic order, across topics; nothing when
// no capability has one.
std::optional<std::string> model_example_question(const Catalog& catalog, const IndexModel& model);
// The same for the embedded index and catalog; nothing for a model other than this program's.
std::optional<std::string> data_model_example_question(std::string_view model_id);

// --- Texts ---

// The formula as plain text: superscripts as "^(...)", subscripts as "_(...)".
std::string eq_plain_text(const std::vector<EqRun>& eq);
// A condition as text: a JSON text shows its characters, any other value its compact JSON.
std::string condition_text(const Json& condition);

}  // namespace telvar::desktop
