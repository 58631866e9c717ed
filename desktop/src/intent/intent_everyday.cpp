#include "intent/intent_everyday.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/unicode.h"
#include "data/catalog.h"
#include "intent/intent_help.h"
#include "intent/intent_inputs.h"
#include "intent/intent_interface.h"
#include "intent/intent_lexicon.h"
#include "ask/written_values.h"
#include "intent/intent_prepare.h"
#include "intent/intent_questions.h"
#include "intent/intent_set.h"

namespace telvar::desktop {

// --- Shared pieces ---

namespace {

using Words = std::vector<IntentWord>;

bool all_listed(const Words& words, std::initializer_list<std::string_view> list) {
  return std::all_of(words.begin(), words.end(), [&](const IntentWord& w) { return intent_listed(w.lower, list); });
}

Words words_of_text(std::string_view text) {
  Words words;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t blank = text.find(' ', from);
    if (blank == std::string_view::npos) blank = text.size();
    words.push_back(intent_word(text.substr(from, blank - from)));
    from = blank + 1;
  }
  return words;
}

// The input that words name among the inputs that take one number: "3 facilities" is the count p, not
// the list of candidate facilities.
IntentInputFound find_scalar(const IntentScreen& screen, const Words& words) {
  IntentInputFound found = intent_find_input(screen.fields, words);
  if (const IntentField* const* input = std::get_if<const IntentField*>(&found); input && intent_is_scalar(**input)) return found;
  std::vector<IntentField> scalars;
  for (const IntentField& f : screen.fields)
    if (intent_is_scalar(f)) scalars.push_back(f);
  const IntentInputFound among = intent_find_input(scalars, words);
  if (const IntentField* const* input = std::get_if<const IntentField*>(&among)) {
    for (const IntentField& f : screen.fields)
      if (f.symbol == (*input)->symbol) return &f;
  }
  if (std::holds_alternative<IntentMessage>(among)) return among;
  return std::holds_alternative<IntentMessage>(found) ? found : IntentInputFound{IntentNoInput{}};
}

// --- Several values ---

// The inputs of a point: px and py, x0 and y0, x and y, or a latitude and its longitude. Of several
// pairs, the one whose meanings share a word with the sentence ("start at ...": the start point's), else
// the first.
using FieldPair = std::pair<const IntentField*, const IntentField*>;

std::vector<FieldPair> coordinate_pairs(const std::vector<IntentField>& fields) {
  const auto number_field = [&](const std::string& symbol) -> const IntentField* {
    for (const IntentField& f : fields)
      if (intent_is_scalar(f) && intent_word_key(f.symbol) == symbol) return &f;
    return nullptr;
  };
  std::vector<FieldPair> pairs;
  for (const IntentField& f : fields) {
    if (!intent_is_scalar(f)) continue;
    const std::string s = intent_word_key(f.symbol);
    std::string other;
    if (s.ends_with('x')) other = s.substr(0, s.size() - 1) + "y";
    else if (s.starts_with('x')) other = "y" + s.substr(1);
    else if (s.starts_with("lat")) other = "lon" + s.substr(3);
    if (other.empty()) continue;
    if (const IntentField* second = number_field(other)) pairs.emplace_back(&f, second);
  }
  return pairs;
}

// The words of the two ends of a way, each with its ordinal: "start at ..." is the first point where
// the page names its points first and second.
constexpr std::array<std::array<std::string_view, 6>, 2> k_roles = {{
    {"start", "origin", "begin", "source", "depart", "first"},
    {"end", "destin", "finish", "target", "arriva", "second"},
}};

bool role_said(const std::array<std::string_view, 6>& role, const Words& words) {
  return std::any_of(role.begin(), role.end(), [&](std::string_view k) { return intent_any_word_key(words, k); });
}

bool role_meant(const std::array<std::string_view, 6>& role, const std::vector<std::string>& meaning) {
  return std::any_of(role.begin(), role.end(), [&](std::string_view k) {
    return std::find(meaning.begin(), meaning.end(), k) != meaning.end();
  });
}

// Keys of words that say only that a value is a point, or that the page's own work is done on it
// ("convert", "project"): they name the page's first point.
const std::vector<std::string>& plain_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all = {"latitu", "longit", "decima", "degree", "point", "coordi", "the", "of",
                                    "plea",   "now",    "instea", "location", "positi"};
    for (std::string_view verb : intent_page_work_verbs()) all.push_back(intent_word_key(verb));
    return all;
  }();
  return keys;
}

// Of a page of several points, words beside a point that name none of them ("tangent plane at …", "the
// satellite sits over …"): which point is meant is asked, never guessed.
bool describes_no_point(const std::vector<FieldPair>& pairs, const Words& words) {
  if (pairs.size() < 2) return false;
  std::vector<std::string> lower;
  for (const IntentWord& w : words)
    if (!intent_point_word(w.typed) && !written_is_numeral(w.lower) && !intent_is_set_verb(w.lower)) lower.push_back(w.lower);
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(lower));
  return std::any_of(keys.begin(), keys.end(), [](const std::string& k) {
    return !intent_is_hemisphere(k) &&
           std::none_of(plain_keys().begin(), plain_keys().end(), [&](const std::string& p) { return k.starts_with(p); });
  });
}

std::optional<FieldPair> coordinate_pair(const std::vector<IntentField>& fields, const Words& words) {
  const std::vector<FieldPair> pairs = coordinate_pairs(fields);
  if (pairs.empty()) return std::nullopt;
  std::vector<std::size_t> named;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const std::vector<std::string>& meaning = pairs[p].first->meaning_keys;
    const bool by_role = std::any_of(k_roles.begin(), k_roles.end(), [&](const auto& role) {
      return role_said(role, words) && role_meant(role, meaning);
    });
    const bool by_word = std::any_of(meaning.begin(), meaning.end(), [&](const std::string& key) {
      return std::find(plain_keys().begin(), plain_keys().end(), key) == plain_keys().end() && intent_any_word_key(words, key);
    });
    if (by_role || by_word) named.push_back(p);
  }
  // "the point is 46.56 N 7.96 E" beside the local origin: a plain word that one point's meaning alone
  // holds names that point.
  if (named.empty())
    for (std::size_t p = 0; p < pairs.size(); ++p)
      for (const std::string& key : pairs[p].first->meaning_keys)
        if (key != "the" && key != "of" && std::find(plain_keys().begin(), plain_keys().end(), key) != plain_keys().end() &&
            intent_any_word_key(words, key) &&
            std::none_of(pairs.begin(), pairs.end(), [&](const FieldPair& other) {
              const std::vector<std::string>& keys = other.first->meaning_keys;
              return other.first != pairs[p].first && std::find(keys.begin(), keys.end(), key) != keys.end();
            }) &&
            std::find(named.begin(), named.end(), p) == named.end())
          named.push_back(p);
  if (named.empty() && describes_no_point(pairs, words)) return std::nullopt;
  const auto chosen = named.size() == 1 ? pairs[named.front()] : pairs.front();
  // "end at ..." on a page whose only point is the start is not a value for it.
  for (const auto& role : k_roles)
    if (role_said(role, words) && !role_meant(role, chosen.first->meaning_keys)) return std::nullopt;
  return chosen;
}

std::optional<WrittenNumber> number_of(std::string_view text) { return written_number_at({intent_word(text)}, 0); }

// "interpolate at (5, 5)": the point's two numbers into the page's pair of coordinates; "from P to Q"
// ("between P and Q"): two points into the page's first two pairs, in order.
std::optional<IntentAnswer> point_answer(const Words& words, const IntentScreen& screen) {
  std::vector<std::pair<std::string, std::string>> points;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (auto found = intent_point_word(words[i].typed)) {
      if (points.size() == 2) return std::nullopt;
      points.push_back(std::move(*found));
      at.push_back(i);
    } else if (written_number_at(words, i)) {
      return std::nullopt;
    }
  }
  if (points.empty()) return std::nullopt;
  std::vector<FieldPair> targets;
  if (points.size() == 1) {
    const auto pair = coordinate_pair(screen.fields, words);
    if (const std::vector<FieldPair> pairs = coordinate_pairs(screen.fields); !pair && describes_no_point(pairs, words)) {
      std::vector<std::string> each;
      for (const FieldPair& p : pairs)
        each.push_back(fmt::format("{} and {} ({})", p.first->symbol, p.second->symbol, p.first->meaning));
      const FieldPair& last = pairs.back();
      return IntentMessage{fmt::format("which point is ({}, {}): {}? Name it by its symbols (\"set {} to {}, {} to {}\")",
                                       points[0].first, points[0].second, fmt::join(each, " or "), last.first->symbol,
                                       points[0].first, last.second->symbol, points[0].second)};
    }
    if (!pair) return std::nullopt;
    targets.push_back(*pair);
  } else {
    const bool from = std::any_of(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at[0]),
                                  [](const IntentWord& w) { return intent_listed(w.lower, {"from", "between"}); });
    const bool link = at[1] > at[0] + 1 && intent_listed(words[at[1] - 1].lower, {"to", "and"});
    targets = coordinate_pairs(screen.fields);
    if (!from || !link || targets.size() < 2) return std::nullopt;
  }
  IntentActions actions;
  for (std::size_t p = 0; p < points.size(); ++p) {
    for (const auto& [input, text] : {std::pair{targets[p].first, points[p].first}, std::pair{targets[p].second, points[p].second}}) {
      const std::optional<WrittenNumber> number = number_of(text);
      if (!number) return std::nullopt;
      IntentAnswer one = intent_set_answer(*input, *number);
      if (std::holds_alternative<IntentMessage>(one)) return one;
      for (Action& a : std::get<IntentActions>(one).actions) actions.actions.push_back(std::move(a));
    }
  }
  return actions;
}

