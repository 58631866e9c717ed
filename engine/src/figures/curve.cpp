// The curve figure: the answer re-solved along one varied number, every other input as entered, drawn as
// lines over that number with the user's own point marked and, when a short text answer changes along
// the way, the x axis shaded by it.
//
// --- Records ---
// --- Exploring ---
// --- Testing the grid ---
// --- Drawing ---

#include "kinds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <utility>

#include "base/num.h"
#include "base/unicode.h"
#include "budget.h"
#include "charts.h"
#include "plot_kit.h"
#include "solve/explain.h"
#include "values.h"

namespace telvar {

namespace {

constexpr std::size_t k_step_out_reach = 400;
constexpr std::size_t k_step_out_data = 16;
constexpr std::size_t k_step_out_attempts_min = 24;
constexpr std::uint64_t k_refine_min = 8;
constexpr std::uint64_t k_refine_max = 25;
constexpr std::size_t k_shades_max = 4;
// A sweep is tested by solving one point inside each of this many stretches of its sample grid, at
// these shares of the stretch. Irrational shares: output repeating a whole number of times over a
// stretch looks straight at its middle (and at a third), never at all of these.
constexpr std::size_t k_bend_stretches = 4;
constexpr std::array<double, k_bend_stretches> k_bend_at = {0.3819660113, 0.2928932188, 0.4142135624, 0.3183098862};
// A test point off its stretch's chord by more than this share of the output's spread bends.
constexpr double k_bend_share = 0.05;
// Output that repeats faster than the samples: the window around the user's value shrinks by this
// factor at most this many times until its stretches run straight.
constexpr double k_narrowing = 8.0;
constexpr int k_narrowings_max = 6;
// Two neighbouring samples whose output differs by more than this share of its spread may hold a jump (a
// wrap of a sawtooth, a step): the stretch is halved this many times, keeping the half that changes more,
// and a jump that stays as large is drawn as a break between samples that close on it from both sides.
constexpr double k_jump_share = 0.5;
constexpr int k_jump_halvings = 12;
constexpr std::size_t k_jumps_max = 8;
// An output in steps: up to this many steps are closed in on, each to this share of the sweep.
constexpr std::size_t k_steps_max = 32;
constexpr double k_step_pixels = 800.0;
// An output moves within a span when it changes by this share of its size there.
constexpr double k_moves_share = 0.01;
// A whole-number sweep goes on past an end of its range with an answer for at most this many numbers.
constexpr std::size_t k_whole_reach = 4;
// Fewer answered samples than the grid that tests a curve for bends: no line joins them.
constexpr std::size_t k_line_samples_min = 2 * k_bend_stretches + 1;
// The share of a change that a halving of its stretch keeps, above which the change is one step.
constexpr double k_step_whole = 0.75;

// --- Records ---

struct FigCurveSample {
  std::vector<std::optional<double>> values;  // one per value reference
  double x = 0.0;
  std::optional<std::string> shade;
  bool too_long = false;  // a test solve that ran into its limit
  bool break_before = false;  // the output jumps between the sample before and this one: no line joins them

  bool has_number() const {
    return std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
  }
  bool has_data() const { return shade || has_number(); }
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
  std::vector<FigCurveSample> tests;  // solved to test the grid, drawn only where a sample falls on one

  FigCurveSample sample_of(std::span<const FigValue> values, double x) const {
    FigCurveSample s;
    s.x = x;
    s.values.reserve(sweep.watched.size());
    for (const FigValueRef& ref : sweep.watched) s.values.push_back(fig_value_number(values, ref));
    s.shade = fig_named_value_short_text(values, sweep.text_output);
    return s;
  }

  FigCurveSample user_sample() const { return sample_of(plan.values, sweep.value); }

  FigCurveSample solved(double v) {
    const std::optional<Answer> answer =
        fig_budget_solve(budget, fig_vary_input_value(plan.request_inputs, sweep, v));
    if (answer) return sample_of(fig_answer_values(*budget.model, budget.key, *answer), v);
    FigCurveSample empty;
    empty.x = v;
    empty.values.assign(sweep.watched.size(), std::nullopt);
    empty.too_long = budget.limit_reached;
    return empty;
  }

  void keep(FigCurveSample sample) {
    if (sample.too_long)
      too_long.push_back(sample.x);
    else
      records.push_back(std::move(sample));
  }

