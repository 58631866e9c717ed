// telvar-assemble: builds the embedded model pack, catalog and model index from the authored model data and
// writes them into a C++ source that the model library compiles. The authored source is one JSON file per
// capability under <data>/capabilities/<id>.json ({"pack": record, "forms": [...], "catalog": {...}}) and the
// shared files pack.json (model id, distribution, version, relations, skipped, terms), kinds.json, labels.json,
// forms.json (documented questions that name no capability), catalog.json (the catalog's model fields) and
// model_index.json (the family's models with their topics and capabilities in display order). A malformed
// source stops the build with a message naming the file; the counts the model promises are checked too, and
// stop the build under --strict. An empty catalog record ({}) is accepted and leaves the capability out of
// the catalog; any other is checked strictly.
//
// With --rows it writes the model's procedure table instead (procedure_table.h): the capabilities' inputs
// from the data, each capability's compute and fixed texts from the procedure row in its file under DIR.
// With --figure-routes it writes the model's figure routing table (figure_routes.h) from the routes the
// builders' headers under DIR declare.
//
// usage: telvar-assemble --data DIR --out FILE.cpp [--rows DIR | --figure-routes DIR] [--strict]
//
// --- Forms ---
// --- Checks of the counts ---
// --- Pack text ---
// --- Model index ---
// --- Catalog ---
// --- Embedding ---
// --- Entry ---
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "solve/engine_start.h"
#include "solve/pack.h"
#include "figure_routes.h"
#include "procedure_table.h"
#include "sources.h"

namespace fs = std::filesystem;
using telvar::Json;
using telvar::JsonKind;
using namespace telvar::assemble;

namespace {

// --- Forms ---

const std::string& form_question(const Json& form, const fs::path& path) {
  if (!form.is_object()) throw DataFault{path.string() + ": every form must be an object"};
  require(form, "outcome", JsonKind::String, path);
  return require(form, "q", JsonKind::String, path).as_string();
}

// The forms capability by capability in pack order, each capability's in the order of its questions.
// A form that names no capability (forms.json) joins the capability whose questions hold its text.
// Returns the forms; `problems` collects texts that are no capability's question.
std::vector<Json> order_forms(const std::vector<CapabilityFile>& caps, const std::vector<Json>& shared,
                              const fs::path& shared_path, std::vector<std::string>& problems) {
  struct Place {
    std::size_t cap, question;
  };
  std::map<std::string, Place, std::less<>> places;
  for (std::size_t c = 0; c < caps.size(); ++c) {
    const Json* questions = caps[c].record.find("questions");
    if (!questions || !questions->is_array()) continue;
    for (std::size_t q = 0; q < questions->size(); ++q)
      if (questions->items()[q].is_string()) places.emplace(questions->items()[q].as_string(), Place{c, q});
  }
  struct Placed {
    Place place;
    std::size_t seq;
    const Json* form;
  };
  std::vector<Placed> placed;
  auto place_form = [&](const Json& form, const fs::path& path, std::optional<std::size_t> owner) {
    const std::string& q = form_question(form, path);
    auto it = places.find(q);
    if (it == places.end() || (owner && it->second.cap != *owner)) {
      problems.push_back(path.string() + ": the form \"" + q + "\" is not a question of " +
                         (owner ? caps[*owner].id : std::string("any capability")));
      return;
    }
    placed.push_back(Placed{it->second, placed.size(), &form});
  };
  for (std::size_t c = 0; c < caps.size(); ++c)
    for (const Json& form : caps[c].forms) place_form(form, caps[c].path, c);
  for (const Json& form : shared) place_form(form, shared_path, std::nullopt);
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.place.cap != b.place.cap ? a.place.cap < b.place.cap : a.place.question < b.place.question;
  });
  std::vector<Json> out;
  out.reserve(placed.size());
  for (const Placed& p : placed) out.push_back(*p.form);
  return out;
}

// --- Checks of the counts ---

struct CountCheck {
  std::string what;
  std::size_t expected;
  std::size_t found;
};

// Entries of one list (or object) of the pack's terms block; 0 when it is missing or of another shape, which
// the count check then reports.
std::size_t terms_count(const Json& terms, std::string_view key, JsonKind kind) {
  const Json* v = terms.find(key);
  return v && v->kind() == kind ? v->size() : 0;
}

