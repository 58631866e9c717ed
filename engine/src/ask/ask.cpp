#include "ask/ask.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include <fmt/format.h>

#include "ask/ask_result.h"
#include "ask/choice.h"
#include "ask/asked_output.h"
#include "ask/form_match.h"
#include "ask/formula_reader.h"
#include "ask/index.h"
#include "ask/ranking.h"
#include "ask/reading.h"
#include "ask/token.h"
#include "ask/words.h"
#include "ask/written_values.h"
#include "base/result.h"
#include "base/unicode.h"
#include "platform/platform_env.h"
#include "solve/answer.h"
#include "solve/pack.h"

namespace telvar {

namespace {

// The question read from its tokens.
Json ask_question_tokens(const Model& model, std::vector<AskToken> tokens);

constexpr std::size_t k_max_form_matches = 17;
constexpr std::size_t k_max_query_words = 60;

constexpr std::size_t k_max_hits_read = 12;
constexpr float k_cut_factor = 0.3f;
constexpr std::size_t k_trace_lines = 8;

const char k_no_words[] = "Type a question, e.g. one of the documented examples.";
const char k_no_hit[] =
    "No capability of this model matches these words. Search the capabilities or use one of the documented "
    "examples.";
const char k_documented_failure[] =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";
const char k_documented_ambiguity[] =
    "This question matches documented questions of different capabilities, or reads its values differently: "
    "choose one.";

bool has_key(const AskFormMatch& m) { return !m.pattern->key.empty(); }

// The nodes of a network written with capital letters ("A-B 4, B-C 2"), numbered in the order of the
// alphabet from 0, as the model numbers nodes; empty when the question writes no such network.
bool lettered_edge(const AskToken& t) {
  return t.kind == AskTokenKind::Word && t.text.size() == 3 && t.text[1] == '-' && t.text[0] >= 'A' &&
         t.text[0] <= 'Z' && t.text[2] >= 'A' && t.text[2] <= 'Z';
}

std::vector<char> lettered_nodes(const std::vector<AskToken>& tokens) {
  std::vector<char> letters;
  std::size_t edges = 0;
  for (const AskToken& t : tokens)
    if (lettered_edge(t)) {
      ++edges;
      letters.push_back(t.text[0]);
      letters.push_back(t.text[2]);
    }
  if (edges < 2) return {};
  std::sort(letters.begin(), letters.end());
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  // "the N-S and E-W extent": compass points joined by dashes are directions, not a network.
  if (std::all_of(letters.begin(), letters.end(), [](char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }))
    return {};
  return letters;
}

// The question with its lettered nodes written as their numbers: each edge "A-B" and each letter that
// names a node after a word that leads to one ("from A", "nodes A and D", "to E").
void number_lettered_nodes(std::vector<AskToken>& tokens, const std::vector<char>& letters) {
  const auto number_of = [&](char letter) -> std::optional<AskToken> {
    const auto at = std::find(letters.begin(), letters.end(), letter);
    if (at == letters.end()) return std::nullopt;
    const std::string text = std::to_string(at - letters.begin());
    return AskToken{text, text, static_cast<double>(at - letters.begin()), true, AskTokenKind::Number};
  };
  static constexpr std::array<std::string_view, 15> k_node_leads = {"from",       "to",     "node",   "nodes", "at",
                                                                    "and",        ",",      "between", "facility",
                                                                    "facilities", "source", "origin", "or",    "via",
                                                                    "of"};
  std::vector<AskToken> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const AskToken& t = tokens[i];
    if (lettered_edge(t)) {
      const auto a = number_of(t.text[0]), b = number_of(t.text[2]);
      if (a && b) {
        out.push_back(*a);
        out.back().blank_before = t.blank_before;
        out.push_back({"-", "-", std::nan(""), false, AskTokenKind::Sign});
        out.push_back(*b);
        out.back().blank_before = false;
        continue;
      }
    }
    if (t.kind == AskTokenKind::Word && t.text.size() == 1 && i > 0 &&
        std::find(k_node_leads.begin(), k_node_leads.end(), tokens[i - 1].lower) != k_node_leads.end())
      if (const auto n = number_of(t.text[0])) {
        out.push_back(*n);
        out.back().blank_before = t.blank_before;
        continue;
      }
    out.push_back(t);
  }
  tokens = std::move(out);
}

// "two hundred km", "a ten minute isochrone": a number written in words with its unit after it reads as
// the number in digits, as every reader after takes numbers. Number words without a unit stay words
// ("which one", "two points").
void digits_for_spelled_numbers(std::vector<AskToken>& tokens) {
  std::vector<std::size_t> first_token;
  const WrittenWords words = written_words_of(tokens, first_token);
  std::vector<AskToken> out;
  std::size_t next = 0;  // the first token not yet copied
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (first_token[w] < next || tokens[first_token[w]].kind != AskTokenKind::Word) continue;
    const std::optional<WrittenNumber> number = written_number_at(words, w);
    // Angles in words ("one degree of longitude", "forty five degrees north") are read by the angle readers.
    if (!number || !number->unit) continue;
    if (const std::optional<Unit> unit = written_engine_unit(*number->unit); !unit || written_is_angle_unit(*unit)) continue;
    std::size_t spelled = 0;
    for (std::size_t k = 1; k < number->used && spelled == 0; ++k)
      if (const std::optional<WrittenUnit> unit = written_unit_at(words, w + k); unit && k + unit->used == number->used)
        spelled = k;
    if (spelled == 0) continue;
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(next),
               tokens.begin() + static_cast<std::ptrdiff_t>(first_token[w]));
    const std::string text = written_number_text(number->value);
    out.push_back({text, text, number->value, tokens[first_token[w]].blank_before, AskTokenKind::Number});
    next = first_token[w + spelled];
  }
  if (next == 0) return;
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(next), tokens.end());
  tokens = std::move(out);
}

