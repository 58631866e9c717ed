// The formula reader on a small pack of formulas with phrase labels and vocabulary terms, and the ask
// entry on that pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/ask.h"
#include "ask/formula_reader.h"
#include "ask/index.h"
#include "base/json.h"
#include "solve/pack.h"

using namespace telvar;

namespace {

// Each label maps a phrase to a kind and a role, which the reader matches against the symbols of
// the relations. In "dim" the first three places are mass, length and time, so acceleration has 1
// and -2 in the second and third. The entries 5, 7 and 3 among the terms are not strings on
// purpose: the pack must still load and the reader must pass over them. Only f_motion has a form
// to compute from, so it is the one formula that is also solved here; the others are just read.
constexpr const char* k_formula_pack = R"pack({"model": "ask-formula-test", "version": "1",
"kinds": {
  "length": {"unit": "m", "dim": ["0", "1", "0", "0", "0", "0", "0", "0"]},
  "time": {"unit": "s", "dim": ["0", "0", "1", "0", "0", "0", "0", "0"]},
  "speed": {"unit": "m/s", "dim": ["0", "1", "-1", "0", "0", "0", "0", "0"]},
  "acceleration": {"unit": "m/s^2", "dim": ["0", "1", "-2", "0", "0", "0", "0", "0"]},
  "mass": {"unit": "kg", "dim": ["1", "0", "0", "0", "0", "0", "0", "0"]},
  "efficiency": {"unit": "1", "dim": []}
},
"labels": {
  "speed": ["speed", "plain"], "final speed": ["speed", "final"], "initial speed": ["speed", "initial"],
  "acceleration": ["acceleration", "plain"], "time": ["time", "plain"], "how long": ["time", "plain"],
  "distance": ["length", "distance"], "height": ["length", "height"], "mass": ["mass", "plain"],
  "drop height": ["length", "height"], "fall time": ["time", "plain"], "kinetic mass": ["mass", "plain"],
  "efficiency": ["efficiency", "plain"]
},
"terms": {
  "context": [{"phrase": "from rest", "tag": "from_rest"}, {"phrase": "on the moon", "tag": "non_earth"},
              {"phrase": "in a vacuum", "tag": "vacuum"}, {"phrase": "on mars", "tag": "non_earth"}, {"phrase": "before", "tag": "state_before"},
              {"phrase": 5, "tag": "odd"}],
  "implied": [{"phrase": "from rest", "kind": "speed", "role": "initial", "value": 0, "unit": "m/s"},
              {"phrase": "on the moon", "kind": "acceleration", "role": "gravity", "value": 1.62, "unit": "m/s^2"},
              {"phrase": "standing start", "kind": "speed", "value": 0, "unit": "m/s"}],
  "kind_tags": {"mass": "massive", "efficiency": "unitless", "nothing": "ghost"},
  "refine": ["twice", "relative to"],
  "sign": ["decelerat", "brake"],
  "unsupported": ["terminal speed", 7],
  "role_default_tags": ["state_before", "massive", 3]
},
"relations": [
  {"key": "f_motion", "name": "Uniform acceleration", "equation": "v = u + a*t", "lhs": "v", "dimensions_consistent": true,
   "order": ["v", "u", "a", "t"],
   "symbols": {"v": {"kind": "speed", "role": "final", "desc": "final speed"},
               "u": {"kind": "speed", "role": "initial", "desc": "initial speed"},
               "a": {"kind": "acceleration", "desc": "acceleration"},
               "t": {"kind": "time", "desc": "elapsed time"}},
   "forms": {"v": [{"terms": [], "bounded_terms": [], "form": {"+": [{"s": "u"}, {"*": [{"s": "a"}, {"s": "t"}]}]}}]},
   "residual_terms": [{"s": "v"}, {"*": [{"n": -1}, {"s": "u"}]}, {"*": [{"n": -1}, {"s": "a"}, {"s": "t"}]}],
   "residual_bounded": []},
  {"key": "f_fall", "name": "Free fall", "equation": "h = g*t^2/2", "lhs": "h",
   "order": ["h", "g", "t"], "requires": ["non_earth"], "excludes": ["vacuum_free"],
   "symbols": {"h": {"kind": "length", "role": "height", "desc": "drop height"},
               "g": {"kind": "acceleration", "role": "gravity", "desc": "gravitational acceleration",
                     "default": {"value": 9.81, "unit": "m/s^2", "unless": ["non_earth"]}},
               "t": {"kind": "time", "desc": "fall time"}},
   "forms": {}, "residual_terms": [], "residual_bounded": []},
  {"key": "f_drag", "name": "Drag stop", "equation": "d = v*t", "lhs": "d",
   "order": ["d", "v", "w", "t"], "excludes": ["vacuum"],
   "symbols": {"d": {"kind": "length", "role": "distance", "desc": "stopping distance"},
               "v": {"kind": "speed", "role": "initial", "desc": "entry speed"},
               "w": {"kind": "speed", "role": "final", "desc": "exit speed"},
               "t": {"kind": "time", "desc": "time"}},
   "forms": {}, "residual_terms": [], "residual_bounded": []},
  {"key": "f_pair", "name": "Speed pair", "equation": "s = p + q", "lhs": "s",
   "order": ["s", "p", "q"],
   "symbols": {"s": {"kind": "mass", "desc": "total mass"},
               "p": {"kind": "mass", "desc": "first mass"},
               "q": {"kind": "mass", "desc": "second mass"}},
   "forms": {}, "residual_terms": [], "residual_bounded": []}
],
"procedures": [
  {"key": "p_speed", "name": "Final speed of a car", "primary": "v",
   "inputs": [{"symbol": "a", "kind": "acceleration"}], "outputs": [{"symbol": "v", "kind": "speed", "meaning": "final speed"}]},
  {"key": "p_brake", "name": "Brake distance", "primary": "d",
   "inputs": [{"symbol": "k", "kind": "number"}], "outputs": [{"symbol": "d", "kind": "length", "meaning": "distance"}]}
]
})pack";

