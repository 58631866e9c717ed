// The intent reader's screen record, read from state snapshots of a made-up page, and opened on the
// record from this program's own capability forms.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "data/capability_spec.h"
#include "data/model_index.h"
#include "intent/intent_screen.h"

namespace telvar::desktop {
namespace {

// A failed parse is recorded with a non-fatal check, because a helper that returns a value cannot
// use the ASSERT macros. The caller then gets a default Json, so the later checks fail as well and
// the text printed here tells which input was bad.
Json parse(std::string_view text) {
  auto json = json_parse(text);
  EXPECT_TRUE(json) << text;
  return json ? *json : Json();
}

// A capability page of an amplifier that this model does not have, with most keys the reader uses.
constexpr std::string_view k_amplifier_page = R"({
  "app": {"version": "3.2.1"},
  "window": {"theme": "light"},
  "view": "capability",
  "model": {"id": "circuits"},
  "path": [{"name": "Circuits"}, {"name": "Amplifiers"}],
  "capability": {"open": "circuits/common_emitter", "name": "Common emitter", "tab": "answer"},
  "inputs": {
    "find": {"symbol": "IC", "meaning": "collector current"},
    "fields": [
      {"symbol": "R1", "meaning": "resistor R1", "value": "120", "unit": "kohm", "unit_default": "ohm",
       "type": "number", "choices": []},
      {"symbol": "L", "meaning": "length", "value": 2, "unit": "", "unit_default": "m", "type": "number"},
      {"symbol": "mode", "meaning": "bias mode", "value": "fixed", "unit": "", "unit_default": "",
       "type": "choice", "choices": ["fixed", "divider", 3]},
      {"symbol": "n"}
    ]
  },
  "answer": {"state": "solved", "message": null,
             "values": [{"symbol": "IB", "meaning": "base current", "value": "1.5", "unit": "mA"}]},
  "figures": {"shown": "one at a time", "current": 2,
              "items": [{"title": "Load line"}, {"title": {"x": 1}}, {}]},
  "enlarged": {"index": 1},
  "about": {},
  "search": {"text": "bode", "results": [{"name": "Bode plot", "open": "circuits/bode"}, {"name": 7}]},
  "reading": {"other_readings": [{"name": "Gain"}]},
  "not_read": null,
  "explanation": {"text": "IC = beta IB"},
  "rects": {"top_bar": [0, 0, 10, 10], "inputs": [0, 10, 10, 20]}
})";

