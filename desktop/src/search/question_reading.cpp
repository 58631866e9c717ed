/*
 * Sends a typed question to the engine and turns the JSON reply into a Reading. The reply becomes
 * a ReadAs when it names a capability as text, and a NotRead otherwise. The first carries the
 * values, target, alternatives and answer found in the reply, while the second carries a banner
 * and the closest capabilities. Both paths take their searches from ReadingSearches, so only
 * search_read_question is tied to the real engine calls.
 */
#include "search/question_reading.h"

#include <algorithm>

#include <fmt/format.h>

#include "ask/ask.h"
#include "ask/search.h"
#include "base/json.h"
#include "base/unicode.h"
#include "compute/answer_view.h"
#include "diagnostics/identity.h"
#include "runner/registration.h"
#include "search/capability_search.h"

namespace telvar::desktop {

namespace {

constexpr std::size_t k_most_alternatives = 6;
// The size of the search made only to score the capability read; when the reply to it lacks that
// capability, the score is 0.
constexpr std::size_t k_score_search_limit = 20;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the number a text begins with: a sign, digits and points, an exponent only when whole;
// 0 when it holds no digit.
std::size_t leading_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t run_start = i;
  while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) ++i;
  // The exponent is taken only if a digit follows it. "1.5e-3 m" gives 6, while "5em" stops at 1
  // because no digit comes after the "e".
  if (i > run_start && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digits_start = j;
    while (j < text.size() && is_digit(text[j])) ++j;
    if (j > digits_start) i = j;
  }
  // A sign or point alone is not a number: "-." was scanned to 2 but gives 0.
  for (std::size_t k = 0; k < i; ++k)
    if (is_digit(text[k])) return i;
  return 0;
}

// The hits of the ask reply's "alternatives" list, in order, scored 0.
std::vector<SearchHit> alternative_hits(const Json& reply) {
  std::vector<SearchHit> hits;
  const Json* list = reply.find("alternatives");
  if (!list || !list->is_array()) return hits;
  for (const Json& item : list->items()) {
    const std::string* capability = item.find_string("capability");
    if (capability) hits.push_back(search_hit_build(k_model_id, *capability, item.string_or("name"), "", 0.0f));
  }
  return hits;
}

ReadAs read_as(const Json& reply, const std::string& key, std::string_view question, const ReadingSearches& searches) {
  ReadAs reading;
  const float score = search_reply_score(searches.engine_search(question, k_score_search_limit), key);

  const Json* request = reply.find("request");
  const Json* inputs = request ? request->find("inputs") : nullptr;
  // The inputs inside "request" win; those at the top level of the reply are used only when the
  // request has none in object form.
  if (!inputs || !inputs->is_object()) inputs = reply.find("inputs");
  if (inputs && inputs->is_object()) {
    for (const auto& [name, value] : inputs->pairs()) {
      auto [text, unit] = search_value_and_unit(value);
      reading.values.push_back(ReadValue{name, std::move(text), std::move(unit)});
    }
  }
  if (request) {
    if (const std::string* target = request->find_string("target")) reading.target = *target;
  }
  if (const std::string* asked = reply.find_string("target")) reading.asked = *asked;
  // "... in nautical miles": the output the answer states in the unit asked, its main result when no
  // output was named.
  if (const Json* in_unit = reply.find("asked"); in_unit != nullptr && in_unit->is_object())
    if (const std::string* unit = in_unit->find_string("unit")) {
      reading.asked_unit = *unit;
      // A "target" at the top level of the reply has already filled asked and is kept; the unit
      // above is recorded either way.
      if (const std::string* output = in_unit->find_string("output"); output != nullptr && !reading.asked)
        reading.asked = *output;
    }

  for (SearchHit& hit : alternative_hits(reply)) {
    // The capability read and repeats are dropped before the cut to six, so they take no places.
    // Of eight alternatives with one repeat and one equal to the key, six are left and all are
    // shown.
    if (hit.key == key) continue;
    const bool seen = std::any_of(reading.alternatives.begin(), reading.alternatives.end(), [&](const SearchHit& h) {
      return h.model_id == hit.model_id && h.key == hit.key;
    });
    if (!seen) reading.alternatives.push_back(std::move(hit));
  }
  if (reading.alternatives.size() > k_most_alternatives) reading.alternatives.resize(k_most_alternatives);

  reading.outcome = outcome_from_word(reply.string_or("outcome"));
  const Json* answer = reply.find("answer");
  // A JSON null counts as no answer. A reply whose outcome is not recognised can still be
  // answered, since an empty optional differs from Ambiguous.
  reading.answered = reading.outcome != Outcome::Ambiguous && answer && !answer->is_null();
  if (reading.answered && reading.outcome == Outcome::Solved && answer->is_object())
    reading.solved_answer = json_write(*answer);
  // No topic is passed, so the topic stays empty when the index does not list the key.
  reading.hit = search_hit_build(k_model_id, key, reply.string_or("name"), "", score);
  reading.message = compute_person_message(reply.string_or("message"),
                                           answer && answer->is_object() ? answer->string_or("example") : "", key,
                                           reply.string_or("name"));
  if (const Json* needs = reply.find("needs"); needs && needs->is_array()) {
    for (const Json& item : needs->items())
      if (item.is_string()) reading.needs.push_back(item.as_string());
  }
  if (const Json* unplaced = reply.find("unplaced"); unplaced && unplaced->is_array()) {
    for (const Json& item : unplaced->items())
      if (item.is_string()) reading.unplaced.push_back(item.as_string());
  }
  if (const Json* numbers = reply.find("node_numbers"); numbers && numbers->is_object()) {
    for (const auto& [name, number] : numbers->pairs())
      if (number.is_number())
        reading.node_numbering += fmt::format("{}{} = {}", reading.node_numbering.empty() ? "" : ", ", name,
                                              json_write(number));
  }
  return reading;
}

