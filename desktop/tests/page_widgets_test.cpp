// The ask bar and the About contents drawn in frames without a window: what they record, what a click
// and a key do, and the keyboard focus that the bar asks for.
#include <gtest/gtest.h>

#include <map>

#include "app/answer_panel.h"
#include "app/ask_bar.h"
#include "app/inputs_panel.h"
#include "app/model_page.h"
#include "app/reading_area.h"
#include "app/top_bar.h"
#include "data/model_index.h"
#include "compute/answer_view.h"
#include "app/top_bar.h"
#include "imgui_internal.h"
#include "ui_test_support.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessUi;

// The bar takes its text, focus request, history position and submitted flag from these members
// and writes back to them, so what one frame leaves behind is the next frame's input, as in the
// running program.
class PageAskBarFrames : public HeadlessUi {
 protected:
  std::string text;
  bool focus = false;
  std::optional<std::size_t> cursor;
  bool submitted = false;
  ImGuiID box_id = 0;
  ElementList elements;

  // The record is emptied before the frame, so element() finds what this frame drew and never a
  // rectangle from an earlier one.
  void draw(AskBarLook look = {}) {
    elements.clear();
    frame([&] {
      app_ask_bar(app_palette(false), look, "Geodetic to ECEF: lat = 45, lon = 10", {text, focus, cursor, submitted},
                  box_id, elements);
    });
  }
  // The rectangle is returned as a copy and so outlives the next draw(). A name that was not
  // recorded fails the test but does not stop it; the caller goes on with an empty rectangle.
  PageRect element(const std::string& name) {
    for (const auto& [n, r] : elements)
      if (n == name) return r;
    ADD_FAILURE() << name << " not recorded";
    return {};
  }
  // Press and release each get a frame of their own, since ImGui compares the button's state from
  // one frame to the next. What a click causes is therefore read after the second draw().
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
  // The focus flag is a request for one frame and is already cleared by now. The box need not be
  // active before this second frame, which is why the active id is checked after it.
  draw();
  ASSERT_NE(box_id, 0u);
  EXPECT_EQ(ImGui::GetActiveID(), box_id);
  // A question recalled while the box is being edited shows in it; typing then ends the stepping.
  text = "B";
  // Together with the text "B" this is the state that stepping back through a history of A, B, C
  // leaves at index 1.
  cursor = 1;
  draw();
  EXPECT_EQ(text, "B");
  EXPECT_EQ(cursor, 1u);
  // The character is queued here and reaches the box in the next frame. The result "Bx" also shows
  // that the caret stands after the recalled text, not before it.
  ImGui::GetIO().AddInputCharacter('x');
  draw();
  EXPECT_EQ(text, "Bx");
  EXPECT_FALSE(cursor);
  // Asking empties the box from outside; the box follows.
  text.clear();
  // ImGui edits a copy of the text while a box is active, so a change from outside has to be
  // carried into that copy. If it were not, the next key would give "Bxy" instead of "y".
  draw();
  ImGui::GetIO().AddInputCharacter('y');
  draw();
  EXPECT_EQ(text, "y");
}

TEST_F(PageAskBarFrames, CardIsCentredInWideAreas) {
  draw();
  const PageRect box = element("ask_box");
  // 1040 is the card's greatest width: for an area of 1200, app_ask_margin gives 80 on each side,
  // and 1200 - 2 * 80 = 1040.
  EXPECT_LE(box.width(), 1040);
  EXPECT_GT(box.width(), 500);  // the test window's content width
}

class PageAnswerFrames : public HeadlessUi {
 protected:
  ElementList elements;
  // The card's lower edge is at 20 + height, so its recorded height equals the height passed in.
  // The return value tells whether this very frame reported a copy.
  bool draw(const AnswerCardState& state, float height = 300) {
    elements.clear();
    bool copied = false;
    frame([&] { copied = app_answer_card(app_palette(false), {ImVec2(20, 20), ImVec2(560, 20 + height)}, state, elements); });
    return copied;
  }
  // The pointer leads into the element list and is good until the next draw() clears it. Null is
  // an ordinary answer here, because some cases expect the button to be absent.
  const PageRect* element(const std::string& name) {
    for (const auto& [n, r] : elements)
      if (n == name) return &r;
    return nullptr;
  }
};

