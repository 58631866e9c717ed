// The word checks that finish a procedure reading: the asked output, words the capability does not know,
// the words that tell it from its look-alikes, and whether the asked phrase names the result.
#include <algorithm>
#include <array>
#include <span>

#include "ask/ask.h"
#include "ask/asked_output.h"
#include "ask/reading.h"
#include "ask/written_values.h"
#include "base/unicode.h"
#include "solve/pack.h"

namespace telvar {

const std::array<std::string_view, 30> k_ask_operation_words = {
    "divided", "divide",     "ratio",    "times",       "plus",       "minus",    "multiplied", "multiply",
    "product", "squared",    "square",   "root",        "twice",      "double",   "triple",     "half",
    "adding",  "add",        "subtract", "subtracting", "difference", "quotient", "reciprocal", "inverse",
    "percent", "percentage", "fraction", "proportion",  "total",      "combined"};

bool ask_capability_has_word(const std::vector<AskIndexEntry>& entries, std::size_t entry, const std::string& word) {
  for (const AskIndexField& field : entries[entry].fields)
    if (field.words.contains(word)) return true;
  return false;
}

namespace {

bool is_operation_word(std::string_view word) {
  return std::find(k_ask_operation_words.begin(), k_ask_operation_words.end(), word) != k_ask_operation_words.end();
}

bool is_operator_sign(const AskToken& token) {
  return token.kind == AskTokenKind::Sign &&
         (token.text == "/" || token.text == "+" || token.text == "*" || token.text == "|");
}

// Two or more characters, each an upper-case letter or a digit ("UTM", "D8").
bool is_capitals_word(const AskToken& token) {
  if (token.kind != AskTokenKind::Word || unicode::utf8_count(token.text) < 2) return false;
  for (std::size_t pos = 0; pos < token.text.size();) {
    const char32_t c = unicode::utf8_next(token.text, pos);
    if (!(c >= U'0' && c <= U'9') && !unicode::is_upper(c)) return false;
  }
  return true;
}

bool has_letter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
}

// A word that is a unit of a quantity with a dimension ("km", "hectares"), not a pure number's.
bool unit_word(const AskToken& token) {
  if (token.kind != AskTokenKind::Word) return false;
  const std::optional<Unit> unit = written_unit_word(token.text);
  return unit && !ask_dims_dimensionless(unit->dimension);
}

// The line a distance between two points is measured along when the question names no other: the
// shortest one on the surface of the ellipsoid the coordinates are given on.
constexpr std::array<std::string_view, 2> k_plain_line_words = {"geodesic", "ellipsoid"};
// Words that say which way a capability goes, not which kind of thing it is ("Inverse Mercator").
constexpr std::array<std::string_view, 3> k_direction_words = {"inverse", "reverse", "forward"};

bool is_general_word(std::string_view word) { return ask_is_stop_word(word) || ask_is_collection_word(word); }

// The normalised pieces of a word cut at "-".
std::vector<std::string> normalised_pieces(std::string_view word) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  std::string_view piece;
  while (ask_str_split_next(word, '-', at, piece)) pieces.push_back(ask_normalize_word(ask_without_apostrophes(piece)));
  return pieces;
}

// The words of the output with the symbol, or nullptr.
const AskOutputWords* find_output(const AskProcedureWords& own, const std::string& symbol) {
  for (const AskOutputWords& output : own.outputs)
    if (output.symbol == symbol) return &output;
  return nullptr;
}

void add_content_words(AskWordSet& set, std::string_view text) { ask_word_set_extend(set, ask_content_words(text)); }

class WordChecks {
 public:
  WordChecks(const Model& model, const AskIndex& index, const Capability& capability, const AskProcedureWords& own,
             const std::vector<AskToken>& tokens, const AskQuestionWords& question, AskReading& reading)
      : model_(model), index_(index), capability_(capability), own_(own), tokens_(tokens), reading_(reading),
        words_(question), question_(question.set) {}

  void run() {
    check_asked_output();
    // "Moran's I": the question writes the asked result's symbol as the capability writes it.
    reading_.target_written = reading_.target && std::any_of(tokens_.begin(), tokens_.end(), [&](const AskToken& t) {
                                return t.kind == AskTokenKind::Word && t.text == *reading_.target;
                              });
    check_unknown_words();
    check_look_alikes();
    check_plain_name();
    check_asked_phrase();
    check_asked_words();
    check_qualifier();
  }

 private:
  void doubt(std::string text) { reading_.doubts.push_back(std::move(text)); }

  // Converting is what a capability named "A to B" does.
  bool converting(std::string_view word) const {
    return (word == "convert" || word == "conversion" || ((word == "back" || word == "turn") && words_.asked_named)) &&
           capability_.name.find(" to ") != std::string::npos;
  }

  // The words of what the capability gives, from its title: after " to " in "A to B", else all of it.
  AskWordSet result_words() const {
    const std::string& name = capability_.name;
    const std::size_t to = name.rfind(" to ");
    AskWordSet set;
    for (std::string& w : ask_words_of_text(to == std::string::npos ? name : name.substr(to + 4)))
      ask_word_set_insert(set, ask_normalize_word(w));
    return set;
  }

  // A word the reading placed as a text value ("u09tunq"): a value, not words of what is asked.
  bool placed_text(std::string_view word) const {
    return std::any_of(reading_.inputs.begin(), reading_.inputs.end(), [&](const NamedInput& input) {
      return input.value.is_text() && ask_normalize_word(unicode::lower(input.value.as_text())) == word;
    });
  }

  bool placed_number(const AskToken& token) const {
    return token.kind == AskTokenKind::Number &&
           std::any_of(reading_.inputs.begin(), reading_.inputs.end(), [&](const NamedInput& input) {
             return input.value.is_float() && input.value.as_float() == token.value;
           });
  }

  bool primary_is_latitude() const {
    return std::any_of(capability_.outputs.begin(), capability_.outputs.end(), [&](const OutputSpec& output) {
      return output.symbol == capability_.primary && unicode::lower(output.meaning).starts_with("latitude");
    });
  }

  // "burn ratio NBR": words right before the asked result's own symbol of three or more letters, written as
  // the capability writes it, say what that result is, not another quantity.
  bool describes_written_target(std::size_t i) const {
    if (!reading_.target_written || unicode::utf8_count(*reading_.target) < 3) return false;
    for (std::size_t k = i; k < tokens_.size() && k <= i + 3; ++k) {
      if (tokens_[k].kind != AskTokenKind::Word) return false;
      if (k > i && tokens_[k].text == *reading_.target) return true;
    }
    return false;
  }

  // The word is written capitalised, not all in capitals ("Europe", not "LAEA"), wherever the question has it.
  bool typed_as_name(const std::string& lower) const {
    return std::any_of(tokens_.begin(), tokens_.end(), [&](const AskToken& t) {
      return ask_without_apostrophes(t.lower) == lower && ask_is_capitalised(t) && t.text != unicode::upper(t.text);
    });
  }

  bool given(const std::string& symbol) const {
    return std::any_of(reading_.inputs.begin(), reading_.inputs.end(),
                       [&](const NamedInput& input) { return input.name == symbol; });
  }

