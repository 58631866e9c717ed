/*
 * Finds the input of a request that a figure can usefully vary, and the range to vary it over.
 * fig_sweep_candidates turns the request's inputs into sweeps, and fig_rank_sweep_inputs solves
 * each at trial values and orders those that move the answer by how strongly they do. The trial
 * that first gets a response also sets the flags that fig_sweep_range later reads, so a sweep's
 * range can differ before and after ranking. fig_vary_input_value writes a trial value back into a
 * copy of the inputs. The solves come out of the FigBudget shared with the figures, so probing
 * stops while a few are left.
 */
#include "sweep.h"

// --- Candidates ---
// --- Probing ---
// --- Ranking ---
// --- Range and changed inputs ---

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "base/num.h"
#include "budget.h"
#include "document.h"
#include "plan_state.h"
#include "plot_kit.h"
#include "runtime/text.h"
#include "solve/coerce.h"
#include "solve/units.h"
#include "truth_reader.h"

namespace telvar {

namespace {

constexpr std::size_t k_candidates_max = 10;
// Texts and vector entries together get at most this many places, even when no plain number takes
// one.
constexpr std::size_t k_list_b_max = 8;
constexpr std::size_t k_text_max = 400;
constexpr std::size_t k_text_numbers_max = 2;
constexpr std::size_t k_text_digits_max = 6;
constexpr std::size_t k_vector_max = 64;
constexpr std::size_t k_vector_entries = 6;
constexpr std::size_t k_matrix_max = 400;
constexpr std::size_t k_matrix_entries = 4;
constexpr std::size_t k_edges_read = 200;
constexpr std::size_t k_tracked_numbers_max = 12;
constexpr std::size_t k_tracked_texts_max = 4;
// Below this many solves left, probing would leave the first figure nothing to draw with.
constexpr std::uint64_t k_probe_reserve = 3;
constexpr std::size_t k_probe_sets_max = 14;
// A step-out walk ends after this many answers, though it may try up to 40 steps on each side to
// find them.
constexpr std::size_t k_step_out_answers = 8;
constexpr int k_step_out_reach = 40;
// A change at or below this share counts as rounding noise, not as a response.
constexpr double k_response_min = 1e-9;
// Below 2^53, so a whole number within this limit and its near neighbours are held exactly by a
// double.
constexpr double k_integer_abs_max = 1e15;
// A vector whose entries all lie within this share of an entry's size is swept over their span.
constexpr double k_near_equal_share = 0.05;

// Rounded half away from zero, saturating at the ends of the 64-bit range; NaN gives 0.
std::int64_t rounded_int64(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  // Compared with 2^63 because the largest 64-bit integer has no exact double; the cast is only
  // defined below that value.
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::string display_label(const FigInputInfo& info) { return info.label.empty() ? info.symbol : info.label; }

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// --- Candidates ---

std::optional<std::vector<double>> coerced_vector(const FigInputInfo& info, const InputValue& value) {
  // The declaration is dereferenced without a test, so callers check that it is set before they
  // come here.
  auto coerced = coerce_input(*info.declaration, value);
  if (!coerced || coerced->kind() != CoercedKind::Vector) return std::nullopt;
  return coerced->as_vector();
}

// A bound given in the unit of the input's kind, in the unit the value was typed in; unchanged when the
// value has no unit of its own or either unit does not read.
std::optional<double> bound_in_typed_unit(std::optional<double> bound, const FigInputInfo& info,
                                          std::string_view typed_unit) {
  if (!bound || typed_unit.empty() || typed_unit == info.unit) return bound;
  const Result<Unit> kind_unit = units_parse(info.unit);
  const Result<Unit> typed = units_parse(typed_unit);
  if (!kind_unit || !typed || typed->factor == 0.0) return bound;
  // Goes through the SI value and then undoes the typed unit's offset and factor. A bound of 2 km
  // for a value typed in m becomes 2000, so it can be compared with the typed number directly.
  return (units_to_si(*bound, *kind_unit, false) - typed->offset) / typed->factor;
}

// A number or integer input as written ("100 km", "12"); nothing when it does not read.
std::optional<SweepInput> whole_input_candidate(const FigInputInfo& info, const NamedInput& input) {
  const std::optional<std::string> t = fig_input_value_text(input.value);
  if (!t) return std::nullopt;
  auto parsed = fig_parse_number_unit(*t);
  if (!parsed) return std::nullopt;
  auto& [x, typed_unit] = *parsed;
  SweepInput c;
  c.name = input.name;
  c.label = display_label(info);
  c.minimum = info.minimum;
  c.maximum = info.maximum;
  c.value = x;
  if (info.type == "integer") {
    // An integer with a unit, a fraction or a size beyond exact doubles is no candidate at all.
    // The bounds set above stay as they are, since there is no typed unit to convert them to.
    if (!typed_unit.empty() || x != std::trunc(x) || std::fabs(x) > k_integer_abs_max) return std::nullopt;
    c.whole_number = true;
    return c;
  }
  c.minimum = bound_in_typed_unit(info.minimum, info, typed_unit);
  c.maximum = bound_in_typed_unit(info.maximum, info, typed_unit);
  c.unit = typed_unit.empty() ? info.unit : typed_unit;
  // Moved last, because the bounds and the unit above still read it.
  c.typed_unit = std::move(typed_unit);
  return c;
}

// The first two short runs of digits of a text that are not part of a decimal.
void text_candidates(const NamedInput& input, std::vector<SweepInput>& out) {
  const std::optional<std::string> t = fig_input_value_text(input.value);
  if (!t || t->size() > k_text_max) return;
  // A text that reads as a list of assignments or as a formula is left alone: replacing digits
  // inside it would change its structure and not a quantity.
  if (fig_truth_parse_assignments(*t) || fig_truth_parse_formula(*t)) return;
  const std::string& text = *t;
  std::size_t found = 0;
  for (std::size_t pos = 0; pos < text.size() && found < k_text_numbers_max;) {
    if (!ascii_digit(text[pos])) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    while (pos < text.size() && ascii_digit(text[pos])) ++pos;
    const bool after_point = start > 0 && text[start - 1] == '.';
    // In "3.5" the 3 is refused here and the 5 by the test above, while the 12 in "takes 12."
    // passes, as no digit follows its point.
    const bool before_decimal = pos + 1 < text.size() && text[pos] == '.' && ascii_digit(text[pos + 1]);
    // A refused run does not count towards the limit, so later numbers in the text still get their
    // chance.
    if (pos - start > k_text_digits_max || after_point || before_decimal) continue;
    const std::string_view digits = std::string_view(text).substr(start, pos - start);
    SweepInput c;
    c.name = input.name;
    // At most six digits reach this line, so the value fits in 64 bits and is exact as a double.
    c.value = static_cast<double>(*num_read_int64(digits));
    c.text = text;
    // Half-open, from the first digit to one past the last: "Roll 12 dice" gives {5, 7}.
    // fig_vary_input_value keeps what lies on either side.
    c.span = {start, pos};
    // The span holds digits only, without a sign, so a value below zero has no place in it.
    c.minimum = 0.0;
    c.whole_number = true;
    c.label = "the number " + py_int_to_decimal(static_cast<std::int64_t>(c.value)) + " in " + input.name + " (" +
              fig_cut_text(text, 24) + ")";
    out.push_back(std::move(c));
    ++found;
  }
}

// The span of a vector's entries when it is narrow beside the entry's own size (values of 100 + 1e-6 i):
// an answer that reads how the entries differ changes within that span, which a range scaled from the
// entry's size (25 to 175) passes over in one sample.
std::optional<std::pair<double, double>> near_equal_extent(const std::vector<double>& v, double x) {
  const auto [low, high] = std::minmax_element(v.begin(), v.end());
  if (!std::isfinite(*low) || !std::isfinite(*high) || !(*low < *high)) return std::nullopt;
  // Judged for each entry by its own size: with entries 100 to 102 the span of 2 is below 5, so
  // the extent is used; with 100 to 110 it is not. An entry of zero never qualifies.
  if (!(*high - *low < k_near_equal_share * std::fabs(x))) return std::nullopt;
  return std::pair{*low, *high};
}

void vector_candidates(const FigInputInfo& info, const NamedInput& input, std::vector<SweepInput>& out) {
  const std::optional<std::vector<double>> v = coerced_vector(info, input.value);
  if (!v || v->empty() || v->size() > k_vector_max) return;
  // Only the leading entries become candidates, but each carries the whole vector, because a
  // changed entry has to be written back together with the others.
  for (std::size_t k = 0; k < std::min(v->size(), k_vector_entries); ++k) {
    SweepInput c;
    c.entry = k;
    c.name = input.name;
    c.numbers = *v;
    c.value = (*v)[k];
    c.unit = info.unit;
    // Entries of a vector over the nodes are named by their node, as the network numbers them (from 0).
    c.by_node = info.declaration && info.declaration->meaning.find("nodes 0 .. n-1") != std::string::npos;
    // Node names count from 0 and plain entries from 1, so the same k gives "node 0" or "entry 1".
    c.label = display_label(info) + (c.by_node ? ", node " + std::to_string(k) : ", entry " + std::to_string(k + 1));
    c.data_extent = near_equal_extent(*v, c.value);
    c.near_equal = c.data_extent.has_value();
    out.push_back(std::move(c));
  }
}

void matrix_candidates(const FigInputInfo& info, const NamedInput& input, std::vector<SweepInput>& out) {
  auto coerced = coerce_input(*info.declaration, input.value);
  if (!coerced || coerced->kind() != CoercedKind::Matrix) return;
  const Coerced::Matrix& rows = coerced->as_matrix();
  if (rows.empty() || rows.front().empty()) return;
  const std::size_t columns = rows.front().size();
  if (rows.size() * columns > k_matrix_max) return;
  std::vector<double> numbers;
  numbers.reserve(rows.size() * columns);
  // Flattened row by row. With the column count kept in `width`, an index leads back to its cell:
  // in a matrix of three columns, entry 3 is row 2, column 1.
  for (const std::vector<double>& row : rows) numbers.insert(numbers.end(), row.begin(), row.end());
  for (std::size_t i = 0; i < std::min(numbers.size(), k_matrix_entries); ++i) {
    SweepInput c;
    c.entry = i;
    c.width = columns;
    c.name = input.name;
    c.numbers = numbers;
    c.value = numbers[i];
    c.unit = info.unit;
    c.label = display_label(info) + ", row " + std::to_string(i / columns + 1) + " column " +
              std::to_string(i % columns + 1);
    out.push_back(std::move(c));
  }
}

// A label's first word and what follows it.
std::pair<std::string_view, std::string_view> first_word(std::string_view label) {
  const std::size_t blank = label.find(' ');
  if (blank == std::string_view::npos) return {label, {}};
  return {label.substr(0, blank), label.substr(blank + 1)};
}

// The word has to stand alone, so "points" does not count as "point". A failed match moves the
// search on by one character, and a later occurrence can still succeed.
bool has_word(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool starts = at == 0 || text[at - 1] == ' ';
    const std::size_t end = at + word.size();
    if (starts && (end == text.size() || text[end] == ' ' || text[end] == ')' || text[end] == ',')) return true;
  }
  return false;
}

// The span of the data beside a number that is one coordinate of a location: a number labelled like
// "x of the location" pairs with the request's vector labelled "x coordinates of ...". A sweep of such a
// number over a range scaled from its value would leave the data a speck on the axis.
std::optional<std::pair<double, double>> coordinate_extent(const FigPlanState& plan, const FigInputInfo& info) {
  // The first word of the label is the axis name; both labels must share it exactly, so an x is
  // not paired with the y coordinates.
  const auto [axis, rest] = first_word(info.label);
  if (axis.empty() || !(has_word(rest, "location") || has_word(rest, "point"))) return std::nullopt;
  for (const NamedInput& input : plan.request_inputs) {
    const FigInputInfo* data = fig_find_input_info(plan, input.name);
    if (!data || data->type != "vector" || !data->declaration) continue;
    const auto [data_axis, data_rest] = first_word(data->label);
    if (data_axis != axis || !data_rest.starts_with("coordinate")) continue;
    const std::optional<std::vector<double>> v = coerced_vector(*data, input.value);
    if (!v) continue;
    std::optional<std::pair<double, double>> extent;
    for (double c : *v) {
      if (!std::isfinite(c)) continue;
      extent = extent ? std::pair{std::min(extent->first, c), std::max(extent->second, c)} : std::pair{c, c};
    }
    // Data with one distinct value has no span to show, so the search goes on to the next matching
    // vector.
    if (extent && extent->first < extent->second) return extent;
  }
  return std::nullopt;
}

// The node names of the edge-list inputs, each once, in order of first appearance.
std::vector<std::string> node_names(const FigPlanState& plan) {
  // Reads at most the first 200 edges of each input, so a node that first appears later is not in
  // the list.
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const NamedInput& input : plan.request_inputs) {
    const FigInputInfo* info = fig_find_input_info(plan, input.name);
    if (!info || info->type != "edges" || !info->declaration) continue;
    auto coerced = coerce_input(*info->declaration, input.value);
    if (!coerced || coerced->kind() != CoercedKind::Edges) continue;
    const Coerced::Edges& edges = coerced->as_edges();
    for (std::size_t i = 0; i < std::min(edges.size(), k_edges_read); ++i) {
      add(edges[i].from);
      add(edges[i].to);
    }
  }
  return names;
}

// --- Probing ---

enum class ProbeKind : std::uint8_t { Plain, Stepped, Symmetric, Positive, StepOut };

struct ProbeSet {
  ProbeKind kind = ProbeKind::Plain;
  double step = 0.0;  // stepped sets only
  std::vector<double> values;
};

// The order matters, because ranking stops at the first set that gets a response. Wide relative
// steps come first and narrower ones follow for answers that exist only close to the given value:
// 10 is tried at 6 and 14, then 9 and 11, then 9.9 and 10.1.
std::vector<ProbeSet> probe_sets(const SweepInput& c) {
  const double x = c.value;
  const bool in_text = c.text.has_value();
  std::vector<ProbeSet> sets;
  if (!c.whole_number) {
    if (x != 0.0) {
      sets.push_back({ProbeKind::Plain, 0.0, {0.6 * x, 1.4 * x}});
      sets.push_back({ProbeKind::Plain, 0.0, {0.9 * x, 1.1 * x}});
      sets.push_back({ProbeKind::Plain, 0.0, {0.99 * x, 1.01 * x}});
    } else {
      sets.push_back({ProbeKind::Plain, 0.0, {-0.5, 0.5}});
      sets.push_back({ProbeKind::Plain, 0.0, {-0.05, 0.05}});
    }
    // Only small multiples of one half are tried in half and whole steps, for answers that may
    // exist only on such a grid.
    if (std::fabs(x) <= 50.0 && 2.0 * x == std::trunc(2.0 * x) && !in_text && !c.entry) {
      sets.push_back({ProbeKind::Stepped, 0.5, {x - 0.5, x + 0.5}});
      sets.push_back({ProbeKind::Stepped, 1.0, {x - 1.0, x + 1.0}});
    }
    // Crosses zero to the mirrored value: 5 is tried at -5 and 15, and 0 at -3 and 3.
    const double d = x == 0.0 ? 3.0 : 2.0 * std::fabs(x);
    sets.push_back({ProbeKind::Symmetric, 0.0, {x - d, x + d}});
    // Factors of 10 and 3 cover a wide span of sizes while staying above zero, which makes sense
    // only for a positive value. Matrix entries are left out.
    if (x > 0.0 && !in_text && !(c.entry && c.width))
      sets.push_back({ProbeKind::Positive, 0.0, {x / 10.0, 10.0 * x, x / 3.0, 3.0 * x}});
    return sets;
  }
  // Starts at 40 percent, at least 1, and then tries small fixed steps: 20 is tried at 12 and 28,
  // then at 19 and 21.
  const double d = std::max(std::round(0.4 * std::fabs(x)), 1.0);
  for (double k : {d, 1.0, 2.0, 3.0, 4.0, 6.0}) sets.push_back({ProbeKind::Plain, 0.0, {x - k, x + k}});
  // The last resort for larger whole numbers whose neighbours mostly have no answer. Values
  // alternate below and above, nearest first, so the answers found lie as close to the given value
  // as possible.
  if (std::fabs(x) >= 10.0 && !in_text && !c.entry) {
    ProbeSet out{ProbeKind::StepOut, 0.0, {}};
    for (int k = 1; k <= k_step_out_reach; ++k) {
      out.values.push_back(x - k);
      out.values.push_back(x + k);
    }
    sets.push_back(std::move(out));
  }
  return sets;
}

// What the probing follows in every answer: numbers against their baseline and short texts against theirs.
struct Tracked {
  std::vector<FigValueRef> numbers;
  std::vector<std::optional<double>> number_baselines;
  std::vector<std::string> texts;
  std::vector<std::optional<std::string>> text_baselines;
};

Tracked tracked_of(const FigPlanState& plan) {
  Tracked t;
  // When the first reference points at one element of a value, the references themselves are
  // followed. Otherwise the finite numbers of the answer are, as far as the limit allows, and
  // watched_of later picks among them.
  if (!plan.references.empty() && plan.references.front().index) {
    t.numbers = plan.references;
  } else {
    for (const FigValue& v : plan.values) {
      if (t.numbers.size() == k_tracked_numbers_max) break;
      if (!v.identifier && fig_json_finite(v.value)) t.numbers.push_back({v.name, std::nullopt});
    }
  }
  for (const FigValueRef& ref : t.numbers) t.number_baselines.push_back(fig_value_number(plan.values, ref));
  if (plan.text_value) t.texts.push_back(*plan.text_value);
  for (const FigValue& v : plan.values) {
    if (t.texts.size() == k_tracked_texts_max) break;
    if (v.name.ends_with("_exact") || !fig_value_short_text(v.value)) continue;
    // The plan's own text value is already first in the list, so it must not be entered twice.
    if (std::find(t.texts.begin(), t.texts.end(), v.name) == t.texts.end()) t.texts.push_back(v.name);
  }
  for (const std::string& name : t.texts) t.text_baselines.push_back(fig_named_value_short_text(plan.values, name));
  return t;
}

// How one probe set moved the tracked values.
struct Response {
  std::vector<double> number_change;  // d_i per tracked number
  std::vector<bool> text_changed;     // per tracked text
  bool any_point = false;