std::vector<CountCheck> count_checks(const std::vector<CapabilityFile>& caps, const Json& kinds, const Json& labels,
                                     const Json& terms) {
  std::map<std::string, std::size_t> by_type;
  std::size_t inputs = 0, bounded = 0, limited = 0, outputs = 0;
  std::vector<std::string> topics;
  for (const CapabilityFile& cap : caps) {
    for (const Json& in : cap.record.find("inputs")->items()) {
      ++inputs;
      ++by_type[std::string(in.string_or("type"))];
      if (in.find("min") && in.find("max")) ++bounded;
      if (in.find("min_length") && in.find("max_length")) ++limited;
    }
    outputs += cap.record.find("outputs")->size();
    if (const std::string* topic = cap.record.find_string("topic")) topics.push_back(*topic);
  }
  std::sort(topics.begin(), topics.end());
  topics.erase(std::unique(topics.begin(), topics.end()), topics.end());
  return {
      {"capabilities", 99, caps.size()},
      {"inputs", 382, inputs},
      {"inputs of type number", 219, by_type["number"]},
      {"inputs of type vector", 78, by_type["vector"]},
      {"inputs of type choice", 42, by_type["choice"]},
      {"inputs of type matrix", 17, by_type["matrix"]},
      {"inputs of type integer", 15, by_type["integer"]},
      {"inputs of type edges", 10, by_type["edges"]},
      {"inputs of type text", 1, by_type["text"]},
      {"inputs with min and max", 15, bounded},
      {"inputs with min_length and max_length", 89, limited},
      {"outputs", 295, outputs},
      {"topics", 14, topics.size()},
      {"kinds", 51, kinds.size()},
      {"labels", 317, labels.size()},
      {"context entries of the terms", 442, terms_count(terms, "context", JsonKind::Array)},
      {"implied entries of the terms", 20, terms_count(terms, "implied", JsonKind::Array)},
      {"kind tags of the terms", 6, terms_count(terms, "kind_tags", JsonKind::Object)},
      {"refining phrases of the terms", 46, terms_count(terms, "refine", JsonKind::Array)},
      {"default role tags of the terms", 16, terms_count(terms, "role_default_tags", JsonKind::Array)},
      {"sign phrases of the terms", 7, terms_count(terms, "sign", JsonKind::Array)},
      {"unsupported entries of the terms", 0, terms_count(terms, "unsupported", JsonKind::Array)},
  };
}

// The documented questions are authored with the question reader; until they are complete their counts
// are reported, not enforced.
std::vector<CountCheck> form_counts(const std::vector<Json>& forms) {
  std::map<std::string, std::size_t> by_outcome;
  for (const Json& form : forms) ++by_outcome[form.find("outcome")->as_string()];
  return {
      {"forms", 412, forms.size()},
      {"SOLVED forms", 204, by_outcome["SOLVED"]},
      {"NEEDS_INPUT forms", 99, by_outcome["NEEDS_INPUT"]},
      {"UNRECOGNIZED_FORMAT forms", 100, by_outcome["UNRECOGNIZED_FORMAT"]},
      {"INVALID_INPUT forms", 9, by_outcome["INVALID_INPUT"]},
  };
}

// --- Pack text ---