  bool is_value_token(std::size_t t) const {
    return std::find(reading_.value_tokens.begin(), reading_.value_tokens.end(), t) != reading_.value_tokens.end();
  }

  // "a 3×3 DEM window": a word just after a size that the reading took as the data's shape says what the
  // data is, not what is asked.
  bool after_a_size(std::size_t t) const {
    return t > 0 && tokens_[t - 1].kind == AskTokenKind::Number && is_value_token(t - 1) && !placed_number(tokens_[t - 1]);
  }

  // Token t comes right after a number, or after the unit written after one.
  bool follows_a_value(std::size_t t) const {
    return t > 0 && (tokens_[t - 1].kind == AskTokenKind::Number || tokens_[t - 1].kind == AskTokenKind::Group ||
                     unit_after_number(t - 1));
  }

  // "a 30 m DEM", "a 10 m SRTM tile": a word in capitals just after a value given with its unit names the
  // data that value measures (its cell), not what is asked.
  bool after_a_measure(std::size_t t) const {
    if (t < 2 || !unit_word(tokens_[t - 1]) || tokens_[t - 2].kind != AskTokenKind::Number) return false;
    const std::string written = tokens_[t - 2].text + " " + tokens_[t - 1].text;
    return is_value_token(t - 2) || std::any_of(reading_.inputs.begin(), reading_.inputs.end(), [&](const NamedInput& input) {
             return input.value.is_text() && input.value.as_text() == written;
           });
  }

  // A unit read with the number before it ("1200 NM") is the value's, not a subject of the question.
  bool unit_after_number(std::size_t t) const {
    return t > 0 && tokens_[t - 1].kind == AskTokenKind::Number && ask_read_unit_after(tokens_, t - 1).has_value();
  }

  // "keep a bearing of 45°", "a constant course", "a steady heading": a direction of travel held the same
  // all the way is the line of one bearing, whatever word names the direction.
  bool holds_a_bearing() const {
    for (std::size_t t = 0; t < tokens_.size(); ++t) {
      const std::string& w = tokens_[t].lower;
      if (w != "bearing" && w != "course" && w != "heading" && w != "track") continue;
      for (std::size_t k = t >= 3 ? t - 3 : 0; k < t; ++k)
        if (tokens_[k].lower == "keep" || tokens_[k].lower == "keeping" || tokens_[k].lower == "constant" ||
            tokens_[k].lower == "steady" || tokens_[k].lower == "hold" || tokens_[k].lower == "holding")
          return true;
    }
    return false;
  }

  // The output is a length, which a question measures along the plain line unless it names another.
  bool plain_length_output(std::string_view symbol) const {
    for (const OutputSpec& output : capability_.outputs)
      if (output.symbol == symbol) {
        const auto kind = model_.kinds.find(output.kind);
        return kind != model_.kinds.end() && kind->second.dim == written_length_dimension();
      }
    return false;
  }

  static bool has_input(const Capability& capability, std::string_view symbol) {
    return std::any_of(capability.inputs.begin(), capability.inputs.end(),
                       [&](const InputSpec& input) { return input.symbol == symbol; });
  }

  bool asks_where() const {
    return std::any_of(tokens_.begin(), tokens_.end(), [](const AskToken& t) { return t.lower == "where"; });
  }

  // "how many ...": read as "how number" before.
  bool counts() const {
    for (std::size_t i = 0; i + 1 < tokens_.size(); ++i)
      if (tokens_[i].lower == "how" && tokens_[i + 1].lower == "number") return true;
    return false;
  }

  bool is_output_symbol(std::string_view word) const { return ask_output_of_symbol(capability_, word) != nullptr; }

  bool is_text_input(std::string_view symbol) const {
    return std::any_of(capability_.inputs.begin(), capability_.inputs.end(),
                       [&](const InputSpec& input) { return input.symbol == symbol && input.type == "text"; });
  }

  bool opens_with_name_verb() const {
    const std::vector<std::string> name = ask_words_of_text(capability_.name);
    const auto first = std::find_if(tokens_.begin(), tokens_.end(),
                                    [](const AskToken& t) { return t.kind == AskTokenKind::Word; });
    return !name.empty() && first != tokens_.end() && first == tokens_.begin() && first->lower == name.front() &&
           ask_is_content_word(name.front());
  }

  // "how large is the maximum angular distortion": "how large" was read as an area; where the capability
  // gives none, the size is asked of the result the words after the verb name.
  // The words the phrase after the verb names, or none.
  std::vector<std::string> size_of_a_named_thing() const {
    const auto [start, end] = ask_question_start(tokens_);
    std::vector<std::string> named;
    for (std::size_t i = start; i + 3 < end; ++i)
      if (tokens_[i].lower == "how" && tokens_[i + 1].lower == "area" &&
          (tokens_[i + 1].text == "large" || tokens_[i + 1].text == "big") &&
          (tokens_[i + 2].lower == "is" || tokens_[i + 2].lower == "are")) {
        for (const std::string& w : ask_phrase_words(tokens_, i + 3, end).head)
          if (!ask_is_stop_word(w)) named.push_back(ask_normalize_word(w));
        break;
      }
    return named;
  }

