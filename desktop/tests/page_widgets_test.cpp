// The ask bar and the About contents drawn in frames without a window: what they record, what a click
// and a key do, and the keyboard focus that the bar asks for.
#include <gtest/gtest.h>

#include "app/answer_panel.h"
#include "app/ask_bar.h"
#include "app/model_page.h"
#include "data/model_index.h"
#include "compute/answer_view.h"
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

class PageAnswerFrames : public HeadlessUi {
 protected:
  ElementList elements;
  bool draw(const AnswerCardState& state, float height = 300) {
    elements.clear();
    bool copied = false;
    frame([&] { copied = app_answer_card(app_palette(false), {ImVec2(20, 20), ImVec2(560, 20 + height)}, state, elements); });
    return copied;
  }
  const PageRect* element(const std::string& name) {
    for (const auto& [n, r] : elements)
      if (n == name) return &r;
    return nullptr;
  }
};

TEST_F(PageAnswerFrames, CopyOnlyForSolvedValues) {
  AnswerView xyz;
  xyz.solved = true;
  xyz.outcome = "SOLVED";
  xyz.values = {{"X", "ECEF X", "4,487,701.44", "4487701.4397", "m"},
                {"Y", "ECEF Y", "791,306.6", "791306.6", "m"},
                {"Z", "ECEF Z", "4,486,667.7", "4486667.7", "m"}};
  xyz.headline = "X: X = (N + h) cos φ cos λ";
  AnswerView bare = xyz;
  bare.values.clear();
  AnswerView refused;
  refused.outcome = "INVALID_INPUT";
  refused.message = "latitude must lie in [-90, 90]";
  for (float height : {300.0f, 150.0f}) {  // tall and compact
    draw({&xyz, false, false, false}, height);
    ASSERT_NE(element("answer"), nullptr);
    EXPECT_EQ(element("answer")->height(), height);
    const PageRect* copy = element("copy_button");
    ASSERT_NE(copy, nullptr) << height;
    EXPECT_LE(copy->max.x, 559);  // inside the card
    const ImVec2 centre((copy->min.x + copy->max.x) / 2, (copy->min.y + copy->max.y) / 2);
    pointer(centre, true);
    draw({&xyz, false, true, false}, height);
    pointer(centre, false);
    EXPECT_TRUE(draw({&xyz, false, true, false}, height)) << height;
  }
  for (const AnswerCardState& state : {AnswerCardState{nullptr, true, false, false}, AnswerCardState{&bare},
                                       AnswerCardState{&refused}}) {
    draw(state);
    EXPECT_NE(element("answer"), nullptr);
    EXPECT_EQ(element("copy_button"), nullptr);
  }
}

class PageModelFrames : public HeadlessUi {};

TEST_F(PageModelFrames, RowsAreRecordedAndAClickNamesTheCapability) {
  const IndexModel& model = data_model_index().front();
  const std::string first = model.topics.front().caps.front().id;
  ElementList elements;
  std::optional<std::string> clicked;
  auto draw = [&] {
    elements.clear();
    frame([&] { clicked = app_model_page(app_palette(false), model.id, {ImVec2(10, 10), ImVec2(590, 490)}, elements); });
  };
  draw();
  std::optional<PageRect> row;
  std::vector<std::string> names;
  for (const auto& [name, rect] : elements) {
    names.push_back(name);
    if (name == "capability:" + first) row = rect;
  }
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "model_header");
  EXPECT_EQ(names[1], "model");
  ASSERT_TRUE(row);
  const ImVec2 centre((row->min.x + row->max.x) / 2, (row->min.y + row->max.y) / 2);
  pointer(centre, true);
  draw();
  pointer(centre, false);
  draw();
  EXPECT_EQ(clicked, first);
  frame([&] { EXPECT_FALSE(app_model_page(app_palette(false), "no such model", {ImVec2(10, 10), ImVec2(590, 490)}, elements)); });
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
