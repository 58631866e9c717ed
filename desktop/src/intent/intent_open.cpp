#include "intent/intent_open.h"

#include "intent/intent_prepare.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "app/action_names.h"
#include "base/unicode.h"
#include "data/capability_spec.h"
#include "data/catalog.h"
#include "data/model_index.h"
#include "diagnostics/identity.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "intent/intent_questions.h"
#include "search/capability_search.h"

namespace telvar::desktop {

namespace {

using Words = std::vector<IntentWord>;

constexpr std::array<std::string_view, 17> k_open_verbs = {
    "open up", "open",   "go to",       "take me to", "show me",  "show",   "bring up", "load",    "launch",
    "navigate to", "switch to", "i want", "jump to", "start", "use", "pull up", "display"};


// The verbs that only open, which leave an open capability for another ("use", "show" may mean its parts).
constexpr std::array<std::string_view, 11> k_plain_open_verbs = {"open up", "open",        "go to",     "take me to",
                                                                 "bring up", "load",       "launch",    "navigate to",
                                                                 "switch to", "jump to",   "pull up"};

std::string name_form(std::string_view text) {
  std::string form = unicode::lower(text);
  std::replace(form.begin(), form.end(), '-', ' ');
  std::replace(form.begin(), form.end(), '_', ' ');
  return form;
}

bool fits_symbols(const SearchHit& hit, std::span<const std::string> symbols) {
  if (symbols.empty()) return true;
  if (hit.model_id != k_model_id) return false;
  const auto spec = data_capability_spec(hit.key);
  if (!spec || spec->inputs.empty()) return false;
  return std::all_of(symbols.begin(), symbols.end(), [&](const std::string& symbol) {
    return std::any_of(spec->inputs.begin(), spec->inputs.end(),
                       [&](const InputField& input) { return action_ascii_equal(input.symbol, symbol); });
  });
}

// Every key of the query, in its order, among the name's keys.
bool in_typed_order(const std::vector<std::string>& name, const std::vector<std::string>& query) {
  auto at = name.begin();
  for (const std::string& key : query) {
    at = std::find(at, name.end(), key);
    if (at == name.end()) return false;
    ++at;
  }
  return !query.empty();
}

// The keys of the query that the name holds, in the order typed, are in that order in the name.
bool keeps_typed_order(const std::vector<std::string>& name, const std::vector<std::string>& query) {
  std::vector<std::string> held;
  for (const std::string& key : query)
    if (std::find(name.begin(), name.end(), key) != name.end()) held.push_back(key);
  return held.empty() || in_typed_order(name, held);
}

// The keys of a capability's key without the prefix every key of the model shares: "orv_morans_i" is
// the keys of "morans i".
std::vector<std::string> key_words(std::string_view key) {
  std::vector<std::string> pieces;
  for (std::size_t from = key.find('_'); from != std::string_view::npos;) {
    const std::size_t next = key.find('_', from + 1);
    pieces.emplace_back(key.substr(from + 1, next == std::string_view::npos ? std::string_view::npos : next - from - 1));
    from = next;
  }
  return intent_query_keys(pieces);
}

// A word without its plural "s", as a name is compared loosely.
std::string singular(std::string word) {
  if (word.size() > 3 && word.ends_with('s') && !word.ends_with("ss")) word.pop_back();
  return word;
}

// The ASCII letters and digits of a lower-case text, without the rest: "2sfca" and "morans" whole, as a
// name is compared loosely.
std::string ascii_letters_digits(std::string_view text) {
  std::string kept;
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) kept += c;
  return kept;
}

// The runs of ASCII letters and digits of a lower-case text, every other character parting two words
// ("moran's" is "moran" and "s"): names of the catalog compared loosely, whole words kept, not keys.
std::vector<std::string> ascii_words(std::string_view lower) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t at = 0; at <= lower.size(); ++at) {
    const char c = at < lower.size() ? lower[at] : ' ';
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) word += c;
    else if (!word.empty()) words.push_back(std::exchange(word, {}));
  }
  return words;
}

// The lower-cased words of a hit's title, key and topic, each without its plural "s".
std::vector<std::string> hit_full_words(const SearchHit& hit) {
  std::vector<std::string> words = ascii_words(unicode::lower(fmt::format("{} {} {}", hit.title, hit.key, hit.topic)));
  for (std::string& word : words) word = singular(std::move(word));
  return words;
}