// Reads one page that mixes normal, empty, null and wrongly typed values, so each check below
// fixes either a plain copy or a fallback of the reader.
TEST(IntentScreen, FromSnapshot) {
  const IntentScreen screen = intent_screen_from_snapshot(parse(k_amplifier_page));
  EXPECT_EQ(screen.view, "capability");
  EXPECT_EQ(screen.model_id, "circuits");
  EXPECT_EQ(screen.capability_open, "circuits/common_emitter");
  EXPECT_EQ(screen.capability_name, "Common emitter");
  // Fatal, since the lines below index up to fields[3] and would read past the end of a shorter
  // list.
  ASSERT_EQ(screen.fields.size(), 4u);
  // The unit box holds "kohm" and the default is "ohm": a filled box wins over the default.
  EXPECT_EQ(screen.fields[0].unit, "kohm");
  EXPECT_TRUE(screen.fields[0].has_unit);
  EXPECT_TRUE(screen.fields[0].choices.empty());
  EXPECT_EQ(screen.fields[1].value, "2");  // a number value keeps its JSON text
  EXPECT_EQ(screen.fields[1].unit, "m");   // the unit box empty: the default unit
  EXPECT_TRUE(screen.fields[1].has_unit);
  // The choices are kept as text, so the bare number 3 in the JSON list becomes "3" instead of
  // being dropped.
  EXPECT_EQ(screen.fields[2].choices, (std::vector<std::string>{"fixed", "divider", "3"}));
  // Both the unit and its default are empty for "mode", and that is what makes a field unitless;
  // "L" above has an empty box too, but its default "m" gives it a unit.
  EXPECT_FALSE(screen.fields[2].has_unit);
  // A field with nothing but a symbol still counts as a field, and its absent keys read as empty
  // text.
  EXPECT_EQ(screen.fields[3].symbol, "n");
  EXPECT_EQ(screen.fields[3].meaning, "");
  EXPECT_TRUE(screen.find_shown);
  EXPECT_EQ(screen.answer_state, "solved");
  // The message is null in the page and reads as empty text, not as the word "null".
  EXPECT_EQ(screen.answer_message, "");
  ASSERT_EQ(screen.answer_values.size(), 1u);
  EXPECT_EQ(screen.answer_values[0].meaning, "base current");
  EXPECT_EQ(screen.answer_values[0].unit, "mA");
  // Each item keeps its place even when its title is unusable: an object becomes its compact JSON
  // text and a missing title becomes "". Dropping one would shift the numbers by which later
  // figures are named.
  EXPECT_EQ(screen.figure_titles, (std::vector<std::string>{"Load line", R"({"x":1})", ""}));
  EXPECT_FALSE(screen.figures_stale);
  EXPECT_TRUE(screen.figures_one_at_a_time);
  // The optional is compared directly with a value, so this also fails when no figure number was
  // read.
  EXPECT_EQ(screen.current_figure, 2u);
  EXPECT_EQ(screen.enlarged_figure, 1u);
  // The "about" object is empty, so its presence alone marks the box as open.
  EXPECT_TRUE(screen.about_open);
  EXPECT_EQ(screen.search_text, "bode");
  ASSERT_EQ(screen.search_results.size(), 2u);
  EXPECT_EQ(screen.search_results[0].open, "circuits/bode");
  EXPECT_EQ(screen.search_results[1].name, "7");
  EXPECT_EQ(screen.other_readings, std::vector<std::string>{"Gain"});
  // "not_read" is null here, so there is nothing to take closest names from, yet the banner still
  // shows because "reading" is an object.
  EXPECT_TRUE(screen.closest.empty());
  EXPECT_TRUE(screen.banner_shown);
  EXPECT_EQ(screen.explanation_text, "IC = beta IB");
  // The region names are the keys of "rects" in the order they are written, not sorted; the
  // rectangles themselves are not compared.
  EXPECT_EQ(screen.regions, (std::vector<std::string>{"top_bar", "inputs"}));
  EXPECT_FALSE(screen.regions_stale);
  EXPECT_EQ(screen.app_version, "3.2.1");
  EXPECT_EQ(screen.path_names, (std::vector<std::string>{"Circuits", "Amplifiers"}));
  EXPECT_FALSE(screen.dark);
  EXPECT_TRUE(screen.tab_shown);
  // No snapshot key fills this one; it stays empty until a Set in the same sentence names an
  // input.
  EXPECT_FALSE(screen.last_set_input);
}

