// The central panel and the ask bar in the App's frames: what a capability page, the model page and the
// not-read banner record, the layout by width, what edits and clicks queue, and the ask box's keys.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "app_test_support.h"
#include "data/capability_spec.h"
#include "data/model_index.h"
#include "imgui_internal.h"

namespace telvar::desktop {
namespace {

constexpr std::string_view k_ecef = "orv_geodetic_to_ecef";
constexpr std::string_view k_ecef_question = "Geodetic to ECEF: lat = 45, lon = 10, h = 100 m, ellipsoid = WGS84";
constexpr int k_enter = 257, k_down = 264, k_up = 265;

class PageCentral : public testing::HeadlessApp {
 protected:
  App& open_ecef() {
    LaunchOptions options;
    options.open = fmt::format("{}/{}", k_model_id, k_ecef);
    App& app = start(options);
    EXPECT_TRUE(frames_until_idle());
    for (int i = 0; i < 3; ++i) run_frame();  // the ask bar takes its height, the page settles
    return app;
  }
  // What the frame drawn last recorded.
  bool recorded(std::string_view name) const { return app_->rects.rectangles.contains(name); }
  UiRect rect(std::string_view name) const {
    const auto found = app_->rects.rectangles.find(name);
    return found != app_->rects.rectangles.end() ? found->second : UiRect{};
  }
  bool ask_box_focused() const { return app_->ask_box_id != 0 && ImGui::GetActiveID() == app_->ask_box_id; }
};

TEST_F(PageCentral, GeodeticToEcefPageRecordsItsElementsAndShowsXYZInMetres) {
  ImGui::GetIO().DisplaySize = ImVec2(1600, 1200);
  App& app = open_ecef();
  const CapPage* page = app.cap_page();
  ASSERT_NE(page, nullptr);
  for (const char* name : {"content", "answer", "copy_button", "inputs", "compute_button", "reset_button",
                           "input:lat", "input:lon", "input:h", "input:ellipsoid", "ask_box", "ask_button",
                           "capability_name", "figures", "explanation"})
    EXPECT_TRUE(recorded(name)) << name;
  EXPECT_EQ(app.last_rects.layout_name, "wide");
  EXPECT_TRUE(app.last_rects.scroll_offsets.contains("answer"));
  EXPECT_TRUE(app.last_rects.scroll_offsets.contains("inputs"));

  ASSERT_TRUE(page->answer);
  EXPECT_TRUE(page->answer->solved);
  std::vector<std::string> names;
  for (const ValueView& value : page->answer->values) {
    names.push_back(value.name);
    EXPECT_EQ(value.unit, "m") << value.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"X", "Y", "Z"}));

  // The panels stand where the wide layout puts them: answer over inputs on the left, figures over
  // the explanation on the right, all inside the central panel and above the ask bar.
  const UiRect content = rect("content"), answer = rect("answer"), inputs = rect("inputs"),
               figures = rect("figures"), explanation = rect("explanation"), ask = rect("ask_box");
  EXPECT_EQ(inputs.top, answer.bottom + 14);
  EXPECT_EQ(inputs.left, answer.left);
  EXPECT_EQ(figures.left, answer.right + 14);
  EXPECT_EQ(explanation.top, figures.bottom + 14);
  EXPECT_LE(inputs.bottom, content.bottom);
  EXPECT_LE(content.bottom, ask.top);
  EXPECT_LT(rect("capability_name").bottom, answer.top);
}