// True when the hit holds at least half of the name's words, a word held as it is, as the start of one of
// the hit's words ("temp" of "temperature") or with one typo.
bool loosely_holds(const SearchHit& hit, const Words& rest) {
  const std::vector<std::string> hit_words = hit_full_words(hit);
  // "2SFCA", which the words cut as a number and a unit: the name written whole.
  std::string whole;
  for (const IntentWord& w : rest) whole += ascii_letters_digits(w.lower);
  if (rest.size() > 1 && std::find(hit_words.begin(), hit_words.end(), singular(whole)) != hit_words.end()) return true;
  std::size_t held = 0, count = 0;
  for (const IntentWord& w : rest) {
    const std::string lower = ascii_letters_digits(w.lower);
    if (lower.empty()) continue;
    ++count;
    const std::string word = singular(lower);
    held += std::any_of(hit_words.begin(), hit_words.end(), [&](const std::string& h) {
      return h == word || (word.size() >= 4 && h.starts_with(word)) || intent_same_or_typo(word, h);
    });
  }
  return count > 0 && 2 * held >= count;
}

// Where a capability is open and the verb may mean its parts, a page named is not opened: how to leave
// for it is said.
IntentMessage to_leave_say_open(std::string_view name, std::string_view title) {
  return IntentMessage{fmt::format("nothing on this page is called \"{}\"; to leave it for {}, say \"open {}\"",
                                   unicode::echo_cut(name), title, unicode::echo_cut(name))};
}

// A name the hits hold too few words of (a typo, a short form, another name of the same thing): the
// search's first hit when it leads clearly and holds the name loosely, else the close ones listed. Where a
// capability is open, only a verb that plainly opens leaves it (`strict` where none was said).
IntentAnswer loose_open(const Words& rest, std::string_view name, const std::vector<SearchHit>& hits, bool strict) {
  const auto none = [&] {
    return IntentMessage{fmt::format("no capability matches \"{}\" (try search)", unicode::echo_cut(name))};
  };
  std::vector<const SearchHit*> close;
  for (const SearchHit& hit : hits)
    if (loosely_holds(hit, rest)) close.push_back(&hit);
  if (close.empty()) return none();
  const bool leads = close.front() == &hits.front() && (hits.size() == 1 || intent_score_wins(hits[0].score, hits[1].score));
  if (strict) {
    if (!leads) return none();
    return to_leave_say_open(name, hits[0].title);
  }
  if (leads) return IntentActions{{act::Open{hits[0].model_id, hits[0].key}}, std::nullopt};
  std::string titles;
  for (std::size_t i = 0; i < close.size() && i < 4; ++i) titles += (i ? "; " : "") + close[i]->title;
  return IntentActions{{act::Search{std::string(name)}},
                       fmt::format("No capability is called \"{}\"; the closest: {}. The search shows them; say "
                                   "\"choose 1\" (or another number).",
                                   unicode::echo_cut(name), titles)};
}

}  // namespace

std::span<const std::string_view> intent_open_verbs() { return k_open_verbs; }
std::span<const std::string_view> intent_plain_open_verbs() { return k_plain_open_verbs; }

IntentWord intent_without_apostrophes(const IntentWord& word) {
  if (word.typed.find('\'') == std::string::npos) return word;
  std::string typed = word.typed;
  std::erase(typed, '\'');
  return intent_word(typed);
}

std::vector<std::string> intent_hit_words(const SearchHit& hit) {
  return intent_text_keys(fmt::format("{} {} {} {}", hit.title, hit.key, hit.topic, hit.model_display));
}

bool intent_hit_holds(const SearchHit& hit, const std::vector<std::string>& query) {
  const std::vector<std::string> words = intent_hit_words(hit);
  const auto held = std::count_if(query.begin(), query.end(), [&](const std::string& key) {
    return std::find(words.begin(), words.end(), key) != words.end();
  });
  return 3 * static_cast<std::size_t>(held) >= 2 * query.size();
}

bool intent_score_wins(float first, float second) { return first * 0.8f > second; }

