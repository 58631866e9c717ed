// --- Index ---
// Numbers            action_read_whole, read_float, action_read_float32, action_read_float64
// Splitting          action_read_quoted, action_read_seconds, action_parse_duration, action_read_text
// Words              action_read_show, action_read_tab, action_read_theme, action_read_scroll_region
// Values             action_read_scroll_amount, action_read_wait, action_read_fps, action_parse_window_size
// U+0000             action_nul_fault
// JSON               action_json_text
#include "action/action_readers.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <type_traits>
#include <variant>

#include "app/closest_names.h"
#include "base/unicode.h"

namespace telvar::desktop {

// --- Numbers ---

std::optional<std::uint64_t> action_read_whole(std::string_view text) {
  // One leading plus is dropped, so "+5" gives 5, while the digit test below turns down "++5" and
  // "+-5". The test for empty text has to come before front(), which has no meaning on an empty
  // view.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end is compared too: "12a" gives
  // nothing rather than 12. A number past 64 bits gives nothing as well, never a clamped value.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

// A decimal number with an optional sign, fraction and exponent, or inf, infinity or nan in any case;
// one too large for the type is infinite and one too small is zero, as a float parser gives them.
template <class Float>
std::optional<Float> read_float(std::string_view text) {
  // from_chars takes a minus but no plus, so the plus is removed by hand. A second sign is refused
  // here, since "+-5" would otherwise be read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  Float value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end is tested before the range error because from_chars sets it past the number in that
  // case too: "1e999" goes on to the branch below, "1e999x" is refused here.
  if (end != text.data() + text.size() || text.empty()) return std::nullopt;
  // On a range error from_chars leaves value untouched, so it cannot tell too large from too
  // small; strtof and strtod can. They need a terminated string, which a view does not promise,
  // hence the copy.
  if (error == std::errc::result_out_of_range) {
    const std::string copy(text);
    if constexpr (std::is_same_v<Float, float>) return std::strtof(copy.c_str(), nullptr);
    return std::strtod(copy.c_str(), nullptr);
  }
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::string trimmed(std::string_view text) { return std::string(unicode::trim_white_space(text)); }
// The word readers compare with lower-case literals, so their argument goes through here first;
// their messages then repeat the lowered word.
std::string trimmed_lower(std::string_view text) { return action_ascii_lower(unicode::trim_white_space(text)); }

// Input that a message repeats, cut so that a huge line never makes a huge message.
std::string shown(std::string_view text) { return unicode::echo_cut(text); }

constexpr const char* k_no_closing_quote = "the text has no closing quote";

}  // namespace

std::optional<float> action_read_float32(std::string_view text) { return read_float<float>(text); }
std::optional<double> action_read_float64(std::string_view text) { return read_float<double>(text); }

// --- Splitting ---

std::optional<std::size_t> action_quote_end(std::string_view text) {
  // Expects text to begin with the opening quote, which is why the search starts at 1. In "a""b" c
  // the quotes at 2 and 3 are a pair and are stepped over, and the single one at 5 is the result.
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] != '"') continue;
    if (at + 1 < text.size() && text[at + 1] == '"') {
      ++at;  // a doubled quote is one quote of the text
      continue;
    }
    return at;
  }
  return std::nullopt;
}

// close must come from action_quote_end on the same text: only then do the quotes between come in
// pairs, so that skipping the second of each loses nothing. The text "a""b" with close 5 gives
// a"b.
std::string action_unquote(std::string_view text, std::size_t close) {
  std::string inner;
  inner.reserve(close);
  for (std::size_t at = 1; at < close; ++at) {
    inner.push_back(text[at]);
    if (text[at] == '"') ++at;  // the second quote of a pair
  }
  return inner;
}

// Splits off the first word and returns the rest without its leading white space; the flag tells
// whether the word was quoted. After a closing quote no space is needed, so "a b"c gives the word
// a b and the rest c.
QuotedWord action_read_quoted(std::string_view text) {
  text = text.substr(unicode::skip_white_spaces(text, 0));
  if (text.starts_with('"')) {
    // With no closing quote this falls through to the plain split, which keeps the quote as part
    // of the word. action_read_file_word refuses such text before it calls here.
    if (const std::optional<std::size_t> close = action_quote_end(text)) {
      const std::string_view rest = text.substr(*close + 1);
      return {action_unquote(text, *close), std::string(rest.substr(unicode::skip_white_spaces(rest, 0))), true};
    }
  }
  // White space is tried on a copy of the position, so pos still marks the end of the word when it
  // is found. Otherwise pos moves by a whole UTF-8 character, never into the middle of one.
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t after = pos;
    if (unicode::skip_white_space(text, after)) {
      const std::string_view rest = text.substr(after);
      return {std::string(text.substr(0, pos)), std::string(rest.substr(unicode::skip_white_spaces(rest, 0))), false};
    }
    unicode::utf8_next(text, pos);
  }
  return {std::string(text), std::string(), false};
}

