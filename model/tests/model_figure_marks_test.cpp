// Marks and lookups on the plot frame: reference lines and their labels, lines with dots, labels kept on
// the canvas, and numbers and texts read by name from an answer and the stated inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fig_render.h"
#include "drawings/frame_marks.h"
#include "runner/registration.h"
#include "solve/figure_context.h"

namespace telvar::model {
namespace {

const double k_nan = std::numeric_limits<double>::quiet_NaN();

TEST(ModelFigureMarks, ReferenceLineWithinTheRangeOnly) {
  struct Case {
    double y;
    const char* label;
    bool at_start;
    const char* body;
    const char* overlay;
  };
  const Case cases[] = {
      {0, "low", true, R"(<path class="kop-c4" stroke-dasharray="5 4" d="M96,278.0 L504,278.0"/>)",
       R"(<text class="kop-lt" x="100.0" y="273.0" text-anchor="start">low</text>)"},
      {234, "high", false, R"(d="M96,44.0 L504,44.0")",
       R"(<text class="kop-lt" x="500.0" y="59.0" text-anchor="end">high</text>)"},  // below a line near the top
      {224, "a & b", true, R"(d="M96,54.0 L504,54.0")", R"(y="69.0" text-anchor="start">a &amp; b</text>)"},
      {100, "", true, R"(d="M96,178.0 L504,178.0")", ""},
      {-0.001, "out", true, "", ""},
      {234.001, "out", true, "", ""},
      {k_nan, "out", true, "", ""},
  };
  for (const Case& c : cases) {
    PlotFrame f = mfig_frame_over(0, 1, 0, 234);
    mfig_reference_line(f, c.y, c.label, c.at_start);
    EXPECT_EQ(f.body.find(c.body) == std::string::npos, false) << c.y << ": " << f.body;
    if (*c.body == 0) {
      EXPECT_EQ(f.body, "");
    }
    EXPECT_EQ(f.overlay.find(c.overlay) == std::string::npos, false) << c.y << ": " << f.overlay;
    if (*c.overlay == 0) {
      EXPECT_EQ(f.overlay, "");
    }
  }
}

TEST(ModelFigureMarks, LineWithDotsUpToSixtyPoints) {
  for (const auto& [n, dots] : {std::pair{60, 60u}, {61, 0u}}) {
    PlotFrame f = mfig_frame_over(0, 100, 0, 100);
    std::vector<MfigPoint> points;
    for (int i = 0; i < n; ++i) points.push_back({static_cast<double>(i), 1.0});
    mfig_line_with_dots(f, points, 1, "series");
    EXPECT_EQ(test::fig_count(f.body, "<circle class=\"kop-d2\""), dots);
    EXPECT_EQ(test::fig_count(f.body, "<path class=\"kop-c2\""), 1u);
    EXPECT_EQ(f.legend.size(), 1u);  // the dots add no entry
  }
}

TEST(ModelFigureMarks, PairTexts) {
  EXPECT_EQ(mfig_pair_texts(std::vector<MfigPoint>{{1, 250.5}, {2, 1e-13}}),
            (std::vector<std::string>{"p = 1: 250.5", "p = 2: 0"}));
}

struct TextAtCase {
  double x, y;
  const char* anchor;
  const char* text;
  const char* expected;
};

TEST(ModelFigureMarks, TextAtStaysOnTheCanvas) {
  // One data unit is one pixel: px = 96 + x, py = 278 - y. A text is kept 4 px inside the canvas by its
  // width in the legend font ("abcde" is 39.6 px wide), or moved by its width and 10 px into the plot
  // when that place is free ("γ(h)", 26.1 px).
  const TextAtCase cases[] = {
      {-86, 117, "end", "abcde", R"(<text class="kop-lt" x="43.6" y="161.0" text-anchor="end">abcde</text>)"},
      {418, 117, "start", "γ(h)", R"(x="477.9" y="161.0" text-anchor="start">γ(h)</text>)"},
      {204, 258, "middle", "top", R"(x="300.0" y="54.0")"},
      {204, -22, "middle", "bottom", R"(x="300.0" y="292.0")"},
  };
  for (const TextAtCase& c : cases) {
    PlotFrame f = mfig_frame_over(0, 408, 0, 234);
    mfig_text_at(f, c.x, c.y, 0, 0, c.anchor, "kop-lt", c.text);
    EXPECT_NE(f.overlay.find(c.expected), std::string::npos) << f.overlay;
  }
  PlotFrame moved = mfig_frame_over(0, 408, 0, 234);
  mfig_text_at(moved, 204, 117, 5, -9, "start", "kop-bt", "offset");
  EXPECT_EQ(moved.overlay, R"(<text class="kop-bt" x="305.0" y="152.0" text-anchor="start">offset</text>)");
  PlotFrame log = mfig_frame_over(1, 100, 0, 1);
  log.x.logarithmic = true;
  for (const double x : {0.0, -1.0, k_nan}) mfig_text_at(log, x, 0.5, 0, 0, "start", "kop-lt", "skipped");
  mfig_text_at(log, 10, 0.5, 0, 0, "start", "kop-lt", "");
  EXPECT_EQ(log.overlay, "");
}

TEST(ModelFigureMarks, AnswerNumberFallsBackToTheStatedInput) {
  const std::vector<NamedInput> inputs{{"px", InputValue::text("2.5")},
                                       {"k", InputValue::integer(3)},
                                       {"model", InputValue::text("spherical")}};
  Answer answer;
  answer.si = {{"px", k_nan}, {"nugget", 0.25}, {"k", k_nan}};
  FigureContext ctx{&model_get(), "orv_ordinary_kriging", inputs, &answer, std::nullopt, 0, 400};
  EXPECT_EQ(mfig_answer_number(ctx, "nugget"), 0.25);
  EXPECT_EQ(mfig_answer_number(ctx, "px"), 2.5);  // NaN in the SI list: the stated value
  EXPECT_EQ(mfig_answer_number(ctx, "model"), std::nullopt);
  EXPECT_EQ(mfig_answer_number(ctx, "absent"), std::nullopt);
  ctx.key = "orv_knn_weights";
  EXPECT_EQ(mfig_answer_number(ctx, "k"), 3.0);  // an integer input as a float
}

TEST(ModelFigureMarks, InputTexts) {
  const std::vector<AnswerValue> values{
      {"symmetric", Json(true), ""},           {"tiny", Json(1e-13), ""},
      {"list", Json::array({Json(1)}), ""},    {"band", Json("C"), ""},
      {"none", Json(), ""},                     {"huge", *json_parse("1e999"), ""},
      {"symmetric", Json(false), ""},
  };
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"symmetric", "yes"}, {"tiny", "0"}, {"list", std::nullopt}, {"band", "C"},
      {"none", std::nullopt}, {"huge", std::nullopt}, {"absent", std::nullopt},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(mfig_input_text(values, name), text) << name;
}

TEST(ModelFigureMarks, UnnumberedNoteAgreesInNumber) {
  const std::size_t one[] = {26}, three[] = {34, 35, 36};
  EXPECT_EQ(mfig_unnumbered_note(one, "Units"), " Unit 26 is not numbered in the picture: no room by its dot.");
  EXPECT_EQ(mfig_unnumbered_note(three, "Points"),
            " Points 34, 35 and 36 are not numbered in the picture: no room by their dots.");
  EXPECT_EQ(mfig_unnumbered_note({}, "Nodes"), "");
}

}  // namespace
}  // namespace telvar::model