// A documented question that ends in a failure of its own rather than in a solve.
bool failure_outcome(std::optional<Outcome> outcome) { return outcome && *outcome != Outcome::Solved; }

bool same_reading(const AskFormMatch& a, const AskFormMatch& b) {
  return a.pattern->target == b.pattern->target && ask_inputs_equal(a.inputs, b.inputs);
}

// The reading a documented question gives, asking for the output that the typed words name.
AskReading form_reading(const Model& model, const AskFormMatch& m, const std::vector<AskToken>& tokens) {
  AskReading reading;
  reading.key = m.pattern->key;
  reading.inputs = m.inputs;
  reading.target = m.pattern->target;
  if (const Capability* cap = pack_capability(model, reading.key))
    reading.target = ask_asked_output(*cap, tokens);
  return reading;
}

Json form_answer(const Model& model, const AskFormMatch& m, const std::vector<AskToken>& tokens) {
  return ask_answer_build(model, form_reading(model, m, tokens), "form", {});
}

Json failure_result(Outcome outcome) {
  Json out = ask_status_result(outcome, k_documented_failure);
  out.set("reading", Json("form"));
  return out;
}

// The result of the documented questions that the trimmed question matched.
Json documented_result(const Model& model, const std::vector<AskFormMatch>& matches,
                       const std::vector<AskToken>& tokens, std::span<const AskToken> trimmed) {
  std::vector<const AskFormMatch*> with_key, failures;
  std::set<std::string> keys;  // in byte order, as the alternatives list them
  std::set<std::optional<Outcome>> failure_outcomes;
  for (const AskFormMatch& m : matches) {
    (has_key(m) ? with_key : failures).push_back(&m);
    if (has_key(m))
      keys.insert(m.pattern->key);
    else
      failure_outcomes.insert(m.pattern->outcome);
  }
  const std::size_t distinct = keys.size() + failure_outcomes.size();

  // A documented failure, when solving the documented capability confirms it.
  if (!failures.empty() && !with_key.empty()) {
    const std::optional<Outcome> outcome = failures.front()->pattern->outcome;
    if (failure_outcomes.size() == 1 && failure_outcome(outcome) && ask_forms_agree(with_key, *with_key.front())) {
      const AskReading reading = form_reading(model, *with_key.front(), tokens);
      const Answer answer = ask_reading_solve(model, reading);
      if (answer.outcome == *outcome) return ask_solved_result(model, reading, "form", {}, answer);
    }
  }

  if (distinct >= 2) {
    // Several documented readings: the one written exactly as typed wins when those agree.
    std::vector<const AskFormMatch*> exact;
    for (const AskFormMatch& m : matches)
      if (m.pattern->tokens.size() == trimmed.size() &&
          std::equal(trimmed.begin(), trimmed.end(), m.pattern->tokens.begin(),
                     [](const AskToken& a, const AskToken& b) { return a.text == b.text; }))
        exact.push_back(&m);
    const bool agree = !exact.empty() && std::all_of(exact.begin(), exact.end(), [&](const AskFormMatch* m) {
      return m->pattern->key == exact.front()->pattern->key &&
             m->pattern->outcome == exact.front()->pattern->outcome && same_reading(*m, *exact.front());
    });
    if (agree && has_key(*exact.front())) return form_answer(model, *exact.front(), tokens);
    if (agree && failure_outcome(exact.front()->pattern->outcome))
      return failure_result(*exact.front()->pattern->outcome);
  } else if (std::all_of(matches.begin(), matches.end(),
                         [&](const AskFormMatch& m) { return same_reading(m, matches.front()); })) {
    // One documented capability or outcome, read one way.
    const AskFormMatch& first = matches.front();
    if (has_key(first)) return form_answer(model, first, tokens);
    return failure_result(first.pattern->outcome.value_or(Outcome::UnrecognizedFormat));
  }

  // Ambiguity between the documented capabilities.
  Json out = ask_status_result(Outcome::Ambiguous, k_documented_ambiguity);
  out.set("alternatives", ask_alternatives_json(model, std::vector<std::string>(keys.begin(), keys.end())));
  out.set("reading", Json("form"));
  return out;
}

