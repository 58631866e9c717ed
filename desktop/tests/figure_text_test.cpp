// Figure text as the window draws it: minus signs that show, no text below the least size with ticks
// thinned instead, and embedded faces that hold every character the figure builders write.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "base/json.h"
#include "base/unicode.h"
#include "compute/figure_draw.h"
#include "desktop_test_support.h"
#include "fig_contrast.h"
#include "figures/document.h"
#include "figures/entry.h"
#include "figures/charts.h"
#include "figures/plot_kit.h"
#include "figures/text_width.h"
#include "runner/model_data.h"
#include "runner/registration.h"
#include "solve/pack.h"
#include "theme/figure_fonts.h"
#include "theme/palette.h"
#include "test_paths.h"

namespace telvar::desktop {
namespace {

// An axes figure of the engine's kit, y from -0.4 to 0.8, its labels as written.
FigDocumentParts axes_parts() {
  std::string body;
  figkit_axes(body, fig_axis_across(1.5, 10.5), fig_axis_up(-0.45, 0.85), "Values", "Moran's I", "I = 0.66");
  return {"t", "t", "t", body, 340};
}

std::string axes_figure() {
  const FigDocumentParts parts = axes_parts();
  return fig_svg_document(parts.id, parts.title, parts.caption, parts.body, parts.height);
}

// The parts with the text of the -0.4 label (written with its minus sign) replaced.
FigDocumentParts axes_parts_labelled(std::string_view label) {
  FigDocumentParts parts = axes_parts();
  constexpr std::string_view written = "\u22120.4";
  const std::size_t at = parts.body.find(">" + std::string(written) + "<");
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) parts.body.replace(at + 1, written.size(), label);
  return parts;
}

// The texts fitted by the window's measure of its fonts.
std::string fit(std::string_view svg, double least = 0) {
  EXPECT_TRUE(compute_use_svg_fonts(data_figure_fonts_mono()));
  return fig_fit_texts(svg, compute_figure_measure(), least);
}

// The document as the window draws it on the light or dark card, at its own sizes.
std::string on_card(const FigDocumentParts& parts, bool dark) {
  return fig_card_document(parts, FigCardOptions{compute_card_colours(dark)});
}

struct Ink {
  double total = 0;   // the summed coverage, in whole pixels
  int strong = 0;     // pixels covered at least half
};

// The ink of the drawing in a box given in figure units.
Ink ink_in(const FigureBitmap& bitmap, float scale, double x0, double y0, double x1, double y1) {
  Ink ink;
  for (auto y = static_cast<std::uint32_t>(y0 * scale); y < std::min<std::uint32_t>(bitmap.height, y1 * scale); ++y)
    for (auto x = static_cast<std::uint32_t>(x0 * scale); x < std::min<std::uint32_t>(bitmap.width, x1 * scale); ++x) {
      const std::uint8_t a = bitmap.rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4 + 3];
      ink.total += a / 255.0;
      ink.strong += a >= 128;
    }
  return ink;
}

TEST(FigureText, NegativeTickLabelsShowTheirSign) {
  (void)testing::test_local_app_data();
  const std::string figure = axes_figure();
  // The engine writes the label's sign as a minus sign, which this checks shows.
  const std::size_t at = figure.find(">\u22120.4<");
  ASSERT_NE(at, std::string::npos);
  const FigDocumentParts signed_parts = axes_parts(), unsigned_parts = axes_parts_labelled("0.4");
  // The -0.4 label ends at x 90 on its tick's line; its box runs from the canvas edge to there.
  const std::size_t y_at = figure.rfind("y=\"", at) + 3;
  const double y = std::stod(figure.substr(y_at));
  for (const bool dark : {false, true}) {
    for (const float scale : {0.52f, 1.0f, 2.0f}) {
      const auto with = compute_draw_figure(signed_parts, dark, scale, 9);
      const auto without = compute_draw_figure(unsigned_parts, dark, scale, 9);
      ASSERT_TRUE(with && without);
      const Ink a = ink_in(*with, scale, 30, y - 20, 91, y + 4), b = ink_in(*without, scale, 30, y - 20, 91, y + 4);
      const double sign = a.total - b.total;
      // The sign is a bar about half the text size long and a twelfth of it thick; a hyphen, shorter,
      // falls below this at the least size.
      const double size = std::max(9.0, 14.0 * scale);
      EXPECT_GE(sign, 0.035 * size * size) << "dark " << dark << " scale " << scale;
      EXPECT_GE(a.strong - b.strong, 3) << "dark " << dark << " scale " << scale;
    }
  }
}

