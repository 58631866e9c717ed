// The sizes of a capability page's areas and of its figures: the narrow, wide and tabbed arrangements,
// the answer's height estimate, the figure grid and the pixel widths the figures are drawn at.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "app/answer_panel.h"
#include "app/figures_panel.h"
#include "app/inputs_panel.h"
#include "app/navigation_panel.h"
#include "app/page_geometry.h"
#include "theme/fonts.h"
#include "app/panel_kit.h"
#include "app_test_support.h"
#include "automation/step_runner.h"
#include "compute/answer_view.h"
#include "imgui_internal.h"
#include "window/window_services.h"
#include "record/record_cards.h"
#include "record/record_compose.h"
#include "theme/palette.h"

namespace telvar::desktop {
namespace {

PageArea area(float width, float height) {
  PageArea a;
  a.x0 = 100;
  a.x1 = 100 + width;
  a.top = 50;
  a.bottom = 50 + height;
  return a;
}

AnswerView solved(std::size_t values, std::size_t first_chars, bool headline) {
  AnswerView v;
  v.solved = true;
  v.outcome = Outcome::Solved;
  for (std::size_t i = 0; i < values; ++i) v.values.push_back({"x", "", std::string(i == 0 ? first_chars : 3, '9'), "", "m"});
  if (headline) v.headline = "X: X = (N + h) cos φ cos λ";
  return v;
}

TEST(PageLayout, AnswerEstimate) {
  AnswerView unsolved;
  unsolved.outcome = Outcome::InvalidInput;
  unsolved.message = std::string(141, 'm');
  AnswerView long_greek = solved(1, 0, false);
  long_greek.values[0].text = std::string(20, 'a') + "αβγδεζηθικλμνξοπρστυ";  // 40 characters, 60 bytes
  struct Case {
    const AnswerView* answer;
    float e;
  } cases[] = {
      {nullptr, 150},
      {&unsolved, 170},  // ceil(141 / 70) lines of 20 and 110
  };
  for (const Case& c : cases) EXPECT_EQ(app_answer_estimate(c.answer), c.e);
  const AnswerView three = solved(3, 45, true), bare = solved(0, 0, false), one = solved(1, 40, false);
  // More values, a longer first value and a headline each take more room.
  const AnswerView three_plain = solved(3, 45, false), three_short = solved(3, 40, false);
  EXPECT_GT(app_answer_estimate(&three), app_answer_estimate(&three_plain));
  EXPECT_GT(app_answer_estimate(&three_plain), app_answer_estimate(&three_short));
  EXPECT_GT(app_answer_estimate(&three_short), app_answer_estimate(&one));
  EXPECT_EQ(app_answer_estimate(&bare), 142);
  EXPECT_EQ(app_answer_estimate(&one), 142);
  EXPECT_EQ(app_answer_estimate(&long_greek), 142);  // characters, not bytes
}

TEST(PageLayout, NarrowBelow880PointsWideFrom) {
  for (const auto& [width, layout] : {std::pair{879.0f, PageLayout::Narrow}, std::pair{880.0f, PageLayout::Wide}}) {
    EXPECT_EQ(app_page_plan(area(width, 700)).layout, layout) << width;
  }
  EXPECT_STREQ(app_layout_name(PageLayout::Narrow), "narrow");
  EXPECT_STREQ(app_layout_name(PageLayout::WideTabs), "wide, figures and explanation as tabs");
}

// The cards of a plan lie inside the page, apart from each other by a visible gap, and in reading
// order: the answer first (above the tab row and what it shows in the narrow layout, above the inputs in
// its column in the wide ones), the figures or their tab row beside it, above the explanation.
void expect_well_placed(const PagePlan& plan, const PageArea& a, const std::string& what) {
  SCOPED_TRACE(what);
  std::vector<std::pair<const char*, PageRect>> cards = {{"answer", plan.answer}};
  for (const auto& [name, card] : {std::pair{"inputs", plan.inputs}, std::pair{"figures", plan.figures},
                                   std::pair{"explanation", plan.explanation}, std::pair{"tab row", plan.tab_row}})
    if (card) cards.emplace_back(name, *card);
  for (const auto& [name, r] : cards) {
    EXPECT_GE(r.min.x, a.x0) << name;
    EXPECT_LE(r.max.x, a.x1) << name;
    EXPECT_GE(r.min.y, a.top) << name;
    EXPECT_LE(r.max.y, a.bottom) << name;
    EXPECT_GT(r.width(), 0) << name;
    EXPECT_GT(r.height(), 0) << name;
  }
  for (std::size_t i = 0; i < cards.size(); ++i)
    for (std::size_t j = i + 1; j < cards.size(); ++j) {
      const PageRect &p = cards[i].second, &q = cards[j].second;
      const bool apart = p.max.x + 8 <= q.min.x || q.max.x + 8 <= p.min.x || p.max.y + 8 <= q.min.y ||
                         q.max.y + 8 <= p.min.y;
      EXPECT_TRUE(apart) << cards[i].first << " and " << cards[j].first;
    }
  const float right_top = plan.tab_row ? plan.tab_row->min.y : plan.figures ? plan.figures->min.y : a.top;
  if (plan.layout == PageLayout::Narrow) {
    ASSERT_TRUE(plan.tab_row);
    EXPECT_LE(plan.answer.max.y, plan.tab_row->min.y);
    for (const auto& card : {plan.inputs, plan.figures, plan.explanation}) {
      if (card) {
        EXPECT_LE(plan.tab_row->max.y, card->min.y);
      }
    }
    return;
  }
  if (plan.inputs) {
    EXPECT_LE(plan.answer.max.y, plan.inputs->min.y);
  }
  for (const auto& card : {plan.figures, plan.explanation, plan.tab_row}) {
    if (card) {
      EXPECT_LE(plan.answer.max.x, card->min.x);
    }
  }
  if (plan.figures && plan.explanation) {
    EXPECT_LE(plan.figures->max.y, plan.explanation->min.y);
  }
  EXPECT_EQ(right_top, a.top);
}

TEST(PageLayout, CardsFitApartAndInOrder) {
  for (const float width : {600.0f, 879.0f, 880.0f, 1000.0f, 1600.0f, 2000.0f})
    for (const float height : {300.0f, 400.0f, 700.0f, 1000.0f})
      for (const std::uint8_t tab : {0, 1, 2})
        for (const std::size_t figures : {0u, 1u, 4u, 8u})
          for (const float estimate : {150.0f, 1000.0f}) {
            PageArea a = area(width, height);
            a.tab = tab;
            a.right_tab = tab % 2;
            a.figures = figures;
            a.estimate = estimate;
            const std::string what = fmt::format("{} x {}, tab {}, {} figures, estimate {}", width, height, tab,
                                                 figures, estimate);
            expect_well_placed(app_page_plan(a), a, what);
            expect_well_placed(app_page_plan_fitted(a, 2 * estimate), a, what + ", fitted");
          }
}

TEST(PageLayout, NarrowPanelsFollowTheTab) {
  PageArea a = area(600, 400);
  const PagePlan plan = app_page_plan(a);
  ASSERT_TRUE(plan.tab_row && plan.inputs);
  EXPECT_EQ(plan.inputs->max.y, a.bottom);
  EXPECT_FALSE(plan.figures || plan.explanation);
  a.tab = 1;
  EXPECT_TRUE(app_page_plan(a).figures && !app_page_plan(a).inputs);
  a.tab = 2;
  EXPECT_TRUE(app_page_plan(a).explanation && !app_page_plan(a).inputs);
  // A tall answer leaves the rest of the page room, and is never taken below 110 points.
  a.estimate = 1000;
  EXPECT_EQ(app_page_plan(a).answer.height(), plan.answer.height());
  a.bottom = a.top + 300;
  EXPECT_EQ(app_page_plan(a).answer.height(), 110);
}

TEST(PageLayout, WideWithoutFigures) {
  const PageArea a = area(1000, 700);
  const PagePlan plan = app_page_plan(a);
  EXPECT_EQ(plan.layout, PageLayout::Wide);
  ASSERT_TRUE(plan.inputs && plan.figures && plan.explanation);
  EXPECT_EQ(plan.answer.width(), app_inputs_column_width(1000));
  EXPECT_EQ(plan.inputs->max.y, a.bottom);
  EXPECT_EQ(plan.explanation->max.y, a.bottom);
  // The empty figures box stays short, shorter still in a short window.
  EXPECT_LE(plan.figures->height(), 0.3f * 700);
  EXPECT_LT(app_page_plan(area(2000, 300)).figures->height(), plan.figures->height());
}

TEST(PageLayout, AnAnswerLongerThanItsPlaceTakesRoomFromTheCardsBelowIt) {
  const PageArea wide = area(1000, 700), narrow = area(600, 700);
  // Wide, planned 150: a need of 300 is met and the inputs start under it, as far below it as planned; the
  // right column stays.
  const PagePlan planned = app_page_plan(wide);
  const float gap = planned.inputs->min.y - planned.answer.max.y;
  PagePlan plan = app_page_plan_fitted(wide, 300);
  EXPECT_EQ(plan.answer.height(), 300);
  EXPECT_EQ(plan.inputs->min.y - plan.answer.max.y, gap);
  EXPECT_EQ(plan.inputs->max.y, wide.bottom);
  EXPECT_EQ(plan.figures->min.y, app_page_plan(wide).figures->min.y);
  // A need past the room leaves the inputs their least 90 points (150 to a narrow tab); they scroll.
  plan = app_page_plan_fitted(wide, 2000);
  EXPECT_EQ(plan.inputs->height(), 90);
  EXPECT_EQ(plan.inputs->min.y - plan.answer.max.y, gap);
  EXPECT_EQ(plan.inputs->max.y, wide.bottom);
  EXPECT_EQ(app_page_plan_fitted(narrow, 2000).inputs->height(), 150);
  // A need the planned height holds, or none known, changes nothing.
  for (const float need : {0.0f, 120.0f, 150.0f})
    EXPECT_EQ(app_page_plan_fitted(wide, need).answer.height(), 150) << need;
  // Narrow: the tab row and whatever tab is shown move down together.
  for (const std::uint8_t tab : {0, 1, 2}) {
    PageArea a = narrow;
    a.tab = tab;
    const PagePlan before = app_page_plan(a), after = app_page_plan_fitted(a, 320);
    const float grow = 320 - before.answer.height();
    EXPECT_EQ(after.answer.height(), 320);
    EXPECT_EQ(after.tab_row->min.y, before.tab_row->min.y + grow);
    const auto content = [&](const PagePlan& p) { return tab == 1 ? *p.figures : tab == 2 ? *p.explanation : *p.inputs; };
    EXPECT_EQ(content(after).min.y, content(before).min.y + grow) << int(tab);
    EXPECT_EQ(content(after).max.y, a.bottom);
  }
  // Too little room to grow at all: the planned height stays.
  EXPECT_EQ(app_page_plan_fitted(area(1000, 240), 400).answer.height(), 140);
}

TEST(PageLayout, TheAnswerGivesUpRoomBeforeTheInputs) {
  // What the answer card gives up: nothing (it has its estimate), room down to the inputs' least, or all
  // room down to its own least (the inputs get what is left).
  enum class Gives { nothing, to_inputs_least, to_own_least };
  struct Case {
    float width, height, estimate, inputs_least, answer_least;
    Gives gives;
  } cases[] = {
      {1000, 500, 250, 0, 92, Gives::nothing},
      {1000, 500, 250, 300, 92, Gives::to_inputs_least},
      {1000, 300, 250, 300, 92, Gives::to_own_least},
      {1000, 300, 250, 300, 127, Gives::to_own_least},  // the least as measured: a taller first line
      {600, 500, 190, 300, 92, Gives::to_inputs_least},  // narrow: the tab row between
      {600, 500, 190, 100, 92, Gives::nothing},
      {600, 300, 50, 400, 92, Gives::to_own_least},  // never below the least, however short
  };
  for (const Case& c : cases) {
    PageArea a = area(c.width, c.height);
    a.estimate = c.estimate;
    a.inputs_least = c.inputs_least;
    a.answer_least = c.answer_least;
    const PagePlan plan = app_page_plan(a);
    SCOPED_TRACE(fmt::format("{} x {}, estimate {}, inputs {}, answer {}", c.width, c.height, c.estimate,
                             c.inputs_least, c.answer_least));
    ASSERT_TRUE(plan.inputs);
    EXPECT_EQ(plan.inputs->max.y, a.bottom);
    switch (c.gives) {
      case Gives::nothing:
        EXPECT_EQ(plan.answer.height(), c.estimate);
        EXPECT_GE(plan.inputs->height(), c.inputs_least);
        break;
      case Gives::to_inputs_least:
        EXPECT_LT(plan.answer.height(), c.estimate);
        EXPECT_GT(plan.answer.height(), c.answer_least);
        EXPECT_EQ(plan.inputs->height(), c.inputs_least);
        break;
      case Gives::to_own_least:
        EXPECT_EQ(plan.answer.height(), c.answer_least);
        EXPECT_LT(plan.inputs->height(), c.inputs_least);
        break;
    }
    // Grown to its contents, the answer still leaves the inputs their least.
    const float between = c.width < 880 ? 52 : 14;
    EXPECT_LE(app_page_plan_fitted(a, 2000).answer.height(),
              std::max(c.height - between - c.inputs_least, plan.answer.height()));
  }
}

TEST(PageLayout, WideFiguresBoxOrTabs) {
  // Four figures in a short wide window: the thumbnails would be under 250 points, so tabs.
  PageArea a = area(1000, 500);
  a.figures = 4;
  PagePlan plan = app_page_plan(a);
  EXPECT_EQ(plan.layout, PageLayout::WideTabs);
  ASSERT_TRUE(plan.tab_row && plan.figures);
  // The chips head the right column, beside the answer.
  EXPECT_EQ(plan.tab_row->min.x, plan.figures->min.x);
  EXPECT_GT(plan.tab_row->min.x, plan.answer.max.x);
  EXPECT_EQ(plan.tab_row->height(), 32);
  EXPECT_EQ(plan.figures->min.y, a.top + 40);
  EXPECT_FALSE(plan.explanation);
  a.right_tab = 1;
  plan = app_page_plan(a);
  EXPECT_TRUE(plan.explanation && !plan.figures);

  // One figure in a tall window: the box shrinks to its thumbnail, which holds the figure at its width
  // (a taller figure, a taller box), and the explanation takes the rest.
  a = area(1200, 1000);
  a.figures = 1;
  plan = app_page_plan(a);
  EXPECT_EQ(plan.layout, PageLayout::Wide);
  EXPECT_LT(plan.figures->height(), 0.64 * 1000);
  EXPECT_GT(plan.figures->height(), plan.figures->width() * 340 / 520);
  PageArea tall_figure = a;
  tall_figure.first_figure = ImVec2(520, 400);
  EXPECT_GT(app_page_plan(tall_figure).figures->height(), plan.figures->height());
  EXPECT_GT(plan.explanation->min.y, plan.figures->max.y);
  EXPECT_EQ(plan.explanation->max.y, a.bottom);

  // In a window at least 600 high the box is 0.64 h when its thumbnails are small.
  a = area(900, 700);
  a.figures = 8;
  plan = app_page_plan(a);
  EXPECT_EQ(plan.layout, PageLayout::Wide);
  EXPECT_NEAR(plan.figures->height(), 0.64 * 700, 1e-3);
}

TEST(PageFigures, GridOrOneAtATime) {
  const float q = 340.0f / 520;
  struct Case {
    std::size_t n;
    float W, H;
    bool one_at_a_time;
    std::size_t columns, rows;
  } cases[] = {
      {4, 1000, 700, false, 2, 2},
      {4, 400, 300, true, 0, 0},
      {1, 100, 80, false, 1, 1},  // a single figure never gets chips
      {8, 1000, 700, true, 0, 0},  // 3 x 3 would give 308 points, too small to read
      {8, 600, 400, true, 0, 0},
      {8, 2000, 700, false, 4, 2},
      {3, 1200, 300, false, 3, 1},
      {3, 1000, 300, true, 0, 0},
  };
  for (const Case& c : cases) {
    const FigureArrangement a = app_figure_arrangement(c.n, c.W, c.H, q);
    EXPECT_EQ(a.one_at_a_time, c.one_at_a_time) << c.n << " in " << c.W << " x " << c.H;
    if (c.one_at_a_time) continue;
    EXPECT_EQ(a.columns, c.columns) << c.n << " in " << c.W << " x " << c.H;
    EXPECT_EQ(a.rows, c.rows) << c.n << " in " << c.W << " x " << c.H;
  }
  // Four figures in 1000 x 700: two columns of cells that share the width and height, each holding its
  // figure and the title above it.
  const FigureGrid grid = app_figure_grid(4, 1000, 700, q);
  const FigureArrangement four = app_figure_arrangement(4, 1000, 700, q);
  EXPECT_LE(2 * four.cell_width, 1000);
  EXPECT_LE(2 * four.cell_height, 700);
  EXPECT_LE(grid.width, four.cell_width);
  EXPECT_LE(grid.width * q, four.cell_height);
  EXPECT_EQ(app_figure_grid(3, 10, 10, q).width, 0);  // never below 0
}

TEST(PageFigures, PixelWidthsAndScales) {
  struct Case {
    float points, ppp;
    std::uint32_t pixels;
  } cases[] = {
      {300, 1.25f, 384}, {10, 1, 96}, {0, 2, 96}, {96, 1, 96}, {97, 1, 144}, {3000, 2, 4096},
  };
  for (const Case& c : cases) EXPECT_EQ(app_figure_pixel_width(c.points, c.ppp), c.pixels) << c.points << " at " << c.ppp;
  EXPECT_EQ(app_figure_cell_scale(ImVec2(260, 340), ImVec2(520, 340)), 0.5f);
  EXPECT_EQ(app_figure_cell_scale(ImVec2(1, 1), ImVec2(520, 340)), 0.05f);
  // A wide window: the picture is as high as its room.
  EXPECT_NEAR(app_enlarged_figure_scale(ImVec2(1000, 800), ImVec2(520, 340)) * 340,
              app_enlarged_picture_room(ImVec2(1000, 800)), 1e-3);
  EXPECT_EQ(app_enlarged_figure_scale(ImVec2(100, 100), ImVec2(520, 340)), 0.2f);
  // A tall figure in a small window keeps its texts at 9 points while the window is wide enough.
  EXPECT_EQ(app_enlarged_figure_scale(ImVec2(640, 480), ImVec2(520, 700)), k_figure_least_scale);
  // Narrower than that: as wide as the window lets it be, whatever its height.
  const float narrow = app_enlarged_figure_scale(ImVec2(400, 480), ImVec2(520, 700));
  EXPECT_LT(narrow, k_figure_least_scale);
  EXPECT_LT(narrow * 520, 400);
  EXPECT_EQ(narrow, app_enlarged_figure_scale(ImVec2(400, 4800), ImVec2(520, 700)));
}

TEST(PageFigures, Texts) {
  const std::string t34(34, 't'), t35(35, 't');
  EXPECT_EQ(app_figure_chip_title(t34), t34);
  EXPECT_EQ(app_figure_chip_title(t35), std::string(32, 't') + "…");
  const std::string greek = "αβγδεζηθικλμνξοπρστυφχψωαβγδεζηθικλ";  // 35 characters
  EXPECT_EQ(app_figure_chip_title(greek), "αβγδεζηθικλμνξοπρστυφχψωαβγδεζηθ…");
  // Chips of one page never read the same: cuts that repeat keep the start and the end that differs.
  const std::vector<std::string> chips = app_figure_chip_titles(
      {"Moran scatter plot", "Moran's I as values at the n locations, entry 2",
       "Moran's I as values at the n locations, entry 1", "Moran's I for each choice of row-standardization"});
  EXPECT_EQ(chips[0], "Moran scatter plot");
  EXPECT_EQ(chips[1], "Moran's I as values at… entry 2");
  EXPECT_EQ(chips[2], "Moran's I as values at… entry 1");
  EXPECT_EQ(chips[3], app_figure_chip_title("Moran's I for each choice of row-standardization"));
  const std::string a = "Cohen's kappa as confusion matrix A of the classes", b = "Cohen's kappa as confusion matrix B of the classes";
  EXPECT_EQ(app_figure_chip_titles({a, b}), (std::vector<std::string>{"Cohen's kappa… A of the classes", "Cohen's kappa… B of the classes"}));
  // Titles that differ only before their end keep their first word and the words from where they differ.
  const std::string c = "Cohen's kappa as confusion matrix A of the many classes here",
                    d = "Cohen's kappa as confusion matrix B of the many classes here";
  EXPECT_EQ(app_figure_chip_titles({c, d}),
            (std::vector<std::string>{"Cohen's… A of the many classes…", "Cohen's… B of the many classes…"}));
  // A cut ends a word; titles whose start and end are alike keep their first word and the words that
  // differ ("Top-of-atmosphere… um)) varies" would not tell the two apart).
  EXPECT_EQ(app_figure_chip_title("Local G of each location, entry 1 as positive values at the n locations"),
            "Local G of each location, entry…");
  const std::string toa1 = "Top-of-atmosphere reflectance as band mean exoatmospheric solar irradiance ESUN "
                           "(W/(m^2 um)) varies",
                    toa2 = "Top-of-atmosphere reflectance as at-sensor spectral radiance (W/(m^2 sr um)) varies";
  const std::vector<std::string> toa = app_figure_chip_titles({toa1, toa2});
  EXPECT_EQ(toa[0], "Top-of-atmosphere… band mean…");
  EXPECT_EQ(toa[1], "Top-of-atmosphere… at-sensor…");
  EXPECT_EQ(app_figure_position_text(1, 3), "2 of 3");
  EXPECT_EQ(app_figure_position_text(7, 8), "8 of 8");
  EXPECT_EQ(app_figures_empty_line({.computing = true, .has_answer = true, .solved = true}), "Drawing the figures");
  EXPECT_EQ(app_figures_empty_line({}), "The figures appear with the answer.");
  EXPECT_EQ(app_figures_empty_line({.has_answer = true, .solved = true}), "No figure is drawn for these inputs.");
  EXPECT_EQ(app_figures_empty_line({.has_answer = true}), "No figure: these inputs were not computed.");
}

// --- The page in the App's frames, at the sizes a person uses ---

struct WindowSize {
  float width, height, zoom;  // pixels and the scale: the GUI works in pixels / zoom points
};
constexpr WindowSize k_window_sizes[] = {{1280, 800, 1}, {1600, 1200, 1}, {3840, 2160, 2}};

class PageLayoutFrames : public testing::HeadlessApp {
 protected:
  void open(const WindowSize& size, std::string_view key) {
    app_set_zoom(*context_, size.zoom);
    ImGui::GetIO().DisplaySize = ImVec2(size.width / size.zoom, size.height / size.zoom);
    LaunchOptions options;
    options.open = fmt::format("{}/{}", k_model_id, key);
    start(options);
    ASSERT_TRUE(frames_until_idle());
    for (int i = 0; i < 30; ++i) run_frame();  // past the navigation's slide; the page settles
  }
  UiRect rect(std::string_view name) const {
    const auto found = app_->last_rects.rectangles.find(name);
    EXPECT_NE(found, app_->last_rects.rectangles.end()) << name;
    return found != app_->last_rects.rectangles.end() ? found->second : UiRect{};
  }
  std::vector<std::pair<std::string, UiRect>> starting(std::string_view prefix) const {
    std::vector<std::pair<std::string, UiRect>> out;
    for (const auto& [name, r] : app_->last_rects.rectangles)
      if (name.starts_with(prefix)) out.emplace_back(name, r);
    return out;
  }
  // The answer card's scrolling body.
  static const ImGuiWindow* answer_body() {
    const ImGuiWindow* body = nullptr;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      const std::string_view name = window->Name;
      const std::size_t card = name.find("/answer_card_");
      if (!window->Hidden && card != std::string_view::npos && name.find("/answer_", card + 1) != std::string_view::npos)
        body = window;
    }
    return body;
  }
  // Glyphs of a window's draw list that run past the clip rectangle they were drawn under: text that a
  // scroll bar or the window's edge covers.
  static int glyphs_past_clip(std::string_view window_part) {
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    int past = 0;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Hidden || std::string_view(window->Name).find(window_part) == std::string_view::npos) continue;
      const ImDrawList& list = *window->DrawList;
      for (const ImDrawCmd& cmd : list.CmdBuffer)
        for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
          const ImDrawVert& v = list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(i)])];
          const bool glyph = v.uv.x != white.x || v.uv.y != white.y;
          if (glyph && (v.pos.x > cmd.ClipRect.z + 0.5f || v.pos.x < cmd.ClipRect.x - 0.5f)) ++past;
        }
    }
    return past;
  }
};