// The words that name an input in a run between values, without links and articles.
Words run_name(const Words& run) {
  Words name;
  for (const IntentWord& w : run) {
    std::string typed = w.typed;
    if (typed.size() > 1 && typed.ends_with(':')) typed.pop_back();
    const IntentWord word = intent_word(typed);
    if (!intent_listed(word.lower, {"=", ":", "to", "is", "be", "of", "at", "and", "the", "a", "an", "with", "as",
                                    "from", "for", "set", "in", "into", "box", "field"}))
      name.push_back(word);
  }
  return name;
}

// "from node 0 to node 3": a run led by "from" or "to" names the page's origin or destination.
IntentInputFound find_by_role(const IntentScreen& screen, const Words& run, const Words& name) {
  const bool from = !run.empty() && run.front().lower == "from";
  const bool to = !run.empty() && run.front().lower == "to";
  if (from || to) {
    static constexpr std::array<std::string_view, 3> k_from = {"origin", "source", "start"};
    static constexpr std::array<std::string_view, 3> k_to = {"destination", "target", "end"};
    for (std::string_view role : from ? k_from : k_to) {
      Words with_role = {intent_word(role)};
      with_role.insert(with_role.end(), name.begin(), name.end());
      IntentInputFound found = find_scalar(screen, with_role);
      if (std::holds_alternative<const IntentField*>(found)) return found;
      found = find_scalar(screen, {intent_word(role)});
      if (std::holds_alternative<const IntentField*>(found)) return found;
    }
  }
  if (name.empty()) return IntentNoInput{};
  IntentInputFound found = find_scalar(screen, name);
  // "3 nearest neighbours": the noun alone, when the words before it name nothing of the page.
  if (std::holds_alternative<IntentNoInput>(found) && name.size() >= 2) found = find_scalar(screen, {name.back()});
  return found;
}

// The coordinate of that kind of the point whose other coordinate the sentence set last, on a page of
// several points; else nothing.
const IntentField* point_partner(const IntentScreen& screen, bool latitude) {
  const IntentField* last = intent_last_set_field(screen);
  const std::vector<FieldPair> pairs = coordinate_pairs(screen.fields);
  if (!last || pairs.size() < 2 || intent_names_coordinate(*last, latitude)) return nullptr;
  for (const auto& [lat, lon] : pairs) {
    if (latitude && lon == last && intent_names_coordinate(*lat, true)) return lat;
    if (!latitude && lat == last && intent_names_coordinate(*lon, false)) return lon;
  }
  return nullptr;
}

// The inputs of `fits` that belong to the point the sentence set last ("the origin is 47.37 N 8.54 E at
// 408 m" on a page of two points with a height each: h0, of lat0 and lon0), by the symbol's mark of its
// point; all of them where the last set is no coordinate of a page of several points.
std::vector<const IntentField*> of_last_point(const IntentScreen& screen, std::vector<const IntentField*> fits) {
  const IntentField* last = intent_last_set_field(screen);
  if (!last || fits.size() < 2 || coordinate_pairs(screen.fields).size() < 2 ||
      !(intent_names_coordinate(*last, true) || intent_names_coordinate(*last, false)))
    return fits;
  const std::string symbol = intent_word_key(last->symbol);
  if (!symbol.starts_with("lat") && !symbol.starts_with("lon")) return fits;
  const std::string mark = symbol.substr(3);
  const auto own_mark = [&](const IntentField* f) {
    const std::string s = intent_word_key(f->symbol);
    if (mark.empty()) return !s.empty() && !std::isdigit(static_cast<unsigned char>(s.back()));
    return s.size() > mark.size() && s.ends_with(mark) && !std::isdigit(static_cast<unsigned char>(s[s.size() - mark.size() - 1]));
  };
  std::vector<const IntentField*> own;
  std::copy_if(fits.begin(), fits.end(), std::back_inserter(own), own_mark);
  return own.size() == 1 ? own : fits;
}

// A run that is one hemisphere word ("48.85 N 2.29 E"): the page's first latitude or longitude. Before
// its value on a page of neither, "E" and "N" are the grid's easting and northing ("E 500000 N 6000000").
const IntentField* hemisphere_input(const IntentScreen& screen, const Words& run, bool before_value) {
  if (run.size() != 1) return nullptr;
  const std::string& w = run.front().lower;
  if (!intent_is_hemisphere(w)) return nullptr;
  const bool latitude = w.front() == 'n' || w.front() == 's';
  // "lat 0, 75 W": the coordinate not named belongs to the point whose other coordinate was just set.
  if (const IntentField* partner = point_partner(screen, latitude)) return partner;
  for (const IntentField& f : screen.fields)
    if (intent_names_coordinate(f, latitude)) return &f;
  if (!before_value || !intent_listed(w, {"e", "n"})) return nullptr;
  const IntentField* grid = nullptr;
  for (const IntentField& f : screen.fields)
    if (intent_is_scalar(f) && unicode::lower(f.symbol).starts_with(w == "e" ? "east" : "north")) {
      if (grid) return nullptr;
      grid = &f;
    }
  return grid;
}

}  // namespace

namespace {

// A compass point written as a direction ("west", "due south-east", "north east"), never a hemisphere
// after a number: its azimuth in degrees and the words it takes.
struct Compass {
  double degrees = 0;
  std::size_t first = 0;
  std::size_t used = 0;
};

std::optional<Compass> compass_at(const Words& words, std::size_t at) {
  static constexpr std::pair<std::string_view, double> k_points[] = {
      {"north", 0},       {"northeast", 45},  {"north-east", 45}, {"east", 90},       {"southeast", 135},
      {"south-east", 135}, {"south", 180},    {"southwest", 225}, {"south-west", 225}, {"west", 270},
      {"northwest", 315}, {"north-west", 315}};
  const std::size_t first = at;
  if (at < words.size() && words[at].lower == "due") ++at;
  if (at >= words.size() || (first > 0 && written_number_at(words, first - 1)) ||
      (at > 0 && intent_listed(words[at - 1].lower, {"\u00b0", "deg", "degree", "degrees"})))
    return std::nullopt;
  std::string point = words[at].lower;
  std::size_t used = at + 1 - first;
  if (intent_listed(point, {"north", "south"}) && at + 1 < words.size() && intent_listed(words[at + 1].lower, {"east", "west"})) {
    point += "-" + words[at + 1].lower;
    ++used;
  } else if (intent_listed(point, {"north", "south"}) && at + 2 < words.size() && words[at + 1].lower == "-" &&
             intent_listed(words[at + 2].lower, {"east", "west"})) {
    point += "-" + words[at + 2].lower;  // "north-east" written apart at its hyphen
    used += 2;
  }
  for (const auto& [name, degrees] : k_points)
    if (point == name) return Compass{degrees, first, used};
  return std::nullopt;
}

// The page's one input of a heading: an azimuth or a bearing.
const IntentField* heading_input(const IntentScreen& screen) {
  const IntentField* found = nullptr;
  for (const IntentField& f : screen.fields) {
    const std::vector<std::string> keys = intent_text_keys(f.symbol + " " + f.meaning);
    if (!intent_is_scalar(f) || (std::find(keys.begin(), keys.end(), "azimut") == keys.end() &&
                                 std::find(keys.begin(), keys.end(), "bearin") == keys.end()))
      continue;
    if (found) return nullptr;
    found = &f;
  }
  return found;
}

}  // namespace

