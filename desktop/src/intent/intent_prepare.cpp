#include "intent/intent_prepare.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/unicode.h"
#include "intent/intent_choose.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "ask/written_values.h"
#include "intent/intent_set.h"
#include "solve/engine.h"
#include "solve/pack.h"

namespace telvar::desktop {

// --- Small readers ---

namespace {

using Words = std::vector<IntentWord>;

const std::span<const std::string_view> k_set_verbs = intent_set_verbs();
const std::span<const std::string_view> k_links = intent_linking_words();
const std::span<const std::string_view> k_clause_ends = intent_clause_separators();

bool digit(char c) { return c >= '0' && c <= '9'; }

// Words that name an input, without the articles and "both" ("set both FE and FN").
Words naming(const Words& words) {
  Words kept;
  for (const IntentWord& w : words)
    if (!intent_listed(w.lower, {"the", "a", "an", "both", "its", "my"})) kept.push_back(w);
  return kept;
}

const IntentField* named_input(const IntentScreen& screen, const Words& words) {
  const Words name = naming(words);
  if (name.empty()) return nullptr;
  const IntentInputFound found = intent_find_input(screen.fields, name);
  const IntentField* const* input = std::get_if<const IntentField*>(&found);
  return input ? *input : nullptr;
}

// The list input the words name among the page's list inputs alone.
const IntentField* named_list_input(const IntentScreen& screen, const Words& words) {
  const Words name = naming(words);
  if (name.empty()) return nullptr;
  std::vector<IntentField> lists;
  for (const IntentField& f : screen.fields)
    if (intent_is_list_type(f.type)) lists.push_back(f);
  const IntentInputFound found = intent_find_input(lists, name);
  const IntentField* const* input = std::get_if<const IntentField*>(&found);
  if (!input) return nullptr;
  for (const IntentField& f : screen.fields)
    if (f.symbol == (*input)->symbol) return &f;
  return nullptr;
}

// --- Angles and scales, read by the engine's reader of written values ---

bool minute_word(std::string_view w) {
  return intent_listed(w, {"minute", "minutes", "min", "mins", "arcminute", "arcminutes", "'", "\u2032"});
}

// An angle written with minutes or glued to its degree sign ("52°12'30", "48 51 24 N", "48 deg 51 min
// 24 sec", "60°N") as its decimal degrees, "°" and the hemisphere as a word of its own, which the readers
// after this one sign the value by; for a page whose inputs are the degrees and minutes (`parts`), each
// number with the input's name. "45°" and "33 degrees south" are left: they read as a number and a unit.
Words fold_angles(const Words& words, bool parts) {
  Words out;
  for (std::size_t i = 0; i < words.size();) {
    const std::optional<WrittenAngle> angle = written_angle_at(words, i);
    // Glued: a word of the angle holds more than a number, a degree word or a hemisphere ("60°N", "°S").
    bool glued = false;
    for (std::size_t k = i; angle && k < i + angle->used; ++k) {
      const std::string& w = words[k].lower;
      glued = glued || !(written_is_numeral(w) || written_hemisphere(w) ||
                         intent_listed(w, {"\u00b0", "deg", "degree", "degrees"}));
    }
    if (!angle || (!angle->has_minutes && !glued)) {
      out.push_back(words[i++]);
      continue;
    }
    if (parts) {
      out.push_back(intent_word(written_number_text(angle->whole)));
      out.push_back(intent_word("degrees"));
      if (angle->has_minutes) {
        out.push_back(intent_word(written_number_text(angle->minutes)));
        out.push_back(intent_word("minutes"));
      }
      if (angle->has_seconds) {
        out.push_back(intent_word(written_number_text(angle->seconds)));
        out.push_back(intent_word("seconds"));
      }
    } else {
      const double magnitude = std::fabs(angle->whole) + angle->minutes / 60 + angle->seconds / 3600;
      out.push_back(intent_word(written_number_text(std::signbit(angle->whole) ? -magnitude : magnitude)));
      out.push_back(intent_word("\u00b0"));
    }
    if (angle->hemisphere) out.push_back(intent_word(std::string(1, static_cast<char>(std::toupper(*angle->hemisphere)))));
    i += angle->used;
  }
  return out;
}

// A representative fraction ("1/25000", "1:25 000", "RF 1/10000") as its denominator, for an input that
// holds the scale's denominator.
Words scale_denominators(Words words, const IntentScreen& screen) {
  const auto field = std::find_if(screen.fields.begin(), screen.fields.end(), [](const IntentField& f) {
    const std::vector<std::string>& keys = f.meaning_keys;
    return std::find(keys.begin(), keys.end(), "denomi") != keys.end();
  });
  const bool denominator = field != screen.fields.end();
  for (std::size_t i = 0; i < words.size(); ++i) {
    // A page opened earlier in the sentence: the word "scale" just before says what the fraction is.
    bool named = false;
    for (std::size_t back = 1; back <= 4 && back <= i && !named; ++back)
      named = words[i - back].lower == "scale" || (denominator && words[i - back].lower == unicode::lower(field->symbol));
    if (!named && !denominator) continue;
    const std::optional<WrittenScale> read = written_scale_at(words, i);
    if (!read) continue;
    words[i] = intent_word(written_number_text(read->denominator));
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i + 1), words.begin() + static_cast<std::ptrdiff_t>(i + read->used));
    // "a 1:25,000 sheet", "a 1:50 000 chart": a word after the fraction that names nothing of the page
    // only says what it is the scale of.
    if (i + 1 < words.size() && !intent_listed(words[i + 1].lower, k_clause_ends) && !written_number_at(words, i + 1) &&
        !written_unit_at(words, i + 1) && !intent_is_set_verb(words[i + 1].lower) &&
        std::none_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
          return intent_any_word_key({words[i + 1]}, intent_word_key(f.symbol)) ||
                 std::find(f.meaning_keys.begin(), f.meaning_keys.end(), intent_word_key(words[i + 1].lower)) != f.meaning_keys.end();
        }))
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i + 1));
    // Written as a fraction, the number is the scale's denominator whatever other input the words
    // before it name ("my map is 1:25 000" is no map distance of 25000).
    // The name is read, never echoed: the user did not type it.
    if (!named) {
      IntentWord name = intent_word(field->symbol);
      name.typed.clear();
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(i++), std::move(name));
    }
  }
  return words;
}

// --- Lists and points ---

bool clause_start(const Words& words, std::size_t i) { return i == 0 || intent_listed(words[i - 1].lower, k_clause_ends); }

// One item of a written list: a number, a number word, or digits with the brackets and dashes of the
// box's forms ("[10", "20]", "0-1", "[[1").
std::optional<std::string> list_item(const Words& words, std::size_t i) {
  const IntentWord& w = words[i];
  if (written_is_numeral(w.lower)) return w.typed;
  if (const auto value = written_number_word(w.lower)) return written_number_text(*value);
  if (!std::any_of(w.lower.begin(), w.lower.end(), digit)) return std::nullopt;
  const bool list_chars = std::all_of(w.lower.begin(), w.lower.end(), [](char c) {
    return digit(c) || c == '.' || c == '-' || c == '+' || c == '[' || c == ']' || c == 'e';
  });
  if (!list_chars) return std::nullopt;
  return w.typed;
}

struct ListRun {
  std::string text;
  std::size_t end = 0;   // one past the last word taken
  std::size_t items = 0;
  bool bracket = false;
};

bool item_at(const Words& words, std::size_t i) {
  return i < words.size() && (list_item(words, i) || words[i].lower == "(" || words[i].lower == "[");
}

// The scale a word after a number multiplies it by ("2.1 million"); "k" ("900k") only where `plain`, for
// a list of plain numbers, since before a unit it is a prefix.
std::optional<double> scale_word(std::string_view lower, bool plain) {
  if (lower == "thousand" || (plain && lower == "k")) return 1e3;
  if (lower == "million" || (plain && lower == "m")) return 1e6;
  if (lower == "billion" || lower == "bn") return 1e9;
  return std::nullopt;
}

