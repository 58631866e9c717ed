/*
 * Each test gives ask_read_procedure a question and one capability, and checks which values it
 * places, which required inputs it still needs, which result it targets and which doubts it
 * records. A table row holds the whole expected reading as text, which expect_readings compares
 * with what describe prints. Some doubts come from comparing a capability with the others in its
 * pack, so adding or renaming a procedure can change the rows of another one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/reading.h"
#include "ask_test_pack.h"
#include "base/json.h"
#include "solve/pack.h"

using namespace telvar;

namespace {

// Capabilities with meanings, so that the words around stated values have something to meet; the kinds are
// those of the shared test pack.
constexpr const char* k_reading_procedures = R"pack({
"procedures": [
  {"key": "r_route", "name": "Route end point", "primary": "lat2", "topic": "geodesy", "keywords": ["geodesic", "UTM"],
   "inputs": [{"symbol": "lat1", "kind": "angle", "meaning": "latitude of the start point"},
              {"symbol": "distance", "kind": "length", "meaning": "distance along the route"},
              {"symbol": "ellipsoid", "type": "choice", "choices": ["WGS84", "GRS80"], "meaning": "reference ellipsoid"},
              {"symbol": "method", "type": "choice", "choices": ["mean", "median", "great circle"], "required": false,
               "meaning": "averaging method"},
              {"symbol": "note", "type": "text", "required": false, "meaning": "note"}],
   "outputs": [{"symbol": "lat2", "kind": "angle", "meaning": "latitude of the end point"},
               {"symbol": "azi2", "kind": "angle", "meaning": "final azimuth at the end point"}]},
  {"key": "r_count", "name": "Cell count", "primary": "cells",
   "inputs": [{"symbol": "count", "kind": "number", "type": "integer", "meaning": "number of rows"},
              {"symbol": "p", "kind": "number", "required": false, "meaning": "percentage of cells"},
              {"symbol": "f", "kind": "number", "required": false, "meaning": "fraction of cells"}],
   "outputs": [{"symbol": "cells", "kind": "number", "meaning": "cells counted"}]},
  {"key": "r_centre", "name": "Mean centre", "primary": "mc",
   "inputs": [{"symbol": "xs", "kind": "number", "type": "vector", "meaning": "easting coordinates"},
              {"symbol": "w", "kind": "number", "type": "vector", "required": false, "meaning": "weights"},
              {"symbol": "m", "kind": "number", "type": "matrix", "meaning": "neighbour matrix"}],
   "outputs": [{"symbol": "mc", "kind": "number", "meaning": "mean centre of the points"},
               {"symbol": "sd", "kind": "number", "meaning": "standard distance"}]},
  {"key": "r_scale", "name": "Scaled value", "primary": "v",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the value"},
              {"symbol": "k", "kind": "number", "type": "integer", "required": false, "meaning": "number of steps"}],
   "outputs": [{"symbol": "v", "kind": "number", "meaning": "scaled outcome"}]},
  {"key": "r_sphere", "name": "Sphere surface", "primary": "A",
   "inputs": [{"symbol": "radius", "kind": "number", "meaning": "the radius"}],
   "outputs": [{"symbol": "A", "kind": "number", "meaning": "surface area"}]}
]
})pack";

// The shared test pack's kinds with other procedures.
Model pack_with(const char* procedures_text, const char* id) {
  // The shared pack is edited as JSON and then loaded through pack_load, so the swapped procedures
  // can use the shared kinds and go through the loader like any other pack.
  Result<Json> pack = json_parse(ask_test::k_pack_text);
  Result<Json> procedures = json_parse(procedures_text);
  if (!pack || !procedures) ADD_FAILURE() << "test pack text";
  pack->set("model", id);
  pack->set("procedures", *procedures->find("procedures"));
  // With an empty list here, the readings below owe nothing to a documented form.
  pack->set("forms", Json::array());
  Result<Model> loaded = pack_load(json_write(*pack));
  if (!loaded) ADD_FAILURE() << loaded.error().message;
  // On a load failure an empty model is returned. expect_readings then finds no capability in it
  // and stops at its ASSERT_NE.
  return loaded ? std::move(*loaded) : Model{};
}

const Model& reading_pack() {
  // Loaded on first use and kept until the program ends, so the returned reference stays valid and
  // the tests share one copy.
  static const Model model = pack_with(k_reading_procedures, "ask-reading-test");
  return model;
}

std::string describe(const InputValue& value) {
  // The kind is part of the text, so a wrong type fails a row even when the number is right: 12
  // prints as "int 12", "float 12.0" or "'12'".
  switch (value.kind()) {
    case InputValueKind::Json:
      return json_write(value.as_json());
    case InputValueKind::Text:
      return "'" + value.as_text() + "'";
    case InputValueKind::Int:
      return "int " + std::to_string(value.as_int());
    case InputValueKind::Float:
      // json_write keeps floats short, such as 0.05 or 1e+30, where std::to_string would print six
      // fixed decimals and spell out the large number in full.
      return "float " + json_write(Json(value.as_float()));
  }
  return "";
}

// The whole reading in one text, so that a table row states every field.
std::string describe(const AskReading& r) {
  // Empty parts keep their separators: "r_route | | needs" means that nothing was placed, and
  // "needs |" that no required input is missing. Inputs appear in the order the reading holds
  // them, which in the rows below is the capability's order, not the question's.
  std::string out = r.key + " |";
  for (const NamedInput& input : r.inputs) out += " " + input.name + "=" + describe(input.value);
  out += " | needs";
  for (const std::string& need : r.needs) out += " " + need;
  out += " | target " + r.target.value_or("-") + " | unread " + std::to_string(r.unread) + " | own " +
         json_write(Json(r.own_score));
  // Doubts go on lines of their own, in the order they were recorded, so a row fixes their order
  // as well as their wording.
  for (const std::string& doubt : r.doubts) out += "\n" + doubt;
  return out;
}

struct Case {
  const char* key;
  const char* question;
  const char* reading;
};

void expect_readings(const Model& model, std::span<const Case> cases) {
  // The index covers the whole model, not just the capability under test, because a reading needs
  // the other capabilities to tell look-alikes apart.
  const AskIndex index = ask_index_build(model);
  for (const Case& c : cases) {
    const Capability* capability = nullptr;
    for (const Capability& candidate : model.procedures)
      if (candidate.key == c.key) capability = &candidate;
    // ASSERT_NE leaves only this helper, so an unknown key skips the remaining rows of its table
    // but does not end the calling test.
    ASSERT_NE(capability, nullptr) << c.key;
    const AskReading reading = ask_read_procedure(model, index, *capability, ask_tokenize(c.question));
    EXPECT_EQ(describe(reading), c.reading) << c.question;
    // Written as a JSON string, the reading has its line breaks escaped, so each case takes one
    // line on stderr, whether it passes or not.
    std::cerr << "DUMP\t" << c.key << "|" << c.question << "\t" << json_write(Json(describe(reading))) << "\n";
    // Reading a procedure leaves score at zero; what the reading earns by itself is in own_score.
    EXPECT_EQ(reading.score, 0.0f);
  }
}

// A value after "symbol =" goes to that input if it fits. An angle or length without a unit is
// refused and counts as unread, as is a pure number with a unit, like f = 2 m. Symbols match in
// any case, so "Lat1" names lat1. When an input is given twice the later value stays and a doubt
// records it.
TEST(AskReading, ValuesAfterSymbols) {
  // Two pairs of rows show the finer rules. "azimuth" alone finds azi2 with an own score of 1.0
  // and a doubt about "final"; "final azimuth" scores 2.0 without that doubt. After a symbol, p =
  // 5 % becomes 0.05, and count = 1e30, too large for a 64-bit integer, is kept as a float.
  const Case cases[] = {
      {"r_route", "distance = 100 km",
       "r_route | distance='100 km' | needs lat1 ellipsoid | target - | unread 0 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the asked 'distance' is not a word of this capability"},
      {"r_route", "distance = 100",
       "r_route | | needs lat1 distance ellipsoid | target - | unread 1 | own 0.0\n"
       "distance needs a unit of its kind\n"
       "the question does not name a result this capability gives\n"
       "the asked 'distance' is not a word of this capability"},
      {"r_route", "Lat1 = 52.2, distance = 3 m, ellipsoid = GRS80",
       "r_route | distance='3 m' ellipsoid='GRS80' | needs lat1 | target - | unread 1 | own 0.0\n"
       "lat1 needs a unit of its kind\n"
       "the question does not name a result this capability gives\n"
       "the asked 'lat1' is not a word of this capability"},
      {"r_route", "method = great circle",
       "r_route | method='great circle' | needs lat1 distance ellipsoid | target - | unread 0 | own 0.0\n"
       "method is written as an expression this reader does not read\n"
       "the question does not name a result this capability gives\n"
       "the asked 'method' is not a word of this capability"},
      {"r_route", "method = mean, note = fast and lat1 = 2 rad. What is the azimuth?",
       "r_route | lat1='2 rad' method='mean' note='fast' | needs distance ellipsoid | target azi2 | unread 0 | own "
       "1.0\n"
       "the result is the 'final' one, which the question does not say"},
      {"r_route", "lat1 = 1 rad, lat1 = 2 rad. What is the final azimuth?",
       "r_route | lat1='2 rad' | needs distance ellipsoid | target azi2 | unread 0 | own 2.0\n"
       "lat1 is given twice"},
      {"r_route", "count = 33",
       "r_route | | needs lat1 distance ellipsoid | target - | unread 1 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question asks about 'count', which this capability does not mention\n"
       "the asked 'count' is not a word of this capability"},
      {"r_count", "count = 3, p = 5 %, f = 2 m",
       "r_count | count=int 3 p=float 0.05 | needs | target cells | unread 1 | own 1.5\n"
       "f is a pure number, but a unit is written after it\n"
       "the result is the 'cell' one, which the question does not say\n"
       "the asked quantity is the input count"},
      {"r_count", "count = 1e30",
       "r_count | count=float 1e+30 | needs | target cells | unread 0 | own 1.5\n"
       "the result is the 'cell' one, which the question does not say\n"
       "the asked quantity is the input count"},
  };
  expect_readings(reading_pack(), cases);
}

// A list finds its input by the words before it and by its shape. Nested brackets go to the matrix
// even without any words, which is why "[1, 2] and [[0, 1], [1, 0]]" raises no doubt about which
// list is which. Two flat lists with words for only one of them do raise it, since xs and w are
// both vectors.
TEST(AskReading, Lists) {
  // Numbers written in a row become floats, [2.0,4.0,8.0], while bracketed lists keep their
  // integers. "1, 2 and 3, 4" is not taken as one list, so four numbers stay unread. Pairs count
  // one each: the two points fill xs and w of r_centre with a doubt apiece, but r_scale has no
  // vector input and leaves both unread.
  const Case cases[] = {
      {"r_centre", "weights 2, 4 and 8",
       "r_centre | xs=[2.0,4.0,8.0] | needs m | target - | unread 0 | own 0.0\n"
       "the question mentions 'weight' of the optional input w, which is not read\n"
       "the question does not name a result this capability gives\n"
       "the asked 'weight' is not a word of this capability"},
      {"r_centre", "1, 2 and 3, 4",
       "r_centre | | needs xs m | target - | unread 4 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question does not say which quantity it asks for"},
      {"r_centre", "points (0, 0), (3, 4)",
       "r_centre | xs=[0,0] w=[3,4] | needs m | target - | unread 0 | own 0.0\n"
       "points written as pairs are read only by a documented form\n"
       "points written as pairs are read only by a documented form\n"
       "the question does not name a result this capability gives"},
      {"r_scale", "points (0, 0), (3, 4)",
       "r_scale | | needs x | target - | unread 2 | own 0.0\n"
       "points written as pairs are read only by a documented form\n"
       "points written as pairs are read only by a documented form\n"
       "the question does not name a result this capability gives\n"
       "the question asks about 'point', which this capability does not mention\n"
       "the question does not say 'scaled', which tells this capability from Sphere surface"},
      {"r_centre", "easting [1, 2] and neighbour [[0, 1], [1, 0]] with weights [3, 4]",
       "r_centre | xs=[1,2] w=[3,4] m=[[0,1],[1,0]] | needs | target - | unread 0 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the asked 'easting' is not a word of this capability"},
      {"r_centre", "easting [1, 2] and [3, 4]",
       "r_centre | xs=[1,2] w=[3,4] | needs m | target - | unread 0 | own 0.0\n"
       "which list is which is not clear from the words before them\n"
       "the question does not name a result this capability gives\n"
       "the asked 'easting' is not a word of this capability"},
      {"r_centre", "[1, 2] and [[0, 1], [1, 0]]",
       "r_centre | xs=[1,2] m=[[0,1],[1,0]] | needs | target - | unread 0 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question does not say which quantity it asks for"},
  };
  expect_readings(reading_pack(), cases);
}

// Without a symbol, the words around a number decide where it goes. "5 % cells" fits p and f
// equally well, so it stays unread. Adding "percentage" or "fraction" settles it, and the input's
// meaning sets the scale: 5.0 for p, 0.05 for f.
TEST(AskReading, Numbers) {
  // An integer input placed by words takes neither 3.5 nor 1e30, so count stays among the needs. A
  // lone 7 goes to x of r_scale, whose meaning is just "the value", but not to the radius of
  // r_sphere, which the question does not mention.
  const Case cases[] = {
      {"r_count", "1e30 rows",
       "r_count | | needs count | target - | unread 1 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question does not say which quantity it asks for"},
      {"r_count", "3.5 rows",
       "r_count | | needs count | target - | unread 1 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question does not say which quantity it asks for"},
      {"r_count", "12 rows with 5 % cells",
       "r_count | count=int 12 | needs | target cells | unread 1 | own 1.5\n"
       "the question mentions 'cell' of the optional input p, which is not read\n"
       "the question mentions 'cell' of the optional input f, which is not read\n"
       "the question does not say which quantity it asks for"},
      {"r_count", "12 rows with a percentage of 5 % cells",
       "r_count | count=int 12 p=float 5.0 | needs | target cells | unread 0 | own 1.5\n"
       "the question mentions 'cell' of the optional input f, which is not read\n"
       "the question does not say which quantity it asks for"},
      {"r_count", "12 rows with a fraction of 5 % cells",
       "r_count | count=int 12 f=float 0.05 | needs | target cells | unread 0 | own 1.5\n"
       "the question mentions 'cell' of the optional input p, which is not read\n"
       "the question does not say which quantity it asks for"},
      {"r_scale", "What is it for 7?",
       "r_scale | x=float 7.0 | needs | target - | unread 0 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question does not say 'scaled', which tells this capability from Sphere surface"},
      {"r_sphere", "What is it for 7?",
       "r_sphere | | needs radius | target - | unread 1 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question does not say 'sphere', which tells this capability from Scaled value"},
      // The input's symbol right before the number names it; words around it only weigh it.
      {"r_sphere", "surface area for radius 3", "r_sphere | radius=float 3.0 | needs | target A | unread 0 | own 3.5"},
      // "of" links phrases: the words before it name what is asked, not the value after it.
      {"r_sphere", "surface area for the radius of 3", "r_sphere | radius=float 3.0 | needs | target A | unread 0 | own 3.5"},
      {"r_sphere", "What is 3 + 4?",
       "r_sphere | | needs radius | target - | unread 2 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question asks about '+', which this capability does not mention\n"
       "the question does not say 'sphere', which tells this capability from Scaled value\n"
       "the question does not say which quantity it asks for"},
  };
  expect_readings(reading_pack(), cases);
}

// A choice is read only when one value is named. With "mean or median" the input is dropped and a
// doubt says why; unread stays 0 and method is missing from the needs because it is optional, so
// the doubts alone show the loss. A choice of several words is also found in the plural: "great
// circles" gives "great circle".
TEST(AskReading, Choices) {
  const Case cases[] = {
      {"r_route", "method = mean or median",
       "r_route | | needs lat1 distance ellipsoid | target - | unread 0 | own 0.0\n"
       "method is written as an expression this reader does not read\n"
       "several values of method are written\n"
       "the question does not name a result this capability gives\n"
       "the question asks about 'mean', which this capability does not mention\n"
       "the asked 'method' is not a word of this capability"},
      {"r_route", "mean or median",
       "r_route | | needs lat1 distance ellipsoid | target - | unread 0 | own 0.0\n"
       "several values of method are written\n"
       "the question does not name a result this capability gives\n"
       "the question asks about 'mean', which this capability does not mention\n"
       "the asked 'mean' is not a word of this capability"},
      {"r_route", "along great circles",
       "r_route | method='great circle' | needs lat1 distance ellipsoid | target - | unread 0 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the asked 'along' is not a word of this capability"},
  };
  expect_readings(reading_pack(), cases);
}

// These rows state few values or none, so they show how the words alone choose the target and the
// doubts. Missing inputs are not a doubt: "What is the mean centre?" still needs xs and m, yet its
// reading has none. An empty question also gives a full reading, with its needs and doubts.
TEST(AskReading, WordChecks) {
  // "utm" is a keyword of r_route, so it raises a doubt for r_sphere but not for r_route itself.
  // r_scale and r_sphere both require a single plain number, so each is doubted when the question
  // lacks the word that sets its name apart, "scaled" or "sphere".
  const Case cases[] = {
      {"r_centre", "What is the mean centre?", "r_centre | | needs xs m | target mc | unread 0 | own 3.5"},
      // Once the asked result is named, a word no capability knows describes what it is of; a word that
      // names another capability's subject still asks about something else.
      {"r_centre", "What is the standard distance of the cities?", "r_centre | | needs xs m | target sd | unread 0 | own 2.0"},
      {"r_centre", "What is the standard distance of the sphere?",
       "r_centre | | needs xs m | target sd | unread 0 | own 2.0\n"
       "the question asks about 'sphere', which this capability does not mention\n"
       "the question asks about a result of 'sphere', which this capability does not name"},
      {"r_sphere", "What is the ratio of the two areas?",
       "r_sphere | | needs radius | target - | unread 0 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question asks about 'ratio', which this capability does not mention\n"
       "the question does not say 'sphere', which tells this capability from Scaled value\n"
       "the asked 'ratio' is not a word of this capability\n"
       "the question asks about a result of 'two', which this capability does not name"},
      {"r_sphere", "Zone in UTM. What is the surface area?",
       "r_sphere | | needs radius | target A | unread 0 | own 3.5\n"
       "the question asks about 'utm', which this capability does not mention"},
      {"r_route", "Zone in UTM. What is the latitude of the start?",
       "r_route | | needs lat1 distance ellipsoid | target lat2 | unread 0 | own 2.5\n"
       "the asked quantity is the input lat1"},
      {"r_scale", "What is x?",
       "r_scale | | needs x | target - | unread 0 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question does not say 'scaled', which tells this capability from Sphere surface\n"
       "the asked quantity is written as the symbol 'x'"},
      {"r_sphere", "Check that the area is 5 m2",
       "r_sphere | | needs radius | target A | unread 1 | own 1.5\n"
       "the result is the 'surface' one, which the question does not say\n"
       "the question does not say 'sphere', which tells this capability from Scaled value\n"
       "the question does not say which quantity it asks for"},
      {"r_scale", "",
       "r_scale | | needs x | target - | unread 0 | own 0.0\n"
       "the question does not name a result this capability gives\n"
       "the question does not say 'scaled', which tells this capability from Sphere surface\n"
       "the question does not say which quantity it asks for"},
  };
  expect_readings(reading_pack(), cases);
}

// "global index" fits both capabilities equally, and each scores 1.5. The doubt names the word
// that would settle it, "geary" or "moran"; once the question says "Moran", the doubt is gone
// while the score stays the same.
TEST(AskReading, LookAlikes) {
  const Case cases[] = {
      {"t_geary", "What is the global index of [1, 2, 3]?",
       "t_geary | values=[1,2,3] | needs weights | target C | unread 0 | own 1.5\n"
       "the question does not say 'geary', which tells this capability from Global Moran index"},
      {"t_moran", "What is the global index of [1, 2, 3]?",
       "t_moran | values=[1,2,3] | needs weights | target I | unread 0 | own 1.5\n"
       "the question does not say 'moran', which tells this capability from Global Geary index"},
      {"t_moran", "What is the Moran index of [1, 2, 3]?",
       "t_moran | values=[1,2,3] | needs weights | target I | unread 0 | own 1.5"},
  };
  // These keys belong to the shared test pack, so this table runs on that pack and not on
  // reading_pack.
  expect_readings(ask_test::test_pack(), cases);
}

TEST(AskReading, HyphenatedNameWords) {
  // Both procedures take one required vector and share the name word "weighting", so only
  // "inverse", "distance" or "kriging" can tell them apart. Saying "inverse" alone is enough for
  // h_idw.
  const Model model = pack_with(R"pack({"procedures": [
    {"key": "h_idw", "name": "Inverse-distance weighting", "primary": "z",
     "inputs": [{"symbol": "v", "kind": "number", "type": "vector"}], "outputs": [{"symbol": "z", "kind": "number"}]},
    {"key": "h_krige", "name": "Kriging weighting", "primary": "z",
     "inputs": [{"symbol": "v", "kind": "number", "type": "vector"}], "outputs": [{"symbol": "z", "kind": "number"}]}
  ]})pack",
                                "ask-reading-hyphens");
  // A piece of a hyphenated name word is said alone or within that very word, not within another one.
  const Case cases[] = {
      {"h_idw", "What is the inverse weighting?", "h_idw | | needs v | target z | unread 0 | own 1.5"},
      {"h_idw", "What is the inverse-distance weighting?", "h_idw | | needs v | target z | unread 0 | own 1.5"},
      {"h_idw", "What is the inverse-cube weighting?",
       "h_idw | | needs v | target z | unread 0 | own 1.5\n"
       "the question does not say 'distance', which tells this capability from Kriging weighting\n"
       "the asked 'inverse-cube' is not a word of this capability"},
  };
  // The own score is 1.5 in all three rows, so only the doubts show that "inverse-cube" was not
  // accepted as part of the name.
  expect_readings(model, cases);
}

}  // namespace
