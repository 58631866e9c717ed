// The AnswerView of an answer text: outcome rules, shown values, headline, assumptions and explanation,
// then a few real solves through the engine's text entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "compute/answer_view.h"
#include "compute/figure_draw.h"
#include "data/catalog.h"
#include "diagnostics/identity.h"
#include "figures/entry.h"
#include "runner/registration.h"
#include "solve/answer_memo.h"

namespace telvar::desktop {
namespace {

// A form of two inputs and a catalog whose entry knows two outputs and two templates.
struct Fixture {
  CapSpec spec;
  // No templates are set here. The explanation test adds them to catalog.explain under the same
  // key, orv_x, before it reads an answer.
  Catalog catalog;
  // Maps an input's symbol to its value and unit. This is what {in:a} in a template is filled
  // from, so here it becomes "2" with no unit after it.
  Json explain_inputs = Json::object();

  Fixture() {
    spec.key = "orv_x";
    InputField a;
    a.symbol = "a";
    a.meaning = "the input a";
    spec.inputs.push_back(a);
    CapData cap;
    // Output a also has a meaning in the form, so the two sources compete. The meaning " X "
    // differs from the symbol x only in case and blanks, which must count as a repeat and be left
    // out.
    cap.outputs = {Output{"a", "the output a", ""}, Output{"b", "the output b", "m"}, Output{"x", " X ", "m"}};
    catalog.caps.emplace("orv_x", cap);
    explain_inputs.set("a", Json::object({{"value", Json(2)}, {"unit", Json("")}}));
  }
  // No engine runs here: the text stands in for its answer, and the form's key picks the catalog
  // entry and the templates.
  AnswerView read(std::string_view text) { return compute_answer_read(text, spec, &catalog, explain_inputs); }
};

// An outcome that is absent, not a string or not an exact known word becomes INTERNAL_ERROR. A
// message survives that only if it is a string: "lost" is kept, while the number 3 gives an empty
// message.
TEST(BridgeAnswerView, OutcomeAndMessage) {
  Fixture f;
  struct Case {
    const char* text;
    const char* outcome;
    const char* message;
  };
  const Case cases[] = {
      {"not json", "INTERNAL_ERROR", ""},
      {"[1]", "INTERNAL_ERROR", ""},
      {R"({"message":"lost"})", "INTERNAL_ERROR", "lost"},
      {R"({"outcome":7,"message":3})", "INTERNAL_ERROR", ""},
      // Words the engine never writes, and case counts.
      {R"({"outcome":"MISSING_INPUT","message":"m"})", "INTERNAL_ERROR", "m"},
      {R"({"outcome":"solved"})", "INTERNAL_ERROR", ""},
      {R"({"outcome":"NEEDS_INPUT","message":"give lat"})", "NEEDS_INPUT", "give lat"},
      {R"({"outcome":"INVALID_INPUT","message":"lat1 must be a finite number","values":[["b",1,"m"]],
           "name":"N","assumptions":["x"]})",
       "INVALID_INPUT", "lat1 must be a finite number"},
  };
  // The last case carries values, a name and assumptions beside INVALID_INPUT, so the checks for
  // emptiness show that an unsolved answer drops them even when they are present.
  for (const Case& c : cases) {
    const AnswerView view = f.read(c.text);
    EXPECT_EQ(outcome_word(view.outcome), c.outcome) << c.text;
    EXPECT_EQ(view.message, c.message) << c.text;
    EXPECT_FALSE(view.solved);
    EXPECT_TRUE(view.values.empty());
    EXPECT_TRUE(view.headline.empty());
    EXPECT_TRUE(view.assumptions.empty());
    EXPECT_FALSE(view.explanation);
  }
}

