// The answer for every assignment of true and false to the variables a text input names: rewriting the
// values of an assignment list in place, or substituting constants for the variables of up to three
// formulas. A formula's truth is never computed here: it is read from whether the answer equals the answer
// with the formula set true. A table for up to four variables, a Karnaugh grid for five or six.
#include <algorithm>
#include <string>
#include <vector>

#include "base/num.h"
#include "budget.h"
#include "charts.h"
#include "kinds.h"
#include "tables.h"
#include "truth_reader.h"

namespace telvar {

namespace {

// A fourth formula gets no substitution: read_formulas stops at three, and that input keeps its
// entered text in every solve.
constexpr std::size_t k_formula_inputs_max = 3;
// The limit is on the names pooled from all formulas, so a table never has more than 2^6 = 64
// rows.
constexpr std::size_t k_variables_max = 6;

struct TextInput {
  std::string name;
  std::string text;
};

// The occurrences are byte spans into `text`, so the two must stay together and `text` must not
// change after parsing.
struct FormulaInput {
  std::string name;
  std::string text;
  std::vector<FigTruthOccurrence> occurrences;
};

// A boolean as 1 or 0, a finite number as itself.
std::optional<double> truth_number(const Json& value) {
  if (value.is_bool()) return value.as_bool() ? 1.0 : 0.0;
  return fig_json_finite(value);
}

// The first value with the name decides: when it is neither a boolean nor a finite number the
// result is nothing, and later values are not searched.
std::optional<double> read_o(std::span<const FigValue> values, std::string_view name) {
  for (const FigValue& v : values)
    if (v.name == name) return truth_number(v.value);
  return std::nullopt;
}

// Nothing comes back both when the solve gives no answer and when the answer has no usable value
// of that name; callers keep either as a gap in the column.
std::optional<double> solve_o(FigBudget& budget, std::span<const NamedInput> inputs, std::string_view name) {
  const std::optional<Answer> answer = fig_budget_solve(budget, inputs);
  if (!answer) return std::nullopt;
  return read_o(fig_answer_values(*budget.model, budget.key, *answer), name);
}

// The first variable is the highest bit of the row number. With n = 3, row 5 is binary 101, so
// variables 0, 1 and 2 read 1, 0 and 1. Code that packs a row number must use the same order.
bool bit(std::size_t row, std::size_t n, std::size_t i) { return (row >> (n - 1 - i)) & 1; }

bool ascii_capital(char c) { return c >= 'A' && c <= 'Z'; }

// The new value in the style of the one it replaces: digit, one letter or word, and its capitals.
std::string styled_value(std::string_view old, bool value) {
  // `old` must not be empty, which the assignment parser ensures. Setting "T" to false gives "F",
  // "True" gives "False" and "TRUE" gives "FALSE".
  std::string out = old.size() == 1 && (old[0] == '0' || old[0] == '1') ? (value ? "1" : "0")
                    : old.size() == 1                                   ? (value ? "t" : "f")
                                                                        : (value ? "true" : "false");
  if (out[0] == '0' || out[0] == '1') return out;
  // A lone capital letter takes this branch; "True" fails on its second letter and has just its
  // first letter raised below.
  if (std::all_of(old.begin(), old.end(), ascii_capital)) {
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  } else if (ascii_capital(old[0])) {
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  }
  return out;
}

// Copies the text between the occurrences unchanged and writes a truth word over each one. With
// variables a and b, row 2 (binary 10) turns "a or not b" into "1 or not 0".
std::string substituted(const FormulaInput& f, std::span<const std::string> variables, std::size_t row,
                        std::string_view t, std::string_view fl) {
  std::string out;
  std::size_t at = 0;
  // The spans come in text order without overlap, so `at` never passes o.start and the length of
  // the copied piece cannot wrap.
  for (const FigTruthOccurrence& o : f.occurrences) {
    out.append(f.text, at, o.start - at);
    // Each name must be in `variables`, or the index would be out of range for bit(). The list is
    // built from these same occurrences, so the search succeeds.
    const std::size_t i =
        static_cast<std::size_t>(std::find(variables.begin(), variables.end(), o.name) - variables.begin());
    out += bit(row, variables.size(), i) ? t : fl;
    at = o.end;
  }
  out.append(f.text, at);
  return out;
}

// The grid shows one value per cell, so it takes the last column alone; `columns` must not be
// empty.
std::string body_of(std::span<const std::string> variables, std::span<const FigBarSeries> columns, bool ring,
                    std::size_t ring_row, std::string_view headline) {
  if (variables.size() <= 4) return fig_truth_table_body(variables, columns, ring, ring_row, headline);
  return fig_truth_grid(variables, columns.back().values, ring, ring_row, headline);
}

// Solves the problem once for each other assignment by rewriting the values inside the input's
// text, and rings the row the user entered.
std::optional<FigSketch> assignment_mode(FigBudget& budget, const FigPlanState& plan, const TextInput& input,
                                         const std::vector<FigTruthAssignment>& entries, const FigValue& o) {
  const std::size_t n = entries.size(), rows = std::size_t{1} << n;
  // The user's own row is already answered and costs no solve: three entries make 8 rows and need
  // 7 solves.
  if (fig_budget_remaining(budget) + 1 < rows) return std::nullopt;
  std::vector<std::string> variables;
  std::size_t user = 0;
  for (const FigTruthAssignment& e : entries) {
    variables.push_back(e.name);
    const std::string_view value = std::string_view(input.text).substr(e.value_start, e.value_end - e.value_start);
    // Packs the entered values in the order bit() reads them: 'a=1, b=0, c=1' goes through 1 and 2
    // to row 5.
    user = user << 1 | (fig_truth_value(value) ? 1 : 0);
  }
  const std::optional<double> own = truth_number(o.value);
  FigBarSeries column{o.name, {}};
  std::size_t present = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    std::optional<double> value;
    if (r == user) {
      value = own;
    } else {
      std::string text;
      std::size_t at = 0;
      // The offsets refer to the original text, so each row is assembled afresh from it; names,
      // separators and spacing are carried over as typed.
      for (std::size_t i = 0; i < n; ++i) {
        text.append(input.text, at, entries[i].value_start - at);
        text += styled_value(std::string_view(input.text).substr(entries[i].value_start,
                                                                 entries[i].value_end - entries[i].value_start),
                             bit(r, n, i));
        at = entries[i].value_end;
      }
      text.append(input.text, at);
      value = solve_o(budget, fig_inputs_with_text(plan.request_inputs, input.name, text), o.name);
    }
    // A failed solve stays in the column as an empty value, so that an index in the column is
    // still the row number.
    present += value.has_value();
    column.values.push_back(value);
  }
  if (present < 2) return std::nullopt;