TEST_F(PageLayoutFrames, PartsStayInsideTheirPlaces) {
  for (const WindowSize& size : k_window_sizes) {
    for (std::string_view key : {"orv_morans_i", "orv_closest_facility", "orv_empirical_semivariogram"}) {
      SCOPED_TRACE(fmt::format("{} at {} x {} scale {}", key, size.width, size.height, size.zoom));
      open(size, key);
      ASSERT_NE(app_->cap_page(), nullptr);
      // The ask box's example stays left of the Ask button.
      const UiRect hint = rect("ask_hint"), button = rect("ask_button"), box = rect("ask_box");
      EXPECT_LE(hint.right, button.left);
      EXPECT_GE(hint.top, box.top);
      EXPECT_LE(hint.bottom, box.bottom);
      // Every input's widgets, a choice box's arrow too, stay within the inputs card's column.
      const UiRect inputs = rect("inputs");
      const auto rows = starting("input:");
      EXPECT_FALSE(rows.empty());
      for (const auto& [name, row] : rows) EXPECT_LE(row.right, inputs.right - 18) << name;
      // A symbol beside its value takes one line: its cell holds its whole name.
      for (const auto& [name, cell] : starting("answer_name:")) {
        const std::string symbol = name.substr(std::string_view("answer_name:").size());
        EXPECT_LE(ui_text_extent(ui_font(FontFamily::Proportional, 13.5f), symbol), cell.right - cell.left) << name;
      }
      // The method line shows whole when the answer's values leave it room (the card is not at its most).
      const UiRect answer = rect("answer");
      if (key != "orv_morans_i") {
        EXPECT_LT(rect("answer_method").bottom, answer.bottom - 14 - 0.5f);
      }
      // The navigation's topic names end before its scroll bar.
      EXPECT_EQ(glyphs_past_clip("/navigation_"), 0);
      app_.reset();
    }
  }
}

