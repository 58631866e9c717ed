/*
 * Checks how the number in a figure's sweep is chosen, spread over a range and put back into a
 * request. Control in the checked code runs from request inputs to candidates, through a ranking
 * that may spend solves from a budget, to a range and its samples, and each varied value then
 * returns to the inputs as text. SweepInput carries the state between these steps: the value, its
 * flags, declared bounds, data extent and position inside a vector, matrix or sentence. The tests
 * take the steps one at a time with hand-built inputs, and the ranking tests at the end run
 * against a toy model whose solves are counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "fig_toy_model.h"
#include "figures/budget.h"
#include "figures/plan_state.h"
#include "figures/planner.h"
#include "figures/sweep.h"
#include "solve/pack.h"

namespace telvar {
namespace {

// Stands for a number that cannot be used. It compares unequal even to itself, so an expected list
// could not match it and the cases check what takes its place.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Leaves step, bounds and the other flags at their defaults, so a case that uses it bare exercises
// the whole-number rule alone.
SweepInput whole(double x) {
  SweepInput s;
  s.name = "n";
  s.value = x;
  s.whole_number = true;
  return s;
}

// With no flag set, the range falls to the last rule: three quarters of the value to each side, as
// 3 gives 0.75 to 5.25, and -1 to 1 for zero.
SweepInput plain(double x) {
  SweepInput s;
  s.name = "x";
  s.value = x;
  return s;
}

// The ends come first, then the midpoints level by level, so that any early stop still leaves
// samples spread over the range. For 10 samples the midpoint of 0 and 9 rounds down to 4, then
// come 2 and 6, then 1, 3, 5 and 7, and 8 is left for a last level.
TEST(FigSweepSamples, BisectionOrder) {
  const struct {
    std::size_t n;
    std::vector<std::size_t> order;
  } cases[] = {
      {0, {}},
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {5, {0, 4, 2, 1, 3}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {10, {0, 9, 4, 2, 6, 1, 3, 5, 7, 8}},
  };
  for (const auto& c : cases) EXPECT_EQ(fig_bisection_order(c.n), c.order) << c.n;
}

// Several flags may be set at once and one rule decides, so some cases set two flags to pin down
// which one wins.
TEST(FigSweepSamples, RangesByTheFirstRuleThatApplies) {
  // A declared step reaches eight steps to each side, 5 - 8 * 0.5 = 1 to 5 + 8 * 0.5 = 9. The
  // positive flag set beside it would have given 0.5 to 50.
  SweepInput stepped = plain(5);
  stepped.step = 0.5;
  stepped.positive = true;
  // The positive rule goes from a tenth of the value to ten times it, here 0.2 to 20, and comes
  // before the symmetric rule, which would give -2 to 6.
  SweepInput positive = plain(2);
  positive.positive = true;
  positive.symmetric = true;
  // A factor of ten has no use for a value below zero, so the positive flag is passed over and the
  // plain rule gives -2 - 1.5 to -2 + 1.5.
  SweepInput positive_negative = plain(-2);
  positive_negative.positive = true;
  // The symmetric rule reaches twice the value's size to each side, so -2 gives -6 to 2 and
  // crosses zero. Zero itself has no size to scale, hence the fixed -3 to 3 of the next case.
  SweepInput symmetric = plain(-2);
  symmetric.symmetric = true;
  SweepInput symmetric_zero = plain(0);
  symmetric_zero.symmetric = true;
  // The plain range of 5 starts at 1.25, already above the maximum of 1, so clipping leaves
  // nothing. The expected range then keeps its low end and is one wide, 1.25 to 2.25.
  SweepInput capped = plain(5);
  capped.maximum = 1;
  // The range of 3 is 0 to 7, wholly under the minimum of 10. The low end moves up to 10, and the
  // high end is put 4 above it so that whole numbers remain to be sampled.
  SweepInput whole_capped = whole(3);
  whole_capped.minimum = 10;
  // An ordinary clip at both ends: 12 would reach from -8 to 32, and the bounds cut this to 0 to
  // 25.
  SweepInput floor = whole(12);
  floor.minimum = 0;
  floor.maximum = 25;
  // A coordinate of a location spans its data and the value, a tenth of that beside each end; before
  // every flag, and still inside the declared bounds.
  SweepInput located = plain(500800);
  // The data spans 2000, so a margin of 200 is added at each end: 499800 to 502200. The positive
  // flag would have stretched the axis from 50080 to 5008000 and squeezed the data into a sliver.
  located.data_extent = std::pair{500000.0, 502000.0};
  located.positive = true;
  SweepInput located_far = plain(20);
  // The value lies outside its data, so the span is first widened to 0 to 20 and the tenth is
  // taken of that, giving -2 to 22.
  located_far.data_extent = std::pair{0.0, 10.0};
  located_far.step = 0.5;
  SweepInput located_bounded = plain(4);
  // The margin of 1 would start the range at -1; the declared minimum of 0 cuts it there, while
  // the high end keeps its margin at 11.
  located_bounded.data_extent = std::pair{0.0, 10.0};
  located_bounded.minimum = 0;
  SweepInput located_huge = plain(0);
  // The two ends are finite, but their difference overflows a double to infinity, so no margin can
  // be computed from it.
  located_huge.data_extent = std::pair{-1.7e308, 1.7e308};
  const struct {
    SweepInput sweep;
    double low, high;
  } cases[] = {
      {stepped, 1, 9},
      {positive, 0.2, 20},
      {positive_negative, -3.5, -0.5},
      {symmetric, -6, 2},
      {symmetric_zero, -3, 3},
      {whole(50), 30, 70},
      {whole(10), -10, 30},
      {whole(-50), -88, -12},
      {whole(3), 0, 7},
      {whole(9), 2, 16},
      {whole(-2), -6, 2},
      {plain(3), 0.75, 5.25},
      {plain(-4), -7, -1},
      {plain(0), -1, 1},
      {capped, 1.25, 2.25},
      {whole_capped, 10, 14},
      {floor, 0, 25},
      {located, 499800, 502200},
      {located_far, -2, 22},
      {located_bounded, 0, 11},
      {located_huge, -1, 1},  // no finite margin: the flags' rule (here none, x = 0)
  };
  // Ranges come out of floating-point arithmetic, so they are compared to within a few units in
  // the last place and not bit for bit.
  for (const auto& c : cases) {
    const auto [low, high] = fig_sweep_range(c.sweep);
    EXPECT_DOUBLE_EQ(low, c.low) << c.sweep.value;
    EXPECT_DOUBLE_EQ(high, c.high) << c.sweep.value;
  }
}

// The count is a wish and not a promise: a short range gives fewer samples, and an even grid that
// misses the value gains one for it. Four samples of 0.25 to 1.75 become five, because 1 falls
// between 0.75 and 1.25.
TEST(FigSweepSamples, SamplesByRule) {
  // Nine samples take four steps to each side of 5, from 3 to 7, and do not stretch over the whole
  // range. Asking for 40 gives the 17 grid points that 1 to 9 holds.
  SweepInput step5 = plain(5);
  step5.step = 0.5;
  SweepInput symmetric = plain(-2);
  symmetric.symmetric = true;
  SweepInput allowed = plain(2);
  // A list of allowed values replaces the range. Its order is kept when the value is already in
  // it, and the NaN is dropped.
  allowed.allowed_values = std::vector<double>{3, nan, 1, 2};
  // Copied before the value changes, so both share one list. As 5 is not in that list it is added,
  // and the result is then in rising order.
  SweepInput allowed5 = allowed;
  allowed5.value = 5;
  // Nine steps round 5 would be 1 to 9. Those past the maximum of 7 are dropped without lower ones
  // taking their place, which leaves seven.
  SweepInput clipped = plain(5);
  clipped.step = 1;
  clipped.maximum = 7;
  SweepInput off_grid = whole(14);
  const struct {
    SweepInput sweep;
    std::size_t count;
    std::vector<double> samples;
  } cases[] = {
      // Whole numbers: all of the range, or as many as asked for round the value, never every k-th.
      {whole(12), 9, {8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {whole(3), 9, {0, 1, 2, 3, 4, 5, 6, 7}},
      {whole(1), 3, {0, 1, 2}},  // held inside the range at its end
      {off_grid, 9, {10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {whole(13), 9, {9, 10, 11, 12, 13, 14, 15, 16, 17}},
      {whole(11), 20, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
      {plain(3), 9, {0.75, 1.3125, 1.875, 2.4375, 3, 3.5625, 4.125, 4.6875, 5.25}},
      {plain(0), 5, {-1, -0.5, 0, 0.5, 1}},
      {plain(1), 4, {0.25, 0.75, 1, 1.25, 1.75}},
      {step5, 9, {3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7}},
      {step5, 40, {1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9}},
      {clipped, 9, {1, 2, 3, 4, 5, 6, 7}},
      {symmetric, 5, {-6, -4, -2, 0, 2}},
      {allowed, 9, {3, 1, 2}},
      {allowed5, 9, {1, 2, 3, 5}},
  };
  // Exact comparison is deliberate here: the expected numbers are sums a double holds exactly, so
  // a sample that drifted off its grid would fail.
  for (const auto& c : cases) EXPECT_EQ(fig_sweep_samples(c.sweep, c.count), c.samples) << c.sweep.value;

  // Positive inputs are spaced by a constant ratio. From 0.2 to 20 is a factor of 100 over eight
  // gaps, so neighbours differ by the eighth root of 100, which is 10 to the power 0.25.
  SweepInput positive = plain(2);
  positive.positive = true;
  const std::vector<double> geometric = fig_sweep_samples(positive, 9);
  ASSERT_EQ(geometric.size(), 9u);
  EXPECT_DOUBLE_EQ(geometric.front(), 0.2);
  EXPECT_DOUBLE_EQ(geometric.back(), 20);
  // The middle sample must be the request's own value to the last bit, not a power that rounds
  // close to it; the other samples only need to be near.
  EXPECT_EQ(geometric[4], 2.0);
  for (std::size_t i = 1; i < 9; ++i) EXPECT_NEAR(geometric[i] / geometric[i - 1], std::pow(10.0, 0.25), 1e-12);
}

TEST(FigSweepSamples, NamesAndAxisLabels) {
  // Entries count from 0 in row order while names count from 1. Entry 5 in rows of 3 is row 5 / 3
  // = 1 and column 5 % 3 = 2, written as 2,3.
  SweepInput matrix = plain(1);
  matrix.name = "M";
  matrix.entry = 5;
  matrix.width = 3;
  SweepInput vector = plain(1);
  vector.name = "v";
  vector.entry = 0;
  // A width of 0 must not reach the division that finds the row. It is read as one column, so
  // entry 5 becomes row 6, column 1.
  SweepInput zero_width = matrix;
  zero_width.width = 0;
  // A number inside a sentence has no symbol of its own, so it is named after the input that holds
  // it.
  SweepInput in_text = whole(5);
  in_text.name = "t";
  in_text.text = "5 cells";
  EXPECT_EQ(fig_sweep_name(matrix), "M₂,₃");
  EXPECT_EQ(fig_sweep_name(vector), "v₁");
  EXPECT_EQ(fig_sweep_name(zero_width), "M₆,₁");
  EXPECT_EQ(fig_sweep_name(in_text), "the number in t");
  EXPECT_EQ(fig_sweep_name(plain(1)), "x");

  SweepInput distance = plain(1);
  distance.label = "distance";
  distance.unit = "km";
  EXPECT_EQ(fig_axis_label(distance), "Distance (km)");
  // A unit of "1" marks a number without dimension and is left out of the label, brackets
  // included.
  distance.unit = "1";
  EXPECT_EQ(fig_axis_label(distance), "Distance");
  // The run of 20 letters counts as a single word. It does not fit, so it goes whole and an
  // ellipsis takes its place; the same label without it, checked below, is shown uncut.
  distance.label = "length of the line (along the ground) measured " + std::string(20, 'x');
  distance.unit = "m";
  // Cut to the room under the plot between words, never in one; the unit stays.
  EXPECT_EQ(fig_axis_label(distance), "Length of the line (along the ground) measured\u2026 (m)");
  distance.label = "length of the line (along the ground) measured";
  EXPECT_EQ(fig_axis_label(distance), "Length of the line (along the ground) measured (m)");

  // A sentence names a plain symbol by itself, an identifier by its meaning's head (entry kept).
  SweepInput azimuth = plain(1);
  azimuth.name = "sun_azimuth";
  // The head of a meaning ends at its first comma or bracket and starts in lower case, since it
  // stands inside a sentence.
  azimuth.label = "Sun azimuth, clockwise from north (degrees)";
  SweepInput edges = vector;
  edges.name = "bin_edges";
  // The unit in brackets is dropped but the entry is kept, because without it two entries of one
  // vector would read the same.
  edges.label = "Lag bin edges (m), entry 1";
  SweepInput bare = plain(1);
  bare.name = "cell_size";
  // A label that only repeats the symbol adds no meaning, so the identifier itself is shown.
  bare.label = "cell_size";
  SweepInput named_plain = plain(1);
  named_plain.label = "Distance on the map";
  EXPECT_EQ(fig_sweep_reader_name(azimuth), "sun azimuth");
  EXPECT_EQ(fig_sweep_reader_name(edges), "lag bin edges, entry 1");
  EXPECT_EQ(fig_sweep_reader_name(bare), "cell_size");
  EXPECT_EQ(fig_sweep_reader_name(named_plain), "x");
}

TEST(FigSweepInputs, VariedValuesAreWrittenBackAsText) {
  // Two inputs share the name "a" on either side of "v", so the checks can show both that
  // neighbours are left alone and that a repeated name is replaced everywhere.
  const std::vector<NamedInput> inputs = {{"a", InputValue::integer(1)},
                                          {"v", InputValue::text("1, 2, 3")},
                                          {"a", InputValue::real(2.0)}};
  // The text is rebuilt from the parsed numbers and not patched in place, which is why untouched
  // entries also come back with a decimal point, as in "1.0, 2.25, 3.0".
  SweepInput vector = plain(2);
  vector.name = "v";
  vector.entry = 1;
  vector.numbers = {1, 2, 3};
  SweepInput matrix = plain(4);
  matrix.name = "v";
  matrix.entry = 3;
  matrix.width = 2;
  matrix.numbers = {1, 2, 3, 4};
  // Five numbers in rows of two leave a last row of one. It is written as it stands, without
  // padding.
  SweepInput ragged = matrix;
  ragged.width = 2;
  ragged.numbers = {1, 2, 3, 4, 5};
  ragged.entry = 0;
  SweepInput in_text = whole(5);
  in_text.name = "v";
  in_text.text = "3 of 5 cells";
  // The span is half open and counts characters from 0: position 5 holds the digit 5 and position
  // 6 is the space after it. Only this stretch is replaced, so the 3 before it survives.
  in_text.span = {5, 6};
  // The unit goes back only if it was typed with the number. The next input has a unit known from
  // elsewhere, and its text stays a bare number.
  SweepInput typed = plain(100);
  typed.name = "v";
  typed.typed_unit = "km";
  SweepInput bare = plain(100);
  bare.name = "v";
  bare.unit = "m";
  SweepInput n = whole(2);
  n.name = "v";
  // Whole numbers round half away from zero, so 2.5 gives 3 and -2.5 gives -3. Values beyond 64
  // bits stop at the nearest limit and NaN becomes 0, since converting them directly to an integer
  // is undefined in C++.
  const struct {
    const SweepInput& sweep;
    double value;
    std::string text;
  } cases[] = {
      {vector, 2.25, "1.0, 2.25, 3.0"},
      {matrix, 4.5, "1.0 2.0; 3.0 4.5"},
      {ragged, -1, "-1.0 2.0; 3.0 4.0; 5.0"},
      {in_text, 7.4, "3 of 7 cells"},
      {in_text, 7.5, "3 of 8 cells"},
      {in_text, nan, "3 of 0 cells"},
      {in_text, 1e300, "3 of 9223372036854775807 cells"},
      {typed, 140.0, "140.0 km"},
      {typed, 1e16, "1e+16 km"},
      {bare, 1.5e-5, "1.5e-05"},
      {n, 2.5, "3"},
      {n, -2.5, "-3"},
      {n, -1e300, "-9223372036854775808"},
  };
  // The count is asserted before any element is read, and the two "a" inputs must equal the
  // originals in type as well as value.
  for (const auto& c : cases) {
    const std::vector<NamedInput> out = fig_vary_input_value(inputs, c.sweep, c.value);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].value, InputValue::text(c.text)) << c.text;
    EXPECT_EQ(out[0].value, inputs[0].value);
    EXPECT_EQ(out[2].value, inputs[2].value);
  }
  // Both inputs named "a" change, and each becomes text although one was an integer and the other
  // a real.
  SweepInput both = plain(1);
  both.name = "a";
  const std::vector<NamedInput> out = fig_vary_input_value(inputs, both, 3);
  EXPECT_EQ(out[0].value, InputValue::text("3.0"));
  EXPECT_EQ(out[2].value, InputValue::text("3.0"));
  EXPECT_EQ(out[1].value, inputs[1].value);
}

// The order of the lines matters: the type is copied before it is moved into the declaration, and
// the symbol is read back from the info because the parameter has already been moved from. An
// empty label makes candidates show the symbol in its place.
FigInputInfo info(std::string symbol, std::string type, std::string label = "") {
  FigInputInfo i;
  i.symbol = std::move(symbol);
  i.type = type;
  i.label = std::move(label);
  InputSpec spec;
  spec.symbol = i.symbol;
  spec.kind = "number";
  spec.type = std::move(type);
  i.declaration = spec;
  return i;
}

// Angles given in degrees keep to their range when nothing is declared: an azimuth of 300 is never swept
// past 360. What an input measures comes from its data's "angle", never from the words of its meaning.
TEST(FigSweepInputs, AnglesInDegreesKeepToTheirRange) {
  struct Row { const char* word; std::optional<std::pair<double, double>> range; };
  const Row rows[] = {
      {"azimuth", std::pair{0.0, 360.0}},       {"latitude", std::pair{-90.0, 90.0}},
      {"longitude", std::pair{-180.0, 180.0}},  {"signed", std::pair{-360.0, 360.0}},
  };
  for (const Row& row : rows) {
    // Asserted and not merely expected, because the next line dereferences the optional.
    ASSERT_TRUE(pack_input_angle(row.word)) << row.word;
    EXPECT_EQ(fig_angle_range(*pack_input_angle(row.word)), row.range) << row.word;
  }
  EXPECT_EQ(fig_angle_range(InputAngle::None), std::nullopt);
  // The words must match exactly: a capital letter or a trailing space is enough to be refused.
  for (const char* word : {"", "Latitude", "degrees", "latitude "}) EXPECT_FALSE(pack_input_angle(word)) << word;

  Model model;
  Capability cap;
  cap.key = "orv_dest";
  InputSpec azimuth, degrees, worded;
  azimuth.symbol = "azimuth";
  azimuth.meaning = "initial azimuth (decimal degrees)";
  azimuth.angle = InputAngle::Azimuth;
  degrees.symbol = "degrees";
  degrees.meaning = "whole degrees (>= 0)";
  degrees.angle = InputAngle::Signed;
  // The signed range alone would be -360 to 360; these narrower declared bounds must win over it.
  degrees.min = InputBound{0, "0"};
  degrees.max = InputBound{180, "180"};
  worded.symbol = "lat";
  worded.meaning = "latitude (decimal degrees)";  // no angle in its data: its words give it no range
  cap.inputs = {azimuth, degrees, worded};
  model.procedures.push_back(cap);
  const std::vector<FigInputInfo> infos = fig_plan_input_infos(model, "orv_dest");
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].minimum, 0.0);
  EXPECT_EQ(infos[0].maximum, 360.0);
  EXPECT_EQ(infos[1].minimum, 0.0);  // declared bounds stay
  EXPECT_EQ(infos[1].maximum, 180.0);
  EXPECT_EQ(infos[2].minimum, std::nullopt);
  SweepInput sweep;
  // Without bounds the plain rule would take 300 from 75 to 525. The azimuth's maximum cuts the
  // high end to 360.
  sweep.value = 300;
  sweep.minimum = infos[0].minimum;
  sweep.maximum = infos[0].maximum;
  const auto [low, high] = fig_sweep_range(sweep);
  EXPECT_GE(low, 0.0);
  EXPECT_LE(high, 360.0);
}

TEST(FigSweepInputs, NodeNamesDropOnlyNumberAndVectorInputs) {
  // Two nodes are named by numbers, so a number input equal to 3 or 4 may be naming a node, and
  // sweeping it would point to nodes that do not exist.
  const std::vector<std::string> nodes = {"A", "3", "4"};
  const std::vector<FigInputInfo> infos = {info("n", "number"), info("k", "integer"), info("v", "vector")};
  // A value is dropped when its written form is a node's name: 4 is, 4.5 and 5 are not. An integer
  // input is kept even at 3, as is a name with no info.
  const struct {
    std::string name;
    double value;
    bool kept;
  } cases[] = {
      {"n", 4, false}, {"n", 4.5, true}, {"n", 5, true}, {"k", 3, true},
      {"v", 3, false}, {"other", 3, true}, {"n", nan, true},
  };
  for (const auto& c : cases) {
    SweepInput s = plain(c.value);
    s.name = c.name;
    EXPECT_EQ(fig_sweep_keep(nodes, infos, s), c.kept) << c.name << " " << c.value;
  }
}

// name, label, value and flags of each candidate.
std::vector<std::string> candidate_texts(const std::vector<FigInputInfo>& infos,
                                         const std::vector<NamedInput>& inputs) {
  FigPlanState plan;
  plan.input_infos = infos;
  plan.request_inputs = inputs;
  std::vector<std::string> out;
  for (const SweepInput& s : fig_sweep_candidates(plan)) {
    // The cast cuts off the fraction, so a candidate of 2.5 shows as 2 in the expected texts.
    std::string t = s.name + "|" + s.label + "|" + std::to_string(static_cast<long long>(s.value));
    if (s.whole_number) t += "|whole";
    if (s.entry) t += "|entry " + std::to_string(*s.entry);
    if (s.text) t += "|span " + std::to_string(s.span.first) + "-" + std::to_string(s.span.second);
    if (!s.unit.empty()) t += "|unit " + s.unit;
    out.push_back(t);
  }
  return out;
}

TEST(FigSweepInputs, CandidatesOfEachType) {
  FigInputInfo d = info("d", "number", "distance");
  d.unit = "m";
  d.minimum = 0;
  const std::vector<FigInputInfo> infos = {d, info("k", "integer"), info("t", "text"), info("v", "vector", "weights"),
                                           info("M", "matrix", "grid"), info("c", "choice")};
  using V = std::vector<std::string>;
  // A number counts if the input is one plain literal, with a unit only where the type allows it.
  // In a sentence, whole numbers are offered but not 2.5, 1234567, digits joined to a letter or
  // those set by a bare "=", while "<= 12" is. Vectors offer up to six entries and matrices up to
  // four, and the matrix gives none once k has offered a candidate.
  const struct {
    std::vector<NamedInput> inputs;
    V expected;
  } cases[] = {
      {{{"d", InputValue::text("100 km")}, {"c", InputValue::text("a")}}, V{"d|distance|100|unit km"}},
      {{{"d", InputValue::text("2.5")}}, V{"d|distance|2|unit m"}},
      {{{"d", InputValue::text("2 * 3")}}, V{}},
      {{{"k", InputValue::text("12 m")}}, V{}},
      {{{"k", InputValue::text("12")}}, V{"k|k|12|whole"}},
      {{{"k", InputValue::text("12.5")}}, V{}},
      {{{"k", InputValue::text("1e16")}}, V{}},
      {{{"k", InputValue::integer(7)}}, V{"k|k|7|whole"}},
      {{{"t", InputValue::text("3 cells of 2.5 m and 12 more")}},
       V{"t|the number 3 in t (3 cells of 2.5 m and...)|3|whole|span 0-1",
         "t|the number 12 in t (3 cells of 2.5 m and...)|12|whole|span 21-23"}},
      {{{"t", InputValue::text("id 1234567 or 09")}}, V{"t|the number 9 in t (id 1234567 or 09)|9|whole|span 14-16"}},
      {{{"t", InputValue::text("a=1, b=0")}}, V{}},
      {{{"t", InputValue::text("x1 and x2")}}, V{}},
      {{{"t", InputValue::text("a <= 12")}}, V{"t|the number 12 in t (a <= 12)|12|whole|span 5-7"}},
      {{{"v", InputValue::text("1 2 3 4 5 6 7 8 9 10")}},
       V{"v|weights, entry 1|1|entry 0", "v|weights, entry 2|2|entry 1", "v|weights, entry 3|3|entry 2",
         "v|weights, entry 4|4|entry 3", "v|weights, entry 5|5|entry 4", "v|weights, entry 6|6|entry 5"}},
      {{{"v", InputValue::text("[]")}}, V{}},
      {{{"M", InputValue::text("1 2 3 4 5; 6 7 8 9 10; 11 12 13 14 15")}},
       V{"M|grid, row 1 column 1|1|entry 0", "M|grid, row 1 column 2|2|entry 1", "M|grid, row 1 column 3|3|entry 2",
         "M|grid, row 1 column 4|4|entry 3"}},
      {{{"M", InputValue::text("1 2; 3 4")}, {"k", InputValue::text("2")}}, V{"k|k|2|whole"}},
  };
  for (const auto& c : cases) EXPECT_EQ(candidate_texts(infos, c.inputs), c.expected) << c.inputs.front().name;

  std::string big;  // 21 rows of 20: past the 400 entries a matrix may have
  for (int r = 0; r < 21; ++r) {
    if (r) big += "; ";
    for (int c = 0; c < 20; ++c) big += c ? " 1" : "1";
  }
  // The same input with 15 entries gives four candidates above; at 420 it gives none at all, not a
  // shortened list.
  EXPECT_EQ(candidate_texts(infos, {{"M", InputValue::text(big)}}), V{});
}

// A declared bound is in the unit of the input's kind; a value typed in another unit is swept within the
// same bound read in that unit, so a distance bounded at 15000000 m and typed in km stops at 15000 km.
TEST(ArchSweepBounds, BoundsFollowTheUnitTheValueIsTypedIn) {
  FigInputInfo d = info("d", "number", "distance");
  d.unit = "m";
  d.minimum = 1000;
  d.maximum = 15000000;
  // The typed unit scales the bounds, not the value: 1000 m becomes 1 for a distance in km and
  // about 0.62 for one in miles. A bare number is taken to be in m already.
  const struct {
    const char* typed;
    std::optional<double> minimum, maximum;
  } cases[] = {
      {"14000 km", 1.0, 15000.0},
      {"14000000", 1000.0, 15000000.0},
      {"14000000 m", 1000.0, 15000000.0},
      {"2 mi", 1000 / 1609.344, 15000000 / 1609.344},
  };
  for (const auto& c : cases) {
    FigPlanState plan;
    plan.input_infos = {d};
    const std::vector<NamedInput> inputs = {{"d", InputValue::text(c.typed)}};
    plan.request_inputs = inputs;
    const std::vector<SweepInput> got = fig_sweep_candidates(plan);
    ASSERT_EQ(got.size(), 1u) << c.typed;
    ASSERT_TRUE(got[0].minimum && got[0].maximum) << c.typed;
    EXPECT_NEAR(*got[0].minimum, *c.minimum, 1e-9 * *c.minimum) << c.typed;
    EXPECT_NEAR(*got[0].maximum, *c.maximum, 1e-9 * *c.maximum) << c.typed;
    // The plain rule alone would take 14000 to 24500, so this shows the converted bound is also
    // applied to the range. The small factor allows for rounding in the conversion.
    EXPECT_LE(fig_sweep_range(got[0]).second, *c.maximum * (1 + 1e-12)) << c.typed;
  }
}

// A number labelled as one coordinate of a location spans that coordinate of the request's data; other
// numbers, and data without a spread, keep the rules of their flags.
TEST(FigSweepInputs, LocationCoordinatesSpanTheirData) {
  const std::vector<FigInputInfo> infos = {
      info("px", "number", "x of the location"),    info("py", "number", "y of the location"),
      info("h", "number", "bandwidth h (coordinate units)"), info("x", "vector", "x coordinates of the samples"),
      info("y", "vector", "y coordinates of the samples")};
  using Extent = std::optional<std::pair<double, double>>;
  // Each coordinate is judged by its own vector. Equal y values have no spread and a list with a
  // word in it cannot be read, yet in both cases the other coordinate keeps its extent.
  const struct {
    const char *x, *y;
    Extent px, py;
  } cases[] = {
      {"0, 10, 0, 10", "5, 5, 20, 25", std::pair{0.0, 10.0}, std::pair{5.0, 25.0}},
      {"500000, 502000, 501000", "4100000, 4100000, 4100000", std::pair{500000.0, 502000.0}, std::nullopt},
      {"1 2 x", "1, 2", std::nullopt, std::pair{1.0, 2.0}},
  };
  for (const auto& c : cases) {
    const std::vector<NamedInput> inputs = {{"px", InputValue::text("4")}, {"py", InputValue::text("6")},
                                            {"h", InputValue::text("3")},  {"x", InputValue::text(c.x)},
                                            {"y", InputValue::text(c.y)}};
    FigPlanState plan;
    plan.input_infos = infos;
    plan.request_inputs = inputs;
    const std::vector<SweepInput> got = fig_sweep_candidates(plan);
    // Vector entries may follow as further candidates, so only the first three are fixed: the
    // numbers, in request order.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0].data_extent, c.px) << c.x;
    EXPECT_EQ(got[1].data_extent, c.py) << c.y;
    EXPECT_EQ(got[2].data_extent, Extent{}) << "h";
  }
}

TEST(FigSweepInputs, AtMostTenCandidatesNumbersFirst) {
  // The vector stands first in the request, so request order alone would put its entries ahead of
  // the numbers.
  std::vector<FigInputInfo> infos = {info("v", "vector")};
  std::vector<NamedInput> inputs = {{"v", InputValue::text("1 2 3")}};
  for (int i = 0; i < 12; ++i) {
    infos.push_back(info("n" + std::to_string(i), "number"));
    inputs.push_back({"n" + std::to_string(i), InputValue::integer(i + 1)});
  }
  std::vector<std::string> got = candidate_texts(infos, inputs);
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got.front(), "n0|n0|1");
  EXPECT_EQ(got.back(), "n9|n9|10");
  // Nine numbers leave one of the ten places free, and the vector's first entry takes it.
  inputs.resize(10);  // the vector and nine numbers
  got = candidate_texts(infos, inputs);
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got.back(), "v|v, entry 1|1|entry 0");
}

TEST(FigSweepInputs, NodeNamesOfEdgeInputsFilterCandidates) {
  // The edge list makes 3 a node beside A and B. Both n and k hold 3, but only the number input
  // can be taken for a node's name.
  const std::vector<FigInputInfo> infos = {info("edges", "edges"), info("n", "number"), info("k", "integer")};
  const std::vector<NamedInput> inputs = {{"edges", InputValue::text("A-3 2, 3-B 1")},
                                          {"n", InputValue::text("3")},
                                          {"k", InputValue::text("3")}};
  EXPECT_EQ(candidate_texts(infos, inputs), std::vector<std::string>{"k|k|3|whole"});
}

TEST(FigSweepInputs, SmallBudgetsKeepTheFirstCandidateWithAllowedValues) {
  Model model;
  FigPlanState plan;
  FigInputInfo k = info("k", "integer");
  k.minimum = 2;
  plan.input_infos = {k, info("x", "number"), info("px", "number", "x of the location"),
                      info("xs", "vector", "x coordinates of the samples")};
  plan.references = {{"y", std::nullopt}};
  plan.text_value = "verdict";
  // With few solves left, the first candidate is taken unprobed. For k at 40 and x at 2 the
  // tightest budgets fix a short list of values, while one more solve, or a smaller k, goes back
  // to the usual rules. For x at zero, 0.7 and 1.3 times the value would both be zero, so no list
  // is made.
  const struct {
    std::vector<NamedInput> inputs;
    std::uint64_t left;
    std::optional<std::vector<double>> allowed;
    bool positive;
  } cases[] = {
      {{{"k", InputValue::integer(40)}, {"x", InputValue::real(2)}}, 2, std::vector<double>{20, 10, 30, 5, 15, 3, 35},
       true},
      {{{"k", InputValue::integer(40)}}, 3, std::nullopt, false},
      {{{"k", InputValue::integer(15)}}, 2, std::nullopt, false},
      {{{"x", InputValue::real(2)}, {"k", InputValue::integer(40)}}, 5, std::vector<double>{0.7 * 2, 1.3 * 2}, false},
      {{{"x", InputValue::real(2)}}, 6, std::nullopt, false},
      // A location's coordinate takes the ends of its data's span instead.
      {{{"px", InputValue::real(4)}, {"xs", InputValue::text("0, 10")}}, 5, std::vector<double>{-1, 11}, false},
      {{{"x", InputValue::real(0)}}, 2, std::nullopt, false},
  };
  for (const auto& c : cases) {
    plan.request_inputs = c.inputs;
    FigBudget budget = fig_budget_new(model, "k", std::nullopt, c.left, std::nullopt, false);
    const std::vector<SweepInput> ranked = fig_rank_sweep_inputs(plan, budget);
    ASSERT_EQ(ranked.size(), 1u) << c.left;
    EXPECT_EQ(ranked[0].name, c.inputs.front().name);
    EXPECT_EQ(ranked[0].allowed_values, c.allowed) << c.left;
    EXPECT_EQ(ranked[0].positive, c.positive);
    EXPECT_EQ(ranked[0].watched.size(), 1u);
    EXPECT_EQ(ranked[0].text_output, "verdict");
    // Ranking must not spend solves here, as the few that remain are needed for the sweep itself.
    EXPECT_EQ(budget.solves_done, 0u);
  }
  // This info declares no minimum, so the list gains the 1 that the minimum of 2 kept out above.
  plan.input_infos = {info("k", "integer")};
  const std::vector<NamedInput> forty = {{"k", InputValue::integer(40)}};
  plan.request_inputs = forty;
  FigBudget budget = fig_budget_new(model, "k", std::nullopt, 2, std::nullopt, false);
  EXPECT_EQ(fig_rank_sweep_inputs(plan, budget)[0].allowed_values, (std::vector<double>{20, 10, 30, 5, 15, 3, 35, 1}));
}

// --- Ranking by probing, on the toy model ---

// How a ranked input varies: its flags, the outputs it watches and its text output.
std::string how(const SweepInput& s) {
  std::string out = s.name;
  if (s.whole_number) out += " whole";
  // Three characters of the printed step are enough here: 0.500000 shows as 0.5.
  if (s.step) out += " step " + std::to_string(*s.step).substr(0, 3);
  if (s.symmetric) out += " symmetric";
  if (s.positive) out += " positive";
  if (s.step_out) out += " step-out";
  out += " [";
  for (const FigValueRef& ref : s.watched) out += ref.name;
  out += "] " + s.text_output.value_or("-");
  return out;
}

TEST(FigSweepRanking, TheFirstProbeSetThatMovesTheAnswerDecides) {
  using fig_test::toy_inputs;
  // Probe sets go from narrow to wide, and the first that changes an output fixes the flags. With
  // x at 4, a level of 12 is the end of the symmetric range and 30 lies within the positive one,
  // which ends at 40. A level of 1000 is past them all and costs the same 16 probes as the last
  // success.
  const struct {
    const char* key;
    std::vector<NamedInput> inputs;
    const char* ranked;  // how the ranked inputs vary, best first
    std::uint64_t probes;
  } cases[] = {
      {"t_gate", toy_inputs({{"x", "4"}, {"level", "5"}}), "x [] open", 2},  // 5.6 opens it
      {"t_gate", toy_inputs({{"x", "0.5"}, {"level", "1"}}), "x step 0.5 [] open", 8},
      {"t_gate", toy_inputs({{"x", "0"}, {"level", "1"}}), "x step 1.0 [] open", 8},
      {"t_gate", toy_inputs({{"x", "4"}, {"level", "12"}}), "x symmetric [] open", 12},
      {"t_gate", toy_inputs({{"x", "4"}, {"level", "30"}}), "x positive [] open", 16},
      {"t_gate", toy_inputs({{"x", "4"}, {"level", "1000"}}), "", 16},
      // Multiples of 5 only: every plain probe of 20 is refused, the walk outward finds 15 and 25.
      {"t_walk", toy_inputs({{"n", "20"}}), "n whole step-out [m] -", 52},
      {"t_walk", toy_inputs({{"n", "25"}}), "n whole [m] -", 2},
      // Equal responses keep the request order; the offset moves y less.
      {"t_line", toy_inputs({{"b", "1"}, {"x", "3 m"}, {"a", "2"}}), "x [y] big, a [y] big, b [y] big", 6},
      // Only the yes/no output answers to x, while a moves y.
      {"t_line", toy_inputs({{"x", "3"}, {"a", "2"}, {"mode", "flat"}}), "x [] big, a [y] big", 4},
  };
  for (const auto& c : cases) {
    // Building the plan solves the toy once for its answer, and that solve counts against the 120.
    fig_test::ToyPlan toy(c.key, c.inputs, 120);
    ASSERT_TRUE(toy.answer) << c.key;
    const std::vector<SweepInput> ranked = fig_rank_sweep_inputs(toy.plan, toy.budget);
    std::string got;
    for (const SweepInput& s : ranked) got += (got.empty() ? "" : ", ") + how(s);
    EXPECT_EQ(got, c.ranked) << fig_input_list_text(c.inputs);
    // The answer's own solve is taken off, leaving what the ranking spent.
    EXPECT_EQ(toy.budget.solves_done - 1, c.probes) << fig_input_list_text(c.inputs);
  }
}

TEST(FigSweepRanking, ProbingStopsShortOfTheLastSolves) {
  // 35 solves left: at most 3 candidates; each answers to its first plain set.
  fig_test::ToyPlan toy("t_line", fig_test::toy_inputs({{"x", "3"}, {"a", "2"}, {"b", "1"}}), 36);
  EXPECT_EQ(fig_rank_sweep_inputs(toy.plan, toy.budget).size(), 3u);
  // 12 left: one candidate, probed only while 3 or more solves remain; none of its sets reaches the level.
  fig_test::ToyPlan few("t_gate", fig_test::toy_inputs({{"x", "4"}, {"level", "30"}}), 13);
  const std::vector<SweepInput> ranked = fig_rank_sweep_inputs(few.plan, few.budget);
  EXPECT_TRUE(ranked.empty());
  // That leaves 13 - 11 = 2 solves, fewer than the 3 needed to go on, so probing ends before the
  // sets run out.
  EXPECT_EQ(few.budget.solves_done, 11u);  // the answer, then 5 sets of 2
}

}  // namespace
}  // namespace telvar