// The list written from `from` on: items, the commas and semicolons between them, brackets, and an "and"
// before the last item ("1, 2 and 3"). Where `plain` the list is of plain numbers. In a list of `edges`
// one word between each edge and its number, the same each time, only labels the numbers: "0-1 length 4,
// 1-2 length 2".
ListRun read_list(const Words& words, std::size_t from, bool plain = false, bool edges = false) {
  ListRun run;
  std::string text;
  std::string label;
  const auto edge_item = [&](std::size_t i) {
    const std::string_view w = words[i].lower;
    const std::size_t dash = w.find('-', 1);
    return dash != std::string_view::npos && dash + 1 < w.size() && digit(w[dash - 1]) && digit(w[dash + 1]);
  };
  const auto add = [&](std::string_view piece, bool glue) {
    if (!text.empty() && !glue && text.back() != '(' && text.back() != '[') text += ' ';
    text += piece;
  };
  std::size_t i = from;
  for (; i < words.size(); ++i) {
    const std::string& w = words[i].lower;
    if (w == "," || w == ";") {
      if (!item_at(words, i + 1)) break;
      add(w, true);
    } else if (w == "and") {
      // The last item may carry its scale ("and 800 thousand").
      const std::size_t after = i + 2 < words.size() && scale_word(words[i + 2].lower, plain) ? i + 3 : i + 2;
      const bool last = after >= words.size() || intent_listed(words[after].lower, k_clause_ends);
      if (!list_item(words, i + 1) || !last) break;
      add(",", true);
    } else if (w == "(" || w == "[") {
      add(w, false);
      run.bracket = true;
    } else if (w == ")" || w == "]") {
      add(w, true);
    } else if (const auto item = list_item(words, i)) {
      // "2.1 million, 900k": a number and the scale after it are one item.
      const std::optional<double> scale = i + 1 < words.size() ? scale_word(words[i + 1].lower, plain) : std::nullopt;
      const std::optional<WrittenNumber> number = scale ? written_number_at(Words{words[i]}, 0) : std::nullopt;
      if (number) {
        add(written_number_text(number->value * *scale), false);
        ++i;
      } else {
        add(*item, false);
      }
      ++run.items;
      run.bracket = run.bracket || item->find_first_of("[]") != std::string::npos;
    } else if (edges && i > from && i + 1 < words.size() && edge_item(i - 1) && written_is_numeral(words[i + 1].lower) &&
               std::none_of(w.begin(), w.end(), digit) && (label.empty() || label == w)) {
      label = w;
    } else {
      break;
    }
  }
  run.text = std::move(text);
  run.end = i;
  return run;
}

// The words with one merged word in place of [from, to).
void merge(Words& words, std::size_t from, std::size_t to, const std::string& text) {
  words[from] = intent_word(text);
  words.erase(words.begin() + static_cast<std::ptrdiff_t>(from + 1), words.begin() + static_cast<std::ptrdiff_t>(to));
}

// The list input the last words of [from, to) name, where each word before them fits that input's meaning
// or names no input of the page at all ("tract totals": "tract" names nothing, "totals" the totals).
const IntentField* list_named_by_head(const IntentScreen& screen, const Words& words, std::size_t from, std::size_t to) {
  for (std::size_t head = from + 1; head < to; ++head) {
    const IntentField* input = named_input(screen, intent_words_between(words, head, to));
    if (!input) continue;
    if (!intent_is_list_type(input->type)) return nullptr;
    for (std::size_t i = from; i < head; ++i) {
      for (const std::string& key : intent_query_keys(intent_content_words({words[i].lower}))) {
        const auto holds = [&](const IntentField& f) {
          return std::find(f.meaning_keys.begin(), f.meaning_keys.end(), key) != f.meaning_keys.end() ||
                 intent_word_key(f.symbol) == key;
        };
        if (holds(*input)) continue;
        if (std::any_of(screen.fields.begin(), screen.fields.end(), holds)) return nullptr;
      }
      if (intent_names_a_symbol(screen.fields, words[i]) || written_number_at(words, i)) return nullptr;
    }
    return input;
  }
  return nullptr;
}

// "set y to 8, 6, 6", "lats = [10, 10, 20, 20]", "the edges are 0-1; 1-2": after an input's name and its
// linking word the list is one word. An input of the page must be a list to take it; a name the page does
// not have takes a list only when it is plainly one (three items, or brackets), for a page opened before.
Words join_lists(Words words, const IntentScreen& screen) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!clause_start(words, i)) continue;
    std::size_t k = i;
    while (k < words.size() && intent_listed(words[k].lower, k_set_verbs)) ++k;
    const bool verb = k > i;
    std::size_t j = k;
    while (j < words.size() && j < k + 6 && !intent_listed(words[j].lower, k_links) && words[j].lower != "at" &&
           !words[j].lower.ends_with(':') && !intent_listed(words[j].lower, k_clause_ends))
      ++j;
    // "make x 1 2 3 4", "distances 0.5, 1, 1.5": a list input's name and its list, without a linking word.
    if (j >= words.size() || !intent_listed(words[j].lower, k_links)) {
      std::size_t first = k;
      while (first < words.size() && first < k + 6 && !item_at(words, first)) ++first;
      const IntentField* input =
          first > k && first < words.size() ? named_input(screen, intent_words_between(words, k, first)) : nullptr;
      // "minority counts 50 120", "vertices at lats 10 10 11": the last words before the list name it, the
      // words before them only describe it when they name nothing else of the page.
      const IntentField* head = first > k + 1 && first < words.size() && item_at(words, first) && words[first - 1].lower != "at"
                                    ? list_named_by_head(screen, words, k, first)
                                    : nullptr;
      if (head) input = head;
      if (input && intent_is_list_type(input->type)) {
        const ListRun run = read_list(words, first, !input->has_unit, input->type == "edges");
        if (run.items >= 2 || run.bracket) {
          merge(words, first, run.end, run.text);
          if (head) {
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(k), words.begin() + static_cast<std::ptrdiff_t>(first));
            words.insert(words.begin() + static_cast<std::ptrdiff_t>(k), intent_word(head->symbol));
            first = k + 1;
          }
          // "evaluate K at 1, 2, 3": "at" links the list as "to" does.
          if (words[first - 1].lower == "at") words[first - 1] = intent_word("to");
          else words.insert(words.begin() + static_cast<std::ptrdiff_t>(first), intent_word("to"));
        }
        continue;
      }
    }
    if (j >= words.size() || intent_listed(words[j].lower, k_clause_ends)) continue;
    const bool colon = words[j].lower.ends_with(':') && words[j].lower.size() > 1;
    if (j == k && !colon) continue;
    Words name = intent_words_between(words, k, colon ? j + 1 : j);
    if (colon) name.back() = intent_word(name.back().typed.substr(0, name.back().typed.size() - 1));
    const IntentField* input = named_input(screen, name);
    // Words that fit a list input and another ("the weights": W and its transform) name the list here.
    const IntentField* among_lists = input ? nullptr : named_list_input(screen, name);
    if (among_lists) input = among_lists;
    const bool list_input = input && intent_is_list_type(input->type);
    if (input && !list_input) continue;
    // "second line: (0,2), (1,3)": a name of a list of x and a list of y takes its points as points.
    if (!input && intent_point_lists(screen, name)) continue;
    // Without a verb a list follows "=", ":", "is" or "are", or a list input of the page named before "to"
    // ("and the y coordinates to 4, 5, 6").
    if (!verb && !colon && !intent_listed(words[j].lower, {"=", "is", "are"}) && !list_input) continue;
    const ListRun run = read_list(words, j + 1, list_input && !input->has_unit, list_input && input->type == "edges");
    if (run.items == 0 || (!list_input && run.items < 3 && !run.bracket) || (list_input && run.items < 2 && !run.bracket))
      continue;
    merge(words, j + 1, run.end, run.text);
    if (colon) {
      words[j] = name.back();
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(j + 1), intent_word("="));
    } else if (words[j].lower == "are") {
      words[j] = intent_word("=");  // the set reader links by "is", "=" and the like
    }
    if (among_lists && !colon) {
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(k), words.begin() + static_cast<std::ptrdiff_t>(j));
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(k), intent_word(among_lists->symbol));
    }
  }
  return words;
}