IntentAnswer intent_read_quantity_by_kind(const Words& typed, const IntentScreen& screen) {
  if (screen.view != "capability" || screen.fields.empty() || typed.empty() || intent_bars_set(typed[0].lower))
    return IntentNotMine{};
  // "go 200 km west", "travel 40 km due east", "head south-west": a compass point is the page's heading.
  Words words;
  std::optional<Compass> compass;
  for (std::size_t at = 0; at < typed.size();) {
    if (std::optional<Compass> point = compass_at(typed, at)) {
      if (compass) return IntentNotMine{};
      compass = point;
      at += point->used;
      continue;
    }
    words.push_back(typed[at++]);
  }
  const IntentField* heading = compass ? heading_input(screen) : nullptr;
  if (compass && !heading) return IntentNotMine{};
  IntentActions planned;
  if (heading) {
    planned.actions.push_back(intent_set_action(heading->symbol, written_number_text(compass->degrees), std::nullopt));
    // "bearing due east", "go north": the rest names the heading itself or nothing.
    std::vector<IntentWord> named;
    for (const IntentWord& w : words)
      if (!intent_listed(w.lower, {"go", "head", "heading", "travel", "fly", "sail", "walk", "drive", "towards",
                                   "toward", "to", "the", "a", "on", "in", "direction", "due", "set", "it", "make",
                                   "from", "facing", "faces", "pointing", "points", "coming", "comes", "shining", "shines"}))
        named.push_back(w);
    const bool numbers = std::any_of(words.begin(), words.end(), [](const IntentWord& w) { return written_is_numeral(w.lower); });
    if (!numbers) {
      const IntentInputFound found = intent_find_input(screen.fields, named);
      const IntentField* const* input = std::get_if<const IntentField*>(&found);
      // "sun from the south west", "light from the northwest": words that name the heading among others.
      const IntentInputFound heading_named = intent_find_input({*heading}, named);
      if (named.empty() || (input && *input == heading) || std::holds_alternative<const IntentField*>(heading_named) ||
          std::all_of(named.begin(), named.end(), [](const IntentWord& w) {
            return intent_listed(w.lower, {"light", "lit", "lighting", "illumination", "sunlight", "sun", "comes", "is"});
          }))
        return planned;
      return IntentNotMine{};
    }
  }
  std::optional<WrittenNumber> quantity;
  Words others;
  for (std::size_t at = 0; at < words.size();) {
    if (std::optional<WrittenNumber> number = written_number_at(words, at)) {
      if (quantity || !number->unit || *number->unit == "%") return IntentNotMine{};
      at += number->used;
      quantity = std::move(number);
    } else {
      others.push_back(words[at++]);
    }
  }
  // The other words carry no name of an input (those are the set readers' to place), nor a direction
  // ("go 200 km north"), which would be a second value dropped.
  const bool direction = std::any_of(others.begin(), others.end(), [](const IntentWord& w) {
    return intent_is_hemisphere(w.lower) || w.lower.find("north") != std::string::npos ||
           w.lower.find("south") != std::string::npos || w.lower.find("east") != std::string::npos ||
           w.lower.find("west") != std::string::npos;
  });
  // A point among the words ("from (35.68, 139.69) go 1000 km") is a value of its own, never dropped.
  const bool point = std::any_of(others.begin(), others.end(), [](const IntentWord& w) { return intent_point_word(w.typed).has_value(); });
  if (!quantity || direction || point) return IntentNotMine{};
  // "travel 40 km" names the distance travelled: words naming the input the unit fits are no other value.
  const IntentInputFound named_by_others = others.empty() ? IntentInputFound{IntentNoInput{}} : intent_find_input(screen.fields, others);
  if (std::holds_alternative<IntentMessage>(named_by_others)) return IntentNotMine{};
  // Of the quantity's own kind: "270 degrees" is no distance however few angles the page has.
  std::vector<const IntentField*> fits = intent_inputs_for_unit(screen, *quantity->unit);
  // "sun from the south west at 30 degrees": the compass point took the heading, the angle is the other's.
  if (heading) std::erase(fits, heading);
  // A unit of no quantity on the page, where it has one measured input: that input tells its own.
  if (fits.empty())
    for (const IntentField& f : screen.fields)
      if (f.has_unit && intent_is_scalar(f) && std::holds_alternative<std::string>(intent_check_unit(f, *quantity->unit)))
        fits.push_back(&f);
  // "... 8.54 E at 408 m": a height not named is the height of the point just set.
  if (std::holds_alternative<IntentNoInput>(named_by_others)) fits = of_last_point(screen, std::move(fits));
  // "it's 3 inches on the map": of several inputs the unit fits, the one the other words name.
  if (const IntentField* const* named = std::get_if<const IntentField*>(&named_by_others); named && fits.size() > 1 &&
                                                                                       std::find(fits.begin(), fits.end(), *named) != fits.end())
    fits = {*named};
  if (fits.size() != 1 || fits.front() == heading) return IntentNotMine{};
  if (const IntentField* const* named = std::get_if<const IntentField*>(&named_by_others); named && *named != fits.front())
    return IntentNotMine{};
  IntentAnswer set = intent_set_answer(*fits.front(), *quantity);
  auto* sets = std::get_if<IntentActions>(&set);
  if (!sets || !heading) return set;
  // In the order written: "go 200 km west" sets the distance, then the heading.
  const auto value_at = std::find_if(typed.begin(), typed.end(), [](const IntentWord& w) { return written_is_numeral(w.lower); });
  const bool heading_first = compass->first < static_cast<std::size_t>(value_at - typed.begin());
  for (Action& a : sets->actions)
    planned.actions.insert(heading_first ? planned.actions.end() : planned.actions.end() - 1, std::move(a));
  return planned;
}

namespace {

// "points (1,1), (3,1), (2,4)": points listed, among words that only say so, where the page takes its
// points as a list of x and a list of y.
std::optional<IntentAnswer> points_as_lists(const Words& words, const IntentScreen& screen) {
  std::string xs, ys;
  std::size_t points = 0;
  Words name;  // words that say whose points they are ("second line")
  for (const IntentWord& w : words) {
    if (auto point = intent_point_word(w.typed)) {
      xs += (points == 0 ? "" : ", ") + point->first;
      ys += (points == 0 ? "" : ", ") + point->second;
      ++points;
      continue;
    }
    // "points:" is "points": a colon glued to the word only opens the list.
    const IntentWord word = w.lower.size() > 1 && w.lower.ends_with(':') ? intent_word(w.typed.substr(0, w.typed.size() - 1)) : w;
    if (!intent_is_set_verb(word.lower) &&
        !intent_listed(word.lower, {",", "and", "point", "points", "at", "the", "are", "is", ":", "with", "of", "to", "these",
                                    "my", "coordinates", "through", "via"}))
      name.push_back(word);
  }
  if (points < 2) return std::nullopt;
  const auto lists = intent_point_lists(screen, name);
  if (!lists) return std::nullopt;
  IntentActions actions;
  actions.actions.push_back(intent_set_action(lists->first->symbol, xs, std::nullopt));
  actions.actions.push_back(intent_set_action(lists->second->symbol, ys, std::nullopt));
  return actions;
}

// "along 45° N from 10°W to 20°E": where every value carries its hemisphere and the latitudes and the
// longitudes are as many as the page's inputs of each, they fill those inputs in the page's order, among
// words that name no input.
std::optional<IntentAnswer> hemispheres_fill(const Words& words, const IntentScreen& screen) {
  std::vector<std::pair<WrittenNumber, bool>> values;  // each value, and whether it is a latitude
  Words others;
  for (std::size_t at = 0; at < words.size();) {
    std::optional<WrittenNumber> number = written_number_at(words, at);
    // "60 S" is 60 south here, not 60 seconds.
    if (number && written_is_numeral(words[at].lower) && at + 1 < words.size() &&
        intent_listed(words[at + 1].lower, {"n", "s", "e", "w"}))
      number = number_of(words[at].typed);
    if (!number) {
      if (written_is_numeral(words[at].lower) || intent_is_hemisphere(words[at].lower)) return std::nullopt;
      others.push_back(words[at++]);
      continue;
    }
    at += number->used;
    if (at >= words.size() || !intent_is_hemisphere(words[at].lower) || (number->unit && *number->unit != "deg"))
      return std::nullopt;
    const char letter = intent_sign_by_hemisphere(*number, words[at++].lower);
    values.emplace_back(std::move(*number), letter == 'n' || letter == 's');
  }
  if (values.size() < 2) return std::nullopt;
  // "lat 52 E lon 0 N": a word that names an input places its value by name, never by hemisphere.
  if (std::any_of(others.begin(), others.end(), [&](const IntentWord& w) {
        return !std::holds_alternative<IntentNoInput>(intent_find_input(screen.fields, {w}));
      }))
    return std::nullopt;
  // The page's latitudes, then its longitudes, in its order; the values of each kind as many, or none.
  std::array<std::vector<const IntentField*>, 2> inputs;
  for (const bool latitude : {true, false}) {
    std::vector<const IntentField*>& kind = inputs[latitude ? 0 : 1];
    for (const IntentField& f : screen.fields)
      if (intent_is_scalar(f) && intent_names_coordinate(f, latitude)) kind.push_back(&f);
    const auto written = static_cast<std::size_t>(
        std::count_if(values.begin(), values.end(), [&](const auto& value) { return value.second == latitude; }));
    if (written != kind.size() && written != 0) return std::nullopt;
  }
  // In the order written, each value to the next input of its kind.
  IntentActions actions;
  std::array<std::size_t, 2> next = {0, 0};
  for (const auto& [value, latitude] : values) {
    const std::size_t kind = latitude ? 0 : 1;
    IntentAnswer one = intent_set_answer(*inputs[kind][next[kind]++], value);
    if (!std::holds_alternative<IntentActions>(one)) return one;
    for (Action& a : std::get<IntentActions>(one).actions) actions.actions.push_back(std::move(a));
  }
  return actions;
}

}  // namespace