namespace {

// Words that ask for a page rather than describe it.
constexpr std::array<std::string_view, 40> k_asking_words = {
    "where",  "where's",   "wheres", "how",     "do",       "does",   "i",         "we",     "can",  "could",
    "find",   "get",       "is",     "there",   "calculator", "tool", "page",      "capability", "want", "need",
    "compute", "calculate", "work",  "out",     "turn",     "convert", "determine", "estimate", "figure", "which",
    "what",   "whats",     "what's", "show",    "me",       "use",    "thing",    "have",   "got",       "ive"};

}  // namespace

std::span<const std::string_view> intent_asking_words() { return k_asking_words; }

namespace {

// A name "A to B" that holds the words typed before "to" only after its own "to", or those typed after
// it only before: it goes the other way.
bool crosses_sides(std::string_view name, const std::vector<std::string>& from_keys, const std::vector<std::string>& to_keys) {
  const std::size_t to = name.find(" to ");
  if (to == std::string_view::npos) return false;
  const std::vector<std::string> left = intent_text_keys(name.substr(0, to));
  const std::vector<std::string> right = intent_text_keys(name.substr(to + 4));
  const auto any_in = [](const std::vector<std::string>& keys, const std::vector<std::string>& side) {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return std::find(side.begin(), side.end(), k) != side.end(); });
  };
  // A word on the wrong side only: "ECEF to lat and lon" is no "geodetic to geocentric (ECEF)".
  return (any_in(from_keys, right) && !any_in(from_keys, left)) || (any_in(to_keys, left) && !any_in(to_keys, right));
}

// The keys typed before the first "to" or "into" and after it; none without one.
struct TypedSides {
  std::vector<std::string> from, to;
};
std::optional<TypedSides> typed_sides(const std::vector<IntentWord>& words) {
  const auto to = std::find_if(words.begin(), words.end(), [](const IntentWord& w) { return intent_listed(w.lower, {"to", "into"}); });
  if (to == words.end()) return std::nullopt;
  return TypedSides{intent_text_keys(intent_join_lower(std::vector<IntentWord>(words.begin(), to))),
                    intent_text_keys(intent_join_lower(std::vector<IntentWord>(to + 1, words.end())))};
}

// Whether a page's title or key, read as "A to B", holds the typed sides the other way round.
bool hit_crosses(const SearchHit& hit, const TypedSides& sides) {
  std::string key = hit.key;
  std::replace(key.begin(), key.end(), '_', ' ');
  return crosses_sides(unicode::lower(hit.title), sides.from, sides.to) || crosses_sides(key, sides.from, sides.to);
}

// Words of a description that say how, not what: "the page that turns ECEF back into lat/lon".
constexpr std::array<std::string_view, 10> k_describing_verbs = {"turns", "turning", "converts", "converting", "converter",
                                                                 "back", "gives", "computes", "calculates", "finds"};

// "I've got A and want B": what is had goes to what is wanted, as "A to B" does; the words of asking and
// describing, and the small joining words ("x and y"), are of neither side.
std::optional<TypedSides> had_and_wanted(const std::vector<IntentWord>& said) {
  const auto had = std::find_if(said.begin(), said.end(), [](const IntentWord& w) {
    return intent_listed(w.lower, {"have", "got", "given", "know"});
  });
  const auto wanted = std::find_if(had, said.end(), [](const IntentWord& w) { return intent_listed(w.lower, {"want", "need"}); });
  if (had == said.end() || wanted == said.end()) return std::nullopt;
  const auto keys = [](auto from, auto to) {
    std::vector<std::string> side;
    for (auto at = from; at != to; ++at)
      if (!intent_listed(at->lower, k_asking_words) && !intent_listed(at->lower, k_describing_verbs))
        for (const std::string& key : intent_text_keys(at->lower)) side.push_back(key);
    return intent_query_keys(intent_content_words(side));
  };
  TypedSides sides{keys(had + 1, wanted), keys(wanted + 1, said.end())};
  if (sides.from.empty() || sides.to.empty()) return std::nullopt;
  return sides;
}

// The sides a request names, to keep a page "A to B" named the other way round out: "open the utm to
// lat/long converter" is no page from latitude and longitude to UTM. The verbs of a description
// ("converts", "turns") are no words of either side. Read once per request, then held against each page.
std::optional<TypedSides> said_sides(const std::vector<IntentWord>& said) {
  if (!typed_sides(said))
    if (std::optional<TypedSides> sides = had_and_wanted(said)) return sides;
  std::vector<IntentWord> words;
  for (const IntentWord& w : said)
    if (!intent_listed(w.lower, k_asking_words) && !intent_listed(w.lower, k_describing_verbs)) words.push_back(w);
  return typed_sides(words);
}