TEST(BridgeAnswerView, ShownValues) {
  Fixture f;
  // The spelling of the numbers matters. 52.830800000000 has trailing zeros that raw must keep,
  // and 12345678901234567890 is beyond both a signed 64-bit integer and the exact digits of a
  // double, so a reading through either would change it.
  const AnswerView view = f.read(
      R"({"outcome":"SOLVED","message":"","values":[["a",52.830800000000,"1"],["b",null,"m"],["c",true,""],)"
      R"(["d","WGS84",null],["e",[1,2.5],""],["f",{"re":1,"im":-2},""],[7,12345678901234567890],)"
      R"(["x",10001965.7293,"m"],["c",false,""]]})");
  ASSERT_TRUE(view.solved);
  struct Row {
    const char *name, *meaning, *text, *raw, *unit;
  };
  // Rows stand in the answer's order, and the repeated name c stays as two rows. A name that is
  // not a string (7) becomes empty, and both the unit "1" and a null unit are shown as no unit.
  const Row rows[] = {
      {"a", "the input a", "52.8308", "52.830800000000", ""},  // the form's meaning before the catalog's
      {"b", "the output b", "none", "null", "m"},
      {"c", "", "yes", "true", ""},  // booleans in the figures' words
      {"d", "", "WGS84", "WGS84", ""},
      {"e", "", "[1, 2.5]", "[1,2.5]", ""},
      {"f", "", "1 - 2i", "{\"re\":1,\"im\":-2}", ""},
      {"", "", "12,345,678,901,234,567,890", "12345678901234567890", ""},  // every digit, grouped; raw for Copy
      // Whole digits grouped as the figures write them; a meaning that only repeats the symbol is left out.
      {"x", "", "10,001,966", "10001965.7293", "m"},
      {"c", "", "no", "false", ""},
  };
  // This has to stop the test on a mismatch, because the loop below indexes view.values by the
  // length of rows.
  ASSERT_EQ(view.values.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const ValueView& v = view.values[i];
    EXPECT_EQ(v.name, rows[i].name) << i;
    EXPECT_EQ(v.meaning, rows[i].meaning) << i;
    EXPECT_EQ(v.text, rows[i].text) << i;
    // Raw is the compact JSON of the value, so [1,2.5] has no blank where the shown text has one.
    // A string is the exception and loses its quotes: WGS84.
    EXPECT_EQ(v.raw, rows[i].raw) << i;
    EXPECT_EQ(v.unit, rows[i].unit) << i;
  }
}

TEST(BridgeAnswerView, SingleValueHeadlineAndAssumptions) {
  struct Case {
    const char* text;
    // Set on the form, not in the answer. The second case has no target in its text, so its name
    // "t" can only come from here.
    std::optional<std::string> form_target;
    const char* name;
    const char* unit;
    const char* headline;
  };
  // The single value is used when the values list is empty or absent. Its name comes from the
  // answer's target, then the form's, then the word "value". The headline joins name and equation
  // as "N: b = 3", but writes "N" once when the two are equal.
  const Case cases[] = {
      {R"({"outcome":"SOLVED","value":3,"unit":"m","target":"b","values":[],"name":"N","equation":"N"})",
       std::nullopt, "b", "m", "N"},
      {R"({"outcome":"SOLVED","value":3,"unit":null,"name":"N","equation":"b = 3"})", "t", "t", "", "N: b = 3"},
      {R"({"outcome":"SOLVED","value":3,"unit":"1","equation":""})", std::nullopt, "value", "", ""},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps one case's form target from naming the next case's value.
    Fixture f;
    f.spec.target = c.form_target;
    const AnswerView view = f.read(c.text);
    ASSERT_EQ(view.values.size(), 1u) << c.text;
    EXPECT_EQ(view.values[0].name, c.name);
    EXPECT_EQ(view.values[0].unit, c.unit);
    EXPECT_EQ(view.headline, c.headline);
  }
  Fixture f;
  // A null single value gives no row at all, unlike a null inside the values list, which is shown
  // as "none".
  EXPECT_TRUE(f.read(R"({"outcome":"SOLVED","value":null})").values.empty());
  // The entry 2 is not a string and is skipped, while the strings around it keep their order.
  EXPECT_EQ(f.read(R"({"outcome":"SOLVED","assumptions":["one",2,"two"]})").assumptions,
            (std::vector<std::string>{"one", "two"}));
}

