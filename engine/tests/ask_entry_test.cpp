// The ask entry: its refusals, the documented-question rules, the result shapes, the choice among
// readings, its typed outcomes and the debug trace; the driver's `ask` verb on the embedded pack.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ask/ask.h"
#include "ask/ask_result.h"
#include "ask/choice.h"
#include "ask/index.h"
#include "ask_test_pack.h"
#include "base/json.h"
#include "base/result.h"
#include "platform/platform_env.h"
#include "platform/platform_process.h"
#include "solve/coerced.h"
#include "solve/engine.h"
#include "solve/pack.h"
#include "solve/procedure_result.h"
#include "test_paths.h"

using namespace telvar;

namespace {

// A pack for the choice and the documented-question rules: procedures with names and outputs, two that
// share their inputs, and documented questions of two capabilities with the same shape.
const Model& choice_pack() {
  static const Model model = [] {
    // c_disc and c_ring take the same single input r, and their documented questions "Disc r = 2"
    // and "Disc r = 3" differ in the number alone, which sets up the ambiguous cases. c_d to c_g
    // have no inputs or outputs and serve to fill lists of alternatives. Two of the forms have an
    // outcome but no key.
    auto loaded = pack_load(R"pack({"model": "ask-choice-test", "version": "1", "kinds": {}, "relations": [],
"procedures": [
  {"key": "c_disc", "name": "Disc area", "primary": "A",
   "inputs": [{"symbol": "r", "kind": "number"}],
   "outputs": [{"symbol": "A", "kind": "number", "meaning": "area of the disc"}]},
  {"key": "c_ring", "name": "Ring length", "primary": "L",
   "inputs": [{"symbol": "r", "kind": "number"}],
   "outputs": [{"symbol": "L", "kind": "number", "meaning": "length of the ring"},
               {"symbol": "Ar", "kind": "number", "meaning": "area of the ring"}]},
  {"key": "c_cube", "name": "Cube volume", "primary": "V",
   "inputs": [{"symbol": "a", "kind": "number"}, {"symbol": "b", "kind": "number"}],
   "outputs": [{"symbol": "V", "kind": "number", "meaning": "volume of the cube"}]},
  {"key": "c_d", "name": "D", "inputs": [], "outputs": []},
  {"key": "c_e", "name": "E", "inputs": [], "outputs": []},
  {"key": "c_f", "name": "F", "inputs": [], "outputs": []},
  {"key": "c_g", "name": "G", "inputs": [], "outputs": []}
],
"forms": [
  {"q": "Disc r = 2", "outcome": "SOLVED", "key": "c_disc", "inputs": {"r": 2},
   "checks": [{"q": "Disc r = 4", "inputs": {"r": 4}}]},
  {"q": "Disc r = 3", "outcome": "SOLVED", "key": "c_ring", "inputs": {"r": 3},
   "checks": [{"q": "Disc r = 5", "inputs": {"r": 5}}]},
  {"q": "Disc r = -1", "outcome": "INVALID_INPUT"},
  {"q": "Cube a = 2", "outcome": "NEEDS_INPUT"},
  {"q": "Cube a = 2, b = 3", "outcome": "SOLVED", "key": "c_cube", "inputs": {"a": 2, "b": 3},
   "checks": [{"q": "Cube a = 4, b = 3", "inputs": {"a": 4, "b": 3}}, {"q": "Cube a = 2, b = 5", "inputs": {"a": 2, "b": 5}}]}
]})pack");
    // A pack that fails to load is reported as a test failure and replaced by an empty model,
    // because a helper that returns a reference cannot use the fatal assertions.
    if (!loaded) ADD_FAILURE() << loaded.error().message;
    return loaded ? std::move(*loaded) : Model{};
  }();
  return model;
}

// The keys come back in stored order, so comparisons against this list check the order of the
// fields as well as their presence.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> out;
  for (const JsonPair& p : object.pairs()) out.push_back(p.first);
  return out;
}

// A missing or non-string field gives a marker such as "<outcome missing>", so the comparison
// fails with the field's name and no null pointer is followed.
std::string text_of(const Json& result, std::string_view key) {
  const Json* v = result.find(key);
  return v && v->is_string() ? v->as_string() : "<" + std::string(key) + " missing>";
}