  void resolve(double v) {
    const auto tested = std::find_if(tests.begin(), tests.end(), [v](const FigCurveSample& t) { return t.x == v; });
    if (tested != tests.end()) {
      keep(std::move(*tested));
      tests.erase(tested);
      return;
    }
    keep(solved(v));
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
      const bool tested =
          std::any_of(tests.begin(), tests.end(), [s](const FigCurveSample& t) { return t.x == s; });
      if (!tested && !fig_budget_open(budget)) continue;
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
      samples.push_back(fig_between(lo, hi, static_cast<double>(q), static_cast<double>(m)));
    sample_pass(samples);
  }

  // The output of sample r that changes most, as a share of its spread, from sample a to sample b; the
  // share and its index.
  static std::pair<double, std::size_t> largest_change(const FigCurveSample& a, const FigCurveSample& b,
                                                       std::span<const double> spread) {
    std::pair<double, std::size_t> best{0.0, 0};
    for (std::size_t k = 0; k < spread.size(); ++k) {
      const std::optional<double>&fa = a.values[k], &fb = b.values[k];
      if (!fa || !fb || !(spread[k] > 0.0)) continue;
      const double share = std::fabs(*fb - *fa) / spread[k];
      if (share > best.first) best = {share, k};
    }
    return best;
  }

  // Jumps between neighbouring samples found and closed in on: the samples either side of each are kept,
  // the later one marked so that no line is drawn across the jump, and the output's last value before a
  // wrap shows as nearly its peak. A change that divides as its stretch is halved is no jump: a line joins
  // it. Wherever a change was not closed in on (past the jumps allowed, or the solves ran out) the line
  // breaks, for a line across it would show values the output may never take.
  void close_on_jumps() {
    const std::vector<double> spread = spreads();
    // An output that holds its value between most neighbours moves in steps, and so does one whose values
    // stand on a ladder (whole numbers, multiples of one rung): every change is tested, however small.
    std::size_t held = 0, moved = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
      if (!records[i].has_number() || !records[i - 1].has_number()) continue;
      ++(largest_change(records[i - 1], records[i], spread).first > 0.0 ? moved : held);
    }
    const bool ladder = steps_between() || whole_valued();
    const bool stepped = ladder || held > moved;
    // A step is closed in on until it spans under a pixel's worth of the sweep. On a ladder, a change that
    // still spans a pixel of the output's height once closed in on is a step; one that thins below a pixel
    // as its stretch is halved is a run of steps too fine to draw apart, and a line shows it as it looks.
    const double fine = records.empty() ? 0.0 : (records.back().x - records.front().x) / k_step_pixels;
    const double pixel = 1.0 / k_plot_frame.height();
    const std::size_t jumps_max = stepped ? k_steps_max : k_jumps_max;
    std::size_t closed = 0;
    // Stretches already looked at, by their ends: a closed-in jump adds two new stretches beside it, which a
    // further round looks at in turn.
    std::vector<std::pair<double, double>> seen;
    for (bool added = true; added;) {
      added = false;
      struct Found {
        FigCurveSample a, b;
        bool step = true;  // false: a steep run of fine steps
      };
      std::vector<Found> found;
      for (std::size_t i = 1; i < records.size(); ++i) {
        const std::pair<double, double> ends{records[i - 1].x, records[i].x};
        if (records[i].break_before || std::find(seen.begin(), seen.end(), ends) != seen.end()) continue;
        const auto [share, k] = largest_change(records[i - 1], records[i], spread);
        if (share <= (stepped ? 0.0 : k_jump_share)) continue;
        seen.push_back(ends);
        if (closed >= jumps_max || !fig_budget_open(budget)) {
          records[i].break_before = true;
          continue;
        }
        // Copies, closed in on below: a solve may add to the records.
        FigCurveSample a = records[i - 1], b = records[i];
        const double jump = std::fabs(*b.values[k] - *a.values[k]);
        // The change left between a and b, and before the last halving.
        double left = jump, before = jump;
        bool kept = true;
        bool closer = true;  // the jump could be closed in on as far as it needs
        for (int h = 0; h < k_jump_halvings && kept && !(stepped && b.x - a.x < fine); ++h) {
          // The solves ran out before the jump was closed in on: it still breaks the line, between the
          // samples nearest to it so far.
          if (!fig_budget_open(budget)) {
            closer = false;
            break;
          }
          FigCurveSample mid = solved(std::midpoint(a.x, b.x));
          if (mid.too_long || !mid.values[k] || mid.x <= a.x || mid.x >= b.x) break;
          const bool to_left = std::fabs(*mid.values[k] - *a.values[k]) >= std::fabs(*b.values[k] - *mid.values[k]);
          (to_left ? b : a) = std::move(mid);
          before = left;
          left = std::fabs(*b.values[k] - *a.values[k]);
          kept = ladder ? left >= pixel * spread[k] : left > k_jump_share * jump;
        }
        // On a ladder, a change closed in on to under a pixel of the sweep is a step when the last halving
        // kept it whole (or nearly); one that still halved with its stretch is a steep run of fine steps,
        // which the line shows as it looks: its ends are kept, joined, and the stretches beside them looked
        // at in turn.
        if (kept) found.push_back({std::move(a), std::move(b), !closer || !(ladder && left <= k_step_whole * before)});
      }
      closed += static_cast<std::size_t>(
          std::count_if(found.begin(), found.end(), [](const Found& f) { return f.step; }));
      for (auto& [a, b, step] : found) {
        b.break_before = step;
        seen.emplace_back(a.x, b.x);
        for (FigCurveSample* side : {&a, &b}) {
          const auto same = std::find_if(records.begin(), records.end(),
                                         [&](const FigCurveSample& r) { return r.x == side->x; });
          if (same != records.end()) {
            same->break_before = same->break_before || side->break_before;
          } else {
            records.push_back(std::move(*side));
            added = true;
          }
        }
      }
      sort();
    }
  }