  // The output may be any finite number, so this counts nonzero values rather than true ones;
  // empty rows do not add to it.
  std::size_t nonzero = 0;
  for (const std::optional<double>& v : column.values) nonzero += v && *v != 0;
  // Must agree with the limit in body_of, or the caption would describe a grid under a table.
  const bool grid = n > 4;
  FigSketch sketch;
  sketch.title = "Truth table: " + o.name + " for every value of " + fig_title_part(fig_join(variables, ", "));
  sketch.body = body_of(variables, {&column, 1}, true, user, plan.headline);
  sketch.caption = fig_capitalize(fig_label_before_paren(fig_value_label_or_name(plan.values, o.name))) +
                   " for each of the " + std::to_string(rows) + " assignments of 0 and 1 to " +
                   fig_join(variables, ", ") + (grid ? " (cells ordered as a Karnaugh map)" : "") +
                   ", each computed with that assignment as " + input.name + " and your other inputs as entered; " +
                   std::to_string(nonzero) + " of " + std::to_string(rows) + " give a nonzero value. " +
                   (grid ? "Ringed cell" : "Ringed row") + ": your " + input.name + " (" + fig_cut_text(input.text, 40) +
                   ") gives " + o.name + " = " + (own ? num_format_sig(*own, 4) : std::string("nan")) + ".";
  return sketch;
}

// The output the table shows: the primary one when it is a boolean, else the first boolean.
const FigValue* boolean_output(const FigPlanState& plan) {
  // Returns a pointer into plan.values, valid only as long as the plan is left unchanged.
  for (const FigValue& v : plan.values)
    if (v.name == plan.primary_name) {
      if (v.value.is_bool()) return &v;
      break;
    }
  for (const FigValue& v : plan.values)
    if (v.value.is_bool()) return &v;
  return nullptr;
}

// The text inputs that read as formulas, up to k_formula_inputs_max of them, and their variables sorted
// and each once.
std::vector<FormulaInput> read_formulas(const std::vector<TextInput>& texts) {
  std::vector<FormulaInput> formulas;
  // A text that does not parse as a formula is passed over and does not count towards the limit.
  for (const TextInput& t : texts) {
    if (formulas.size() == k_formula_inputs_max) break;
    if (std::optional<FigTruthFormula> f = fig_truth_parse_formula(t.text))
      formulas.push_back({t.name, t.text, std::move(f->occurrences)});
  }
  return formulas;
}

// The order made here fixes which bit of the row number each variable owns. A name used in two
// formulas is one variable and gets the same value in both.
std::vector<std::string> formula_variables(std::span<const FormulaInput> formulas) {
  std::vector<std::string> variables;
  for (const FormulaInput& f : formulas)
    for (const FigTruthOccurrence& o : f.occurrences) variables.push_back(o.name);
  std::sort(variables.begin(), variables.end());
  variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
  return variables;
}

// The columns of the table, each solved per row: a formula's truth (whether the answer with its
// variables set equals the answer with it set true) for each formula whose falsity changes the answer,
// and the output itself unless one formula alone says it all.
struct FormulaColumns {
  // Kept formulas come first, in input order, and the output's column last when there is one; the
  // caption and the grid rely on the last place.
  std::vector<FigBarSeries> columns;
  std::vector<std::string> kept_names;
};

// First solves with every formula set true, then with one formula at a time set false. A formula
// whose change alters the answer can be read from the answer, and so earns a column. Only then are
// the rows solved.
std::optional<FormulaColumns> solve_formula_columns(FigBudget& budget, const FigPlanState& plan,
                                                    std::span<const FormulaInput> formulas,
                                                    std::span<const std::string> variables, const FigValue& o) {
  const std::size_t rows = std::size_t{1} << variables.size();
  auto all_set = [&](std::string_view text) {
    std::vector<NamedInput> inputs(plan.request_inputs.begin(), plan.request_inputs.end());
    for (const FormulaInput& f : formulas) inputs = fig_inputs_with_text(inputs, f.name, text);
    return inputs;
  };
  // The model's words for true and false: 1 and 0, else true and false.
  std::string t = "1", fl = "0";
  // If "1" yields no usable value, the words "true" and "false" are tried; the pair that works is
  // used in all later substitutions.
  std::optional<double> b = solve_o(budget, all_set("1"), o.name);
  if (!b) {
    t = "true";
    fl = "false";
    b = solve_o(budget, all_set("true"), o.name);
  }
  if (!b) return std::nullopt;
  const std::vector<NamedInput> base = all_set(t);

  std::vector<const FormulaInput*> kept;
  for (const FormulaInput& f : formulas) {
    const std::uint64_t left = fig_budget_remaining(budget);
    // After this formula's own probe there must be solves left for the columns already kept, this
    // one and the output's. With 8 rows and none kept that is 16 after the probe, so 17 before it.
    // The test for zero keeps the unsigned subtraction from wrapping. A formula skipped here is
    // still substituted in the output's column.
    if ((left == 0 ? 0 : left - 1) < (kept.size() + 2) * rows) continue;
    const std::optional<double> falsity = solve_o(budget, fig_inputs_with_text(base, f.name, fl), o.name);
    if (falsity && *falsity != *b) kept.push_back(&f);
  }

  FormulaColumns out;
  for (const FormulaInput* f : kept) {
    FigBarSeries column{f->name, {}};
    for (std::size_t r = 0; r < rows; ++r) {
      // The other formulas stay true, as they were in the probe, so a difference from *b can come
      // only from this formula. A failed solve is left empty, not counted as false.
      const std::optional<double> v =
          solve_o(budget, fig_inputs_with_text(base, f->name, substituted(*f, variables, r, t, fl)), o.name);
      column.values.push_back(v ? std::optional<double>(*v == *b ? 1.0 : 0.0) : std::nullopt);
    }
    out.columns.push_back(std::move(column));
    out.kept_names.push_back(f->name);
  }
  // With several formulas, or a single one that was not kept, the output is solved too, so at
  // least one column is always returned.
  if (!(formulas.size() == 1 && kept.size() == 1)) {
    FigBarSeries column{o.name, {}};
    for (std::size_t r = 0; r < rows; ++r) {
      std::vector<NamedInput> inputs(plan.request_inputs.begin(), plan.request_inputs.end());
      // Here all formulas get the same row's values together, unlike in the columns above, where
      // one varies at a time.
      for (const FormulaInput& f : formulas)
        inputs = fig_inputs_with_text(inputs, f.name, substituted(f, variables, r, t, fl));
      column.values.push_back(solve_o(budget, inputs, o.name));
    }
    out.columns.push_back(std::move(column));
  }
  return out;
}

// The ringed row: the first answer object that assigns the variables (booleans or numbers), as its row
// and its name.
std::optional<std::pair<std::size_t, std::string>> ringed_row(const FigPlanState& plan,
                                                               std::span<const std::string> variables) {
  for (const FigValue& v : plan.values) {
    // An empty object is refused, since it would otherwise pass the key check and ring row 0.
    if (!v.value.is_object() || v.value.size() < 1 || v.value.size() > variables.size()) continue;
    bool fits = true;
    for (const auto& [key, member] : v.value.pairs())
      fits = fits && std::find(variables.begin(), variables.end(), key) != variables.end() &&
             (member.is_bool() || fig_json_finite(member));
    if (!fits) continue;
    std::size_t row = 0;
    for (const std::string& name : variables) {
      const Json* member = v.value.find(name);
      // A variable the object leaves out counts as 0. For a, b and c, an object with a true and c
      // = 1 gives 1, then 2, then row 5.
      row = row << 1 | (member && truth_number(*member).value_or(0) != 0 ? 1 : 0);
    }
    return std::pair{row, v.name};
  }
  return std::nullopt;
}

std::string formula_caption(std::span<const std::string> names, std::span<const std::string> variables,
                            const FormulaColumns& solved, const FigValue& o, const std::string& label,
                            const std::optional<std::pair<std::size_t, std::string>>& ring) {
  const std::size_t n = variables.size(), rows = std::size_t{1} << n;
  const bool grid = n > 4;
  // The last column is the output's, or the single formula's when the output was left out; rows
  // without a value are not counted as true.
  std::size_t trues = 0;
  for (const std::optional<double>& v : solved.columns.back().values) trues += v && *v != 0;
  const std::vector<std::string>& kept_names = solved.kept_names;
  std::string caption = "Every assignment of true (1) and false (0) to " + fig_join(variables, ", ") + " (" +
                        std::to_string(rows) + " " + (grid ? "cells, ordered as a Karnaugh map" : "rows") +
                        "), each computed with the variables of " + fig_join(names, " and ") +
                        " replaced by those values. ";
  // A last column not named after the output means that the output's column was omitted, so the
  // count describes the formula.
  if (kept_names.size() == 1 && solved.columns.back().name != o.name) {
    caption += "Column " + kept_names.front() + ": the formula's value in that row; " + std::to_string(trues) +
               " of " + std::to_string(rows) + " rows make it true.";
  } else {
    // The grid draws the last column alone, so formula columns are mentioned just for a table.
    if (!grid && !kept_names.empty())
      caption += "Columns " + fig_join(kept_names, ", ") + ": each formula's value in that row; ";
    caption += "column " + o.name + " (" + fig_label_mid_sentence(label) + "): the answer for that row's values alone; " +
               std::to_string(trues) + " of " + std::to_string(rows) + " rows give true.";
  }
  if (ring) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < n; ++i) items.push_back(variables[i] + " = " + (bit(ring->first, n, i) ? "1" : "0"));
    caption += " Ringed: " + ring->second + " (" + fig_join(items, ", ") + ").";
  }
  return caption;
}

