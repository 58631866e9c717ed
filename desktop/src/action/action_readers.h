// The small readers that the action parsers hand each argument to: they fix the action language's words,
// units, limits and messages. Each takes a text (or a JSON object) and gives a value or one message, which
// the parsers pass on unchanged. Matching trims Unicode white space and folds ASCII letters only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/action.h"
#include "base/json.h"
#include "base/result.h"

namespace telvar::desktop {

// An unsigned whole number: digits only, with one optional leading "+", no overflow.
std::optional<std::uint64_t> action_read_whole(std::string_view text);
// A whole text as a float: decimal with optional sign, fraction and exponent, or inf, infinity or nan.
std::optional<float> action_read_float32(std::string_view text);
std::optional<double> action_read_float64(std::string_view text);

// --- Splitting ---

// Inside double quotes a double quote is written twice ("say ""hi""" is say "hi"); nothing else is
// escaped, so a Windows path keeps its backslashes.

// Where the quoted text that `text` begins with (at a double quote) closes: the position of its closing
// quote, or nothing when it never closes.
std::optional<std::size_t> action_quote_end(std::string_view text);
// The text between the quotes of text[0, close], its doubled quotes made single.
std::string action_unquote(std::string_view text, std::size_t close);

// The first word of a text, or its leading double-quoted text (without the quotes), and the rest with
// its leading white space removed. Never fails: a quote that never closes is part of the word.
struct QuotedWord {
  std::string word;
  std::string rest;
  bool quoted = false;  // the word stood in quotes: "" is a word, though an empty one
};
QuotedWord action_read_quoted(std::string_view text);
// The same for a file name: a quote that never closes is refused.
Result<QuotedWord, std::string> action_read_file_word(std::string_view text);

// A text that is the whole rest of a line: trimmed, and without its quotes when the whole text is one
// quoted text (so "  a " keeps its blanks); otherwise as written, quotes and all.
std::string action_read_free_text(std::string_view text);

// A text with an optional time at its end: a quoted text with a time after the closing quote, or words
// whose last word is a time ("Hello there 2s"). A single word is never taken as a time.
struct TextSeconds {
  std::string text;
  std::optional<float> seconds;
  bool quoted = false;  // the text stood in quotes
};
Result<TextSeconds, std::string> action_read_seconds(std::string_view text);

// A time such as 3s or 1500ms, in seconds from 0 to 600; a bare number is no time.
std::optional<float> action_parse_duration(std::string_view text);

// A text that is a value of its own (the trimmed text, or a lower-cased word); wrapped so that it cannot
// be taken for a message.
struct ActionWord {
  std::string text;
};

// A text drawn on the video holds what fits there: a longer one is refused, its size named ("the
// {what} has {n} characters: at most {most} fit on the {place}"). Counted on the trimmed text.
std::optional<std::string> action_shown_text_fault(std::string_view what, std::string_view text, std::size_t most,
                                                   std::string_view place = "video");
// A caption shows a few lines in its box; a title card's title and the line under it fill the frame at
// a larger size, so they hold less. A chapter is named after its title card, and takes its bound.
inline constexpr std::size_t k_caption_most_chars = 1000;
inline constexpr std::size_t k_title_most_chars = 200;
inline constexpr std::size_t k_subtitle_most_chars = 400;
std::optional<std::string> action_caption_fault(std::string_view text);
// The title's fault, else the subtitle's.
std::optional<std::string> action_title_fault(std::string_view title, std::string_view subtitle);
std::optional<std::string> action_chapter_fault(std::string_view title);

// The trimmed text; an empty one is "give {description}".
Result<ActionWord, std::string> action_read_text(std::string_view text, std::string_view description);

// --- Words ---

Result<ActionShow, std::string> action_read_show(std::string_view text);  // the empty text toggles
Result<ActionTab, std::string> action_read_tab(std::string_view text);
Result<ActionTheme, std::string> action_read_theme(std::string_view text);  // the empty text toggles
// One of the regions that scroll, lower-cased.
Result<ActionWord, std::string> action_read_scroll_region(std::string_view word);

// --- Values ---

Result<ActionScroll, std::string> action_read_scroll_amount(std::string_view text);
// Milliseconds from 500, 500ms or 2s, at most ten minutes.
Result<std::uint64_t, std::string> action_read_wait(std::string_view text);
// Frames a second, 1 to 120, as 30, +30 or 30fps.
Result<std::uint32_t, std::string> action_read_fps(std::string_view text);

struct WindowSize {
  float width = 0;
  float height = 0;
};
// Pictures are written as PNG: a name with another ending would hold PNG bytes under a false name.
// Nothing when the name ends in ".png" (any ASCII case).
std::optional<std::string> action_picture_name_fault(std::string_view file);

// A window's size in points, wherever it is asked for (the command line, a script, resize): from the
// window's own minimum to an 8K screen.
inline constexpr float k_window_least_width = 640, k_window_least_height = 480;
inline constexpr float k_window_most_width = 7680, k_window_most_height = 4320;
// WIDTHxHEIGHT in points, within the bounds above.
Result<WindowSize, std::string> action_parse_window_size(std::string_view text);

// --- U+0000 ---

// A NUL is never part of a value or a name: every reader after this one would end the text there and take
// what stands before it. Why `text` (the action, or the member `key` of a JSON step when not empty) holds
// one, naming what stands before it; nothing when it holds none, or when the NUL stands in the file that
// `action` names, which the file's own rule refuses by name.
std::optional<std::string> action_nul_fault(std::string_view text, const Result<Action, std::string>& action,
                                            std::string_view key = {});

// --- JSON ---

// The first of the keys that holds a text, a number (as written) or a boolean ("true", "false"); null,
// lists and objects count as absent.
std::optional<std::string> action_json_text(const Json& object, std::initializer_list<std::string_view> keys);

// A key that no reader takes would be dropped without a word: the first key of `object` not in `known`
// is refused by name, "{what} has no {noun} "{key}"" and the nearest known names; nothing when all are known.
std::optional<std::string> action_unknown_key(const Json& object, std::string_view what, std::string_view noun,
                                              std::span<const std::string_view> known);

// What a settings member holds. A member of another kind would be taken for absent and do nothing: a
// "size" written as 1280, a "hold" as "5", a "command" as one text.
enum class MemberKind : std::uint8_t { Text, Number, Boolean, List, Object, TextList };
struct MemberRule {
  std::string_view key;
  MemberKind kind;
};
// The first member of `object` named in `rules` whose value is of another kind (null counts as absent):
// "\"{key}\"{where} is {kind}, not {value as written}"; nothing when all fit.
std::optional<std::string> action_member_kind_fault(const Json& object, std::string_view where,
                                                    std::span<const MemberRule> rules);

}  // namespace telvar::desktop