// One line, keys of every object in sorted order, ", " between items and ": " after keys, numbers as
// written in the source.
void write_pack_value(std::string& out, const Json& v) {
  switch (v.kind()) {
    case JsonKind::Array: {
      out.push_back('[');
      bool first = true;
      for (const Json& item : v.items()) {
        if (!first) out += ", ";
        first = false;
        write_pack_value(out, item);
      }
      out.push_back(']');
      return;
    }
    case JsonKind::Object: {
      std::vector<const telvar::JsonPair*> pairs;
      pairs.reserve(v.size());
      for (const telvar::JsonPair& p : v.pairs()) pairs.push_back(&p);
      // Byte order of UTF-8 keys is the order of their code points.
      std::sort(pairs.begin(), pairs.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
      out.push_back('{');
      bool first = true;
      for (const telvar::JsonPair* p : pairs) {
        if (!first) out += ", ";
        first = false;
        out += telvar::json_write(Json(p->first));
        out += ": ";
        write_pack_value(out, p->second);
      }
      out.push_back('}');
      return;
    }
    default:
      out += telvar::json_write(v);
      return;
  }
}

// --- Model index ---

const Json& require_text_list(const Json& value, std::size_t size, const std::string& what, const fs::path& path) {
  bool ok = value.is_array() && value.size() == size;
  for (std::size_t i = 0; ok && i < size; ++i) ok = value.items()[i].is_string();
  if (!ok) throw DataFault{path.string() + ": " + what + " must be a list of " + std::to_string(size) + " texts"};
  return value;
}

// The index is a list of the family's models; the entry of this program's model (the pack's "model") must
// list every capability exactly once, under the topic of its pack record, with the pack's name as title.
// Returns that entry.
const Json& check_model_index(const Json& index, const std::vector<CapabilityFile>& caps, const Json& pack,
                              const fs::path& path) {
  if (!index.is_array()) throw DataFault{path.string() + ": must hold a list"};
  const std::string& own_id = require(pack, "model", JsonKind::String, path).as_string();
  const Json* own = nullptr;
  for (const Json& model : index.items()) {
    if (!model.is_object()) throw DataFault{path.string() + ": every model must be an object"};
    for (const char* key : {"id", "display", "field", "summary", "version"})
      require(model, key, JsonKind::String, path);
    for (const Json& topic : require(model, "topics", JsonKind::Array, path).items()) {
      if (!topic.is_object()) throw DataFault{path.string() + ": every topic must be an object"};
      const std::string& name = require(topic, "name", JsonKind::String, path).as_string();
      for (const Json& triple : require(topic, "caps", JsonKind::Array, path).items())
        require_text_list(triple, 3, "every capability of the topic \"" + name + "\"", path);
    }
    if (model.find("id")->as_string() != own_id) continue;
    if (own) throw DataFault{path.string() + ": the model \"" + own_id + "\" is listed twice"};
    own = &model;
  }
  if (!own) throw DataFault{path.string() + ": the model \"" + own_id + "\" is missing"};
  const Json* version = pack.find("version");
  if (!version || *own->find("version") != *version)
    throw DataFault{path.string() + ": the version of \"" + own_id + "\" must equal the pack's"};

  std::map<std::string, const CapabilityFile*, std::less<>> by_id;
  for (const CapabilityFile& cap : caps) by_id.emplace(cap.id, &cap);
  std::set<std::string, std::less<>> listed;
  for (const Json& topic : own->find("topics")->items()) {
    std::string lower = topic.find("name")->as_string();
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const Json& triple : topic.find("caps")->items()) {
      const std::string& id = triple.items()[0].as_string();
      auto it = by_id.find(id);
      if (it == by_id.end()) throw DataFault{path.string() + ": \"" + id + "\" has no capability file"};
      if (!listed.insert(id).second) throw DataFault{path.string() + ": \"" + id + "\" is listed twice"};
      const Json& record = it->second->record;
      const Json* name = record.find("name");
      if (!name || *name != triple.items()[1])
        throw DataFault{path.string() + ": the title of \"" + id + "\" must equal the name in its pack record"};
      if (triple.items()[2].as_string() != "procedure")
        throw DataFault{path.string() + ": the kind of \"" + id + "\" must be \"procedure\""};
      const std::string* pack_topic = record.find_string("topic");
      if (!pack_topic || *pack_topic != lower)
        throw DataFault{path.string() + ": \"" + id + "\" is listed under a topic other than its pack record's"};
    }
  }
  for (const CapabilityFile& cap : caps)
    if (!listed.count(cap.id)) throw DataFault{path.string() + ": \"" + cap.id + "\" is not listed"};
  return *own;
}

// --- Catalog ---

// A catalog fault names the capability file and the field.
[[noreturn]] void catalog_fault(const fs::path& path, const std::string& what) {
  throw DataFault{path.string() + ": catalog: " + what};
}

