// --- Index ---
// Quoting            action_quoted, action_quote_word, action_quote_free
// Canonical text     action_to_text, action_seconds_suffix, action_float_text
// Words              action_ascii_lower, action_ascii_equal
#include "app/action.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "base/num.h"
#include "base/unicode.h"

namespace telvar::desktop {

// --- Quoting ---

namespace {

bool holds_white_space(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size(); unicode::utf8_next(text, pos)) {
    std::size_t at = pos;
    if (unicode::skip_white_space(text, at)) return true;
  }
  return false;
}

bool trimmed_already(std::string_view text) { return unicode::trim_white_space(text).size() == text.size(); }

}  // namespace

std::string action_quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  for (const char c : text) {
    quoted.push_back(c);
    if (c == '"') quoted.push_back('"');
  }
  quoted.push_back('"');
  return quoted;
}

std::string action_quote_word(std::string_view text) {
  if (text.empty() || text.starts_with('"') || holds_white_space(text)) return action_quoted(text);
  return std::string(text);
}

std::string action_quote_free(std::string_view text) {
  if (text.empty() || text.starts_with('"') || !trimmed_already(text)) return action_quoted(text);
  return std::string(text);
}

// --- Canonical text ---

namespace {

std::string choice_text(const ActionChoice& choice) {
  if (const auto* number = std::get_if<std::uint64_t>(&choice)) return std::to_string(*number);
  return std::get<std::string>(choice);
}

// A model's name reads back up to the first "/", so one that holds a "/" is quoted too.
std::string model_text(std::string_view model) {
  if (model.find('/') != std::string_view::npos) return action_quoted(model);
  return action_quote_free(model);
}

// A value without a unit reads back as the rest of the line, less one leading "="; a number and a word
// would read back as a value and its unit.
std::string set_value_text(std::string_view value) {
  if (value.starts_with('=') || action_number_and_unit(value)) return action_quoted(value);
  return action_quote_free(value);
}

// "set distance 50 km" when the value and the unit read back as the two; else the value in quotes.
std::string set_text(const act::Set& a) {
  const std::string input = action_quote_word(a.input);
  if (!a.unit) return fmt::format("set {} {}", input, set_value_text(a.value));
  const std::string plain = a.value + " " + *a.unit;
  if (const auto split = action_number_and_unit(plain); split && split->number == a.value && split->unit == *a.unit)
    return fmt::format("set {} {}", input, plain);
  return fmt::format("set {} {} {}", input, action_quoted(a.value), action_quote_free(*a.unit));
}

// The plain card form "T | S" reads back only a title without "|" and two texts without blanks at their
// ends; any other card quotes its title on its own before the bar.
std::string title_text(const act::Title& a) {
  const bool plain = a.title.find('|') == std::string::npos && trimmed_already(a.title) && trimmed_already(a.subtitle);
  if (!plain) return fmt::format("{} | {}", action_quoted(a.title), action_quoted(a.subtitle));
  if (a.subtitle.empty()) return action_quoted(a.title);
  return action_quoted(fmt::format("{} | {}", a.title, a.subtitle));
}

struct TextOf {
  std::string operator()(const act::Home&) const { return "home"; }
  std::string operator()(const act::Search& a) const {
    return a.query.empty() ? "search" : "search " + action_quote_free(a.query);
  }
  std::string operator()(const act::Choose& a) const { return fmt::format("choose {}", a.index); }
  std::string operator()(const act::Open& a) const {
    const std::string model = model_text(a.model);
    return a.capability ? fmt::format("open {}/{}", model, action_quote_free(*a.capability)) : "open " + model;
  }
  std::string operator()(const act::Ask& a) const { return "ask " + action_quote_free(a.question); }
  std::string operator()(const act::Set& a) const { return set_text(a); }
  std::string operator()(const act::Find& a) const { return "find " + action_quote_free(a.symbol); }
  std::string operator()(const act::Compute&) const { return "compute"; }
  std::string operator()(const act::Reset&) const { return "reset"; }
  std::string operator()(const act::Tab& a) const {
    static constexpr const char* k_words[] = {"inputs", "figures", "explanation"};
    return fmt::format("tab {}", k_words[static_cast<int>(a.tab)]);
  }
  std::string operator()(const act::Figure& a) const { return "figure " + choice_text(a.choice); }
  std::string operator()(const act::Enlarge& a) const { return "enlarge " + choice_text(a.choice); }
  std::string operator()(const act::NextFigure&) const { return "next figure"; }
  std::string operator()(const act::PreviousFigure&) const { return "previous figure"; }
  std::string operator()(const act::Reading& a) const { return "reading " + choice_text(a.choice); }
  std::string operator()(const act::CloseReading&) const { return "close reading"; }
  std::string operator()(const act::Close&) const { return "close"; }
  std::string operator()(const act::About&) const { return "about"; }
  std::string operator()(const act::Theme& a) const {
    static constexpr const char* k_words[] = {"light", "dark", "toggle"};
    return fmt::format("theme {}", k_words[static_cast<int>(a.theme)]);
  }
  std::string operator()(const act::Nav& a) const {
    static constexpr const char* k_words[] = {"hide", "show", "toggle"};
    return fmt::format("nav {}", k_words[static_cast<int>(a.show)]);
  }
  std::string operator()(const act::Scroll& a) const {
    switch (a.by.kind) {
      case ActionScroll::Kind::Top: return fmt::format("scroll {} top", a.region);
      case ActionScroll::Kind::Bottom: return fmt::format("scroll {} bottom", a.region);
      case ActionScroll::Kind::Points: break;
    }
    return fmt::format("scroll {} {}", a.region, action_float_text(a.by.points));
  }
  std::string operator()(const act::Resize& a) const {
    return fmt::format("resize {}x{}", action_float_text(a.width), action_float_text(a.height));
  }
  std::string operator()(const act::Wait& a) const { return fmt::format("wait {}", a.ms); }
  std::string operator()(const act::WaitIdle&) const { return "wait idle"; }
  // A file with white space is quoted so that it reads back whole, not as a file and a region.
  std::string operator()(const act::Screenshot& a) const {
    std::string text = "screenshot " + action_quote_word(a.file);
    return a.region ? text + " " + action_quote_free(*a.region) : text;
  }
  std::string operator()(const act::CopyAnswer&) const { return "copy answer"; }
  std::string operator()(const act::State& a) const { return a.file ? "state " + action_quote_free(*a.file) : "state"; }
  std::string operator()(const act::Quit&) const { return "quit"; }
  std::string operator()(const act::Intent& a) const {
    return (a.run ? "do " : "plan ") + action_quote_free(a.sentence);
  }
  std::string operator()(const act::RecordStart& a) const {
    const std::string file = action_quote_word(a.file);
    return a.fps ? fmt::format("record start {} {}", file, *a.fps) : "record start " + file;
  }
  std::string operator()(const act::RecordStop&) const { return "record stop"; }
  std::string operator()(const act::Caption& a) const {
    return fmt::format("caption {}{}", action_quoted(a.text), action_seconds_suffix(a.seconds));
  }
  // The narration and the chapter have no text of their own: reading it back names the chapter
  // after the title.
  std::string operator()(const act::Title& a) const {
    return fmt::format("title {}{}", title_text(a), action_seconds_suffix(a.seconds));
  }
  std::string operator()(const act::Narrate& a) const { return "narrate " + action_quote_free(a.text); }
  std::string operator()(const act::Chapter& a) const { return "chapter " + action_quote_free(a.title); }
  // A region that reads as a way of zooming out is quoted, so that it stays a region.
  std::string operator()(const act::Zoom& a) const {
    if (!a.region) return "zoom out" + action_seconds_suffix(a.seconds);
    const std::string lower = action_ascii_lower(*a.region);
    const bool out_word = lower == "out" || lower == "reset" || lower == "window";
    const std::string region = out_word ? action_quoted(*a.region) : action_quote_word(*a.region);
    return fmt::format("zoom {}{}", region, action_seconds_suffix(a.seconds));
  }
  std::string operator()(const act::Highlight& a) const {
    return fmt::format("highlight {}{}", action_quote_word(a.region), action_seconds_suffix(a.seconds));
  }
};

}  // namespace