  void check_asked_output() {
    reading_.target = ask_asked_output(capability_, own_.outputs, tokens_, words_.asked);
    if (reading_.target) take_kind_of_asked_unit();
    if (!reading_.target && !words_.asked.empty() && words_.asked.front() == "area")
      if (const std::vector<std::string> named = size_of_a_named_thing(); !named.empty()) {
        reading_.target = ask_asked_output(capability_, own_.outputs, tokens_, named);
        size_of_result_ = reading_.target.has_value();
      }
    // "the Shimbel index of node 2": an item is asked of the result the asked words name by its symbol.
    if (reading_.item)
      for (const std::string& w : words_.asked)
        if (const OutputSpec* output = ask_output_of_symbol(capability_, w)) reading_.target = output->symbol;
    std::size_t named = 0;
    const AskWordSet gives = result_words();
    for (const std::string& w : words_.asked) {
      if (ask_is_stop_word(w) || unicode::utf8_count(w) < 2) continue;
      const bool input_symbol = std::any_of(capability_.inputs.begin(), capability_.inputs.end(),
                                            [&](const InputSpec& input) { return unicode::lower(input.symbol) == w; });
      if (!gives.contains(w) || input_symbol) {
        named = 0;
        break;
      }
      ++named;
    }
    reading_.names_result = named > 0;
    // A question asking for the thing the capability is named for asks for its main result.
    if (reading_.names_result && !capability_.primary.empty() &&
        (!reading_.target || *reading_.target == capability_.primary)) {
      reading_.target = capability_.primary;
      return;
    }
    // "decode u09tunq": a request that opens with the verb the capability is named by asks for its result.
    const std::vector<std::string> name = ask_words_of_text(capability_.name);
    const bool only_values = std::all_of(words_.asked.begin(), words_.asked.end(), [&](const std::string& w) {
      return placed_text(w) || std::find(name.begin(), name.end(), w) != name.end();
    });
    // "what point is geohash dr5ru": a code given as the question's only value asks what is read from it.
    const bool only_code = !reading_.inputs.empty() && reading_.needs.empty() && reading_.unread == 0 &&
                           std::all_of(reading_.inputs.begin(), reading_.inputs.end(), [&](const NamedInput& input) {
                             return input.value.is_text() && placed_text(ask_normalize_word(
                                                                 unicode::lower(input.value.as_text()))) &&
                                    is_text_input(input.name);
                           });
    if (!reading_.target && !capability_.primary.empty() && (only_code || (only_values && opens_with_name_verb()))) {
      reading_.target = capability_.primary;
      return;
    }
    // "where am I after 800 km?": a place asked of a capability whose result is a point.
    if (!reading_.target && asks_where() && !capability_.primary.empty() && primary_is_latitude()) {
      reading_.target = capability_.primary;
      place_asked_ = true;
      return;
    }
    if (!reading_.target) {
      doubt("the question does not name a result this capability gives");
      return;
    }
    const AskOutputWords* output = find_output(own_, *reading_.target);
    if (output == nullptr) return;
    const std::vector<std::string>& head = output->heads;
    if (head.size() < 2) return;
    // "the IDW estimate": a result asked by its symbol, a word, need not have its name said.
    if (const std::string symbol = ask_normalize_word(unicode::lower(output->symbol));
        unicode::utf8_count(symbol) >= 3 && symbol.find('_') == std::string::npos && question_.contains(symbol))
      return;
    // "GSD": the initials of the result's name say every word of it.
    std::string initials;
    for (const std::string& word : head)
      for (const std::string& piece : normalised_pieces(unicode::lower(word)))
        if (!piece.empty()) initials += piece[0];
    if (unicode::utf8_count(initials) >= 3 && question_.contains(initials)) return;
    // What a conversion's title says it converts to ("... to geodetic coordinates") need not be said of
    // each of its results.
    const AskWordSet converted_to =
        capability_.name.find(" to ") != std::string::npos ? result_words() : AskWordSet{};
    // "the total weighted distance": a word of the result's name that the question says and no other result
    // of the capability has singles the result out; the rest of its name need not be said.
    for (std::size_t i = 0; i + 1 < head.size(); ++i)
      for (const std::string& piece : normalised_pieces(head[i])) {
        if (unicode::utf8_count(piece) < 3 || is_general_word(piece) || !question_.contains(piece)) continue;
        const bool own = std::none_of(own_.outputs.begin(), own_.outputs.end(), [&](const AskOutputWords& other) {
          return other.symbol != *reading_.target && other.words.contains(piece);
        });
        if (own) return;
      }
    for (std::size_t i = 0; i + 1 < head.size(); ++i)
      for (const std::string& piece : normalised_pieces(head[i])) {
        // A distance "along" a line is its arc length.
        if ((piece == "arc" || piece == "length") && question_.contains("along")) continue;
        // "how many minutes" counts whole ones.
        if (piece == "whole" && counts()) continue;
        // A length asked plainly is measured along the plain line: "how far from the centre" asks the
        // geodesic distance without saying so.
        if (plain_length_output(*reading_.target) &&
            std::find(k_plain_line_words.begin(), k_plain_line_words.end(), piece) != k_plain_line_words.end())
          continue;
        if (unicode::utf8_count(piece) >= 3 && !is_general_word(piece) && !question_.contains(piece) &&
            !converted_to.contains(piece) && !said_as_noun(piece)) {
          doubt("the result is the '" + piece + "' one, which the question does not say");
          return;
        }
      }
  }

  // "ellipsoidal" said as "above the ellipsoid": an adjective made from a noun the question says.
  bool said_as_noun(const std::string& adjective) const {
    for (std::string_view ending : {"al", "ic", "ical"})
      if (adjective.ends_with(ending) && unicode::utf8_count(adjective) >= ending.size() + 5 &&
          question_.contains(adjective.substr(0, adjective.size() - ending.size())))
        return true;
    return false;
  }

  // "the surface area ... in km²": the unit the answer is wanted in says the kind of result asked; a
  // result of another kind gives way to the one result of that kind that the asked words name.
  void take_kind_of_asked_unit() {
    const std::optional<AskAskedUnit> unit = ask_asked_unit(tokens_);
    if (!unit || ask_dims_dimensionless(unit->unit.dimension)) return;
    const auto of_unit = [&](const OutputSpec& output) {
      const auto kind = model_.kinds.find(output.kind);
      return kind != model_.kinds.end() && ask_dims_equal(kind->second.dim, unit->unit.dimension);
    };
    const OutputSpec* match = nullptr;
    int count = 0;
    for (const OutputSpec& output : capability_.outputs) {
      if (output.symbol == *reading_.target && of_unit(output)) return;
      if (of_unit(output)) {
        match = &output;
        ++count;
      }
    }
    // The asked words must name it too: "what latitude in km" asks a latitude, wrongly measured.
    if (count != 1) return;
    for (const std::string& w : ask_words_of_text(match->meaning))
      if (std::find(words_.asked.begin(), words_.asked.end(), ask_normalize_word(w)) != words_.asked.end()) {
        reading_.target = match->symbol;
        return;
      }
  }

  // A hyphenated word some capability's name writes ("equal-area", "east-north-up").
  bool is_named_compound(const AskToken& token) const {
    return token.kind == AskTokenKind::Word && index_.name_compounds.contains(token.lower);
  }

  // A word some capability's name writes capitalised past its first word ("Transverse Mercator"): a
  // proper name, which no place or plain word of a question shares.
  bool is_proper_name_word(const std::string& word) const { return index_.proper_name_words.contains(word); }

