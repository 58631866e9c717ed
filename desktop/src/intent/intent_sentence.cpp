#include "intent/intent_sentence.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <set>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "base/unicode.h"
#include "data/capability_spec.h"
#include "data/catalog.h"
#include "data/model_index.h"
#include "intent/intent_ask.h"
#include "intent/intent_change.h"
#include "intent/intent_choose.h"
#include "intent/intent_everyday.h"
#include "intent/intent_meaning_value.h"
#include "intent/intent_figures.h"
#include "intent/intent_filler.h"
#include "intent/intent_help.h"
#include "intent/intent_inputs.h"
#include "intent/intent_interface.h"
#include "intent/intent_lexicon.h"
#include "ask/typo.h"
#include "ask/written_values.h"
#include "intent/intent_open.h"
#include "intent/intent_page_facts.h"
#include "intent/intent_page_words.h"
#include "intent/intent_prepare.h"
#include "intent/intent_questions.h"
#include "intent/intent_set.h"
#include "intent/intent_window.h"
#include "search/capability_search.h"
#include "search/question_reading.h"

namespace telvar::desktop {

namespace {

using Words = std::vector<IntentWord>;

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }


// True when the characters from `from` to the next blank or punctuation, or the word after the blanks there,
// are a unit ("12,5km", "7,25 km").
bool unit_follows(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  std::size_t end = from;
  while (end < text.size() && text[end] != ' ' && std::string_view(",;!?()\"").find(text[end]) == std::string_view::npos)
    ++end;
  return end > from && written_unit_word(text.substr(from, end - from)).has_value();
}

// True when the word before `start` (blanks skipped) names a value rather than a place: "K1 774,89",
// "lon 20,25" against "at 40,74", "from 10,20".
bool named_before(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end > 0 && text[end - 1] == ' ') --end;
  std::size_t from = end;
  while (from > 0 && text[from - 1] != ' ') --from;
  if (from == end) return false;
  const std::string word = unicode::lower(text.substr(from, end - from));
  // After "=" or ":" the names may be two ("lat, lon = 40,74"): no telling.
  if (!ascii_letter(word.front()) || !(ascii_letter(word.back()) || ascii_digit(word.back()))) return false;
  static constexpr std::string_view k_places[] = {"at",  "to",   "from",   "point", "points", "between", "and",
                                                  "near", "on",  "in",     "of",    "centre", "center",  "around",
                                                  "coordinates", "coords", "location", "position"};
  return std::find(std::begin(k_places), std::end(k_places), word) == std::end(k_places);
}

// A comma glued between digits that is the decimal mark of a number written the continental way:
// "12,5 km", "0,9996", "K1 774,89", "1.234,5 m". The number stands alone, not in a list written without
// blanks ("1,2,3"). Three digits after it group thousands ("2,000"), unless nothing but a zero stands
// before it; two are a decimal before a unit or after the name of a value, since "at 40,74" is as likely
// a pair. `point_groups` is set when points group the thousands before it ("1.234,5").
bool decimal_comma(std::string_view text, std::size_t at, bool& point_groups) {
  std::size_t digits = 0;
  while (at + 1 + digits < text.size() && ascii_digit(text[at + 1 + digits])) ++digits;
  if (digits == 0) return false;
  const std::size_t after = at + 1 + digits;
  if (after + 1 < text.size() && (text[after] == ',' || text[after] == '.') && ascii_digit(text[after + 1])) return false;
  std::size_t start = at;
  while (start > 0 && (ascii_digit(text[start - 1]) || text[start - 1] == '.')) --start;
  if (start == at || (start > 0 && text[start - 1] == ',')) return false;
  // "(1,1)": a pair in brackets, however few its digits.
  const std::size_t sign = start > 0 && text[start - 1] == '-' ? start - 1 : start;
  if (sign > 0 && text[sign - 1] == '(' && after < text.size() && text[after] == ')') return false;
  // "0,0" is the origin's pair; no one writes a zero with a decimal zero after it that way.
  if (text.substr(start, after - start) == "0,0") return false;
  // Before the comma: plain digits, or groups of three after points ("1.234.567").
  const std::string_view whole = text.substr(start, at - start);
  point_groups = whole.find('.') != std::string_view::npos;
  if (point_groups) {
    const std::size_t first = whole.find('.');
    if (first == 0 || first > 3) return false;
    for (std::size_t dot = first; dot < whole.size(); dot += 4) {
      if (whole[dot] != '.' || dot + 4 > whole.size()) return false;
      for (std::size_t k = dot + 1; k < dot + 4; ++k)
        if (!ascii_digit(whole[k])) return false;
    }
  }
  if (whole == "0" || digits == 1 || digits >= 4) return true;
  if (digits == 3) return false;
  return unit_follows(text, after) || named_before(text, start);
}

std::string normalise(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t c = unicode::utf8_next(text, pos);
    bool point_groups = false;
    if (c == ',' && decimal_comma(text, at, point_groups)) {
      if (point_groups) {
        // The points before it only grouped the thousands: they go, as the digits they grouped stay.
        std::size_t start = out.size();
        while (start > 0 && (ascii_digit(out[start - 1]) || out[start - 1] == '.')) --start;
        out.erase(std::remove(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.'), out.end());
      }
      out += '.';
    } else if (c == ',') {
      // A thousands comma: a digit before it and exactly three digits after it.
      const bool digit_before = at > 0 && ascii_digit(text[at - 1]);
      std::size_t digits = 0;
      while (at + 1 + digits < text.size() && ascii_digit(text[at + 1 + digits])) ++digits;
      if (!(digit_before && digits == 3)) out += " , ";
    } else if (c == '!' || c == '(' || c == ')' || c == ';' || c == '?' || c == '"') {
      out += ' ';
      out += static_cast<char>(c);
      out += ' ';
    } else if (c == '=') {
      out += " = ";
    } else if (c == U'\u00D7') {
      out += " x ";
    } else if (c == U'\u2212') {
      out += '-';  // the minus sign, so that "−30" reads as a number
    } else if (c == U'\u2013' || c == U'\u2014') {
      out += ' ';
    } else if (c == U'\u2018' || c == U'\u2019' || c == U'\u2032') {
      out += '\'';  // the prime of minutes as the apostrophe written for it: "0°7.2′E"
    } else if (c == U'\u201C' || c == U'\u201D' || c == U'\u2033') {
      out += " \" ";
    } else {
      out.append(text.substr(at, pos - at));
    }
  }
  return out;
}

bool unit_tail(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = unicode::utf8_next(text, pos);
    const bool fits = (c < 128 && ascii_letter(static_cast<char>(c))) || (c >= 128 && unicode::is_alphabetic(c)) ||
                      c == '/' || c == '%' || c == U'\u00B0' || c == U'\u00B5' || c == U'\u03A9';
    if (!fits) return false;
  }
  return true;
}

// Where a number glued to its unit ends ("120ohm" at 3), or nothing for a plain word.
std::optional<std::size_t> unit_split(std::string_view piece) {
  std::size_t pos = 0;
  if (pos < piece.size() && (piece[pos] == '+' || piece[pos] == '-')) ++pos;
  const std::size_t run_start = pos;
  while (pos < piece.size() && (ascii_digit(piece[pos]) || piece[pos] == '.')) ++pos;
  if (pos == run_start) return std::nullopt;
  if (pos < piece.size() && (piece[pos] == 'e' || piece[pos] == 'E')) {
    std::size_t exp = pos + 1;
    if (exp < piece.size() && (piece[exp] == '+' || piece[exp] == '-')) ++exp;
    const std::size_t exp_digits = exp;
    while (exp < piece.size() && ascii_digit(piece[exp])) ++exp;
    if (exp > exp_digits) {
      if (exp == piece.size()) return std::nullopt;
      pos = exp;
    }
  }
  if (pos == piece.size()) return std::nullopt;
  if (!written_is_numeral(piece.substr(0, pos)) || !unit_tail(piece.substr(pos))) return std::nullopt;
  // "2nd", "21st", "4th": an ordinal is one word, as the readers of ordinals take it.
  const std::string tail = unicode::lower(piece.substr(pos));
  if (pos > run_start && std::all_of(piece.begin() + static_cast<std::ptrdiff_t>(run_start), piece.begin() + static_cast<std::ptrdiff_t>(pos), ascii_digit) &&
      (tail == "st" || tail == "nd" || tail == "rd" || tail == "th"))
    return std::nullopt;
  return pos;
}

void add_piece(Words& words, std::string piece) {
  if (piece.size() > 1 && piece.back() == '.') piece.pop_back();
  const std::size_t first = piece.find_first_not_of('\'');
  if (first == std::string::npos) return;
  piece = piece.substr(first, piece.find_last_not_of('\'') - first + 1);
  if (piece.empty() || piece == ".") return;
  const std::size_t x = piece.find_first_of("xX");
  if (x != std::string::npos && x > 0 && x + 1 < piece.size()) {
    const std::string_view before = std::string_view(piece).substr(0, x);
    const std::string_view after = std::string_view(piece).substr(x + 1);
    if (std::all_of(before.begin(), before.end(), ascii_digit) && std::all_of(after.begin(), after.end(), ascii_digit)) {
      words.push_back(intent_word(before));
      words.push_back(intent_word("x"));
      words.push_back(intent_word(after));
      return;
    }
  }
  if (const auto split = unit_split(piece)) {
    words.push_back(intent_word(std::string_view(piece).substr(0, *split)));
    words.push_back(intent_word(std::string_view(piece).substr(*split)));
    return;
  }
  words.push_back(intent_word(piece));
}

// A number with a unit other than "%" at the index.
bool quantity_at(const Words& words, std::size_t index) {
  const auto number = written_number_at(words, index);
  return number && number->unit && *number->unit != "%";
}

std::size_t stated_quantities(const Words& words) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (quantity_at(words, i) && (i == 0 || !written_number_at(words, i - 1))) ++count;
  return count;
}

bool has_letter(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = unicode::utf8_next(text, pos);
    if ((c < 128 && ascii_letter(static_cast<char>(c))) || (c >= 0xAA && unicode::is_alphabetic(c))) return true;
  }
  return false;
}

std::string not_understood(std::string_view sentence, const IntentScreen& screen) {
  return fmt::format("Not understood: \"{}\". {}", unicode::echo_cut(sentence), intent_help_text(screen));
}

// The refusal of a page whose changed values the model refuses.
std::string no_answer_with(const IntentScreen& after) {
  return fmt::format("There is no answer with these values: {}", after.answer_message);
}

// "if red is 0.1 what's the NDVI", "at zoom 5 which tile column is it": a condition first, then the question.
bool conditional_question(const Words& words) {
  return words.size() > 2 && intent_listed(words.front().lower, {"if", "with", "given", "assuming", "suppose", "at", "for"}) &&
         std::any_of(words.begin() + 1, words.end(), [](const IntentWord& w) { return intent_is_question_opener(w.lower); });
}

// The reply to the question of a clause that also writes values, read on the page as the values leave
// it: the question is the clause without its numbers, from its question word on when a condition leads
// ("if the cutoff were 10 | how many nodes could be reached"); nothing when the page reader takes none.
std::optional<std::string> reply_on(const Words& clause, const IntentScreen& after) {
  std::size_t from = 0;
  if (conditional_question(clause))
    while (from < clause.size() && !intent_is_question_opener(clause[from].lower)) ++from;
  Words question;
  for (std::size_t i = from; i < clause.size(); ++i) {
    if (const std::optional<WrittenNumber> number = written_number_at(clause, i)) {
      i += number->used - 1;
      continue;
    }
    question.push_back(clause[i]);
  }
  const IntentAnswer answer = intent_read_screen_question(question, after);
  const auto* replied = std::get_if<IntentActions>(&answer);
  if (!replied || !replied->reply || !replied->actions.empty()) return std::nullopt;
  return replied->reply;
}

// A question with values of its own on a capability page, as the model's question reader places them:
// one the model answers is asked; otherwise, on the open page, the values are set and the asked value
// is read from the answer the page will then show, never the one on screen; another page is asked only
// when the model answers there. Nothing when the
// reader places no value the sentence writes.
std::optional<Result<IntentReading, std::string>> answer_with_own_values(std::string_view sentence, const Words& words,
                                                                         const IntentScreen& screen) {
  const Reading reading = search_read_question(sentence);
  const ReadAs* read = std::get_if<ReadAs>(&reading);
  if (read == nullptr || !intent_read_values_written(*read, words)) return std::nullopt;
  const bool same = screen.capability_open == read->hit.model_id + "/" + read->hit.key;
  // A question the model answers whole is asked: the window places its values and keeps the others.
  if (same && read->answered) return IntentReading{{act::Ask{std::string(sentence)}}, std::nullopt, std::nullopt};
  if (!same) {
    if (!intent_asks_something(words)) return std::nullopt;
    if (!read->answered)
      return fmt::format("\"{}\" reads as {}, which gives no answer from it: {}", unicode::echo_cut(sentence),
                         read->hit.title, read->message);
    return IntentReading{{act::Ask{std::string(sentence)}}, std::nullopt, std::nullopt};
  }
  IntentScreen after = screen;
  IntentReading planned;
  for (const ReadValue& value : read->values) {
    const bool input = std::any_of(after.fields.begin(), after.fields.end(),
                                   [&](const IntentField& field) { return field.symbol == value.name; });
    if (!input) continue;
    Action set = act::Set{value.name, value.value, value.unit.empty() ? std::nullopt : std::optional(value.unit)};
    intent_apply_action(after, set);
    planned.actions.push_back(std::move(set));
  }
  intent_screen_answer_values(after);
  // The words name the value asked where the page's reader finds it: the model's reading picks one output
  // of the capability, which may be a sibling of the one named ("how many" of a list is its length).
  if (!planned.actions.empty() && after.answer_state != "refused")
    if (std::optional<std::string> reply = reply_on(words, after)) {
      planned.reply = std::move(reply);
      return planned;
    }
  const auto asked = std::find_if(after.answer_values.begin(), after.answer_values.end(),
                                  [&](const IntentAnswerValue& value) { return read->asked && value.symbol == *read->asked; });
  if (planned.actions.empty() || asked == after.answer_values.end())
    return fmt::format("\"{}\" changes the page and asks for a value the changed page does not show; set the values, "
                       "then ask", unicode::echo_cut(sentence));
  if (after.answer_state == "refused") return no_answer_with(after);
  planned.reply = intent_value_sentence(*asked);
  return planned;
}