// --- Debug trace ---

std::string trace_quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\u{{{:x}}}", c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::string trace_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    out += trace_quoted(texts[i]);
  }
  out.push_back(']');
  return out;
}

}  // namespace

void ask_debug_trace(std::span<const AskReading> readings) {
  const std::optional<std::string> flag = platform::env_get("KO_ASK_DEBUG");
  if (!flag || *flag != "1") return;
  for (std::size_t i = 0; i < readings.size() && i < k_trace_lines; ++i) {
    const AskReading& r = readings[i];
    const std::string line =
        fmt::format("{:<40} score {:7.3f} complete {} needs {} unread {} doubt {} target {}\n", r.key, r.score,
                    r.complete() ? "true" : "false", trace_list(r.needs), r.unread, trace_list(r.doubts),
                    r.target ? "Some(" + trace_quoted(*r.target) + ")" : std::string("None"));
    // One write per line: lines of concurrent questions never mix within a line.
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::fflush(stderr);
}

bool ask_inputs_equal(std::span<const NamedInput> a, std::span<const NamedInput> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name ||
        !ask_json_equal(ask_input_value_to_json(a[i].value), ask_input_value_to_json(b[i].value)))
      return false;
  return true;
}

bool ask_forms_agree(std::span<const AskFormMatch* const> matches, const AskFormMatch& first) {
  return std::all_of(matches.begin(), matches.end(), [&](const AskFormMatch* m) {
    return m->pattern->key == first.pattern->key && same_reading(*m, first);
  });
}

Json ask_question(const Model& model, std::string_view question) {
  // Refusals before any reading: what is too long, or holds no words.
  if (unicode::utf8_count(question) > k_ask_max_chars)
    return ask_status_result(Outcome::InvalidInput,
                             fmt::format("The question is longer than {} characters.", k_ask_max_chars));
  std::vector<AskToken> tokens = ask_tokenize(question);
  if (tokens.size() >= k_ask_max_tokens)
    return ask_status_result(Outcome::InvalidInput, "The question is too long to read.");
  // Read before "how many km" becomes "how many distance" below.
  const std::optional<AskAskedUnit> asked_unit = ask_asked_unit(tokens);
  ask_name_asked_quantity(tokens);
  digits_for_spelled_numbers(tokens);
  const std::vector<char> letters = lettered_nodes(tokens);
  if (letters.empty()) {
    Json result = ask_question_tokens(model, std::move(tokens));
    if (asked_unit) ask_result_in_asked_unit(model, result, *asked_unit);
    return result;
  }
  number_lettered_nodes(tokens, letters);
  // The answer says which number each lettered node got.
  Json result = ask_question_tokens(model, std::move(tokens));
  std::string numbering = "Nodes are numbered";
  Json names = Json::object();
  for (std::size_t n = 0; n < letters.size(); ++n) {
    numbering += fmt::format("{} {} = {}", n == 0 ? "" : ",", letters[n], n);
    names.set(std::string(1, letters[n]), Json::integer_text(std::to_string(n)));
  }
  result.set("node_numbers", std::move(names));
  const std::string message(result.string_or("message"));
  result.set("message", Json(message.empty() ? numbering + "." : message + " " + numbering + "."));
  if (asked_unit) ask_result_in_asked_unit(model, result, *asked_unit);
  return result;
}

