// The curve figure: the answer re-solved along one varied number, every other input as entered, drawn as
// lines over that number with the user's own point marked and, when a short text answer changes along
// the way, the x axis shaded by it.
//
// --- Records ---
// --- Exploring ---
// --- Drawing ---

#include "kinds.h"

#include <algorithm>
#include <cmath>

#include "base/num.h"
#include "base/unicode.h"
#include "budget.h"
#include "charts.h"
#include "values.h"

namespace telvar {

namespace {

constexpr std::size_t k_step_out_reach = 400;
constexpr std::size_t k_step_out_data = 16;
constexpr std::size_t k_step_out_attempts_min = 24;
constexpr std::uint64_t k_refine_min = 8;
constexpr std::uint64_t k_refine_max = 25;
constexpr std::size_t k_shades_max = 4;

// --- Records ---

struct FigCurveSample {
  std::vector<std::optional<double>> values;  // one per value reference
  double x = 0.0;
  std::optional<std::string> shade;

  bool has_data() const {
    return shade || std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
  }
};

bool near_value(double s, double x) { return std::fabs(s - x) <= std::max(std::fabs(x), 1e-300) * 1e-12; }

std::string unit_part(std::string_view unit) {
  if (unit.empty() || unit == "1") return {};
  return " " + std::string(unit);
}

struct Explorer {
  FigBudget& budget;
  const FigPlanState& plan;
  const SweepInput& sweep;
  std::vector<FigCurveSample> records;
  std::vector<double> too_long;

  FigCurveSample sample_of(std::span<const FigValue> values, double x) const {
    FigCurveSample s;
    s.x = x;
    s.values.reserve(sweep.watched.size());
    for (const FigValueRef& ref : sweep.watched) s.values.push_back(fig_value_number(values, ref));
    s.shade = fig_named_value_short_text(values, sweep.text_output);
    return s;
  }

  FigCurveSample user_sample() const { return sample_of(plan.values, sweep.value); }

  void resolve(double v) {
    const std::optional<Answer> answer =
        fig_budget_solve(budget, fig_vary_input_value(plan.request_inputs, sweep, v));
    if (answer) {
      records.push_back(sample_of(fig_answer_values(*budget.model, budget.key, *answer), v));
    } else if (budget.limit_reached) {
      too_long.push_back(v);
    } else {
      FigCurveSample empty;
      empty.x = v;
      empty.values.assign(sweep.watched.size(), std::nullopt);
      records.push_back(std::move(empty));
    }
  }

  bool explored(double s) const {
    return std::any_of(records.begin(), records.end(), [s](const FigCurveSample& r) { return r.x == s; }) ||
           std::find(too_long.begin(), too_long.end(), s) != too_long.end();
  }

  void sort() {
    std::stable_sort(records.begin(), records.end(),
                     [](const FigCurveSample& a, const FigCurveSample& b) { return a.x < b.x; });
  }

  std::size_t with_data() const {
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(),
                                                  [](const FigCurveSample& r) { return r.has_data(); }));
  }

  // --- Exploring ---

  void step_out(std::size_t count) {
    records.push_back(user_sample());
    const std::size_t attempts_max = 4 * std::max(count, k_step_out_attempts_min);
    std::size_t attempts = 0;
    const double x = sweep.value;
    for (std::size_t d = 1; d <= k_step_out_reach; ++d) {
      for (const double v : {x - static_cast<double>(d), x + static_cast<double>(d)}) {
        if (attempts >= attempts_max || with_data() >= k_step_out_data || !fig_budget_open(budget)) {
          sort();
          return;
        }
        if ((sweep.minimum && v < *sweep.minimum) || (sweep.maximum && v > *sweep.maximum)) continue;
        resolve(v);
        ++attempts;
      }
    }
    sort();
  }

  void sample_pass(std::span<const double> samples) {
    const double x = sweep.value;
    for (const std::size_t index : fig_bisection_order(samples.size())) {
      const double s = samples[index];
      if (explored(s)) continue;
      if (near_value(s, x)) {
        // The user's own point is taken once, from the answer.
        if (!explored(x)) records.push_back(user_sample());
        continue;
      }
      if (!fig_budget_open(budget)) continue;
      resolve(s);
    }
    sort();
  }

