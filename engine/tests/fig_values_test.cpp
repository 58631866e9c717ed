/*
 * Checks how a solver's answer becomes text for a figure. Hand-built models and answers go through
 * fig_answer_values, which pairs each value with a label from the model; the remaining tests feed
 * such values, or plain strings, to the functions that format lines, look up numbers, split off
 * units and word labels and titles. Nothing is solved, so each expectation depends only on the
 * literals beside it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "figures/plot_kit.h"
#include "figures/text_width.h"
#include "figures/values.h"
#include "solve/pack.h"

namespace telvar {
namespace {

// Unwraps the result without a check, so it is meant for literals that are valid JSON.
Json parse(std::string_view text) { return json_parse(text).value(); }

// One answer is read in two ways. Under a procedure's key its list of values is used, labelled by
// output name; under a relation's key the single value, solved_for and unit form one entry,
// labelled by the symbol's meaning.
TEST(FigValues, AnswerValuesTakeTheirLabels) {
  Model model;
  Capability cap;
  cap.key = "orv_k";
  cap.outputs = {{"d", "length", "distance along the path", {}}};
  model.procedures.push_back(cap);
  Relation rel;
  rel.key = "rel";
  rel.symbols = {{"v", "speed", "plain", "any", "the speed", {}}};
  model.relations.push_back(rel);
  Answer answer;
  // "z" is not among the declared outputs: it must stay in the result with an empty label instead
  // of being dropped.
  answer.values = {{"d", Json(3.5), "m"}, {"z", Json("x"), ""}};
  answer.value = 2.0;
  answer.solved_for = "v";
  answer.unit = "m/s";
  const std::vector<FigValue> values = fig_answer_values(model, "orv_k", answer);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].label, "distance along the path");
  EXPECT_EQ(values[1].label, "");
  const std::vector<FigValue> rel_values = fig_answer_values(model, "rel", answer);
  ASSERT_EQ(rel_values.size(), 1u);
  EXPECT_EQ(rel_values[0].name, "v");
  EXPECT_EQ(rel_values[0].label, "the speed");
  EXPECT_EQ(rel_values[0].unit, "m/s");
  // Without a single value the relation has nothing to show, even though the answer's list still
  // holds two entries.
  answer.value = std::nullopt;
  EXPECT_TRUE(fig_answer_values(model, "rel", answer).empty());
}

// Meanings of the model's outputs: the ones that name nodes, facilities or zones by number, and look-alikes
// that measure or count.
TEST(FigValues, MeaningsThatNameIdentifiers) {
  struct Row { const char* meaning; bool identifier; };
  const Row rows[] = {
      {"nearest facility of each node", true},
      {"chosen facility nodes (ascending)", true},
      {"nodes within the cutoff (ascending)", true},
      {"node with the smallest Shimbel index (lowest number on ties)", true},
      {"UTM zone number (1-60)", true},
      {"Node IDs", true},
      {"number of nodes reached (the facility included)", false},
      {"number of kept vertices", false},
      {"accessibility of each node", false},
      {"distance to it", false},
      {"contributing cells of each cell, itself included (matrix)", false},
      {"Gini segregation index", false},
      {"", false},
  };
  // Mentioning a node is not enough: "number of nodes reached" counts and "accessibility of each
  // node" measures, so both must give false.
  for (const Row& row : rows) EXPECT_EQ(fig_meaning_names_identifiers(row.meaning), row.identifier) << row.meaning;

  Model model;
  Capability cap;
  cap.key = "orv_net";
  cap.outputs = {{"nearest", "number", "nearest facility of each node", {}}, {"d", "length", "distance to it", {}}};
  model.procedures.push_back(cap);
  Answer answer;
  // Both lists hold small whole numbers, so only the meaning of the output can tell node numbers
  // from distances.
  answer.values = {{"nearest", *json_parse("[0, 0, 3]"), ""}, {"d", *json_parse("[0, 2, 1]"), "m"}};
  const std::vector<FigValue> values = fig_answer_values(model, "orv_net", answer);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_TRUE(values[0].identifier);
  EXPECT_FALSE(values[1].identifier);
}

// A line is given only when the value can be shown sensibly: an infinite number, an empty list, a
// list with a non-number, null or a string over 48 characters gives none. The unit "1" is not
// printed, and a complex value drops its unit. Four list items are shown whole; a fifth turns the
// tail into "...".
TEST(FigValues, LinesOfValues) {
  struct Case {
    FigValue value;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {{"x", Json(2.5), "1", ""}, "x = 2.5"},
      {{"x", Json(500100.0), "m", ""}, "x = 500,100 m"},
      {{"x", Json(2.5e9), "m", ""}, "x = 2.5 × 10⁹ m"},  // from 1e9 on a power of ten, raised
      {{"x", parse("1e999"), "m", ""}, std::nullopt},
      {{"l", parse("[1, 2, 3, 4, 5]"), "m", ""}, "l = [1, 2, 3, 4, ...] m"},
      {{"l", parse("[1, 2, 3, 4]"), "m", ""}, "l = [1, 2, 3, 4] m"},
      {{"l", parse("[]"), "m", ""}, std::nullopt},
      {{"l", parse("[1, \"a\"]"), "m", ""}, std::nullopt},
      {{"z", parse("{\"re\": 1, \"im\": -2}"), "m", ""}, "z = 1 - 2i"},
      {{"z", parse("{\"re\": 0.5, \"im\": 3}"), "", ""}, "z = 0.5 + 3i"},
      {{"b", Json(true), "", ""}, "b = yes"},
      {{"s", Json(std::string(48, 'a')), "", ""}, "s = " + std::string(48, 'a')},
      {{"s", Json(std::string(49, 'a')), "", ""}, std::nullopt},
      {{"n", Json(), "", ""}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fig_value_line(c.value), c.line) << c.value.name;
  std::string many = "[0";
  // The opening 0 and 400 ones make 401 items, a list too long to get a line at all.
  for (int i = 1; i < 401; ++i) many += ",1";
  EXPECT_EQ(fig_value_line({"l", parse(many + "]"), "", ""}), std::nullopt);
  // Items of ten characters and more: as many as the row above a plot holds whole, the rest left to
  // "...", so that no cut falls inside one ("7.52603 ×…").
  const std::optional<std::string> gamma =
      fig_value_line({"gamma", parse("[7.31892e-13, 8.82346e-13, 7.52603e-13, 8.1e-13, 9.2e-13]"), "", ""});
  // Stops the test here if there is no line, because the checks below dereference it.
  ASSERT_TRUE(gamma);
  EXPECT_LE(fig_text_width(*gamma, k_mark_font), k_top_note_room) << *gamma;
  EXPECT_TRUE(gamma->starts_with("gamma = [7.31892 × 10⁻¹³, ")) << *gamma;
  EXPECT_TRUE(gamma->ends_with(" × 10⁻¹³, ...]")) << *gamma;
}

// A reference is a name with an optional index counted from 0, so {"a", 2} reads the third item,
// 3. Where a name occurs twice the first entry wins: the later "a" = 9 is not used, even when the
// first is a list and no index is given.
TEST(FigValues, NumbersReferencesAndComplexParts) {
  const std::vector<FigValue> values{
      {"a", parse("[1, 2, 3]"), "", ""}, {"a", Json(9), "", ""}, {"b", Json(4), "", ""}};
  EXPECT_EQ(fig_value_number(values, {"a", 2}), 3.0);
  EXPECT_EQ(fig_value_number(values, {"a", 3}), std::nullopt);
  EXPECT_EQ(fig_value_number(values, {"a", std::nullopt}), std::nullopt);  // the first "a" is a list
  EXPECT_EQ(fig_value_number(values, {"b", std::nullopt}), 4.0);
  EXPECT_EQ(fig_value_number(values, {"c", std::nullopt}), std::nullopt);
  // A plain number counts as complex with imaginary part 0, but an object needs both parts, each
  // of them a number.
  EXPECT_EQ(fig_complex_parts(Json(2)), (std::pair{2.0, 0.0}));
  EXPECT_EQ(fig_complex_parts(parse("{\"re\": 1}")), std::nullopt);
  EXPECT_EQ(fig_complex_parts(parse("{\"re\": 1, \"im\": \"2\"}")), std::nullopt);
  EXPECT_EQ(fig_values_as_numbers(parse("[]").items()), std::vector<double>{});
  // The list of numbers is one shorter than the names, so "b" has none and must read "no answer"
  // without an access past the end.
  EXPECT_EQ(fig_value_pair_texts(std::vector<std::string>{"a", "b"}, std::vector<std::optional<double>>{1.5},
                                 0, 2),
            (std::vector<std::string>{"a: 1.5", "b: no answer"}));
}

TEST(FigValues, NumbersWithUnits) {
  struct Case {
    const char* text;
    std::optional<std::pair<double, std::string>> parsed;
  };
  // The number takes as much of the text as forms a valid one and the rest is the unit: "1e" has
  // no exponent digits, so the e becomes the unit. The minus sign U+2212 works like a hyphen. A
  // sum, a second decimal point, a missing number or an overflow gives no result.
  const Case cases[] = {
      {"3.5 km", std::pair{3.5, std::string("km")}},
      {"-2e3m/s", std::pair{-2000.0, std::string("m/s")}},
      {"1e", std::pair{1.0, std::string("e")}},
      {" 5 ", std::pair{5.0, std::string()}},
      {"\u22124 K", std::pair{-4.0, std::string("K")}},
      {"2 + 3", std::nullopt},
      {"1.2.3 m", std::nullopt},
      {"m", std::nullopt},
      {"1e999 m", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fig_parse_number_unit(c.text), c.parsed) << c.text;
}

TEST(FigLabels, LabelsTitlesAndCase) {
  const std::vector<FigValue> values{{"d", Json(1), "m", "distance along the path"},
                                     {"e", Json(1), "1", ""},
                                     {"long", Json(1), "", std::string(60, 'x')}};
  // The index counts from 0 but readers see entries from 1, so index 2 is "entry 3". With an empty
  // label the name is used, capitalised, and the unit "1" adds no parentheses.
  EXPECT_EQ(fig_value_label(values, {"d", 2}), "Distance along the path, entry 3 (m)");
  EXPECT_EQ(fig_value_label(values, {"e", std::nullopt}), "E");
  // Whole: it is cut where it is drawn, to the room it gets there.
  EXPECT_EQ(fig_value_label(values, {"long", std::nullopt}), "X" + std::string(59, 'x'));
  // Here the name stays as written, and a name found in no value comes back unchanged.
  EXPECT_EQ(fig_value_label_or_name(values, "e"), "e");
  EXPECT_EQ(fig_value_label_or_name(values, "nothing"), "nothing");
  EXPECT_EQ(fig_entry_label({"d", 0}), "d₁");

  // The sharp s has no single capital in the usual case mapping, so one letter becomes two.
  EXPECT_EQ(fig_capitalize("\u00dfx"), "SSx");
  EXPECT_EQ(fig_capitalize(""), "");
  // A formula keeps its small symbol: "E / v" would name another quantity.
  EXPECT_EQ(fig_capitalize("e / v"), "e / v");
  EXPECT_EQ(fig_capitalize("e - v + p"), "e - v + p");
  // A lone letter followed by a word is an article, not a symbol in a formula, and does get its
  // capital.
  EXPECT_EQ(fig_capitalize("a weight"), "A weight");
  EXPECT_EQ(fig_capitalize("x"), "X");
  // Only a parenthesis that closes the label is cut off, which leaves "a (b) c" whole.
  EXPECT_EQ(fig_label_before_paren("Distance (m)"), "Distance");
  EXPECT_EQ(fig_label_before_paren(" (m)"), "");
  EXPECT_EQ(fig_label_before_paren("a (b) c"), "a (b) c");

  struct Case {
    const char* label;
    const char* mid;
  };
  // The first letter is lowered only where that is harmless. Acronyms, single letters, the name in
  // "Moran's I" and the hyphenated "Great-circle" keep their capitals, while an accented capital
  // is lowered like a plain one.
  const Case cases[] = {{"Distance (m)", "distance (m)"}, {"NDVI index", "NDVI index"}, {"X", "X"},
                        {"Moran's I", "Moran's I"},       {"Great-circle", "Great-circle"},
                        {"3D view", "3D view"},           {"", ""},
                        {"  ", "  "},                     {"\u00c9t\u00e9 x", "\u00e9t\u00e9 x"}};
  for (const Case& c : cases) EXPECT_EQ(fig_label_mid_sentence(c.label), c.mid) << c.label;

  // A label that begins with "the" keeps its article and gets "as computed" behind it, which
  // avoids "The computed the shortest path". Others are lowered and put after "The computed".
  EXPECT_EQ(fig_computed_title("Distance (m)"), "The computed distance (m)");
  EXPECT_EQ(fig_computed_title("the shortest path"), "The shortest path, as computed");
  // The article counts only at the start of the label. The 74 characters are cut to 70, 67 letters
  // and three dots.
  EXPECT_EQ(fig_computed_title(std::string(70, 'a') + " the"), "The computed " + std::string(67, 'a') + "...");
}

}  // namespace
}  // namespace telvar