// "bins from 0 to 10 every 2.5", "distances from 0 to 500 in steps of 100": after a list input's name, a
// range and its step are the list from the low end up to the high end by that step (the high end in it
// where the steps meet it).
Words stepped_ranges(Words words, const IntentScreen& screen) {
  constexpr std::size_t k_most_items = 1000;
  for (std::size_t i = 1; i + 5 < words.size(); ++i) {
    if (words[i].lower != "from") continue;
    std::size_t k = i;
    while (k > 0 && !intent_listed(words[k - 1].lower, k_clause_ends)) --k;
    while (k < i && intent_listed(words[k].lower, k_set_verbs)) ++k;
    if (k == i) continue;
    const IntentField* input = named_input(screen, intent_words_between(words, k, i));
    if (!input) input = list_named_by_head(screen, words, k, i);
    if (!input || !intent_is_list_type(input->type) || input->type != "vector") continue;
    const std::optional<WrittenNumber> low = written_number_at(words, i + 1);
    if (!low || low->unit) continue;
    std::size_t at = i + 1 + low->used;
    if (at >= words.size() || words[at].lower != "to") continue;
    const std::optional<WrittenNumber> high = written_number_at(words, at + 1);
    if (!high || high->unit) continue;
    at += 1 + high->used;
    std::size_t step_at = at;
    if (step_at < words.size() && intent_listed(words[step_at].lower, {"every", "step", "by"})) ++step_at;
    else if (step_at + 2 < words.size() && words[step_at].lower == "in" && intent_listed(words[step_at + 1].lower, {"steps", "step"}) &&
             words[step_at + 2].lower == "of")
      step_at += 3;
    else if (step_at + 1 < words.size() && intent_listed(words[step_at].lower, {"steps", "step"}) && words[step_at + 1].lower == "of")
      step_at += 2;
    if (step_at == at) continue;
    const std::optional<WrittenNumber> step = written_number_at(words, step_at);
    if (!step || step->unit || !(step->value > 0) || !(high->value > low->value) ||
        (high->value - low->value) / step->value > static_cast<double>(k_most_items))
      continue;
    Words items;
    const double tolerance = step->value * 1e-9;
    for (std::size_t n = 0;; ++n) {
      const double x = low->value + static_cast<double>(n) * step->value;
      if (x > high->value + tolerance) break;
      items.push_back(intent_word(written_number_text(std::fabs(x - high->value) <= tolerance ? high->value : x)));
    }
    const std::size_t end = step_at + step->used;
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(end));
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(i), items.begin(), items.end());
    i += items.size();
  }
  return words;
}

// "use 1, 2, 3 for y": the list before "for" and the name of a list input of the page.
Words join_lists_before_for(Words words, const IntentScreen& screen) {
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (!clause_start(words, i) || !intent_listed(words[i].lower, k_set_verbs)) continue;
    const ListRun run = read_list(words, i + 1);
    if (run.items < 2 || run.end >= words.size() || !intent_listed(words[run.end].lower, {"for", "as"})) continue;
    std::size_t end = run.end + 1;
    while (end < words.size() && !intent_listed(words[end].lower, k_clause_ends)) ++end;
    const IntentField* input = named_input(screen, intent_words_between(words, run.end + 1, end));
    if (!input || !intent_is_list_type(input->type)) continue;
    // As "set NAME to LIST", which the set reader reads.
    Words rewritten = {words[i]};
    const Words name = intent_words_between(words, run.end + 1, end);
    rewritten.insert(rewritten.end(), name.begin(), name.end());
    rewritten.push_back(intent_word("to"));
    rewritten.push_back(intent_word(run.text));
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(end));
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(i), rewritten.begin(), rewritten.end());
  }
  return words;
}

// The small words inside a place's name: "Rio de Janeiro", "Stratford upon Avon".
constexpr std::string_view k_place_joining_words[] = {"de", "del", "da", "di", "la", "le", "of", "upon", "am", "sur"};

// A word written with a capital first, as a place's name is.
bool capitalised(std::string_view typed) { return !typed.empty() && typed.front() >= 'A' && typed.front() <= 'Z'; }

// The keys that name something of the page: the words of the inputs' meanings, and each answer value's
// symbol and the words of its meaning ("Easting"), worked out once for all the words held against them.
// A meaning is cut at blanks and signs only: "moran's" and "rank-size" stay one word each.
std::vector<std::string> page_value_keys(const IntentScreen& screen) {
  std::vector<std::string> keys;
  for (const IntentField& f : screen.fields) keys.insert(keys.end(), f.meaning_keys.begin(), f.meaning_keys.end());
  for (const IntentAnswerValue& v : screen.answer_values) {
    keys.push_back(intent_word_key(unicode::lower(v.symbol)));
    const std::string meaning = unicode::lower(v.meaning);
    for (std::size_t at = 0; at < meaning.size();) {
      const std::size_t end = std::min(meaning.find_first_of(" ,;()/", at), meaning.size());
      if (end > at) keys.push_back(intent_word_key(std::string_view(meaning).substr(at, end - at)));
      at = end + 1;
    }
  }
  return keys;
}

// Whether a word names something of the page, by the page's keys.
bool names_a_value(const std::vector<std::string>& page_keys, const Words& words) {
  return std::any_of(words.begin(), words.end(), [&](const IntentWord& w) {
    return std::find(page_keys.begin(), page_keys.end(), intent_word_key(w.lower)) != page_keys.end();
  });
}

// How many of the page's scalar inputs are latitudes (or longitudes).
std::size_t coordinate_inputs(const IntentScreen& screen, bool latitude) {
  return static_cast<std::size_t>(std::count_if(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
    return intent_is_scalar(f) && intent_names_coordinate(f, latitude);
  }));
}

// "Lisbon 38.72 -9.14", "New York 40.71, -74.01", "Monte Rosa, 45.9369, 7.8668": on a page of latitudes
// and longitudes a place's name written with capitals just before two numbers that can be a latitude and a
// longitude only labels them: the name goes, and the two numbers stand as a pair with a comma between.
Words drop_place_labels(Words words, const IntentScreen& screen) {
  const std::size_t latitudes = coordinate_inputs(screen, true);
  const std::size_t longitudes = coordinate_inputs(screen, false);
  if (latitudes == 0 || longitudes == 0) return words;
  const std::vector<std::string> page_keys = page_value_keys(screen);
  // On a page of one point, a name that opens a clause labels it however it is written ("eiffel tower
  // 48.8584 2.2945"); where points are several, only a capital marks a place's name.
  const bool one_point = latitudes == 1 && longitudes == 1;
  std::size_t opens = 0;  // the first word of the clause being read
  // "between paris 48.85 2.35 and berlin 52.52 13.4": after a word that leads to one of several points the
  // words stand where a place's name does, however written.
  std::size_t led = words.size();
  bool between = false;
  bool from_seen = false;
  const auto capital = [&](std::size_t k) {
    if (intent_listed(words[k].lower, k_set_verbs)) return false;
    if (capitalised(words[k].typed)) return true;
    const std::string& w = words[k].lower;
    // A preposition or a verb of the reader leads to the values ("from lisbon 38.72 -9.14"); it names no place.
    static constexpr std::string_view k_leading[] = {"the",  "a",     "an",   "from",  "to",     "at",  "in",
                                                     "on",   "near",  "by",   "of",    "for",    "with", "between",
                                                     "and",  "via",   "into", "over",  "around", "start", "starting"};
    return ((one_point && opens <= k && k < opens + 3) || (led <= k && k < led + 3)) && !w.empty() && !intent_listed(w, k_leading) &&
           !intent_is_set_verb(w) && !intent_is_change_verb(w) &&
           std::all_of(w.begin(), w.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-' || c == '\''; });
  };
  // A decimal number (a point or a sign in it: "12" alone is too often a count) within `limit`.
  const auto coordinate = [&](std::size_t k, double limit) {
    if (k >= words.size() || !written_is_numeral(words[k].lower)) return false;
    const double value = std::strtod(words[k].lower.c_str(), nullptr);
    return std::fabs(value) <= limit;
  };
  const auto decimal = [&](std::size_t k) { return words[k].lower.find_first_of(".-") != std::string::npos; };
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && intent_listed(words[i - 1].lower, k_clause_ends)) opens = i;
    if (i > 0 && words[i - 1].lower == "between") between = true;
    if (i > 0 && words[i - 1].lower == "from") from_seen = true;
    if (i > 0 && (intent_listed(words[i - 1].lower, {"between", "from"}) || (between && words[i - 1].lower == "and") ||
                  (from_seen && words[i - 1].lower == "to")))
      led = i;
    if (!capital(i)) continue;
    std::size_t end = i;  // one past the name
    Words place;
    while (end < words.size() &&
           (capital(end) || (end > i && end + 1 < words.size() && capital(end + 1) &&
                             intent_listed(words[end].lower, k_place_joining_words))))
      place.push_back(words[end++]);
    std::size_t lat = end < words.size() && words[end].lower == "," ? end + 1 : end;
    const std::size_t lon = lat + 1 < words.size() && words[lat + 1].lower == "," ? lat + 2 : lat + 1;
    // "south 33.9 18.4", "Southern hemisphere 33.9 18.4": a compass word gives the numbers a sign, so the
    // words are no label to drop.
    const bool compass = std::any_of(place.begin(), place.end(), [](const IntentWord& w) {
      return intent_is_hemisphere(w.lower) || w.lower.find("north") != std::string::npos ||
             w.lower.find("south") != std::string::npos || w.lower.find("east") != std::string::npos ||
             w.lower.find("west") != std::string::npos || w.lower == "hemisphere";
    });
    if (!coordinate(lat, 90) || !coordinate(lon, 180) || !(decimal(lat) || decimal(lon)) || named_input(screen, place) ||
        names_a_value(page_keys, place) || compass) {
      i = end > i ? end - 1 : i;
      continue;
    }
    if (lon == lat + 1) words.insert(words.begin() + static_cast<std::ptrdiff_t>(lon), intent_word(","));
    // "the Eiffel Tower 48.8584 2.2945": the name's article goes with it.
    const std::size_t from = i > 0 && intent_listed(words[i - 1].lower, {"the", "a", "an"}) ? i - 1 : i;
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(lat));
    i = from;
  }
  return words;
}