// A symbol such as gi_star keeps its underscore at every size in both themes: the "_" adds pixels drawn
// at least half strong, where the figure font alone leaves a hairline split over two rows.
TEST(FigureText, UnderscoresOfSymbolsShow) {
  (void)testing::test_local_app_data();
  const std::string figure = axes_figure();
  const std::size_t at = figure.find(">\u22120.4<");
  ASSERT_NE(at, std::string::npos);
  const std::size_t y_at = figure.rfind("y=\"", at) + 3;
  const double y = std::stod(figure.substr(y_at));
  const FigDocumentParts with_underscore = axes_parts_labelled("gi_st"), with_blank = axes_parts_labelled("gi st");
  for (const bool dark : {false, true}) {
    for (const float scale : {0.52f, 1.0f, 2.0f}) {
      const auto a = compute_draw_figure(with_underscore, dark, scale, 9);
      const auto b = compute_draw_figure(with_blank, dark, scale, 9);
      ASSERT_TRUE(a && b);
      const Ink u = ink_in(*a, scale, 20, y - 20, 91, y + 8), s = ink_in(*b, scale, 20, y - 20, 91, y + 8);
      // The underscore is about half the text size long: that many strong pixels at the least.
      const double size = std::max(9.0, 14.0 * scale);
      EXPECT_GE(u.strong - s.strong, static_cast<int>(0.4 * size)) << "dark " << dark << " scale " << scale;
    }
  }
  // Only the drawn texts: a style sheet, an attribute and a text without a known colour stay as they are.
  const std::string plain = "<style>.kop-x{fill:none}</style><text class=\"kop-x\" id=\"a_b\">a_b</text>";
  EXPECT_EQ(fig_visible_underscores(plain, compute_card_colours(false)), plain);
  // A text takes the fill of its class on the card; a text on a strong shade its shade's, which comes later
  // in the sheet, not its first class's grey.
  const auto traced = [](std::string_view colour) {
    return "a<tspan stroke=\"" + std::string(colour) + "\" stroke-width=\"0.6\">_</tspan>b</text>";
  };
  for (const bool dark : {false, true}) {
    const FigSheetColours card = compute_card_colours(dark);
    const std::string legend = fig_svg_document("u", "u", "u", "<text class=\"kop-lt\">a_b</text>", 340, card);
    const std::string shaded = fig_svg_document("u", "u", "u", "<text class=\"kop-lt kop-hv\">a_b</text>", 340, card);
    EXPECT_NE(fig_visible_underscores(legend, card).find(traced(dark ? "#b9b6c4" : "#5a5764")), std::string::npos);
    EXPECT_NE(fig_visible_underscores(shaded, card).find(traced(dark ? "#eeedf3" : "#19171f")), std::string::npos);
  }
  EXPECT_EQ(fig_visible_underscores("<text fill=\"red\">_</text><text>_", compute_card_colours(false)),
            "<text fill=\"red\"><tspan stroke=\"red\" stroke-width=\"0.6\">_</tspan></text><text>_");
}

