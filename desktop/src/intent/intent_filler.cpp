#include "intent/intent_filler.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"

#include "intent/intent_help.h"
#include "intent/intent_interface.h"
#include "intent/intent_lexicon.h"

namespace telvar::desktop {

namespace {

// Tried in this order; one leading phrase goes per pass.
constexpr std::string_view k_leading_phrases[] = {
    "please",   "can you",   "could you",       "would you",   "will you", "can i",   "i want to",
    "i'd like to", "i would like to", "id like to", "let's",   "lets",     "let me",  "now",
    "then",     "ok",        "okay",            "hey",         "so",       "and",     "also",
    "just",     "kindly",    "go ahead and",    "try to",      "i need to", "you should", "next",
    // Sounds that only come before a request: "oops, undo that", "hmm, try 5".
    "oops",     "whoops",    "oh",              "hmm",         "um",       "uh",      "ah",
};

// "next figure" is a command of its own, not filler.
constexpr std::string_view k_words_keeping_next[] = {"one", "plot", "graph", "chart", "figure", "result"};

constexpr std::string_view k_trailing_words[] = {",", "!", "me", "you", "for"};

// "give me", "show me", "for a ...": the word after these is part of the request.
constexpr std::string_view k_protecting_words[] = {"a", "for", "the", "show", "give", "tell"};

constexpr std::string_view k_refused_words[] = {
    "buy",    "pay",    "send",    "post",    "kill",    "hack",     "wipe",     "erase",    "email",
    "share",  "print",  "tweet",   "delete",  "upload",  "e-mail",   "reboot",   "format",   "remove",
    "install", "publish", "restart", "download", "purchase", "shutdown", "password", "uninstall",
};

// Requests for files or drawings the window does not make: a verb of making or moving data with what it
// would make ("export the results to excel", "draw a histogram of y", "load my DEM from dem.tif").
constexpr std::string_view k_file_verbs[] = {"export", "save", "load",   "import", "read",   "write",  "store",
                                             "open",   "convert", "output", "dump", "attach", "copy", "paste",
                                             "send",   "upload", "transfer"};
constexpr std::string_view k_drawing_verbs[] = {"draw", "plot", "make", "create", "generate", "produce",
                                                "build", "render", "add", "give", "show", "sketch"};
constexpr std::string_view k_file_kinds[] = {
    "excel", "xlsx",  "xls",  "csv",      "pdf",    "json",  "txt",       "spreadsheet", "file", "files",
    "docx",  "kml",  "geojson",  "shapefile", "shp", "tif",      "tiff",        "geotiff", "svg",
    "disk", "database", "gpx"};
constexpr std::string_view k_drawing_kinds[] = {"histogram", "histograms", "pie",      "scatterplot", "boxplot",
                                                "box",       "heatmap",    "3d",       "animation",   "gif",
                                                "video",     "report",     "dashboard"};

// Words that send a request to the network, which nothing in the window talks to: "look it up online",
// "google the utm zones", "check wikipedia". "web" only as "the web": "web mercator" is a page.
constexpr std::string_view k_network_words[] = {"online",  "internet", "google", "googling", "wikipedia", "wiki",
                                                "website", "browser",  "url",    "bing",     "duckduckgo"};
// The words of such a request that say nothing of what is looked for.
constexpr std::string_view k_network_other_words[] = {
    "look", "up", "search", "check", "find", "on", "the", "for", "in", "at", "it", "web", "net", "browse", "me",
    "a", "an", "about", "lookup", "query", "use", "go", "to", "and", "info", "information", "more", "of",
    "this", "that", "them"};

bool names_the_network(const std::vector<IntentWord>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (intent_listed(words[i].lower, k_network_words)) return true;
    if (words[i].lower == "web" && i > 0 && words[i - 1].lower == "the" &&
        (i + 1 == words.size() || intent_listed(words[i + 1].lower, {"for", "about", ",", "to", "?", "!", "."})))
      return true;
  }
  return false;
}

// A file name whose kind is not a picture the window saves: "dem.tif", "results.csv".
bool names_other_file(const IntentWord& word) {
  const std::size_t dot = word.lower.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= word.lower.size() || word.lower.ends_with(".png")) return false;
  const std::string_view extension = std::string_view(word.lower).substr(dot + 1);
  return extension.size() <= 7 && std::all_of(extension.begin(), extension.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

constexpr std::string_view k_help_phrases[] = {
    "help",           "commands",        "what can i do",      "show commands",      "list commands",
    "what can i say", "what can you do", "how do i use this",  "how does this work", "what do you understand",
};

std::size_t piece_count(std::string_view phrase) {
  return static_cast<std::size_t>(std::count(phrase.begin(), phrase.end(), ' ')) + 1;
}

void strip_leading_phrase(std::vector<IntentWord>& words) {
  for (std::string_view phrase : k_leading_phrases) {
    const std::optional<std::size_t> found = intent_find_phrase(words, phrase);
    if (found != std::size_t{0}) continue;
    std::size_t drop = piece_count(phrase);
    if (phrase == "next") {
      if (words.size() == 1) return;
      if (words[1].lower == ",") drop = 2;
      else if (intent_listed(words[1].lower, k_words_keeping_next)) return;
    }
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(drop));
    return;
  }
}

// A word of pictures or dingbats only ("🤖"), which says nothing a reader could act on; signs of
// mathematics (∞, −) and arrows stay, as a value may be read from them.
bool pictograph(const IntentWord& word) {
  if (word.typed.empty()) return false;
  for (std::size_t at = 0; at < word.typed.size();) {
    const char32_t c = unicode::utf8_next(word.typed, at);
    if (c < 0x2300 && c != 0x200D) return false;
  }
  return true;
}

// True when a value written in the words (its unit with it) ends right before `end`.
bool value_ends_at(const std::vector<IntentWord>& words, std::size_t end) {
  for (std::size_t i = 0; i < end; ++i)
    if (const std::optional<WrittenNumber> number = written_number_at(words, i); number && i + number->used == end)
      return true;
  return false;
}

// False when the last word has to stay.
bool trailing_goes(const std::vector<IntentWord>& words) {
  if (words.size() <= 1) return false;
  const std::string& last = words.back().lower;
  if (!intent_listed(last, k_trailing_words) && !intent_listed(last, intent_courtesy_words())) return false;
  if (intent_listed(words[words.size() - 2].lower, k_protecting_words)) return false;
  return !(last == "me" && words.size() == 2);
}

}  // namespace

