#include "ask/asked_output.h"

#include <algorithm>
#include <array>
#include <limits>

#include "ask/index.h"
#include "ask/phrases.h"
#include "ask/written_values.h"
#include "base/unicode.h"
#include "solve/pack.h"

namespace telvar {

namespace {

bool is_plain_word(std::string_view w) { return !ask_is_stop_word(w) && !ask_is_collection_word(w); }

std::string last_head_word(std::string_view text) {
  const std::vector<AskToken> tokens = ask_tokenize(text);
  AskPhraseWords phrase = ask_phrase_words(tokens, 0, tokens.size());
  return phrase.head.empty() ? std::string() : ask_normalize_word(phrase.head.back());
}

// With no target word: the output sharing the most words with the asked clause, when it alone does.
std::optional<std::string> clause_overlap(const std::vector<AskOutputWords>& outputs,
                                          const std::vector<AskToken>& tokens) {
  const auto [start, end] = ask_question_start(tokens);
  AskWordSet clause;
  for (std::size_t i = start; i < end; ++i) {
    if (tokens[i].kind != AskTokenKind::Word) continue;
    std::string n = ask_normalize_word(ask_without_apostrophes(tokens[i].lower));
    if (is_plain_word(n)) ask_word_set_insert(clause, std::move(n));
  }
  std::vector<std::pair<std::size_t, const std::string*>> overlaps;
  for (const AskOutputWords& output : outputs)
    overlaps.emplace_back(ask_word_set_overlap(clause, output.named), &output.symbol);
  if (overlaps.empty()) return std::nullopt;
  if (overlaps.size() == 1)
    return overlaps[0].first > 0 ? std::optional<std::string>(*overlaps[0].second) : std::nullopt;
  std::stable_sort(overlaps.begin(), overlaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (overlaps[0].first > 0 && overlaps[0].first > overlaps[1].first) return *overlaps[0].second;
  return std::nullopt;
}

bool names_target(std::string_view last_head, std::string_view symbol, std::string_view target) {
  if (last_head == target) return true;
  const std::string lowered = unicode::lower(symbol);
  std::size_t at = 0;
  std::string_view piece;
  while (ask_str_split_next(lowered, '_', at, piece))
    if (ask_normalize_word(piece) == target) return true;
  return false;
}

// The one output whose symbol, cut at "_", has `lower` as a piece; none when no or several outputs do.
const OutputSpec* output_with_symbol_piece(const Capability& capability, std::string_view lower) {
  const OutputSpec* found = nullptr;
  for (const OutputSpec& output : capability.outputs) {
    const std::string symbol = unicode::lower(output.symbol);
    std::size_t at = 0;
    std::string_view piece;
    bool has = false;
    while (ask_str_split_next(symbol, '_', at, piece)) has = has || piece == lower;
    if (!has) continue;
    if (found != nullptr) return nullptr;
    found = &output;
  }
  return found;
}

bool is_head_filler(std::string_view word) {
  return std::find(k_ask_head_fillers.begin(), k_ask_head_fillers.end(), word) != k_ask_head_fillers.end();
}

// The start of the asked phrase: past the asking word, when there is one.
std::size_t asked_phrase_start(const std::vector<AskToken>& tokens) {
  const auto [start, end] = ask_question_start(tokens);
  return start < end && tokens[start].kind == AskTokenKind::Word && ask_is_question_word(tokens[start].lower)
             ? start + 1
             : start;
}

const OutputSpec* filler_output(const Capability& capability, const std::vector<AskToken>& tokens) {
  const auto [start, end] = ask_question_start(tokens);
  for (std::size_t i = asked_phrase_start(tokens); i < end; ++i) {
    if (tokens[i].kind != AskTokenKind::Word || !is_head_filler(tokens[i].lower)) break;
    if (unicode::utf8_count(tokens[i].lower) < 2) continue;
    if (const OutputSpec* output = ask_output_of_symbol(capability, tokens[i].lower)) return output;
  }
  return nullptr;
}

std::optional<std::string> counting_output(const std::vector<AskOutputWords>& outputs,
                                           const std::vector<AskToken>& tokens) {
  const auto [start, end] = ask_question_start(tokens);
  std::size_t at = asked_phrase_start(tokens);
  while (at < end && tokens[at].kind == AskTokenKind::Word && is_head_filler(tokens[at].lower)) ++at;
  // "how many" was read as "number" before; "the number of nodes" says it so.
  if (at >= end || tokens[at].lower != "number") return std::nullopt;
  if (++at < end && tokens[at].lower == "of") ++at;
  if (at >= end || tokens[at].kind != AskTokenKind::Word) return std::nullopt;
  const std::string counted = ask_normalize_word(ask_without_apostrophes(tokens[at].lower));
  const std::string* found = nullptr;
  for (const AskOutputWords& output : outputs) {
    if (output.meaning.size() < 2 || (output.meaning[0] != "number" && output.meaning[0] != "count") ||
        !output.words.contains(counted))
      continue;
    if (found != nullptr) return std::nullopt;
    found = &output.symbol;
  }
  return found ? std::optional<std::string>(*found) : std::nullopt;
}

}  // namespace

AskOutputWords ask_output_words(const OutputSpec& output) {
  AskOutputWords out;
  out.meaning = ask_content_words(output.meaning);
  ask_word_set_extend(out.words, out.meaning);
  ask_add_symbol_pieces(out.words, output.symbol);
  const std::string lowered_symbol = ask_normalize_word(unicode::lower(output.symbol));
  ask_word_set_insert(out.words, lowered_symbol);
  out.symbol = output.symbol;
  // "the shortest path" asks the length of a geodesic.
  ask_word_set_extend(out.words, ask_content_words(ask_gloss_of_text(output.meaning)));
  ask_word_set_extend(out.named, out.meaning);
  ask_word_set_insert(out.named, lowered_symbol);
  const std::vector<AskToken> tokens = ask_tokenize(output.meaning);
  for (const AskToken& token : tokens) {
    if (unicode::utf8_count(token.text) == 1 && ask_is_capitalised(token)) out.labels.push_back("label " + token.text);
  }
  out.heads = ask_phrase_words(tokens, 0, tokens.size()).head;
  if (!out.heads.empty()) out.last_head = ask_normalize_word(out.heads.back());
  return out;
}

bool ask_output_names_target(const OutputSpec& output, std::string_view target) {
  return names_target(last_head_word(output.meaning), output.symbol, target);
}

std::optional<AskOutputMatch> ask_output_match(const OutputSpec& output, const AskOutputWords& words,
                                               std::string_view target, const AskWordSet& asked_set,
                                               const std::vector<std::string>& asked_words) {
  if (words.words.empty() || !words.words.contains(std::string(target))) return std::nullopt;
  AskOutputMatch match;
  match.symbol = output.symbol;
  for (const std::string& w : asked_words) match.matched += words.words.contains(w) ? 1 : 0;
  AskWordSet extra;
  for (const std::string& w : words.meaning)
    if (!asked_set.contains(w) && !ask_is_collection_word(w)) ask_word_set_insert(extra, w);
  for (const std::string& label : words.labels) ask_word_set_insert(extra, label);
  match.extra = extra.size();
  return match;
}

std::vector<std::string> ask_asked_targets(const std::vector<AskToken>& tokens) {
  std::vector<std::string> asked;
  for (const std::string& w : ask_asked_words(tokens)) {
    std::string n = ask_normalize_word(w);
    if (is_plain_word(n)) asked.push_back(std::move(n));
    if (w.find('-') == std::string::npos) continue;
    std::size_t at = 0;
    std::string_view piece;
    while (ask_str_split_next(w, '-', at, piece)) {
      if (piece.empty()) continue;
      std::string p = ask_normalize_word(piece);
      if (is_plain_word(p)) asked.push_back(std::move(p));
    }
  }
  return asked;
}

const OutputSpec* ask_output_of_symbol(const Capability& capability, std::string_view lower) {
  for (const OutputSpec& output : capability.outputs)
    if (unicode::lower(output.symbol) == lower) return &output;
  return nullptr;
}

std::optional<std::string> ask_asked_output(const Capability& capability, const std::vector<AskToken>& tokens) {
  std::vector<AskOutputWords> outputs;
  outputs.reserve(capability.outputs.size());
  for (const OutputSpec& output : capability.outputs) outputs.push_back(ask_output_words(output));
  return ask_asked_output(capability, outputs, tokens, ask_asked_targets(tokens));
}

namespace {

// The output the matches name: the one that matches most, else of those the one with no other word, else
// the one whose meaning the question leaves least unsaid; nothing where they tie.
std::optional<std::string> best_match(const std::vector<AskOutputMatch>& matches, const std::vector<AskOutputWords>& outputs,
                                      const std::vector<AskToken>& tokens) {
  std::size_t best = 0;
  for (const AskOutputMatch& m : matches) best = std::max(best, m.matched);
  const AskOutputMatch* only = nullptr;
  std::size_t at_best = 0, plain = 0;
  for (const AskOutputMatch& m : matches)
    if (m.matched == best) {
      ++at_best;
      if (at_best == 1) only = &m;
    }
  if (at_best == 1) return only->symbol;
  for (const AskOutputMatch& m : matches)
    if (m.matched == best && m.extra == 0) {
      ++plain;
      only = &m;
    }
  if (plain == 1) return only->symbol;
  // "the total weighted distance": of the outputs the head word names alike, the one whose other words
  // the question says ("minimum total weighted distance" before "demand-weighted mean distance").
  AskWordSet said;
  for (const AskToken& token : tokens)
    if (token.kind == AskTokenKind::Word)
      for (std::string& w : ask_content_words(ask_without_apostrophes(token.lower))) ask_word_set_insert(said, std::move(w));
  std::size_t fewest = std::numeric_limits<std::size_t>::max(), at_fewest = 0;
  for (const AskOutputMatch& m : matches) {
    if (m.matched != best) continue;
    const AskOutputWords& words = outputs[static_cast<std::size_t>(m.position)];
    const std::size_t unsaid = static_cast<std::size_t>(std::count_if(
        words.meaning.begin(), words.meaning.end(), [&](const std::string& w) { return !said.contains(w) && !ask_is_collection_word(w); }));
    if (unsaid < fewest) {
      fewest = unsaid;
      at_fewest = 0;
      only = &m;
    }
    at_fewest += unsaid == fewest ? 1 : 0;
  }
  return at_fewest == 1 ? std::optional<std::string>(only->symbol) : std::nullopt;
}

}  // namespace

std::optional<std::string> ask_asked_output(const Capability& capability, const std::vector<AskOutputWords>& outputs,
                                            const std::vector<AskToken>& tokens,
                                            const std::vector<std::string>& asked) {
  // "conic y of 40N 100W": the one one-letter output asked by its symbol ("x y" asks for neither alone).
  const OutputSpec* lettered = nullptr;
  std::size_t letters = 0;
  for (const std::string& w : asked)
    if (unicode::utf8_count(w) == 1) {
      ++letters;
      if (const OutputSpec* output = ask_output_of_symbol(capability, w)) lettered = output;
      // "the x" of a tile: the one output whose symbol has the letter as a piece ("tile_x").
      else if (const OutputSpec* piece = output_with_symbol_piece(capability, w)) lettered = piece;
    }
  if (letters == 1 && lettered != nullptr) return lettered->symbol;
  // "the total shimbel index": a word read as a filler before the asked noun that is an output's symbol
  // ("total") names that output.
  if (const OutputSpec* filler = filler_output(capability, tokens)) return filler->symbol;
  for (const std::string& w : asked)
    if (const OutputSpec* output = ask_output_of_symbol(capability, w); output != nullptr && is_head_filler(w))
      return output->symbol;
  // "how many nodes can be reached": the output that counts what is asked ("number of nodes reached").
  if (const std::optional<std::string> counted = counting_output(outputs, tokens)) return counted;
  const std::string* target = nullptr;
  for (const std::string& w : asked)
    if (unicode::utf8_count(w) >= 2) target = &w;
  if (target == nullptr) return clause_overlap(outputs, tokens);
  const AskWordSet asked_set(asked.begin(), asked.end());

  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < capability.outputs.size(); ++i)
    if (names_target(outputs[i].last_head, outputs[i].symbol, *target)) candidates.push_back(i);
  if (candidates.empty())
    for (std::size_t i = 0; i < capability.outputs.size(); ++i) candidates.push_back(i);

