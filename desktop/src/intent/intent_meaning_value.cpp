#include "intent/intent_meaning_value.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "ask/written_values.h"
#include "base/unicode.h"
#include "data/catalog.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "intent/intent_prepare.h"
#include "intent/intent_set.h"

namespace telvar::desktop {
namespace {

using Words = std::vector<IntentWord>;

// Words that say a height without the page's word for it: how high a thing is, flies or orbits.
constexpr std::string_view k_height_words[] = {"altitude", "up",      "high",     "tall",     "aloft",  "fly",
                                               "flies",    "flying",  "flown",    "orbit",    "orbits", "orbiting",
                                               "hover",    "hovers",  "hovering", "elevated"};
// Words that count the length of a text: on a page whose input counts characters, they name it ("a
// geohash 5 letters long").
constexpr std::string_view k_text_length_words[] = {"letter", "letters", "char", "chars", "symbol", "symbols"};
// A craft is what the page's observer looks at: its target.
constexpr std::string_view k_craft[] = {"satellite", "plane",      "aircraft", "airplane", "drone", "balloon",
                                        "rocket",    "spacecraft", "helicopter", "uav",    "sat"};
// The speaker stands where the page's observer does: "my antenna is 35 m up".
constexpr std::string_view k_speaker[] = {"my", "our", "mine", "ours"};
// The same when the speaker leads as the subject ("I'm at 1200 ft"); further in ("the tower I'm looking
// at") the speaker is the one who looks, not what the value measures.
constexpr std::string_view k_speaker_subject[] = {"i", "im", "i'm", "we", "we're"};
// A word after the value that makes it the measure of a relation ("11 km from here"), not of the thing
// the words name.
constexpr std::string_view k_relating[] = {"from", "to",     "away", "toward", "towards", "between", "off",
                                           "past", "beyond", "behind", "ahead", "apart",  "across",  "per"};
constexpr std::string_view k_ordinals[] = {"first", "second",  "third",  "fourth", "fifth",
                                           "sixth", "seventh", "eighth", "ninth",  "tenth"};

bool has_key(const std::vector<IntentField>& fields, std::string_view key) {
  return std::any_of(fields.begin(), fields.end(), [&](const IntentField& f) {
    return std::find(f.meaning_keys.begin(), f.meaning_keys.end(), key) != f.meaning_keys.end();
  });
}

struct Value {
  WrittenNumber number;
  std::size_t at = 0;
  bool ordinal = false;  // "second order": only a whole number input takes it
};

// The clause's one value: a number with its unit, else one ordinal before a word. Nothing for none or
// for several, which are the readers of several values' to place.
std::optional<Value> one_value(const Words& words, const IntentScreen& screen) {
  // "evaluate at (3, 4) with h=2.5": a point is values too, never dropped beside the one set.
  if (std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return intent_point_word(w.typed).has_value(); }))
    return std::nullopt;
  std::optional<Value> found;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::optional<WrittenNumber> number = written_number_at(words, i);
    if (!number) continue;
    // "90 N" on a page of latitudes is a hemisphere, not newtons ("60 S" no seconds).
    if (number->used == 2 && written_is_numeral(words[i].lower) && intent_listed(words[i + 1].lower, {"n", "s", "e", "w"}) &&
        std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
          return intent_is_scalar(f) && intent_names_coordinate(f, intent_listed(words[i + 1].lower, {"n", "s"}));
        }))
      number = written_number_at({words[i]}, 0);
    if (found) return std::nullopt;
    found = Value{std::move(*number), i, false};
    i += found->number.used - 1;
  }
  // "the uniform one", "a unit globe": a lone "one" or article is no value.
  if (found && !written_is_numeral(words[found->at].lower) && found->number.used == 1 && !found->number.unit &&
      (words[found->at].lower == "one" || written_is_article(words[found->at].lower)))
    return std::nullopt;
  if (found) return found;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const auto ordinal = std::find(std::begin(k_ordinals), std::end(k_ordinals), words[i].lower);
    if (ordinal == std::end(k_ordinals)) continue;
    if (found) return std::nullopt;
    const double n = static_cast<double>(ordinal - std::begin(k_ordinals) + 1);
    found = Value{WrittenNumber{written_number_text(n), std::nullopt, n, 1}, i, true};
  }
  return found;
}