// Loaded once and shared, so the index and all tests work on the same model. If loading fails, the
// error is recorded and an empty model is returned, which lets the tests fail on their
// comparisons.
const Model& formula_pack() {
  static const Model model = [] {
    auto loaded = pack_load(k_formula_pack);
    if (!loaded) ADD_FAILURE() << loaded.error().message;
    return loaded ? std::move(*loaded) : Model{};
  }();
  return model;
}

// Every formula of the pack as a hit, in pack order, with score 5.
AskFormulaReadings read(const std::string& question) {
  const Model& m = formula_pack();
  const auto index = ask_index_get(m);
  // Search is bypassed: each relation becomes a candidate with the same score, so the wording
  // alone decides which formulas are read. A hit holds a position in the index, not in
  // m.relations, hence the lookup by key. Procedures are not added.
  std::vector<AskHit> hits;
  for (const Relation& r : m.relations)
    for (std::uint64_t i = 0; i < index->entries.size(); ++i)
      if (index->entries[i].key == r.key) hits.push_back(AskHit{i, 5.0f});
  return ask_read_formulas(m, *index, ask_tokenize(question), hits);
}

// Writes a whole result as one string: the notes on the question first, then a line for each
// formula with its target, given inputs, missing symbols and doubts.
std::string describe(const AskFormulaReadings& out) {
  std::string s = "notes:";
  for (const auto& n : out.notes) s += " [" + n.text + "]";
  for (const AskReading& r : out.readings) {
    s += "\n" + r.key + " target=" + r.target.value_or("-") + " inputs:";
    // Formula inputs are expected as text with their unit, such as "2 m/s^2". Another type shows
    // as "?" and fails the comparison.
    for (const NamedInput& in : r.inputs) s += " " + in.name + "=" + (in.value.is_text() ? in.value.as_text() : "?");
    s += " needs:";
    for (const auto& n : r.needs) s += " " + n;
    s += " doubts:";
    for (const auto& d : r.doubts) s += " [" + d + "]";
  }
  return s;
}

