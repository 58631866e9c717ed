// The figures panel drawn on its own with eight figures, and the enlarged-figure window in the App's
// frames: what they record, what their clicks queue, and the drawings they ask for.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <imgui.h>

#include <cfloat>

#include <memory>
#include <string>
#include <vector>

#include "app/figures_panel.h"
#include "app/panel_kit.h"
#include "theme/fonts.h"
#include "app_test_support.h"
#include "theme/palette.h"

namespace telvar::desktop {
namespace {

constexpr const char* k_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"520\" height=\"340\">"
    "<rect width=\"520\" height=\"340\" fill=\"#3a6\"/></svg>";
constexpr const char* k_body = "<rect width=\"520\" height=\"340\" fill=\"#3a6\"/>";

// A page holding `n` figures as an answer's first pictures left them: drawn at twice the nominal size.
std::unique_ptr<CapPage> page_with_figures(std::size_t n, const std::string& body = k_body) {
  auto page = std::make_unique<CapPage>();
  page->key = "orv_test";
  for (std::size_t i = 0; i < n; ++i) {
    FigureView view;
    view.figure.title = fmt::format("Figure number {}", i + 1);
    view.figure.caption = "A caption";
    view.figure.svg = k_svg;
    // What the window draws from: a body the engine's card document wraps, at the nominal height.
    view.figure.parts = std::make_shared<const FigDocumentParts>(
        FigDocumentParts{"f", view.figure.title, view.figure.caption, body, 340});
    view.panel_slot.texture = app_texture_from_rgba("first", std::vector<std::uint8_t>(4, 255), 1, 1);
    view.panel_slot.width = 1040;
    page->figures.push_back(std::move(view));
  }
  return page;
}

class PageFiguresFrames : public testing::HeadlessApp {
 protected:
  CapPage& open(std::unique_ptr<CapPage> page) {
    App& app = start();
    app.compute_job = 7;
    CapPage& held = *page;
    app.page = std::move(page);
    return held;
  }

  // One frame with the panel at `rect` in a window over the whole display.
  void panel_frame(const UiRect& rect) {
    events_ = {};
    rects_ = {};
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    const FigureDrawing drawing{1, false, app_->compute_job, app_->worker_tx, app_->redraw};
    app_figures_panel(app_palette(false), rect, *app_->cap_page(), drawing, rects_, events_);
    ImGui::End();
    ImGui::Render();
  }

  // Pointer down and up on the middle of a recorded rectangle; the events of the second frame stay.
  void click(const UiRect& panel, const std::string& name) {
    ASSERT_TRUE(rects_.rectangles.count(name)) << name;
    const UiRect r = rects_.rectangles.at(name);
    const ImVec2 at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pointer(at, true);
    panel_frame(panel);
    pointer(at, false);
    panel_frame(panel);
  }

