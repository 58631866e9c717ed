// The model's plot frame: ranges of the linear frame, ticks and their texts, path data with breaks, the
// legend's two layouts, the labelled marker's placement, and the finished body as a rendered document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "fig_render.h"
#include "fig_svg_elements.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "drawings/plot_frame.h"

namespace telvar::model {
namespace {

const double k_nan = std::numeric_limits<double>::quiet_NaN();

std::string rendered_document(const std::string& body) {
  return fig_svg_document("kom-t", "T", "C", body, k_canvas_height);
}

using test::fig_at;
const FigPlotFrame& k_pf = k_plot_frame;

struct RangeCase {
  std::vector<double> xs, ys;
  bool y_zero;
  double x_lo, x_hi, y_lo, y_hi;
};

TEST(ModelFigureFrame, LinearFramePadsAndWidensSingleValues) {
  const RangeCase cases[] = {
      {{3, 3, 3}, {5, 5}, false, 2.4, 3.6, 4.42, 5.58},       // d = 0.3 across, 0.5 up
      {{0}, {0}, true, -2, 2, -1.16, 1.16},                    // around zero the widening is 1
      {{0, 10}, {1, 2}, true, -0.4, 10.4, -0.16, 2.16},        // 4 % across, 8 % up, zero included
      {{k_nan, 1, 2}, {2, k_nan, 4}, false, 0.96, 2.04, 1.84, 4.16},  // values that are not finite are left out
  };
  for (const RangeCase& c : cases) {
    const std::optional<PlotFrame> f = mfig_linear_frame(c.xs, c.ys, c.y_zero);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->x.low, c.x_lo, 1e-12);
    EXPECT_NEAR(f->x.high, c.x_hi, 1e-12);
    EXPECT_NEAR(f->y.low, c.y_lo, 1e-12);
    EXPECT_NEAR(f->y.high, c.y_hi, 1e-12);
    EXPECT_EQ(f->x.from, k_plot_frame.left);
    EXPECT_EQ(f->y.from, k_plot_frame.bottom);
    EXPECT_EQ(f->y.to, k_plot_frame.top);
  }
  EXPECT_FALSE(mfig_linear_frame(std::vector<double>{k_nan}, std::vector<double>{1}, false));
  EXPECT_FALSE(mfig_linear_frame(std::vector<double>{1}, std::vector<double>{}, false));
}

TEST(ModelFigureFrame, WholeNumberFlags) {
  const std::vector<double> counts{1, 2, 3}, near{1.1, 2.1}, tenths{1.1};
  EXPECT_TRUE(mfig_linear_frame(counts, counts, false)->x.whole);
  EXPECT_TRUE(mfig_linear_frame(near, counts, false)->x.whole);   // within 0.15 across
  EXPECT_FALSE(mfig_linear_frame(near, tenths, false)->y.whole);  // but exact up
  EXPECT_TRUE(mfig_linear_frame(near, counts, false)->y.whole);
}

PlotAxis axis(double low, double high, bool log, bool whole = false) {
  PlotAxis a;
  a.low = low;
  a.high = high;
  a.from = k_plot_frame.left;
  a.to = k_plot_frame.right;
  a.logarithmic = log;
  a.whole = whole;
  return a;
}

struct TickCase {
  PlotAxis axis;
  std::vector<double> ticks;
};

TEST(ModelFigureFrame, AxisTicks) {
  const TickCase cases[] = {
      {axis(0, 1000, false), {0, 200, 400, 600, 800, 1000}},
      {axis(-1e-11, 1, false), {0, 0.2, 0.4, 0.6, 0.8, 1}},  // the tick near zero is exactly 0
      {axis(0, 2, false), {0, 0.5, 1, 1.5, 2}},
      {axis(0, 2, false, true), {0, 1, 2}},                    // whole numbers never get halves
      {axis(5, 5, false), {5}},                                // no span: the low end alone
      {axis(1, 1000, true), {1, 10, 100, 1000}},
      {axis(1, 1e12, true), {1, 1e3, 1e6, 1e9, 1e12}},         // 13 powers, every third
      {axis(2, 30, true), {2, 5, 10, 20}},                     // 1-2-5 inside a short range
      // Neither a 1-2-5 pair nor a power of ten: the plain steps, never one tick at the middle (2.449).
      {axis(2, 3, true), {2, 2.2, 2.4, 2.6, 2.8, 3}},
      {axis(2400, 5100, true), {2500, 3000, 3500, 4000, 4500, 5000}},  // a density gradient that hardly falls
      {axis(800, 1500, true), {800, 900, 1000, 1100, 1200, 1300, 1400, 1500}},  // one power of ten, alone
  };
  for (const TickCase& c : cases) {
    const std::vector<double> ticks = mfig_axis_ticks(c.axis);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.axis.low << " .. " << c.axis.high;
    for (std::size_t i = 0; i < ticks.size(); ++i)
      EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12 * std::fabs(c.ticks[i])) << c.axis.low << " .. " << c.axis.high;
  }
  EXPECT_EQ(std::signbit(mfig_axis_ticks(axis(-1e-11, 1, false)).front()), false);
}

