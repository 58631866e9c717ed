/*
 * Turns the catalog text into typed records and answers lookups on them. read_catalog parses the
 * text to raw JSON, then walks it through one reader per record; each reader extends a `where`
 * path, so a fault names its place, such as "caps.x.outputs[1].unit". A reader reports a fault by
 * throwing RecordFault, which read_catalog turns into an error value. data_own_catalog keeps one
 * catalog for the life of the program, and the lookups return pointers into the catalog they are
 * given. Order across capabilities is taken from the index, because the maps here have none.
 */
#include "catalog.h"

// --- Reading records ---
// --- Catalog ---
// --- Lookups ---
// --- Texts ---

#include <array>

#include "diagnostics/identity.h"
#include "model_index.h"
#include "record_reader.h"
#include "runner/model_data.h"

namespace telvar::desktop {

// --- Reading records ---

namespace {

// The readers take fields by position, f[0] being the first name here, so a change of order in one
// of these arrays must be matched in its reader.
constexpr std::array<std::string_view, 6> k_catalog_fields = {"id", "dist", "display", "version", "caps",
                                                             "explain"};
constexpr std::array<std::string_view, 11> k_cap_fields = {
    "name", "kind", "purpose", "eq", "conditions", "cond_math", "outputs", "question", "math", "target", "example"};
constexpr std::array<std::string_view, 3> k_output_fields = {"symbol", "meaning", "unit"};
constexpr std::array<std::string_view, 2> k_explain_fields = {"short", "standard"};

std::string item_place(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

// An absent key and a JSON null both read as none, while an empty text stays a text. A value of
// another kind goes on to record_text with its place.
std::optional<std::string> optional_text(const RawJson* value, const std::string& where) {
  if (!value || value->kind == JsonKind::Null) return std::nullopt;
  return record_text(value, where, false);
}

std::optional<Json> optional_math(const RawJson* value) {
  if (!value || value->kind == JsonKind::Null) return std::nullopt;
  return raw_to_json(*value);  // any JSON value; the layout decides what it can draw
}

// A style is an integer from 0 to 255 written without a fraction or exponent.
std::uint8_t read_style(const RawJson& raw, const std::string& where) {
  const std::string& t = raw.text;
  // The checks run before std::stoi, which throws on text without digits and on numbers too large
  // for an int; at most three digits rule out both. "255" passes, "256" passes here but fails the
  // range test below, and "1.0" or "-1" fails on its characters.
  const bool digits = raw.kind == JsonKind::Number && !t.empty() && t.size() <= 3 &&
                      t.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(t) > 255) record_fault(where, "a style must be an integer from 0 to 255");
  return static_cast<std::uint8_t>(std::stoi(t));
}

std::vector<EqRun> read_eq(const RawJson* value, const std::string& where) {
  const RawJson& list = record_list(value, where);
  std::vector<EqRun> eq;
  eq.reserve(list.items.size());
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const RawJson& run = list.items[i];
    const std::string place = item_place(where, i);
    // The size is tested before the items are indexed, so a run of one item is reported as a fault
    // and not read past its end. A good run looks like ["x", 0].
    if (run.kind != JsonKind::Array || run.items.size() != 2 || run.items[0].kind != JsonKind::String)
      record_fault(place, "a run must be a list of a text and a style");
    eq.push_back(EqRun{run.items[0].text, read_style(run.items[1], place)});
  }
  return eq;
}

Output read_output(const RawJson& raw, const std::string& where) {
  const auto f = record_fields(raw, k_output_fields, where);
  return Output{record_text(f[0], where + ".symbol", false), record_text(f[1], where + ".meaning", false),
                record_text(f[2], where + ".unit", false)};
}

CapData read_cap(const RawJson& raw, const std::string& where) {
  const auto f = record_fields(raw, k_cap_fields, where);
  // Only the optional fields read JSON null as none; a null anywhere else is refused by its reader.
  CapData cap;
  cap.name = record_text(f[0], where + ".name", true);
  cap.kind = record_text(f[1], where + ".kind", false);
  cap.purpose = record_text(f[2], where + ".purpose", false);
  cap.eq = read_eq(f[3], where + ".eq");
  for (const RawJson& item : record_list(f[4], where + ".conditions").items)
    cap.conditions.push_back(raw_to_json(item));
  // A null item still adds an entry, an empty one, so that position i here keeps belonging to
  // condition i. Skipping nulls would shift the later math trees onto the wrong conditions. The
  // two lengths are not compared.
  for (const RawJson& item : record_list(f[5], where + ".cond_math").items)
    cap.cond_math.push_back(optional_math(&item));
  const RawJson& outputs = record_list(f[6], where + ".outputs");
  cap.outputs.reserve(outputs.items.size());
  for (std::size_t i = 0; i < outputs.items.size(); ++i)
    cap.outputs.push_back(read_output(outputs.items[i], item_place(where + ".outputs", i)));
  cap.question = record_text(f[7], where + ".question", false);
  cap.math = optional_math(f[8]);
  cap.target = optional_text(f[9], where + ".target");
  for (const auto& [symbol, pair] : record_map(f[10], where + ".example").pairs) {
    // Each example is a pair of texts, value then unit, as in ["52.2", "m"]. The count of 2 asked
    // for here is what the two indexes below rely on.
    std::vector<std::string> texts = record_text_tuple(pair, 2, where + ".example." + symbol);
    cap.example.insert_or_assign(symbol, ExampleValue{std::move(texts[0]), std::move(texts[1])});
  }
  return cap;
}

Explain read_explain(const RawJson& raw, const std::string& where) {
  const auto f = record_fields(raw, k_explain_fields, where);
  return Explain{optional_text(f[0], where + ".short"), optional_text(f[1], where + ".standard")};
}

}  // namespace

