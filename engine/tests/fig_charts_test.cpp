#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "fig_render.h"
#include "fig_svg_elements.h"
#include "figures/charts.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"

namespace telvar {
namespace {

using test::fig_renders;
const auto count = test::fig_count;

void expect_renders(const std::string& body) {
  EXPECT_TRUE(fig_renders(fig_svg_document("kor-t-1", "T", "C", body, 340)));
}

using Points = std::vector<std::optional<FigPoint>>;

// The names and tick labels written under the plot: centred tick texts below the frame's bottom edge.
std::vector<test::SvgElement> names_under_plot(std::string_view body) {
  std::vector<test::SvgElement> texts = test::fig_elements(body, "text");
  std::erase_if(texts, [](const test::SvgElement& e) {
    return e.attribute("class") != k_tick_text || e.attribute("text-anchor") != "middle" ||
           e.number("y") <= k_plot_frame.bottom;
  });
  return texts;
}

// The bars of a chart: its rects other than the plot's frame.
std::vector<test::SvgElement> bars_of(std::string_view body) {
  std::vector<test::SvgElement> bars = test::fig_elements(body, "rect");
  std::erase_if(bars, [](const test::SvgElement& r) { return r.attribute("class") == "kop-f"; });
  return bars;
}

TEST(FigLineChart, PathDataLiftsThePen) {
  const FigPlotFrame& f = k_plot_frame;
  const auto across = [&](double x) { return f.left + f.width() * x / 10; };  // on the axis from 0 to 10
  const FigAxis x = fig_axis_across(0, 10), y = fig_axis_up(-5000, 5000);
  EXPECT_EQ(fig_path_data(Points{FigPoint{0, 0}, FigPoint{1, 0}, std::nullopt, FigPoint{3, 0}}, x, y),
            "M" + test::fig_at(f.left, f.centre_y()) + " L" + test::fig_at(across(1), f.centre_y()) + " M" +
                test::fig_at(across(3), f.centre_y()));
  EXPECT_EQ(fig_path_data(Points{std::nullopt, std::nullopt}, x, y), "");
  // A jump across zero taller than 60 % of the plot starts a new subpath; the same jump on one side does not.
  EXPECT_EQ(fig_path_data(Points{FigPoint{0, 5000}, FigPoint{1, -5000}}, x, y),
            "M" + test::fig_at(f.left, f.top) + " M" + test::fig_at(across(1), f.bottom));
  const FigAxis high = fig_axis_up(0, 10000);
  EXPECT_EQ(fig_path_data(Points{FigPoint{0, 10000}, FigPoint{1, 0.5}}, x, high),
            "M" + test::fig_at(f.left, f.top) + " L" + test::fig_at(across(1), f.bottom));
  const FigAxis logx = fig_axis_across(1, 100, true);
  EXPECT_EQ(fig_path_data(Points{FigPoint{0, 1}, FigPoint{10, 1}}, logx, y), "M" + test::fig_at(f.centre_x(), f.centre_y()));
}

// The mark's note as drawn: its box (9 units a character, 13 up and 4 down from the baseline) against every
// straight piece of the drawn paths, sampled finely.
struct DrawnNote {
  double x0, y0, x1, y1;
  bool crossed = false;
};
DrawnNote drawn_note(const std::string& body, std::size_t characters) {
  const std::regex note(R"re(<text class="kop-mt" x="([-0-9.]+)" y="([-0-9.]+)" text-anchor="(\w+)")re");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(body, m, note));
  const double x = std::stod(m[1]), y = std::stod(m[2]), w = 9.0 * static_cast<double>(characters);
  const double x0 = m[3] == "start" ? x : m[3] == "end" ? x - w : x - w / 2;
  DrawnNote out{x0, y - 13, x0 + w, y + 4};
  const std::regex path(R"re(<path class="kop-c\d?" d="([^"]*)")re");
  const std::regex point(R"(([ML])([-0-9.]+),([-0-9.]+))");
  for (std::sregex_iterator p(body.begin(), body.end(), path), end; p != end; ++p) {
    const std::string d = (*p)[1];
    double lx = 0, ly = 0;
    for (std::sregex_iterator q(d.begin(), d.end(), point); q != end; ++q) {
      const double px = std::stod((*q)[2]), py = std::stod((*q)[3]);
      if ((*q)[1] == "L")
        for (int i = 0; i <= 200; ++i) {
          const double sx = lx + (px - lx) * i / 200, sy = ly + (py - ly) * i / 200;
          out.crossed = out.crossed || (sx > out.x0 && sx < out.x1 && sy > out.y0 && sy < out.y1);
        }
      lx = px, ly = py;
    }
  }
  return out;
}

TEST(FigLineChart, TheMarkNoteGoesWhereNoCurvePasses) {
  const std::string label = "y = 5 at x = 5";
  // A rising line crosses the place right above the mark; the note goes elsewhere beside it.
  Points rising;
  for (int i = 0; i <= 10; ++i) rising.push_back(FigPoint{double(i), double(i)});
  const std::vector<FigLineSeries> one{{"y", rising}};
  const std::string body = fig_line_chart(one, {}, 0, 10, "x", "y", FigPoint{5, 5}, label, "h", {});
  const DrawnNote beside = drawn_note(body, label.size());
  EXPECT_FALSE(beside.crossed);
  EXPECT_GE(beside.y0, k_plot_frame.top);
  // A zigzag that fills the plot leaves no room inside: the note goes above the plot area.
  Points zigzag;
  for (int i = 0; i <= 60; ++i) zigzag.push_back(FigPoint{i / 6.0, i % 2 ? 10.0 : 0.0});
  const std::vector<FigLineSeries> filled{{"y", zigzag}};
  const std::string full = fig_line_chart(filled, {}, 0, 10, "x", "y", FigPoint{5, 5}, label, "h", {});
  const DrawnNote above = drawn_note(full, label.size());
  EXPECT_FALSE(above.crossed);
  EXPECT_LE(above.y1, k_plot_frame.top);
  expect_renders(body);
  expect_renders(full);

  // Shares that hug 1 and 0 (one store takes nearly all): the note keeps its value in the free middle of
  // the plot, not on the legend's row, where three entries leave no room for it.
  Points high, low, lower;
  for (int i = 0; i <= 10; ++i) {
    high.push_back(FigPoint{1250.0 + 750 * i, 0.94 - 0.002 * i});
    low.push_back(FigPoint{1250.0 + 750 * i, 0.05});
    lower.push_back(FigPoint{1250.0 + 750 * i, 0.004 + 0.002 * i});
  }
  const std::vector<FigLineSeries> shares{{"probabilities\u2081", lower}, {"probabilities\u2082", high},
                                          {"probabilities\u2083", low}};
  const std::string note = "probabilities\u2081 = 0.0141343 at attractiveness\u2081 = 5000";
  const std::string hugging =
      fig_line_chart(shares, {}, 1250, 8750, "x", "Value", FigPoint{5000, 0.0141343}, note, "h", {});
  const std::regex drawn(R"re(<text class="kop-mt" x="[-0-9.]+" y="([-0-9.]+)" text-anchor="\w+">([^<]*)</text>)re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(hugging, m, drawn)) << hugging;
  EXPECT_GT(std::stod(m[1]), k_plot_frame.top) << m[2];
  EXPECT_NE(m[2].str().find("= 0.0141343"), std::string::npos) << m[2];
  EXPECT_FALSE(drawn_note(hugging, unicode::utf8_count(m[2].str())).crossed);
}

// A note that cannot stand by its mark does not stand level with another dot either, where it reads as
// that dot's: a cell centre's latitude at 12 geohash characters, the one-character cell's dot far below.
TEST(FigLineChart, ANoteAwayFromItsMarkKeepsOffTheOtherDots) {
  Points dots{FigPoint{1, 22.5}, FigPoint{2, 42.2}, FigPoint{3, 40.1}};
  for (int i = 4; i <= 12; ++i) dots.push_back(FigPoint{double(i), 40.75 - 0.05 / i});
  const std::string label = "Latitude of the cell centre = 40.7488 at precision = 12";
  const std::string body = fig_line_chart(std::vector<FigLineSeries>{{"y", dots}}, {}, 1, 12, "x", "y",
                                          FigPoint{12, 40.7458}, label, "h", {.discrete = true});
  const std::regex drawn(R"re(<text class="kop-mt" x="[-0-9.]+" y="[-0-9.]+" text-anchor="\w+">([^<]*)</text>)re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(body, m, drawn)) << body;
  const DrawnNote note = drawn_note(body, unicode::utf8_count(m[1].str()));
  for (const test::SvgElement& dot : test::fig_elements(body, "circle")) {
    if (dot.number("r") != 3) continue;
    const double x = dot.number("cx"), y = dot.number("cy");
    const bool level = y > note.y0 - 8 && y < note.y1 + 8;
    EXPECT_FALSE(level && x > note.x0 - 24 && x < note.x1 + 24) << m[1] << " by the dot at " << x << ", " << y;
  }
}

// Bars of different values that six digits write alike carry the digits that tell them apart: five
// auxiliary latitudes at 89.999° are not five bars "89.999".
TEST(FigBars, ValuesWrittenAlikeGetTheDigitsThatTellThemApart) {
  const std::vector<std::string> names{"geocentric", "reduced", "conformal", "authalic", "rectifying"};
  const FigBarSeries series{"", {89.99899326, 89.99899664, 89.99899327, 89.99899551, 89.99899495}};
  const std::string body = fig_bars_one_highlight(names, series, std::nullopt, "", "Value", "");
  std::vector<std::string> values;
  for (const test::SvgElement& t : test::fig_elements(body, "text"))
    if (t.attribute("class") == k_bold_text) values.push_back(t.text);
  ASSERT_EQ(values.size(), 5u) << body;
  std::sort(values.begin(), values.end());
  EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end()) << body;
  expect_renders(body);
}

// A long note of the marked point gives up its first name, not the value of the varied input; beside a
// legend too.
TEST(FigLineChart, ALongMarkNoteKeepsItsValues) {
  const std::string label = "Moran's I of the weighted values = 0.6562 at distance = 2000";
  Points rising;
  for (int i = 0; i <= 10; ++i) rising.push_back(FigPoint{double(i), double(i)});
  const std::vector<FigLineSeries> one{{"y", rising}};
  const std::string body = fig_line_chart(one, {}, 0, 10, "x", "y", FigPoint{5, 5}, label, "h", {});
  EXPECT_NE(body.find(">Moran's I of\u2026 = 0.6562 at distance = 2000</text>"), std::string::npos) << body;
  Points zigzag;
  for (int i = 0; i <= 60; ++i) zigzag.push_back(FigPoint{i / 6.0, i % 2 ? 10.0 : 0.0});
  const std::vector<FigLineSeries> two{{"a", zigzag}, {"b", rising}};
  const std::string beside = fig_line_chart(two, {}, 0, 10, "x", "y", FigPoint{5, 5}, label, "h", {});
  EXPECT_NE(beside.find(" = 0.6562 at distance = 2000</text>"), std::string::npos) << beside;
  // A long name of the varied input gives up words too, both values kept.
  const std::string long_input = fig_line_chart(one, {}, 0, 10, "x", "y", FigPoint{5, 5},
                                                "gsd = 0.0327273 at detector pixel pitch = 2.4e-06", "h", {});
  // Whole in the row above the plot, which holds it, not cut by its mark, and on the canvas.
  const std::vector<test::SvgElement> notes = test::fig_elements(long_input, "text");
  const auto note = std::ranges::find(notes, "gsd = 0.0327273 at detector pixel pitch = 2.4e-06", &test::SvgElement::text);
  ASSERT_NE(note, notes.end()) << long_input;
  EXPECT_LE(note->number("y") + 4, k_plot_frame.top);  // its descenders above the plot
  EXPECT_EQ(note->attribute("text-anchor"), "start");
  EXPECT_GE(note->number("x"), 0);
  EXPECT_LE(note->number("x") + fig_text_width(note->text, k_mark_font), k_canvas_width);

  // Above the plot, on the legend's row, a note is cut only where it would reach the legend: at a word,
  // with "…", its values kept.
  const std::vector<FigLineSeries> legend{{"a", zigzag}, {"b", zigzag}};
  const std::string many(100000, 'w');
  struct Case {
    std::string note, shown;
  };
  const Case cases[] = {
      {"y = 5 at x = 5", "y = 5 at x = 5"},
      {"Share of a store = 0.640296 at d = 2", "Share of a store = 0.640296 at d = 2"},
      {"Share of the first store = 0.64 at d = 2", "Share of the first store = 0.64 at d = 2"},
      {"Share of the first store of the town = 0.64 at d = 2", "Share of the first\u2026 = 0.64 at d = 2"},
      {"probabilities[1] = 0.640296 at distance to the store in km = 3",
       "pr\u2026 = 0.640296 at distance to\u2026 = 3"},
      {many + " = 0.5 at d = 2", "\u2026 = 0.5 at d = 2"},
  };
  const std::regex drawn(R"re(<text class="kop-mt" x="([-0-9.]+)" y="([-0-9.]+)" text-anchor="\w+">([^<]*)</text>)re");
  const std::regex key(R"re(<rect class="kop-b\d?" x="([-0-9.]+)" y="28")re");
  for (const Case& c : cases) {
    const std::string body = fig_line_chart(legend, {}, 0, 10, "x", "y", FigPoint{5, 5}, c.note, "h", {});
    std::smatch note, first_key;
    ASSERT_TRUE(std::regex_search(body, note, drawn)) << c.shown;
    ASSERT_TRUE(std::regex_search(body, first_key, key)) << c.shown;
    EXPECT_EQ(note[3].str(), c.shown);
    EXPECT_LT(std::stod(note[2]), k_plot_frame.top) << c.shown;
    // The legend's entries run leftwards: the last drawn is the leftmost.
    double legend_left = std::stod(first_key[1]);
    for (std::sregex_iterator k(body.begin(), body.end(), key), end; k != end; ++k)
      legend_left = std::min(legend_left, std::stod((*k)[1]));
    const double room = legend_left - 8 - std::stod(note[1]);
    EXPECT_EQ(note[3].str() == c.note, fig_text_width(c.note, k_mark_font) <= room) << c.shown;
    EXPECT_LE(fig_text_width(note[3].str(), k_mark_font), room) << c.shown;
    expect_renders(body);
  }
}

TEST(FigLineChart, LegendShowsTheLastFourLabelledEntries) {
  std::string body;
  const std::vector<FigLegendEntry> entries{{"a", "kop-b"}, {"bb", "kop-b2"}, {"", "kop-b3"},
                                            {"c", "kop-b4"}, {"d", "kop-b"},  {"e", "kop-b2"}};
  fig_legend(body, entries);
  EXPECT_EQ(count(body, "<rect"), 4u);
  EXPECT_EQ(body.find(">a<"), std::string::npos);
  test::fig_expect_legend_row(body, {"e", "d", "c", "bb"}, {"kop-b2", "kop-b", "kop-b4", "kop-b2"});

  // Labels share one room (about 22 characters, measured: narrow letters keep more, wide ones fewer),
  // narrowed together until the row fits the canvas; cut at a word with one "…", a single word however
  // long inside it.
  const std::string many(100000, 'm');
  const struct {
    std::vector<std::string> labels, shown;
  } rows[] = {
      {{"your value", "the interpolated surface"}, {"your value", "the interpolated surface"}},
      {{"Geodesic distance along the ellipsoid", "Rhumb line distance on the sphere"},
       {"Geodesic distance…", "Rhumb line distance…"}},
      {{"a", "values at the locations [0, 2, 3, 5]", "b", "c"}, {"a", "values at the…", "b", "c"}},
      {{many, "second entry", "third entry", "fourth entry"}, {"mmmmmmmmmmm\u2026", "second entry", "third entry", "fourth entry"}},
      {{"iiiiiiiiiiiiiiiiiiiiiiiiiiii", "WWWWWWWWWWWWWWWWWWWW"}, {"iiiiiiiiiiiiiiiiiiiiiiiiiiii", "WWWWWWWWWWW\u2026"}},
  };
  for (const auto& row : rows) {
    std::vector<FigLegendEntry> long_entries;
    for (const std::string& label : row.labels) long_entries.push_back({label, "kop-b"});
    std::string drawn;
    const double left = fig_legend(drawn, long_entries);
    std::vector<std::string> texts;
    const std::regex text("<text class=\"kop-lt\"[^>]*>([^<]*)</text>");
    for (std::sregex_iterator t(drawn.begin(), drawn.end(), text), end; t != end; ++t) texts.insert(texts.begin(), (*t)[1]);
    EXPECT_EQ(texts, row.shown) << row.labels[0].substr(0, 40);
    EXPECT_GE(left, 4) << drawn.substr(0, 200);
  }
}

TEST(FigLineChart, AxesFollowTheValues) {
  // Values spanning more than three decades get a logarithmic y axis.
  const std::vector<FigLineSeries> wide{{"s", Points{FigPoint{0, 1}, FigPoint{1, 10}, FigPoint{2, 100000}}}};
  const std::string log_body = fig_line_chart(wide, {}, 0, 2, "x", "y", std::nullopt, "", "h", {});
  EXPECT_NE(log_body.find(">10⁵</text>"), std::string::npos);
  EXPECT_EQ(count(log_body, "<circle class=\"kop-d\""), 3u);
  expect_renders(log_body);
  const std::vector<FigLineSeries> with_zero{{"s", Points{FigPoint{0, 0}, FigPoint{1, 10}, FigPoint{2, 100000}}}};
  const std::string linear_body = fig_line_chart(with_zero, {}, 0, 2, "", "", std::nullopt, "", "", {});
  EXPECT_NE(linear_body.find(">0</text>"), std::string::npos);
  // A linear axis writes its large whole ticks in plain digits, never "1e+05".
  EXPECT_NE(linear_body.find(">100,000</text>"), std::string::npos);
  EXPECT_EQ(linear_body.find("e+0"), std::string::npos);

  // One far-out value leaves the plot: the axis runs from -0.102 to 1.802.
  Points points;
  for (int i = 0; i < 20; ++i) points.push_back(FigPoint{double(i), i * 0.05});
  points.push_back(FigPoint{20, 1000});
  const std::vector<FigLineSeries> outlier{{"s", points}};
  const std::string body = fig_line_chart(outlier, {}, 0, 20, "", "", std::nullopt, "", "", {});
  EXPECT_NE(body.find("<line class=\"kop-g\" x1=\"96\" y1=\"265.5\""), std::string::npos);  // the 0 tick
  EXPECT_NE(body.find(">1.5</text>"), std::string::npos);
  EXPECT_EQ(body.find(">2</text>"), std::string::npos);
  EXPECT_NE(body.find("clip-path=\"url(#CLIPID)\""), std::string::npos);
  EXPECT_EQ(count(body, "<circle"), 0u);  // more than 12 points and not discrete
  expect_renders(body);

  // Values a few roundings apart are one level: their dots stand in one row, where an axis over their
  // difference drew a rise from the floor of the plot to its top.
  const std::vector<FigLineSeries> noise{
      {"s", Points{FigPoint{0, 3323674.0}, FigPoint{1, 3323674.0 + 4e-9}, FigPoint{2, 3323674.0 - 3e-9}}}};
  const std::string noise_body = fig_line_chart(noise, {}, 0, 2, "", "", std::nullopt, "", "", {});
  std::vector<std::string> rows;
  for (const test::SvgElement& dot : test::fig_elements(noise_body, "circle")) rows.push_back(dot.attribute("cy"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(rows[0], rows[2]);
  expect_renders(noise_body);
}

// A log y axis only where the samples really spread over decades, not where one low sample stretches the
// ratio of the extremes: a saw of seconds from about 0.055 to 60 is linear data.
TEST(FigLineChart, LogAxisOnlyWhereTheSamplesSpreadOverDecades) {
  const auto sampled = [](auto f) {
    Points points;
    for (int i = 0; i <= 40; ++i) points.push_back(FigPoint{double(i), f(i / 40.0)});
    return points;
  };
  const struct {
    const char* name;
    Points points;
    bool log;
  } cases[] = {
      {"seconds saw", sampled([](double t) { return std::fmod(4.055 + 60 * 1.37 * t, 60); }), false},
      {"one dip", sampled([](double t) { return t == 0.5 ? 0.01 : 10 + 90 * t; }), false},
      {"square from 0.01", sampled([](double t) { return std::pow(0.01 + t, 2); }), false},
      {"exponential, 5 decades", sampled([](double t) { return std::pow(10.0, 5 * t); }), true},
      {"exponential, 3.2 decades", sampled([](double t) { return std::pow(10.0, 3.2 * t); }), true},
  };
  for (const auto& c : cases) {
    const std::vector<FigLineSeries> series{{"s", c.points}};
    const std::string body = fig_line_chart(series, {}, 0, 40, "x", "y", std::nullopt, "", "", {});
    // The y ticks of a log axis are powers of ten, ten apart; a linear one steps evenly from its lowest.
    std::vector<double> ticks;
    const std::regex y_tick(R"(<text class="kop-t" x="90" y="[0-9.]+" text-anchor="end">([^<]+)</text>)");
    for (auto m = std::sregex_iterator(body.begin(), body.end(), y_tick); m != std::sregex_iterator(); ++m)
      ticks.push_back(std::stod(std::regex_replace((*m)[1].str(), std::regex(","), "")));
    ASSERT_GE(ticks.size(), 3u) << c.name;
    const bool tenfold = std::abs(ticks[2] / ticks[1] - 10) < 1e-9 && std::abs(ticks[1] / ticks[0] - 10) < 1e-9;
    EXPECT_EQ(tenfold, c.log) << c.name << "\n" << body;
    expect_renders(body);
  }
}

TEST(FigLineChart, BandsLegendAndMark) {
  const std::vector<FigBandEntry> bands{{0, "a"}, {1, "a"}, {2, "b"}, {3, "a"}};
  Points points;
  for (int i = 0; i < 12; ++i) points.push_back(FigPoint{i * 0.25, double(i)});
  std::vector<FigLineSeries> series;
  for (int i = 0; i < 5; ++i) series.push_back({"s" + std::to_string(i), points});
  const std::string body =
      fig_line_chart(series, bands, 0, 3, "x", "y", FigPoint{2.9, 5}, "a long mark label here", "h", {});
  EXPECT_EQ(count(body, "<rect class=\"kop-s\" x="), 2u + 1u);  // two bands of a and the key row
  EXPECT_EQ(count(body, "<rect class=\"kop-s2\" x="), 2u);
  // The rising lines cross the lower left, so the key of the bands stands in the plot's upper left.
  const std::vector<test::SvgElement> rects = test::fig_elements(body, "rect");
  const auto key = std::find_if(rects.begin(), rects.end(), [](const test::SvgElement& r) {
    return r.attribute("class") == "kop-s" && r.number("width") == 12;
  });
  ASSERT_NE(key, rects.end());
  EXPECT_GE(key->number("x"), k_plot_frame.left);
  EXPECT_LT(key->number("x"), k_plot_frame.centre_x());
  EXPECT_GE(key->number("y"), k_plot_frame.top);
  EXPECT_LT(key->number("y"), k_plot_frame.centre_y());
  // The key lies on a plate of the card's colour, drawn before its swatches: a pale swatch laid straight
  // over another band took that band's tint and named a colour no band has.
  const auto plate = std::find_if(rects.begin(), rects.end(),
                                  [](const test::SvgElement& r) { return r.attribute("class") == "kop-vp"; });
  ASSERT_NE(plate, rects.end());
  EXPECT_LT(plate - rects.begin(), key - rects.begin());
  EXPECT_LE(plate->number("x"), key->number("x"));
  EXPECT_GE(plate->number("x") + plate->number("width"), key->number("x") + 12);
  EXPECT_LE(plate->number("y"), key->number("y"));
  EXPECT_GE(plate->number("y") + plate->number("height"), key->number("y") + 10);
  const std::vector<test::SvgElement> texts = test::fig_elements(body, "text");
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const test::SvgElement& t) {
    return t.text == "a" && t.number("x") >= key->number("x") + 12 && t.number("y") > key->number("y") &&
           t.number("y") < key->number("y") + 14;
  }));
  EXPECT_EQ(count(body, "<circle class=\"kop-d\""), 24u);  // series 0 and 4 share the colour
  EXPECT_EQ(body.find(">s0</text>"), std::string::npos);
  EXPECT_NE(body.find(">s4</text>"), std::string::npos);
  EXPECT_NE(body.find("text-anchor=\"end\">a long mark label here</text>"), std::string::npos);
  expect_renders(body);

  // Without points and mark there is no clip group; equal x ends are padded apart.
  const std::string empty = fig_line_chart({}, bands, 0, 0, "", "", std::nullopt, "", "h", {.logarithmic = true});
  EXPECT_EQ(empty.find("clipPath"), std::string::npos);
  EXPECT_NE(empty.find(">\u22121</text>"), std::string::npos);
  expect_renders(empty);

  // A key row is cut only where it would run past the plot, at a word and with "…".
  const std::string fits = "confidence band of the fitted line at ninety-five";
  const std::string whole = "where the fitted line runs below the rising curve of the measured values at every sample taken";
  const std::vector<FigBandEntry> long_bands{{0, fits}, {1, fits}, {2, whole + " " + whole}};
  const std::string keyed = fig_line_chart({}, long_bands, 0, 2, "", "", std::nullopt, "", "h", {});
  EXPECT_NE(keyed.find(">" + fits + "</text>"), std::string::npos) << keyed;
  const std::regex cut_row(R"(<text class="kop-lt"[^>]*>(where the [^<]*)</text>)");
  std::smatch row;
  ASSERT_TRUE(std::regex_search(keyed, row, cut_row)) << keyed;
  EXPECT_TRUE(row[1].str().ends_with("\u2026")) << row[1];
  EXPECT_TRUE((whole + " " + whole).starts_with(row[1].str().substr(0, row[1].str().size() - 3) + " ")) << row[1];
  expect_renders(keyed);
  // A falling line crosses every corner the whole rows would take: they are cut shorter to stand clear of it.
  const std::string holds = "approximation holds well within the stated tolerance of the method";
  const std::vector<FigBandEntry> crossed{{0, holds}, {3, holds}};
  Points falling;
  for (int i = 0; i < 13; ++i) falling.push_back(FigPoint{i * 0.25, 30.0 - i * 2});
  const std::vector<FigLineSeries> line{{"error", falling}};
  const std::string clear = fig_line_chart(line, crossed, 0, 3, "", "", std::nullopt, "", "h", {});
  EXPECT_NE(clear.find(">approximation holds well within the stated\u2026</text>"), std::string::npos) << clear;
  expect_renders(clear);
}

TEST(FigBars, AxisScaleAndBars) {
  const std::vector<std::string> cats{"one", "two", "three"};
  const std::vector<FigBarSeries> wide{{"", {1.0, 10.0, 100001.0}}};
  const std::string log_body = fig_bar_chart(cats, wide, {}, "", "y", "");
  EXPECT_NE(log_body.find(">10⁴</text>"), std::string::npos);
  // The bars in their categories' order on one baseline inside the plot, of one width, each under its
  // value and over its category's name; on the log axis each tenfold value adds the same height.
  const std::vector<test::SvgElement> bars = bars_of(log_body);
  const std::vector<test::SvgElement> log_texts = test::fig_elements(log_body, "text");
  ASSERT_EQ(bars.size(), 3u);
  const char* const values[] = {"1", "10", "100,001"};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const test::SvgElement& bar = bars[k];
    const double left = bar.number("x"), width = bar.number("width"), top = bar.number("y");
    EXPECT_GT(bar.number("height"), 0);
    EXPECT_EQ(width, bars[0].number("width"));
    EXPECT_EQ(top + bar.number("height"), bars[0].number("y") + bars[0].number("height"));
    EXPECT_GE(left, k > 0 ? bars[k - 1].number("x") + width : k_plot_frame.left);
    EXPECT_LE(left + width, k_plot_frame.right);
    EXPECT_GE(top, k_plot_frame.top);
    EXPECT_LE(top + bar.number("height"), k_plot_frame.bottom);
    for (const std::string& above : {std::string(values[k]), cats[k]}) {
      const auto text = std::find_if(log_texts.begin(), log_texts.end(), [&](const test::SvgElement& t) {
        return t.text == above && t.attribute("class") == (above == values[k] ? "kop-bt" : "kop-t");
      });
      ASSERT_NE(text, log_texts.end()) << above;
      EXPECT_NEAR(text->number("x"), left + width / 2, 1) << above;
      if (above == values[k]) {
        EXPECT_LT(text->number("y"), top);
      } else {
        EXPECT_GT(text->number("y"), k_plot_frame.bottom);
      }
    }
  }
  const double decade = bars[1].number("height") - bars[0].number("height");
  EXPECT_NEAR(bars[2].number("height") - bars[0].number("height"), std::log10(100001.0) * decade, 0.3);
  expect_renders(log_body);
  const std::vector<FigBarSeries> narrow{{"", {1.0, 10000.0}}};
  EXPECT_EQ(fig_bar_chart(cats, narrow, {}, "", "", "").find(">10⁴</text><line"), std::string::npos);

  // All zero: the axis runs from -1.12 to 1.12 and every bar is 0.5 high.
  const std::vector<FigBarSeries> zeros{{"", {0.0, 0.0}}};
  const std::string flat = fig_bar_chart(cats, zeros, {}, "", "", "");
  EXPECT_EQ(count(flat, "height=\"0.5\""), 2u);
  EXPECT_NE(flat.find(">\u22121</text>"), std::string::npos);

  // A negative bar hangs from the baseline with its value 13 below its end, a positive one has its value 4
  // above: the axis leaves room for both inside the plot frame (21 of its 234 px at each end).
  const std::vector<FigBarSeries> mixed{{"", {-2.0, 2.0}}};
  const std::string neg = fig_bar_chart(std::span(cats).first(2), mixed, {}, "", "", "");
  const std::vector<test::SvgElement> hanging = bars_of(neg), written = test::fig_elements(neg, "text");
  ASSERT_EQ(hanging.size(), 2u);
  const auto value_text = [&](std::string_view value) {
    const auto found = std::find_if(written.begin(), written.end(), [&](const test::SvgElement& t) {
      return t.text == value && t.attribute("class") == "kop-bt";  // not the axis's tick
    });
    EXPECT_NE(found, written.end()) << value;
    return found == written.end() ? test::SvgElement{} : *found;
  };
  const test::SvgElement below = value_text("\u22122"), above = value_text("2");
  const double baseline = hanging[1].number("y") + hanging[1].number("height");
  EXPECT_EQ(hanging[0].number("y"), baseline);
  EXPECT_EQ(hanging[0].number("height"), hanging[1].number("height"));
  EXPECT_EQ(below.number("y"), baseline + hanging[0].number("height") + 13);
  EXPECT_EQ(above.number("y"), hanging[1].number("y") - 4);
  EXPECT_LE(below.number("y"), k_plot_frame.bottom);
  EXPECT_GE(above.number("y") - 13, k_plot_frame.top);
  EXPECT_NEAR(below.number("x"), hanging[0].number("x") + hanging[0].number("width") / 2, 1);
  EXPECT_NEAR(above.number("x"), hanging[1].number("x") + hanging[1].number("width") / 2, 1);
  EXPECT_EQ(fig_bar_chart({}, mixed, {}, "", "", ""), "");
  EXPECT_EQ(fig_bar_chart(cats, std::vector<FigBarSeries>{{"", {std::nullopt}}}, {}, "", "", ""), "");

  // Six-digit values too wide for one bar's pitch: each stands within two rows of its own bar's end or is
  // tied to it by a leader (a -0.22 value left alone at the -0.89 bar's end reads as about -1).
  const std::vector<std::string> nine(9, "");
  for (const double deep : {-8.0 / 9, -2.0 / 9}) {
    const std::vector<FigBarSeries> local{{"", {1.0 / 9, -2.0 / 9, 1.0 / 9, -2.0 / 9, deep, -2.0 / 9, 1.0 / 9, -2.0 / 9, 1.0 / 9}}};
    const std::string chart = fig_bar_chart(nine, local, {}, "", "", "");
    const std::vector<test::SvgElement> nine_bars = bars_of(chart);
    ASSERT_EQ(nine_bars.size(), 9u);
    std::size_t checked = 0;
    for (const test::SvgElement& t : test::fig_elements(chart, "text")) {
      if (t.attribute("class") != "kop-bt") continue;
      // Its own bar is the nearest (a value at the chart's edge is moved inside the frame).
      const auto own = std::min_element(nine_bars.begin(), nine_bars.end(), [&](const auto& a, const auto& b) {
        return std::fabs(a.number("x") + a.number("width") / 2 - t.number("x")) <
               std::fabs(b.number("x") + b.number("width") / 2 - t.number("x"));
      });
      const bool up = !t.text.starts_with("\u2212");
      const double end = up ? own->number("y") : own->number("y") + own->number("height");
      const double centre = own->number("x") + own->number("width") / 2;
      const std::vector<test::SvgElement> leaders = test::fig_elements(chart, "line");
      const bool led = std::any_of(leaders.begin(), leaders.end(), [&](const test::SvgElement& l) {
        return l.attribute("class") == "kop-ld" && std::fabs(l.number("x1") - centre) < 1 &&
               std::fabs(l.number("y1") - end) < 1 && std::fabs(l.number("y2") - t.number("y")) < 14;
      });
      EXPECT_TRUE(led || std::fabs(t.number("y") - end) <= 13 + 14 + 1) << t.text << " at " << t.number("x");
      ++checked;
    }
    EXPECT_EQ(checked, 9u) << chart;
  }
}

TEST(FigBars, LabelsHighlightsAndLegend) {
  std::vector<std::string> cats;
  for (int i = 0; i < 17; ++i) cats.push_back("category-number-" + std::to_string(i));
  const auto bars = [&](std::size_t n) {
    FigBarSeries s{"", std::vector<std::optional<double>>(n, 1.0)};
    return fig_bars_one_highlight(std::span(cats).first(n), s, 2, "", "", "");
  };
  EXPECT_EQ(count(bars(16), "kop-bt"), 16u);
  EXPECT_EQ(count(bars(17), "kop-bt"), 0u);
  // One-word names cut to their slot less 8 px (43 and 37 px at 8.4 px a tick character).
  EXPECT_NE(bars(8).find(">cate\u2026</text>"), std::string::npos);
  EXPECT_NE(bars(9).find(">cat\u2026</text>"), std::string::npos);
  EXPECT_EQ(names_under_plot(bars(15)).size(), 8u);  // every second category
  EXPECT_EQ(count(bars(8), "<rect class=\"kop-b\" "), 1u);
  EXPECT_EQ(count(bars(8), "<rect class=\"kop-b4\" "), 7u);

  const std::vector<FigBarSeries> two{{"first", {1.0, 2.0, 3.0}}, {"second", {4.0}}};
  const std::vector<std::size_t> marks{0};
  const std::string body = fig_bar_chart(std::span(cats).first(3), two, marks, "x", "y", "note");
  EXPECT_EQ(count(body, "<rect class=\"kop-b2\" x="), 2u);  // one bar and the legend box
  EXPECT_EQ(count(body, "<rect class=\"kop-b\" x="), 4u);
  EXPECT_NE(body.find(">second</text>"), std::string::npos);
  expect_renders(body);
}

// A bar's name takes the room under its bar as the tick font measures it: one line where it fits, two
// broken between words where not, and a cut at a word with "…" only where two lines do not hold it.
TEST(FigBars, NamesTakeTheRoomUnderTheirBars) {
  struct Case {
    std::string name;
    std::size_t bars;
    std::vector<std::string> lines;
    bool whole_in_chart = false;  // the chart draws it whole on alternating lines instead (below)
  };
  const Case cases[] = {
      {"gaussian", 3, {"gaussian"}},
      {"Straight-line distance", 3, {"Straight-line", "distance"}},
      {"Shortest network distance", 3, {"Shortest", "network\u2026"}, true},
      {"Network / straight-line distance", 3, {"Network /", "straight-line\u2026"}, true},
      {"Half the cell height", 4, {"Half the", "cell height"}},
      {"Black-black joins", 4, {"Black-black", "joins"}},
      {"equirectangular", 5, {"equirec\u2026"}, true},  // one word: cut where it must be (in one slot)
      {"equirectangular projection", 5, {"equirec\u2026"}},   // a first word too wide stays alone
      {"  Total   joins ", 4, {"Total", "joins "}},
      {"Total curvature of the whole surface", 4, {"Total", "curvature\u2026"}},
      {"   ", 3, {"   "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fig_bar_name_lines(c.name, fig_bar_name_room(c.bars)), c.lines) << c.name;
    if (c.whole_in_chart) continue;
    const std::vector<std::string> names(c.bars, c.name);
    const std::string body = fig_bars_one_highlight(names, {"", std::vector<std::optional<double>>(c.bars, 1.0)},
                                                    std::nullopt, "x", "y", "");
    for (const std::string& line : c.lines)
      EXPECT_EQ(count(body, ">" + fig_xml_escape(line) + "</text>"), c.bars) << line;
    expect_renders(body);
  }
  // Two lines keep clear of the plot above them and of the axis title below them, a line's height apart,
  // in order, and on the canvas.
  const std::string two = fig_bars_one_highlight(std::vector<std::string>(3, "Straight-line distance"),
                                                 {"", {1.0, 2.0, 3.0}}, std::nullopt, "x", "y", "");
  std::vector<double> first, second, title;
  for (const test::SvgElement& e : test::fig_elements(two, "text")) {
    if (e.text == "Straight-line") first.push_back(e.number("y"));
    if (e.text == "distance") second.push_back(e.number("y"));
    if (e.attribute("class") == k_title_text && e.text == "x") title.push_back(e.number("y"));
  }
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  ASSERT_EQ(title.size(), 1u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GT(first[i] - k_tick_font.size, k_plot_frame.bottom);
    EXPECT_GE(second[i] - first[i], k_tick_font.size);
    EXPECT_GE(title[0] - k_title_font.size, second[i]);
  }
  EXPECT_LE(title[0], k_canvas_height);
  // Names that one slot would cut alternate between the two lines, each as wide as two slots: whole where
  // they fit there, and no two on one line overlap.
  const std::vector<std::string> choices{"mercator", "equirectangular", "cylindrical equal area", "sinusoidal",
                                         "mollweide", "gnomonic"};
  for (const std::size_t n : {2u, 5u, 6u}) {
    const std::span<const std::string> shown(choices.data(), n);
    const std::string body = fig_bars_one_highlight(
        shown, {"", std::vector<std::optional<double>>(n, 1.0)}, std::nullopt, "Projection", "y", "");
    expect_renders(body);
    std::map<double, std::vector<std::pair<double, double>>> rows;  // the extents of the names on each line
    std::size_t whole = 0, drawn = 0;
    for (const test::SvgElement& e : names_under_plot(body)) {
      const double x = e.number("x"), w = fig_text_width(e.text, k_tick_font);
      std::vector<std::pair<double, double>>& row = rows[e.number("y")];
      for (const auto& [left, right] : row) EXPECT_TRUE(x + w / 2 < left || x - w / 2 > right) << e.text;
      row.emplace_back(x - w / 2, x + w / 2);
      whole += std::find(shown.begin(), shown.end(), e.text) != shown.end();
      ++drawn;
    }
    EXPECT_EQ(drawn, n);
    EXPECT_LE(rows.size(), 2u) << n;
    // Two lines do not overlap: a tick text's height apart.
    if (rows.size() == 2) {
      EXPECT_GE(rows.rbegin()->first - rows.begin()->first, k_tick_font.size);
    }
    EXPECT_GE(whole, n == 2 ? 2u : n - 1) << n;  // only "cylindrical equal area" is wider than two slots
  }
  // Past 14 bars only every second is named; its names alternate too, each as wide as two named bars,
  // rather than cut to the slots of one: "hub-12" under 22 bars reads whole.
  for (const std::size_t n : {16u, 22u}) {
    std::vector<std::string> hubs;
    for (std::size_t i = 0; i < n; ++i) hubs.push_back("hub-" + std::to_string(i + 1));
    std::vector<std::string> named, drawn;
    for (std::size_t i = 0; i < n; i += 2) named.push_back(hubs[i]);
    const std::string body = fig_bars_one_highlight(hubs, {"", std::vector<std::optional<double>>(n, 1.0)},
                                                    std::nullopt, "Hub", "y", "");
    expect_renders(body);
    for (const test::SvgElement& e : names_under_plot(body)) drawn.push_back(e.text);
    EXPECT_EQ(drawn, named) << n;
  }
  // A long or broken name is bounded: each of its lines fits the room.
  std::string words;
  for (int i = 0; i < 20000; ++i) words += "word ";
  for (const std::string& name :
       {std::string(100000, 'w'), std::string(20000, ' ') + "a b", std::string("\xFF\xFE x y z"), words}) {
    const std::vector<std::string> lines = fig_bar_name_lines(name, fig_bar_name_room(3));
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_LE(fig_text_width(line, k_tick_font), fig_bar_name_room(3) + 1e-9);
  }
}

}  // namespace
}  // namespace telvar
