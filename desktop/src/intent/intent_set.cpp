#include "intent/intent_set.h"

#include <algorithm>
#include <initializer_list>
#include <array>
#include <cctype>

#include <fmt/format.h>

#include "base/unicode.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "ask/written_values.h"
#include "intent/intent_prepare.h"

namespace telvar::desktop {
namespace {

constexpr std::array<std::string_view, 10> k_barred_first = {"a",     "an",   "how",     "why",       "what",
                                                             "find",  "which", "compute", "calculate", "determine"};
// Words beside an input's name that only say it is one: "the up component", "the power parameter".
constexpr std::array<std::string_view, 9> k_dropped_extra = {"a",     "an",        "the",       "its",    "now",
                                                             "value", "component", "parameter", "setting"};
constexpr std::array<std::string_view, 6> k_after_value = {".", "!", "now", "please", "thanks", "instead"};
constexpr std::array<std::string_view, 3> k_pronouns = {"it", "that", "this"};

bool is_leading(std::string_view word) { return intent_is_set_verb(word) || word == "a" || word == "an" || word == "the"; }

// A word between an input's name and its value: a linking word, or a preposition ("the scale of 1000").
bool linking(std::string_view word) {
  return intent_is_linking_word(word) || intent_listed(word, intent_linking_prepositions());
}

std::string join(const std::vector<std::string>& texts, std::string_view between) {
  std::string text;
  for (const std::string& t : texts) {
    if (!text.empty()) text += between;
    text += t;
  }
  return text;
}

IntentMessage no_such_input(const std::vector<IntentWord>& naming, const std::vector<IntentField>& fields) {
  return {fmt::format("the open capability has no input \"{}\": its inputs are {}", unicode::echo_cut(intent_join_typed(naming)),
                      intent_input_list(fields))};
}

IntentAnswer one_set(std::string_view symbol, std::string_view value, const std::optional<std::string>& unit) {
  return intent_one_action(intent_set_action(symbol, value, unit));
}

// The blanks, "-" and "_" taken out of a lower-cased choice, as the words are joined without them.
std::string squeezed(std::string_view choice) {
  std::string text;
  for (char c : unicode::lower(choice))
    if (c == '*') text += "star";  // "Gi*" is the choice gi_star
    else if (c != ' ' && c != '-' && c != '_') text += c;
  return text;
}

}  // namespace

Action intent_set_action(std::string_view symbol, std::string_view value, const std::optional<std::string>& unit) {
  return act::Set{std::string(symbol), std::string(value), unit};
}

std::string intent_input_list(const std::vector<IntentField>& fields) {
  std::vector<std::string> symbols;
  for (const IntentField& f : fields) symbols.push_back(f.symbol);
  return join(symbols, ", ");
}

bool intent_looks_like_symbol(const std::vector<IntentWord>& words) {
  if (words.size() != 1) return false;
  const std::string& typed = words[0].typed;
  if (typed.size() > 6) return false;
  if (std::any_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  return typed.size() >= 2 && std::all_of(typed.begin(), typed.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool intent_in_plain_degrees(const IntentField& input) {
  if (input.has_unit || !intent_is_scalar(input)) return false;
  const std::vector<std::string>& keys = input.meaning_keys;
  return std::find(keys.begin(), keys.end(), "degree") != keys.end();
}

std::variant<std::string, IntentMessage> intent_check_unit(const IntentField& input, std::string_view unit) {
  const std::optional<Unit> own = input.unit.empty() ? std::nullopt : written_engine_unit(input.unit);
  const std::string lower = unicode::lower(unit);
  if (lower == "nm" && own && written_engine_unit("m") && own->dimension == written_engine_unit("m")->dimension)
    return IntentMessage{fmt::format("{}: nanometres or nautical miles (nmi)?", unit)};
  if (written_engine_unit(unit)) return std::string(unit);
  std::vector<std::string> readings;
  std::string capital = lower;
  if (!capital.empty()) capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
  for (const std::string& other : {lower, capital, unicode::upper(unit)})
    if (other != unit && written_engine_unit(other) &&
        std::find(readings.begin(), readings.end(), other) == readings.end())
      readings.push_back(other);
  if (readings.size() == 1) return readings.front();
  return IntentMessage{fmt::format("\"{}\" is not a unit for {}", unicode::echo_cut(unit), input.symbol)};
}

std::variant<IntentValueUnit, IntentMessage> intent_read_value_unit(const IntentField& input,
                                                                    const WrittenNumber& number) {
  std::optional<std::string> unit = number.unit;
  std::string text = number.text;
  if (unit && *unit == "%") {
    return IntentMessage{fmt::format("{} takes a value, not a percentage (say \"increase {} by 10%\")", input.symbol,
                                     input.symbol)};
  }
  if (unit && (*unit == "k" || *unit == "M")) {
    const std::optional<WrittenUnitSymbol> own = written_unit_symbol(input.unit);
    // An input that takes units with an empty unit box has a unit, just none written to put it before.
    if (!own && input.has_unit)
      return IntentMessage{fmt::format("\"{}\" alone is no unit: write the unit of {} whole", *unit, input.symbol)};
    if (!own) return IntentMessage{fmt::format("{} has no unit to put \"{}\" in front of", input.symbol, *unit)};
    std::string prefixed = *unit + own->base;
    if (!written_unit_symbol(prefixed)) return IntentMessage{fmt::format("{} is not a unit", prefixed)};
    unit = std::move(prefixed);
  }
  if (!unit) {
    if (input.has_unit && !input.unit.empty()) return IntentValueUnit{text, input.unit};
    return IntentValueUnit{text, std::nullopt};
  }
  auto checked = intent_check_unit(input, *unit);
  if (auto* message = std::get_if<IntentMessage>(&checked)) return std::move(*message);
  unit = std::get<std::string>(std::move(checked));
  const std::optional<Unit> given = written_engine_unit(*unit);
  // An input the pack keeps in plain degrees: "degrees" notes its unit, another angle is turned into degrees.
  if (given && intent_in_plain_degrees(input) && written_is_angle_unit(*given)) {
    if (given->factor == k_written_degree) return IntentValueUnit{text, std::nullopt};
    return IntentValueUnit{written_number_text(number.value * given->factor / k_written_degree), std::nullopt};
  }
  const bool takes_units =
      input.has_unit || (input.type != "number" && input.type != "integer" && !input.type.empty());
  if (!takes_units) {
    return IntentMessage{fmt::format("{} is a pure number: it takes no unit ({})", input.symbol, *unit)};
  }
  const std::optional<Unit> own = written_engine_unit(input.unit);
  if (given && own && given->dimension != own->dimension) {
    return IntentMessage{fmt::format("{} ({}) is in {}; {} {} is another quantity", input.symbol, input.meaning,
                                     input.unit, text, *unit)};
  }
  // A unit the engine has no symbol for goes in as its multiple of one it has.
  if (const auto in_terms = written_unit_in_terms_of(*unit)) {
    text = written_number_text(number.value * in_terms->factor);
    unit = std::string(in_terms->unit);
  }
  return IntentValueUnit{std::move(text), std::move(unit)};
}

std::vector<const IntentField*> intent_inputs_for_unit(const IntentScreen& screen, std::string_view unit) {
  std::vector<const IntentField*> fits;
  for (const IntentField& f : screen.fields) {
    if (!intent_is_scalar(f)) continue;
    const auto checked = intent_check_unit(f, unit);
    const std::string* known = std::get_if<std::string>(&checked);
    const std::optional<Unit> given = known ? written_engine_unit(*known) : std::nullopt;
    if (!given) continue;
    if (intent_in_plain_degrees(f)) {
      if (written_is_angle_unit(*given)) fits.push_back(&f);
      continue;
    }
    const std::optional<Unit> own = f.has_unit ? written_engine_unit(f.unit) : std::nullopt;
    if (own && own->dimension == given->dimension) fits.push_back(&f);
  }
  return fits;
}

IntentAnswer intent_set_answer(const IntentField& input, const WrittenNumber& number) {
  auto read = intent_read_value_unit(input, number);
  if (auto* message = std::get_if<IntentMessage>(&read)) return std::move(*message);
  const IntentValueUnit& value = std::get<IntentValueUnit>(read);
  return one_set(input.symbol, value.value, value.unit);
}

namespace {

// Where the words name one choice: its first and last word.
struct ChoiceMention {
  const std::string* choice;
  std::size_t first;
  std::size_t last;
};

// Each choice the words spell, longest first, whole words only: a run of words spells the choice ("hann
// poisson" is Hann-Poisson), so that the "s" inside "west" never chooses S; a word no other choice takes
// may miss one by a typo ("gausian").
std::vector<ChoiceMention> choice_mentions(const IntentField& input, const std::vector<IntentWord>& words) {
  std::vector<const std::string*> longest_first;
  for (const std::string& choice : input.choices) longest_first.push_back(&choice);
  std::stable_sort(longest_first.begin(), longest_first.end(),
                   [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
  std::vector<std::string> squeezed_words;
  for (const IntentWord& w : words) squeezed_words.push_back(squeezed(w.lower));
  std::vector<ChoiceMention> mentions;
  const auto taken = [&](std::size_t at) {
    return std::any_of(mentions.begin(), mentions.end(), [&](const ChoiceMention& m) { return at >= m.first && at <= m.last; });
  };
  for (const std::string* choice : longest_first) {
    const std::string wanted = squeezed(*choice);
    if (wanted.empty()) continue;
    for (std::size_t first = 0; first < squeezed_words.size(); ++first) {
      std::string run;
      for (std::size_t last = first; last < squeezed_words.size() && run.size() < wanted.size(); ++last) {
        run += squeezed_words[last];
        if (run == wanted && !taken(first) && !taken(last)) mentions.push_back({choice, first, last});
      }
    }
  }
  // "E 500000 N 6000000": a letter just before a number names that value, not a choice.
  std::erase_if(mentions, [&](const ChoiceMention& m) {
    return m.first == m.last && squeezed_words[m.first].size() == 1 && m.last + 1 < words.size() &&
           written_is_numeral(words[m.last + 1].lower);
  });
  std::vector<std::string> wanted_forms;
  for (const std::string* choice : longest_first) wanted_forms.push_back(squeezed(*choice));
  for (std::size_t at = 0; at < squeezed_words.size(); ++at) {
    if (taken(at) || written_number_at(words, at)) continue;
    if (const auto fix = intent_typo_of(squeezed_words[at], wanted_forms))
      for (std::size_t c = 0; c < wanted_forms.size(); ++c)
        if (wanted_forms[c] == *fix) mentions.push_back({longest_first[c], at, at});
  }
  // "decay exponentially", "fall off linearly": a choice of one word named by its adverb.
  for (std::size_t at = 0; at < squeezed_words.size(); ++at) {
    if (taken(at) || !squeezed_words[at].ends_with("ly")) continue;
    for (std::size_t c = 0; c < wanted_forms.size(); ++c) {
      const std::string& form = wanted_forms[c];
      const std::string& word = squeezed_words[at];
      if (form.size() >= 4 && (word == form + "ly" || word == form + "ally")) mentions.push_back({longest_first[c], at, at});
    }
  }
  // "the grs one", "use wgs": a choice of letters and a number (GRS80) named by its letters alone, where
  // no other choice has them.
  // "GRS 1980", "wgs1984": the year written whole for the choice's two digits.
  const auto year_of = [](std::string_view word, std::string_view digits) {
    return digits.size() == 2 && word.size() == 4 && word.find_first_not_of("0123456789") == std::string_view::npos &&
           (word.starts_with("19") || word.starts_with("20")) && word.ends_with(digits);
  };
  for (std::size_t at = 0; at < squeezed_words.size(); ++at) {
    if (taken(at) || squeezed_words[at].size() < 2) continue;
    const std::string* named = nullptr;
    bool alone = true;
    std::size_t last = at;
    for (const std::string* choice : longest_first) {
      const std::string wanted = squeezed(*choice);
      const std::size_t letters = wanted.find_first_of("0123456789");
      if (letters == std::string::npos || letters == 0 || wanted.find_first_not_of("0123456789", letters) != std::string::npos)
        continue;
      const std::string_view prefix = std::string_view(wanted).substr(0, letters);
      const std::string_view digits = std::string_view(wanted).substr(letters);
      const std::string& word = squeezed_words[at];
      std::size_t ends = at;
      if (word == prefix && at + 1 < squeezed_words.size() && !taken(at + 1) && year_of(squeezed_words[at + 1], digits))
        ends = at + 1;
      else if (!(word == prefix || (word.starts_with(prefix) && year_of(std::string_view(word).substr(prefix.size()), digits))))
        continue;
      alone = !named;
      named = choice;
      last = ends;
    }
    if (named && alone) mentions.push_back({named, at, last});
  }
  // "the other ellipsoid": of an input's two choices, the one not set, where the input is named after
  // "other".
  if (mentions.empty() && input.choices.size() == 2) {
    std::vector<std::string> name = input.meaning_keys;
    name.push_back(intent_word_key(input.symbol));
    for (std::size_t at = 0; at + 1 < words.size(); ++at) {
      if (!intent_listed(words[at].lower, {"other", "another"})) continue;
      std::size_t named = at + 1;
      if (named + 1 < words.size() && intent_listed(words[named].lower, {"one", "kind", "type"})) ++named;
      if (intent_listed(words[named].lower, {"of", "one"}) && named + 1 < words.size()) ++named;
      // "switch the ellipsoid to the other one": the input named elsewhere in the clause.
      const bool named_elsewhere = words[at + 1].lower == "one" && std::any_of(words.begin(), words.end(), [&](const IntentWord& w) {
        return intent_word_key(w.lower) == intent_word_key(input.symbol);
      });
      if (!named_elsewhere && std::find(name.begin(), name.end(), intent_word_key(words[named].lower)) == name.end()) continue;
      const std::string* other = input.choices[0] == input.value ? &input.choices[1]
                                 : input.choices[1] == input.value ? &input.choices[0]
                                                                   : nullptr;
      if (other) mentions.push_back({other, at, named});
      break;
    }
  }
  // "the equal-area cylinder" for cylindrical_equal_area: a choice of several words named by all of them,
  // in any order and any of their forms, close together.
  for (const std::string* choice : longest_first) {
    const std::vector<std::string> parts = intent_text_keys(*choice);
    if (parts.size() < 2 ||
        std::any_of(mentions.begin(), mentions.end(), [&](const ChoiceMention& m) { return m.choice == choice; }))
      continue;
    std::optional<std::size_t> first, last;
    bool all = true;
    for (const std::string& part : parts) {
      std::optional<std::size_t> found;
      for (std::size_t at = 0; at < words.size() && !found; ++at)
        if (!taken(at)) {
          const std::vector<std::string> keys = intent_text_keys(words[at].lower);
          if (std::find(keys.begin(), keys.end(), part) != keys.end()) found = at;
        }
      if (!found) {
        all = false;
        break;
      }
      first = std::min(first.value_or(*found), *found);
      last = std::max(last.value_or(*found), *found);
    }
    if (all && *last - *first <= parts.size() + 1) mentions.push_back({choice, *first, *last});
  }
  std::sort(mentions.begin(), mentions.end(), [](const ChoiceMention& a, const ChoiceMention& b) { return a.first < b.first; });
  return mentions;
}

// A one-letter choice is also named by its compass word: west and western are W. Any other word that
// merely starts with the letter ("explanation", "next") names nothing.
bool compass_names(const std::string& choice, std::string_view lower) {
  static constexpr std::array<std::string_view, 8> k_compass = {"north",    "south",    "east",    "west",
                                                                "northern", "southern", "eastern", "western"};
  // A choice that is a compass word whole ("south") is named by its adjective too ("the southern pole").
  if (intent_listed(lower, std::span<const std::string_view>(k_compass).subspan(4)) && unicode::lower(choice) + "ern" == lower)
    return true;
  if (choice.size() != 1 || !std::isalpha(static_cast<unsigned char>(choice.front()))) return false;
  return intent_listed(lower, k_compass) &&
         lower.front() == static_cast<char>(std::tolower(static_cast<unsigned char>(choice.front())));
}

// True when the words just before `at` say the choice there is the one left: "from", "not", "instead of",
// "no" ("no row standardisation").
bool left_behind(const std::vector<IntentWord>& words, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && intent_listed(words[end - 1].lower, {"the", "a", "an", "using"})) --end;
  if (end > 0 && words[end - 1].lower == "no") return true;
  for (std::string_view phrase : intent_leaving_phrases()) {
    const std::size_t pieces = static_cast<std::size_t>(std::count(phrase.begin(), phrase.end(), ' ')) + 1;
    if (end >= pieces && intent_find_phrase(intent_words_between(words, end - pieces, end), phrase) == 0u) return true;
  }
  return false;
}

bool taken_after(const std::vector<IntentWord>& words, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && intent_listed(words[end - 1].lower, {"the", "a", "an"})) --end;
  return end > 0 && intent_listed(words[end - 1].lower, intent_taking_words());
}

// The choice the mentions name, as intent_read_choice reads it.
IntentChoiceRead read_mentioned(const IntentField& input, const std::vector<IntentWord>& words,
                                const std::vector<ChoiceMention>& mentions) {
  std::vector<const ChoiceMention*> meant;
  for (const ChoiceMention& m : mentions)
    if (std::none_of(meant.begin(), meant.end(), [&](const ChoiceMention* k) { return k->choice == m.choice; }))
      meant.push_back(&m);
  // A choice named only to be left ("use no row standardisation", "not the star one") is never taken:
  // the one choice left of two is, and more ask which.
  if (meant.size() == 1 && left_behind(words, mentions.front().first) &&
      std::all_of(mentions.begin(), mentions.end(), [&](const ChoiceMention& m) { return left_behind(words, m.first); })) {
    std::vector<std::string> others;
    for (const std::string& choice : input.choices)
      if (choice != *meant.front()->choice) others.push_back(choice);
    if (others.size() == 1) return others.front();
    return IntentMessage{fmt::format("which {}: {}?", input.symbol, join(others, " or "))};
  }
  if (meant.size() > 1) {
    // "from WGS84 to GRS80", "GRS80 instead of WGS84", "replace gaussian with uniform"; a list after the
    // leaving words leaves each of its choices: "rather than exponential or gaussian".
    std::vector<const std::string*> left;
    const ChoiceMention* previous = nullptr;
    for (const ChoiceMention& m : mentions) {
      const auto between = [&](std::initializer_list<std::string_view> listed) {
        return std::all_of(words.begin() + static_cast<std::ptrdiff_t>(previous->last + 1),
                           words.begin() + static_cast<std::ptrdiff_t>(m.first),
                           [&](const IntentWord& w) { return intent_listed(w.lower, listed); });
      };
      const bool listed_after_left = previous && previous->last + 1 < m.first &&
                                     std::find(left.begin(), left.end(), previous->choice) != left.end() &&
                                     between({"or", "nor", "and", "the", "a", "an"}) && !between({"the", "a", "an"});
      if (left_behind(words, m.first) || listed_after_left) left.push_back(m.choice);
      previous = &m;
    }
    std::erase_if(meant, [&](const ChoiceMention* m) { return std::find(left.begin(), left.end(), m->choice) != left.end(); });
    if (meant.size() > 1) {
      std::vector<const ChoiceMention*> after_to;
      for (const ChoiceMention* m : meant)
        if (taken_after(words, m->first)) after_to.push_back(m);
      if (after_to.size() == 1) meant = after_to;
    }
    if (meant.size() != 1) {
      std::vector<std::string> named;
      for (const ChoiceMention& m : mentions)
        if (std::find(named.begin(), named.end(), *m.choice) == named.end()) named.push_back(*m.choice);
      return IntentMessage{fmt::format("which {}: {}?", input.symbol, join(named, " or "))};
    }
  }
  if (!meant.empty()) return *meant.front()->choice;
  for (const std::string& choice : input.choices)
    for (const IntentWord& w : words)
      if (compass_names(choice, w.lower)) return choice;
  return std::monostate{};
}

}  // namespace

IntentChoiceRead intent_read_choice(const IntentField& input, const std::vector<IntentWord>& words) {
  if (input.type == "boolean") {
    if (intent_has_any_word(words, {"yes", "true", "on"})) return std::string("true");
    if (intent_has_any_word(words, {"no", "false", "off"})) return std::string("false");
    return std::monostate{};
  }
  if (input.choices.empty()) return std::monostate{};
  return read_mentioned(input, words, choice_mentions(input, words));
}

IntentChoiceWords intent_choice_words(const IntentField& input, const std::vector<IntentWord>& words) {
  if (input.type == "boolean") {
    IntentChoiceWords found{intent_read_choice(input, words), std::vector<bool>(words.size(), false)};
    for (std::size_t i = 0; i < words.size(); ++i)
      found.words[i] = intent_listed(words[i].lower, {"yes", "true", "on", "no", "false", "off"});
    return found;
  }
  // The other side of a comparison is the choice's too, never a value: "the spherical one rather than
  // exponential or gaussian" (where "exponential" also names the range) writes no value.
  static constexpr std::string_view k_comparing[] = {"rather", "than", "instead", "of", "not", "or", "nor", "the",
                                                     "a",      "an",   "one",     "from", "over", ","};
  const std::vector<ChoiceMention> mentions = choice_mentions(input, words);
  IntentChoiceWords found{read_mentioned(input, words, mentions), std::vector<bool>(words.size(), false)};
  std::vector<bool>& marks = found.words;
  const std::string* meant = std::get_if<std::string>(&found.read);
  for (const ChoiceMention& m : mentions) {
    for (std::size_t i = m.first; i <= m.last; ++i) marks[i] = true;
    if (m.last + 1 < words.size() && intent_listed(words[m.last + 1].lower, {"one", "ones"})) marks[m.last + 1] = true;
    if (!meant || *meant == *m.choice) continue;
    for (std::size_t j = m.first; j > 0 && !marks[j - 1] && intent_listed(words[j - 1].lower, k_comparing); --j)
      marks[j - 1] = true;
  }
  for (const std::string& choice : input.choices)
    for (std::size_t i = 0; i < words.size(); ++i)
      if (compass_names(choice, words[i].lower)) marks[i] = true;
  return found;
}

std::optional<std::string> intent_read_choice_value(const IntentField& input, const std::vector<IntentWord>& words) {
  IntentChoiceRead read = intent_read_choice(input, words);
  if (auto* value = std::get_if<std::string>(&read)) return std::move(*value);
  return std::nullopt;
}

IntentAnswer intent_read_choice_set(const std::vector<IntentWord>& words, const IntentScreen& screen,
                                    std::size_t start, bool set_verb) {
  if (!set_verb) return IntentNotMine{};
  const std::vector<IntentWord> rest = intent_words_between(words, start, words.size());
  const IntentField* chosen = nullptr;
  std::optional<std::string> value;
  for (const IntentField& f : screen.fields) {
    if (f.type != "choice") continue;
    IntentChoiceRead read = intent_read_choice(f, rest);
    if (auto* which = std::get_if<IntentMessage>(&read)) return std::move(*which);
    if (auto* v = std::get_if<std::string>(&read)) {
      if (chosen) return IntentNotMine{};
      chosen = &f;
      value = std::move(*v);
    }
  }
  if (!chosen) return IntentNotMine{};
  return one_set(chosen->symbol, *value, std::nullopt);
}

namespace {

IntentAnswer read_set(const std::vector<IntentWord>& words, const IntentScreen& screen);

// "52.2N", "33 degrees south": a hemisphere after a number, taken off, the number signed by it (negative
// for south and west), and whether it speaks of a latitude (N, S) or a longitude (E, W).
struct Hemisphere {
  std::vector<IntentWord> words;
  bool latitude = true;
};

std::optional<Hemisphere> hemisphere_signed(const std::vector<IntentWord>& words) {
  for (std::size_t h = 1; h < words.size(); ++h) {
    if (!intent_is_hemisphere(words[h].lower)) continue;
    std::size_t at = h - 1;
    if (at > 0 && intent_listed(words[at].lower, {"deg", "degree", "degrees", "\u00b0"})) --at;
    if (!written_is_numeral(words[at].lower)) continue;
    const char letter = words[h].lower.front();
    Hemisphere signed_words{words, letter == 'n' || letter == 's'};
    signed_words.words.erase(signed_words.words.begin() + static_cast<std::ptrdiff_t>(h));
    if (letter == 's' || letter == 'w') {
      std::string_view digits = words[at].typed;
      if (digits.starts_with('+')) digits.remove_prefix(1);
      signed_words.words[at] = intent_word(digits.starts_with('-') ? digits.substr(1) : "-" + std::string(digits));
    }
    return signed_words;
  }
  return std::nullopt;
}

}  // namespace

bool intent_is_hemisphere(std::string_view lower) {
  return intent_listed(lower, {"n", "s", "e", "w", "north", "south", "east", "west"});
}

char intent_sign_by_hemisphere(WrittenNumber& number, std::string_view hemisphere) {
  const char letter = hemisphere.front();
  if (letter == 's' || letter == 'w') {
    number.value = -number.value;
    number.text = number.text.starts_with('-') ? number.text.substr(1) : "-" + number.text;
  }
  return letter;
}

bool intent_is_scalar(const IntentField& input) {
  return input.type == "number" || input.type == "integer" || input.type.empty();
}

bool intent_names_coordinate(const IntentField& input, bool latitude) {
  if (!intent_is_scalar(input)) return false;
  const std::vector<std::string>& keys = input.meaning_keys;
  const std::string_view word = latitude ? "latitu" : "longit";
  return std::find(keys.begin(), keys.end(), word) != keys.end() ||
         intent_word_key(input.symbol).starts_with(latitude ? "lat" : "lon");
}

IntentMessage intent_one_of(const IntentField& input) {
  const std::string choices = input.type == "boolean" ? "true, false" : join(input.choices, ", ");
  return {fmt::format("{} is one of: {}", input.symbol, choices)};
}

bool intent_bars_set(std::string_view first) { return intent_listed(first, k_barred_first); }

IntentAnswer intent_read_set(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  // A point "(3, 4)" sets two inputs: the reader of several values takes it.
  if (std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return intent_point_word(w.typed).has_value(); }))
    return IntentNotMine{};
  if (const std::optional<Hemisphere> hemisphere = hemisphere_signed(words)) {
    IntentAnswer answer = read_set(hemisphere->words, screen);
    if (const auto* actions = std::get_if<IntentActions>(&answer); actions && actions->actions.size() == 1)
      if (const auto* set = std::get_if<act::Set>(&actions->actions.front()))
        for (const IntentField& field : screen.fields)
          if (field.symbol == set->input && intent_names_coordinate(field, hemisphere->latitude)) return answer;
  }
  // "set lat to '5'": a number in quotes at the end is the number; a quoted text stays a text.
  const std::size_t n = words.size();
  if (n >= 4 && words[n - 1].typed == "\"" && words[n - 3].typed == "\"")
    if (const std::optional<WrittenNumber> number = written_number_at(words, n - 2); number && number->used == 1) {
      std::vector<IntentWord> unquoted(words.begin(), words.end() - 3);
      unquoted.push_back(words[n - 2]);
      return read_set(unquoted, screen);
    }
  return read_set(words, screen);
}

namespace {

// "set lat to", "set lat to ∞": told what is wrong, never answered with the value on screen.
IntentMessage no_value(const IntentField& input, const std::vector<IntentWord>& value_words) {
  if (value_words.empty())
    return IntentMessage{fmt::format("A value is missing: say what to set {} to (\"set {} to {}\")", input.symbol,
                                     input.symbol, input.value.empty() ? "1" : input.value)};
  return IntentMessage{fmt::format("\"{}\" is no value for {}: it takes {}", unicode::echo_cut(intent_join_typed(value_words)),
                                   input.symbol, input.type == "integer" ? "a whole number" : "a number")};
}

// True when each word is a word of the input's meaning, or a typo of one, or only links them.
bool words_of_meaning(const IntentField& input, const std::vector<IntentWord>& tail) {
  std::vector<std::string> own;
  std::string word;
  for (char c : unicode::lower(input.meaning) + " ") {
    if (c >= 'a' && c <= 'z') {
      word += c;
    } else {
      if (word.size() >= 3) own.push_back(word);
      word.clear();
    }
  }
  bool named = false;
  for (const IntentWord& w : tail) {
    if (intent_listed(w.lower, k_after_value) || intent_listed(w.lower, {"of", "the", "a", "an", "in"})) continue;
    const bool of_meaning = std::any_of(own.begin(), own.end(), [&](const std::string& o) {
      return intent_word_key(o) == intent_word_key(w.lower) || (w.lower.size() >= 4 && intent_same_or_typo(w.lower, o));
    });
    if (!of_meaning) return false;
    named = true;
  }
  return named;
}

bool no_letter_or_digit(const IntentWord& word) { return intent_word_key(word.lower).empty(); }

// "set lat 💣": a number input named with nothing after it but signs and pictures, which no reading
// takes as a value, is refused rather than left for a reader that would answer with the value on screen.
IntentAnswer unread_value(const std::vector<IntentWord>& words, const IntentScreen& screen, std::size_t k) {
  std::size_t e = k;
  while (e < words.size() && !no_letter_or_digit(words[e])) ++e;
  if (e == k || e == words.size()) return IntentNotMine{};
  const std::vector<IntentWord> value_words = intent_words_between(words, e, words.size());
  if (!std::all_of(value_words.begin(), value_words.end(), no_letter_or_digit)) return IntentNotMine{};
  const IntentInputFound found = intent_find_input(screen.fields, intent_words_between(words, k, e));
  const IntentField* const* input = std::get_if<const IntentField*>(&found);
  if (!input || !intent_is_scalar(**input)) return IntentNotMine{};
  return no_value(**input, value_words);
}

// "zoom lvl 8", "zom 8": the first word names an input by its symbol, or misses it by a typo, and the
// words after it up to the value name no other input; the window verb of the same spelling does not win.
IntentInputFound input_by_leading_symbol(const std::vector<IntentField>& fields, const std::vector<IntentWord>& naming) {
  if (naming.empty() || naming.size() > 3) return IntentNoInput{};
  std::vector<std::string> symbols;
  for (const IntentField& field : fields) symbols.push_back(unicode::lower(field.symbol));
  const IntentWord& first = naming.front();
  std::optional<std::string> symbol;
  if (intent_names_a_symbol(fields, first)) symbol = first.lower;
  else symbol = intent_typo_of(first.lower, symbols);
  if (!symbol) return IntentNoInput{};
  // "zoom into figure 2" names a figure; "zoom lvl 8" nothing else.
  for (std::size_t i = 1; i < naming.size(); ++i)
    if (!std::holds_alternative<IntentNoInput>(intent_find_input(fields, {naming[i]})) ||
        intent_listed(naming[i].lower, intent_figure_nouns()) || intent_listed(naming[i].lower, intent_window_nouns()))
      return IntentNoInput{};
  for (const IntentField& field : fields)
    if (unicode::lower(field.symbol) == *symbol) return &field;
  return IntentNoInput{};
}

// "facilities at nodes 1 and 4": words of a list input's own meaning before its list only describe it,
// and go; any other input's words stay as they are.
std::vector<IntentWord> without_describing_words(const IntentField& input, std::vector<IntentWord> value_words) {
  const auto describes = [&](const IntentWord& w) {
    const std::string key = intent_word_key(w.lower);
    return !written_is_numeral(w.lower) && !key.empty() &&
           (key == intent_word_key(input.symbol) || intent_is_linking_word(w.lower) ||
            intent_listed(w.lower, intent_linking_prepositions()) || written_is_article(w.lower) ||
            std::find(input.meaning_keys.begin(), input.meaning_keys.end(), key) != input.meaning_keys.end());
  };
  std::size_t described = 0;
  while (intent_is_list_type(input.type) && described + 1 < value_words.size() && describes(value_words[described])) ++described;
  const std::string_view next = described < value_words.size() ? std::string_view(value_words[described].lower) : "";
  if (described > 0 && !next.empty() && next.find_first_of("0123456789-[") == 0)
    value_words.erase(value_words.begin(), value_words.begin() + static_cast<std::ptrdiff_t>(described));
  return value_words;
}

// Words that set one input apart from another of the same name ("the initial bearing", "not the
// distance"): they never only describe it.
constexpr std::string_view k_telling_apart[] = {
    "initial", "final", "start", "starting", "end", "ending", "first", "second", "third", "back", "forward",
    "reverse", "inverse", "return", "other", "new", "old", "previous", "next", "last", "min", "max", "minimum",
    "maximum", "lower", "upper", "total", "mean", "average", "not", "no", "never", "without", "except"};

// "keep a steady bearing of 225 degrees": the last words of the name name one input of one number, and the
// words before them only describe it, as they name nothing of the page and tell it from nothing.
IntentInputFound input_by_head(const std::vector<IntentField>& fields, const std::vector<IntentWord>& naming) {
  for (std::size_t head = 1; head < naming.size(); ++head) {
    const IntentInputFound found = intent_find_input(fields, intent_words_between(naming, head, naming.size()));
    if (!std::holds_alternative<const IntentField*>(found)) continue;
    if (!intent_is_scalar(*std::get<const IntentField*>(found))) return IntentNoInput{};
    for (std::size_t i = 0; i < head; ++i) {
      const IntentWord& w = naming[i];
      if (written_is_numeral(w.lower) || intent_listed(w.lower, k_telling_apart) || intent_names_a_symbol(fields, w))
        return IntentNoInput{};
      for (const std::string& key : intent_query_keys(intent_content_words({w.lower})))
        for (const IntentField& f : fields)
          if (key == intent_word_key(f.symbol) ||
              std::find(f.meaning_keys.begin(), f.meaning_keys.end(), key) != f.meaning_keys.end())
            return IntentNoInput{};
    }
    return found;
  }
  return IntentNoInput{};
}

IntentAnswer read_set(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  if (words.empty() || intent_listed(words[0].lower, k_barred_first)) return IntentNotMine{};
  // "use the weights just as they are" keeps values as they stand: the reader of choices takes it.
  const bool valued = std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return written_is_numeral(w.lower); });
  if (!valued && std::any_of(intent_as_they_stand_phrases().begin(), intent_as_they_stand_phrases().end(),
                             [&](std::string_view phrase) { return intent_find_phrase(words, phrase).has_value(); }))
    return IntentNotMine{};
  std::size_t k = 0;
  while (k < words.size() && is_leading(words[k].lower)) ++k;
  const bool set_verb = k > 0 && intent_is_set_verb(words[0].lower);
  const auto slice = [&](std::size_t from, std::size_t to) { return intent_words_between(words, from, to); };

  // "set the ellipsoid to wgs 84": a choice input named before the linking word takes the words after it,
  // numbers among them.
  std::size_t j = k;
  while (j < words.size() && !linking(words[j].lower)) ++j;
  if (j < words.size()) {
    IntentInputFound found = intent_find_input(screen.fields, slice(k, j));
    const IntentField* const* named = std::get_if<const IntentField*>(&found);
    if (named && ((*named)->type == "boolean" || (*named)->type == "choice")) {
      const IntentField& input = **named;
      // "from WGS84 to GRS80" reads the whole clause; "to wgs 84" the words after the link.
      IntentChoiceRead read = intent_read_choice(input, slice(k, words.size()));
      if (std::holds_alternative<std::monostate>(read)) read = intent_read_choice(input, slice(j + 1, words.size()));
      if (auto* which = std::get_if<IntentMessage>(&read)) return std::move(*which);
      if (auto* value = std::get_if<std::string>(&read)) return one_set(input.symbol, *value, std::nullopt);
      return intent_one_of(input);
    }
  }

  // "use 10 nF for C1": the number stops at "for", the input is named after it.
  const auto for_at = std::find_if(words.begin(), words.end(), [](const IntentWord& w) { return w.lower == "for"; });
  const std::size_t m = static_cast<std::size_t>(for_at - words.begin());
  if (for_at != words.end() && k < m) {
    const std::vector<IntentWord> before = slice(0, m);
    std::optional<WrittenNumber> number;
    std::size_t at = k;
    for (; at < m && !number; ++at) number = written_number_at(before, at);
    if (number && at - 1 + number->used == m) {
      const std::vector<IntentWord> naming = slice(m + 1, words.size());
      IntentInputFound found = intent_find_input(screen.fields, naming);
      if (auto* message = std::get_if<IntentMessage>(&found)) return std::move(*message);
      if (const IntentField* const* input = std::get_if<const IntentField*>(&found)) {
        return intent_set_answer(**input, *number);
      }
      if (set_verb && !screen.fields.empty()) return no_such_input(naming, screen.fields);
      return IntentNotMine{};
    }
  }

  std::optional<WrittenNumber> number;
  std::size_t c = k;
  for (; c < words.size(); ++c) {
    if ((number = written_number_at(words, c))) break;
  }
  if (number) {
    std::vector<IntentWord> naming;
    for (std::size_t i = k; i < c; ++i) {
      if (!linking(words[i].lower) && !intent_listed(words[i].lower, k_dropped_extra)) naming.push_back(words[i]);
    }
    // "from 35.68": a word of place before the value names no input, though a meaning holds it ("clockwise
    // from north").
    if (std::all_of(naming.begin(), naming.end(), [](const IntentWord& w) {
          return intent_listed(w.lower, {"from", "at", "over", "above", "towards", "toward", "by", "via", "near"});
        }))
      naming.clear();
    // The input the words before the value name, looked up once for every reading below.
    const IntentInputFound named_by_words = intent_find_input(screen.fields, naming);
    // "set distance 5 parsecs": a word where the unit goes that names no unit is refused with the units the
    // input takes, never dropped nor put in the unit box.
    const std::size_t after = c + number->used;
    if (!number->unit && after < words.size() && written_looks_like_unit(words[after]) &&
        !intent_listed(words[after].lower, k_after_value) && (set_verb || naming.size() <= 3) &&
        std::all_of(words.begin() + static_cast<std::ptrdiff_t>(after + 1), words.end(),
                    [](const IntentWord& w) { return intent_listed(w.lower, k_after_value); }) &&
        !std::holds_alternative<const IntentField*>(intent_find_input(screen.fields, {words[after]}))) {
      // A pure number's trailing noun counts things ("open 3 facilities"); only a measured input refuses.
      const IntentField* const* input = std::get_if<const IntentField*>(&named_by_words);
      const bool measured = input && intent_is_scalar(**input) && ((*input)->has_unit || intent_in_plain_degrees(**input));
      if (measured) {
        std::string units = written_units_like(intent_in_plain_degrees(**input) ? "deg" : (*input)->unit);
        if (units.empty()) units = (*input)->unit;
        return IntentMessage{fmt::format("\"{}\" is not a unit the window knows: {} takes {}",
                                         unicode::echo_cut(words[after].typed), (*input)->symbol, units)};
      }
    }
    // "k = 3 neighbours", "day 200 of the year": words after the value that only say again what the
    // named input is belong to its name.
    const auto tail_names = [&] {
      if (naming.empty() || after >= words.size()) return false;
      const IntentField* const* input = std::get_if<const IntentField*>(&named_by_words);
      return input && intent_is_scalar(**input) &&
             words_of_meaning(**input, intent_words_between(words, after, words.size()));
    };
    if (!tail_names())
      for (std::size_t i = after; i < words.size(); ++i) {
        if (!intent_listed(words[i].lower, k_after_value)) return IntentNotMine{};
      }
    if (naming.empty() || (naming.size() == 1 && intent_listed(naming[0].lower, k_pronouns))) {
      const bool pronoun = !naming.empty();
      if (const IntentField* input = intent_last_set_field(screen)) {
        if (pronoun || set_verb) return intent_set_answer(*input, *number);
        return IntentNotMine{};
      }
      // "make it 250 miles": the one input of the unit's quantity is plain without a name.
      if (pronoun && number->unit)
        if (const std::vector<const IntentField*> fits = intent_inputs_for_unit(screen, *number->unit); fits.size() == 1)
          return intent_set_answer(*fits.front(), *number);
      if (pronoun) return IntentMessage{"which input? The inputs are " + intent_input_list(screen.fields)};
      return IntentNotMine{};
    }
    IntentInputFound found = named_by_words;
    if (std::holds_alternative<IntentNoInput>(found)) found = input_by_leading_symbol(screen.fields, naming);
    if (std::holds_alternative<IntentNoInput>(found)) found = input_by_head(screen.fields, naming);
    // "h = 2.5" where h names the bandwidth and the kernel's radius, "x 5" where x lists the samples and
    // px is the x of the location: one number is for the input of those that takes one number.
    const IntentField* const* list = std::get_if<const IntentField*>(&found);
    if (std::holds_alternative<IntentMessage>(found) || (list && intent_is_list_type((*list)->type) && number->used == 1)) {
      std::vector<IntentField> scalars;
      for (const IntentField& f : screen.fields)
        if (intent_is_scalar(f)) scalars.push_back(f);
      const IntentInputFound among = intent_find_input(scalars, naming);
      if (const IntentField* const* scalar = std::get_if<const IntentField*>(&among))
        for (const IntentField& f : screen.fields)
          if (f.symbol == (*scalar)->symbol) found = &f;
    }
    // "observer is at 5000 feet": of the inputs a name fits, the one that takes the unit's quantity.
    if (std::holds_alternative<IntentMessage>(found) && number->unit) {
      std::vector<IntentField> fitting;
      for (const IntentField* f : intent_inputs_for_unit(screen, *number->unit)) fitting.push_back(*f);
      if (const IntentInputFound among = intent_find_input(fitting, naming); std::holds_alternative<const IntentField*>(among))
        for (const IntentField& f : screen.fields)
          if (f.symbol == std::get<const IntentField*>(among)->symbol) found = &f;
    }
    if (auto* message = std::get_if<IntentMessage>(&found)) return std::move(*message);
    if (const IntentField* const* input = std::get_if<const IntentField*>(&found)) {
      if ((*input)->type == "boolean" || (*input)->type == "choice") return intent_one_of(**input);
      if (auto refused = intent_list_refusal(**input, number->text)) return IntentMessage{*refused};
      return intent_set_answer(**input, *number);
    }
    const bool equals = c > 0 && words[c - 1].lower == "=";
    if ((set_verb || equals) && intent_looks_like_symbol(naming)) {
      if (screen.fields.empty()) {
        return IntentMessage{fmt::format("no capability is open, so there is no input \"{}\" (open one first)",
                                         unicode::echo_cut(intent_join_typed(naming)))};
      }
      return no_such_input(naming, screen.fields);
    }
    return IntentNotMine{};
  }

  if (j == words.size()) {
    IntentAnswer choice = intent_read_choice_set(words, screen, k, set_verb);
    if (!std::holds_alternative<IntentNotMine>(choice) || !set_verb) return choice;
    // "set geohash u33dc0": a text input takes the one word after its name as its value, no link needed.
    if (words.size() >= k + 2) {
      const IntentInputFound text = intent_find_input(screen.fields, slice(k, words.size() - 1));
      if (const IntentField* const* input = std::get_if<const IntentField*>(&text); input && (*input)->type == "text" &&
          !no_letter_or_digit(words.back()))
        return one_set((*input)->symbol, words.back().typed, std::nullopt);
    }
    return unread_value(words, screen, k);
  }
  IntentInputFound found = intent_find_input(screen.fields, slice(std::min(k, j), j));
  if (auto* message = std::get_if<IntentMessage>(&found)) return std::move(*message);
  const IntentField* const* named = std::get_if<const IntentField*>(&found);
  if (!named) return intent_read_choice_set(words, screen, k, set_verb);
  const IntentField& input = **named;
  std::vector<IntentWord> value_words = slice(j + 1, words.size());
  // A value in quotes is the text inside them, as typed ("u09tunq" in quotes sets u09tunq).
  if (value_words.size() >= 2 && value_words.front().typed == "\"" && value_words.back().typed == "\"")
    value_words = std::vector<IntentWord>(value_words.begin() + 1, value_words.end() - 1);
  if (input.type == "number" || input.type == "integer" || value_words.empty()) {
    // "set lat to", "set lat to ∞": told what is wrong, never answered with the value on screen.
    if (!set_verb) return IntentNotMine{};
    return no_value(input, value_words);
  }
  value_words = without_describing_words(input, std::move(value_words));
  // A list input takes only what its box reads; anything else is told the form.
  if (auto refused = intent_list_refusal(input, intent_join_typed(value_words))) return IntentMessage{*refused};
  return one_set(input.symbol, intent_join_typed(value_words), std::nullopt);
}

}  // namespace

}  // namespace telvar::desktop