TEST_F(PageAnswerFrames, CopyOnlyForSolvedValues) {
  AnswerView xyz;
  xyz.solved = true;
  xyz.outcome = Outcome::Solved;
  xyz.values = {{"X", "ECEF X", "4,487,701.44", "4487701.4397", "m"},
                {"Y", "ECEF Y", "791,306.6", "791306.6", "m"},
                {"Z", "ECEF Z", "4,486,667.7", "4486667.7", "m"}};
  xyz.headline = "X: X = (N + h) cos φ cos λ";
  AnswerView bare = xyz;
  // Still solved, but with nothing to copy: being solved is not enough to bring up the button.
  bare.values.clear();
  AnswerView refused;
  refused.outcome = Outcome::InvalidInput;
  refused.message = "latitude must lie in [-90, 90]";
  // The two heights lie on either side of 170, where app_answer_tall changes its answer.
  for (float height : {300.0f, 150.0f}) {  // tall and compact
    draw({&xyz, false, false, false}, height);
    ASSERT_NE(element("answer"), nullptr);
    EXPECT_EQ(element("answer")->height(), height);
    const PageRect* copy = element("copy_button");
    ASSERT_NE(copy, nullptr) << height;
    EXPECT_LE(copy->max.x, 559);  // inside the card
    // The centre is worked out before the next draw(), which clears the list that copy points
    // into.
    const ImVec2 centre((copy->min.x + copy->max.x) / 2, (copy->min.y + copy->max.y) / 2);
    pointer(centre, true);
    draw({&xyz, false, true, false}, height);
    pointer(centre, false);
    EXPECT_TRUE(draw({&xyz, false, true, false}, height)) << height;
  }
  // Three cards without a copy button: no answer at all, a solved one without values, and a
  // refused input. The card itself must still be recorded for each.
  for (const AnswerCardState& state : {AnswerCardState{nullptr, true, false, false}, AnswerCardState{&bare},
                                       AnswerCardState{&refused}}) {
    draw(state);
    EXPECT_NE(element("answer"), nullptr);
    EXPECT_EQ(element("copy_button"), nullptr);
  }
}

class PageModelFrames : public HeadlessUi {};

TEST_F(PageModelFrames, RowsAreRecordedAndAClickNamesTheCapability) {
  // Model and capability are taken from the index itself, so the test does not depend on which
  // ones the data lists first.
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
    // The rectangle is copied out of the list, since the frames that make the click clear it.
    if (name == "capability:" + first) row = rect;
  }
  // The header, the model and at least one capability row. It must hold before the first two names
  // are read by index.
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
  // An id that the index does not hold yields no capability and must not break the frame.
  frame([&] { EXPECT_FALSE(app_model_page(app_palette(false), "no such model", {ImVec2(10, 10), ImVec2(590, 490)}, elements)); });
}

class PageInputsFrames : public HeadlessUi {
 protected:
  // A slot in ImGui's KeysDown array. The test maps Enter to it itself, as no window backend runs
  // here to do so.
  static constexpr int k_enter = 301;
  ElementList elements;
  // The spec is passed by reference, so typed values stay in it from one frame to the next. The
  // focus applies to the one frame it is passed to.
  InputsCardDone draw(CapSpec& spec, const std::optional<std::string>& focus = std::nullopt) {
    elements.clear();
    std::optional<std::string> scroll;
    InputsCardDone done;
    frame([&] { done = app_inputs_card(app_palette(false), {ImVec2(10, 10), ImVec2(590, 490)}, spec, focus, scroll, elements); });
    return done;
  }
  bool recorded(const std::string& name) const {
    for (const auto& [n, r] : elements)
      if (n == name) return true;
    return false;
  }
};

