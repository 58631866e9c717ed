// Grids in model figures: the stated raster's limits, matrices read back from answers, heat-map cells and
// their values, arrows, filled shapes, re-run inputs and the D8 re-run on a real solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fig_contrast.h"
#include "fig_render.h"
#include "figures/document.h"
#include "drawings/grids.h"
#include "fig_svg_elements.h"
#include "figures/plot_kit.h"
#include "runner/registration.h"
#include "solve/figure_context.h"

namespace telvar::model {
namespace {

// NaN is unequal even to itself, so the tests look for its effect (a null, a dropped point, a
// missing text) and never compare a grid that holds it.
const double k_nan = std::numeric_limits<double>::quiet_NaN();

// Cell (2, 1) holds 21 and cell (1, 2) holds 12, so swapped rows and columns show up in a
// comparison. Past ten columns values repeat: (0, 10) and (1, 0) both hold 10.
Grid grid_of(std::size_t rows, std::size_t cols) {
  Grid g(rows, std::vector<double>(cols));
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) g[r][c] = static_cast<double>(10 * r + c);
  return g;
}

TEST(ModelFigureGrids, StatedRasterOfAtMostTwentyByTwenty) {
  Grid ragged = grid_of(3, 3);
  // Only the middle row is short, so looking at the first and last rows alone would not find it.
  ragged[1].pop_back();
  // Each limit is passed by one on its own, 21 rows and then 21 columns, while 20 x 20 sits on
  // both at once.
  const std::pair<Grid, bool> cases[] = {
      {grid_of(21, 3), false}, {grid_of(3, 21), false}, {ragged, false}, {grid_of(20, 20), true}, {grid_of(1, 1), true},
  };
  for (const auto& [dem, accepted] : cases) {
    const std::vector<NamedInput> inputs{{"dem", mfig_matrix_to_json(dem)}, {"cell_size", InputValue::real(10)}};
    const FigureContext ctx{&model_get(), "orv_d8_flow_direction", inputs, nullptr, std::nullopt, 0, 400};
    const std::optional<Grid> read = mfig_input_dem(ctx);
    EXPECT_EQ(read.has_value(), accepted) << dem.size() << " x " << dem.front().size();
    if (read) {
      EXPECT_EQ(*read, dem);
    }
  }
}

TEST(ModelFigureGrids, MatricesReadBackFromAnAnswer) {
  // The parse result is dereferenced without a test, so each text given here has to be valid JSON.
  auto read = [](const char* json) {
    const std::vector<AnswerValue> values{{"m", *json_parse(json), ""}};
    return mfig_json_matrix(values, "m");
  };
  // The first row has three items but two numbers. Its width counts after "a" is dropped, so it
  // matches the second row.
  EXPECT_EQ(read(R"([[1, "a", 2], [3, 4]])"), (Grid{{1, 2}, {3, 4}}));  // items that are no numbers left out
  EXPECT_FALSE(read(R"([[1, 1e999], [3, 4, null]])"));  // rows [1] and [3, 4]: not rectangular
  for (const char* refused : {"[[1, 2], [3]]", "[]", "[[]]", "[[1], 2]", "3", R"("text")"})
    EXPECT_FALSE(read(refused)) << refused;
  EXPECT_FALSE(mfig_json_matrix(std::vector<AnswerValue>{}, "m"));
  // JSON has no NaN, so it is written as null. Writing accepts rows of unequal length, which
  // reading back refuses.
  EXPECT_EQ(json_write(mfig_matrix_to_json(Grid{{1, k_nan}, {0.5}}).as_json()), "[[1.0,null],[0.5]]");
}

TEST(ModelFigureGrids, HeatMapCellsAndValues) {
  FigCanvas canvas;
  // The largest magnitude, 3, sets the scale. The expected opacities fit 0.06 + 0.55 * |v| / 3:
  // 0.61 for -3 and 0.335, written 0.34, for 1.5. The sign picks the class, kop-hn below zero and
  // kop-hp above. Each rect is 1 px smaller than the 26 px step, which leaves a gap between
  // neighbours.
  mfig_matrix_heatmap(canvas, 10, 60, 26, Grid{{-3, 1.5}}, "a & b", false);
  EXPECT_NE(canvas.body.find(R"(<rect class="kop-hn" x="10.0" y="60.0" width="25.0" height="25.0" fill-opacity="0.61"/>)"
                             R"(<rect class="kop-f" x="10.0" y="60.0" width="25.0" height="25.0"/>)"),
            std::string::npos)
      << canvas.body;
  EXPECT_NE(canvas.body.find(R"(<rect class="kop-hp" x="36.0" y="60.0" width="25.0" height="25.0" fill-opacity="0.34"/>)"),
            std::string::npos);
  EXPECT_NE(canvas.body.find(R"(<text class="kop-bt kop-hv" x="23.0" y="78.0" text-anchor="middle">)" "\u2212" R"(3</text>)"),
            std::string::npos);
  // The label is centred over both columns, 10 + 2 * 26 / 2 = 36, and its ampersand is escaped to
  // keep the SVG well formed.
  EXPECT_NE(canvas.body.find(R"(<text class="kop-lt" x="36.0" y="52.0" text-anchor="middle">a &amp; b</text>)"),
            std::string::npos);
  EXPECT_TRUE(test::fig_renders(fig_svg_document("kom-t", "T", "C", canvas.body, 340)));

  FigCanvas small;
  // With a largest magnitude of zero there is nothing to divide by. Zeros take the class of
  // positive values.
  mfig_matrix_heatmap(small, 10, 60, 25, Grid{{0, 0}, {0, 0}}, "", true);
  EXPECT_EQ(test::fig_count(small.body, R"(class="kop-hp")"), 4u);
  EXPECT_EQ(test::fig_count(small.body, R"(fill-opacity="0.06")"), 4u);  // all zero: the floor
  EXPECT_EQ(small.body.find("<text"), std::string::npos);              // below 26 px: no values

  FigCanvas corner;
  // Here the value is anchored 5 px right of and 15 px below the cell's top left corner, not
  // centred as in the first map.
  mfig_matrix_heatmap(corner, 0, 60, 30, Grid{{2}}, "", true);
  EXPECT_NE(corner.body.find(R"(<text class="kop-lt kop-hv" x="5.0" y="75.0" text-anchor="start">2</text>)"),
            std::string::npos);
  FigCanvas empty;
  mfig_matrix_heatmap(empty, 0, 60, 30, Grid{}, "label", true);
  EXPECT_EQ(empty.body, "");
}

TEST(ModelFigureGrids, HeatCellValuesContrastWithTheirFill) {
  // Cells are drawn at opacities 0.06 to 0.61 over the white card; their values keep 4.5 : 1 on each.
  const std::string_view sheet = fig_style_sheet();
  const double text = test::fig_luminance(test::fig_class_fill(sheet, "kop-hv"));
  for (const char* cell : {"kop-hp", "kop-hn"}) {
    for (const double opacity : {0.06, 0.34, 0.61}) {
      std::array<double, 3> seen = test::fig_class_fill(sheet, cell);
      // Blends the fill over white, whose channels are 1: a channel of 0.5 at opacity 0.34 becomes
      // 0.17 + 0.66 = 0.83. Contrast has to be taken from this visible colour, not from the fill
      // in the style sheet.
      for (double& c : seen) c = c * opacity + (1 - opacity);
      EXPECT_GE(test::fig_contrast(test::fig_luminance(seen), text), 4.5) << cell << " at " << opacity;
    }
  }
}

TEST(ModelFigureGrids, ArrowsAndShapes) {
  std::string body;
  mfig_pixel_arrow(body, 0, 0, 20, 0, MfigArrowRole::answer);
  // The shaft stops at 13, where the 7 px head begins, and the head's base reaches 4 px to each
  // side.
  EXPECT_EQ(body, R"(<path class="kop-c" d="M0.0,0.0 L13.0,0.0"/><path class="kop-d" d="M20.0,0.0 L13.0,4.0 L13.0,-4.0 Z"/>)");
  body.clear();
  mfig_pixel_arrow(body, 5, 5, 5, 5, MfigArrowRole::around);  // no length: collapsed onto the tip, no division by zero
  EXPECT_EQ(body, R"(<path class="kop-c4" d="M5.0,5.0 L5.0,5.0"/><path class="kop-d4" d="M5.0,5.0 L5.0,5.0 L5.0,5.0 Z"/>)");

  PlotFrame f = mfig_frame_over(0, 10, 0, 10);
  // The NaN point is dropped first, which leaves two corners. A shape needs three, and without one
  // no legend entry is added either.
  mfig_plot_shape(f, std::vector<MfigPoint>{{0, 0}, {10, 0}, {k_nan, 1}}, 0, "two only");
  EXPECT_EQ(f.body, "");
  EXPECT_TRUE(f.legend.empty());
  // The same NaN now sits between good points, and the three left are joined across the gap.
  mfig_plot_shape(f, std::vector<MfigPoint>{{0, 0}, {k_nan, 1}, {10, 0}, {10, 10}}, 5, "shape");
  const std::string corners = "M" + test::fig_at(k_plot_frame.left, k_plot_frame.bottom) + " L" +
                              test::fig_at(k_plot_frame.right, k_plot_frame.bottom) + " L" +
                              test::fig_at(k_plot_frame.right, k_plot_frame.top) + " Z";
  // Fill and outline are two paths over the same corners, the fill first so that the outline stays
  // on top.
  EXPECT_EQ(f.body, R"(<path class="kop-s2" d=")" + corners + R"("/>)" + R"(<path class="kop-c2" d=")" + corners +
                        R"("/>)");
  ASSERT_EQ(f.legend.size(), 1u);
  PlotFrame log = mfig_frame_over(1, 10, 0, 10);
  log.x.logarithmic = true;
  mfig_plot_shape(log, std::vector<MfigPoint>{{0, 0}, {1, 0}, {10, 0}, {-1, 5}}, 0, "");
  EXPECT_EQ(log.body, "");  // x <= 0 passed over before the count
}