TEST_F(PageLayoutFrames, TheAnswersLastLineShowsWholeAt1280x800UnlessTheInputsNeedTheRoom) {
  for (std::string_view key : {"orv_gravity_accessibility", "orv_classification_accuracy", "orv_morans_i"}) {
    SCOPED_TRACE(key);
    open({1280, 800, 1}, key);
    ASSERT_NE(app_->cap_page(), nullptr);
    ASSERT_TRUE(app_->cap_page()->answer && app_->cap_page()->answer->solved);
    // The card's scrolling body: nothing of it lies below its visible part.
    const ImGuiWindow* body = answer_body();
    ASSERT_NE(body, nullptr);
    const UiRect answer = rect("answer"), inputs = rect("inputs");
    // The inputs card follows under it and keeps room of its own: its first rows whole.
    EXPECT_EQ(inputs.top, answer.bottom + 14);
    const float inputs_least =
        app_inputs_card_least(app_->cap_page()->spec, inputs.right - inputs.left, ImGui::GetStyle().ItemSpacing.y);
    EXPECT_GE(inputs.bottom - inputs.top, std::max(inputs_least, 90.0f) - 0.5f);
    // Unless the inputs took what it needed, the card shows all of its body: nothing of it lies below.
    if (inputs.bottom - inputs.top > inputs_least + 0.5f) {
      EXPECT_EQ(body->ScrollMax.y, 0);
    }
    float last_glyph = 0;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (const ImDrawVert& v : body->DrawList->VtxBuffer)
      if ((v.uv.x != white.x || v.uv.y != white.y) && v.pos.y <= body->InnerClipRect.Max.y + 0.5f)
        last_glyph = std::max(last_glyph, v.pos.y);
    EXPECT_GT(last_glyph, 0);
    EXPECT_LE(last_glyph, answer.bottom - 14 + 0.5f);
    app_.reset();
  }
}