TEST_F(PageInputsFrames, EnterInATextBoxComputesOnce) {
  ImGui::GetIO().KeyMap[ImGuiKey_Enter] = k_enter;
  std::optional<CapSpec> spec = data_capability_spec("orv_geodetic_to_ecef");
  ASSERT_TRUE(spec);
  EXPECT_EQ(draw(*spec, "lat").computes, 0);
  for (const char* name : {"inputs", "compute_button", "reset_button", "input:lat", "input:lon", "input:h"})
    EXPECT_TRUE(recorded(name)) << name;
  EXPECT_FALSE(recorded("find"));  // not a relation
  // A frame without a new focus request lets the box become active before a character is queued
  // for it.
  draw(*spec);
  ImGui::GetIO().AddInputCharacter('5');
  const InputsCardDone typed = draw(*spec);
  EXPECT_TRUE(typed.edited);
  EXPECT_EQ(typed.computes, 0);
  ImGui::GetIO().KeysDown[k_enter] = true;
  int computes = draw(*spec).computes;
  ImGui::GetIO().KeysDown[k_enter] = false;
  // Computes are added up over the frame with the key down and three after its release. The sum of
  // 1 rules out a repeat in any of them, whichever frame reports it.
  for (int i = 0; i < 3; ++i) computes += draw(*spec).computes;
  EXPECT_EQ(computes, 1);
  // The last character is enough to check, whatever the box held before the key was typed.
  EXPECT_EQ(spec->inputs[0].value.back(), '5');
}

TEST_F(PageInputsFrames, RelationGetsItsFindRowAndATargetOnlyFormSaysSo) {
  InputField only;
  only.symbol = "x";
  only.type = "number";
  CapSpec relation;
  relation.relation = true;
  relation.inputs = {only};
  draw(relation);
  EXPECT_TRUE(recorded("find"));
  EXPECT_TRUE(recorded("input:x"));
  // With x as the target there is nothing left to enter, so its row disappears although the spec
  // still lists it.
  relation.target = "x";
  draw(relation);
  EXPECT_FALSE(recorded("input:x"));  // the form's only input is the target
}

class PageReadingFrames : public HeadlessUi {};

TEST_F(PageReadingFrames, ChipsOrMenuAndTheirChoices) {
  auto hit = [](std::string key, std::string title, std::string model) {
    SearchHit h;
    h.key = std::move(key);
    h.title = std::move(title);
    h.model_id = std::move(model);
    h.model_display = "Other model";
    return h;
  };
  ReadAs reading;
  reading.hit = hit("orv_geodetic_to_ecef", "Geodetic to ECEF", "orvalis");
  // One alternative belongs to the page's own model and one to another, so both kinds get a chip.
  reading.alternatives = {hit("orv_ecef_to_geodetic", "ECEF to geodetic", "orvalis"), hit("phx_force", "Force", "physics")};
  reading.outcome = Outcome::Solved;
  reading.answered = true;
  const ReadingPage page{.model_id = "orvalis", .key = "orv_geodetic_to_ecef", .title = "Geodetic to ECEF",
                         .own_page = true};
  ElementList elements;
  ReadingAreaDone done;
  auto draw = [&] {
    elements.clear();
    frame([&] { done = app_reading_area(app_palette(false), "Geodetic to ECEF: lat = 45", Reading{reading}, page, elements); });
  };
  draw();
  std::map<std::string, PageRect> named(elements.begin(), elements.end());
  ASSERT_TRUE(named.count("reading:1") && named.count("reading:2"));
  EXPECT_FALSE(named.count("readings_menu"));
  const PageRect chip = named["reading:2"];
  const ImVec2 centre((chip.min.x + chip.max.x) / 2, (chip.min.y + chip.max.y) / 2);
  pointer(centre, true);
  draw();
  pointer(centre, false);
  draw();
  // The choice carries the same number as the chip's recorded name: "reading:2" gives 2.
  EXPECT_EQ(done.choice, 2u);
  EXPECT_FALSE(done.close);

  // Six more long titles make 2 + 6 = 8 alternatives, too many for a row of chips, so a menu takes
  // their place.
  for (int i = 0; i < 6; ++i)
    reading.alternatives.push_back(hit("x" + std::to_string(i), "A rather long capability title number " + std::to_string(i), "orvalis"));
  pointer(ImVec2(-1, -1), false);
  draw();
  // The map is built anew; adding to the old one would keep "reading:1" from the earlier frames.
  named = std::map<std::string, PageRect>(elements.begin(), elements.end());
  EXPECT_TRUE(named.count("readings_menu"));
  EXPECT_FALSE(named.count("reading:1"));
}