// --- Catalog ---

Result<Catalog> read_catalog(std::string_view text) {
  // Text that is not JSON returns the parser's own error; only faults in the records found later
  // become a "CatalogError".
  auto raw = raw_json_parse(text);
  if (!raw) return raw.error();
  try {
    const auto f = record_fields(*raw, k_catalog_fields, "catalog");
    Catalog catalog;
    catalog.id = record_text(f[0], "id", true);
    catalog.dist = record_text(f[1], "dist", false);
    catalog.display = record_text(f[2], "display", true);
    catalog.version = record_text(f[3], "version", false);
    // An absent "caps" key ends the reading with a fault of its own, so a catalog text without
    // capabilities cannot pass as one that has none.
    if (!f[4]) record_fault("caps", "a required map is missing");
    // In a map a key given twice keeps the later value.
    for (const auto& [id, cap] : record_map(f[4], "caps").pairs)
      catalog.caps.insert_or_assign(id, read_cap(cap, "caps." + id));
    for (const auto& [id, templates] : record_map(f[5], "explain").pairs)
      catalog.explain.insert_or_assign(id, read_explain(templates, "explain." + id));
    return catalog;
  } catch (const RecordFault& fault) {
    // The catalog is local to the try block, so a fault halfway drops what was read and the caller
    // never gets a partial catalog. Exceptions of other types pass through.
    return Error{"CatalogError", fault.message};
  }
}

Catalog bundled_catalog(std::string_view text) {
  auto read = read_catalog(text);
  if (!read) throw Defect("the bundled catalog is valid: " + read.error().message);
  return std::move(*read);
}

// --- Lookups ---

const Catalog& data_own_catalog() {
  static const Catalog catalog = bundled_catalog(embedded_catalog_text());
  return catalog;
}

// The id is compared before the catalog is touched, so asking for another model neither builds it
// nor meets its Defect.
const Catalog* data_catalog(std::string_view model_id) {
  if (model_id != k_model_id) return nullptr;
  return &data_own_catalog();
}

// The pointer leads into `catalog` and lasts only as long as that object, so a temporary catalog
// must not be passed. The same holds for catalog_explain.
const CapData* catalog_cap(const Catalog& catalog, std::string_view cap_id) {
  auto it = catalog.caps.find(cap_id);
  return it == catalog.caps.end() ? nullptr : &it->second;
}

const Explain* catalog_explain(const Catalog& catalog, std::string_view cap_id) {
  auto it = catalog.explain.find(cap_id);
  return it == catalog.explain.end() ? nullptr : &it->second;
}

// The index's list sets the order. A capability without a catalog entry is passed over just like
// one with an empty question, so the two sources need not match exactly.
std::optional<std::string> data_first_cap_question(const Catalog& catalog, const std::vector<IndexCap>& caps) {
  for (const IndexCap& cap : caps) {
    const CapData* entry = catalog_cap(catalog, cap.id);
    if (entry && !entry->question.empty()) return entry->question;
  }
  return std::nullopt;
}

std::optional<std::string> model_example_question(const Catalog& catalog, const IndexModel& model) {
  for (const IndexTopic& topic : model.topics)
    if (auto question = data_first_cap_question(catalog, topic.caps)) return question;
  return std::nullopt;
}

std::optional<std::string> data_model_example_question(std::string_view model_id) {
  const Catalog* catalog = data_catalog(model_id);
  if (!catalog) return std::nullopt;
  // A matching id does not prove that the index has the model: own_model_index may leave an empty
  // list, and then there is no question to give.
  const IndexModel* model = index_find_model(data_model_index(), model_id);
  if (!model) return std::nullopt;
  return model_example_question(*catalog, *model);
}

// --- Texts ---

std::string eq_plain_text(const std::vector<EqRun>& eq) {
  std::string out;
  for (const EqRun& run : eq) {
    // The runs "x" with style 0 and "2" with style 1 give "x^(2)"; a run "s" with style 2 gives
    // "_(s)". The brackets keep a longer run together, so "n+1" raised reads "^(n+1)".
    if (run.style == 1) {
      out += "^(" + run.text + ")";
    } else if (run.style == 2) {
      out += "_(" + run.text + ")";
    } else {
      out += run.text;
    }
  }
  return out;
}

std::string condition_text(const Json& condition) {
  return condition.is_string() ? condition.as_string() : json_write(condition);
}

}  // namespace telvar::desktop
