// --- Index ---
// Values             JSON texts, whole numbers and seconds
// Verbs              the table of verbs and their keys
// Steps              action_parse_json, action_read_choice_json
#include "action/action_parse.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "action/action_readers.h"
#include "base/unicode.h"

namespace telvar::desktop {

// --- Values ---

namespace {

using Parsed = Result<Action, std::string>;

// A text that holds something besides white space, kept as written.
std::optional<std::string> non_blank(std::optional<std::string> text) {
  // The trimmed copy serves the test alone, so " map " comes back with its blanks while "   "
  // counts as absent.
  if (!text || unicode::trim_white_space(*text).empty()) return std::nullopt;
  return text;
}

// Absent when missing or empty.
std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// A whole number as written: 2.0, 2e0 and the string "2" are not whole.
std::optional<std::uint64_t> json_whole(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  // The number's own text is read, not its double, which could not hold each whole number above
  // 2^53 exactly. It is also what tells 2 from 2.0.
  return action_read_whole(value->number_text());
}

// Digits too many for 64 bits: whole, but past every limit.
bool json_whole_overflows(const Json* value) {
  // A value that json_whole can read did not overflow, so what goes on from here is a number whose
  // text could not be read as whole.
  if (value == nullptr || !value->is_number() || json_whole(value)) return false;
  std::string_view digits = value->number_text();
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // A sign, a point or an exponent fails the digit test, so -1, 2.5 and 1e30 are not overflows,
  // while thirty nines in a row are. The empty test is needed because all_of is true of an empty
  // range.
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A finite JSON number from 0 to 600, as seconds of video.
std::optional<float> json_seconds(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double seconds = value->as_double();
  // Both ends are allowed. NaN compares false with either bound, so isfinite has to refuse it, and
  // the range test keeps the narrowing to float below within bounds.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 600) return std::nullopt;
  return static_cast<float>(seconds);
}

// "seconds", else "secs"; absent when neither is there.
Result<std::optional<float>, std::string> read_seconds(const Json& o) {
  const Json* value = o.find("seconds");
  // The second name is tried when the first key is missing, not when its value is bad: {"seconds":
  // "x", "secs": 2} is an error and does not read as 2.
  if (value == nullptr) value = o.find("secs");
  if (value == nullptr) return std::optional<float>();
  // Here the key is present, so an unreadable value is an error. Absence was already returned
  // above as an empty optional, which callers pass on in the action.
  const std::optional<float> seconds = json_seconds(value);
  if (!seconds) return std::string("\"seconds\" is 0 to 600");
  return seconds;
}

// --- Verbs ---

// A verb without keys of its own: its arguments are text under "text" or "args".
Parsed as_text(const Json& o, std::string_view verb) {
  // The step is rebuilt as a text line and handed to the text parser, so both forms follow the
  // same rules: "record" with the text "stop" becomes "record stop", and a verb without arguments
  // is passed alone.
  const std::optional<std::string> args = action_json_text(o, {"text", "args"});
  return action_parse_text(args ? fmt::format("{} {}", verb, *args) : std::string(verb));
}

// Serves both "do" and "intent". Running is the default: a missing "run", or one that is not a
// boolean, counts as true, and just a plain false turns it off.
Parsed read_do(const Json& o, std::string_view) {
  std::optional<std::string> sentence = non_blank(action_json_text(o, {"text", "sentence"}));
  if (!sentence) return std::string("intent needs \"text\"");
  const Json* run = o.find("run");
  return Action(act::Intent{std::move(*sentence), run == nullptr || !run->is_bool() || run->as_bool()});
}

// The same sentence as read_do takes, but the flag is fixed at false, whatever "run" holds.
Parsed read_plan(const Json& o, std::string_view) {
  std::optional<std::string> sentence = non_blank(action_json_text(o, {"text", "sentence"}));
  if (!sentence) return std::string("intent needs \"text\"");
  return Action(act::Intent{std::move(*sentence), false});
}

Parsed read_ask(const Json& o, std::string_view) {
  std::optional<std::string> question = non_blank(action_json_text(o, {"question", "text"}));
  if (!question) return std::string("ask needs \"question\"");
  return Action(act::Ask{std::move(*question)});
}

Parsed read_search(const Json& o, std::string_view) {
  // A missing text is not an error here: it becomes a search for the empty text.
  return Action(act::Search{action_json_text(o, {"text", "query"}).value_or(std::string())});
}

Parsed read_choose(const Json& o, std::string_view) {
  // Choices count from 1, so 0 is refused along with a missing index. The string "2", 2.0 and a
  // number too long for 64 bits also end in this message, as json_whole gives nothing for them.
  const std::optional<std::uint64_t> index = json_whole(o.find("index"));
  if (!index || *index == 0) return std::string("choose needs \"index\" (from 1)");
  return Action(act::Choose{*index});
}

// "model" and "capability", or a "path" read as the text line would read it (split at its "/").
Parsed read_open(const Json& o, std::string_view) {
  // When "model" is there, "path" is not looked at. An empty capability is passed on as none, so
  // later code has one way to see that it was not given.
  if (std::optional<std::string> model = action_json_text(o, {"model"}))
    return Action(act::Open{std::move(*model), non_empty(action_json_text(o, {"capability"}))});
  if (const std::optional<std::string> path = action_json_text(o, {"path"})) return action_parse_text("open " + *path);
  return std::string("open needs \"model\" (and \"capability\") or \"path\"");
}

// The input and the value must both be present, and the unit may be missing. The value is tested
// for presence alone, without the non_blank or non_empty test that other verbs apply.
Parsed read_set(const Json& o, std::string_view) {
  std::optional<std::string> input = action_json_text(o, {"input", "symbol"});
  if (!input) return std::string("set needs \"input\"");
  std::optional<std::string> value = action_json_text(o, {"value"});
  if (!value) return std::string("set needs \"value\"");
  return Action(act::Set{std::move(*input), std::move(*value), action_json_text(o, {"unit"})});
}

Parsed read_find(const Json& o, std::string_view) {
  std::optional<std::string> symbol = action_json_text(o, {"symbol", "input"});
  if (!symbol) return std::string("find needs \"symbol\"");
  return Action(act::Find{std::move(*symbol)});
}

Parsed read_tab(const Json& o, std::string_view) {
  // A missing name is passed on as empty text, so the refusal and its wording come from the same
  // reader that judges a wrong name. read_theme and read_nav do likewise.
  auto tab = action_read_tab(action_json_text(o, {"tab", "name"}).value_or(std::string()));
  if (!tab) return std::move(tab).error();
  return Action(act::Tab{*tab});
}

Parsed read_theme(const Json& o, std::string_view) {
  auto theme = action_read_theme(action_json_text(o, {"theme", "value"}).value_or(std::string()));
  if (!theme) return std::move(theme).error();
  return Action(act::Theme{*theme});
}

Parsed read_nav(const Json& o, std::string_view) {
  // A boolean "show" settles the matter before "value" is looked at. In any other case the word
  // under "value" decides.
  if (const Json* show = o.find("show"); show != nullptr && show->is_bool())
    return Action(act::Nav{show->as_bool() ? ActionShow::Show : ActionShow::Hide});
  auto show = action_read_show(action_json_text(o, {"value"}).value_or(std::string()));
  if (!show) return std::move(show).error();
  return Action(act::Nav{*show});
}

// One reader for the verbs that pick an item: the table instantiates it for Figure, Enlarge and
// Reading. Kind must be constructible from an ActionChoice and be one of the kinds Action holds.
template <class Kind>
Parsed read_choice(const Json& o, std::string_view) {
  auto choice = action_read_choice_json(o);
  if (!choice) return std::move(choice).error();
  return Action(Kind{std::move(*choice)});
}

// The region is checked in full before the amount is looked at, so a step with both wrong reports
// the region.
Parsed read_scroll(const Json& o, std::string_view) {
  const std::optional<std::string> region = action_json_text(o, {"region"});
  if (!region) return std::string("scroll needs \"region\"");
  auto name = action_read_scroll_region(*region);
  if (!name) return std::move(name).error();
  const std::optional<std::string> amount = action_json_text(o, {"amount", "by"});
  if (!amount) return std::string("scroll needs \"amount\"");
  auto by = action_read_scroll_amount(*amount);
  if (!by) return std::move(by).error();
  return Action(act::Scroll{std::move(name->text), *by});
}

Parsed read_resize(const Json& o, std::string_view) {
  const Json* width = o.find("width");
  const Json* height = o.find("height");
  std::optional<std::string> size;
  // Both must be numbers for the pair to count; 1280 and 720 become "1280x720". With one missing,
  // or given as a string, the pair is dropped and "size" is read instead.
  if (width != nullptr && height != nullptr && width->is_number() && height->is_number()) {
    // As written, so that a message echoes 1e20 and not the float it reads as.
    size = fmt::format("{}x{}", width->number_text(), height->number_text());
  } else {
    size = action_json_text(o, {"size"});
  }
  if (!size) return std::string("resize needs \"width\" and \"height\" or \"size\"");
  // Either spelling goes through the same parser, so its limits and messages hold for both.
  auto read = action_parse_window_size(*size);
  if (!read) return std::move(read).error();
  return Action(act::Resize{read->width, read->height});
}

Parsed read_wait(const Json& o, std::string_view) {
  constexpr std::uint64_t k_most_ms = 600000;
  const Json* ms = o.find("ms");
  // No "ms" means waiting for the window to settle. "ms": 0 is a different step, a timed wait of
  // zero length.
  if (ms == nullptr) return Action(act::WaitIdle{});
  const std::optional<std::uint64_t> whole = json_whole(ms);
  // 600000 passes and 600001 does not. A number with too many digits for 64 bits has no value in
  // `whole`, so it needs its own test to get this message rather than the one about whole numbers.
  if ((whole && *whole > k_most_ms) || json_whole_overflows(ms)) return std::string("wait at most 600000 ms");
  // 2000.0, "2000" or -1 would otherwise wait for the window only, reported as done.
  if (!whole)
    return fmt::format(R"("ms" is a whole number of milliseconds, 0 to 600000 (not {}); leave it out to wait for )"
                       R"(the window to settle)",
                       unicode::echo_cut(json_write(*ms)));
  return Action(act::Wait{*whole});
}

Parsed read_screenshot(const Json& o, std::string_view) {
  std::optional<std::string> file = non_empty(action_json_text(o, {"file", "path"}));
  if (!file) return std::string("screenshot needs \"file\"");
  // The name is checked while the step is read, so a bad one is reported as a fault of the script
  // and no Screenshot action is made.
  if (auto fault = action_picture_name_fault(*file)) return std::move(*fault);
  return Action(act::Screenshot{std::move(*file), non_empty(action_json_text(o, {"region"}))});
}

Parsed read_state(const Json& o, std::string_view) { return Action(act::State{non_empty(action_json_text(o, {"file"}))}); }

// Without "file" the step is a verb without keys, so {"action": "record", "text": "stop"} stops.
Parsed read_record(const Json& o, std::string_view verb) {
  std::optional<std::string> file = action_json_text(o, {"file"});
  if (!file) return as_text(o, verb);
  act::RecordStart start{std::move(*file), std::nullopt};
  // Without "fps" the rate stays empty in the action, and no default is filled in here.
  if (const std::optional<std::string> fps = action_json_text(o, {"fps"})) {
    auto read = action_read_fps(*fps);
    if (!read) return std::move(read).error();
    start.fps = *read;
  }
  return Action(std::move(start));
}

Parsed read_caption(const Json& o, std::string_view) {
  auto seconds = read_seconds(o);
  if (!seconds) return std::move(seconds).error();
  // A missing text is treated as an empty one, and action_caption_fault decides on it as on any
  // other.
  std::string text = action_json_text(o, {"text"}).value_or(std::string());
  if (auto fault = action_caption_fault(text)) return std::move(*fault);
  return Action(act::Caption{std::move(text), *seconds});
}

Parsed read_highlight(const Json& o, std::string_view) {
  auto seconds = read_seconds(o);
  if (!seconds) return std::move(seconds).error();
  // White space means nothing in a region, as in the text form; a region of none is no region.
  std::optional<std::string> region = action_json_text(o, {"region"});
  if (region) region = action_region_text(*region);
  if (!region || region->empty()) return std::string("highlight needs \"region\"");
  return Action(act::Highlight{std::move(*region), *seconds});
}

Parsed read_zoom(const Json& o, std::string_view) {
  auto seconds = read_seconds(o);
  if (!seconds) return std::move(seconds).error();
  // A missing region, one that is empty once action_region_text has read it, and the word "out"
  // all end as no region. read_highlight, in contrast, refuses a step without one.
  std::optional<std::string> region = action_json_text(o, {"region"});
  if (region) region = non_empty(action_region_text(*region));
  if (region == "out") region.reset();
  return Action(act::Zoom{std::move(region), *seconds});
}

Parsed read_chapter(const Json& o, std::string_view) {
  std::optional<std::string> title = non_blank(action_json_text(o, {"title", "text"}));
  if (!title) return std::string("chapter needs \"title\"");
  if (auto fault = action_chapter_fault(*title)) return std::move(*fault);
  return Action(act::Chapter{std::move(*title)});
}

// "chapter": missing or true names the chapter after the title, false or null opens none.
Parsed read_title(const Json& o, std::string_view) {
  auto seconds = read_seconds(o);
  if (!seconds) return std::move(seconds).error();
  std::optional<std::string> title = non_blank(action_json_text(o, {"title", "text"}));
  if (!title) return std::string("title needs \"title\"");
  // The title is copied, not moved, because the chapter may still take it below. The chapter
  // starts as none, which is what false and null leave in place.
  act::Title card{*title, action_json_text(o, {"subtitle", "sub"}).value_or(std::string()),
                  non_blank(action_json_text(o, {"narrate", "say"})), std::nullopt, *seconds};
  const Json* chapter = o.find("chapter");
  if (chapter == nullptr || (chapter->is_bool() && chapter->as_bool())) {
    // The last use of the local title, so it can be moved. The checks further down read
    // card.title, which is a copy of its own.
    card.chapter = std::move(*title);
  } else if (chapter->is_string()) {
    card.chapter = chapter->as_string();
  } else if (!chapter->is_null() && !chapter->is_bool()) {
    return std::string("\"chapter\" is a title, or false");
  }
  if (auto fault = action_title_fault(card.title, card.subtitle)) return std::move(*fault);
  // A chapter named after the title was already judged as the title. A different text has to pass
  // the same check as the title of a "chapter" step.
  if (card.chapter && card.chapter != card.title)
    if (auto fault = action_chapter_fault(*card.chapter)) return std::move(*fault);
  return Action(std::move(card));
}

// "caption": true shows the narrated text itself, a text shows that text, false or null none.
Parsed read_narrate(const Json& o, std::string_view) {
  std::optional<std::string> text = non_blank(action_json_text(o, {"text", "say"}));
  if (!text) return std::string("narrate needs \"text\"");
  // The text is copied because "caption": true moves the local one into the caption afterwards.
  act::Narrate narrate{*text, std::nullopt, false};
  if (const Json* caption = o.find("caption"); caption != nullptr && !caption->is_null()) {
    if (caption->is_bool()) {
      if (caption->as_bool()) narrate.caption = std::move(*text);
    } else if (caption->is_string()) {
      narrate.caption = caption->as_string();
    } else {
      return std::string("\"caption\" is true, false or a text");
    }
    // This covers both sources of a caption. A narration that breaks the caption rules is
    // therefore refused when it is also to be shown, and accepted when it is just spoken.
    if (narrate.caption)
      if (auto fault = action_caption_fault(*narrate.caption)) return std::move(*fault);
  }
  const Json* block = o.find("block");
  // Blocking must be asked for with a plain true; a missing key or a value of another type means
  // false. This is the reverse of "run" in read_do, where such values mean true.
  narrate.block = block != nullptr && block->is_bool() && block->as_bool();
  return Action(std::move(narrate));
}

// A verb, its reader and the keys it reads (blank-separated), besides the keys of every step.
struct Verb {
  // Written in lower case, since action_parse_json lowers the step's verb before comparing.
  std::string_view word;
  // Gets the whole step object and the lowered verb. Most readers ignore the verb; read_record
  // needs it to fall back to as_text.
  Parsed (*read)(const Json&, std::string_view);
  // Must name each key the reader looks up: the key check runs before the reader, so a key left
  // out here is refused as unknown and never reaches it.
  std::string_view keys;
};

constexpr std::string_view k_step_keys = "action wait hold";
// The keys allowed for a verb that is not in the table, matching the two that as_text reads.
constexpr std::string_view k_text_keys = "text args";
// Must stay in step with action_read_choice_json, which looks up these same five names.
constexpr std::string_view k_choice_keys = "index number title name text";

// Searched from the top for an exact match, with synonyms as rows of their own sharing a reader. A
// verb missing here is not an error yet: "record stop" has no row and goes through as_text to the
// text parser.
const Verb k_verbs[] = {
    {"do", read_do, "text sentence run"},
    {"intent", read_do, "text sentence run"},
    {"plan", read_plan, "text sentence run"},
    {"ask", read_ask, "question text"},
    {"search", read_search, "text query"},
    {"choose", read_choose, "index"},
    {"open", read_open, "model capability path"},
    {"set", read_set, "input symbol value unit"},
    {"find", read_find, "symbol input"},
    {"tab", read_tab, "tab name"},
    {"theme", read_theme, "theme value"},
    {"nav", read_nav, "show value"},
    {"navigation", read_nav, "show value"},
    {"toggle nav", read_nav, "show value"},
    {"figure", read_choice<act::Figure>, k_choice_keys},
    {"enlarge", read_choice<act::Enlarge>, k_choice_keys},
    {"reading", read_choice<act::Reading>, k_choice_keys},
    {"scroll", read_scroll, "region amount by"},
    {"resize", read_resize, "width height size"},
    {"wait", read_wait, "ms"},
    {"screenshot", read_screenshot, "file path region"},
    {"state", read_state, "file"},
    {"record start", read_record, "file fps text args"},
    {"record", read_record, "file fps text args"},
    {"caption", read_caption, "text seconds secs"},
    {"highlight", read_highlight, "region seconds secs"},
    {"zoom", read_zoom, "region seconds secs"},
    {"chapter", read_chapter, "title text"},
    {"title", read_title, "title text subtitle sub narrate say chapter seconds secs"},
    {"narrate", read_narrate, "text say caption block"},
    {"say", read_narrate, "text say caption block"},
};

// Splits at single blanks: "text args" gives "text", then "args". The views point into the list,
// so the list must outlive them; the callers pass string constants.
void add_words(std::vector<std::string_view>& words, std::string_view list) {
  while (!list.empty()) {
    const std::size_t blank = list.find(' ');
    words.push_back(list.substr(0, blank));
    // The last word has no blank after it, so the list is emptied to end the loop. Without that
    // case npos + 1 would wrap to 0 and the same word would be added forever.
    list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
  }
}

// Whether a "hold" lasts after the step: steps of the video's own (waits, overlays, narration) and those
// that make no frames of the window (files, the recording's start and stop, a sentence) hold nothing.
bool holds_after(const Action& action) {
  // A kind that is not named below accepts a hold, so a newly added kind accepts one too unless it
  // is put in this list.
  return std::visit(
      [](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        return !(std::is_same_v<Kind, act::Wait> || std::is_same_v<Kind, act::WaitIdle> ||
                 std::is_same_v<Kind, act::Caption> || std::is_same_v<Kind, act::Title> ||
                 std::is_same_v<Kind, act::Narrate> || std::is_same_v<Kind, act::Chapter> ||
                 std::is_same_v<Kind, act::Zoom> || std::is_same_v<Kind, act::Highlight> ||
                 std::is_same_v<Kind, act::Screenshot> || std::is_same_v<Kind, act::State> ||
                 std::is_same_v<Kind, act::RecordStart> || std::is_same_v<Kind, act::RecordStop> ||
                 std::is_same_v<Kind, act::Intent> || std::is_same_v<Kind, act::Quit>);
      },
      action);
}

// The keys of every step and those the verb reads.
std::vector<std::string_view> known_keys(std::string_view keys) {
  std::vector<std::string_view> known;
  add_words(known, k_step_keys);
  add_words(known, keys);
  return known;
}

}  // namespace

// --- Steps ---

Result<ScriptStep, std::string> action_parse_json(const Json& value) {
  // A bare string is a whole text line. It cannot carry a hold, and it waits for the window to
  // settle.
  if (value.is_string()) {
    auto action = action_parse_text(value.as_string());
    if (!action) return std::move(action).error();
    return ScriptStep{std::move(*action), std::nullopt, true};
  }
  if (!value.is_object()) return std::string("an action is a string or an object {\"action\": ...}");
  const Json* wait = value.find("wait");
  // Waiting is the default, and just a plain false turns it off. This is the key "wait" that a
  // step may carry beside its verb, not the verb "wait".
  const bool settle = wait == nullptr || !wait->is_bool() || wait->as_bool();
  const std::optional<std::string> named = action_json_text(value, {"action"});
  if (!named) return std::string("the object has no \"action\"");
  const std::string verb = action_ascii_lower(*named);
  const auto* found = std::find_if(std::begin(k_verbs), std::end(k_verbs), [&](const Verb& v) { return v.word == verb; });
  // An unknown verb is named first; else a misspelt key, which is likely why a key the verb needs is
  // missing, before the verb's own faults.
  Parsed action = found == std::end(k_verbs) ? as_text(value, verb) : Parsed(std::string());
  // For a verb in the table, `action` is at this point a placeholder error with an empty message,
  // so a failed `action` alone proves nothing and the table has to be asked as well.
  if (found == std::end(k_verbs) && !action) return std::move(action).error();
  if (auto fault = action_unknown_key(value, unicode::echo_cut(verb), "key",
                                      known_keys(found == std::end(k_verbs) ? k_text_keys : found->keys)))
    return std::move(*fault);
  // Replaces the placeholder. A fault of the reader is kept rather than returned at once, because
  // the check for NUL characters below comes first.
  if (found != std::end(k_verbs)) action = found->read(value, verb);
  // Looks at the step's direct string members. `action` may still hold an error here, so a NUL
  // fault is reported ahead of a complaint by the reader.
  for (const auto& [key, member] : value.pairs())
    if (member.is_string())
      if (auto fault = action_nul_fault(member.as_string(), action, key)) return std::move(*fault);
  // From here on `action` holds a value, which the move below relies on.
  if (!action) return std::move(action).error();

  ScriptStep step{std::move(*action), std::nullopt, settle};
  if (const Json* hold = value.find("hold")) {
    if (!holds_after(step.action))
      return fmt::format(R"("hold" does nothing on a {} step: it holds the video after a step that changes the )"
                         R"(window)",
                         unicode::echo_cut(verb));
    // Held to the same range as the other seconds: 0 and 600 are accepted, while null, "2" and 601
    // are errors. Being present but unreadable is never taken as no hold.
    step.hold = json_seconds(hold);
    if (!step.hold) return std::string("\"hold\" is seconds of video, 0 to 600");
  }
  // A wait for the window and a picture of it mean nothing before the window has settled.
  if (std::holds_alternative<act::WaitIdle>(step.action) || std::holds_alternative<act::Screenshot>(step.action))
    step.wait = true;
  return step;
}

// Takes the item by number or by title, for the verbs built on read_choice. The first number key
// present decides: {"index": 0, "title": "Map"} is an error and does not fall back to the title,
// and {"number": 3} picks the third.
Result<ActionChoice, std::string> action_read_choice_json(const Json& object) {
  for (std::string_view key : {"index", "number"}) {
    const Json* value = object.find(key);
    if (value == nullptr) continue;
    const std::optional<std::uint64_t> number = json_whole(value);
    if (!number || *number == 0) return fmt::format("\"{}\" is a whole number from 1", key);
    return ActionChoice{*number};
  }
  // Reached when neither number key is present. The text goes to the reader of the text form, so
  // its rules for naming an item apply here too.
  if (const std::optional<std::string> text = action_json_text(object, {"title", "name", "text"}))
    return action_read_choice(*text);
  return std::string("give \"index\" (from 1) or \"title\"");
}

}  // namespace telvar::desktop
