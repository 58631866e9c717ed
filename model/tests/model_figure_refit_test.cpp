// The refit agreement that every fitted curve or surface passes before it is drawn, and the list steps of
// the gravity fit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "drawings/fits.h"
#include "drawings/network_lists.h"

namespace telvar::model {
namespace {

// Checks the helpers on hand-made numbers, with no solve run. A first and a second fit are
// compared, value by value and then name by name. The gravity helpers follow: fitted flows, paired
// lists, and the range over two series. The two constants stand for a value to ignore and for the
// range of nothing.
const double k_nan = std::numeric_limits<double>::quiet_NaN();
const double k_big = std::numeric_limits<double>::max();

Answer with_values(std::initializer_list<std::pair<const char*, double>> values) {
  Answer a;
  a.outcome = Outcome::Solved;
  for (const auto& [name, v] : values) a.values.push_back({name, Json(v), ""});
  return a;
}

TEST(ModelFigureRefit, AgreementIsOnePartInTenThousand) {
  struct Case {
    double first, again;
    bool agrees;
  };
  // The allowed gap is 1e-4 of the scale, so the 1e-6 floor gives 1e-4 * 1e-6 = 1e-10 at zero. NaN
  // disagrees even with itself.
  const Case cases[] = {
      {1, 1.0001, true},     {1, 1.00011, false}, {-2, -2.0002, true}, {-2, -2.00021, false},
      {0, 1e-10, true},      {0, 2e-10, false},   // near zero the scale is 1e-6
      {5, k_nan, false},     {k_nan, k_nan, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mfig_refit_agrees(c.first, c.again), c.agrees) << c.first << " " << c.again;

  const Answer first = with_values({{"k", 2}, {"alpha", 0.5}});
  const std::string_view names[] = {"k", "alpha"};
  // Values are matched by name, not position. For alpha the gap allowed is 0.5 * 1e-4 = 5e-5: 4e-5
  // passes, 1e-4 fails.
  EXPECT_TRUE(mfig_refit_outputs_agree(first, with_values({{"alpha", 0.50004}, {"k", 2}}), names));
  EXPECT_FALSE(mfig_refit_outputs_agree(first, with_values({{"k", 2}, {"alpha", 0.5001}}), names));
  EXPECT_FALSE(mfig_refit_outputs_agree(first, with_values({{"k", 2}}), names));  // a parameter missing
  EXPECT_FALSE(mfig_refit_outputs_agree(first, std::nullopt, names));             // the refit failed
}

TEST(ModelFigureRefit, GravityLists) {
  // The last two arguments are a half-open index range, and the distance exponent is passed
  // positive: index 1 gives 10 * 3 * 2 / 4 = 15.
  const double O[] = {4, 9, 16}, D[] = {1, 8, 27}, d[] = {2, 4, 8};
  // k O^0.5 D^(1/3) d^-1 for the pairs 1 and 2.
  const std::vector<double> flows = mfig_gravity_fitted_flows(10, 0.5, 1.0 / 3, 1, O, D, d, 1, 3);
  ASSERT_EQ(flows.size(), 2u);
  EXPECT_NEAR(flows[0], 10 * 3 * 2 / 4.0, 1e-12);
  EXPECT_NEAR(flows[1], 10 * 4 * 3 / 8.0, 1e-12);
  EXPECT_TRUE(mfig_gravity_fitted_flows(1, 1, 1, 1, O, D, d, 2, 2).empty());
  // A zero distance yields a non-finite flow that stays in the list, so callers must test for it.
  EXPECT_FALSE(std::isfinite(mfig_gravity_fitted_flows(1, 1, 1, 1, O, D, std::vector<double>{0}, 0, 1)[0]));

  const double xs[] = {1, 2, 3, 4}, ys[] = {5, 6, 7};
  // Pairing starts at index 1 and ends with the shorter list.
  const std::vector<MfigPoint> pairs = mfig_zip_pairs(xs, ys, 1);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].x, 3);
  EXPECT_EQ(pairs[1].y, 7);
  EXPECT_TRUE(mfig_zip_pairs(xs, ys, 5).empty());

  struct Case {
    std::optional<std::vector<double>> a, b;
    double lo, hi;
  };
  const Case cases[] = {
      {std::vector<double>{3, k_nan}, std::nullopt, 3, 3},
      {std::vector<double>{3, -1}, std::vector<double>{k_nan, 8}, -1, 8},
      {std::vector<double>{}, std::nullopt, k_big, -k_big},
      {std::nullopt, std::nullopt, k_big, -k_big},
  };
  for (const Case& c : cases) {
    // Taken by reference because the span points into the case's own vector; a copy would be gone
    // before the call.
    const auto span_of = [](const std::optional<std::vector<double>>& v) {
      return v ? std::optional<std::span<const double>>(*v) : std::nullopt;
    };
    EXPECT_EQ(mfig_min_of_two_series(span_of(c.a), span_of(c.b)), c.lo);
    EXPECT_EQ(mfig_max_of_two_series(span_of(c.a), span_of(c.b)), c.hi);
  }
}

}  // namespace
}  // namespace telvar::model