// The question of a clause whose values the readers placed, answered from a copy of the page with them
// set: the question is the clause without its values ("where does a plane end up [flying 500 km]").
Result<IntentReading, std::string> answer_after(const std::vector<Action>& sets, const Words& clause,
                                                const IntentScreen& screen) {
  IntentScreen after = screen;
  for (const Action& set : sets) intent_apply_action(after, set);
  intent_screen_answer_values(after);
  const std::optional<std::string> reply = reply_on(clause, after);
  if (!reply)
    return fmt::format("\"{}\" changes a value and asks what the page does not show; set the value, then ask",
                       unicode::echo_cut(intent_join_typed(clause)));
  if (after.answer_state == "refused") return no_answer_with(after);
  return IntentReading{sets, reply, std::nullopt};
}


// A list whose entries the model refuses one by one ("each latitude must lie strictly between -90 and 90
// degrees"): a word of the list's meaning or its symbol after "each". A refusal of how many entries there
// are waits for the sentences that add the others.
bool refuses_each_item(const IntentScreen& screen, const IntentField& field) {
  std::vector<std::string> own = field.meaning_keys;
  own.push_back(intent_word_key(field.symbol));
  const std::vector<std::string> said = intent_text_keys(screen.answer_message);
  for (std::size_t i = 0; i + 1 < said.size(); ++i)
    if (said[i] == "each" && std::find(own.begin(), own.end(), said[i + 1]) != own.end()) return true;
  return false;
}

// A value the model refuses ("zoom 999999999999", an order past the highest, the sun below the horizon)
// is refused with the model's reason, never set and reported done: the refusal names one of the values.
std::optional<std::string> refused_values(const std::vector<std::string>& inputs, const IntentScreen& before,
                                          IntentScreen& after) {
  if (inputs.empty() || after.view != "capability" || after.capability_open != before.capability_open) return std::nullopt;
  intent_screen_answer_values(after);
  if (after.answer_state != "refused") return std::nullopt;
  // The model names the input it refuses ("zoom: must be at most 24", "lat must lie between"); a refusal
  // of the whole page ("give more than 6 samples for an order-2 surface") leaves the value set.
  const std::string& message = after.answer_message;
  const auto named = std::find_if(inputs.begin(), inputs.end(), [&](const std::string& input) {
    const auto field = std::find_if(after.fields.begin(), after.fields.end(), [&](const IntentField& f) { return f.symbol == input; });
    if (field != after.fields.end() && intent_is_list_type(field->type)) return refuses_each_item(after, *field);
    return message.starts_with(input + ":") || message.find(" " + input + " must ") != std::string::npos;
  });
  if (named == inputs.end()) return std::nullopt;
  return fmt::format("The page refuses this value of {}: {}", *named, message);
}

// The number at `i` written against the letters after it in the sentence ("2SFCA"); a hemisphere's
// letter after it makes a coordinate ("60.39N"), no name.
bool glued_to_name(std::string_view sentence, const Words& words, std::size_t i) {
  if (i + 1 >= words.size() || words[i].typed.empty() || words[i + 1].typed.empty()) return false;
  if (intent_listed(words[i + 1].lower, {"n", "s", "e", "w"})) return false;
  const std::string joined = words[i].typed + words[i + 1].typed;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return letter(words[i + 1].typed.front()) && sentence.find(joined) != std::string_view::npos;
}

using PageOpened = std::function<std::optional<act::Open>(const Words&)>;
std::optional<IntentAnswer> open_with_carried(const Words& words, const act::Open& open, const IntentScreen& screen,
                                              const PageOpened& opens);
Words fold_signed_numbers(Words words);

// Off a capability page, words that describe a capability without a verb and without values ("which
// slippy map tile a point falls in", "ECEF to lat lon") open its page when one page fits them, and list
// the pages when several do; nothing when no page holds most of their words.
std::optional<Result<IntentReading, std::string>> open_described(const Words& words, std::string_view sentence) {
  // A verb of working something out asks for the page that does it ("turn a geohash back into
  // coordinates"); any other verb of the window is read by its own reader.
  if (words.empty() || words.size() > 12 ||
      (intent_listed(words.front().lower, intent_known_verbs()) &&
       !intent_listed(words.front().lower, {"turn", "convert", "find", "get", "work", "figure", "determine", "estimate",
                                            "compute", "calculate"})))
    return std::nullopt;
  // A number glued to a name ("2SFCA") is part of the name, not a value; so is a number in letters that
  // counts the things named after it ("between two lines").
  const auto in_name = [&](std::size_t i) {
    if (glued_to_name(sentence, words, i)) return true;
    const std::optional<WrittenNumber> read = written_number_at(words, i);
    return read && !read->unit && std::none_of(words[i].typed.begin(), words[i].typed.end(), ascii_digit) &&
           i + 1 < words.size() && has_letter(words[i + 1].typed);
  };
  for (std::size_t i = 0; i < words.size(); ++i)
    if ((written_number_at(words, i) && !in_name(i)) || intent_point_word(words[i].typed)) return std::nullopt;
  const std::vector<std::string> query = intent_query_keys(intent_content_words(intent_lower_forms(words)));
  if (query.size() < 2) return std::nullopt;
  std::vector<SearchHit> fit = intent_pages_described(words, sentence);
  if (fit.empty()) {
    // Words no title holds may still say what one page is for or gives ("dog walking distance between two
    // gps tracks"), as after a verb of opening; a question is left to the model.
    if (intent_looks_like_question(words) || intent_is_question_opener(words.front().lower) || intent_has_word(words, "?"))
      return std::nullopt;
    // A clause led by a verb says what to do on the page ("leave the ellipsoid"), and "clustered or
    // dispersed" asks between two readings: neither describes a page.
    if (intent_listed(words.front().lower, intent_known_verbs()) ||
        intent_listed(words.front().lower, intent_leaving_out_verbs()) ||
        intent_listed(words.front().lower, {"keep", "include"}) || intent_has_word(words, "or"))
      return std::nullopt;
    // "2SFCA" is one word of the name, as the catalog writes it.
    Words named;
    for (std::size_t i = 0; i < words.size(); ++i)
      if (glued_to_name(sentence, words, i)) {
        named.push_back(intent_word(words[i].typed + words[i + 1].typed));
        ++i;
      } else {
        named.push_back(words[i]);
      }
    const std::optional<IntentAnswer> by_catalog = intent_open_by_catalog(named);
    const auto* actions = by_catalog ? std::get_if<IntentActions>(&*by_catalog) : nullptr;
    if (!actions || actions->actions.size() != 1) return std::nullopt;
    const auto* search = std::get_if<act::Search>(&actions->actions.front());
    if (search) return IntentReading{actions->actions, actions->reply, std::nullopt};
    const auto* open = std::get_if<act::Open>(&actions->actions.front());
    if (!open || !open->capability) return std::nullopt;
    return IntentReading{{*open}, std::nullopt, std::nullopt};
  }
  // One page that fits; else, "I need Moran's I", the one of them the describing words clearly name; else
  // the user is asked which, never sent to one of them.
  std::optional<std::size_t> chosen;
  std::vector<const SearchHit*> several;
  if (fit.size() == 1 || intent_score_wins(fit[0].score, fit[1].score)) {
    chosen = 0;
  } else {
    for (const SearchHit& hit : fit) several.push_back(&hit);
    // The words that ask ("I need", "find me the") lead; the rest describe, apostrophes dropped as the
    // names are indexed ("moran's" is "morans").
    Words describing;
    std::size_t first = 0;
    while (first + 1 < words.size() &&
           intent_listed(words[first].lower, {"i", "need", "want", "we", "the", "a", "an", "please", "find", "get", "use",
                                              "show", "me", "my", "some", "to"}))
      ++first;
    for (std::size_t i = first; i < words.size(); ++i) describing.push_back(intent_without_apostrophes(words[i]));
    chosen = intent_clearly_named(several, intent_query_keys(intent_lower_forms(describing)));
  }
  if (!chosen) {
    std::string titles;
    for (std::size_t i = 0; i < fit.size() && i < 4; ++i) titles += (i ? "; " : "") + fit[i].title;
    return IntentReading{{act::Search{std::string(sentence)}},
                         fmt::format("Several capabilities fit \"{}\": {}. The search shows them; say \"choose 1\" (or "
                                     "another number).",
                                     unicode::echo_cut(sentence), titles),
                         std::nullopt};
  }
  const act::Open open{fit[*chosen].model_id, fit[*chosen].key};
  // A number glued to a name ("2SFCA") is no value carried.
  Words loose;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (!in_name(i)) loose.push_back(words[i]);
  const std::optional<IntentAnswer> carried = open_with_carried(loose, open, IntentScreen{}, [&](const Words& fewer) {
    const std::vector<SearchHit> again = intent_pages_described(fewer, intent_join_typed(fewer));
    return again.empty() ? std::nullopt : std::optional<act::Open>(act::Open{again[0].model_id, again[0].key});
  });
  if (!carried) return IntentReading{{open}, std::nullopt, std::nullopt};
  if (const auto* actions = std::get_if<IntentActions>(&*carried))
    return IntentReading{actions->actions, actions->reply, std::nullopt};
  if (const auto* message = std::get_if<IntentMessage>(&*carried)) return message->text;
  return std::nullopt;
}

// "which page gives me the UTM zone of a point?" asks which page, so it is named, with what of the asked
// it gives, and left for the user to open.
std::optional<IntentReading> pages_named_for(const Words& words, std::string_view sentence) {
  if (words.size() < 3 || !intent_listed(words[0].lower, {"which", "what"}) ||
      !intent_listed(words[1].lower, {"page", "pages", "capability", "capabilities", "tool", "tools", "calculator"}))
    return std::nullopt;
  const std::vector<SearchHit> fit = intent_pages_described(words, sentence);
  if (fit.empty()) return std::nullopt;
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(intent_lower_forms(words)));
  std::string named;
  for (std::size_t i = 0; i < fit.size() && i < 3; ++i) {
    // The outputs that hold most of the asked words say what of it the page gives.
    std::string gives;
    if (const CapData* entry = intent_catalog_entry(fit[i].model_id, fit[i].key)) {
      std::vector<std::ptrdiff_t> held;
      for (const Output& output : entry->outputs) {
        const std::vector<std::string> own = intent_text_keys(output.meaning + " " + output.symbol);
        held.push_back(std::count_if(keys.begin(), keys.end(), [&](const std::string& k) {
          return std::find(own.begin(), own.end(), k) != own.end();
        }));
      }
      const std::ptrdiff_t most = held.empty() ? 0 : *std::max_element(held.begin(), held.end());
      for (std::size_t o = 0; o < held.size() && most > 0; ++o)
        if (held[o] == most) gives += (gives.empty() ? "" : ", ") + entry->outputs[o].meaning;
    }
    named += fmt::format("{}\"{}\" ({}/{}){}", i ? "; " : "", fit[i].title, fit[i].model_id, fit[i].key,
                         gives.empty() ? "" : ", which gives the " + gives);
  }
  return IntentReading{{},
                       fmt::format("{} {}. Say \"open\" and its name to open it.",
                                   fit.size() == 1 ? "The page for that is" : "Pages for that:", named),
                       std::nullopt};
}

// Whether what the catalog says of a page (its name, what it is for, what it gives and takes) holds two of the words'
// keys and half of them: on another page one word its title shares ("the road from the northwest") is not
// enough.
bool catalog_holds_most(const act::Open& open, const Words& words) {
  const CapData* entry = open.capability ? intent_catalog_entry(open.model, *open.capability) : nullptr;
  if (!entry) return false;
  std::string text = fmt::format("{} {} {}", entry->name, *open.capability, entry->purpose);
  for (const Output& output : entry->outputs) text += fmt::format(" {} {}", output.symbol, output.meaning);
  if (const std::optional<CapSpec> spec = data_capability_spec(*open.capability))
    for (const InputField& input : spec->inputs) text += fmt::format(" {} {}", input.symbol, input.meaning);
  const std::vector<std::string> own = intent_text_keys(text);
  // "lat/lon", "EPSG:3857": the pieces of a word joined by a sign are words of their own, as in the catalog.
  std::vector<std::string> describing;
  for (const IntentWord& w : words) {
    if (intent_listed(w.lower, intent_asking_words())) continue;
    std::string piece;
    for (char c : intent_without_apostrophes(w).lower + "/")
      if (c == '/' || c == ',' || c == ':') {
        if (!piece.empty()) describing.push_back(std::exchange(piece, {}));
      } else {
        piece += c;
      }
  }
  const std::vector<std::string> query = intent_query_keys(intent_content_words(describing));
  // A word is held as it is or by its first five letters, its stem ("shoppers" of "shopping").
  const auto held = std::count_if(query.begin(), query.end(), [&](const std::string& key) {
    return std::any_of(own.begin(), own.end(), [&](const std::string& o) { return intent_same_stem(key, o); });
  });
  return held >= 2 && 2 * static_cast<std::size_t>(held) >= query.size();
}

// The sentence no reader took whole: a question for the model, a question about the page it cannot
// answer, or words not understood. Each of the last two fails: nothing was done.
Result<IntentReading, std::string> fallback(const Words& words, std::string_view sentence, const IntentScreen& screen) {
  const bool question = intent_looks_like_question(words);
  const bool asks = intent_asks_something(words) || conditional_question(words);
  // With a capability open, the model is asked only what it reads with values of the sentence's own:
  // any other question would reopen the page without what the user set.
  if (screen.view == "capability") {
    if (question && asks)
      if (auto answered = answer_with_own_values(sentence, words, screen)) return std::move(*answered);
    // Words that describe another page ("semivariogram from my samples", "how accessible are GPs, two step
    // floating catchment") open it as they do off a page, where one other page fits them; a list of several
    // pages is no answer here ("pick one of the equal-area ones" means the page's own choices).
    if (std::optional<Result<IntentReading, std::string>> described = open_described(words, sentence);
        described && *described) {
      const std::vector<Action>& actions = described->value().actions;
      const auto* open = actions.empty() ? nullptr : std::get_if<act::Open>(&actions.front());
      const bool elsewhere = open && open->capability && screen.capability_open != open->model + "/" + *open->capability &&
                             catalog_holds_most(*open, words);
      if (elsewhere) return std::move(*described);
    }
    if (asks) return intent_page_shows(sentence, screen);
    return not_understood(sentence, screen);
  }
  if (auto named = pages_named_for(words, sentence)) return std::move(*named);
  if (auto described = open_described(words, sentence)) return std::move(*described);
  // "ndvi with red 0.1 and nir 0.5": a computation written without a question word is asked as the
  // question it is when a page reads the sentence's own values and a word of its name is written.
  if (!question) {
    const Reading reading = search_read_question(sentence);
    const ReadAs* read = std::get_if<ReadAs>(&reading);
    if (read && intent_read_values_written(*read, words)) {
      const std::vector<std::string> own = intent_hit_words(read->hit);
      // A unit names no page: "paris 20 degrees" is no page of decimal degrees.
      Words naming;
      std::copy_if(words.begin(), words.end(), std::back_inserter(naming),
                   [](const IntentWord& w) { return has_letter(w.typed) && !written_unit_word(w.typed); });
      const std::vector<std::string> keys = intent_query_keys(intent_content_words(intent_lower_forms(naming)));
      if (read->answered || std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
            return std::find(own.begin(), own.end(), key) != own.end();
          }))
        return IntentReading{{act::Ask{std::string(sentence)}}, std::nullopt, std::nullopt};
    }
  }
  if (question) {
    const Reading reading = search_read_question(sentence);
    if (const NotRead* missed = std::get_if<NotRead>(&reading))
      return fmt::format("\"{}\": {} {}", unicode::echo_cut(sentence), missed->message, intent_help_text(screen));
    // A question the model neither answers nor finds a value of in the words, and whose words do not name
    // the page it reads ("which projection is best for my country?"), asks for advice, not a computation:
    // asking it would open a page as if that were the answer.
    const ReadAs& read = std::get<ReadAs>(reading);
    if (!read.answered && !intent_read_values_written(read, words) &&
        !intent_hit_holds(read.hit, intent_query_keys(intent_content_words(intent_lower_forms(words)))))
      return fmt::format("\"{}\" asks for no computation the window can make: it gives no values, and the closest "
                         "page, {}, answers nothing without them. Open a page and set its inputs, or ask with the "
                         "values. {}",
                         unicode::echo_cut(sentence), read.hit.title, intent_help_text(screen));
    return IntentReading{{act::Ask{std::string(sentence)}}, std::nullopt, std::nullopt};
  }
  return not_understood(sentence, screen);
}

