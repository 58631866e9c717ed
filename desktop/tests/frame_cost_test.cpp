// What a frame that changes nothing costs: the formula and condition views keep their layouts while
// frames draw them unchanged, and lay them out again when the room, the colours or the tree change;
// texts broken into lines or cut at a word likewise; and a capability page in the App's frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/line_breaks.h"
#include "app/panel_kit.h"
#include "app_test_support.h"
#include "data/catalog.h"
#include "window/frame_memo.h"
#include "theme/palette.h"
#include "typeset/formula_view.h"

namespace telvar::desktop {
namespace {

// The bytes of every vertex and index the last rendered frame drew.
std::string drawn_bytes() {
  std::string bytes;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
    const ImDrawList& list = *data->CmdLists[i];
    bytes.append(reinterpret_cast<const char*>(list.VtxBuffer.Data), list.VtxBuffer.size_in_bytes());
    bytes.append(reinterpret_cast<const char*>(list.IdxBuffer.Data), list.IdxBuffer.size_in_bytes());
  }
  return bytes;
}

class FrameCostFormula : public testing::HeadlessUi {
 protected:
  // One frame drawing the capability's formula and one typeset condition in a window `width` wide.
  void draw(const CapData& cap, float width, bool dark) {
    const Palette palette = app_palette(dark);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, 600));
    ImGui::Begin("formula", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    math_formula_view(cap, palette);
    math_condition_line(condition_text_, &condition_math_, palette[6], palette[9]);
    ImGui::End();
    ImGui::Render();
  }

  std::size_t layouts() const { return math_view_layouts(*context_); }

  const Json condition_text_{"x > 0"};
  const Json condition_math_ = Json::array(
      {Json("g"), Json::array({Json::array({Json("i"), Json("x")}), Json::array({Json("o"), Json(">")}),
                               Json::array({Json("n"), Json("0")})})});
};

TEST_F(FrameCostFormula, IdleFramesLayOutNothingAndEveryInputLaysOutAgain) {
  const Catalog& catalog = data_own_catalog();
  const auto found = catalog.caps.find("orv_lambert_azimuthal_equal_area_forward");
  ASSERT_NE(found, catalog.caps.end());
  CapData cap = found->second;
  ASSERT_TRUE(cap.math);

  const std::size_t before = layouts();
  draw(cap, 420, false);  // narrow enough that the formula breaks into lines
  const std::string fresh = drawn_bytes();
  EXPECT_EQ(layouts(), before + 2);  // the formula and the condition
  for (int i = 0; i < 30; ++i) draw(cap, 420, false);
  EXPECT_EQ(layouts(), before + 2);
  EXPECT_EQ(drawn_bytes(), fresh);  // the kept layout draws what the fresh one drew

  struct Change {
    const char* what;
    float width;
    bool dark;
    std::size_t layouts;  // made by the change's first frame
  };
  for (const Change& c : {Change{"wider", 700, false, 2}, Change{"dark", 700, true, 2},
                          Change{"narrower", 640, true, 2}, Change{"same again", 640, true, 0}}) {
    SCOPED_TRACE(c.what);
    const std::size_t at = layouts();
    draw(cap, c.width, c.dark);
    EXPECT_EQ(layouts(), at + c.layouts);
    for (int i = 0; i < 10; ++i) draw(cap, c.width, c.dark);
    EXPECT_EQ(layouts(), at + c.layouts);
  }

  // Another tree in the same place: only the formula again.
  std::size_t at = layouts();
  cap.math = Json::array({Json("f"), Json::array({Json("i"), Json("a")}), Json::array({Json("i"), Json("b")})});
  draw(cap, 640, true);
  draw(cap, 640, true);
  EXPECT_EQ(layouts(), at + 1);
  // A tree that fails the check shows its equation runs, checked once.
  at = layouts();
  cap.math = Json::array({Json("f"), Json::array({Json("i"), Json("a")})});
  for (int i = 0; i < 5; ++i) draw(cap, 640, true);
  EXPECT_EQ(layouts(), at + 1);

  // Layouts no frame drew are dropped: drawn again after a frame without them, they are made again.
  at = layouts();
  ImGui::NewFrame();
  ImGui::Render();
  draw(cap, 640, true);
  EXPECT_EQ(layouts(), at + 2);
}

