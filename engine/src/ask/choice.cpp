#include "ask/choice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "ask/ask.h"
#include "ask/ask_result.h"
#include "ask/phrases.h"
#include "ask/words.h"
#include "base/result.h"
#include "solve/pack.h"

namespace telvar {

namespace {

constexpr float k_rival_factor = 1.2f;
constexpr float k_close_target_factor = 2.0f;
constexpr float k_preference_factor = 1.5f;
constexpr std::size_t k_max_alternatives = 4;

// Words that turn a question's meaning around, apostrophes already removed; "clockwise" also stands for
// the pieces of "counter-clockwise" and "anti-clockwise".
constexpr std::array<std::string_view, 27> k_negation_words = {
    "no",       "not",      "nor",       "cant",      "dont",       "isnt",          "wont",
    "omit",     "never",    "arent",     "except",    "ignore",     "rather",        "cannot",
    "doesnt",   "without",  "neither",   "instead",   "neglect",    "ignoring",      "shouldnt",
    "omitting", "excluding", "clockwise", "neglecting", "anticlockwise", "counterclockwise"};

}  // namespace

void ask_order_readings(std::vector<AskReading>& readings) {
  if (readings.size() < 2) return;
  for (const AskReading& r : readings)
    if (std::isnan(r.score)) throw Defect("a reading's score is not a number");
  std::stable_sort(readings.begin(), readings.end(), [](const AskReading& a, const AskReading& b) {
    return a.score != b.score ? a.score > b.score : a.key < b.key;
  });
}

void ask_negation_guard(std::vector<AskReading>& readings, const std::vector<AskToken>& tokens) {
  std::vector<std::pair<std::size_t, std::string>> negations;  // token, word
  for (std::size_t t = 0; t < tokens.size(); ++t)
    for (const std::string& word : ask_question_words(std::vector<AskToken>{tokens[t]}))
      if (std::find(k_negation_words.begin(), k_negation_words.end(), word) != k_negation_words.end()) {
        negations.emplace_back(t, word);
        break;
      }
  // A negation a reading took as the writing of a value ("no false origin") is read by that reading.
  for (AskReading& r : readings)
    for (const auto& [t, word] : negations) {
      if (std::find(r.value_tokens.begin(), r.value_tokens.end(), t) != r.value_tokens.end()) continue;
      r.doubts.push_back(fmt::format("the word '{}' changes the meaning in a way this reader does not read", word));
      break;
    }
}

void ask_keep_primary_readings(std::vector<AskReading>& readings, const Model& model) {
  std::erase_if(readings, [&](const AskReading& r) { return !pack_relation(model, r.key); });
}

std::optional<std::vector<std::string>> ask_reading_names(const Model& model, const AskReading& reading) {
  if (!reading.target) return std::nullopt;
  const Capability* cap = pack_capability(model, reading.key);
  if (!cap) return std::nullopt;
  const auto output = std::find_if(cap->outputs.begin(), cap->outputs.end(),
                                   [&](const OutputSpec& o) { return o.symbol == *reading.target; });
  if (output == cap->outputs.end()) return std::nullopt;
  const std::vector<AskToken> tokens = ask_tokenize(output->meaning);
  std::vector<std::string> names = ask_phrase_words(tokens, 0, tokens.size()).head;
  if (names.empty()) return std::nullopt;
  for (std::string& w : names) w = ask_normalize_word(w);
  return names;
}

std::vector<std::size_t> ask_close_readings(const Model& model, std::span<const AskReading> readings,
                                            std::size_t best_complete) {
  const AskReading& c = readings[best_complete];
  std::optional<std::optional<std::vector<std::string>>> c_names;  // looked up once, when needed
  std::vector<std::size_t> out;
  for (std::size_t i = best_complete + 1; i < readings.size(); ++i) {
    const AskReading& r = readings[i];
    if (!r.complete()) continue;
    // A reading named for what the question asks is not rivalled by one that gives it only on the side.
    if (c.names_result && !r.names_result) continue;
    // Nor is one whose result's symbol the question writes ("Moran's I") by one whose result it does not.
    if (c.target_written && !r.target_written) continue;
    bool close = r.score * k_rival_factor >= c.score;
    if (!close && r.score * k_close_target_factor >= c.score) {
      if (r.target && c.target && *r.target == *c.target) {
        close = true;
      } else {
        if (!c_names) c_names = ask_reading_names(model, c);
        const auto r_names = ask_reading_names(model, r);
        close = *c_names && r_names && **c_names == *r_names;
      }
    }
    if (close) out.push_back(i);
  }
  return out;
}

bool ask_prefer_best_reading(const Model& model, const AskIndex& index, const AskReading& best,
                             const AskReading& complete) {
  const Capability* p = pack_capability(model, complete.key);
  if (!p) return false;
  const std::vector<std::string> twins = ask_same_input_capabilities(index, p->inputs);
  if (std::find(twins.begin(), twins.end(), best.key) == twins.end()) return false;
  const auto b_names = ask_reading_names(model, best);
  const auto c_names = ask_reading_names(model, complete);
  return b_names && c_names && *b_names == *c_names;
}

std::vector<std::string> ask_top_keys(const AskIndex& index, std::span<const AskHit> hits, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < hits.size() && i < n; ++i) out.push_back(index.entries.at(hits[i].index).key);
  return out;
}