IntentAnswer intent_read_values(const Words& words, const IntentScreen& screen) {
  if (screen.view != "capability" || screen.fields.empty() || words.empty()) return IntentNotMine{};
  if (intent_bars_set(words[0].lower)) return IntentNotMine{};
  if (auto point = point_answer(words, screen)) return std::move(*point);
  if (auto filled = hemispheres_fill(words, screen)) return std::move(*filled);
  if (auto listed = points_as_lists(words, screen)) return std::move(*listed);
  // "(3, 4) with h = 2.5": a point, then a value named after "with", each placed as it is alone.
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    if (!intent_point_word(words[i].typed) || !intent_listed(words[i + 1].lower, {"with", "and"})) continue;
    std::optional<IntentAnswer> point = point_answer(intent_words_between(words, 0, i + 1), screen);
    const Words tail = intent_words_between(words, i + 2, words.size());
    IntentAnswer rest = intent_read_set(tail, screen);
    if (std::holds_alternative<IntentNotMine>(rest)) rest = intent_read_values(tail, screen);
    auto* placed = point ? std::get_if<IntentActions>(&*point) : nullptr;
    const auto* more = std::get_if<IntentActions>(&rest);
    if (!placed || !more || more->reply || more->actions.empty()) break;
    for (const Action& a : more->actions) placed->actions.push_back(a);
    return std::move(*point);
  }

  std::size_t k = 0;
  while (k < words.size() && intent_listed(words[k].lower, intent_set_verbs())) ++k;
  // Runs of words between the values: runs[i] before values[i], the last after the last value.
  std::vector<WrittenNumber> values;
  std::vector<char> hemispheres;  // the hemisphere that signed each value, or 0
  std::vector<Words> runs(1);
  for (std::size_t at = k; at < words.size();) {
    const bool hemisphere_unit = at + 1 < words.size() && intent_listed(words[at + 1].lower, {"n", "s", "e", "w"});
    std::optional<WrittenNumber> number = written_number_at(words, at);
    // "52 degrees 12 minutes" where degrees and minutes are inputs: the unit word is the input's name.
    const bool unit_names = number && number->unit && number->used == 2 && at + 1 < words.size() &&
                            std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
                              return intent_is_scalar(f) && intent_word(f.symbol).lower == words[at + 1].lower;
                            });
    if (number && (hemisphere_unit || unit_names) && written_is_numeral(words[at].lower)) number = number_of(words[at].typed);
    if (!number && written_is_numeral(words[at].lower)) return IntentNotMine{};
    if (!number) {
      runs.back().push_back(words[at++]);
      continue;
    }
    at += number->used;
    // "lat 52°12'N lon 0°7.2'E": a hemisphere after a value named before it signs that value, unless the
    // value had its hemisphere in front ("N 45° 30' E 9° 11'"), where the next one is the next value's.
    char hemisphere = 0;
    const bool hemisphere_in_front = std::any_of(runs.back().begin(), runs.back().end(), [](const auto& word) {
      return intent_is_hemisphere(word.lower);
    });
    if (at < words.size() && intent_is_hemisphere(words[at].lower) && !run_name(runs.back()).empty() &&
        !hemisphere_in_front && (!number->unit || *number->unit == "deg")) {
      hemisphere = intent_sign_by_hemisphere(*number, words[at++].lower);
    }
    values.push_back(std::move(*number));
    hemispheres.push_back(hemisphere);
    runs.emplace_back();
  }
  const std::size_t m = values.size();
  if (m == 0) return IntentNotMine{};
  const auto filled = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (run_name(runs[i]).empty() && !hemisphere_input(screen, runs[i], from == 0) &&
          !(runs[i].size() == 1 && intent_listed(runs[i].front().lower, {"from", "to"})))
        return false;
    return true;
  };
  // Name then value, for two values or more (one alone is the set reader's); or value
  // then name.
  const bool name_value =
      m >= 2 && filled(0, m) && all_listed(runs[m], {"now", "please", "instead", "."});
  const bool value_name =
      all_listed(runs[0], {"with", "using", "for", "have", "want", "take", "need"}) && filled(1, m + 1);
  if (!name_value && !value_name) return IntentNotMine{};

  IntentActions actions;
  std::vector<const IntentField*> taken;
  for (std::size_t i = 0; i < m; ++i) {
    const Words& run = name_value ? runs[i] : runs[i + 1];
    WrittenNumber value = values[i];
    // "48.85N": a hemisphere after an angle names a latitude or longitude, unless the page has an input
    // of that name ("north 1.2 km" is the north coordinate).
    const bool angle = !value.unit || *value.unit == "deg";
    const IntentInputFound by_name = find_scalar(screen, run_name(run));
    const IntentField* input =
        angle && !std::holds_alternative<const IntentField*>(by_name) ? hemisphere_input(screen, run, name_value) : nullptr;
    if (input && intent_listed(run.front().lower, {"s", "w", "south", "west"})) {
      value.value = -value.value;
      value.text = value.text.starts_with('-') ? value.text.substr(1) : "-" + value.text;
    }
    if (!input) {
      const IntentInputFound found = find_by_role(screen, run, run_name(run));
      // Words that fit two inputs are told so only where a verb asked to set them.
      if (const auto* message = std::get_if<IntentMessage>(&found)) {
        if (k == 0) return IntentNotMine{};
        return *message;
      }
      const IntentField* const* named = std::get_if<const IntentField*>(&found);
      if (!named) return IntentNotMine{};
      input = *named;
    }
    // "2.4 um pixels": a noun after a measured value names what the value measures, the one input of its
    // unit whose meaning holds the noun (the pixel pitch), not a count the noun names as well.
    if (value_name && value.unit) {
      const std::vector<const IntentField*> fits = intent_inputs_for_unit(screen, *value.unit);
      if (std::find(fits.begin(), fits.end(), input) == fits.end()) {
        std::vector<IntentField> measured;
        for (const IntentField* f : fits) measured.push_back(*f);
        const IntentInputFound found = intent_find_input(measured, run_name(run));
        if (const IntentField* const* named = std::get_if<const IntentField*>(&found))
          for (const IntentField* f : fits)
            if (f->symbol == (*named)->symbol) input = f;
      }
    }
    if (!intent_is_scalar(*input) || std::find(taken.begin(), taken.end(), input) != taken.end()) return IntentNotMine{};
    // "lat 52 E": a hemisphere of the other kind than the input named is no sign of it.
    if (hemispheres[i] && !intent_names_coordinate(*input, hemispheres[i] == 'n' || hemispheres[i] == 's'))
      return IntentNotMine{};
    taken.push_back(input);
    IntentAnswer one = intent_set_answer(*input, value);
    if (std::holds_alternative<IntentMessage>(one)) return one;
    for (Action& a : std::get<IntentActions>(one).actions) actions.actions.push_back(std::move(a));
  }
  return actions;
}

// --- Choices without a set verb ---