std::optional<FigSketch> formula_mode(FigBudget& budget, const FigPlanState& plan,
                                      const std::vector<TextInput>& texts) {
  // Read: the boolean output, the formulas and their variables; nothing unless every row can be solved.
  const FigValue* o = boolean_output(plan);
  // Only a boolean output will do here, whereas assignment_mode accepts any finite number.
  if (!o) return std::nullopt;
  const std::string label = fig_value_label_or_name(plan.values, o->name);
  const std::vector<FormulaInput> formulas = read_formulas(texts);
  if (formulas.empty()) return std::nullopt;
  const std::vector<std::string> variables = formula_variables(formulas);
  // Each formula has at most six variables by itself, but two or three together can name more.
  if (variables.size() > k_variables_max) return std::nullopt;
  const std::size_t rows = std::size_t{1} << variables.size();
  // The least work is one solve with all formulas true and one full column: four variables need
  // 17. Formula columns beyond that depend on what is left.
  if (fig_budget_remaining(budget) < rows + 1) return std::nullopt;

  // Solve the columns; a table needs one with two values.
  const std::optional<FormulaColumns> solved = solve_formula_columns(budget, plan, formulas, variables, *o);
  if (!solved) return std::nullopt;
  // Counts solved rows, not different values: a column that is true throughout can still be drawn.
  const bool drawable = std::any_of(solved->columns.begin(), solved->columns.end(), [](const FigBarSeries& c) {
    return std::count_if(c.values.begin(), c.values.end(), [](const auto& v) { return v.has_value(); }) >= 2;
  });
  if (!drawable) return std::nullopt;

  // Draw.
  const std::optional<std::pair<std::size_t, std::string>> ring = ringed_row(plan, variables);
  std::vector<std::string> names;
  for (const FormulaInput& f : formulas) names.push_back(f.name);
  FigSketch sketch;
  sketch.title = "Truth table of " + fig_title_part(fig_join(names, " and ")) + " over " +
                 fig_title_part(fig_join(variables, ", "));
  sketch.body = body_of(variables, solved->columns, ring.has_value(), ring ? ring->first : 0, plan.headline);
  sketch.caption = formula_caption(names, variables, *solved, *o, label, ring);
  return sketch;
}

}  // namespace

