// The question reader's digest of the model pack: weighted word fields per capability, word weights that
// favour rare words, the name words of each entry, the documented questions prepared for matching and the
// procedures grouped by the kinds of their inputs. Built once, immutable afterwards, shared between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ask/asked_output.h"
#include "ask/form_pattern.h"
#include "ask/phrases.h"
#include "ask/words.h"

namespace telvar {

struct Model;
struct Capability;
struct InputSpec;

struct AskIndexField {
  float weight = 0.0f;
  AskWordSet words;
};

struct AskIndexEntry {
  std::string key;
  std::string name;
  std::string topic;
  std::vector<AskIndexField> fields;
  std::vector<std::string> phrases;  // snippet sources, as written
  std::string method;
  std::string kind;  // "formula" or "procedure"
};

struct AskNameWords {
  std::vector<std::string> words;  // distinct content words of the name, byte order
  float weight_total = 0.0f;
  std::vector<std::string> opening;  // the name's first two words, normalised; none for a name of one word
};

// What the readings of one procedure need of its own texts: worked out once with the index, so that a
// reading works only on the question's words.
struct AskProcedureWords {
  std::vector<AskWordSet> inputs;                        // ask_input_words, per input
  std::vector<std::vector<std::string>> input_meanings;  // content words of each input's meaning
  std::vector<std::vector<std::vector<std::string>>> input_names;  // ask_input_names, per input
  std::vector<std::string> stated_units;                 // ask_stated_unit, per input
  std::vector<AskOutputWords> outputs;                   // ask_output_words, per output
  std::vector<AskWordSet> results;  // content words of each output's meaning and its symbol's pieces
  std::vector<std::string> look_alikes;   // ask_same_input_capabilities
  std::vector<AskWordPiece> name_pieces;  // ask_name_words of the name
  AskWordSet known;  // content words of the name, the topic and the keywords, the name's initials and glosses
  AskWordSet initials;  // the name's initials ("laea"), as people shorten it
};

// (type, kind) of one input taken.
using AskSignaturePair = std::pair<std::string, std::string>;
using AskInputSignature = std::vector<AskSignaturePair>;

struct AskSignatureHash {
  std::size_t operator()(const AskInputSignature& signature) const noexcept;
};

struct AskIndex {
  std::vector<AskIndexEntry> entries;  // formulas first, then procedures; the position is the entry's number
  std::vector<std::string> vocabulary_words;  // byte order
  std::vector<AskFormPattern> form_patterns;
  std::vector<AskNameWords> name_words;  // one per entry
  // Words the entries' names write capitalised past their first word ("Mercator"), normalised, and the
  // hyphenated words of the names ("equal-area"), lower case.
  AskWordSet proper_name_words;
  AskWordSet name_compounds;
  // The first word of each procedure's name, normalised, to the first procedure named so ("mercator" to
  // the plain Mercator projection).
  std::unordered_map<std::string, std::string> name_leaders;
  std::unordered_map<std::string, float> vocabulary;
  AskWordSet symbols;
  std::unordered_map<AskInputSignature, std::vector<std::string>, AskSignatureHash> signatures;
  std::unordered_map<std::string, std::size_t> entry_at;  // key -> the first entry with it
  std::vector<AskProcedureWords> procedure_words;         // one per entry; empty for formulas
};

AskIndex ask_index_build(const Model& model);
// The number of the first entry with the key, or none.
std::optional<std::size_t> ask_index_entry(const AskIndex& index, std::string_view key);
AskProcedureWords ask_procedure_words(const AskIndex& index, const Capability& capability);
// The procedure's words as the index keeps them, or worked out into `own` when the index has no procedure
// entry of that key with as many inputs and outputs.
const AskProcedureWords& ask_procedure_words_of(const AskIndex& index, const Capability& capability,
                                                std::optional<AskProcedureWords>& own);
void ask_index_add_field(std::vector<AskIndexField>& fields, float weight, std::span<const std::string> texts);
AskInputSignature ask_input_signature(std::span<const InputSpec> inputs, bool required_only);
// Keys of the procedures with the same inputs: all-inputs matches first, then required-inputs ones, each once;
// with `but_choices`, then those whose required inputs but the choices are the same.
std::vector<std::string> ask_same_input_capabilities(const AskIndex& index, std::span<const InputSpec> inputs,
                                                     bool but_choices = false);

// The index of the model record, shared; built on the first call for each distinct model content.
std::shared_ptr<const AskIndex> ask_index_get(const Model& model);
// SipHash-1-3 of the model's identifying texts and counts; equal models share one cached index.
std::uint64_t ask_model_fingerprint(const Model& model);
std::uint64_t ask_siphash13(std::span<const std::uint8_t> bytes);
// Runs `fail` while holding the cache's lock; a failure that leaves it poisons the cache (tests use it).
void ask_index_cache_fail_while_held(const std::function<void()>& fail);

}  // namespace telvar
