// List steps of the network and flow figures: the flows of a fitted gravity model, pairs of two lists, and
// the smallest and largest value over two lists (the range of an observed-against-fitted plot).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "plot_frame.h"

namespace telvar::model {

// k O[i]^alpha D[i]^beta d[i]^-gamma for i from `first` up to `end` (excluded), by std::pow; a value may
// not be finite. The three lists hold index end - 1.
std::vector<double> mfig_gravity_fitted_flows(double k, double alpha, double beta, double gamma,
                                              std::span<const double> O, std::span<const double> D,
                                              std::span<const double> d, std::size_t first, std::size_t end);

// (xs[i], ys[i]) from `first` to the end of the shorter list.
std::vector<MfigPoint> mfig_zip_pairs(std::span<const double> xs, std::span<const double> ys, std::size_t first);

// The smallest value over both lists, NaN passed over; DBL_MAX when there is none.
double mfig_min_of_two_series(std::optional<std::span<const double>> a, std::optional<std::span<const double>> b);
// The largest value over both lists, NaN passed over; -DBL_MAX when there is none.
double mfig_max_of_two_series(std::optional<std::span<const double>> a, std::optional<std::span<const double>> b);

}  // namespace telvar::model