NotRead not_read(const Json& reply, std::string_view question, const ReadingSearches& searches) {
  NotRead reading;
  reading.closest = alternative_hits(reply);
  const std::string* message = reply.find_string("message");
  // Only an ambiguous reply has its own message shown; for other outcomes the text is dropped and
  // the standard banner takes its place below.
  if (outcome_from_word(reply.string_or("outcome")) == Outcome::Ambiguous && message) reading.message = *message;
  // The search runs only when the reply offered no alternatives, so hits from the two sources are
  // never mixed.
  if (reading.closest.empty()) reading.closest = searches.capabilities(question, k_most_alternatives);
  if (reading.closest.size() > k_most_alternatives) reading.closest.resize(k_most_alternatives);
  if (reading.message.empty()) reading.message = k_not_read_message;
  return reading;
}

}  // namespace

std::pair<std::string, std::string> search_value_and_unit(const Json& value) {
  switch (value.kind()) {
    case JsonKind::Null:
      return {};
    case JsonKind::Bool:
      return {value.as_bool() ? "true" : "false", ""};
    case JsonKind::String: {
      const std::string_view text = unicode::trim_white_space(value.as_string());
      const std::size_t length = leading_number(text);
      std::size_t after = length;
      // A unit is split off only where white space follows the number. "52.2 deg" has length 4 and
      // gives "52.2" and "deg"; "12km" has length 2 but no space there, so it stays whole. The
      // check works on its own position, leaving length at the end of the number for the cut.
      if (length > 0 && length < text.size() && unicode::skip_white_space(text, after))
        return {std::string(text.substr(0, length)), std::string(unicode::trim_white_space(text.substr(length)))};
      return {std::string(text), ""};
    }
    case JsonKind::Array: {
      std::string joined;
      bool first = true;
      for (const Json& item : value.items()) {
        // One nested item abandons the joined text: for a list holding 1 and then another list,
        // the "1" already joined is discarded and the whole value is written as JSON. An empty
        // list gives two empty texts.
        if (item.is_array() || item.is_object()) return {json_write(value), ""};
        if (!first) joined += ", ";
        first = false;
        joined += item.is_string() ? item.as_string() : json_write(item);
      }
      return {joined, ""};
    }
    default:
      return {json_write(value), ""};
  }
}

Reading search_reading_from_reply(const Json& reply, std::string_view question, const ReadingSearches& searches) {
  // The capability alone decides, not the outcome: an ambiguous reply that names one still becomes
  // a ReadAs, with answered left false.
  if (const std::string* key = reply.find_string("capability")) return read_as(reply, *key, question, searches);
  return not_read(reply, question, searches);
}

Reading search_read_question(std::string_view question) {
  // This is a view into the caller's text, which must therefore stay alive until the reading is
  // built.
  const std::string_view trimmed = unicode::trim_white_space(question);
  if (trimmed.empty()) return NotRead{std::string(k_blank_question_message), {}};
  const Model& model = model::model_get();
  const ReadingSearches searches{
      [](std::string_view text, std::size_t limit) { return search_reply_written(text, limit); },
      [](std::string_view text, std::size_t limit) { return search_capabilities_written(text, limit); }};
  return search_reading_from_reply(ask_question(model, trimmed), trimmed, searches);
}

}  // namespace telvar::desktop
