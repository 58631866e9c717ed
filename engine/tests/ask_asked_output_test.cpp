#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ask/asked_output.h"
#include "solve/pack.h"

using namespace telvar;

namespace {

Capability capability(std::string name, std::string primary, std::vector<std::pair<const char*, const char*>> outputs) {
  Capability c;
  c.key = "t_outputs";
  c.name = std::move(name);
  c.primary = std::move(primary);
  for (const auto& [symbol, meaning] : outputs) c.outputs.push_back({symbol, "number", meaning, std::nullopt});
  return c;
}

TEST(AskAskedOutput, ChoosesTheAskedOutput) {
  struct Case {
    const char* question;
    Capability capability;
    std::optional<std::string> output;
  };
  const Capability centre =
      capability("Mean centre", "mc", {{"mc", "Mean centre of the points"}, {"sd", "Standard distance"}});
  const Case cases[] = {
      {"What is the mean centre of these points?", centre, "mc"},
      {"What is the standard distance?", centre, "sd"},
      {"What are the values?", centre, std::nullopt},
      // Both outputs match the one asked word: the one without further words wins, else none.
      {"What is the distance?", capability("Hubs", "d1", {{"d1", "distance"}, {"d2", "distance to the hub"}}), "d1"},
      {"What is the distance?",
       capability("Hubs", "d1", {{"d1", "distance to the port"}, {"d2", "distance to the hub"}}), std::nullopt},
      {"What is the distance?", capability("Hubs", "d1", {{"d1", "distance to D"}, {"d2", "distance"}}), "d2"},
      // No output's words hold the target: the name decides.
      {"What is the area?", capability("Sphere area", "A", {{"A", "surface"}, {"B", "other"}}), "A"},
      {"What is the area?", capability("Sphere area", "Z", {{"A", "surface"}}), "A"},
      {"What is the area?", capability("Sphere area", "Z", {{"A", "surface"}, {"B", "other"}}), std::nullopt},
      {"What is the area?", capability("Sphere volume", "A", {{"A", "surface"}}), std::nullopt},
      // A one-character target is never used: the words of the asked clause decide.
      {"What is x?", capability("Grid", "x", {{"x", "easting"}, {"y", "northing"}}), "x"},
      {"What is x y?", capability("Grid", "x", {{"x", "easting"}, {"y", "northing"}}), std::nullopt},
      {"What is x?", capability("Grid", "x", {{"x", "easting"}}), "x"},
      {"What is y?", capability("Grid", "x", {{"x", "easting"}}), std::nullopt},
      {"What is the nearest-neighbour ratio?",
       capability("Nearest neighbours", "R", {{"R", "nearest-neighbour ratio"}, {"z", "z score of the ratio"}}), "R"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ask_asked_output(c.capability, ask_tokenize(c.question)), c.output) << c.question;
}

TEST(AskAskedOutput, OutputWordsAndMatch) {
  const OutputSpec azimuth{"azi_2", "angle", "final azimuth at the end point", std::nullopt};
  EXPECT_TRUE(ask_output_names_target(azimuth, "azimuth"));
  EXPECT_TRUE(ask_output_names_target(azimuth, "azi"));
  EXPECT_FALSE(ask_output_names_target(azimuth, "final"));
  EXPECT_EQ(ask_output_words(azimuth).words, (AskWordSet{"final", "azimuth", "end", "point", "azi", "2", "azi_2"}));

  // "number" and "point" are collection words; the "N" counts as a word and as a label.
  const OutputSpec count{"count", "number", "Number of points N", std::nullopt};
  const std::optional<AskOutputMatch> match =
      ask_output_match(count, ask_output_words(count), "count", AskWordSet{"count"}, {"count", "count"});
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->matched, 2u);
  EXPECT_EQ(match->extra, 2u);
  EXPECT_EQ(match->symbol, "count");
  EXPECT_FALSE(ask_output_match(count, ask_output_words(count), "area", AskWordSet{"area"}, {"area"}).has_value());
}

}  // namespace

// The unit an answer is asked in: after "in" or "how many", written out, squared, or as a symbol; a unit of
// no dimension, or none at all, is no such request.
TEST(AskAskedOutput, TheUnitTheAnswerIsAskedIn) {
  struct Case {
    const char* question;
    std::optional<double> factor;  // to SI; none when no unit is asked
    std::size_t count;             // tokens from the asking word to the unit's end
  };
  const std::vector<Case> cases = {
      {"how far is it from A to B in km", 1000.0, 2},
      {"distance from 1, 2 to 3, 4 in nautical miles?", 1852.0, 3},
      {"the shortest way, how many km?", 1000.0, 3},
      {"area of the polygon 0, 0, 1, 1 in km\xC2\xB2", 1e6, 2},
      {"how big is it in square miles?", 1609.344 * 1609.344, 3},
      {"how far is it in Paris?", std::nullopt, 0},
      {"what fraction is it in percent", std::nullopt, 0},
      {"how many nodes are reached", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::vector<AskToken> tokens = ask_tokenize(c.question);
    const std::optional<AskAskedUnit> unit = ask_asked_unit(tokens);
    ASSERT_EQ(unit.has_value(), c.factor.has_value()) << c.question;
    if (!unit) continue;
    EXPECT_NEAR(unit->unit.factor, *c.factor, *c.factor * 1e-12) << c.question;
    EXPECT_EQ(unit->count, c.count) << c.question;
  }
}
