// The pack loader: tolerant of what it does not need, strict only about the structure that the solve
// pipeline and the relation solver rely on.
//
// --- Small readers ---
// --- Numbers ---
// --- Kinds ---
// --- Relations ---
// --- Procedures ---
// --- Labels ---
// --- Values read on first use ---
// --- Procedures read on first use ---
// --- Entry ---
#include "pack.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <functional>
#include <utility>

#include "base/num.h"
#include "base/unicode.h"

namespace telvar {

namespace {

Error pack_error(std::string message) { return Error{"PackError", std::move(message)}; }

}  // namespace

// --- Small readers ---

std::string pack_kind_unit(const Model& model, std::string_view kind) {
  // "number" is answered before the lookup, so it has no unit even if the pack defines a kind of
  // that name. An unknown kind gives the same empty text, so the result does not tell the two
  // apart.
  if (kind == "number") return {};
  auto it = model.kinds.find(kind);
  return it == model.kinds.end() ? std::string() : it->second.unit;
}

// The pointer leads into the model's own list and must not outlive it. On a deferred list the
// lookup may parse the record first, and so may throw a Defect.
const Capability* pack_capability(const Model& model, std::string_view key) {
  return model.procedures.find(key);
}

const Relation* pack_relation(const Model& model, std::string_view key) {
  // A linear search in pack order; if a key occurs twice, the first relation is the one found.
  for (const Relation& relation : model.relations)
    if (relation.key == key) return &relation;
  return nullptr;
}

std::string pack_display_name(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

std::string pack_string(const Json& value, std::string_view key) {
  return std::string(value.string_or(key));
}

// Tolerant: a missing or wrongly typed list reads as empty, and items that are not strings are
// dropped. Later items then move up, so ["a", 3, "b"] gives "a" and "b" at positions 0 and 1.
std::vector<std::string> pack_string_list(const Json& value, std::string_view key) {
  std::vector<std::string> out;
  const Json* v = value.find(key);
  if (!v || !v->is_array()) return out;
  out.reserve(v->size());
  for (const Json& item : v->items())
    if (item.is_string()) out.push_back(item.as_string());
  return out;
}

// Strict where pack_string_list is tolerant: one unreadable item fails the whole list. Callers
// that pass member() hand in null for a missing key, which fails here as well, so such a list must
// be present in the pack even when it is empty.
Result<std::vector<ExprNode>> pack_expr_list(const Json& value) {
  if (!value.is_array()) return pack_error("expected a list");
  std::vector<ExprNode> out;
  out.reserve(value.size());
  for (const Json& item : value.items()) {
    auto node = expr_from_json(item);
    if (!node) return pack_error(node.error().message);
    out.push_back(std::move(*node));
  }
  return out;
}

namespace {

// Lives at namespace scope because member() returns references to it.
const Json k_null;

// The value under `key`, or null when it is missing (or `value` is not an object).
const Json& member(const Json& value, std::string_view key) {
  const Json* v = value.find(key);
  return v ? *v : k_null;
}

bool bool_or(const Json& value, std::string_view key, bool fallback) {
  const Json* v = value.find(key);
  return v && v->is_bool() ? v->as_bool() : fallback;
}

Result<ExprNode> read_expr(const Json& value) {
  auto node = expr_from_json(value);
  if (!node) return pack_error(node.error().message);
  return std::move(*node);
}

// --- Numbers ---

// A bound of a number input: an integer text keeps its digits as the display text, any other number shows
// its float repr; a number that is not finite, or any other JSON kind, is no bound.
std::optional<InputBound> read_bound(const Json& value, std::string_view key) {
  const Json* v = value.find(key);
  if (!v || !v->is_number()) return std::nullopt;
  // The text is made from the integer and not from the double, which cannot hold every large
  // integer: 9007199254740993 is stored as the value 9007199254740992 but still displays with its
  // last digit 3.
  if (auto n = v->as_int64()) return InputBound{static_cast<double>(*n), std::to_string(*n)};
  const double x = v->as_double();
  if (!std::isfinite(x)) return std::nullopt;
  return InputBound{x, py_float_repr(x)};
}

// A list-length limit: an optional "+" and ASCII digits that fit in 64 unsigned bits; nothing else counts.
std::optional<std::uint64_t> read_length(const Json& value, std::string_view key) {
  const Json* v = value.find(key);
  if (!v || !v->is_number()) return std::nullopt;
  // Works on the number as written, not on its value, so 3.0, 1e2 and -1 are all refused by the
  // digit check below.
  std::string_view text = v->number_text();
  // std::from_chars does not accept a leading plus sign, so it is taken off first; a lone "+" then
  // leaves nothing and is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Catches overflow: 18446744073709551615 is the largest limit that reads, and one more gives no
  // limit rather than a wrapped value.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// A default value written as text: what float() reads, but without "_" between digits.
Result<double> read_float_text(std::string_view text) {
  const std::string_view t = unicode::trim_white_space(text);
  if (t.empty()) return pack_error("cannot parse float from empty string");
  std::optional<double> x;
  // Text with an underscore never reaches the parser, so `x` stays empty and 1_000 ends as an
  // invalid literal.
  if (t.find('_') == std::string_view::npos) x = coerce_parse_float(t);
  if (!x) return pack_error("invalid float literal");
  return *x;
}

// --- Kinds ---

Result<PackMap<Kind>> read_kinds(const Json& root) {
  // Kinds are required: without the object the load fails, whereas missing procedures or labels
  // only leave the model without them.
  const Json* kinds = root.find("kinds");
  if (!kinds || !kinds->is_object()) return pack_error("no kinds");
  PackMap<Kind> out;
  out.reserve(kinds->size());
  for (const auto& [name, value] : kinds->pairs()) {
    Kind kind;
    kind.name = name;
    const std::vector<std::string> dim = pack_string_list(value, "dim");
    // Exponents are matched to base dimensions by position. Entries beyond k_base_dim_count are
    // ignored, and a shorter list leaves the remaining exponents as a new Kind has them.
    for (std::size_t i = 0; i < dim.size() && i < k_base_dim_count; ++i) {
      auto exponent = units_ratio_parse(dim[i]);
      if (!exponent) return pack_error("bad dimension of " + name);
      kind.dim.exps[i] = *exponent;
    }
    kind.unit = pack_string(value, "unit");
    kind.difference = bool_or(value, "difference", false);
    out.insert_or_assign(name, std::move(kind));
  }
  return out;
}

// --- Relations ---

Result<SymbolDefault> read_symbol_default(const Json& value, const Json& relation) {
  SymbolDefault out;
  const Json* v = value.find("value");
  if (v && v->is_number()) {
    const double x = v->as_double();
    // A JSON number that is not finite becomes 0 instead of failing the load.
    out.value = std::isfinite(x) ? x : 0.0;
  } else if (v && v->is_string()) {
    auto x = read_float_text(v->as_string());
    if (!x) return x.error();
    out.value = *x;
  } else {
    // A default object must carry a usable value. If it is missing or of another JSON kind the
    // load fails, and the relation's key goes into the message so that the entry can be found.
    return pack_error(pack_string(relation, "key") + ": bad default");
  }
  out.unit = pack_string(value, "unit");
  if (const std::string* a = value.find_string("assumption")) out.assumption = *a;
  out.unless = pack_string_list(value, "unless");
  return out;
}

Result<std::vector<RelationSymbol>> read_relation_symbols(const Json& relation) {
  const Json* symbols = relation.find("symbols");
  if (!symbols || !symbols->is_object()) return pack_error("no symbols");
  std::vector<RelationSymbol> out;
  // The "order" list decides which symbols are kept and in which sequence. An entry under
  // "symbols" that the order does not name is left out without an error.
  for (std::string& name : pack_string_list(relation, "order")) {
    const Json* entry = symbols->find(name);
    // An order name without its entry is a fault of the pack; it fails the load like the others.
    if (!entry) return pack_error("no entry found for key");
    RelationSymbol symbol;
    // Only an object counts as a default; anything else under the key leaves the symbol without
    // one.
    if (const Json* d = entry->find("default"); d && d->is_object()) {
      auto value = read_symbol_default(*d, relation);
      if (!value) return value.error();
      symbol.default_ = std::move(*value);
    }
    symbol.role = pack_string(*entry, "role");
    // An empty role is treated like a missing one, and the sign below likewise, so later code
    // finds a word in both fields.
    if (symbol.role.empty()) symbol.role = "plain";
    symbol.sign = pack_string(*entry, "sign");
    if (symbol.sign.empty()) symbol.sign = "any";
    symbol.name = std::move(name);
    symbol.kind = pack_string(*entry, "kind");
    symbol.desc = pack_string(*entry, "desc");
    out.push_back(std::move(symbol));
  }
  return out;
}

Result<RelationForm> read_relation_form(const Json& item) {
  RelationForm out;
  // "alt" and "variants" are optional and skipped when they have the wrong JSON kind, but once the
  // kind fits, an expression that does not read fails the load.
  if (const Json* alt = item.find("alt"); alt && alt->is_object()) {
    auto node = read_expr(*alt);
    if (!node) return node.error();
    out.alt = std::move(*node);
  }
  if (const Json* variants = item.find("variants"); variants && variants->is_array()) {
    auto nodes = pack_expr_list(*variants);
    if (!nodes) return nodes.error();
    out.variants = std::move(*nodes);
  }
  auto form = read_expr(member(item, "form"));
  if (!form) return form.error();
  out.form = std::move(*form);
  // Unlike the variants, "terms" and "bounded_terms" must be there as lists, since member() turns
  // a missing one into null and pack_expr_list refuses that.
  auto terms = pack_expr_list(member(item, "terms"));
  if (!terms) return terms.error();
  out.terms = std::move(*terms);
  auto bounded = pack_expr_list(member(item, "bounded_terms"));
  if (!bounded) return bounded.error();
  out.bounded_terms = std::move(*bounded);
  return out;
}

Result<Relation> read_relation(const Json& value) {
  Relation out;
  auto symbols = read_relation_symbols(value);
  if (!symbols) return symbols.error();
  out.symbols = std::move(*symbols);

  const Json* forms = value.find("forms");
  if (!forms || !forms->is_object()) return pack_error("no forms");
  // Forms are grouped by target, each with a list of alternatives kept in pack order. An empty
  // list is accepted and leaves the target present with no forms.
  for (const auto& [target, list] : forms->pairs()) {
    if (!list.is_array()) return pack_error("bad forms");
    std::vector<RelationForm> target_forms;
    target_forms.reserve(list.size());
    for (const Json& item : list.items()) {
      auto form = read_relation_form(item);
      if (!form) return form.error();
      target_forms.push_back(std::move(*form));
    }
    out.forms.insert_or_assign(target, std::move(target_forms));
  }

  out.key = pack_string(value, "key");
  out.name = pack_string(value, "name");
  out.equation = pack_string(value, "equation");
  out.lhs = pack_string(value, "lhs");
  out.assumptions = pack_string_list(value, "assumptions");
  out.requires_ = pack_string_list(value, "requires");
  out.excludes = pack_string_list(value, "excludes");
  out.dimensions_consistent = bool_or(value, "dimensions_consistent", false);
  // Both residual lists are required, even if empty, while the text members above fall back to
  // empty values.
  auto residual = pack_expr_list(member(value, "residual_terms"));
  if (!residual) return residual.error();
  out.residual_terms = std::move(*residual);
  auto bounded = pack_expr_list(member(value, "residual_bounded"));
  if (!bounded) return bounded.error();
  out.residual_bounded = std::move(*bounded);
  out.family = pack_string(value, "family");
  out.examples = pack_string_list(value, "examples");
  return out;
}

Result<std::vector<Relation>> read_relations(const Json& root) {
  const Json* relations = root.find("relations");
  if (!relations || !relations->is_array()) return pack_error("no relations");
  std::vector<Relation> out;
  out.reserve(relations->size());
  for (const Json& item : relations->items()) {
    auto relation = read_relation(item);
    if (!relation) return relation.error();
    out.push_back(std::move(*relation));
  }
  return out;
}

// --- Procedures ---

}  // namespace

// Matches the exact lower-case word. In read_input an unknown word becomes InputAngle::None, so a
// misspelt angle does not fail the load.
std::optional<InputAngle> pack_input_angle(std::string_view word) {
  if (word == "latitude") return InputAngle::Latitude;
  if (word == "longitude") return InputAngle::Longitude;
  if (word == "azimuth") return InputAngle::Azimuth;
  if (word == "signed") return InputAngle::Signed;
  return std::nullopt;
}

namespace {

// Has no way to fail: a member that is missing or of the wrong kind takes its fallback. An input
// is required unless the pack says false, and a missing type stays empty, which engine_ctx_input
// treats like "number".
InputSpec read_input(const Json& value) {
  InputSpec in;
  in.symbol = pack_string(value, "symbol");
  in.kind = pack_string(value, "kind");
  in.meaning = pack_string(value, "meaning");
  in.required = bool_or(value, "required", true);
  in.type = pack_string(value, "type");
  in.choices = pack_string_list(value, "choices");
  in.min = read_bound(value, "min");
  in.max = read_bound(value, "max");
  in.angle = pack_input_angle(value.string_or("angle")).value_or(InputAngle::None);
  in.min_length = read_length(value, "min_length");
  in.max_length = read_length(value, "max_length");
  return in;
}

Result<OutputSpec> read_output(const Json& value) {
  OutputSpec out;
  // An explicit null means the same as no expression; any other value has to read as one.
  if (const Json* e = value.find("expr"); e && !e->is_null()) {
    auto node = read_expr(*e);
    if (!node) return node.error();
    out.expr = std::move(*node);
  }
  out.symbol = pack_string(value, "symbol");
  out.kind = pack_string(value, "kind");
  out.meaning = pack_string(value, "meaning");
  out.below_zero_note = pack_string(value, "below_zero_note");
  out.type = pack_string(value, "type");
  return out;
}

// The four lists are optional and stay empty when absent or not arrays. Expressions inside them
// are strict, so a single bad output, condition or equation rejects the capability, and with it
// the pack when loaded at once.
Result<Capability> read_capability(const Json& value) {
  Capability cap;
  if (const Json* inputs = value.find("inputs"); inputs && inputs->is_array()) {
    cap.inputs.reserve(inputs->size());
    for (const Json& item : inputs->items()) cap.inputs.push_back(read_input(item));
  }
  if (const Json* outputs = value.find("outputs"); outputs && outputs->is_array()) {
    cap.outputs.reserve(outputs->size());
    for (const Json& item : outputs->items()) {
      auto out = read_output(item);
      if (!out) return out.error();
      cap.outputs.push_back(std::move(*out));
    }
  }
  if (const Json* conditions = value.find("conditions"); conditions && conditions->is_array()) {
    for (const Json& item : conditions->items()) {
      auto diff = read_expr(member(item, "diff"));
      if (!diff) return diff.error();
      cap.conditions.push_back(Condition{pack_string(item, "text"), std::move(*diff), pack_string(item, "op")});
    }
  }
  if (const Json* equations = value.find("equations"); equations && equations->is_array()) {
    for (const Json& item : equations->items()) {
      auto lhs = read_expr(member(item, "lhs"));
      if (!lhs) return lhs.error();
      auto rhs = read_expr(member(item, "rhs"));
      if (!rhs) return rhs.error();
      cap.equations.push_back(Equation{std::move(*lhs), std::move(*rhs)});
    }
  }
  cap.key = pack_string(value, "key");
  cap.name = pack_string(value, "name");
  cap.method = pack_string(value, "method");
  cap.primary = pack_string(value, "primary");
  cap.assumptions = pack_string_list(value, "assumptions");
  cap.structured_example = pack_string(value, "structured_example");
  cap.native = bool_or(value, "native", false);
  cap.topic = pack_string(value, "topic");
  cap.keywords = pack_string_list(value, "keywords");
  cap.templates = pack_string_list(value, "templates");
  cap.questions = pack_string_list(value, "questions");
  return cap;
}

Result<std::vector<Capability>> read_procedures(const Json& root) {
  std::vector<Capability> out;
  const Json* procedures = root.find("procedures");
  // A pack without procedures still loads; it just has no capabilities.
  if (!procedures || !procedures->is_array()) return out;
  out.reserve(procedures->size());
  for (const Json& item : procedures->items()) {
    auto cap = read_capability(item);
    if (!cap) return cap.error();
    out.push_back(std::move(*cap));
  }
  return out;
}

// --- Labels ---

PackMap<Label> read_labels(const Json& root) {
  PackMap<Label> out;
  const Json* labels = root.find("labels");
  if (!labels || !labels->is_object()) return out;
  out.reserve(labels->size());
  for (const auto& [phrase, value] : labels->pairs()) {
    // A label is a pair of kind and role. Entries of any other shape are skipped, while a pair
    // with a part that is not text keeps its place with that part empty: ["speed", 5] gives the
    // kind "speed" and an empty role.
    if (!value.is_array() || value.size() != 2) continue;
    const Json& kind = value.items()[0];
    const Json& role = value.items()[1];
    out.insert_or_assign(phrase, Label{kind.is_string() ? kind.as_string() : std::string(),
                                       role.is_string() ? role.as_string() : std::string()});
  }
  return out;
}

}  // namespace

// --- Values read on first use ---

PackLazyJson PackLazyJson::deferred(std::string_view text, Json otherwise) {
  // `otherwise` serves twice: it is the value if the text does not parse, and its JSON kind is the
  // one the parsed value must have.
  PackLazyJson out(std::move(otherwise));
  // Only a view is kept, so the text must stay alive and unchanged until the first read.
  out.text_ = text;
  // A non-null flag marks the value as still tied to its text. It is held by pointer because a
  // std::once_flag can be neither copied nor moved, and this object is moved.
  out.read_ = std::make_unique<std::once_flag>();
  return out;
}

PackLazyJson& PackLazyJson::operator=(const PackLazyJson& other) {
  if (this != &other) {
    // Copying forces the other side to be read, so the copy owns a plain value and depends neither
    // on the text nor on a flag.
    value_ = other.value();
    text_ = {};
    read_.reset();
  }
  return *this;
}

const Json& PackLazyJson::value() const {
  if (read_) {
    // Threads that ask at the same time wait for one parse, and later calls skip it.
    std::call_once(*read_, [this] {
      auto parsed = json_parse(text_);
      // A null `otherwise` accepts any kind, as for terms; an array accepts only an array, as for
      // forms. On a mismatch the old value simply stays.
      if (parsed && (value_.is_null() || parsed->kind() == value_.kind())) value_ = std::move(*parsed);
    });
  }
  return value_;
}

Json& PackLazyJson::value() {
  // The read must happen before a changeable reference is handed out; otherwise a later const read
  // would parse the text and overwrite the caller's changes.
  std::as_const(*this).value();
  return value_;
}

PackForms::PackForms(std::vector<Json> items) : list_(Json::array()) { list_.value().items() = std::move(items); }

PackForms PackForms::deferred(std::string_view text) {
  PackForms out;
  // The empty array as fallback keeps the list an array even if the text turns out to be something
  // else.
  out.list_ = PackLazyJson::deferred(text, Json::array());
  return out;
}

// --- Procedures read on first use ---

PackProcedures PackProcedures::deferred(std::vector<PackRecordText> records) {
  PackProcedures out;
  // Sized once, with an empty slot per record. The list does not grow while deferred, so
  // references that read() gives out stay valid as other records are filled in.
  out.items_.resize(records.size());
  out.deferred_ = std::make_unique<Deferred>();
  out.deferred_->read = std::make_unique<std::once_flag[]>(records.size());
  // Moved last, because the lines above still need the number of records.
  out.deferred_->records = std::move(records);
  return out;
}

PackProcedures& PackProcedures::operator=(const PackProcedures& other) {
  if (this != &other) {
    // Reads whatever records the other list still defers, then keeps plain capabilities without
    // views into the pack text.
    items_ = other.items();
    deferred_.reset();
  }
  return *this;
}

const Capability& PackProcedures::read(std::size_t i) const {
  // Needs `deferred_` to be set and `i` to be in range; the callers here see to both. With a flag
  // per record, threads can read different records at once, each writing its own slot. If the
  // parse throws, std::call_once leaves the flag unset and the next call tries again.
  std::call_once(deferred_->read[i], [&] {
    // The build checked that the whole pack loads, so a record that does not is a fault of the build.
    auto parsed = json_parse(deferred_->records[i].text);
    if (!parsed) throw Defect("a procedure record of the pack does not load: " + parsed.error().message);
    auto cap = read_capability(*parsed);
    if (!cap) throw Defect("a procedure record of the pack does not load: " + cap.error().message);
    items_[i] = std::move(*cap);
  });
  return items_[i];
}

const std::vector<Capability>& PackProcedures::items() const {
  if (deferred_)
    std::call_once(deferred_->all, [this] {
      // Goes through read(), so records that find() has already parsed are not parsed again.
      for (std::size_t i = 0; i < items_.size(); ++i) read(i);
    });
  return items_;
}

std::vector<Capability>& PackProcedures::items() {
  // Every record is read before the deferred state goes, since the texts are needed to fill the
  // slots. No other thread may be using the list meanwhile, because the reset frees the flags it
  // would wait on.
  std::as_const(*this).items();
  deferred_.reset();  // changed from here on, the list is what it holds
  return items_;
}

const Capability* PackProcedures::find(std::string_view key) const {
  if (deferred_) {
    // Compares the keys noted with the records, so a lookup parses at most the one record that
    // matches. The first match wins here as in the loop over plain items below.
    for (std::size_t i = 0; i < deferred_->records.size(); ++i)
      if (deferred_->records[i].key == key) return &read(i);
    return nullptr;
  }
  for (const Capability& cap : items_)
    if (cap.key == key) return &cap;
  return nullptr;
}

// --- Entry ---

namespace {

// Whether `inner` is a view into `outer`.
bool view_inside(std::string_view outer, std::string_view inner) {
  // std::less_equal gives a total order even for pointers into different buffers, where the
  // built-in comparison promises no result.
  const std::less_equal<const char*> le;
  return le(outer.data(), inner.data()) && le(inner.data() + inner.size(), outer.data() + outer.size());
}

// Whether `inner` is a view into `outer` that looks like the top-level list or object under `key`.
bool part_inside(std::string_view outer, std::string_view inner, std::string_view key) {
  // Two characters are the least that an opening and a closing bracket need; this also lets later
  // code call front() on the part.
  if (inner.size() < 2 || !view_inside(outer, inner)) return false;
  const std::string_view before = outer.substr(0, static_cast<std::size_t>(inner.data() - outer.data()));
  const bool bracketed = (inner.front() == '[' && inner.back() == ']') || (inner.front() == '{' && inner.back() == '}');
  // The text before the part must end in the quoted key, a colon and exactly one space. In
  // {"forms": [1]} the part [1] passes; with no space after the colon it is refused and read at
  // once.
  return bracketed && before.ends_with("\"" + std::string(key) + "\": ");
}

// Whether two parts of one JSON text overlap: one starts inside the other.
bool parts_overlap(std::string_view a, std::string_view b) {
  // Testing the first character of each is enough, as two overlapping ranges have one start inside
  // the other. Parts that merely touch do not overlap: if one covers offsets 0 to 4 and the other
  // starts at 5, both tests fail.
  return view_inside(a, b.substr(0, 1)) || view_inside(b, a.substr(0, 1));
}

// Whether every record lies in the procedures list and every key in its record.
bool records_inside(const PackPlaces& places) {
  for (const PackRecordText& record : places.records)
    if (!view_inside(places.procedures, record.text) || !view_inside(record.text, record.key)) return false;
  return true;
}

}  // namespace

// Cuts the large parts out of the text, loads what remains with the other overload and then
// attaches the parts as deferred values. Their views point into `text`, so it must outlive their
// first read. Faults in a deferred procedure do not show as an Error here but as a Defect when the
// record is read.
Result<Model> pack_load(std::string_view text, const PackPlaces& places) {
  // The parts read on first use, each with the empty value left in its place, in text order; a part that
  // overlaps one before it is read now.
  struct Later {
    std::string_view part;
    std::string_view empty;
  };
  std::vector<Later> later;
  const auto take = [&](std::string_view part, std::string_view key, bool valid) {
    if (!valid || !part_inside(text, part, key)) return false;
    // Parts are offered as forms, terms, procedures, and the first one accepted keeps its range;
    // cutting overlapping ranges would garble the remaining text.
    for (const Later& l : later)
      if (parts_overlap(l.part, part)) return false;
    later.push_back(Later{part, part.front() == '[' ? "[]" : "{}"});
    return true;
  };
  const bool forms = take(places.forms, "forms", true);
  const bool terms = take(places.terms, "terms", true);
  const bool procedures = take(places.procedures, "procedures", records_inside(places));
  // The places are only hints: when none can be used, the whole text is loaded at once.
  if (later.empty()) return pack_load(text);
  // The loop below copies the gaps from left to right, so the parts must be in text order and not
  // in the order they were offered.
  std::sort(later.begin(), later.end(), [](const Later& a, const Later& b) {
    return std::less<const char*>()(a.part.data(), b.part.data());
  });
  std::string rest;
  const char* at = text.data();
  // Copies the gap before each part and then its empty value. For example {"forms": [1, 2],
  // "terms": {"a": 1}} becomes {"forms": [], "terms": {}}, which is still valid JSON.
  for (const Later& l : later) {
    rest.append(at, l.part.data()).append(l.empty);
    at = l.part.data() + l.part.size();
  }
  rest.append(at, text.data() + text.size());
  auto model = pack_load(rest);
  if (!model) return model;
  // Only the parts that were cut out are replaced. One that was refused stayed in `rest` and
  // already has its real value in the model.
  if (forms) model->forms = PackForms::deferred(places.forms);
  if (terms) model->terms = PackLazyJson::deferred(places.terms, Json());
  if (procedures) model->procedures = PackProcedures::deferred(places.records);
  return model;
}

Result<Model> pack_load(std::string_view text) {
  auto parsed = json_parse(text);
  if (!parsed) return pack_error(parsed.error().message);
  Json& root = *parsed;

  // Filled in a fixed order, and the first section to fail ends the load with its error, so a
  // caller gets either a complete model or none.
  Model model;
  auto kinds = read_kinds(root);
  if (!kinds) return kinds.error();
  model.kinds = std::move(*kinds);

  auto relations = read_relations(root);
  if (!relations) return relations.error();
  model.relations = std::move(*relations);

  auto procedures = read_procedures(root);
  if (!procedures) return procedures.error();
  model.procedures = std::move(*procedures);

  model.labels = read_labels(root);
  model.model = pack_string(root, "model");
  model.distribution = pack_string(root, "distribution");
  model.version = pack_string(root, "version");
  // The question reader interprets these; they are taken over unchanged.
  if (Json* terms = root.find("terms")) model.terms = std::move(*terms);
  // Forms that are not an array are ignored, which leaves the model's list as it was created. The
  // items are moved, as the parsed tree is not used afterwards.
  if (Json* forms = root.find("forms"); forms && forms->is_array()) model.forms = PackForms(std::move(forms->items()));
  return model;
}

}  // namespace telvar