TEST(ModelFigureFrame, TickTexts) {
  const std::pair<double, const char*> cases[] = {
      {25000, "25,000"}, {-250000, "-250,000"}, {12345678, "12,345,678"}, {1.005e7, "10,050,000"},
      {999999999, "999,999,999"}, {1e9, "10⁹"}, {0.0001234, "0.0001234"}, {25000.5, "2.5 × 10⁴"}, {0.5, "0.5"},
      {9999, "9999"}, {1e12, "10¹²"},
      // Small ticks in decimals, not in program notation.
      {-1.5e-5, "-0.000015"}, {5e-6, "0.000005"}, {1.234e-7, "0.0000001234"}, {1e-10, "10⁻¹⁰"},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(fig_tick_text(t), text) << t;
}

TEST(ModelFigureFrame, PathDataBreaksAtPointsItCannotDraw) {
  PlotFrame f = mfig_frame_over(0, 10, 0, 10);
  const std::vector<MfigPoint> series{{0, 0}, {5, 5}, {6, k_nan}, {10, 10}, {10, 0}};
  EXPECT_EQ(mfig_path_data(f, series), "M" + fig_at(k_pf.left, k_pf.bottom) + " L" + fig_at(k_pf.centre_x(), k_pf.centre_y()) +
                                           " M" + fig_at(k_pf.right, k_pf.top) + " L" + fig_at(k_pf.right, k_pf.bottom));
  EXPECT_EQ(mfig_path_data(f, std::vector<MfigPoint>{{k_nan, 1}}), "");
  f.x.low = 1;
  f.x.logarithmic = true;  // x <= 0 cannot be drawn on a logarithmic axis
  EXPECT_EQ(mfig_path_data(f, std::vector<MfigPoint>{{0, 5}, {10, 5}, {-1, 5}, {1, 5}}),
            "M" + fig_at(k_pf.right, k_pf.centre_y()) + " M" + fig_at(k_pf.left, k_pf.centre_y()));
}

TEST(ModelFigureFrame, LinesDotsAndLegendEntries) {
  PlotFrame f = mfig_frame_over(0, 10, 0, 10);
  const std::vector<MfigPoint> two{{0, 0}, {10, 10}};
  mfig_frame_line(f, two, 1, "a");
  mfig_frame_dashed_line(f, two, 2, "a");            // the label is listed already: the first slot stays
  mfig_frame_line(f, std::vector<MfigPoint>{}, 3, "nothing drawn");  // listed even so
  mfig_frame_dots(f, two, 6, "");                    // slot 6 is slot 2; no label, no entry
  const std::string diagonal = "M" + fig_at(k_pf.left, k_pf.bottom) + " L" + fig_at(k_pf.right, k_pf.top);
  const auto dot = [](double x, double y) {
    char text[96];
    std::snprintf(text, sizeof text, "<circle class=\"kop-d3\" cx=\"%.1f\" cy=\"%.1f\" r=\"3.2\"/>", x, y);
    return std::string(text);
  };
  EXPECT_EQ(f.body, "<path class=\"kop-c2\" d=\"" + diagonal + "\"/>" +
                        "<path class=\"kop-c3\" stroke-dasharray=\"6 4\" d=\"" + diagonal + "\"/>" +
                        dot(k_pf.left, k_pf.bottom) + dot(k_pf.right, k_pf.top));
  ASSERT_EQ(f.legend.size(), 2u);
  EXPECT_EQ(f.legend[0].label, "a");
  EXPECT_EQ(f.legend[0].slot, 1u);
  EXPECT_EQ(f.legend[1].label, "nothing drawn");

  PlotFrame many = mfig_frame_over(0, 1000, 0, 1000);
  std::vector<MfigPoint> points;
  for (int i = 0; i < 450; ++i) points.push_back({static_cast<double>(i), i == 3 ? k_nan : 1.0});
  mfig_frame_dots(many, points, 0, "");
  EXPECT_EQ(test::fig_count(many.body, "<circle"), 399u);  // the first 400 looked at, one not drawable
}

TEST(ModelFigureFrame, LegendRowOrBox) {
  PlotFrame row = mfig_frame_over(0, 1, 0, 1);
  for (const char* label : {"one", "two & <three>"}) mfig_legend_add(row, label, row.legend.size());
  const std::string row_body = mfig_frame_finish(std::move(row), "", "", "");
  test::fig_expect_legend_row(row_body, {"two & <three>", "one"}, {"kop-b2", "kop-b"});

  PlotFrame boxed = mfig_frame_over(0, 1, 0, 1);
  for (int i = 0; i < 6; ++i) mfig_legend_add(boxed, std::string(19, 'a') + std::to_string(i), i);
  const std::string boxed_body = mfig_frame_finish(std::move(boxed), "", "", "");
  // Entries too wide for one row stand in a box inside the plot, one a row in their order, the box as
  // wide as its widest text with its key and margins; five rows, the sixth entry left out.
  const std::vector<test::SvgElement> rects = test::fig_elements(boxed_body, "rect");
  const auto plate = std::find_if(rects.begin(), rects.end(),
                                  [](const test::SvgElement& r) { return r.attribute("class") == "kop-ka"; });
  ASSERT_NE(plate, rects.end());
  const double left = plate->number("x"), top = plate->number("y");
  const double right = left + plate->number("width"), bottom = top + plate->number("height");
  EXPECT_GE(left, k_plot_frame.left);
  EXPECT_GE(top, k_plot_frame.top);
  EXPECT_LE(right, k_plot_frame.right);
  EXPECT_LE(bottom, k_plot_frame.bottom);
  std::vector<test::SvgElement> entries = test::fig_elements(boxed_body, "text");
  std::erase_if(entries, [](const test::SvgElement& t) { return !t.text.starts_with("aaa"); });
  ASSERT_EQ(entries.size(), 5u);
  const double widest = fig_text_width(std::string(19, 'a') + "0", k_legend_font);
  EXPECT_LE(plate->number("width"), widest + 30 + 0.1);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    SCOPED_TRACE(k);
    const test::SvgElement& entry = entries[k];
    EXPECT_EQ(entry.text, std::string(19, 'a') + std::to_string(k));
    const double x = entry.number("x"), y = entry.number("y");
    EXPECT_GE(x - 16, left);  // its key before it
    EXPECT_LE(x + fig_text_width(entry.text, k_legend_font), right);
    EXPECT_GE(y - k_legend_font.size, top);
    EXPECT_LE(y, bottom);
    if (k > 0) {
      EXPECT_GE(y, entries[k - 1].number("y") + k_legend_font.size);
    }
  }
  EXPECT_EQ(boxed_body.find("aaaaaaaaaaaaaaaaaaa5"), std::string::npos);

  // A label is cut only where it would pass the widest box the plot holds (370 px of text), at a word;
  // one word however long inside it.
  const struct {
    std::string label, shown;
  } long_labels[] = {
      {"Geodesic distance along the ellipsoid (metres)", "Geodesic distance along the ellipsoid (metres)"},
      {"Geodesic distance from the first point along the ellipsoid of the chosen datum (metres)",
       "Geodesic distance from the first point along the…"},
      {std::string(100000, 'w'), std::string(33, 'w') + "\u2026"},
  };
  for (const auto& c : long_labels) {
    PlotFrame f = mfig_frame_over(0, 1, 0, 1);
    for (const std::string& label : {c.label, std::string("second entry"), std::string("third entry")})
      mfig_legend_add(f, label, f.legend.size());
    const std::string body = mfig_frame_finish(std::move(f), "", "", "");
    EXPECT_NE(body.find("kop-ka"), std::string::npos);  // in a box
    const std::size_t at = body.find("<text class=\"kop-lt\"");
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = body.find('>', at) + 1;
    const std::string shown = body.substr(from, body.find('<', from) - from);
    EXPECT_EQ(shown, c.shown) << c.label.substr(0, 80);
    EXPECT_LE(fig_text_width(shown, k_legend_font), 370) << shown;
  }
}