  // Whether every output takes whole values only, and some more than one: over a continuous sweep such an
  // output can change only by jumps (a count of kept vertices is a staircase, never a ramp).
  // The test solves at odd places inside the stretches count too: a ratio of large numbers (4e13) is
  // whole at evenly spaced samples and fractional between them.
  bool whole_valued() const {
    bool changes = false;
    for (std::size_t k = 0; k < sweep.watched.size(); ++k) {
      const std::vector<double> values = distinct_values(k);
      for (const double v : values)
        if (!(std::fabs(v) < 9.0e15) || v != std::floor(v)) return false;
      if (values.size() >= 2 && !rungs_show(values)) return false;
      changes = changes || values.size() >= 2;
    }
    return changes;
  }

  // Output k's distinct finite values among every sample solved so far, ascending.
  std::vector<double> distinct_values(std::size_t k) const {
    std::vector<double> values;
    for (const std::vector<FigCurveSample>* list : {&records, &tests})
      for (const FigCurveSample& r : *list)
        if (r.values[k] && std::isfinite(*r.values[k])) values.push_back(*r.values[k]);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
  }

  // Whether steps as large as the least difference between two of the values would stand a pixel apart on
  // the plot: more rungs than the plot has pixels of height is a staircase no one could see as one (a scale
  // denominator of 4e13 kept to 12 digits, a tile row among millions), and is drawn as the curve it looks.
  static bool rungs_show(std::span<const double> ascending) {
    double rung = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < ascending.size(); ++i) rung = std::min(rung, ascending[i] - ascending[i - 1]);
    return (ascending.back() - ascending.front()) / rung <= k_plot_frame.height();
  }

  // Whether the output moves in steps although most neighbours differ (a staircase sampled coarser than
  // its treads): every value solved so far, the test solves at odd places inside the stretches included,
  // lies on one ladder (whole multiples of the smallest difference between two of them), with a few rungs.
  // A smooth output puts its test solves off the ladder of its evenly spaced samples. No solve is spent.
  bool steps_between() const {
    bool tested = false;
    for (std::size_t k = 0; k < sweep.watched.size(); ++k) {
      const std::vector<double> values = distinct_values(k);
      if (values.size() < 3) continue;
      // Past that many rungs any values would pass for a ladder within the rounding allowed below.
      if (!rungs_show(values)) return false;
      double rung = std::numeric_limits<double>::infinity();
      for (std::size_t i = 1; i < values.size(); ++i) rung = std::min(rung, values[i] - values[i - 1]);
      for (const double v : values) {
        const double steps = (v - values.front()) / rung;
        if (std::fabs(steps - std::round(steps)) > 1e-6 * std::max(1.0, steps)) return false;
      }
      tested = true;
    }
    return tested && std::any_of(tests.begin(), tests.end(), [](const FigCurveSample& t) { return t.has_data(); });
  }

  // A whole-number sweep that reached an end of its range with an answer there looks a few whole numbers
  // past it for where the answers end: the range is a guess round the user's value, and the valid values
  // may end just past it (7 facilities among 7 candidates where the range stopped at 6). Those are kept
  // when the answers end within reach; an input valid far beyond keeps the range it had.
  void extend_whole(double low, double high, std::span<const double> samples) {
    if (samples.empty()) return;
    for (const double direction : {1.0, -1.0}) {
      double end = direction > 0 ? high : low;
      if (end != (direction > 0 ? samples.back() : samples.front())) continue;
      const std::size_t before = records.size();
      bool ended = false;
      for (std::size_t k = 0; k <= k_whole_reach && !ended; ++k) {
        const auto at =
            std::find_if(records.begin(), records.end(), [end](const FigCurveSample& r) { return r.x == end; });
        const double next = end + direction;
        if (at == records.end() || !at->has_data()) {
          ended = k > 0;
          break;
        }
        if ((sweep.minimum && next < *sweep.minimum) || (sweep.maximum && next > *sweep.maximum)) break;
        if (!fig_budget_open(budget)) break;
        resolve(next);
        end = next;
      }
      if (!ended) records.resize(before);
    }
    sort();
  }