std::span<const std::string_view> intent_leading_phrases() { return k_leading_phrases; }
std::span<const std::string_view> intent_refused_words() { return k_refused_words; }
std::span<const std::string_view> intent_help_phrases() { return k_help_phrases; }

std::vector<IntentWord> intent_strip_filler(std::vector<IntentWord> words) {
  // Courtesy means nothing wherever it stands: "zoom 14 plz", "set, please, the distance to 5 km".
  for (std::size_t i = 0; i < words.size();) {
    if (!intent_listed(words[i].lower, intent_courtesy_words())) {
      ++i;
      continue;
    }
    const bool thank_you = words[i].lower == "thank" && i + 1 < words.size() && words[i + 1].lower == "you";
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(i + (thank_you ? 2 : 1)));
  }
  for (std::size_t before = words.size() + 1; words.size() != before;) {
    before = words.size();
    strip_leading_phrase(words);
    while (!words.empty() && (words.front().lower == "," || pictograph(words.front()))) words.erase(words.begin());
    if (words.size() > 2 && words[words.size() - 2].lower == "for" && words.back().lower == "me") {
      words.resize(words.size() - 2);
      continue;
    }
    while (trailing_goes(words)) words.pop_back();
    // "set lat 5 🙂": a picture after a value is noise; after a name ("set lat 🙂") it stays the value
    // a set refuses.
    while (words.size() > 2 && pictograph(words.back()) && value_ends_at(words, words.size() - 1)) words.pop_back();
  }
  return words;
}