// Unlike action_read_quoted, an opening quote without its partner is an error here, so a file name
// never silently begins with a quote or stops at its first space.
Result<QuotedWord, std::string> action_read_file_word(std::string_view text) {
  const std::string_view whole = unicode::trim_white_space(text);
  if (whole.starts_with('"') && !action_quote_end(whole)) return std::string(k_no_closing_quote);
  return action_read_quoted(whole);
}

// The quotes come off only when they enclose the whole text. In "a" and "b" the first closing
// quote is not the last character, so the text stays as written, quotes included.
std::string action_read_free_text(std::string_view text) {
  const std::string_view whole = unicode::trim_white_space(text);
  if (whole.starts_with('"')) {
    const std::optional<std::size_t> close = action_quote_end(whole);
    if (close && *close + 1 == whole.size()) return action_unquote(whole, *close);
  }
  return std::string(whole);
}

namespace {

// The seconds of a word written as a time (digits, then "s" or "ms"), whatever its size; nothing for a
// word of another form ("nans" and "Ms" are words).
std::optional<float> duration_word(std::string_view text) {
  const std::string word = trimmed_lower(text);
  std::string_view number = word;
  float scale = 1;
  // "ms" is tested first because it also ends in "s": taken as seconds, "1500ms" would leave
  // "1500m", which is no number. As written it gives 1500 / 1000 = 1.5.
  if (number.ends_with("ms")) {
    number.remove_suffix(2);
    scale = 1000;
  } else if (number.ends_with('s')) {
    number.remove_suffix(1);
  } else {
    return std::nullopt;
  }
  // read_float accepts inf and nan, so without a digit being required the word "infs" would count
  // as a time. "1e999s" does have digits and comes back infinite, which within_duration then
  // refuses.
  if (!std::any_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  const std::optional<float> value = read_float<float>(number);
  if (!value) return std::nullopt;
  return *value / scale;
}

// Both ends belong to the range: 0s and 600s pass, -1s and 601s do not.
bool within_duration(float seconds) { return std::isfinite(seconds) && seconds >= 0 && seconds <= 600; }

// A time written past its bound is refused with the bound, never read as part of the text before it.
std::string duration_bound_fault(std::string_view word) {
  return fmt::format("\"{}\": a time is 0 to 600 s, written as 3s or 1500ms", shown(unicode::trim_white_space(word)));
}

}  // namespace

// Gives nothing both for a word that is no time and for a time out of range. action_read_seconds
// needs to tell these apart for unquoted text, so there it calls duration_word itself.
std::optional<float> action_parse_duration(std::string_view text) {
  const std::optional<float> seconds = duration_word(text);
  if (!seconds || !within_duration(*seconds)) return std::nullopt;
  return seconds;
}

// Reads a text with an optional time at its end. Quoted text ends at its closing quote; in
// unquoted text only the last word can be the time, so Mix for 90s gives "Mix for" and 90. Quoting
// is thus how a text can itself end in something like 90s.
Result<TextSeconds, std::string> action_read_seconds(std::string_view text) {
  const std::string_view whole = unicode::trim_white_space(text);
  if (whole.starts_with('"')) {
    const std::optional<std::size_t> close = action_quote_end(whole);
    if (!close) return std::string(k_no_closing_quote);
    const std::string_view after = unicode::trim_white_space(whole.substr(*close + 1));
    TextSeconds read{action_unquote(whole, *close), std::nullopt, true};
    // Once the quote has closed, whatever follows must be a time in range. Any other word is
    // refused with the same message, not added to the text.
    if (after.empty()) return read;
    read.seconds = action_parse_duration(after);
    if (!read.seconds) return duration_bound_fault(after);
    return read;
  }
  // The last word, after the last white-space character, may be the time.
  std::optional<std::size_t> last_space;
  // last_space is where the last white-space character starts and last_word is where it ends; they
  // can lie more than a byte apart, as white space outside ASCII takes several. The text is
  // already trimmed, so a last word always follows.
  std::size_t last_word = 0;
  for (std::size_t pos = 0; pos < whole.size();) {
    const std::size_t at = pos;
    if (unicode::skip_white_space(whole, pos)) {
      last_space = at;
      last_word = pos;
    } else {
      unicode::utf8_next(whole, pos);
    }
  }
  if (last_space) {
    // Three outcomes: a word of another form stays in the text, a time in range is split off, and
    // a time out of range, such as 700s, is an error. The text before is trimmed again because
    // several spaces may precede the time.
    if (const std::optional<float> seconds = duration_word(whole.substr(last_word))) {
      if (!within_duration(*seconds)) return duration_bound_fault(whole.substr(last_word));
      return TextSeconds{trimmed(whole.substr(0, *last_space)), seconds, false};
    }
  }
  // Text of a single word ends here even if it looks like a time: "3s" alone is the text "3s" with
  // no seconds.
  return TextSeconds{std::string(whole), std::nullopt, false};
}

// Returns a message, or nothing when the text can be shown. The NUL is looked for in the raw text,
// before the length is considered.
std::optional<std::string> action_shown_text_fault(std::string_view what, std::string_view text, std::size_t most,
                                                   std::string_view place) {
  // A course's titles come as JSON, which may hold a NUL that no drawing reads.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    return fmt::format("the {} holds U+0000 (NUL) after \"{}\", which no text on the {} can hold", what,
                       unicode::echo_cut(text.substr(0, nul)), place);
  // The limit counts characters, not bytes, and leaves out white space at the ends. Text of
  // exactly the limit passes.
  const std::size_t chars = unicode::utf8_count(unicode::trim_white_space(text));
  if (chars <= most) return std::nullopt;
  return fmt::format("the {} has {} characters: at most {} fit on the {}", what, chars, most, place);
}