TEST(ModelFigureGrids, ListsAndTexts) {
  const std::vector<double> a{1, 2, 3}, b{4, 5, 6};
  // The range is half open: indices 1 and 2 are paired, 3 is not.
  EXPECT_EQ(mfig_pair_rows(a, b, 1, 3), (Grid{{2, 5}, {3, 6}}));
  EXPECT_EQ(mfig_points_shift_y(std::vector<MfigPoint>{{1, 2}}, 0.5)[0].y, 2.5);
  // Only 5 and 3 reach the bound of 3, so a value equal to it counts.
  EXPECT_EQ(mfig_outlet_candidates(Grid{{1, 2, 5}, {3, 1, 0.5}}, 3, 0, 2).size(), 2u);
  const std::vector<GridCell> cells = mfig_outlet_candidates(Grid{{1, 2, 5}, {3, 1, 0.5}}, 3, 0, 2);
  EXPECT_EQ(cells[1].row, 1u);
  EXPECT_EQ(cells[1].column, 0u);
  EXPECT_EQ(cells[1].value, 3);
  // A count of 1e-13 is written as 0, and the large area gets thousands separators.
  const WatershedOutlet outlets[] = {{2, 3, 7, 700, {}}, {0, 0, 1e-13, 1234567, {}}};
  EXPECT_EQ(mfig_watershed_texts(outlets),
            (std::vector<std::string>{"row 2, column 3: 7 cells, 700 m^2", "row 0, column 0: 0 cells, 1,234,567 m^2"}));

  Answer answer;
  answer.si = {{"NDVI", 0.5}, {"red", 0.1}, {"EVI", k_nan}};
  const FigureContext ctx{&model_get(), "orv_vegetation_indices", {}, &answer, std::nullopt, 0, 400};
  std::vector<OutputSpec> outputs(3);
  outputs[0].symbol = "EVI";
  outputs[1].symbol = "NDVI";
  outputs[2].symbol = "SAVI";
  // EVI is NaN, SAVI has no value in the answer and "red" is not among the outputs, so NDVI alone
  // gets a text.
  EXPECT_EQ(mfig_output_value_texts(outputs, ctx), std::vector<std::string>{"NDVI = 0.5"});
}