bool set_or_change_verb(std::string_view lower) { return intent_is_set_verb(lower) || intent_is_change_verb(lower); }

// An action on the page itself, not a move to another page or a question.
bool acts_on_page(const Action& action) {
  return std::holds_alternative<act::Set>(action) || std::holds_alternative<act::Find>(action) ||
         std::holds_alternative<act::Compute>(action) || std::holds_alternative<act::Reset>(action) ||
         std::holds_alternative<act::Tab>(action) || std::holds_alternative<act::Figure>(action) ||
         std::holds_alternative<act::Enlarge>(action) || std::holds_alternative<act::NextFigure>(action) ||
         std::holds_alternative<act::PreviousFigure>(action) || std::holds_alternative<act::Reading>(action);
}

// --- The phrase readers, in the order they are tried on a clause ---

struct ClauseContext {
  IntentScreen& screen;
  std::span<const std::string> later_symbols;
  // The answers computed for questions in this sentence: a few, so that a long sentence stays cheap.
  std::size_t& answers_computed;
  // How deep a clause is split into sides read alone (sides_apart): a side may split again, but a clause
  // of many points or "at"s must not be tried in every way its parts can be cut.
  int splits = 0;
};

// The answer the page will show, computed for a question when the record has none; at most a few times.
void refresh_answer(ClauseContext& context) {
  if (context.answers_computed >= 4 || !context.screen.answer_values.empty()) return;
  ++context.answers_computed;
  intent_screen_answer_values(context.screen);
}
using ClauseReader = std::function<IntentAnswer(const Words&, ClauseContext&)>;

// A question about the window ("is the sidebar open?", "are the figures shown") is no request to act.
bool asks_yes_or_no(const Words& words) {
  return !words.empty() && (intent_is_question_opener(words[0].lower) ||
                            intent_listed(words[0].lower, {"is", "are", "does", "do", "did", "was", "were", "has", "have"}));
}

IntentAnswer intent_read_cannot_do_on(const Words& words, IntentScreen& screen) {
  // "show the scatterplot full size" where a figure of the page is a scatterplot asks for that figure; a
  // sentence without a verb of showing ("export the scatterplot as csv", "make a new scatterplot") still
  // asks for what the window cannot do.
  const bool shows = intent_has_any_word(words, intent_window_verbs()) || intent_has_any_word(words, intent_enlarge_words());
  if (screen.view == "capability" && shows &&
      std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return intent_drawing_kind(w.lower); })) {
    intent_screen_figure_titles(screen);
    for (const std::string& title : screen.figure_titles) {
      const std::vector<std::string> keys = intent_text_keys(title);
      for (const IntentWord& w : words)
        if (intent_drawing_kind(w.lower) && std::find(keys.begin(), keys.end(), intent_word_key(w.lower)) != keys.end())
          return IntentNotMine{};
    }
  }
  return intent_read_cannot_do(words);
}

template <IntentAnswer (*Read)(const Words&, IntentScreen&)>
IntentAnswer window(const Words& words, ClauseContext& context) {
  if (asks_yes_or_no(words)) return IntentNotMine{};
  return Read(words, context.screen);
}

// Readers that answer questions about the window ("what version is this?") take questions too.
template <IntentAnswer (*Read)(const Words&, IntentScreen&)>
IntentAnswer replying(const Words& words, ClauseContext& context) {
  return Read(words, context.screen);
}

// A first word that misses a verb of the lexicon by a typo is that verb ("enlarg figure 1", "shwo the
// figures"), before any reader looks, so that no reader takes the clause on its other words.
Words mend_leading_verb(Words words) {
  // "list the topics" asks, as "tell" and "name" do: no typo of "lift".
  if (words.empty() || intent_listed(words[0].lower, intent_known_verbs()) ||
      intent_listed(words[0].lower, {"list", "tell", "name"}))
    return words;
  if (const auto verb = intent_typo_of(words[0].lower, intent_known_verbs())) {
    words[0] = intent_word(*verb);
    return words;
  }
  // "recalcualte", "recomptue it": a command of one word (computing, putting the example back) mistyped.
  // The phrase tables are fixed: the list is made once.
  static const std::vector<std::string_view> commands = [] {
    std::vector<std::string_view> one_word;
    for (auto phrases : {intent_compute_phrases(), intent_reset_phrases()})
      for (std::string_view phrase : phrases)
        if (phrase.find(' ') == std::string_view::npos && !intent_listed(phrase, intent_known_verbs())) one_word.push_back(phrase);
    return one_word;
  }();
  if (intent_listed(words[0].lower, commands)) return words;
  if (const auto command = intent_typo_of(words[0].lower, std::span<const std::string_view>(commands))) {
    words[0] = intent_word(*command);
    return words;
  }
  // "wats the ndvi": a question word mistyped, where the word typed is no English word of its own ("were").
  if (!intent_listed(words[0].lower, intent_stop_words()) && !intent_listed(words[0].lower, {"were", "whole", "witch"}))
    if (const auto opener = intent_typo_of(words[0].lower, intent_question_openers())) words[0] = intent_word(*opener);
  return words;
}

// "open three sites instead of two" on a page that counts what it opens ("number of facilities to
// open"): the verb is the page's own and the count its input, where the noun after the count is the
// input's counted noun, a word of its meaning or one that follows its symbol where the catalog says what
// the page is for ("the p facility sites").
std::optional<IntentAnswer> count_to_open(const Words& words, const IntentScreen& screen) {
  if (screen.view != "capability" || words.size() < 3 || words[0].lower != "open" || !screen.capability_open)
    return std::nullopt;
  const std::optional<WrittenNumber> number = written_number_at(words, 1);
  if (!number || number->unit || 1 + number->used >= words.size()) return std::nullopt;
  const std::size_t noun = 1 + number->used;
  // After the noun, nothing, or the count it replaces: "instead of two", "rather than 2".
  const Words after = intent_words_between(words, noun + 1, words.size());
  if (!after.empty()) {
    const bool replacing = after.size() >= 3 && intent_listed(after[0].lower, {"instead", "rather"}) &&
                           intent_listed(after[1].lower, {"of", "than"}) && written_number_at(after, 2) &&
                           2 + written_number_at(after, 2)->used == after.size();
    if (!replacing) return std::nullopt;
  }
  const std::string key = intent_word_key(words[noun].lower);
  std::vector<std::string> purpose;
  if (const auto parts = intent_split_open(*screen.capability_open))
    if (const CapData* entry = intent_catalog_entry(parts->first, parts->second)) {
      std::string word;
      for (char c : unicode::lower(entry->purpose) + " ")
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') word += c;
        else if (!word.empty()) purpose.push_back(std::exchange(word, {}));
    }
  for (const IntentField& f : screen.fields) {
    if (f.type != "integer") continue;
    const std::vector<std::string> meaning = intent_text_keys(f.meaning);
    if (std::find(meaning.begin(), meaning.end(), intent_word_key("open")) == meaning.end()) continue;
    bool counted = std::find(meaning.begin(), meaning.end(), key) != meaning.end();
    const std::string symbol = unicode::lower(f.symbol);
    for (std::size_t i = 0; i + 1 < purpose.size() && !counted; ++i)
      if (purpose[i] == symbol)
        for (std::size_t j = i + 1; j < purpose.size() && j <= i + 2; ++j) counted = counted || intent_word_key(purpose[j]) == key;
    if (counted) return intent_set_answer(f, *number);
  }
  return std::nullopt;
}

// Every content word of the clause is a word of the capability's title or key.
bool names_page_wholly(const Words& words, std::string_view model, std::string_view capability) {
  std::vector<std::string> query;
  for (const IntentWord& word : words) query.push_back(word.lower);
  query = intent_query_keys(intent_content_words(query));
  if (query.empty()) return false;
  for (const IndexModel& index : data_model_index())
    if (index.id == model)
      for (const IndexTopic& topic : index.topics)
        for (const IndexCap& cap : topic.caps)
          if (cap.id == capability) {
            const std::vector<std::string> own = intent_text_keys(cap.title + " " + cap.id);
            // "2SFCA", which the words cut as a number and a name: the name written whole.
            if (words.size() == 2 && !words[0].typed.empty() && std::all_of(words[0].typed.begin(), words[0].typed.end(), ascii_digit)) {
              const std::vector<std::string> whole = intent_text_keys(words[0].typed + words[1].typed);
              if (whole.size() == 1 && std::find(own.begin(), own.end(), whole[0]) != own.end()) return true;
            }
            return std::all_of(query.begin(), query.end(), [&](const std::string& key) {
              return std::find(own.begin(), own.end(), key) != own.end();
            });
          }
  return false;
}

// "where do I work out how fast density drops from the centre?", "where can we thin out a line": asking
// where someone does something asks for the page that does it, as "show me where I ..." does.
std::optional<Words> where_to_do(const Words& words) {
  if (words.size() < 5 || words[0].lower != "where" ||
      !intent_listed(words[1].lower, {"do", "can", "could", "would", "should", "shall"}) ||
      !intent_listed(words[2].lower, {"i", "we", "you", "one"}))
    return std::nullopt;
  Words shown = intent_sentence_words("show me where");
  shown.insert(shown.end(), words.begin() + 2, words.end());
  return shown;
}

// The words after a verb of opening that describe the page asked for: without the words of asking
// ("thing", "calculator", "I want"), typed as they are or one edit off ("calculater").
Words describing_words(const Words& words) {
  const std::size_t from = intent_leading_phrase_words(words, intent_open_verbs()).value_or(0);
  Words describing;
  for (std::size_t i = from; i < words.size(); ++i) {
    const std::string& lower = words[i].lower;
    const bool asking = std::any_of(intent_asking_words().begin(), intent_asking_words().end(), [&](std::string_view a) {
      return lower == a || (lower.size() >= 5 && a.size() >= 5 && intent_same_or_typo(lower, a));
    });
    if (!asking) describing.push_back(intent_without_apostrophes(words[i]));
  }
  return describing;
}

// Whether the describing words speak of the open page: half of them or more are words of its title, an
// input (symbol, meaning or choice), an output or a figure. "show me the hilshade calculater" on the slope
// page names nothing of it; "the upstream area draining to an outlet cell" on the geohash page only a
// "cell".
bool names_part_of_page(const Words& describing, IntentScreen& screen) {
  std::string text = screen.capability_name;
  for (const IntentField& field : screen.fields) {
    text += " " + field.symbol + " " + field.meaning;
    for (const std::string& choice : field.choices) text += " " + choice;
  }
  if (const auto open = screen.capability_open ? intent_split_open(*screen.capability_open) : std::nullopt)
    if (const CapData* entry = intent_catalog_entry(open->first, open->second))
      for (const Output& output : entry->outputs) text += " " + output.symbol + " " + output.meaning;
  intent_screen_figure_titles(screen);
  for (const std::string& title : screen.figure_titles) text += " " + title;
  const std::vector<std::string> own = intent_text_keys(text);
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(intent_lower_forms(describing)));
  const auto held = std::count_if(keys.begin(), keys.end(), [&](const std::string& key) {
    return std::find(own.begin(), own.end(), key) != own.end();
  });
  return held > 0 && 2 * static_cast<std::size_t>(held) >= keys.size();
}

// Every content word of the clause is a word of the capability's title, or one edit from one of five
// letters or more ("hilshade"): a near spelling of the page's own name, never other words ("weather" is
// two edits from "water").
bool names_page_nearly(const Words& words, std::string_view model, std::string_view capability) {
  const CapData* entry = intent_catalog_entry(model, capability);
  if (!entry) return false;
  const std::vector<std::string> own = intent_text_keys(entry->name);
  std::vector<std::string> title(1);
  for (char c : unicode::lower(entry->name))
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) title.back() += c;
    else if (!title.back().empty()) title.emplace_back();
  std::vector<std::string> lower;
  for (const IntentWord& word : words) lower.push_back(word.lower);
  const std::vector<std::string> content = intent_content_words(lower);
  return !content.empty() && std::all_of(content.begin(), content.end(), [&](const std::string& word) {
    const std::string key = intent_word_key(word);
    return std::find(own.begin(), own.end(), key) != own.end() ||
           (word.size() >= 5 && std::any_of(title.begin(), title.end(), [&](const std::string& t) {
              const std::optional<std::size_t> edits = ask_typo_edits(word, t);
              return t.size() >= 5 && edits && *edits <= 1;
            }));
  });
}

std::optional<IntentActions> choices_said_alone(const Words& clause, const IntentScreen& screen);

// One clause reader: its name, what it takes, and the reader.
struct ClauseReaderRow {
  std::string_view name;
  std::string_view takes;
  ClauseReader read;
};