// The label among the asked words picks the target, and stated values go to the symbols of their
// dimension. In the first case "final speed" is a speed with the role final, which is v. "from
// rest" implies 0 m/s for the initial speed u, 2 m/s^2 can only be a, and 5 s only t, so nothing
// is missing.
TEST(AskFormula, ReadsFormulas) {
  // The moon and mars cases both state the tag non_earth, which f_fall requires and which also
  // withdraws the default 9.81 m/s^2 for g. The moon phrase supplies 1.62 m/s^2 in its place, but
  // mars implies no value, so g is listed as needed. With neither phrase the default stands, g is
  // not needed, and the unstated situation becomes a doubt.
  const struct {
    // A value without a place rules a formula out: f_motion has one time, so "3 s and 4 s" leaves
    // no reading. The notes are still returned. In the case of 3 kg and 4 kg the same note appears
    // twice, once for the tag of "before" and once for the tag that the kind mass brings with it.
    const char* question;
    // Notes follow the order of the term lists and not of the question: unsupported wording, then
    // sign, then refine, so 'terminal speed' comes before 'twice'. Where a formula is read, the
    // same notes are repeated as its doubts. Long entries match the start of a word, as
    // 'decelerat' does in "decelerates", while 'brake' does not match "brakes".
    const char* expected;
  } cases[] = {
      // Implied initial speed, values placed by dimension.
      {"What is the final speed of a car that starts from rest and accelerates at 2 m/s^2 for 5 s?",
       "notes:\nf_motion target=v inputs: u=0.0 m/s a=2 m/s^2 t=5 s needs: doubts:"},
      // Implied gravity; the required situation stated.
      {"What is the drop height of a stone that falls for 3 s on the moon?",
       "notes:\nf_fall target=h inputs: g=1.62 m/s^2 t=3 s needs: doubts:"},
      // A default applies unless its situation is stated; a required situation not stated is a doubt.
      {"How long does a stone take to fall?",
       "notes:\nf_motion target=t inputs: needs: v u a doubts:\n"
       "f_fall target=t inputs: needs: h doubts: [the situation 'non earth' is not stated]\n"
       "f_drag target=t inputs: needs: d v w doubts:"},
      {"How long does a stone take to fall on mars?",
       "notes:\nf_motion target=t inputs: needs: v u a doubts:\nf_fall target=t inputs: needs: h g doubts:\n"
       "f_drag target=t inputs: needs: d v w doubts:"},
      // No label among the asked words.
      {"What is the colour of the car?", "notes: [the asked quantity is not named]"},
      // Two longest labels of different kinds leave the asked quantity unnamed.
      {"What is the drop height fall time?", "notes: [the asked quantity is not named]"},
      // A longer label wins over a shorter one it contains; equal description overlaps give no reading.
      {"What is the kinetic mass?", "notes:"},
      // A number that fits no given quantity: no reading. Each list is a note; an exponent is no value.
      {"The car decelerates and brakes: what is the final speed after 2 m/s^2 for 3 s and 4 s?",
       "notes: [the wording 'decelerat' is not read by this reader]"},
      {"What is the final speed with (1, 2) and [3, 4] and 2^3?", "notes: [a list of values] [a list of values]"},
      {"What is the final speed after 2 m/s^2 for 3 s twice, relative to the brake, at terminal speed?",
       "notes: [the wording 'terminal speed' is not read by this reader] [the wording 'brake' is not read by this "
       "reader] [the wording 'twice' is not read by this reader] [the wording 'relative to' is not read by this "
       "reader]\nf_motion target=v inputs: a=2 m/s^2 t=3 s needs: u doubts: [the wording 'terminal speed' is not "
       "read by this reader] [the wording 'brake' is not read by this reader] [the wording 'twice' is not read by "
       "this reader] [the wording 'relative to' is not read by this reader]"},
      // A five-byte entry matches only the whole word; a two-word entry only two words in a row.
      {"What is the final speed of the brakes, relative and to 2 m/s^2 for 3 s from rest?",
       "notes:\nf_motion target=v inputs: u=0.0 m/s a=2 m/s^2 t=3 s needs: doubts:"},
      // An excluded situation; a tag from a kind's dimension; the state wording, once per tag.
      {"What is the speed in a vacuum before the brake?",
       "notes: [the wording 'brake' is not read by this reader] [the wording sets which state a stated quantity "
       "belongs to]"},
      {"What is the total mass of 3 kg and 4 kg before?",
       "notes: [the wording sets which state a stated quantity belongs to] [the wording sets which state a stated "
       "quantity belongs to]"},
  };
  // The full text is compared, so the order of notes, formulas and inputs is checked along with
  // their content.
  for (const auto& c : cases) EXPECT_EQ(describe(read(c.question)), c.expected) << c.question;
}