// "decode u33dc0": on a page of one text input, the last word, beside words only of the page's title or
// of the input's name, is the input's text.
IntentAnswer text_beside_page_words(const Words& words, const IntentScreen& screen) {
  const IntentField* text = nullptr;
  for (const IntentField& f : screen.fields)
    if (f.type == "text") {
      if (text) return IntentNotMine{};
      text = &f;
    }
  if (!text || words.size() < 2) return IntentNotMine{};
  std::vector<std::string> known = intent_text_keys(screen.capability_name + " " + text->meaning + " " + text->symbol);
  const auto plain = [&](const IntentWord& w) {
    const std::vector<std::string> keys = intent_query_keys(intent_content_words({w.lower}));
    return intent_is_set_verb(w.lower) || intent_listed(w.lower, intent_courtesy_words()) ||
           std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
             return std::find(known.begin(), known.end(), key) != known.end();
           });
  };
  const IntentWord& last = words.back();
  const std::vector<std::string> last_keys = intent_query_keys(intent_content_words({last.lower}));
  if (last_keys.size() != 1 || plain(last) || intent_listed(last.lower, intent_known_verbs()) ||
      intent_listed(last.lower, {"it", "this", "that", "them", "one"}) || !std::all_of(words.begin(), words.end() - 1, plain))
    return IntentNotMine{};
  // A plain word is a text only after the input's name ("decode the geohash gcpvj"); one with a digit
  // is no word of the language.
  const std::vector<std::string> name = intent_text_keys(text->meaning + " " + text->symbol);
  const bool named = std::any_of(words.begin(), words.end() - 1, [&](const IntentWord& w) {
    return std::find(name.begin(), name.end(), intent_word_key(w.lower)) != name.end();
  });
  if (!named && last.lower.find_first_of("0123456789") == std::string::npos) return IntentNotMine{};
  return intent_one_action(intent_set_action(text->symbol, last.typed, std::nullopt));
}

// True when the words outside [from, to) only say to set or take a value: "convert", "use", "try it with".
// A number alone says nothing of taking it ("convert 77.25 W and 3").
bool only_says_to_set(const Words& words, std::size_t from, std::size_t to) {
  if (from == 0 && to >= words.size()) return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i >= from && i < to) continue;
    const std::string& lower = words[i].lower;
    if (!intent_is_set_verb(lower) && !intent_is_linking_word(lower) && !intent_listed(lower, intent_linking_prepositions()) &&
        !intent_listed(lower, intent_courtesy_words()) &&
        !intent_listed(lower, {"convert", "it", "this", "that", "the", "a", "an", "do", "try", "instead", "now", "value", "."}))
      return false;
  }
  return true;
}

// True when no key said is a key of an input's meaning or of its symbol.
bool names_no_input(const std::vector<std::string>& said, const std::vector<IntentField>& fields) {
  std::vector<std::string> symbol_keys;
  for (const IntentField& f : fields)
    for (std::string& key : intent_text_keys(f.symbol)) symbol_keys.push_back(std::move(key));
  return std::none_of(said.begin(), said.end(), [&](const std::string& key) {
    return has_key(fields, key) || std::find(symbol_keys.begin(), symbol_keys.end(), key) != symbol_keys.end();
  });
}

// The inputs a value said beside words that name none takes by itself: the page's latitudes or longitudes
// for a hemisphere, the inputs of its unit where several are, or the page's one number where the words only
// say to set it ("convert minus 33.8688"); none else.
std::vector<const IntentField*> inputs_of_the_value_alone(const Words& words, const IntentScreen& screen, const Value& value,
                                                          std::size_t after, char hemisphere,
                                                          const std::vector<const IntentField*>& fits) {
  std::vector<const IntentField*> inputs;
  if (hemisphere) {
    for (const IntentField& f : screen.fields)
      if (intent_is_scalar(f) && intent_names_coordinate(f, hemisphere == 'n' || hemisphere == 's')) inputs.push_back(&f);
  } else if (fits.size() > 1) {
    inputs = fits;
  } else if (!value.number.unit && only_says_to_set(words, value.at, after)) {
    for (const IntentField& f : screen.fields)
      if (intent_is_scalar(f)) inputs.push_back(&f);
    if (inputs.size() != 1) inputs.clear();
  }
  return inputs;
}

