// The navigation panel in the App's frames: the search field's keys and results, the overview row and
// the topic sections of the model tree with the reveal of an opened capability.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "data/model_index.h"
#include "diagnostics/identity.h"
#include "runner/registration.h"
#include "search/capability_search.h"

namespace telvar::desktop {
namespace {

std::string overview_text() {
  return fmt::format("Overview · {} capabilities", model::model_get().procedures.size());
}

class PageNavigationFrames : public testing::HeadlessApp {
 protected:
  // The App after its first frames, in which its panels find their places.
  App& started() {
    App& app = start();
    run_frame();
    run_frame();
    return app;
  }

  // Focuses the search field and types `text` into it. The checks read the record of the frame just
  // drawn.
  void type(const std::string& text) {
    app_->focus_search = true;
    run_frame();
    run_frame();
    ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
    run_frame();
  }

  const NavEntry* entry(std::string_view kind, std::string_view label) const {
    for (const NavEntry& e : app_->rects.nav_entries)
      if (e.kind == kind && e.label == label) return &e;
    return nullptr;
  }

  static constexpr int k_down = 264, k_enter = 257, k_escape = 256;
};

TEST_F(PageNavigationFrames, SearchKeysAndResults) {
  App& app = started();
  ASSERT_TRUE(app.rects.rectangles.count("search_box"));
  type("geodetic");
  EXPECT_EQ(app.search_text, "geodetic");
  const std::vector<SearchHit> hits = search_capabilities("geodetic", 60);
  ASSERT_GE(hits.size(), 3u);
  EXPECT_TRUE(app.rects.rectangles.count("result:1"));
  EXPECT_TRUE(app.rects.nav_entries.empty());  // no tree while searching

  press(k_down);
  press(k_down);
  EXPECT_EQ(app.search_selected, 2u);
  ImGui::GetIO().AddInputCharactersUTF8(" ");
  run_frame();
  EXPECT_EQ(app.search_selected, 0u);  // typing puts the highlight back on the first result
  press(k_down);
  press(k_enter);  // Choose 2, applied at the frame's end
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_EQ(app.cap_page()->key, search_capabilities("geodetic ", 60)[1].key);
  EXPECT_EQ(app.search_selected, 1u);
  EXPECT_TRUE(app.open_capability);  // the reveal waits until the tree shows again

  app.search_text.clear();  // as the Search action leaves it
  type("zzqqxx");
  EXPECT_FALSE(app.rects.rectangles.count("result:1"));  // "Nothing matches…" and no row
  press(k_escape);
  type("geodetic");
  click(app.rects.rectangles.at("result:3"));
  EXPECT_EQ(app.cap_page()->key, hits[2].key);
}

TEST_F(PageNavigationFrames, EscapeEmptiesTheSearch) {
  App& app = started();
  type("ellipsoid");
  ASSERT_FALSE(app.search_text.empty());
  key(k_escape, true);
  run_frame();
  key(k_escape, false);
  EXPECT_EQ(app.search_text, "");
  run_frame();
  EXPECT_NE(entry("overview", overview_text()), nullptr);  // the tree is back
}

TEST_F(PageNavigationFrames, TreeRevealsTheOpenedCapability) {
  App& app = started();
  const IndexModel& model = data_model_index().front();
  std::size_t topics = 0;
  for (const NavEntry& e : app.rects.nav_entries) {
    if (e.kind == "topic") {
      ++topics;
      EXPECT_EQ(e.open, 0);  // a new section starts closed
    }
  }
  EXPECT_EQ(topics, 14u);
  const NavEntry* overview = entry("overview", overview_text());
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(overview->target, std::string(k_model_id));

  // Opening a capability of the second topic opens that section, marks the row and keeps it in view.
  const IndexTopic& second = model.topics[1];
  const IndexCap& last = second.caps.back();
  app_open_capability(app, k_model_id, last.id, false);
  run_frame();
  run_frame();
  EXPECT_FALSE(app.open_capability);  // the request is taken
  ASSERT_NE(entry("topic", second.name), nullptr);
  EXPECT_EQ(entry("topic", second.name)->open, 1);
  const NavEntry* row = entry("capability", last.title);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->current && row->visible);
  EXPECT_EQ(row->target, std::string(k_model_id) + "/" + last.id);

  // Closed by hand, it stays closed when a capability of another topic is revealed.
  click(entry("topic", second.name)->rect);
  EXPECT_EQ(entry("topic", second.name)->open, 0);
  const IndexTopic& third = model.topics[2];
  app_open_capability(app, k_model_id, third.caps.front().id, false);
  run_frame();
  run_frame();
  EXPECT_EQ(entry("topic", second.name)->open, 0);
  EXPECT_EQ(entry("topic", third.name)->open, 1);

  // A click on a row opens its capability; one on the overview row goes home.
  click(entry("capability", third.caps.back().title)->rect);
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_EQ(app.cap_page()->key, third.caps.back().id);
  EXPECT_FALSE(app.open_capability);  // its row is in view: nothing to reveal
  click(entry("overview", overview_text())->rect);
  EXPECT_EQ(app.cap_page(), nullptr);
  EXPECT_EQ(app.open_model, std::string(k_model_id));
  EXPECT_EQ(app.open_capability, std::string());
}

}  // namespace
}  // namespace telvar::desktop