// Math trees are lists whose first item is the tag; every list in a tree that starts with a text is a node.
void check_math_tree(const Json& tree, const std::string& field, const fs::path& path) {
  static const std::set<std::string, std::less<>> k_tags = {"g", "i", "n", "o", "p", "r", "k", "t", "s",
                                                            "^", "_", "^_", "f", "d", "q", "L", "a", "m"};
  if (tree.is_object()) {
    for (const telvar::JsonPair& p : tree.pairs()) check_math_tree(p.second, field, path);
    return;
  }
  if (!tree.is_array()) return;
  if (tree.size() > 0 && tree.items()[0].is_string() && !k_tags.count(tree.items()[0].as_string()))
    catalog_fault(path, "\"" + field + "\" holds the unknown tag \"" + tree.items()[0].as_string() + "\"");
  for (const Json& item : tree.items()) check_math_tree(item, field, path);
}

void check_math_node(const Json& tree, const std::string& field, const fs::path& path) {
  if (!tree.is_array() || tree.size() == 0 || !tree.items()[0].is_string())
    catalog_fault(path, "\"" + field + "\" must be a math tree: a list that begins with its tag");
  check_math_tree(tree, field, path);
}

std::set<std::string, std::less<>> symbols_of(const Json& record, std::string_view list) {
  std::set<std::string, std::less<>> out;
  for (const Json& item : record.find(list)->items())
    if (const std::string* symbol = item.find_string("symbol")) out.insert(*symbol);
  return out;
}

const Json& catalog_text(const Json& catalog, std::string_view key, bool non_empty, const fs::path& path) {
  const Json* v = catalog.find(key);
  if (!v || !v->is_string() || (non_empty && v->as_string().empty()))
    catalog_fault(path, "\"" + std::string(key) + "\" must be a" + (non_empty ? " non-empty" : "") + " text");
  return *v;
}

// One capability's catalog record: the fields the desktop reads, in the shapes it reads them, written for
// this capability (its name, inputs and outputs), plus "explain" with the explanation templates.
void check_catalog_record(const CapabilityFile& cap) {
  const Json& c = cap.catalog;
  const fs::path& path = cap.path;
  static const std::set<std::string, std::less<>> k_fields = {
      "name", "kind", "purpose", "eq", "conditions", "cond_math", "outputs", "question", "math", "target",
      "example", "explain"};
  for (const telvar::JsonPair& p : c.pairs())
    if (!k_fields.count(p.first)) catalog_fault(path, "\"" + p.first + "\" is no field of a catalog record");

  if (catalog_text(c, "name", true, path) != *cap.record.find("name"))
    catalog_fault(path, "\"name\" must equal the name in the pack record");
  if (catalog_text(c, "kind", true, path).as_string() != "procedure")
    catalog_fault(path, "\"kind\" must be \"procedure\"");
  catalog_text(c, "purpose", true, path);
  catalog_text(c, "question", true, path);

  const Json* eq = c.find("eq");
  if (!eq || !eq->is_array() || eq->size() == 0) catalog_fault(path, "\"eq\" must be a non-empty list of runs");
  for (const Json& run : eq->items()) {
    const bool ok = run.is_array() && run.size() == 2 && run.items()[0].is_string() &&
                    run.items()[1].is_number() && run.items()[1].is_integer() && run.items()[1].as_int64() &&
                    *run.items()[1].as_int64() >= 0 && *run.items()[1].as_int64() <= 255;
    if (!ok) catalog_fault(path, "every run of \"eq\" must be a text and a style from 0 to 255");
  }

  std::size_t conditions = 0;
  if (const Json* list = c.find("conditions")) {
    if (!list->is_array()) catalog_fault(path, "\"conditions\" must be a list of texts");
    for (const Json& item : list->items())
      if (!item.is_string()) catalog_fault(path, "\"conditions\" must be a list of texts");
    conditions = list->size();
  }
  if (const Json* list = c.find("cond_math")) {
    if (!list->is_array() || list->size() != conditions)
      catalog_fault(path, "\"cond_math\" must be a list with one entry per condition");
    for (const Json& item : list->items())
      if (!item.is_null()) check_math_node(item, "cond_math", path);
  }

  const Json* math = c.find("math");
  if (!math) catalog_fault(path, "\"math\" is missing");
  check_math_node(*math, "math", path);

  const auto outputs = symbols_of(cap.record, "outputs");
  if (const Json* list = c.find("outputs")) {
    if (!list->is_array()) catalog_fault(path, "\"outputs\" must be a list");
    for (const Json& out : list->items()) {
      if (!out.is_object()) catalog_fault(path, "every output must be an object");
      for (const telvar::JsonPair& p : out.pairs())
        if ((p.first != "symbol" && p.first != "meaning" && p.first != "unit") || !p.second.is_string())
          catalog_fault(path, "an output holds the texts symbol, meaning and unit only");
      const Json* symbol = out.find("symbol");
      if (!symbol || !outputs.count(symbol->as_string()))
        catalog_fault(path, "every output's symbol must name an output of the pack record");
    }
  }
  if (const Json* target = c.find("target"); target && !target->is_null())
    if (!target->is_string() || !outputs.count(target->as_string()))
      catalog_fault(path, "\"target\" must name an output of the pack record");

  if (const Json* example = c.find("example")) {
    if (!example->is_object()) catalog_fault(path, "\"example\" must be an object");
    const auto inputs = symbols_of(cap.record, "inputs");
    for (const telvar::JsonPair& p : example->pairs()) {
      if (!inputs.count(p.first)) catalog_fault(path, "the example's \"" + p.first + "\" is no input");
      const Json& pair = p.second;
      if (!pair.is_array() || pair.size() != 2 || !pair.items()[0].is_string() || !pair.items()[1].is_string())
        catalog_fault(path, "the example's \"" + p.first + "\" must be a list of 2 texts");
      // Example values are plain numbers and names in the input's own unit.
      if (!p.second.items()[1].as_string().empty())
        catalog_fault(path, "the example's \"" + p.first + "\" must have an empty unit");
    }
  }

  if (const Json* explain = c.find("explain")) {
    if (!explain->is_object()) catalog_fault(path, "\"explain\" must be an object");
    for (const telvar::JsonPair& p : explain->pairs())
      if ((p.first != "short" && p.first != "standard") || !(p.second.is_string() || p.second.is_null()))
        catalog_fault(path, "\"explain\" holds the texts short and standard only");
  }
}

