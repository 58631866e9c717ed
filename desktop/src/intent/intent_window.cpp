#include "intent/intent_window.h"

#include <algorithm>
#include <vector>
#include <string>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "base/unicode.h"
#include "intent/intent_figures.h"
#include "ask/written_values.h"
#include "intent/intent_lexicon.h"

namespace telvar::desktop {

namespace {

using Words = std::vector<IntentWord>;
using List = std::vector<std::string_view>;


const List k_quit_phrases = {"quit",          "exit",          "quit telvar",      "quit the app",
                                 "exit the app",  "close telvar",  "close the app",    "quit the program",
                                 "exit the program", "close the window", "close the program"};
const List k_home_words = {"home", "main", "start", "beginning", "overview"};
const List k_home_companions = {"go",   "me",   "to",   "us",    "the",    "all",      "way",      "get",
                                    "back", "take", "home", "page",  "main",   "show",     "open",     "head",
                                    "jump", "start", "bring", "screen", "return", "navigate", "beginning", "overview"};
const List k_nav_words = {"nav", "menu", "pane", "side", "panel", "drawer", "sidebar", "navigation"};
const List k_nav_exclusions = {"theme", "figure"};
const List k_show_words = {"show", "open", "bring", "reveal", "expand", "unhide", "display"};
const List k_hide_words = {"hide", "close", "remove", "dismiss", "collapse", "minimize"};
const List k_toggle_words = {"flip", "toggle", "switch"};
const std::span<const std::string_view> k_dark_words = intent_dark_words();
const std::span<const std::string_view> k_light_words = intent_light_words();
const List k_theme_words = {"mode",   "theme",  "modes",   "color",      "themes",    "colors",
                                "colour", "scheme", "colours", "background", "appearance"};
const List k_theme_verbs = {"go",     "use",    "set",    "put",    "turn",   "make",
                                "flip",   "switch", "change", "toggle", "enable", "activate"};
const List k_off_words = {"off", "exit", "leave", "disable", "deactivate"};
const List k_opposite_words = {"opposite", "other"};
const List k_theme_exclusions = {"graph", "figure"};
// Words that may stand before a theme noun when the clause only asks to change the theme: "switch to the
// other mode", "change the app theme"; any other ("drak mode", "high contrast mode") says which theme, and
// a theme this reader cannot tell is no toggle.
const List k_theme_qualifiers = {"the", "a", "an", "my", "this", "that", "its", "your", "to", "into", "of", "and"};
const List k_about_phrases = {"about",         "about box",          "show about",
                                  "open about",    "about the app",      "about this app",
                                  "show the about box", "open the about box", "show about this app"};
const List k_version_askers = {"which", "what", "show", "tell"};
const List k_shot_words = {"capture", "snapshot", "screenshot", "screengrab", "screenshots"};
const List k_picture_words = {"png", "shot", "photo", "image", "picture"};
const List k_picture_verbs = {"get", "take", "save", "grab", "make"};
const List k_shot_nouns = {"capture", "snapshot", "screenshot", "screengrab"};
const List k_region_stops = {"as", "to", "called", "named"};
const List k_whole_window_words = {"app", "all", "window", "screen", "whole", "everything"};
const List k_close_anything = {
    "esc",           "done",           "back",           "close",          "escape",
    "dismiss",       "go back",        "close it",       "close this",     "close that",
    "dismiss it",    "never mind",     "normal size",    "close about",    "back to normal",
    "shrink it back", "make it normal", "close the plot", "exit fullscreen", "close the popup",
    "close the image", "close the graph", "close the figure", "exit full screen", "close the picture",
    "leave full screen", "close the about box", "close the enlarged figure"};
const List k_close_banner = {"hide the banner",   "close the banner",  "hide the reading",   "close the reading",
                                 "close the message", "close the question", "dismiss the banner", "dismiss the message"};

struct RegionRow {
  std::string_view name;
  List entries;
};
const RegionRow k_regions[] = {
    {"enlarged", {"enlarged", "zoomed", "big"}},
    {"figures", {"figures", "graphs", "plots", "charts", "diagrams"}},
    {"answer", {"answer", "result", "results", "output", "outputs"}},
    {"inputs", {"inputs", "form", "values"}},
    {"explanation", {"explanation", "meaning", "formula"}},
    {"navigation", {"navigation", "sidebar", "menu"}},
    {"search_box", {"search"}},
    {"reading", {"question", "banner"}},
};


std::optional<std::string> region_of(const Words& region_words) {
  for (const RegionRow& row : k_regions)
    for (std::string_view entry : row.entries)
      if (intent_any_word_key(region_words, entry)) return std::string(row.name);
  return std::nullopt;
}

// The name the words give the picture after "to", "as", "into", "called" or "named": after "called" and
// "named" any word, after the others one that reads as a path or a file ("/dev/sda", "shot.jpg", "~/pics").
std::optional<std::string> unused_name(const Words& words) {
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const bool naming = intent_listed(words[i].lower, {"called", "named"});
    if (!naming && !intent_listed(words[i].lower, {"to", "as", "into", "in"})) continue;
    std::size_t at = i + 1;
    while (at + 1 < words.size() && intent_listed(words[at].lower, {"the", "a", "an", "my", "file"})) ++at;
    Words named;
    bool path = false;
    for (std::size_t j = at; j < words.size() && !intent_listed(words[j].lower, {"and", "then", ",", ";", ".", "!", "?"}); ++j) {
      const std::string& typed = words[j].typed;
      const std::size_t dot = typed.find('.');
      path = path || typed.find_first_of("/\\~") != std::string::npos || (dot != std::string::npos && dot + 1 < typed.size());
      named.push_back(words[j]);
    }
    const std::string name = intent_join_typed(named);
    if (!name.empty() && (path || (naming && !intent_listed(unicode::lower(name), {"png", "it"})))) return name;
  }
  return std::nullopt;
}

}  // namespace