// "(5, 5)" as one word, so that the comma cuts no clause; so is "at 5, 5" or "on 0, 0" at the end of a
// clause, "the location to 3, 4", and both ends of "from 48.85, 2.35 to 55.75, 37.62".
Words join_points(Words words, const IntentScreen& screen) {
  // "-33.8688, 151.2093" written alone is a point as "at -33.8688, 151.2093" is.
  if (words.size() == 3 && written_is_numeral(words[0].lower) && words[1].lower == "," && written_is_numeral(words[2].lower))
    merge(words, 0, 3, fmt::format("({}, {})", words[0].typed, words[2].typed));
  // "convert -22.9, -43.2", "encode the Sydney Opera House -33.86, 151.21": where the page takes one
  // latitude and one longitude, two plain numbers ending a clause that a verb of the page's work opens are
  // its point; between them only a place written with capitals that names nothing on the page, or a word
  // for a point. Other words before them ("zoom 1, 2", "easting 3, 4") leave the numbers unread.
  const std::size_t latitudes = coordinate_inputs(screen, true);
  const std::size_t longitudes = coordinate_inputs(screen, false);
  const std::vector<std::string> page_keys =
      latitudes == 1 && longitudes == 1 ? page_value_keys(screen) : std::vector<std::string>();
  for (std::size_t i = 1; latitudes == 1 && longitudes == 1 && i + 2 < words.size(); ++i) {
    if (!written_is_numeral(words[i].lower) || words[i + 1].lower != "," || !written_is_numeral(words[i + 2].lower)) continue;
    if (i + 3 < words.size() && (!intent_listed(words[i + 3].lower, k_clause_ends) ||
                                 (i + 4 < words.size() && intent_listed(words[i + 3].lower, {",", "and"}) && list_item(words, i + 4))))
      continue;
    std::size_t from = i;
    while (!clause_start(words, from)) --from;
    if (!intent_listed(words[from].lower, intent_point_clause_verbs())) continue;
    Words place;
    bool plain = true;
    for (std::size_t b = from + 1; plain && b < i; ++b) {
      if (intent_listed(words[b].lower, {"the", "a", "an", "point", "location", "position", "coordinates"})) continue;
      const bool inside = !place.empty() && b + 1 < i && intent_listed(words[b].lower, k_place_joining_words);
      plain = inside || capitalised(words[b].typed);
      place.push_back(words[b]);
    }
    if (!plain || (!place.empty() && named_input(screen, place)) || names_a_value(page_keys, place)) continue;
    merge(words, i, i + 3, fmt::format("({}, {})", words[i].typed, words[i + 2].typed));
  }
  bool from_point = false;  // the clause so far has a point after "from": its "to" leads to the other end
  for (std::size_t i = 0; i + 3 < words.size(); ++i) {
    if (intent_listed(words[i].lower, k_clause_ends) && !(from_point && words[i].lower == "and")) from_point = false;
    // "between P and Q": the "and" after the first point leads to the second as "to" does.
    const bool to_a_point = (words[i].lower == "to" || (from_point && words[i].lower == "and")) && i > 0 &&
                            (from_point || intent_listed(words[i - 1].lower, {"location", "point", "position", "coordinates", "place"}));
    const bool from = intent_listed(words[i].lower, {"from", "between"});
    // "from 35.68, 139.69 go 1000 km": a word that is no number nor unit after the pair ends it too.
    const bool end_follows = i + 4 >= words.size() || intent_listed(words[i + 4].lower, k_clause_ends) ||
                             (from && intent_listed(words[i + 4].lower, {"to", "and"})) ||
                             (words[i].lower == "from" && !written_number_at(words, i + 4) && !written_unit_at(words, i + 4) &&
                              !intent_listed(words[i + 4].lower, {",", "(", "-", "\u00b0", "'", "\"", "n", "s", "e", "w"}));
    if ((!intent_listed(words[i].lower, {"at", "on"}) && !from && !to_a_point) || !written_is_numeral(words[i + 1].lower) ||
        words[i + 2].lower != "," || !written_is_numeral(words[i + 3].lower) || !end_follows)
      continue;
    // "at 1, 2 and 3" is a list; "between 40.7, -74 and 51.5, -0.1" two points.
    const bool pair_follows = i + 7 < words.size() && words[i + 6].lower == "," && written_is_numeral(words[i + 7].lower);
    if (i + 5 < words.size() && intent_listed(words[i + 4].lower, {",", "and"}) && list_item(words, i + 5) &&
        !(from && words[i + 4].lower == "and" && pair_follows))
      continue;
    from_point = from_point || from;
    merge(words, i + 1, i + 4, fmt::format("({}, {})", words[i + 1].typed, words[i + 3].typed));
    // As "from P to Q", so that the "and" cuts no clause between the two ends.
    if (to_a_point && words[i].lower == "and") {
      words[i] = intent_word("to");
      for (std::size_t b = i; b-- > 0;)
        if (words[b].lower == "between") {
          words[b] = intent_word("from");
          break;
        }
    }
  }
  for (std::size_t i = 0; i + 4 < words.size(); ++i) {
    if (words[i].lower != "(" || !written_is_numeral(words[i + 1].lower) || words[i + 2].lower != "," ||
        !written_is_numeral(words[i + 3].lower) || words[i + 4].lower != ")")
      continue;
    merge(words, i, i + 5, fmt::format("({}, {})", words[i + 1].typed, words[i + 3].typed));
  }
  return words;
}

using FieldPair = std::pair<const IntentField*, const IntentField*>;

// The page's list inputs of x and of y under one name: x and y, x1 and y1, ...; and of latitudes and
// longitudes (lats and lons), a point being written latitude first.
std::vector<FieldPair> point_list_pairs(const IntentScreen& screen) {
  std::vector<FieldPair> pairs;
  for (const IntentField& x : screen.fields) {
    const std::string symbol = unicode::lower(x.symbol);
    if (x.type != "vector") continue;
    const std::string_view first = symbol.starts_with('x') ? "x" : symbol.starts_with("lat") ? "lat" : "";
    if (first.empty()) continue;
    const std::string second = (first == "x" ? "y" : "lon") + symbol.substr(first.size());
    for (const IntentField& y : screen.fields)
      if (y.type == "vector" && unicode::lower(y.symbol) == second) pairs.emplace_back(&x, &y);
  }
  return pairs;
}