// A text broken into lines or cut at a word is worked out once while frames draw it in the same font, size
// and width, and again when any of them changes; what it gives is what a fresh one gives.
using FrameCostTexts = testing::HeadlessUi;

TEST_F(FrameCostTexts, BrokenAndCutOnceWhileTheyStayTheSame) {
  const std::string text =
      "The authalic function turns the latitudes of the point and of the centre into authalic latitudes on "
      "the sphere of equal area, 1,234,567.5 m from the centre";
  struct Shown {
    float width;
    float size;
    std::string text;
  };
  std::string wrapped_lines, cut;
  auto draw_texts = [&](const Shown& shown) {
    app_wrap_log_start(*context_);
    frame([&] {
      FontScope font(FontFamily::Proportional, shown.size);
      app_wrapped_text(shown.text, shown.width);
      cut = app_elide_at_word(shown.text, shown.size, shown.width, false);
    });
    const std::vector<WrappedTextRecord> log = app_wrap_log_take(*context_);
    ASSERT_EQ(log.size(), 1u);
    wrapped_lines = log[0].lines;
    EXPECT_EQ(wrapped_lines, app_break_lines(shown.text, shown.width, ui_font(FontFamily::Proportional, shown.size)).text);
  };
  struct Change {
    const char* what;
    Shown shown;
    std::size_t made;  // by the change's first frame: the lines and the cut
  };
  for (const Change& c : {Change{"first", {300, 14.5f, text}, 2}, Change{"same", {300, 14.5f, text}, 0},
                          Change{"narrower", {220, 14.5f, text}, 2}, Change{"larger", {220, 16, text}, 2},
                          Change{"other text", {220, 16, text + " and more"}, 2}}) {
    SCOPED_TRACE(c.what);
    const std::size_t at = frame_memo_made(*context_);
    draw_texts(c.shown);
    EXPECT_EQ(frame_memo_made(*context_), at + c.made);
    const std::string lines = wrapped_lines, first_cut = cut;
    for (int i = 0; i < 10; ++i) draw_texts(c.shown);
    EXPECT_EQ(frame_memo_made(*context_), at + c.made);
    EXPECT_EQ(wrapped_lines, lines);
    EXPECT_EQ(cut, first_cut);
    EXPECT_NE(cut, c.shown.text);  // cut: the width holds less than the whole
  }
}

class FrameCostPage : public testing::HeadlessApp {
 protected:
  // The formulas laid out, and the texts cut or broken to a width.
  std::size_t layouts() const { return math_view_layouts(*context_) + frame_memo_made(*context_); }

  // Frames until the page stops changing, then `n` more; gives the layouts those `n` made.
  std::size_t idle_layouts(int n = 30) {
    EXPECT_TRUE(frames_until_idle());
    for (int i = 0; i < 5; ++i) run_frame();  // a card that changed height is laid out in the next frame
    const std::size_t at = layouts();
    for (int i = 0; i < n; ++i) run_frame();
    return layouts() - at;
  }
};

// An idle capability page showing its formula lays out nothing in its frames, nor cuts or breaks its texts
// (the navigation list's names, the explanation); a resize, a theme switch and another page each do it
// again.
TEST_F(FrameCostPage, AnIdlePageLaysOutNothingAndEachChangeLaysItOutAgain) {
  LaunchOptions options;
  options.open = "orvalis/orv_lambert_azimuthal_equal_area_forward";
  start(options);
  ASSERT_TRUE(frames_until_idle());
  run_frame();
  click("tab:explanation");
  EXPECT_EQ(idle_layouts(), 0u);
  EXPECT_GT(math_view_layouts(*context_), 0u);  // the formula was drawn at all
  EXPECT_GT(frame_memo_made(*context_), 0u);

  const std::function<void()> changes[] = {
      [&] { ImGui::GetIO().DisplaySize.x -= 120; },
      [&] { click("theme_button"); },
      [&] { app_->actions.push_back(act::Open{"orvalis", std::string("orv_geodesic_destination")}); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    const std::size_t at = layouts();
    changes[i]();
    run_frame();
    run_frame();
    if (i == 2) click("tab:explanation");
    EXPECT_TRUE(frames_until_idle());
    EXPECT_GT(layouts(), at);
    EXPECT_EQ(idle_layouts(), 0u);
  }
}

}  // namespace
}  // namespace telvar::desktop