// Fields that are not passed keep the defaults of AskReading. A reading without needs, doubts or
// unread values counts as complete in the tests below, and one of these is enough to make it
// incomplete.
AskReading reading(std::string key, float score, std::vector<std::string> needs = {},
                   std::optional<std::string> target = std::nullopt) {
  AskReading r;
  r.key = std::move(key);
  r.score = score;
  r.needs = std::move(needs);
  r.target = std::move(target);
  return r;
}

// --- Ask result ---

TEST(AskResult, StatusAndReadingShapes) {
  const Model& m = choice_pack();
  // A status result belongs to no capability, yet it still carries the capability, inputs and
  // target fields, as null or empty values.
  EXPECT_EQ(json_write(ask_status_result(Outcome::OutOfScope, "No.")),
            R"({"outcome":"OUT_OF_SCOPE","capability":null,"inputs":{},"target":null,"message":"No."})");

  // Incomplete: the notes say what is missing, in order; an input named twice keeps its first place.
  AskReading r = reading("c_cube", 1.0f, {"a", "b"}, "V");
  r.unread = 1;
  // "b" is given twice: the later value 3 replaces 2.0, but the field stays ahead of "x". JSON has
  // no NaN, so "x" is written as null.
  r.inputs = {{"b", InputValue::real(2.0)}, {"x", InputValue::real(std::nan(""))}, {"b", InputValue::integer(3)}};
  // "zz" is no key of the pack. It is still listed as an alternative, with an empty name.
  const Json incomplete = ask_answer_build(m, r, "reader", ask_alternatives_json(m, std::vector<std::string>{"zz"}));
  EXPECT_EQ(json_write(incomplete),
            R"({"capability":"c_cube","name":"Cube volume","kind":"procedure","inputs":{"b":3,"x":null},"target":"V",)"
            R"("request":{"key":"c_cube","inputs":{"b":3,"x":null},"target":null},"reading":"reader",)"
            R"("alternatives":[{"capability":"zz","name":""}],"outcome":"NEEDS_INPUT","needs":["a","b"],)"
            R"("message":"This looks like Cube volume, but the question could not be read completely (it needs: a, b; )"
            R"(1 stated value(s) could not be placed). Check the inputs and solve it from the form."})");

  AskReading doubtful = reading("c_disc", 1.0f);
  // Doubts alone make a reading incomplete. The list of needs is then empty but present, and the
  // message joins the doubts with "; " in their order.
  doubtful.doubts = {"first doubt", "second doubt"};
  const Json only_doubts = ask_answer_build(m, doubtful, "form", {});
  EXPECT_EQ(json_write(*only_doubts.find("needs")), "[]");
  EXPECT_EQ(text_of(only_doubts, "message"),
            "This looks like Disc area, but the question could not be read completely (first doubt; second doubt). "
            "Check the inputs and solve it from the form.");

  // Complete: solved, the solve's own failure and answer passed through (this pack has no runner).
  AskReading complete = reading("c_disc", 1.0f, {}, "A");
  complete.inputs = {{"r", InputValue::real(2.0)}};
  Json solved = ask_answer_build(m, complete, "reader", {});
  // A complete reading gets an "answer" field and, having no alternatives, no field for them.
  EXPECT_EQ(keys_of(solved), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request",
                                                       "reading", "outcome", "message", "answer"}));
  // The expected values come from a direct solve of the same inputs, so the test holds whatever
  // wording the engine uses for a pack without a runner.
  const Answer direct = engine_solve(m, "c_disc", complete.inputs, std::nullopt);
  EXPECT_EQ(text_of(solved, "outcome"), outcome_word(direct.outcome));
  EXPECT_EQ(text_of(solved, "message"), direct.message);
  EXPECT_EQ(*solved.find("answer"), engine_answer_json(direct));
  // A real input keeps its decimal point in the request (2.0), whereas the integer 3 above is
  // written without one.
  EXPECT_EQ(json_write(*solved.find("request")), R"({"key":"c_disc","inputs":{"r":2.0},"target":null})");

  // An unknown key gives an empty title and does not throw; this is where the empty name of "zz"
  // above comes from.
  const AskTitle unknown = ask_capability_title(m, "c_nothing");
  EXPECT_EQ(unknown.name, "");
  EXPECT_EQ(unknown.kind, "");
}

