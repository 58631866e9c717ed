#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/unicode.h"
#include "fig_render.h"
#include "figures/document.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "solve/answer.h"
#include "solve/figure_context.h"

namespace telvar {
namespace {

using test::fig_renders;

TEST(FigNumberForms, FixedDecimalsAndSpecialTexts) {
  struct Case {
    double x;
    int decimals;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {96, 1, "96.0"},       {177.55, 1, "177.6"},  {0.9, 2, "0.90"},     {0.08, 2, "0.08"},
      {13.4, 0, "13"},       {-0.04, 1, "-0.0"},    {nan, 1, "NaN"},      {inf, 1, "inf"},
      {-inf, 2, "-inf"},     {-2.5, 0, "-2"},
  };
  for (const Case& c : cases) EXPECT_EQ(num_format_fixed(c.x, c.decimals), c.text) << c.text;
}

// "{}" is a coordinate with one decimal and "{:.0}" a whole number (the frame's edges), "{c}" a class
// name; any other brace is text, and a number missing from the list is written as 0.
TEST(FigNumberForms, FragmentPlaceholders) {
  const auto fragment = [](std::string_view pattern, std::initializer_list<double> coords) {
    std::string out = "<";
    fig_fragment(out, pattern, coords);
    return out;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(fragment("a{}b{:.0}c", {3.14, 277.6}), "<a3.1b278c");
  EXPECT_EQ(fragment("{:.0}{}", {nan, 96}), "<NaN96.0");
  EXPECT_EQ(fragment("{:.1}{x}{", {5}), "<{:.1}{x}{");
  EXPECT_EQ(fragment("{}|{:.0}", {7}), "<7.0|0");
  // "{c}" takes the next class name; a class missing from the list is written as nothing.
  std::string out;
  fig_fragment(out, "<g class=\"{c} {c}\" x=\"{}\"/>{c}", {1.5}, {k_grid_class, k_frame_class});
  EXPECT_EQ(out, "<g class=\"kop-g kop-f\" x=\"1.5\"/>");
}

// The sheet goes into every figure as it stands: rules of one or more ".kop-…" selectors and
// "property:value" declarations, no white space, each class opening its own rule once, and colours as
// six or eight hex digits, so that no rule is lost to a stray brace and no class is styled twice.
TEST(FigFrame, StyleSheetIsWellFormedRules) {
  const std::string_view sheet = fig_style_sheet();
  EXPECT_EQ(sheet.find_first_of(" \t\n"), std::string_view::npos);
  const std::regex selector(R"(\.kop-[a-z0-9]+(,\.kop-[a-z0-9]+)*)");
  const std::regex declaration(R"([a-z-]+:[^;:{}]+)");
  const std::regex colour(R"(#([0-9a-f]{6}|[0-9a-f]{8}))");
  std::set<std::string> own;
  std::size_t rules = 0;
  for (std::size_t at = 0; at < sheet.size(); ++rules) {
    const std::size_t open = sheet.find('{', at), close = sheet.find('}', at);
    ASSERT_TRUE(open != std::string_view::npos && close != std::string_view::npos && open < close) << at;
    const std::string head(sheet.substr(at, open - at)), body(sheet.substr(open + 1, close - open - 1));
    EXPECT_TRUE(std::regex_match(head, selector)) << head;
    if (head.find(',') == std::string::npos) {
      EXPECT_TRUE(own.insert(head).second) << head << " styled twice";
    }
    for (std::size_t from = 0; from <= body.size();) {
      const std::size_t end = std::min(body.find(';', from), body.size());
      const std::string decl = body.substr(from, end - from);
      EXPECT_TRUE(std::regex_match(decl, declaration)) << head << " " << decl;
      const std::size_t hash = decl.find('#');
      if (hash != std::string::npos) {
        EXPECT_TRUE(std::regex_match(decl.substr(hash), colour)) << head << " " << decl;
      }
      from = end + 1;
    }
    at = close + 1;
  }
  EXPECT_GE(rules, 30u);
}

// A text measured by laying it out (the window cuts texts so) is measured at the weight the sheet draws
// its class in; a bold note measured at the normal weight would be cut short of its room or overrun it.
TEST(FigFrame, TextClassesAreMeasuredAtTheirDrawnWeight) {
  const std::string_view sheet = fig_style_sheet();
  for (const std::string_view name : {k_tick_text, k_title_text, k_mark_text, k_bold_text, k_node_text, k_legend_text,
                                      k_value_text, k_cell_text}) {
    const std::size_t at = sheet.find("." + std::string(name) + "{");
    ASSERT_NE(at, std::string_view::npos) << name;
    const std::string_view rule = sheet.substr(at, sheet.find('}', at) - at);
    EXPECT_EQ(rule.find("font-weight:600") != std::string_view::npos, fig_class_bold(name)) << name;
  }
  EXPECT_TRUE(fig_class_bold(fig_on_shade(k_mark_text)));
  EXPECT_FALSE(fig_class_bold("kop-hv"));
}

TEST(FigFrame, DocumentEscapesTextAndPlacesClipIds) {
  const std::string svg = fig_svg_document("kor-k-1", "a<b & c", "say \"it's\"",
                                           "<clipPath id=\"CLIPID\"><rect width=\"1\" height=\"1\"/></clipPath>"
                                           "<g clip-path=\"url(#CLIPID)\"/>",
                                           340.4);
  EXPECT_NE(svg.find("<title id=\"kor-k-1-t\">a&lt;b &amp; c</title>"), std::string::npos);
  EXPECT_NE(svg.find("<desc id=\"kor-k-1-d\">say &quot;it's&quot;</desc>"), std::string::npos);
  EXPECT_NE(svg.find("id=\"kor-k-1-k\""), std::string::npos);
  EXPECT_NE(svg.find("url(#kor-k-1-k)"), std::string::npos);
  EXPECT_EQ(svg.find("CLIPID"), std::string::npos);
  EXPECT_EQ(svg.rfind("<svg class=\"kop\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"kor-k-1-t\"", 0),
            0u);
  EXPECT_NE(svg.find("width=\"520\" height=\"340\"><style>"), std::string::npos);
  EXPECT_TRUE(fig_renders(svg));

  EXPECT_NE(fig_svg_document("i", "", "", "", 340.5).find("viewBox=\"0 0 520 341\""), std::string::npos);
  // Title and caption are never searched for the placeholder.
  EXPECT_NE(fig_svg_document("i", "CLIPID", "", "", 10).find(">CLIPID</title>"), std::string::npos);
  EXPECT_EQ(fig_xml_escape("&lt;"), "&amp;lt;");
  // The renderer check itself refuses a body with an unclosed element.
  EXPECT_FALSE(fig_renders(fig_svg_document("i", "", "", "<g>", 10)));
}

TEST(FigFrame, HyphensThatOpenNumbersAreWrittenAsMinusSigns) {
  struct Row { const char* in; const char* out; };
  const Row rows[] = {
      {"-0.4", "\u22120.4"},
      {"EI = -0.2; x -.5", "EI = \u22120.2; x \u2212.5"},
      {"(-3, -4)", "(\u22123, \u22124)"},
      {"0-1 y-2 1e-5 f(x)-1 -a -- 2-", "0-1 y-2 1e-5 f(x)-1 -a -- 2-"},  // not signs
      {"a<-1 & \"-2\"", "a&lt;\u22121 &amp; &quot;\u22122&quot;"},  // escaped, and signs after what escaping writes
  };
  for (const Row& row : rows) {
    std::string out;
    fig_text_content_to(out, row.in);
    EXPECT_EQ(out, row.out) << row.in;
  }
  // The document writes the body as given: attributes, the title and the caption keep their hyphens.
  const std::string svg = fig_svg_document("i", "-1", "-2", "<text x=\"-5\" y=\"-1\">x</text>", 340);
  EXPECT_NE(svg.find(">-1</title><desc id=\"i-d\">-2</desc><text x=\"-5\" y=\"-1\">x</text>"), std::string::npos);
}

TEST(FigFrame, PushNumbersFiguresAndStopsAtFour) {
  std::vector<Figure> figures;
  fig_push(" Your inputs: a = 1.", "orv-k", figures, "curve", std::nullopt);
  EXPECT_TRUE(figures.empty());
  for (int i = 0; i < 5; ++i)
    fig_push(" Your inputs: a = 1.", "orv-k", figures, "bars", FigSketch{"T" + std::to_string(i), "", "Cap."});
  ASSERT_EQ(figures.size(), 4u);
  EXPECT_EQ(figures[0].slug, "orv-k-live-1");
  EXPECT_EQ(figures[3].slug, "orv-k-live-4");
  EXPECT_EQ(figures[3].title, "T3");
  EXPECT_EQ(figures[0].caption, "Cap. Your inputs: a = 1.");
  EXPECT_NE(figures[0].svg.find("aria-labelledby=\"kor-orv-k-1-t\""), std::string::npos);
  EXPECT_TRUE(fig_renders(figures[0].svg));
}

struct ModelFigureCase {
  double value;
  const char* unit;
  const char* name;
  const char* caption;
  const char* expected;
};

TEST(FigFrame, ModelFigureAddsTheSiSentenceAndInputs) {
  const ModelFigureCase cases[] = {
      {500100, "m", "x", "Cap.", "Cap. In SI units: x = 500,100 m. Your inputs: lat = 45.0."},
      // A plain number (a ratio, an angle in degrees) has no SI unit to state it in.
      {2, "1", "k", "Cap.", "Cap. Your inputs: lat = 45.0."},
      {87.84, "", "lat2", "Cap.", "Cap. Your inputs: lat = 45.0."},
      // A whole number with more digits than the four kept is written whole, never padded with zeros.
      {10001965.7, "m", "s", "Cap.", "Cap. In SI units: s = 10,001,966 m. Your inputs: lat = 45.0."},
      {25000, "m", "x", "Near 25,000 m.", "Near 25,000 m. Your inputs: lat = 45.0."},
      {std::numeric_limits<double>::quiet_NaN(), "m", "x", "Cap.", "Cap. Your inputs: lat = 45.0."},
      {1, "m", nullptr, "Cap.", "Cap. Your inputs: lat = 45.0."},
  };
  const std::vector<NamedInput> inputs{{"lat", InputValue::real(45.0)}};
  for (const ModelFigureCase& c : cases) {
    Answer answer;
    answer.outcome = Outcome::Solved;
    answer.value = c.value;
    answer.unit = c.unit;
    if (c.name) answer.solved_for = c.name;
    FigureContext context;
    context.key = "orv_utm_forward";
    context.inputs = inputs;
    context.answer = &answer;
    const Figure figure = figkit_model_figure(context, "zone", "Zone", c.caption, "", 440);
    EXPECT_EQ(figure.caption, c.expected);
    EXPECT_EQ(figure.slug, "orv-utm-forward-zone");
    EXPECT_NE(figure.svg.find("aria-labelledby=\"kom-orv-utm-forward-zone-t\""), std::string::npos);
    EXPECT_NE(figure.svg.find("viewBox=\"0 0 520 440\""), std::string::npos);
  }
  // The target names the quantity before the one solved for; a key without underscores stays.
  Answer answer;
  answer.value = 3;
  answer.unit = "s";
  answer.solved_for = "a";
  answer.target = "b";
  FigureContext context;
  context.key = "plain";
  context.answer = &answer;
  const Figure figure = figkit_model_figure(context, "k", "T", "", "", 340);
  EXPECT_EQ(figure.caption, " In SI units: b = 3 s.");
  EXPECT_EQ(figure.slug, "plain-k");
}

TEST(FigFrame, StackedPanelsEachGetTheirClipPath) {
  const std::vector<std::string> panels(3, "<clipPath id=\"CLIPID\"><rect width=\"5\" height=\"5\"/></clipPath>");
  const auto [body, height] = figkit_stack_panels(panels);
  EXPECT_EQ(height, 1020);
  EXPECT_NE(body.find("<g transform=\"translate(0,680)\"><clipPath id=\"CLIPID2\">"), std::string::npos);
  const std::string svg = fig_svg_document("kom-a-b", "T", "C", body, height);
  for (const char* id : {"kom-a-b-k0", "kom-a-b-k1", "kom-a-b-k2"})
    EXPECT_NE(svg.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  EXPECT_NE(svg.find("height=\"1020\""), std::string::npos);
  EXPECT_TRUE(fig_renders(svg));
  EXPECT_EQ(figkit_stack_panels({}), (std::pair<std::string, double>{"", 0.0}));
}

TEST(FigCaption, InputsSentenceShowsEightValues) {
  std::vector<NamedInput> inputs{
      {"i", InputValue::integer(-3)},
      {"f", InputValue::real(3.0)},
      {"e", InputValue::real(1e-5)},
      {"t", InputValue::text(std::string(28, 'a'))},
      {"u", InputValue::text(std::string(24, 'b') + "  " + std::string(3, 'c'))},
      {"l", InputValue::json(Json::array({Json(1)}))},
      {"n", InputValue::json(Json())},
      {"b", InputValue::json(Json(true))},
      {"ninth", InputValue::integer(9)},
  };
  EXPECT_EQ(fig_input_list_text(inputs),
            " Your inputs: i = -3, f = 3.0, e = 1e-05, t = " + std::string(28, 'a') + ", u = " +
                std::string(24, 'b') + "..., l = (list), n = (list), b = true.");
  EXPECT_EQ(fig_input_list_text({}), "");
}

// A text is cut only where it does not fit its room, at the end of a word, with "…"; one word never,
// unless the caller lets a first word too wide for the room be cut inside it.
TEST(FigCaption, CutToARoomOnlyAtTheEndOfAWord) {
  const auto characters = [](std::string_view t) { return static_cast<double>(unicode::utf8_count(t)); };
  struct Case {
    std::string_view text;
    double room;
    std::string_view shown;
  } cases[] = {
      {"cells draining through each cell; the outlet collects 16", 56, "cells draining through each cell; the outlet collects 16"},
      {"cells draining through each cell; the outlet collects 16", 55, "cells draining through each cell; the outlet collects…"},
      {"cells draining through each cell; the outlet collects 16", 46, "cells draining through each cell; the outlet…"},
      {"cells draining through each cell; the outlet collects 16", 40, "cells draining through each cell; the…"},
      {"cells draining through each cell; the outlet collects 16", 35, "cells draining through each cell…"},  // no "cell;…"
      // A bracket is not left open while the cut before it keeps half the room.
      {"Initial azimuth, clockwise from north (decimal degrees)", 47, "Initial azimuth, clockwise from north…"},
      {"Density (per square coordinate unit, integrates to 1)", 40, "Density (per square coordinate unit…"},
      {"Density (per square coordinate unit) of events", 45, "Density (per square coordinate unit) of…"},
      {"Initial azimuth, clockwise from north (decimal degrees)", 44, "Initial azimuth, clockwise from north…"},
      // So is a list's: "[0, 2, 3…" would read as a list that ends there.
      {"Cells visited [0, 2, 3, 5, 8]", 24, "Cells visited…"},
      {"Cells visited [0, 2, 3, 5, 8] in order", 34, "Cells visited [0, 2, 3, 5, 8] in…"},
      {"Visited [0, 2, 3, 5, 8, 13, 21, 34, 55]", 24, "Visited [0, 2, 3, 5, 8…"},  // the list is most of it
      {"αβγ δεζ ηθι", 8, "αβγ δεζ…"},
      {"αβγ δεζ ηθι", 7, "αβγ…"},
      {"one-long-word-only", 4, "one-long-word-only"},  // nothing to cut it at
      {"first second", 3, "first…"},                   // the first word when none fits
      // A marked point's note keeps its values and the varied input's name.
      {"Moran's I of the weighted values = 0.6562 at distance = 2000", 40, "Moran's I… = 0.6562 at distance = 2000"},
      {"Moran's I of the weighted values = 0.6562 at distance = 2000", 30, "Moran's I of the weighted…"},
      {"  ", 1, "  "},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string shown = fig_cut_at_word(c.text, c.room, characters);
    EXPECT_EQ(shown, c.shown) << c.text << " in " << c.room;
    if (shown == c.text) continue;
    // Cut only when the whole does not fit, and to fit while a word fits; what is kept before "…" ends a
    // word of the text, and what follows it (a note's values) ends the text.
    EXPECT_GT(characters(c.text), c.room) << c.text;
    const std::size_t cut = shown.find("\u2026");
    ASSERT_NE(cut, std::string::npos) << shown;
    const std::string kept = shown.substr(0, cut), after = shown.substr(cut + 3);
    EXPECT_TRUE(c.text.starts_with(kept) && c.text.ends_with(after)) << shown;
    const char next = c.text[kept.size()];
    EXPECT_TRUE(next == ' ' || next == ',' || next == ';' || next == ':') << shown;
    if (c.room > 8) {
      EXPECT_LE(characters(shown), c.room) << shown;
    }
  }
  // A long text costs few measures: the cut is found by halving.
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "word ";
  int measures = 0;
  const std::string cut = fig_cut_at_word(many, 50, [&](std::string_view t) {
    ++measures;
    return characters(t);
  });
  EXPECT_EQ(unicode::utf8_count(cut), 50u) << cut;
  EXPECT_LE(measures, 40);
  // Cut inside the first word only when no word's end fits, keeping a character at least; else as above.
  const Case inside[] = {
      {"one-long-word-only", 8, "one-lon\u2026"},
      {"first second", 3, "fi\u2026"},
      {"first second", 7, "first\u2026"},
      {"\u03b1\u03b2\u03b3\u03b4", 3, "\u03b1\u03b2\u2026"},
      {"ab", 1, "a\u2026"},
      {"x", 0, "x"},
      {"\x80\x80\x80\x80 \xff", 0, "\x80\x80\x80\x80\u2026"},  // bad bytes: never split inside a sequence
  };
  for (const auto& c : inside)
    EXPECT_EQ(fig_cut_at_word(c.text, c.room, characters, FigCut::inside_a_word), c.shown) << c.text << " in " << c.room;
  measures = 0;
  const std::string word(20000, 'w');
  EXPECT_EQ(fig_cut_at_word(word, 50, [&](std::string_view t) {
              ++measures;
              return characters(t);
            }, FigCut::inside_a_word), std::string(49, 'w') + "\u2026");
  EXPECT_LE(measures, 40);
}

TEST(FigCaption, CuttingCountsCharacters) {
  EXPECT_EQ(fig_cut_text("\u00e9\u00e9\u00e9\u00e9", 4), "\u00e9\u00e9\u00e9\u00e9");
  EXPECT_EQ(fig_cut_text("\u00e9\u00e9\u00e9\u00e9\u00e9", 4), "\u00e9...");
  EXPECT_EQ(fig_cut_text("ab\u00a0 cdefgh", 6), "ab...");
  // Between words, and before a bracket the cut would leave open; a long single word still cut.
  EXPECT_EQ(fig_cut_text("Initial azimuth, clockwise from north (decimal degrees)", 52),
            "Initial azimuth, clockwise from north...");
  EXPECT_EQ(fig_cut_text("Longitude (decimal degrees) of the start point", 40),
            "Longitude (decimal degrees) of the...");
  EXPECT_EQ(fig_cut_text("values at the locations, entry 2", 20), "values at the...");
  EXPECT_EQ(fig_cut_text("(a very long bracket of words)", 12), "(a very...");
  EXPECT_EQ(fig_cut_text("Supercalifragilistic", 10), "Superca...");
  // A label in a figure's title stays whole (the viewer cuts by room) unless no room could hold it.
  const std::string words = "Half-life of the second isotope in the sample ";
  std::string long_label;
  while (long_label.size() <= 200) long_label += words;
  EXPECT_EQ(fig_title_part(words + words), words + words);
  EXPECT_EQ(fig_title_part(long_label), "Half-life of the second isotope in the sample Half-life of the second isotope in the "
                                        "sample Half-life of the second isotope in the sample Half-life of the second "
                                        "isotope in the sample Half-life of\u2026");
  EXPECT_EQ(fig_cut_text_head("abcdefgh", 6), "..efgh");
  EXPECT_EQ(fig_cut_text_head("\u00e9bcdef", 6), "\u00e9bcdef");
  EXPECT_EQ(fig_cut_text_head("\u00e9bcdefg\u00e9", 4), "..g\u00e9");
}

}  // namespace
}  // namespace telvar