class PageAboutFrames : public HeadlessUi {};

TEST_F(PageAboutFrames, TopBarControlsAndTheirClicks) {
  ElementList elements;
  TopBarClick click = TopBarClick::None;
  const std::optional<std::string> title = "Geodetic to ECEF";
  auto draw = [&] {
    elements.clear();
    frame([&] {
      click = app_top_bar(app_palette(false), {.navigation_shown = true}, title, {ImVec2(0, 0), ImVec2(600, 500)},
                          elements);
    });
  };
  draw();
  // The positions are read once and serve all four clicks. That works because the title, the area
  // and the navigation state stay the same: a click is reported, not acted on.
  std::map<std::string, PageRect> named(elements.begin(), elements.end());
  for (const char* name : {"nav_button", "home_button", "theme_button", "about_button"})
    EXPECT_TRUE(named.count(name)) << name;
  EXPECT_LT(named["theme_button"].max.x, named["about_button"].min.x);
  const std::pair<const char*, TopBarClick> clicks[] = {{"theme_button", TopBarClick::Theme},
                                                        {"about_button", TopBarClick::About},
                                                        {"home_button", TopBarClick::Home},
                                                        {"nav_button", TopBarClick::Navigation}};
  for (const auto& [name, expected] : clicks) {
    const PageRect r = named[name];
    const ImVec2 centre((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    pointer(centre, true);
    draw();
    pointer(centre, false);
    draw();
    EXPECT_EQ(click, expected) << name;
  }
}

class PageLayoutTopBar : public HeadlessUi {};

TEST_F(PageLayoutTopBar, TheToggleAndTheMarkHaveNoFrame) {
  ElementList elements;
  frame([&] {
    app_top_bar(app_palette(false), {.navigation_shown = true}, std::string("Geodetic to ECEF"),
                {ImVec2(0, 0), ImVec2(600, 500)}, elements);
  });
  std::map<std::string, PageRect> named(elements.begin(), elements.end());
  // Points drawn in a frame's colour (the theme's or an outline button's) on or inside a control.
  const ImU32 frame_colours[] = {ImGui::GetColorU32(ImGuiCol_Border), app_palette(false)[PaletteColour::border]};
  // Counts the vertices in the window's draw list that have exactly a frame colour. The rectangle
  // is widened by 1 on each side, because an outline's vertices can lie just off the control's
  // edge.
  const auto frame_points = [&](const PageRect& r) {
    int points = 0;
    for (const ImDrawVert& v : ImGui::FindWindowByName("test")->DrawList->VtxBuffer)
      if (v.pos.x >= r.min.x - 1 && v.pos.x <= r.max.x + 1 && v.pos.y >= r.min.y - 1 && v.pos.y <= r.max.y + 1 &&
          std::find(std::begin(frame_colours), std::end(frame_colours), v.col) != std::end(frame_colours))
        ++points;
    return points;
  };
  // This also proves that the count can find a frame; without it the two zeros below would show
  // nothing.
  EXPECT_GT(frame_points(named["about_button"]), 0);  // an outline button keeps its frame
  EXPECT_EQ(frame_points(named["nav_button"]), 0);
  EXPECT_EQ(frame_points(named["home_button"]), 0);
}

TEST_F(PageAboutFrames, ContentsInTheirColumn) {
  // Starts as true, so the false expected below has to come from the call.
  bool closed = true;
  ImVec2 size;
  frame([&] {
    closed = app_about_contents(app_palette(false), Renderer::Glow);
    // Read inside the frame and straight after the call, because ImGui's item size refers to the
    // item submitted last.
    size = ImGui::GetItemRectSize();
  });
  EXPECT_FALSE(closed);
  EXPECT_FLOAT_EQ(size.x, 460);
  EXPECT_GT(size.y, 200);
}

}  // namespace
}  // namespace telvar::desktop
