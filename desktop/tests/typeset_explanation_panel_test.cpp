/*
 * Checks what the explanation panel has to say about a page and which rectangle it records for
 * itself. One test opens a real capability, waits until its answer is solved, reads the gathered
 * content and then draws the panel by hand in a bare window. The other builds pages directly,
 * without the app, to show what drops out when the catalog entry, the solved answer or a valid
 * condition tree is absent.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/explanation_panel.h"
#include "app_test_support.h"
#include "data/catalog.h"

namespace telvar::desktop {
namespace {

using TypesetExplanationPanel = testing::HeadlessApp;

TEST_F(TypesetExplanationPanel, TheSolvedGeodesicDestinationExplainsItselfInItsRegion) {
  LaunchOptions options;
  options.open = "orvalis/orv_geodesic_destination";
  App& app = start(options);
  ASSERT_TRUE(frames_until_idle());
  const CapPage& page = *app.cap_page();
  ASSERT_TRUE(page.answer && page.answer->solved);

  const ExplanationContent content = app_explanation_content(page);
  ASSERT_TRUE(content.meaning);
  EXPECT_FALSE(content.meaning->empty());
  EXPECT_TRUE(content.formula);
  EXPECT_FALSE(content.purpose.empty());
  ASSERT_EQ(content.conditions.size(), 2u);
  EXPECT_EQ(condition_text(*content.conditions[0].text), "start latitude strictly between -90 and 90");
  EXPECT_EQ(condition_text(*content.conditions[1].text), "0 < distance <= 15000 km");
  for (const auto& condition : content.conditions) EXPECT_NE(condition.math, nullptr);

  app.last_rects.scroll_offsets["explanation"] = 0;
  for (int i = 0; i < 2; ++i) {
    // Input goes in before NewFrame, which consumes it; the window calls have to sit between
    // NewFrame and Render.
    app_raw_input_hook(app, ImGui::GetIO());
    ImGui::NewFrame();
    app_update(app);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    app_explanation_panel(app, app_palette(app.dark), {40, 60, 460, 1000}, page);
    ImGui::End();
    ImGui::Render();
  }
  // Cut to the visible part of the window.
  const UiRect recorded = app.rects.rectangles.at("explanation");
  // Three sides come back as passed in; the bottom asked for was 1000, but the window ends at 600.
  EXPECT_EQ(recorded.left, 40);
  EXPECT_EQ(recorded.top, 60);
  EXPECT_EQ(recorded.right, 460);
  EXPECT_GT(recorded.bottom, 590);
  EXPECT_LE(recorded.bottom, 600);
  EXPECT_TRUE(app.rects.scroll_offsets.contains("explanation"));
}

TEST_F(TypesetExplanationPanel, WithoutACatalogEntryOrASolvedAnswerItShowsLess) {
  CapPage page;
  EXPECT_FALSE(app_explanation_content(page).meaning);
  EXPECT_FALSE(app_explanation_content(page).formula);
  page.answer = AnswerView{};
  page.answer->outcome = Outcome::NeedsInput;
  page.answer->explanation = "not shown";
  // The explanation is set, yet the outcome is not a solved one, so no meaning is offered.
  EXPECT_FALSE(app_explanation_content(page).meaning);

  CapData cap;
  cap.conditions = {Json("a"), Json("b"), Json(std::string("c"))};
  // Three conditions against two trees: the first is absent, the second is a space whose size is a
  // string, the third has no entry at all.
  cap.cond_math = {std::nullopt, Json::array({Json("s"), Json("x")})};
  page.cap_data = &cap;
  app_read_page_texts(page);
  const ExplanationContent content = app_explanation_content(page);
  EXPECT_FALSE(content.formula);
  ASSERT_EQ(content.conditions.size(), 3u);
  for (const auto& condition : content.conditions) EXPECT_EQ(condition.math, nullptr);  // missing or invalid
}

}  // namespace
}  // namespace telvar::desktop