// The clause readers in the order a clause is offered to them: the first that takes it answers, so a
// reader stands before any that would take its clauses on their other words.
const std::vector<ClauseReaderRow>& clause_readers() {
  static const std::vector<ClauseReaderRow> readers = {
      {"help", "a request for help, and a request the window refuses whole",
       [](const Words& words, ClauseContext& c) -> IntentAnswer {
         if (intent_is_help_phrase(intent_join_lower(words))) return IntentActions{{}, intent_help_text(c.screen)};
         if (auto refused = intent_refuse(words, c.screen)) return IntentMessage{*refused};
         return IntentNotMine{};
       }},
      {"quit", "quitting the program", window<intent_read_quit>},
      {"home", "going to the start page", window<intent_read_home>},
      {"navigation", "showing, hiding or toggling the navigation", window<intent_read_nav>},
      {"window talk", "questions about the window itself (its theme, the page open) and its banner",
       [](const Words& words, ClauseContext& c) { return intent_read_window_talk(words, c.screen); }},
      {"theme", "the dark or light theme", window<intent_read_theme>},
      {"about", "the About box, also asked as a question", replying<intent_read_about>},
      {"version", "the program's version, also asked as a question", replying<intent_read_version>},
      {"screenshot", "a picture of the window or of one part of it", window<intent_read_screenshot>},
      // Before the copy: "copy the table into excel" names a file the window does not write.
      {"cannot do", "files and drawings the window does not make, with what it can do",
       window<intent_read_cannot_do_on>},
      {"copy", "copying the answer", window<intent_read_copy>},
      {"close", "closing the enlarged figure, the About box or the banner, and going back",
       window<intent_read_close>},
      {"page facts", "questions about the page: its title, inputs, model and capabilities",
       [](const Words& words, ClauseContext& c) { return intent_read_page_facts(words, c.screen); }},
      {"compute or reset", "computing the page again, and resetting it to its worked example",
       [](const Words& words, ClauseContext& c) {
         IntentAnswer one = intent_read_reset_input(words, c.screen);
         return std::holds_alternative<IntentNotMine>(one) ? intent_read_compute_reset(words, c.screen.view) : one;
       }},
      {"tab", "the inputs, figures and explanation tabs and the worked example",
       [](const Words& words, ClauseContext& c) { return intent_read_tab(words, c.screen); }},
      {"screen question", "a question answered from the values on the page",
       [](const Words& words, ClauseContext& c) {
         // A question after a set of the same sentence is answered with the values the page will show.
         if (intent_asks_something(words)) refresh_answer(c);
         return intent_read_screen_question(words, c.screen);
       }},
      {"choose", "a page of the search's list by its number or name",
       [](const Words& words, ClauseContext& c) { return intent_read_choose(words, c.screen); }},
      {"zoom", "zooming in or out on a page with a zoom input",
       [](const Words& words, ClauseContext& c) { return intent_read_zoom(words, c.screen); }},
      {"change", "changing an input from the value on screen (double, add, minus)",
       [](const Words& words, ClauseContext& c) { return intent_read_change(words, c.screen); }},
      {"set", "setting an input, a choice or a flag after a set verb",
       [](const Words& words, ClauseContext& c) { return intent_read_set(words, c.screen); }},
      {"values", "several inputs named with their values in one clause",
       [](const Words& words, ClauseContext& c) { return intent_read_values(words, c.screen); }},
      {"bare choice", "a choice of the page named without a verb, or its none after no",
       [](const Words& words, ClauseContext& c) { return intent_read_bare_choice(words, c.screen); }},
      {"quantity by kind", "a quantity whose unit fits one input of the page",
       [](const Words& words, ClauseContext& c) { return intent_read_quantity_by_kind(words, c.screen); }},
      {"figure navigation", "showing, enlarging and stepping through the figures",
       [](const Words& words, ClauseContext& c) -> IntentAnswer {
         IntentAnswer answer = intent_read_figure_nav(words, c.screen);
         // "open the web map tile": "map" and "image" are words of page names too; words that name a page
         // wholly, and no noun that names only a figure, open that page rather than miss a figure.
         if (!std::holds_alternative<IntentMessage>(answer) || words.size() < 2 ||
             intent_has_any_word(words, intent_figure_only_nouns()) || !intent_listed(words[0].lower, intent_window_verbs()))
           return answer;
         IntentAnswer opened = intent_read_open(words, c.later_symbols, true);
         const auto* actions = std::get_if<IntentActions>(&opened);
         const auto* open = actions && actions->actions.size() == 1 ? std::get_if<act::Open>(&actions->actions.front()) : nullptr;
         const Words named(words.begin() + 1, words.end());
         if (open && open->capability && names_page_wholly(named, open->model, *open->capability)) return opened;
         // After a verb that only opens, words that say what another page is for or gives ("open the one
         // about which store shoppers are likely to pick") describe that page, not a figure of this one.
         // The words that lead or join the description ("the one about", "that are") say nothing of it.
         Words described;
         for (const IntentWord& w : named)
           if (!intent_listed(w.lower, {"one", "page", "capability", "calculator", "tool", "about", "that", "which",
                                        "where", "whose", "are", "was", "were"}))
             described.push_back(w);
         const bool elsewhere = open && open->capability &&
                                c.screen.capability_open != open->model + "/" + *open->capability &&
                                intent_leading_phrase_words(words, intent_plain_open_verbs()) &&
                                catalog_holds_most(*open, described);
         return elsewhere ? opened : answer;
       }},
      {"scroll", "scrolling the page or a part of it",
       [](const Words& words, ClauseContext& c) {
         // "explanation tab, from the top": the tab just named, even where every part shows at once.
         return intent_read_scroll(words, c.screen.view, c.screen.tab_named.empty() ? c.screen.tab : c.screen.tab_named);
       }},
      {"resize", "resizing the window", [](const Words& words, ClauseContext&) { return intent_read_resize(words); }},
      {"wait", "waiting", [](const Words& words, ClauseContext&) { return intent_read_wait(words); }},
      {"solve for", "the quantity to find on a page that finds one",
       [](const Words& words, ClauseContext& c) { return intent_read_solve_for(words, c.screen); }},
      {"work out", "running again, and working out a value of the page",
       [](const Words& words, ClauseContext& c) { return intent_read_work_out(words, c.screen); }},
      {"figure question", "questions about the page's figures",
       [](const Words& words, ClauseContext& c) { return intent_read_figure_question(words, c.screen); }},
      {"where values", "where and which questions answered by the page's values",
       [](const Words& words, ClauseContext& c) { return intent_read_where_values(words, c.screen); }},
      // Late and before the catalogue: "I want 7 characters of precision" on a page sets its input.
      {"value by meaning", "one value beside words that name an input of the page by what it is",
       [](const Words& words, ClauseContext& c) { return intent_read_value_by_meaning(words, c.screen); }},
      {"search", "searching the capabilities",
       [](const Words& words, ClauseContext& c) { return intent_read_search(words, c.screen.view); }},
      {"page use", "using or showing something of the open page",
       [](const Words& words, ClauseContext& c) { return intent_read_page_use(words, c.screen); }},
      {"open", "opening a capability or a model by its name",
       [](const Words& typed, ClauseContext& c) -> IntentAnswer {
         if (std::optional<IntentAnswer> counted = count_to_open(typed, c.screen)) return std::move(*counted);
         // Asked where to do something, only a page found answers: anything else is left to the readers of
         // questions.
         const std::optional<Words> asked_where = where_to_do(typed);
         const Words& words = asked_where ? *asked_where : typed;
         // "catchment area in hectares?": words without a verb that name a value of the open page ask for
         // it, though another page's name holds them too.
         if (c.screen.view == "capability" && !words.empty() && !intent_listed(words.front().lower, intent_window_verbs()) &&
             !intent_is_set_verb(words.front().lower)) {
           const IntentAnswer asked = intent_read_terse_question(words, c.screen);
           if (const auto* replied = std::get_if<IntentActions>(&asked);
               replied && replied->actions.empty() && replied->reply && !replied->reply->starts_with("Which one"))
             return IntentAnswer{IntentNotMine{}};
         }
         IntentAnswer answer = intent_read_open(words, c.later_symbols, c.screen.view == "capability");
         // "show me the zipf thing for city sizes": a verb that may mean the open page's parts leaves it for
         // the page the words name, where they name no part of this one and name that page (its title
         // nearly, or what its catalog says of it).
         if (c.screen.view == "capability" && std::holds_alternative<IntentMessage>(answer)) {
           const Words describing = describing_words(words);
           if (!describing.empty() && !names_part_of_page(describing, c.screen)) {
             IntentAnswer elsewhere = intent_read_open(words, c.later_symbols, false);
             const auto* taken = std::get_if<IntentActions>(&elsewhere);
             const auto* open = taken && taken->actions.size() == 1 ? std::get_if<act::Open>(&taken->actions.front()) : nullptr;
             if (open && open->capability && c.screen.capability_open != open->model + "/" + *open->capability &&
                 (names_page_nearly(describing, open->model, *open->capability) || catalog_holds_most(*open, describing)))
               answer = std::move(elsewhere);
           }
         }
         const auto* actions = std::get_if<IntentActions>(&answer);
         if (const auto* open = actions && actions->actions.size() == 1 ? std::get_if<act::Open>(&actions->actions.front()) : nullptr)
           if (std::optional<IntentAnswer> carried = open_with_carried(words, *open, c.screen, [&](const Words& fewer) {
                 IntentAnswer again = intent_read_open(fewer, c.later_symbols, c.screen.view == "capability");
                 const auto* taken = std::get_if<IntentActions>(&again);
                 const auto* reopened = taken && taken->actions.size() == 1 ? std::get_if<act::Open>(&taken->actions.front()) : nullptr;
                 return reopened ? std::optional<act::Open>(*reopened) : std::nullopt;
               }))
             return std::move(*carried);
         if (asked_where) {
           const auto* taken = std::get_if<IntentActions>(&answer);
           const Action* one = taken && taken->actions.size() == 1 ? &taken->actions.front() : nullptr;
           const auto* open = one ? std::get_if<act::Open>(one) : nullptr;
           // The page open is no page found: "where can i see the central meridian?" asks of it.
           const bool found = (open && open->capability && c.screen.capability_open != open->model + "/" + *open->capability) ||
                              (one && c.screen.view != "capability" && std::holds_alternative<act::Search>(*one));
           if (!found) return IntentNotMine{};
         }
         return answer;
       }},
      // Late, so that no clause another reader takes is read as one: "the p value", "expected G".
      {"terse question", "a value of the answer named alone",
       [](const Words& words, ClauseContext& c) -> IntentAnswer {
         // "row standardize them again" names a choice and asks nothing: it sets the choice.
         if (std::optional<IntentActions> chosen = choices_said_alone(words, c.screen)) return std::move(*chosen);
         refresh_answer(c);
         return intent_read_terse_question(words, c.screen);
       }},
      // Off a capability page a bare name opens its page ("hillshade", "clark evans ratio") when it names
      // one page clearly; a list of close names stays for a verb to ask for.
      {"bare name", "off a capability page, a capability's own name without a verb",
       [](const Words& words, ClauseContext& c) -> IntentAnswer {
         if (c.screen.view == "capability" || words.empty() || words.size() > 8) return IntentNotMine{};
         Words opened = words;
         opened.insert(opened.begin(), intent_word("open"));
         IntentAnswer answer = intent_read_open(opened, c.later_symbols, false);
         const auto* actions = std::get_if<IntentActions>(&answer);
         if (!actions) {
           // "geohash": several pages of that name, asked about as "open geohash" asks.
           const std::vector<SearchHit> hits = search_capabilities(intent_join_typed(words), 1);
           const bool named = std::holds_alternative<IntentMessage>(answer) && !hits.empty() &&
                              names_page_wholly(words, hits.front().model_id, hits.front().key);
           return named ? answer : IntentNotMine{};
         }
         if (actions->actions.size() != 1) return IntentNotMine{};
         // Without a verb the name must be the page's own words, never a near spelling: "the weather".
         if (const auto* open = std::get_if<act::Open>(&actions->actions.front()))
           return open->capability && (names_page_wholly(words, open->model, *open->capability) ||
                                       names_page_nearly(words, open->model, *open->capability))
                      ? answer
                      : IntentNotMine{};
         if (const auto* search = std::get_if<act::Search>(&actions->actions.front())) {
           const std::vector<SearchHit> hits = search_capabilities(search->query, 1);
           if (!hits.empty() && names_page_wholly(words, hits.front().model_id, hits.front().key)) return answer;
         }
         return IntentNotMine{};
       }},
  };
  return readers;
}

IntentAnswer first_answer(const Words& clause, ClauseContext& context) {
  for (const ClauseReaderRow& reader : clause_readers()) {
    IntentAnswer answer = reader.read(clause, context);
    if (!std::holds_alternative<IntentNotMine>(answer)) return answer;
  }
  return IntentNotMine{};
}

// Words that wish for a value or a choice without a verb of setting: "what about plate carrée", "let's
// use 2 columns", "choose sinusoidal" where no list of results waits for a number; going back to a value
// ("go back to mollweide") wishes for it too.
constexpr std::string_view k_wish_leads[] = {"what about", "how about", "let's use", "lets use", "let's try",
                                             "lets try",   "let's go with", "go with", "choose",   "pick",
                                             "select",     "opt for",  "go for"};

// An answer that only sets inputs: what a clause read again in other words must come to.
bool sets_only(const IntentAnswer& answer) {
  const auto* sets = std::get_if<IntentActions>(&answer);
  return sets && !sets->reply && !sets->actions.empty() &&
         std::all_of(sets->actions.begin(), sets->actions.end(), [](const Action& a) { return std::holds_alternative<act::Set>(a); });
}

// The clause read with "use" for its wishing lead, when that reads as values set and nothing else; a
// value gone back to is also read alone ("back to 2 columns").
std::optional<IntentAnswer> read_as_wished(const Words& clause, ClauseContext& context) {
  std::optional<std::size_t> lead = intent_leading_phrase_words(clause, k_wish_leads);
  const bool going_back = !lead;
  if (going_back) lead = intent_leading_phrase_words(clause, intent_going_back_phrases());
  if (!lead || *lead >= clause.size()) return std::nullopt;
  if (context.screen.view == "capability") {
    Words used = {intent_word("use")};
    used.insert(used.end(), clause.begin() + static_cast<std::ptrdiff_t>(*lead), clause.end());
    while (used.size() > 1 && intent_listed(used.back().lower, {"?", "!", "."})) used.pop_back();
    IntentAnswer again = first_answer(used, context);
    if (sets_only(again)) return again;
  }
  if (!going_back) return std::nullopt;
  IntentAnswer again = first_answer(intent_words_between(clause, *lead, clause.size()), context);
  if (sets_only(again)) return again;
  return std::nullopt;
}

IntentAnswer read_clause_alone(const Words& clause, ClauseContext& context);