TEST(BridgeAnswerView, ExplanationTakesTheFirstTemplateThatFills) {
  struct Case {
    std::optional<std::string> standard, short_;
    std::optional<std::string> expected;
  };
  // In the first case {in:a} gives "2", {out:b} gives "1.5 m" and {unit:b} gives "m". One
  // placeholder without a value, such as {out:missing}, rejects its whole template, and an empty
  // standard text also passes the turn to the short one.
  const Case cases[] = {
      {"From {in:a} comes {out:b} ({unit:b}).", "short {out:b}", "From 2 comes 1.5 m (m)."},
      {"Needs {out:missing}.", "Short: {out:b}.", "Short: 1.5 m."},
      {"", "Short: {val:b}.", "Short: 1.5 m."},
      {"Needs {out:missing}.", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Explain takes the short text first and the standard second, the reverse of Case. Both have
    // the same type, so a swap would still compile.
    f.catalog.explain.emplace("orv_x", Explain{c.short_, c.standard});
    EXPECT_EQ(f.read(R"({"outcome":"SOLVED","values":[["b",1.5,"m"]]})").explanation, c.expected);
  }
  // The unit is written as the card writes it beside the explanation.
  Fixture area;
  area.catalog.explain.emplace("orv_x", Explain{"An area of {out:b}.", std::nullopt});
  EXPECT_EQ(area.read(R"({"outcome":"SOLVED","values":[["b",1600,"m^2"]]})").explanation, "An area of 1,600 m².");
  Fixture f;  // no templates for the key
  EXPECT_FALSE(f.read(R"({"outcome":"SOLVED","values":[["b",1.5,"m"]]})").explanation);
  // With no catalog the value is still read, but b is not an input of the form either, so nothing
  // can give it a meaning.
  EXPECT_FALSE(compute_answer_read(R"({"outcome":"SOLVED","values":[["b",1.5,"m"]]})", f.spec, nullptr,
                                   f.explain_inputs).values[0].meaning.size());
}

// Finds the memo entry by the key of the parsed request, not by its text. The request must be
// valid JSON, since the parse result is used without a check.
std::optional<AnswerMemoHit> memo_for(const std::string& request) {
  return engine_answer_memo_lookup(engine_request_memo_key(*json_parse(request)));
}

TEST(BridgeCompute, GeodesicDestinationSolvesWithItsExplanationAndFillsTheMemo) {
  // No box is filled in by the test: the inputs expected in the request below are the values the
  // form already comes with.
  const CapSpec spec = *data_capability_spec("orv_geodesic_destination");
  const AnswerView view = compute_answer(data_model_entry(), spec);
  ASSERT_EQ(view.outcome, Outcome::Solved) << view.message;
  EXPECT_TRUE(view.solved);
  // The exact text matters because the same string is used below for the memo lookup and the
  // figures request. Values travel as strings, with a unit written after the number as in "100000
  // m".
  EXPECT_EQ(view.request,
            R"({"key":"orv_geodesic_destination","inputs":{"lat1":"52.2","lon1":"0.12","azimuth":"45",)"
            R"("distance":"100000 m","ellipsoid":"WGS84"},"target":null})");
  ASSERT_EQ(view.values.size(), 3u);
  const char* names[] = {"lat2", "lon2", "azimuth2"};
  // The worked example's destination from geographiclib-tools (GeodSolve -p 9: 52.83083646676936
  // 1.16914595053310 45.83253655400003), shown with 6 significant digits.
  const char* texts[] = {"52.8308", "1.16915", "45.8325"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view.values[i].name, names[i]);
    EXPECT_EQ(view.values[i].text, texts[i]);
    EXPECT_FALSE(view.values[i].meaning.empty());
  }
  ASSERT_TRUE(view.explanation);
  EXPECT_NE(view.explanation->find("latitude 52.8308"), std::string::npos) << *view.explanation;
  ASSERT_TRUE(view.elapsed_ms);
  EXPECT_GE(*view.elapsed_ms, 0.0);
  const std::optional<AnswerMemoHit> memo = memo_for(view.request);
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->answer.outcome, Outcome::Solved);
  EXPECT_GT(memo->work, 0u);

  // Its figures, asked right after on the same thread, come back drawn.
  const std::vector<FigureImage> figures =
      compute_figures(data_model_entry(), view.request, false, 2.0f);
  // Without this stop an empty list would pass, as the loop below would check nothing.
  ASSERT_FALSE(figures.empty());
  for (const FigureImage& figure : figures) {
    EXPECT_FALSE(figure.title.empty());
    EXPECT_EQ(figure.svg.rfind("<svg", 0), 0u) << figure.slug;
    ASSERT_TRUE(figure.bitmap) << figure.slug;
    // size holds the unscaled measure and width the pixels: a figure 520 wide at scale 2 gives
    // 1040, and a fraction is rounded up.
    EXPECT_EQ(figure.bitmap->width, static_cast<std::uint32_t>(std::ceil(figure.bitmap->size[0] * 2.0f)));
    // A bitmap on which nothing was drawn is all zero bytes, so a single other byte shows that
    // some ink arrived.
    EXPECT_TRUE(std::any_of(figure.bitmap->rgba.begin(), figure.bitmap->rgba.end(), [](std::uint8_t b) { return b; }));
  }
  EXPECT_TRUE(compute_figures(data_model_entry(), "not json", false, 1.0f).empty());
}