  std::vector<AskOutputMatch> matches;
  for (std::size_t i : candidates) {
    if (auto match = ask_output_match(capability.outputs[i], outputs[i], *target, asked_set, asked)) {
      match->position = i;
      matches.push_back(std::move(*match));
    }
  }
  if (!matches.empty()) return best_match(matches, outputs, tokens);
  // "its gamma index": a word of the asked phrase that is one output's symbol names that output; so does a
  // hyphenated one whose pieces are the symbol's ("the Polsby-Popper compactness").
  const OutputSpec* by_symbol = nullptr;
  for (const std::string& asked_word : asked)
    if (const OutputSpec* output = ask_output_of_symbol(capability, asked_word)) {
      if (by_symbol != nullptr && by_symbol != output) return std::nullopt;
      by_symbol = output;
    }
  if (by_symbol == nullptr)
    for (const std::string& w : ask_asked_words(tokens)) {
      if (w.find('-') == std::string::npos) continue;
      std::string joined = ask_without_apostrophes(unicode::lower(w));
      std::replace(joined.begin(), joined.end(), '-', '_');
      if (const OutputSpec* output = ask_output_of_symbol(capability, joined)) {
        if (by_symbol != nullptr && by_symbol != output) return std::nullopt;
        by_symbol = output;
      }
    }
  if (by_symbol != nullptr) return by_symbol->symbol;
  if (capability.outputs.empty() || last_head_word(capability.name) != *target) return std::nullopt;
  for (const OutputSpec& output : capability.outputs)
    if (output.symbol == capability.primary) return output.symbol;
  if (capability.outputs.size() == 1) return capability.outputs[0].symbol;
  return std::nullopt;
}

namespace {

// The unit written after the token at `at`: "km", "nautical miles", "km²", "square miles", "sq km".
std::optional<AskAskedUnit> unit_after(const std::vector<AskToken>& tokens, std::size_t at) {
  std::size_t from = at;
  bool squared = false;
  if (at + 1 < tokens.size() && (tokens[at + 1].lower == "square" || tokens[at + 1].lower == "sq")) {
    squared = true;
    ++from;
  }
  // "in degrees Celsius", "in celsius", "in centigrade": a temperature on the Celsius scale, which has an
  // offset from kelvin that no unit read with a number is asked with.
  const auto celsius = [&](std::size_t k) {
    return k < tokens.size() && (tokens[k].lower == "celsius" || tokens[k].lower == "centigrade");
  };
  if (!squared) {
    const bool degrees = at + 2 < tokens.size() && (tokens[at + 1].lower == "degrees" || tokens[at + 1].lower == "degree" ||
                                                    tokens[at + 1].lower == "deg" || tokens[at + 1].lower == "\u00b0");
    const std::size_t word = degrees ? at + 2 : at + 1;
    if (celsius(word))
      if (const std::optional<Unit> unit = written_engine_unit("degC"))
        return AskAskedUnit{"degC", *unit, at, word - at + 1, tokens[word].lower};
  }
  const std::optional<AskUnitReading> read = ask_read_unit_after(tokens, from);
  if (!read || read->unit.dimension.dimensionless() || read->unit.offset != 0.0) return std::nullopt;
  AskAskedUnit asked{read->unit_text, read->unit, at, from - at + read->token_count + 1,
                     tokens[from + read->token_count].lower};
  if (!squared) return asked;
  const std::optional<Dimension> area = units_dim_scale(read->unit.dimension, Ratio{2, 1});
  if (!area) return std::nullopt;
  asked.unit.dimension = *area;
  asked.unit.factor *= read->unit.factor;
  asked.text += "^2";
  return asked;
}

// "these vertices, in km, in order: x = [...]", "the tracks, in km, are [...]": a unit that a colon or a
// list follows within a few words is the data's, not the answer's.
bool opens_data(const std::vector<AskToken>& tokens, const AskAskedUnit& unit) {
  for (std::size_t k = unit.first + unit.count; k < tokens.size() && k < unit.first + unit.count + 5; ++k) {
    if (tokens[k].text == ":" || tokens[k].kind == AskTokenKind::Group) return true;
    if (tokens[k].kind != AskTokenKind::Word && tokens[k].text != ",") return false;
  }
  return false;
}

}  // namespace

std::optional<AskAskedUnit> ask_asked_unit(const std::vector<AskToken>& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& w = tokens[i].lower;
    // "in km", "into miles", "expressed in hectares"; also after a number ("..., 0 in km²"), as a unit
    // after "in" cannot be that number's.
    if (w == "in" || w == "into")
      if (std::optional<AskAskedUnit> asked = unit_after(tokens, i); asked && !opens_data(tokens, *asked)) return asked;
    // "how many km", "how many square kilometres".
    if ((w == "many" || w == "much") && i > 0 && tokens[i - 1].lower == "how")
      if (std::optional<AskAskedUnit> asked = unit_after(tokens, i)) {
        --asked->first;
        ++asked->count;
        return asked;
      }
  }
  return std::nullopt;
}

