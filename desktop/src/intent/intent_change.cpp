/*
 * Turns a clause that changes an input relative to its value on screen into an action that sets
 * the new value. intent_read_change first collects the marks of the kind of change, such as a
 * factor, a sum or a direction, then splits the clause into an amount and the words that name the
 * input, finds that input, and works out the new value from the old one. An amount to add or take
 * away passes through intent_convert_amount, so it joins the sum in the input's own unit. A clause
 * that is not claimed comes back as IntentNotMine; one that is understood but cannot be carried
 * out comes back as a message.
 */
#include "intent/intent_change.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <limits>
#include <optional>
#include <string_view>

#include "action/action_readers.h"
#include "base/unicode.h"
#include "intent/intent_inputs.h"
#include "intent/intent_lexicon.h"
#include "intent/intent_set.h"

namespace telvar::desktop {
namespace {

struct FactorWord {
  std::string_view word;
  double factor;
};
constexpr std::array<FactorWord, 6> k_factor_words = {{
    {"double", 2}, {"twice", 2}, {"triple", 3}, {"treble", 3}, {"quadruple", 4}, {"halve", 0.5},
}};
constexpr std::array<std::string_view, 12> k_increase = {"up",    "more",  "grow",   "lift",   "bump",   "raise",
                                                         "boost", "bigger", "larger", "higher", "greater", "increase"};
constexpr std::array<std::string_view, 11> k_decrease = {"cut",   "less",    "drop",    "down",     "lower",    "reduce",
                                                         "shrink", "lessen", "smaller", "decrease", "decrement"};
// Words passed over when the input's name is gathered, so that "cut R1 in half" leaves R1 alone.
// "half" by itself is no factor: factor_of wants "in half" or "by half".
constexpr std::array<std::string_view, 57> k_filler = {
    "make",  "set",    "change", "the",   "a",      "bit",     "little",   "slightly", "much",   "lot",
    "way",   "by",     "to",     "it",    "times",  "multiply", "multiplied", "divide", "divided", "add",
    "plus",  "subtract", "minus", "take",  "from",   "in",      "half",     "of",       "and",    "please",
    "value", "some",   "more",   "less",  "than",   "is",      "be",       "should",   "turn",   "go",
    "push",  "pull",   "can",    "you",   "would",  "could",   "get",      "rather",   "somewhat", "even",
    "percent", "%",    "factor", "fold",  "away",   "off",     "x",
};


// "move the easting 250 km east": a move adds, and goes back for these directions.
constexpr std::array<std::string_view, 5> k_move_words = {"move", "shift", "moved", "shifted", "moving"};
constexpr std::array<std::string_view, 13> k_directions = {"east",  "west",     "north", "south", "up",
                                                           "down",  "left",     "right", "back",  "forward",
                                                           "ahead", "eastward", "westward"};
constexpr std::array<std::string_view, 5> k_back_directions = {"west", "south", "down", "left", "back"};

bool is_factor_word(std::string_view word) {
  return std::any_of(k_factor_words.begin(), k_factor_words.end(), [&](const FactorWord& f) { return f.word == word; });
}

// The table is searched in its own order, not the sentence's, so with both "halve" and "double" in
// a clause the answer is 2. Nothing is returned when the clause holds no such word or phrase.
std::optional<double> factor_of(const std::vector<IntentWord>& words) {
  for (const FactorWord& f : k_factor_words)
    if (intent_has_word(words, f.word)) return f.factor;
  if (intent_find_phrase(words, "in half") || intent_find_phrase(words, "by half")) return 0.5;
  return std::nullopt;
}

// The value on screen, white space around it allowed.
std::optional<double> current_value(std::string_view text) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return action_read_float64(text);
}

// Integer inputs take the nearest whole number, halves away from zero, held within 64 bits.
std::string integer_text(double value) {
  if (std::isnan(value)) return "0";
  const double rounded = std::round(value);
  // A double cannot hold this constant exactly: it becomes 2^63, one past the largest 64-bit
  // integer. Equality must therefore be caught too, because the cast below is undefined for a
  // value out of range.
  if (rounded >= 9223372036854775807.0) return std::to_string(std::numeric_limits<std::int64_t>::max());
  if (rounded <= -9223372036854775808.0) return std::to_string(std::numeric_limits<std::int64_t>::min());
  return std::to_string(static_cast<std::int64_t>(rounded));
}

// The clause is words that name an input, then its value, and nothing more.
bool names_then_value(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  // The search starts at the second word because the first must belong to the name. For "up 30 m"
  // the number is found at 1 and uses 2 words; 1 + 2 = 3 is the length of the clause, and "up" is
  // then looked up as an input.
  for (std::size_t at = 1; at < words.size(); ++at) {
    const std::optional<WrittenNumber> number = written_number_at(words, at);
    if (!number) continue;
    if (at + number->used != words.size()) return false;
    const std::vector<IntentWord> naming = intent_words_between(words, 0, at);
    return std::holds_alternative<const IntentField*>(intent_find_input(screen.fields, naming));
  }
  return false;
}

}  // namespace

