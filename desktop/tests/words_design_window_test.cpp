// The sentence reader's view of the window: read from the window's own state, it holds what the
// window's snapshot tells scripts; a sentence planned on a copy of it leaves the copy as the window is
// once the planned actions run.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "action/state_snapshot.h"
#include "app/action.h"
#include "app/app.h"
#include "app_test_support.h"
#include "automation/intent_view.h"
#include "intent/intent_screen.h"
#include "intent/intent_sentence.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessApp;

// What a reader reads of the record, one line per part.
std::string view_text(const IntentScreen& s) {
  std::string text = fmt::format("view {} | open {} | name {} | find {} | tab {} {} | banner {} | dark {}\n", s.view,
                                 s.capability_open.value_or("-"), s.capability_name, s.find_shown, s.tab_shown, s.tab,
                                 s.banner_shown, s.dark);
  for (const IntentField& f : s.fields)
    text += fmt::format("field {} = {} [{}] {} {} ({})\n", f.symbol, f.value, f.unit, f.type, f.has_unit,
                        fmt::join(f.choices, ","));
  text += fmt::format("answer {} {}\n", s.answer_state, s.answer_message);
  for (const IntentAnswerValue& v : s.answer_values) text += fmt::format("value {} = {} {} ({})\n", v.symbol, v.value, v.unit, v.meaning);
  text += fmt::format("figures {} one at a time {} current {} enlarged {}\n", fmt::join(s.figure_titles, "; "),
                      s.figures_one_at_a_time, s.current_figure.value_or(0), s.enlarged_figure.value_or(0));
  text += fmt::format("search {} ({} results) | version {} | path {}\n", s.search_text, s.search_results.size(),
                      s.app_version, fmt::join(s.path_names, " > "));
  return text;
}

std::string fields_text(const IntentScreen& s) {
  std::string text;
  for (const IntentField& f : s.fields) text += fmt::format("{} = {} [{}]; ", f.symbol, f.value, f.unit);
  return text;
}

class WordsDesignWindowView : public HeadlessApp {
 protected:
  App& open(std::string_view key) {
    App& app = start();
    app_open_capability(app, k_model_id, key, true);
    EXPECT_TRUE(frames_until_idle()) << key;
    run_frame();
    return app;
  }
  IntentScreen from_snapshot() { return intent_screen_from_snapshot(action_state_snapshot(*app_, *context_)); }
};

// The record read from the window holds what its snapshot tells a script, and the page's form.
TEST_F(WordsDesignWindowView, TheRecordHoldsWhatTheSnapshotShows) {
  for (const std::string_view key : {"orv_geodesic_destination", "orv_kernel_density", "orv_web_map_tile"}) {
    App& app = open(key);
    const IntentScreen read = action_intent_screen(app);
    EXPECT_EQ(view_text(read), view_text(from_snapshot())) << key;
    ASSERT_TRUE(read.form) << key;
    EXPECT_EQ(read.form->key, key);
  }
  App& app = start();
  run_frame();
  EXPECT_EQ(view_text(action_intent_screen(app)), view_text(from_snapshot()));
  EXPECT_FALSE(action_intent_screen(app).form);
}

// Each sentence is planned on the record of the window; the planned actions, applied to the record as
// the reader applies them and to the window as a step applies them, leave the same inputs.
TEST_F(WordsDesignWindowView, APlannedSetLeavesTheCopyAsTheWindow) {
  struct Case {
    const char* key;
    const char* sentence;
  };
  const Case cases[] = {
      {"orv_geodesic_destination", "set the distance to 2000 km and the azimuth to 30"},
      {"orv_geodesic_destination", "set distance 5km"},
      {"orv_geodesic_destination", "use GRS80 instead of WGS84"},
      {"orv_kernel_density", "set the kernel to UNIFORM"},
      {"orv_web_map_tile", "zoom in"},
      {"orv_utm_zone", "set lat to 60.39 and lon to 5.32"},
  };
  for (const Case& c : cases) {
    App& app = open(c.key);
    IntentScreen copy = action_intent_screen(app);
    auto reading = intent_read_sentence(c.sentence, copy);
    ASSERT_TRUE(reading) << c.sentence << ": " << reading.error();
    ASSERT_FALSE(reading->actions.empty()) << c.sentence;
    for (const Action& action : reading->actions) {
      intent_apply_action(copy, action);
      const auto applied = action_apply_ui(app, action);
      ASSERT_TRUE(applied) << c.sentence << ": " << applied.error();
    }
    ASSERT_TRUE(frames_until_idle()) << c.sentence;
    EXPECT_EQ(fields_text(copy), fields_text(action_intent_screen(app))) << c.key << ": " << c.sentence;
  }
}

}  // namespace
}  // namespace telvar::desktop