// Two stretches of a clause each read alone: their sets together, when both only set inputs and no input
// twice.
std::optional<IntentAnswer> sides_apart(const Words& before, const Words& after, ClauseContext& context) {
  constexpr int k_most_splits = 3;  // "from 35.68, 139.69 go 1000 km at azimuth 270" splits twice
  if (context.splits >= k_most_splits) return std::nullopt;
  ++context.splits;
  IntentAnswer first = read_clause_alone(before, context);
  IntentAnswer second = IntentNotMine{};
  if (sets_only(first)) {
    // The second side reads after the first as a later clause would: "0 N at 75 W" is one point.
    const std::optional<std::string> last = context.screen.last_set_input;
    context.screen.last_set_input = std::get<act::Set>(std::get<IntentActions>(first).actions.back()).input;
    second = read_clause_alone(after, context);
    context.screen.last_set_input = last;
  }
  --context.splits;
  if (!sets_only(first) || !sets_only(second)) return std::nullopt;
  auto& planned = std::get<IntentActions>(first).actions;
  for (const Action& a : std::get<IntentActions>(second).actions) {
    if (std::any_of(planned.begin(), planned.end(), [&](const Action& b) { return std::get<act::Set>(b).input == std::get<act::Set>(a).input; }))
      return std::nullopt;
    planned.push_back(a);
  }
  return first;
}

// "convert 77.25 W": where the page's one angle is no latitude or longitude of its own and a choice says
// which it is, a hemisphere after the value signs it and sets that choice; other words only say to set it.
std::optional<IntentAnswer> hemisphere_names_axis(const Words& clause, const IntentScreen& screen) {
  if (screen.view != "capability") return std::nullopt;
  const IntentField* angle = nullptr;
  const IntentField* axis = nullptr;
  for (const IntentField& f : screen.fields) {
    if (intent_names_coordinate(f, true) || intent_names_coordinate(f, false)) return std::nullopt;
    const auto has = [&](std::string_view c) {
      return std::any_of(f.choices.begin(), f.choices.end(), [&](const std::string& x) { return unicode::lower(x) == c; });
    };
    if (f.type == "choice" && has("latitude") && has("longitude")) {
      if (axis) return std::nullopt;
      axis = &f;
    } else if (intent_is_scalar(f) && intent_in_plain_degrees(f)) {
      if (angle) return std::nullopt;
      angle = &f;
    }
  }
  if (!angle || !axis) return std::nullopt;
  std::optional<WrittenNumber> value;
  std::optional<char> letter;
  for (std::size_t i = 0; i < clause.size(); ++i) {
    std::optional<WrittenNumber> number = written_number_at(clause, i);
    if (!number) {
      if (!intent_is_set_verb(clause[i].lower) &&
          !intent_listed(clause[i].lower, {"convert", "the", "angle", "value", "to", "into", "dms", "please", "it", "is", "of", "as"}))
        return std::nullopt;
      continue;
    }
    // "33.9 S": the hemisphere letter read as a unit (seconds) is the hemisphere.
    if (number->unit && number->used > 1 && intent_is_hemisphere(clause[i + number->used - 1].lower)) {
      number->unit.reset();
      --number->used;
    }
    std::size_t h = i + number->used;
    if (value || (number->unit && *number->unit != "deg")) return std::nullopt;
    if (h < clause.size() && intent_listed(clause[h].lower, {"\u00b0", "deg", "degree", "degrees"})) ++h;
    if (h >= clause.size() || !intent_is_hemisphere(clause[h].lower)) return std::nullopt;
    letter = intent_sign_by_hemisphere(*number, clause[h].lower);
    value = std::move(number);
    i = h;
  }
  if (!value) return std::nullopt;
  IntentActions planned;
  planned.actions.push_back(intent_set_action(angle->symbol, value->text, std::nullopt));
  const std::string_view meant = *letter == 'n' || *letter == 's' ? "latitude" : "longitude";
  for (const std::string& choice : axis->choices)
    if (unicode::lower(choice) == meant) planned.actions.push_back(intent_set_action(axis->symbol, choice, std::nullopt));
  return IntentAnswer{std::move(planned)};
}

constexpr std::string_view k_craft[] = {"satellite", "plane", "aircraft", "airplane", "drone", "balloon",
                                        "rocket", "spacecraft", "helicopter", "uav", "sat"};

bool has_target(const IntentScreen& screen) {
  return std::any_of(screen.fields.begin(), screen.fields.end(), [](const IntentField& f) {
    return std::find(f.meaning_keys.begin(), f.meaning_keys.end(), "target") != f.meaning_keys.end();
  });
}

IntentAnswer read_clause_alone(const Words& clause, ClauseContext& context) {
  IntentAnswer answer = first_answer(clause, context);
  if (std::holds_alternative<IntentActions>(answer)) return answer;
  if (std::optional<IntentAnswer> used = read_as_wished(clause, context)) return std::move(*used);
  // "satellite over 0N 19.2E": a craft seen from the page's observer is its target, wherever it stands.
  if (context.screen.view == "capability" && has_target(context.screen) && intent_has_any_word(clause, k_craft)) {
    Words targeted = clause;
    for (IntentWord& w : targeted)
      if (intent_listed(w.lower, k_craft)) w = intent_word("target");
    IntentAnswer again = read_clause_alone(targeted, context);
    if (sets_only(again)) return again;
  }
  // "estimate it at x 5", "put the point at 10 north 20 east": words that name no input before "at" or
  // "on" only say where the values go.
  if (context.screen.view == "capability") {
    const auto at = std::find_if(clause.begin(), clause.end(), [](const IntentWord& w) { return intent_listed(w.lower, {"at", "on"}); });
    const Words before(clause.begin(), at);
    // Words of a role or of an input's meaning say which values: "end at 40.7 N 74 W" is no start point.
    // Worked out only for a clause with words before and after its "at".
    const auto names_nothing = [&] {
      std::vector<std::string> meant = {"start", "origin", "begin", "source", "depart", "end", "destin", "finish",
                                        "target", "arriva", "observ", "centre", "center"};
      for (const IntentField& f : context.screen.fields)
        for (std::string& key : intent_text_keys(f.meaning + " " + f.symbol)) meant.push_back(std::move(key));
      return std::none_of(before.begin(), before.end(), [&](const IntentWord& w) {
        return std::find(meant.begin(), meant.end(), intent_word_key(w.lower)) != meant.end();
      });
    };
    // "52.37N 4.9E at zoom 12": values before "at" are values, not a place to drop.
    const auto holds_values = [&] {
      for (std::size_t i = 0; i < before.size(); ++i)
        if (written_number_at(before, i) || intent_point_word(before[i].typed)) return true;
      return false;
    };
    if (at != clause.end() && at + 1 != clause.end() && !before.empty() && !intent_asks_something(clause)) {
      const Words rest(at + 1, clause.end());
      // "tangent plane at 60N 20W" on a page of two points: words that name neither leave the point asked.
      if (!holds_values() && names_nothing() && !intent_point_unnamed(clause, context.screen)) {
        IntentAnswer again = first_answer(rest, context);
        if (sets_only(again)) return again;
      } else if (holds_values()) {
        // "52.37N 4.9E at zoom 12": values on both sides, each side read alone, for inputs of its own.
        if (std::optional<IntentAnswer> both = sides_apart(before, rest, context)) return std::move(*both);
        // "7.3 cm on a 1:25000 map": some values are read only with their "on" or "at".
        if (std::optional<IntentAnswer> both = sides_apart(before, Words(at, clause.end()), context)) return std::move(*both);
      }
      // "observer on 0 N at 30 W": a later "at" after values splits the clause the same.
      for (auto later = at + 1; later + 1 < clause.end() && !intent_asks_something(clause); ++later) {
        if (!intent_listed(later->lower, {"at"})) continue;
        const Words first(clause.begin(), later);
        if (!std::any_of(first.begin(), first.end(), [](const IntentWord& w) { return written_is_numeral(w.lower); })) continue;
        if (std::optional<IntentAnswer> both = sides_apart(first, Words(later + 1, clause.end()), context)) return std::move(*both);
        break;
      }
    }
    // "head 240 degrees for 2000 km", "sail due east 250 km from 48.1 N 11.6 E": a stretch of values,
    // then another led by "for", "from" or "with", each read alone with its leading word.
    // A number in words counts ("zoom level fifteen for 40.7 N 74.0 W"), but not "one" or an article.
    const auto numeral = [](const IntentWord& w) {
      return written_is_numeral(w.lower) || intent_point_word(w.typed) ||
             (w.lower != "one" && !written_is_article(w.lower) && written_number_at({w}, 0).has_value());
    };
    for (auto lead = clause.begin() + 1; lead + 1 < clause.end() && !intent_asks_something(clause); ++lead) {
      if (!intent_listed(lead->lower, {"for", "from", "with", "over"}) || !std::any_of(clause.begin(), lead, numeral) ||
          !std::any_of(lead + 1, clause.end(), numeral))
        continue;
      if (std::optional<IntentAnswer> both = sides_apart(Words(clause.begin(), lead), Words(lead, clause.end()), context))
        return std::move(*both);
      // "the satellite sits at 35,786 km over 0 N 20 W": the subject before the first value is the second
      // stretch's subject too.
      auto subject_end = std::find_if(clause.begin(), lead, numeral);
      while (subject_end != clause.begin() && intent_listed((subject_end - 1)->lower, intent_linking_prepositions())) --subject_end;
      if (subject_end != clause.begin()) {
        Words second(clause.begin(), subject_end);
        second.insert(second.end(), lead, clause.end());
        if (std::optional<IntentAnswer> both = sides_apart(Words(clause.begin(), lead), second, context))
          return std::move(*both);
      }
      break;
    }
    // "from (35.68, 139.69) go 1000 km": the first point ends the words it closes, and what follows is
    // read alone (where it holds another point, that one splits it in turn).
    for (std::size_t p = 0; p + 1 < clause.size(); ++p) {
      if (!intent_point_word(clause[p].typed)) continue;
      if (!intent_asks_something(clause))
        if (std::optional<IntentAnswer> both = sides_apart(Words(clause.begin(), clause.begin() + static_cast<std::ptrdiff_t>(p + 1)),
                                                           Words(clause.begin() + static_cast<std::ptrdiff_t>(p + 1), clause.end()), context))
          return std::move(*both);
      break;
    }
    if (std::optional<IntentAnswer> signed_axis = hemisphere_names_axis(clause, context.screen)) return std::move(*signed_axis);
  }
  // "the sun 45 degrees up", "35786 km high": a height word after a value says what the value is, and
  // the value is read without it.
  if (clause.size() >= 3 && intent_listed(clause.back().lower, {"up", "high", "aloft", "overhead"}) &&
      written_number_at(clause, clause.size() - 2) == std::nullopt) {
    const Words bare(clause.begin(), clause.end() - 1);
    for (std::size_t i = 0; i < bare.size(); ++i)
      if (const auto number = written_number_at(bare, i); number && i + number->used == bare.size()) {
        IntentAnswer again = first_answer(bare, context);
        if (std::holds_alternative<IntentActions>(again)) return again;
        // "30 degrees high": an angle that is high is the one angle of the page above the horizon.
        if (number->unit == "deg" && context.screen.view == "capability") {
          const IntentField* above = nullptr;
          for (const IntentField& f : context.screen.fields)
            if (intent_is_scalar(f) && intent_in_plain_degrees(f) &&
                std::any_of(f.meaning_keys.begin(), f.meaning_keys.end(),
                            [](const std::string& k) { return intent_listed(k, {"altitu", "elevat"}); })) {
              above = above ? nullptr : &f;
              if (!above) break;
            }
          if (above) return intent_set_answer(*above, *number);
        }
      }
  }
  // "the target sits 35786 km up", "the observer is 6 ft tall": words that name an input by its meaning,
  // a verb of being and the value, a word of height after it naming the height: read as the name, then
  // "height" where a word of height says so, then the value.
  if (context.screen.view == "capability" && clause.size() >= 3) {
    Words named;
    std::optional<std::size_t> value_at;
    bool height = false;
    bool one_value = true;  // a word after the value that is no height word: not this form
    for (std::size_t i = 0; i < clause.size() && one_value; ++i) {
      if (const auto number = written_number_at(clause, i); number && !value_at) {
        value_at = named.size();
        for (std::size_t k = 0; k < number->used; ++k) named.push_back(clause[i + k]);
        i += number->used - 1;
      } else if (value_at && intent_listed(clause[i].lower, {"up", "high", "tall", "aloft", "overhead", "above", "altitude"})) {
        height = true;
      } else if (value_at && intent_listed(clause[i].lower, {"the", "ground", "sea", "level"})) {
      } else if (!value_at && intent_listed(clause[i].lower, {"flies", "flying", "orbits", "orbiting", "hovers", "hovering"})) {
        height = true;  // "the drone flies at 400 ft": a height however no word after the value says so
      } else if (!value_at && intent_listed(clause[i].lower, {"is", "sits", "stands", "lies", "will", "be", "was", "at",
                                                               "the", "a", "an", "'s"})) {
      } else if (value_at) {
        one_value = false;  // read on below, typos mended ("lattitude 78.2 longitude 15.6")
      } else if (clause[i].lower.size() > 2 && clause[i].lower.ends_with("'s")) {
        named.push_back(intent_word(clause[i].typed.substr(0, clause[i].typed.size() - 2)));  // "the target's 15 ft tall"
      } else {
        named.push_back(clause[i]);
      }
    }
    if (one_value && value_at && *value_at > 0 && named.size() < clause.size()) {
      if (height) named.insert(named.begin() + static_cast<std::ptrdiff_t>(*value_at), intent_word("height"));
      // A craft seen from the page's observer is its target; elsewhere the craft names no input, its height
      // does ("the drone flies at 400 ft" where the height is the altitude).
      if (height) {
        for (std::size_t i = 0; i < *value_at && i < named.size(); ++i)
          if (intent_listed(named[i].lower, k_craft)) {
            if (has_target(context.screen)) {
              named[i] = intent_word("target");
            } else {
              named.erase(named.begin() + static_cast<std::ptrdiff_t>(i));
              --*value_at;
              --i;
            }
          }
      }
      IntentAnswer again = first_answer(named, context);
      if (sets_only(again)) return again;
    }
  }
  // A clause no reader took, or one refused, is read once more with its typos mended and the page's
  // names for its inputs; a refusal stands unless the mended clause plans.
  if (const std::optional<Words> mended = intent_mend_clause(clause, context.screen)) {
    IntentAnswer again = first_answer(*mended, context);
    if (std::holds_alternative<IntentActions>(again) || std::holds_alternative<IntentNotMine>(answer)) return again;
  }
  return answer;
}

// Words that lead from a choice to the values beside it, or from the values to it: "GRS80 with lat 8",
// "lat 52 on the GRS 80 ellipsoid".
// "decimal 123.456 its a longitude": a statement of the choice leads to it the same.
constexpr std::string_view k_beside_choice[] = {"with", "and", "at", "on", "using", "for", "of", "in", "the", "a", "an", "by",
                                                "its", "it's", "it", "is", "this", "that's", "thats"};