IntentAnswer intent_read_quit(const Words& words, IntentScreen&) {
  if (intent_listed(intent_join_lower(words), k_quit_phrases)) return intent_one_action(act::Quit{});
  return IntentNotMine{};
}

IntentAnswer intent_read_home(const Words& words, IntentScreen&) {
  if (words.empty() || (words.size() == 1 && words[0].lower == "start")) return IntentNotMine{};
  const bool companions =
      std::all_of(words.begin(), words.end(), [](const IntentWord& word) { return intent_listed(word.lower, k_home_companions); });
  if (companions && intent_has_any_word(words, k_home_words)) return intent_one_action(act::Home{});
  return IntentNotMine{};
}

IntentAnswer intent_read_nav(const Words& words, IntentScreen&) {
  if (!intent_has_any_word(words, k_nav_words) || intent_has_any_word(words, k_nav_exclusions)) return IntentNotMine{};
  const bool hide = intent_has_any_word(words, k_hide_words);
  const bool show = intent_has_any_word(words, k_show_words);
  if (hide && !show) return intent_one_action(act::Nav{ActionShow::Hide});
  if (show && !hide) return intent_one_action(act::Nav{ActionShow::Show});
  if (intent_has_any_word(words, k_toggle_words)) return intent_one_action(act::Nav{ActionShow::Toggle});
  return IntentNotMine{};
}

IntentAnswer intent_read_theme(const Words& said, IntentScreen&) {
  // "drak mode": a misspelt shade before a theme noun is that shade, under the one typo rule ("put it
  // back" is no "black").
  Words words = said;
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (intent_listed(words[i + 1].lower, k_theme_words))
      if (const auto shade = intent_typo_of(words[i].lower, intent_shade_words())) words[i] = intent_word(*shade);
  const bool dark = intent_has_any_word(words, k_dark_words);
  const bool light = intent_has_any_word(words, k_light_words);
  const bool theme = intent_has_any_word(words, k_theme_words);
  const bool verb = intent_has_any_word(words, k_theme_verbs);
  const bool off = intent_has_any_word(words, k_off_words);
  if (dark && light) return IntentNotMine{};
  if (dark || light) {
    // "its too bright in here": a complaint about the window's shade, among words that name no other thing,
    // asks for the other theme as "too bright" alone does.
    const bool complains = intent_has_word(words, "too") && std::all_of(words.begin(), words.end(), [&](const IntentWord& w) {
      return intent_listed(w.lower, dark ? k_dark_words : k_light_words) ||
             intent_listed(w.lower, {"it's", "its", "it", "is", "too", "way", "much", "in", "here", "really", "very",
                                     "a", "bit", "this", "the", "screen", "window", "everything", "all", "!"});
    });
    if (complains) {
      words.erase(std::remove_if(words.begin(), words.end(), [&](const IntentWord& w) {
                    return w.lower != "too" && !intent_listed(w.lower, dark ? k_dark_words : k_light_words);
                  }), words.end());
    }
    if (!theme && !verb && words.size() > 2) return IntentNotMine{};
    // The word must be what the clause asks for, at its end or before a theme word ("make it light",
    // "dark mode"): "set the day of year to 200" names an input.
    bool asked = false;
    for (std::size_t i = 0; i < words.size(); ++i)
      if (intent_listed(words[i].lower, dark ? k_dark_words : k_light_words))
        asked = asked || i + 1 == words.size() || intent_listed(words[i + 1].lower, k_theme_words);
    const bool number = std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return written_is_numeral(w.lower); });
    if (!asked || number) return IntentNotMine{};
    // "too dark", "too bright": a complaint about the theme shown asks for the other one.
    bool complaint = false;
    for (std::size_t i = 1; i < words.size(); ++i)
      complaint = complaint || (words[i - 1].lower == "too" && intent_listed(words[i].lower, dark ? k_dark_words : k_light_words));
    const bool wants_dark = (dark && !off) || (light && off);
    return intent_one_action(act::Theme{wants_dark != complaint ? ActionTheme::Dark : ActionTheme::Light});
  }
  if (!theme) return IntentNotMine{};
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& before = words[i - 1].lower;
    if (intent_listed(words[i].lower, k_theme_words) &&
        !(intent_listed(before, k_theme_qualifiers) || intent_listed(before, k_theme_words) ||
          intent_listed(before, k_theme_verbs) || intent_listed(before, k_toggle_words) ||
          intent_listed(before, k_opposite_words) || intent_listed(before, intent_window_nouns())))
      return IntentNotMine{};
  }
  if ((verb || intent_has_any_word(words, k_opposite_words)) && !intent_has_any_word(words, k_theme_exclusions))
    return intent_one_action(act::Theme{ActionTheme::Toggle});
  return IntentNotMine{};
}

