/*
 * Turns a plan into a bar chart sketch by one of two searches, each of which returns the first
 * candidate that passes its tests, or nothing. The choice search swaps one input through its
 * choices, takes the entered choice's bar from the plan's own values and gets the others by
 * solving within the shared budget. The letter search solves nothing: it pairs the letters of a
 * text input with those of a text output already in the plan. Both fill a series whose positions
 * must match the category names, then hand it to the shared bar chart code.
 */
#include "choice_bars.h"

// --- Choice bars ---
// --- Letter-shift bars ---

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "budget.h"
#include "charts.h"
#include "values.h"

namespace telvar {

namespace {

constexpr std::size_t k_choices_max = 12;
constexpr std::size_t k_letters_min = 2;
constexpr std::size_t k_letters_max = 400;
// Limits only the bars drawn, not the texts compared. The caption of the letter chart spells this
// number out as "first 40 letters", so the two must change together.
constexpr std::size_t k_letter_bars_max = 40;

// Works byte by byte: spaces, digits, punctuation and the bytes of non-ASCII UTF-8 characters all
// drop out, so later positions count ASCII letters only.
std::string ascii_letters(std::string_view text) {
  std::string out;
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// --- Choice bars ---

std::optional<FigSketch> fig_choice_bars(const FigPlanState& plan, FigBudget& budget) {
  if (plan.references.empty()) return std::nullopt;
  const FigValueRef& ref = plan.references.front();
  const std::string value_label = fig_value_label(plan.values, ref);
  for (const NamedInput& input : plan.request_inputs) {
    const FigInputInfo* info = fig_find_input_info(plan, input.name);
    if (!info || (info->type != "boolean" && info->type != "choice")) continue;
    const std::vector<std::string>& choices = info->choices;
    if (choices.size() < 2 || choices.size() > k_choices_max) continue;
    // Checked before the first solve, so an input with too many choices for the remaining budget
    // is passed over whole and a later, shorter one may still fit. One choice is taken off because
    // the entered one needs no solve.
    if (fig_budget_remaining(budget) < choices.size() - 1) continue;

    const std::optional<std::string> typed = fig_input_value_text(input.value);
    const std::string current = unicode::lower(unicode::trim_white_space(typed.value_or("")));
    FigBarSeries series;
    std::optional<std::size_t> highlighted;
    // One copy serves every choice: each pass overwrites the same input's text, so the others stay
    // as entered.
    std::vector<NamedInput> changed(plan.request_inputs.begin(), plan.request_inputs.end());
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (unicode::lower(choices[i]) == current) {
        series.values.push_back(fig_value_number(plan.values, ref));
        highlighted = i;
        continue;
      }
      fig_inputs_set_text(changed, input.name, choices[i]);
      const std::optional<Answer> answer = fig_budget_solve(budget, changed);
      // A choice without an answer still adds an empty entry. Skipping it would shift the later
      // bars under the wrong names.
      series.values.push_back(answer ? fig_value_number(fig_answer_values(*budget.model, budget.key, *answer), ref)
                                     : std::nullopt);
    }

    // Bars whose values all write alike, even with the six digits a bar can carry, stand equally high
    // and show no difference: the choice changes the value below anything drawn (WGS84 against GRS80
    // moves a length by a fraction of a millimetre), so no chart suggests that it matters.
    std::size_t present = 0;
    std::optional<std::string> first_text;
    bool differ = false;
    for (const std::optional<double>& x : series.values)
      if (x) {
        ++present;
        const std::string text = fig_measure_text(*x, 6);
        if (!first_text) first_text = text;
        // Comparing with the first text alone is enough: if the texts are not all alike, at least
        // one differs from the first.
        differ = differ || text != *first_text;
      }
    if (present < 2 || !differ) continue;

    // A bar names its choice in words: "cylindrical equal area", not the typed "cylindrical_equal_area".
    std::vector<std::string> named;
    // The underscores are replaced in copies, since the solves above need the choices as the input
    // spells them.
    for (const std::string& choice : choices) {
      named.push_back(choice);
      std::replace(named.back().begin(), named.back().end(), '_', ' ');
    }
    const std::string input_label = fig_title_part(info->label);
    const std::string bare = fig_label_before_paren(value_label);
    FigSketch sketch;
    sketch.title = fig_title_part(bare) + " for each choice of " + fig_label_mid_sentence(input_label);
    sketch.body =
        fig_bars_one_highlight(named, series, highlighted, fig_capitalize(info->label), value_label, plan.headline);
    sketch.caption = fig_capitalize(bare) + " for every choice of " + input.name +
                     ", every other input as you entered it (highlighted: your choice). " +
                     fig_join(fig_value_pair_texts(named, series.values, 0, choices.size()), "; ") + ".";
    return sketch;
  }
  return std::nullopt;
}

// --- Letter-shift bars ---

std::vector<FigLetterPair> fig_letter_pairs(std::string_view in_text, std::string_view out_text) {
  const std::string in = ascii_letters(in_text);
  const std::string out = ascii_letters(out_text);
  std::vector<FigLetterPair> pairs;
  if (in.size() != out.size() || in.size() < k_letters_min || in.size() > k_letters_max) return pairs;
  bool moved = false;
  // Compared without case, so "abc" against "ABC" counts as unmoved and gives no pairs.
  for (std::size_t i = 0; i < in.size() && !moved; ++i) moved = ascii_upper(in[i]) != ascii_upper(out[i]);
  if (!moved) return pairs;
  pairs.reserve(in.size());
  // Adding 26 before the remainder keeps backward differences from going negative: Y to B is 1 -
  // 24 + 26 = 3, and B to A is 0 - 1 + 26 = 25. The label keeps both letters in their original
  // case.
  for (std::size_t i = 0; i < in.size(); ++i)
    pairs.push_back({std::string{in[i], out[i]}, (ascii_upper(out[i]) - ascii_upper(in[i]) + 26) % 26});
  return pairs;
}

std::optional<FigSketch> fig_letter_shift_bars(const FigPlanState& plan) {
  for (const NamedInput& input : plan.request_inputs) {
    const FigInputInfo* info = fig_find_input_info(plan, input.name);
    if (!info || info->type != "text") continue;
    const std::optional<std::string> text = fig_input_value_text(input.value);
    if (!text) continue;
    // Outputs are tried in plan order, and the first whose letters pair with the input's is
    // charted. An equal letter count with some letter moved is the whole test.
    for (const FigValue& value : plan.values) {
      if (!value.value.is_string()) continue;
      const std::vector<FigLetterPair> pairs = fig_letter_pairs(*text, value.value.as_string());
      if (pairs.empty()) continue;
      std::vector<std::string> categories;
      FigBarSeries series;
      for (std::size_t i = 0; i < std::min(pairs.size(), k_letter_bars_max); ++i) {
        categories.push_back(pairs[i].label);
        series.values.push_back(static_cast<double>(pairs[i].shift));
      }
      FigSketch sketch;
      sketch.title = "How far each letter of " + input.name + " moves";
      sketch.body = fig_bar_chart(categories, {&series, 1}, {}, "Letter (in, out)", "Shift in the alphabet",
                                  plan.headline);
      sketch.caption = "For each letter of " + input.name + " and the same position of " + value.name +
                       ": how many places along the alphabet (A to Z, wrapping round) it moved" +
                       (pairs.size() > k_letter_bars_max ? " (first 40 letters)" : "") + ".";
      return sketch;
    }
  }
  return std::nullopt;
}

}  // namespace telvar
