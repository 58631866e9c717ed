// --- Index ---
// Verbs              the table of verbs and their readers, action_text_verbs
// Lines              action_parse_text, action_read_choice
// Writing            action_text_form, action_plan_lines
#include "action/action_parse.h"

#include <fmt/format.h>

#include <algorithm>

#include "action/action_readers.h"
#include "base/unicode.h"

namespace telvar::desktop {

// --- Verbs ---

namespace {

using Parsed = Result<Action, std::string>;

// A line split into its verb and its argument text, trimmed.
struct Line {
  std::string_view line;   // the whole trimmed line, for the message of an unknown verb
  std::string_view rest;   // the argument text
  std::string lower;       // the argument text with ASCII letters lower-cased
};

// Quotes the whole trimmed line rather than the argument alone, so read_step and read_copy can
// also return it when a known verb has an argument they don't take: "next page" comes back as an
// unknown action, in full.
Parsed unknown(const Line& line) {
  return fmt::format("unknown action \"{}\" (docs/DESKTOP_AUTOMATION.md lists them)", unicode::echo_cut(line.line));
}

// Gives a string of its own, because the views passed in point into locals of the readers that end
// with them.
std::string trimmed(std::string_view text) { return std::string(unicode::trim_white_space(text)); }

}  // namespace

// Drops white space inside the text as well as at its ends, so "a : b" and "a:b" name the same
// region. When skip_white_space takes nothing, utf8_next moves pos past one character, whose bytes
// from `at` on are copied unchanged.
std::string action_region_text(std::string_view text) {
  std::string kept;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    if (!unicode::skip_white_space(text, pos)) {
      unicode::utf8_next(text, pos);
      kept.append(text.substr(at, pos - at));
    }
  }
  return kept;
}

// White space at the ends and ASCII case don't matter, so " Reset " counts. White space inside the
// word does, since action_region_text isn't applied here.
bool action_zoom_out_word(std::string_view word) {
  const std::string lower = action_ascii_lower(unicode::trim_white_space(word));
  return lower == "out" || lower == "reset" || lower == "window";
}