  // The first word that points away from this capability, or none.
  // A word of the question this capability does not know, and the token it is read from.
  std::optional<std::pair<std::string, std::size_t>> unknown_word(std::size_t entry) const {
    const float distinctive = ask_distinctive_weight(index_);
    const auto known = [&](const std::string& w) { return ask_capability_has_word(index_.entries, entry, w); };
    for (std::size_t t = 0; t < tokens_.size(); ++t) {
      const AskToken& token = tokens_[t];
      // A unit read with its number ("1200 NM") is a value's, not a subject.
      // "a 3×3 DEM window": a word in capitals just after a size the reading took says what the data is.
      if (!is_capitals_word(token) || !has_letter(token.text) || unit_after_number(t) || after_a_size(t) ||
          after_a_measure(t))
        continue;
      std::string w = ask_normalize_word(token.lower);
      // "on WGS84": the choice the reading placed is a value given; "S0": the asked result's own symbol.
      if (index_.vocabulary.contains(w) && !known(w) && !placed_text(w) && !is_output_symbol(w)) return std::pair(w, t);
    }
    const auto [start, end] = ask_question_start(tokens_);
    // "Lambert azimuthal equal-area ...: what's x for ...?": a compound name in a heading before a colon
    // says which capability is asked, as the same name after the asking word would.
    const bool heading = std::any_of(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(start),
                                     [](const AskToken& t) { return t.kind == AskTokenKind::Sign && t.text == ":"; });
    // "On the ellipsoidal Mercator (...), what northing ...", "Australian Albers: standard parallels ...":
    // before the asking word, the proper name of another capability (and none of this one's) says which
    // is meant.
    for (std::size_t i = 0; i < start; ++i) {
      if (!ask_is_capitalised(tokens_[i]) || is_value_token(i) || after_a_size(i) || after_a_measure(i)) continue;
      const std::string w = ask_normalize_word(ask_without_apostrophes(tokens_[i].lower));
      if (ask_is_content_word(w) && !known(w) && !placed_text(w) && is_proper_name_word(w)) return std::pair(w, i);
    }
    // "Transverse Mercator, central meridian ...": a word this capability does not know that opens another
    // capability's name with the next word, one this capability knows, says that one.
    for (std::size_t i = 0; i + 1 < start; ++i) {
      if (tokens_[i].kind != AskTokenKind::Word || tokens_[i + 1].kind != AskTokenKind::Word || is_value_token(i)) continue;
      const std::string w = ask_normalize_word(ask_without_apostrophes(tokens_[i].lower));
      const std::string next = ask_normalize_word(ask_without_apostrophes(tokens_[i + 1].lower));
      if (!ask_is_content_word(w) || known(w) || placed_text(w) || !known(next)) continue;
      if (opens_another_name(w, next)) return std::pair(w, i);
    }
    AskWordSet asked_head;
    for (const std::string& w : ask_asked_words(tokens_)) ask_word_set_insert(asked_head, ask_normalize_word(w));
    const AskOutputWords* output = reading_.target ? find_output(own_, *reading_.target) : nullptr;
    const bool result_named = output != nullptr && std::any_of(asked_head.begin(), asked_head.end(), [&](const std::string& w) {
                                return output->named.contains(w);
                              });
    const bool all_placed = !reading_.inputs.empty() && reading_.needs.empty() && reading_.unread == 0;
    for (std::size_t i = heading ? 0 : start; i < end; ++i) {
      const AskToken& token = tokens_[i];
      // Before the asking word only a compound some capability is named by counts: "straight-down
      // meridian 45°W" describes a value.
      if (is_value_token(i) || after_a_size(i) || (is_capitals_word(token) && after_a_measure(i)) || (i < start && !is_named_compound(token))) continue;
      // "lat/lon", "x/y": a slash glued between two words is "and", not a division.
      const bool word_slash = token.text == "/" && i > start && i + 1 < end && !token.blank_before &&
                              !tokens_[i + 1].blank_before && tokens_[i - 1].kind == AskTokenKind::Word &&
                              tokens_[i + 1].kind == AskTokenKind::Word;
      // "29.5/45.5": a slash between two numbers the reading placed writes a pair of them.
      const bool pair_slash = token.text == "/" && i > 0 && i + 1 < end && !token.blank_before &&
                              !tokens_[i + 1].blank_before && placed_number(tokens_[i - 1]) &&
                              placed_number(tokens_[i + 1]);
      if (is_operator_sign(token) && !word_slash && !pair_slash) return std::pair(token.text, i);
      if (token.kind != AskTokenKind::Word) continue;
      // "45 degrees south" writes a latitude: its compass word belongs to the value.
      const bool compass = token.lower == "north" || token.lower == "south" || token.lower == "east" ||
                           token.lower == "west";
      if (compass && i > 0 &&
          (tokens_[i - 1].kind == AskTokenKind::Number || tokens_[i - 1].lower == "degrees" ||
           tokens_[i - 1].lower == "degree" || tokens_[i - 1].text == "\xC2\xB0"))
        continue;
      // "south-west", "due east", "bearing north": a direction written as a value.
      const std::string_view before = i > 0 ? std::string_view(tokens_[i - 1].lower) : std::string_view();
      if (written_compass_point(token.lower) &&
          (!compass || before == "due" || before == "bearing" || before == "heading" || before == "towards"))
        continue;
      // "in km", "in square kilometres" name the unit the answer is wanted in, not a subject of the capability.
      if (unit_word(token) || unit_after_number(i) || ((token.lower == "square" || token.lower == "cubic") && i + 1 < end && unit_word(tokens_[i + 1])))
        continue;
      if (describes_a_given_place(i) || describes_written_target(i) || names_a_place(i) || names_own_kind(i)) continue;
      // "what bearing takes a ship": the verb of the asked clause is no subject of it.
      if (ask_is_verb_before_object(tokens_, i)) continue;
      const bool capitals = is_capitals_word(token);
      for (std::string& p : normalised_pieces(token.lower)) {
        // "the polsby popper score": once a result is asked, a word of any collection ("score") in the
        // asked phrase is no subject.
        // So is one written just after the asked result's name, anywhere ("by the Polsby-Popper score").
        const bool after_result = i > 0 && output != nullptr && [&] {
          std::string joined = tokens_[i - 1].lower;
          std::replace(joined.begin(), joined.end(), '-', '_');
          if (output->named.contains(joined) || output->named.contains(ask_normalize_word(joined))) return true;
          for (const std::string& q : normalised_pieces(tokens_[i - 1].lower))
            if (unicode::utf8_count(q) >= 3 && output->named.contains(q)) return true;
          return false;
        }();
        if (ask_is_stop_word(p) || (reading_.target && ask_is_collection_word(p) && (asked_head.contains(p) || after_result)) ||
            names_given_data(p) || (i + 1 < end && journey_measure(p, tokens_[i + 1].lower)) ||
            ask_is_relation_word(p) || unicode::utf8_count(p) < 2)
          continue;
        if (capitals || is_operation_word(p)) {
          if (!known(p) && !is_output_symbol(p) && !placed_text(p)) return std::pair(p, i);
          continue;
        }
        // "keep a bearing" says the destination as "destination" does.
        const std::optional<std::string_view> asks = ask_word_asks(p);
        if (asks && known(std::string(*asks))) continue;
        const auto weight = index_.vocabulary.find(p);
        // "the slope at the centre cell", "the four-sided patch": once the asked phrase names the result and
        // every value given is placed on this capability's inputs, a word outside that phrase describes what
        // is given or where the result is taken; only a word of a look-alike (one taking the same data)
        // still points away.
        // A word right after a value ("420 m below") says how that value reads, and stays a doubt.
        const bool describes =
            result_named && ((in_describing_clause(i, *output) && !names_another_way(p)) ||
                             (all_placed && !asked_head.contains(p) && !follows_a_value(i)));
        if (weight != index_.vocabulary.end() && weight->second >= distinctive && !known(p) && !is_output_symbol(p) &&
            !(describes && !names_a_look_alike(p)))
          return std::pair(p, i);
      }
    }
    return std::nullopt;
  }