// The catalog's shared fields come from catalog.json and must agree with the index entry and the pack.
Json assemble_catalog(const std::vector<CapabilityFile>& caps, const Json& shared, const Json& own_index,
                      const Json& pack, const fs::path& path) {
  if (!shared.is_object()) throw DataFault{path.string() + ": must hold an object"};
  static const char* const k_shared[] = {"id", "dist", "display", "field", "summary", "version"};
  for (const telvar::JsonPair& p : shared.pairs())
    if (std::find_if(std::begin(k_shared), std::end(k_shared), [&](const char* k) { return p.first == k; }) ==
        std::end(k_shared))
      throw DataFault{path.string() + ": \"" + p.first + "\" is no shared field of the catalog"};
  Json catalog = Json::object();
  for (const char* key : k_shared) {
    const Json& v = require(shared, key, JsonKind::String, path);
    const Json* expected = std::string_view(key) == "dist" ? pack.find("distribution") : own_index.find(key);
    if (!expected || v != *expected)
      throw DataFault{path.string() + ": \"" + key + "\" must equal the " +
                      (std::string_view(key) == "dist" ? "pack's distribution" : "model index's")};
    catalog.set(key, v);
  }
  catalog.set("topics", *own_index.find("topics"));
  Json entries = Json::object();
  Json explain = Json::object();
  for (const CapabilityFile& cap : caps) {
    if (cap.catalog.size() == 0) continue;
    check_catalog_record(cap);
    Json entry = Json::object();
    for (const telvar::JsonPair& p : cap.catalog.pairs())
      if (p.first != "explain") entry.set(p.first, p.second);
    entries.set(cap.id, std::move(entry));
    if (const Json* templates = cap.catalog.find("explain")) explain.set(cap.id, *templates);
  }
  catalog.set("caps", std::move(entries));
  catalog.set("explain", std::move(explain));
  return catalog;
}

// --- Embedding ---