namespace {

// A refused word counts only as the verb of a clause: first, after a cut of the clauses, or after a
// subject or helper ("then print it", "can I email it"); in "what share of demand" or "the print scale" it
// is a noun.
bool verb_position(const std::vector<IntentWord>& words, std::size_t i) {
  return i == 0 || intent_listed(words[i - 1].lower, {",", ";", "and", "then", "to", "i", "you", "we", "please",
                                                      "just", "also", "now", "can", "could", "will", "would",
                                                      "should", "must", "ok", "so", "me", "us"});
}

// "remove the banner" takes away a part of the window, not something on the computer.
bool removes_window_part(const std::vector<IntentWord>& words, std::size_t i) {
  if (words[i].lower != "remove") return false;
  std::size_t at = i + 1;
  while (at < words.size() && intent_listed(words[at].lower, {"the", "that", "this"})) ++at;
  return at < words.size() && intent_listed(words[at].lower, {"banner", "question", "reading", "message", "notice"});
}

// "wipe it and start again", "delete my changes": on a capability page the user's own edits, which a
// reset throws away; the clause from the verb to the next cut says so.
bool discards_edits(const std::vector<IntentWord>& words, std::size_t i) {
  std::size_t end = i + 1;
  while (end < words.size() && !intent_is_clause_separator(words[end].lower) &&
         !intent_listed(words[end].lower, {"and", "then", ","}))
    ++end;
  return intent_is_reset_wording(intent_words_between(words, i, end));
}

}  // namespace

std::optional<std::string> intent_refuse(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  for (std::size_t i = 0; i < words.size(); ++i)
    if (const IntentWord& word = words[i]; intent_listed(word.lower, k_refused_words) && verb_position(words, i) &&
                                           !removes_window_part(words, i) &&
                                           !(screen.view == "capability" && discards_edits(words, i)))
      return "\"" + word.typed +
             "\" is not something this app does: it computes and shows, offline, and changes nothing on the "
             "computer. " +
             intent_help_text(screen);
  return std::nullopt;
}

IntentAnswer intent_read_cannot_do(const std::vector<IntentWord>& words) {
  if (words.empty()) return IntentNotMine{};
  if (names_the_network(words)) {
    // What was to be looked up, for the search of the window's own pages offered instead.
    std::vector<std::string> sought;
    for (const IntentWord& word : words)
      if (!intent_listed(word.lower, k_network_words) && !intent_listed(word.lower, k_network_other_words))
        sought.push_back(word.typed);
    std::string query;
    for (const std::string& word : sought) query += (query.empty() ? "" : " ") + word;
    return IntentMessage{fmt::format(
        "nothing in the window talks to the network, so it looks nothing up online. It can search its own "
        "pages instead: {}",
        query.empty() ? std::string("\"search for <words>\"") : fmt::format("\"search for {}\"", unicode::echo_cut(query)))};
  }
  const std::string& verb = words.front().lower;
  const bool file_verb = intent_listed(verb, k_file_verbs);
  const bool drawing_verb = intent_listed(verb, k_drawing_verbs);
  if (!file_verb && !drawing_verb) return IntentNotMine{};
  bool file = false;
  bool drawing = false;
  for (const IntentWord& word : words) {
    file = file || intent_listed(word.lower, k_file_kinds) || names_other_file(word);
    drawing = drawing || intent_listed(word.lower, k_drawing_kinds);
  }
  // "save the answer": the only thing the window saves is a picture.
  if (verb == "save" || verb == "export") file = true;
  if (!file && !drawing) return IntentNotMine{};
  return IntentMessage{fmt::format(
      "\"{}\" is more than the window does: it {}. Instead it can take a screenshot (\"take a screenshot of the "
      "answer\"), copy the answer (\"copy\"), and give a script every value on screen (the `state` action).",
      unicode::echo_cut(intent_join_typed(words)),
      file ? "reads and writes no files but its screenshots" : "draws only the figures of the page")};
}

bool intent_drawing_kind(std::string_view lower) { return intent_listed(lower, k_drawing_kinds); }

bool intent_is_help_phrase(std::string_view clause) { return intent_listed(clause, k_help_phrases); }

}  // namespace telvar::desktop