// The font size of the first text of the class, after the rules of the style sheet.
double class_size(const std::string& svg, const std::string& name) {
  const std::size_t rule = svg.find("." + name + "{");
  const std::size_t at = svg.find("font-size:", rule);
  return std::stod(svg.substr(at + 10));
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FigureText, SmallFiguresRaiseTheirTextAndThinTheirTicks) {
  const std::string figure = axes_figure();
  // At 0.52 pixels a unit, 9 pixels are 17.3 units: every text reaches it, the root's 12 too.
  const std::string small = fig_least_text_size(figure, 9 / 0.52);
  for (const char* name : {"kop-t", "kop-l", "kop-mt", "kop-lt"}) EXPECT_NEAR(class_size(small, name), 17.31, 0.01);
  EXPECT_NE(small.find("font-size=\"17.31\""), std::string::npos);
  // Seven y ticks 36.5 units apart still fit lines of 17.3; the x ticks too.
  EXPECT_EQ(count_of(small, "class=\"kop-t\""), count_of(figure, "class=\"kop-t\""));
  // A dense axis (a tick every 0.1 over 1.3) keeps every second or third label, the first among them.
  std::string body;
  figkit_axes(body, std::nullopt, fig_axis_up(-0.45, 0.85), "", "y", "");
  std::string dense = fig_svg_document("d", "d", "d", body, 340);
  const int before = count_of(dense, "class=\"kop-t\"");
  const std::string thinned = fig_least_text_size(dense, 40);
  const int after = count_of(thinned, "class=\"kop-t\"");
  EXPECT_LT(after, before);
  EXPECT_GE(after, 2);
  // Bars named on two lines keep every second name or third, each with both its lines.
  const std::vector<std::string> names(5, "Shortest network distance");
  const FigBarSeries bars{"d", std::vector<std::optional<double>>(5, 1.0)};
  const std::string chart =
      fig_svg_document("b", "b", "b", fig_bars_one_highlight(names, bars, std::nullopt, "", "y", ""), 340);
  ASSERT_EQ(count_of(chart, ">network\u2026<"), 5);
  const std::string thin_bars = fig_least_text_size(chart, 40);
  EXPECT_LT(count_of(thin_bars, ">Shortest<"), 5);
  EXPECT_GE(count_of(thin_bars, ">Shortest<"), 1);
  EXPECT_EQ(count_of(thin_bars, ">Shortest<"), count_of(thin_bars, ">network\u2026<"));
  // A long axis title that fits at 15 units is cut between words at 17.3, and only there.
  std::string long_body;
  const std::string title = "Initial azimuth, clockwise from north (decimal degrees)";
  figkit_axes(long_body, fig_axis_across(0, 360), fig_axis_up(0, 1), title, "y", "");
  const std::string long_figure = fig_svg_document("l", "l", "l", long_body, 340);
  EXPECT_NE(long_figure.find(">" + title + "<"), std::string::npos);
  // At its own size it fits the canvas once moved left a little; nothing of it is cut.
  const std::string whole = fit(long_figure);
  EXPECT_NE(whole.find(">" + title + "<"), std::string::npos);
  EXPECT_EQ(whole.find(R"(x="300.0" y="326")"), std::string::npos);
  const std::string fitted = fit(fig_least_text_size(long_figure, 9 / 0.52), 9 / 0.52);
  EXPECT_NE(fitted.find(">Initial azimuth, clockwise from north\u2026<"), std::string::npos) << fitted;
  // Large enough already: nothing changes.
  EXPECT_EQ(fig_least_text_size(figure, 9), figure);
  EXPECT_EQ(fig_least_text_size(figure, 0), figure);
}