// "an 8.8 mm lens": the page's explanation says what an input measures in the words just before its place
// ("behind a lens of focal length {in:focal_length}"); the one input of `fits` whose words there hold every
// key said.
const IntentField* explained_input(const IntentScreen& screen, const std::vector<std::string>& said,
                                   const std::vector<const IntentField*>& fits) {
  if (said.empty() || fits.size() < 2 || !screen.capability_open) return nullptr;
  const std::string& open = *screen.capability_open;
  const std::size_t slash = open.find('/');
  const Catalog* catalog = slash == std::string::npos ? nullptr : data_catalog(std::string_view(open).substr(0, slash));
  const Explain* explain = catalog ? catalog_explain(*catalog, std::string_view(open).substr(slash + 1)) : nullptr;
  if (!explain || !explain->standard) return nullptr;
  const std::string& text = *explain->standard;
  const IntentField* found = nullptr;
  for (const IntentField* f : fits) {
    const std::size_t at = text.find("{in:" + f->symbol + "}");
    if (at == std::string::npos) continue;
    const std::size_t cut = text.find_last_of("},;.:", at == 0 ? 0 : at - 1);
    const std::size_t from = cut == std::string::npos || at == 0 ? 0 : cut + 1;
    const std::vector<std::string> before = intent_text_keys(text.substr(from, at - from));
    if (!std::all_of(said.begin(), said.end(),
                     [&](const std::string& key) { return std::find(before.begin(), before.end(), key) != before.end(); }))
      continue;
    if (found) return nullptr;
    found = f;
  }
  return found;
}

}  // namespace