TEST_F(PageLayoutFrames, TheAskButtonLooksEnabledExactlyWhenItIs) {
  const auto fill_at_centre = [&](const UiRect& r) {
    // The button's own fill: the first shape of its rectangle's colour at its centre.
    const ImVec2 centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    std::vector<ImU32> colours;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
      for (const ImDrawVert& v : window->DrawList->VtxBuffer)
        if (v.pos.x >= r.left - 0.5f && v.pos.x <= r.right + 0.5f && v.pos.y >= r.top - 0.5f &&
            v.pos.y <= r.bottom + 0.5f && std::abs(v.pos.y - centre.y) < r.bottom - r.top)
          colours.push_back(v.col);
    return colours;
  };
  for (const WindowSize& size : k_window_sizes) {
    SCOPED_TRACE(fmt::format("{} x {} scale {}", size.width, size.height, size.zoom));
    open(size, "orv_closest_facility");
    const Palette palette = app_palette(app_->dark);
    const PrimaryColours on = app_primary_button_colours(palette, true), off = app_primary_button_colours(palette, false);
    auto has = [](const std::vector<ImU32>& colours, Colour c) {
      return std::find(colours.begin(), colours.end(), c) != colours.end();
    };
    std::vector<ImU32> seen = fill_at_centre(rect("ask_button"));
    EXPECT_TRUE(has(seen, off.fill));
    EXPECT_FALSE(has(seen, on.fill));
    app_->ask_text = "closest facility of every node";
    run_frame();
    run_frame();
    seen = fill_at_centre(rect("ask_button"));
    EXPECT_TRUE(has(seen, on.fill));
    EXPECT_TRUE(has(seen, on.label));
    EXPECT_FALSE(has(seen, off.fill));
    app_.reset();
  }
}