// "(1, 1), (3, 1) and (2, 4)" on a page that takes its points as a list of x and a list of y: the points
// stand side by side, so that no comma or "and" cuts a clause between them.
Words join_point_runs(Words words, const IntentScreen& screen) {
  if (point_list_pairs(screen).empty()) return words;
  for (std::size_t i = 0; i + 2 < words.size(); ++i)
    if (intent_point_word(words[i].typed) && intent_listed(words[i + 1].lower, {",", "and"}) &&
        intent_point_word(words[i + 2].typed))
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  return words;
}

// "40.7128 N 74.0060 W", "Oslo 59.91 N 10.75 E", "48.85 ° N, 2.35 ° E": a pair whose halves carry their
// hemispheres is one point word, latitude first; a place name before it is only its label and goes.
Words join_lettered_pairs(Words words) {
  // "Cape Town (33.92 S, 18.42 E)": brackets around a pair whose halves carry their hemispheres only
  // enclose it, as the place's label before them only names it.
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    if (words[i].lower != "(") continue;
    const std::optional<WrittenPair> pair = written_pair_at(words, i + 1);
    if (!pair || !pair->lettered || i + 1 + pair->used >= words.size() || words[i + 1 + pair->used].lower != ")") continue;
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i + 1 + pair->used));
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::optional<WrittenPair> pair = written_pair_at(words, i);
    if (!pair || !pair->lettered) continue;
    merge(words, i, i + pair->used,
          fmt::format("({}, {})", written_number_text(pair->lat), written_number_text(pair->lon)));
  }
  // "between P and Q" as "from P to Q", so that "and" cuts no clause between the two ends.
  for (std::size_t i = 0; i + 3 < words.size(); ++i) {
    if (words[i].lower == "between" && intent_point_word(words[i + 1].typed) && words[i + 2].lower == "and" &&
        intent_point_word(words[i + 3].typed)) {
      words[i] = intent_word("from");
      words[i + 2] = intent_word("to");
    }
  }
  return words;
}

// --- Two values for two inputs ---

// The scalar inputs whose meanings hold every key of the name ("standard parallels": the first and the
// second standard parallel), in the page's order.
std::vector<const IntentField*> inputs_meaning(const IntentScreen& screen, const Words& name) {
  std::vector<std::string> lower;
  for (const IntentWord& w : name) lower.push_back(w.lower);
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(lower));
  std::vector<const IntentField*> found;
  if (keys.empty()) return found;
  for (const IntentField& f : screen.fields) {
    if (!intent_is_scalar(f)) continue;
    const std::vector<std::string>& own = f.meaning_keys;
    if (std::all_of(keys.begin(), keys.end(), [&](const std::string& k) { return std::find(own.begin(), own.end(), k) != own.end(); }))
      found.push_back(&f);
  }
  return found;
}

// The page's one pair of scalar inputs numbered 1 and 2 under one name (lat1 and lat2), or nothing.
std::vector<const IntentField*> numbered_pair(const IntentScreen& screen) {
  std::vector<const IntentField*> pair;
  for (const IntentField& f : screen.fields) {
    if (!intent_is_scalar(f) || !f.symbol.ends_with('1')) continue;
    const std::string second = f.symbol.substr(0, f.symbol.size() - 1) + "2";
    for (const IntentField& g : screen.fields)
      if (g.symbol == second && intent_is_scalar(g)) {
        if (!pair.empty()) return {};
        pair = {&f, &g};
      }
  }
  return pair;
}

// On a page of latitudes, "from the equator" is from 0, and "from A up to B" the range from A to B.
Words equator_and_up_to(Words words, const IntentScreen& screen) {
  const bool latitudes = std::any_of(screen.fields.begin(), screen.fields.end(),
                                     [](const IntentField& f) { return intent_names_coordinate(f, true); });
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (!intent_listed(words[i].lower, {"from", "to", "between", "and"})) continue;
    std::size_t at = i + 1;
    if (words[at].lower == "the" && at + 1 < words.size()) ++at;
    if (latitudes && words[at].lower == "equator") {
      words[at] = intent_word("0");
      if (at > i + 1) words.erase(words.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
  }
  // "the satellite sits over the equator at 75 W": a latitude written by its name where a place is, as
  // its degrees with their hemisphere, so that it is placed as "0 N" would be.
  if (latitudes)
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (!intent_listed(words[i].lower, {"over", "on", "at", "along", "above", "across"})) continue;
      const std::size_t at = words[i + 1].lower == "the" && i + 2 < words.size() ? i + 2 : i + 1;
      const std::vector<WrittenValue> named = written_values_in(intent_words_between(words, at, at + 1));
      if (named.size() != 1 || named.front().kind != WrittenValueKind::Latitude || written_is_numeral(words[at].lower) ||
          !named.front().angle.hemisphere)
        continue;
      const WrittenValue& latitude = named.front();
      const Words degrees = {intent_word(written_number_text(std::fabs(latitude.first))),
                             intent_word(std::string(1, static_cast<char>(std::toupper(*latitude.angle.hemisphere))))};
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i + 1), words.begin() + static_cast<std::ptrdiff_t>(at + 1));
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(i + 1), degrees.begin(), degrees.end());
    }
  for (std::size_t i = 0; i + 2 < words.size(); ++i)
    if (words[i].lower == "from" && written_is_numeral(words[i + 1].lower))
      for (std::size_t j = i + 2; j + 2 < words.size() && !intent_listed(words[j].lower, k_clause_ends); ++j)
        if (words[j].lower == "up" && words[j + 1].lower == "to") {
          words.erase(words.begin() + static_cast<std::ptrdiff_t>(j));
          break;
        }
  return words;
}

// The words from `from` to `end` replaced by the sets of the inputs to their values, in order; the index
// of the last word written.
std::size_t set_each(Words& words, std::size_t from, std::size_t end, const std::vector<const IntentField*>& inputs,
                     const std::vector<WrittenNumber>& values) {
  Words rewritten;
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    if (!rewritten.empty()) rewritten.push_back(intent_word(","));
    rewritten.push_back(intent_word("set"));
    rewritten.push_back(intent_word(inputs[n]->symbol));
    rewritten.push_back(intent_word("to"));
    rewritten.push_back(intent_word(values[n].text));
    if (values[n].unit) rewritten.push_back(intent_word(*values[n].unit));
  }
  words.erase(words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(end));
  words.insert(words.begin() + static_cast<std::ptrdiff_t>(from), rewritten.begin(), rewritten.end());
  return from + rewritten.size() - 1;
}