std::string action_to_text(const Action& action) { return std::visit(TextOf{}, action); }

namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one point, a sign and an exponent allowed: "-12.5", "1e-5".
bool plain_number(std::string_view text) {
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  return num_read_decimal(text).has_value();
}

// One word that cannot be taken for a number, a quoted text or a second value.
bool unit_word(std::string_view text) {
  if (text.empty() || holds_white_space(text)) return false;
  const char first = text.front();
  return !ascii_digit(first) && first != '+' && first != '-' && first != '.' && first != '=' && first != '"';
}

}  // namespace

std::optional<ActionNumberUnit> action_number_and_unit(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t at = 0; end < text.size(); end = at) {
    if (unicode::skip_white_space(text, at)) break;
    unicode::utf8_next(text, at);
  }
  const std::string_view number = text.substr(0, end);
  const std::string_view unit = unicode::trim_white_space(text.substr(end));
  if (!plain_number(number) || !unit_word(unit)) return std::nullopt;
  return ActionNumberUnit{number, unit};
}

std::string action_seconds_suffix(std::optional<float> seconds) {
  return seconds ? fmt::format(" {}s", action_float_text(*seconds)) : std::string();
}

std::string action_float_text(float value) {
  char buffer[64];
  const auto written = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
  return std::string(buffer, written.ptr);
}

// --- Words ---

std::string action_ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

bool action_ascii_equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && action_ascii_lower(a) == action_ascii_lower(b);
}

}  // namespace telvar::desktop