// --- Ask entry ---

TEST(AskEntry, Refusals) {
  const Model& m = ask_test::test_pack();
  // 2000 characters of two bytes each make 4000 bytes. The question passes the length check and
  // fails later for lack of a match, which shows that the limit counts characters and not bytes.
  std::string accented;
  for (int i = 0; i < 2000; ++i) accented += "\xc3\xa9";
  const struct {
    std::string question;
    const char* outcome;
    const char* message;
  } cases[] = {
      {std::string(2001, 'a'), "INVALID_INPUT", "The question is longer than 2000 characters."},
      {[] {
         // 400 times "x " is 800 characters, well below 2000, so this refusal comes from a second
         // limit with a message of its own.
         std::string s;
         for (int i = 0; i < 400; ++i) s += "x ";
         return s;
       }(),
       "INVALID_INPUT", "The question is too long to read."},
      {"   ", "UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples."},
      {"", "UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples."},
      {"Could you please give me the answer?", "UNRECOGNIZED_FORMAT",
       "No capability of this model matches these words. Search the capabilities or use one of the documented "
       "examples."},
      {std::string(2000, 'a'), "UNRECOGNIZED_FORMAT",
       "No capability of this model matches these words. Search the capabilities or use one of the documented "
       "examples."},
      {accented, "UNRECOGNIZED_FORMAT",
       "No capability of this model matches these words. Search the capabilities or use one of the documented "
       "examples."},
  };
  for (const auto& c : cases) {
    const Json result = ask_question(m, c.question);
    // Refusals have exactly these five fields. There is no "reading", since no documented question
    // or reader result stands behind them.
    EXPECT_EQ(keys_of(result), (std::vector<std::string>{"outcome", "capability", "inputs", "target", "message"}))
        << c.question.substr(0, 20);
    EXPECT_EQ(text_of(result, "outcome"), c.outcome) << c.question.substr(0, 20);
    EXPECT_EQ(text_of(result, "message"), c.message) << c.question.substr(0, 20);
  }
}