  // "a polygon around Fiji that crosses the date line: ...", "at latitude 89.5 on WGS84, close to the north
  // pole": a clause opened by a relative word, or by a comma after a value given and a word of nearness, and
  // closed by a colon, the sentence's end or the next value, describes what is given; its words ask for
  // nothing.
  bool in_describing_clause(std::size_t i, const AskOutputWords& output) const {
    for (std::size_t k = i; k-- > 0;) {
      const AskToken& token = tokens_[k];
      if (is_value_token(k) || token.kind == AskTokenKind::Number || token.kind == AskTokenKind::Group) return false;
      if (token.kind == AskTokenKind::Sign &&
          (token.text == ":" || token.text == ";" || token.text == "." || token.text == "?" || token.text == "!"))
        return false;
      // "the area that ...": a clause on the asked result's own noun says which result, and is no description.
      if (token.lower == "that" || token.lower == "which" || token.lower == "who" || token.lower == "whose")
        return k > 0 && tokens_[k - 1].kind == AskTokenKind::Word &&
               !output.named.contains(ask_normalize_word(tokens_[k - 1].lower));
      // ", close to the north pole": after a value, a comma and a word of nearness open a description of
      // where the place given lies.
      if (token.kind == AskTokenKind::Sign && token.text == ",") {
        if (k == 0 || k + 1 >= tokens_.size() || !ask_is_nearness_word(tokens_[k + 1].lower)) return false;
        const AskToken& before = tokens_[k - 1];
        return is_value_token(k - 1) || before.kind == AskTokenKind::Number || before.kind == AskTokenKind::Group ||
               (before.kind == AskTokenKind::Word && placed_text(ask_normalize_word(before.lower)));
      }
    }
    return false;
  }

  // Another capability's name opens with the two words.
  bool opens_another_name(const std::string& first, const std::string& second) const {
    for (std::size_t e = 0; e < index_.entries.size() && e < index_.name_words.size(); ++e) {
      if (index_.entries[e].key == capability_.key) continue;
      const std::vector<std::string>& opening = index_.name_words[e].opening;
      if (!opening.empty() && opening[0] == first && opening[1] == second) return true;
    }
    return false;
  }

  // A word of the name of a capability that takes the same data ("rhumb" beside the geodesic's) names
  // another way to the result, not a thing described.
  bool names_a_look_alike(const std::string& word) const {
    for (const std::string& key : own_.look_alikes) {
      if (key == capability_.key) continue;
      const Capability* other = pack_capability(model_, key);
      if (other == nullptr) continue;
      for (const std::string& w : ask_words_of_text(other->name))
        if (ask_normalize_word(w) == word) return true;
    }
    return false;
  }

  // "bounded by rhumb lines": a word of another capability's name beside another word of that name which
  // this one does not know names that capability's way; "the date line" names none.
  bool names_another_way(const std::string& word) const {
    for (std::size_t e = 0; e < index_.entries.size() && e < index_.name_words.size(); ++e) {
      if (index_.entries[e].key == capability_.key) continue;
      const std::vector<std::string>& name = index_.name_words[e].words;
      if (std::find(name.begin(), name.end(), word) == name.end()) continue;
      for (const std::string& other : name)
        if (other != word && question_.contains(other) && !own_.known.contains(other)) return true;
    }
    return false;
  }

  void check_unknown_words() {
    const std::optional<std::size_t> entry = ask_index_entry(index_, capability_.key);
    if (!entry) return;
    const auto word = unknown_word(*entry);
    if (!word || converting(word->first)) return;
    // A word read under another name ("average" as "mean") is quoted as the question wrote it.
    const AskToken& token = tokens_[word->second];
    const std::string typed = unicode::lower(token.text);
    doubt("the question asks about '" + (typed == token.lower ? word->first : typed) +
          "', which this capability does not mention");
  }

  // The question writes the symbol of an input this capability has and the other lacks ("on a steady
  // bearing" for the line of one bearing, where the other takes an azimuth).
  bool names_own_input(const Capability& other) const {
    for (const InputSpec& input : capability_.inputs) {
      const std::string symbol = unicode::lower(input.symbol);
      if (unicode::utf8_count(symbol) < 4 || !question_.contains(ask_normalize_word(symbol))) continue;
      if (std::none_of(other.inputs.begin(), other.inputs.end(),
                       [&](const InputSpec& theirs) { return unicode::lower(theirs.symbol) == symbol; }))
        return true;
    }
    return false;
  }

  void check_look_alikes() {
    const std::vector<std::string>& keys = own_.look_alikes;
    if (keys.size() < 2) return;
    AskWordSet plain, hyphenated;
    for (const AskToken& token : tokens_) {
      if (token.kind != AskTokenKind::Word) continue;
      std::string w = ask_without_apostrophes(token.lower);
      // "the dish", "a geostationary satellite" say the look angles as "look" does.
      if (const std::optional<std::string_view> asks = ask_word_asks(ask_normalize_word(w)))
        ask_word_set_insert(plain, std::string(*asks));
      if (w.find('-') == std::string::npos)
        ask_word_set_insert(plain, ask_normalize_word(w));
      else
        ask_word_set_insert(hyphenated, std::move(w));
    }
    // A choice the question writes says what it is a choice of: "WGS84" says "ellipsoid".
    for (const NamedInput& input : reading_.inputs) {
      if (!input.value.is_text() || !question_.contains(ask_normalize_word(unicode::lower(input.value.as_text()))))
        continue;
      for (const InputSpec& spec : capability_.inputs)
        if (spec.symbol == input.name && spec.type == "choice")
          for (const std::string& w : ask_words_of_text(spec.meaning)) ask_word_set_insert(plain, ask_normalize_word(w));
    }
    // "LAEA": a name's initials say every word of it.
    const auto said_by_initials = [&](const AskWordSet& initials) {
      return std::any_of(initials.begin(), initials.end(), [&](const std::string& w) { return question_.contains(w); });
    };
    if (said_by_initials(own_.initials)) return;
    const std::vector<AskWordPiece>& own = own_.name_pieces;
    AskWordSet own_words;
    for (const AskWordPiece& piece : own) ask_word_set_insert(own_words, piece.word);
    // A length asked plainly is measured along the plain line; its word need not be said.
    const bool plain_length = reading_.target && plain_length_output(*reading_.target);
    // "Moran's I of ...": a question that says the whole meaning of the asked result names it, and a
    // look-alike none of whose results it says whole ("local Moran's I of each location") is not asked.
    const auto said_whole = [&](const AskOutputWords& output) {
      return !output.meaning.empty() && std::all_of(output.meaning.begin(), output.meaning.end(), [&](const std::string& w) {
        return question_.contains(ask_normalize_word(w));
      });
    };
    const AskOutputWords* asked_output = reading_.target ? find_output(own_, *reading_.target) : nullptr;
    const bool asked_whole = asked_output != nullptr && said_whole(*asked_output);
    const AskInputSignature own_all = ask_input_signature(capability_.inputs, false);
    const AskInputSignature own_required = ask_input_signature(capability_.inputs, true);
    // "keep a bearing of 45°": the same for every look-alike, so read once.
    const bool holds_bearing = holds_a_bearing();
    const bool takes_bearing = has_input(capability_, "bearing");
    std::size_t taken = 0;
    for (const std::string& key : keys) {
      if (key == capability_.key) continue;
      if (taken++ == 64) break;
      const Capability* other = pack_capability(model_, key);
      if (other == nullptr) continue;
      std::optional<AskProcedureWords> their_storage;
      AskWordSet theirs;
      const AskProcedureWords& their_words = ask_procedure_words_of(index_, *other, their_storage);
      if (asked_whole && std::none_of(their_words.outputs.begin(), their_words.outputs.end(), said_whole)) continue;
      // One that takes the same data but a choice and gives the asked result too ("UTM zone") answers alike.
      const bool by_data_only = ask_input_signature(other->inputs, false) != own_all &&
                                ask_input_signature(other->inputs, true) != own_required;
      if (by_data_only && reading_.target &&
          std::any_of(other->outputs.begin(), other->outputs.end(), [&](const OutputSpec& o) { return o.symbol == *reading_.target; }))
        continue;
      const std::vector<AskWordPiece>& their_pieces = their_words.name_pieces;
      for (const AskWordPiece& piece : their_pieces) ask_word_set_insert(theirs, piece.word);
      // A word that names a result both give ("distance") does not tell them apart.
      const auto both_give = [&](const std::string& word) {
        const auto gives = [&](const Capability& c) {
          return std::any_of(c.outputs.begin(), c.outputs.end(),
                             [&](const OutputSpec& o) { return ask_normalize_word(unicode::lower(o.symbol)) == word; });
        };
        return gives(capability_) && gives(*other);
      };
      std::vector<AskWordPiece> telling;
      // "Destination along a rhumb line": "along" tells nothing; "the geodesic" after it would say it too.
      const auto tells = [&](const AskWordPiece& piece, const AskWordSet& others) {
        return !others.contains(piece.word) && !both_give(piece.word) && !ask_is_relation_word(piece.word);
      };
      for (const AskWordPiece& piece : own)
        if (tells(piece, theirs)) telling.push_back(piece);
      if (telling.empty()) continue;
      std::stable_sort(telling.begin(), telling.end(), [](const AskWordPiece& a, const AskWordPiece& b) {
        if (a.word != b.word) return a.word < b.word;
        if (a.source.has_value() != b.source.has_value()) return !a.source.has_value();
        return a.source.has_value() && *a.source < *b.source;
      });
      const auto piece_said = [&](const AskWordPiece& piece) {
        if (piece.source) return plain.contains(piece.word) || hyphenated.contains(*piece.source);
        return question_.contains(piece.word) || plain.contains(piece.word);
      };
      // A question that names neither line ("go 1000 km north-east from ...") goes along the plain one.
      bool other_said = said_by_initials(their_words.initials);
      for (const AskWordPiece& piece : their_pieces) other_said = other_said || (tells(piece, own_words) && piece_said(piece));
      // "keep a bearing of 45°", "on a constant bearing": the line of one bearing, whose input that is.
      other_said = other_said || (holds_bearing && has_input(*other, "bearing") && !takes_bearing);
      const bool said = std::any_of(telling.begin(), telling.end(), [&](const AskWordPiece& piece) {
        if ((plain_length || !other_said) &&
            std::find(k_plain_line_words.begin(), k_plain_line_words.end(), piece.word) != k_plain_line_words.end())
          return true;
        return piece_said(piece);
      });
      // An input only this capability has ("bearing 60°") does not outweigh the other's line named in words
      // ("along the geodesic").
      // A direction held all the way ("a constant course") says this one where only it takes a bearing.
      const bool holds_own_bearing = holds_bearing && takes_bearing && !has_input(*other, "bearing");
      if (said || (!other_said && (names_own_input(*other) || holds_own_bearing))) continue;
      doubt("the question does not say '" + telling[0].word + "', which tells this capability from " + other->name);
      reading_.unsaid_look_alike = key;
      return;
    }
  }