namespace {

bool none_choice(std::string_view choice) { return intent_listed(choice, {"none", "no", "off", "false"}); }

// The keys of the open page's own name, of what it is for and of what it gives: "the area" on the area
// page says what is computed, not which input is meant; "with distance" on a page of what distance
// discounts says how.
std::vector<std::string> page_keys(const IntentScreen& screen) {
  std::vector<std::string> keys = intent_text_keys(screen.capability_name);
  if (const auto parts = screen.capability_open ? intent_split_open(*screen.capability_open) : std::nullopt)
    if (const CapData* entry = intent_catalog_entry(parts->first, parts->second)) {
      for (const Output& output : entry->outputs)
        for (std::string& key : intent_text_keys(output.meaning + " " + output.symbol)) keys.push_back(std::move(key));
      for (std::string& key : intent_text_keys(entry->purpose)) keys.push_back(std::move(key));
    }
  return keys;
}

// True when the words name nothing but the choice: besides it, the input's own words, the words of the
// page's name and of what it gives, and a wish ("I want the area on GRS80").
bool holds_key(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool clause_is_the_choice(const Words& words, const IntentField& input, const IntentScreen& screen) {
  std::vector<std::string> keys = input.meaning_keys;
  keys.push_back(intent_word_key(input.symbol));
  for (std::string& key : page_keys(screen)) keys.push_back(std::move(key));
  // "GRS 80" written apart is the choice's; a number beside it ("GRS80 8") is a value, never dropped.
  const std::vector<bool> choice_words = intent_choice_words(input, words).words;
  // "it's a longitude", "it is the southern hemisphere": a statement of the choice, not a question of it.
  // "this one's a longitude", "that one is the southern hemisphere" the same.
  std::size_t from = 0;
  while (from < words.size() && intent_listed(words[from].lower, {"it's", "its", "that's", "thats", "it", "this", "that",
                                                                  "one's", "ones", "is"}))
    ++from;
  if (from > 0 && from < words.size() && words[from - 1].lower == "one" && words[from].lower == "is") ++from;
  for (std::size_t i = from; i < words.size(); ++i) {
    const IntentWord& w = words[i];
    // "the uniform one": a wish's "one" is no number.
    // "take earth curvature and refraction into account": words that only apply the choice, and an "and"
    // between two of its words.
    const bool and_inside = w.lower == "and" && std::any_of(choice_words.begin(), choice_words.begin() + i, std::identity{}) &&
                            std::any_of(choice_words.begin() + i + 1, choice_words.end(), std::identity{});
    // "decay exponentially": the verb a choice written as its adverb says how of.
    const bool verb_of_adverb = i + 1 < words.size() && choice_words[i + 1] && words[i + 1].lower.ends_with("ly") &&
                                !written_number_at({w}, 0);
    // "negative exponential decay": the sign of a function the input's meaning writes with a minus.
    const bool sign_of_meaning = w.lower == "negative" && (input.meaning.find("\u2212") != std::string::npos ||
                                                           input.meaning.find("(-") != std::string::npos);
    // "exponential decay", "a power law": a noun of a function's shape, where the input is a function.
    const bool shape_of_function = holds_key(input.meaning_keys, "functi") &&
                                   intent_listed(w.lower, {"decay", "law", "curve", "shape", "form", "falloff"});
    if (choice_words[i] || and_inside || verb_of_adverb || sign_of_meaning || shape_of_function ||
        intent_listed(w.lower, {"the", "a", "an", "please", "in", "on", "for", "with", "using", "by", "instead", "now",
                                "account", "take", "into", "include", "consider", "apply"}) ||
        intent_listed(w.lower, intent_wishing_words()))
      continue;
    if (written_number_at({w}, 0) || std::find(keys.begin(), keys.end(), intent_word_key(w.lower)) == keys.end())
      return false;
  }
  return true;
}

// The input the words name, else the one their last word names ("the earth's curvature").
IntentInputFound choice_named(const IntentScreen& screen, const Words& words) {
  IntentInputFound found = intent_find_input(screen.fields, words);
  if (std::holds_alternative<IntentNoInput>(found) && words.size() >= 2)
    found = intent_find_input(screen.fields, {words.back()});
  // "raw weights" where the weights are a matrix and a choice: only a choice is chosen.
  if (std::holds_alternative<IntentMessage>(found)) {
    std::vector<IntentField> choices;
    for (const IntentField& f : screen.fields)
      if (f.type == "choice" || f.type == "boolean") choices.push_back(f);
    if (const IntentInputFound again = intent_find_input(choices, words); std::holds_alternative<const IntentField*>(again))
      for (const IntentField& f : screen.fields)
        if (f.symbol == (*std::get<const IntentField*>(again)).symbol) return &f;
  }
  return found;
}

IntentAnswer choice_set(const IntentField& input, const std::string& value) {
  return intent_one_action(intent_set_action(input.symbol, value, std::nullopt));
}

}  // namespace

namespace {


// Words that only stress a choice: "plain Gi", "just mercator".
constexpr std::array<std::string_view, 6> k_stressing = {"plain", "just", "simple", "ordinary", "only", "the"};

// The one choice of the input that a word names as a part of its name no other choice shares: "star" for
// gi_star beside gi.
std::optional<std::string> choice_by_own_word(const IntentField& input, const Words& words) {
  std::optional<std::string> named;
  for (const IntentWord& w : words) {
    if (w.lower.size() < 3) continue;
    std::vector<const std::string*> holding;
    for (const std::string& choice : input.choices) {
      const std::vector<std::string> parts = intent_text_keys(choice);
      if (std::find(parts.begin(), parts.end(), intent_word_key(w.lower)) != parts.end()) holding.push_back(&choice);
    }
    if (holding.size() != 1) continue;
    if (named && *named != *holding.front()) return std::nullopt;
    named = *holding.front();
  }
  return named;
}

// "mercator not mollweide", "not mollweide mercator", "plain Gi, not Gi*": the choice left behind taken
// out with its leaving word, when the rest names another choice of the same input.
std::optional<IntentAnswer> choice_left_behind(const Words& words, const IntentScreen& screen) {
  for (std::size_t at = 0; at < words.size(); ++at) {
    std::size_t leaving = 0;
    if (words[at].lower == "not") leaving = 1;
    else if (at + 1 < words.size() && intent_listed(words[at].lower, {"instead", "rather"}) &&
             intent_listed(words[at + 1].lower, {"of", "than"}))
      leaving = 2;
    if (leaving == 0) continue;
    for (std::size_t length = std::min<std::size_t>(3, words.size() - at - leaving); length >= 1; --length) {
      const Words left = intent_words_between(words, at + leaving, at + leaving + length);
      Words rest = intent_words_between(words, 0, at);
      const Words after = intent_words_between(words, at + leaving + length, words.size());
      rest.insert(rest.end(), after.begin(), after.end());
      std::erase_if(rest, [](const IntentWord& w) { return intent_listed(w.lower, k_stressing); });
      // "use plain Gi, not the star one": the verb that takes the choice, not one that swaps it.
      if (at > 0 && !rest.empty() && intent_is_set_verb(rest.front().lower) &&
          !intent_listed(rest.front().lower, {"replace", "swap", "exchange"}))
        rest.erase(rest.begin());
      if (rest.empty()) continue;
      for (const IntentField& f : screen.fields) {
        if (f.type != "choice") continue;
        std::optional<std::string> dropped = intent_read_choice_value(f, left);
        // "not the star version": a word of one choice's name alone names the one left.
        if (!dropped) dropped = choice_by_own_word(f, left);
        const std::optional<std::string> taken = intent_read_choice_value(f, rest);
        if (dropped && taken && *dropped != *taken && clause_is_the_choice(rest, f, screen)) return choice_set(f, *taken);
      }
    }
  }
  return std::nullopt;
}

// What a choice does, as its input's meaning says it: "Gi* (the location counts as its own neighbour) or
// Gi", "row-standardize the weights (row) or use them as given (none)". The pieces between "or" stand in
// the order of the choices; in each the shorter side of the brackets names the choice, the longer says
// what it does. The stems are that saying's content words, cut short so "counts" and "counting" meet.
struct ChoiceSaying {
  const IntentField* input;
  std::string choice;
  std::vector<std::string> stems;
};

bool saying_word(std::string_view key) {
  return key.size() >= 3 && !intent_listed(key, intent_stop_words()) &&
         !intent_listed(key, {"as", "them", "they", "use", "each", "own"});
}

std::vector<ChoiceSaying> choice_sayings(const IntentScreen& screen) {
  std::vector<ChoiceSaying> sayings;
  for (const IntentField& f : screen.fields) {
    if (f.type != "choice" || f.choices.size() < 2) continue;
    const std::string& meaning = f.meaning;
    std::vector<std::string> pieces;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < meaning.size(); ++i) {
      if (meaning[i] == '(') ++depth;
      else if (meaning[i] == ')') --depth;
      else if (depth == 0 && meaning.compare(i, 4, " or ") == 0) {
        pieces.push_back(meaning.substr(from, i - from));
        from = i + 4;
      }
    }
    pieces.push_back(meaning.substr(from));
    if (pieces.size() != f.choices.size()) continue;
    for (std::size_t c = 0; c < pieces.size(); ++c) {
      const std::string& piece = pieces[c];
      const std::size_t open = piece.find('(');
      const std::size_t close = piece.rfind(')');
      if (open == std::string::npos || close == std::string::npos || close < open) continue;
      const std::vector<std::string> inner = intent_text_keys(piece.substr(open + 1, close - open - 1));
      const std::vector<std::string> outer = intent_text_keys(piece.substr(0, open) + " " + piece.substr(close + 1));
      const bool inner_names = inner.size() <= outer.size();
      const std::vector<std::string>& name = inner_names ? inner : outer;
      const std::vector<std::string>& said = inner_names ? outer : inner;
      // The side that names must share a word with the choice in that place, or the order is not the choices'.
      const std::vector<std::string> choice_keys = intent_text_keys(f.choices[c]);
      if (std::none_of(name.begin(), name.end(), [&](const std::string& k) {
            return std::find(choice_keys.begin(), choice_keys.end(), k) != choice_keys.end();
          }))
        continue;
      ChoiceSaying saying{&f, f.choices[c], {}};
      for (const std::string& key : said)
        if (saying_word(key) && std::find(saying.stems.begin(), saying.stems.end(), key.substr(0, 5)) == saying.stems.end())
          saying.stems.push_back(key.substr(0, 5));
      if (saying.stems.size() >= 2) sayings.push_back(std::move(saying));
    }
  }
  return sayings;
}

// "count each location as its own neighbour", "hot spots without counting each place as its own
// neighbour": a choice told by what its meaning says it does, or, after a negation, the other of two.
// Every word outside the saying names the page or its inputs.
std::optional<IntentAnswer> choice_by_saying(const Words& words, const IntentScreen& screen) {
  std::optional<IntentAnswer> found;
  for (const ChoiceSaying& saying : choice_sayings(screen)) {
    std::vector<std::string> met;
    std::optional<std::size_t> first;
    std::size_t last = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      // "row-standardizing" meets "row-standardize" by its pieces.
      bool meets = false;
      for (const std::string& key : intent_text_keys(words[i].lower)) {
        const std::string stem = key.substr(0, 5);
        if (!saying_word(key) || std::find(saying.stems.begin(), saying.stems.end(), stem) == saying.stems.end()) continue;
        if (std::find(met.begin(), met.end(), stem) == met.end()) met.push_back(stem);
        meets = true;
      }
      if (!meets) continue;
      if (!first) first = i;
      last = i;
    }
    if (met.size() < 2 || 2 * met.size() < saying.stems.size() || last - *first > saying.stems.size() + 4) continue;
    // The negation stands just before the saying or inside it: "use the weights without row-standardizing them".
    static constexpr std::string_view k_negating[] = {"without", "not", "no", "don't", "dont", "never", "excluding"};
    // A verb of leaving out before the saying says the other of two.
    std::size_t before = *first;
    while (before > 0 && intent_listed(words[before - 1].lower, {"the", "a", "an", "by"})) --before;
    if (before > 0 && intent_listed(words[before - 1].lower, k_negating)) --before;
    const bool negated = std::any_of(words.begin() + static_cast<std::ptrdiff_t>(before),
                                     words.begin() + static_cast<std::ptrdiff_t>(last + 1),
                                     [](const IntentWord& w) { return intent_listed(w.lower, k_negating); }) ||
                         (std::any_of(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(*first),
                                      [](const IntentWord& w) { return intent_listed(w.lower, intent_leaving_out_verbs()); }) &&
                          // "leave each location in": only "leave ... out" leaves it out.
                          (intent_has_word(words, "out") ||
                           !intent_has_any_word(words, {"leave", "leaves", "leaving"})));
    std::vector<std::string> keys = saying.input->meaning_keys;
    keys.push_back(intent_word_key(saying.input->symbol));
    for (std::string& key : page_keys(screen)) keys.push_back(std::move(key));
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i >= before && i <= last) continue;
      const IntentWord& w = words[i];
      // "use the version that ...": a noun of a choice and the words that lead what it does.
      if (intent_listed(w.lower, k_stressing) || intent_listed(w.lower, intent_wishing_words()) ||
          (i == 0 && intent_is_set_verb(w.lower)) || intent_listed(w.lower, intent_leaving_out_verbs()) ||
          intent_listed(w.lower, {"the", "a", "an", "please", "with", "using", "instead", "now", "and", "for", "them",
                                  "version", "variant", "form", "one", "that", "which", "out", "of"}))
        continue;
      if (written_number_at({w}, 0) || std::find(keys.begin(), keys.end(), intent_word_key(w.lower)) == keys.end())
        return std::nullopt;
    }
    std::string choice = saying.choice;
    if (negated) {
      if (saying.input->choices.size() != 2) return std::nullopt;
      choice = saying.input->choices[saying.input->choices[0] == choice ? 1 : 0];
    }
    if (found) return std::nullopt;
    found = choice_set(*saying.input, choice);
  }
  return found;
}