namespace {

// One instance for each action type gives a function of the signature that Verb::read needs. The
// Line goes unread, so "home now" gives the same action as "home".
template <class Kind>
Parsed bare(const Line&) {
  return Action(Kind{});
}

// Refuses nothing itself: with no text after the verb the search text is empty, not an error.
Parsed read_search(const Line& l) { return Action(act::Search{action_read_free_text(l.rest)}); }

Parsed read_choose(const Line& l) {
  // Signs other than a leading "+", letters and overflow give nothing, and zero is refused beside
  // them: "choose +2" gives 2, while "choose 0" and "choose two" get the message. Whether a result
  // of that number exists is not checked here.
  const std::optional<std::uint64_t> index = action_read_whole(l.rest);
  if (!index || *index == 0) return std::string("choose <n>: the number of a search result, from 1");
  return Action(act::Choose{*index});
}

// The capability after the "/": absent when empty.
std::optional<std::string> capability_part(std::string_view text) {
  // Quotes around the whole part come off before the test, so m/"" counts as empty just as m/
  // does, and both give the same action as the model's name alone.
  std::string capability = action_read_free_text(text);
  if (capability.empty()) return std::nullopt;
  return capability;
}

// A model whose name holds a "/" stands in quotes: open "a/b"/capability.
Parsed read_open(const Line& l) {
  // The text comes back trimmed but with its quotes still on, which the test for a leading quote
  // below relies on. `path` is a view into it, so the parts are copied into the action.
  auto text = action_read_text(l.rest, "a model, or model/capability");
  if (!text) return std::move(text).error();
  const std::string_view path = text->text;
  if (path.starts_with('"')) {
    if (const std::optional<std::size_t> close = action_quote_end(path)) {
      const std::string_view after = unicode::trim_white_space(path.substr(*close + 1));
      if (after.empty()) return Action(act::Open{action_unquote(path, *close), std::nullopt});
      if (after.starts_with('/')) return Action(act::Open{action_unquote(path, *close), capability_part(after.substr(1))});
    }
  }
  // Reached without quotes, and also when the quote never closes or something other than "/"
  // follows it; quotes are then ordinary characters. The first slash divides, so m/a/b gives the
  // model m and the capability a/b.
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return Action(act::Open{std::string(path), std::nullopt});
  return Action(act::Open{trimmed(path.substr(0, slash)), capability_part(path.substr(slash + 1))});
}

Parsed read_ask(const Line& l) {
  if (l.rest.empty()) return std::string("give a question");
  return Action(act::Ask{action_read_free_text(l.rest)});
}

// "set r 5 km" gives the value 5 in km: a number and one word are a value and its unit. Any other
// value is the rest of the line ("set r 5 km/h please"); a quoted value may be followed by its unit:
// set r "5" km.
Parsed read_set(const Line& l) {
  // The name is the first word or a leading quoted text, so a name with blanks in it can be given
  // in quotes.
  QuotedWord input = action_read_quoted(l.rest);
  std::string_view value = unicode::trim_white_space(input.rest);
  // One "=" between name and value is dropped, so "set r = 5" gives the same as "set r 5"; a
  // second one would stay in the value.
  if (value.starts_with('=')) value = unicode::trim_white_space(value.substr(1));
  const char* usage = "set <input> <value> [unit]";
  if (input.word.empty() && !input.quoted) return std::string(usage);
  if (value.starts_with('"')) {
    // A closed quote settles what the value is: "5 km" in quotes is the value 5 km without a unit,
    // while "5" km has the unit km. This branch returns before the test for an empty value below,
    // so "" sets an empty value.
    if (const std::optional<std::size_t> close = action_quote_end(value)) {
      const std::string_view unit = unicode::trim_white_space(value.substr(*close + 1));
      std::optional<std::string> read_unit;
      if (!unit.empty()) read_unit = action_read_free_text(unit);
      return Action(act::Set{std::move(input.word), action_unquote(value, *close), std::move(read_unit)});
    }
  }
  if (value.empty()) return std::string(usage);
  // Tried only after the quoted form, so a number in quotes is not split again. Where it finds no
  // number with a single word after it, the whole text becomes the value and the unit stays
  // absent.
  if (const std::optional<ActionNumberUnit> split = action_number_and_unit(value))
    return Action(act::Set{std::move(input.word), std::string(split->number), std::string(split->unit)});
  return Action(act::Set{std::move(input.word), std::string(value), std::nullopt});
}

Parsed read_find(const Line& l) {
  // Two steps: action_read_text refuses an argument that is empty, then action_read_free_text
  // takes off the quotes around what is left.
  auto symbol = action_read_text(l.rest, "the symbol to find");
  if (!symbol) return std::move(symbol).error();
  return Action(act::Find{action_read_free_text(symbol->text)});
}

Parsed read_tab(const Line& l) {
  auto tab = action_read_tab(l.rest);
  // Both results carry a std::string as their error, so the reader's message is moved across
  // unchanged; the other readers here pass messages on in the same way.
  if (!tab) return std::move(tab).error();
  return Action(act::Tab{*tab});
}

// Serves the verbs whose action holds one ActionChoice, so figure, enlarge and reading take the
// same numbers and words and give the same messages.
template <class Kind>
Parsed read_choice(const Line& l) {
  auto choice = action_read_choice(l.rest);
  if (!choice) return std::move(choice).error();
  return Action(Kind{std::move(*choice)});
}

// "next", "next figure", "previous figure" and the like.
template <class Kind>
Parsed read_step(const Line& l) {
  // Compares the lower-cased argument, so "next Figure" passes; anything else is answered with the
  // whole line.
  if (!l.lower.empty() && l.lower != "figure") return unknown(l);
  return Action(Kind{});
}

// An argument changes the action: nothing gives Close, and the three words give CloseReading. The
// message shows the lower-cased word, whatever its case in the line.
Parsed read_close(const Line& l) {
  if (l.lower.empty()) return Action(act::Close{});
  if (l.lower == "banner" || l.lower == "reading" || l.lower == "question") return Action(act::CloseReading{});
  return fmt::format("close \"{}\": use close, or close reading", unicode::echo_cut(l.lower));
}

Parsed read_theme(const Line& l) {
  auto theme = action_read_theme(l.rest);
  if (!theme) return std::move(theme).error();
  return Action(act::Theme{*theme});
}

Parsed read_nav(const Line& l) {
  auto show = action_read_show(l.rest);
  if (!show) return std::move(show).error();
  return Action(act::Nav{*show});
}

// A second way to write what "nav" and "theme" give with no argument. "toggle" alone matches
// neither word and is refused.
Parsed read_toggle(const Line& l) {
  if (l.lower == "nav" || l.lower == "navigation") return Action(act::Nav{ActionShow::Toggle});
  if (l.lower == "theme") return Action(act::Theme{ActionTheme::Toggle});
  return fmt::format("toggle \"{}\": use toggle nav or toggle theme", unicode::echo_cut(l.lower));
}

Parsed read_scroll(const Line& l) {
  // The first word is the region and the whole rest is the amount. The region is checked first, so
  // its message is the one shown when both are wrong.
  const QuotedWord region = action_read_quoted(l.rest);
  auto name = action_read_scroll_region(region.word);
  if (!name) return std::move(name).error();
  auto by = action_read_scroll_amount(region.rest);
  if (!by) return std::move(by).error();
  return Action(act::Scroll{std::move(name->text), *by});
}

Parsed read_resize(const Line& l) {
  auto size = action_parse_window_size(l.rest);
  if (!size) return std::move(size).error();
  return Action(act::Resize{size->width, size->height});
}

Parsed read_wait(const Line& l) {
  // Tested before the time is read: "wait" and "wait idle" become WaitIdle, while "wait 2s" goes
  // on to action_read_wait and gives 2000 milliseconds.
  if (l.lower.empty() || l.lower == "idle") return Action(act::WaitIdle{});
  auto ms = action_read_wait(l.rest);
  if (!ms) return std::move(ms).error();
  return Action(act::Wait{*ms});
}

Parsed read_screenshot(const Line& l) {
  auto file = action_read_file_word(l.rest);
  if (!file) return std::move(file).error();
  // `quoted` tells a missing name from an empty one in quotes. The latter goes on to the picture
  // name rule, which refuses it because it doesn't end in ".png".
  if (file->word.empty() && !file->quoted) return std::string("screenshot <file.png> [region]");
  if (auto fault = action_picture_name_fault(file->word)) return std::move(*fault);
  std::string region = action_read_free_text(file->rest);
  return Action(act::Screenshot{std::move(file->word),
                         region.empty() ? std::nullopt : std::optional<std::string>(std::move(region))});
}

Parsed read_copy(const Line& l) {
  if (!l.lower.empty() && l.lower != "answer") return unknown(l);
  return Action(act::CopyAnswer{});
}

// A quoted file name is one name: nothing may follow its closing quote.
Parsed read_state(const Line& l) {
  // Without quotes the whole rest is the name, so blanks in it need no quotes. An empty quoted
  // name ends up as an empty `file` and gives the same action as "state" alone.
  std::string file(l.rest);
  if (l.rest.starts_with('"')) {
    auto word = action_read_file_word(l.rest);
    if (!word) return std::move(word).error();
    if (!word->rest.empty())
      return fmt::format("state [file]: \"{}\" follows the file's closing quote", unicode::echo_cut(word->rest));
    file = std::move(word->word);
  }
  if (file.empty()) return Action(act::State{});
  return Action(act::State{std::move(file)});
}

// The rest of the line as a text that must not be blank, its quotes removed when it is one quoted text.
Result<ActionWord, std::string> read_words(const Line& l, std::string_view description) {
  // The blank test comes after the quotes are gone, so a quoted text of blanks is refused like a
  // missing one. The text returned is not trimmed: blanks at the ends inside quotes are kept.
  std::string text = action_read_free_text(l.rest);
  if (unicode::trim_white_space(text).empty()) return fmt::format("give {}", description);
  return ActionWord{std::move(text)};
}

// "do" and "intent" use it with true, "plan" with false; the sentence is read alike and the flag
// travels in the action.
template <bool run>
Parsed read_intent(const Line& l) {
  auto sentence = read_words(l, "a sentence");
  if (!sentence) return std::move(sentence).error();
  return Action(act::Intent{std::move(sentence->text), run});
}

Parsed read_record(const Line& l) {
  // Only "start" reads further; whatever follows "stop" or "end" is left unread.
  const QuotedWord what = action_read_quoted(l.rest);
  const std::string word = action_ascii_lower(what.word);
  if (word == "stop" || word == "end") return Action(act::RecordStop{});
  if (word != "start") return std::string("record start <file.mp4> [fps], or record stop");
  auto file = action_read_file_word(what.rest);
  if (!file) return std::move(file).error();
  if (file->word.empty() && !file->quoted) return std::string("record start <file.mp4> [fps]");
  // Moves the word alone: file->rest is still whole and is read next for the frame rate, which
  // stays absent when nothing follows the name.
  act::RecordStart start{std::move(file->word), std::nullopt};
  if (const std::string fps = trimmed(file->rest); !fps.empty()) {
    auto read = action_read_fps(fps);
    if (!read) return std::move(read).error();
    start.fps = *read;
  }
  return Action(std::move(start));
}

Parsed read_caption(const Line& l) {
  // The time is split off first, so it doesn't count towards the caption's length limit.
  auto caption = action_read_seconds(l.rest);
  if (!caption) return std::move(caption).error();
  if (auto fault = action_caption_fault(caption->text)) return std::move(*fault);
  return Action(act::Caption{std::move(caption->text), caption->seconds});
}

Parsed read_narrate(const Line& l) {
  // No time is split off here: "say back in 2s" narrates all three words. The caption and block
  // members get the same values that action_text_form puts back.
  auto text = read_words(l, "the text to narrate");
  if (!text) return std::move(text).error();
  return Action(act::Narrate{std::move(text->text), std::nullopt, false});
}

Parsed read_chapter(const Line& l) {
  auto title = read_words(l, "the chapter's title");
  if (!title) return std::move(title).error();
  if (auto fault = action_chapter_fault(title->text)) return std::move(*fault);
  return Action(act::Chapter{std::move(title->text)});
}

// "title Welcome | Part one 3s": the line under the title follows a "|"; the card opens a chapter of
// the same name. A title that holds a "|" or blanks at its ends stands in quotes of its own, before the
// bar: title "a|b" | "under it" 3s.
Parsed read_title(const Line& l) {
  const char* usage = "title <text> [| <line under it>] [seconds, e.g. 3s]";
  if (l.rest.starts_with('"')) {
    const std::optional<std::size_t> close = action_quote_end(l.rest);
    // A quote that never closes leaves `after` empty, so the branch below is entered only when
    // `close` holds a position, and dereferencing it there is valid.
    const std::string_view after = close ? unicode::trim_white_space(l.rest.substr(*close + 1)) : std::string_view();
    if (after.starts_with('|')) {
      std::string title = action_unquote(l.rest, *close);
      if (unicode::trim_white_space(title).empty()) return std::string(usage);
      auto under = action_read_seconds(after.substr(1));
      if (!under) return std::move(under).error();
      if (auto fault = action_title_fault(title, under->text)) return std::move(*fault);
      // Copied before the return statement moves `title` into the action; moving first would leave
      // the chapter empty.
      std::string chapter = title;
      return Action(act::Title{std::move(title), std::move(under->text), std::nullopt, std::move(chapter), under->seconds});
    }
  }
  // The time comes off the whole text before the bar is looked for: "Welcome | Part one 3s" gives
  // the title Welcome, the line Part one and 3 seconds. A quoted text with no bar after its quote
  // also lands here with its quotes gone, so a bar inside it divides it.
  auto card = action_read_seconds(l.rest);
  if (!card) return std::move(card).error();
  const std::string_view text = card->text;
  const std::size_t bar = text.find('|');
  // With no bar, `bar` is npos and substr takes the whole text as the title.
  std::string title = trimmed(text.substr(0, bar));
  if (title.empty()) return std::string(usage);
  std::string subtitle = bar == std::string_view::npos ? std::string() : trimmed(text.substr(bar + 1));
  if (auto fault = action_title_fault(title, subtitle)) return std::move(*fault);
  std::string chapter = title;
  return Action(act::Title{std::move(title), std::move(subtitle), std::nullopt, std::move(chapter), card->seconds});
}

// A quoted region is a region even when it reads "out": zoom "out" zooms into the region named out.
Parsed read_zoom(const Line& l) {
  auto zoom = action_read_seconds(l.rest);
  if (!zoom) return std::move(zoom).error();
  std::string region = action_region_text(zoom->text);
  if (region.empty()) return std::string("zoom <region> [seconds], or zoom out [seconds]");
  // Looks at the text as action_read_seconds split it, so "zoom out 2s" is the word "out" with 2
  // seconds. An absent region in the action is what means zooming out.
  if (!zoom->quoted && action_zoom_out_word(zoom->text)) return Action(act::Zoom{std::nullopt, zoom->seconds});
  return Action(act::Zoom{std::move(region), zoom->seconds});
}

Parsed read_highlight(const Line& l) {
  // There is no word for "out" here: "highlight out" names a region called out. As a single word
  // is not taken as a time, "highlight 2s" names a region too.
  auto highlight = action_read_seconds(l.rest);
  if (!highlight) return std::move(highlight).error();
  std::string region = action_region_text(highlight->text);
  if (region.empty()) return std::string("highlight <region> [seconds]");
  return Action(act::Highlight{std::move(region), highlight->seconds});
}

// `word` is compared with the lower-cased verb, so an entry must be in lower case to be found. The
// search takes the first match, so a word entered twice would hide its later reader.
struct Verb {
  std::string_view word;
  Parsed (*read)(const Line&);
};

// Several words may name one action; the documentation lists every word of this table.
const Verb k_verbs[] = {
    {"home", bare<act::Home>},
    {"search", read_search},
    {"choose", read_choose},
    {"open", read_open},
    {"ask", read_ask},
    {"set", read_set},
    {"find", read_find},
    {"compute", bare<act::Compute>},
    {"reset", bare<act::Reset>},
    {"tab", read_tab},
    {"figure", read_choice<act::Figure>},
    {"enlarge", read_choice<act::Enlarge>},
    {"reading", read_choice<act::Reading>},
    {"next", read_step<act::NextFigure>},
    {"prev", read_step<act::PreviousFigure>},
    {"previous", read_step<act::PreviousFigure>},
    {"close", read_close},
    {"about", bare<act::About>},
    {"theme", read_theme},
    {"nav", read_nav},
    {"navigation", read_nav},
    {"toggle", read_toggle},
    {"scroll", read_scroll},
    {"resize", read_resize},
    {"wait", read_wait},
    {"screenshot", read_screenshot},
    {"copy", read_copy},
    {"state", read_state},
    {"quit", bare<act::Quit>},
    {"exit", bare<act::Quit>},
    {"do", read_intent<true>},
    {"intent", read_intent<true>},
    {"plan", read_intent<false>},
    {"record", read_record},
    {"caption", read_caption},
    {"narrate", read_narrate},
    {"say", read_narrate},
    {"chapter", read_chapter},
    {"title", read_title},
    {"zoom", read_zoom},
    {"highlight", read_highlight},
};

}  // namespace