std::optional<std::string> action_caption_fault(std::string_view text) {
  return action_shown_text_fault("caption", text, k_caption_most_chars);
}

// Only the first fault is reported: a subtitle's is seen once the title has none.
std::optional<std::string> action_title_fault(std::string_view title, std::string_view subtitle) {
  if (auto fault = action_shown_text_fault("title", title, k_title_most_chars)) return fault;
  return action_shown_text_fault("subtitle", subtitle, k_subtitle_most_chars);
}

// A chapter's title is held to the same limit as the title in action_title_fault.
std::optional<std::string> action_chapter_fault(std::string_view title) {
  return action_shown_text_fault("chapter's title", title, k_title_most_chars);
}

// Text that is blank after trimming is refused; description completes the message "give ...", so
// it must read as an object of that verb.
Result<ActionWord, std::string> action_read_text(std::string_view text, std::string_view description) {
  std::string read = trimmed(text);
  if (read.empty()) return fmt::format("give {}", description);
  return ActionWord{std::move(read)};
}

// --- Words ---

Result<ActionShow, std::string> action_read_show(std::string_view text) {
  const std::string word = trimmed_lower(text);
  if (word == "show" || word == "on" || word == "open" || word == "true") return ActionShow::Show;
  if (word == "hide" || word == "off" || word == "close" || word == "false") return ActionShow::Hide;
  // Blank text means toggle, so leaving the argument out flips the current state.
  // action_read_theme does the same, whereas action_read_tab refuses blank text.
  if (word == "toggle" || word.empty()) return ActionShow::Toggle;
  return fmt::format("\"{}\": use show, hide or toggle", shown(word));
}

Result<ActionTab, std::string> action_read_tab(std::string_view text) {
  const std::string word = trimmed_lower(text);
  if (word == "input" || word == "inputs") return ActionTab::Inputs;
  if (word == "figure" || word == "figures") return ActionTab::Figures;
  if (word == "explanation" || word == "meaning" || word == "details" || word == "what this means")
    return ActionTab::Explanation;
  return fmt::format("\"{}\": use inputs, figures or explanation", shown(word));
}

Result<ActionTheme, std::string> action_read_theme(std::string_view text) {
  const std::string word = trimmed_lower(text);
  if (word == "light") return ActionTheme::Light;
  if (word == "dark") return ActionTheme::Dark;
  if (word == "toggle" || word.empty()) return ActionTheme::Toggle;
  return fmt::format("\"{}\": use dark, light or toggle", shown(word));
}

Result<ActionWord, std::string> action_read_scroll_region(std::string_view word) {
  // The one list serves both the check and the error message, so a name added here is accepted and
  // offered together. Names must be lower case, as the word is lowered before it is compared.
  static constexpr std::string_view k_regions[] = {"navigation", "home", "model", "answer", "inputs", "explanation"};
  std::string region = trimmed_lower(word);
  for (std::string_view name : k_regions)
    if (region == name) return ActionWord{std::move(region)};
  return fmt::format("\"{}\" does not scroll: use one of {}", shown(word), fmt::join(k_regions, ", "));
}

// --- Values ---