  // When fewer than half the values answered, spend more samples on the stretch that did.
  void refine() {
    const std::size_t n = records.size();
    const std::size_t k = with_data();
    if (k < 1 || 2 * k >= n) return;
    const std::uint64_t r = fig_budget_remaining(budget);
    if (r < k_refine_min) return;
    std::size_t i = 0;
    while (!records[i].has_data()) ++i;
    std::size_t j = n - 1;
    while (!records[j].has_data()) --j;
    const double lo = records[i == 0 ? 0 : i - 1].x;
    const double hi = records[std::min(j + 1, n - 1)].x;
    const std::uint64_t m = std::min(std::max(std::min(r, k_refine_min), r / 2), k_refine_max);
    std::vector<double> samples;
    for (std::uint64_t q = 1; q < m; ++q)
      samples.push_back(lo + static_cast<double>(q) * (hi - lo) / static_cast<double>(m));
    sample_pass(samples);
  }
};

// --- Drawing ---

std::string y_axis_label(const FigPlanState& plan, const SweepInput& sweep, std::size_t series) {
  if (series == 0) return {};
  const FigValueRef& ref = sweep.watched.front();
  const FigValue* first = nullptr;
  for (const FigValue& v : plan.values)
    if (v.name == ref.name) {
      first = &v;
      break;
    }
  if (sweep.watched.size() == 1 || series == 1) {
    std::string label = fig_value_label(plan.values, ref);
    if (unicode::utf8_count(label) < 35) return label;
    const std::string unit = first && !first->unit.empty() && first->unit != "1" ? " (" + first->unit + ")" : "";
    // Too long: the meaning's head in words, else (no meaning, or still too long) the symbol.
    if (first && !first->label.empty()) {
      label = fig_capitalize(fig_label_before_paren(first->label));
      if (ref.index) label += ", entry " + std::to_string(*ref.index + 1);
      label += unit;
      if (unicode::utf8_count(label) < 35) return label;
    }
    label = fig_reader_name(plan.values, ref, 34 - std::min<std::size_t>(unicode::utf8_count(unit), 20)) + unit;
    return label;
  }
  if (!ref.index && first && !first->unit.empty() && first->unit != "1") return "Value (" + first->unit + ")";
  return "Value";
}

}  // namespace