IntentAnswer intent_read_value_by_meaning(const Words& words, const IntentScreen& screen) {
  if (screen.view != "capability" || screen.fields.empty() || words.empty() || intent_bars_set(words[0].lower) ||
      intent_is_question_opener(words[0].lower) || words.back().lower == "?")
    return IntentNotMine{};
  std::optional<Value> value = one_value(words, screen);
  // "use an equal-area projection": a set verb and a choice input named by its symbol, none of its
  // choices named (a reader before took those): asked which, never taken for a page to search.
  // "pick another kernel", "choose a different projection": a verb of choosing asks the same.
  if (!value && (intent_is_set_verb(words[0].lower) || intent_listed(words[0].lower, {"pick", "choose", "select"})))
    for (const IntentWord& w : words)
      for (const IntentField& f : screen.fields)
        if (f.type == "choice" && intent_word_key(w.lower) == intent_word_key(f.symbol))
          return IntentMessage{fmt::format("which {}? {}", f.symbol, intent_one_of(f).text)};
  // "pick one of the equal-area ones": "one" stands for the thing chosen, the page's one choice input.
  if (!value && intent_listed(words[0].lower, {"pick", "choose", "select"}) && intent_has_any_word(words, {"one", "ones"}) &&
      !intent_has_any_word(words, intent_figure_nouns()) && !intent_has_any_word(words, intent_window_nouns())) {
    const IntentField* only = nullptr;
    std::size_t choices = 0;
    for (const IntentField& f : screen.fields)
      if (f.type == "choice") {
        only = &f;
        ++choices;
      }
    if (choices == 1) return IntentMessage{fmt::format("which {}? {}", only->symbol, intent_one_of(*only).text)};
  }
  if (!value) return text_beside_page_words(words, screen);
  std::size_t after = value->at + value->number.used;
  // "central meridian 3°W": a hemisphere after the value signs it and says the input is a latitude (N, S)
  // or a longitude (E, W).
  char hemisphere = 0;
  if (after < words.size() && intent_is_hemisphere(words[after].lower) &&
      (!value->number.unit || *value->number.unit == "deg")) {
    hemisphere = intent_sign_by_hemisphere(value->number, words[after++].lower);
  }
  // "put scale 1:25 000 on the map": a place after the value says where, not what; left unread.
  for (std::size_t i = after; i < words.size(); ++i)
    if (intent_listed(words[i].lower, k_relating) || intent_listed(words[i].lower, {"on", "onto", "in", "into", "at"}))
      return IntentNotMine{};
  // "k = 3 kilograms": a word where the unit goes that no unit reading took must be a word of the page.
  const std::optional<std::string> unit_like =
      !value->number.unit && after < words.size() && written_looks_like_unit(words[after]) &&
              !(intent_listed(words[after].lower, k_text_length_words) && has_key(screen.fields, "charac"))
          ? std::optional<std::string>(intent_word_key(words[after].lower))
          : std::nullopt;

  // The keys the other words say, each said once; words of the page's own title say nothing of an input.
  const bool observer = has_key(screen.fields, "observ");
  const bool target = has_key(screen.fields, "target");
  std::vector<std::string> said;
  std::vector<std::string> symbols_named;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i >= value->at && i < after) continue;
    const std::string& lower = words[i].lower;
    if (intent_is_set_verb(lower) || intent_is_linking_word(lower) || intent_listed(lower, intent_wishing_words()) ||
        intent_listed(lower, intent_linking_prepositions()) || intent_listed(lower, k_relating))
      continue;
    // "the satellite sits over 75°W": words that only place the thing named name nothing of their own.
    if (i < value->at && intent_listed(lower, {"sits", "sit", "sitting", "stands", "stand", "standing", "lies", "located",
                                               "situated", "over"}))
      continue;
    // "6 chars long": a last word of size after the value names nothing ("long" before one is longitude).
    if (i + 1 == words.size() && i > after && intent_listed(lower, {"long", "wide", "big", "large"})) continue;
    std::vector<std::string> keys;
    if (intent_listed(lower, k_height_words)) keys = {"height"};
    else if (intent_listed(lower, k_text_length_words) && has_key(screen.fields, "charac")) keys = {"charac"};
    else if (intent_listed(lower, k_craft)) keys = target ? std::vector<std::string>{"target"} : std::vector<std::string>{};
    else if (intent_listed(lower, k_speaker) || (i == 0 && intent_listed(lower, k_speaker_subject))) keys = observer ? std::vector<std::string>{"observ"} : std::vector<std::string>{};
    else keys = intent_query_keys(intent_content_words({lower}));
    for (std::string& key : keys)
      if (std::find(said.begin(), said.end(), key) == said.end()) said.push_back(std::move(key));
    for (const IntentField& f : screen.fields)
      if (intent_names_a_symbol({f}, words[i])) symbols_named.push_back(f.symbol);
  }
  const std::vector<std::string> title = intent_text_keys(screen.capability_name);
  const std::vector<const IntentField*> fits =
      value->number.unit ? intent_inputs_for_unit(screen, *value->number.unit) : std::vector<const IntentField*>{};

  // Each input scored by the keys its meaning and symbol share with the words; a symbol written whole
  // counts above any meaning.
  std::vector<const IntentField*> best;
  std::size_t best_score = 0;
  for (const IntentField& f : screen.fields) {
    if (!intent_is_scalar(f) || (value->ordinal && f.type != "integer")) continue;
    if (hemisphere && !intent_names_coordinate(f, hemisphere == 'n' || hemisphere == 's')) continue;
    if (value->number.unit && std::find(fits.begin(), fits.end(), &f) == fits.end()) continue;
    std::vector<std::string> own = f.meaning_keys;
    for (std::string& key : intent_text_keys(f.symbol)) own.push_back(std::move(key));
    std::size_t shared = 0, strange = 0;
    for (const std::string& key : said) {
      if (std::find(own.begin(), own.end(), key) != own.end()) ++shared;
      else if (std::find(title.begin(), title.end(), key) == title.end()) ++strange;
    }
    // Words that fit the input less than they name other things are no name of it.
    if (shared == 0 || strange > shared) continue;
    const std::size_t score =
        shared + 2 * static_cast<std::size_t>(std::count(symbols_named.begin(), symbols_named.end(), f.symbol));
    if (score > best_score) best.clear();
    if (score >= best_score) {
      best_score = score;
      best.push_back(&f);
    }
  }
  // "at 60 degrees south", "5280 feet": words that name nothing of the page leave the value to the inputs
  // its hemisphere or its unit fits, asked which where several do.
  if (best.empty() && symbols_named.empty() && !value->ordinal && names_no_input(said, screen.fields)) {
    best = inputs_of_the_value_alone(words, screen, *value, after, hemisphere, fits);
    if (const IntentField* explained = explained_input(screen, said, best)) best = {explained};
  }
  if (best.empty()) return IntentNotMine{};
  if (unit_like && std::find(title.begin(), title.end(), *unit_like) == title.end() &&
      std::none_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
        const std::vector<std::string> own = intent_text_keys(f.meaning + " " + f.symbol);
        return std::find(own.begin(), own.end(), *unit_like) != own.end();
      }))
    return IntentNotMine{};
  if (best.size() == 1) return intent_set_answer(*best.front(), value->number);
  std::string listed;
  for (const IntentField* f : best) listed += fmt::format("{}{} ({})", listed.empty() ? "" : " or ", f->symbol, f->meaning);
  return IntentMessage{fmt::format("which input takes {}: {}? Name it by its symbol (\"set {} to {}\")",
                                   unicode::echo_cut(intent_join_typed(intent_words_between(words, value->at, after))),
                                   listed, best.front()->symbol, value->number.text)};
}

}  // namespace telvar::desktop