  // "Mercator y of 45 N 10 E": a proper name that another capability's name begins with says that one; the
  // capitalised word before it in this one's name ("Web", "Transverse") must be said to mean this one,
  // unless the result asked is written as a symbol only this one gives.
  void check_plain_name() {
    const std::vector<AskToken> name = ask_tokenize(capability_.name);
    for (std::size_t k = 1; k < name.size(); ++k) {
      if (!ask_is_capitalised(name[k]) || !ask_is_capitalised(name[k - 1])) continue;
      const std::string word = ask_normalize_word(ask_without_apostrophes(name[k].lower));
      const std::string mark = ask_normalize_word(ask_without_apostrophes(name[k - 1].lower));
      if (!question_.contains(word) || question_.contains(mark) ||
          std::find(k_direction_words.begin(), k_direction_words.end(), mark) != k_direction_words.end())
        continue;
      const auto plain = index_.name_leaders.find(word);
      if (plain == index_.name_leaders.end() || plain->second == capability_.key) continue;
      const Capability* other = pack_capability(model_, plain->second);
      if (other == nullptr) continue;
      if (reading_.target_written && std::none_of(other->outputs.begin(), other->outputs.end(), [&](const OutputSpec& o) {
            return o.symbol == *reading_.target;
          }))
        continue;
      doubt("the question does not say '" + mark + "', which tells this capability from " + other->name);
      reading_.unsaid_look_alike = other->key;
      return;
    }
  }

  // The asked phrase's last head word, its noun, names `output` ("north polar stereographic y").
  bool noun_names(const AskOutputWords* output) const {
    return output != nullptr && !phrase_.head.empty() && output->named.contains(ask_normalize_word(phrase_.head.back()));
  }

  void check_asked_phrase() {
    const auto [start, end] = ask_question_start(tokens_);
    const bool asking = start < tokens_.size() && tokens_[start].kind == AskTokenKind::Word &&
                        ask_is_question_word(tokens_[start].lower);
    // "what depth do you estimate at x = 500, y = 500?": a value written with its name, that the reading
    // placed, closes the asked phrase; its name is the value's, not an asked quantity.
    std::size_t phrase_end = end;
    for (std::size_t t = start + 2; asking && t + 1 < phrase_end; ++t)
      if (tokens_[t].kind == AskTokenKind::Word && tokens_[t + 1].kind == AskTokenKind::Sign && tokens_[t + 1].text == "=" &&
          t + 2 < tokens_.size() && (is_value_token(t + 2) || placed_number(tokens_[t + 2]))) {
        phrase_end = t;
        break;
      }
    if (words_.asks) phrase_ = ask_phrase_words(tokens_, asking ? start + 1 : start, phrase_end, true);
    // "convert X to Y" asks for Y.
    if (words_.asked_named) phrase_ = AskPhraseWords{words_.asked, {}, {}, {}};
    // "... where do I arrive?" asks the place a capability whose result is a point gives.
    if (phrase_.head.empty() && !(asks_where() && primary_is_latitude()))
      doubt("the question does not say which quantity it asks for");
    for (const std::string& w : phrase_.head) ask_add_content_word(asked_, w);
    for (const std::string& w : phrase_.qualifier) ask_add_content_word(asked_, w);
    if (!reading_.target) return;
    const AskOutputWords* output = find_output(own_, *reading_.target);
    const std::size_t m = output ? ask_word_set_overlap(asked_, output->named) : 0;
    reading_.own_score = static_cast<float>(m) + (*reading_.target == capability_.primary ? 1.5f : 0.0f);
    // "north polar stereographic y of ...": the phrase's last head word, its noun, names the result; the
    // words before it say whose result it is, even where they are an input's words too. Words after the
    // noun that name an input still ask for it ("the latitude of the start").
    // Words that name a value given ("latitude of UTM zone 33N", "north of a local origin at 47 N 8 E")
    // ask for no input either.
    const bool noun_names_result = noun_names(output);
    AskWordSet naming_values;
    for (std::size_t t : reading_.value_tokens)
      if (tokens_[t].kind == AskTokenKind::Word) ask_word_set_insert(naming_values, ask_without_apostrophes(tokens_[t].lower));
    for (std::size_t i = 0; i < capability_.inputs.size(); ++i)
      if (ask_word_set_overlap(own_.inputs[i], asked_) > m &&
          !(noun_names_result && std::none_of(phrase_.qualifier.begin(), phrase_.qualifier.end(), [&](const std::string& w) {
              return own_.inputs[i].contains(ask_normalize_word(w)) && !naming_values.contains(w) &&
                     !given(capability_.inputs[i].symbol);
            }))) {
        doubt("the asked quantity is the input " + capability_.inputs[i].symbol);
        return;
      }
  }

