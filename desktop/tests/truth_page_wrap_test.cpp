// The wrapped lines of real pages: every text the panels wrap, on the capability pages at the window
// sizes people use, breaks only at blanks and after item commas, never inside a number.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/answer_panel.h"
#include "app/line_breaks.h"
#include "app_test_support.h"
#include "data/catalog.h"
#include "data/model_index.h"
#include "diagnostics/identity.h"
#include "test_paths.h"

namespace telvar::desktop {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool in_number(char c) { return is_digit(c) || c == '.'; }

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t feed; (feed = text.find('\n', start)) != std::string::npos; start = feed + 1)
    lines.push_back(text.substr(start, feed - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Where the lines of `record` break its text inside a number ("109." then "167]"), as the two lines;
// "" when nowhere. Lines are the text with blanks dropped at breaks and a cut piece ending in "…".
std::string break_inside_number(const WrappedTextRecord& record) {
  constexpr std::string_view k_ellipsis = "\xE2\x80\xA6";
  const std::string& text = record.text;
  const std::vector<std::string> lines = split_lines(record.lines);
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    const bool cut = line.ends_with(k_ellipsis) && text.compare(at, line.size(), line) != 0;
    if (cut) line.remove_suffix(k_ellipsis.size());
    if (text.compare(at, line.size(), line) != 0) return "lines that are not the text's: " + lines[i];
    at += line.size();
    if (cut)
      while (at < text.size() && !is_blank(text[at])) ++at;  // the rest of the cut piece
    if (i + 1 == lines.size()) break;
    if (at > 0 && at < text.size() && !is_blank(text[at])) {
      const char left = text[at - 1], right = text[at];
      const bool grouping = left == ',' && at >= 2 && is_digit(text[at - 2]) && is_digit(right);
      if ((in_number(left) && in_number(right)) || grouping) return lines[i] + " | " + lines[i + 1];
    }
    while (at < text.size() && is_blank(text[at])) ++at;
  }
  return {};
}

TEST(TruthNumberWrap, FinderSeesABreakInsideANumberOnly) {
  struct Case {
    const char* text;
    const char* lines;
    bool inside;
  };
  const Case cases[] = {
      {"[44.3333, 81.6667, 56.6667, 109.167]", "[44.3333, 81.6667, 56.6667, 109.\n167]", true},
      {"[44.3333, 81.6667, 56.6667, 109.167]", "[44.3333, 81.6667, 56.6667,\n109.167]", false},
      {"a 1,234,567 b", "a 1,\n234,567 b", true},
      {"edges 0-1 2; 1-2 3", "edges 0-1\n2; 1-2 3", false},  // at a blank between two numbers
      {"x = 123456789 m", "x =\n1234\xE2\x80\xA6\nm", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!break_inside_number({c.text, 100, c.lines}).empty(), c.inside) << c.lines;
}

class TruthPageWrap : public testing::HeadlessApp {
 protected:
  // The capability's page at a window size in points, settled, with its explanation shown; the texts it
  // wrapped in one frame.
  std::vector<WrappedTextRecord> page_texts(App& app, std::string_view key, ImVec2 size) {
    ImGui::GetIO().DisplaySize = size;
    app_open_capability(app, k_model_id, key, true);
    EXPECT_TRUE(frames_until_idle()) << key;
    CapPage* page = app.cap_page();
    if (page == nullptr) return {};
    page->tab = 2;        // the narrow layout's explanation tab
    page->right_tab = 1;  // the tabbed right column's
    for (int i = 0; i < 3; ++i) run_frame();
    app_wrap_log_start(*context_);
    run_frame();
    return app_wrap_log_take(*context_);
  }

  static bool wrapped(const std::vector<WrappedTextRecord>& records, const std::string& text) {
    return std::any_of(records.begin(), records.end(), [&](const WrappedTextRecord& r) { return r.text == text; });
  }
};

// 1280 x 800, 1600 x 1200, and 3840 x 2160 at scale 2 (the same points as 1920 x 1080).
const ImVec2 k_sizes[] = {{1280, 800}, {1600, 1200}, {1920, 1080}};

TEST_F(TruthPageWrap, GravityAccessibilityAnswerBreaksBetweenItsNumbers) {
  App& app = start();
  int broken = 0;
  for (const ImVec2 size : k_sizes) {
    SCOPED_TRACE(fmt::format("{} x {}", size.x, size.y));
    const std::vector<WrappedTextRecord> records = page_texts(app, "orv_gravity_accessibility", size);
    const CapPage* page = app.cap_page();
    ASSERT_TRUE(page != nullptr && page->answer && page->answer->solved);
    const std::string value = page->answer->values.at(0).text;
    ASSERT_EQ(value, "[44.3333, 81.6667, 56.6667, 109.167]");
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const WrappedTextRecord& r) { return r.text == value; });
    ASSERT_NE(record, records.end());
    // Every line is whole items: the lines joined by blanks give the value back.
    std::string joined = record->lines;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, value) << record->lines;
    if (record->lines.find('\n') != std::string::npos) ++broken;
    EXPECT_TRUE(wrapped(records, *page->answer->explanation));
  }
  EXPECT_GE(broken, 1) << "the narrower windows wrap the value";
}

TEST_F(TruthPageWrap, NoAnswerOrExplanationLineBreaksInsideANumber) {
  App& app = start();
  const Catalog& catalog = data_own_catalog();
  std::vector<std::string> keys;
  for (const auto& entry : catalog.caps) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  ASSERT_EQ(keys.size(), test::test_capability_count());
  std::size_t broken_lines = 0;
  for (const ImVec2 size : k_sizes) {
    for (const std::string& key : keys) {
      const std::vector<WrappedTextRecord> records = page_texts(app, key, size);
      const std::string where = fmt::format("{} at {} x {}", key, size.x, size.y);
      const CapPage* page = app.cap_page();
      ASSERT_TRUE(page != nullptr && page->answer && page->answer->solved) << where;
      // The panels wrap through the routine: the answer's values and the explanation are among its texts.
      for (const ValueView& value : page->answer->values)
        EXPECT_TRUE(wrapped(records, app_answer_shown_value(value.text))) << where << ": " << value.name;
      if (page->answer->explanation) {
        EXPECT_TRUE(wrapped(records, *page->answer->explanation)) << where;
      }
      for (const WrappedTextRecord& record : records) {
        broken_lines += static_cast<std::size_t>(std::count(record.lines.begin(), record.lines.end(), '\n'));
        EXPECT_EQ(break_inside_number(record), "") << where << "\n  " << record.text;
      }
    }
  }
  EXPECT_GT(broken_lines, 1000u) << "the pages wrap their long texts";
}

}  // namespace
}  // namespace telvar::desktop