// The map scale at 1:50,000,000 writes 10-character y ticks beside the y title; in grid cells 360 to 430
// points wide the window raises them to 9 points, and they still keep clear of the title. So do ticks
// drawn at their class's size, which grow as far as the room lets them.
TEST(FigureText, RaisedTicksKeepClearOfTheAxisTitle) {
  const Json figures = *json_parse(fig_entry(model::model_get(), R"({"key": "orv_map_scale_ground_distance",)"
                                                                 R"("clock": false, "inputs": {)"
                                                                 R"("map_distance": "0.042", "scale": "50000000"}})"));
  const auto field = std::find_if(figures.items().begin(), figures.items().end(),
                                  [](const Json& f) { return f.string_or("slug").ends_with("-field"); });
  ASSERT_NE(field, figures.items().end());
  const std::string svg(field->string_or("svg"));
  // The size of a text: its own style, else its class's rule.
  const auto size_of = [](const std::string& doc, std::size_t tag) {
    const std::size_t end = doc.find('>', tag), inline_size = doc.find("font-size:", tag);
    if (inline_size < end) return std::stod(doc.substr(inline_size + 10));
    return class_size(doc, doc.substr(tag + 13, doc.find('"', tag + 13) - tag - 13));
  };
  // The raised y ticks, each clear of the title; their least size.
  const auto check = [&](const std::string& figure, double least) {
    const std::string raised = fig_least_text_size(figure, least);
    const std::size_t title = raised.find(R"(<text class="kop-l" transform="translate()");
    EXPECT_NE(title, std::string::npos);
    if (title == std::string::npos) return 0.0;
    const double title_right = std::stod(raised.substr(title + 41)) + 0.24 * size_of(raised, title);
    int ticks = 0;
    double smallest = 1e9;
    for (std::size_t at = raised.find(R"(<text class="kop-t")"); at != std::string::npos;
         at = raised.find(R"(<text class="kop-t")", at + 1)) {
      const std::size_t end = raised.find('>', at);
      if (raised.substr(at, end - at).find("text-anchor=\"end\"") == std::string::npos) continue;
      const double x = std::stod(raised.substr(raised.find("x=\"", at) + 3));
      const std::string text = raised.substr(end + 1, raised.find('<', end) - end - 1);
      const double left = x - fig_text_width(text, FigFont{size_of(raised, at), FigFace::mono});
      EXPECT_GE(left, title_right) << least << ": " << text;
      smallest = std::min(smallest, size_of(raised, at));
      ++ticks;
    }
    EXPECT_GE(ticks, 3) << least;
    return smallest;
  };
  for (const double width : {360.0, 400.0, 430.0}) check(svg, 9 * 520 / width);
  std::string body;
  figkit_axes(body, fig_axis_across(0, 1), fig_axis_up(0, 500000), "x", "Population", "");
  const double grown = check(fig_svg_document("p", "p", "p", body, 340), 9 / 0.52);
  EXPECT_GT(grown, k_tick_font.size);
  EXPECT_LT(grown, 9 / 0.52);
}

// A label by its mark that the window's fonts draw a little wider than its room at the edge steps back
// inside, whole, instead of losing the end that tells it apart: Gi's node 5 showed "5: y=3…" and never
// its z. Far past the edge a text is still cut at a word.
TEST(TruthFiguresEdgeLabels, ALabelALittleTooWideStepsInWhole) {
  const Json figures = *json_parse(fig_entry(model::model_get(), R"({"key": "orv_local_getis_ord_gi", "clock": false,)"
                                                                 R"("inputs": {"y": "10, 12, 11, 2, 3, 2", "W": )"
                                                                 R"("0 1 1 0 0 0; 1 0 1 0 0 0; 1 1 0 1 0 0; )"
                                                                 R"(0 0 1 0 1 1; 0 0 0 1 0 1; 0 0 0 1 1 0", "statistic": "gi_star"}})"));
  ASSERT_TRUE(figures.is_array() && figures.size() > 0);
  const std::string drawn = fit(figures.items()[0].string_or("svg"));
  for (const char* label : {"1: y=10, z=2.21007", "5: y=3, z=\u22122.21007", "6: y=2, z=\u22122.21007"})
    EXPECT_NE(drawn.find(std::string(">") + label + "<"), std::string::npos) << label;
  EXPECT_EQ(drawn.find("\u2026<"), std::string::npos);
  // A start-anchored label some 15 units past the right edge steps left by what it lacks; one far past is cut.
  const std::string near = fig_svg_document(
      "e", "e", "e", "<text class=\"kop-bt\" x=\"400\" y=\"22\">3: y=11, z=1.50265</text>", 340);
  const std::string stepped = fit(near);
  EXPECT_NE(stepped.find(">3: y=11, z=1.50265<"), std::string::npos) << stepped;
  EXPECT_EQ(stepped.find("x=\"400\""), std::string::npos) << stepped;
  const std::string far = fig_svg_document(
      "e", "e", "e", "<text class=\"kop-bt\" x=\"480\" y=\"22\">3: y=11, z=1.50265</text>", 340);
  EXPECT_NE(fit(far).find("\u2026<"), std::string::npos);
}