TEST_F(PageLayoutFrames, AWorkedExampleOpenedForAnUnreadQuestionIsNotItsAnswer) {
  ImGui::GetIO().DisplaySize = ImVec2(1600, 1200);
  LaunchOptions options;
  options.ask = "how tall is the pwoer tower in paris";
  start(options);
  ASSERT_TRUE(frames_until([&] { return app_->not_read && app_->cap_page() && app_->cap_page()->answer; }));
  ASSERT_TRUE(frames_until_idle());
  CapPage& page = *app_->cap_page();
  ASSERT_TRUE(page.answer->solved);  // the worked example solves
  EXPECT_FALSE(page.edited);
  // The card says what it shows, and no solved green is drawn on it.
  const auto green_on_card = [&] {
    const UiRect card = app_->last_rects.rectangles.at("answer");
    const Colour green = app_palette(app_->dark)[PaletteColour::green];
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
      for (const ImDrawVert& v : window->DrawList->VtxBuffer)
        if (v.col == green && v.pos.x >= card.left && v.pos.x <= card.right && v.pos.y >= card.top &&
            v.pos.y <= card.bottom)
          return true;
    return false;
  };
  run_frame();
  EXPECT_FALSE(green_on_card());
  // Once the person computes, even the example unchanged, the answer is theirs: "Answer" in green.
  app_->actions.push_back(act::Compute{});
  run_frame();
  ASSERT_TRUE(frames_until_idle());
  run_frame();
  EXPECT_FALSE(page.edited);
  EXPECT_TRUE(green_on_card());
}

// Long questions, each read as one page: under their reading a small window leaves the cards little room.
struct QuestionPage {
  std::string_view key, question;
};
constexpr QuestionPage k_question_pages[] = {
    {"orv_morans_i",
     "Moran's I: y = [8, 6, 6, 3, 2, 1], W = [[0, 1, 0, 0, 0, 0], [1, 0, 1, 0, 0, 0], [0, 1, 0, 1, 0, 0], "
     "[0, 0, 1, 0, 1, 0], [0, 0, 0, 1, 0, 1], [0, 0, 0, 0, 1, 0]], transform = row"},
    {"orv_geodesic_destination",
     "Geodesic destination: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100 km, ellipsoid = WGS84"},
    {"orv_ordinary_kriging",
     "Ordinary kriging: x = [0, 10, 0, 10], y = [0, 0, 10, 10], z = [1, 2, 3, 4], px = 4, py = 6, "
     "model = spherical, nugget = 0, sill = 2, range = 20"},
};

// At its least height, which a question's reading leaves it at 640 x 480, the answer card shows its
// heading and the first line of its body whole: a solved answer's first value with its Copy button, a
// refusal's message in its box.
TEST_F(PageLayoutFrames, TheAnswerAtItsLeastShowsItsFirstLine) {
  for (const QuestionPage& page : k_question_pages) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(fmt::format("{}{}", page.key, refused ? ", refused" : ""));
      ImGui::GetIO().DisplaySize = ImVec2(640, 480);
      LaunchOptions options;
      options.ask = std::string(page.question);
      start(options);
      ASSERT_TRUE(frames_until([&] { return app_->cap_page() != nullptr && app_->cap_page()->answer; }));
      ASSERT_TRUE(frames_until_idle());
      CapPage& cap = *app_->cap_page();
      if (refused) {
        const std::string first = cap.spec.inputs[app_shown_inputs(cap.spec).front()].symbol;
        app_->actions.push_back(act::Set{first, "not a number", std::nullopt});
        app_->actions.push_back(act::Compute{});
        ASSERT_TRUE(frames_until_idle());
      }
      for (int i = 0; i < 30; ++i) run_frame();
      ASSERT_TRUE(cap.answer);
      ASSERT_EQ(cap.answer->solved, !refused);
      const UiRect answer = rect("answer");
      EXPECT_NEAR(answer.bottom - answer.top, app_answer_least_height(&*cap.answer), 0.5f) << "at its least";
      const ImGuiWindow* body = answer_body();
      ASSERT_NE(body, nullptr);
      if (!refused) {
        // The Copy button stands as tall as the value's line and closes it.
        const UiRect copy = rect("copy_button");
        EXPECT_GE(copy.bottom - copy.top, app_outline_button_height() - 0.5f);
        EXPECT_LE(copy.bottom, body->InnerClipRect.Max.y + 0.5f);
      } else {
        // The message's box, its first line in it, ends inside the body.
        const Colour box = app_palette(app_->dark)[PaletteColour::red_soft];
        float box_bottom = 0;
        for (const ImDrawVert& v : body->DrawList->VtxBuffer)
          if (v.col == box) box_bottom = std::max(box_bottom, v.pos.y);
        EXPECT_GT(box_bottom, 0);
        EXPECT_LE(box_bottom, body->InnerClipRect.Max.y + 0.5f);
      }
      app_.reset();
    }
  }
}