  double score() const {
    double r = 0.0;
    for (double d : number_change) r = std::max(r, d);
    // A changed text adds a full 1, as much as the largest numeric change can give, so a sweep
    // that changes a text never ranks below one that moves numbers only.
    if (std::find(text_changed.begin(), text_changed.end(), true) != text_changed.end()) r += 1.0;
    return r;
  }
};

void add_point(const FigBudget& budget, const Answer& answer, const Tracked& tracked, Response& response) {
  response.any_point = true;
  const std::vector<FigValue> values = fig_answer_values(*budget.model, budget.key, answer);
  for (std::size_t i = 0; i < tracked.numbers.size(); ++i) {
    const std::optional<double> v = fig_value_number(values, tracked.numbers[i]);
    const std::optional<double>& v0 = tracked.number_baselines[i];
    if (!v || !v0) continue;
    // The difference is measured against both sizes together: from 10 to 14 it is 4 / 24, about
    // 0.17. The tiny term keeps two zeros from dividing by zero.
    const double d = std::fabs(*v - *v0) / (std::fabs(*v) + std::fabs(*v0) + 1e-300);
    response.number_change[i] = std::max(response.number_change[i], d);
  }
  for (std::size_t i = 0; i < tracked.texts.size(); ++i)
    if (fig_named_value_short_text(values, tracked.texts[i]) != tracked.text_baselines[i])
      response.text_changed[i] = true;
}

// The probe set's values solved as its kind allows; the response of the points that came back.
Response probe(FigBudget& budget, const FigPlanState& plan, const SweepInput& c, const ProbeSet& set,
               std::pair<double, double> range, const Tracked& tracked) {
  // The change lists must be sized before the first point, since add_point writes to them by
  // index.
  Response response;
  response.number_change.assign(tracked.numbers.size(), 0.0);
  response.text_changed.assign(tracked.texts.size(), false);
  std::size_t answered = 0;
  for (double v : set.values) {
    if (set.kind == ProbeKind::StepOut) {
      // Checked before each step, because one step-out set holds up to 80 values and could use up
      // the whole budget.
      if (answered >= k_step_out_answers || fig_budget_remaining(budget) < k_probe_reserve) break;
      if ((c.minimum && v < *c.minimum) || (c.maximum && v > *c.maximum)) continue;
    } else if (c.whole_number && (v < range.first || v > range.second || v == c.value)) {
      continue;
    }
    const std::optional<Answer> answer = fig_budget_solve(budget, fig_vary_input_value(plan.request_inputs, c, v));
    if (!answer) continue;
    ++answered;
    add_point(budget, *answer, tracked, response);
  }
  return response;
}

// The outputs a figure over the candidate draws, from the response of its answering set.
std::vector<FigValueRef> watched_of(const FigPlanState& plan, const Tracked& tracked, const Response& response) {
  const std::vector<FigValueRef>& refs = plan.references;
  // An indexed reference is kept without looking at the response, and so are plain references
  // below if the first of them moved. Failing both, the tracked number with the largest change
  // stands in for them.
  if (!refs.empty() && refs.front().index) return refs;
  if (!refs.empty()) {
    for (std::size_t i = 0; i < tracked.numbers.size(); ++i)
      if (tracked.numbers[i].name == refs.front().name && !tracked.numbers[i].index &&
          response.number_change[i] > k_response_min)
        return refs;
  }
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < tracked.numbers.size(); ++i) {
    const double d = response.number_change[i];
    // On equal changes the later number wins, because the comparison accepts a tie.
    if (d > k_response_min && (!best || d >= response.number_change[*best])) best = i;
  }
  if (!best) return {};
  return {tracked.numbers[*best]};
}