// A figure's text is cut only where it does not fit its room on the canvas, at the end of a word, with "…";
// one word never (the cutter's own rules are tested with it, in the engine).
TEST(FigureText, CutOnlyWhereATextDoesNotFitAndAtAWord) {
  // In a figure: the stream network's note, raised for a small picture, ran past the canvas's edge cut
  // in the middle of a word. Cut, it ends a word with "…" and fits; drawn large it shows whole.
  const std::string note = "cells draining through each cell; the outlet collects 16";
  const std::string figure = fig_svg_document(
      "d", "d", "d", "<text class=\"kop-bt\" x=\"16\" y=\"22\">" + note + "</text>", 340);
  EXPECT_EQ(fit(figure), figure);
  const std::string small = fit(fig_least_text_size(figure, 9 / 0.3), 9 / 0.3);
  constexpr std::string_view place = "x=\"16\" y=\"22\">";
  const std::size_t at = small.find(place) + place.size();
  const std::string shown = small.substr(at, small.find('<', at) - at);
  EXPECT_NE(shown, note);
  EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
  EXPECT_TRUE(note[shown.size() - 3] == ' ' || note[shown.size() - 3] == ';') << shown;
  // Broken documents pass through as they are, or with their texts cut.
  for (const std::string broken : {"<svg><text class=\"", "<svg><text class=\"kop-l\">no end", "<text class=\"kop-bt>a</text>"})
    EXPECT_EQ(fit(broken), broken);
  const std::string tiny = fit("<svg width=\"30\"><text class=\"kop-bt x=\"1\">aa bb cc dd ee</text></svg>");
  EXPECT_NE(tiny.find(">aa\u2026</text>"), std::string::npos) << tiny;
  // Tick and value numbers are never cut, whatever their size.
  const std::string numbers = fig_svg_document(
      "n", "n", "n", "<text class=\"kop-vt\" x=\"500\" y=\"22\">123456789012</text>", 340);
  EXPECT_EQ(fit(fig_least_text_size(numbers, 40), 40), fig_least_text_size(numbers, 40));
}

// The network figure of the closest-facility answer as the window draws it, in both themes: each node's
// number against its disc at 4.5:1 or more.
TEST(FigureText, NodeNumbersStandOutInBothThemes) {
  const std::vector<Figure> figures = fig_entry_figures(model::model_get(),
                                                       R"({"key": "orv_closest_facility", "clock": false, "inputs": {)"
                                                       R"("edges": "0-1 2; 1-2 3; 0-2 6; 2-3 1; 3-4 4", "facilities": [0, 3]}})");
  std::optional<FigDocumentParts> graph;
  for (const Figure& figure : figures) {
    EXPECT_NE(figure.kind, "bars");  // facility numbers are no heights
    if (figure.kind == "graph") graph = figure.parts;
  }
  ASSERT_TRUE(graph);
  for (const bool dark : {false, true}) {
    const std::string drawn = on_card(*graph, dark);
    const std::regex node(R"re(<circle class="([a-z0-9-]+)"[^>]*r="13"/><text class="([a-z0-9-]+)")re");
    int nodes = 0;
    for (std::sregex_iterator m(drawn.begin(), drawn.end(), node), end; m != end; ++m, ++nodes) {
      EXPECT_GE(test::fig_class_contrast(drawn, (*m)[1].str(), (*m)[2].str()), 4.5) << (*m)[1] << " dark " << dark;
    }
    EXPECT_EQ(nodes, 5);
  }
}

// The edge lengths of both network figures of the gravity accessibility page (the model's ring and the
// generic graph) as the window draws them: in label text of the figures' size whose colour the theme
// sets, standing out from the figure's ground at 3.5:1 or more on the light card and on the dark one.
TEST(TruthNetworkWeights, LengthsReadableOnBothCards) {
  const std::vector<Figure> figures = fig_entry_figures(model::model_get(), R"({"key": "orv_gravity_accessibility",)"
                                                                           R"("clock": false, "inputs": {)"
                                                                           R"("edges": "0-1 2; 1-2 3; 0-2 6; 2-3 1",)"
                                                                           R"("opportunities": [100, 50, 80, 20],)"
                                                                           R"("beta": 1, "impedance": "power"}})");
  const std::regex length(R"re(<text class="([a-z-]+)"[^>]*>([1236])</text>)re");
  int network_figures = 0;
  for (const Figure& figure : figures) {
    const std::string& kind = figure.kind;
    if (kind != "network" && kind != "graph") continue;
    ++network_figures;
    for (const bool dark : {false, true}) {
      const std::string drawn = on_card(figure.parts, dark);
      // The raised card the figure is drawn on; the palette packs red in the low byte.
      const Colour card = app_palette(dark)[PaletteColour::raised];
      const double ground = test::fig_luminance({(card & 0xFF) / 255.0, (card >> 8 & 0xFF) / 255.0,
                                                 (card >> 16 & 0xFF) / 255.0});
      int lengths = 0;
      for (std::sregex_iterator m(drawn.begin(), drawn.end(), length), end; m != end; ++m) {
        const std::string name = (*m)[1].str();
        if (name == "kop-nt") continue;  // a node's number on its disc
        ++lengths;
        EXPECT_TRUE(name == "kop-lt" || name == "kop-bt") << kind << ": " << name;
        EXPECT_GE(test::fig_contrast(test::fig_luminance(test::fig_class_fill(drawn, name)), ground), 3.5)
            << kind << " " << name << " dark " << dark;
      }
      EXPECT_EQ(lengths, 4) << kind;
    }
  }
  EXPECT_EQ(network_figures, 2);
}