namespace {

Json ask_question_tokens(const Model& model, std::vector<AskToken> tokens) {
  if (tokens.empty()) return ask_status_result(Outcome::UnrecognizedFormat, k_no_words);

  // Documented questions first: a match settles the question.
  const std::shared_ptr<const AskIndex> shared = ask_index_get(model);
  const AskIndex& index = *shared;
  ask_name_asked_degree(tokens, index);
  const auto [start, end] = ask_trim_question(tokens);
  const std::span<const AskToken> trimmed(tokens.data() + start, end - start);
  std::vector<AskFormMatch> matches;
  for (const AskFormPattern& pattern : index.form_patterns) {
    if (auto inputs = ask_match_form(pattern, trimmed)) {
      matches.push_back(AskFormMatch{&pattern, std::move(*inputs)});
      if (matches.size() == k_max_form_matches) break;
    }
  }
  if (!matches.empty()) return documented_result(model, matches, tokens, trimmed);

  // Ranking: the content words, each once, rank the capabilities.
  std::vector<std::vector<AskWordMatch>> groups;
  std::set<std::string, std::less<>> taken;
  // "in km", "in square miles" name the unit the answer is wanted in, not what the question is about.
  const std::optional<AskAskedUnit> asked_unit = ask_asked_unit(tokens);
  for (std::size_t k = start; k < end; ++k) {
    const AskToken& t = tokens[k];
    if (t.kind != AskTokenKind::Word) continue;
    if (asked_unit && k > asked_unit->first && k < asked_unit->first + asked_unit->count) continue;
    if (const std::optional<Unit> unit = written_unit_word(t.text); unit && written_is_length_unit(*unit)) continue;
    std::string lower = t.lower;
    std::erase(lower, '\'');
    std::string word = ask_normalize_word(lower);
    // "heading 300° for 2000 km", "sail ...", "leaving ...": a journey asks where it ends.
    if (const std::optional<std::string_view> asks = ask_word_asks(word); asks && taken.insert(std::string(*asks)).second)
      groups.push_back({AskWordMatch{std::string(*asks), 1.0f}});
    if (ask_is_stop_word(word) || !taken.insert(word).second) continue;
    groups.push_back({AskWordMatch{std::move(word), 1.0f}});
    if (groups.size() >= k_max_query_words) break;
  }
  const std::vector<AskHit> hits = ask_rank_capabilities(index, groups);
  if (hits.empty()) return ask_status_result(Outcome::UnrecognizedFormat, k_no_hit);

  // Readings: formulas first, then the best-ranked procedures.
  std::vector<AskReading> readings;
  std::vector<AskNote> notes;
  if (!model.relations.empty()) {
    AskFormulaReadings formulas = ask_read_formulas(model, index, tokens, hits);
    readings = std::move(formulas.readings);
    notes = std::move(formulas.notes);
  }
  const float cut = k_cut_factor * hits.front().score;
  const AskQuestionWords question_words = ask_question_words_read(tokens);
  for (std::size_t i = 0; i < hits.size() && i < k_max_hits_read; ++i) {
    const AskHit& hit = hits[i];
    if (hit.score < cut) break;
    if (hit.index >= index.entries.size()) throw Defect("a ranked hit lies outside the capability index");
    const Capability* cap = pack_capability(model, index.entries[hit.index].key);
    if (!cap) continue;
    AskReading reading = ask_read_procedure(model, index, *cap, tokens, question_words);
    reading.score = hit.score + reading.own_score;
    for (const AskNote& note : notes)
      if (note.about_wording()) reading.doubts.push_back(note.text);
    readings.push_back(std::move(reading));
  }
  // A reading short only of the word that tells it from a look-alike brings that look-alike's reading
  // too, ranked as it is: the look-alike takes the same inputs, so the question's values fit it as well.
  for (std::size_t i = 0, read = readings.size(); i < read; ++i) {
    const std::optional<std::string> twin = readings[i].unsaid_look_alike;
    if (!twin || std::any_of(readings.begin(), readings.end(), [&](const AskReading& r) { return r.key == *twin; }))
      continue;
    const Capability* cap = pack_capability(model, *twin);
    if (!cap) continue;
    AskReading reading = ask_read_procedure(model, index, *cap, tokens, question_words);
    reading.score = readings[i].score - readings[i].own_score + reading.own_score;
    for (const AskNote& note : notes)
      if (note.about_wording()) reading.doubts.push_back(note.text);
    readings.push_back(std::move(reading));
  }

  // Choice: order the readings, let a negating word cast its doubt, keep formula readings when one of them is
  // complete, and pick one reading or report why none.
  ask_order_readings(readings);
  ask_negation_guard(readings, tokens);
  if (!readings.empty() && !model.relations.empty() &&
      std::any_of(readings.begin(), readings.end(),
                  [&](const AskReading& r) { return r.complete() && pack_relation(model, r.key); }))
    ask_keep_primary_readings(readings, model);
  if (!readings.empty()) ask_debug_trace(readings);
  return ask_choose_reading(model, index, readings, notes, hits);
}

}  // namespace

}  // namespace telvar