  // --- Testing the grid ---

  // The sample at v: the user's own, one already solved, or a new test solve; nothing once the budget
  // is spent.
  std::optional<FigCurveSample> sample_at(double v) {
    if (near_value(v, sweep.value)) return user_sample();
    for (const std::vector<FigCurveSample>* list : {&records, &tests})
      for (const FigCurveSample& r : *list)
        if (r.x == v) return r;
    if (!fig_budget_open(budget)) return std::nullopt;
    tests.push_back(solved(v));
    return tests.back();
  }

  // Each output's spread over every sample solved so far.
  std::vector<double> spreads() const {
    std::vector<double> low(sweep.watched.size(), 0.0), high(sweep.watched.size(), 0.0);
    std::vector<bool> seen(sweep.watched.size(), false);
    for (const std::vector<FigCurveSample>* list : {&records, &tests})
      for (const FigCurveSample& r : *list)
        for (std::size_t k = 0; k < r.values.size(); ++k) {
          if (!r.values[k] || !std::isfinite(*r.values[k])) continue;
          const double v = *r.values[k];
          low[k] = seen[k] ? std::min(low[k], v) : v;
          high[k] = seen[k] ? std::max(high[k], v) : v;
          seen[k] = true;
        }
    for (std::size_t k = 0; k < low.size(); ++k) high[k] -= low[k];
    return high;
  }

  // How many stretches bend, of a few spread over the grid: a point inside each is solved, and a stretch
  // bends when its point lies off the chord by more than a twentieth of the output's spread. Nothing when
  // fewer than two could be measured. Output repeating faster than the grid bends nearly everywhere; a
  // true step bends only the stretch that holds it.
  // The `between` set takes the stretches halfway between those of the first.
  std::optional<std::size_t> bends(std::span<const double> grid, bool geometric, bool between = false) {
    if (grid.size() < 2 * k_bend_stretches + 1) return std::nullopt;
    struct Stretch {
      FigCurveSample a, mid, b;
      double t = 0.0;
    };
    std::vector<Stretch> stretches;
    for (std::size_t j = 1; j <= k_bend_stretches; ++j) {
      const std::size_t i = between ? (2 * j - 1) * (grid.size() - 1) / (2 * k_bend_stretches + 2)
                                    : j * (grid.size() - 1) / (k_bend_stretches + 1);
      const double a = grid[i], b = grid[i + 1], t = k_bend_at[j - 1];
      const double m = geometric ? a * std::pow(b / a, t) : fig_between(a, b, t, 1);
      // The ends are samples of the grid anyway; the point inside is solved only where both answered.
      std::optional<FigCurveSample> sa = sample_at(a), sb = sample_at(b);
      if (!sa || !sb || !sa->has_data() || !sb->has_data()) continue;
      if (std::optional<FigCurveSample> sm = sample_at(m))
        stretches.push_back({std::move(*sa), std::move(*sm), std::move(*sb), t});
    }
    const std::vector<double> spread = spreads();
    std::size_t measured = 0, bent = 0;
    for (const Stretch& st : stretches) {
      bool known = false, bends = false;
      for (std::size_t k = 0; k < spread.size(); ++k) {
        const std::optional<double>&fa = st.a.values[k], &fm = st.mid.values[k], &fb = st.b.values[k];
        if (!fa || !fm || !fb) continue;
        known = true;
        bends = bends || std::fabs(*fm - ((1 - st.t) * *fa + st.t * *fb)) > k_bend_share * spread[k];
      }
      measured += known;
      bent += bends;
    }
    if (measured < 2) return std::nullopt;
    return bent;
  }