// A search score that only a page named by the words reaches: a question about the weather or a city's
// population scores a third of it at most.
constexpr float k_described_score = 18.0f;

}  // namespace

std::vector<SearchHit> intent_pages_described(const std::vector<IntentWord>& words, std::string_view sentence) {
  std::vector<std::string> lower;
  std::string described;
  for (const IntentWord& w : words)
    if (!intent_listed(w.lower, k_asking_words)) {
      lower.push_back(w.lower);
      described += (described.empty() ? "" : " ") + w.typed;
    }
  const std::vector<std::string> query = intent_query_keys(intent_content_words(lower));
  std::vector<SearchHit> fit;
  if (query.empty()) return fit;
  // The search is asked the describing words alone: "convert ECEF to geodetic" would find the page whose
  // method converts ECEF on the way.
  std::vector<SearchHit> hits = search_capabilities_written(described, 8);
  if (hits.empty()) hits = search_capabilities_written(sentence, 8);
  // "ECEF to lat and lon" is no page from latitude and longitude to ECEF: the words its name holds keep
  // their typed order in its title or its key.
  std::optional<TypedSides> sides = typed_sides(words);
  if (!sides) sides = had_and_wanted(words);
  if (sides)
    std::erase_if(hits, [&](const SearchHit& hit) { return hit_crosses(hit, *sides); });
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const std::vector<std::string> own = intent_hit_words(hits[i]);
    const bool one_held = std::any_of(query.begin(), query.end(), [&](const std::string& key) {
      return std::find(own.begin(), own.end(), key) != own.end();
    });
    const bool found_first = hits[i].score >= k_described_score && one_held &&
                             (i == 0 || !intent_score_wins(hits[0].score, hits[i].score));
    if (intent_hit_holds(hits[i], query) || found_first) fit.push_back(hits[i]);
  }
  return fit;
}