// Where a marked point's label goes: beside the ring on the side the plot has room for (centred on the
// plot where neither side holds it), above the point, or below it near the top.
struct LabelCase {
  double x, y;
  std::string text;
  const char* anchor;
  bool below;
};

TEST(ModelFigureFrame, MarkerLabelPlacement) {
  constexpr double k_ring = 6;  // the marker ring's radius
  const LabelCase cases[] = {
      {5, 5, "mid", "start", false},
      {10, 5, "right edge", "end", false},
      {5, 5, std::string(30, 'w'), "middle", false},   // 270 px fit on neither side of the point
      {0.2, 5, std::string(50, 'w'), "middle", false}, // 450 px: wider than the plot
      {5, 10, "top", "start", true},                    // near the top: below
      {5, 5, "", "", false},                            // a ring alone
  };
  for (const LabelCase& c : cases) {
    PlotFrame f = mfig_frame_over(0, 10, 0, 10);
    mfig_frame_label(f, c.x, c.y, c.text);
    const double px = mfig_px(f, c.x), py = mfig_py(f, c.y);
    const std::vector<test::SvgElement> rings = test::fig_elements(f.overlay, "circle");
    ASSERT_EQ(rings.size(), 1u) << f.overlay;
    EXPECT_EQ(rings[0].attribute("class"), "kop-m");
    EXPECT_NEAR(rings[0].number("cx"), px, 0.05);
    EXPECT_NEAR(rings[0].number("cy"), py, 0.05);
    EXPECT_EQ(rings[0].number("r"), k_ring);
    const std::vector<test::SvgElement> texts = test::fig_elements(f.overlay, "text");
    if (c.text.empty()) {
      EXPECT_TRUE(texts.empty()) << f.overlay;
      continue;
    }
    ASSERT_EQ(texts.size(), 1u) << f.overlay;
    const test::SvgElement& t = texts[0];
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.attribute("text-anchor"), c.anchor) << c.text;
    const double x = t.number("x"), y = t.number("y"), w = fig_text_width(c.text, k_mark_font);
    const double left = t.attribute("text-anchor") == "start" ? x : t.attribute("text-anchor") == "end" ? x - w : x - w / 2;
    // Beside the ring, not over it; inside the plot across, or centred on it when wider.
    if (t.attribute("text-anchor") != "middle") {
      EXPECT_TRUE(left >= px + k_ring || left + w <= px - k_ring) << c.text;
    }
    if (w <= k_plot_frame.width()) {
      EXPECT_GE(left, k_plot_frame.left) << c.text;
      EXPECT_LE(left + w, k_plot_frame.right) << c.text;
    } else {
      EXPECT_NEAR(x, k_plot_frame.centre_x(), 0.05);
    }
    // Above the point, its baseline over the ring's centre; or below, the text's top under the ring.
    EXPECT_TRUE(c.below ? y - k_mark_font.size > py + k_ring : y < py) << c.text << " at " << y;
  }
  PlotFrame ring = mfig_frame_over(0, 10, 0, 10);
  mfig_frame_label(ring, 5, 10, "");
  EXPECT_EQ(ring.overlay.find("<text"), std::string::npos) << ring.overlay;
  EXPECT_EQ(ring.overlay.find("kop-ld"), std::string::npos) << ring.overlay;
  PlotFrame f = mfig_frame_over(0, 10, 0, 10);
  mfig_frame_label(f, k_nan, 1, "x");
  EXPECT_EQ(f.overlay, "");
}