// Only the lower form, which the readers match, is renamed: the text stays as typed, for the messages
// that quote the question back.
void ask_name_asked_quantity(std::vector<AskToken>& tokens) {
  const auto is_word = [](const AskToken& t, std::string_view lower) {
    return t.kind == AskTokenKind::Word && t.lower == lower;
  };
  // "the halfway point", "midway between": the midpoint. A triangle or a quadrilateral given by its
  // corners: a polygon.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    AskToken& token = tokens[i];
    if (is_word(token, "halfway") || is_word(token, "midway") || is_word(token, "half-way"))
      token.lower = "midpoint";
    // "the square with corners ...", not "square km" nor "5 square miles".
    const bool square = is_word(token, "square") && !(i > 0 && tokens[i - 1].kind == AskTokenKind::Number) &&
                        !(i + 1 < tokens.size() && written_unit_word(tokens[i + 1].text));
    if (is_word(token, "triangle") || is_word(token, "quadrilateral") || is_word(token, "pentagon") ||
        is_word(token, "hexagon") || is_word(token, "rectangle") || square)
      token.lower = "polygon";
    // An average is what the capabilities' words call a mean.
    if (is_word(token, "average") || is_word(token, "averaged") || is_word(token, "averaging")) token.lower = "mean";
  }
  // "5472 px": a count of pixels written short.
  for (std::size_t i = 1; i < tokens.size(); ++i)
    if (is_word(tokens[i], "px") && tokens[i - 1].kind == AskTokenKind::Number) tokens[i].lower = "pixels";
  // "where do I end up", "what longitude do we finish at": a traveller who ends somewhere arrives there.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    static constexpr std::array<std::string_view, 5> k_travellers = {"i", "we", "you", "they", "it"};
    static constexpr std::array<std::string_view, 4> k_ending = {"end", "finish", "land", "wind"};
    if (std::find(k_travellers.begin(), k_travellers.end(), tokens[i].lower) != k_travellers.end() &&
        std::find(k_ending.begin(), k_ending.end(), tokens[i + 1].lower) != k_ending.end())
      tokens[i + 1].lower = "arrive";
  }
  // "I need the row (y)", "we want its easting": a sentence that asks for a quantity as "give" does.
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    static constexpr std::array<std::string_view, 3> k_asking = {"i", "we", "you"};
    static constexpr std::array<std::string_view, 4> k_named = {"the", "its", "their", "a"};
    if (std::find(k_asking.begin(), k_asking.end(), tokens[i].lower) != k_asking.end() &&
        (is_word(tokens[i + 1], "need") || is_word(tokens[i + 1], "want")) &&
        std::find(k_named.begin(), k_named.end(), tokens[i + 2].lower) != k_named.end())
      tokens[i + 1].lower = "give";
  }
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!is_word(tokens[i], "how")) continue;
    AskToken& next = tokens[i + 1];
    std::string name;
    // "how far north is it": the component of the offset that way, not a distance.
    if (is_word(next, "far") && i + 2 < tokens.size() &&
        (is_word(tokens[i + 2], "north") || is_word(tokens[i + 2], "east")) &&
        (i + 3 >= tokens.size() || tokens[i + 3].kind != AskTokenKind::Word ||
         (ask_is_stop_word(tokens[i + 3].lower) && !is_word(tokens[i + 3], "of") && !is_word(tokens[i + 3], "from")))) {
      next.lower = "the";
      continue;
    }
    if (is_word(next, "far")) {
      name = "distance";
      // "how far apart", "how far away": the idiom asks the distance; its last word names nothing else.
      if (i + 2 < tokens.size() && (is_word(tokens[i + 2], "apart") || is_word(tokens[i + 2], "away") ||
                                    is_word(tokens[i + 2], "off")))
        tokens[i + 2].lower = "the";
    }
    // "how wide is the swath": the thing named after the verb is the quantity asked; the adjective says no
    // other.
    if ((is_word(next, "wide") || is_word(next, "deep") || is_word(next, "thick") || is_word(next, "tall")) &&
        i + 3 < tokens.size() && (is_word(tokens[i + 2], "is") || is_word(tokens[i + 2], "are")) &&
        (is_word(tokens[i + 3], "the") || is_word(tokens[i + 3], "its") || is_word(tokens[i + 3], "their"))) {
      next.lower = "the";
      continue;
    }
    // "how big is the cell", "how large an area": the area.
    if (is_word(next, "big") || is_word(next, "large")) name = "area";
    // "how many km", "how many nautical miles" ask for a length as "how far" does, "how many square km" for
    // an area: the unit's words are read as the quantity asked.
    if ((is_word(next, "many") || is_word(next, "much")) && i + 2 < tokens.size() &&
        tokens[i + 2].kind == AskTokenKind::Word) {
      const std::optional<AskAskedUnit> unit = unit_after(tokens, i + 1);
      const bool length = unit && written_is_length_unit(unit->unit);
      const bool area = unit && !length && units_dim_scale(written_length_dimension(), Ratio{2, 1}) == unit->unit.dimension;
      // The readers of written values read the text: the unit's text goes too, or it would be read as
      // the unit of a value given.
      if (length || area)
        for (std::size_t k = i + 2; k < i + 1 + unit->count && k < tokens.size(); ++k)
          tokens[k].text = tokens[k].lower = k == i + 2 ? (length ? "distance" : "area") : "the";
      // "how many nodes" asks the number of them.
      else if (is_word(next, "many"))
        name = "number";
    }
    if (is_word(next, "long")) {
      // "how long does it take" asks for a time, not a length.
      bool time = false;
      for (std::size_t k = i + 2; k < tokens.size(); ++k)
        time = time || is_word(tokens[k], "take") || is_word(tokens[k], "takes") || is_word(tokens[k], "last");
      if (!time) name = "length";
    }
    // "how high above the horizon", "how high in the sky": the angle of elevation; the words of the sky or
    // horizon it is measured from name no other quantity.
    if (is_word(next, "high"))
      for (std::size_t k = i + 2; k < tokens.size() && k < i + 6; ++k)
        if (is_word(tokens[k], "horizon") || is_word(tokens[k], "sky")) {
          name = "elevation";
          tokens[k].lower = name;
          for (std::size_t w = i + 2; w < k; ++w)
            if (tokens[w].kind == AskTokenKind::Word) tokens[w].lower = "the";
          break;
        }
    // "how high is it above the ellipsoid": elsewhere the height, as "how far" is the distance.
    if ((is_word(next, "high") || is_word(next, "tall")) && name.empty()) name = "height";
    if (!name.empty()) next.lower = name;
  }
}

void ask_name_asked_degree(std::vector<AskToken>& tokens, const AskIndex& index) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != AskTokenKind::Word || tokens[i].lower != "how") continue;
    AskToken& next = tokens[i + 1];
    if (next.kind != AskTokenKind::Word || next.lower.size() < 3 || ask_is_stop_word(next.lower)) continue;
    const std::string noun = ask_normalize_word(next.lower + "ness");
    if (index.vocabulary.contains(noun) && !index.vocabulary.contains(ask_normalize_word(next.lower))) next.lower = noun;
  }
}

}  // namespace telvar
