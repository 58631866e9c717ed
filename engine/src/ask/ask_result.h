// What the ask entry returns: a JSON object whose entries keep their order. Two basic shapes are built
// here: a status result that names no capability, and the result of one reading, solved when it is
// complete. The entry and the choice among readings finish them with the small operations below.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask/reading.h"
#include "base/json.h"

namespace telvar {

struct Model;

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
Json ask_status_result(std::string_view outcome, std::string_view message);

// The result of one reading with its source tag ("form" or "reader"); `alternatives` (a list, or null for
// none) is written only when it has items. A complete reading is solved and its answer appended; an incomplete one says what is missing.
Json ask_answer_build(const Model& model, const AskReading& reading, std::string_view tag, Json alternatives);

struct AskTitle {
  std::string name;  // display name; empty when the key is in neither list
  std::string kind;  // "formula", "procedure" or empty
};

// Relations first, then procedures, byte-equal keys in list order.
AskTitle ask_capability_title(const Model& model, std::string_view key);

// A list of {"capability": key, "name": display name}, one per key, in order.
Json ask_alternatives_json(const Model& model, std::span<const std::string> keys);

Json ask_json_string_array(std::span<const std::string> texts);

// Drops the "answer" entry, always the last one, so the others keep their order.
void ask_result_take_answer(Json& result);

}  // namespace telvar
