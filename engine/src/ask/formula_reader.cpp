/*
 * Turns the tokens of a question and its ranked index hits into candidate readings of the pack's
 * formulas. ask_read_formulas first gathers facts that hold for the whole question: its words,
 * stated values, situation tags and asked label. It then hands them to read_formula for each hit
 * that names a formula. A reading is dropped when the asked quantity cannot be told, an excluded
 * situation is stated or a number finds no place; milder mismatches become doubts on the reading.
 * The facts must be complete before the first formula is read, because read_formula relies on the
 * label being set and on the final tags.
 */
#include "ask/formula_reader.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "ask/phrases.h"
#include "ask/placing.h"
#include "ask/written_values.h"
#include "ask/words.h"
#include "base/num.h"
#include "solve/pack.h"

namespace telvar {

namespace {

// Counts hits looked at, not readings made: a hit that names no formula still uses up one of the
// 40.
constexpr std::size_t k_max_formula_hits = 40;
constexpr float k_assign_ratio = 1.25f;
// A one-word vocabulary entry this long may be a stem ("decelerat") that begins a longer word.
constexpr std::size_t k_min_stem_bytes = 6;

const char k_list_note[] = "a list of values";
const char k_state_note[] = "the wording sets which state a stated quantity belongs to";
const char k_unnamed_note[] = "the asked quantity is not named";

// --- Pack terms read leniently: what has another shape reads as empty ---

const Json* terms_entry(const Model& model, std::string_view key, JsonKind kind) {
  // A missing key and a value of another kind both give null, so callers treat a malformed term as
  // an absent one.
  const Json* v = model.terms.find(key);
  return v && v->kind() == kind ? v : nullptr;
}

// The elements are not checked here; callers test is_object on each one before reading its fields.
std::span<const Json> terms_objects(const Model& model, std::string_view key) {
  if (const Json* list = terms_entry(model, key, JsonKind::Array)) return list->items();
  return {};
}

// --- Phrases ---

bool run_found(std::span<const std::string> phrase, std::span<const std::string> words) {
  // An empty phrase must be refused here: std::equal over an empty range is true, so a term
  // without words would otherwise match every question.
  if (phrase.empty() || phrase.size() > words.size()) return false;
  for (std::size_t at = 0; at + phrase.size() <= words.size(); ++at)
    if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  return false;
}

bool phrase_found(std::string_view phrase, std::span<const std::string> words) {
  return run_found(ask_words_of_text(phrase), words);
}

// Tries whole words first, then a single long word as a prefix: "decelerat" is found in
// "decelerating", while a four-letter entry has to appear as a word of its own. An entry of
// several words is never treated as a stem.
bool stem_or_phrase_found(std::string_view entry, std::span<const std::string> words) {
  const std::vector<std::string> pw = ask_words_of_text(entry);
  if (run_found(pw, words)) return true;
  if (pw.size() != 1 || pw.front().size() < k_min_stem_bytes) return false;
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.starts_with(pw.front()); });
}