// The reader must give a usable record for any JSON value, so this starts from an object without
// keys and goes on to keys of the wrong type.
TEST(IntentScreen, MissingAndOddKeys) {
  const IntentScreen empty = intent_screen_from_snapshot(parse("{}"));
  EXPECT_EQ(empty.view, "");
  EXPECT_FALSE(empty.model_id);
  EXPECT_TRUE(empty.fields.empty());
  EXPECT_FALSE(empty.find_shown);
  EXPECT_FALSE(empty.enlarged_figure);
  EXPECT_FALSE(empty.current_figure);
  EXPECT_FALSE(empty.banner_shown);
  EXPECT_FALSE(empty.explanation_text);
  // Dark is the fallback theme, so a snapshot without a window entry reads as dark.
  EXPECT_TRUE(empty.dark);
  EXPECT_FALSE(empty.tab_shown);

  // Only a non-negative integer is a figure number; only the string "light" is the light theme.
  const std::pair<const char*, bool> currents[] = {{"2.5", false}, {"-1", false}, {"\"2\"", false},
                                                   {"0", true},    {"2e0", false}, {"null", false}};
  // The number is judged as it is written: "2e0" equals 2 but is refused, as is the quoted "2",
  // while 0 is accepted. Every round also carries the theme "Light", whose capital letter keeps
  // the screen dark.
  for (const auto& [current, read] : currents) {
    const IntentScreen screen = intent_screen_from_snapshot(
        parse(std::string(R"({"figures": {"current": )") + current + "}, \"window\": {\"theme\": \"Light\"}}"));
    EXPECT_EQ(screen.current_figure.has_value(), read) << current;
    EXPECT_TRUE(screen.dark);
  }
  // Not an object where one is expected: read as null, never a failure.
  const IntentScreen odd = intent_screen_from_snapshot(
      parse(R"({"view": 3, "model": "circuits", "inputs": {"find": null, "fields": {}}, "not_read": {"closest": [{"name": "Gain"}]}})"));
  // A number where text is expected keeps its JSON text, as field values do.
  EXPECT_EQ(odd.view, "3");
  EXPECT_FALSE(odd.model_id);
  EXPECT_FALSE(odd.find_shown);
  EXPECT_TRUE(odd.fields.empty());
  // The counterpart of the first page: here "not_read" alone brings up the banner, with no
  // "reading" key at all.
  EXPECT_TRUE(odd.banner_shown);
  EXPECT_EQ(odd.closest, std::vector<std::string>{"Gain"});
  // Even a top-level array is accepted and gives an empty record.
  EXPECT_TRUE(intent_screen_from_snapshot(parse("[1, 2]")).fields.empty());
}

