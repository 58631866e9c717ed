// The reading area's texts and choices, the navigation's search keys and tree, the model page and the
// top bar with its About window, on hand-built readings and on this program's model index.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/model_page.h"
#include "app/navigation_panel.h"
#include "app/reading_area.h"
#include "app/top_bar.h"
#include "compute/answer_view.h"
#include "data/model_index.h"
#include "runner/registration.h"

namespace telvar::desktop {
namespace {

// Checks the functions that turn readings, search keys and the model index into the texts, choices
// and column counts of the pages, without starting the app or drawing a frame. The reading tests
// share one hand-built reading, which each takes as a fresh copy and alters step by step, so the
// order of lines within a test matters. The navigation, model page and About tests take their
// expected capability counts from the registered procedures and compare them with what the index
// yields. Cases sit close to the limits, where a changed comparison or constant shows first.
SearchHit hit(std::string key, std::string title, std::string model = "orvalis") {
  SearchHit h;
  h.key = std::move(key);
  h.title = std::move(title);
  h.model_id = std::move(model);
  // Tests h.model_id, because model has already been moved from at this point.
  h.model_display = h.model_id == "orvalis" ? "Orvalis" : "Other model";
  return h;
}

// The values cover a trailing ".0" with and without a minus sign, a whole number with a unit, and
// a real fraction. One alternative is from the reading's own model and one from another, which the
// chip label test relies on.
ReadAs reading_of_ecef() {
  ReadAs r;
  r.hit = hit("orv_geodetic_to_ecef", "Geodetic to ECEF");
  r.values = {{"lat", "45.0", ""}, {"h", "100", "m"}, {"x", "-12.0", ""}, {"y", "1.05", ""}};
  r.alternatives = {hit("orv_ecef_to_geodetic", "ECEF to geodetic"), hit("phx_force", "Force", "physics")};
  r.outcome = Outcome::Solved;
  r.answered = true;
  return r;
}

TEST(PageReading, LabelOfTheReadingRow) {
  // "Closest match" needs three things at once: the reading's own page, no answer, and an outcome
  // that is absent, NeedsInput or Ambiguous. The later rows each break one of these and get "Read
  // as".
  struct Case {
    std::optional<Outcome> outcome;
    bool answered, own_page;
    const char* label;
  } cases[] = {
      {std::nullopt, false, true, "Closest match"},        {Outcome::NeedsInput, false, true, "Closest match"},
      {Outcome::Ambiguous, false, true, "Closest match"}, {Outcome::NeedsInput, true, true, "Read as"},
      {Outcome::NeedsInput, false, false, "Read as"},    {Outcome::Solved, false, true, "Read as"},
      {Outcome::InvalidInput, false, true, "Read as"},
  };
  for (const Case& c : cases) {
    ReadAs r = reading_of_ecef();
    r.outcome = c.outcome;
    r.answered = c.answered;
    // The outcome is optional, so it is dereferenced for the failure text only when set.
    EXPECT_EQ(app_reading_label(r, c.own_page), c.label) << (c.outcome ? outcome_word(*c.outcome) : "none") << c.answered << c.own_page;
  }
}

TEST(PageReading, ValuesAndMessage) {
  ReadAs r = reading_of_ecef();
  // A trailing ".0" is dropped, so 45.0 becomes 45, while 1.05 keeps its digits; a unit follows
  // its number only where there is one.
  EXPECT_EQ(app_reading_values_text(r, true), "with lat = 45, h = 100 m, x = -12, y = 1.05");
  EXPECT_EQ(app_reading_values_text(r, false), "(your choice)");
  // Lettered nodes read as numbers are named beside the values they became.
  r.node_numbering = "A = 0, B = 1";
  EXPECT_EQ(app_reading_values_text(r, true), "with lat = 45, h = 100 m, x = -12, y = 1.05 (nodes A = 0, B = 1)");
  r.node_numbering.clear();
  r.values.clear();
  // Without values the whole text is empty, with no stray "with".
  EXPECT_EQ(app_reading_values_text(r, true), "");
  // Only a plain number loses its ".0": an exponent form is left as it is, and ".0" stays because
  // nothing would remain of it.
  EXPECT_EQ(app_trim_point_zero("1e5.0"), "1e5.0");
  EXPECT_EQ(app_trim_point_zero(".0"), ".0");

  r.answered = false;
  r.message = "Give h.";
  AnswerView unsolved;
  // The spaces and line break differ from r.message on purpose: the comparison has to ignore them
  // for the message to count as already shown.
  unsolved.message = "  Give h.\n";
  // The copy keeps the same message, so the worked example's case below proves that matching text
  // alone does not hide the reading's message.
  AnswerView solved = unsolved;
  solved.solved = true;
  const ReadingPage own{.own_page = true};
  EXPECT_TRUE(app_reading_message_shown(r, own));
  // the answer card shows it already
  EXPECT_FALSE(app_reading_message_shown(r, {.answer = &unsolved, .own_values = true, .own_page = true}));
  // the worked example's answer
  EXPECT_TRUE(app_reading_message_shown(r, {.answer = &solved, .own_values = false, .own_page = true}));
  // solved from the person's values
  EXPECT_FALSE(app_reading_message_shown(r, {.answer = &solved, .own_values = true, .own_page = true}));
  EXPECT_FALSE(app_reading_message_shown(r, ReadingPage{}));  // after switching
  // Once answered, the message is hidden even on the page where it was shown at first.
  r.answered = true;
  EXPECT_FALSE(app_reading_message_shown(r, own));
}

TEST(PageReading, OtherReadingsAsChipsOrMenu) {
  const ReadAs r = reading_of_ecef();
  const Reading read{r};
  // On its own page: the alternatives; after switching to one, the reading's own capability first.
  std::vector<std::string> keys;
  // The keys are collected in sequence, so the comparison checks order as well as content.
  for (const SearchHit* h : app_other_readings(read, "orvalis", "orv_geodetic_to_ecef")) keys.push_back(h->key);
  EXPECT_EQ(keys, (std::vector<std::string>{"orv_ecef_to_geodetic", "phx_force"}));
  keys.clear();
  // The capability now open drops out of the list, and the reading's own one takes the place
  // before the remaining alternative.
  for (const SearchHit* h : app_other_readings(read, "orvalis", "orv_ecef_to_geodetic")) keys.push_back(h->key);
  EXPECT_EQ(keys, (std::vector<std::string>{"orv_geodetic_to_ecef", "phx_force"}));

  EXPECT_EQ(app_reading_chip_label(r.alternatives[0], "orvalis"), "ECEF to geodetic");
  // The model's display name is added only when the hit belongs to a model other than the one
  // passed in.
  EXPECT_EQ(app_reading_chip_label(r.alternatives[1], "orvalis"), "Force · Other model");
  // Labels of 16 and 19 characters: 7 x 35 + 2 x 34 = 313 points, with 120 to spare.
  const std::vector<std::string> labels{"ECEF to geodetic", "Force · Other model"};
  EXPECT_TRUE(app_reading_chips_fit(433, labels));
  EXPECT_FALSE(app_reading_chips_fit(432.9f, labels));
  // Each É takes two bytes in UTF-8. Five characters need 120 + 35 + 34 = 189 points, exactly the
  // width given; counting ten bytes would need 224 and fail.
  EXPECT_TRUE(app_reading_chips_fit(120 + 7 * 5 + 34, {"ÉÉÉÉÉ"}));  // characters, not bytes
  EXPECT_EQ(app_reading_menu_text(3), "3 more ▾");
}

TEST(PageNavigation, SearchKeys) {
  // The highlight counts from 0 but choose counts from 1, so Enter on highlight 1 gives 2. Down is
  // applied before up: from 4 of 5, down stops at 4 and up then gives 3, where the reverse order
  // would end at 4. Enter acts on the highlight after the move, and chooses nothing when that lies
  // outside the results, as with 0 of 0 or 3 of 3.
  struct Case {
    std::size_t selected, hits;
    NavSearchKeys keys;
    std::size_t then;
    std::optional<std::size_t> choose;
  } cases[] = {
      {2, 5, {.text_changed = true}, 0, std::nullopt},  // typing resets the highlight
      {0, 5, {.down = true}, 1, std::nullopt},
      {4, 5, {.down = true}, 4, std::nullopt},          // the last result stays highlighted
      {4, 5, {.down = true, .up = true}, 3, std::nullopt},
      {2, 5, {.down = true, .up = true}, 2, std::nullopt},
      {0, 5, {.up = true}, 0, std::nullopt},
      {1, 3, {.enter_left_field = true}, 1, 2},
      {0, 0, {.enter_left_field = true}, 0, std::nullopt},
      {3, 3, {.enter_left_field = true}, 3, std::nullopt},
      {0, 1, {.down = true, .enter_left_field = true}, 0, 1},
  };
  for (const Case& c : cases) {
    const NavSearchStep step = app_nav_search_step(c.selected, c.hits, c.keys);
    EXPECT_EQ(step.selected, c.then) << c.selected << " of " << c.hits;
    EXPECT_EQ(step.choose, c.choose) << c.selected << " of " << c.hits;
    EXPECT_FALSE(step.clear_search);
  }
  // The step only reports that the search is to be cleared; it is given no text, so emptying the
  // field is left to its caller.
  EXPECT_TRUE(app_nav_search_step(0, 3, {.escape = true}).clear_search);
}

TEST(PageNavigation, ModelTreeOfThisModel) {
  const std::vector<IndexModel>& index = data_model_index();
  ASSERT_EQ(index.size(), 1u);
  const IndexModel& model = index.front();
  EXPECT_EQ(app_nav_overview_text(model),
            fmt::format("Overview · {} capabilities", model::model_get().procedures.size()));
  // Stops the test here if there are fewer than two topics, since topics[1] is indexed below.
  ASSERT_GE(model.topics.size(), 2u);
  const std::string revealed = model.topics[1].caps.front().id;
  // Only the topic that holds the revealed capability opens; the others keep their state.
  EXPECT_TRUE(app_nav_topic_revealed(model.id, revealed, model.id, model.topics[1]));
  EXPECT_FALSE(app_nav_topic_revealed(model.id, revealed, model.id, model.topics[0]));
  // An empty capability id means that nothing is to be revealed.
  EXPECT_FALSE(app_nav_topic_revealed(model.id, "", model.id, model.topics[1]));
  // The capability id matches here, so the model id must be compared too.
  EXPECT_FALSE(app_nav_topic_revealed("other", revealed, model.id, model.topics[1]));
}

TEST(PageModel, CountsAndColumns) {
  // The topic count and version are written out here and again in the About test, so a change to
  // either in the index means editing both. The capability count follows the registry.
  EXPECT_EQ(app_model_counts_line(data_model_index().front()),
            fmt::format("{} capabilities in 14 topics · version 1.5.0", model::model_get().procedures.size()));
  // The pairs sit on both sides of each step: two columns from 686, three from 1026, and no fourth
  // however wide the page.
  const std::pair<float, std::size_t> columns[] = {{100, 1}, {685.9f, 1}, {686, 2}, {1025, 2}, {1026, 3}, {4000, 3}};
  for (const auto& [width, n] : columns) EXPECT_EQ(app_model_page_columns(width), n) << width;
}

TEST(PageAbout, TopBarAndAboutTexts) {
  EXPECT_EQ(app_theme_switch_label(false), "☾  Dark");
  EXPECT_EQ(app_theme_switch_label(true), "☀  Light");
  EXPECT_EQ(app_nav_toggle_hover(true), "Hide the navigation");
  EXPECT_EQ(app_nav_toggle_hover(false), "Show the navigation");
  EXPECT_EQ(app_top_bar_title_width(1000), 790);
  // At 1000 the title gets 210 less than the full width; taking the same from 100 would go below
  // zero, so a minimum of 60 applies.
  EXPECT_EQ(app_top_bar_title_width(100), 60);

  const std::string counts = app_about_counts_line(data_model_index());
  const std::string head =
      fmt::format("{} capabilities in 14 topics (model version 1.5.0). ", model::model_get().procedures.size());
  // Only the beginning is compared, which leaves the wording of the closing sentence free to
  // change.
  EXPECT_EQ(counts.substr(0, head.size()), head);
  EXPECT_GT(counts.size(), head.size());  // and a sentence of its own
  // With more than one model the line switches to totals without topics or version: 1000 + 234 + 0
  // capabilities, grouped by thousands, and the empty model still counts as one of the 2.
  IndexModel big;
  big.topics.resize(2);
  big.topics[0].caps.resize(1000);
  big.topics[1].caps.resize(234);
  EXPECT_EQ(app_about_counts_line({big, IndexModel{}}), "2 models, 1,234 capabilities.");

  EXPECT_EQ(app_about_renderer_line(Renderer::Glow, Renderer::Glow), "Drawn with OpenGL (glow).");
  // The differing arguments show their roles: the first gives the name, "none" when absent, and
  // the second the word in brackets.
  EXPECT_EQ(app_about_renderer_line(std::nullopt, Renderer::Vulkan), "Drawn with none (vulkan).");
  EXPECT_EQ(app_about_renderer_line(Renderer::Gl, Renderer::Gl), "Drawn with OpenGL ES (gl).");
  EXPECT_EQ(app_about_renderer_line(Renderer::Dx12, Renderer::Dx12), "Drawn with Direct3D 12 (dx12).");
}

}  // namespace
}  // namespace telvar::desktop