  // The drawings that arrived, handled as the update handles them.
  bool drain_until(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      while (std::optional<WorkerMsg> m = app_->worker_rx.try_receive()) app_handle_message(*app_, std::move(*m));
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  ElementRects rects_;
  PanelEvents events_;
};

TEST_F(PageFiguresFrames, EightFiguresInAGridEnlargeOnClick) {
  CapPage& page = open(page_with_figures(8));
  const UiRect panel{20, 20, 1620, 1000};
  panel_frame(panel);
  panel_frame(panel);
  EXPECT_FALSE(rects_.figures_one_at_a_time);
  EXPECT_TRUE(rects_.rectangles.count("figures"));
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(rects_.rectangles.count(fmt::format("figure:{}", i))) << i;
  EXPECT_FALSE(rects_.rectangles.count("figure_tab:1"));
  // 8 figures in 1564 x 926 points under the header: three columns and rows of 513.3 x 300.7-point
  // cells, each picture limited by its height, (300.7 - 24) / 340 of its nominal size.
  const UiRect first = rects_.rectangles.at("figure:1");
  EXPECT_NEAR(first.right - first.left, 520 * ((926 - 24) / 3.0f - 24) / 340, 0.5f);
  EXPECT_NEAR(rects_.rectangles.at("figure:4").top - first.top, (926 - 24) / 3.0f + 12, 0.5f);
  EXPECT_NEAR(rects_.rectangles.at("figure:2").left - first.left, (1564 - 24) / 3.0f + 12, 0.5f);

  click(panel, "figure:6");
  ASSERT_EQ(events_.actions.size(), 1u);
  const auto* enlarge = std::get_if<act::Enlarge>(&events_.actions.front());
  ASSERT_NE(enlarge, nullptr);
  EXPECT_EQ(std::get<std::uint64_t>(enlarge->choice), 6u);

  // Hovering a picture asks for the zoom-in pointer; elsewhere it does not.
  EXPECT_TRUE(app_pointer_zoom_in_asked());
  pointer(ImVec2(5, 5), false);
  panel_frame(panel);
  EXPECT_FALSE(app_pointer_zoom_in_asked());
  EXPECT_EQ(page.figure_index, 0u);
}

TEST_F(PageFiguresFrames, OneAtATimeWithChips) {
  CapPage& page = open(page_with_figures(8));
  page.figure_index = 2;
  const UiRect panel{20, 20, 456, 348};  // 400 x 300 inside the card's margins
  panel_frame(panel);
  panel_frame(panel);
  EXPECT_TRUE(rects_.figures_one_at_a_time);
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(rects_.rectangles.count(fmt::format("figure_tab:{}", i))) << i;
  // The chips wrap onto further rows; only the selected figure is drawn, below the last row.
  EXPECT_GT(rects_.rectangles.at("figure_tab:8").top, rects_.rectangles.at("figure_tab:1").top);
  EXPECT_FALSE(rects_.rectangles.count("figure:1"));
  ASSERT_TRUE(rects_.rectangles.count("figure:3"));
  EXPECT_GE(rects_.rectangles.at("figure:3").top, rects_.rectangles.at("figure_tab:8").bottom + 10);

  click(panel, "figure_tab:5");
  ASSERT_EQ(events_.actions.size(), 1u);
  const auto* chosen = std::get_if<act::Figure>(&events_.actions.front());
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(std::get<std::uint64_t>(chosen->choice), 5u);
}

// A chip's title, cut to a chip's usual length, shows whole where its row has room for it, or where the
// chips then take one row more (a title is worth a row of the figure's height); past that, the cut one
// stays.
TEST_F(PageFiguresFrames, ChipsShowWholeTitlesWhereTheRowHasRoom) {
  const std::string long_title = "The network of edges (4 nodes, 5 edges)";  // past a chip's usual length
  // The second chip's width and the chips' last row, for a second title of `title`.
  const auto chips = [&](const UiRect& panel, const std::string& title) {
    CapPage& page = open(page_with_figures(8));
    page.figures[1].figure.title = title;
    panel_frame(panel);
    panel_frame(panel);
    EXPECT_TRUE(rects_.figures_one_at_a_time);
    const UiRect chip = rects_.rectangles.at("figure_tab:2");
    return std::pair{chip.right - chip.left, rects_.rectangles.at("figure_tab:8").bottom};
  };
  const UiRect wide{20, 20, 1620, 348}, narrow{20, 20, 300, 348};
  const auto [wide_chip, wide_bottom] = chips(wide, long_title);
  const auto [narrow_chip, narrow_bottom] = chips(narrow, long_title);
  const FontAt font = ui_font(FontFamily::Proportional, k_chip_text_size);
  const auto measured = [&](const std::string& t) {
    return app_chip_size(font.font->CalcTextSizeA(font.size, FLT_MAX, 0, t.data(), t.data() + t.size())).x;
  };
  ASSERT_LT(measured(app_figure_chip_title(long_title)), measured(long_title));
  EXPECT_NEAR(wide_chip, measured(long_title), 0.5f);  // a wide row: whole
  // A wide row takes no more rows for the whole title; a narrow one a row more at most, the title then
  // whole where a row holds it.
  EXPECT_EQ(wide_bottom, chips(wide, app_figure_chip_title(long_title)).second);
  const float narrow_cut_bottom = chips(narrow, app_figure_chip_title(long_title)).second;
  EXPECT_LE(narrow_bottom, narrow_cut_bottom + k_chip_height + 6 + 0.5f);
  EXPECT_LE(narrow_chip, measured(long_title) + 0.5f);
  const UiRect middling{20, 20, 460, 348};
  const auto [middling_chip, middling_bottom] = chips(middling, long_title);
  EXPECT_NEAR(middling_chip, measured(long_title), 0.5f) << middling_bottom;
  EXPECT_LE(middling_bottom, chips(middling, app_figure_chip_title(long_title)).second + k_chip_height + 6 + 0.5f);
  // Two whole titles that would each take a row of their own: one row more in all, the other stays cut.
  const auto two_long = [&](const UiRect& panel, const std::string& second, const std::string& third) {
    CapPage& page = open(page_with_figures(8));
    page.figures[1].figure.title = second;
    page.figures[2].figure.title = third;
    panel_frame(panel);
    panel_frame(panel);
    return rects_.rectangles.at("figure_tab:8").bottom;
  };
  const std::string other = "The network of edges (5 nodes, 7 edges)";
  EXPECT_LE(two_long(middling, long_title, other),
            two_long(middling, app_figure_chip_title(long_title), app_figure_chip_title(other)) + k_chip_height + 6 + 0.5f);

  // A title too long for any row is cut longer where its row has room, and no chip changes row for it.
  const std::string longest =
      "Enclosed area on the ellipsoid as latitudes of the vertices in order (decimal degrees), entry 1 varies, "
      "drawn once more for every one of the choices";
  const auto tops = [&](const std::string& title, const UiRect& panel) {
    CapPage& page = open(page_with_figures(8));
    page.figures[7].figure.title = title;
    panel_frame(panel);
    panel_frame(panel);
    std::vector<float> out;
    for (int i = 1; i <= 8; ++i) out.push_back(rects_.rectangles.at(fmt::format("figure_tab:{}", i)).top);
    const UiRect last = rects_.rectangles.at("figure_tab:8");
    return std::pair{out, last.right - last.left};
  };
  const UiRect short_of_it{20, 20, 20 + measured(longest) - 40, 348};
  const auto [longer_tops, longer_chip] = tops(longest, short_of_it);
  const auto [cut_tops, cut_chip] = tops(app_figure_chip_title(longest), short_of_it);
  EXPECT_EQ(longer_tops, cut_tops);
  EXPECT_GT(longer_chip, cut_chip + 100);
  EXPECT_LT(longer_chip, measured(longest));
  // A row that holds it whole beside 500 points free of its own row's room: whole, on one row more.
  const auto [whole_tops, whole_chip] = tops(longest, wide);
  const auto [wide_cut_tops, wide_cut_chip] = tops(app_figure_chip_title(longest), wide);
  EXPECT_NEAR(whole_chip, measured(longest), 0.5f);
  EXPECT_LE(whole_tops.back(), wide_cut_tops.back() + k_chip_height + 6 + 0.5f);
}

TEST_F(PageFiguresFrames, ASingleFigureNeverGetsAChip) {
  open(page_with_figures(1));
  const UiRect panel{20, 20, 200, 150};
  panel_frame(panel);
  EXPECT_FALSE(rects_.figures_one_at_a_time);
  EXPECT_FALSE(rects_.rectangles.count("figure_tab:1"));
  EXPECT_TRUE(rects_.rectangles.count("figure:1"));
}

TEST_F(PageFiguresFrames, RedrawnAtTheShownWidthOnce) {
  CapPage& page = open(page_with_figures(2));
  const UiRect panel{20, 20, 1300, 840};
  panel_frame(panel);
  const UiRect shown = rects_.rectangles.at("figure:1");
  const std::uint32_t wanted = app_figure_pixel_width(shown.right - shown.left, 1);
  EXPECT_EQ(page.figures[0].panel_slot.wanted_width, wanted);
  ASSERT_TRUE(drain_until([&] { return !page.figures[0].panel_slot.pending && !page.figures[1].panel_slot.pending; }));
  EXPECT_EQ(page.figures[0].panel_slot.width, wanted);
  EXPECT_EQ((*page.figures[0].panel_slot.texture)->width, wanted);
  panel_frame(panel);
  EXPECT_FALSE(page.figures[0].panel_slot.pending);  // the picture is current: no new drawing
}

TEST_F(PageFiguresFrames, AFailedDrawingIsNotRetriedAtTheSameWidth) {
  CapPage& page = open(page_with_figures(1, "<g not a picture"));
  page.figures[0].panel_slot.texture.reset();
  page.figures[0].panel_slot.width = 0;
  const UiRect panel{20, 20, 800, 600};
  panel_frame(panel);
  ASSERT_TRUE(page.figures[0].panel_slot.pending);
  ASSERT_TRUE(drain_until([&] { return !page.figures[0].panel_slot.pending; }));
  EXPECT_FALSE(page.figures[0].panel_slot.texture);
  for (int i = 0; i < 3; ++i) panel_frame(panel);
  EXPECT_FALSE(page.figures[0].panel_slot.pending);
  EXPECT_TRUE(rects_.rectangles.count("figure:1"));
}

TEST_F(PageFiguresFrames, EmptyPanelRecordsNoFigure) {
  CapPage& page = open(page_with_figures(0));
  page.computing = true;
  const UiRect panel{20, 20, 800, 600};
  panel_frame(panel);
  EXPECT_TRUE(rects_.rectangles.count("figures"));
  EXPECT_FALSE(rects_.rectangles.count("figure:1"));
  EXPECT_TRUE(events_.actions.empty());
}

class PageEnlargedFrames : public testing::HeadlessApp {};

TEST_F(PageEnlargedFrames, PreviousNextAndClose) {
  App& app = start();
  app.compute_job = 7;
  app.page = page_with_figures(3);
  app.enlarged = 1;
  for (int i = 0; i < 3; ++i) run_frame();  // an overlay sizes itself to its contents in its first frames
  for (const char* name : {"enlarged", "enlarged_figure", "previous_button", "next_button", "close_button"})
    EXPECT_TRUE(app.last_rects.rectangles.count(name)) << name;
  // The picture fills 80 % of the window's height less 90 points: 1320 x 860 points.
  const UiRect picture = app.last_rects.rectangles.at("enlarged_figure");
  EXPECT_NEAR(picture.bottom - picture.top, 860 * 0.8f - 90, 0.5f);
  EXPECT_EQ(app.cap_page()->figures[1].window_slot.wanted_width,
            app_figure_pixel_width(picture.right - picture.left, 1));

  click("next_button");
  EXPECT_EQ(app.enlarged, 2u);
  click("next_button");
  EXPECT_EQ(app.enlarged, 0u);  // wraps around
  click("previous_button");
  EXPECT_EQ(app.enlarged, 2u);
  click("close_button");
  EXPECT_FALSE(app.enlarged);
}

TEST_F(PageEnlargedFrames, OneFigureShowsOnlyClose) {
  App& app = start();
  app.compute_job = 7;
  app.page = page_with_figures(1);
  app.enlarged = 0;
  for (int i = 0; i < 3; ++i) run_frame();
  EXPECT_TRUE(app.last_rects.rectangles.count("close_button"));
  EXPECT_FALSE(app.last_rects.rectangles.count("next_button"));
  EXPECT_FALSE(app.last_rects.rectangles.count("previous_button"));
}

}  // namespace
}  // namespace telvar::desktop