// The desktop's figures request switches the engine's clock off and asks for the window's solve cap: the
// memo key is the solve's, so the answer just solved is reused and not solved again.
TEST(BridgeCompute, TheFiguresRequestSwitchesTheClockOff) {
  const char* solve = R"({"key":"orv_utm_zone","inputs":{"lat":"51.5","lon":"-0.13"},"target":null})";
  // The second request brings its own clock and budget, which must be replaced, not kept or
  // written twice: true becomes false and 7 becomes 400.
  for (const char* request : {solve, R"({"key":"orv_utm_zone","clock":true,"budget":7})"}) {
    SCOPED_TRACE(request);
    const Result<Json> sent = json_parse(compute_figures_request(request));
    ASSERT_TRUE(sent);
    const Json* clock = sent->find("clock");
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->is_bool() && !clock->as_bool());
    EXPECT_EQ(fig_request_budget(*sent), 400u);
    // The key must come out the same although clock and budget differ between the two requests. If
    // either entered the key, the figures would miss the stored answer.
    EXPECT_EQ(engine_request_memo_key(*sent), engine_request_memo_key(*json_parse(request)));
  }
  // The members already present keep their order, and the two new ones follow at the end.
  EXPECT_EQ(json_write(*json_parse(compute_figures_request(solve))),
            R"({"key":"orv_utm_zone","inputs":{"lat":"51.5","lon":"-0.13"},"target":null,"clock":false,"budget":400})");
  // What is not a request object goes to the engine as it came, which answers it with no figures.
  for (const char* odd : {"not json", "[1, 2]", "\xff{", ""})
    EXPECT_EQ(compute_figures_request(odd), odd);
}

TEST(BridgeCompute, FailuresEmptyTheMemoAndReachTheViewUnchanged) {
  CapSpec spec = *data_capability_spec("orv_geodesic_destination");
  // A box holding only a blank counts as missing, so the outcome is NeedsInput and not
  // InvalidInput.
  spec.inputs[0].value = " ";
  AnswerView view = compute_answer(data_model_entry(), spec);
  EXPECT_EQ(view.outcome, Outcome::NeedsInput);
  EXPECT_FALSE(view.message.empty());
  EXPECT_FALSE(memo_for(view.request));

  // A readable number outside the open range from -90 to 90, so this fails on its value, not on
  // its form.
  spec.inputs[0].value = "95";
  view = compute_answer(data_model_entry(), spec);
  EXPECT_EQ(view.outcome, Outcome::InvalidInput);
  EXPECT_NE(view.message.find("lat1 must lie strictly between -90 and 90 degrees"), std::string::npos);
  EXPECT_FALSE(view.explanation);
  EXPECT_TRUE(view.values.empty());
  EXPECT_FALSE(memo_for(view.request));
}