namespace {

// True when the letters are the first letters of the text's first words: "gsd" of "ground sample
// distance", "vmr" of "variance-to-mean ratio" (the small joining words skipped or not).
bool abbreviates(std::string_view letters, std::string_view text) {
  std::string all, content;
  for (const std::string& word : ascii_words(unicode::lower(text))) {
    all += word.front();
    if (!intent_listed(word, {"of", "to", "the", "a", "an", "and", "in", "per"})) content += word.front();
  }
  return all.starts_with(letters) || content.starts_with(letters);
}

// The keys the catalog says of a page: its title, key and topic, what it is for, and what it gives by
// symbol and meaning ("burn severity (NBR)", "1 is Zipf's law", "lat").
std::vector<std::string> catalog_keys(const IndexModel& model, const IndexTopic& topic, const IndexCap& cap) {
  std::string text = fmt::format("{} {} {}", cap.title, cap.id, topic.name);
  if (const CapData* entry = intent_catalog_entry(model.id, cap.id)) {
    text += " " + entry->purpose;
    for (const Output& output : entry->outputs) text += fmt::format(" {} {}", output.symbol, output.meaning);
  }
  return intent_text_keys(text);
}

// The catalog keys of every page of the index, in the index's order, worked out once: the index and the
// catalog are the program's own and never change while it runs.
const std::vector<std::vector<std::string>>& index_catalog_keys() {
  static const std::vector<std::vector<std::string>> keys = [] {
    std::vector<std::vector<std::string>> all;
    for (const IndexModel& model : data_model_index())
      for (const IndexTopic& topic : model.topics)
        for (const IndexCap& cap : topic.caps) all.push_back(catalog_keys(model, topic, cap));
    return all;
  }();
  return keys;
}

// A page named by what the catalog says of it rather than by its title: the one page whose catalog holds
// at least two of the words and half of them, more of them than any other page holds; "A to B" keeps its
// way round. Several pages holding as many are searched for where `list_ties`. Where `strict` (a page is
// open and the verb may mean its parts, or no verb was said) two thirds of the words must be held. None
// where the words fit no page so.
std::optional<IntentAnswer> open_by_catalog(const Words& rest, std::string_view name, bool strict, bool list_ties) {
  // "lat/lon", "x,y", "EPSG:3857": the pieces of a word joined by a sign are words of their own.
  std::vector<std::string> lower;
  for (const IntentWord& w : rest) {
    if (intent_listed(w.lower, k_asking_words) || intent_listed(w.lower, k_describing_verbs)) continue;
    std::string piece;
    for (char c : w.lower + "/")
      if (c == '/' || c == ',' || c == ':') {
        if (!piece.empty()) lower.push_back(std::exchange(piece, {}));
      } else {
        piece += c;
      }
  }
  std::vector<std::string> query = intent_query_keys(intent_content_words(lower));
  std::sort(query.begin(), query.end());
  query.erase(std::unique(query.begin(), query.end()), query.end());
  // "the gsd calculator": a name of one word that is the abbreviation one page gives as the symbol of
  // an output. Where a page is open and the verb may mean its parts ("show the gsd"), no.
  if (!strict && query.size() == 1 && lower.size() == 1 && lower.front().size() >= 3 &&
      std::all_of(lower.front().begin(), lower.front().end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    std::vector<std::pair<const IndexModel*, const IndexCap*>> giving;
    for (const IndexModel& model : data_model_index())
      for (const IndexTopic& topic : model.topics)
        for (const IndexCap& cap : topic.caps)
          if (const CapData* entry = intent_catalog_entry(model.id, cap.id))
            if (std::any_of(entry->outputs.begin(), entry->outputs.end(), [&](const Output& output) {
                  return unicode::lower(output.symbol) == lower.front() && abbreviates(lower.front(), output.meaning);
                }))
              giving.emplace_back(&model, &cap);
    if (giving.size() == 1) return IntentActions{{act::Open{giving[0].first->id, giving[0].second->id}}, std::nullopt};
    return std::nullopt;
  }
  if (query.size() < 2) return std::nullopt;
  struct Held {
    const IndexModel* model;
    const IndexTopic* topic;
    const IndexCap* cap;
    std::size_t count;
  };
  std::vector<Held> held;
  const std::optional<TypedSides> sides = said_sides(rest);
  const std::vector<std::vector<std::string>>& keys = index_catalog_keys();
  std::size_t at = 0;
  for (const IndexModel& model : data_model_index())
    for (const IndexTopic& topic : model.topics)
      for (const IndexCap& cap : topic.caps) {
        const std::vector<std::string>& own = keys[at++];
        if (sides && hit_crosses(SearchHit{cap.id, cap.title, topic.name, model.display, model.id, 0.0f}, *sides)) continue;
        // A word is held as it is or by its stem: "draining" of a page of cells that drain.
        const auto count = static_cast<std::size_t>(std::count_if(query.begin(), query.end(), [&](const std::string& key) {
          return std::any_of(own.begin(), own.end(), [&](const std::string& o) { return intent_same_stem(key, o); });
        }));
        if (count >= 2 && (strict ? 3 * count >= 2 * query.size() : 2 * count >= query.size())) held.push_back({&model, &topic, &cap, count});
      }
  if (held.empty()) return std::nullopt;
  std::stable_sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.count > b.count; });
  if (held.size() == 1 || held[0].count > held[1].count)
    return IntentActions{{act::Open{held[0].model->id, held[0].cap->id}}, std::nullopt};
  if (!list_ties) return std::nullopt;
  std::vector<SearchHit> hits;
  for (const Held& h : held)
    if (h.count == held[0].count) hits.push_back({h.cap->id, h.cap->title, h.topic->name, h.model->display, h.model->id, 0.0f});
  std::vector<const SearchHit*> several;
  for (const SearchHit& hit : hits) several.push_back(&hit);
  return intent_several_fit(name, several);
}

}  // namespace

std::optional<IntentAnswer> intent_open_by_catalog(const std::vector<IntentWord>& words) {
  Words rest;
  for (const IntentWord& w : words)
    if (w.lower != "?") rest.push_back(intent_without_apostrophes(w));
  if (rest.empty()) return std::nullopt;
  return open_by_catalog(rest, intent_join_typed(rest), true, true);
}