// At the sizes people use, with and without the frame of a long question's reading above the cards,
// every input of the page can be brought whole into view, and scrolled to their top the inputs show their
// first two rows (all when fewer) whole; at the least size the page scrolls to them. The reading shows
// at the page's top, and stays in view as the inputs come in wherever the window holds it above the
// cards at their least; at 640 x 480 it does not (the answer's first line and two input rows take the
// page's height), and the page scrolls past it.
TEST_F(PageLayoutFrames, EveryInputCanBeBroughtWholeIntoView) {
  constexpr WindowSize sizes[] = {{640, 480, 1}, {1280, 720, 1}, {1280, 800, 1}, {1320, 860, 1}};
  constexpr float k_row = 32 - 1;  // an input row's height, less the pixel a scroll may round off its empty edge
  for (const QuestionPage& page : k_question_pages) {
    for (const bool banner : {false, true}) {
      LaunchOptions options;
      if (banner) options.ask = std::string(page.question);
      else options.open = fmt::format("{}/{}", k_model_id, page.key);
      ImGui::GetIO().DisplaySize = ImVec2(sizes[0].width, sizes[0].height);
      start(options);
      ASSERT_TRUE(frames_until([&] { return app_->cap_page() != nullptr && app_->cap_page()->answer; }));
      ASSERT_TRUE(frames_until_idle());
      ASSERT_EQ(app_->cap_page()->key, page.key);
      const std::vector<std::size_t> shown = app_shown_inputs(app_->cap_page()->spec);
      ASSERT_FALSE(shown.empty());
      for (const WindowSize& size : sizes) {
        SCOPED_TRACE(fmt::format("{} at {} x {}{}", page.key, size.width, size.height, banner ? " under its reading" : ""));
        ImGui::GetIO().DisplaySize = ImVec2(size.width, size.height);
        for (int i = 0; i < 30; ++i) run_frame();
        if (banner) {
          EXPECT_TRUE(app_->last_rects.rectangles.contains("reading")) << "at the page's top";
        }
        app_->actions.push_back(act::Scroll{"inputs", {ActionScroll::Kind::Top, 0}});
        for (int i = 0; i < 30; ++i) run_frame();
        if (banner && size.height > 480) {
          EXPECT_TRUE(app_->last_rects.rectangles.contains("reading"));
        }
        const auto whole = [&](const std::string& symbol) {
          const auto found = app_->last_rects.rectangles.find("input:" + symbol);
          return found != app_->last_rects.rectangles.end() && found->second.bottom - found->second.top >= k_row - 0.5f;
        };
        const auto whole_rows = [&] {
          std::size_t n = 0;
          for (const std::size_t i : shown) n += whole(app_->cap_page()->spec.inputs[i].symbol) ? 1 : 0;
          return n;
        };
        const std::size_t least = std::min<std::size_t>(shown.size(), 2);
        EXPECT_GE(whole_rows(), least) << "scrolled to the top of the inputs";
        for (const std::size_t i : shown) {
          const std::string symbol = app_->cap_page()->spec.inputs[i].symbol;
          app_->cap_page()->scroll_to_input = symbol;
          for (int f = 0; f < 4; ++f) run_frame();
          const auto found = app_->last_rects.rectangles.find("input:" + symbol);
          const UiRect r = found != app_->last_rects.rectangles.end() ? found->second : UiRect{};
          const UiRect card = rect("inputs");
          EXPECT_TRUE(whole(symbol)) << symbol << " at " << r.top << ".." << r.bottom << ", card " << card.top << ".."
                                     << card.bottom;
          // Brought to the second row, the page shows the first two whole.
          if (i == shown[least - 1]) {
            EXPECT_GE(whole_rows(), least) << "scrolled to " << symbol;
          }
        }
      }
      app_.reset();
    }
  }
}

// Figures in the panel are drawn at least as wide as keeps their legend and label texts at 9 points
// without growing them past the room they were laid out for: a grid that would draw them smaller
// shows them one at a time, and a figure taller than its room is drawn at that width all the same,
// the panel scrolling to it; in a large cell they stay at a size whose texts match the page's. The
// enlarged figure is at least as wide. Pages of tall figures shown one at a time and pages under the
// reading of a long question are among them.
TEST_F(PageLayoutFrames, FiguresAreDrawnAtAWidthTheirTextsWereLaidOutFor) {
  constexpr float k_least_width = 520.0f * 9 / 13;
  // Nor so wide that their largest texts (15 units) pass 1.5 times the body text.
  const float most_width = 520.0f * 1.5f * text_style(TextStyle::Body).size / 15;
  constexpr WindowSize sizes[] = {{1280, 800, 1}, {1320, 860, 1}, {1600, 1200, 1}, {3840, 2160, 1}};
  struct Page {
    std::string_view key, question;  // opened, or asked when there is a question
  } pages[] = {
      {"orv_morans_i", ""},
      {"orv_geodesic_destination", ""},
      {"orv_geodetic_to_ecef", ""},
      {"orv_ordinary_kriging",
       "Ordinary kriging: x = [0, 10, 0, 10], y = [0, 0, 10, 10], z = [1, 2, 3, 4], px = 4, py = 6, "
       "model = spherical, nugget = 0, sill = 2, range = 20"},
  };
  for (const Page& page : pages) {
    LaunchOptions options;
    if (page.question.empty()) options.open = fmt::format("{}/{}", k_model_id, page.key);
    else options.ask = std::string(page.question);
    ImGui::GetIO().DisplaySize = ImVec2(sizes[0].width, sizes[0].height);
    start(options);
    ASSERT_TRUE(frames_until([&] { return app_->cap_page() != nullptr && !app_->cap_page()->figures.empty(); }));
    ASSERT_TRUE(frames_until_idle());
    ASSERT_EQ(app_->cap_page()->key, page.key);
    for (const WindowSize& size : sizes) {
      SCOPED_TRACE(fmt::format("{} at {} x {}{}", page.key, size.width, size.height,
                               page.question.empty() ? "" : " under its reading"));
      ImGui::GetIO().DisplaySize = ImVec2(size.width, size.height);
      app_->actions.push_back(act::Tab{ActionTab::Figures});
      for (int i = 0; i < 10; ++i) run_frame();
      if (!page.question.empty()) {
        EXPECT_TRUE(app_->last_rects.rectangles.contains("reading"));
      }
      const auto figures = starting("figure:");
      EXPECT_FALSE(figures.empty());
      for (const auto& [name, r] : figures) {
        EXPECT_GE(r.right - r.left, k_least_width - 0.5f) << name;
        EXPECT_LE(r.right - r.left, most_width + 0.5f) << name;
      }
      app_->actions.push_back(act::Enlarge{ActionChoice{std::uint64_t{1}}});
      for (int i = 0; i < 4; ++i) run_frame();
      const UiRect enlarged = rect("enlarged_figure");
      EXPECT_GE(enlarged.right - enlarged.left, k_least_width - 0.5f);
      app_->actions.push_back(act::Close{});
      run_frame();
    }
    app_.reset();
  }
}