  void check_asked_words() {
    // "where am I": the place is what is asked; the words around "where" name no quantity.
    if (place_asked_) return;
    // The capability's own words and, when a result is asked, that result's words.
    AskWordSet target_words;
    if (reading_.target) {
      ask_add_symbol_pieces(target_words, *reading_.target);
      ask_word_set_insert(target_words, ask_normalize_word(unicode::lower(*reading_.target)));
    }
    const AskOutputWords* output = reading_.target ? find_output(own_, *reading_.target) : nullptr;
    const auto contains = [&](const std::string& w) {
      return own_.known.contains(w) || target_words.contains(w) || (output && output->named.contains(w)) ||
             is_output_symbol(w);
    };
    // "LAEA Europe easting", "Arctic LAEA y": once the last head word names the asked result, a proper name
    // before it says where the projection is used, not another quantity.
    const bool noun_names_result = noun_names(output);
    for (std::size_t h = 0; h < phrase_.head.size(); ++h) {
      const std::string& head = phrase_.head[h];
      const std::string p = ask_normalize_word(head);
      if (is_general_word(p) || converting(p) || placed_text(p)) continue;
      // "distance Sydney -33.87, 151.21 to ...": a place's name before its coordinates asks for nothing.
      if (names_a_given_place(ask_without_apostrophes(unicode::lower(head)))) continue;
      if (noun_names_result && h + 1 < phrase_.head.size() &&
          (typed_as_name(head) || (reading_.target_written && unicode::utf8_count(*reading_.target) >= 3 &&
                                   phrase_.head.back() == unicode::lower(*reading_.target))))
        continue;
      // "how far north of the origin": a distance that way is the result named by the way.
      if (p == "distance" && output != nullptr && std::any_of(phrase_.head.begin(), phrase_.head.end(), [&](const std::string& w) {
            return written_compass_point(w).has_value() && output->named.contains(ask_normalize_word(w));
          }))
        continue;
      // "how large is the distortion": the size of the result asked, no quantity of its own.
      if (size_of_result_ && p == "area" && h < phrase_.typed.size() && phrase_.typed[h] != head) continue;
      // "how many km": the unit the answer is wanted in, not a quantity.
      if (const std::optional<Unit> unit = written_unit_word(head); unit && !ask_dims_dimensionless(unit->dimension))
        continue;
      // The doubt quotes the word as written, not the name it was read as ("average" read as "mean").
      const std::string written = h < phrase_.typed.size() && phrase_.typed[h] != head ? phrase_.typed[h] : p;
      if (unicode::utf8_count(p) < 3 && !is_output_symbol(p) && !target_words.contains(p)) {
        doubt("the asked quantity is written as the symbol '" + written + "'");
        return;
      }
      // "travel distance", "walking time": a word of a journey before the measure is that measure's.
      if (h + 1 < phrase_.head.size() && journey_measure(p, phrase_.head[h + 1])) continue;
      // "Earth-centred (ECEF)": words glossed by an abbreviation in brackets that the capability knows.
      if (glossed_by_own_abbreviation(h < phrase_.typed.size() ? phrase_.typed[h] : head)) continue;
      // "compass bearing": a word people use for one of the capability's own.
      const std::optional<std::string_view> asks = ask_word_asks(p);
      bool known = contains(p) || (asks && contains(std::string(*asks)));
      if (!known && head.find('-') != std::string::npos) {
        known = true;
        // "ETRS89-LAEA": a piece of letters and digits is the code of a frame, no quantity.
        const auto code = [](const std::string& piece) {
          return piece.find_first_of("0123456789") != std::string::npos &&
                 piece.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
        };
        for (const std::string& piece : normalised_pieces(head))
          if (unicode::utf8_count(piece) >= 3 && !is_general_word(piece) && !code(piece) && !names_given_data(piece))
            known = known && contains(piece);
      }
      if (!known) {
        doubt("the asked '" + written + "' is not a word of this capability");
        return;
      }
    }
  }

  // The word is written just before a single word in brackets that this capability knows ("(ECEF)").
  bool glossed_by_own_abbreviation(const std::string& typed) const {
    for (std::size_t t = 0; t + 3 < tokens_.size(); ++t)
      if (ask_without_apostrophes(unicode::lower(tokens_[t].text)) == typed && tokens_[t + 1].text == "(" &&
          tokens_[t + 2].kind == AskTokenKind::Word && tokens_[t + 3].text == ")" &&
          own_.known.contains(ask_normalize_word(tokens_[t + 2].lower)))
        return true;
    return false;
  }

  // A word of a journey ("travel", "walk") just before a distance, a time or a cost names that measure,
  // not the journey's end.
  static bool journey_measure(const std::string& word, const std::string& next) {
    const std::optional<std::string_view> asks = ask_word_asks(word);
    const std::string measure = ask_normalize_word(next);
    return asks && *asks == "destination" && (measure == "distance" || measure == "time" || measure == "cost");
  }

  // "populations [120, 340, ...]": the word just before a bracketed list names the given data;
  // in "population-weighted" it says what weighs, not another quantity.
  bool names_given_data(const std::string& piece) const {
    for (std::size_t t = 1; t < tokens_.size(); ++t)
      if (tokens_[t].kind == AskTokenKind::Group && tokens_[t].text.starts_with("[") && tokens_[t - 1].kind == AskTokenKind::Word &&
          ask_normalize_word(tokens_[t - 1].lower) == piece)
        return true;
    return false;
  }

  // "the y of Santiago at 33.45 S 70.67 W": a capitalised name whose coordinates follow it names the
  // place they are of, not a result.
  bool names_a_given_place(std::string_view qualifier) const {
    for (std::size_t t = 1; t < tokens_.size(); ++t)
      if (ask_without_apostrophes(tokens_[t].lower) == qualifier && place_name_at(t)) return true;
    return false;
  }

  // Token t opens a capitalised name whose coordinates follow it.
  bool place_name_at(std::size_t t) const {
    if (t >= tokens_.size() || !ask_is_capitalised(tokens_[t])) return false;
    std::size_t k = t + 1;
    // Past the rest of the name ("New York") and the words between a name and its coordinates ("Everest:
    // lat 27.99, ...").
    while (k < tokens_.size() && k <= t + 4 && !is_value_token(k) &&
           (tokens_[k].lower == "at" || tokens_[k].text == "," || tokens_[k].text == "(" || tokens_[k].text == ":" ||
            ask_is_capitalised(tokens_[k])))
      ++k;
    return k < tokens_.size() && is_value_token(k);
  }

