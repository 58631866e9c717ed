// The samples of a sweep input, the order in which they are solved, and its names in captions and on axes.
#include "sweep.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "base/unicode.h"
#include "document.h"
#include "plot_kit.h"

namespace telvar {

namespace {

constexpr std::size_t k_allowed_max = 64;
constexpr std::size_t k_half_steps_max = 8;

bool near_value(double s, double x) { return std::fabs(s - x) <= std::max(std::fabs(x), 1e-300) * 1e-12; }

// `count` values from low to high, evenly or by equal factors.
void spread(std::vector<double>& out, double low, double high, std::size_t count, bool geometric) {
  const double d = count > 1 ? static_cast<double>(count - 1) : 1.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / d;
    out.push_back(geometric ? low * std::pow(high / low, t) : fig_between(low, high, static_cast<double>(i), d));
  }
}

// The user's own value joins the samples in order, unless one of them is it.
void with_value(std::vector<double>& out, double x) {
  if (std::none_of(out.begin(), out.end(), [x](double s) { return near_value(s, x); })) {
    out.push_back(x);
    std::stable_sort(out.begin(), out.end());
  }
}

}  // namespace

std::vector<double> fig_sweep_samples(const SweepInput& sweep, std::size_t count) {
  const auto [low, high] = fig_sweep_range(sweep);
  const double x = sweep.value;
  std::vector<double> out;
  if (sweep.allowed_values) {
    for (double v : *sweep.allowed_values) {
      if (out.size() == k_allowed_max) break;
      if (std::isfinite(v)) out.push_back(v);
    }
  } else if (sweep.step) {
    const long h = static_cast<long>(std::clamp<std::size_t>(count / 2, 1, k_half_steps_max));
    for (long k = -h; k <= h; ++k) {
      const double v = x + static_cast<double>(k) * *sweep.step;
      if (low <= v && v <= high) out.push_back(v);
    }
  } else if (sweep.whole_number) {
    // Every whole number of the range, or, when there are more than `count`, every one of the `count` around
    // the user's own: a stride would leave out values that answer between the dots drawn.
    const double span = std::trunc(high - low);
    const std::size_t n = span > 0.0 && span < 1e18 ? static_cast<std::size_t>(span) + 1 : 1;
    const std::size_t take = std::min(n, std::max<std::size_t>(count, 1));
    const double before = std::floor(static_cast<double>(take - 1) / 2);
    const double first = std::clamp(std::round(x) - before, low, low + static_cast<double>(n - take));
    for (std::size_t i = 0; i < take; ++i) out.push_back(first + static_cast<double>(i));
  } else {
    spread(out, low, high, count, sweep.positive && low > 0.0);
  }
  with_value(out, x);
  return out;
}

std::vector<double> fig_sweep_samples_between(const SweepInput& sweep, std::size_t count, double low, double high) {
  std::vector<double> out;
  spread(out, low, high, count, false);
  with_value(out, sweep.value);
  return out;
}

std::vector<std::size_t> fig_bisection_order(std::size_t n) {
  std::vector<std::size_t> order;
  if (n == 0) return order;
  order.reserve(n);
  order.push_back(0);
  if (n > 1) order.push_back(n - 1);
  std::deque<std::pair<std::size_t, std::size_t>> queue{{0, n - 1}};
  while (!queue.empty()) {
    const auto [lo, hi] = queue.front();
    queue.pop_front();
    const std::size_t mid = (lo + hi) / 2;
    if (mid == lo || mid == hi) continue;
    order.push_back(mid);
    queue.emplace_back(lo, mid);
    queue.emplace_back(mid, hi);
  }
  return order;
}

std::string fig_sweep_name(const SweepInput& sweep) {
  if (sweep.text) return "the number in " + sweep.name;
  if (!sweep.entry) return sweep.name;
  const std::size_t k = *sweep.entry;
  // An entry lowered and counted from 1 ("y₃", "matrix₁,₄"); an entry over the nodes by its node, counted
  // from 0 as the network numbers them ("demand at node 1").
  if (sweep.by_node) return sweep.name + " at node " + std::to_string(k);
  if (!sweep.width) return sweep.name + fig_subscript_number(k + 1);
  const std::size_t w = std::max<std::size_t>(*sweep.width, 1);
  return sweep.name + fig_subscript_number(k / w + 1) + "," + fig_subscript_number(k % w + 1);
}

std::string fig_sweep_reader_name(const SweepInput& sweep) {
  // A plain symbol ("d", "x₃") reads as itself; a program identifier ("map_distance") gives way to its
  // meaning, as the axis beside the caption writes it.
  if (sweep.text || sweep.name.find('_') == std::string::npos || fig_meaning_is_symbol(sweep.label, sweep.name))
    return fig_sweep_name(sweep);
  // The meaning's head alone: a note after a comma or colon ("sun azimuth, clockwise from north") would run
  // into the sentence around it. The entry of a vector or matrix stays after it.
  std::string_view label = sweep.label;
  std::string entry;
  if (sweep.entry)
    if (const std::size_t at = label.rfind(sweep.width ? ", row " : sweep.by_node ? ", node " : ", entry ");
        at != std::string_view::npos) {
      entry = label.substr(at);
      label = label.substr(0, at);
    }
  std::string head = fig_label_before_paren(label);
  if (const std::size_t stop = head.find_first_of(",:"); stop != std::string::npos && stop > 0) head.resize(stop);
  return fig_label_mid_sentence(head) + entry;
}

std::string fig_axis_label(const SweepInput& sweep) {
  // Whole when it fits under the plot; else the words give way and the unit stays (it says what the
  // ticks count). The window cuts it further only where it is drawn too small for it.
  const std::string unit = sweep.unit.empty() || sweep.unit == "1" ? std::string() : " (" + sweep.unit + ")";
  const std::string label = fig_capitalize(sweep.label);
  const double room = k_x_title_room - std::min(fig_text_width(unit, k_title_font), k_x_title_room / 2);
  return figkit_cut_to_width(label, k_title_font, room) + unit;
}

}  // namespace telvar
