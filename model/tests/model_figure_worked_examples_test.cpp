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
#include "base/num.h"
#include "fig_render.h"
#include "figure_context_support.h"
#include "drawings/dispatch.h"
#include "figures/planner.h"
#include "figures/values.h"
#include "runner/model_data.h"
#include "solve/explain.h"
#include "solve/pack.h"

namespace telvar::model {
namespace {

using testing_support::worked_example;

// Routed capabilities that get no model figure on their worked example yet: their builders are not in
// the routing table so far.
const std::set<std::string> k_without_figures_yet{
};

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
// Every text a figure shows a reader (title, caption, every drawn text) on every worked example is written
// as a person writes it: no number in the program's exponent form ("1.23e+10"), no power after a caret
// ("m^2", "rank^(−0.9)"), no entry in brackets ("x[3]": written x₃, or "demand at node 1"), no unit in
// brackets ("Z [km]": the answers write "Z (km)"), no negative zero,
// mathematics as mathematics ("√(K/π)", "255 · max(0, s)", not "sqrt(K/pi)", "255 x max(0, s)"); and no
// program name ("map_distance") in a title or a drawn text, where the caption's symbols are not there to
// be read beside it.
TEST(TruthFiguresWords, NoProgramNotationInAnyFigureText) {
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  const std::regex exponent(R"(\d[eE][+-]?\d)"), caret(R"(\^)"), negative_zero("(^|[^\\d.,])(-|−)0(?![.,\\d])");
  const std::regex bracketed(R"([A-Za-z_]\[\d)"), unit_in_brackets(R"( \[[^\]\d\s]{1,6}\])");
  const std::regex program_math(R"(\bsqrt\(|\bpi\b|(\d|\)) x [\w(])"), identifier(R"([A-Za-z]\w*_\w)");
  const std::regex drawn("<text[^>]*>([^<]*)</text>");
  std::size_t texts = 0;
  for (const auto& [key, cap] : catalog->find("caps")->pairs()) {
    const std::vector<NamedInput> inputs = worked_example(*catalog, key);
    for (const Figure& f :
         fig_plan(model_get(), key, inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false)) {
      // The closing echo of the inputs repeats them as they were entered ("pixel_pitch = 2.4e-06").
      const std::size_t echo = f.caption.find(" Your inputs: ");
      std::vector<std::string> shown{f.title, f.caption.substr(0, echo)};
      for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), drawn); it != std::sregex_iterator(); ++it)
        shown.push_back((*it)[1].str());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string& t = shown[i];
        ++texts;
        EXPECT_FALSE(std::regex_search(t, program_math)) << key << " " << f.slug << ": " << t;
        // The caption (second) names the symbols beside their meanings.
        if (i != 1) {
          EXPECT_FALSE(std::regex_search(t, identifier)) << key << " " << f.slug << ": " << t;
        }
        EXPECT_FALSE(std::regex_search(t, exponent)) << key << " " << f.slug << ": " << t;
        EXPECT_FALSE(std::regex_search(t, caret)) << key << " " << f.slug << ": " << t;
        EXPECT_FALSE(std::regex_search(t, bracketed)) << key << " " << f.slug << ": " << t;
        EXPECT_FALSE(std::regex_search(t, unit_in_brackets)) << key << " " << f.slug << ": " << t;
        EXPECT_FALSE(std::regex_search(t, negative_zero)) << key << " " << f.slug << ": " << t;
      }
    }
  }
  EXPECT_GT(texts, 5000u);  // every capability's figures were read
}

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

