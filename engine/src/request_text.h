// White space of request texts (Unicode White_Space), shared by the readings of request values and by
// coercion. Texts are well-formed UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

namespace telvar {

// Whether a Unicode white-space character starts at byte `pos`; when it does, `pos` moves past it.
bool request_skip_white_space(std::string_view text, std::size_t& pos);

// Byte position of the first character at or after `pos` that is not white space (text.size() if none).
std::size_t request_skip_white_spaces(std::string_view text, std::size_t pos);

// The text without white space at either end.
std::string_view request_trim(std::string_view text);

}  // namespace telvar