// "quadratic", "make it a linear fit": the order of a polynomial input by its name.
std::optional<IntentAnswer> order_by_name(const Words& words, const IntentScreen& screen) {
  constexpr std::pair<std::string_view, std::string_view> k_orders[] = {
      {"linear", "1"}, {"first-order", "1"}, {"quadratic", "2"}, {"second-order", "2"}, {"cubic", "3"}, {"third-order", "3"}};
  std::optional<std::string_view> order;
  // "a quadratic surface instead of a plane": what follows the words of leaving is the fit left.
  std::size_t kept = words.size();
  for (std::string_view phrase : intent_leaving_phrases())
    if (const std::optional<std::size_t> at = intent_find_phrase(words, phrase); at && *at > 0 && *at < kept) kept = *at;
  for (const IntentWord& w : intent_words_between(words, 0, kept))
    for (const auto& [name, value] : k_orders)
      if (w.lower == name) {
        if (order && *order != value) return std::nullopt;
        order = value;
      }
  if (!order) return std::nullopt;
  for (const IntentField& f : screen.fields) {
    if (f.type != "integer") continue;
    const std::vector<std::string> keys = intent_text_keys(f.meaning + " " + f.symbol);
    if (std::find(keys.begin(), keys.end(), "order") == keys.end() && std::find(keys.begin(), keys.end(), "degree") == keys.end())
      continue;
    // Every other word sets, stresses, or names the input or the kind of fit.
    for (const IntentWord& w : intent_words_between(words, 0, kept)) {
      const bool named = std::find(keys.begin(), keys.end(), intent_word_key(w.lower)) != keys.end();
      if (!named && !intent_listed(w.lower, intent_set_verbs()) &&
          !intent_listed(w.lower, {"it", "a", "an", "the", "fit", "trend", "polynomial", "model", "one", "instead",
                                   "linear", "first-order", "quadratic", "second-order", "cubic", "third-order"}) &&
          !intent_listed(w.lower, k_stressing))
        return std::nullopt;
    }
    return choice_set(f, std::string(*order));
  }
  return std::nullopt;
}

}  // namespace

bool intent_point_unnamed(const Words& words, const IntentScreen& screen) {
  const std::vector<FieldPair> pairs = coordinate_pairs(screen.fields);
  const std::size_t points = static_cast<std::size_t>(
      std::count_if(words.begin(), words.end(), [](const IntentWord& w) { return intent_point_word(w.typed).has_value(); }));
  return points == 1 && !coordinate_pair(screen.fields, words) && describes_no_point(pairs, words);
}