// Under a small budget only the first candidate stays, unprobed; a few values of it may be all it takes.
void restrict_small(SweepInput& c, FigBudget& budget) {
  const std::uint64_t left = fig_budget_remaining(budget);
  const double x = c.value;
  if (!c.entry && c.whole_number && x >= 16.0 && !c.text && left <= 2) {
    const double low = c.minimum.value_or(0.0);
    std::vector<double> allowed;
    for (double f : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
      // For 100 this gives 50, 25, 75, 13, 38, 6, 88 and 3, with the most telling fractions first.
      // For 16 the last fraction rounds to 1, which is already listed, and is dropped.
      const double v = std::round(f * x);
      if (v >= low && v < x && std::find(allowed.begin(), allowed.end(), v) == allowed.end()) allowed.push_back(v);
    }
    c.allowed_values = std::move(allowed);
    c.positive = true;
  } else if (!c.whole_number && c.data_extent && left <= 5) {
    // fig_sweep_range answers from the data extent here, so the two values are the ends of the
    // data with their margin.
    const auto [low, high] = fig_sweep_range(c);
    c.allowed_values = std::vector<double>{low, high};
  } else if (!c.whole_number && x != 0.0 && left <= 5) {
    c.allowed_values = std::vector<double>{0.7 * x, 1.3 * x};
  }
}

}  // namespace