// A figures request for each capability's worked example, the engine's clock off.
std::vector<std::string> worked_example_requests() {
  const Json catalog = *json_parse(embedded_catalog_text());
  std::vector<std::string> requests;
  for (const auto& [key, cap] : catalog.find("caps")->pairs()) {
    const Json* example = cap.find("example");
    if (!example || !example->is_object()) continue;
    Json inputs = Json::object();
    for (const auto& [name, entry] : example->pairs()) {
      if (!entry.is_array() || entry.size() != 2 || !entry.items()[0].is_string()) continue;
      std::string text = entry.items()[0].as_string();
      if (entry.items()[1].is_string() && !entry.items()[1].as_string().empty()) text += " " + entry.items()[1].as_string();
      inputs.set(name, Json(std::move(text)));
    }
    requests.push_back(json_write(Json::object({{"key", Json(key)}, {"inputs", std::move(inputs)}, {"clock", Json(false)}})));
  }
  return requests;
}

// The window draws what the engine wrote: each worked example's figures, written again from their parts
// with the sheet's own colours and nothing else asked, are the engine's documents to the byte.
TEST(FigureText, FiguresWrittenAgainFromTheirPartsAreTheEnginesDocuments) {
  std::size_t figures = 0;
  for (const std::string& request : worked_example_requests())
    for (const Figure& figure : fig_entry_figures(model::model_get(), request)) {
      EXPECT_EQ(fig_card_document(figure.parts, {}), figure.svg) << figure.slug;
      ++figures;
    }
  EXPECT_GT(figures, 150u);
}