TEST(AskEntry, DocumentedQuestionRules) {
  const Model& m = choice_pack();
  // The five fields of a status result followed by "reading", which results based on a documented
  // question carry in addition.
  const std::vector<std::string> status_keys = {"outcome", "capability", "inputs", "target", "message", "reading"};
  // Exact wording of one of two capabilities' documented questions.
  const Json exact = ask_question(m, "Disc r = 2");
  // "Disc r = 2" also has the shape of the c_ring question "Disc r = 3". The exact wording settles
  // it, so the result is not ambiguous.
  EXPECT_EQ(text_of(exact, "capability"), "c_disc");
  EXPECT_EQ(text_of(exact, "reading"), "form");
  EXPECT_EQ(json_write(*exact.find("inputs")), R"({"r":2})");

  // The shape of both, the wording of neither.
  const Json both = ask_question(m, "Disc r = 7");
  // With r = 7 the question fits the shape of both capabilities and the wording of neither, so no
  // rule can pick one and both are offered.
  EXPECT_EQ(text_of(both, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_of(both, "message"),
            "This question matches documented questions of different capabilities, or reads its values "
            "differently: choose one.");
  EXPECT_EQ(json_write(*both.find("alternatives")),
            R"([{"capability":"c_disc","name":"Disc area"},{"capability":"c_ring","name":"Ring length"}])");
  EXPECT_EQ(keys_of(both), (std::vector<std::string>{"outcome", "capability", "inputs", "target", "message",
                                                     "alternatives", "reading"}));

  // A documented failure that solving does not confirm (no runner here): the exact failure wording wins.
  const Json refused = ask_question(m, "Disc r = -1");
  // The question also has the shape of the two solvable Disc questions, but it is word for word
  // the documented failure, so it ends as a status result without a capability.
  EXPECT_EQ(keys_of(refused), status_keys);
  EXPECT_EQ(text_of(refused, "outcome"), "INVALID_INPUT");
  EXPECT_EQ(text_of(refused, "message"),
            "This documented question is not answered by the package: see the capability's guide for what it "
            "computes.");

  // A documented question without a capability, matched alone.
  const Json needs = ask_question(m, "Cube a = 2.");
  // The full stop at the end does not prevent the match with "Cube a = 2". That form names no key,
  // so its documented outcome is returned without anything to solve.
  EXPECT_EQ(keys_of(needs), status_keys);
  EXPECT_EQ(text_of(needs, "outcome"), "NEEDS_INPUT");

  const Json cube = ask_question(m, "Please Cube a = 7, b = 3?");
  // The leading "Please" and the question mark do not prevent the match either. The values are
  // those typed here, a = 7 and b = 3, not the documented 2 and 3.
  EXPECT_EQ(text_of(cube, "capability"), "c_cube");
  EXPECT_EQ(json_write(*cube.find("inputs")), R"({"a":7,"b":3})");
}

TEST(AskEntry, InputsCompareByTheirJsonText) {
  const std::vector<NamedInput> two_int = {{"n", InputValue::integer(2)}};
  const std::vector<NamedInput> two_float = {{"n", InputValue::real(2.0)}};
  const std::vector<NamedInput> named_m = {{"m", InputValue::integer(2)}};
  const std::vector<NamedInput> text = {{"n", InputValue::text("2")}};
  const std::vector<NamedInput> list = {{"n", InputValue::json(Json::array({Json(1), Json(2)}))}};
  EXPECT_TRUE(ask_inputs_equal(two_int, two_int));
  EXPECT_TRUE(ask_inputs_equal(list, list));
  // The integer 2 is written as 2 and the real as 2.0, so they differ although the numbers are
  // equal. The text "2" further down differs by its quotes.
  EXPECT_FALSE(ask_inputs_equal(two_int, two_float));
  EXPECT_FALSE(ask_inputs_equal(two_int, named_m));
  EXPECT_FALSE(ask_inputs_equal(two_int, text));
  EXPECT_FALSE(ask_inputs_equal(two_int, {}));
}

// The variable belongs to the whole process, so the fixture saves it before each test and puts it
// back afterwards. Without this, a setting made here would reach later tests and replace that of
// the person running them.
class AskDebugTrace : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = platform::env_get("KO_ASK_DEBUG"); }
  void TearDown() override { platform::env_set("KO_ASK_DEBUG", saved_); }
  std::optional<std::string> saved_;
};

TEST_F(AskDebugTrace, PrintsUpToEightLinesOnlyForOne) {
  std::vector<AskReading> readings;
  // Ten readings, with scores from 10 down to 1, are two more than the trace prints.
  for (int i = 0; i < 10; ++i) readings.push_back(reading("k" + std::to_string(i), 10.0f - i));
  readings[0].needs = {"a\"b", "c\\d"};
  // A tab and a control character in the doubts, like the quote and backslash in the needs, check
  // that the trace escapes its strings; a raw line break in the target would also upset the line
  // count.
  readings[0].doubts = {"tab\there", std::string("bell\x07")};
  readings[0].target = "x\ny";
  readings[0].unread = 2;
  // Just the exact text "1" turns the trace on. Values that look similar, including one with a
  // leading space, print nothing.
  for (const char* value : {"true", "01", "", " 1"}) {
    platform::env_set("KO_ASK_DEBUG", value);
    ::testing::internal::CaptureStderr();
    ask_debug_trace(readings);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << value;
  }
  platform::env_set("KO_ASK_DEBUG", "1");
  ::testing::internal::CaptureStderr();
  ask_debug_trace(readings);
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8);
  const std::string first = out.substr(0, out.find('\n'));
  // The key is padded to 40 columns, here two characters and 38 spaces, and the score is
  // right-aligned, so 10.000 and 9.000 end in the same column. The first reading fills each
  // optional part.
  EXPECT_EQ(first, std::string("k0") + std::string(38, ' ') +
                       R"( score  10.000 complete false needs ["a\"b", "c\\d"] unread 2 doubt ["tab\there", )"
                       R"("bell\u{7}"] target Some("x\ny"))");
  // The text between the first and the second line break. This reading kept its defaults, so the
  // line shows the empty forms: complete true, empty lists and target None.
  const std::string second = out.substr(out.find('\n') + 1, out.find('\n', out.find('\n') + 1) - out.find('\n') - 1);
  EXPECT_EQ(second, "k1" + std::string(38, ' ') + " score   9.000 complete true needs [] unread 0 doubt [] target None");
}

