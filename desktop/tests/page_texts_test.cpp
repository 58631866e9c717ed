// What the answer card, the input form and the ask bar show and do: headings, times, cut values, the
// form's columns and labels, and the ask box's keys over the question history.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/answer_panel.h"
#include "app/ask_bar.h"
#include "app/inputs_panel.h"
#include "base/unicode.h"

namespace telvar::desktop {
namespace {

// Every outcome of the engine has its own heading; a missing input is no failure to compute.
TEST(PageAnswer, OutcomeHeadings) {
  const std::pair<Outcome, const char*> cases[] = {
      {Outcome::Solved, "Answer"},
      {Outcome::NeedsInput, "A value is missing"},
      {Outcome::InvalidInput, "An input cannot be used"},
      {Outcome::OutOfScope, "Outside this model"},
      {Outcome::Ambiguous, "More than one reading"},
      {Outcome::InternalError, "Not computed"},
      {Outcome::UnrecognizedFormat, "Not understood"},
  };
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(Outcome::UnrecognizedFormat) + 1);
  for (const auto& [outcome, heading] : cases) EXPECT_EQ(search_outcome_heading(outcome), heading) << outcome_word(outcome);
}

TEST(PageAnswer, GroupedDigitsAndTimes) {
  const std::pair<std::uint64_t, const char*> digits[] = {
      {0, "0"}, {12, "12"}, {123, "123"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {1234567, "1,234,567"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& [n, text] : digits) EXPECT_EQ(app_group_digits(n), text) << n;
  const std::pair<double, const char*> times[] = {
      {0.4271, "0.43"}, {0.999, "1.00"}, {1.0, "1.0"}, {42.17, "42.2"}, {99.95, "100.0"}, {100.0, "100"},
      {1234.5, "1234"},  // whole milliseconds, ties to even
  };
  for (const auto& [ms, number] : times)
    EXPECT_EQ(app_answer_time_text(ms), std::string(number) + " ms on this computer") << ms;
}

// Units read as written for a person: powers raised, anything that is not a power kept as it is.
TEST(PageAnswer, UnitsWithRaisedPowers) {
  const std::pair<std::string_view, std::string_view> units[] = {
      {"m^2", "m²"}, {"km^2", "km²"}, {"W m^-2 sr^-1 um^-1", "W m⁻² sr⁻¹ µm⁻¹"}, {"m^10", "m¹⁰"},
      {"m", "m"},     {"^", "^"},      {"m^", "m^"},       {"m^-", "m^-"}, {"m^x", "m^x"}, {"", ""},
  };
  for (const auto& [unit, shown] : units) EXPECT_EQ(app_answer_shown_unit(unit), shown) << unit;
}

TEST(PageAnswer, LongValuesAndFirstValueSizes) {
  const std::string v1500(1500, '7'), v1501 = "é" + std::string(1500, '7');
  EXPECT_EQ(app_answer_shown_value(v1500), v1500);
  const std::string cut = app_answer_shown_value(v1501);
  EXPECT_EQ(cut, "é" + std::string(1499, '7') + " …");  // characters, not bytes
  EXPECT_EQ(unicode::utf8_count(cut), 1502u);
  EXPECT_FALSE(app_answer_tall(169.9f));
  EXPECT_TRUE(app_answer_tall(170));
  struct Case {
    std::size_t chars;
    bool tall;
    float size;
  } cases[] = {{40, true, 30}, {40, false, 22}, {41, true, 17}, {41, false, 15}, {1, true, 30}, {1502, false, 15}};
  for (const Case& c : cases) EXPECT_EQ(app_first_value_size(c.chars, c.tall), c.size) << c.chars << c.tall;
}

InputField field(std::string symbol, std::string type, bool required, std::string si_unit = "") {
  InputField f;
  f.symbol = std::move(symbol);
  f.meaning = "meaning of " + f.symbol;
  f.type = std::move(type);
  f.required = required;
  f.si_unit = std::move(si_unit);
  return f;
}

TEST(PageInputs, ColumnsAndWidths) {
  EXPECT_EQ(app_input_columns(819), 1u);
  EXPECT_EQ(app_input_columns(819.9f), 1u);
  EXPECT_EQ(app_input_columns(820), 2u);
  const std::pair<float, float> labels[] = {{100, 96}, {228, 96}, {400, 168}, {596, 250}, {2000, 250}};
  for (const auto& [row, label] : labels) EXPECT_FLOAT_EQ(app_input_label_width(row), label) << row;
  // The label, the value and the unit box (74 wide) fit the row with air between them; the box takes its
  // room from the value, which keeps a least width where the row is too narrow for all three.
  constexpr float k_unit_box = 74;
  for (const float row : {228.0f, 400.0f, 596.0f, 2000.0f}) {
    const float label = app_input_label_width(row);
    const float plain = app_input_value_width(row, false), boxed = app_input_value_width(row, true);
    EXPECT_LT(label + plain, row) << row;
    EXPECT_LT(label + boxed + k_unit_box, row) << row;
    if (boxed > 50) {
      EXPECT_GE(plain - boxed, k_unit_box) << row;
    }
  }
  EXPECT_FLOAT_EQ(app_input_value_width(150, true), 50);
  EXPECT_FLOAT_EQ(app_input_value_width(100, false), 50);
  EXPECT_TRUE(app_input_has_unit_box(field("h", "number", true, "m")));
  EXPECT_FALSE(app_input_has_unit_box(field("n", "number", true, "1")));
  EXPECT_FALSE(app_input_has_unit_box(field("n", "number", true, "")));
}

TEST(PageInputs, LabelsHintsAndDropDowns) {
  InputField optional_choice = field("ellipsoid", "choice", false);
  optional_choice.choices = {"WGS84", "GRS80"};
  InputField required_choice = optional_choice;
  required_choice.required = true;
  const InputField flag = field("exact", "boolean", false);
  EXPECT_EQ(app_input_label_text(optional_choice), "meaning of ellipsoid (optional)");
  // The data's typed unit as a reader writes it.
  InputField radiance = field("radiance", "number", true);
  radiance.meaning = "spectral radiance (W/(m^2 sr um))";
  EXPECT_EQ(app_input_label_text(radiance), "spectral radiance (W/(m² sr µm))");
  EXPECT_EQ(app_input_hover_text(required_choice), "ellipsoid: meaning of ellipsoid");
  EXPECT_EQ(app_choice_preview(optional_choice), "default");
  EXPECT_EQ(app_choice_preview(required_choice), "choose");
  required_choice.value = "GRS80";
  EXPECT_EQ(app_choice_preview(required_choice), "GRS80");
  EXPECT_EQ(app_choice_entries(optional_choice), (std::vector<std::string>{"default", "WGS84", "GRS80"}));
  EXPECT_EQ(app_choice_entries(required_choice), (std::vector<std::string>{"WGS84", "GRS80"}));
  EXPECT_EQ(app_choice_entries(flag), (std::vector<std::string>{"default", "true", "false"}));
  EXPECT_EQ(app_choice_value(optional_choice, "default"), "");
  EXPECT_EQ(app_choice_value(optional_choice, "GRS80"), "GRS80");
  EXPECT_TRUE(app_input_is_drop_down(flag));
  EXPECT_FALSE(app_input_is_drop_down(field("lat", "number", true)));
  const std::pair<InputField, const char*> hints[] = {
      {field("v", "vector", true), "e.g. 1, 2, 3"},
      {field("m", "matrix", false), "e.g. [[1, 2], [3, 4]]"},
      {field("h", "number", false), "default"},
      {field("lat", "number", true), ""},
  };
  for (const auto& [f, hint] : hints) EXPECT_EQ(app_input_hint(f), hint) << f.symbol;
}

TEST(PageInputs, ShownInputsAndTheFindRowOfARelation) {
  CapSpec relation;
  relation.relation = true;
  relation.inputs = {field("F", "number", true, "N"), field("m", "number", true, "kg"), field("a", "number", true)};
  EXPECT_EQ(app_shown_inputs(relation), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(app_find_preview(relation), "");
  relation.target = "m";
  EXPECT_EQ(app_shown_inputs(relation), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(app_find_preview(relation), "m   meaning of m");
  relation.target = "v";  // names no input
  EXPECT_EQ(app_find_preview(relation), "v");
  CapSpec only_target;
  only_target.inputs = {field("x", "number", true)};
  only_target.target = "x";
  EXPECT_TRUE(app_shown_inputs(only_target).empty());
  EXPECT_EQ(k_no_inputs_line, "This capability needs no inputs.");
}

TEST(PageAskBar, HistorySteps) {
  const std::vector<std::string> history{"A", "B", "C"};
  std::string text;
  std::optional<std::size_t> cursor;
  const AskKeys up{.up = true}, down{.down = true};
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(app_ask_keys(up, text, history, cursor).took_up);
    shown.push_back(text);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(app_ask_keys(down, text, history, cursor).took_down);
    shown.push_back(text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"C", "B", "A", "A", "B", "C", ""}));
  EXPECT_FALSE(cursor);
  EXPECT_FALSE(app_ask_keys(down, text, history, cursor).took_down);  // no stepping: left to the box
}

TEST(PageAskBar, KeysLeftToTheBox) {
  const std::vector<std::string> history{"A", "B", "C"};
  struct Case {
    const char* text;
    AskKeys keys;
    bool took_up, submitted;
  } cases[] = {
      {"typed", {.up = true}, false, false},       // a text and no stepping: the caret moves
      {"line\nbreak", {.up = true}, false, false},  // a line break keeps ↑ in the box
      {"", {.ctrl = true, .up = true}, false, false},
      {"", {.enter = true}, false, true},
      {"x", {.enter = true, .shift = true}, false, false},  // Shift+Enter: a new line
      {"x", {.enter = true, .ctrl = true}, false, false},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    std::optional<std::size_t> cursor;
    const AskKeysDone done = app_ask_keys(c.keys, text, history, cursor);
    EXPECT_EQ(done.took_up, c.took_up) << c.text;
    EXPECT_EQ(done.submitted, c.submitted) << c.text;
    EXPECT_EQ(text, c.text);
  }
  std::string empty;
  std::optional<std::size_t> cursor;
  EXPECT_FALSE(app_ask_keys({.up = true}, empty, {}, cursor).took_up);  // nothing to recall
  EXPECT_FALSE(app_ask_submittable(" \n\t "));
  EXPECT_FALSE(app_ask_submittable(""));
  EXPECT_TRUE(app_ask_submittable(" a "));
}

TEST(PageAskBar, HintAndMargin) {
  const std::string example = "Geodesic destination: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100 km";
  EXPECT_EQ(app_ask_hint(example, false, 300), "Ask in words, e.g. " + example);
  // 400 points leave room for 21 characters, 408 for 22: the cut ends the word before them, its colon left
  // out as before any "…".
  EXPECT_EQ(app_ask_hint(example, true, 400), "Ask in words, e.g. Geodesic destination…");
  EXPECT_EQ(app_ask_hint(example, true, 408), "Ask in words, e.g. Geodesic destination…");
  // Never under 20 characters of room, and cut at a word: never "lon1 = 0.1…" for 0.12.
  EXPECT_EQ(app_ask_hint(example, true, 50), "Ask in words, e.g. Geodesic destination…");
  EXPECT_EQ(app_ask_hint(example, true, 582), "Ask in words, e.g. Geodesic destination: lat1 = 52.2, lon1 = 0.12…");
  EXPECT_EQ(app_ask_hint("Short question", true, 50), "Ask in words, e.g. Short question");
  EXPECT_EQ(app_ask_margin(1200), 80);
  EXPECT_EQ(app_ask_margin(800), 0);
  EXPECT_EQ(app_ask_margin(1041.1f), 18.0f / 32);
}

}  // namespace
}  // namespace telvar::desktop
