/*
 * Checks how documented example questions become patterns and how those patterns then read the
 * questions people type. ask_index_add_form compares a documented question with its checks, which
 * are the same question with a value changed, and marks the numbers that move together with an
 * input as slots. ask_match_form later reads a typed question against such a pattern and fills the
 * inputs. The helpers render patterns and matches as short strings, so each test compares plain
 * text. The last tests cover hand-built patterns and the value comparison that decides whether two
 * inputs count as the same.
 */
#include "ask/form_match.h"
#include "ask/form_pattern.h"
#include "ask/words.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ask_test_pack.h"

using namespace telvar;

namespace {

// Returns the first pattern, in pack order, with this key. An outcome word such as "NEEDS_INPUT"
// reaches only patterns without a key, so a keyed pattern must be asked for by its key. The
// references stay valid because the list lives until the program ends.
const AskFormPattern& pattern_of(std::string_view key_or_outcome) {
  // Built on the first call, so a form that fails to load is reported by whichever test calls
  // first. It is then left out of the list, and a later lookup of it fails by name.
  static const std::vector<AskFormPattern> patterns = [] {
    std::vector<AskFormPattern> out;
    for (const Json& form : ask_test::test_pack().forms) {
      std::optional<AskFormPattern> p = ask_index_add_form(ask_test::test_pack(), form);
      EXPECT_TRUE(p) << json_write(form);
      if (p) out.push_back(std::move(*p));
    }
    return out;
  }();
  for (const AskFormPattern& p : patterns)
    if (p.key == key_or_outcome || (p.key.empty() && p.outcome && outcome_word(*p.outcome) == key_or_outcome))
      return p;
  // The failure is recorded but the test runs on with the first pattern, which needs the pack to
  // hold at least one readable form.
  ADD_FAILURE() << "no pattern " << key_or_outcome;
  return patterns.front();
}

// Slots as "name=token:kind" or "name=fixed:json".
std::map<std::string, std::string> slots(const AskFormPattern& p) {
  // Indexed by the integer value of AskReadingKind, so the names must keep the order of that enum.
  static const char* kinds[] = {"Number", "Percent", "NumberUnitText", "NumberUnitScaled", "ListItem", "List", "ListText"};
  std::map<std::string, std::string> out;
  for (const AskFormSlot& s : p.slots) {
    // A fixed slot carries its documented value and is written out before s.token is used to index
    // the tokens.
    if (s.fixed) {
      out[s.name] = "fixed:" + json_write(*s.fixed);
      continue;
    }
    // The suffixes follow in a set order: int, bracketed, unit, item. For example "(4, 7,
    // 9):ListItem/int/1" is the list token, read as one whole number at item 1. Items count from
    // zero, so that is the 7.
    std::string r = p.tokens[s.token].text + ":" + kinds[static_cast<int>(s.reading.kind)];
    if (s.reading.integer) r += "/int";
    if (s.reading.bracketed) r += "/bracketed";
    if (!s.reading.unit.empty()) r += "/" + s.reading.unit;
    if (s.reading.kind == AskReadingKind::ListItem) r += "/" + std::to_string(s.reading.item);
    out[s.name] = r;
  }
  return out;
}

// The inputs read from a typed question, as "name=json" joined by "; ", or "no match".
std::string match(const AskFormPattern& p, std::string_view question) {
  const std::vector<AskToken> tokens = ask_tokenize(question);
  // The trimmed question is the half-open range from start to end, while subspan wants a length,
  // hence the subtraction. The span points into tokens, which must outlive the match.
  const auto [start, end] = ask_trim_question(tokens);
  const auto read = ask_match_form(p, std::span<const AskToken>(tokens).subspan(start, end - start));
  // Kept apart from the empty string, which is what a match of a pattern without slots gives.
  if (!read) return "no match";
  std::string out;
  for (const NamedInput& in : *read) {
    if (!out.empty()) out += "; ";
    out += in.name + "=" + json_write(ask_input_value_to_json(in.value));
    // Marks values held as floats, so a whole-number slot and a float slot can't be confused:
    // t_count reads "count=7; lat=1.0f".
    if (in.value.is_float()) out += "f";
  }
  return out;
}

using Slots = std::map<std::string, std::string>;

// An input becomes a slot when a check changes it together with one value in the question. Inputs
// that no check confirms keep their documented value as "fixed", and a typed question must then
// repeat that value.
TEST(AskFormPatterns, PlacesSlotsTheChecksConfirm) {
  EXPECT_EQ(slots(pattern_of("t_box")), (Slots{{"a", "1.5:Number"}, {"b", "2.5:Number"}, {"c", "3.5:Number"},
                                               {"d", "4.5:Number"}, {"e", "5.5:Number"}, {"f", "6.5:Number"}}));
  // One check changes both numbers: it confirms nothing, so nothing is placed.
  EXPECT_EQ(slots(pattern_of("t_pair")), (Slots{{"x", "fixed:1"}, {"y", "fixed:2"}}));
  // A value written twice stays fixed; an unchanged choice word too.
  EXPECT_EQ(slots(pattern_of("t_route")), (Slots{{"lat1", "fixed:29.5"}, {"lat2", "fixed:29.5"},
                                                 {"distance", "100:NumberUnitText/km"},
                                                 {"ellipsoid", "fixed:\"WGS84\""}}));
  // The token stays 25 while the input is the fraction: the same slot reads a typed 12.5 % as
  // 0.125.
  EXPECT_EQ(slots(pattern_of("t_share")), (Slots{{"share", "25:Percent"}, {"total", "80:Number/int"}}));
  // The scaled reading gives a bare number in the base unit, so a typed "3 km" becomes 3000.0. The
  // text reading of t_route's distance keeps number and unit together, as in "7 km".
  EXPECT_EQ(slots(pattern_of("t_count")), (Slots{{"count", "40:Number/int"}, {"lat", "40.5:Number"},
                                                 {"span", "2:NumberUnitScaled/km"}}));
  // A change within 1e-6 changes no input: the list's placement is refuted.
  EXPECT_EQ(slots(pattern_of("t_population")),
            (Slots{{"pop", "fixed:\"[8400000, 3900000, 2700000]\""}, {"n", "3:Number/int"}}));
  // A List slot gives a JSON array, while a ListText slot passes the list on as a string, in the
  // spacing it was typed with.
  EXPECT_EQ(slots(pattern_of("t_moran")), (Slots{{"values", "(1, 2, 3):List"},
                                                 {"weights", "[[0, 1], [1, 0]]:ListText/bracketed"}}));
  // The slot covers one item of the list, the 7. The 4 and the 9 remain part of the pattern and
  // must be typed as documented.
  EXPECT_EQ(slots(pattern_of("t_geary")), (Slots{{"values", "(4, 7, 9):ListItem/int/1"},
                                                 {"weights", "fixed:\"[[0, 1], [1, 0]]\""}}));
  // The exponent of "m^2" is no value, so it neither takes nor blocks the slot.
  const std::optional<AskFormPattern> square = ask_index_add_form(ask_test::test_pack(), *json_parse(
      R"({"q": "Sphere with R = 2 m^2", "outcome": "SOLVED", "key": "t_radius", "inputs": {"R": 2},
          "checks": [{"q": "Sphere with R = 3 m^2", "inputs": {"R": 3}}]})"));
  ASSERT_TRUE(square);
  EXPECT_EQ(slots(*square), (Slots{{"R", "2:Number/int"}}));
  // This form has an outcome but no key. Its opening question words are trimmed away before the
  // tokens are stored.
  const AskFormPattern& needs = pattern_of("NEEDS_INPUT");
  EXPECT_TRUE(needs.slots.empty());
  EXPECT_EQ(needs.tokens.size(), 3u);  // "area of it"
}

TEST(AskFormPatterns, RefusesUnreadableDocumentedQuestions) {
  const Model& model = ask_test::test_pack();
  // In order: a question that is not a string, a solved form without a key, one with an empty key,
  // and inputs given as a list instead of an object.
  for (const char* text : {R"({"q": 5, "outcome": "NEEDS_INPUT"})",
                           R"({"q": "x = 1", "outcome": "SOLVED", "inputs": {"x": 1}})",
                           R"({"q": "x = 1", "outcome": "SOLVED", "key": "", "inputs": {"x": 1}})",
                           R"({"q": "x = 1", "outcome": "SOLVED", "key": "t_pair", "inputs": [1]})"})
    EXPECT_FALSE(ask_index_add_form(model, *json_parse(text))) << text;
  // A question alone is enough for a pattern. "Hello?" leaves one token, as the question mark is
  // not kept.
  const std::optional<AskFormPattern> bare = ask_index_add_form(model, *json_parse(R"({"q": "Hello?"})"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->outcome, std::nullopt);
  EXPECT_EQ(bare->tokens.size(), 1u);
  // A word that names no outcome is read as none, like a missing one.
  const std::optional<AskFormPattern> odd = ask_index_add_form(model, *json_parse(R"({"q": "Hi", "outcome": "solved"})"));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->outcome, std::nullopt);
}

// Formula questions state values in SI under "si"; a number with a unit of the symbol's kind places a slot.
TEST(AskFormPatterns, FormulaQuestionsCompareInSI) {
  const char* pack = R"pack({"model": "ask-test-formula", "version": "1",
  "kinds": {"length": {"unit": "m", "dim": ["0", "1", "0", "0", "0", "0", "0", "0"]},
            "time": {"unit": "s", "dim": ["0", "0", "1", "0", "0", "0", "0", "0"]},
            "speed": {"unit": "m/s", "dim": ["0", "1", "-1", "0", "0", "0", "0", "0"]}},
  "relations": [{"key": "t_speed", "name": "Average speed", "equation": "v = d / t", "lhs": "v",
    "order": ["v", "d", "t"], "dimensions_consistent": true,
    "symbols": {"v": {"kind": "speed"}, "d": {"kind": "length"}, "t": {"kind": "time"}},
    "forms": {"v": [{"terms": [], "bounded_terms": [], "form": {"*": [{"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]}}]},
    "residual_terms": [{"s": "v"}, {"*": [{"n": -1}, {"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]}],
    "residual_bounded": []}]})pack";
  Result<Model> model = pack_load(pack);
  ASSERT_TRUE(model) << model.error().message;
  // The first check moves d from 3 to 4 km and from 3000 to 4000, which places d. The second moves
  // the written t from -20 to -30 while the input goes from 20 to 30, so t is placed with its sign
  // turned. v stays at 150 in both checks and gets no slot.
  const Json form = *json_parse(R"({"q": "Speed over d = 3 km in t = -20 s", "outcome": "SOLVED", "key": "t_speed",
    "inputs": {"d": {"si": 3000}, "t": {"si": 20}, "v": {"si": 150}},
    "checks": [{"q": "Speed over d = 4 km in t = -20 s", "inputs": {"d": {"si": 4000}, "t": {"si": 20}, "v": {"si": 150}}},
               {"q": "Speed over d = 3 km in t = -30 s", "inputs": {"d": {"si": 3000}, "t": {"si": 30}, "v": {"si": 150}}}]})");
  const std::optional<AskFormPattern> p = ask_index_add_form(*model, form);
  ASSERT_TRUE(p);
  EXPECT_EQ(slots(*p), (Slots{{"d", "3:NumberUnitText/km"}, {"t", "-20:NumberUnitText/s"}, {"v", "fixed:150"}}));
  EXPECT_TRUE(p->slots[1].reading.negate);
  // The typed -10 s comes out as "10 s" through the turned sign. v is the documented constant and
  // is not computed from the typed d and t.
  EXPECT_EQ(match(*p, "Speed over d = 5 km in t = -10 s"), "d=\"5 km\"; t=\"10 s\"; v=150");
  // The unit has to be the documented one: metres are refused where the pattern holds km, although
  // both are lengths.
  EXPECT_EQ(match(*p, "Speed over d = 5 m in t = -10 s"), "no match");

  // An unplaced input without a number under "si" leaves the question out.
  const Json bad = *json_parse(R"({"q": "Speed over d = 3 km", "outcome": "SOLVED", "key": "t_speed",
    "inputs": {"d": 3000}})");
  EXPECT_FALSE(ask_index_add_form(*model, bad));
}

TEST(AskFormMatch, ReadsSlotsFromATypedQuestion) {
  // The pattern must cover the whole trimmed question, so a leading "Please" prevents a match.
  // Case is forgiven for an ordinary word ("box" for "Box") but not for one typed in capitals. An
  // exponent is part of the number: 6e1 reads as 60.0.
  const std::pair<const char*, const char*> box[] = {
      {"Box: a = 1, b = 2, c = 3, d = 4, e = 5, f = 6e1", "a=1.0f; b=2.0f; c=3.0f; d=4.0f; e=5.0f; f=60.0f"},
      {"box: A = 1, b = 2, c = 3, d = 4, e = 5, f = 6", "a=1.0f; b=2.0f; c=3.0f; d=4.0f; e=5.0f; f=6.0f"},  // "a" is a stop word
      {"Box: a = 1, B = 2, c = 3, d = 4, e = 5, f = 6", "no match"},  // one-letter words match as written
      {"BOX: a = 1, b = 2, c = 3, d = 4, e = 5, f = 6", "no match"},
      {"Please, Box: a = 1, b = 2, c = 3, d = 4, e = 5, f = 6", "no match"},
  };
  for (const auto& [q, read] : box) EXPECT_EQ(match(pattern_of("t_box"), q), read) << q;

  struct Case {
    const char* key;
    const char* question;
    const char* read;
  };
  // Each slot holds typed values to its documented reading. The whole-number slot of t_count
  // refuses 2.5 and also 1e16, and the km slot of t_route refuses metres. Fixed values are
  // compared as values, so the population list matches without its spaces but not in round
  // brackets.
  const Case others[] = {
      {"t_route", "Route: lat1 = 29.5, lat2 = 29.5, distance = -7 km, ellipsoid = WGS84", "lat1=29.5f; lat2=29.5f; distance=\"-7 km\"; ellipsoid=\"WGS84\""},
      {"t_route", "Route: lat1 = 29.5, lat2 = 29.5, distance = 7 m, ellipsoid = WGS84", "no match"},
      {"t_route", "Route: lat1 = 30, lat2 = 29.5, distance = 7 km, ellipsoid = WGS84", "no match"},
      {"t_route", "Route: LAT1 = 29.5, lat2 = 29.5, distance = 7 km, ellipsoid = WGS84", "no match"},
      {"t_route", "ROUTE: Lat1 = 29.5, lat2 = 29.5, distance = 7 km, ellipsoid = WGS84", "no match"},
      {"t_route", "route: Lat1 = 29.5, lat2 = 29.5, distance = 7 km, ellipsoid = WGS84?", "lat1=29.5f; lat2=29.5f; distance=\"7 km\"; ellipsoid=\"WGS84\""},
      {"t_share", "Share: share = 12.5 %, total = 80 m", "share=0.125f; total=80"},
      {"t_count", "Grid: count = 2.5, lat = 1, span = 3 km", "no match"},
      {"t_count", "Grid: count = 1e16, lat = 1, span = 3 km", "no match"},
      {"t_count", "Grid: count = 7, lat = 1, span = 3 km", "count=7; lat=1.0f; span=3000.0f"},
      {"t_population", "Populations [1, 2] and n = 3", "no match"},  // a fixed list must stand as documented
      {"t_population", "Populations [8400000,3900000,2700000] and n = 5", "pop=\"[8400000, 3900000, 2700000]\"; n=5"},
      {"t_population", "Populations (8400000, 3900000, 2700000) and n = 5", "no match"},
      {"t_moran", "Moran of (5, 6) with weights [[1,2],[3,4]]", "values=[5,6]; weights=\"[[1,2],[3,4]]\""},
      {"t_moran", "Moran of (5, 6) with weights [1, 2]", "no match"},  // a list where a matrix was documented
      {"t_moran", "Moran of [[5, 6]] with weights [[1,2],[3,4]]", "no match"},
      {"t_geary", "Geary of the values (4, 11, 9)", "values=11; weights=\"[[0, 1], [1, 0]]\""},
      {"t_geary", "Geary of the values (5, 11, 9)", "no match"},  // the other items must stay as documented
      {"t_geary", "Geary of the values (4, 11.5, 9)", "no match"},
      {"t_radius", "Sphere with R = 5", "R=5"},
      {"t_radius", "Sphere with r = 5", "no match"},
  };
  for (const Case& c : others) EXPECT_EQ(match(pattern_of(c.key), c.question), c.read) << c.question;
  // A match without slots gives an empty string; changing "it" to "them" breaks it, since every
  // remaining word is part of the pattern.
  EXPECT_EQ(match(pattern_of("NEEDS_INPUT"), "what is the Area of it?"), "");
  EXPECT_EQ(match(pattern_of("NEEDS_INPUT"), "what is the area of them?"), "no match");
}

TEST(AskFormMatch, NegatedUnitTextAndSymbols) {
  AskFormPattern p;
  p.tokens = ask_tokenize("shift 3 km");
  // One flag for each token: "shift", "3" and "km". Only the unit has to be spelled exactly as
  // here.
  p.exact_text = {false, false, true};
  p.outcome = Outcome::Solved;
  p.key = "t_offset";
  // The slot reads token 1, the number, with negation on and the unit km.
  p.slots.push_back({"shift", std::nullopt, 1, {AskReadingKind::NumberUnitText, false, true, false, 0, "km"}});
  EXPECT_EQ(match(p, "shift -3 km"), "shift=\"3 km\"");
  EXPECT_EQ(match(p, "shift +3 km"), "shift=\"-3 km\"");

  // A single letter, or a word with a capital after its first letter, counts as a symbol. A
  // leading capital alone does not, which is why "Lat" is an ordinary word and "LAT" is a symbol.
  const std::pair<const char*, bool> symbols[] = {{"x", true}, {"R", true}, {"dB", true}, {"kW", true},
                                                  {"pH", true}, {"an", false}, {"lat", false}, {"Lat", false},
                                                  {"LAT", true}, {"5", false}};
  for (const auto& [text, symbol] : symbols) EXPECT_EQ(ask_token_is_symbol(ask_tokenize(text)[0]), symbol) << text;
}

// The tolerance is relative: 1 in 8400000 is about 1.2e-7 and passes, while 100 in 8400000 is
// about 1.2e-5 and fails.
TEST(AskFormValues, SameWithinTheChecksTolerance) {
  auto same = [](const char* a, const char* b, bool formula = false) {
    return ask_form_values_same(*json_parse(a), *json_parse(b), formula);
  };
  EXPECT_TRUE(same("8400000", "8400001"));
  EXPECT_FALSE(same("8400000", "8400100"));
  // A list written as text is compared item by item, with or without brackets, and also equals the
  // JSON array of the same numbers.
  EXPECT_TRUE(same("\"[1, 2]\"", "\"1, 2.0000001\""));
  EXPECT_TRUE(same("\"100 km\"", "\"100.00000001 km\""));
  EXPECT_FALSE(same("\"100 km\"", "\"100 m\""));
  EXPECT_TRUE(same("\"[1, 2]\"", "[1, 2]"));
  EXPECT_TRUE(same("[1, 2]", "\"1, 2\""));
  EXPECT_FALSE(same("\"abc\"", "[1]"));
  // In formula mode the numbers under "si" are compared. Bare numbers are never the same there,
  // not even 1 and 1.
  EXPECT_TRUE(same("{\"si\": 1}", "{\"si\": 1.0000001}", true));
  EXPECT_FALSE(same("1", "1", true));
  EXPECT_TRUE(same("true", "true"));
  // Exact equality, without tolerance: 40 and 40.0 differ by number type, and an additional member
  // makes two objects differ.
  EXPECT_TRUE(ask_json_equal(*json_parse("{\"a\": [1, \"x\"]}"), *json_parse("{\"a\": [1, \"x\"]}")));
  EXPECT_FALSE(ask_json_equal(*json_parse("40"), *json_parse("40.0")));
  EXPECT_FALSE(ask_json_equal(*json_parse("{\"a\": 1}"), *json_parse("{\"a\": 1, \"b\": 2}")));
}

}  // namespace