std::optional<FigSketch> fig_build_curve(FigBudget& budget, const FigPlanState& plan, const SweepInput& sweep,
                                         std::size_t count) {
  if (sweep.watched.empty() && !sweep.text_output) return std::nullopt;
  const bool discrete = sweep.whole_number || sweep.step.has_value();
  const double x = sweep.value;

  Explorer ex{budget, plan, sweep, {}, {}};
  if (sweep.step_out) {
    ex.step_out(count);
  } else {
    ex.sample_pass(fig_sweep_samples(sweep, std::max<std::size_t>(count, 3)));
    if (!sweep.whole_number && !sweep.step && !sweep.allowed_values) ex.refine();
  }
  const std::vector<FigCurveSample>& records = ex.records;

  if (ex.with_data() < (discrete ? 2u : 3u)) return std::nullopt;

  std::vector<std::string> shades;
  for (const FigCurveSample& r : records)
    if (r.has_data() && r.shade && std::find(shades.begin(), shades.end(), *r.shade) == shades.end())
      shades.push_back(*r.shade);
  const bool shading = shades.size() >= 2 && shades.size() <= k_shades_max;

  bool flat = true;
  {
    double lo = 0.0, hi = 0.0;
    for (const FigCurveSample& r : records) {
      if (!r.has_data()) continue;
      for (const std::optional<double>& v : r.values) {
        if (!v) continue;
        if (flat) {
          lo = hi = *v;
          flat = false;
        }
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
      }
    }
    if (!flat) flat = std::max(std::fabs(lo), std::fabs(hi)) * 1e-12 >= hi - lo;
  }
  if (flat && !shading) return std::nullopt;

  double data_low = 0.0, data_high = 0.0;
  std::size_t data_count = 0;
  for (const FigCurveSample& r : records) {
    if (!r.has_data()) continue;
    data_low = data_count == 0 ? r.x : std::min(data_low, r.x);
    data_high = data_count == 0 ? r.x : std::max(data_high, r.x);
    ++data_count;
  }
  const double span_low = std::min(data_low, x);
  const double span_high = std::max(data_high, x);
  std::vector<const FigCurveSample*> drawn;
  for (const FigCurveSample& r : records)
    if (r.x >= span_low && r.x <= span_high) drawn.push_back(&r);

  std::vector<FigLineSeries> series;
  if (!flat) {
    for (std::size_t k = 0; k < sweep.watched.size(); ++k) {
      FigLineSeries line;
      line.name = fig_reader_name(plan.values, sweep.watched[k], 28);
      std::size_t present = 0;
      for (const FigCurveSample* r : drawn) {
        if (r->values[k]) {
          line.points.push_back(FigPoint{r->x, *r->values[k]});
          ++present;
        } else {
          line.points.push_back(std::nullopt);
        }
      }
      if (present >= 2) series.push_back(std::move(line));
    }
  }

  std::vector<FigBandEntry> bands;
  if (shading)
    for (const FigCurveSample* r : drawn) bands.push_back({r->x, r->shade});

  std::optional<double> user_y;
  if (!sweep.watched.empty()) user_y = fig_value_number(plan.values, sweep.watched.front());
  const std::string y_label = y_axis_label(plan, sweep, series.size());
  const std::string name = fig_sweep_name(sweep);
  std::optional<FigPoint> mark;
  std::string mark_label;
  if (!flat && user_y) {
    mark = FigPoint{x, *user_y};
    // In the axes' plain digits, so that the note reads as the ticks beside it do.
    mark_label = fig_entry_label(sweep.watched.front()) + " = " + fig_answer_number_text(*user_y) + " at " + name +
                 " = " + fig_measure_text(x, 4);
  }

  FigSketch sketch;
  sketch.body = fig_line_chart(series, bands, span_low, span_high, fig_axis_label(sweep), y_label, mark,
                               mark_label, plan.headline, discrete, sweep.positive);

  std::string subject;
  if (!sweep.watched.empty() && !flat)
    subject = fig_value_label(plan.values, sweep.watched.front());
  else if (sweep.text_output)
    subject = fig_value_label_or_name(plan.values, *sweep.text_output);
  sketch.title = fig_capitalize(fig_cut_text(fig_label_before_paren(subject), 60)) + " as " +
                 fig_label_mid_sentence(fig_cut_text(sweep.label, 50)) + " varies";

  const std::string units = unit_part(sweep.unit);
  const auto input_text = [](double v) { return fig_measure_text(v, 4); };
  std::string& caption = sketch.caption;
  caption = fig_capitalize(fig_label_before_paren(subject)) + " as " + name + " runs from " + input_text(data_low) +
            " to " + input_text(data_high) + units +
            ", every other input as you entered it (" + std::to_string(data_count) + " solutions).";
  const std::size_t missing = static_cast<std::size_t>(
      std::count_if(drawn.begin(), drawn.end(), [](const FigCurveSample* r) { return !r->has_data(); }));
  if (missing > 0)
    caption += " Values in this range where the inputs admit no answer (" + std::to_string(missing) + " of " +
               std::to_string(drawn.size()) + ") are left out.";
  const std::size_t slow = static_cast<std::size_t>(std::count_if(
      ex.too_long.begin(), ex.too_long.end(), [&](double v) { return v >= span_low && v <= span_high; }));
  if (slow > 0)
    caption += " " + std::to_string(slow) + (slow == 1 ? " value" : " values") +
               " that would take too long to compute here " + (slow == 1 ? "is" : "are") + " left out.";
  if (mark)
    caption += " Marked: your " + name + " = " + input_text(x) + units + " gives " +
               fig_entry_label(sweep.watched.front()) + " = " + fig_answer_number_text(*user_y) + ".";
  if (shading) {
    caption += " Shaded by " + fig_label_mid_sentence(fig_value_label_or_name(plan.values, *sweep.text_output)) + ": ";
    for (std::size_t i = 0; i < shades.size(); ++i) caption += (i ? ", " : "") + shades[i];
    caption += ".";
  }
  return sketch;
}

}  // namespace telvar