TEST(BridgeAnswerView, MessagesNameTheCapabilityByItsTitleWithoutCalls) {
  struct Case {
    // Two changes are checked: the answer's own example call is cut together with "Example:", and
    // the key is replaced by the title. The key must stand as a whole word, with digits and
    // underscores counting as part of one, so orv_x inside orv_x2 or orv_x_y stays. An empty title
    // leaves the key in place.
    std::string_view message, example, key, title, shown;
  } cases[] = {
      {"orv_morans_i needs W (spatial weights matrix). Example: solve('orv_morans_i', y=[1, 2], W=[[0, 1], [1, 0]]).",
       "solve('orv_morans_i', y=[1, 2], W=[[0, 1], [1, 0]])", "orv_morans_i", "Global Moran's I",
       "Global Moran's I needs W (spatial weights matrix)."},
      {"v_rel needs t (time, s). Example: solve('v_rel', d='... m', t='... s').", "solve('v_rel', d='... m', t='... s')",
       "v_rel", "Speed", "Speed needs t (time, s)."},
      {"'zz' is not an input of orv_x. It takes: a, b.", "", "orv_x", "The X",
       "'zz' is not an input of The X. It takes: a, b."},
      {"orv_x2 and orv_x_y are other keys", "", "orv_x", "The X", "orv_x2 and orv_x_y are other keys"},
      {"lat1 must lie strictly between -90 and 90 degrees", "", "orv_x", "The X",
       "lat1 must lie strictly between -90 and 90 degrees"},
      {"orv_x needs a (the a). Example: solve('orv_x', a=1).", "solve('orv_x', a=1)", "orv_x", "",
       "orv_x needs a (the a)."},
      // Only the answer's own example call is left out, never words that look like one.
      {"the text reads Example: solve('orv_x', a=1).", "", "orv_x", "", "the text reads Example: solve('orv_x', a=1)."},
      {"orv_x needs a. Example: solve('orv_x', a=2).", "solve('orv_x', a=1)", "orv_x", "",
       "orv_x needs a. Example: solve('orv_x', a=2)."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compute_person_message(c.message, c.example, c.key, c.title), c.shown) << c.message;

  // The engine's own missing-input message, as the window gets it.
  CapSpec spec = *data_capability_spec("orv_geodesic_destination");
  // Taken from the catalog, so the check below follows the capability's name if that is changed
  // there.
  const std::string title = catalog_cap(*data_catalog(k_model_id), spec.key)->name;
  spec.inputs[0].value.clear();
  const AnswerView view = compute_answer(data_model_entry(), spec);
  ASSERT_EQ(view.outcome, Outcome::NeedsInput);
  EXPECT_EQ(view.message.rfind(title + " needs lat1 (", 0), 0u) << view.message;
  EXPECT_EQ(view.message.find("solve("), std::string::npos) << view.message;
  // No key with this prefix may remain anywhere in the message, not only at its start.
  EXPECT_EQ(view.message.find("orv_"), std::string::npos) << view.message;
  EXPECT_EQ(view.message.back(), '.');
}

TEST(BridgeCompute, TextEntryReadsListInputsAndRefusesTextThatIsNotJson) {
  const Model& model = model::model_get();
  const Json object_form = *json_parse(compute_engine_answer_text(
      model, R"({"key":"orv_geodesic_destination","inputs":{"lat1":"52.2","lon1":"0.12","azimuth":"45",)"
             R"("distance":"100 km","ellipsoid":"WGS84"}})"));
  // The same question with its inputs as a list of [name, value] pairs. Its values must equal
  // those of the object form exactly.
  const Json list_form = *json_parse(compute_engine_answer_text(
      model, R"({"key":"orv_geodesic_destination","inputs":[["lat1","52.2"],["lon1","0.12"],["azimuth","45"],)"
             R"(["distance","100 km"],["ellipsoid","WGS84"]]})"));
  EXPECT_EQ(*object_form.find("outcome"), Json("SOLVED"));
  EXPECT_EQ(*list_form.find("values"), *object_form.find("values"));

  const Json refused = *json_parse(compute_engine_answer_text(model, "{\"key\": "));
  EXPECT_EQ(*refused.find("outcome"), Json("UNRECOGNIZED_FORMAT"));
  EXPECT_EQ(refused.find("message")->as_string().rfind("not a JSON request: ", 0), 0u);
  // The message must be longer than its fixed opening, so that some reason follows it.
  EXPECT_GT(refused.find("message")->as_string().size(), std::string("not a JSON request: ").size());
}

// The answer card states a value in the unit a question asked it in, through the engine's units; a
// value of another kind, or no number, stays as it is.
TEST(BridgeAnswer, AValueStatedInTheUnitAsked) {
  // The conversion must start from raw, not from the shown text. The rounded 879,699.316 would put
  // the result off by about 7e-8 nautical miles, more than the 1e-9 allowed below.
  ValueView metres{"distance", "", "879,699.316", "879699.316129", "m"};
  ASSERT_TRUE(compute_value_in_unit(metres, "nmi"));
  EXPECT_EQ(metres.unit, "nmi");
  EXPECT_NEAR(std::stod(metres.raw), 879699.316129 / 1852, 1e-9);
  ValueView area{"area", "", "", "12308778361.5", "m^2"};
  // The bytes are the UTF-8 form of the raised 2, so the asked unit may be written km² while the
  // value has m^2. One km² is 1,000,000 m², which turns 12308778361.5 into 12308.7783615.
  ASSERT_TRUE(compute_value_in_unit(area, "km\xC2\xB2"));
  EXPECT_NEAR(std::stod(area.raw), 12308.7783615, 1e-9);
  ValueView degrees{"lat2", "", "52.5", "52.5", ""};
  EXPECT_FALSE(compute_value_in_unit(degrees, "km"));
  // The value is changed in place, so a refusal must also leave it as it was.
  EXPECT_EQ(degrees.raw, "52.5");
  // The unit m could be turned into km, so it is the list, which is not a single number, that
  // causes the refusal.
  ValueView list{"distances", "", "[1, 2]", "[1, 2]", "m"};
  EXPECT_FALSE(compute_value_in_unit(list, "km"));
}

}  // namespace
}  // namespace telvar::desktop