// Where a figure repeats an output's value after its symbol or its words ("distance = 10,001,966 m",
// "Number of kept vertices = 4"), it writes the text the answer panel and the explanation show for it, on
// every capability's worked example.
TEST(TruthFiguresNumbers, FigureCopiesReadAsTheAnswer) {
  const std::set<std::string> k_other_units{"m", "km", "m²", "km²", "mm", "cm", "ha"};
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  std::size_t copies = 0;
  for (const auto& [key, cap] : catalog->find("caps")->pairs()) {
    const std::vector<NamedInput> inputs = worked_example(*catalog, key);
    testing_support::SolvedContext s(key, inputs);
    if (!s.solved()) continue;
    const std::vector<Figure> figures =
        fig_plan(model_get(), key, inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    const std::vector<FigValue> shown = fig_answer_values(model_get(), key, s.answer);
    // A name as a pattern of its own letters.
    const auto literal = [](const std::string& name) {
      std::string out;
      for (const char c : name) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
      }
      return out;
    };
    for (const AnswerValue& v : s.answer.values) {
      if (!v.value.is_number()) continue;
      const std::optional<std::string> text = explain_format_value(v.value);
      ASSERT_TRUE(text) << key << " " << v.name;
      // The symbol as a word of its own, or the words a person reads for it ("Detour index"), then " = "
      // and a number (not a cut one, "2,10...", nor an edge "0-1") in the answer's unit or none.
      std::string names = literal(v.name);
      for (const std::size_t room : {30, 200})  // as a note cuts it, and whole in a sentence
        if (const std::string words = fig_reader_name(shown, {v.name, std::nullopt}, room); words != v.name)
          names += "|" + literal(words) + "|" + literal(fig_label_mid_sentence(words));
      const std::regex copy("(^|[^\\w\\[.])(?:" + names +
                            R"() = (-?\d(?:[\d,]*\d)?(\.\d+)?((?: × )?10[⁰¹²³⁴⁵⁶⁷⁸⁹⁻]+)?)(?![\d.,]*\.\.\.|[\d-])( ([^\s,;.)<]+))?)");
      // Another value's words may end in this one's symbol ("central meridian of the zone = -3"): they
      // are blanked before the search.
      const auto others_blanked = [&](std::string t) {
        for (const FigValue& o : shown) {
          const std::string words = fig_reader_name(shown, {o.name, std::nullopt}, 200);
          if (o.name == v.name || words == o.name) continue;
          for (const std::string& w : {words, fig_label_mid_sentence(words)})
            for (std::size_t at = t.find(w + " = "); at != std::string::npos; at = t.find(w + " = ", at + 1))
              t.replace(at, w.size(), "#");
        }
        return t;
      };
      for (const Figure& f : figures) {
        const std::string where = key + " " + f.slug + " " + v.name;
        for (const std::string& t : {others_blanked(f.caption), others_blanked(f.svg)})
          for (auto it = std::sregex_iterator(t.begin(), t.end(), copy); it != std::sregex_iterator(); ++it) {
            const std::string unit = (*it)[6].str();
            if (unit != v.unit && k_other_units.contains(unit)) continue;  // the quantity in another unit
            ++copies;
            EXPECT_EQ((*it)[2].str(), *text) << where << ": " << it->str(0);
          }
      }
    }
  }
  EXPECT_GT(copies, 100u);
}

