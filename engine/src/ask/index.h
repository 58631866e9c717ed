// The question reader's digest of the model pack: weighted word fields per capability, word weights that
// favour rare words, the name words of each entry, the documented questions prepared for matching and the
// procedures grouped by the kinds of their inputs. Built once, immutable afterwards, shared between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ask/form_pattern.h"
#include "ask/words.h"

namespace telvar {

struct Model;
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
  std::unordered_map<std::string, float> vocabulary;
  AskWordSet symbols;
  std::unordered_map<AskInputSignature, std::vector<std::string>, AskSignatureHash> signatures;
};

AskIndex ask_index_build(const Model& model);
void ask_index_add_field(std::vector<AskIndexField>& fields, float weight, std::span<const std::string> texts);
AskInputSignature ask_input_signature(std::span<const InputSpec> inputs, bool required_only);
// Keys of the procedures with the same inputs: all-inputs matches first, then required-inputs ones, each once.
std::vector<std::string> ask_same_input_capabilities(const AskIndex& index, std::span<const InputSpec> inputs);

// The index of the model record, shared; built on the first call for each distinct model content.
std::shared_ptr<const AskIndex> ask_index_get(const Model& model);
// SipHash-1-3 of the model's identifying texts and counts; equal models share one cached index.
std::uint64_t ask_model_fingerprint(const Model& model);
std::uint64_t ask_siphash13(std::span<const std::uint8_t> bytes);
// Runs `fail` while holding the cache's lock; a failure that leaves it poisons the cache (tests use it).
void ask_index_cache_fail_while_held(const std::function<void()>& fail);

}  // namespace telvar