TEST(ModelFigureFrame, FinishedBodyCutsLabelsAndRenders) {
  std::optional<PlotFrame> f = mfig_linear_frame(std::vector<double>{0, 1000}, std::vector<double>{1, 3}, true);
  ASSERT_TRUE(f);
  mfig_frame_line(*f, std::vector<MfigPoint>{{0, 1}, {1000, 3}}, 0, "line");
  mfig_frame_label(*f, 500, 2, "marked");
  const std::string x56(56, 'i'), x57 = std::string(20, 'x') + " " + std::string(29, 'x') + "  y < z";
  std::string body = mfig_frame_finish(std::move(*f), x57, std::string(33, 'y'), std::string(45, 'n'));
  // Cut to the canvas beside the turned title (492 px): the "  y < z" goes, and so does the long second
  // word, for no word is shown in part; the rest stays centred.
  const std::vector<test::SvgElement> texts = test::fig_elements(body, "text");
  const auto x_title = std::find_if(texts.begin(), texts.end(), [](const test::SvgElement& t) {
    return t.attribute("class") == "kop-l" && !t.attributes.contains("transform");
  });
  ASSERT_NE(x_title, texts.end());
  EXPECT_EQ(x_title->text, std::string(20, 'x') + "\u2026");
  EXPECT_EQ(x_title->attribute("text-anchor"), "middle");
  EXPECT_NEAR(x_title->number("x"), k_plot_frame.centre_x(), 0.06);
  EXPECT_GT(x_title->number("y") - k_title_font.size, k_plot_frame.bottom + k_tick_font.size);  // under the ticks
  EXPECT_LE(x_title->number("y"), 340 - 4);
  // The turned title, one word: cut inside it as far as its 314 px allow.
  const std::string turned = std::string(30, 'y') + "\u2026";
  EXPECT_NE(body.find(">" + turned + "</text>"), std::string::npos);
  EXPECT_LE(fig_text_width(turned, k_title_font), k_y_title_room);
  EXPECT_GT(fig_text_width("y" + turned, k_title_font), k_y_title_room);
  // The note above the plot fits its 420 px whole.
  const auto note = std::find_if(texts.begin(), texts.end(),
                                 [](const test::SvgElement& t) { return t.attribute("class") == "kop-mt"; });
  ASSERT_NE(note, texts.end());
  EXPECT_EQ(note->text, std::string(45, 'n'));
  EXPECT_EQ(note->number("x"), k_plot_frame.left);
  EXPECT_LT(note->number("y"), k_plot_frame.top);
  // The line is clipped to the plot frame.
  const std::size_t clip = body.find("<clipPath id=\"CLIPID\">");
  ASSERT_NE(clip, std::string::npos);
  const test::SvgElement clip_rect = test::fig_elements(std::string_view(body).substr(clip), "rect").at(0);
  EXPECT_EQ(clip_rect.number("x"), k_plot_frame.left);
  EXPECT_EQ(clip_rect.number("y"), k_plot_frame.top);
  EXPECT_EQ(clip_rect.number("width"), k_plot_frame.width());
  EXPECT_EQ(clip_rect.number("height"), k_plot_frame.height());
  EXPECT_NE(body.find("</clipPath><g clip-path=\"url(#CLIPID)\"><path class=\"kop-c\"", clip), std::string::npos);
  EXPECT_NE(body.find("text-anchor=\"middle\">1000</text>"), std::string::npos);
  EXPECT_TRUE(test::fig_renders(rendered_document(body)));
  EXPECT_NE(mfig_frame_finish(mfig_frame_over(0, 1, 0, 1), x56, "", "").find(">" + x56 + "</text>"),
            std::string::npos);

  PlotFrame categories = mfig_frame_over(0.5, 3.5, 0, 1);
  categories.categories = std::vector<std::string>{"a", "b<c", "d"};
  body = mfig_frame_finish(std::move(categories), "", "", "");
  // Each category named under the frame at its place on the axis: the second of three in the middle.
  const std::vector<test::SvgElement> names = test::fig_elements(body, "text");
  const auto middle = std::find_if(names.begin(), names.end(),
                                   [](const test::SvgElement& t) { return t.text == "b&lt;c"; });
  ASSERT_NE(middle, names.end());
  EXPECT_EQ(middle->attribute("class"), "kop-t");
  EXPECT_EQ(middle->attribute("text-anchor"), "middle");
  EXPECT_NEAR(middle->number("x"), k_plot_frame.centre_x(), 0.06);
  EXPECT_GT(middle->number("y") - k_tick_font.size, k_plot_frame.bottom);
  EXPECT_EQ(test::fig_count(body, "<line class=\"kop-g\" x1=\"" + std::to_string(int(k_plot_frame.left)) + "\""),
            6u);  // y grid lines only
  EXPECT_TRUE(test::fig_renders(rendered_document(body)));
}