bool has_tag(const std::vector<std::string>& tags, std::string_view tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void add_tag(std::vector<std::string>& tags, std::string tag) {
  if (!has_tag(tags, tag)) tags.push_back(std::move(tag));
}

// --- Stated values ---

struct AskFormulaValue {
  // The number with its unit, if one was read; this text is what a formula input later receives.
  std::string text;
  std::vector<AskContextWord> context;
  Dimension dimension;
};

AskNote unread_wording(std::string_view phrase) {
  return {AskNoteKind::UnreadWording, fmt::format("the wording '{}' is not read by this reader", phrase)};
}

// Collects the numbers of the question in order, each with its dimension and surrounding words. A
// group token yields no value, only a note.
std::vector<AskFormulaValue> stated_values(const std::vector<AskToken>& tokens, std::vector<AskNote>& notes) {
  std::vector<AskFormulaValue> out;
  for (std::size_t i = 0; i < tokens.size();) {
    const AskToken& t = tokens[i];
    if (t.kind == AskTokenKind::Group) notes.push_back({AskNoteKind::ListValue, k_list_note});
    // A number right after "^" is an exponent and not a quantity, so it is stepped over.
    if (t.kind != AskTokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) {
      ++i;
      continue;
    }
    AskFormulaValue v;
    std::size_t span = 0;
    if (const std::optional<AskUnitReading> unit = ask_read_unit_after(tokens, i)) {
      v.text = fmt::format("{} {}", t.text, unit->unit_text);
      v.dimension = unit->unit.dimension;
      span = unit->token_count;
    } else {
      // Without a readable unit the dimension keeps its default, and only quantities of that same
      // dimension can take the number.
      v.text = t.text;
    }
    v.context = ask_context_words(tokens, i, span);
    out.push_back(std::move(v));
    // Steps over the unit's tokens too, so digits inside a unit are not taken for another value: a
    // number at 3 with a two-token unit continues at 6.
    i += span + 1;
  }
  return out;
}

// --- The asked label ---

struct AskedLabel {
  std::string kind;
  std::string role;
  std::vector<std::string> words;
};

// The longest label phrase found in the asked words wins: with "speed" and "final speed" both
// present, the two-word phrase decides. Phrases of equal length that disagree on kind or role give
// none, since choosing between them would be arbitrary.
std::optional<AskedLabel> asked_label(const Model& model, std::span<const std::string> asked) {
  std::vector<std::pair<const std::string*, const Label*>> pairs;
  pairs.reserve(model.labels.size());
  for (const auto& [phrase, label] : model.labels) pairs.emplace_back(&phrase, &label);
  // Sorting makes the result independent of the order in which the labels are stored; among equal
  // matches the first one supplies the label's words.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    if (*a.first != *b.first) return *a.first < *b.first;
    if (a.second->kind != b.second->kind) return a.second->kind < b.second->kind;
    return a.second->role < b.second->role;
  });
  std::optional<AskedLabel> best;
  std::size_t best_len = 0;
  bool unclear = false;
  for (const auto& [phrase, label] : pairs) {
    std::vector<std::string> pw = ask_words_of_text(*phrase);
    if (pw.size() < best_len || !run_found(pw, asked)) continue;
    if (pw.size() > best_len) {
      // A longer phrase also clears an earlier tie, because the shorter phrases no longer count.
      best_len = pw.size();
      best = AskedLabel{label->kind, label->role, std::move(pw)};
      unclear = false;
    } else if (label->kind != best->kind || label->role != best->role) {
      unclear = true;
    }
  }
  if (unclear) return std::nullopt;
  return best;
}

AskWordSet words_set(std::string_view text) { return ask_word_set_from(ask_content_words(text)); }

const Kind* kind_of(const Model& model, std::string_view name) {
  const auto it = model.kinds.find(name);
  return it == model.kinds.end() ? nullptr : &it->second;
}

// What the whole question says, worked out once before the formulas are read.
struct QuestionFacts {
  std::vector<std::string> words;
  std::vector<AskFormulaValue> values;
  std::vector<std::string> tags;
  // Normalised and without stop words, for comparing with descriptions; the label is matched on
  // the unfiltered words in their order instead.
  AskWordSet asked_set;
  std::optional<AskedLabel> label;
  std::vector<std::string> unmatched;  // asked words the label does not cover, byte order
};

// The content words of the pack's label phrases of one kind and role, split on first use and then kept for
// the other formulas of the question.
class LabelWords {
 public:
  explicit LabelWords(const Model& model) : model_(model) {}
  const AskWordSet& of(const std::string& kind, const std::string& role) {
    // An empty result is remembered as well. The returned reference stays valid while further
    // pairs are added, because std::map does not move its nodes.
    const auto [at, added] = split_.try_emplace({kind, role});
    if (added)
      for (const auto& [phrase, label] : model_.labels)
        if (label.kind == kind && label.role == role) ask_word_set_extend(at->second, ask_content_words(phrase));
    return at->second;
  }