TEST_F(PageCentral, LayoutByTheCentralAreaAndItsTabs) {
  struct Case {
    float width, height;
    const char* layout;
    std::vector<const char*> tabs;
  };
  App& app = open_ecef();
  ASSERT_FALSE(app.cap_page()->figures.empty());
  app.nav_shown = 0;  // the central area is the window less the panel's margins, 18 points a side
  const std::vector<const char*> narrow_tabs{"tab:inputs", "tab:figures", "tab:explanation"};
  const std::vector<const char*> right_tabs{"tab:figures", "tab:explanation"};
  const Case cases[] = {
      {915, 1200, "narrow", narrow_tabs},
      {916, 1200, "wide", {}},
      {1600, 1200, "wide", {}},
      {700, 900, "narrow", narrow_tabs},
      {1320, 760, "wide, figures and explanation as tabs", right_tabs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} x {}", c.width, c.height));
    ImGui::GetIO().DisplaySize = ImVec2(c.width, c.height);
    for (int i = 0; i < 12; ++i) run_frame();  // past the navigation's slide
    EXPECT_EQ(app.rects.layout_name, c.layout);
    for (const char* tab : narrow_tabs)
      EXPECT_EQ(recorded(tab), std::find(c.tabs.begin(), c.tabs.end(), std::string_view(tab)) != c.tabs.end()) << tab;
    EXPECT_TRUE(recorded("answer"));
    EXPECT_TRUE(recorded("inputs"));
    // Beside the inputs, the figures panel takes the place of the explanation's tab while its own is chosen.
    EXPECT_EQ(recorded("explanation"), c.tabs.empty());
    EXPECT_EQ(recorded("figures"), c.tabs != narrow_tabs);
  }

  // The right-hand tabs: the explanation's chip shows the explanation instead of the figures.
  click("tab:explanation");
  run_frame();
  EXPECT_EQ(app.cap_page()->right_tab, 1);
  EXPECT_TRUE(recorded("explanation"));
  EXPECT_FALSE(recorded("figures"));

  ImGui::GetIO().DisplaySize = ImVec2(700, 900);
  for (int i = 0; i < 3; ++i) run_frame();
  // In the narrow layout the chosen tab takes the inputs' place.
  click("tab:explanation");
  run_frame();
  EXPECT_EQ(app.cap_page()->tab, 2);
  EXPECT_TRUE(recorded("explanation"));
  EXPECT_FALSE(recorded("inputs"));
  click("tab:inputs");
  run_frame();
  EXPECT_EQ(app.cap_page()->tab, 0);
  EXPECT_TRUE(recorded("input:lat"));
}

TEST_F(PageCentral, AnEditStampsTheEditTimeAndComputesOnceLaterAndComputeClicksQueueCompute) {
  App& app = open_ecef();
  const std::uint64_t job = app.compute_job;
  EXPECT_FALSE(app.cap_page()->edited);
  app.focus_input = "lat";
  run_frame();
  EXPECT_FALSE(app.focus_input);  // taken by the page's frame
  run_frame();
  ImGui::GetIO().AddInputCharacter('1');
  run_frame();
  EXPECT_TRUE(app.cap_page()->edited);
  EXPECT_TRUE(app.edit_time);
  EXPECT_EQ(app.cap_page()->spec.inputs.front().value.back(), '1');
  EXPECT_EQ(app.compute_job, job);
  ASSERT_TRUE(frames_until([&] { return app.compute_job != job; }));
  EXPECT_EQ(app.compute_job, job + 1);
  ASSERT_TRUE(frames_until_idle());

  run_frame();
  click("compute_button");
  EXPECT_EQ(app.compute_job, job + 2);
  ASSERT_TRUE(frames_until_idle());

  // Enter in a text box computes once: the box's own Enter, not the frame's Enter of no focused widget.
  app.focus_input = "lon";
  run_frame();
  run_frame();
  ASSERT_NE(ImGui::GetActiveID(), 0u);
  press(k_enter);
  run_frame();
  EXPECT_EQ(app.compute_job, job + 3);
  ASSERT_TRUE(frames_until_idle());
}

// A value set by an action into the box the person is editing shows there and stays: the toolkit's own
// copy of the text must not write the old text back.
TEST_F(PageCentral, ASetValueReachesTheBoxBeingEdited) {
  App& app = open_ecef();
  app.focus_input = "lon";
  run_frame();
  run_frame();
  ASSERT_NE(ImGui::GetActiveID(), 0u);
  const std::uint64_t job = app.compute_job;
  app.actions.push_back(act::Set{"lon", "12.5", std::nullopt});
  app.actions.push_back(act::Compute{});
  for (int i = 0; i < 3; ++i) run_frame();
  ASSERT_NE(ImGui::GetActiveID(), 0u);  // still being edited
  const auto lon = std::find_if(app.cap_page()->spec.inputs.begin(), app.cap_page()->spec.inputs.end(),
                                [](const InputField& f) { return f.symbol == "lon"; });
  ASSERT_NE(lon, app.cap_page()->spec.inputs.end());
  EXPECT_EQ(lon->value, "12.5");
  EXPECT_EQ(app.compute_job, job + 1);  // the action's compute only: the box saw no edit of its own
  ASSERT_TRUE(frames_until_idle());
}

