/*
 * Tests the layer that lets a script drive the desktop app: resolving names and numbers, applying
 * actions to an App, and writing its state as JSON. The name tests call pure lookup functions on
 * hand-made lists. The others start a headless App, often set its fields directly, then call
 * action_apply_ui or action_state_snapshot and compare the text that comes back. Most steps within
 * a test build on the App state left by the steps before, so their order matters. Expected strings
 * are exact, down to key order, number format and the wording of refusals.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "action/state_snapshot.h"
#include "app/action_names.h"
#include "app/app.h"
#include "app_test_support.h"
#include "runner/registration.h"
#include "theme/theme.h"

namespace telvar::desktop {
namespace {

using testing::HeadlessApp;

constexpr std::string_view k_destination = "orv_geodesic_destination";

using Named = Result<std::string_view, std::string>;

// Folds both outcomes into one string so that a table needs a single expected column. The "= "
// prefix tells a resolved name apart from an error message.
std::string named_text(const Named& named) {
  return named ? "= " + std::string(*named) : named.error();
}

// --- Names ---

TEST(AutomationNames, ModelsAreThisProgramsOnlyInAnyCaseAndSpacing) {
  struct Case {
    const char* name;
    const char* want;
  };
  // Case and outer blanks are ignored for matching, but a refusal quotes the name as it was given,
  // blanks included.
  const Case cases[] = {
      {"orvalis", "= orvalis"},
      {"Orvalis", "= orvalis"},
      {"  ORVALIS \t", "= orvalis"},
      {"geodesy", "no model \"geodesy\" in this app"},
      {" Other-Model ", "no model \" Other-Model \" in this app"},
  };
  for (const Case& c : cases) EXPECT_EQ(named_text(action_find_model(c.name)), c.want) << c.name;
}

// Ids are searched through the whole index before titles are, so where a capability stands in the
// index can't make its title hide another one's id.
TEST(AutomationNames, AnIdAnywhereBeatsATitleAndDashesReadAsUnderscores) {
  IndexModel model;
  model.id = "m";
  model.display = "Model M";
  // The first capability's title, Shared-Name, reads as the id shared_name of a later one. A
  // search that tried id and title together, entry by entry, would stop at a_first.
  model.topics = {
      IndexTopic{"First", {IndexCap{"a_first", "Shared-Name", "procedure"}}},
      IndexTopic{"Second",
                 {IndexCap{"shared_name", "Other", "procedure"}, IndexCap{"orv_spatial_lag", "Spatial lag of a variable",
                                                                          "procedure"}}},
  };
  const std::vector<IndexModel> index{model};
  struct Case {
    const char* model;
    const char* name;
    const char* want;
  };
  // Outer blanks and case are dropped, but a doubled blank inside a title is kept and so fails to
  // match. The model id is compared exactly here: "M" finds no index although "m" does.
  const Case cases[] = {
      {"m", "orv-spatial-lag", "= orv_spatial_lag"},
      {"m", "  SPATIAL lag of a Variable\n", "= orv_spatial_lag"},
      {"m", "Shared-Name", "= shared_name"},  // a title first in the index, an id later
      {"m", "spatial  lag of a variable", "no capability \"spatial  lag of a variable\" in Model M"},
      {"M", "other", "this model has no index"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(named_text(action_find_capability(index, c.model, c.name)), c.want) << c.name;
  // The overload without an index argument looks in the app's own index.
  EXPECT_EQ(named_text(action_find_capability(k_model_id, "orv-spatial-lag")), "= orv_spatial_lag");
}

// A number counts from 1 as a person would, while the result is an index from 0: choosing 2 gives
// "1".
TEST(AutomationNames, PickOnScreenByNumberOrWords) {
  const std::vector<std::string> titles{"Flow accumulation", "Flow direction", "Slope"};
  struct Case {
    ActionChoice choice;
    const char* want;
  };
  // Words may come in either order and any case. "flow" fits two titles and takes the first, index
  // 0; "direction flow" needs both words and so gives index 1. Zero is refused like a number past
  // the end.
  const Case cases[] = {
      {std::uint64_t{2}, "1"},
      {std::uint64_t{5}, "there is no number 5: 3 on screen"},
      {std::uint64_t{0}, "there is no number 0: 3 on screen"},
      {std::string("flow"), "0"},
      {std::string("direction flow"), "1"},
      {std::string("Flow Direction"), "1"},
      {std::string("aspect"), "nothing titled \"aspect\" on screen"},
  };
  for (const Case& c : cases) {
    auto picked = action_pick_on_screen(c.choice, titles);
    EXPECT_EQ(picked ? std::to_string(*picked) : picked.error(), c.want);
  }
  // An empty list is refused with a count of 0.
  EXPECT_EQ(action_pick_on_screen(std::uint64_t{1}, {}).error(), "there is no number 1: 0 on screen");
}

// The lookups return a pointer into the vector passed in, so the checks compare addresses, and
// null stands for no match.
TEST(AutomationNames, InputsIgnoreAsciiCaseOnlyAndTheTargetIsNeverSettable) {
  std::vector<InputField> fields(3);
  fields[0].symbol = "a";
  fields[1].symbol = "r0";
  fields[2].symbol = "\xCE\x94x";  // Δx
  EXPECT_EQ(action_find_input(fields, "R0"), &fields[1]);
  EXPECT_EQ(action_find_input_ci(fields, "R0"), &fields[1]);
  // Capital and small delta differ in their second byte, CE 94 against CE B4. Folding touches
  // ASCII letters alone, so the two symbols stay different.
  EXPECT_EQ(action_find_input(fields, "\xCE\xB4x"), nullptr);  // δx: not an ASCII letter
  // The target is what the formula solves for. It is left out even when the request spells it in
  // another case; with the target moved to "a", the same request finds r0.
  EXPECT_EQ(action_find_settable_input(fields, std::string("r0"), "R0"), nullptr);
  EXPECT_EQ(action_find_settable_input(fields, std::string("a"), "R0"), &fields[1]);
  const std::vector<std::string> allowed{"WGS84", "GRS80"};
  EXPECT_EQ(action_find_choice(allowed, "grs80"), &allowed[1]);
  // A choice must match in full; a prefix such as "grs8" is not enough.
  EXPECT_EQ(action_find_choice(allowed, "grs8"), nullptr);
}

// The last two arguments are the step remembered from before and the step now running. Focus is
// asked for while they differ, so a retry of the same step doesn't ask again, but a new value for
// the same input does. A true flag or a missing input also gives nothing.
TEST(AutomationNames, ASetStepBringsItsInputIntoViewOnce) {
  const std::optional<std::string> input = "r0";
  EXPECT_EQ(action_set_needs_focus(input, false, std::nullopt, "set r0 1"), input);
  EXPECT_EQ(action_set_needs_focus(input, false, std::string("set r0 2"), "set r0 1"), input);
  EXPECT_EQ(action_set_needs_focus(input, false, std::string("set r0 1"), "set r0 1"), std::nullopt);
  EXPECT_EQ(action_set_needs_focus(input, true, std::nullopt, "set r0 1"), std::nullopt);
  EXPECT_EQ(action_set_needs_focus(std::nullopt, false, std::nullopt, "set r0 1"), std::nullopt);
}

// --- Interface actions ---

class AutomationActions : public HeadlessApp {
 protected:
  // A capability page of `app` whose answer arrived, solved or refused, with figures of these titles.
  static CapPage& answered(App& app, bool solved, const std::vector<std::string>& titles) {
    // Brings the page to the state after a calculation without running one. The reference returned
    // is into the app's current page, so use it before opening another.
    app_open_capability(app, k_model_id, k_destination, false);
    // The awaited job and the message's job must carry the same number for the message to count as
    // this page's answer. The 7 itself has no meaning.
    app.compute_job = 7;
    ComputedMsg message;
    message.job = 7;
    message.answer.solved = solved;
    message.answer.outcome = solved ? Outcome::Solved : Outcome::InvalidInput;
    if (solved) message.answer.values.push_back(ValueView{"s", "distance", "12.5", "12.5", "m"});
    for (const std::string& title : titles) message.figures.push_back(FigureImage{"", title, "", "", nullptr, "", std::nullopt, nullptr});
    app_handle_message(app, std::move(message));
    return *app.cap_page();
  }

  // Applies the action for real and returns the outcome as text, so calling it changes the app.
  // Despite the name it also reports success, as "ok " and the JSON result, which is "null" for
  // actions that return nothing.
  static std::string failure(App& app, const Action& action) {
    auto applied = action_apply_ui(app, action);
    return applied ? "ok " + json_write(*applied) : applied.error();
  }
};

TEST_F(AutomationActions, SearchCountsAndChooseNamesWhatIsThere) {
  App& app = start();
  // The search box is still empty, so there is nothing to choose from.
  EXPECT_EQ(failure(app, act::Choose{1}), "there are no search results (search first)");
  EXPECT_EQ(failure(app, act::Search{"rhumb"}), "ok {\"results\":2}");
  // A number past the end is refused with the count, and the next step shows that the results can
  // still be chosen from.
  EXPECT_EQ(failure(app, act::Choose{3}), "there are 2 search results, not 3");
  EXPECT_EQ(failure(app, act::Choose{2}), "ok null");
  // The choice counts from 1 and the stored selection from 0, so Choose{2} leaves 1. Choosing also
  // opens the capability and starts its calculation.
  EXPECT_EQ(app.search_selected, 1u);
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_TRUE(app.cap_page()->computing);
  // The box is what counts: a query edited after the search is searched again.
  app.search_text = "   ";
  // A box holding blanks alone counts as no search, which gives the same message as an empty one.
  EXPECT_EQ(failure(app, act::Choose{1}), "there are no search results (search first)");
  EXPECT_EQ(failure(app, act::Search{""}), "ok {\"results\":0}");
  EXPECT_EQ(app.search_text, "");
}

TEST_F(AutomationActions, OpenResolvesItsNames) {
  App& app = start();
  EXPECT_EQ(failure(app, act::Open{"geodesy", std::nullopt}), "no model \"geodesy\" in this app");
  EXPECT_EQ(failure(app, act::Open{"orvalis", "nowhere"}), "no capability \"nowhere\" in Orvalis");
  // Both refusals above leave the app where it was, with no capability page opened.
  EXPECT_EQ(app.cap_page(), nullptr);
  EXPECT_EQ(failure(app, act::Open{" ORVALIS", "Orv-Geodesic-Destination"}), "ok null");
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_EQ(app.cap_page()->key, k_destination);
  // The app keeps the key as a request for the navigation to reveal that row, since no row for it
  // is in view yet.
  EXPECT_EQ(app.open_capability, std::string(k_destination));
  // A row already in view is not revealed again.
  NavEntry row;
  // Navigation rows are identified by "model/capability", so this target has to be built in that
  // form to be recognised as the row being opened.
  row.target = fmt::format("{}/{}", k_model_id, "orv_meridian_arc");
  row.visible = true;
  app.last_rects.nav_entries = {row};
  EXPECT_EQ(failure(app, act::Open{"orvalis", "Meridian arc length between two latitudes"}), "ok null");
  EXPECT_EQ(app.cap_page()->key, "orv_meridian_arc");
  // No value at all means nothing to reveal. That differs from the empty string checked further
  // down, which is a value and goes with opening a model without a capability.
  EXPECT_FALSE(app.open_capability);
  EXPECT_EQ(failure(app, act::Open{"Orvalis", std::nullopt}), "ok null");
  // Opening the model by itself lands on the home page, not on a ModelPage.
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
  EXPECT_EQ(app.open_model, std::string(k_model_id));
  EXPECT_EQ(app.open_capability, std::string());
}

TEST_F(AutomationActions, SetStoresWhatTheFieldTakesAndARefusalChangesNothing) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  // A reference to the live inputs, so the added fields become part of the page and each set
  // action can be read back through it.
  std::vector<InputField>& inputs = app.cap_page()->spec.inputs;
  // The worked example lacks some kinds of field, so a boolean, an optional choice and an optional
  // number are added by hand.
  InputField flag;
  flag.symbol = "flag";
  flag.type = "boolean";
  InputField method;
  method.symbol = "method";
  method.type = "choice";
  method.choices = {"exact", "series"};
  method.value = "series";
  method.required = false;
  InputField offset;  // an optional number: "default" empties it, as it does a choice
  offset.symbol = "offset";
  offset.type = "number";
  offset.value = "5";
  offset.unit = "m";
  offset.required = false;
  inputs.push_back(flag);
  inputs.push_back(method);
  inputs.push_back(offset);
  // Makes azimuth the value to be found, so that setting it is refused with the same message as a
  // name that doesn't exist.
  app.cap_page()->spec.target = "azimuth";

  struct Case {
    act::Set set;
    const char* want;  // the field's value and unit after it, or the message
  };
  // The rows run in order on one page. "4 km" is split into value and unit for distance, which has
  // a unit, but stays whole as text for lat1, which has none. Choices are stored in the list's
  // spelling, so "grs80" becomes GRS80. "default" empties an optional field and keeps its unit;
  // for the required ellipsoid it is just a word not on the list.
  const Case cases[] = {
      {{"distance", "4 km", std::nullopt}, "distance = 4 [km]"},
      {{"Distance", " 7 ", " mi "}, "distance = 7 [mi]"},
      {{"lat1", " 4 km", std::nullopt}, "lat1 = 4 km []"},
      {{"flag", "TRUE", std::nullopt}, "flag = true []"},
      {{"flag", "maybe", std::nullopt}, "flag is one of: true, false"},
      {{"ellipsoid", "grs80", std::nullopt}, "ellipsoid = GRS80 []"},
      {{"ellipsoid", "default", std::nullopt}, "ellipsoid is one of: WGS84, GRS80"},
      {{"METHOD", "Default", std::nullopt}, "method =  []"},
      {{"offset", "default", std::nullopt}, "offset =  [m]"},
      {{"azimuth", "3", std::nullopt}, "the open capability has no input \"azimuth\""},
      {{"nothing", "3", std::nullopt}, "the open capability has no input \"nothing\""},
  };
  for (const Case& c : cases) {
    auto applied = action_apply_ui(app, c.set);
    std::string got;
    if (applied) {
      // A set that succeeded has named an existing field, so the pointer can be dereferenced
      // without a null check.
      const InputField& field = *action_find_input(inputs, c.set.input);
      got = fmt::format("{} = {} [{}]", field.symbol, field.value, field.unit);
      // The page scrolls to the field's own symbol, not to the spelling in the request: "METHOD"
      // gives "method".
      EXPECT_EQ(app.cap_page()->scroll_to_input, field.symbol);
    } else {
      got = applied.error();
    }
    EXPECT_EQ(got, c.want) << action_to_text(c.set);
  }

  // A unit on a field without one is refused before anything is stored.
  app_open_capability(app, k_model_id, k_destination, false);
  // Copied, not referenced: a reference would follow a change made by the action and the
  // comparison would hold whatever happened.
  const InputField before = app.cap_page()->spec.inputs.front();
  // The message repeats the request's spelling, LAT1. Value, unit, edited flag, scroll request and
  // edit time must all stay as they were, since a half-applied set would mark the page as edited.
  EXPECT_EQ(failure(app, act::Set{"LAT1", "10", "deg"}), "LAT1 has no unit");
  EXPECT_EQ(app.cap_page()->spec.inputs.front().value, before.value);
  EXPECT_EQ(app.cap_page()->spec.inputs.front().unit, before.unit);
  EXPECT_FALSE(app.cap_page()->edited);
  EXPECT_FALSE(app.cap_page()->scroll_to_input);
  EXPECT_FALSE(app.edit_time);
  EXPECT_EQ(failure(app, act::Set{"lat1", "10", std::nullopt}), "ok null");
  EXPECT_TRUE(app.cap_page()->edited);
  // An accepted edit records its time as well as the edited flag.
  EXPECT_TRUE(app.edit_time);
}

TEST_F(AutomationActions, FindIsForAFormula) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  EXPECT_EQ(failure(app, act::Find{"lat1"}),
            "this capability is a procedure: its outputs are fixed (find is for a formula)");
  // The same page is turned into a formula by its flag alone, which is enough for find to be
  // accepted.
  app.cap_page()->spec.relation = true;
  EXPECT_EQ(failure(app, act::Find{"zz"}), "the formula has no symbol \"zz\"");
  // An unknown symbol must not count as an edit.
  EXPECT_FALSE(app.cap_page()->edited);
  EXPECT_EQ(failure(app, act::Find{"LAT1"}), "ok null");
  // The target takes the field's spelling, so code that compares symbols exactly still finds it
  // after a request for "LAT1".
  EXPECT_EQ(app.cap_page()->spec.target, std::string("lat1"));
  EXPECT_TRUE(app.cap_page()->edited);
  EXPECT_TRUE(app.edit_time);
}

TEST_F(AutomationActions, FiguresStepAndCloseTakesOneThingAtATime) {
  App& app = start();
  CapPage& page = answered(app, true, {"Flow accumulation", "Flow direction", "Slope"});
  // Figures are picked by the same rule as other titles on screen: both words must occur, in
  // either order, which gives index 1.
  EXPECT_EQ(failure(app, act::Figure{std::string("direction flow")}), "ok null");
  EXPECT_EQ(page.figure_index, 1u);
  EXPECT_EQ(failure(app, act::Enlarge{std::uint64_t{5}}), "there is no number 5: 3 on screen");
  // Starts at the last of three figures to show the wrap: the next after index 2 is index 0.
  page.figure_index = 2;
  EXPECT_EQ(failure(app, act::NextFigure{}), "ok null");
  EXPECT_EQ(page.figure_index, 0u);
  // Number 2 enlarges index 1. While a figure is enlarged, the next-figure action moves that one,
  // from 1 to 2, and leaves the page's own figure_index at 0.
  EXPECT_EQ(failure(app, act::Enlarge{std::uint64_t{2}}), "ok null");
  EXPECT_EQ(failure(app, act::NextFigure{}), "ok null");
  EXPECT_EQ(app.enlarged, 2u);
  EXPECT_EQ(page.figure_index, 0u);

  // With both open, the enlarged figure closes first and the About box needs a second close. A
  // third close finds nothing and is refused instead of passing silently.
  app.about_open = true;
  EXPECT_EQ(failure(app, act::Close{}), "ok null");
  EXPECT_FALSE(app.enlarged);
  EXPECT_TRUE(app.about_open);
  EXPECT_EQ(failure(app, act::Close{}), "ok null");
  EXPECT_FALSE(app.about_open);
  EXPECT_EQ(failure(app, act::Close{}), "nothing to close (no enlarged figure, no About box)");
}

TEST_F(AutomationActions, CopyAnswerScrollAndNavigation) {
  App& app = start();
  answered(app, true, {});
  // The text combines value and unit, and is both reported in the result and put on the clipboard.
  EXPECT_EQ(failure(app, act::CopyAnswer{}), "ok {\"copied\":\"12.5 m\"}");
  EXPECT_EQ(ImGui::GetClipboardText(), std::string("12.5 m"));
  // A refused calculation still arrives as an answer, but it has no value to copy.
  answered(app, false, {});
  EXPECT_EQ(failure(app, act::CopyAnswer{}), "there is no answer to copy");

  run_frame();
  run_frame();  // the scroll areas of the frame before are what count
  // A region counts when it was drawn as a scroll area. On a capability page the model region is
  // not, so the request is refused and not kept for later.
  EXPECT_EQ(failure(app, act::Scroll{"model", {}}), "the model region is not on screen");
  EXPECT_EQ(failure(app, act::Scroll{"inputs", {ActionScroll::Kind::Bottom, 0}}), "ok null");
  ASSERT_TRUE(app.scroll_request);
  EXPECT_EQ(app.scroll_request->region, "inputs");
  // The request stores the kind as a plain number, and Bottom arrives as 2. Reordering the kinds
  // would change this.
  EXPECT_EQ(app.scroll_request->kind, 2);

  // From nav_shown 2 a toggle depends on the window width: it gives 0 at 1000 and 1 at 800. The
  // value is set back to 2 in each round, because the toggle overwrites it.
  for (const auto& [width, shown] : {std::pair{1000.0f, 0}, std::pair{800.0f, 1}}) {
    ImGui::GetIO().DisplaySize = ImVec2(width, 700);
    app.nav_shown = 2;
    EXPECT_EQ(failure(app, act::Nav{ActionShow::Toggle}), "ok null");
    EXPECT_EQ(app.nav_shown, shown) << width;
  }
}

TEST_F(AutomationActions, ReadingsOfABannerAndOfAQuestion) {
  App& app = start();
  EXPECT_EQ(failure(app, act::Reading{std::uint64_t{1}}), "no question's reading is on screen");
  EXPECT_EQ(failure(app, act::CloseReading{}), "no question's banner is on screen");
  // Builds a hit in this app's model with an empty topic; the actions tested here need its key and
  // title.
  const auto hit = [](std::string key, std::string title) {
    return SearchHit{std::move(key), std::move(title), "", "Orvalis", std::string(k_model_id), 1};
  };
  app.not_read = NotReadBanner{"not read",
                               {hit("orv_rhumb_line_inverse", "Rhumb inverse"), hit(std::string(k_destination), "Dest"),
                                hit("orv_meridian_arc", "Meridian")}};
  // The refusal begins with the name of the list that was searched, which differs between the
  // banner and a reading.
  EXPECT_EQ(failure(app, act::Reading{std::string("parallel")}),
            "closest capabilities: nothing titled \"parallel\" on screen");
  EXPECT_EQ(failure(app, act::Reading{std::uint64_t{2}}), "ok null");
  ASSERT_NE(app.cap_page(), nullptr);
  EXPECT_EQ(app.cap_page()->key, k_destination);
  // Opening one of the closest capabilities leaves the banner up, so another can still be tried;
  // CloseReading takes it down.
  EXPECT_TRUE(app.not_read);
  EXPECT_EQ(failure(app, act::CloseReading{}), "ok null");
  EXPECT_FALSE(app.not_read);

  // A reading on screen: its alternatives open with the question's values.
  ReadAs read;
  read.hit = hit(std::string(k_destination), "Dest");
  read.alternatives = {hit("orv_meridian_arc", "Meridian")};
  app.reading = Reading{read};
  // The marker ties the reading to one model and capability. It has to match the page that is open
  // for the reading to count as on screen.
  app.reading_marker = std::pair{std::string(k_model_id), std::string(k_destination)};
  // Numbers count the alternatives alone, not the capability already read, so with one alternative
  // 2 is out of range.
  EXPECT_EQ(failure(app, act::Reading{std::uint64_t{2}}), "other readings: there is no number 2: 1 on screen");
  EXPECT_EQ(failure(app, act::Reading{std::string("meridian")}), "ok null");
  EXPECT_EQ(app.cap_page()->key, "orv_meridian_arc");
  // After switching to an alternative the marker is still set, so the reading can be closed from
  // the new page.
  EXPECT_TRUE(app.reading_marker);
  EXPECT_EQ(failure(app, act::CloseReading{}), "ok null");
  EXPECT_FALSE(app.reading_marker);
}

// --- Routines ---

using AutomationRoutines = HeadlessApp;

TEST_F(AutomationRoutines, ADrivenWindowAnimatesNothing) {
  ImGui::NewFrame();
  // Set after NewFrame, so the animation helper reads this step. With a duration of 1 second, one
  // call moves the value from 0 by 0.01 / 1.0 = 0.01.
  ImGui::GetIO().DeltaTime = 0.01f;
  EXPECT_EQ(app_animate_toward(11, false, 1.0f), 0.0f);  // first seen: where it goes
  EXPECT_NEAR(app_animate_toward(11, true, 1.0f), 0.01f, 1e-6);
  ImGui::EndFrame();

  // Having automation options at all turns animation off, even with their defaults, in both the
  // light and the dark style.
  LaunchOptions scripted;
  scripted.automation = AutomationStart{};
  App& app = start(scripted);
  EXPECT_FALSE(ui_look(*context_).light.animate);
  EXPECT_FALSE(ui_look(*context_).dark_style.animate);
  ImGui::NewFrame();
  // The id animated above now reaches its goal in one call. A script that looks at the window
  // therefore doesn't catch a half-finished movement.
  EXPECT_EQ(app_animate_toward(11, true, 1.0f), 1.0f);
  ImGui::EndFrame();
  // The theme action writes the style again and keeps the animations off.
  ui_look_edit(*context_).light.animate = true;
  ASSERT_TRUE(action_apply_ui(app, act::Theme{ActionTheme::Light}));
  EXPECT_FALSE(ui_look(*context_).light.animate);
}

TEST(AutomationRoutinesNames, TitlesOfAlternativesInOrder) {
  const SearchHit a{"a", "Alpha", "", "", "m", 1};
  const SearchHit b{"b", "Beta", "", "", "m", 1};
  EXPECT_EQ(action_alternative_names({a, b}), (std::vector<std::string>{"Alpha", "Beta"}));
  // Takes pointers where the other function takes hits, and keeps the order given: b before a is
  // not sorted.
  EXPECT_EQ(action_collect_names({&b, &a}), (std::vector<std::string>{"Beta", "Alpha"}));
  EXPECT_TRUE(action_alternative_names({}).empty());
  EXPECT_TRUE(action_collect_names({}).empty());
}

// --- The state snapshot ---

class AutomationSnapshot : public HeadlessApp {
 protected:
  Json snapshot(const App& app) { return action_state_snapshot(app, *context_); }
  // Returns one top-level part as JSON text. "absent" keeps a missing key apart from a key whose
  // value is null, a difference the tests rely on.
  static std::string section(const Json& snap, std::string_view key) {
    const Json* found = snap.find(key);
    return found != nullptr ? json_write(*found) : "absent";
  }
  // Joins the keys in stored order, so a comparison checks the order of the parts as well as which
  // are there.
  static std::string keys(const Json& snap) {
    std::string text;
    for (const auto& pair : snap.pairs()) text += (text.empty() ? "" : " ") + pair.first;
    return text;
  }
};

TEST_F(AutomationSnapshot, WindowRoundsForWritingOnlyAndNamesTheRenderer) {
  // 899.5 is written as 900 and 700.25 as 700, but navigation is decided on the unrounded width.
  // That is why it reads false beside a written width of 900.
  ImGui::GetIO().DisplaySize = ImVec2(899.5f, 700.25f);
  App& app = start();
  app_set_renderer_in_use(Renderer::Glow);
  app_set_zoom(*context_, 1.25f);
  const Json snap = snapshot(app);
  EXPECT_EQ(section(snap, "window"),
            R"j({"width":900.0,"height":700.0,"pixels_per_point":1.25,"theme":"dark","navigation":false,)j"
            R"j("renderer":"OpenGL"})j");
  EXPECT_EQ(section(snap, "navigation"), R"j({"show":false,"rows":[]})j");
  EXPECT_EQ(section(snap, "about"), "null");
  app.about_open = true;
  EXPECT_EQ(section(snapshot(app), "about"), R"j({"title":"TELVAR Orvalis","version":"1.5.0","renderer":"OpenGL"})j");
  // The zoom is set on the context, not on the app, so it is put back by hand.
  app_set_zoom(*context_, 1.0f);
}

TEST_F(AutomationSnapshot, HomeAndAModelMissingFromTheIndex) {
  App& app = start();
  // Draws once so that last_rects is filled; the visible flag checked below comes from it.
  run_frame();
  const Json home = snapshot(app);
  EXPECT_EQ(keys(home),
            "app window view model path search navigation ask not_read model_page about idle rects");
  EXPECT_EQ(section(home, "model"), R"j({"id":"orvalis","name":"Orvalis","field":"Geography","version":"1.5.0"})j");
  const Json& page = *home.find("model_page");
  EXPECT_EQ(page.find("capabilities")->as_int64(), static_cast<std::int64_t>(model::model_get().procedures.size()));
  const Json& first = page.find("topics")->items().front();
  // A capability is visible when its "capability:<id>" rectangle was recorded in the last frame.
  // The expected text is computed the same way, so it holds whether or not the first row fits in
  // the window.
  EXPECT_EQ(json_write(first.find("capabilities")->items().front()),
            fmt::format(R"j({{"name":"{}","open":"orvalis/{}","visible":{}}})j",
                        data_model_index().front().topics.front().caps.front().title,
                        data_model_index().front().topics.front().caps.front().id,
                        app.last_rects.rectangles.contains(
                            "capability:" + data_model_index().front().topics.front().caps.front().id)));

  // A model id outside the index must still give a usable snapshot: the id stands in for the name,
  // field and version are null, and the model_page part is left out altogether.
  app.page = ModelPage{"nomodel"};
  const Json missing = snapshot(app);
  EXPECT_EQ(keys(missing), "app window view model path search navigation ask not_read about idle rects");
  EXPECT_EQ(section(missing, "model"), R"j({"id":"nomodel","name":"nomodel","field":null,"version":null})j");
  EXPECT_EQ(section(missing, "path"), R"j([{"name":"nomodel","open":"nomodel"}])j");
  EXPECT_EQ(section(missing, "view"), R"j("model")j");
}

TEST_F(AutomationSnapshot, ACapabilityPageRightAfterOpening) {
  App& app = start();
  // No frame runs between opening and the snapshot, so whatever is learned by drawing is still
  // blank: no rectangles, an empty layout and no tab. The calculation is pending, so idle is
  // false.
  app_open_capability(app, k_model_id, k_destination, true);
  const Json snap = snapshot(app);
  EXPECT_EQ(keys(snap),
            "app window view model capability path search navigation ask not_read reading answer inputs figures "
            "explanation enlarged about idle rects");
  EXPECT_EQ(section(snap, "answer"), R"j({"state":"computing","title":"Computing"})j");
  EXPECT_EQ(section(snap, "reading"), "null");
  EXPECT_EQ(section(snap, "figures"), R"j({"count":0,"shown":"none","current":null,"items":[]})j");
  EXPECT_EQ(section(snap, "enlarged"), "null");
  EXPECT_EQ(section(snap, "idle"), "false");
  EXPECT_EQ(section(snap, "rects"), "{}");
  const Json& cap = *snap.find("capability");
  EXPECT_EQ(json_write(*cap.find("layout")), R"j("")j");
  EXPECT_EQ(json_write(*cap.find("tab")), "null");
  EXPECT_EQ(section(snap, "path"),
            R"j([{"name":"Orvalis","open":"orvalis"},{"name":"Geodesic destination point on the ellipsoid (direct )j"
            R"j(problem)","open":"orvalis/orv_geodesic_destination"}])j");
}

TEST_F(AutomationSnapshot, InputFieldsLeaveOutTheTargetAndUnitsOfPlainNumbers) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  CapSpec& spec = app.cap_page()->spec;
  // Cuts the fields after the fourth, the ellipsoid among them, to keep the expected text short.
  spec.inputs.resize(4);  // lat1, lon1, azimuth, distance
  // An SI unit of "1" marks a plain number, so the "km" set next to it must not be written.
  // Distance does have a unit: its current "km" is written beside the default "m".
  spec.inputs[0].si_unit = "1";
  spec.inputs[0].unit = "km";
  spec.inputs[1].required = false;
  spec.inputs[3].unit = "km";
  spec.relation = true;
  // The target moves from the fields to the find part, where it has a symbol and a meaning but no
  // value.
  spec.target = "azimuth";
  EXPECT_EQ(section(snapshot(app), "inputs"),
            R"j({"find":{"symbol":"azimuth","meaning":"initial azimuth, clockwise from north (decimal degrees)"},)j"
            R"j("fields":[{"symbol":"lat1","meaning":"latitude of the start point (decimal degrees)","value":"52.2",)j"
            R"j("unit":"","unit_default":"","type":"number","optional":false,"choices":[]},)j"
            R"j({"symbol":"lon1","meaning":"longitude of the start point (decimal degrees)","value":"0.12","unit":"",)j"
            R"j("unit_default":"","type":"number","optional":true,"choices":[]},)j"
            R"j({"symbol":"distance","meaning":"geodesic distance travelled","value":"100000","unit":"km",)j"
            R"j("unit_default":"m","type":"number","optional":false,"choices":[]}]})j");
  spec.relation = false;
  spec.target.reset();
  spec.inputs.resize(1);
  EXPECT_EQ(json_write(*snapshot(app).find("inputs")->find("find")), "null");
  EXPECT_EQ(snapshot(app).find("inputs")->find("fields")->size(), 1u);
  // Even when the page is not a formula, a target is left out of the fields, and here that empties
  // the list.
  spec.target = "lat1";
  EXPECT_EQ(json_write(*snapshot(app).find("inputs")->find("fields")), "[]");
}

TEST_F(AutomationSnapshot, ResetAfterEditsGivesBackTheWorkedExample) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  // Kept as text so that one comparison covers the value, unit and order of each field.
  const std::string example = section(snapshot(app), "inputs");
  for (const act::Set& set : {act::Set{"distance", "4 km", std::nullopt}, act::Set{"lat1", "10", std::nullopt},
                              act::Set{"ellipsoid", "grs80", std::nullopt}})
    ASSERT_TRUE(action_apply_ui(app, set));
  EXPECT_NE(section(snapshot(app), "inputs"), example);
  EXPECT_EQ(json_write(*snapshot(app).find("capability")->find("worked_example")), "false");
  ASSERT_TRUE(action_apply_ui(app, act::Reset{}));
  const Json after = snapshot(app);
  EXPECT_EQ(section(after, "inputs"), example);
  EXPECT_EQ(json_write(*after.find("capability")->find("worked_example")), "true");
  // Reset restores the inputs and also starts a new calculation, since the answer on the page
  // belongs to the edited values.
  EXPECT_TRUE(app.cap_page()->computing);
}

TEST_F(AutomationSnapshot, AnswerFiguresAndTheEnlargedFigure) {
  App& app = start();
  app_open_capability(app, k_model_id, k_destination, false);
  // Matches the job number in the message below, as an answer for another job would not be this
  // page's.
  app.compute_job = 2;
  ComputedMsg message;
  message.job = 2;
  message.answer.outcome = Outcome::Solved;
  message.answer.solved = true;
  message.answer.values.push_back(ValueView{"s", "distance", "12.5", "12.5001", "m"});
  message.answer.headline = "name: method";
  message.answer.assumptions = {"flat"};
  message.figures.push_back(FigureImage{"a", "Map", "the map", "", nullptr, "map", std::nullopt, nullptr});
  app_handle_message(app, std::move(message));
  CapPage& page = *app.cap_page();
  // An edited page being recalculated keeps its old answer. The state says computing while the
  // title and values still describe the last result, and worked_example turns false.
  page.edited = true;
  page.computing = true;
  EXPECT_EQ(section(snapshot(app), "answer"),
            R"j({"state":"computing","title":"Answer","outcome":"SOLVED","worked_example":false,"values":[{"symbol":"s",)j"
            R"j("meaning":"distance","value":"12.5","unit":"m","digits":"12.5001"}],"method":"name: method",)j"
            R"j("assumptions":["flat"]})j");
  page.computing = false;
  page.answer->solved = false;
  page.answer->outcome = Outcome::NeedsInput;
  page.answer->message = "give lat1";
  // Copied out of the snapshot, which is a temporary gone at the end of this statement; a pointer
  // from find would be left dangling.
  const Json refused = *snapshot(app).find("answer");
  EXPECT_EQ(json_write(*refused.find("state")), R"j("refused")j");
  EXPECT_EQ(json_write(*refused.find("message")), R"j("give lat1")j");
  // A refusal carries a message and leaves the values key out, although the page still holds
  // values from before.
  EXPECT_EQ(refused.find("values"), nullptr);
  EXPECT_EQ(json_write(*snapshot(app).find("explanation")->find("text")), "null");

  // How the figures are shown is taken from the last drawn layout, not from the page, so it is set
  // by hand here.
  app.last_rects.figures_one_at_a_time = true;
  EXPECT_EQ(section(snapshot(app), "figures"),
            R"j({"count":1,"shown":"one at a time","current":1,"items":[{"index":1,"title":"Map","kind":"map",)j"
            R"j("caption":"the map"}]})j");
  // Stored from 0 and written from 1. An index past the single figure gives null, so a stale one
  // doesn't read beyond the list.
  app.enlarged = 0;
  EXPECT_EQ(section(snapshot(app), "enlarged"), R"j({"index":1,"of":1,"title":"Map","caption":"the map"})j");
  app.enlarged = 1;
  EXPECT_EQ(section(snapshot(app), "enlarged"), "null");
  page.figures.clear();
  // Without figures the current number is still 1, while a page whose answer has not arrived has
  // null there.
  EXPECT_EQ(section(snapshot(app), "figures"), R"j({"count":0,"shown":"none","current":1,"items":[]})j");
}

TEST_F(AutomationSnapshot, ReadingBehindThePage) {
  App& app = start();
  const auto hit = [](std::string key, std::string title) {
    return SearchHit{std::move(key), std::move(title), "T", "Orvalis", std::string(k_model_id), 1};
  };
  ReadAs read;
  read.hit = hit(std::string(k_destination), "Dest");
  read.alternatives = {hit("orv_meridian_arc", "Meridian"), hit("orv_parallel_arc", "Parallel")};
  read.values = {ReadValue{"lat1", "10.0", ""}, ReadValue{"distance", "4", "km"}};
  read.outcome = Outcome::NeedsInput;
  read.message = "give lon1";
  app.reading = Reading{read};
  app.read_question = "how far?";
  app_open_capability(app, k_model_id, k_destination, false);
  // A stored reading isn't enough: without a marker for this page it is not shown, even though the
  // capability is the one that was read.
  EXPECT_EQ(section(snapshot(app), "reading"), "null");  // opened from the navigation
  app.reading_marker = std::pair{std::string(k_model_id), std::string(k_destination)};
  // Values are tidied for writing, so "10.0" becomes "10". The alternatives are numbered from 1
  // and carry the "model/capability" path that opens them.
  EXPECT_EQ(section(snapshot(app), "reading"),
            R"j({"question":"how far?","status":"closest match","capability":"Geodesic destination point on the )j"
            R"j(ellipsoid (direct problem)","your_choice":false,"values":[{"symbol":"lat1","value":"10","unit":""},)j"
            R"j({"symbol":"distance","value":"4","unit":"km"}],"message":"give lon1","other_readings":[{"index":1,)j"
            R"j("name":"Meridian","model":"Orvalis","topic":"T","open":"orvalis/orv_meridian_arc"},{"index":2,)j"
            R"j("name":"Parallel","model":"Orvalis","topic":"T","open":"orvalis/orv_parallel_arc"}]})j");
  // The same message already under the answer is written once, there.
  app.cap_page()->answer = AnswerView{};
  // The outer blanks show that messages are compared after trimming; " give lon1\n" counts as the
  // same text.
  app.cap_page()->answer->message = " give lon1\n";
  EXPECT_EQ(json_write(*snapshot(app).find("reading")->find("message")), "null");

  // Moving to an alternative makes it the user's choice. The values and message belonged to the
  // first reading, so they are no longer written.
  app_open_reading(app, k_model_id, "orv_meridian_arc");
  const Json other = *snapshot(app).find("reading");
  EXPECT_EQ(json_write(*other.find("status")), R"j("read as")j");
  EXPECT_EQ(json_write(*other.find("your_choice")), "true");
  EXPECT_EQ(json_write(*other.find("values")), "[]");
  EXPECT_EQ(json_write(*other.find("message")), "null");
  const std::vector<Json>& others = other.find("other_readings")->items();
  ASSERT_EQ(others.size(), 2u);
  // The capability first read joins the other readings at the front, and the one now open drops
  // out, so the list still has two entries.
  EXPECT_EQ(others[0].string_or("name"), "Dest");
  EXPECT_EQ(others[1].string_or("name"), "Parallel");
}

TEST_F(AutomationSnapshot, SearchNavigationRowsAndRects) {
  App& app = start();
  app.search_text = "rhumb";
  app.search_selected = 1;
  const Json searched = snapshot(app);
  // Refers into the named snapshot above, which has to outlive it.
  const std::vector<Json>& results = searched.find("search")->find("results")->items();
  ASSERT_EQ(results.size(), 2u);
  // The selected key is written on the selected row alone instead of as false on the rest.
  // Selection 1 is the second row.
  EXPECT_EQ(results[0].find("selected"), nullptr);
  EXPECT_EQ(keys(results[1]), "index name model topic open selected");
  // With two results, index 5 selects nothing, and no row is marked.
  app.search_selected = 5;
  EXPECT_EQ(json_write(*snapshot(app).find("search")).find("selected"), std::string::npos);

  app.search_text = " ";
  const auto row = [](std::string label, float top, bool visible) {
    NavEntry entry;
    entry.label = std::move(label);
    entry.kind = "topic";
    entry.rect = UiRect{0, top, 10, top + 5};
    entry.visible = visible;
    // The open state is a number here, and 1 is written as "expanded":true.
    entry.open = 1;
    return entry;
  };
  // Rows come out by their top edge, not in stored order: a and b at 10, then c at 20. Equal tops
  // keep their stored order, and rows out of view are dropped.
  app.last_rects.nav_entries = {row("c", 20, true), row("a", 10, true), row("gone", 0, false), row("b", 10, true)};
  EXPECT_EQ(section(snapshot(app), "navigation"),
            R"j({"show":true,"rows":[{"kind":"topic","text":"a","expanded":true},)j"
            R"j({"kind":"topic","text":"b","expanded":true},{"kind":"topic","text":"c","expanded":true}]})j");

  const float inf = std::numeric_limits<float>::infinity();
  // Edges become x, y, width and height: {1,1,2,3} gives [1,1,1,2]. Halves round away from zero,
  // so -0.5 becomes -1, and the width is rounded by itself: 1.5 - (-0.5) = 2, not 2 - (-1) = 3. An
  // infinite width is written as null, as JSON has no infinity. Keys are sorted by byte, which
  // puts "a:b" before "ab".
  app.last_rects.rectangles = {{"ab", UiRect{1, 1, 2, 3}}, {"a:b", UiRect{-0.5f, 0.5f, 1.5f, 2.5f}},
                               {"a", UiRect{0, 0, inf, 1}}};
  EXPECT_EQ(section(snapshot(app), "rects"),
            R"j({"a":[0.0,0.0,null,1.0],"a:b":[-1.0,1.0,2.0,2.0],"ab":[1.0,1.0,1.0,2.0]})j");
  app_set_zoom(*context_, 1.5f);
  // Rectangles are scaled by the zoom before rounding: 1 x 1.5 = 1.5 gives 2, and the height 2 x
  // 1.5 gives 3.
  EXPECT_EQ(json_write(*snapshot(app).find("rects")->find("ab")), "[2.0,2.0,2.0,3.0]");
  app_set_zoom(*context_, 1.0f);
}

}  // namespace
}  // namespace telvar::desktop