// A text as chunked string literals; every byte outside printable ASCII is an octal escape of three
// digits, so that no escape can run into the digit after it.
void append_literal(std::string& out, const char* name, std::string_view text) {
  out += "const char ";
  out += name;
  out += "[] =\n";
  constexpr std::size_t k_chunk = 96;  // source bytes of one literal line, before escapes
  for (std::size_t at = 0; at < text.size(); at += k_chunk) {
    out += "    \"";
    for (char ch : text.substr(at, k_chunk)) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c == '"' || c == '\\') {
        out.push_back('\\');
        out.push_back(ch);
      } else if (c >= 0x20 && c < 0x7F) {
        out.push_back(ch);
      } else {
        char esc[5];
        std::snprintf(esc, sizeof esc, "\\%03o", c);
        out += esc;
      }
    }
    out += "\"\n";
  }
  if (text.empty()) out += "    \"\"\n";
  out += "    ;\n\n";
}

// Where the parts read on first use lie in the pack text, as offsets: the forms list, the procedures list
// and each procedure's record and key.
struct Span {
  std::size_t at = 0, size = 0;
};
struct RecordSpan {
  Span record, key;
};
struct PackLayout {
  Span forms, terms, procedures;  // terms: empty when the pack has none
  std::vector<RecordSpan> records;
};

std::string span_args(Span s) { return std::to_string(s.at) + ", " + std::to_string(s.size); }

std::string embed_source(std::string_view pack, const PackLayout& layout, std::string_view catalog,
                         std::string_view index) {
  std::string out =
      "// Generated by telvar-assemble from model/data; edit the data, not this file.\n"
      "#include \"runner/model_data.h\"\n\n"
      "namespace telvar {\n\n"
      "namespace {\n\n";
  append_literal(out, "k_pack_text", pack);
  append_literal(out, "k_catalog_text", catalog);
  append_literal(out, "k_model_index_text", index);
  out += "const EmbeddedRecord k_procedure_records[] = {\n";
  for (const RecordSpan& r : layout.records)
    out += "    {" + span_args(r.record) + ", " + span_args(r.key) + "},\n";
  out +=
      "};\n\n"
      "}  // namespace\n\n"
      "std::string_view embedded_pack_text() { return {k_pack_text, sizeof(k_pack_text) - 1}; }\n"
      "std::string_view embedded_pack_forms_text() {\n"
      "  return embedded_pack_text().substr(" + span_args(layout.forms) + ");\n"
      "}\n"
      "std::string_view embedded_pack_terms_text() {\n"
      "  return embedded_pack_text().substr(" + span_args(layout.terms) + ");\n"
      "}\n"
      "std::string_view embedded_pack_procedures_text() {\n"
      "  return embedded_pack_text().substr(" + span_args(layout.procedures) + ");\n"
      "}\n"
      "std::span<const EmbeddedRecord> embedded_pack_procedure_records() { return k_procedure_records; }\n"
      "std::string_view embedded_catalog_text() { return {k_catalog_text, sizeof(k_catalog_text) - 1}; }\n"
      "std::string_view embedded_model_index_text() {\n"
      "  return {k_model_index_text, sizeof(k_model_index_text) - 1};\n"
      "}\n\n"
      "}  // namespace telvar\n";
  return out;
}

// The place of `entry` (a key and its written value) in `text`, found once after `from`; the span is the
// value's. A second place is a fault: the program would read the wrong one.
Span find_entry(std::string_view text, std::string_view key, std::string_view value, std::size_t from,
                const fs::path& data) {
  const std::string entry = "\"" + std::string(key) + "\": " + std::string(value);
  const std::size_t at = text.find(entry, from);
  if (at == std::string::npos || text.find(entry, at + 1) != std::string::npos)
    throw DataFault{data.string() + ": the " + std::string(key) + " entry is not found once in the assembled pack"};
  return Span{at + entry.size() - value.size(), value.size()};
}