IntentAnswer intent_read_bare_choice(const Words& typed, const IntentScreen& screen) {
  if (screen.view != "capability" || screen.fields.empty() || typed.empty()) return IntentNotMine{};
  if (std::optional<IntentAnswer> left = choice_left_behind(typed, screen)) return *left;
  if (std::optional<IntentAnswer> order = order_by_name(typed, screen)) return *order;
  if (std::optional<IntentAnswer> said = choice_by_saying(typed, screen)) return *said;
  Words words = typed;
  if (words.size() > 1 && intent_listed(words.front().lower, k_stressing)) words.erase(words.begin());
  const auto is_choice = [](const IntentField& f) { return f.type == "choice" || f.type == "boolean"; };

  // "Hemisphere: west", "model = exponential".
  const bool set_verb = intent_listed(words[0].lower, intent_set_verbs());
  for (std::size_t j = 0; j < words.size() && !set_verb; ++j) {
    const std::string& w = words[j].lower;
    const bool glued = w.size() > 1 && w.ends_with(':');
    if (!glued && w != ":" && w != "=") continue;
    Words name = intent_words_between(words, 0, glued ? j + 1 : j);
    if (glued) name.back() = intent_word(name.back().typed.substr(0, name.back().typed.size() - 1));
    const IntentInputFound found = intent_find_input(screen.fields, name);
    const IntentField* const* input = std::get_if<const IntentField*>(&found);
    if (!input || !is_choice(**input)) break;
    if (auto value = intent_read_choice_value(**input, intent_words_between(words, j + 1, words.size())))
      return choice_set(**input, *value);
    return intent_one_of(**input);
  }

  // "don't standardize the weights", "no curvature": the choice that says none.
  // "raw weights", "unstandardised weights": the input's values as they are, its none.
  constexpr std::array<std::string_view, 16> k_negations = {
      "no",     "don't",   "dont",  "do",  "not", "without",        "never",          "ignore",
      "skip",   "disable", "exclude", "raw", "untransformed", "unstandardised", "unstandardized", "unweighted"};
  std::size_t n = 0;
  // "turn off the curvature", "use no curvature".
  const bool verb_then_no = words.size() > 2 && ((intent_listed(words[0].lower, {"turn", "switch"}) && words[1].lower == "off") ||
                                                 (intent_listed(words[0].lower, {"use", "set"}) && words[1].lower == "no"));
  if (verb_then_no) n = words[1].lower == "off" ? 2 : 1;
  while (n < words.size() && intent_listed(words[n].lower, k_negations)) ++n;
  if (n > 0 && n < words.size() && !(n == 1 && words[0].lower == "do") && (!set_verb || verb_then_no)) {
    std::size_t from = n;
    while (from < words.size() && intent_listed(words[from].lower, {"use", "apply", "want", "need", "any"})) ++from;
    const IntentInputFound found = choice_named(screen, intent_words_between(words, from, words.size()));
    if (const IntentField* const* input = std::get_if<const IntentField*>(&found); input && is_choice(**input)) {
      if ((*input)->type == "boolean") return choice_set(**input, "false");
      for (const std::string& choice : (*input)->choices)
        if (none_choice(unicode::lower(choice))) return choice_set(**input, choice);
      return intent_one_of(**input);
    }
    return IntentNotMine{};
  }

  // "with curvature", "include the curvature": the one choice of an input that is not its none.
  std::size_t on = 0;
  while (on < words.size() && intent_listed(words[on].lower, {"with", "include", "apply", "enable", "turn", "switch",
                                                               "add", "on", "use", "account", "for"}))
    ++on;
  const bool negated = intent_has_any_word(words, {"off", "no", "not", "don't", "dont", "without", "never"});
  // "use the weights exactly as given", "keep them as they are": the values as they stand, the choice
  // that changes nothing; where the input has no such choice, it asks which.
  std::optional<std::size_t> stand_at;
  for (std::string_view phrase : intent_as_they_stand_phrases())
    if (const auto at = intent_find_phrase(words, phrase); at && (!stand_at || *at < *stand_at)) stand_at = at;
  const bool as_they_stand = stand_at.has_value();
  if (as_they_stand && words.size() > 2 && intent_listed(words[0].lower, {"use", "keep", "leave", "take"})) {
    Words named;
    for (std::size_t i = 1; i < *stand_at; ++i)
      if (!intent_listed(words[i].lower, {"exactly", "just", "simply", "all"})) named.push_back(words[i]);
    const IntentInputFound found = choice_named(screen, named);
    if (const IntentField* const* input = std::get_if<const IntentField*>(&found); input && is_choice(**input)) {
      if ((*input)->type == "boolean") return intent_one_of(**input);
      for (const std::string& choice : (*input)->choices)
        if (none_choice(unicode::lower(choice))) return choice_set(**input, choice);
      return intent_one_of(**input);
    }
  }
  // "take the curvature of the earth into account": what is taken into account is included.
  std::size_t on_end = words.size();
  if (on == 0 && words.size() > 3 && words[0].lower == "take" && words[on_end - 2].lower == "into" &&
      words[on_end - 1].lower == "account") {
    on = 1;
    on_end -= 2;
    // "the curvature of the earth": the thing is the noun before "of".
    for (std::size_t i = on + 1; i < on_end; ++i)
      if (words[i].lower == "of") {
        on_end = i;
        break;
      }
  }
  if (on > 0 && on < on_end && !negated && !as_they_stand) {
    const IntentInputFound found = choice_named(screen, intent_words_between(words, on, on_end));
    if (const IntentField* const* input = std::get_if<const IntentField*>(&found); input && is_choice(**input)) {
      if ((*input)->type == "boolean") return choice_set(**input, "true");
      std::vector<const std::string*> others;
      bool has_none = false;
      for (const std::string& choice : (*input)->choices)
        none_choice(unicode::lower(choice)) ? void(has_none = true) : others.push_back(&choice);
      if (has_none && others.size() == 1) return choice_set(**input, *others.front());
    }
  }

  // "Southern hemisphere", "Gaussian", "transform none": the whole clause is one choice of one input.
  const IntentField* chosen = nullptr;
  std::string value;
  for (const IntentField& f : screen.fields) {
    if (f.type != "choice") continue;
    if (std::optional<std::string> v = intent_read_choice_value(f, words)) {
      if (chosen) return IntentNotMine{};
      chosen = &f;
      value = std::move(*v);
    }
  }
  if (set_verb || !chosen || !clause_is_the_choice(words, *chosen, screen)) return IntentNotMine{};
  return choice_set(*chosen, value);
}

// --- Working a value out ---

namespace {

constexpr std::array<std::string_view, 30> k_again_phrases = {
    "run it again",      "run again",        "run that again",   "do it again",      "compute it again",
    "calculate it again", "solve it again",  "try again",        "rerun",            "re-run",
    "rerun it",          "redo",             "redo it",          "recompute it",     "recalculate it",
    "run it once more",  "work it out again", "update it",       "run once more",    "compute once more",
    "update the result", "refresh the answer", "refresh the result", "run the calculation", "do the calculation",
    "redo the calculation", "compute the result", "calculate the result", "do it", "work out the answer",
};

constexpr std::array<std::string_view, 9> k_work_verbs = {"work out", "figure out", "find out",  "find",    "calculate",
                                                          "compute",  "determine",  "estimate", "get"};

// An output of the open capability that the words name.
bool names_an_output(const IntentScreen& screen, const Words& words) {
  if (!screen.capability_open) return false;
  const auto parts = intent_split_open(*screen.capability_open);
  if (!parts) return false;
  const CapData* entry = intent_catalog_entry(parts->first, parts->second);
  if (!entry) return false;
  const std::vector<std::string> keys = intent_query_keys(intent_content_words(intent_lower_forms(words)));
  const Output* output = keys.empty() ? nullptr : intent_find_output(entry->outputs, keys, words);
  if (!output) return false;
  // An output named by its symbol carries no words the output's meaning does not hold: "compute NDVI
  // for a whole satellite scene" asks for what the page cannot take, not for the page's NDVI.
  const std::vector<std::string> meaning = intent_text_keys(output->meaning);
  const std::string symbol = intent_word_key(output->symbol);
  return std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return key == symbol || std::find(meaning.begin(), meaning.end(), key) != meaning.end();
  });
}

}  // namespace

IntentAnswer intent_read_work_out(const Words& words, const IntentScreen& screen) {
  if (intent_listed(intent_join_lower(words), k_again_phrases)) return intent_compute_in(screen.view);
  const std::optional<std::size_t> covered = intent_leading_phrase_words(words, k_work_verbs);
  if (!covered || screen.view != "capability") return IntentNotMine{};
  Words rest = intent_words_between(words, *covered, words.size());
  if (!rest.empty() && intent_listed(rest.front().lower, {"me", "us"})) rest.erase(rest.begin());
  if (rest.empty() ||
      std::any_of(rest.begin(), rest.end(), [](const IntentWord& w) { return w.lower == "=" || written_is_numeral(w.lower); }))
    return IntentNotMine{};
  // An answer that no longer matches the inputs is computed again; one on screen is read out.
  const bool stale = screen.answer_values.empty() && screen.answer_state.empty();
  if (stale && names_an_output(screen, rest)) return intent_one_action(act::Compute{});
  Words question = words_of_text("what is");
  question.insert(question.end(), rest.begin(), rest.end());
  IntentAnswer read = intent_read_screen_question(question, screen);
  if (!std::holds_alternative<IntentNotMine>(read)) return read;
  if (names_an_output(screen, rest)) return intent_one_action(act::Compute{});
  return IntentNotMine{};
}

// --- The window in other words ---