Result<ActionScroll, std::string> action_read_scroll_amount(std::string_view text) {
  const std::string word = trimmed_lower(text);
  constexpr float k_step = 300;  // points of one "up" or "down"
  if (word == "up") return ActionScroll{ActionScroll::Kind::Points, -k_step};
  if (word == "down") return ActionScroll{ActionScroll::Kind::Points, k_step};
  if (word == "top") return ActionScroll{ActionScroll::Kind::Top, 0};
  if (word == "end" || word == "bottom") return ActionScroll{ActionScroll::Kind::Bottom, 0};
  const std::optional<float> points = read_float<float>(word);
  // read_float also accepts "inf", "nan" and "1e999", none of which is a distance to scroll, so
  // they go on to the error. A negative number scrolls up, as "up" does with -300.
  if (points && std::isfinite(*points)) return ActionScroll{ActionScroll::Kind::Points, *points};
  return fmt::format("\"{}\": give points (positive scrolls down), top or bottom", shown(word));
}

// Gives whole milliseconds. A bare number is already in milliseconds, unlike in duration_word,
// where a unit is required: "500" and "500ms" give 500, and "1.5s" gives 1.5 * 1000 = 1500.
Result<std::uint64_t, std::string> action_read_wait(std::string_view text) {
  constexpr double k_most_ms = 600000;  // ten minutes
  const std::string word = trimmed_lower(text);
  std::string_view number = word;
  double factor = 1;
  if (number.ends_with("ms")) {
    number.remove_suffix(2);
  } else if (number.ends_with('s')) {
    number.remove_suffix(1);
    factor = 1000;
  }
  // Trimming again after the unit is removed lets "2 s" through, which duration_word does not
  // accept.
  const std::optional<double> value = read_float<double>(unicode::trim_white_space(number));
  // Not-a-number fails the first comparison and infinity the second, so the conversion to an
  // integer only sees 0 to 600000. Fractions of a millisecond are rounded: 2.5 becomes 3.
  if (value && *value >= 0 && *value * factor <= k_most_ms)
    return static_cast<std::uint64_t>(std::round(*value * factor));
  return fmt::format("\"{}\": wait idle, or a time such as 500, 500ms or 2s (at most 10 minutes)", shown(text));
}

Result<std::uint32_t, std::string> action_read_fps(std::string_view text) {
  std::string_view number = unicode::trim_white_space(text);
  while (number.ends_with("fps")) number.remove_suffix(3);
  // Trimming once more allows "30 fps". Only whole numbers pass, so "29.97" is refused.
  const std::optional<std::uint64_t> fps = action_read_whole(unicode::trim_white_space(number));
  // The range is checked on the 64-bit value, before narrowing, so a huge number cannot wrap round
  // into 1 to 120.
  if (fps && *fps >= 1 && *fps <= 120) return static_cast<std::uint32_t>(*fps);
  return fmt::format("\"{}\": frames a second, 1 to 120", shown(text));
}

std::optional<std::string> action_picture_name_fault(std::string_view file) {
  constexpr std::string_view k_ending = ".png";
  // The length is compared first because the subtraction is unsigned and would wrap for a name
  // shorter than the ending. Any case is accepted: "plot.PNG" passes.
  if (file.size() >= k_ending.size() && action_ascii_lower(file.substr(file.size() - k_ending.size())) == k_ending)
    return std::nullopt;
  return fmt::format("\"{}\": a picture is written as PNG, so its name ends in .png", unicode::echo_cut(file));
}

Result<WindowSize, std::string> action_parse_window_size(std::string_view text) {
  const std::string_view size = unicode::trim_white_space(text);
  // The first x splits the text and each side must be a number in full, so "1600x1000x2" fails on
  // its height "1000x2". White space around either number is allowed, as in "1600 X 1000".
  const std::size_t cross = size.find_first_of("xX");
  const std::optional<float> width =
      cross == std::string_view::npos ? std::nullopt : read_float<float>(unicode::trim_white_space(size.substr(0, cross)));
  const std::optional<float> height =
      cross == std::string_view::npos ? std::nullopt : read_float<float>(unicode::trim_white_space(size.substr(cross + 1)));
  if (!width || !height) return fmt::format("\"{}\": write the size as WIDTHxHEIGHT, e.g. 1600x1000", shown(text));
  // Written so that not-a-number fails too.
  if (!(*height <= k_window_most_height && *width <= k_window_most_width && *width >= k_window_least_width &&
        *height >= k_window_least_height))
    return fmt::format("{}: the window is between {}x{} and {}x{}", shown(size), k_window_least_width,
                       k_window_least_height, k_window_most_width, k_window_most_height);
  return WindowSize{*width, *height};
}