IntentAnswer intent_read_open(const Words& words, std::span<const std::string> symbols, bool capability_open) {
  const auto covered = intent_leading_phrase_words(words, k_open_verbs);
  if (!covered) return IntentNotMine{};
  Words rest;
  for (std::size_t i = *covered; i < words.size(); ++i)
    if (words[i].lower != "?") rest.push_back(intent_without_apostrophes(words[i]));
  while (!rest.empty() && intent_listed(rest.front().lower, {"a", "an", "up", "my", "the"})) rest.erase(rest.begin());
  std::erase_if(rest, [](const IntentWord& word) {
    return intent_listed(word.lower, {"capability", "calculator", "page", "one", "model", "tool", "app", "screen", "please",
                               "section", "topic", "instead"});
  });
  // "open Moran's I now": a word of when, after the name, is none of it.
  while (rest.size() > 1 && intent_listed(rest.back().lower, {"now", "again", "then"})) rest.pop_back();
  if (rest.empty()) return IntentNotMine{};
  // "the page that turns lat long into UTM", "the page for the Douglas-Peucker algorithm": the words after
  // the joining word describe the page rather than name it; read as a name first, then as a description.
  const bool described = rest.size() > 1 && intent_listed(rest.front().lower, {"that", "which", "for", "about", "where", "whose"});
  if (described) {
    rest.erase(rest.begin());
    while (rest.size() > 1 && intent_listed(rest.front().lower, {"a", "an", "the", "my", "can", "will", "does", "do"}))
      rest.erase(rest.begin());
  }
  const auto by_description = [&]() -> std::optional<IntentAnswer> {
    std::vector<SearchHit> fit = intent_pages_described(rest, intent_join_typed(rest));
    if (fit.empty()) return std::nullopt;
    if (fit.size() == 1 || intent_score_wins(fit[0].score, fit[1].score))
      return IntentActions{{act::Open{fit[0].model_id, fit[0].key}}, std::nullopt};
    std::vector<const SearchHit*> several;
    for (const SearchHit& hit : fit) several.push_back(&hit);
    const std::vector<std::string> keys = intent_query_keys(intent_content_words(intent_lower_forms(rest)));
    if (const auto named = intent_clearly_named(several, keys))
      return IntentActions{{act::Open{fit[*named].model_id, fit[*named].key}}, std::nullopt};
    return intent_several_fit(intent_join_typed(rest), several);
  };
  // A written point names no page: "start at 48°51'N 2°21'E" places a value.
  if (std::any_of(rest.begin(), rest.end(), [](const IntentWord& w) { return intent_point_word(w.typed).has_value(); }))
    return IntentNotMine{};
  const std::string name = intent_join_typed(rest);
  const std::string key = name_form(name);
  for (const IndexModel& model : data_model_index()) {
    if (key == name_form(model.display) || key == name_form(model.id)) return IntentActions{{act::Open{model.id, std::nullopt}}, std::nullopt};
    // A capability named by its id: "open orv_spatial_lag".
    if (rest.size() == 1)
      for (const IndexTopic& topic : model.topics)
        for (const IndexCap& cap : topic.caps)
          if (action_ascii_equal(name, cap.id)) return IntentActions{{act::Open{model.id, cap.id}}, std::nullopt};
  }
  if (intent_has_any_word(words, {"zoom", "bigger", "larger", "smaller", "enlarged", "fullscreen"})) return IntentNotMine{};

  const std::vector<std::string> query = intent_query_keys(intent_lower_forms(rest));
  std::vector<SearchHit> hits = search_capabilities_written(name, 12);
  std::vector<SearchHit> kept;
  const std::optional<TypedSides> sides = said_sides(rest);
  for (const SearchHit& hit : hits)
    if (intent_hit_holds(hit, query) && !(sides && hit_crosses(hit, *sides))) kept.push_back(hit);
  if (kept.empty() && described)
    if (std::optional<IntentAnswer> answer = by_description()) return std::move(*answer);
  if (kept.empty()) {
    // A near spelling of a title the search leads with opens first; else what the catalog says of a page.
    // Where a capability is open, only a verb that plainly opens leaves it.
    const bool strict = capability_open && !intent_leading_phrase_words(words, k_plain_open_verbs);
    IntentAnswer loose = loose_open(rest, name, hits, strict);
    const auto* taken = std::get_if<IntentActions>(&loose);
    if (taken && taken->actions.size() == 1 && std::holds_alternative<act::Open>(taken->actions.front())) return loose;
    std::optional<IntentAnswer> described_here = open_by_catalog(rest, name, strict, !strict);
    if (!described_here) return loose;
    // A page found so while a capability is open is named, not opened.
    const auto* actions = std::get_if<IntentActions>(&*described_here);
    const auto* open = actions && actions->actions.size() == 1 ? std::get_if<act::Open>(&actions->actions.front()) : nullptr;
    if (strict && open && open->capability)
      if (const CapData* entry = intent_catalog_entry(open->model, *open->capability))
        return to_leave_say_open(name, entry->name);
    return std::move(*described_here);
  }
  std::vector<const SearchHit*> narrowed;
  for (const SearchHit& hit : kept)
    if (fits_symbols(hit, symbols)) narrowed.push_back(&hit);
  if (narrowed.empty())
    for (const SearchHit& hit : kept) narrowed.push_back(&hit);
  const SearchHit& first = *narrowed.front();
  if (narrowed.size() == 1 || intent_score_wins(first.score, narrowed[1]->score) ||
      (!symbols.empty() && narrowed.size() < kept.size()))
    return IntentActions{{act::Open{first.model_id, first.key}}, std::nullopt};
  if (const auto named = intent_clearly_named(narrowed, query))
    return IntentActions{{act::Open{narrowed[*named]->model_id, narrowed[*named]->key}}, std::nullopt};
  return intent_several_fit(name, narrowed);
}