// --- Candidates ---

std::vector<SweepInput> fig_sweep_candidates(const FigPlanState& plan) {
  // Kept apart by worth: whole inputs in `a`, numbers in texts and vector entries in `b`, matrix
  // entries in `c`. `a` fills the list first, `b` takes the room left, and `c` is used only if
  // both gave nothing.
  std::vector<SweepInput> a, b, c;
  for (const NamedInput& input : plan.request_inputs) {
    const FigInputInfo* info = fig_find_input_info(plan, input.name);
    if (!info) continue;
    const std::string& type = info->type;
    if (type == "number" || type == "integer") {
      if (std::optional<SweepInput> cand = whole_input_candidate(*info, input)) {
        cand->data_extent = coordinate_extent(plan, *info);
        a.push_back(std::move(*cand));
      }
    } else if (type == "text") {
      text_candidates(input, b);
    } else if (type == "vector" && info->declaration) {
      vector_candidates(*info, input, b);
    } else if (type == "matrix" && info->declaration) {
      matrix_candidates(*info, input, c);
    }
  }
  std::vector<SweepInput> out = std::move(a);
  if (out.size() < k_candidates_max) {
    const std::size_t take = std::min({k_candidates_max - out.size(), k_list_b_max, b.size()});
    std::move(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(take), std::back_inserter(out));
  }
  if (out.size() > k_candidates_max) out.resize(k_candidates_max);
  if (out.empty()) {
    out = std::move(c);
    if (out.size() > k_candidates_max) out.resize(k_candidates_max);
  }
  // Node names are filtered out after the limits were applied, so a dropped candidate is not
  // replaced and the list can end up empty.
  const std::vector<std::string> nodes = node_names(plan);
  if (!nodes.empty())
    std::erase_if(out, [&](const SweepInput& s) { return !fig_sweep_keep(nodes, plan.input_infos, s); });
  return out;
}