PackLayout pack_layout(std::string_view text, const Json& pack, const fs::path& data) {
  PackLayout layout;
  std::string written;
  write_pack_value(written, *pack.find("forms"));
  layout.forms = find_entry(text, "forms", written, 0, data);
  if (const Json* terms = pack.find("terms")) {
    written.clear();
    write_pack_value(written, *terms);
    layout.terms = find_entry(text, "terms", written, 0, data);
  }
  written.clear();
  write_pack_value(written, *pack.find("procedures"));
  layout.procedures = find_entry(text, "procedures", written, 0, data);
  // Records follow one another in the list; each key is found inside its record, where the name of a
  // procedure is written without escapes.
  std::size_t from = layout.procedures.at;
  for (const Json& record : pack.find("procedures")->items()) {
    written.clear();
    write_pack_value(written, record);
    const std::size_t at = text.find(written, from);
    const Json* key = record.find("key");
    if (at == std::string::npos || !key || !key->is_string())
      throw DataFault{data.string() + ": a procedure record is not found in the assembled pack"};
    std::string key_text;
    write_pack_value(key_text, *key);
    if (key_text != "\"" + key->as_string() + "\"")
      throw DataFault{data.string() + ": the procedure key " + key_text + " must be written without escapes"};
    const Span key_span = find_entry(text.substr(at, written.size()), "key", key_text, 0, data);
    layout.records.push_back(RecordSpan{Span{at, written.size()}, Span{at + key_span.at + 1, key->as_string().size()}});
    from = at + written.size();
  }
  return layout;
}

// --- Entry ---

struct Options {
  fs::path data;
  fs::path out;
  fs::path rows;    // set: write the procedure table
  fs::path routes;  // set: write the figure routing table
  bool strict = false;
};

std::optional<Options> read_options(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--strict") == 0) {
      opt.strict = true;
    } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      opt.data = argv[++i];
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      opt.out = argv[++i];
    } else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
      opt.rows = argv[++i];
    } else if (std::strcmp(argv[i], "--figure-routes") == 0 && i + 1 < argc) {
      opt.routes = argv[++i];
    } else {
      return std::nullopt;
    }
  }
  if (opt.data.empty() || opt.out.empty()) return std::nullopt;
  return opt;
}

// The problems of the data: printed, and under --strict the end of the run (1); 0 otherwise.
int report(const std::vector<std::string>& problems, bool strict) {
  for (const std::string& p : problems) std::fprintf(stderr, "telvar-assemble: %s\n", p.c_str());
  if (problems.empty() || !strict) return 0;
  std::fprintf(stderr, "telvar-assemble: the model data is incomplete (TELVAR_STRICT_MODEL_DATA is ON)\n");
  return 1;
}

int assemble_procedure_table(const Options& opt) {
  const std::vector<CapabilityFile> caps = read_capabilities(opt.data / "capabilities");
  std::vector<std::string> problems;
  const std::string source = procedure_table_source(caps, read_procedure_rows(opt.rows), problems);
  if (const int failed = report(problems, opt.strict)) return failed;
  write_file(opt.out, source);
  return 0;
}

