// Values that a question writes over more than one token: a number with its unit ("9.81 m/s^2") and a
// list of numbers written as one group ("(1, 2, 3)", "[[1,2],[3,4]]"), and the rules by which a written
// value counts as equal to a documented one. Pure functions, safe on any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ask/token.h"
#include "base/json.h"
#include "solve/units.h"

namespace telvar {

struct AskUnitReading {
  std::string unit_text;     // the unit's tokens joined as written
  std::size_t token_count;   // tokens after the number that the unit spans, 1 to 7
  Unit unit;
};

// The longest unit text that the unit parser accepts within the seven tokens after `number_index`.
std::optional<AskUnitReading> ask_read_unit_after(const std::vector<AskToken>& tokens, std::size_t number_index);

// A list of numbers at most three levels deep, at most 2000 items per list; outer parentheses count as
// brackets. JSON first, then a lenient reader that allows "[1, 2,]" and "[+5, .5, 5.]".
std::optional<Json> ask_parse_number_list(std::string_view text);
std::optional<Json> ask_parse_bracket_list(const std::u32string& chars, std::size_t& pos, std::size_t depth);
bool ask_json_is_number_array(const Json& value, std::size_t depth);

bool ask_numbers_close(double a, double b);
// Numbers by their texts and arrays item by item; strings, booleans, nulls and objects are never close.
bool ask_json_values_close(const Json& a, const Json& b);
bool ask_dims_equal(const Dimension& a, const Dimension& b);
bool ask_dims_dimensionless(const Dimension& d);

}  // namespace telvar