TEST_F(PageCentral, EnterInTheAskBoxAsksOnceABlankBoxNothing) {
  App& app = start();
  ASSERT_TRUE(frames_until([&] { return ask_box_focused(); }, 5));
  EXPECT_FALSE(app.focus_ask);

  app.ask_text = "   ";
  press(k_enter);
  EXPECT_EQ(app.reading_job, 0u);
  EXPECT_EQ(app.ask_text, "   ");  // stays in the box, no line break added
  EXPECT_TRUE(app.history.empty());

  app.ask_text = std::string(k_ecef_question);
  press(k_enter);
  EXPECT_EQ(app.reading_job, 1u);
  EXPECT_EQ(app.history, std::vector<std::string>{std::string(k_ecef_question)});
  EXPECT_EQ(app.ask_text, "");

  // The question opens its capability with the reading shown above the panels.
  ASSERT_TRUE(frames_until([&] {
    const CapPage* page = app.cap_page();
    return page != nullptr && !page->computing && !app.reading_busy && app.last_rects.rectangles.contains("reading");
  }));
  EXPECT_EQ(app.cap_page()->key, k_ecef);
  EXPECT_TRUE(recorded("capability_name"));
  EXPECT_LT(rect("capability_name").bottom, rect("reading").top);
  EXPECT_LT(rect("reading").bottom, rect("answer").top);
}

TEST_F(PageCentral, AQuestionAskedAtStartShowsTheWholePage) {
  ImGui::GetIO().DisplaySize = ImVec2(1600, 1200);
  LaunchOptions options;
  options.ask = std::string(k_ecef_question);
  App& app = start(options);
  ASSERT_TRUE(frames_until([&] {
    const CapPage* page = app.cap_page();
    return page != nullptr && page->answer && !page->computing && !app.reading_busy;
  }));
  for (int i = 0; i < 12; ++i) run_frame();  // past the navigation's slide
  EXPECT_EQ(app.rects.layout_name, "wide");
  for (const char* name : {"top_bar", "navigation", "ask_box", "reading", "capability_name", "answer", "inputs",
                           "figures", "explanation"})
    EXPECT_TRUE(recorded(name)) << name;
  for (const InputField& field : app.cap_page()->spec.inputs) EXPECT_FALSE(field.value.empty()) << field.symbol;
}

// A question read only in part: its note stays over the worked example and the incomplete form, and
// goes once the person's own values are SOLVED.
TEST_F(PageCentral, TheIncompleteReadingsNoteGoesOnceThePersonsValuesSolve) {
  ImGui::GetIO().DisplaySize = ImVec2(1600, 1200);
  LaunchOptions options;
  options.ask = "Moran's I: y = [8, 6, 6, 3, 2, 1]";
  App& app = start(options);
  ASSERT_TRUE(frames_until([&] { return app.reading && app.cap_page() && app.cap_page()->answer; }));
  ASSERT_TRUE(frames_until_idle());
  run_frame();
  CapPage& page = *app.cap_page();
  const auto* read = std::get_if<ReadAs>(&*app.reading);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->outcome, Outcome::NeedsInput);
  EXPECT_NE(read->message.find("could not be read completely"), std::string::npos);
  EXPECT_TRUE(recorded("reading_message"));
  EXPECT_FALSE(page.answer->solved);
  // The person gives what was missing from the worked example's own values.
  const CapSpec example = *data_capability_spec(page.key);
  for (const InputField& field : example.inputs) {
    const auto now = std::find_if(page.spec.inputs.begin(), page.spec.inputs.end(),
                                  [&](const InputField& f) { return f.symbol == field.symbol; });
    if (now != page.spec.inputs.end() && now->value.empty())
      app.actions.push_back(act::Set{field.symbol, field.value, field.unit});
  }
  app.actions.push_back(act::Compute{});
  run_frame();
  ASSERT_TRUE(frames_until_idle());
  run_frame();
  ASSERT_TRUE(page.answer->solved) << page.answer->message;
  EXPECT_FALSE(recorded("reading_message"));
  EXPECT_TRUE(recorded("reading"));  // the question itself stays
}