// --- Ranking ---

std::vector<SweepInput> fig_rank_sweep_inputs(const FigPlanState& plan, FigBudget& budget) {
  std::vector<SweepInput> candidates = fig_sweep_candidates(plan);
  const std::uint64_t n = fig_budget_remaining(budget);
  // One candidate for every ten solves left, and at least one: with 35 solves left, three are
  // kept. The order of the candidate list therefore decides which are probed at all.
  const std::size_t keep = static_cast<std::size_t>(std::max<std::uint64_t>(n / 10, 1));
  if (candidates.size() > keep) candidates.resize(keep);
  if (candidates.empty()) return {};

  // Too few solves to probe, so the first candidate is returned untested and watches the plan's
  // own outputs.
  if (n <= 9) {
    candidates.resize(1);
    SweepInput& only = candidates.front();
    only.watched = plan.references;
    only.text_output = plan.text_value;
    restrict_small(only, budget);
    return candidates;
  }

  const Tracked tracked = tracked_of(plan);
  std::vector<std::pair<double, SweepInput>> scored;
  for (SweepInput& c : candidates) {
    // Candidates not reached when the budget runs low are left out of the result, as are those
    // that never moved the answer.
    if (fig_budget_remaining(budget) < k_probe_reserve) break;
    // Taken before any probe flag is set, so it is the plain range, and probe uses it to limit
    // whole values.
    const std::pair<double, double> range = fig_sweep_range(c);
    std::size_t tried = 0;
    for (const ProbeSet& set : probe_sets(c)) {
      if (fig_budget_remaining(budget) < k_probe_reserve) break;
      if (set.kind != ProbeKind::StepOut && tried >= k_probe_sets_max) continue;
      ++tried;
      const Response response = probe(budget, plan, c, set, range, tracked);
      if (!response.any_point) continue;
      const double r = response.score();
      // Written as a negation so that a NaN score is also passed over.
      if (!(r > k_response_min)) continue;
      // These flags record which kind of trial worked, and fig_sweep_range follows them when the
      // figure asks for its range.
      c.symmetric = set.kind == ProbeKind::Symmetric;
      c.positive = set.kind == ProbeKind::Positive;
      c.step_out = set.kind == ProbeKind::StepOut;
      if (set.kind == ProbeKind::Stepped) c.step = set.step;
      c.watched = watched_of(plan, tracked, response);
      for (std::size_t i = 0; i < tracked.texts.size(); ++i)
        if (response.text_changed[i]) {
          c.text_output = tracked.texts[i];
          break;
        }
      if (!c.text_output) c.text_output = plan.text_value;
      // The candidate is moved away here, so the loop over its probe sets has to end at once.
      scored.emplace_back(r, std::move(c));
      break;
    }
  }
  // Stable, so equal scores keep the candidate order, with whole inputs ahead of text and vector
  // entries.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& l, const auto& r) { return r.first < l.first; });
  std::vector<SweepInput> ranked;
  ranked.reserve(scored.size());
  for (auto& [score, sweep] : scored) ranked.push_back(std::move(sweep));
  return ranked;
}

