// Helpers shared only by the regular-expression module's own files (pyre.cpp, pyre_ops.cpp,
// pyre_sub.cpp).
//
// --- Compiling ---
// --- Running the engine ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pyre.h"

namespace telvar {

// --- Compiling ---

// The pattern text in the engine's dialect: \Z becomes \z, $ the end of the text or the place before
// a final newline, literal brackets and braces are escaped where Python reads them literally, and
// {,n} becomes {0,n}. Fails only for a trailing lone backslash.
Result<std::string, PyError> pyre_rewrite(std::string_view pattern);

// Makes sure this thread's pattern cache exists.
void pyre_cache_init();
// Stores `compiled` under `pattern`, releasing a payload stored there before.
void pyre_cache_insert(std::string_view pattern, PyRef<PyPattern> compiled);

// One compiled form (UTF, UCP unless `ascii`, plus `anchoring`: PCRE2_ANCHORED and/or
// PCRE2_ENDANCHORED); the engine's rejection becomes Other "re.error: {message}".
Result<pcre2_real_code_8*, PyError> pyre_compile_form(std::string_view form, std::uint32_t anchoring = 0,
                                                      bool ascii = false);
// The named groups of a compiled form, in ascending group number.
PyGroupNames pyre_group_names(const pcre2_real_code_8* code);

// --- Running the engine ---

// The engine's offsets after a search: a start and an end per group (PCRE2_UNSET where a group took
// no part), the first `set` pairs reported; no offsets when nothing matched. They stay valid until
// the thread's next search.
struct PyreOffsets {
  const std::size_t* pairs = nullptr;
  std::size_t set = 0;
};

// One search of `code` in `text` from byte `start`; `anchored` allows a match only at `start`;
// `width` is the group count + 1. `text` must be well-formed UTF-8 (every Str is): the engine does
// not check it again on each search. `ascii_code`, given only for an ASCII text, is the same form
// compiled for ASCII texts: its compiled search answers first, and a search it gives up on goes
// through `code` as any other.
Result<PyreOffsets, PyError> pyre_search_offsets(const pcre2_real_code_8* code, std::string_view text,
                                                 std::size_t start, bool anchored, std::size_t width,
                                                 const pcre2_real_code_8* ascii_code = nullptr);

// A found match's offsets as `width` spans.
void pyre_fill_spans(PyreOffsets found, PyMatchSpan* record, std::size_t width);

// pyre_search_offsets with the spans written to `record`: true on a match.
Result<bool, PyError> pyre_search(const pcre2_real_code_8* code, std::string_view text, std::size_t start,
                                  bool anchored, PyMatchSpan* record, std::size_t width);

// The byte offset of character index `index`, clamped to the text (a negative index counts as 0).
std::size_t pyre_byte_offset(std::string_view text, std::int64_t index);

// The state of a walk over successive matches.
struct PyreScan {
  std::size_t next = 0;                    // byte where the next search starts
  std::optional<std::size_t> last_end;     // end of the last reported match
};

// The step of pyre_captures_all: appends the next reported match to `out` and answers true, or
// answers false at the end of the text.
Result<bool, PyError> pyre_next_captures(const PyPattern& pattern, std::string_view text, PyreScan& scan,
                                         PyreCaptures& out);

// The byte after the character that starts at `at` (at + 1 at the end of the text).
inline std::size_t pyre_next_char(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// The number of characters before byte `offset` of a Str.
std::int64_t pyre_char_index(const PyStr& text, std::size_t offset);

}  // namespace telvar