IntentAnswer intent_read_about(const Words& words, IntentScreen&) {
  if (intent_listed(intent_join_lower(words), k_about_phrases)) return intent_one_action(act::About{});
  return IntentNotMine{};
}

IntentAnswer intent_read_version(const Words& words, IntentScreen& screen) {
  const bool asked = intent_has_word(words, "version") && intent_has_any_word(words, k_version_askers);
  if (asked || intent_join_lower(words) == "version")
    return intent_reply(fmt::format("This is TELVAR {}.", screen.app_version));
  return IntentNotMine{};
}

IntentAnswer intent_read_screenshot(const Words& typed_words, IntentScreen& screen) {
  // "save the window as 'utm zone.png'": a PNG file named with a verb of saving is a picture too.
  const bool png_named = std::any_of(typed_words.begin(), typed_words.end(), [](const IntentWord& w) {
    return w.lower.size() >= 5 && w.lower.ends_with(".png");
  });
  // "make the first picture big" makes a figure bigger: a size word says a picture is no new file.
  const bool shot = intent_has_any_word(typed_words, k_shot_words) ||
                    ((png_named || intent_has_any_word(typed_words, k_picture_words)) &&
                     intent_has_any_word(typed_words, k_picture_verbs) &&
                     (png_named || !intent_has_any_word(typed_words, intent_enlarge_words())));
  if (!shot) return IntentNotMine{};
  std::string file = "screenshot.png";
  // A name in quotes is the file's whole name, blanks and all ("area shot.png"), and no part of the window.
  Words words;
  for (std::size_t i = 0; i < typed_words.size(); ++i) {
    const auto close = std::find_if(typed_words.begin() + static_cast<std::ptrdiff_t>(i) + 1, typed_words.end(),
                                    [](const IntentWord& w) { return w.lower == "\""; });
    if (typed_words[i].lower != "\"" || close == typed_words.end()) {
      words.push_back(typed_words[i]);
      continue;
    }
    const Words quoted(typed_words.begin() + static_cast<std::ptrdiff_t>(i) + 1, close);
    const std::string name = intent_join_typed(quoted);
    if (name.size() < 5 || !unicode::lower(name).ends_with(".png"))
      return IntentMessage{fmt::format("a screenshot is a PNG file: name it with .png at the end, not \"{}\"", unicode::echo_cut(name))};
    file = name;
    i = static_cast<std::size_t>(close - typed_words.begin());
  }
  if (file == "screenshot.png")
    for (const IntentWord& word : words)
      // ".png" alone names no file: what stood before it was cut off as no part of a name.
      if (word.lower.size() >= 5 && word.lower.ends_with(".png")) {
        file = word.typed;
        break;
      }
  // "save a screenshot to /dev/sda", "… called holiday": a name the picture would not be saved under is
  // refused, never replaced by the default name.
  if (file == "screenshot.png")
    if (const std::optional<std::string> name = unused_name(words))
      return IntentMessage{fmt::format("a screenshot is a PNG file: name it with .png at the end, not \"{}\"", unicode::echo_cut(*name))};
  // The region words: those after the shot noun, or after the first "of", up to a region stop.
  Words candidates;
  const auto noun = std::find_if(words.begin(), words.end(), [](const IntentWord& word) { return intent_listed(word.lower, k_shot_nouns); });
  if (noun != words.end() && noun + 1 != words.end() && !intent_listed((noun + 1)->lower, {"of", "as", "to", "called", "named"}))
    candidates.assign(noun + 1, words.end());
  const auto of = std::find_if(words.begin(), words.end(), [](const IntentWord& word) { return word.lower == "of"; });
  if (of != words.end()) candidates.assign(of + 1, words.end());
  Words region_words;
  for (const IntentWord& word : candidates) {
    // "screenshot shot.png answer": the file's name is no part of the window.
    if (intent_listed(word.lower, k_region_stops)) break;
    if (word.typed == file) continue;
    region_words.push_back(word);
  }
  std::optional<std::string> region;
  if (!region_words.empty() && !intent_has_any_word(region_words, k_whole_window_words)) {
    const auto figure = intent_find_figure(region_words, screen);
    if (const auto* message = std::get_if<IntentMessage>(&figure)) return *message;
    if (const auto* number = std::get_if<std::uint64_t>(&figure))
      region = screen.enlarged_figure == *number ? std::string("enlarged_figure") : fmt::format("figure:{}", *number);
    else
      region = region_of(region_words);
    if (!region)
      return IntentMessage{fmt::format("no part of the window is called \"{}\"; a picture can show the window, the "
                                       "answer, the inputs, the figures, one figure or the explanation",
                                       unicode::echo_cut(intent_join_typed(region_words)))};
    if (!screen.regions_stale && !screen.regions.empty() &&
        std::find(screen.regions.begin(), screen.regions.end(), *region) == screen.regions.end()) {
      std::string shown = *region;
      std::replace(shown.begin(), shown.end(), '_', ' ');
      return IntentMessage{fmt::format("the {} is not on screen now", shown)};
    }
  }
  return intent_one_action(act::Screenshot{file, region});
}