// Where a figure writes a number that is one of the answer's values (an output or an item of a list) rounded
// to fewer digits than the answer shows ("bivariate I = 0.8918" beside 0.89176, "(94.34 %)" beside 94.3398),
// it writes the answer's text instead, on every capability's worked example: the answer panel and the
// figures of one page agree on each number. Tick labels are the axis's own steps and are left out; a number
// of 3 to 5 digits that matches a value's rounding by chance is rare enough on one worked example.
TEST(TruthFiguresNumbers, NoFigureWritesAnAnswerValueShort) {
  // Figures that still write an answer's value short: the general figures' value lists and bars, and the
  // value cells of the matrices, whose room is a cell. The list shrinks as they are mended and stays exact.
  const std::set<std::string> k_short_still{};
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  // The significant digits a number's text shows: a whole number's trailing zeros are not among them.
  const auto significant = [](std::string t) {
    std::erase(t, ',');
    std::erase(t, '-');
    const bool point = t.find('.') != std::string::npos;
    std::erase(t, '.');
    t.erase(0, t.find_first_not_of('0'));
    if (!point) t.erase(t.find_last_not_of('0') + 1);
    return t.size();
  };
  const std::regex drawn_text(R"(<text([^>]*)>([^<]*)</text>)");
  const std::regex number(R"((^|[^\w.,])(-?\d[\d,]*(?:\.\d+)?)(?![\w.]|,\d))");
  std::size_t compared = 0;
  std::set<std::string> short_copies;
  for (const auto& [key, cap] : catalog->find("caps")->pairs()) {
    const std::vector<NamedInput> inputs = worked_example(*catalog, key);
    testing_support::SolvedContext s(key, inputs);
    if (!s.solved()) continue;
    // Each number of the answer with its text: outputs, and the items of lists and objects.
    std::vector<std::pair<double, std::string>> values;
    const auto collect = [&](const auto& self, const Json& j) -> void {
      if (j.is_number()) {
        if (const std::optional<std::string> text = explain_format_value(j)) values.emplace_back(j.as_double(), *text);
      } else if (j.is_array()) {
        for (const Json& item : j.items()) self(self, item);
      } else if (j.is_object()) {
        for (const auto& [name, item] : j.pairs()) self(self, item);
      }
    };
    for (const AnswerValue& v : s.answer.values) collect(collect, v.value);
    const std::vector<Figure> figures =
        fig_plan(model_get(), key, inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    for (const Figure& f : figures)
      for (auto t = std::sregex_iterator(f.svg.begin(), f.svg.end(), drawn_text); t != std::sregex_iterator(); ++t) {
        if ((*t)[1].str().find("kop-t\"") != std::string::npos) continue;
        const std::string text = (*t)[2].str();
        for (auto n = std::sregex_iterator(text.begin(), text.end(), number); n != std::sregex_iterator(); ++n) {
          const std::string written = (*n)[2].str();
          const std::size_t digits = significant(written);
          if (digits < 3 || digits > 5) continue;
          std::string plain = written;
          std::erase(plain, ',');
          const double x = std::strtod(plain.c_str(), nullptr);
          for (const auto& [value, answer_text] : values) {
            ++compared;
            if (written == answer_text || digits >= significant(answer_text)) continue;
            const double rounded = std::strtod(num_format_sig(value, static_cast<unsigned>(digits)).c_str(), nullptr);
            if (std::fabs(std::fabs(rounded) - std::fabs(x)) > 1e-12 * std::fabs(x)) continue;
            short_copies.insert(f.slug);
            EXPECT_TRUE(k_short_still.contains(f.slug))
                << f.slug << ": " << written << " for the answer's " << answer_text << " in \"" << text << "\"";
          }
        }
      }
  }
  EXPECT_GT(compared, 900u);
  for (const std::string& slug : k_short_still)
    EXPECT_TRUE(short_copies.contains(slug)) << slug << " writes the answer's texts now: take it off the list";
}

// Words where a person reads: no title, axis title, legend entry, bar name or value's note ("detour_index =
// 1.4") is an output's or input's bare symbol ("central_meridian", "network_d...") when the capability
// declares a meaning for it, and no capability key ("orv_...") reaches a figure, an assumption or a
// condition. Choice values ("gi_star") are what the input offers and stay; so does the list of the inputs
// as the question wrote them ("Your inputs: cell_size = 10").
TEST(TruthFiguresWords, MeaningsWhereAPersonReads) {
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  const std::regex drawn_text(R"(<text[^>]*>([^<]*)</text>)");
  const std::regex key_text(R"(\borv_[a-z0-9_]+)");
  std::size_t texts = 0;
  for (const auto& [key, cap] : catalog->find("caps")->pairs()) {
    const Capability* c = pack_capability(model_get(), key);
    ASSERT_NE(c, nullptr) << key;
    std::set<std::string> with_meaning;
    for (const InputSpec& s : c->inputs)
      if (s.symbol.find('_') != std::string::npos && !s.meaning.empty()) with_meaning.insert(s.symbol);
    for (const OutputSpec& s : c->outputs)
      if (s.symbol.find('_') != std::string::npos && !s.meaning.empty()) with_meaning.insert(s.symbol);
    for (const std::string& a : c->assumptions) {
      EXPECT_FALSE(std::regex_search(a, key_text)) << key << ": " << a;
    }
    if (const Json* conditions = cap.find("conditions"); conditions && conditions->is_array())
      for (const Json& t : conditions->items())
        if (t.is_string()) {
          EXPECT_FALSE(std::regex_search(t.as_string(), key_text)) << key << ": " << t.as_string();
        }

    const std::vector<Figure> figures = fig_plan(model_get(), key, worked_example(*catalog, key), std::nullopt,
                                                 std::nullopt, std::nullopt, std::nullopt, false);
    for (const Figure& f : figures) {
      const std::string where = key + " " + f.slug;
      EXPECT_FALSE(std::regex_search(f.title + f.caption, key_text)) << where;
      for (const std::string& symbol : with_meaning) {
        EXPECT_EQ(f.title.find(symbol), std::string::npos) << where << ": " << f.title;
        // In a caption the symbol stands only beside its value or its meaning ("cell_size = 10", "slope_deg
        // (slope)", "distance on the map (map_distance)"); a sentence that names the input uses its words.
        const std::regex alone(R"((^|[^\w\[(]))" + symbol + R"((?![\w\]]| = | \())");
        const std::regex named(R"(\b([Yy]our|as|of) )" + symbol + R"(\b)");
        EXPECT_FALSE(std::regex_search(f.caption, alone) || std::regex_search(f.caption, named))
            << where << ": " << symbol << " in " << f.caption;
        // The value the marked point gives is named in words ("gives number of kept vertices = 4").
        const std::regex gives(R"(Marked: your [^.]*\bgives )" + symbol + R"(\b)");
        EXPECT_FALSE(std::regex_search(f.caption, gives)) << where << ": " << f.caption;
      }
      for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), drawn_text); it != std::sregex_iterator(); ++it) {
        ++texts;
        std::string t = (*it)[1].str();
        EXPECT_FALSE(std::regex_search(t, key_text)) << where << ": " << t;
        // A value written after its name in a drawn note ("detour_index = 1.4", "n_kept = 4 at tolerance = 1")
        // is named in words there.
        for (const std::string& symbol : with_meaning) {
          const std::regex copy("(^|[^\\w\\[])" + symbol + R"((\[\d+(,\d+)?\])? = )");
          EXPECT_FALSE(std::regex_search(t, copy)) << where << ": " << t;
        }
        if (t.ends_with("...")) t.resize(t.size() - 3);
        if (t.size() < 4 || t.find('_') == std::string::npos) continue;
        for (const std::string& symbol : with_meaning) {
          EXPECT_FALSE(symbol.starts_with(t)) << where << ": the bare symbol " << (*it)[1].str();
        }
      }
    }
  }
  EXPECT_GT(texts, 1000u);
}

}  // namespace
}  // namespace telvar::model