// --- U+0000 ---

std::optional<std::string> action_nul_fault(std::string_view text, const Result<Action, std::string>& action,
                                            std::string_view key) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  // When parsing gave an action whose own file name holds the NUL, no message is made here. A
  // failed parse has no action to look into, so its NUL is reported.
  if (action) {
    const std::string* file = std::visit(
        [](const auto& kind) -> const std::string* {
          using Kind = std::decay_t<decltype(kind)>;
          // A new action kind with a file name needs its own branch here, or it falls to nullptr
          // and its NUL gets the general message. The pointer refers into action, which outlives
          // its use.
          if constexpr (std::is_same_v<Kind, act::Screenshot> || std::is_same_v<Kind, act::RecordStart>)
            return &kind.file;
          else if constexpr (std::is_same_v<Kind, act::State>)
            return kind.file ? &*kind.file : nullptr;
          else
            return nullptr;
        },
        *action);
    if (file != nullptr && file->find('\0') != std::string::npos) return std::nullopt;
  }
  const std::string before = unicode::echo_cut(text.substr(0, nul));
  // A caller that passes a key gets a message naming that member; an empty key makes it speak of
  // the action as a whole.
  const std::string where = key.empty() ? std::string("the action") : fmt::format("\"{}\"", unicode::echo_cut(key));
  if (before.empty()) return fmt::format("{} begins with U+0000 (NUL), which no value or name can hold", where);
  return fmt::format("{} holds U+0000 (NUL) after \"{}\", which no value or name can hold", where, before);
}

// --- JSON ---

std::optional<std::string> action_json_text(const Json& object, std::initializer_list<std::string_view> keys) {
  if (!object.is_object()) return std::nullopt;
  // The order of keys is their precedence. A key that is missing, or holds null, a list or an
  // object, is passed over: with "index" then "number", {"index": null, "number": 2} gives "2".
  for (std::string_view key : keys) {
    const Json* value = object.find(key);
    if (value == nullptr) continue;
    if (value->is_string()) return value->as_string();
    // Numbers and booleans come back as text, so a JSON member can go through the same readers as
    // a typed argument.
    if (value->is_number()) return value->number_text();
    if (value->is_bool()) return std::string(value->as_bool() ? "true" : "false");
  }
  return std::nullopt;
}

std::optional<std::string> action_unknown_key(const Json& object, std::string_view what, std::string_view noun,
                                              std::span<const std::string_view> known) {
  // Stops at the first key that is not in known and reports that one alone. The comparison is
  // exact, so a key in another case counts as unknown and may be answered with a suggestion.
  for (const auto& [key, value] : object.pairs()) {
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    // Written as a JSON text, so a control character in the key cannot cut the message short.
    return fmt::format("{} has no {} {}{}", what, noun, json_write(Json(unicode::echo_cut(key))),
                       action_did_you_mean(action_closest_names(key, known)));
  }
  return std::nullopt;
}

// Checks kinds only: a member that is absent or null passes, so a caller that requires one must
// test for it separately. The first rule broken, in the order of rules, gives the message.
std::optional<std::string> action_member_kind_fault(const Json& object, std::string_view where,
                                                    std::span<const MemberRule> rules) {
  const auto fits = [](const Json& value, MemberKind kind) {
    switch (kind) {
      case MemberKind::Text: return value.is_string();
      case MemberKind::Number: return value.is_number();
      case MemberKind::Boolean: return value.is_bool();
      case MemberKind::List: return value.is_array();
      case MemberKind::Object: return value.is_object();
      // An empty list passes as a list of texts; one item of another kind fails the whole list.
      case MemberKind::TextList:
        return value.is_array() &&
               std::all_of(value.items().begin(), value.items().end(), [](const Json& item) { return item.is_string(); });
    }
    return false;
  };
  // Indexed by the value of MemberKind, so the order must match that enum's. A kind added there
  // needs its name at the same place here, or the lookup names the wrong kind or reads past the
  // end.
  static constexpr std::string_view k_kind_names[] = {"a text", "a number", "true or false", "a list", "an object",
                                                      "a list of texts"};
  for (const MemberRule& rule : rules) {
    const Json* value = object.find(rule.key);
    if (value == nullptr || value->is_null() || fits(*value, rule.kind)) continue;
    return fmt::format(R"("{}"{} is {}, not {})", rule.key, where, k_kind_names[static_cast<std::size_t>(rule.kind)],
                       unicode::echo_cut(json_write(*value)));
  }
  return std::nullopt;
}

}  // namespace telvar::desktop
