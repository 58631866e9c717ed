#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/num.h"
#include "fig_render.h"
#include "fig_svg_elements.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"

namespace telvar {
namespace {

using test::fig_renders;

std::vector<std::string> tick_texts(const FigAxis& axis) {
  std::vector<std::string> out;
  for (const double t : figkit_axis_ticks(axis)) out.push_back(num_format_sig(t, 4));
  return out;
}

TEST(FigAxis, TicksOfLinearAndLogarithmicAxes) {
  struct Case {
    FigAxis axis;
    std::vector<std::string> ticks;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {fig_axis_across(0, 1), {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {fig_axis_across(-0.3, 0.3), {"-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
      {fig_axis_across(0, 10), {"0", "2", "4", "6", "8", "10"}},
      {fig_axis_across(0.13, 0.97), {"0.2", "0.4", "0.6", "0.8"}},
      {fig_axis_across(5, 5), {"5"}},
      {fig_axis_across(0, inf), {"0"}},
      {fig_axis_across(1, 1e9, true), {"1", "100", "1e+04", "1e+06", "1e+08"}},
      {fig_axis_across(2, 9, true), {"4.243"}},
      {fig_axis_across(1, 10, true), {"1", "10"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tick_texts(c.axis), c.ticks) << c.axis.low << " " << c.axis.high;
  // The zero tick is exactly zero, not the running sum's residue.
  const std::vector<double> ticks = figkit_axis_ticks(fig_axis_across(-0.3, 0.3));
  EXPECT_EQ(ticks[2], 0.0);
  EXPECT_FALSE(std::signbit(ticks[2]));
}

// One axis writes its whole thousands in one form: grouped beside grouped ten-thousands ("5,000 | 10,000",
// never "5000 | 10,000"), plain where no tick reaches ten thousand.
TEST(FigAxis, ThousandsWrittenAlikeOnOneAxis) {
  for (const auto& [low, high] : {std::pair{0.0, 10000.0}, {-10000.0, 10000.0}, {2000.0, 14000.0}, {0.0, 8000.0},
                                  {5000.0, 2.0e8}, {0.5, 3.5}}) {
    const FigAxis axis = fig_axis_across(low, high);
    std::size_t grouped = 0, plain = 0;
    for (const FigTick& t : figkit_tick_marks(axis, figkit_axis_ticks(axis))) {
      std::string digits = t.text;
      std::erase_if(digits, [](char c) { return c < '0' || c > '9'; });
      if (digits.size() < 4 || t.text.find('.') != std::string::npos) continue;
      ++(t.text.find(',') != std::string::npos ? grouped : plain);
    }
    EXPECT_TRUE(grouped == 0 || plain == 0) << low << " to " << high << ": " << grouped << " grouped, " << plain
                                            << " plain";
  }
}

// An axis title is cut only where it does not fit the room it is drawn in, between words and closed by
// "…"; the count of its characters plays no part.
TEST(FigAxis, TitlesAreCutOnlyWhereTheyDoNotFit) {
  const std::string thin = "fill in till it fits if it will fill in till it fits if it will fill";  // 68
  const std::string wide = "Length of the line along the ground between the two points measured in meters";
  const struct {
    std::string x, y, drawn_x, drawn_y;
  } cases[] = {
      // Longer than a fixed count of characters once allowed, yet within their room: whole.
      {thin, "Density (per square coordinate unit)", thin, "Density (per square coordinate unit)"},
      // Beyond their room: cut at a word, with "…".
      {wide, "Density (per square coordinate unit, integrates to 1)",
       "Length of the line along the ground between the two\u2026", "Density (per square coordinate\u2026"},
  };
  for (const auto& c : cases) {
    std::string body;
    figkit_axes(body, std::nullopt, std::nullopt, c.x, c.y, "");
    EXPECT_NE(body.find("text-anchor=\"middle\">" + c.drawn_x + "</text>"), std::string::npos) << body;
    EXPECT_NE(body.find("rotate(-90)\" text-anchor=\"middle\">" + c.drawn_y + "</text>"), std::string::npos) << body;
    EXPECT_LE(fig_text_width(c.drawn_x, k_title_font), k_x_title_room);
    EXPECT_LE(fig_text_width(c.drawn_y, k_title_font), k_y_title_room);
  }
  EXPECT_GT(thin.size(), 62u);
}

TEST(FigAxis, AxesWriteGridFrameLabelsAndNote) {
  std::string body;
  figkit_axes(body, fig_axis_across(0, 1), fig_axis_up(0, 10), "x & y", "", "");
  // Each tick's grid line crosses the whole frame at the tick's place on its axis, and its number stands
  // beside the frame there: under it, centred, for x; left of it, level with the line, for y.
  const std::vector<test::SvgElement> grid = test::fig_elements(body, "line");
  const std::vector<test::SvgElement> ticks = test::fig_elements(body, "text");
  std::size_t across = 0, up = 0;
  for (std::size_t k = 0; k < grid.size(); ++k) {
    SCOPED_TRACE(k);
    const test::SvgElement &line = grid[k], &tick = ticks[k];
    EXPECT_EQ(line.attribute("class"), "kop-g");
    EXPECT_EQ(tick.attribute("class"), "kop-t");
    const double value = std::stod(tick.text);
    if (line.number("x1") == line.number("x2")) {
      ++across;
      EXPECT_NEAR(line.number("x1"), k_plot_frame.left + value * k_plot_frame.width(), 0.06);
      EXPECT_EQ(line.number("y1"), k_plot_frame.top);
      EXPECT_EQ(line.number("y2"), k_plot_frame.bottom);
      EXPECT_EQ(tick.number("x"), line.number("x1"));
      EXPECT_EQ(tick.attribute("text-anchor"), "middle");
      EXPECT_GT(tick.number("y") - k_tick_font.size, k_plot_frame.bottom);
    } else {
      ++up;
      EXPECT_NEAR(line.number("y1"), k_plot_frame.bottom - value / 10 * k_plot_frame.height(), 0.06);
      EXPECT_EQ(line.number("y2"), line.number("y1"));
      EXPECT_EQ(line.number("x1"), k_plot_frame.left);
      EXPECT_EQ(line.number("x2"), k_plot_frame.right);
      EXPECT_LT(tick.number("x"), k_plot_frame.left);
      EXPECT_EQ(tick.attribute("text-anchor"), "end");
      EXPECT_GT(tick.number("y"), line.number("y1"));
      EXPECT_LT(tick.number("y") - k_tick_font.size, line.number("y1"));
    }
  }
  EXPECT_GE(across, 3u);
  EXPECT_GE(up, 3u);
  const std::vector<test::SvgElement> frame = test::fig_elements(body, "rect");
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].attribute("class"), "kop-f");
  EXPECT_EQ(frame[0].number("x"), k_plot_frame.left);
  EXPECT_EQ(frame[0].number("y"), k_plot_frame.top);
  EXPECT_EQ(frame[0].number("width"), k_plot_frame.width());
  EXPECT_EQ(frame[0].number("height"), k_plot_frame.height());
  EXPECT_NE(body.find(">x &amp; y</text>"), std::string::npos);
  EXPECT_EQ(body.find("rotate(-90)"), std::string::npos);
  EXPECT_EQ(body.find("kop-mt"), std::string::npos);
  EXPECT_TRUE(fig_renders(fig_svg_document("kor-a-1", "T", "C", body, 340)));

  std::string bare;
  figkit_axes(bare, std::nullopt, std::nullopt, std::string(70, 'x'), "y", "note");
  EXPECT_EQ(bare.find("kop-g"), std::string::npos);
  // One word too long for the canvas beside the turned title (492 px) is cut inside it: 49 bold "x" and "…".
  EXPECT_NE(bare.find(">" + std::string(49, 'x') + "\u2026</text>"), std::string::npos) << bare;
  // The turned y title left of the frame at its middle, the note over the frame at its left edge.
  EXPECT_NE(bare.find("transform=\"translate(16," + num_format_fixed(k_plot_frame.centre_y(), 1) +
                      ") rotate(-90)\" text-anchor=\"middle\">y</text>"),
            std::string::npos);
  const std::vector<test::SvgElement> bare_texts = test::fig_elements(bare, "text");
  const auto note = std::find_if(bare_texts.begin(), bare_texts.end(),
                                 [](const test::SvgElement& t) { return t.text == "note"; });
  ASSERT_NE(note, bare_texts.end());
  EXPECT_EQ(note->attribute("class"), "kop-mt");
  EXPECT_EQ(note->number("x"), k_plot_frame.left);
  EXPECT_LT(note->number("y"), k_plot_frame.top);
  EXPECT_GE(note->number("y"), k_mark_font.size);
}

TEST(FigMarks, MarksAndTextKeptOnTheCanvas) {
  std::string body;
  figkit_key_dot(body, 1, 2.25);
  figkit_polyline(body, 1, 2, 3, 4);
  figkit_dashed_link(body, 10, 20);
  EXPECT_EQ(body,
            "<circle class=\"kop-kd\" cx=\"1.0\" cy=\"2.2\" r=\"3.2\"/>"
            "<path class=\"kop-k\" d=\"M1.0,2.0 L3.0,4.0\"/>"
            "<path class=\"kop-c4\" stroke-dasharray=\"5 4\" d=\"M10.0,84.0 L20.0,170.0\"/>");

  FigCanvas canvas;
  figkit_text_in_bounds(canvas, 510, 100, "start", "kop-lt", "0123456789");
  figkit_text_in_bounds(canvas, 2, 5, "end", "kop-vt", "ab<");
  figkit_text_in_bounds(canvas, 300, 400, "middle", "kop-mt", "mid");
  figkit_text_in_bounds(canvas, 300, 100, "middle", "kop-mt", "");
  // Each text wholly on the canvas, 4 px from its sides: one that would run past a side is moved along to
  // it, one above or below the canvas is brought just onto it; an empty text is not written.
  const std::vector<test::SvgElement> texts = test::fig_elements(canvas.body, "text");
  ASSERT_EQ(texts.size(), 3u);
  const char* const written[] = {"0123456789", "ab&lt;", "mid"};
  const char* const shown[] = {"0123456789", "ab<", "mid"};
  const FigFont fonts[] = {k_legend_font, k_value_font, k_mark_font};
  double lefts[3];
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(texts[k].text, written[k]);
    const double w = fig_text_width(shown[k], fonts[k]);
    const std::string anchor = texts[k].attribute("text-anchor");
    lefts[k] = texts[k].number("x") - (anchor == "end" ? w : anchor == "middle" ? w / 2 : 0);
    EXPECT_GE(lefts[k], 4 - 0.06);
    EXPECT_LE(lefts[k] + w, k_canvas_width - 4 + 0.06);
    EXPECT_GE(texts[k].number("y"), fonts[k].size);
    EXPECT_LE(texts[k].number("y"), k_canvas_height - 3);
  }
  EXPECT_NEAR(lefts[0] + fig_text_width(shown[0], fonts[0]), k_canvas_width - 4, 0.06);
  EXPECT_NEAR(lefts[1], 4, 0.06);
  EXPECT_EQ(texts[0].number("y"), 100);
  EXPECT_LT(texts[1].number("y"), 5 + fonts[1].size);
  EXPECT_EQ(texts[2].number("x"), k_plot_frame.centre_x());
  EXPECT_GT(texts[2].number("y"), k_canvas_height - 6);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string odd;
  figkit_key_dot(odd, nan, std::numeric_limits<double>::infinity());
  EXPECT_EQ(odd, "<circle class=\"kop-kd\" cx=\"NaN\" cy=\"inf\" r=\"3.2\"/>");
}

// The part of a segment inside the box 0..10 x 0..10, as parameters along it; a touch at one point counts.
TEST(FigMarks, SegmentClipKeepsThePartInsideTheBox) {
  using Kept = std::optional<std::pair<double, double>>;
  struct Case {
    std::array<double, 4> segment;
    Kept kept;
  };
  const Case cases[] = {
      {{2, 2, 8, 8}, std::pair{0.0, 1.0}},         // inside
      {{-5, 5, 15, 5}, std::pair{0.25, 0.75}},     // through, across
      {{-5, 15, 15, -5}, std::pair{0.25, 0.75}},   // through, on a slant
      {{-5, 5, 5, -5}, std::pair{0.5, 0.5}},       // on the corner
      {{5, 5, 5, 5}, std::pair{0.0, 1.0}},         // a point inside
      {{-5, -5, -1, 20}, std::nullopt},            // beside it
      {{12, 0, 12, 10}, std::nullopt},             // parallel, outside
      {{5, 12, 5, 12}, std::nullopt},              // a point outside
  };
  for (const Case& c : cases) {
    const Kept kept = fig_segment_clip(c.segment, 0, 0, 10, 10);
    EXPECT_EQ(kept, c.kept) << c.segment[0] << "," << c.segment[1] << " " << c.segment[2] << "," << c.segment[3];
    EXPECT_EQ(fig_segment_crosses(c.segment, 0, 0, 10, 10), c.kept.has_value());
  }
}

TEST(FigMarks, SampledRanges) {
  EXPECT_EQ(figkit_sample_range(1, 100, 3, true), (std::vector<double>{1, 10, 100}));
  EXPECT_EQ(figkit_sample_range(0, 100, 3, true), (std::vector<double>{0, 50, 100}));
  const std::vector<double> geo = figkit_sample_range(0.1, 7, 40, true);
  ASSERT_EQ(geo.size(), 40u);
  EXPECT_EQ(geo.front(), 0.1);
  EXPECT_EQ(geo.back(), 7);
  EXPECT_NEAR(geo[20] / geo[19], geo[2] / geo[1], 1e-12);
}

using Rows = std::vector<std::vector<std::optional<double>>>;

TEST(FigHeatGrid, OpacitiesKeyMarkerAndDegenerateGrids) {
  const std::vector<double> xs{0, 1}, ys{10, 20};
  const std::string body = figkit_heat_grid(xs, ys, Rows{{0, std::nullopt}, {10, 5}}, 0.5, 15, "x", "y", "n");
  // Four cells share the frame in quarters, x to the right and y up: the first value's cell (the
  // faintest) at the lower left.
  const std::vector<test::SvgElement> cells = test::fig_elements(body, "rect");
  ASSERT_GE(cells.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const double x = cells[k].number("x"), y = cells[k].number("y");
    EXPECT_NEAR(x, k < 2 ? k_plot_frame.left : k_plot_frame.centre_x(), 0.06);
    EXPECT_NEAR(y, k % 2 == 0 ? k_plot_frame.centre_y() : k_plot_frame.top, 0.06);
    EXPECT_NEAR(cells[k].number("width"), k_plot_frame.width() / 2, 1);
    EXPECT_NEAR(cells[k].number("height"), k_plot_frame.height() / 2, 1);
  }
  EXPECT_EQ(cells[0].attribute("fill-opacity"), "0.08");
  EXPECT_NE(body.find("fill-opacity=\"0.90\""), std::string::npos);
  EXPECT_NE(body.find("fill-opacity=\"0.49\""), std::string::npos);
  // The cell without an answer is grey, and the key says so.
  EXPECT_NE(body.find(">faint 0 to strong 10; grey: no answer</text>"), std::string::npos);
  EXPECT_NE(body.find("<rect class=\"kop-s4\""), std::string::npos);
  // The marker at (0.5, 15), the middle of both grids, ringed at the frame's centre.
  const std::vector<test::SvgElement> rings = test::fig_elements(body, "circle");
  ASSERT_FALSE(rings.empty());
  EXPECT_EQ(rings[0].attribute("class"), "kop-k");
  EXPECT_EQ(rings[0].number("cx"), k_plot_frame.centre_x());
  EXPECT_EQ(rings[0].number("cy"), k_plot_frame.centre_y());
  EXPECT_TRUE(fig_renders(fig_svg_document("kom-a-heat", "T", "C", body, 340)));

  // One value only: the middle opacity; equal grid ends are padded apart.
  const std::vector<double> flat{2, 2};
  const std::string one = figkit_heat_grid(flat, ys, Rows{{3}}, 2, 15, "", "", "");
  EXPECT_NE(one.find("fill-opacity=\"0.50\""), std::string::npos);
  EXPECT_NE(one.find(">every cell 3<"), std::string::npos);
  EXPECT_EQ(one.find("NaN"), std::string::npos);

  const std::vector<double> single{1};
  EXPECT_EQ(figkit_heat_grid(single, ys, Rows{{3, 4}}, 1, 15, "", "", ""), "");
  EXPECT_EQ(figkit_heat_grid(xs, ys, Rows{{std::nullopt}, {}}, 1, 15, "", "", ""), "");
}

TEST(FigValues, NumbersAndTextsOfTheAnswerValues) {
  const std::vector<AnswerValue> values{
      {"mixed", Json::array({Json(1), Json(2), Json("x")}), ""},
      {"empty", Json::array(), ""},
      {"list", Json::array({Json(1.5), Json(2)}), ""},
      {"flag", Json(true), ""},
      {"big", Json(1234567), ""},
      {"obj", Json::object({{"a", Json(1)}}), ""},
      {"null", Json(), ""},
      {"word", Json("east"), ""},
      {"word", Json("second"), ""},
  };
  EXPECT_EQ(figkit_value_numbers(values, "mixed"), std::nullopt);
  EXPECT_EQ(figkit_value_numbers(values, "empty"), std::nullopt);
  EXPECT_EQ(figkit_value_numbers(values, "list"), (std::vector<double>{1.5, 2}));
  EXPECT_EQ(figkit_value_numbers(values, "missing"), std::nullopt);
  EXPECT_EQ(figkit_value_text(values, "flag"), "yes");
  EXPECT_EQ(figkit_value_text(values, "big"), "1.23457e+06");
  EXPECT_EQ(figkit_value_text(values, "obj"), "{\"a\":1}");
  EXPECT_EQ(figkit_value_text(values, "list"), "[1.5,2]");
  EXPECT_EQ(figkit_value_text(values, "null"), std::nullopt);
  EXPECT_EQ(figkit_value_text(values, "word"), "east");
}

}  // namespace
}  // namespace telvar