  // Output that bends in two or more tested stretches repeats faster than the grid can show: the window
  // closes in on the user's value until no tested stretch bends, and then keeps the window before it
  // when only one stretch bent there (one step of the repeat, the rest straight). The window, or nothing
  // when the output was not tested or runs straight already; (NaN, NaN) when no window shows it.
  std::optional<std::pair<double, double>> narrowed(std::span<const double> grid, std::size_t count,
                                                    std::pair<double, double> range, bool geometric) {
    if (sweep.watched.empty() || fig_budget_remaining(budget) < grid.size() + k_bend_stretches) return std::nullopt;
    const std::optional<std::size_t> bent = bends(grid, geometric);
    if (!bent || *bent < 2) return std::nullopt;
    const double x = sweep.value;
    const auto [low, high] = range;
    // Half the window, which stays finite for a range past the largest double.
    double half = high / 2 - low / 2;
    std::optional<std::pair<double, double>> one_step;
    for (int level = 0; level < k_narrowings_max; ++level) {
      half /= k_narrowing;
      double a = std::max(low, x - half);
      const double b = std::min(high, a + 2 * half);
      a = std::max(low, b - 2 * half);
      const std::optional<std::size_t> n = bends(fig_sweep_samples_between(sweep, count, a, b), false);
      if (!n) break;
      if (*n == 0) {
        // One bent stretch of four may be one step, or chance: an output repeating a little faster than
        // the grid (a seconds sawtooth 1.3 samples long) bends in most stretches and may miss three of
        // four. The four stretches between them must all run straight for that window to hold one step.
        if (one_step) {
          const std::optional<std::size_t> more =
              bends(fig_sweep_samples_between(sweep, count, one_step->first, one_step->second), false, true);
          if (more && *more == 0) return one_step;
        }
        return std::pair{a, b};
      }
      one_step.reset();
      if (*n == 1) one_step = std::pair{a, b};
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return std::pair{nan, nan};
  }
};

// --- Drawing ---

// Significant digits for the ends of a sweep: 4, or enough that the ends of a narrow stretch far from
// zero read apart.
int reading_digits(double low, double high) {
  const double size = std::max(std::fabs(low), std::fabs(high));
  const double width = high - low;
  if (!(width > 0.0) || !std::isfinite(size) || !std::isfinite(width) || size == 0.0) return 4;
  const double apart = std::floor(std::log10(size)) - std::floor(std::log10(width)) + 2.0;
  return static_cast<int>(std::clamp(apart, 4.0, 15.0));
}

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
    // The longest form that fits along the side of the plot.
    const auto fits = [](const std::string& t) { return fig_text_width(t, k_title_font) <= k_y_title_room; };
    std::string label = fig_value_label(plan.values, ref);
    if (fits(label)) return label;
    const std::string unit = first && !first->unit.empty() && first->unit != "1" ? " (" + first->unit + ")" : "";
    // Too long: the meaning's head in words, else (no meaning, or still too long) the symbol.
    if (first && !first->label.empty()) {
      label = fig_capitalize(fig_label_before_paren(first->label));
      if (ref.index) label += ", entry " + std::to_string(*ref.index + 1);
      label += unit;
      if (fits(label)) return label;
    }
    label = fig_reader_name(plan.values, ref, 34 - std::min<std::size_t>(unicode::utf8_count(unit), 20)) + unit;
    return label;
  }
  if (!ref.index && first && !first->unit.empty() && first->unit != "1") return "Value (" + first->unit + ")";
  return "Value";
}