// --- The choice among readings ---

TEST(AskChoice, OrderingAndNegation) {
  // The input is out of order on purpose, with two pairs of equal scores. Higher scores come
  // first, and in both pairs the tie ends in alphabetical order of the keys: "a" before "ab".
  std::vector<AskReading> rs = {reading("orv_d8_flow_direction", 2.0f), reading("orv_d8_flow_accumulation", 2.0f),
                                reading("b", 3.0f), reading("ab", 1.0f), reading("a", 1.0f)};
  ask_order_readings(rs);
  std::vector<std::string> keys;
  for (const AskReading& r : rs) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "orv_d8_flow_accumulation", "orv_d8_flow_direction", "a", "ab"}));
  // NaN compares false with every number, so it would leave the sort without a valid order. It is
  // refused with a Defect.
  rs[1].score = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(ask_order_readings(rs), Defect);

  const struct {
    const char* question;
    const char* doubt;  // empty: none
  } cases[] = {
      {"turn it counter-clockwise", "clockwise"},
      {"turn it anti-clockwise, not back", "clockwise"},
      {"turn it counterclockwise", "counterclockwise"},
      {"don't round it", "dont"},
      {"area but not the volume, never", "not"},
      {"area of the notch", ""},
  };
  for (const auto& c : cases) {
    // The guard has to mark each reading and not just the first. Every reading gets a single doubt
    // even if the question holds several such words: "not ... never" reports "not". "notch" shows
    // that whole words are compared, not parts of words.
    std::vector<AskReading> two = {reading("a", 1.0f), reading("b", 1.0f)};
    ask_negation_guard(two, ask_tokenize(c.question));
    for (const AskReading& r : two) {
      if (*c.doubt == '\0') {
        EXPECT_TRUE(r.doubts.empty()) << c.question;
      } else {
        EXPECT_EQ(r.doubts, std::vector<std::string>{"the word '" + std::string(c.doubt) +
                                                     "' changes the meaning in a way this reader does not read"})
            << c.question;
      }
    }
  }
}