// The choices a clause names by their own words, each with where it is first written, and the clause
// without them: their words, their input's name written beside them, and the words that lead to them.
struct ChoicesNamed {
  std::vector<std::pair<std::size_t, Action>> sets;  // the first word of the choice, its set
  std::vector<std::string> inputs;
  Words rest;
  std::optional<IntentMessage> asked;  // two choices of one input that do not say which is meant
};

ChoicesNamed choices_named(const Words& clause, const IntentScreen& screen) {
  ChoicesNamed named;
  std::vector<bool> marked(clause.size(), false);
  // Where the page has a latitude or longitude, a hemisphere word beside a number signs it, and names no
  // choice; away from numbers it may ("south pole version: point at 70 S 60 E").
  const bool signs = std::any_of(screen.fields.begin(), screen.fields.end(), [](const IntentField& f) {
    return intent_names_coordinate(f, true) || intent_names_coordinate(f, false);
  });
  const auto numeral_at = [&](std::size_t i) {
    return i < clause.size() && (written_is_numeral(clause[i].lower) ||
                                 intent_listed(clause[i].lower, {"deg", "degree", "degrees", "\u00b0"}));
  };
  for (const IntentField& field : screen.fields) {
    if (field.type != "choice") continue;
    auto [read, words] = intent_choice_words(field, clause);
    if (signs)
      for (std::size_t i = 0; i < clause.size(); ++i)
        words[i] = words[i] && !(intent_is_hemisphere(clause[i].lower) && (numeral_at(i + 1) || (i > 0 && numeral_at(i - 1))));
    const auto first = std::find(words.begin(), words.end(), true);
    if (first == words.end()) continue;
    if (const auto* asked = std::get_if<IntentMessage>(&read)) {
      named.asked = *asked;
      return named;
    }
    const auto* value = std::get_if<std::string>(&read);
    if (!value) continue;
    // The input's own name written next to its choice: "the GRS 80 ellipsoid", "ellipsoid GRS80".
    std::vector<std::string> keys = field.meaning_keys;
    keys.push_back(intent_word_key(field.symbol));
    for (std::size_t i = 0; i < clause.size(); ++i) {
      if (!words[i]) continue;
      marked[i] = true;
      for (std::size_t j : {i + 1, i - 1})
        if (j < clause.size() && !words[j] && std::find(keys.begin(), keys.end(), intent_word_key(clause[j].lower)) != keys.end() &&
            !written_number_at(clause, j))
          marked[j] = true;
    }
    named.sets.emplace_back(static_cast<std::size_t>(first - words.begin()), intent_set_action(field.symbol, *value, std::nullopt));
    named.inputs.push_back(field.symbol);
  }
  for (std::size_t i = 0; i < clause.size(); ++i) {
    if (marked[i]) {
      while (!named.rest.empty() && intent_listed(named.rest.back().lower, k_beside_choice)) named.rest.pop_back();
      continue;
    }
    const bool after_choice = i > 0 && marked[i - 1];
    if ((after_choice || named.rest.empty()) && intent_listed(clause[i].lower, k_beside_choice)) {
      marked[i] = after_choice;
      continue;
    }
    named.rest.push_back(clause[i]);
  }
  return named;
}

// Words that may stand beside a choice's own words in a clause that only states it: "treat it as a
// longitude", "row standardize them again", "show sinusoidal".
constexpr std::string_view k_beside_stated_choice[] = {
    "again", "them",  "it",   "its",     "this",    "that",    "as",   "a",     "an",     "the",   "please",
    "instead", "now", "treat", "consider", "regard", "interpret", "count", "show", "display", "draw", "plot",
    "in",    "one",   "i",    "we",      "want",    "would",   "like", "to",    "be",     "is",    "are",
    "should", "just", "then", "also",    "too",     "rather",  "of",   "by",    "do",   "let's", "lets",
    "read",  "take",  "mark", "call",
    // "the south pole version", "spherical variant": a noun for one of the ways.
    "version", "variant", "aspect", "case", "option", "mode", "setting", "form", "kind", "type", "flavour", "flavor", "style"};

// The sets of the choices a clause names, when its other words only state them: set verbs, wishes, the
// words above and words of the named inputs' meanings; nothing for a question or any other word.
std::optional<IntentActions> choices_said_alone(const Words& clause, const IntentScreen& screen) {
  if (screen.view != "capability" || intent_asks_something(clause) || intent_has_any_word(clause, {"?"})) return std::nullopt;
  const ChoicesNamed named = choices_named(clause, screen);
  if (named.asked || named.sets.empty()) return std::nullopt;
  std::string meanings;
  for (const IntentField& f : screen.fields)
    if (std::find(named.inputs.begin(), named.inputs.end(), f.symbol) != named.inputs.end()) meanings += unicode::lower(f.meaning) + " ";
  for (const IntentWord& w : named.rest)
    if (!intent_is_set_verb(w.lower) && !intent_listed(w.lower, intent_wishing_words()) &&
        !intent_listed(w.lower, k_beside_stated_choice) && !(w.lower.size() >= 4 && meanings.find(w.lower) != std::string::npos))
      return std::nullopt;
  IntentActions chosen;
  for (const auto& [at, set] : named.sets) chosen.actions.push_back(set);
  return chosen;
}

// A clause may name choices of the page beside its values ("GRS80 with lat 8", "lat 52 lon 0 on GRS 80",
// "mercator at 60 north 20 east"), whichever reader took it: the choices are set where they are written,
// before or after the values, and the clause without them is read for the values alone. A choice is
// named by its own words, never by a digit inside another number, and a value no reader places asks
// back, never left unset under a plan done.
IntentAnswer choices_beside_values(const Words& clause, IntentAnswer answer, ClauseContext& context) {
  const IntentScreen& screen = context.screen;
  if (screen.view != "capability") return answer;
  auto* taken = std::get_if<IntentActions>(&answer);
  if (taken && (taken->actions.empty() || taken->reply)) return answer;
  std::vector<std::string> set_inputs;
  if (taken)
    for (const Action& action : taken->actions) {
      const auto* one = std::get_if<act::Set>(&action);
      if (!one) return answer;
      set_inputs.push_back(one->input);
    }
  ChoicesNamed named = choices_named(clause, screen);
  if (named.asked) return taken ? IntentAnswer{*named.asked} : answer;
  if (named.sets.empty()) return answer;
  // "use GRS 80", "use the GRS 80 ellipsoid at lat 8": a reader that took the choice's number for a value
  // of an input named by its letters refused what the choice's words plan.
  // "try the sinusoidal one", taken by no reader for its "one": the choices alone when nothing else is said.
  const bool refused = std::holds_alternative<IntentMessage>(answer);
  if (refused || std::holds_alternative<IntentNotMine>(answer)) {
    while (!named.rest.empty() && intent_is_set_verb(named.rest.front().lower)) named.rest.erase(named.rest.begin());
    std::erase_if(named.rest, [](const IntentWord& w) { return intent_listed(w.lower, intent_wishing_words()); });
    if (named.rest.empty()) {
      IntentActions chosen;
      for (auto& [at, set] : named.sets) chosen.actions.push_back(set);
      return chosen;
    }
    if (std::optional<IntentActions> chosen = choices_said_alone(clause, screen)) return std::move(*chosen);
  }
  // "the uniform one": a wish's "one" is no value; a point ("60 north 20 east") is.
  const auto value_word = [](const IntentWord& w) {
    return (w.lower != "one" && written_number_at({w}, 0).has_value()) || intent_point_word(w.typed);
  };
  const bool valued = std::any_of(named.rest.begin(), named.rest.end(), value_word);
  const auto is_named = [&](const std::string& input) {
    return std::find(named.inputs.begin(), named.inputs.end(), input) != named.inputs.end();
  };
  if (!valued) {
    // With no value beside the choices, a number a reader set came from their words ("the spherical one
    // rather than exponential" set the range the other choices' words name to 1): the choices alone.
    const bool number_set = std::any_of(set_inputs.begin(), set_inputs.end(), [&](const std::string& input) {
      const auto field = std::find_if(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) { return f.symbol == input; });
      return !is_named(input) && field != screen.fields.end() && intent_is_scalar(*field);
    });
    if (!number_set) return answer;
    IntentActions chosen;
    for (auto& [at, set] : named.sets) chosen.actions.push_back(set);
    return chosen;
  }
  // A reader that set the named choices and values besides planned the whole clause.
  if (taken && std::all_of(named.inputs.begin(), named.inputs.end(), [&](const std::string& input) {
        return std::find(set_inputs.begin(), set_inputs.end(), input) != set_inputs.end();
      }) && !std::all_of(set_inputs.begin(), set_inputs.end(), is_named))
    return answer;
  IntentAnswer values = read_clause_alone(named.rest, context);
  auto* placed = std::get_if<IntentActions>(&values);
  const bool only_values = placed && !placed->reply && !placed->actions.empty() &&
                           std::all_of(placed->actions.begin(), placed->actions.end(), [&](const Action& a) {
                             const auto* one = std::get_if<act::Set>(&a);
                             return one && !is_named(one->input);
                           });
  // Values a reader placed from the whole clause stand when the clause without the choices reads no more.
  if (!only_values && taken && std::none_of(set_inputs.begin(), set_inputs.end(), is_named)) {
    values = answer;
    placed = std::get_if<IntentActions>(&values);
  } else if (!only_values) {
    if (!taken || refused) return answer;
    return IntentMessage{fmt::format("\"{}\" sets {} and writes a value it does not place; say which input takes it "
                                     "(the inputs: {})",
                                     unicode::echo_cut(intent_join_typed(clause)), named.inputs.front(),
                                     intent_input_list(screen.fields))};
  }
  std::size_t first_value = clause.size();
  for (std::size_t i = 0; i < clause.size() && first_value == clause.size(); ++i)
    if (value_word(clause[i])) first_value = i;
  IntentActions planned;
  for (auto& [at, set] : named.sets)
    if (at < first_value) planned.actions.push_back(set);
  for (Action& action : placed->actions) planned.actions.push_back(std::move(action));
  for (auto& [at, set] : named.sets)
    if (at >= first_value) planned.actions.push_back(set);
  return planned;
}

IntentAnswer read_clause(const Words& typed, ClauseContext& context) {
  const Words clause = mend_leading_verb(typed);
  return choices_beside_values(clause, read_clause_alone(clause, context), context);
}

// The keys of a capability's own words: its title, id and topic.
std::vector<std::string> page_keys(std::string_view model, std::string_view capability) {
  for (const IndexModel& index : data_model_index())
    if (index.id == model)
      for (const IndexTopic& topic : index.topics)
        for (const IndexCap& cap : topic.caps)
          if (cap.id == capability) return intent_text_keys(cap.title + " " + cap.id + " " + topic.name);
  return {};
}