// Checks which words around the asked quantity raise a doubt.
TEST(AskFormula, AskedWordsOutsideTheQuantity) {
  const AskFormulaReadings out = read("What is the final speed of the car at 2 m/s^2 for 3 s from rest?");
  // Only f_motion can be left: f_fall and f_pair have no speed to ask for, and f_drag has no
  // symbol that could take 2 m/s^2.
  ASSERT_EQ(out.readings.size(), 1u);
  EXPECT_TRUE(out.readings[0].doubts.empty());
  const AskFormulaReadings odd = read("What is the final speed squared value at 2 m/s^2 for 3 s from rest?");
  ASSERT_EQ(odd.readings.size(), 1u);
  // The doubt lowers confidence in the reading but does not remove it. "squared" would change what
  // is asked and is reported; "value" is passed over.
  EXPECT_EQ(odd.readings[0].doubts, std::vector<std::string>{"the asked 'squared' is not part of final speed"});
}

TEST(AskFormula, ThroughTheAskEntry) {
  const Model& m = formula_pack();
  // The whole path from question to solved answer: the reading fills u, a and t, and v = u + a*t
  // gives 0 + 2 * 5 = 10 m/s.
  const Json solved = ask_question(m, "What is the final speed of a car that starts from rest and accelerates at "
                                      "2 m/s^2 for 5 s?");
  // Compared as written JSON, so the order of the members counts too. The u comes from "from
  // rest", not from a number in the question.
  EXPECT_EQ(json_write(*solved.find("request")),
            R"({"key":"f_motion","inputs":{"u":"0.0 m/s","a":"2 m/s^2","t":"5 s"},"target":"v"})");
  EXPECT_EQ(solved.find("kind")->as_string(), "formula");
  EXPECT_EQ(solved.find("reading")->as_string(), "reader");
  EXPECT_EQ(solved.find("outcome")->as_string(), "SOLVED") << json_write(solved);

  // A complete formula reading leaves out the procedures' readings.
  EXPECT_EQ(solved.find("alternatives"), nullptr);

  // The formula reader's notes on wording become doubts of every procedure reading.
  const Json braking = ask_question(m, "Brake distance of a car that decelerates");
  // The procedure is chosen although the question gives no value for its input k.
  EXPECT_EQ(braking.find("capability")->as_string(), "p_brake") << json_write(braking);
  const std::string message = braking.find("message")->as_string();
  EXPECT_NE(message.find("the wording 'decelerat' is not read by this reader"), std::string::npos) << message;
  // Only notes about wording are passed on to procedures. The note about an unnamed quantity
  // concerns the choice of a formula's target and must stay out of this message.
  EXPECT_EQ(message.find("the asked quantity is not named"), std::string::npos) << message;

  // Formulas only, none of which reads: out of scope, with the notes.
  const Json unnamed = ask_question(m, "What is the colour of the uniform free fall?");
  EXPECT_EQ(unnamed.find("outcome")->as_string(), "OUT_OF_SCOPE") << json_write(unnamed);
  EXPECT_EQ(unnamed.find("message")->as_string(),
            "No capability of this model reads this question (the asked quantity is not named). Search the "
            "capabilities, or use a documented example.");
}

}  // namespace