TEST(AskChoice, Rules) {
  const Model& m = choice_pack();
  const auto index = ask_index_get(m);
  // The readings go in without notes or search hits, so the outcomes below depend on scores,
  // targets, needs and the pack alone.
  const auto choose = [&](std::vector<AskReading> rs) { return ask_choose_reading(m, *index, rs, {}, {}); };

  // Close rivals by score alone.
  const Json rivals = choose({reading("c_disc", 10.0f), reading("c_cube", 8.4f)});
  // 10 is about 1.19 times 8.4, which is still close. At 8.3 the factor is about 1.205, and the
  // next case shows that this is too far for different quantities.
  EXPECT_EQ(text_of(rivals, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_of(rivals, "message"), "This question can be read by several capabilities (c_disc, c_cube): choose one.");
  EXPECT_EQ(keys_of(rivals), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request",
                                                       "reading", "alternatives", "outcome", "message"}));
  // The leading reading fills the result itself, so the alternatives hold just its rivals.
  EXPECT_EQ(json_write(*rivals.find("alternatives")), R"([{"capability":"c_cube","name":"Cube volume"}])");

  // 8.3 is close only when both readings ask for the same quantity.
  const Json apart = choose({reading("c_disc", 10.0f, {}, "A"), reading("c_cube", 8.3f, {}, "V")});
  EXPECT_EQ(text_of(apart, "capability"), "c_disc");
  EXPECT_NE(text_of(apart, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(apart.find("alternatives"), nullptr);
  // The same scores as in the case before, but both readings now ask for "A", and this makes 8.3
  // close enough.
  EXPECT_EQ(text_of(choose({reading("c_disc", 10.0f, {}, "A"), reading("c_ring", 8.3f, {}, "A")}), "outcome"),
            "AMBIGUOUS");

  // Different targets, the same asked words.
  EXPECT_EQ(text_of(choose({reading("c_disc", 10.0f, {}, "A"), reading("c_ring", 8.3f, {}, "Ar")}), "outcome"),
            "AMBIGUOUS");
  // The meaning of "L" is the length of the ring, which shares no asked word with the area of the
  // disc. "Ar" above is an area as well, so there the question stayed ambiguous.
  EXPECT_NE(text_of(choose({reading("c_disc", 10.0f, {}, "A"), reading("c_ring", 8.3f, {}, "L")}), "outcome"),
            "AMBIGUOUS");

  // A look-alike with the same inputs and asked words is preferred even when it leads by less than 1.5.
  const Json twin = choose({reading("c_ring", 14.9f, {"r"}, "Ar"), reading("c_disc", 10.0f, {}, "A")});
  EXPECT_EQ(text_of(twin, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_of(twin, "message"), "This could be Ring length or Disc area: choose one.");
  // The scores and needs of the case before with target "L" in place of "Ar": once the asked words
  // differ, the look-alike rule no longer applies and the complete reading wins.
  EXPECT_NE(text_of(choose({reading("c_ring", 14.9f, {"r"}, "L"), reading("c_disc", 10.0f, {}, "A")}), "outcome"),
            "AMBIGUOUS");

  // An incomplete reading ahead of a complete one.
  const Json behind = choose({reading("c_cube", 14.9f, {"b"}), reading("c_disc", 10.0f)});
  EXPECT_EQ(text_of(behind, "capability"), "c_disc");
  EXPECT_NE(text_of(behind, "outcome"), "AMBIGUOUS");
  const Json ahead = choose({reading("c_cube", 15.0f, {"b"}), reading("c_disc", 10.0f)});
  EXPECT_EQ(text_of(ahead, "capability"), "c_cube");
  EXPECT_EQ(text_of(ahead, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_of(ahead, "message"), "This could be Cube volume or Disc area: choose one.");
  // The leader is incomplete, so "needs" appears among the fields although the outcome is
  // AMBIGUOUS and not NEEDS_INPUT.
  EXPECT_EQ(keys_of(ahead), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request",
                                                      "reading", "alternatives", "outcome", "needs", "message"}));

  // Nothing complete: the next four other capabilities are the alternatives.
  std::vector<AskReading> incomplete;
  // c_cube leads, and its second reading is skipped because it names the same capability. Four
  // others follow in the order given, not by key, and c_f and c_g are cut off.
  for (const char* key : {"c_cube", "c_cube", "c_disc", "c_ring", "c_d", "c_e", "c_f", "c_g"})
    incomplete.push_back(reading(key, 1.0f, {"a"}));
  const Json needs = choose(incomplete);
  EXPECT_EQ(text_of(needs, "outcome"), "NEEDS_INPUT");
  EXPECT_EQ(json_write(*needs.find("alternatives")),
            R"([{"capability":"c_disc","name":"Disc area"},{"capability":"c_ring","name":"Ring length"},)"
            R"({"capability":"c_d","name":"D"},{"capability":"c_e","name":"E"}])");

  // A single complete reading is solved without alternatives.
  EXPECT_EQ(choose({reading("c_disc", 3.0f)}).find("alternatives"), nullptr);
}

TEST(AskChoice, NoReadingIsOutOfScope) {
  const Model& m = choice_pack();
  const auto index = ask_index_get(m);
  std::vector<AskHit> hits;
  // One hit for each entry of the index, all with the same score, so there are more candidates
  // than the alternatives may show.
  for (std::uint64_t i = 0; i < index->entries.size(); ++i) hits.push_back(AskHit{i, 1.0f});
  const std::vector<AskNote> notes = {{AskNoteKind::ListValue, "a list of values"},
                                      {AskNoteKind::UnnamedAsked, "the asked quantity is not named"}};
  const Json plain = ask_choose_reading(m, *index, {}, {}, hits);
  EXPECT_EQ(text_of(plain, "message"),
            "No capability of this model reads this question. Search the capabilities, or use a documented example.");
  // Without any reading the alternatives come from the search hits. They start with the first hit
  // and stop at four.
  EXPECT_EQ(plain.find("alternatives")->size(), 4u);
  EXPECT_EQ(text_of(plain.find("alternatives")->items()[0], "capability"), index->entries[0].key);
  // The notes are joined with "; " inside the message. Without hits the list of alternatives is
  // still present but empty.
  const Json noted = ask_choose_reading(m, *index, {}, notes, {});
  EXPECT_EQ(text_of(noted, "outcome"), "OUT_OF_SCOPE");
  EXPECT_EQ(text_of(noted, "message"),
            "No capability of this model reads this question (a list of values; the asked quantity is not named). "
            "Search the capabilities, or use a documented example.");
  EXPECT_EQ(json_write(*noted.find("alternatives")), "[]");
}

// --- Ask outcome ---

// Procedure runs on this thread: the solves the question reader asked for.
thread_local int t_solves = 0;

// Returns A = 1.0 whatever the inputs are. That is the output c_disc declares, so a solve of
// c_disc ends as SOLVED and can be told from a result that was never computed.
ProcedureResult counting_runner(const std::string&, const CoercedInputs&) {
  ++t_solves;
  ProcedureOutputs outputs;
  outputs.emplace_back("A", Json(1.0));
  return ProcedureResult::outputs(std::move(outputs), 0.0);
}

// The choice pack with every procedure computed by the counting runner, under a model id of its own.
const Model& counting_pack() {
  static const Model model = [] {
    // Works on a copy, so choice_pack() stays without a runner for the tests that depend on that.
    Model m = choice_pack();
    m.model = "ask-outcome-test";
    for (Capability& cap : m.procedures) cap.native = true;
    m.procedure_runner = counting_runner;
    return m;
  }();
  return model;
}

TEST(AskOutcome, AmbiguityIsDecidedWithoutSolvingTheCandidates) {
  const Model& m = counting_pack();
  const auto index = ask_index_get(m);
  AskReading disc = reading("c_disc", 10.0f, {}, "A");
  disc.inputs = {{"r", InputValue::real(2.0)}};
  AskReading cube = reading("c_cube", 8.4f, {}, "V");
  cube.inputs = {{"a", InputValue::real(2.0)}, {"b", InputValue::real(3.0)}};
  // Copied after the inputs are set, so it differs from cube just in its score and its missing
  // input. 15.0 is 1.5 times the score of disc, the smallest lead that counts.
  AskReading cube_ahead = cube;
  cube_ahead.score = 15.0f;
  cube_ahead.needs = {"b"};
  struct Case {
    const char* what;
    std::vector<AskReading> readings;
    const char* outcome;
    int solves;
  };
  const Case cases[] = {
      {"one complete reading is solved", {disc}, "SOLVED", 1},
      {"complete rivals too close to tell apart", {disc, cube}, "AMBIGUOUS", 0},
      {"an incomplete reading clearly ahead of a complete one", {cube_ahead, disc}, "AMBIGUOUS", 0},
  };
  for (const Case& c : cases) {
    // The counter keeps its value between cases, so it has to start from zero for each one.
    t_solves = 0;
    const Json result = ask_choose_reading(m, *index, c.readings, {}, {});
    EXPECT_EQ(text_of(result, "outcome"), c.outcome) << c.what;
    EXPECT_EQ(t_solves, c.solves) << c.what;
    // An answer is present exactly when a solve ran; an ambiguous result must not carry one.
    EXPECT_EQ(result.find("answer") != nullptr, c.solves != 0) << c.what;
  }
}

TEST(AskOutcome, EveryOutcomeRoundTripsThroughItsJsonWord) {
  // The check after the loop casts the table's size, 7, to an Outcome and expects a Defect. It
  // relies on the values running from 0 without gaps, so a new outcome needs a row here.
  const std::pair<Outcome, const char*> words[] = {
      {Outcome::Solved, "SOLVED"},           {Outcome::NeedsInput, "NEEDS_INPUT"},
      {Outcome::InvalidInput, "INVALID_INPUT"}, {Outcome::OutOfScope, "OUT_OF_SCOPE"},
      {Outcome::Ambiguous, "AMBIGUOUS"},     {Outcome::InternalError, "INTERNAL_ERROR"},
      {Outcome::UnrecognizedFormat, "UNRECOGNIZED_FORMAT"},
  };
  for (const auto& [outcome, word] : words) {
    // Both writers of outcomes: an answer, and a result of the question reader.
    for (const Json& written : {engine_answer_json(engine_answer_new(outcome, "m")), ask_status_result(outcome, "m")}) {
      // The result goes through text and back, so the test covers what a reader of the written
      // JSON sees and not just the object in memory.
      const Json read = *json_parse(json_write(written));
      EXPECT_EQ(text_of(read, "outcome"), word);
      EXPECT_EQ(outcome_from_word(text_of(read, "outcome")), outcome) << word;
    }
  }
  // The table above holds every outcome: the next value is none.
  EXPECT_THROW(outcome_word(static_cast<Outcome>(std::size(words))), Defect);
  // The lookup is exact: lower case, a trailing space, an unknown word and the empty text all give
  // no outcome.
  for (const char* other : {"", "solved", "SOLVED ", "UNSUPPORTED"})
    EXPECT_EQ(outcome_from_word(other), std::nullopt) << '"' << other << '"';
}

// --- The driver, on the embedded pack ---

Json run_ask(const std::string& question) {
  // Runs the built driver as a child process with the question as JSON on its standard input. Each
  // failure on the way throws a Defect, so the calling test fails at once instead of comparing an
  // empty result.
  auto child = platform::process_spawn(std::string(telvar::test::k_bin_dir) + "/telvar-engine", {"ask"});
  if (!child) throw Defect("cannot start telvar-engine: " + child.error().message);
  auto out = child->communicate(json_write(Json::object({{"question", Json(question)}})));
  if (!out || out->status != 0) throw Defect("telvar-engine ask failed");
  auto parsed = json_parse(out->out);
  if (!parsed) throw Defect("telvar-engine ask gave no JSON: " + out->out);
  return std::move(*parsed);
}

TEST(AskDriver, AnswersQuestions) {
  // A refused question is still a normal reply: run_ask throws on a nonzero exit status, so
  // getting the JSON here also shows that the driver ended with 0.
  EXPECT_EQ(json_write(run_ask(std::string(2001, 'x'))),
            R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,)"
            R"("message":"The question is longer than 2000 characters."})");
  const std::string q =
      "Geodesic destination: lat1 = 10, lon1 = 20, azimuth = 90, distance = 5 km, ellipsoid = WGS84";
  const Json solved = run_ask(q);
  EXPECT_EQ(text_of(solved, "capability"), "orv_geodesic_destination");
  EXPECT_EQ(text_of(solved, "reading"), "form");
  EXPECT_EQ(text_of(solved, "outcome"), "SOLVED");
  EXPECT_EQ(text_of(solved, "message"), "Geodesic destination point on the ellipsoid (direct problem).");
  // The same documented shape with a latitude of 95, beyond the 90 degrees a latitude can have.
  // The form still matches, and the refusal comes from the value.
  const Json refused = run_ask("Geodesic destination: lat1 = 95, lon1 = 20, azimuth = 90, distance = 5 km, ellipsoid = WGS84");
  EXPECT_EQ(text_of(refused, "outcome"), "INVALID_INPUT");
  EXPECT_EQ(text_of(refused, "reading"), "form");

  // Started by hand because run_ask throws on a nonzero status, and that status is the thing to
  // check here: input that is not JSON must end the driver with 2.
  auto child = platform::process_spawn(std::string(telvar::test::k_bin_dir) + "/telvar-engine", {"ask"});
  ASSERT_TRUE(child);
  auto broken = child->communicate("{question");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->status, 2);
}

}  // namespace