// Collects the text inputs, picks an output that reads as a number, then hands over to one of the
// two modes. Nothing is returned when no output or no text fits.
std::optional<FigSketch> fig_build_truth(FigBudget& budget, const FigPlanState& plan) {
  std::vector<TextInput> texts;
  for (const NamedInput& input : plan.request_inputs) {
    const FigInputInfo* info = fig_find_input_info(plan, input.name);
    if (!info || info->type != "text") continue;
    if (std::optional<std::string> text = fig_input_value_text(input.value))
      texts.push_back({input.name, std::move(*text)});
  }

  const FigValue* o = nullptr;
  for (const FigValue& v : plan.values)
    if (v.name == plan.primary_name) {
      // The search ends at the primary output even if it is unusable; the first usable value is
      // then taken instead.
      if (truth_number(v.value)) o = &v;
      break;
    }
  if (!o)
    for (const FigValue& v : plan.values)
      if (truth_number(v.value)) {
        o = &v;
        break;
      }
  if (!o) return std::nullopt;

  // The first assignment list wins over any formula in another input, and its result is final: if
  // assignment_mode draws nothing, the formulas are not tried.
  for (const TextInput& t : texts)
    if (std::optional<std::vector<FigTruthAssignment>> entries = fig_truth_parse_assignments(t.text))
      return assignment_mode(budget, plan, t, *entries, *o);
  // `o` is not passed on, because formula_mode chooses its own boolean output.
  return formula_mode(budget, plan, texts);
}

}  // namespace telvar
