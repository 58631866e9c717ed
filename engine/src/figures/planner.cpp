#include "planner.h"

// --- Reading the answer ---
// --- Model figures ---
// --- Plan ---

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/unicode.h"
#include "budget.h"
#include "builders.h"
#include "choice_bars.h"
#include "kinds.h"
#include "plot_kit.h"
#include "solve/figure_context.h"
#include "solve/pack.h"
#include "sweep.h"
#include "values.h"

namespace telvar {

namespace {

// Outputs of the primary's unit join its reference while within this factor of it.
constexpr double k_reference_ratio_max = 30.0;

// The points of the first curve out of the `left` solves the budget still allows: two fifths of them, so
// that the figures after it keep the rest; at least 9 (fewer when fewer are left), for a curve of fewer
// points shows no shape; at most 41, past which the canvas shows no smoother a curve.
constexpr std::uint64_t k_first_curve_share_of_five = 2;
constexpr std::uint64_t k_first_curve_least = 9;
constexpr std::uint64_t k_first_curve_most = 41;

std::uint64_t first_curve_points(std::uint64_t left) {
  const std::uint64_t share = left * k_first_curve_share_of_five / 5;
  return std::min(std::max(share, std::min(left, k_first_curve_least)), k_first_curve_most);
}

bool numeric(const FigValue& v) { return fig_json_finite(v.value).has_value(); }
// A number that measures something: what figures may draw as a height or follow along a curve.
bool measured(const FigValue& v) { return !v.identifier && numeric(v); }

// Whether a note fits the row above the plot whole.
bool fits_above(std::string_view note) { return fig_text_width(note, k_mark_font) <= k_top_note_room; }

std::string joined(std::string_view first, std::string_view second) {
  std::string out(first);
  out += ";  ";
  out += second;
  return out;
}

}  // namespace

// --- Reading the answer ---

std::vector<FigValueRef> fig_plan_references(std::span<const FigValue> values, std::string_view primary) {
  std::vector<FigValueRef> refs;
  const FigValue* p = nullptr;
  for (const FigValue& v : values)
    if (measured(v) && v.name == primary) {
      p = &v;
      break;
    }
  if (!p)
    for (const FigValue& v : values)
      if (measured(v)) {
        p = &v;
        break;
      }
  if (p) {
    refs.push_back({p->name, std::nullopt});
    if (p->unit.empty() || p->unit == "1") return refs;
    const double ap = std::fabs(*fig_json_finite(p->value));
    for (const FigValue& v : values) {
      if (refs.size() > 2) break;
      if (!measured(v) || v.name == p->name || v.unit != p->unit) continue;
      const double av = std::fabs(*fig_json_finite(v.value));
      if (ap > 0 && av > 0 && std::max(ap / av, av / ap) <= k_reference_ratio_max)
        refs.push_back({v.name, std::nullopt});
    }
    return refs;
  }
  for (const FigValue& v : values) {
    if (v.identifier || v.name != primary || !v.value.is_array()) continue;
    const std::size_t n = v.value.size();
    if (n < 1 || n > 6 || !fig_values_as_numbers(v.value.items())) continue;
    // Four entries at most (one line colour each): the largest, so that the one that dominates is never
    // the one left out; kept in their own order.
    const std::vector<double> numbers = *fig_values_as_numbers(v.value.items());
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    const auto size = [&](std::size_t i) { return std::fabs(numbers[i]); };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
    order.resize(std::min<std::size_t>(n, 4));
    std::sort(order.begin(), order.end());
    for (const std::size_t i : order) refs.push_back({v.name, i});
    return refs;
  }
  return refs;
}

std::optional<std::string> fig_plan_text_value(std::span<const FigValue> values) {
  for (const FigValue& v : values) {
    if (v.name.ends_with("_exact") || v.name.find("form") != std::string::npos) continue;
    if (fig_value_short_text(v.value)) return v.name;
  }
  return std::nullopt;
}

std::string fig_plan_headline(std::span<const FigValue> values, std::string_view primary,
                              std::span<const FigValueRef> references) {
  if (values.empty()) return {};
  const FigValue* v0 = nullptr;
  for (const FigValue& v : values)
    if (v.name == primary && fig_value_line(v)) {
      v0 = &v;
      break;
    }
  if (!v0 && !references.empty() && !references.front().index)
    for (const FigValue& v : values)
      if (v.name == references.front().name) {
        v0 = &v;
        break;
      }
  if (!v0) v0 = &values.front();
  std::string h = fig_value_line(*v0).value_or("");

  const FigValue* other_number = nullptr;
  if (!numeric(*v0))
    for (const FigValue& v : values)
      if (v.name != v0->name && numeric(v)) {
        other_number = &v;
        break;
      }
  // Two values whose meanings share a head ("slope (degrees)", "slope (per cent)") are named by their
  // whole meanings.
  const auto lines = [&](const FigValue& first, const FigValue& second, double first_room = k_top_note_room) {
    std::pair<std::string, std::optional<std::string>> out{fig_value_line(first, false, first_room).value_or(""),
                                                           fig_value_line(second)};
    const auto name = [](const std::string& line) { return line.substr(0, line.find(" = ")); };
    if (out.second && name(out.first) == name(*out.second) && first.name != second.name)
      out = {fig_value_line(first, true, first_room).value_or(""), fig_value_line(second, true)};
    // Two different numbers that read alike ("geocentric = 89.999;  reduced = 89.999" for 89.99899326 and
    // 89.99899664) are written with the digits that tell them apart, as the bars of them are.
    const std::optional<double> a = fig_json_finite(first.value), b = fig_json_finite(second.value);
    if (out.second && a && b && *a != *b) {
      const unsigned digits = fig_apart_digits(std::array{*a, *b});
      const auto respell = [&](std::string& line, double x) {
        const std::string alike = fig_answer_number_text(x);
        const std::size_t at = line.find(" = " + alike);
        if (at != std::string::npos) line.replace(at + 3, alike.size(), fig_measure_text(x, digits));
      };
      if (digits > 6) {
        respell(out.first, *a);
        respell(*out.second, *b);
      }
    }
    return out;
  };
  if (other_number) {
    // The number goes in front when the two do not fit, so that it stays whole; the list after it keeps the
    // whole items the rest of the row holds, for a cut inside one writes another number ("3.568…" for
    // 3.56812). With no room for one item after it, the list alone; a text after it is cut at its end.
    const auto [first, o] = lines(*v0, *other_number);
    if (fits_above(joined(first, *o))) {
      h = joined(first, *o);
    } else {
      const double rest = k_top_note_room - fig_text_width(joined(*o, ""), k_mark_font);
      const std::string shorter = lines(*v0, *other_number, rest).first;
      h = fits_above(joined(*o, shorter)) ? joined(*o, shorter) : v0->value.is_array() ? first : joined(*o, first);
    }
  } else {
    for (const FigValue& v : values) {
      if (v.name == v0->name) continue;
      const auto [first, o] = lines(*v0, v);
      if (!o) continue;
      if (fits_above(joined(first, *o))) h = joined(first, *o);
      break;
    }
  }
  return h;  // cut to the room it is drawn in
}

std::optional<std::pair<double, double>> fig_angle_range(InputAngle angle) {
  switch (angle) {
    case InputAngle::None: return std::nullopt;
    case InputAngle::Latitude: return std::pair{-90.0, 90.0};
    case InputAngle::Longitude: return std::pair{-180.0, 180.0};
    case InputAngle::Azimuth: return std::pair{0.0, 360.0};
    case InputAngle::Signed: return std::pair{-360.0, 360.0};
  }
  return std::nullopt;
}

std::vector<FigInputInfo> fig_plan_input_infos(const Model& model, std::string_view key) {
  std::vector<FigInputInfo> infos;
  if (const Capability* cap = pack_capability(model, key)) {
    infos.reserve(cap->inputs.size());
    for (const InputSpec& spec : cap->inputs) {
      FigInputInfo info;
      if (spec.min) info.minimum = spec.min->value;
      if (spec.max) info.maximum = spec.max->value;
      if (const std::optional<std::pair<double, double>> angle = fig_angle_range(spec.angle)) {
        if (!spec.min) info.minimum = angle->first;
        if (!spec.max) info.maximum = angle->second;
      }
      info.declaration = spec;
      info.symbol = spec.symbol;
      info.label = fig_meaning_read(*cap, spec.meaning);
      if (!spec.type.empty()) info.type = spec.type;
      info.unit = pack_kind_unit(model, spec.kind);
      info.choices = info.type == "boolean" ? std::vector<std::string>{"true", "false"} : spec.choices;
      infos.push_back(std::move(info));
    }
    return infos;
  }
  if (const Relation* relation = pack_relation(model, key))
    for (const RelationSymbol& symbol : relation->symbols) {
      FigInputInfo info;
      info.symbol = symbol.name;
      info.label = symbol.desc;
      info.unit = pack_kind_unit(model, symbol.kind);
      infos.push_back(std::move(info));
    }
  return infos;
}

// --- Model figures ---

std::vector<Figure> fig_keep_model_figures(std::vector<Figure> figures) {
  std::vector<Figure> kept;
  for (Figure& figure : figures) {
    if (kept.size() == k_model_figures_max) break;
    const std::string_view svg = figure.svg;
    if (svg.find("NaN") != std::string_view::npos || svg.find("inf\"") != std::string_view::npos ||
        svg.find("=\"inf") != std::string_view::npos)
      continue;
    kept.push_back(std::move(figure));
  }
  return kept;
}

// --- Plan ---

FigPlanState fig_plan_state(const Model& model, std::string_view key, const Answer& answer,
                            std::span<const NamedInput> inputs) {
  FigPlanState plan;
  plan.values = fig_answer_values(model, key, answer);
  if (plan.values.empty()) return plan;
  if (const Capability* cap = pack_capability(model, key))
    plan.primary_name = cap->primary;
  else
    plan.primary_name = answer.target.value_or("");
  plan.references = fig_plan_references(plan.values, plan.primary_name);
  plan.text_value = fig_plan_text_value(plan.values);
  plan.headline = fig_plan_headline(plan.values, plan.primary_name, plan.references);
  plan.input_infos = fig_plan_input_infos(model, key);
  plan.request_inputs = inputs;
  return plan;
}

namespace {

// The points of a further curve out of the `left` solves: three fifths of them, at least 9 (fewer when
// fewer are left) and at most 29, for later curves share the canvas's attention with the first; none
// under 5, too few to show a shape.
constexpr std::uint64_t k_further_curve_share_of_five = 3;
constexpr std::uint64_t k_further_curve_least = 9;
constexpr std::uint64_t k_further_curve_most = 29;
constexpr std::uint64_t k_further_curve_min = 5;
// Further curves over the inputs after the first drawn one: at most this many tries.
constexpr std::size_t k_further_curve_tries = 2;
// Of the optional figures (graph, points, roots, series, matrix, bars), the first this many that exist.
constexpr std::size_t k_optional_figures_kept = 2;

std::uint64_t further_curve_points(std::uint64_t left) {
  return std::max<std::uint64_t>(left * k_further_curve_share_of_five / 5, std::min<std::uint64_t>(left, k_further_curve_least));
}

// The engine's figures as they are built, each with the inputs' sentence.
struct EngineFigures {
  std::string sentence;
  std::string hyphen_key;
  std::vector<Figure> figures;
  void push(std::string_view kind, std::optional<FigSketch> sketch) {
    fig_push(sentence, hyphen_key, figures, kind, std::move(sketch));
  }
};

const char* curve_kind(const SweepInput& sweep) { return sweep.entry ? "sensitivity" : "curve"; }

// The optional figures, all built before any is pushed; the first k_optional_figures_kept that exist
// are kept.
void push_optional_figures(EngineFigures& out, FigBudget& budget, const FigPlanState& plan,
                           const std::vector<SweepInput>& sweeps) {
  std::pair<const char*, std::optional<FigSketch>> optional_figures[] = {
      {"graph", fig_build_graph(plan)},
      {"points", fig_build_points(plan)},
      {"complex", fig_plan_complex_roots(budget, plan, sweeps.empty() ? nullptr : &sweeps.front())},
      {"series", fig_build_series(plan)},
      {"matrix", fig_build_matrix(plan)},
      {"bars", fig_build_value_bars(plan, 2)},
      {"series", fig_letter_shift_bars(plan)},
  };
  std::size_t pushed = 0;
  for (auto& [kind, sketch] : optional_figures) {
    if (pushed == k_optional_figures_kept) break;
    if (!sketch) continue;
    out.push(kind, std::move(sketch));
    ++pushed;
  }
}

// Further curves over the inputs after the first drawn curve, while few figures are there: the first
// that draws ends the tries.
void push_further_curves(EngineFigures& out, FigBudget& budget, const FigPlanState& plan,
                         const std::vector<SweepInput>& sweeps, std::size_t from) {
  for (std::size_t i = from; i < sweeps.size() && i < from + k_further_curve_tries && out.figures.size() <= 2; ++i) {
    const std::uint64_t count = further_curve_points(fig_budget_remaining(budget));
    std::optional<FigSketch> curve;
    if (count >= k_further_curve_min)
      curve = fig_build_curve(budget, plan, sweeps[i], std::min<std::uint64_t>(count, k_further_curve_most));
    const bool drawn = curve.has_value();
    out.push(curve_kind(sweeps[i]), std::move(curve));
    if (drawn) break;
  }
}

// The engine's own figures in their order: the first curve, choice bars, truth tables and Punnett
// squares, two optional figures, the decision grid, further curves; then, while few are there, the
// prefix series and the bars that fall back on the answer.
void build_engine_figures(EngineFigures& out, FigBudget& budget, const FigPlanState& plan, bool model_drew) {
  std::vector<SweepInput> sweeps = fig_rank_sweep_inputs(plan, budget);

  // The first curve, over the input that moves the answer most.
  bool first_curve = false;
  if (!fig_budget_open(budget)) {
    sweeps.clear();
  } else if (!sweeps.empty()) {
    std::optional<FigSketch> curve =
        fig_build_curve(budget, plan, sweeps.front(), first_curve_points(fig_budget_remaining(budget)));
    first_curve = curve.has_value();
    out.push(curve_kind(sweeps.front()), std::move(curve));
  }

  if (!plan.references.empty()) out.push("bars", fig_choice_bars(plan, budget));
  out.push("truth", fig_build_truth(budget, plan));
  for (std::optional<FigSketch>& sketch : fig_build_punnett(budget, plan)) {
    if (!sketch) break;
    out.push("punnett", std::move(sketch));
  }
  push_optional_figures(out, budget, plan, sweeps);

  // The decision grid over the first two inputs, when the first has a text answer to shade by.
  if (sweeps.size() >= 2) {
    const SweepInput& a = sweeps[0];
    const SweepInput& b = sweeps[1];
    if (a.text_output && !a.entry && !b.entry && !a.text && !b.text)
      out.push("decision", fig_build_grid2(budget, plan, a, b));
  }

  const std::size_t s = first_curve ? 1 : 0;
  if (sweeps.size() > s) {
    if (out.figures.size() >= 3) return;
    push_further_curves(out, budget, plan, sweeps, s);
  }
  if (out.figures.size() >= 2) return;

  if (!plan.references.empty() && !plan.references.front().index)
    out.push("series", fig_build_prefix_series(budget, plan));
  if (out.figures.size() < 2) out.push("bars", fig_build_answer_bars(plan, 2));
  if (out.figures.empty() && !model_drew) out.push("bars", fig_build_value_bars(plan, 1));
  if (out.figures.empty()) out.push("bars", fig_build_answer_bars(plan, 1));
}

}  // namespace

std::vector<Figure> fig_plan(const Model& model, const std::string& key, std::span<const NamedInput> inputs,
                             const std::optional<std::string>& target, std::optional<std::uint64_t> budget_cap,
                             std::optional<double> ms, std::optional<AnswerMemoHit> memo, bool clock) {
  // Read: the answer (the memo's when it holds one), then what the plan draws from.
  FigBudget budget = fig_budget_new(model, key, target, budget_cap, ms, clock);
  std::optional<Answer> answer;
  if (memo && memo->answer.outcome == Outcome::Solved) {
    budget.reference_work = std::max(memo->work, k_fig_reference_work_min);
    answer = std::move(memo->answer);
  } else {
    answer = fig_budget_solve(budget, inputs);
    if (!answer) return {};
  }
  const FigPlanState plan = fig_plan_state(model, key, *answer, inputs);
  if (plan.values.empty()) return {};

  // The model's own figures first, then the engine's.
  std::vector<Figure> out;
  if (model.figure_dispatcher) {
    FigureContext context{&model, key, inputs, &*answer, target, 0, 400};
    out = fig_keep_model_figures(model.figure_dispatcher(context));
  }
  // The clock counts the engine's own figures only.
  budget.start = std::chrono::steady_clock::now();
  EngineFigures engine{fig_input_list_text(inputs), fig_hyphen_key(key), {}};
  build_engine_figures(engine, budget, plan, !out.empty());

  for (Figure& f : engine.figures) out.push_back(std::move(f));
  return out;
}

}  // namespace telvar