// Words beside a page's name that carry a value or name a choice of that page ("decode the geohash
// u33dc0", "open tissot's indicatrix sinusoidal") are set on the page opened, or nothing is opened: an
// open that dropped them would report done what was not. Nothing when no word is carried.
std::optional<IntentAnswer> open_with_carried(const Words& words, const act::Open& open, const IntentScreen& screen,
                                              const PageOpened& opens) {
  // The carried words are read on the page opened, where no open is carried again.
  static thread_local bool carrying = false;
  if (!open.capability || carrying) return std::nullopt;
  IntentScreen opened = screen;
  intent_apply_action(opened, open);
  const std::vector<std::string> own = page_keys(open.model, *open.capability);
  const auto carries = [&](const IntentWord& w) {
    const std::vector<std::string> keys = intent_query_keys(intent_content_words({w.lower}));
    if (keys.empty() || std::find(own.begin(), own.end(), keys.front()) != own.end()) return false;
    // Digits that name the page ("2sfca") are no value: without them the words open no page, or another.
    if (std::any_of(w.lower.begin(), w.lower.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
      Words fewer;
      for (const IntentWord& other : words)
        if (&other != &w) fewer.push_back(other);
      const std::optional<act::Open> again = opens(fewer);
      return again && again->model == open.model && again->capability == open.capability;
    }
    return std::any_of(opened.fields.begin(), opened.fields.end(), [&](const IntentField& f) {
      if (f.type != "choice") return false;
      return std::any_of(f.choices.begin(), f.choices.end(), [&](const std::string& choice) {
        const std::vector<std::string> named = intent_text_keys(choice);
        return std::find(named.begin(), named.end(), keys.front()) != named.end();
      });
    });
  };
  const auto first = std::find_if(words.begin(), words.end(), carries);
  if (first == words.end()) return std::nullopt;
  const auto at = static_cast<std::size_t>(first - words.begin());
  // The carried words alone, then with the one or two words before them that may name their input.
  for (const std::size_t back : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
    if (back > at) break;
    std::size_t answers_computed = 0;
    ClauseContext context{opened, {}, answers_computed};
    carrying = true;
    IntentAnswer read = read_clause(fold_signed_numbers(intent_words_between(words, at - back, words.size())), context);
    carrying = false;
    if (!sets_only(read)) continue;
    auto& sets = std::get<IntentActions>(read);
    sets.actions.insert(sets.actions.begin(), open);
    return read;
  }
  return IntentMessage{fmt::format("nothing was opened: \"{}\" is no value the page {} reads as written; open it, "
                                   "then set the value by its input's name",
                                   unicode::echo_cut(intent_join_typed(intent_words_between(words, at, words.size()))),
                                   opened.capability_name.empty() ? *open.capability : opened.capability_name)};
}

// The record of an empty page: only the theme, and the version on the home view, survive.
IntentScreen empty_screen(const IntentScreen& old, std::string view) {
  IntentScreen fresh;
  fresh.view = std::move(view);
  fresh.dark = old.dark;
  fresh.regions_stale = true;
  return fresh;
}

bool blank_or_edge(std::string_view text, std::size_t at) {
  if (at >= text.size()) return true;
  std::size_t pos = at;
  return unicode::is_white_space(unicode::utf8_next(text, pos));
}

bool blank_before(std::string_view text, std::size_t at) {
  return at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\n';
}

// A single quote: straight or curly, its length at `at`, 0 when there is none.
std::size_t single_quote(std::string_view text, std::size_t at, bool opening) {
  if (text.substr(at).starts_with("'")) return 1;
  if (text.substr(at).starts_with(opening ? "\u2018" : "\u2019")) return 3;
  return 0;
}

struct Quote {
  std::size_t at = 0;      // where its mark starts
  std::size_t length = 0;  // the mark's bytes
  bool single = false;
};

// The opening quote at `at`: '"' or a left curly double quote anywhere but after a digit; a single quote only where a word
// starts, so that the apostrophe of "don't" and "Moran's" opens nothing.
std::optional<Quote> opening_quote(std::string_view text, std::size_t at) {
  // After a digit '"' marks seconds ("33°52'30\"S"), never a quote.
  if (text.substr(at).starts_with("\"")) return at > 0 && ascii_digit(text[at - 1]) ? std::nullopt : std::optional<Quote>(Quote{at, 1, false});
  if (text.substr(at).starts_with("\u201C")) return Quote{at, 3, false};
  if (const std::size_t length = single_quote(text, at, true); length > 0 && blank_before(text, at) &&
                                                                !blank_or_edge(text, at + length))
    return Quote{at, length, true};
  return std::nullopt;
}

// Where the quote opened closes: the next double quote; for a single one, the next single quote where a
// word ends (a blank, the end, or punctuation after it: "'relief shade.png'.").
std::optional<Quote> closing_quote(std::string_view text, const Quote& open) {
  const std::size_t from = open.at + open.length;
  if (!open.single) {
    const std::size_t straight = text.find('"', from), curly = text.find("\u201D", from);
    if (straight == std::string_view::npos && curly == std::string_view::npos) return std::nullopt;
    if (straight < curly) return Quote{straight, 1, false};
    return Quote{curly, 3, false};
  }
  for (std::size_t at = from; at < text.size(); ++at) {
    const std::size_t length = single_quote(text, at, false);
    if (length == 0 || at == from || blank_before(text, at)) continue;
    const std::size_t next = at + length;
    if (blank_or_edge(text, next) || std::string_view(",.;:!?)").find(text[next]) != std::string_view::npos)
      return Quote{at, length, true};
  }
  return std::nullopt;
}

void add_normalised_words(Words& words, std::string_view sentence, std::size_t most);

// The words of the sentence; cutting stops once there are more than `most`. A text in closed quotes,
// double or single, is one word as typed ("area shot.png", 'relief shade.png', "Bergen, 60.39 (UTM).png"):
// what is quoted is a name, and neither its blanks nor its punctuation may change it or cut the sentence
// there.
Words sentence_words(std::string_view sentence, std::size_t most) {
  Words words;
  std::size_t piece = 0;
  for (std::size_t at = 0; at < sentence.size() && words.size() <= most; ++at) {
    const std::optional<Quote> open = opening_quote(sentence, at);
    if (!open) continue;
    const std::optional<Quote> close = closing_quote(sentence, *open);
    if (!close) {
      if (open->single) continue;
      break;
    }
    add_normalised_words(words, sentence.substr(piece, at - piece), most);
    words.push_back(intent_word("\""));
    const std::string_view inner = sentence.substr(at + open->length, close->at - at - open->length);
    if (!inner.empty()) words.push_back(intent_word(inner));
    words.push_back(intent_word("\""));
    piece = close->at + close->length;
    at = piece - 1;
  }
  if (piece < sentence.size()) add_normalised_words(words, sentence.substr(piece), most);
  return words;
}

// The words of one stretch of the sentence outside quotes, normalised, added to `words`.
void add_normalised_words(Words& words, std::string_view sentence, std::size_t most) {
  const std::string text = normalise(sentence);
  std::size_t piece_start = 0;
  for (std::size_t pos = 0; pos <= text.size() && words.size() <= most;) {
    std::size_t next = pos;
    const bool end = pos == text.size();
    const bool blank = !end && unicode::is_white_space(unicode::utf8_next(text, next));
    if (end || blank) {
      if (pos > piece_start) add_piece(words, text.substr(piece_start, pos - piece_start));
      if (end) break;
      piece_start = next;
      pos = next;
    } else {
      pos = next;
    }
  }
}

bool is_separator(std::string_view lower) { return intent_is_clause_separator(lower); }

// A separator inside a name, with the keys of the words around it: "slope|and|aspect".
std::string separator_trigram(const IntentWord& before, const IntentWord& separator, const IntentWord& after) {
  return intent_word_key(before.lower) + "|" + separator.lower + "|" + intent_word_key(after.lower);
}

void add_trigrams(std::string_view name, std::set<std::string>& trigrams) {
  const Words words = intent_sentence_words(name);
  for (std::size_t i = 1; i + 1 < words.size(); ++i)
    if (is_separator(words[i].lower)) trigrams.insert(separator_trigram(words[i - 1], words[i], words[i + 1]));
}

// The separators inside the capability names of the index; built once.
const std::set<std::string>& capability_name_trigrams() {
  static const std::set<std::string> trigrams = [] {
    std::set<std::string> found;
    for (const IndexModel& model : data_model_index())
      for (const IndexTopic& topic : model.topics)
        for (const IndexCap& cap : topic.caps) add_trigrams(cap.title, found);
    return found;
  }();
  return trigrams;
}

// "36 000 km": groups of three digits after a number, written apart, before a unit, are one number.
Words join_digit_groups(Words words) {
  const auto digits = [](const IntentWord& w, std::size_t least, std::size_t most) {
    return w.lower.size() >= least && w.lower.size() <= most && std::all_of(w.lower.begin(), w.lower.end(), ascii_digit);
  };
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    if (!digits(words[i], 1, 3) || (i > 0 && written_number_at(words, i - 1))) continue;
    std::size_t end = i + 1;
    while (end < words.size() && digits(words[end], 3, 3)) ++end;
    if (end == i + 1 || !written_unit_at(words, end)) continue;
    std::string joined;
    for (std::size_t k = i; k < end; ++k) joined += words[k].typed;
    words[i] = intent_word(joined);
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i + 1), words.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return words;
}

// "set azimuth to minus 30", "make the azimuth - 30": after "to", "=", "is", "be" or "equals", or
// anywhere after a verb that sets a value, "minus", "negative" or a lone "-" before a number makes it
// negative; after a change verb "minus" keeps its sense of taking away from the value on screen.
Words fold_signed_numbers(Words words) {
  words = join_digit_groups(std::move(words));
  const bool set_lead = !words.empty() && intent_is_set_verb(words[0].lower);
  // Without a verb of changing, "end longitude minus 5" names a value, not a subtraction.
  const bool no_change = !intent_has_change_verb(words);
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (!intent_listed(words[i].lower, {"minus", "negative", "-"})) continue;
    const bool linked = intent_is_linking_word(words[i - 1].lower);
    if (!linked && !((set_lead || no_change) && !written_number_at(words, i - 1))) continue;
    const std::optional<WrittenNumber> number = written_number_at(words, i + 1);
    if (!number || number->text.starts_with('-')) continue;
    std::size_t unit_words = 0;
    if (number->unit)
      for (std::size_t u = 2; u >= 1 && unit_words == 0; --u)
        if (const auto unit = written_unit_at(words, i + 1 + number->used - u); unit && unit->used == u)
          unit_words = u;
    const std::size_t number_words = number->used - unit_words;
    words[i] = intent_word("-" + number->text);
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i + 1),
                words.begin() + static_cast<std::ptrdiff_t>(i + 1 + number_words));
  }
  return words;
}

// "take a screenshot and call it start.png": the clause names the picture just planned.
bool name_the_shot(const Words& said, act::Screenshot& shot) {
  // A quoted name ("call it \"my shot.png\"") is one word between its quotes.
  Words clause;
  for (const IntentWord& word : said)
    if (word.lower != "\"") clause.push_back(word);
  if (clause.empty() || !clause.back().lower.ends_with(".png") || clause.back().lower.size() < 5) return false;
  for (std::size_t i = 0; i + 1 < clause.size(); ++i)
    if (!intent_listed(clause[i].lower, {"call", "name", "save", "store", "it", "that", "this", "the", "picture", "file",
                                         "as", "to", "in", "into", "called", "named", "under"}))
      return false;
  shot.file = clause.back().typed;
  return true;
}

// "a screenshot of the answer and the inputs": a clause that names only another part of the window is a
// second picture, in a file of its own.
IntentAnswer another_shot(const Words& clause, const act::Screenshot& shot, IntentScreen& screen) {
  if (!shot.region || clause.empty() || clause.size() > 4) return IntentNotMine{};
  for (const IntentWord& word : clause)
    if (intent_is_set_verb(word.lower) || intent_is_change_verb(word.lower) || intent_listed(word.lower, intent_window_verbs()) ||
        written_number_at({word}, 0))
      return IntentNotMine{};
  Words asked = intent_sentence_words("screenshot of");
  asked.insert(asked.end(), clause.begin(), clause.end());
  IntentAnswer answer = intent_read_screenshot(asked, screen);
  auto* actions = std::get_if<IntentActions>(&answer);
  if (!actions || actions->actions.size() != 1) return IntentNotMine{};
  auto* second = std::get_if<act::Screenshot>(&actions->actions.front());
  if (!second || !second->region) return IntentNotMine{};
  const std::string_view file = shot.file;
  const std::size_t dot = file.rfind('.');
  second->file = fmt::format("{}-{}{}", file.substr(0, dot), *second->region == "enlarged_figure" ? "enlarged" : *second->region,
                             dot == std::string_view::npos ? "" : file.substr(dot));
  std::replace(second->file.begin(), second->file.end(), ':', '-');
  return answer;
}

void add_symbol_words(const Words& clause, std::vector<std::string>& symbols) {
  for (const IntentWord& word : clause) {
    const std::string& t = word.typed;
    if (t.empty() || t.size() > 6 || !ascii_letter(t[0])) continue;
    if (!std::all_of(t.begin(), t.end(), [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; }))
      continue;
    const bool digit = std::any_of(t.begin(), t.end(), ascii_digit);
    const auto capitals = std::count_if(t.begin(), t.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!digit && !(t.size() > 1 && capitals >= 2)) continue;
    if (written_unit_at({word}, 0)) continue;
    symbols.push_back(t);
  }
}

std::vector<std::vector<IntentWord>> cut_clauses(const Words& words, const std::set<std::string>* own_names) {
  const std::set<std::string>& names = capability_name_trigrams();
  const auto inside_a_name = [&](std::size_t i) {
    if (i == 0 || i + 1 >= words.size()) return false;
    const std::string trigram = separator_trigram(words[i - 1], words[i], words[i + 1]);
    // "earth curvature and refraction": the page's own names may have one word more before the "and".
    return names.contains(trigram) || (own_names && own_names->contains(trigram)) ||
           (own_names && i >= 2 && own_names->contains(separator_trigram(words[i - 2], words[i], words[i + 1])));
  };
  // "mercator, not mollweide" and "not mollweide, mercator" are one choice: the comma stays.
  const auto beside_a_negation = [&](std::size_t i, const Words& clause) {
    if (words[i].lower != ",") return false;
    // "set lat to 30, not 40" corrects a number, which the set reads on its own.
    const auto names_word = [&](std::size_t at) { return at < words.size() && !written_number_at(words, at); };
    const bool not_after = i + 1 < words.size() && words[i + 1].lower == "not" && names_word(i + 2);
    const bool not_before =
        !clause.empty() && clause.size() <= 3 && clause.front().lower == "not" && names_word(i + 1) &&
        std::none_of(clause.begin(), clause.end(), [](const IntentWord& w) { return written_number_at({w}, 0).has_value(); });
    return not_after || not_before;
  };
  // "how long is it, in km?": the unit asked for after a comma belongs to the question before it.
  const auto unit_asked_after = [&](std::size_t i) {
    std::size_t end = words.size();
    while (end > i && words[end - 1].lower == "?") --end;
    if (words[i].lower != "," || i + 2 >= end || !intent_listed(words[i + 1].lower, {"in", "into"})) return false;
    const Words rest(words.begin() + static_cast<std::ptrdiff_t>(i + 2), words.begin() + static_cast<std::ptrdiff_t>(end));
    const auto unit = written_unit_at(rest, 0);
    return (unit && unit->used == rest.size()) || (rest.size() == 1 && written_length_power(rest.front().typed));
  };
  std::vector<Words> clauses(1);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i].lower;
    const bool after_that = word == "after" && i + 1 < words.size() && words[i + 1].lower == "that";
    if (beside_a_negation(i, clauses.back())) continue;
    if (!clauses.back().empty() && intent_is_question_opener(clauses.back().front().lower) && unit_asked_after(i)) continue;
    // "is it clustered? whats R": a question mark ends a question when another begins after it.
    // So does a yes-or-no question before words of any kind ("is the pattern random? chi square and p").
    const bool question_ends =
        word == "?" && i + 1 < words.size() &&
        (asks_yes_or_no({words[i + 1]}) ||
         (asks_yes_or_no(clauses.back()) && !intent_is_question_opener(clauses.back().front().lower)));
    if ((is_separator(word) && !inside_a_name(i)) || after_that || question_ends) {
      if (!clauses.back().empty()) clauses.emplace_back();
      if (after_that) ++i;
    } else if (word != "?") {
      clauses.back().push_back(words[i]);
    }
  }
  if (clauses.back().empty()) clauses.pop_back();
  return clauses;
}

// An action that changes nothing the plan does not already: a reset just after a reset ("forget what I
// typed, use the original values"), or a value its input's last set already gives ("raw weights, no row
// standardisation": two clauses that say one value in two ways set it once), or a shade just after the
// same shade ("its too bright in here, go night mode"; a toggle is no shade).
bool said_again(const std::vector<Action>& planned, const Action& action) {
  if (std::holds_alternative<act::Reset>(action)) return !planned.empty() && std::holds_alternative<act::Reset>(planned.back());
  if (const auto* theme = std::get_if<act::Theme>(&action))
    return theme->theme != ActionTheme::Toggle && !planned.empty() && planned.back() == action;
  const auto* set = std::get_if<act::Set>(&action);
  if (!set) return false;
  const auto last = std::find_if(planned.rbegin(), planned.rend(), [&](const Action& a) {
    const auto* earlier = std::get_if<act::Set>(&a);
    return earlier && earlier->input == set->input;
  });
  return last != planned.rend() && std::get<act::Set>(*last) == *set;
}

}  // namespace

std::vector<IntentWord> intent_sentence_words(std::string_view sentence) {
  return sentence_words(sentence, std::numeric_limits<std::size_t>::max());
}

std::vector<std::vector<IntentWord>> intent_clauses(const Words& words) { return cut_clauses(words, nullptr); }

std::vector<std::vector<IntentWord>> intent_clauses(const Words& words, const IntentScreen& screen) {
  std::set<std::string> figure_names;
  for (const std::string& title : screen.figure_titles) add_trigrams(title, figure_names);
  // A choice of several words said with "and" between two of them ("earth curvature and refraction" for
  // earth_refraction) is one choice.
  for (const IntentField& f : screen.fields)
    for (const std::string& choice : f.choices) {
      const std::vector<std::string> parts = intent_text_keys(choice);
      for (const std::string& a : parts)
        for (const std::string& b : parts)
          if (a != b) figure_names.insert(a + "|and|" + b);
    }
  return cut_clauses(words, &figure_names);
}