// Starts from a fully filled screen, so that what opening a capability clears can be told apart
// from what it leaves alone.
TEST(IntentScreen, OpeningACapability) {
  IntentScreen screen = intent_screen_from_snapshot(parse(k_amplifier_page));
  // Set by hand, as a snapshot never supplies it, to check below that opening a page does not
  // reset it.
  screen.last_set_input = "R1";
  intent_screen_open(screen, "orvalis", "orv_no_such_capability");
  EXPECT_EQ(screen.view, "capability");
  // The model id and the capability id are joined with a slash, the same form that the snapshot
  // uses for "open".
  EXPECT_EQ(screen.capability_open, "orvalis/orv_no_such_capability");
  EXPECT_TRUE(screen.fields.empty());
  EXPECT_TRUE(screen.answer_values.empty());
  EXPECT_TRUE(screen.figure_titles.empty());
  EXPECT_EQ(screen.answer_state, "");
  // The titles are emptied and also marked stale, so an empty list here does not mean that the new
  // page has no figures. The regions get the same mark.
  EXPECT_TRUE(screen.figures_stale);
  EXPECT_TRUE(screen.regions_stale);
  EXPECT_FALSE(screen.enlarged_figure);
  EXPECT_FALSE(screen.explanation_text);
  EXPECT_FALSE(screen.banner_shown);
  // Unknown capability: the old name and find flag stay, as does everything the page does not own.
  EXPECT_EQ(screen.capability_name, "Common emitter");
  EXPECT_TRUE(screen.find_shown);
  EXPECT_EQ(screen.search_text, "bode");
  EXPECT_FALSE(screen.dark);
  EXPECT_EQ(screen.last_set_input, "R1");

  // Every capability of the model opens with its form's fields, without its target, units only where
  // the default unit is a real unit.
  for (const IndexModel& model : data_model_index()) {
    // Only the program's own model is expected to have a form for each of its capabilities, so
    // other entries of the index are skipped.
    if (model.id != data_model_entry().id) continue;
    for (const IndexTopic& topic : model.topics)
      for (const IndexCap& cap : topic.caps) {
        const std::optional<CapSpec> spec = data_capability_spec(cap.id);
        // Fatal, because the spec is dereferenced on the lines that follow.
        ASSERT_TRUE(spec) << cap.id;
        // The same record is reused from round to round, so fields left over from the capability
        // before would show up in the comparison.
        intent_screen_open(screen, model.id, cap.id);
        EXPECT_EQ(screen.capability_name, cap.title) << cap.id;
        EXPECT_EQ(screen.find_shown, spec->relation) << cap.id;
        // Counts the opened fields apart from the form's inputs, since the target takes no place
        // among them. With inputs IB, IC, beta and target IC, beta is the third input but
        // fields[1].
        std::size_t next = 0;
        for (const InputField& field : spec->inputs) {
          if (spec->target && field.symbol == *spec->target) continue;
          // Stops before the index below can run past the end when the form has more inputs than
          // were opened.
          ASSERT_LT(next, screen.fields.size()) << cap.id;
          const IntentField& opened = screen.fields[next++];
          EXPECT_EQ(opened.symbol, field.symbol) << cap.id;
          EXPECT_EQ(opened.value, field.value) << cap.id;
          const bool unitless = field.si_unit.empty() || field.si_unit == "1";
          EXPECT_EQ(opened.unit, unitless ? "" : field.unit) << cap.id << " " << field.symbol;
          EXPECT_EQ(opened.has_unit, !unitless) << cap.id << " " << field.symbol;
        }
        // Catches the opposite error: fields on the screen beyond those of the form.
        EXPECT_EQ(next, screen.fields.size()) << cap.id;
      }
  }

  // A made-up formula: its target is no field, and a plain number (default unit "1") has no unit.
  CapSpec form;
  // The target has to match the symbol of one of the inputs below, or no row would be left out.
  form.target = "IC";
  form.relation = true;
  // One row for each unit case: IB has a real unit, IC is the target, beta has the default "1", L
  // has a default "m" but an empty unit, and mode is a choice without any unit.
  form.inputs = {{"IB", "base current", "A", "number", {}, "1e-5", "A", "1e-5", "A", true},
                 {"IC", "collector current", "A", "number", {}, "", "A", "", "A", true},
                 {"beta", "current gain", "1", "number", {}, "100", "1", "100", "1", true},
                 {"L", "length", "m", "number", {}, "2", "", "2", "m", true},
                 {"mode", "bias mode", "", "choice", {"fixed", "divider"}, "fixed", "", "fixed", "", false}};
  intent_screen_show_form(screen, form, "Transistor currents");
  EXPECT_TRUE(screen.find_shown);
  EXPECT_EQ(screen.capability_name, "Transistor currents");
  // Five inputs less the target IC leave four fields.
  ASSERT_EQ(screen.fields.size(), 4u);
  // L shows how a form differs from a snapshot: its empty unit stays empty although it has one,
  // whereas the snapshot reader filled in the default "m".
  const std::tuple<const char*, const char*, bool> units[] = {
      {"IB", "A", true}, {"beta", "", false}, {"L", "", true}, {"mode", "", false}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(screen.fields[i].symbol, std::get<0>(units[i]));
    EXPECT_EQ(screen.fields[i].unit, std::get<1>(units[i])) << std::get<0>(units[i]);
    EXPECT_EQ(screen.fields[i].has_unit, std::get<2>(units[i])) << std::get<0>(units[i]);
  }
  EXPECT_EQ(screen.fields[3].choices, (std::vector<std::string>{"fixed", "divider"}));

  // Another model's capability gets no fields.
  intent_screen_open(screen, "circuits", "common_emitter");
  EXPECT_EQ(screen.model_id, "circuits");
  // The four fields of the made-up form must be gone, and the name "common_emitter" must not be
  // looked up among this program's own forms.
  EXPECT_TRUE(screen.fields.empty());
}

}  // namespace
}  // namespace telvar::desktop
