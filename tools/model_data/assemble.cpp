// telvar-assemble: builds the embedded model pack from the authored model data and writes it into a C++
// source that the model library compiles. The authored source is one JSON file per capability under
// <data>/capabilities/<id>.json ({"pack": record, "forms": [...], "catalog": {...}}) and the shared files
// pack.json (model id, distribution, version, relations, skipped, terms), kinds.json, labels.json and
// forms.json (documented questions that name no capability). A malformed source stops the build with a
// message naming the file; the counts the model promises are checked too, and stop the build under --strict.
//
// usage: telvar-assemble --data DIR --out FILE.cpp [--strict]
//
// --- Reading the sources ---
// --- Forms ---
// --- Checks of the counts ---
// --- Pack text ---
// --- Embedding ---
// --- Entry ---
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "pack.h"

namespace fs = std::filesystem;
using telvar::Json;
using telvar::JsonKind;

namespace {

// A fault of the authored data: the build stops with this text.
struct DataFault {
  std::string message;
};

// --- Reading the sources ---

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataFault{path.string() + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Json read_json(const fs::path& path) {
  auto parsed = telvar::json_parse(read_file(path));
  if (!parsed) throw DataFault{path.string() + ": " + parsed.error().message};
  return std::move(*parsed);
}

const Json& require(const Json& value, std::string_view key, JsonKind kind, const fs::path& path) {
  static const char* const k_kind_names[] = {"null", "a boolean", "a number", "a text", "a list", "an object"};
  const Json* v = value.find(key);
  if (!v || v->kind() != kind)
    throw DataFault{path.string() + ": \"" + std::string(key) + "\" must be " +
                    k_kind_names[static_cast<int>(kind)]};
  return *v;
}

struct CapabilityFile {
  std::string id;
  fs::path path;
  Json record;  // the "pack" object
  std::vector<Json> forms;
};

// Every capability file, in the order of their ids (the pack's order).
std::vector<CapabilityFile> read_capabilities(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw DataFault{folder.string() + ": no such folder"};
  std::vector<CapabilityFile> out;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".json") continue;
    Json file = read_json(path);
    if (!file.is_object()) throw DataFault{path.string() + ": must hold an object"};
    CapabilityFile cap;
    cap.path = path;
    cap.record = require(file, "pack", JsonKind::Object, path);
    cap.id = require(cap.record, "key", JsonKind::String, path).as_string();
    if (cap.id.rfind("orv_", 0) != 0) throw DataFault{path.string() + ": the id \"" + cap.id + "\" must begin with orv_"};
    if (cap.id != path.stem().string())
      throw DataFault{path.string() + ": the id \"" + cap.id + "\" must equal the file name"};
    require(cap.record, "inputs", JsonKind::Array, path);
    require(cap.record, "outputs", JsonKind::Array, path);
    if (const Json* forms = file.find("forms")) {
      if (!forms->is_array()) throw DataFault{path.string() + ": \"forms\" must be a list"};
      cap.forms = forms->items();
    }
    out.push_back(std::move(cap));
  }
  std::sort(out.begin(), out.end(), [](const CapabilityFile& a, const CapabilityFile& b) { return a.id < b.id; });
  return out;
}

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

std::vector<CountCheck> count_checks(const std::vector<CapabilityFile>& caps, const Json& kinds, const Json& labels) {
  std::map<std::string, std::size_t> by_type;
  std::size_t inputs = 0, bounded = 0, limited = 0, outputs = 0;
  std::vector<std::string> topics;
  for (const CapabilityFile& cap : caps) {
    for (const Json& in : cap.record.find("inputs")->items()) {
      ++inputs;
      const Json* type = in.find("type");
      ++by_type[type && type->is_string() ? type->as_string() : std::string()];
      if (in.find("min") && in.find("max")) ++bounded;
      if (in.find("min_length") && in.find("max_length")) ++limited;
    }
    outputs += cap.record.find("outputs")->size();
    const Json* topic = cap.record.find("topic");
    if (topic && topic->is_string()) topics.push_back(topic->as_string());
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

// --- Embedding ---

// The text as chunked string literals; every byte outside printable ASCII is an octal escape of three
// digits, so that no escape can run into the digit after it.
std::string embed_source(std::string_view pack) {
  std::string out =
      "// Generated by telvar-assemble from model/data; edit the data, not this file.\n"
      "#include \"model_data.h\"\n\n"
      "namespace telvar {\n\n"
      "namespace {\n\n"
      "const char k_pack_text[] =\n";
  constexpr std::size_t k_chunk = 96;  // source bytes of one literal line, before escapes
  for (std::size_t at = 0; at < pack.size(); at += k_chunk) {
    out += "    \"";
    for (char ch : pack.substr(at, k_chunk)) {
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
  if (pack.empty()) out += "    \"\"\n";
  out +=
      "    ;\n\n"
      "}  // namespace\n\n"
      "std::string_view embedded_pack_text() { return {k_pack_text, sizeof(k_pack_text) - 1}; }\n\n"
      "}  // namespace telvar\n";
  return out;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw DataFault{path.string() + ": cannot be written"};
}

// --- Entry ---

struct Options {
  fs::path data;
  fs::path out;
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
    } else {
      return std::nullopt;
    }
  }
  if (opt.data.empty() || opt.out.empty()) return std::nullopt;
  return opt;
}

int assemble(const Options& opt) {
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

  std::vector<std::string> problems;
  std::vector<Json> forms = order_forms(caps, shared_forms.items(), forms_path, problems);

  for (const CountCheck& c : count_checks(caps, kinds, labels))
    if (c.found != c.expected)
      problems.push_back(c.what + ": " + std::to_string(c.found) + " of " + std::to_string(c.expected));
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
  // What the program will read at start-up must load; a fault here is a fault of the data.
  auto model = telvar::pack_load(text);
  if (!model) throw DataFault{opt.data.string() + ": the assembled pack does not load: " + model.error().message};

  for (const std::string& p : problems) std::fprintf(stderr, "telvar-assemble: %s\n", p.c_str());
  if (!problems.empty() && opt.strict) {
    std::fprintf(stderr, "telvar-assemble: the model data is incomplete (TELVAR_STRICT_MODEL_DATA is ON)\n");
    return 1;
  }
  write_file(opt.out, embed_source(text));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> opt = read_options(argc, argv);
  if (!opt) {
    std::fputs("usage: telvar-assemble --data DIR --out FILE.cpp [--strict]\n", stderr);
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