IntentMessage intent_divide_by_zero_message() { return {"dividing by zero is not a value"}; }

// A bare number is taken to be in the input's unit already. Otherwise the result is the amount
// times the given unit's factor over the input's: with factors of 1000 for km and 1 for m, 2 km
// becomes 2 * 1000 / 1 = 2000 for an input in m.
std::variant<double, IntentMessage> intent_convert_amount(const IntentField& input, const WrittenNumber& amount) {
  if (!amount.unit) return amount.value;
  auto checked = intent_check_unit(input, *amount.unit);
  if (auto* message = std::get_if<IntentMessage>(&checked)) return std::move(*message);
  const std::string& unit = std::get<std::string>(checked);
  const std::optional<Unit> given = written_engine_unit(unit);
  if (!given) return IntentMessage{fmt::format("\"{}\" is not a unit for {}", unicode::echo_cut(unit), input.symbol)};
  if (intent_in_plain_degrees(input) && written_is_angle_unit(*given)) return amount.value * given->factor / k_written_degree;
  const std::optional<Unit> own = input.unit.empty() ? std::nullopt : written_engine_unit(input.unit);
  if (!own) return IntentMessage{fmt::format("{} has no unit to compare {} with", input.symbol, unit)};
  // Without this test the factors of two unlike quantities, such as metres and seconds, would
  // still divide into a plausible number.
  if (given->dimension != own->dimension) {
    return IntentMessage{fmt::format("{} is in {}; {} is another quantity", input.symbol, input.unit, unit)};
  }
  return amount.value * given->factor / own->factor;
}

// The verbs that change a value, and those that set one; the other marks ("up", "more", "less", "minus")
// only say which way once a verb is there.
bool intent_has_change_verb(const std::vector<IntentWord>& words) {
  return std::any_of(words.begin(), words.end(),
                     [](const IntentWord& w) { return intent_is_change_verb(w.lower) || intent_is_set_verb(w.lower); });
}