// A tall figure's enlarged window widens past its picture to show the title whole. In the least window
// the picture keeps its texts at 9 points and scrolls in a view that the window holds.
TEST_F(PageLayoutFrames, TheEnlargedWindowOfATallFigureShowsItsTitleWhole) {
  for (const WindowSize& size : {WindowSize{1280, 800, 1}, WindowSize{640, 480, 1}}) {
    SCOPED_TRACE(fmt::format("{} x {}", size.width, size.height));
    open(size, "orv_ordinary_kriging");
    ASSERT_NE(app_->cap_page(), nullptr);
    ASSERT_FALSE(app_->cap_page()->figures.empty());
    app_->actions.push_back(act::Enlarge{ActionChoice{std::uint64_t{1}}});
    for (int i = 0; i < 4; ++i) run_frame();
    const std::string& title = app_->cap_page()->figures.front().figure.title;
    const UiRect window = rect("enlarged"), picture = rect("enlarged_figure"), previous = rect("previous_button");
    if (size.width >= 1280) {
      EXPECT_GE(previous.left - window.left, ui_text_extent(ui_font(FontFamily::Bold, 17), title)) << title;
    }
    EXPECT_GE(picture.right - picture.left, 520.0f * 9 / 13 - 0.5f);
    EXPECT_GE(window.top, 0);
    EXPECT_LE(window.bottom, size.height);
    EXPECT_LE(picture.bottom, window.bottom);
    // The picture (with its view's scroll bar, when it scrolls) is centred under the header.
    EXPECT_NEAR(picture.left - window.left, window.right - picture.right, size.width >= 1280 ? 1.5f : 16.0f);
    app_.reset();
  }
}

// A figure shown one at a time in a tall window takes the room its picture needs from the explanation
// under it, down to the explanation's least, instead of scrolling.
TEST(PageLayout, TheFiguresBoxGrowsToItsFigureFromTheExplanation) {
  PageArea area{0, 1300, 0, 1000};
  area.figures = 4;
  area.first_figure = ImVec2(520, 700);
  const PagePlan planned = app_page_plan(area);
  ASSERT_TRUE(planned.figures && planned.explanation);
  PagePlan plan = planned;
  app_plan_fit_figures(plan, planned.figures->height() + 40);
  EXPECT_FLOAT_EQ(plan.figures->max.y, planned.figures->max.y + 40);
  EXPECT_FLOAT_EQ(plan.explanation->min.y, planned.explanation->min.y + 40);
  EXPECT_FLOAT_EQ(plan.explanation->max.y, planned.explanation->max.y);
  plan = planned;
  app_plan_fit_figures(plan, 5000);
  EXPECT_FLOAT_EQ(plan.explanation->height(), 150);
  plan = planned;
  app_plan_fit_figures(plan, 10);  // a box that holds its figure keeps its height
  EXPECT_FLOAT_EQ(plan.figures->max.y, planned.figures->max.y);
}

TEST_F(PageLayoutFrames, AFigureShownOneAtATimeInATallWindowDoesNotScroll) {
  open({1600, 1200, 1}, "orv_ordinary_kriging");
  ASSERT_NE(app_->cap_page(), nullptr);
  ASSERT_TRUE(app_->last_rects.figures_one_at_a_time);
  const UiRect box = rect("figures"), figure = rect("figure:1");
  EXPECT_LE(figure.bottom, box.bottom);
  EXPECT_GE(figure.bottom - figure.top, app_->cap_page()->figures.front().size[1] * 9 / 13 - 0.5f);
}

// In the least window the banner of a question that was not read folds to a line of chips, the rest in
// its menu, and a capability of the menu opens like a chip.
TEST_F(PageLayoutFrames, TheFoldedNotReadBannerKeepsItsChipsToOneRow) {
  ImGui::GetIO().DisplaySize = ImVec2(640, 480);
  LaunchOptions options;
  options.ask = "how tall is the pwoer tower in paris";
  start(options);
  ASSERT_TRUE(frames_until([&] { return app_->not_read && app_->cap_page() && app_->cap_page()->answer; }));
  ASSERT_TRUE(frames_until_idle());
  for (int i = 0; i < 10; ++i) run_frame();
  ASSERT_GE(app_->not_read->closest.size(), 3u);
  const UiRect banner = rect("not_read"), first = rect("closest:1"), menu = rect("closest_menu");
  EXPECT_FALSE(app_->last_rects.rectangles.contains(fmt::format("closest:{}", app_->not_read->closest.size())));
  for (const auto& [name, chip] : starting("closest:")) {
    EXPECT_EQ(chip.top, first.top) << name;
    EXPECT_LE(chip.right, banner.right) << name;
  }
  EXPECT_GT(menu.bottom, first.top);
  EXPECT_LT(menu.top, first.bottom);
  // Its header, the question, the message and the row of chips: no further row.
  EXPECT_LE(banner.bottom - first.bottom, 18 + 0.5f);  // the frame's padding and a line's spacing
  EXPECT_LE(banner.bottom - banner.top, 140);
}