// Every text written on a fill (a heat cell, a disc, a bar, a band drawn at a third of its colour or more)
// stands out from the colour under it at 4.5:1 or more, as the window draws the figure in either theme:
// the fill is laid over the raised card at its own alpha and opacity. Every worked example, and the
// pages whose matrices, surfaces and node discs hid their values.
TEST(TruthFiguresContrast, TextsReadOnTheirOwnFillInBothThemes) {
  const std::vector<std::string> requests = worked_example_requests();
  const auto attr = [](std::string_view tag, std::string_view name) -> std::optional<double> {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    return std::strtod(std::string(tag.substr(at + key.size(), 24)).c_str(), nullptr);
  };
  const auto class_of = [](std::string_view tag) {
    const std::size_t at = tag.find(" class=\"");
    return at == std::string_view::npos ? std::string() : std::string(tag.substr(at + 8, tag.find('"', at + 8) - at - 8));
  };
  struct Fill {
    double left, top, right, bottom;
    bool disc;
    std::array<double, 3> rgb;
    double alpha;
  };
  std::size_t checked = 0;
  for (const std::string& request : requests) {
    for (const Figure& figure : fig_entry_figures(model::model_get(), request)) {
      for (const bool dark : {false, true}) {
        const std::string drawn = on_card(figure.parts, dark);
        const Colour card = app_palette(dark)[PaletteColour::raised];
        const std::array<double, 3> ground{(card & 0xFF) / 255.0, (card >> 8 & 0xFF) / 255.0, (card >> 16 & 0xFF) / 255.0};
        // The fill of a class list: the last rule of the sheet among its classes that sets one, with its alpha.
        const auto fill_of = [&](const std::string& classes) -> std::optional<std::pair<std::array<double, 3>, double>> {
          std::optional<std::pair<std::array<double, 3>, double>> found;
          std::size_t last = 0;
          for (std::size_t b = 0; b < classes.size();) {
            const std::size_t e = std::min(classes.find(' ', b), classes.size());
            const std::string name = classes.substr(b, e - b);
            b = e + 1;
            const std::size_t rule = drawn.find("." + name + "{");
            if (rule == std::string::npos || rule < last) continue;
            const std::size_t fill = drawn.find("fill:", rule);
            if (fill == std::string::npos || fill > drawn.find('}', rule) || drawn[fill + 5] != '#') continue;
            std::array<double, 3> rgb{};
            for (std::size_t i = 0; i < 3; ++i) rgb[i] = std::stoi(drawn.substr(fill + 6 + 2 * i, 2), nullptr, 16) / 255.0;
            const bool has_alpha = std::isxdigit(static_cast<unsigned char>(drawn[fill + 12])) != 0;
            found = {{rgb, has_alpha ? std::stoi(drawn.substr(fill + 12, 2), nullptr, 16) / 255.0 : 1.0}};
            last = rule;
          }
          return found;
        };
        std::vector<Fill> fills;
        std::vector<double> shifts{0};  // the vertical offsets of the open groups
        for (std::size_t at = drawn.find("</style>"); at != std::string::npos; at = drawn.find('<', at + 1)) {
          const std::string_view tag = std::string_view(drawn).substr(at, drawn.find('>', at) - at);
          if (tag.starts_with("<g")) {
            const std::size_t t = tag.find("translate(0,");
            shifts.push_back(shifts.back() + (t == std::string_view::npos ? 0 : std::strtod(std::string(tag.substr(t + 12, 12)).c_str(), nullptr)));
            continue;
          }
          if (tag.starts_with("</g")) {
            if (shifts.size() > 1) shifts.pop_back();
            continue;
          }
          const double dy = shifts.back();
          const bool rect = tag.starts_with("<rect"), circle = tag.starts_with("<circle");
          if (rect || circle) {
            const auto fill = fill_of(class_of(tag));
            if (!fill) continue;
            const double alpha = fill->second * attr(tag, "fill-opacity").value_or(1.0);
            if (rect) {
              const double x = attr(tag, "x").value_or(0), y = attr(tag, "y").value_or(0) + dy;
              fills.push_back({x, y, x + attr(tag, "width").value_or(0), y + attr(tag, "height").value_or(0), false, fill->first, alpha});
            } else {
              const double x = attr(tag, "cx").value_or(0), y = attr(tag, "cy").value_or(0) + dy, r = attr(tag, "r").value_or(0);
              fills.push_back({x - r, y - r, x + r, y + r, true, fill->first, alpha});
            }
            continue;
          }
          if (!tag.starts_with("<text") || tag.find("transform") != std::string_view::npos) continue;
          const std::size_t close = drawn.find("</text>", at);
          const std::string text = drawn.substr(drawn.find('>', at) + 1, close - drawn.find('>', at) - 1);
          const std::string classes = class_of(tag);
          const auto ink = fill_of(classes);
          if (!ink || text.empty()) continue;
          FigFont font = fig_class_font(classes).value_or(k_plain_font);
          font.size = attr(tag, "font-size").value_or(font.size);
          const double w = fig_text_width(text, font);
          const std::string_view anchor = tag.find("text-anchor=\"middle\"") != std::string_view::npos ? "middle"
                                          : tag.find("text-anchor=\"end\"") != std::string_view::npos  ? "end"
                                                                                                        : "start";
          const double x = attr(tag, "x").value_or(0) + (anchor == "middle" ? 0 : anchor == "end" ? -w / 2 : w / 2);
          const double y = attr(tag, "y").value_or(0) + dy - 0.3 * font.size;
          std::array<double, 3> under = ground;
          for (const Fill& f : fills) {
            const bool in = f.disc ? std::hypot(x - (f.left + f.right) / 2, y - (f.top + f.bottom) / 2) <= (f.right - f.left) / 2
                                   : f.left <= x && x <= f.right && f.top <= y && y <= f.bottom;
            if (!in) continue;
            for (std::size_t i = 0; i < 3; ++i) under[i] = f.rgb[i] * f.alpha + under[i] * (1 - f.alpha);
          }
          ++checked;
          EXPECT_GE(test::fig_contrast(test::fig_luminance(ink->first), test::fig_luminance(under)), 4.5)
              << figure.slug << (dark ? " dark: \"" : " light: \"") << text << "\" (" << classes << ")";
        }
      }
    }
  }
  EXPECT_GT(checked, 200u);
}