// The views point at the table's string literals and stay valid for the whole run. The order is
// the table's.
std::vector<std::string_view> action_text_verbs() {
  std::vector<std::string_view> words;
  for (const Verb& verb : k_verbs) words.push_back(verb.word);
  return words;
}

// --- Lines ---

namespace {

Result<Action, std::string> parse_text(std::string_view line) {
  const std::string_view whole = unicode::trim_white_space(line);
  // The verb itself may stand in quotes; an empty quoted one is refused like an empty line.
  const QuotedWord split = action_read_quoted(whole);
  if (split.word.empty()) return std::string("empty action");
  const std::string verb = action_ascii_lower(split.word);
  const std::string_view rest = unicode::trim_white_space(split.rest);
  // `line` and `rest` are views into the caller's text and into `split`, which end when this
  // function returns; a reader has to copy what it puts in its action.
  const Line read{whole, rest, action_ascii_lower(rest)};
  const auto* found = std::find_if(std::begin(k_verbs), std::end(k_verbs), [&](const Verb& v) { return v.word == verb; });
  if (found == std::end(k_verbs)) return unknown(read);
  return found->read(read);
}

}  // namespace

Result<Action, std::string> action_parse_text(std::string_view line) {
  // Parsing comes first because the NUL check needs the action to see whether the NUL stands in a
  // file name. When it finds a fault, that message replaces the parse's result, even if parsing
  // failed too.
  Result<Action, std::string> action = parse_text(line);
  if (auto fault = action_nul_fault(line, action)) return std::move(*fault);
  return action;
}