// The note above the plot starts over the plot's left edge, moves left as far as the turned title's
// column when it is wider, and is cut only where it still runs past the canvas: at a word, with "…", a
// marked point's values kept; a first word wider than the room is cut inside it, however long.
TEST(ModelFigureFrame, TheTopNoteIsCutToItsRoom) {
  const double room = k_top_note_room;
  const std::string many(100000, 'm');
  struct Case {
    std::string note, shown;
  };
  const Case cases[] = {
      {"Number of kept vertices = 4;  kept = [0, 2, 5]", "Number of kept vertices = 4;  kept = [0, 2, 5]"},
      // A list's bracket is not left open while the cut before it keeps half the room.
      {"Number of kept vertices = 4;  kept = [0, 2, 3, 5]", "Number of kept vertices = 4;  kept = [0, 2, 3, 5]"},
      {"C = 0.195312;  Variance under normality = 0.0168932;  z = -3.57",
       "C = 0.195312;  Variance under normality = 0.0168932\u2026"},
      {"accessibility = [0.002174, 0.002174, 0.002174, 0.002174, 0.002174, 0.002174]",
       "accessibility = [0.002174, 0.002174, 0.002174\u2026"},  // no bracket left open
      {"Moran's I of the weighted values of every unit = 0.6562 at distance = 2000",
       "Moran's I of the weighted\u2026 = 0.6562 at distance = 2000"},
      {many + " and more", std::string(53, 'm') + "\u2026"},
  };
  for (const Case& c : cases) {
    const std::string body = mfig_frame_finish(mfig_frame_over(0, 1, 0, 1), "", "", c.note);
    const std::size_t at = body.find("<text class=\"kop-mt\" x=\"");
    ASSERT_NE(at, std::string::npos) << c.note.substr(0, 80);
    // Over the plot's left edge, or as far left as it must go, clear of the turned title's column.
    const double x = std::stod(body.substr(at + 24));
    const double w = fig_text_width(body.substr(body.find('>', at) + 1, body.find('<', at + 1) - body.find('>', at) - 1),
                                    k_mark_font);
    EXPECT_TRUE(x >= k_y_title_column && x <= k_plot_frame.left &&
                (x == k_plot_frame.left || x + w >= k_canvas_width - 5))
        << x << " " << c.note.substr(0, 80);
    const std::size_t from = body.find('>', at) + 1;
    const std::string shown = body.substr(from, body.find('<', from) - from);
    EXPECT_EQ(shown, c.shown) << c.note.substr(0, 80);
    EXPECT_EQ(shown == c.note, fig_text_width(c.note, k_mark_font) <= room) << shown;
    EXPECT_LE(fig_text_width(shown, k_mark_font), room) << shown;
  }
}