 private:
  const Model& model_;
  std::map<std::pair<std::string, std::string>, AskWordSet> split_;
};

// The quantity of the formula that the question asks for; none when it cannot be told.
const RelationSymbol* asked_quantity(const Relation& relation, const QuestionFacts& q) {
  // A label with role "plain" accepts any role of its kind, so a formula with two quantities of
  // that kind gives two candidates. These are told apart by how many asked words their
  // descriptions share: overlaps of 2 and 1 pick the first, while 1 and 1, or 0 and 0, pick none.
  std::vector<std::pair<const RelationSymbol*, std::size_t>> candidates;
  for (const RelationSymbol& s : relation.symbols)
    if (s.kind == q.label->kind && (q.label->role == "plain" || s.role == q.label->role))
      candidates.emplace_back(&s, 0);
  if (candidates.empty()) return nullptr;
  // A lone candidate is taken without looking at its description; asked words it does not cover
  // turn into doubts later.
  if (candidates.size() == 1) return candidates.front().first;
  for (auto& [s, n] : candidates) n = ask_word_set_overlap(words_set(s->desc), q.asked_set);
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (candidates[0].second == 0 || candidates[0].second == candidates[1].second) return nullptr;
  return candidates.front().first;
}

// Requires q.label to be set, as asked_quantity dereferences it. A required situation that is not
// stated only adds a doubt, whereas an excluded one that is stated rejects the formula.
std::optional<AskReading> read_formula(const Model& model, const AskIndex& index, const Relation& relation,
                                       const QuestionFacts& q, LabelWords& labels,
                                       const std::vector<AskNote>& notes, float score) {
  const RelationSymbol* asked = asked_quantity(relation, q);
  if (!asked) return std::nullopt;
  AskReading reading;
  reading.key = relation.key;
  reading.target = asked->name;
  for (const std::string& tag : relation.requires_)
    if (!has_tag(q.tags, tag)) {
      std::string shown = tag;
      std::replace(shown.begin(), shown.end(), '_', ' ');
      reading.doubts.push_back(fmt::format("the situation '{}' is not stated", shown));
    }
  if (std::any_of(relation.excludes.begin(), relation.excludes.end(),
                  [&](const std::string& tag) { return has_tag(q.tags, tag); }))
    return std::nullopt;

  std::vector<const RelationSymbol*> given;
  for (const RelationSymbol& s : relation.symbols)
    if (s.name != asked->name) given.push_back(&s);
  // The words a quantity may be recognised by: those of its own description plus those of the
  // label phrases for its kind and role.
  std::vector<AskWordSet> given_words(given.size());
  for (std::size_t g = 0; g < given.size(); ++g) {
    given_words[g] = words_set(given[g]->desc);
    for (const std::string& w : labels.of(given[g]->kind, given[g]->role)) ask_word_set_insert(given_words[g], w);
  }

  // A number goes only to a quantity of its own dimension; a lone quantity of that dimension is favoured.
  std::vector<std::vector<float>> matrix(q.values.size(), std::vector<float>(given.size(), 0.0f));
  // Rows are stated values and columns are given quantities. With two speeds and one time given, a
  // value in seconds gets the extra 1 on the time, while a value in metres per second gets none
  // and depends on its context words to choose between the speeds.
  for (std::size_t v = 0; v < q.values.size(); ++v) {
    std::size_t same_dim = 0;
    for (const RelationSymbol* g : given)
      if (const Kind* k = kind_of(model, g->kind); k && k->dim == q.values[v].dimension) ++same_dim;
    for (std::size_t g = 0; g < given.size(); ++g) {
      const Kind* k = kind_of(model, given[g]->kind);
      // Cells of another dimension, or of a kind the model does not know, stay at 0.
      if (!k || !(k->dim == q.values[v].dimension)) continue;
      matrix[v][g] = ask_context_score(q.values[v].context, given_words[g], index.vocabulary);
      if (same_dim == 1) matrix[v][g] += 1.0f;
    }
  }
  const AskAssignment assignment = ask_assign_values(matrix, q.values.size(), k_assign_ratio);
  // One number without a place is enough to drop the formula, so a reading never silently ignores
  // something the question states.
  if (!assignment.unplaced_values.empty()) return std::nullopt;
  AskPlacedInputs placed;
  for (const auto& [v, g] : assignment.pairs)
    ask_input_map_insert(placed, given[g]->name, InputValue::text(q.values[v].text));

  // Phrases that imply a value fill quantities still open. This runs after the assignment so that
  // a stated number keeps precedence over an implied one.
  for (const Json& e : terms_objects(model, "implied")) {
    if (!e.is_object() || !phrase_found(pack_string(e, "phrase"), q.words)) continue;
    const std::string_view kind = e.string_or("kind");
    const std::string_view role = e.string_or("role", "plain");
    for (const RelationSymbol* g : given) {
      // The role must match exactly here: "plain" means only the plain role, unlike in the asked
      // label.
      if (g->kind != kind || g->role != role || placed.contains(g->name)) continue;
      const Json* value = e.find("value");
      const double x = value && value->is_number() ? value->as_double() : std::numeric_limits<double>::quiet_NaN();
      ask_input_map_insert(placed, g->name, InputValue::text(fmt::format("{} {}", py_float_repr(x), pack_string(e, "unit"))));
      // Each implied entry fills at most one quantity, the first open one in the formula's order.
      break;
    }
  }

  // A quantity without a value is listed as needed unless it has a default that applies. A tag of
  // the question found under "unless" switches the default off. Defaulted quantities are left out
  // of the inputs as well as the needs.
  for (const RelationSymbol* g : given) {
    if (placed.contains(g->name)) continue;
    const bool defaulted = g->default_ && std::none_of(g->default_->unless.begin(), g->default_->unless.end(),
                                                       [&](const std::string& t) { return has_tag(q.tags, t); });
    if (!defaulted) reading.needs.push_back(g->name);
  }
  // Walking the symbols rather than the map puts the inputs in the formula's own order.
  for (const RelationSymbol& s : relation.symbols)
    if (std::optional<InputValue> value = ask_input_map_remove(placed, s.name))
      reading.inputs.push_back(NamedInput{s.name, std::move(*value)});
  reading.score = score;
  for (const AskNote& note : notes) reading.doubts.push_back(note.text);

  // Asked words that neither the label nor this quantity's description, kind or role accounts for
  // are reported, as they may mean that something else was asked.
  AskWordSet own = words_set(asked->desc);
  ask_word_set_add_split(own, asked->kind, '_');
  ask_word_set_add_split(own, asked->role, '_');
  for (const std::string& w : q.unmatched)
    if (!own.contains(w) && !ask_is_collection_word(w))
      reading.doubts.push_back(fmt::format("the asked '{}' is not part of {}", w, asked->desc));
  return reading;
}

}  // namespace

