// Every routed capability on its worked example (the catalog's example inputs): it solves, and its row of
// the routing table gives at least one model figure, each of which renders. The capabilities whose
// builders are still to come are listed; the list shrinks as they arrive and must stay exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "figures/dispatch.h"
#include "figures/planner.h"
#include "runner/model_data.h"

namespace telvar::model {
namespace {

// Routed capabilities that get no model figure on their worked example yet: their builders are not in
// the routing table so far.
const std::set<std::string> k_without_figures_yet{
};

// The catalog's example of a capability as request inputs: each value with its unit, when it has one.
std::vector<NamedInput> worked_example(const Json& catalog, std::string_view key) {
  std::vector<NamedInput> inputs;
  const Json* caps = catalog.find("caps");
  const Json* cap = caps ? caps->find(key) : nullptr;
  const Json* example = cap ? cap->find("example") : nullptr;
  if (!example || !example->is_object()) return inputs;
  for (const auto& [name, entry] : example->pairs()) {
    if (!entry.is_array() || entry.size() != 2 || !entry.items()[0].is_string()) continue;
    std::string text = entry.items()[0].as_string();
    if (entry.items()[1].is_string() && !entry.items()[1].as_string().empty())
      text += " " + entry.items()[1].as_string();
    inputs.push_back({name, InputValue::text(std::move(text))});
  }
  return inputs;
}

TEST(ModelFigureWorkedExamples, EveryRoutedCapabilityDrawsOnItsWorkedExample) {
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  std::size_t routed = 0;
  std::set<std::string> without;
  for (const MfigRow& row : mfig_routes()) {
    if (row.count == 0) continue;
    ++routed;
    const std::string key(row.id);
    testing_support::SolvedContext s(key, worked_example(*catalog, key));
    ASSERT_TRUE(s.solved()) << key << ": " << s.answer.message;
    const std::vector<Figure> figures = mfig_dispatch(s.ctx);
    if (figures.empty()) without.insert(key);
    for (const Figure& f : figures) EXPECT_TRUE(telvar::test::fig_renders(f.svg)) << f.slug;
  }
  EXPECT_EQ(routed, 88u);
  for (const std::string& key : without)
    EXPECT_TRUE(k_without_figures_yet.contains(key)) << key << " draws no model figure on its worked example";
  for (const std::string& key : k_without_figures_yet)
    EXPECT_TRUE(without.contains(key)) << key << " draws now: take it off the list";
}

// Every figure of every worked example, and of inputs at the poles, past the antimeridian and at long
// distances, says what the reader sees in either theme and writes its numbers in plain digits (ticks, notes,
// keys, bar values, captions): the heat ramps are worded by strength, which holds on the light card and the
// dark one alike.
TEST(TruthFigureTexts, KeysHoldInBothThemesAndLengthsReadPlainly) {
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  std::vector<std::pair<std::string, std::vector<NamedInput>>> requests;
  for (const auto& [key, cap] : catalog->find("caps")->pairs()) requests.emplace_back(key, worked_example(*catalog, key));
  const auto texts = [](std::initializer_list<std::pair<const char*, const char*>> pairs) {
    std::vector<NamedInput> inputs;
    for (const auto& [name, text] : pairs) inputs.push_back({name, InputValue::text(text)});
    return inputs;
  };
  requests.emplace_back("orv_geodesic_destination", texts({{"lat1", "40"}, {"lon1", "0"}, {"azimuth", "0"},
                                                          {"distance", "8000 km"}, {"ellipsoid", "WGS84"}}));
  requests.emplace_back("orv_geodesic_destination", texts({{"lat1", "85"}, {"lon1", "0"}, {"azimuth", "0"},
                                                          {"distance", "800 km"}, {"ellipsoid", "WGS84"}}));
  requests.emplace_back("orv_rhumb_line_destination", texts({{"lat1", "75"}, {"lon1", "0"}, {"bearing", "30"},
                                                            {"distance", "1000 km"}, {"ellipsoid", "WGS84"}}));
  requests.emplace_back("orv_geodesic_midpoint", texts({{"lat1", "85"}, {"lon1", "0"}, {"lat2", "80"},
                                                       {"lon2", "180"}, {"ellipsoid", "WGS84"}}));
  requests.emplace_back("orv_geodesic_midpoint", texts({{"lat1", "51.5"}, {"lon1", "-0.13"}, {"lat2", "35.68"},
                                                       {"lon2", "139.69"}, {"ellipsoid", "WGS84"}}));

  // A number below 1e9 in exponent form right before a unit of length or area.
  const std::regex exponent_length(R"(\d(\.\d+)?e\+0[0-8] (k?m)(²)?([^A-Za-z]|$))");
  // A heat key's ends, which read in plain digits (grouped) below 1e9 and down to 1e-4, with a unit or without.
  const std::regex heat_range(R"(faint (-?[\d.,e+-]+) to strong (-?[\d.,e+-]+))");
  const std::regex light_to_dark(R"(\b(light|dark)\b[^<.;]*\bto (dark|light)\b)", std::regex::icase);
  // Any number in exponent form in a drawn text or the caption: from 1e-4 to below 1e9 the figures write
  // plain digits, save a power of ten on a logarithmic axis.
  const std::regex drawn_text(R"(<text[^>]*>([^<]*)</text>)");
  const std::regex exponent_number(R"(-?\d+(\.\d+)?e[+-]\d+)");
  const std::regex power_of_ten(R"(-?1e[+-]\d+)");
  const auto expect_no_exponent = [&](const std::string& text, const std::string& where) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), exponent_number); it != std::sregex_iterator(); ++it) {
      const double magnitude = std::fabs(std::strtod(it->str(0).c_str(), nullptr));
      EXPECT_FALSE(magnitude >= 1e-4 && magnitude < 1e9 && !std::regex_match(it->str(0), power_of_ten))
          << where << ": " << text;
    }
  };
  std::size_t figures_seen = 0;
  for (const auto& [key, inputs] : requests) {
    const std::vector<Figure> figures =
        fig_plan(model_get(), key, inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    for (const Figure& f : figures) {
      ++figures_seen;
      const std::string where = key + " " + f.slug;
      expect_no_exponent(f.caption, where);
      for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), drawn_text); it != std::sregex_iterator(); ++it)
        expect_no_exponent((*it)[1].str(), where);
      for (const std::string* text : {&f.caption, &f.svg}) {
        std::smatch m;
        EXPECT_FALSE(std::regex_search(*text, m, exponent_length)) << key << " " << f.slug << ": " << m.str(0);
        EXPECT_FALSE(std::regex_search(*text, m, light_to_dark)) << key << " " << f.slug << ": " << m.str(0);
        for (auto it = std::sregex_iterator(text->begin(), text->end(), heat_range); it != std::sregex_iterator(); ++it)
          for (const std::size_t end : {1, 2}) {
            const std::string number = (*it)[end].str();
            const double magnitude = std::fabs(std::strtod(number.c_str(), nullptr));
            EXPECT_FALSE(number.find('e') != std::string::npos && magnitude >= 1e-4 && magnitude < 1e9)
                << key << " " << f.slug << ": " << it->str(0);
          }
      }
    }
  }
  EXPECT_GT(figures_seen, requests.size());
}