// However far the navigation list is scrolled, no row of it is drawn under the search box, and a row
// that the list's top edge cuts fades out there; scrolled back to the top, the first row shows whole.
TEST_F(PageLayoutFrames, TheNavigationListScrollsBelowItsSearchBox) {
  // The last quad of the list's draw list, over its rows: opaque panel colour along the list's top edge,
  // clear k_nav_top_fade points below.
  const auto list_window = []() -> const ImGuiWindow* {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
      if (!window->Hidden && std::string_view(window->Name).find("/navigation_") != std::string_view::npos) return window;
    return nullptr;
  };
  const auto top_fade_drawn = [&] {
    if (const ImGuiWindow* window = list_window()) {
      const ImDrawList& list = *window->DrawList;
      if (list.VtxBuffer.Size < 4) return false;
      const Colour panel = app_palette(app_->dark)[PaletteColour::panel];
      const float top = window->InnerClipRect.Min.y;
      int solid = 0, clear = 0;
      for (int i = list.VtxBuffer.Size - 4; i < list.VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list.VtxBuffer[i];
        solid += v.col == panel && v.pos.y == top ? 1 : 0;
        clear += (v.col & IM_COL32_A_MASK) == 0 && v.pos.y == top + k_nav_top_fade ? 1 : 0;
      }
      return solid == 2 && clear == 2;
    }
    return false;
  };
  for (const bool dark : {true, false}) {
    for (const WindowSize& size : {WindowSize{1280, 720, 1}, WindowSize{1280, 800, 1}}) {
      SCOPED_TRACE(fmt::format("{} x {}, {}", size.width, size.height, dark ? "dark" : "light"));
      open(size, "orv_geodesic_destination");  // its topic's section open: the list scrolls
      app_->dark = dark;
      const UiRect box = rect("search_box");
      float last_top = 0, scrolled = 0;
      for (float by = 3; by < 400; by += 3) {
        app_->actions.push_back(act::Scroll{"navigation", {ActionScroll::Kind::Points, 3}});
        for (int i = 0; i < 3; ++i) run_frame();
        const std::vector<NavEntry>& rows = app_->last_rects.nav_entries;
        ASSERT_FALSE(rows.empty());
        float top = 1e9f;
        for (const NavEntry& row : rows) {
          if (!row.visible) continue;
          EXPECT_GE(row.rect.top, box.bottom) << row.label << " scrolled " << by;
          top = std::min(top, row.rect.top);
        }
        ASSERT_NE(list_window(), nullptr);
        scrolled = list_window()->Scroll.y;
        EXPECT_EQ(top_fade_drawn(), scrolled > 0) << "scrolled " << by;
        last_top = top;
      }
      EXPECT_GT(last_top, box.bottom);
      if (size.height == 720) {
        EXPECT_GT(scrolled, 0) << "the list scrolls at this size";
      }
      app_->actions.push_back(act::Scroll{"navigation", {ActionScroll::Kind::Top, 0}});
      for (int i = 0; i < 4; ++i) run_frame();
      EXPECT_FALSE(top_fade_drawn());
      const auto first = std::find_if(app_->last_rects.nav_entries.begin(), app_->last_rects.nav_entries.end(),
                                      [](const NavEntry& row) { return row.visible; });
      ASSERT_NE(first, app_->last_rects.nav_entries.end());
      EXPECT_EQ(first->kind, "overview");
      app_.reset();
    }
  }
}

// A caption raised from the bottom of a course video, where the pointer works the ask box, keeps
// clear of the window's heading lines (the breadcrumb; the page's kicker, title and purpose), on a
// capability page under a question's banner and on the model page, one line or two.
TEST_F(PageLayoutFrames, ARaisedCaptionHidesNotThePagesHeading) {
  struct Page {
    bool home;
  } pages[] = {{false}, {true}};
  // From about 1000 pixels high the purpose line shows under a reading; at 1600 x 1200 the box is taller
  // than the room above the heading.
  constexpr WindowSize sizes[] = {{1280, 720, 1}, {640, 480, 1},   {1280, 800, 1},
                                  {1320, 860, 1}, {1600, 1200, 1}, {1920, 1080, 1}};
  constexpr std::string_view captions[] = {
      "The question, read and answered",
      "The question is read as the geodesic destination, its values set from the words, and the answer "
      "follows at once, with its figures and what it means"};
  for (const Page& page : pages) {
    for (const WindowSize& size : sizes) {
      SCOPED_TRACE(fmt::format("{} at {} x {}", page.home ? "the model page" : "a question's page", size.width,
                               size.height));
      ImGui::GetIO().DisplaySize = ImVec2(size.width, size.height);
      LaunchOptions options;
      if (page.home) options.open = std::string(k_model_id);
      else options.ask = "Geodesic destination: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100 km, ellipsoid = WGS84";
      start(options);
      ASSERT_TRUE(frames_until_idle());
      for (int i = 0; i < 30; ++i) run_frame();
      const std::uint32_t w = static_cast<std::uint32_t>(size.width), h = static_cast<std::uint32_t>(size.height);
      Recording recording;
      recording.width = recording.picture_width = w;
      recording.height = recording.picture_height = h;
      const UiRect ask = rect("ask_box");  // what the pointer goes to for an ask
      recording.pointer_target = RecordRect{ask.left / size.width, ask.top / size.height,
                                            (ask.right - ask.left) / size.width, (ask.bottom - ask.top) / size.height};
      action_note_page_heading(recording, *app_);
      for (const std::string_view text : captions) {
        SCOPED_TRACE(text);
        recording.caption.reset();
        ASSERT_TRUE(record_caption(recording, text, 2));
        ASSERT_TRUE(recording.caption);
        const CaptionBox& box = *recording.caption;
        EXPECT_EQ(box.slide, 1.0f) << "the ask box lies under the caption's low place";
        const float top = record_caption_high_place(recording, box);
        const UiRect caption{static_cast<float>(box.x), top, static_cast<float>(box.x) + box.picture.width,
                             top + box.picture.height};
        const auto apart = [&](const UiRect& a) {
          return caption.right <= a.left || a.right <= caption.left || caption.bottom <= a.top || a.bottom <= caption.top;
        };
        EXPECT_TRUE(apart(rect("page_heading"))) << "caption " << caption.top << ".." << caption.bottom;
        EXPECT_TRUE(apart(rect("breadcrumb"))) << "caption " << caption.top << ".." << caption.bottom;
        if (!page.home) {
          EXPECT_TRUE(apart(rect("capability_name")));
          EXPECT_TRUE(apart(rect("reading"))) << "the strip of how the question was read";
          if (size.height >= 1080) {
            EXPECT_GT(rect("page_heading").bottom, rect("capability_name").bottom + 10) << "the purpose line shows";
          }
        }
        EXPECT_TRUE(apart(ask));
        EXPECT_GE(caption.top, 0);
      }
      // A caption too tall to keep clear of the heading stays whole in the frame.
      recording.caption.reset();
      std::string words;
      for (int i = 0; i < 40; ++i) words += "a caption of many lines ";  // 960 characters
      ASSERT_TRUE(record_caption(recording, words, 2));
      const float tall = record_caption_high_place(recording, *recording.caption);
      EXPECT_GE(tall, 0);
      EXPECT_LE(tall + static_cast<float>(recording.caption->picture.height), size.height);
      app_.reset();
    }
  }
}

TEST(PageLayout, AnswerHeadingByState) {
  AnswerView solved;
  solved.solved = true;
  solved.outcome = Outcome::Solved;
  AnswerView refused;
  refused.outcome = Outcome::InvalidInput;
  struct Case {
    AnswerCardState state;
    std::string_view text;
    bool solved, failed;
  } cases[] = {
      {{nullptr}, "Computing", false, false},
      {{&solved}, "Answer", true, false},
      {{&solved, false, false, false, true}, "Worked example, not your question", false, false},
      {{&solved, false, true, false, true}, "Answer", true, false},  // the person's own values
      {{&refused}, "An input cannot be used", false, true},
      {{&refused, false, false, false, true}, "Worked example, not your question", false, false},
  };
  for (const Case& c : cases) {
    const AnswerHeading h = app_answer_heading(c.state);
    EXPECT_EQ(h.text, c.text);
    EXPECT_EQ(h.solved, c.solved) << c.text;
    EXPECT_EQ(h.failed, c.failed) << c.text;
  }
}

}  // namespace
}  // namespace telvar::desktop