// Empty pieces are skipped: "initial__speed" cut at '_' adds two words. Running out of separators
// gives npos, which min turns into the text's end; start then passes the size and the loop stops.
void ask_word_set_add_split(AskWordSet& set, std::string_view text, char sep) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(sep, start), text.size());
    if (end > start) ask_word_set_insert(set, ask_normalize_word(text.substr(start, end - start)));
    start = end + 1;
  }
}

std::vector<std::string> ask_word_set_difference(const AskWordSet& set, const AskWordSet& other) {
  std::vector<std::string> out;
  for (const std::string& w : set)
    if (!other.contains(w)) out.push_back(w);
  // The sort gives the doubts built from these words a fixed order, whatever order the set is
  // walked in.
  std::sort(out.begin(), out.end());
  return out;
}

AskFormulaReadings ask_read_formulas(const Model& model, const AskIndex& index, const std::vector<AskToken>& tokens,
                                     const std::vector<AskHit>& hits) {
  AskFormulaReadings out;
  std::vector<AskNote>& notes = out.notes;
  QuestionFacts q;
  q.words = ask_question_words(tokens);

  // Wording this reader notices but does not read.
  for (const std::string& s : pack_string_list(model.terms, "unsupported"))
    if (phrase_found(s, q.words)) notes.push_back(unread_wording(s));
  // Entries under these two keys may be stems, while the "unsupported" ones above must appear as
  // whole phrases.
  for (const char* key : {"sign", "refine"})
    for (const std::string& s : pack_string_list(model.terms, key))
      if (stem_or_phrase_found(s, q.words)) notes.push_back(unread_wording(s));

  for (const Json& c : terms_objects(model, "context"))
    if (c.is_object() && phrase_found(pack_string(c, "phrase"), q.words)) add_tag(q.tags, pack_string(c, "tag"));

  q.values = stated_values(tokens, notes);

  // A stated value can imply a situation by its dimension alone. This needs the values read above,
  // and adds to the tags found from phrases.
  if (const Json* kind_tags = terms_entry(model, "kind_tags", JsonKind::Object))
    for (const JsonPair& p : kind_tags->pairs()) {
      const Kind* k = kind_of(model, p.first);
      // Dimensionless kinds are passed over, as a plain ratio or count says too little about the
      // situation.
      if (!k || k->dim.dimensionless()) continue;
      if (std::any_of(q.values.begin(), q.values.end(), [&](const AskFormulaValue& v) { return v.dimension == k->dim; }))
        add_tag(q.tags, p.second.is_string() ? p.second.as_string() : std::string());
    }
  // Has to follow both sources of tags, or a tag added by a stated value would be missed.
  if (const Json* list = terms_entry(model, "role_default_tags", JsonKind::Array))
    for (const Json& t : list->items())
      if (has_tag(q.tags, t.is_string() ? t.as_string() : std::string())) notes.push_back({AskNoteKind::StateWording, k_state_note});

  // The words that name the asked quantity, and the label among them.
  std::vector<std::string> asked;
  const auto [start, end] = ask_question_start(tokens);
  // Puts "how" in front so that label phrases beginning with it can match as a run of words.
  if (start < tokens.size() && tokens[start].lower == "how") asked.push_back("how");
  for (const std::string& w : ask_asked_words(tokens)) {
    std::size_t pos = 0;
    std::string_view piece;
    // Hyphenated words are cut into their parts, so that each part can match a label word by
    // itself.
    while (ask_str_split_next(w, '-', pos, piece))
      if (!piece.empty()) asked.emplace_back(piece);
  }
  for (const std::string& w : asked) {
    std::string n = ask_normalize_word(w);
    if (!ask_is_stop_word(n)) q.asked_set.insert(std::move(n));
  }
  q.label = asked_label(model, asked);
  AskWordSet label_words;
  // Normalised like asked_set, so that the difference below compares words in the same form.
  if (q.label)
    for (const std::string& w : q.label->words) label_words.insert(ask_normalize_word(w));
  q.unmatched = ask_word_set_difference(q.asked_set, label_words);

  // Without the asked label no formula can be read.
  if (!q.label) {
    // The notes gathered so far are still returned, so the caller learns why there are no
    // readings.
    notes.push_back({AskNoteKind::UnnamedAsked, k_unnamed_note});
    return out;
  }
  // Shared by all hits, so the label phrases of a kind and role are split once per question.
  LabelWords labels(model);
  for (std::size_t i = 0; i < hits.size() && i < k_max_formula_hits; ++i) {
    if (hits[i].index >= index.entries.size()) continue;
    const std::string& key = index.entries[hits[i].index].key;
    const Relation* rel = pack_relation(model, key);
    if (!rel) continue;
    if (std::optional<AskReading> r = read_formula(model, index, *rel, q, labels, notes, hits[i].score))
      out.readings.push_back(std::move(*r));
  }
  return out;
}

}  // namespace telvar