Result<ActionChoice, std::string> action_read_choice(std::string_view text) {
  const std::string_view choice = unicode::trim_white_space(text);
  if (choice.empty()) return std::string("give a number (from 1) or words of a title");
  // Whatever action_read_whole doesn't accept is kept as words: "2nd" is words, and so are digits
  // too large for 64 bits, while "+3" is the number 3.
  if (const std::optional<std::uint64_t> number = action_read_whole(choice)) {
    if (*number == 0) return std::string("numbers count from 1");
    return ActionChoice{*number};
  }
  return ActionChoice{std::string(choice)};
}

// --- Writing ---

Action action_text_form(Action action) {
  // Sets the members that a line has no words for to the values read_narrate and read_title give
  // them. Other kinds of action pass through as they came.
  if (auto* narrate = std::get_if<act::Narrate>(&action)) {
    narrate->caption.reset();
    narrate->block = false;
  }
  if (auto* title = std::get_if<act::Title>(&action)) {
    title->narrate.reset();
    // A title line has no chapter of its own, so a chapter with a different name gives way to the
    // title here.
    title->chapter = title->title;
  }
  return action;
}

std::vector<std::string> action_plan_lines(const std::vector<Action>& actions) {
  std::vector<std::string> lines;
  lines.reserve(actions.size());
  // One line for each action in the same order, so line i belongs to actions[i].
  for (const Action& action : actions) lines.push_back(action_to_text(action));
  return lines;
}

}  // namespace telvar::desktop