IntentAnswer intent_read_copy(const Words& words, IntentScreen& screen) {
  if (!intent_has_word(words, "copy") && !intent_has_word(words, "clipboard")) return IntentNotMine{};
  // The clipboard takes the answer's text only: a picture asked for there is refused whole, with what
  // the window can do instead, never done as text and reported done.
  if (intent_has_any_word(words, intent_figure_nouns()) ||
      intent_has_any_word(words, {"png", "bitmap", "screenshot", "snapshot", "graphic"}))
    return IntentMessage{"the window copies only the answer's text (\"copy the answer\"); it puts no picture on the "
                         "clipboard. It can save a picture as a PNG file instead: \"take a screenshot of figure 1\""};
  if (screen.view == "capability") return intent_one_action(act::CopyAnswer{});
  return IntentMessage{"there is no answer to copy (open a capability first)"};
}

IntentAnswer intent_read_close(const Words& words, IntentScreen& screen) {
  const std::string text = intent_join_lower(words);
  if (intent_listed(text, k_close_banner)) {
    if (screen.banner_shown) return intent_one_action(act::CloseReading{});
    return IntentMessage{"no question's banner is on screen"};
  }
  // "close the enlarged picture", "shut the about box": a verb of closing with what it closes.
  const bool closes_a_part =
      words.size() > 1 && intent_listed(words[0].lower, {"close", "shut", "dismiss"}) &&
      std::any_of(words.begin() + 1, words.end(), [](const IntentWord& w) {
        return intent_listed(w.lower, intent_figure_nouns()) ||
               intent_listed(w.lower, {"enlarged", "enlargement", "zoomed", "about", "box", "dialog", "popup"});
      });
  if (!intent_listed(text, k_close_anything) && !closes_a_part) return IntentNotMine{};
  if (screen.enlarged_figure || screen.about_open) return intent_one_action(act::Close{});
  if (text == "back" || text == "go back") {
    if (screen.view == "capability" && screen.model_id)
      return intent_one_action(act::Open{*screen.model_id, std::nullopt});
    if (screen.view == "model") return intent_one_action(act::Home{});
    return intent_reply("This is the home page already.");
  }
  if (screen.banner_shown) return intent_one_action(act::CloseReading{});
  return IntentMessage{"nothing to close: no figure is enlarged and the About box is not open"};
}

}  // namespace telvar::desktop