// "standard parallels from 30 degrees south to 30 degrees north": a range after a name that fits two
// inputs sets the first to its low end and the second to its high end.
Words split_ranges(Words words, const IntentScreen& screen) {
  // "between 40 and 50 degrees" as "from 40 to 50 degrees", so that its "and" cuts no clause.
  for (std::size_t i = 0; i + 3 < words.size(); ++i) {
    if (words[i].lower != "between") continue;
    const std::optional<WrittenNumber> low = written_number_at(words, i + 1);
    if (!low || low->unit || i + 2 + low->used >= words.size() || words[i + 1 + low->used].lower != "and" ||
        !written_number_at(words, i + 2 + low->used))
      continue;
    words[i] = intent_word("from");
    words[i + 1 + low->used] = intent_word("to");
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!clause_start(words, i)) continue;
    std::size_t k = i;
    while (k < words.size() && intent_listed(words[k].lower, k_set_verbs)) ++k;
    std::size_t r = k;
    std::optional<WrittenRange> range;
    bool bare = false;  // "10 to 11" without "from": a range only after a name of two inputs
    while (r < words.size() && r < k + 6 && !intent_listed(words[r].lower, k_clause_ends) &&
           !(range = written_range_at(words, r))) {
      Words probe = {intent_word("from")};
      probe.insert(probe.end(), words.begin() + static_cast<std::ptrdiff_t>(r), words.end());
      // At the clause's start only with a hemisphere after it ("and 30 to 40 E"), checked below.
      if ((range = written_range_at(probe, 0))) {
        range->used -= 1;
        bare = true;
        break;
      }
      ++r;
    }
    if (!range) continue;
    if (r == k && !intent_listed(words[r].lower, {"from", "between"})) bare = true;
    std::size_t end = r + range->used;
    // "from 10 to 20 N", "30 to 40 E": a hemisphere after the range says which pair of inputs it fills.
    std::vector<const IntentField*> by_hemisphere;
    std::optional<char> letter;
    if (end < words.size() && intent_is_hemisphere(words[end].lower)) {
      letter = intent_sign_by_hemisphere(range->low, words[end].lower);
      intent_sign_by_hemisphere(range->high, words[end].lower);
      ++end;
    } else if (intent_is_hemisphere(words[end - 1].lower)) {
      letter = words[end - 1].lower.front();  // read with the range, its ends signed
    }
    if (letter)
      for (const IntentField& f : screen.fields)
        if (intent_names_coordinate(f, *letter == 'n' || *letter == 's')) by_hemisphere.push_back(&f);
    // "between 40 and 50 degrees on grs80": words that lead to a choice end the range too.
    if (end < words.size() && !intent_listed(words[end].lower, k_clause_ends) &&
        !intent_listed(words[end].lower, {"on", "with", "using", "for", "in"}))
      continue;
    // "lat 60 from 5 W to 25 E": a value before the range ends the words that could name its inputs; it is
    // set by itself and the range stands alone after it, never swallowed with the name.
    std::size_t from = k;
    for (std::size_t n = k; n < r; ++n)
      if (written_number_at(words, n)) from = n + 1;
    while (from > k && from < r && intent_is_hemisphere(words[from].lower)) ++from;
    if (from > k && !letter) continue;
    Words name;
    for (std::size_t n = from; n < r; ++n)
      if (!intent_listed(words[n].lower, {"to", "=", "is", "are", "the", "of"})) name.push_back(words[n]);
    std::vector<const IntentField*> two = inputs_meaning(screen, name);
    // "from 10 to 45 degrees", "measure from the equator up to 45": words that name no input, on a page
    // whose one pair of numbered inputs (lat1 and lat2) the range fills.
    if (two.size() != 2 && by_hemisphere.size() == 2 && name.size() <= 2 && !named_input(screen, name)) two = by_hemisphere;
    else if (two.size() != 2 && !bare && name.size() <= 2 && !named_input(screen, name)) two = numbered_pair(screen);
    if (two.size() != 2 || (bare && name.empty() && by_hemisphere.size() != 2)) continue;
    if (from > k) {
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(from), intent_word(","));
      i = set_each(words, from + 1, end + 1, two, {range->low, range->high});
      continue;
    }
    i = set_each(words, i, end, two, {range->low, range->high});
  }
  return words;
}

// "standard parallels 29.5 and 45.5", "first point 40, -74", "origin at 47.38, 8.54, 408 m": as many
// values after a name that fits that many inputs and names none alone set them in the page's order.
Words split_pairs(Words words, const IntentScreen& screen) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!clause_start(words, i)) continue;
    std::size_t k = i;
    while (k < words.size() && intent_listed(words[k].lower, k_set_verbs)) ++k;
    std::size_t r = k;
    std::optional<WrittenNumber> first;
    while (r < words.size() && r < k + 6 && !intent_listed(words[r].lower, k_clause_ends) && !(first = written_number_at(words, r)))
      ++r;
    if (!first || r == k) continue;
    std::vector<WrittenNumber> values;
    std::vector<char> hemispheres;  // each value's hemisphere letter, or 0
    std::size_t end = r;
    // "origin 47.37 N, 8.54 E, 408 m": a hemisphere after a value signs it and says which kind it is.
    const auto take = [&](WrittenNumber value) {
      end += value.used;
      char letter = 0;
      if (value.unit && intent_is_hemisphere(unicode::lower(*value.unit))) {
        letter = intent_sign_by_hemisphere(value, unicode::lower(*value.unit));
        value.unit.reset();
      } else if (!value.unit && end < words.size() && intent_is_hemisphere(words[end].lower)) {
        letter = intent_sign_by_hemisphere(value, words[end++].lower);
      }
      if (letter) value.text = written_number_text(value.value);  // as a lettered point writes it
      values.push_back(std::move(value));
      hemispheres.push_back(letter);
    };
    take(*first);
    // "first point 48.85 2.35": the values may stand side by side, with no link between them.
    while (end < words.size()) {
      const bool linked = intent_listed(words[end].lower, {"and", ","});
      if (end + (linked ? 1 : 0) >= words.size()) break;
      const std::optional<WrittenNumber> next = written_number_at(words, end + (linked ? 1 : 0));
      if (!next || (!linked && values.back().unit)) break;
      end += linked ? 1 : 0;
      take(*next);
    }
    if (values.size() < 2 || (end < words.size() && !intent_listed(words[end].lower, k_clause_ends))) continue;
    Words name;
    for (std::size_t n = k; n < r; ++n)
      if (!intent_listed(words[n].lower, {"to", "=", "is", "are", "the", "of", "at", "be"})) name.push_back(words[n]);
    const std::vector<const IntentField*> inputs = inputs_meaning(screen, name);
    if (name.empty() || inputs.size() != values.size() || named_input(screen, name)) continue;
    bool kinds = true;  // a latitude's hemisphere on a latitude input, a longitude's on a longitude input
    for (std::size_t n = 0; n < values.size(); ++n)
      if (hemispheres[n] && !intent_names_coordinate(*inputs[n], hemispheres[n] == 'n' || hemispheres[n] == 's')) kinds = false;
    if (!kinds) continue;
    i = set_each(words, i, end, inputs, values);
  }
  return words;
}

// "along the 45th parallel", "at the 60th parallel south": a parallel named by its number is that
// latitude, set on the page's one latitude input.
Words numbered_parallels(Words words, const IntentScreen& screen) {
  const IntentField* latitude = nullptr;
  for (const IntentField& f : screen.fields)
    if (intent_names_coordinate(f, true)) {
      if (latitude) return words;
      latitude = &f;
    }
  if (!latitude) return words;
  const auto degrees_of = [](std::string_view w) -> std::optional<std::string> {
    if (w.size() < 3) return std::nullopt;
    const std::string_view suffix = w.substr(w.size() - 2), digits = w.substr(0, w.size() - 2);
    if (!intent_listed(suffix, {"st", "nd", "rd", "th"}) || !std::all_of(digits.begin(), digits.end(), digit)) return std::nullopt;
    return std::string(digits);
  };
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    // "45th", or "45" and "th" where the digits were cut from their ending.
    std::optional<std::string> degrees = degrees_of(words[i].lower);
    std::size_t noun = i + 1;
    if (!degrees && intent_listed(words[i + 1].lower, {"st", "nd", "rd", "th"})) {
      degrees = degrees_of(words[i].lower + words[i + 1].lower);
      ++noun;
    }
    if (!degrees || noun >= words.size() || !intent_listed(words[noun].lower, {"parallel", "parallels"})) continue;
    std::size_t from = i, to = noun + 1;
    if (!clause_start(words, from) && words[from - 1].lower == "the") --from;
    // Alone, or after "along", "at" or "on" that start the clause, it names the latitude as well.
    const bool led = !clause_start(words, from) && clause_start(words, from - 1) &&
                     intent_listed(words[from - 1].lower, {"along", "at", "on"});
    if (led) --from;
    bool south = false;
    if (to < words.size() && intent_listed(words[to].lower, {"north", "south", "n", "s"}))
      south = intent_listed(words[to++].lower, {"south", "s"});
    Words rewritten;
    if (led || clause_start(words, from)) rewritten.push_back(intent_word(latitude->symbol));
    rewritten.push_back(intent_word((south ? "-" : "") + *degrees));
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(to));
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(from), rewritten.begin(), rewritten.end());
    i = from + rewritten.size() - 1;
  }
  return words;
}

