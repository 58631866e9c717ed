#include "ask/search.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "driver_run.h"
#include "ask_test_pack.h"
#include "base/json.h"
#include "base/result.h"
#include "platform/platform_process.h"
#include "solve/pack.h"

namespace telvar {
namespace {

Json search(const Model& model, std::string_view text, std::size_t limit) {
  auto parsed = json_parse(ask_search(model, text, limit));
  if (!parsed) throw Defect("search gave no JSON");
  return *parsed;
}

std::vector<std::string> keys(const Json& hits) {
  std::vector<std::string> out;
  for (const Json& hit : hits.items()) out.push_back(hit.find("key")->as_string());
  return out;
}

TEST(AskSearch, NothingToSearchFor) {
  const Model& pack = ask_test::test_pack();
  for (const char* text : {"", "   ", "12 3.5 !?", "the of "}) EXPECT_EQ(ask_search(pack, text, 5), "[]") << text;
  EXPECT_EQ(ask_search(pack, "sphere", 0), "[]");
}

TEST(AskSearch, RanksWithBonuses) {
  const Model& pack = ask_test::test_pack();
  // Equal scores come in key order.
  const Json global = search(pack, "global ", 10);
  EXPECT_EQ(keys(global), (std::vector<std::string>{"t_geary", "t_moran"}));
  EXPECT_EQ(global.items()[0].find("score")->as_double(), global.items()[1].find("score")->as_double());

  // The key typed with blanks, in any case, earns 10 over the same words typed in another order.
  const double keyed = search(pack, "T Route", 1).items()[0].find("score")->as_double();
  const double unkeyed = search(pack, "Route T", 1).items()[0].find("score")->as_double();
  EXPECT_NEAR(keyed - unkeyed, 10.0, 1e-3);

  // A text found in the name earns 3 from three characters on; "Pair sum" names the whole name.
  const Json pair = search(pack, "pair sum", 3);
  EXPECT_EQ(keys(pair).front(), "t_pair");

  // The last word may still be being typed: a prefix finds the capability.
  EXPECT_EQ(keys(search(pack, "ellips", 3)), (std::vector<std::string>{"t_route"}));
  // Finished, it is still a prefix, but a weaker one.
  EXPECT_LT(search(pack, "ellips ", 3).items()[0].find("score")->as_double(),
            search(pack, "ellips", 3).items()[0].find("score")->as_double());
  // A hyphenated word also searches for its pieces of two or more bytes.
  EXPECT_EQ(keys(search(pack, "sphere-area ", 5)).front(), "t_radius");
  EXPECT_EQ(keys(search(pack, "x-sphere ", 5)), (std::vector<std::string>{"t_radius"}));

  // Only the first 12 words count; the 12th is being typed when nothing follows it.
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "zzz ";
  EXPECT_EQ(keys(search(pack, eleven + "sphe", 5)), (std::vector<std::string>{"t_radius"}));
  EXPECT_EQ(ask_search(pack, eleven + "zzz sphere", 5), "[]");
  EXPECT_EQ(ask_search(pack, "\xff\xfesph", 5).front(), '[');  // bytes that are not UTF-8 do no harm

  // The limit cuts the list.
  EXPECT_EQ(search(pack, "global", 1).size(), 1u);
}

TEST(AskSearch, HitJson) {
  const Model& pack = ask_test::test_pack();
  const std::string text = ask_search(pack, "sphere area", 2);
  EXPECT_TRUE(std::regex_search(
      text, std::regex(R"(^\[\{"key":"t_radius","name":"Sphere area","kind":"procedure","topic":"other","score":)"
                       R"(\d+(\.\d{1,3})?,"snippet":"[^"]*"\})")))
      << text;
}

TEST(AskSearch, Snippets) {
  Model model;
  Capability c;
  c.key = "s_long";
  c.name = "Long method";
  c.method = std::string(150, 'm') + " endlessly";  // 160 characters
  c.templates = {"Nothing of interest", "The method of it"};
  model.procedures.push_back(c);
  c.key = "s_longer";
  c.method += "é";  // 161 characters
  c.templates.clear();
  model.procedures.push_back(c);
  const Json hits = search(model, "long method", 5);
  ASSERT_EQ(keys(hits), (std::vector<std::string>{"s_long", "s_longer"}));
  EXPECT_EQ(hits.items()[0].find("snippet")->as_string(), "The method of it");  // first phrase naming a matched word
  EXPECT_EQ(hits.items()[1].find("snippet")->as_string(), std::string(150, 'm') + " endlessly\u2026");

  const Json whole = search(model, "endlessly", 5);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole.items()[0].find("snippet")->as_string(), std::string(150, 'm') + " endlessly");
}

TEST(AskSearch, ScoreRounding) {
  EXPECT_EQ(json_write(Json(ask_search_score(1.23456f))), "1.235");
  EXPECT_EQ(json_write(Json(ask_search_score(2.0f))), "2.0");
  EXPECT_EQ(ask_search_score(0.0625f), 0.063);  // exactly half: away from zero
  EXPECT_EQ(ask_take_chars("aéb", 2), "aé");
  EXPECT_EQ(ask_take_chars("ab", 5), "ab");
}

// --- The driver, on the embedded pack ---

platform::ChildOutput run_search(const std::string& request) { return test::run_engine_driver("search", request); }

// Other forms of a word meet ("krige" and "kriging" share "krig"), and a word that some capability
// holds with every other typed word narrows the list to those capabilities.
TEST(TruthWindowSearch, FormsOfAWordAndEveryWordTyped) {
  const auto keys_of = [](const char* text) {
    auto parsed = json_parse(run_search(std::string(R"({"limit": 30, "text": ")") + text + "\"}").out);
    return parsed ? keys(*parsed) : std::vector<std::string>{"(no JSON)"};
  };
  const std::vector<std::string> kriging{"orv_ordinary_kriging"};
  for (const char* text : {"krige", "krige ", "kriged", "kriging", "kriging variance", "Kriging variance "})
    EXPECT_EQ(keys_of(text), kriging) << text;
  // One word alone still lists every capability that holds it.
  EXPECT_GE(keys_of("variance ").size(), 5u);
  // Two words both held by one capability put it first.
  const std::vector<std::string> utm = keys_of("utm zone");
  EXPECT_EQ(utm.front(), "orv_utm_zone");
}

TEST(AskSearchDriver, PrintsHits) {
  for (const char* request : {R"({"text": "", "limit": 5})", R"({"text": "the ", "limit": 5})",
                              R"({"text": "geodesic", "limit": 0})"}) {
    const auto out = run_search(request);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, "[]\n") << request;
  }
  const auto hits = run_search(R"({"text": "orv geodesic destination", "limit": 3})");
  EXPECT_EQ(hits.status, 0);
  EXPECT_TRUE(hits.out.starts_with(
      R"x([{"key":"orv_geodesic_destination","name":"Geodesic destination point on the ellipsoid (direct problem)",)x"
      R"("kind":"procedure","topic":"ellipsoidal geodesy","score":)"))
      << hits.out;
  auto parsed = json_parse(hits.out);
  ASSERT_TRUE(parsed);
  // Only the capabilities that hold all three words are listed.
  ASSERT_EQ(parsed->size(), 2u);
  // The key bonus puts the named capability more than 10 ahead of the next.
  EXPECT_GT(parsed->items()[0].find("score")->as_double() - parsed->items()[1].find("score")->as_double(), 10.0);

  const auto broken = run_search("hello");
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.out, "");
}

}  // namespace
}  // namespace telvar