std::optional<std::size_t> intent_clearly_named(const std::vector<const SearchHit*>& hits,
                                                const std::vector<std::string>& query) {
  const auto one = [&](const std::vector<const SearchHit*>& picked) -> std::optional<std::size_t> {
    if (picked.size() != 1) return std::nullopt;
    return static_cast<std::size_t>(std::find(hits.begin(), hits.end(), picked.front()) - hits.begin());
  };
  // A name that is one capability's key word for word ("moran's i" is orv_morans_i) names that one, though
  // other titles hold its words too.
  std::vector<const SearchHit*> by_key;
  for (const SearchHit* hit : hits)
    if (key_words(hit->key) == query) by_key.push_back(hit);
  if (const auto k = one(by_key)) return k;
  // Two names of the same words ("dms to decimal", "decimal to dms"): the one in the order typed, in its
  // title or its key, or, where each holds some of the words ("dms to decimal degrees": "dms" in the key,
  // "degrees" in the title), the one whose title and key both keep the order of the words they hold.
  std::vector<const SearchHit*> in_order;
  for (const SearchHit* hit : hits)
    if (in_typed_order(intent_text_keys(hit->title), query) || in_typed_order(intent_text_keys(hit->key), query))
      in_order.push_back(hit);
  if (in_order.empty())
    for (const SearchHit* hit : hits)
      if (keeps_typed_order(intent_text_keys(hit->title), query) && keeps_typed_order(intent_text_keys(hit->key), query))
        in_order.push_back(hit);
  if (const auto k = one(in_order)) return k;
  // A name that is one title's own name, before its qualifier ("Mercator projection (ellipsoidal)",
  // "Geohash of a point: ..."), names that page though longer titles hold its words too. A bracket inside
  // the name qualifies nothing: "Web Mercator (EPSG:3857) to latitude and longitude" is not "web mercator".
  const auto own_name = [](std::string_view title) {
    int depth = 0;
    for (std::size_t i = 0; i < title.size(); ++i) {
      depth += title[i] == '(' ? 1 : title[i] == ')' ? -1 : 0;
      if (title[i] == ':' && depth == 0) {
        title = title.substr(0, i);
        break;
      }
    }
    title = unicode::trim_white_space(title);
    if (title.ends_with(')')) title = title.substr(0, title.rfind('('));
    return title;
  };
  std::vector<const SearchHit*> by_title;
  for (const SearchHit* hit : hits)
    if (intent_text_keys(own_name(hit->title)) == query) by_title.push_back(hit);
  return one(by_title);
}

IntentAnswer intent_several_fit(std::string_view name, const std::vector<const SearchHit*>& hits) {
  std::string titles;
  for (std::size_t i = 0; i < hits.size() && i < 4; ++i) titles += (i ? "; " : "") + hits[i]->title;
  return IntentActions{{act::Search{std::string(name)}},
                       fmt::format("Several capabilities match \"{}\": {}. The search shows them; say \"choose 1\" (or "
                                   "another number).",
                                   unicode::echo_cut(name), titles)};
}

}  // namespace telvar::desktop