// One quantity reads as one text on all the figures of a page: a number with more whole digits than the
// figures keep is written whole, never padded with zeros that would read as exact (the meridian arc from
// the equator to the pole is 10,001,966 m, not 10,002,000 nor 10,000,000); and a plain number (degrees)
// gets no sentence in SI units.
TEST(TruthFiguresNumbers, OneTextForOneQuantity) {
  struct Case {
    const char* key;
    std::vector<std::pair<std::string, std::string>> inputs;
    const char* written;                   // on every figure of the page
    std::vector<const char*> never;        // on none
  };
  const Case cases[] = {
      {"orv_meridian_arc", {{"lat1", "0"}, {"lat2", "90"}, {"ellipsoid", "WGS84"}}, "10,001,966",
       {"10,002,000", "= 10,000,000", "strong 10,000,000", "1.0002e+07"}},
      {"orv_geodesic_destination",
       {{"lat1", "85"}, {"lon1", "0"}, {"azimuth", "0"}, {"distance", "800 km"}, {"ellipsoid", "WGS84"}},
       "lat1 = 85",
       {"In SI units"}},
  };
  for (const Case& c : cases) {
    const std::vector<NamedInput> inputs = testing_support::SolvedContext::texts(c.inputs);
    const std::vector<Figure> figures =
        fig_plan(model_get(), c.key, inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    ASSERT_FALSE(figures.empty()) << c.key;
    for (const Figure& f : figures) {
      EXPECT_NE((f.caption + f.svg).find(c.written), std::string::npos) << f.slug;
      for (const char* padded : c.never) EXPECT_EQ((f.caption + f.svg).find(padded), std::string::npos) << f.slug << ": " << padded;
    }
  }
}

}  // namespace
}  // namespace telvar::model