// --- Embedded faces against the figure builders' characters ---

// The characters of the C++ string literals of the sources under `folder`, written out or as \u escapes.
std::set<char32_t> literal_characters(const std::filesystem::path& folder) {
  std::set<char32_t> found;
  const std::regex escape(R"(\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8}))");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    if (entry.path().parent_path().filename() == "tests") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comments skipped; the text of each literal between its quotes, raw literals whole.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "//") == 0) {
        i = text.find('\n', i);
        if (i == std::string::npos) break;
      } else if (text.compare(i, 2, "/*") == 0) {
        i = text.find("*/", i);
        if (i == std::string::npos) break;
        ++i;
      } else if (text[i] == '\'' && i + 1 < text.size()) {
        // A character literal (or a digit separator); its quote must not open a string.
        const std::size_t close = text.find('\'', i + 1);
        if (close != std::string::npos && close - i <= 12) i = close;
      } else if (text[i] == '"') {
        std::string literal;
        if (i > 0 && text[i - 1] == 'R') {
          const std::size_t paren = text.find('(', i);
          const std::string closing = ")" + text.substr(i + 1, paren - i - 1) + "\"";
          const std::size_t end = text.find(closing, paren);
          literal = text.substr(paren + 1, end - paren - 1);
          i = end + closing.size() - 1;
        } else {
          std::size_t j = i + 1;
          while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
          literal = text.substr(i + 1, j - i - 1);
          i = j;
        }
        for (std::sregex_iterator m(literal.begin(), literal.end(), escape), end; m != end; ++m)
          found.insert(static_cast<char32_t>(std::stoul((*m)[1].matched ? (*m)[1].str() : (*m)[2].str(), nullptr, 16)));
        if (Result<std::u32string> decoded = unicode::utf8_decode(literal))
          for (const char32_t c : *decoded)
            if (c >= 0x80) found.insert(c);
      }
    }
  }
  return found;
}

TEST(FigureFonts, EmbeddedFacesHoldEveryCharacterTheFiguresWrite) {
  (void)testing::test_local_app_data();
  const std::filesystem::path root = telvar::test::k_source_dir;
  std::set<char32_t> wanted = literal_characters(root / "engine/src/figures");
  const std::set<char32_t> model = literal_characters(root / "model/src/drawings");
  wanted.insert(model.begin(), model.end());
  for (char32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
  // What the window writes into figure text itself, and what a figure of this model names.
  for (const char32_t c : {U'\u2212', U'\u00B0', U'\u2032', U'\u2033', U'\u00B1', U'\u00D7', U'\u00B7', U'\u2026',
                           U'\u03BB', U'\u03C6', U'\u03B8', U'\u03C3', U'\u03BC', U'\u0394', U'\u00B2', U'\u00B3',
                           U'\u2070', U'\u2079', U'\u2080', U'\u2089'})
    wanted.insert(c);
  EXPECT_GE(wanted.size(), 95u + 10u);  // the sources did give their characters

  FcConfig* config = data_figure_fonts_mono().fontdb->fontconfig;
  FcFontSet* faces = FcConfigGetFonts(config, FcSetApplication);
  ASSERT_NE(faces, nullptr);
  ASSERT_EQ(faces->nfont, 3);
  for (int f = 0; f < faces->nfont; ++f) {
    FcCharSet* held = nullptr;
    ASSERT_EQ(FcPatternGetCharSet(faces->fonts[f], FC_CHARSET, 0, &held), FcResultMatch);
    FcChar8* family = nullptr;
    FcPatternGetString(faces->fonts[f], FC_FAMILY, 0, &family);
    for (const char32_t c : wanted)
      EXPECT_TRUE(FcCharSetHasChar(held, c)) << reinterpret_cast<const char*>(family) << " lacks U+" << std::hex
                                             << static_cast<std::uint32_t>(c);
  }
}

}  // namespace
}  // namespace telvar::desktop