// The reading area shows on the page that the marker names when the reading was read as that page or
// lists it among its alternatives.
TEST_F(PageCentral, TheReadingAreaShowsOnThePageItConcerns) {
  struct Case {
    const char* hit;
    const char* alternative;
    const char* marker;
    bool shown;
  };
  const Case cases[] = {
      {"orv_geodetic_to_ecef", "orv_geodesic_destination", "orv_geodetic_to_ecef", true},
      {"orv_geodesic_destination", "orv_geodetic_to_ecef", "orv_geodetic_to_ecef", true},
      {"orv_geodesic_destination", "orv_geodetic_to_ecef", "orv_geodesic_destination", false},
      {"orv_geodetic_to_ecef", "orv_geodesic_destination", nullptr, false},
  };
  App& app = start();
  app_open_capability(app, k_model_id, k_ecef, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} {}", c.hit, c.alternative, c.marker ? c.marker : "none"));
    ReadAs read;
    read.hit = SearchHit{c.hit, c.hit, "", "", k_model_id};
    read.alternatives.push_back(SearchHit{c.alternative, c.alternative, "", "", k_model_id});
    app.reading = Reading{read};
    app.read_question = "the question";
    if (c.marker) app.reading_marker = std::pair{std::string(k_model_id), std::string(c.marker)};
    else app.reading_marker.reset();
    run_frame();
    EXPECT_EQ(recorded("reading"), c.shown);
    EXPECT_EQ(recorded("reading:1"), c.shown);  // the other reading's chip
  }
}

TEST_F(PageCentral, ArrowsStepThroughTheHistoryInTheAskBox) {
  App& app = start();
  app.history = {"A", "B", "C"};
  ASSERT_TRUE(frames_until([&] { return ask_box_focused(); }, 5));
  std::vector<std::string> shown;
  for (int k : {k_up, k_up, k_up, k_up, k_down, k_down, k_down}) {
    press(k);
    shown.push_back(app.ask_text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"C", "B", "A", "A", "B", "C", ""}));
  EXPECT_FALSE(app.history_cursor);
}

TEST_F(PageCentral, HomeShowsTheModelPageAndARowOpensItsCapability) {
  App& app = start();
  for (int i = 0; i < 3; ++i) run_frame();
  EXPECT_TRUE(recorded("model_header"));
  EXPECT_TRUE(recorded("model"));
  EXPECT_EQ(app.last_rects.layout_name, "");
  const IndexModel* model = index_find_model(data_model_index(), k_model_id);
  ASSERT_NE(model, nullptr);
  const std::string first = model->topics.front().caps.front().id;
  // A scroll request for the model page's topics moves them.
  app.scroll_request = ScrollRequest{"model", 2, 0};
  for (int i = 0; i < 3; ++i) run_frame();
  EXPECT_GT(app.rects.scroll_offsets.at("model"), 0);
  app.scroll_request = ScrollRequest{"model", 1, 0};
  for (int i = 0; i < 3; ++i) run_frame();
  EXPECT_EQ(app.rects.scroll_offsets.at("model"), 0);
  click("capability:" + first);
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_EQ(app.cap_page()->key, first);
  EXPECT_TRUE(frames_until_idle());
}

TEST_F(PageCentral, TheNotReadBannerShowsItsClosestCapabilitiesAndAChipOpensOne) {
  App& app = start();
  const IndexModel* model = index_find_model(data_model_index(), k_model_id);
  ASSERT_NE(model, nullptr);
  std::vector<SearchHit> closest;
  for (const IndexCap& cap : model->topics.front().caps) {
    if (closest.size() == 2) break;
    closest.push_back(SearchHit{cap.id, cap.title, model->topics.front().name, model->display, model->id});
  }
  ASSERT_EQ(closest.size(), 2u);
  app.read_question = "how heavy is a cloud";
  app.not_read = NotReadBanner{"Nothing in this model reads this question.", closest};
  app_open_capability(app, k_model_id, closest[0].key, true);
  ASSERT_TRUE(frames_until_idle());
  run_frame();
  for (const char* name : {"not_read", "closest:1", "closest:2", "capability_name", "answer"})
    EXPECT_TRUE(recorded(name)) << name;
  EXPECT_LT(rect("not_read").bottom, rect("capability_name").top);

  click("closest:2");
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_EQ(app.cap_page()->key, closest[1].key);
  EXPECT_TRUE(app.not_read);  // the banner stays
  EXPECT_TRUE(frames_until_idle());
}

}  // namespace
}  // namespace telvar::desktop