IntentAnswer intent_read_change(const std::vector<IntentWord>& words, const IntentScreen& screen) {
  const std::optional<double> factor = factor_of(words);
  const bool multiply = intent_has_any_word(words, {"multiplied", "multiply", "times"});
  const bool divide = intent_has_any_word(words, {"divided", "divide"});
  const bool has_number = std::any_of(words.begin(), words.end(), [&](const IntentWord& w) {
    return written_number_at({w}, 0).has_value();
  });
  // A verb of moving counts only beside a number. The direction then gives the sign: "move the
  // easting 250 km west" sets back and subtracts, while "east", or no direction, adds.
  const bool move = has_number && intent_has_any_word(words, k_move_words);
  const bool back = move && intent_has_any_word(words, k_back_directions);
  const bool add = intent_has_any_word(words, {"plus", "add"}) || (move && !back);
  // "take 5 off lat", "take away 5": "take" alone ("take latitude 0.8") uses the value, it takes nothing away.
  const bool take_away = intent_has_word(words, "take") && intent_has_any_word(words, {"away", "off", "from"});
  const bool subtract = intent_has_any_word(words, {"minus", "subtract"}) || take_away || back;
  // In a move "up" and "down" are directions already counted in add or back, so they must not
  // count a second time as larger or smaller.
  const bool increase = intent_has_any_word(words, k_increase) && !move;
  const bool decrease = intent_has_any_word(words, k_decrease) && !move;
  if (increase && decrease) return IntentNotMine{};
  if (!factor && !multiply && !divide && !add && !subtract && !increase && !decrease) return IntentNotMine{};
  // "up 30 m", "north 1.2 km": a name and then a value, with no verb of changing, sets the input it names.
  if (!intent_has_change_verb(words) && names_then_value(words, screen)) return IntentNotMine{};
  // "the sun 45 degrees up": a mark of direction after a number, with no verb, is no change.
  if (!intent_has_change_verb(words) && has_number && !factor && !multiply && !divide && !add && !subtract)
    return IntentNotMine{};

  // The amount is the clause's last number; the words left over name the input.
  std::optional<WrittenNumber> amount;
  // What is left once numbers, their units, marks of change and filler are taken out. A number is
  // skipped with all the words it uses, so its unit does not end up in the name.
  std::vector<IntentWord> naming;
  for (std::size_t at = 0; at < words.size();) {
    if (std::optional<WrittenNumber> number = written_number_at(words, at)) {
      at += number->used;
      amount = std::move(number);
      continue;
    }
    const std::string& w = words[at].lower;
    // A word that is an input's symbol on the page names it, even one the lists pass over ("double X").
    if (intent_names_a_symbol(screen.fields, words[at]) ||
        (!intent_listed(w, k_increase) && !intent_listed(w, k_decrease) && !is_factor_word(w) &&
         !intent_listed(w, k_filler) && !(move && (intent_listed(w, k_move_words) || intent_listed(w, k_directions)))))
      naming.push_back(words[at]);
    ++at;
  }

  const IntentField* input = nullptr;
  IntentInputFound found = intent_find_input(screen.fields, naming);
  if (auto* message = std::get_if<IntentMessage>(&found)) return std::move(*message);
  if (const IntentField* const* named = std::get_if<const IntentField*>(&found)) input = *named;
  if (!input) {
    const bool pronoun = intent_has_word(words, "it") || intent_has_word(words, "that");
    const std::string list = intent_input_list(screen.fields);
    // "double it" and "double that" mean the input set last. The pronoun is tested besides the
    // empty name because "that" is not filler and stays in naming.
    if (screen.last_set_input && (naming.empty() || pronoun)) {
      input = intent_last_set_field(screen);
      if (!input) return IntentNotMine{};
    } else if (naming.empty() && pronoun && !amount && decrease && screen.enlarged_figure) {
      // "make it smaller" with an enlarged figure, no input set last and no amount is about the
      // figure, so the figure is closed.
      IntentActions close;
      close.actions.push_back(act::Close{});
      return close;
    } else if (naming.empty() && (pronoun || factor)) {
      if (screen.fields.empty()) return IntentNotMine{};
      return IntentMessage{"which input? The inputs are " + list};
    } else if (!naming.empty() && !screen.fields.empty() && intent_looks_like_symbol(naming)) {
      return IntentMessage{fmt::format("the open capability has no input \"{}\": its inputs are {}",
                                       unicode::echo_cut(intent_join_typed(naming)), list)};
    } else {
      return IntentNotMine{};
    }
  }

  // "drop the false easting": "drop" with no amount or factor takes an optional input away; a required
  // one is not dropped by halving it.
  if (decrease && intent_has_word(words, "drop") && !amount && !factor && !multiply && !divide) {
    if (!input->optional) return IntentNotMine{};
    IntentActions emptied;
    emptied.actions.push_back(intent_set_action(input->symbol, "default", std::nullopt));
    return emptied;
  }
  // The value is parsed only now: emptying an optional input above does not need it to be a
  // number, while the arithmetic below does.
  const std::optional<double> current = current_value(input->value);
  if (!current) {
    return IntentMessage{fmt::format("{} is \"{}\" now: only a number can be made larger or smaller", input->symbol,
                                     unicode::echo_cut(input->value))};
  }
  const bool little = intent_has_any_word(words, {"slightly", "somewhat", "little", "bit"});
  const bool big = intent_has_any_word(words, {"much", "lot", "way"});
  double value = 0;
  // The order of the branches matters: a factor word decides even when the clause holds an amount
  // as well, and multiply and divide come before adding.
  if (factor) {
    value = *current * *factor;
  } else if (amount && multiply) {
    value = *current * amount->value;
  } else if (amount && divide) {
    if (amount->value == 0) return intent_divide_by_zero_message();
    value = *current / amount->value;
  } else if (!amount) {
    if (!increase && !decrease) return IntentNotMine{};
    // From 100, "slightly larger" gives 110, "much larger" 1000 and plain "larger" 200; downwards
    // it is 90, 10 and 50. Words of a small change win when both kinds are present. increase and
    // decrease cannot both hold here, so not increase means decrease.
    const double step = little ? (increase ? 1.1 : 0.9) : big ? (increase ? 10 : 0.1) : (increase ? 2 : 0.5);
    value = *current * step;
  } else {
    const double sign = add ? 1 : subtract ? -1 : decrease ? -1 : 1;
    const auto to = std::find_if(words.begin(), words.end(), [](const IntentWord& w) { return w.lower == "to"; });
    const bool percent = amount->unit && *amount->unit == "%";
    // "to 5 km" is the value; "to 20 km less" is still a change.
    const auto to_value = [&] {
      const std::size_t at = static_cast<std::size_t>(to - words.begin()) + 1;
      const std::optional<WrittenNumber> number = written_number_at(words, at);
      if (!number) return false;
      const std::size_t after = at + number->used;
      return after >= words.size() || (!intent_listed(words[after].lower, k_increase) &&
                                        !intent_listed(words[after].lower, k_decrease));
    };
    if (to != words.end() && !percent && to_value()) return intent_set_answer(*input, *amount);
    if (percent) {
      // With 200 on screen, 10% up is 200 * (1 + 10 / 100) = 220 and 10% down is 180.
      value = *current * (1 + sign * amount->value / 100);
    } else {
      // Adding needs both numbers in one unit: 300 m taken from an input of 5 in km is 5 - 0.3 =
      // 4.7.
      auto converted = intent_convert_amount(*input, *amount);
      if (auto* message = std::get_if<IntentMessage>(&converted)) return std::move(*message);
      value = *current + sign * std::get<double>(converted);
    }
  }
  const std::optional<std::string> unit =
      input->has_unit && !input->unit.empty() ? std::optional<std::string>(input->unit) : std::nullopt;
  // An integer input is rounded here, after the arithmetic, so halving 5 gives 2.5 and sends "3".
  const std::string text = input->type == "integer" ? integer_text(value) : written_number_text(value);
  IntentActions answer;
  answer.actions.push_back(intent_set_action(input->symbol, text, unit));
  return answer;
}

}  // namespace telvar::desktop