int assemble(const Options& opt) {
  if (!opt.rows.empty()) return assemble_procedure_table(opt);
  if (!opt.routes.empty()) {
    write_file(opt.out, figure_route_source(read_capabilities(opt.data / "capabilities"), read_figure_routes(opt.routes)));
    return 0;
  }
  const std::vector<CapabilityFile> caps = read_capabilities(opt.data / "capabilities");

  Json pack = read_json(opt.data / "pack.json");
  if (!pack.is_object()) throw DataFault{(opt.data / "pack.json").string() + ": must hold an object"};
  for (const char* key : {"procedures", "forms", "kinds", "labels"})
    if (pack.find(key)) throw DataFault{(opt.data / "pack.json").string() + ": \"" + key + "\" belongs in its own file"};

  const fs::path kinds_path = opt.data / "kinds.json";
  Json kinds = read_json(kinds_path);
  if (!kinds.is_object()) throw DataFault{kinds_path.string() + ": must hold an object"};

  const fs::path labels_path = opt.data / "labels.json";
  Json labels = read_json(labels_path);
  if (!labels.is_object()) throw DataFault{labels_path.string() + ": must hold an object"};
  for (const telvar::JsonPair& label : labels.pairs())
    if (!label.second.is_array() || label.second.size() != 2 || !label.second.items()[0].is_string() ||
        !label.second.items()[1].is_string())
      throw DataFault{labels_path.string() + ": the label \"" + label.first + "\" must be a kind and a role"};

  const fs::path forms_path = opt.data / "forms.json";
  Json shared_forms = read_json(forms_path);
  if (!shared_forms.is_array()) throw DataFault{forms_path.string() + ": must hold a list"};

  // The index and the catalog first: their faults are faults of the data whatever --strict says.
  const fs::path index_path = opt.data / "model_index.json";
  const Json index = read_json(index_path);
  const Json& own_index = check_model_index(index, caps, pack, index_path);
  const fs::path catalog_path = opt.data / "catalog.json";
  const Json catalog = assemble_catalog(caps, read_json(catalog_path), own_index, pack, catalog_path);
  const std::string catalog_text = telvar::json_write(catalog);
  const std::string index_text = telvar::json_write(index);

  std::vector<std::string> problems;
  std::vector<Json> forms = order_forms(caps, shared_forms.items(), forms_path, problems);

  for (const CountCheck& c : count_checks(caps, kinds, labels, pack.find("terms") ? *pack.find("terms") : Json()))
    if (c.found != c.expected)
      problems.push_back(c.what + ": " + std::to_string(c.found) + " of " + std::to_string(c.expected));
  // Catalog records are written capability by capability; until every one is, their count is a note.
  const std::size_t catalog_entries = catalog.find("caps")->size();
  if (catalog_entries != caps.size())
    std::fprintf(stderr, "telvar-assemble: note: catalog entries: %zu of %zu\n", catalog_entries, caps.size());
  for (const CountCheck& c : form_counts(forms))
    if (c.found != c.expected)
      std::fprintf(stderr, "telvar-assemble: note: %s: %zu of %zu\n", c.what.c_str(), c.found, c.expected);

  Json procedures = Json::array();
  for (const CapabilityFile& cap : caps) procedures.push_back(cap.record);
  Json forms_list = Json::array();
  for (Json& form : forms) forms_list.push_back(std::move(form));
  pack.set("procedures", std::move(procedures));
  pack.set("forms", std::move(forms_list));
  pack.set("kinds", std::move(kinds));
  pack.set("labels", std::move(labels));

  std::string text;
  write_pack_value(text, pack);
  // The program reads the forms, the terms and each procedure apart from the rest (on first use), so their
  // places are recorded.
  const PackLayout layout = pack_layout(text, pack, opt.data);
  const std::string_view view(text);
  const auto part = [&](Span s) { return view.substr(s.at, s.size); };
  telvar::PackPlaces places{part(layout.forms), part(layout.terms), part(layout.procedures), {}};
  for (const RecordSpan& r : layout.records) places.records.push_back({part(r.key), part(r.record)});
  // What the program will read at start-up must load, the whole and the parts alike; a fault here is a
  // fault of the data.
  auto model = telvar::pack_load(text);
  if (!model) throw DataFault{opt.data.string() + ": the assembled pack does not load: " + model.error().message};
  auto parts = telvar::pack_load(text, places);
  if (!parts || parts->forms.size() != model->forms.size() || parts->procedures.size() != model->procedures.size() ||
      parts->terms.value() != model->terms.value())
    throw DataFault{opt.data.string() + ": the assembled pack does not load in parts"};
  for (const telvar::Capability& cap : model->procedures)
    if (const telvar::Capability* apart = parts->procedures.find(cap.key); !apart || apart->name != cap.name)
      throw DataFault{opt.data.string() + ": the procedure " + cap.key + " does not load apart"};

  if (const int failed = report(problems, opt.strict)) return failed;
  write_file(opt.out, embed_source(text, layout, catalog_text, index_text));
  return 0;
}

}  // namespace

constexpr const char* k_usage =
    "usage: telvar-assemble --data DIR --out FILE.cpp [--rows DIR | --figure-routes DIR] [--strict]\n"
    "Builds the embedded model pack, catalog and model index from the model data in DIR into FILE.cpp;\n"
    "with --rows DIR, the procedure table from the capabilities' rows instead; with --figure-routes DIR,\n"
    "the figure routing table from the builders' routes. --strict ends the run\n"
    "(status 1) when the data is incomplete.\n";

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(k_usage, stdout);
    return 0;
  }
  telvar::engine_start();
  const std::optional<Options> opt = read_options(argc, argv);
  if (!opt) {
    std::fputs(k_usage, stderr);
    return 2;
  }
  try {
    return assemble(*opt);
  } catch (const DataFault& fault) {
    std::fprintf(stderr, "telvar-assemble: %s\n", fault.message.c_str());
    return 1;
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "telvar-assemble: %s\n", e.what());
    return 1;
  }
}
