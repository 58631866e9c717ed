// The ask bar and the About contents drawn in frames without a window: what they record, what a click
// and a key do, and the keyboard focus that the bar asks for.
#include <gtest/gtest.h>

#include "app/ask_bar.h"
#include "app/top_bar.h"
#include "imgui_internal.h"
#include "ui_test_support.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessUi;

class PageAskBarFrames : public HeadlessUi {
 protected:
  std::string text;
  bool focus = false;
  std::optional<std::size_t> cursor;
  bool submitted = false;
  ImGuiID box_id = 0;
  ElementList elements;

  void draw(bool narrow = false, bool busy = false) {
    elements.clear();
    frame([&] {
      app_ask_bar(false, app_palette(false), narrow, "Geodetic to ECEF: lat = 45, lon = 10", {text, focus, cursor, submitted},
                  busy, box_id, elements);
    });
  }
  PageRect element(const std::string& name) {
    for (const auto& [n, r] : elements)
      if (n == name) return r;
    ADD_FAILURE() << name << " not recorded";
    return {};
  }
  void click(const PageRect& r) {
    const ImVec2 centre((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    pointer(centre, true);
    draw();
    pointer(centre, false);
    draw();
  }
};

TEST_F(PageAskBarFrames, AskButtonAsksOnlyWithAText) {
  draw();
  const PageRect box = element("ask_box"), button = element("ask_button");
  EXPECT_GE(button.width(), 96);
  EXPECT_GE(button.height(), 42);
  EXPECT_LE(button.max.x, box.max.x);  // the button sits inside the card
  EXPECT_GE(button.min.y, box.min.y);
  click(button);
  EXPECT_FALSE(submitted);  // a blank box: the button is disabled
  text = "Geodetic to ECEF: lat = 45";
  click(button);
  EXPECT_TRUE(submitted);
}

TEST_F(PageAskBarFrames, FocusRecallAndTyping) {
  focus = true;
  draw();
  EXPECT_FALSE(focus);
  draw();
  ASSERT_NE(box_id, 0u);
  EXPECT_EQ(ImGui::GetActiveID(), box_id);
  // A question recalled while the box is being edited shows in it; typing then ends the stepping.
  text = "B";
  cursor = 1;
  draw();
  EXPECT_EQ(text, "B");
  EXPECT_EQ(cursor, 1u);
  ImGui::GetIO().AddInputCharacter('x');
  draw();
  EXPECT_EQ(text, "Bx");
  EXPECT_FALSE(cursor);
  // Asking empties the box from outside; the box follows.
  text.clear();
  draw();
  ImGui::GetIO().AddInputCharacter('y');
  draw();
  EXPECT_EQ(text, "y");
}

TEST_F(PageAskBarFrames, CardIsCentredInWideAreas) {
  draw();
  const PageRect box = element("ask_box");
  EXPECT_LE(box.width(), 1040);
  EXPECT_GT(box.width(), 500);  // the test window's content width
}

class PageAboutFrames : public HeadlessUi {};

TEST_F(PageAboutFrames, ContentsInTheirColumn) {
  bool closed = true;
  ImVec2 size;
  frame([&] {
    closed = app_about_contents(app_palette(false), Renderer::Glow);
    size = ImGui::GetItemRectSize();
  });
  EXPECT_FALSE(closed);
  EXPECT_FLOAT_EQ(size.x, 460);
  EXPECT_GT(size.y, 200);
}

}  // namespace
}  // namespace telvar::desktop