TEST(ModelFigureGrids, RerunInputsAndTheD8Rerun) {
  const Grid dem{{10, 9, 8}, {9, 8, 7}, {8, 7, 1}};
  const std::vector<NamedInput> stated{{"cell_size", InputValue::real(30)}, {"dem", InputValue::text("old")},
                                       {"extra", InputValue::integer(1)}};
  FigureContext ctx{&model_get(), "orv_d8_flow_accumulation", stated, nullptr, std::nullopt, 0, 400};

  const std::string_view names[] = {"dem", "cell_size", "unstated"};
  // "added" is in no list of names, yet an override brings it in. "unstated" has neither a stated
  // value nor an override and is left out.
  const NamedOverride overrides[] = {{"dem", InputValue::text("new")}, {"added", InputValue::integer(2)}};
  const std::vector<NamedInput> inputs = mfig_rerun_inputs(ctx, names, overrides);
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0].name, "dem");
  EXPECT_EQ(inputs[0].value, InputValue::text("new"));  // replaced in its place
  EXPECT_EQ(inputs[1].name, "cell_size");
  EXPECT_EQ(inputs[2].name, "added");                   // new names at the end; "extra" not asked for

  // The stated "dem" is the text "old", so the raster solved here has to be the one passed in.
  const std::optional<Grid> direction = mfig_d8_direction_rerun(ctx, dem);
  ASSERT_TRUE(direction);
  EXPECT_EQ(ctx.solves, 1u);
  ASSERT_EQ(direction->size(), 3u);
  // South-east falls 2 over 30 * sqrt(2), about 0.047, which is steeper than the fall of 1 over
  // 30, about 0.033, to the east or south.
  EXPECT_EQ((*direction)[0][0], 2);   // down the slope to the south-east
  EXPECT_EQ((*direction)[2][2], 0);   // the outlet
  // With the budget spent, the rerun gives nothing and leaves the count as it was.
  ctx.solves = ctx.limit;
  EXPECT_FALSE(mfig_d8_direction_rerun(ctx, dem));
  EXPECT_EQ(ctx.solves, ctx.limit);
}

}  // namespace
}  // namespace telvar::model