// --- Range and changed inputs ---

std::pair<double, double> fig_sweep_range(const SweepInput& sweep) {
  const double x = sweep.value;
  double low = 0.0;
  double high = 0.0;
  // The data's extent with the value inside it, and a margin beside both ends.
  double data_low = 0.0;
  double data_high = 0.0;
  double margin = std::numeric_limits<double>::quiet_NaN();
  // The rules below are tried in a fixed order: data extent, step, positive, symmetric, whole
  // number, and last a range scaled from the value. An extent of 2 to 12 around 5 has a margin of
  // 1 and gives 1 to 13.
  if (sweep.data_extent && std::isfinite(x)) {
    data_low = std::min(sweep.data_extent->first, x);
    data_high = std::max(sweep.data_extent->second, x);
    margin = 0.1 * (data_high - data_low);
  }
  // Without an extent the margin is still NaN and this test fails; it also fails when the margin
  // would overflow, and the next rules then apply.
  if (std::isfinite(margin) && std::isfinite(data_low - margin) && std::isfinite(data_high + margin)) {
    low = data_low - margin;
    high = data_high + margin;
  } else if (sweep.step) {
    // Eight steps on each side: a step of 0.5 around 10 gives 6 to 14.
    low = x - 8.0 * *sweep.step;
    high = x + 8.0 * *sweep.step;
  } else if (sweep.positive && x > 0.0) {
    low = x / 10.0;
    high = x * 10.0;
  } else if (sweep.symmetric) {
    // x - 2|x| and x + 2|x| without forming 2|x|, which passes the largest double first.
    low = x == 0.0 ? -3.0 : x > 0.0 ? -x : 3.0 * x;
    high = x == 0.0 ? 3.0 : x > 0.0 ? 3.0 * x : -x;
  } else if (sweep.whole_number && x >= 10.0) {
    low = x - 20.0;
    high = x + 20.0;
  } else if (sweep.whole_number) {
    // A non-negative whole value never gets a negative range.
    const double a = std::max(4.0, std::ceil(0.75 * std::fabs(x)));
    // For 8 the reach is 6, giving 2 to 14; for 2 it is the least reach of 4, and the lower end
    // stops at 0, giving 0 to 6.
    high = x + a;
    low = x < 0.0 ? x - a : std::max(x - a, 0.0);
  } else if (x != 0.0) {
    // For a negative value the two factors swap places, so the smaller product is picked: -4 gives
    // -7 to -1.
    low = std::min(0.25 * x, 1.75 * x);
    high = std::max(0.25 * x, 1.75 * x);
  } else {
    low = -1.0;
    high = 1.0;
  }
  // The range stays among the finite doubles: a sweep around a value near the largest double goes as
  // far as it and no further.
  low = fig_finite_clamp(low);
  high = fig_finite_clamp(high);
  // The bounds come after every rule, so they also cut a range taken from the data.
  if (sweep.minimum) low = std::max(low, *sweep.minimum);
  if (sweep.maximum) high = std::min(high, *sweep.maximum);
  // Bounds can leave no width, as when minimum and maximum are equal; a range of width 1, or 4 for
  // whole numbers, is then opened from the lower end so that callers can divide by its width.
  if (low >= high) {
    const double w = sweep.whole_number ? 4.0 : 1.0;
    high = low + w;
    // Past a value where that step rounds away, the range reaches below it instead.
    if (!(high > low) || !std::isfinite(high)) {
      high = low;
      // At 1e17 neighbouring doubles lie 16 apart, so a step of 1 is lost; the relative term
      // reaches 1e8 below instead.
      low = fig_finite_clamp(low - std::max(w, std::fabs(low) * 1e-9));
    }
  }
  return {low, high};
}

