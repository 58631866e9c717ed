#include "past_range.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

namespace telvar {

namespace {

// Decades from 1 beyond which a number is far outside real data: its tenth power (the largest that a
// capability takes, IDW's) leaves the range of doubles.
constexpr double k_extreme_decades = 31.0;
// Inputs within this many decades of the farthest one are named with it.
constexpr double k_driver_band_decades = 1.0;

// |log10 |x||, the decades of x from 1: 0 for 0 and NaN, infinite for an infinity.
double decades(double x) {
  if (x == 0.0 || std::isnan(x)) return 0.0;
  return std::fabs(std::log10(std::fabs(x)));
}

// The largest decades of any number an input holds.
double input_decades(const Coerced& value) {
  return std::visit(
      [](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        double most = 0.0;
        if constexpr (std::is_same_v<T, double>) {
          most = decades(v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          most = decades(static_cast<double>(v));
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          for (const double x : v) most = std::max(most, decades(x));
        } else if constexpr (std::is_same_v<T, Coerced::Matrix>) {
          for (const auto& row : v)
            for (const double x : row) most = std::max(most, decades(x));
        } else if constexpr (std::is_same_v<T, Coerced::Edges>) {
          for (const CoercedEdge& e : v)
            if (e.weight) most = std::max(most, decades(*e.weight));
        }
        return most;
      },
      value.value);
}

}  // namespace

std::vector<std::string> engine_extreme_inputs(const CoercedInputs& inputs) {
  std::vector<std::string> names;
  for (const auto& [name, value] : inputs)
    if (input_decades(value) >= k_extreme_decades) names.push_back(name);
  return names;
}

std::vector<std::string> engine_range_drivers(const CoercedInputs& inputs) {
  // Each input's numbers scanned once (a matrix may hold many).
  std::vector<std::pair<const std::string*, double>> each;
  double farthest = 0.0;
  for (const auto& [name, value] : inputs) {
    each.emplace_back(&name, input_decades(value));
    farthest = std::max(farthest, each.back().second);
  }
  std::vector<std::string> names;
  for (const auto& [name, most] : each)
    if (most >= k_extreme_decades) names.push_back(*name);
  if (!names.empty()) return names;
  for (const auto& [name, most] : each)
    if (most > 0.0 && most >= farthest - k_driver_band_decades) names.push_back(*name);
  return names;
}

}  // namespace telvar
