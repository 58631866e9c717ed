// A typed question read through the engine's ask entry into a Reading: either one capability with the
// stated values on its inputs, or a banner and the closest capabilities. The engine call and the reading
// of its reply are kept apart, so that the reading rules can be checked on any reply.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "search/search_hit.h"
#include "solve/outcome.h"

namespace telvar {
class Json;
}

namespace telvar::desktop {

// A value that the reader placed on an input, split for the input's value and unit boxes.
struct ReadValue {
  std::string name;
  std::string value;
  std::string unit;
};

struct ReadAs {
  SearchHit hit;                      // scored as in a search for the same question
  std::vector<ReadValue> values;      // in the request's order
  std::vector<SearchHit> alternatives;  // at most 6, never the capability read, never one twice
  std::optional<Outcome> outcome;  // none when the reply names none (or a word the engine does not write)
  std::string message;
  std::vector<std::string> needs;
  std::vector<std::string> unplaced;  // values the question wrote that went on no input, as written
  std::string node_numbering;         // "A = 0, B = 1": the numbers a network's lettered nodes were read as
  std::optional<std::string> target;
  std::optional<std::string> asked;  // the value the question asks for, when it names one
  std::optional<std::string> asked_unit;  // the unit the question asks that value in ("km", "nmi")
  bool answered = false;  // an answer came back and the reading is not AMBIGUOUS
  // The answer itself, as the engine wrote it, when it was solved: a question may leave out inputs its
  // asked result does not use, which the page's own solve of its emptied inputs would miss.
  std::string solved_answer;
};

struct NotRead {
  std::string message;
  std::vector<SearchHit> closest;  // at most 6
};

using Reading = std::variant<ReadAs, NotRead>;

inline constexpr std::string_view k_blank_question_message = "Type a question, e.g. one of the worked examples.";
inline constexpr std::string_view k_not_read_message =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// The searches a reading may need: the engine's search reply for (text, limit), for the score of the
// capability read, and the desktop's search for the closest capabilities.
struct ReadingSearches {
  std::function<std::string(std::string_view text, std::size_t limit)> engine_search;
  std::function<std::vector<SearchHit>(std::string_view text, std::size_t limit)> capabilities;
};

// The Reading of an ask result (a JSON object; anything else reads as a reply that names nothing) to the
// trimmed question.
Reading search_reading_from_reply(const Json& reply, std::string_view question, const ReadingSearches& searches);

// Reads a typed question; a blank one gives the banner without asking the engine.
Reading search_read_question(std::string_view question);

// The value and unit texts of a read value: "52.2 deg" -> ("52.2", "deg"), "12km" whole, a list of
// plain items joined with ", ".
std::pair<std::string, std::string> search_value_and_unit(const Json& value);

}  // namespace telvar::desktop