// A series equal to an earlier one at every sample would be drawn over it and hide it while the legend
// still named it: it is drawn once, under the first one's name with "same as" the other's.
void merge_equal_series(std::vector<FigLineSeries>& series) {
  double low = 0.0, high = 0.0;
  bool any = false;
  for (const FigLineSeries& line : series)
    for (const std::optional<FigPoint>& p : line.points)
      if (p && std::isfinite(p->y)) {
        low = any ? std::min(low, p->y) : p->y;
        high = any ? std::max(high, p->y) : p->y;
        any = true;
      }
  const double tolerance = std::max(high - low, std::max(std::fabs(low), std::fabs(high))) * 1e-9;
  const auto same = [&](const FigLineSeries& a, const FigLineSeries& b) {
    if (a.points.size() != b.points.size()) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i) {
      if (a.points[i].has_value() != b.points[i].has_value()) return false;
      if (a.points[i] && !(std::fabs(a.points[i]->y - b.points[i]->y) <= tolerance)) return false;
    }
    return true;
  };
  for (std::size_t k = 1; k < series.size();) {
    const auto first = std::find_if(series.begin(), series.begin() + static_cast<std::ptrdiff_t>(k),
                                    [&](const FigLineSeries& earlier) { return same(earlier, series[k]); });
    if (first == series.begin() + static_cast<std::ptrdiff_t>(k)) {
      ++k;
      continue;
    }
    first->name += " (same as " + series[k].name + ")";
    series.erase(series.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

// The shades the samples with answers take, each once, in the order first met.
std::vector<std::string> distinct_shades(const std::vector<FigCurveSample>& records) {
  std::vector<std::string> shades;
  for (const FigCurveSample& r : records)
    if (r.has_data() && r.shade && std::find(shades.begin(), shades.end(), *r.shade) == shades.end())
      shades.push_back(*r.shade);
  return shades;
}

// Whether the samples' values are one value, or none, up to rounding: a flat curve shows nothing.
bool values_flat(const std::vector<FigCurveSample>& records) {
  bool flat = true;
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
  return flat || std::max(std::fabs(lo), std::fabs(hi)) * 1e-12 >= hi - lo;
}

// One line a watched output with two or more values among the drawn samples, broken where a sample says
// so or has no value; lines that repeat another are merged into it.
std::vector<FigLineSeries> watched_series(const FigPlanState& plan, const SweepInput& sweep,
                                          std::span<const FigCurveSample* const> drawn) {
  std::vector<FigLineSeries> series;
  for (std::size_t k = 0; k < sweep.watched.size(); ++k) {
    FigLineSeries line;
    line.name = fig_reader_name(plan.values, sweep.watched[k], 28);
    std::size_t present = 0;
    for (const FigCurveSample* r : drawn) {
      if (r->break_before && !line.points.empty()) line.points.push_back(std::nullopt);
      if (r->values[k]) {
        line.points.push_back(FigPoint{r->x, *r->values[k]});
        ++present;
      } else {
        line.points.push_back(std::nullopt);
      }
    }
    if (present >= 2) series.push_back(std::move(line));
  }
  merge_equal_series(series);
  return series;
}

// The least and greatest input of the samples with answers.
std::pair<double, double> answered_span(const std::vector<FigCurveSample>& records) {
  double low = 0.0, high = 0.0;
  bool any = false;
  for (const FigCurveSample& r : records) {
    if (!r.has_data()) continue;
    low = any ? std::min(low, r.x) : r.x;
    high = any ? std::max(high, r.x) : r.x;
    any = true;
  }
  return {low, high};
}

// The caption's sentences on the values left out of the drawn range: those without an answer and those
// that would take too long to compute.
std::string left_out_note(std::span<const FigCurveSample* const> drawn, std::span<const double> too_long,
                          double span_low, double span_high) {
  std::string note;
  const std::size_t missing = static_cast<std::size_t>(
      std::count_if(drawn.begin(), drawn.end(), [](const FigCurveSample* r) { return !r->has_data(); }));
  if (missing > 0)
    note += " Values in this range where the inputs admit no answer (" + std::to_string(missing) + " of " +
            std::to_string(drawn.size()) + ") are left out.";
  const std::size_t slow = static_cast<std::size_t>(
      std::count_if(too_long.begin(), too_long.end(), [&](double v) { return v >= span_low && v <= span_high; }));
  if (slow > 0)
    note += " " + std::to_string(slow) + (slow == 1 ? " value" : " values") +
            " that would take too long to compute here " + (slow == 1 ? "is" : "are") + " left out.";
  return note;
}

// What the figure shows as the input varies: the first watched output's label, or the text output's for
// a flat curve shaded by it.
std::string curve_subject(const FigPlanState& plan, const SweepInput& sweep, bool flat) {
  if (!sweep.watched.empty() && !flat) return fig_value_label(plan.values, sweep.watched.front());
  if (sweep.text_output) return fig_value_label_or_name(plan.values, *sweep.text_output);
  return {};
}

// The watched output as the sentence names it: its meaning's head for a program identifier.
std::string watched_sentence_name(const FigPlanState& plan, const SweepInput& sweep) {
  if (sweep.watched.empty()) return {};
  std::string name = fig_reader_name(plan.values, sweep.watched.front(), 200);
  return name != fig_entry_label(sweep.watched.front()) ? fig_label_mid_sentence(name) : name;
}

// Whether the first watched output moves within the span of nearly equal entries (by a hundredth of its
// size at either end of the span): Moran's I does, as it reads how the entries differ; a share of
// attractiveness reads their ratios and does not, and is swept over the range its size gives.
bool answer_moves_within_extent(FigBudget& budget, const FigPlanState& plan, const SweepInput& sweep) {
  if (sweep.watched.empty() || !sweep.data_extent) return false;
  const std::optional<double> own = fig_value_number(plan.values, sweep.watched.front());
  if (!own) return false;
  const auto [low, high] = fig_sweep_range(sweep);
  for (const double end : {low, high}) {
    const std::optional<double> v =
        fig_budget_solve_number(budget, fig_vary_input_value(plan.request_inputs, sweep, end), sweep.watched.front());
    if (v && std::fabs(*v - *own) > k_moves_share * std::max(std::fabs(*own), std::fabs(*v))) return true;
  }
  return false;
}

// What the exploration of a sweep found: the samples, those cut as too long, and how the axis reads.
struct Explored {
  std::vector<FigCurveSample> records;
  std::vector<double> too_long;
  std::size_t data_count = 0;  // samples with data
  bool log_axis = false;
  bool narrow = false;  // only the stretch round the user's value is drawn
};

// Solves the sweep: stepping out from the user's value, or sampling its range (narrowed where the
// output changes over far smaller steps than the range shows), refined and closed on jumps for a number,
// carried on to the ends for a whole number. Nothing when the narrowing finds no stretch.
std::optional<Explored> explore(FigBudget& budget, const FigPlanState& plan, const SweepInput& sweep,
                                std::size_t count) {
  const bool discrete = sweep.whole_number;
  Explorer ex{budget, plan, sweep, {}, {}, {}};
  Explored out;
  out.log_axis = sweep.positive;
  if (sweep.step_out) {
    ex.step_out(count);
  } else {
    const std::size_t n = std::max<std::size_t>(count, 3);
    std::vector<double> samples = fig_sweep_samples(sweep, n);
    if (!discrete && !sweep.step && !sweep.allowed_values) {
      const std::pair<double, double> range = fig_sweep_range(sweep);
      if (const auto window = ex.narrowed(samples, n, range, sweep.positive && range.first > 0.0)) {
        if (std::isnan(window->first)) return std::nullopt;
        samples = fig_sweep_samples_between(sweep, n, window->first, window->second);
        out.log_axis = false;
        out.narrow = true;
      }
    }
    ex.sample_pass(samples);
    if (!discrete && !sweep.allowed_values) {
      ex.refine();
      ex.close_on_jumps();
    } else if (sweep.whole_number && !sweep.allowed_values) {
      const auto [low, high] = fig_sweep_range(sweep);
      ex.extend_whole(low, high, samples);
    }
  }
  out.data_count = ex.with_data();
  out.records = std::move(ex.records);
  out.too_long = std::move(ex.too_long);
  return out;
}

// The samples with data as the chart draws them: the answered span widened to the user's value, the
// samples within it, the watched outputs' lines and the shades.
struct CurveLayout {
  double span_low = 0.0, span_high = 0.0;
  std::vector<const FigCurveSample*> drawn;
  std::vector<FigLineSeries> series;
  std::vector<FigBandEntry> bands;
};

CurveLayout lay_out_curve(const FigPlanState& plan, const SweepInput& sweep, const std::vector<FigCurveSample>& records,
                          double data_low, double data_high, bool flat, bool shading) {
  CurveLayout l;
  l.span_low = std::min(data_low, sweep.value);
  l.span_high = std::max(data_high, sweep.value);
  for (const FigCurveSample& r : records)
    if (r.x >= l.span_low && r.x <= l.span_high) l.drawn.push_back(&r);
  if (!flat) l.series = watched_series(plan, sweep, l.drawn);
  if (shading)
    for (const FigCurveSample* r : l.drawn) l.bands.push_back({r->x, r->shade});
  return l;
}

}  // namespace

std::optional<FigSketch> fig_build_curve(FigBudget& budget, const FigPlanState& plan, const SweepInput& given,
                                         std::size_t count) {
  if (given.watched.empty() && !given.text_output) return std::nullopt;
  SweepInput sweep = given;
  if (sweep.near_equal && !answer_moves_within_extent(budget, plan, sweep)) sweep.data_extent.reset();
  // An input sampled in steps of 0.5 or 1 is still a number: the output between the steps is explored as
  // over any number (a count that steps up between two samples is no slope).
  const bool discrete = sweep.whole_number;
  const double x = sweep.value;

  // Read: the answers over the sweep.
  std::optional<Explored> explored = explore(budget, plan, sweep, count);
  if (!explored) return std::nullopt;
  std::vector<FigCurveSample>& records = explored->records;
  const std::size_t data_count = explored->data_count;
  if (data_count < (discrete ? 2u : 3u)) return std::nullopt;
  // Too few samples to test a line between them (a straight line through three points hides what the
  // output does between them): each is drawn as its point.
  if (!discrete && data_count < k_line_samples_min)
    for (FigCurveSample& r : records) r.break_before = true;

  // Lay out: the shades, the span and the lines.
  const std::vector<std::string> shades = distinct_shades(records);
  const bool shading = shades.size() >= 2 && shades.size() <= k_shades_max;
  const bool flat = values_flat(records);
  if (flat && !shading) return std::nullopt;
  const auto [data_low, data_high] = answered_span(records);
  const CurveLayout layout = lay_out_curve(plan, sweep, records, data_low, data_high, flat, shading);
  const double span_low = layout.span_low, span_high = layout.span_high;

  std::optional<double> user_y;
  if (!sweep.watched.empty()) user_y = fig_value_number(plan.values, sweep.watched.front());
  const std::string y_label = y_axis_label(plan, sweep, layout.series.size());
  const std::string name = fig_sweep_reader_name(sweep);
  const int digits = reading_digits(span_low, span_high);
  std::optional<FigPoint> mark;
  std::string mark_label, given_x;
  if (!flat && user_y) {
    mark = FigPoint{x, *user_y};
    // The value as the answer writes it; the varied input in the axis's plain digits, as the ticks beside it,
    // with more where those would round the user's value into another.
    // Each value after its name in words (a plain symbol as itself); where the note must be cut, words of
    // the first name go before the values.
    mark_label = fig_reader_name(plan.values, sweep.watched.front(), 30) + " = " + fig_answer_number_text(*user_y) +
                 " at " + name + " = " + (given_x = explain_given_number_text(x, static_cast<unsigned>(digits)));
  }

  // A header of the marked value alone says again what the note by the mark says ("T = 304.157 K" over
  // "T = 304.157 at K2 = 1,321.0789"): the note alone says it, and the row above the plot is its.
  // A header of it and one other value that writes it with more digits than the note, to tell the two
  // apart ("geocentric = 89.99899;  reduced = 89.999" over "geocentric = 89.999 at ..."), keeps the other
  // alone, the note taking the header's digits: one value written twice, and differently, reads as two.
  std::string headline = plan.headline;
  if (mark && !sweep.watched.front().index)
    for (const FigValue& v : plan.values)
      if (v.name == sweep.watched.front().name) {
        const std::optional<std::string> line = fig_value_line(v);
        const std::size_t cut = headline.find(";  ");
        if (line == plan.headline) {
          headline.clear();
        } else if (line && cut != std::string::npos && headline.find(";  ", cut + 3) == std::string::npos) {
          const std::string named = line->substr(0, line->find(" = ") + 3);
          const std::string first = headline.substr(0, cut), second = headline.substr(cut + 3);
          const bool in_first = first.starts_with(named), in_second = second.starts_with(named);
          if (in_first != in_second) {
            std::string written = (in_first ? first : second).substr(named.size());
            if (!v.unit.empty() && written.ends_with(" " + v.unit)) written.resize(written.size() - v.unit.size() - 1);
            // The note's number, between its " = " and " at ", takes the header's digits.
            const std::string noted = fig_answer_number_text(*user_y);
            const std::size_t at = mark_label.find(" = " + noted + " at ");
            if (at != std::string::npos && written != noted) {
              mark_label.replace(at + 3, noted.size(), written);
              headline = in_first ? second : first;
            }
          }
        }
        break;
      }

  // Draw: the chart, the title and the caption.
  FigSketch sketch;
  sketch.body = fig_line_chart(layout.series, layout.bands, span_low, span_high, fig_axis_label(sweep), y_label, mark,
                               mark_label, headline, {.discrete = discrete, .logarithmic = explored->log_axis});

  const std::string subject = curve_subject(plan, sweep, flat);
  sketch.title = fig_capitalize(fig_title_part(fig_label_before_paren(subject))) + " as " +
                 fig_label_mid_sentence(fig_title_part(sweep.label)) + " varies";

  const std::string units = unit_part(sweep.unit);
  const std::string watched_name = watched_sentence_name(plan, sweep);
  const auto input_text = [digits](double v) { return fig_measure_text(v, digits); };
  std::string& caption = sketch.caption;
  caption = fig_capitalize(fig_label_before_paren(subject)) + " as " + name + " runs from " + input_text(data_low) +
            " to " + input_text(data_high) + units +
            ", every other input as you entered it (" + std::to_string(data_count) + " solutions).";
  caption += left_out_note(layout.drawn, explored->too_long, span_low, span_high);
  if (explored->narrow)
    caption += " It changes over far smaller steps of " + name + " than the whole range could show, so only " +
               "the stretch around your value is drawn.";
  if (mark)
    caption += " Marked: your " + name + " = " + given_x + units + " gives " + watched_name + " = " +
               fig_answer_number_text(*user_y) + ".";
  if (shading) {
    caption += " Shaded by " + fig_label_mid_sentence(fig_value_label_or_name(plan.values, *sweep.text_output)) + ": ";
    for (std::size_t i = 0; i < shades.size(); ++i) caption += (i ? ", " : "") + shades[i];
    caption += ".";
  }
  return sketch;
}

}  // namespace telvar