  // "the Spire on O'Connell Street, Dublin (53.35 N, ...)": a capitalised word of a place's name whose
  // coordinates follow is that place's, unless it is a word some capability is named by.
  bool names_a_place(std::size_t i) const {
    return ask_is_capitalised(tokens_[i]) && !is_capitals_word(tokens_[i]) &&
           !is_proper_name_word(ask_normalize_word(ask_without_apostrophes(tokens_[i].lower))) && place_name_at(i);
  }

  // "the European LAEA grid", "a UTM map": a noun right after the capability's initials says what the
  // capability makes, not another subject.
  bool names_own_kind(std::size_t i) const {
    return i > 0 && is_capitals_word(tokens_[i - 1]) && own_.initials.contains(ask_normalize_word(tokens_[i - 1].lower));
  }

  // "the top of Mont Blanc (45.83 N, ...)": a word that says which part of a given place is meant.
  bool describes_a_given_place(std::size_t i) const {
    std::size_t k = i + 1;
    if (k >= tokens_.size() || tokens_[k].lower != "of") return false;
    if (++k < tokens_.size() && tokens_[k].lower == "the") ++k;
    return place_name_at(k);
  }

  void check_qualifier() {
    if (phrase_.qualifier.empty()) return;
    AskWordSet words;
    add_content_words(words, capability_.name);
    // Its initials ("dms") and the words of its topic and keywords.
    for (const std::string& w : own_.known) ask_word_set_insert(words, w);
    for (const OutputSpec& output : capability_.outputs) {
      add_content_words(words, output.meaning);
      ask_word_set_insert(words, ask_normalize_word(unicode::lower(output.symbol)));
    }
    for (const InputSpec& input : capability_.inputs) add_content_words(words, input.meaning);
    for (const std::string& keyword : capability_.keywords) add_content_words(words, keyword);
    // "Moran's I for y = 5, 3, 8": an input's symbol names a value given, not a result.
    AskWordSet values;
    for (const InputSpec& input : capability_.inputs) ask_word_set_insert(values, unicode::lower(input.symbol));
    for (std::size_t t : reading_.value_tokens)
      if (tokens_[t].kind == AskTokenKind::Word) ask_word_set_insert(values, ask_without_apostrophes(tokens_[t].lower));
    // "the summit of Everest (27.9881 N, ...)": the words before a given place's name describe that place.
    std::size_t described = 0;
    for (std::size_t q = 0; q < phrase_.qualifier.size(); ++q)
      if (names_a_given_place(phrase_.qualifier[q])) described = q + 1;
    // "web mercator y of san francisco 37.77 N ...", "the elevation of a geostationary satellite over ...":
    // once the phrase's noun names the asked result, a word no capability knows names no other result.
    const AskOutputWords* output = reading_.target ? find_output(own_, *reading_.target) : nullptr;
    const bool result_named = output != nullptr && !phrase_.head.empty() &&
                              (output->named.contains(ask_normalize_word(phrase_.head.back())) ||
                               unicode::lower(output->symbol) == ask_without_apostrophes(phrase_.head.back()));
    const float distinctive = ask_distinctive_weight(index_);
    const auto names_nothing = [&](const std::string& piece) {
      if (!result_named) return false;
      const auto weight = index_.vocabulary.find(piece);
      return weight == index_.vocabulary.end() || weight->second < distinctive || ask_word_asks(piece).has_value() ||
             own_.known.contains(piece);
    };
    const auto draws_a_shape = [](const std::string& qualifier) {
      const std::vector<std::string> pieces = normalised_pieces(qualifier);
      return pieces.size() >= 2 && unicode::utf8_count(pieces.front()) == 1;
    };
    // "a right triangle", "a long thin rectangle": words of form before the shape the capability takes
    // describe it; a word of what was done to it ("buffered", "convex hull", "simplified") asks about another
    // shape than the one given, and stays a doubt.
    std::size_t shape_words = 0;
    if (own_.known.contains("polygon"))
      for (std::size_t q = 0; q < phrase_.qualifier.size(); ++q)
        if (phrase_.qualifier[q] == "polygon") {
          shape_words = q;
          break;
        }
    static constexpr std::array<std::string_view, 22> k_form_words = {
        "right",  "isosceles", "equilateral", "scalene", "regular", "irregular", "long",   "thin",
        "narrow", "wide",      "short",       "tall",    "small",   "large",     "big",    "little",
        "simple", "skinny",    "elongated",   "compact", "squat",   "odd"};
    const auto of_form = [&](std::size_t q, const std::string& piece) {
      return q < shape_words && std::any_of(k_form_words.begin(), k_form_words.end(), [&](std::string_view w) {
               return ask_normalize_word(std::string(w)) == piece;
             });
    };
    // "in square kilometres": the power word before a unit is that unit's.
    const auto powers_a_unit = [&](std::size_t q) {
      return (phrase_.qualifier[q] == "square" || phrase_.qualifier[q] == "cubic") && q + 1 < phrase_.qualifier.size() &&
             written_unit_word(phrase_.qualifier[q + 1]).has_value();
    };
    for (std::size_t q = described; q < phrase_.qualifier.size(); ++q) {
      if (powers_a_unit(q)) continue;
      for (const std::string& qualifier = phrase_.qualifier[q]; const std::string& piece : normalised_pieces(qualifier))
        // "of the WGS84 ellipsoid": a choice the reading placed is a value given, not a result.
        // "halfway along the geodesic": a word that places one thing on another names no result.
        // "the L-shaped polygon": a letter of a compound draws a shape, it names nothing.
        if (!is_general_word(piece) && !words.contains(piece) && !values.contains(qualifier) && !ask_is_relation_word(piece) &&
            !draws_a_shape(qualifier) && !of_form(q, piece) &&
            !written_unit_word(qualifier) && !placed_text(piece) && !names_nothing(piece)) {
          const bool renamed = q < phrase_.typed_qualifier.size() && phrase_.typed_qualifier[q] != qualifier;
          doubt("the question asks about a result of '" + (renamed ? phrase_.typed_qualifier[q] : piece) +
                "', which this capability does not name");
          return;
        }
    }
  }

  const Model& model_;
  const AskIndex& index_;
  const Capability& capability_;
  const AskProcedureWords& own_;
  const std::vector<AskToken>& tokens_;
  AskReading& reading_;
  const AskQuestionWords& words_;
  const AskWordSet& question_;
  AskPhraseWords phrase_;
  AskWordSet asked_;
  bool place_asked_ = false;  // a place was asked with "where"
  bool size_of_result_ = false;  // "how large is the <result>": the size is that result's
};

}  // namespace

void ask_check_procedure_words(const Model& model, const AskIndex& index, const Capability& capability,
                               const AskProcedureWords& own, const std::vector<AskToken>& tokens,
                               const AskQuestionWords& question, AskReading& reading) {
  WordChecks(model, index, capability, own, tokens, question, reading).run();
}

}  // namespace telvar
