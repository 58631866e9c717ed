/*
 * Computes fitted gravity flows, pairs two series into points and finds the extremes over two
 * optional lists. The functions read caller-owned spans and share no state, so they can be called
 * in any order.
 */
#include "network_lists.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace telvar::model {

std::vector<double> mfig_gravity_fitted_flows(double k, double alpha, double beta, double gamma,
                                              std::span<const double> O, std::span<const double> D,
                                              std::span<const double> d, std::size_t first, std::size_t end) {
  std::vector<double> flows;
  // With k = 2, alpha = beta = 1, gamma = 2, O = 3, D = 4 and d = 2 the flow is 2 * 3 * 4 * 0.25 =
  // 6. An empty range gives an empty list.
  for (std::size_t i = first; i < end; ++i)
    flows.push_back(k * std::pow(O[i], alpha) * std::pow(D[i], beta) * std::pow(d[i], -gamma));
  return flows;
}

std::vector<MfigPoint> mfig_zip_pairs(std::span<const double> xs, std::span<const double> ys, std::size_t first) {
  std::vector<MfigPoint> pairs;
  for (std::size_t i = first; i < std::min(xs.size(), ys.size()); ++i) pairs.push_back({xs[i], ys[i]});
  return pairs;
}

namespace {

// The extreme over both lists by `better`, NaN passed over, `none` when there is no value.
template <class Better>
double extreme_of_two(std::optional<std::span<const double>> a, std::optional<std::span<const double>> b, double none,
                      Better better) {
  // Starting from the far end of the double range lets the first ordinary value win: for the
  // minimum, {3, NaN} and {1} go from DBL_MAX to 3, then to 1.
  double out = none;
  for (const auto& list : {a, b})
    if (list)
      for (const double v : *list)
        if (!std::isnan(v) && better(v, out)) out = v;
  return out;
}

}  // namespace

double mfig_min_of_two_series(std::optional<std::span<const double>> a, std::optional<std::span<const double>> b) {
  return extreme_of_two(a, b, std::numeric_limits<double>::max(), std::less<>());
}

double mfig_max_of_two_series(std::optional<std::span<const double>> a, std::optional<std::span<const double>> b) {
  return extreme_of_two(a, b, -std::numeric_limits<double>::max(), std::greater<>());
}

}  // namespace telvar::model