IntentAnswer intent_read_window_talk(const Words& words, const IntentScreen& screen) {
  if (words.empty()) return IntentNotMine{};
  const std::string text = intent_join_lower(words);
  // "help me", "i need help", "what can you do here".
  const bool help = (words[0].lower == "help" && all_listed(intent_words_between(words, 1, words.size()),
                                                            {"me", "please", "us", "out", "with", "this", "the", "app"})) ||
                    intent_listed(text, {"i need help", "what do you do", "what can i ask", "what can i ask you",
                                         "how does it work", "how do i use it", "what are the commands",
                                         "show me what you can do", "what can i do here", "what can you do here",
                                         "can you help", "can you help me", "what can this do", "what does this do",
                                         "i'm lost", "im lost", "i am lost", "what now", "what do i do",
                                         "what should i do", "instructions", "show help", "get help", "need help",
                                         "what can i type", "what do i say", "what can i say here"});
  if (help) return intent_reply(intent_help_text(screen));

  // "am I in dark mode?", "is this the light theme": asked, not switched.
  if (intent_listed(words[0].lower, {"am", "is", "are"}) && intent_has_any_word(words, {"dark", "light"}) &&
      all_listed(words, {"am", "is", "are", "i", "it", "this", "we", "in", "on", "using", "the", "dark", "light", "mode",
                         "theme", "now", "still"}))
    return intent_read_screen_question(words_of_text("what is the theme"), screen);
  const bool asking = intent_listed(words[0].lower, {"what", "which", "what's", "whats", "where", "tell"});
  // "what theme am I using", "which mode is on".
  if (asking && intent_has_any_word(words, {"theme", "mode", "scheme"}) &&
      all_listed(words, {"what", "which", "what's", "whats", "tell", "me", "theme", "mode", "am", "i", "using", "is",
                         "the", "on", "in", "are", "we", "current", "currently", "colour", "color", "scheme", "this",
                         "app", "it", "use", "set", "to", "window", "now"}))
    return intent_read_screen_question(words_of_text("what is the theme"), screen);
  // "which page is this", "what page am I on".
  if (asking && intent_has_any_word(words, {"page", "capability", "where", "screen", "calculator", "tool"}) &&
      all_listed(words, {"what", "which", "where", "what's", "whats", "tell", "me", "is", "this", "page", "am", "i",
                         "on", "the", "capability", "open", "opened", "current", "currently", "screen", "now", "are",
                         "we", "in", "here", "showing", "shown", "calculator", "tool", "one", "looking", "at",
                         "about"}))
    return intent_read_screen_question(words_of_text("where am i"), screen);

  // "get rid of the banner", "hide the question".
  std::size_t verb = 0;
  if (intent_find_phrase(words, "get rid of") == std::size_t{0}) verb = 3;
  else if (intent_find_phrase(words, "take away") == std::size_t{0}) verb = 2;
  else if (intent_listed(words[0].lower, {"hide", "close", "dismiss", "clear", "lose", "drop", "remove"})) verb = 1;
  const Words rest = intent_words_between(words, verb, words.size());
  // "make the banner go away".
  if (words[0].lower == "make" && words.size() >= 3 && (intent_find_phrase(words, "go away") || intent_has_word(words, "disappear"))) {
    verb = 1;
    Words part = intent_words_between(words, 1, words.size());
    std::erase_if(part, [](const IntentWord& w) { return intent_listed(w.lower, {"go", "away", "disappear"}); });
    if (all_listed(part, {"banner", "question", "reading", "message", "the", "that", "this"}) &&
        intent_has_any_word(part, {"banner", "question", "reading", "message"})) {
      if (screen.banner_shown) return intent_one_action(act::CloseReading{});
      return IntentMessage{"no question's banner is on screen"};
    }
    return IntentNotMine{};
  }
  if (verb > 0 && intent_has_any_word(rest, {"banner", "question", "reading", "message", "notice", "note"}) &&
      all_listed(rest, {"banner", "question", "reading", "message", "notice", "note", "the", "that", "this", "a",
                        "please", "box", "bar", "top", "at", "of", "question's"})) {
    if (screen.banner_shown) return intent_one_action(act::CloseReading{});
    return IntentMessage{"no question's banner is on screen"};
  }
  return IntentNotMine{};
}

// --- Typos and the page's other names ---

namespace {

// Words besides the lexicon's verbs that a typo is mended to.
constexpr std::array<std::string_view, 11> k_known_words = {"the",  "to",     "and",    "of",      "for", "by",
                                                            "home", "figure", "answer", "explain", "help"};

// The page's other name for an input: "bearing" for its one azimuth, "azimuth" for its one bearing.
std::optional<std::string> other_name(const IntentScreen& screen, std::string_view word) {
  const auto named = [&](std::string_view key) {
    std::vector<const IntentField*> found;
    for (const IntentField& f : screen.fields) {
      const std::vector<std::string> keys = intent_text_keys(f.symbol + " " + f.meaning);
      if (intent_is_scalar(f) && std::find(keys.begin(), keys.end(), key) != keys.end()) found.push_back(&f);
    }
    return found;
  };
  // "head 270 degrees", "steer 90": the verbs of a heading name it as the noun does.
  const bool bearing = intent_listed(word, {"bearing", "heading", "head", "steer", "course"});
  if (!bearing && word != "azimuth") return std::nullopt;
  if (!named(bearing ? "bearin" : "azimut").empty()) return std::nullopt;
  const std::vector<const IntentField*> other = named(bearing ? "azimut" : "bearin");
  if (other.size() != 1) return std::nullopt;
  return other.front()->symbol;
}

}  // namespace

std::optional<Words> intent_mend_clause(const Words& words, const IntentScreen& screen) {
  std::vector<std::string> known(k_known_words.begin(), k_known_words.end());
  for (std::string_view verb : intent_known_verbs()) known.emplace_back(verb);
  // The words of the inputs' symbols, meanings and choices, of four letters or more.
  const auto add_words = [&](std::string_view text) {
    std::string word;
    for (char c : unicode::lower(text) + " ") {
      if (c >= 'a' && c <= 'z') {
        word += c;
        continue;
      }
      if (word.size() >= 4) known.push_back(word);
      word.clear();
    }
  };
  for (const IntentField& f : screen.fields) {
    known.push_back(intent_word(f.symbol).lower);
    add_words(f.meaning);
    for (const std::string& choice : f.choices) add_words(choice);
  }
  // "twice as long", "a bit longer": the change reader's own words for a size.
  Words mended;
  bool changed = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i].lower;
    if (w == "as" && i + 1 < words.size() &&
        intent_listed(words[i + 1].lower, {"long", "big", "large", "far", "wide", "high", "tall", "deep", "much"})) {
      ++i;
      changed = true;
    } else if (w == "half" && i + 1 < words.size() && words[i + 1].lower == "as") {
      mended.push_back(intent_word("halve"));
      changed = true;
    } else if (intent_listed(w, {"longer", "further", "farther", "wider", "taller", "deeper", "heavier"})) {
      mended.push_back(intent_word("larger"));
      changed = true;
    } else if (intent_listed(w, {"shorter", "nearer", "closer", "narrower", "shallower"})) {
      mended.push_back(intent_word("smaller"));
      changed = true;
    } else {
      mended.push_back(words[i]);
    }
  }
  // "the real-world distance", "the actual distance": the distance on the ground, beside one on a map.
  const auto meaning_has = [&](std::string_view key) {
    return std::any_of(screen.fields.begin(), screen.fields.end(), [&](const IntentField& f) {
      const std::vector<std::string>& keys = f.meaning_keys;
      return std::find(keys.begin(), keys.end(), key) != keys.end();
    });
  };
  for (std::size_t i = 0; i < mended.size(); ++i) {
    IntentWord& word = mended[i];
    // "5 letters long", "30 m tall": a word of size after a value and its noun says how big, and is no
    // typo of an input's name ("long" of "lon").
    if (intent_listed(word.lower, {"long", "wide", "high", "tall", "deep"}) &&
        ((i >= 1 && written_number_at(mended, i - 1)) || (i >= 2 && written_number_at(mended, i - 2))))
      continue;
    if (intent_listed(word.lower, {"real-world", "realworld", "real", "actual"}) && meaning_has("ground") &&
        !meaning_has(intent_word_key(word.lower))) {
      word = intent_word("ground");
      changed = true;
      continue;
    }
    if (auto other = other_name(screen, word.lower)) {
      word = intent_word(*other);
      changed = true;
      continue;
    }
    if (word.lower.size() < 3 || written_number_at({word}, 0) ||
        std::find(known.begin(), known.end(), word.lower) != known.end())
      continue;
    const std::optional<std::string> fix = intent_typo_of(word.lower, known);
    if (!fix || fix->size() < 3) continue;
    word = intent_word(*fix);
    changed = true;
  }
  if (!changed) return std::nullopt;
  return mended;
}

}  // namespace telvar::desktop
