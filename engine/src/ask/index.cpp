/*
 * Builds the searchable digest of a model: each relation and capability becomes an entry of
 * weighted word sets, and word weights, name words, symbols and input groups are then derived from
 * the model and those entries. The steps of the build depend on one another: words are counted
 * once the entries are complete, name weights read the finished vocabulary, and procedure words
 * come last because they look up the input groups. Those groups share one map, in which marker
 * pairs separate matches on all inputs, on required inputs and on required inputs without choices.
 * The lookups build their signatures with the same functions, so both sides must change together.
 */
#include "ask/index.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "base/unicode.h"
#include "solve/pack.h"

namespace telvar {

namespace {

std::string underscores_to_blanks(std::string_view text) {
  std::string out{text};
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

// A braced list does not convert to the span that ask_index_add_field takes, so it is copied into
// a vector that lives until the call returns.
void add_field(std::vector<AskIndexField>& fields, float weight, std::initializer_list<std::string> texts) {
  ask_index_add_field(fields, weight, std::vector<std::string>(texts));
}

// The weights fall from the name (4.0) to the assumptions (0.7), so the same word counts for more
// in a name than in a condition of use.
AskIndexEntry formula_entry(const Relation& relation) {
  AskIndexEntry entry;
  add_field(entry.fields, 4.0f, {relation.name});
  add_field(entry.fields, 3.5f, {underscores_to_blanks(relation.key)});
  add_field(entry.fields, 2.0f, {underscores_to_blanks(relation.family)});
  std::vector<std::string> described;
  for (const RelationSymbol& symbol : relation.symbols)
    described.push_back(symbol.desc + " " + underscores_to_blanks(symbol.kind));
  ask_index_add_field(entry.fields, 1.5f, described);
  ask_index_add_field(entry.fields, 1.0f, relation.examples);
  ask_index_add_field(entry.fields, 0.7f, relation.assumptions);
  // Phrases keep the text as written, while the field above keeps only its content words. The
  // equation joins the phrases but no field, so it adds nothing to the word counts.
  entry.phrases = relation.examples;
  entry.phrases.push_back(relation.equation);
  entry.key = relation.key;
  entry.name = relation.name;
  entry.topic = relation.family.empty() ? "formulas" : underscores_to_blanks(relation.family);
  entry.method = relation.equation;
  entry.kind = "formula";
  return entry;
}

// "LAEA", "ECEF": people shorten a long name to the initials of its leading words. The initials of each
// run of four words or more from the start of the name's head (before a bracket or colon), hyphen pieces
// counted apart; three letters would read too many plain words ("sea", "tar") as a name.
std::string name_initials(std::string_view name) {
  // A character that is not found gives npos, the largest value, so min picks whichever of the two
  // comes first, and a name with neither is kept whole.
  const std::string_view head = name.substr(0, std::min(name.find('('), name.find(':')));
  std::string initials, out;
  for (const std::string& word : ask_words_of_text(head)) {
    if (ask_is_stop_word(word) || word.empty() || !std::isalnum(static_cast<unsigned char>(word[0]))) continue;
    initials += word[0];
    // Each further initial adds a longer run: five counted words starting with a, b, c, d and e
    // give "abcd abcde", so a short form that drops the last words still matches.
    if (initials.size() >= 4) out += (out.empty() ? "" : " ") + initials;
  }
  return out;
}

// "DMS": a conversion's name shortened to the initials of what it converts to, three words or more.
std::string converted_to_initials(std::string_view name) {
  const std::size_t to = name.find(" to ");
  if (to == std::string_view::npos) return {};
  std::string initials;
  // The length runs from after " to " up to the bracket. With no bracket it is huge and substr
  // cuts it at the end of the name; with a bracket before that point the min makes it zero, so no
  // initials result. "Decimal degrees to degrees, minutes, seconds (DMS)" leaves the initials of
  // degrees, minutes and seconds.
  for (const std::string& word : ask_words_of_text(name.substr(to + 4, name.find('(') - std::min(name.find('('), to + 4))))
    if (!ask_is_stop_word(word) && !word.empty() && std::isalnum(static_cast<unsigned char>(word[0]))) initials += word[0];
  return initials.size() >= 3 ? initials : std::string();
}

AskIndexEntry procedure_entry(const Capability& capability) {
  AskIndexEntry entry;
  // Initials and glosses sit in the name's own field, so a shortened name weighs as much as the
  // full one.
  add_field(entry.fields, 4.0f, {capability.name, name_initials(capability.name), ask_gloss_of_text(capability.name)});
  add_field(entry.fields, 3.5f, {underscores_to_blanks(capability.key)});
  ask_index_add_field(entry.fields, 3.0f, capability.keywords);
  add_field(entry.fields, 2.0f, {underscores_to_blanks(capability.topic)});
  std::vector<std::string> meanings;
  for (const InputSpec& input : capability.inputs) {
    meanings.push_back(input.meaning);
    meanings.push_back(ask_gloss_of_text(input.meaning));
  }
  for (const OutputSpec& output : capability.outputs) meanings.push_back(output.meaning);
  ask_index_add_field(entry.fields, 1.5f, meanings);
  std::vector<std::string> examples = capability.templates;
  examples.insert(examples.end(), capability.questions.begin(), capability.questions.end());
  ask_index_add_field(entry.fields, 1.0f, examples);
  add_field(entry.fields, 0.7f, {capability.method});
  // The examples are moved away here, so the field that reads them has to be added first.
  entry.phrases = std::move(examples);
  entry.phrases.push_back(capability.method);
  entry.key = capability.key;
  entry.name = capability.name;
  entry.topic = capability.topic.empty() ? "other" : underscores_to_blanks(capability.topic);
  entry.method = capability.method;
  entry.kind = "procedure";
  return entry;
}

}  // namespace

// The result depends on the order of the pairs, which is why signatures are sorted before they
// serve as keys. The multiplication binds tighter than the xor, so each string is mixed into the
// scaled hash of those before it.
std::size_t AskSignatureHash::operator()(const AskInputSignature& signature) const noexcept {
  std::size_t h = signature.size();
  for (const auto& [type, kind] : signature) {
    h = h * 1000003u ^ std::hash<std::string>{}(type);
    h = h * 1000003u ^ std::hash<std::string>{}(kind);
  }
  return h;
}

// Merges the content words of all the texts into one set. The field is added even when no words
// come out, so a formula entry has six fields and a procedure entry seven, at fixed positions.
void ask_index_add_field(std::vector<AskIndexField>& fields, float weight, std::span<const std::string> texts) {
  AskIndexField field{weight, {}};
  for (const std::string& text : texts) ask_word_set_extend(field.words, ask_content_words(text));
  fields.push_back(std::move(field));
}

// Sorting makes the order in which a procedure lists its inputs irrelevant, while repeated pairs
// stay: two lengths differ from one. An untyped length and a choice of kind "mode" give ("choice",
// "mode"), ("number", "length").
AskInputSignature ask_input_signature(std::span<const InputSpec> inputs, bool required_only) {
  AskInputSignature signature;
  for (const InputSpec& input : inputs) {
    if (required_only && !input.required) continue;
    signature.emplace_back(input.type.empty() ? "number" : input.type, input.kind);
  }
  std::sort(signature.begin(), signature.end());
  return signature;
}

namespace {

// The required inputs but the choices: "Moran's I" with a choice of row standardisation and the local
// statistic without it take the same data, and a question that gives only the data fits both.
AskInputSignature choiceless_signature(std::span<const InputSpec> inputs) {
  AskInputSignature signature;
  for (const InputSpec& input : inputs)
    if (input.required && input.type != "choice") signature.emplace_back(input.type.empty() ? "number" : input.type, input.kind);
  // An empty signature gets no marker, and ask_index_build stores no choiceless group for it;
  // otherwise procedures that require nothing but choices would all count as alike.
  if (signature.empty()) return signature;
  std::sort(signature.begin(), signature.end());
  signature.emplace_back("*", "choiceless");
  return signature;
}

}  // namespace

std::vector<std::string> ask_same_input_capabilities(const AskIndex& index, std::span<const InputSpec> inputs,
                                                     bool but_choices) {
  AskInputSignature all = ask_input_signature(inputs, false);
  // The marker keeps this key apart from a required-only one with equal pairs. Without it, a
  // procedure with an optional second input would mix with those that require both.
  all.emplace_back("*", "all");
  std::vector<std::string> keys;
  AskWordSet seen;
  std::vector<AskInputSignature> signatures = {std::move(all), ask_input_signature(inputs, true)};
  if (but_choices) signatures.push_back(choiceless_signature(inputs));
  for (const AskInputSignature& signature : signatures) {
    auto found = index.signatures.find(signature);
    if (found == index.signatures.end()) continue;
    // A procedure that is itself in the index finds its own key here too, so callers get it among
    // its look-alikes.
    for (const std::string& key : found->second)
      if (!ask_word_set_insert(seen, key)) keys.push_back(key);
  }
  return keys;
}

AskIndex ask_index_build(const Model& model) {
  AskIndex index;
  for (const Relation& relation : model.relations) index.entries.push_back(formula_entry(relation));
  for (const Capability& capability : model.procedures) index.entries.push_back(procedure_entry(capability));

  std::unordered_map<std::string, std::uint32_t> counts;
  for (const AskIndexEntry& entry : index.entries) {
    // One set per entry: a word found in both the name and the keywords counts once, so counts
    // holds the number of entries that contain the word.
    AskWordSet distinct;
    for (const AskIndexField& field : entry.fields)
      for (const std::string& word : field.words)
        if (!ask_word_set_insert(distinct, word)) ++counts[word];
  }
  // Rounded once per step to 32-bit floats: scores decide ties, so every platform must agree on them.
  const float n = index.entries.empty() ? 1.0f : static_cast<float>(index.entries.size());
  for (const auto& [word, count] : counts) {
    // A count lies between 1 and n, so the weight is at least ln 2. Among 100 entries, a word
    // found in one weighs ln 101, about 4.62, and a word found in all of them about 0.69.
    const float ratio = 1.0f + n / static_cast<float>(count);
    index.vocabulary.emplace(word, static_cast<float>(std::log(static_cast<double>(ratio))));
    index.vocabulary_words.push_back(word);
  }
  // The hash map yields its words in no fixed order; sorting makes the list the same on each
  // build.
  std::sort(index.vocabulary_words.begin(), index.vocabulary_words.end());

  for (const Json& form : model.forms)
    if (auto pattern = ask_index_add_form(model, form)) index.form_patterns.push_back(std::move(*pattern));

  for (const Relation& relation : model.relations)
    for (const RelationSymbol& symbol : relation.symbols) index.symbols.insert(unicode::lower(symbol.name));
  for (const Capability& capability : model.procedures)
    for (const InputSpec& input : capability.inputs) index.symbols.insert(unicode::lower(input.symbol));

  for (const AskIndexEntry& entry : index.entries) {
    AskNameWords names;
    names.words = ask_content_words(entry.name);
    std::sort(names.words.begin(), names.words.end());
    names.words.erase(std::unique(names.words.begin(), names.words.end()), names.words.end());
    // The sum follows the sorted order because float addition depends on order, and the total has
    // to come out the same everywhere.
    for (const std::string& word : names.words) {
      auto found = index.vocabulary.find(word);
      names.weight_total += found == index.vocabulary.end() ? 0.0f : found->second;
    }
    if (const std::vector<std::string> all = ask_words_of_text(entry.name); all.size() >= 2)
      names.opening = {ask_normalize_word(all[0]), ask_normalize_word(all[1])};
    index.name_words.push_back(std::move(names));
    const std::vector<AskToken> name = ask_tokenize(entry.name);
    for (std::size_t k = 0; k < name.size(); ++k) {
      if (name[k].kind != AskTokenKind::Word) continue;
      // The first token is passed over since a name's opening word is capitalised anyway and says
      // nothing about being a proper name.
      if (k > 0 && ask_is_capitalised(name[k]))
        ask_word_set_insert(index.proper_name_words, ask_normalize_word(ask_without_apostrophes(name[k].lower)));
      if (name[k].text.find('-') != std::string::npos) ask_word_set_insert(index.name_compounds, name[k].lower);
    }
  }

  for (const Capability& capability : model.procedures) {
    for (const AskToken& token : ask_tokenize(capability.name))
      if (token.kind == AskTokenKind::Word) {
        // emplace does not overwrite, so among procedures whose names start alike the first in
        // model order stays the leader.
        index.name_leaders.emplace(ask_normalize_word(ask_without_apostrophes(token.lower)), capability.key);
        break;
      }
    index.signatures[ask_input_signature(capability.inputs, true)].push_back(capability.key);
    AskInputSignature all = ask_input_signature(capability.inputs, false);
    all.emplace_back("*", "all");
    index.signatures[std::move(all)].push_back(capability.key);
    if (AskInputSignature loose = choiceless_signature(capability.inputs); !loose.empty())
      index.signatures[std::move(loose)].push_back(capability.key);
  }

  // The first entry wins for a repeated key. Formulas come first, so a procedure that shares a key
  // with a formula resolves to the formula, hence the check of kind in ask_procedure_words_of.
  for (std::size_t i = 0; i < index.entries.size(); ++i) index.entry_at.emplace(index.entries[i].key, i);
  // Blank records for the formulas keep positions here equal to entry numbers. The loop that
  // follows needs the signature groups already filled, because look-alikes are read from them.
  index.procedure_words.resize(model.relations.size());
  for (const Capability& capability : model.procedures)
    index.procedure_words.push_back(ask_procedure_words(index, capability));
  return index;
}

std::optional<std::size_t> ask_index_entry(const AskIndex& index, std::string_view key) {
  const auto found = index.entry_at.find(std::string(key));
  if (found == index.entry_at.end()) return std::nullopt;
  return found->second;
}

// The lists for inputs and outputs run parallel to those of the capability, so position i in each
// describes the same input or output.
AskProcedureWords ask_procedure_words(const AskIndex& index, const Capability& capability) {
  AskProcedureWords out;
  for (const InputSpec& input : capability.inputs) {
    out.inputs.push_back(ask_input_words(input));
    out.input_meanings.push_back(ask_content_words(input.meaning));
    out.input_names.push_back(ask_input_names(input));
    out.stated_units.push_back(ask_stated_unit(input));
  }
  for (const OutputSpec& output : capability.outputs) {
    out.outputs.push_back(ask_output_words(output));
    AskWordSet result = ask_word_set_from(out.outputs.back().meaning);
    ask_add_symbol_pieces(result, output.symbol);
    out.results.push_back(std::move(result));
  }
  out.look_alikes = ask_same_input_capabilities(index, capability.inputs, true);
  out.name_pieces = ask_name_words(capability.name);
  ask_word_set_extend(out.known, ask_content_words(capability.name));
  // The initials go into a set of their own as well as into the known words, while the
  // converted-to initials below become known words only.
  ask_word_set_extend(out.initials, ask_content_words(name_initials(capability.name)));
  ask_word_set_extend(out.known, ask_content_words(name_initials(capability.name)));
  ask_word_set_extend(out.known, ask_content_words(converted_to_initials(capability.name)));
  ask_word_set_extend(out.known, ask_content_words(ask_gloss_of_text(capability.name)));
  ask_word_set_extend(out.known, ask_content_words(capability.topic));
  for (const std::string& keyword : capability.keywords) ask_word_set_extend(out.known, ask_content_words(keyword));
  return out;
}

// The reference points either into the index or into `own`, so it is valid only as long as that
// object lives and, for `own`, until the next call that fills it again.
const AskProcedureWords& ask_procedure_words_of(const AskIndex& index, const Capability& capability,
                                                std::optional<AskProcedureWords>& own) {
  if (const std::optional<std::size_t> entry = ask_index_entry(index, capability.key);
      entry && *entry < index.procedure_words.size() && index.entries[*entry].kind == "procedure") {
    const AskProcedureWords& kept = index.procedure_words[*entry];
    if (kept.inputs.size() == capability.inputs.size() && kept.outputs.size() == capability.outputs.size())
      return kept;
  }
  return own.emplace(ask_procedure_words(index, capability));
}

}  // namespace telvar