Json ask_choose_reading(const Model& model, const AskIndex& index, const std::vector<AskReading>& readings,
                        std::span<const AskNote> notes, std::span<const AskHit> hits) {
  // Nothing read: out of scope, with the best-ranked capabilities to try instead.
  if (readings.empty()) {
    std::vector<std::string> texts;
    for (const AskNote& note : notes) texts.push_back(note.text);
    const std::string why = texts.empty() ? std::string() : fmt::format(" ({})", fmt::join(texts, "; "));
    Json out = ask_status_result(
        Outcome::OutOfScope,
        fmt::format("No capability of this model reads this question{}. Search the capabilities, or use a "
                    "documented example.",
                    why));
    out.set("alternatives", ask_alternatives_json(model, ask_top_keys(index, hits, k_max_alternatives)));
    return out;
  }

  // Nothing complete: the best reading says what it misses. One close behind it that places every value
  // and misses no input reads more of the question than one that leaves values over or inputs empty.
  const AskReading& b = readings.front();
  auto c_at = std::find_if(readings.begin(), readings.end(), [](const AskReading& r) { return r.complete(); });
  if (c_at == readings.end()) {
    // Not one that falls short only of the word that tells it from the best one.
    const auto all_placed = [&](const AskReading& r) {
      return r.needs.empty() && r.unread == 0 && r.unsaid_look_alike != b.key;
    };
    const AskReading* shown = &b;
    if (!all_placed(b))
      for (const AskReading& r : readings)
        if (all_placed(r) && r.score * k_preference_factor > b.score) {
          shown = &r;
          break;
        }
    // Nor one that finds no result of its own asked, where one close behind gives what is asked from what
    // is given and misses only inputs: "which latitude has a Mercator y of ..." goes the inverse way.
    if (shown == &b && !b.target)
      for (const AskReading& r : readings)
        if (r.target && r.doubts.empty() && r.score * k_preference_factor > b.score) {
          shown = &r;
          break;
        }
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < readings.size() && keys.size() < k_max_alternatives; ++i)
      if (readings[i].key != shown->key) keys.push_back(readings[i].key);
    return ask_answer_build(model, *shown, "reader", ask_alternatives_json(model, keys));
  }

  // A complete reading close behind whose result's symbol the question writes goes before one whose it does not.
  if (!c_at->target_written)
    for (auto r = c_at + 1; r != readings.end(); ++r)
      if (r->complete() && r->target_written && r->score * k_rival_factor >= c_at->score) {
        c_at = r;
        break;
      }
  // Complete readings too close to tell apart: ambiguous, decided before anything is solved.
  const AskReading& c = *c_at;
  const std::vector<std::size_t> rivals =
      ask_close_readings(model, readings, static_cast<std::size_t>(c_at - readings.begin()));
  if (!rivals.empty()) {
    std::vector<std::string> keys;
    for (std::size_t i : rivals) keys.push_back(readings[i].key);
    Json alternatives = ask_alternatives_json(model, keys);
    keys.insert(keys.begin(), c.key);
    return ask_decided_result(
        model, c, "reader", std::move(alternatives), Outcome::Ambiguous,
        fmt::format("This question can be read by several capabilities ({}): choose one.", fmt::join(keys, ", ")));
  }

  // The complete reading is solved, unless an incomplete one leads it clearly; one that leads only for the
  // words of the complete one's look-alike, without the word that would tell it from that one, does not.
  const bool only_unsaid = b.needs.empty() && b.unread == 0 && b.doubts.size() == 1 && b.unsaid_look_alike == c.key;
  // Nor does one that places none of the values the question states and leaves them over, where the
  // complete one places them all: "how far is it from 10N 20E to 11N 21E" is no Huff model.
  const bool places_none = b.inputs.empty() && b.unread > 0;
  if (b.key == c.key || only_unsaid || places_none ||
      (c.score * k_preference_factor > b.score && !ask_prefer_best_reading(model, index, b, c)))
    return ask_answer_build(model, c, "reader", {});

  // An incomplete reading ahead of the complete one: ambiguous between the two, neither solved.
  const std::string c_key[] = {c.key};
  return ask_decided_result(model, b, "reader", ask_alternatives_json(model, c_key), Outcome::Ambiguous,
                            fmt::format("This could be {} or {}: choose one.", ask_capability_title(model, b.key).name,
                                        ask_capability_title(model, c.key).name));
}

}  // namespace telvar