bool intent_looks_like_question(const Words& words) {
  if (words.empty()) return false;
  for (const IntentWord& word : words)
    if (intent_listed(word.lower, intent_window_nouns())) return false;
  bool stated = intent_has_word(words, "=");
  for (std::size_t i = 0; i < words.size() && !stated; ++i) stated = quantity_at(words, i);
  const bool opener =
      intent_listed(words[0].lower, {"a", "is", "an", "if", "how", "why", "can", "what", "find", "when", "does", "which",
                              "solve", "given", "derive", "compute", "explain", "estimate", "calculate", "determine"});
  const auto lettered = static_cast<std::size_t>(
      std::count_if(words.begin(), words.end(), [](const IntentWord& word) { return has_letter(word.typed); }));
  if ((opener && lettered >= 4) || (stated && lettered >= 3)) return true;
  return intent_has_word(words, "?") && lettered >= 4;
}

std::vector<std::string> intent_symbol_words(const std::vector<Words>& clauses) {
  std::vector<std::string> symbols;
  for (const Words& clause : clauses) add_symbol_words(clause, symbols);
  return symbols;
}

IntentAnswer intent_read_clause(const Words& clause, IntentScreen& screen) {
  std::size_t answers_computed = 0;
  ClauseContext context{screen, {}, answers_computed};
  return read_clause(fold_signed_numbers(clause), context);
}

std::vector<IntentReaderEntry> intent_clause_readers() {
  std::vector<IntentReaderEntry> entries;
  for (const ClauseReaderRow& row : clause_readers()) entries.push_back({row.name, row.takes});
  return entries;
}

IntentAnswer intent_read_with(std::string_view reader, const Words& clause, IntentScreen& screen) {
  std::size_t answers_computed = 0;
  ClauseContext context{screen, {}, answers_computed};
  for (const ClauseReaderRow& row : clause_readers())
    if (row.name == reader) return row.read(clause, context);
  return IntentNotMine{};
}

void intent_apply_action(IntentScreen& screen, const Action& action) {
  if (std::holds_alternative<act::Home>(action)) {
    IntentScreen fresh = empty_screen(screen, "home");
    fresh.app_version = screen.app_version;
    screen = std::move(fresh);
  } else if (const auto* open = std::get_if<act::Open>(&action)) {
    if (open->capability) {
      intent_screen_open(screen, open->model, *open->capability);
    } else {
      screen = empty_screen(screen, "model");
      screen.model_id = open->model;
    }
  } else if (const auto* search = std::get_if<act::Search>(&action)) {
    intent_screen_search(screen, search->query);
  } else if (const auto* choose = std::get_if<act::Choose>(&action)) {
    if (choose->index >= 1 && choose->index <= screen.search_results.size())
      if (const auto parts = intent_split_open(screen.search_results[choose->index - 1].open))
        intent_screen_open(screen, parts->first, parts->second);
    screen.search_results.clear();
    screen.search_text.clear();
  } else if (const auto* set = std::get_if<act::Set>(&action)) {
    intent_screen_set(screen, *set);
    screen.last_set_input = set->input;
    screen.answer_values.clear();
    screen.answer_state.clear();
    screen.figures_stale = true;
  } else if (std::holds_alternative<act::Reset>(action)) {
    if (screen.capability_open)
      if (const auto parts = intent_split_open(*screen.capability_open))
        intent_screen_open(screen, parts->first, parts->second);
  } else if (const auto* tab = std::get_if<act::Tab>(&action)) {
    static constexpr std::string_view k_tabs[] = {"inputs", "figures", "explanation"};
    screen.tab_named = k_tabs[static_cast<std::size_t>(tab->tab)];
    if (screen.tab_shown) screen.tab = screen.tab_named;
  } else if (const auto* enlarge = std::get_if<act::Enlarge>(&action)) {
    if (const auto* number = std::get_if<std::uint64_t>(&enlarge->choice)) screen.enlarged_figure = *number;
  } else if (std::holds_alternative<act::CloseReading>(action)) {
    screen.banner_shown = false;
  } else if (std::holds_alternative<act::Close>(action)) {
    screen.enlarged_figure.reset();
    screen.about_open = false;
  } else if (std::holds_alternative<act::About>(action)) {
    screen.about_open = true;
  } else if (const auto* theme = std::get_if<act::Theme>(&action)) {
    screen.dark = theme->theme == ActionTheme::Toggle ? !screen.dark : theme->theme == ActionTheme::Dark;
  }
}

Result<IntentReading, std::string> intent_read_sentence(std::string_view sentence, const Json& snapshot) {
  return intent_read_sentence(sentence, intent_screen_from_snapshot(snapshot));
}

Result<IntentReading, std::string> intent_read_sentence(std::string_view sentence, IntentScreen screen) {
  const std::string trimmed(unicode::trim_white_space(sentence));
  if (trimmed.empty()) return "Say what to do. " + intent_help_text(screen);
  Words words = sentence_words(trimmed, k_intent_sentence_most_words);
  if (words.size() > k_intent_sentence_most_words)
    return fmt::format("a sentence is read up to {} words; say this one in shorter sentences",
                       k_intent_sentence_most_words);
  words = intent_strip_filler(std::move(words));
  if (auto refused = intent_refuse(words, screen)) return *refused;
  // A sentence that starts by setting or changing a value, or that acts on the open page, is no
  // question for the model: sending it as one would leave the page.
  // Off a capability page nothing is set: "turn a geohash back into coordinates" asks for a page.
  const bool sets_first = !words.empty() && set_or_change_verb(words.front().lower) &&
                          !(screen.view != "capability" && intent_listed(words.front().lower, {"turn", "convert"}));
  // Nor is one led by a verb that only opens ("open the ECEF converter, set X to ..., then compute"): its
  // clauses are steps.
  const bool opens_first = intent_leading_phrase_words(words, intent_plain_open_verbs()).has_value();
  if (!words.empty() && !sets_first && !opens_first && stated_quantities(words) >= 2 && intent_looks_like_question(words) &&
      intent_has_any_word(words, {"?", "how", "what", "find", "which", "compute", "estimate", "calculate", "determine"}) &&
      (screen.view != "capability" || intent_ask_has_own_values(trimmed, words, screen)))
    return IntentReading{{act::Ask{trimmed}}, std::nullopt, std::nullopt};

  std::vector<Words> clauses;
  for (Words& clause : intent_clauses(intent_prepare_words(words, screen), screen))
    if (Words kept = intent_strip_filler(std::move(clause)); !kept.empty())
      clauses.push_back(fold_signed_numbers(std::move(kept)));
  // The clauses as typed, before values were read into one word ("1:25 000" as the scale's 25000): a
  // clause not understood is quoted as the user wrote it, when the cuts fall alike.
  std::vector<std::string> typed_clauses;
  for (Words& clause : intent_clauses(words, screen))
    if (Words kept = intent_strip_filler(std::move(clause)); !kept.empty()) typed_clauses.push_back(intent_join_typed(kept));
  if (typed_clauses.size() != clauses.size()) typed_clauses.clear();
  const auto as_typed = [&](std::size_t i) { return typed_clauses.empty() ? intent_join_typed(clauses[i]) : typed_clauses[i]; };

  // The symbol words of every clause, once; clause i sees those from clause i + 1 on.
  std::vector<std::string> symbols;
  std::vector<std::size_t> symbols_from;
  for (const Words& clause : clauses) {
    symbols_from.push_back(symbols.size());
    add_symbol_words(clause, symbols);
  }
  symbols_from.push_back(symbols.size());

  // A sentence not understood leaves the window where it is: the help speaks of that page.
  const IntentScreen shown = screen;
  std::vector<std::string> set_inputs;
  bool page_action = false;
  std::vector<std::string> unread;
  // Yes-or-no questions that a later answer may settle, each with the replies given before it.
  std::vector<std::pair<std::string, std::size_t>> weighed;
  std::size_t replies = 0;
  // An open that ended in a list of pages: what follows waits for the choice.
  bool listed = false;
  std::string waiting;
  IntentReading reading;
  std::size_t answers_computed = 0;
  // The values written since the last action other than a set, each with whether its clause named the
  // input: a second value for one input where either was not named there is a misreading (a value went to
  // an input the words did not name), never carried out. Values worked out from the screen ("double R1")
  // are not written in their clause and count as such a change.
  struct Written {
    std::string input, value;
    bool named;
  };
  std::vector<Written> written;
  for (std::size_t i = 0; i < clauses.size(); ++i) {
    if (listed) {
      waiting += (waiting.empty() ? "" : " and ") + as_typed(i);
      continue;
    }
    ClauseContext context{screen, std::span<const std::string>(symbols).subspan(symbols_from[i + 1]), answers_computed};
    auto* shot = reading.actions.empty() ? nullptr : std::get_if<act::Screenshot>(&reading.actions.back());
    if (shot && name_the_shot(clauses[i], *shot)) continue;
    IntentAnswer answer = shot ? another_shot(clauses[i], *shot, screen) : IntentAnswer{IntentNotMine{}};
    if (std::holds_alternative<IntentNotMine>(answer)) answer = read_clause(clauses[i], context);
    if (auto* message = std::get_if<IntentMessage>(&answer)) {
      if (!unread.empty() && !sets_first && !page_action) return fallback(words, trimmed, shown);
      return std::move(message->text);
    }
    if (std::holds_alternative<IntentNotMine>(answer)) {
      // "is there water here? what's the NDWI": a yes-or-no question that a later question of the
      // sentence answers with a value stands aside for it; it stays unread when nothing answers.
      // So does a question of degree ("how good is the fit, R²?"): the later clause names the value meant.
      const bool of_degree = clauses[i].size() >= 3 && clauses[i][0].lower == "how" &&
                             intent_listed(clauses[i][2].lower, {"is", "are", "was", "were"});
      // So does a question of one thing or another ("clustered or dispersed? what's R"), said without a
      // question word.
      const bool either_or = clauses[i].size() >= 3 && !intent_is_question_opener(clauses[i].front().lower) &&
                             intent_has_word(clauses[i], "or") && clauses[i].front().lower != "or";
      if (i + 1 < clauses.size() &&
          ((asks_yes_or_no(clauses[i]) && !intent_is_question_opener(clauses[i].front().lower)) || of_degree || either_or))
        weighed.emplace_back(as_typed(i), replies);
      else
        unread.push_back(as_typed(i));
      continue;
    }
    auto& taken = std::get<IntentActions>(answer);
    // "where does a plane end up flying 500 km": a question that changes a value is answered from the
    // page as the change leaves it, or refused; never planned as the change alone.
    const bool only_sets =
        std::all_of(taken.actions.begin(), taken.actions.end(), [](const Action& a) { return std::holds_alternative<act::Set>(a); });
    // "at zoom 5 which tile column is it": a condition before the question; what was planned for it
    // without a reply answers nothing.
    if (!taken.reply && !taken.actions.empty() && !only_sets && conditional_question(clauses[i]))
      return fmt::format("\"{}\" asks a question under a change; make the change, then ask",
                         unicode::echo_cut(intent_join_typed(clauses[i])));
    // "what about plate carrée?" proposes a value; it asks nothing.
    static constexpr std::string_view k_proposing[] = {"what about", "how about"};
    const bool proposal = intent_leading_phrase_words(clauses[i], k_proposing).has_value();
    if (!taken.reply && !taken.actions.empty() && !proposal &&
        (intent_is_question_opener(clauses[i].front().lower) || conditional_question(clauses[i])) && only_sets) {
      const std::string asked = intent_join_typed(clauses[i]);
      auto answered = answer_with_own_values(asked, clauses[i], screen);
      if (!answered) answered = answer_after(taken.actions, clauses[i], screen);
      if (!*answered) return std::move(answered->error());
      taken.actions = std::move(answered->value().actions);
      taken.reply = std::move(answered->value().reply);
    }
    if (taken.reply) reading.reply = reading.reply ? *reading.reply + " " + *taken.reply : *taken.reply;
    if (taken.reply) ++replies;
    listed = taken.reply && taken.actions.size() == 1 && std::holds_alternative<act::Search>(taken.actions.front());
    for (Action& action : taken.actions) {
      if (said_again(reading.actions, action)) continue;
      page_action = page_action || (screen.view == "capability" && acts_on_page(action));
      // Values the sentence writes, changes from the value on screen ("double lat") and lists among them,
      // are checked against what the model takes.
      if (const auto* set = std::get_if<act::Set>(&action); set && !set->value.empty()) {
        set_inputs.push_back(set->input);
        const std::string value = set->unit ? set->value + " " + *set->unit : set->value;
        const std::string said = as_typed(i);
        if (said.find(set->value) == std::string::npos) {
          written.clear();
        } else {
          const bool named = std::any_of(clauses[i].begin(), clauses[i].end(),
                                         [&](const IntentWord& w) { return w.lower == unicode::lower(set->input); });
          const auto same = std::find_if(written.begin(), written.end(), [&](const Written& w) { return w.input == set->input; });
          if (same != written.end() && same->value != value && !(same->named && named))
            return fmt::format("\"{}\" gives {} two values ({} and {}): say which value is which input, e.g. \"set {} "
                               "to {}\"",
                               unicode::echo_cut(trimmed), set->input, unicode::echo_cut(same->value),
                               unicode::echo_cut(value), set->input, unicode::echo_cut(value));
          written.push_back({set->input, value, named});
        }
      } else if (!std::holds_alternative<act::Set>(action)) {
        written.clear();
      }
      intent_apply_action(screen, action);
      reading.actions.push_back(std::move(action));
    }
  }
  // What waits for the choice is not done: the sentence fails, its plan shown, so no step reports it ok.
  if (!waiting.empty()) {
    *reading.reply += fmt::format(" Once one is open, say \"{}\".", unicode::echo_cut(waiting));
    const std::string listed = reading.reply->substr(0, reading.reply->find(" The search shows them"));
    reading.unread = fmt::format("Not carried out: \"{}\". It needs one page open. {} Open one of them, then say \"{}\".",
                                 unicode::echo_cut(waiting), listed, unicode::echo_cut(waiting));
  }
  for (auto& [clause, before] : weighed)
    if (before == replies) unread.push_back(std::move(clause));
  if (!unread.empty() && !sets_first && !page_action) return fallback(words, trimmed, shown);
  if (auto refused = refused_values(set_inputs, shown, screen)) return std::move(*refused);
  if (!unread.empty()) {
    std::string named;
    for (const std::string& clause : unread) named += (named.empty() ? "\"" : "\", \"") + unicode::echo_cut(clause);
    std::string message = fmt::format("Not understood: {}\". {}", named, intent_help_text(shown));
    if (reading.actions.empty()) return message;
    reading.unread = std::move(message);
  }
  if (reading.actions.empty() && !reading.reply) return fallback(words, trimmed, shown);
  return reading;
}

}  // namespace telvar::desktop