// "double the distance and the azimuth", "drop the false easting and northing": a verb of change before
// two inputs' names joined by "and" changes both; the second name alone would ask its value.
Words share_change_verb(Words words, const IntentScreen& screen) {
  for (std::size_t i = 0; i + 3 < words.size(); ++i) {
    if (!clause_start(words, i) || !intent_is_change_verb(words[i].lower)) continue;
    std::size_t a = i + 1;
    while (a < words.size() && words[a].lower != "and" && a < i + 6) ++a;
    if (a + 1 >= words.size() || words[a].lower != "and") continue;
    std::size_t end = a + 1;
    while (end < words.size() && !intent_listed(words[end].lower, k_clause_ends)) ++end;
    const Words first = intent_words_between(words, i + 1, a), second = intent_words_between(words, a + 1, end);
    if (std::any_of(words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(end),
                    [&](const IntentWord& w) { return written_number_at({w}, 0).has_value(); }))
      continue;
    const IntentField* one = named_input(screen, first);
    const IntentField* two = named_input(screen, second);
    if (!one || !two || one == two) continue;
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(a + 1), words[i]);
    i = end;
  }
  return words;
}

// "the shopper starts at node 3", "go from node 1 to node 3", "the trip ends at node 5": a subject's way
// of starting or ending, or a verb of going before "from", only says which end the place is: "from" or
// "to" alone says it as the page's readers take it.
Words ends_as_prepositions(Words words) {
  static constexpr std::string_view k_going[] = {"go", "goes", "going", "travel", "travels", "drive", "drives", "walk",
                                                 "walks", "fly", "flies", "ride", "rides", "head", "heads", "route"};
  static constexpr std::string_view k_starting[] = {"starts", "started", "begins", "began", "departs", "leaves", "lives", "sits", "stands"};
  static constexpr std::string_view k_ending[] = {"ends", "ended", "finishes", "arrives", "stops"};
  for (std::size_t i = 1; i + 2 < words.size(); ++i) {
    const std::string& w = words[i].lower;
    const std::string& next = words[i + 1].lower;
    std::string_view end;
    if (intent_listed(w, k_going) && next == "from") end = "from";
    else if (intent_listed(w, k_starting) && intent_listed(next, {"at", "from"}) && intent_listed(words[i + 2].lower, {"node", "nodes"})) end = "from";
    else if (intent_listed(w, k_ending) && intent_listed(next, {"at", "in"}) && intent_listed(words[i + 2].lower, {"node", "nodes"})) end = "to";
    else continue;
    // The words before the verb are its subject ("the shopper"): no values, back to the clause's start.
    std::size_t from = i;
    while (from > 0 && !clause_start(words, from) && !written_number_at(words, from - 1)) --from;
    if (!clause_start(words, from)) continue;
    // "starts at node 2 and ends at node 5" is "from node 2 to node 5".
    if (end == "to" && from > 0 && words[from - 1].lower == "and") --from;
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(i + 2));
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(from), intent_word(end));
    i = from;
  }
  if (!words.empty() && intent_listed(words[0].lower, k_going) && words.size() > 1 && words[1].lower == "from")
    words.erase(words.begin());
  return words;
}

// "first point Lisbon 38.72 N 9.14 W, second one Moscow 55.75 N 37.62 E": "one" after an ordinal stands
// for the noun that an earlier ordinal of the sentence led.
Words ones_as_nouns(Words words) {
  const auto ordinal = [&](std::size_t i) {
    return words[i].lower != "top" && words[i].lower != "last" && intent_read_ordinal({words[i]}, 0).has_value();
  };
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i + 1].lower != "one" || !ordinal(i)) continue;
    for (std::size_t j = 0; j + 1 < i; ++j)
      if (ordinal(j) && words[j + 1].lower != "one" && !written_number_at(words, j + 1) &&
          !intent_is_clause_separator(words[j + 1].lower)) {
        words[i + 1] = words[j + 1];
        break;
      }
  }
  return words;
}

// --- One value for two inputs ---

// "set FE and FN to zero", "false easting and northing both 2000 km": two sets of one value; "latitude and
// longitude 48.85, 2.35": two sets of a value each.
Words share_value(Words words, const IntentScreen& screen) {
  static constexpr std::array<std::string_view, 4> k_value_links = {"to", "=", "at", "equal"};
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!clause_start(words, i)) continue;
    // "false easting and northing both 2000 km": without a set verb the names open the clause.
    const bool verb = intent_listed(words[i].lower, k_set_verbs);
    const std::size_t from = verb ? i + 1 : i;
    std::size_t a = from;
    while (a < words.size() && words[a].lower != "and" && a < from + 5) ++a;
    if (a == from || a >= words.size() || words[a].lower != "and") continue;
    std::size_t l = a + 1;
    while (l < words.size() && l < a + 6 && !intent_listed(words[l].lower, k_value_links) && words[l].lower != "both" &&
           (verb || !written_number_at(words, l)))
      ++l;
    std::size_t at = l;  // the value
    const bool linked = at < words.size() && intent_listed(words[at].lower, k_value_links);
    if (linked) ++at;
    if (at < words.size() && words[at].lower == "both") ++at;
    if ((verb && !linked) || at >= words.size() || l == a + 1) continue;
    const std::optional<WrittenNumber> value = written_number_at(words, at);
    std::size_t end = value ? at + value->used : at;
    // "latitude and longitude 48.85, 2.35", "set FE and FN to 100, 200": a value for each name, in order.
    std::optional<WrittenNumber> other;
    if (value && end + 1 < words.size() && words[end].lower == ",") other = written_number_at(words, end + 1);
    const std::size_t other_end = other ? end + 1 + other->used : 0;
    if (other && (other_end == words.size() || intent_listed(words[other_end].lower, k_clause_ends)) &&
        !(other_end + 1 < words.size() && written_number_at(words, other_end + 1)))
      end = other_end;
    else
      other.reset();
    if (end < words.size() && words[end].lower == "each") ++end;
    // Without a verb, "latitude and longitude 48.85, 2.35" is two values, never one shared.
    if (!value || (!other && end < words.size() &&
                   (!intent_listed(words[end].lower, k_clause_ends) ||
                    (!verb && end + 1 < words.size() && written_number_at(words, end + 1)))))
      continue;
    const Words first = intent_words_between(words, from, a), second = intent_words_between(words, a + 1, l);
    const IntentField* one = named_input(screen, first);
    const IntentField* two = named_input(screen, second);
    if (!one || !two || one == two) continue;
    const IntentWord set = verb ? words[i] : intent_word("set");
    const Words number = intent_words_between(words, at, at + value->used);
    const Words second_number = other ? intent_words_between(words, at + value->used + 1, end) : number;
    Words rewritten;
    for (const auto& [name, written] : {std::pair{&first, &number}, std::pair{&second, &second_number}}) {
      if (!rewritten.empty()) rewritten.push_back(intent_word(","));
      rewritten.push_back(set);
      for (const IntentWord& w : naming(*name)) rewritten.push_back(w);
      rewritten.push_back(intent_word("to"));
      rewritten.insert(rewritten.end(), written->begin(), written->end());
    }
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(end));
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(i), rewritten.begin(), rewritten.end());
    i += rewritten.size() - 1;
  }
  return words;
}

}  // namespace

// --- The preparation ---

bool intent_is_list_type(std::string_view type) { return type == "vector" || type == "matrix" || type == "edges"; }

std::optional<std::string> intent_list_refusal(const IntentField& input, std::string_view text) {
  if (!intent_is_list_type(input.type)) return std::nullopt;
  InputSpec spec;
  spec.symbol = input.symbol;
  spec.kind = "number";
  spec.meaning = input.meaning;
  spec.type = input.type;
  const std::optional<std::string> refused = engine_input_text_refusal(spec, text);
  // The model's nodes are numbered in digits: "a triangle" reads as an edge between two names, yet none.
  const bool numbered = input.type != "edges" || text.find_first_not_of("0123456789.,;-+e []()\u2013") == std::string_view::npos;
  if (!refused && numbered) return std::nullopt;
  std::string form;
  if (input.type == "vector") {
    form = fmt::format("{} is a list of numbers, written as its box takes it: \"8, 6, 6, 3\" or \"[8, 6, 6, 3]\"",
                       input.symbol);
  } else if (input.type == "matrix") {
    form = fmt::format("{} is a matrix, written by rows: \"0, 1; 1, 0\" or \"[[0, 1], [1, 0]]\"", input.symbol);
  } else {
    form = fmt::format("{} is a list of edges between numbered nodes: \"0-1; 1-2; 2-0\", or with lengths \"0-1 2; "
                       "1-2 3\"",
                       input.symbol);
  }
  if (!refused || refused->empty()) return form;
  return fmt::format("{} ({})", form, *refused);
}

