/*
 * Weighs the words written around a value against the words of an input, then pairs values with
 * inputs from a table of scores. Context words are gathered outwards from the value, and their
 * weights feed the score of one input. The assignment takes a row for each value and a column for
 * each input, and leaves a value or an input unplaced rather than choose between close scores. Two
 * helpers keep placed values by symbol and hand back what they displace or remove.
 */
#include "ask/placing.h"

#include <algorithm>
#include <array>

#include "ask/phrases.h"

namespace telvar {

namespace {

// Words around a value that say what it is in other words than the inputs' own: a camera's "lens" is
// its focal length, a "flying" height its altitude.
constexpr std::array<std::array<std::string_view, 2>, 3> k_context_meanings = {{
    {"lens", "focal"},
    {"flying", "altitude"},
    {"flight", "altitude"},
}};

// One step of the walk around a value: false ends the walk, true with `count` grown means a word counted.
bool context_step(const AskToken& token, float weight, std::vector<AskContextWord>& out) {
  if (token.kind == AskTokenKind::Number || token.kind == AskTokenKind::Group) return false;
  if (token.kind == AskTokenKind::Sign) {
    const std::string& t = token.text;
    // Signs other than these, such as a bracket, are passed over and use up none of the caller's
    // word limit.
    return !(t == "." || t == "?" || t == "!" || t == ";" || t == ",");
  }
  if (token.lower == "and") return false;
  std::string_view rest = token.lower;
  while (true) {
    const std::size_t dash = rest.find('-');
    std::string n = ask_normalize_word(ask_without_apostrophes(rest.substr(0, dash)));
    for (const auto& [written, meant] : k_context_meanings)
      if (n == written) n = meant;
    // A stop word adds no entry, yet the caller still counts its token, so it uses up a place near
    // the value.
    if (!ask_is_stop_word(n)) out.push_back({std::move(n), weight});
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  return true;
}

}  // namespace

std::vector<AskContextWord> ask_context_words(const std::vector<AskToken>& tokens, std::size_t position,
                                              std::size_t span) {
  std::vector<AskContextWord> words;
  std::size_t counted = 0;
  // Walks back from the value: with "height of the" before it, "the" and "of" take the two places
  // of weight 1.0 and "height" gets 0.8.
  for (std::size_t q = position; q > 0 && counted < 6;) {
    const AskToken& token = tokens[--q];
    const float weight = counted < 2 ? 1.0f : 0.8f;
    if (!context_step(token, weight, words)) break;
    if (token.kind == AskTokenKind::Word) ++counted;
  }
  counted = 0;
  // Skips the value's token and `span` tokens more; the first word after them weighs 1.5, the next
  // two 0.5.
  for (std::size_t q = position + 1 + span; q < tokens.size() && counted < 3; ++q) {
    const AskToken& token = tokens[q];
    const float weight = counted == 0 ? 1.5f : 0.5f;
    if (!context_step(token, weight, words)) break;
    if (token.kind == AskTokenKind::Word) ++counted;
  }
  return words;
}

float ask_context_score(const std::vector<AskContextWord>& words, const AskWordSet& input_words,
                        const std::unordered_map<std::string, float>& vocabulary) {
  float score = 0.0f;
  if (words.empty() || input_words.empty()) return score;
  AskWordSet counted;
  for (const AskContextWord& entry : words) {
    // A repeated word scores once, with the weight of its first entry; words before the value come
    // first in the list.
    if (!input_words.contains(entry.word) || !counted.insert(entry.word).second) continue;
    const auto found = vocabulary.find(entry.word);
    const float v = found == vocabulary.end() ? 1.0f : std::max(found->second, 0.5f);
    score += entry.weight * v;
  }
  return score;
}

AskAssignment ask_assign_values(const std::vector<std::vector<float>>& rows, std::size_t value_count, float ratio) {
  const std::size_t inputs = value_count == 0 ? 0 : rows[0].size();
  // 0 open, 1 placed, 2 set aside
  std::vector<std::uint8_t> value_state(value_count, 0), input_state(inputs, 0);
  AskAssignment result;
  // Each round settles at least one value or input, so this many rounds are enough.
  for (std::size_t round = 0; round < value_count + inputs; ++round) {
    float best = 0.0f;
    std::size_t bv = 0, bi = 0;
    bool found = false;
    for (std::size_t v = 0; v < value_count; ++v) {
      if (value_state[v] != 0) continue;
      for (std::size_t i = 0; i < inputs; ++i)
        if (input_state[i] == 0 && rows[v][i] > 0.0f && (!found || rows[v][i] > best)) {
          best = rows[v][i];
          bv = v;
          bi = i;
          found = true;
        }
    }
    if (!found) break;
    // Rivals are sought among settled rows and columns too. With ratio 1.5 and rows {3, 2} and
    // {2.5, 0}, the 3 passes its row (1.5 * 2 = 3) but not its column (3.75), so input 0 is set
    // aside; value 0 then tries its 2, meets the 3 as rival and is set aside as well.
    float row_rival = 0.0f, column_rival = 0.0f;
    for (std::size_t j = 0; j < inputs; ++j)
      if (j != bi) row_rival = std::max(row_rival, rows[bv][j]);
    for (std::size_t u = 0; u < value_count; ++u)
      if (u != bv) column_rival = std::max(column_rival, rows[u][bi]);
    if (ratio * row_rival > best) {
      value_state[bv] = 2;
    } else if (ratio * column_rival > best) {
      input_state[bi] = 2;
    } else {
      value_state[bv] = 1;
      input_state[bi] = 1;
      result.pairs.emplace_back(bv, bi);
    }
  }
  // Unplaced covers both those set aside and those left open with no positive score.
  for (std::size_t v = 0; v < value_count; ++v)
    if (value_state[v] != 1) result.unplaced_values.push_back(v);
  for (std::size_t i = 0; i < inputs; ++i)
    if (input_state[i] != 1) result.unplaced_inputs.push_back(i);
  return result;
}

std::optional<InputValue> ask_input_map_insert(AskPlacedInputs& placed, const std::string& symbol, InputValue value) {
  auto it = placed.find(symbol);
  if (it == placed.end()) {
    placed.emplace(symbol, std::move(value));
    return std::nullopt;
  }
  std::optional<InputValue> old = std::move(it->second);
  it->second = std::move(value);
  return old;
}

std::optional<InputValue> ask_input_map_remove(AskPlacedInputs& placed, const std::string& symbol) {
  auto it = placed.find(symbol);
  if (it == placed.end()) return std::nullopt;
  // The value is moved out before the erase destroys its entry.
  std::optional<InputValue> value = std::move(it->second);
  placed.erase(it);
  return value;
}

}  // namespace telvar