TEST(ModelFigureFrame, NumberTexts) {
  EXPECT_EQ(mfig_num6(1e-13), "0");
  EXPECT_EQ(mfig_num6(-1e-13), "0");
  EXPECT_EQ(mfig_num4(2.66666666), "2.667");
  EXPECT_EQ(mfig_fmt_num(45), "45°");
  EXPECT_EQ(mfig_fmt_num(1e-20), "0°");
  // Inside a list a grouping comma would split one number into several: "[0, 4.5, 1,234,567]" reads as five.
  EXPECT_EQ(mfig_number_list_text(std::vector<double>{0, 4.5, 1234567, 1e-13}), "[0, 4.5, 1234567, 0]");
  EXPECT_EQ(mfig_number_list_text(std::vector<double>{1000.001, 1000.002, -2500000}), "[1000.001, 1000.002, -2500000]");
  // A fit the digits would round to exact is never called exact.
  EXPECT_EQ(mfig_r_squared_text(0.999999999996), "R² > 0.999999");
  EXPECT_EQ(mfig_r_squared_text(1), "R² = 1");
  EXPECT_EQ(mfig_r_squared_text(0.98765432), "R² = 0.987654");
  EXPECT_EQ(mfig_number_list_text(std::vector<double>{}), "[]");
  EXPECT_EQ(json_write(mfig_floats_to_json(std::vector<double>{1, 0.1, k_nan}).as_json()), "[1.0,0.1,null]");
}

}  // namespace
}  // namespace telvar::model