std::vector<NamedInput> fig_vary_input_value(std::span<const NamedInput> inputs, const SweepInput& sweep,
                                             double value) {
  std::string text;
  if (sweep.text) {
    const std::string& t = *sweep.text;
    text.append(t, 0, sweep.span.first);
    // Only the digits of the span are replaced: "Roll 12 dice" with 14 becomes "Roll 14 dice".
    py_int_to_decimal_to(text, rounded_int64(value));
    text.append(t, sweep.span.second);
  } else if (sweep.entry) {
    std::vector<double> numbers = sweep.numbers;
    numbers[*sweep.entry] = value;
    const std::size_t width = sweep.width ? std::max<std::size_t>(*sweep.width, 1) : 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      // A width of 0 marks a vector, whose entries are parted by commas. In a matrix a semicolon
      // goes before each entry that starts a row and a blank before the others, so two columns
      // give "a b; c d".
      if (i > 0) text += width == 0 ? ", " : i % width == 0 ? "; " : " ";
      py_float_repr_to(text, numbers[i]);
    }
  } else if (sweep.whole_number) {
    py_int_to_decimal_to(text, rounded_int64(value));
  } else {
    py_float_repr_to(text, value);
    // The value is in the unit the person typed, so that unit is written again; without it the
    // number would be read in the input's default unit.
    if (!sweep.typed_unit.empty()) {
      text += ' ';
      text += sweep.typed_unit;
    }
  }
  // Works on a copy, so the request's own inputs stay unchanged from one trial to the next.
  std::vector<NamedInput> out(inputs.begin(), inputs.end());
  for (NamedInput& input : out)
    if (input.name == sweep.name) input.value = InputValue::text(text);
  return out;
}

bool fig_sweep_keep(std::span<const std::string> node_names, std::span<const FigInputInfo> infos,
                    const SweepInput& sweep) {
  const double v = sweep.value;
  bool found = false;
  // Only a whole value can match a node's number; for an infinite value the difference is NaN and
  // the test fails.
  if (v - std::trunc(v) == 0.0) {
    const std::string text = py_int_to_decimal(rounded_int64(v));
    found = std::find(node_names.begin(), node_names.end(), text) != node_names.end();
  }
  const FigInputInfo* info = fig_find_input_info(infos, sweep.name);
  if (!info) return true;
  // A number or vector entry equal to a node's name may be a choice of node and not a quantity, so
  // it is dropped. Inputs of type integer, text or matrix are kept even when they match.
  return !(found && (info->type == "number" || info->type == "vector"));
}

}  // namespace telvar