std::optional<std::pair<std::string, std::string>> intent_point_word(std::string_view typed) {
  if (!typed.starts_with('(') || !typed.ends_with(')')) return std::nullopt;
  const std::size_t comma = typed.find(", ");
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view x = typed.substr(1, comma - 1);
  const std::string_view y = typed.substr(comma + 2, typed.size() - comma - 3);
  if (!written_is_numeral(x) || !written_is_numeral(y)) return std::nullopt;
  return std::pair{std::string(x), std::string(y)};
}

std::optional<std::pair<const IntentField*, const IntentField*>> intent_point_lists(const IntentScreen& screen,
                                                                                    const Words& name) {
  std::vector<std::string> lower;
  for (const IntentWord& w : name) lower.push_back(w.lower);
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(lower));
  const auto holds_keys = [&](const IntentField* f) {
    return std::all_of(keys.begin(), keys.end(), [&](const std::string& k) {
      return std::find(f->meaning_keys.begin(), f->meaning_keys.end(), k) != f->meaning_keys.end();
    });
  };
  const std::vector<FieldPair> pairs = point_list_pairs(screen);
  // "the parcel corners", "my trees": where the page has one list of points, words that name nothing else
  // of the page only describe them.
  Words content;  // the name without its small words ("the", "are"), which any meaning may hold
  for (const IntentWord& w : name)
    if (std::find(keys.begin(), keys.end(), intent_word_key(w.lower)) != keys.end()) content.push_back(w);
  if (keys.empty() || (pairs.size() == 1 && !names_a_value(page_value_keys(screen), content)))
    return pairs.size() == 1 ? std::optional(pairs.front()) : std::nullopt;
  std::optional<FieldPair> found;
  for (const FieldPair& pair : pairs)
    if (holds_keys(pair.first) && holds_keys(pair.second)) {
      if (found) return std::nullopt;
      found = pair;
    }
  return found;
}

// "easting 500 000", "set the northing to 8 700 000.5": digits grouped by blanks are one number where
// only groups of exactly three digits follow the first and the words before name one input that takes
// one number; elsewhere "100 200 300" is a list or two values side by side.
Words join_digit_groups(Words words, const IntentScreen& screen) {
  const auto digits = [](std::string_view w, std::size_t low, std::size_t high) {
    return w.size() >= low && w.size() <= high && std::all_of(w.begin(), w.end(), digit);
  };
  const auto group = [&](std::string_view w) {
    const std::size_t point = w.find('.');
    return digits(w.substr(0, point), 3, 3) && (point == std::string_view::npos || digits(w.substr(point + 1), 1, 20));
  };
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    std::string_view first = words[i].lower;
    if (first.starts_with('-') || first.starts_with('+')) first.remove_prefix(1);
    if (!digits(first, 1, 3) || first.front() == '0' || !group(words[i + 1].lower)) continue;
    std::size_t end = i + 1;
    while (end < words.size() && group(words[end].lower) && words[end - 1].lower.find('.') == std::string::npos) ++end;
    std::size_t from = i;
    while (!clause_start(words, from)) --from;
    Words name;
    for (std::size_t n = from; n < i; ++n)
      if (!intent_listed(words[n].lower, k_set_verbs) && !intent_listed(words[n].lower, k_links)) name.push_back(words[n]);
    const IntentField* input = named_input(screen, name);
    if (!input || !intent_is_scalar(*input)) continue;
    std::string joined = words[i].typed;
    for (std::size_t g = i + 1; g < end; ++g) joined += words[g].typed;
    merge(words, i, end, joined);
  }
  return words;
}

// "one hundred and twenty", "two thousand and five": a number spelled with an "and" inside is one number,
// so that the "and" cuts no clause inside it.
Words fold_spelled_and(Words words) {
  const auto lower = [&](std::size_t k) { return std::string_view(words[k].lower); };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const WrittenSpelled spelled = written_spelled_whole(words.size(), lower, i);
    const auto first = words.begin() + static_cast<std::ptrdiff_t>(i);
    const auto last = first + static_cast<std::ptrdiff_t>(spelled.words);
    if (std::none_of(first, last, [](const IntentWord& w) { return w.lower == "and"; })) continue;
    merge(words, i, i + spelled.words, written_number_text(spelled.value));
  }
  return words;
}

// "two and a half inches", "3 and three quarters": a whole number and its fraction are one number, so
// that the "and" cuts no clause inside it.
Words fold_fractions(Words words) {
  static constexpr std::pair<std::string_view, double> k_fractions[] = {
      {"a half", 0.5}, {"one half", 0.5}, {"a quarter", 0.25}, {"one quarter", 0.25}, {"three quarters", 0.75}};
  for (std::size_t i = 1; i + 2 < words.size(); ++i) {
    if (words[i].lower != "and") continue;
    const std::string tail = words[i + 1].lower + " " + words[i + 2].lower;
    const auto fraction = std::find_if(std::begin(k_fractions), std::end(k_fractions), [&](const auto& f) { return f.first == tail; });
    if (fraction == std::end(k_fractions)) continue;
    // The whole number is the longest run of words before "and" that reads as one number and nothing else.
    for (std::size_t from = i >= 4 ? i - 4 : 0; from < i; ++from) {
      const std::optional<WrittenNumber> whole = written_number_at(intent_words_between(words, from, i), 0);
      if (!whole || whole->used != i - from || whole->unit || whole->value < 0 || whole->value != std::floor(whole->value))
        continue;
      merge(words, from, i + 3, written_number_text(whole->value + fraction->second));
      i = from;
      break;
    }
  }
  return words;
}

namespace {

// "within 5 minutes of node 2": "within" a number bounds it from above, so the number is the one input of
// the page whose meaning says it is a bound (a maximum, a threshold, a cutoff, "<="); the rest of the
// clause reads as after that input's name.
Words within_bound(Words words, const IntentScreen& screen) {
  const IntentField* bound = nullptr;
  for (const IntentField& f : screen.fields) {
    if (!intent_is_scalar(f)) continue;
    const std::vector<std::string>& keys = f.meaning_keys;
    const bool says_bound = f.meaning.find("<=") != std::string::npos ||
                            std::any_of(keys.begin(), keys.end(), [](const std::string& k) {
                              return intent_listed(k, {"maximu", "thresh", "cutoff", "limit"});
                            }) || intent_listed(unicode::lower(f.symbol), {"cutoff", "threshold", "limit"});
    if (!says_bound) continue;
    if (bound) return words;
    bound = &f;
  }
  if (!bound) return words;
  // "which nodes are within 5 minutes?" asks of the answer, and sets nothing.
  if (std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return w.lower.ends_with('?'); })) return words;
  bool asking = false;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    asking = asking || intent_is_question_opener(words[i].lower) || words[i].lower.ends_with('?');
    if (intent_is_clause_separator(words[i].lower)) asking = false;
    if (!asking && words[i].lower == "within" && written_number_at(words, i + 1)) words[i] = intent_word(bound->symbol);
  }
  return words;
}

}  // namespace

std::vector<IntentWord> intent_prepare_words(std::vector<IntentWord> words, const IntentScreen& screen) {
  // A page whose inputs are the degrees and minutes themselves takes them one by one.
  const bool minutes_input = std::any_of(screen.fields.begin(), screen.fields.end(),
                                         [](const IntentField& f) { return minute_word(intent_word(f.symbol).lower); });
  words = fold_fractions(fold_spelled_and(ends_as_prepositions(ones_as_nouns(std::move(words)))));
  words = join_digit_groups(std::move(words), screen);
  words = within_bound(std::move(words), screen);
  words = drop_place_labels(std::move(words), screen);
  words = numbered_parallels(std::move(words), screen);
  words = split_pairs(split_ranges(equator_and_up_to(std::move(words), screen), screen), screen);
  words = fold_angles(words, minutes_input);
  words = scale_denominators(std::move(words), screen);
  words = join_lists(stepped_ranges(std::move(words), screen), screen);
  words = join_lists_before_for(std::move(words), screen);
  words = join_lettered_pairs(std::move(words));
  words = join_points(std::move(words), screen);
  words = join_point_runs(std::move(words), screen);
  return share_change_verb(share_value(std::move(words), screen), screen);
}

}  // namespace telvar::desktop
