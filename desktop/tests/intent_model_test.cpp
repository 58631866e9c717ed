// Sentences on the pages of this program's own model: signed numbers, choices by whole word, units read
// against each input's quantity, names with apostrophes or "and" in them, the help's examples, and the
// bound on a sentence's length.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <map>
#include <span>
#include <string>

#include "action/state_snapshot.h"
#include "compute/answer_view.h"
#include "data/catalog.h"
#include "data/capability_spec.h"
#include "data/model_index.h"
#include "intent/intent_figures.h"
#include "intent/intent_help.h"
#include "intent/intent_sentence.h"
#include "intent_test_support.h"
#include "test_timing.h"

namespace telvar::desktop {
namespace {

// The snapshot of a capability page of this model right after opening it, as a person sees it: its
// worked example, the values of its answer and the titles of the figures the answer draws.
Json page_snapshot(std::string_view key) {
  const std::optional<CapSpec> spec = data_capability_spec(key);
  EXPECT_TRUE(spec) << key;
  Json fields = Json::array();
  Json inputs = Json::object();
  Json answer = Json::object();
  if (spec) {
    const AnswerView solved = compute_answer(data_model_entry(), *spec);
    answer.set("state", Json(solved.solved ? "answer" : "refused"));
    answer.set("message", Json(solved.message));
    Json values = Json::array();
    for (const ValueView& value : solved.values)
      values.push_back(Json::object({{"symbol", Json(value.name)}, {"meaning", Json(value.meaning)},
                                     {"value", Json(value.text)}, {"unit", Json(value.unit)}}));
    answer.set("values", std::move(values));
    auto next = spec->inputs.cbegin();
    while (std::optional<Json> field = action_state_field_json(next, spec->inputs.cend(), spec->target))
      fields.push_back(std::move(*field));
    if (spec->relation) inputs.set("find", Json::object());
  }
  inputs.set("fields", std::move(fields));
  Json capability = Json::object();
  capability.set("open", Json("orvalis/" + std::string(key)));
  if (const CapData* entry = intent_catalog_entry("orvalis", key)) capability.set("name", Json(entry->name));
  Json model = Json::object();
  model.set("id", Json("orvalis"));
  IntentScreen computed;
  intent_screen_open(computed, "orvalis", key);
  intent_screen_figure_titles(computed);
  Json items = Json::array();
  for (const std::string& title : computed.figure_titles) {
    Json item = Json::object();
    item.set("title", Json(title));
    items.push_back(std::move(item));
  }
  Json figures = Json::object();
  figures.set("items", std::move(items));
  Json snapshot = Json::object();
  snapshot.set("figures", std::move(figures));
  snapshot.set("view", Json("capability"));
  snapshot.set("model", std::move(model));
  snapshot.set("capability", std::move(capability));
  snapshot.set("inputs", std::move(inputs));
  snapshot.set("answer", std::move(answer));
  return snapshot;
}

Json model_snapshot() {
  return Json::object({{"view", Json("model")}, {"model", Json::object({{"id", Json("orvalis")}})}});
}

// The plan, then after " ! " the clauses not understood (the help that follows them left out).
std::string plan_text(std::string_view sentence, const Json& snapshot) {
  auto reading = intent_read_sentence(sentence, snapshot);
  if (!reading) return "message: " + reading.error();
  std::string text = answer_text(IntentActions{reading.value().actions, reading.value().reply});
  if (const std::optional<std::string>& unread = reading.value().unread)
    text += " ! " + unread->substr(0, unread->find("\". ") + 1);
  return text;
}

struct PageCase {
  const char* key;  // "": the home page
  const char* sentence;
  const char* expected;
};

// Plans each row's sentence on its page, each page made once. An expected text with "..." in it gives
// the start and the end of the plan, the middle left out.
void expect_plans(std::span<const PageCase> cases) {
  std::map<std::string, Json, std::less<>> pages;
  for (const PageCase& c : cases) {
    auto page = pages.find(c.key);
    if (page == pages.end())
      page = pages.emplace(c.key, *c.key ? page_snapshot(c.key) : json_parse(k_home_page).value()).first;
    const std::string plan = plan_text(c.sentence, page->second);
    const std::string_view expected = c.expected;
    const std::size_t gap = expected.find("...");
    if (gap == std::string_view::npos) {
      EXPECT_EQ(plan, expected) << c.key << ": " << c.sentence;
      continue;
    }
    EXPECT_TRUE(plan.starts_with(expected.substr(0, gap)) && plan.ends_with(expected.substr(gap + 3)))
        << c.key << ": " << c.sentence << " -> " << plan;
  }
}

// The geodesic destination opens with lat1 52.2, lon1 0.12, azimuth 45 (plain degrees) and distance 100 km.
TEST(IntentModelPages, SignedNumbersUnitsAndChoices) {
  const PageCase cases[] = {
      // A sign after "to", "=" or "is" is the number's; "decrease ... by" and "less" stay changes.
      {"orv_geodesic_destination", "set azimuth to minus 30", "set azimuth -30"},
      {"orv_geodesic_destination", "set the azimuth to negative 30", "set azimuth -30"},
      {"orv_geodesic_destination", "set azimuth to \u221230", "set azimuth -30"},
      {"orv_geodesic_destination", "azimuth = minus 12.5", "set azimuth -12.5"},
      {"orv_geodesic_destination", "the azimuth is minus thirty five degrees", "set azimuth -35"},
      {"orv_geodesic_destination", "decrease the azimuth by 30", "set azimuth 15"},
      {"orv_geodesic_destination", "make the azimuth 30 less", "set azimuth 15"},
      {"orv_geodesic_destination", "take 30 from the azimuth", "set azimuth 15"},
      // Units through the engine's reader, by symbol or spelled out, against the input's quantity.
      {"orv_geodesic_destination", "set the distance to 3 miles", "set distance 3 mi"},
      {"orv_geodesic_destination", "set the distance to 20 kilometers", "set distance 20 km"},
      {"orv_geodesic_destination", "set the distance to 500 metres", "set distance 500 m"},
      {"orv_geodesic_destination", "set the distance to 1 meter", "set distance 1 m"},
      {"orv_geodesic_destination", "set the distance to 1000 feet", "set distance 1000 ft"},
      {"orv_geodesic_destination", "set the distance to 7 yd", "set distance 7 yd"},
      {"orv_geodesic_destination", "set the distance to 2 nautical miles", "set distance 3704 m"},
      {"orv_geodesic_destination", "increase the distance by 500 m", "set distance 100500 m"},
      {"orv_geodesic_destination", "reduce the distance by 20 km", "set distance 80000 m"},
      {"orv_geodesic_destination", "increase the distance by 1 mile", "set distance 101609.344 m"},
      {"orv_geodesic_destination", "set azimuth to 45 degrees", "set azimuth 45"},
      {"orv_geodesic_destination", "set azimuth to 45\u00b0", "set azimuth 45"},
      {"orv_geodesic_destination", "set azimuth to 30 arc minutes", "set azimuth 0.5"},
      {"orv_geodesic_destination", "increase the azimuth by 90 arcminutes", "set azimuth 46.5"},
      {"orv_geodesic_destination", "set the distance to 5 kg",
       "message: distance (geodesic distance travelled) is in m; 5 kg is another quantity"},
      {"orv_geodesic_destination", "increase the distance by 5 degrees", "message: distance is in m; deg is another "
                                                                         "quantity"},
      {"orv_geodesic_destination", "set azimuth to 5 km", "message: azimuth is a pure number: it takes no unit (km)"},
      {"orv_geodesic_destination", "increase the azimuth by 5 km", "message: azimuth has no unit to compare km with"},
      // A choice is named by a whole word: the word itself, or a word that a one-letter choice begins.
      {"orv_dms_to_decimal", "set the hemisphere to west", "set hemisphere W"},
      {"orv_dms_to_decimal", "set the hemisphere to east", "set hemisphere E"},
      {"orv_dms_to_decimal", "set the hemisphere to south", "set hemisphere S"},
      {"orv_dms_to_decimal", "set the hemisphere to n", "set hemisphere N"},
      {"orv_dms_to_decimal", "use the western hemisphere", "set hemisphere W"},
      {"orv_dms_to_decimal", "set the hemisphere to middle", "message: hemisphere is one of: N, S, E, W"},
      {"orv_dms_to_decimal", "set degrees to 30 degrees", "set degrees 30"},
      {"orv_geodesic_destination", "set the ellipsoid to grs80", "set ellipsoid GRS80"},
      {"orv_tissot_indicatrix", "set the projection to cylindrical equal area",
       "set projection cylindrical_equal_area"},
      {"orv_local_getis_ord_gi", "set the statistic to gi", "set statistic gi"},
      // An input's symbol is never filler, nor an apostrophe part of a name, nor "and" inside one a cut.
      {"orv_ecef_to_geodetic", "double X", "set X 9035181.758 m"},
      {"orv_ecef_to_geodetic", "double the geocentric X", "set X 9035181.758 m"},
  };
  expect_plans(cases);
}

// Each row a cause of a wrong action that was reported as done. The line-of-sight page's inputs are
// observer_height and target_height; the reflectance page's doy is the day of year.
TEST(IntentModelPages, NoWrongActionReportedAsDone) {
  const PageCase cases[] = {
      // A set never falls back to a question that leaves the page; what was read is planned beside the
      // clause not understood; an input is named by the words of its symbol.
      {"orv_line_of_sight_profile", "set the observer height to 1.7 m", "set observer_height 1.7 m"},
      // A swap is one edit, and an eight-letter word may miss by two: "distnace" is the distance d.
      {"orv_line_of_sight_profile", "set distnace to 250 km", "set d 250 km"},
      {"orv_geodesic_destination", "set the azimuth to 45 and the distance to 2000 km, then show me the map bigger",
       "message: no figure is called \"map\"; the figures are: 1 Geodesic against rhumb line...varies"},
      // A light or dark word is a theme only where the clause asks for it.
      {"orv_toa_reflectance", "set the day of year to 200", "set doy 200"},
      {"orv_toa_reflectance", "change the day of year to 100", "set doy 100"},
      {"orv_toa_reflectance", "make the day of year 180", "set doy 180"},
      {"orv_toa_reflectance", "make it light", "theme light"},
      {"orv_toa_reflectance", "use the light theme", "theme light"},
      // "too dark" complains of the theme shown: it asks for the other.
      {"orv_toa_reflectance", "too dark", "theme light"},
      {"orv_toa_reflectance", "too bright", "theme dark"},
      // A complaint among words that name nothing else asks the same; said again as a request, once.
      {"orv_standard_deviational_ellipse", "its too bright in here, go night mode", "theme dark"},
      {"orv_toa_reflectance", "the reflectance is too bright", "message: Not understood: ..."},
      // A theme word mended by the typo rule is that theme; an unread word before "mode" is no toggle.
      {"", "swich to drak mode", "theme dark"},
      // A one-letter choice takes its letter or compass word only; "switch to" a tab or figure is that.
      {"orv_dms_to_decimal", "switch to the explanation", "tab explanation"},
      {"orv_radii_of_curvature", "show me the formula", "tab explanation"},
      {"orv_meridian_arc", "where's the formula?", "tab explanation"},
      {"orv_hillshade", "where can I find the figures", "tab figures"},
      // An ordinal written in digits is one word, never a number and a unit.
      {"orv_hillshade", "enlarge the 3rd graph", "enlarge 3"},
      // A region named in the plural is the region: "the results" are the answer.
      {"orv_service_area", "scroll the results all the way down", "scroll answer bottom"},
      {"orv_utm_inverse", "switch to the next figure", "next figure"},
      {"orv_dms_to_decimal", "set hemisphere to sideways", "message: hemisphere is one of: N, S, E, W"},
      // After a verb that sets, "minus" and a lone "-" are the number's sign.
      {"orv_geodesic_destination", "make the azimuth minus 30", "set azimuth -30"},
      {"orv_geodesic_destination", "make lat1 minus 10", "set lat1 -10"},
      {"orv_geodesic_destination", "set the azimuth to - 30", "set azimuth -30"},
      {"orv_geodesic_destination", "reduce the azimuth by 30", "set azimuth 15"},
      // "to N less" is a change.
      {"orv_geodesic_destination", "set the distance to 20 km less", "set distance 80000 m"},
      // Units checked when read: one reading in another case, "nm" on a length refused with both readings.
      {"orv_geodesic_destination", "set distance to 250 KM", "set distance 250 km"},
      {"orv_geodesic_destination", "set distance to 250 Km", "set distance 250 km"},
      {"orv_geodesic_destination", "set distance to 5 NM", "message: NM: nanometres or nautical miles (nmi)?"},
      {"orv_geodesic_destination", "set distance to 100 nm", "message: nm: nanometres or nautical miles (nmi)?"},
      {"orv_geodesic_destination", "increase the distance by 2 nm", "message: nm: nanometres or nautical miles (nmi)?"},
      // A computed value keeps twelve significant digits.
      {"orv_geodesic_destination", "increase the latitude by 0.00001", "set lat1 52.20001"},
      {"orv_ecef_to_geodetic", "increase Z by 1 km", "set Z 4488348.409 m"},
      // A question about what an input is set to replies the input.
      {"orv_geodesic_destination", "what is the azimuth set to?",
       " | azimuth (initial azimuth, clockwise from north (decimal degrees)) is set to 45."},
  };
  expect_plans(cases);
}

// Sentences that were refused but should have been read.
TEST(IntentModelPages, RefusalsThatAreRead) {
  const PageCase cases[] = {
      // A hemisphere after a latitude or longitude gives its sign.
      {"orv_geodesic_destination", "set lat1 to 52.2N", "set lat1 52.2"},
      {"orv_geodesic_destination", "set the latitude to 33 degrees south", "set lat1 -33"},
      {"orv_geodesic_destination", "set the longitude to 3 degrees west", "set lon1 -3"},
      // A choice with a blank or in another case; anything else lists the choices.
      {"orv_geodesic_destination", "set the ellipsoid to wgs 84", "set ellipsoid WGS84"},
      {"orv_geodesic_destination", "set the ellipsoid to GRS 80", "set ellipsoid GRS80"},
      {"orv_geodesic_destination", "set the ellipsoid to clarke 1866", "message: ellipsoid is one of: WGS84, GRS80"},
      // A capability by its id; "closest" in a name; the title in the order typed.
      {"orv_geodesic_destination", "open orv_spatial_lag", "open orvalis/orv_spatial_lag"},
      {"orv_geodesic_destination", "open the closest facility and compute", "open orvalis/orv_closest_facility; compute"},
      {"orv_geodesic_destination", "open decimal to dms", "open orvalis/orv_decimal_to_dms"},
      {"orv_geodesic_destination", "open dms to decimal and set the hemisphere to west",
       "open orvalis/orv_dms_to_decimal; set hemisphere W"},
      // After an open that lists pages, the rest waits for the choice, and the sentence is not done.
      {"orv_geodesic_destination", "open the dms and set the hemisphere to west",
       "search dms | Several capabilities match...Once one is open, say \"set the hemisphere to west\". ! Not carried "
       "out: \"set the hemisphere to west\""},
  };
  expect_plans(cases);
}

// A sentence that starts by setting or changing a value is never sent as a question, read or not.
TEST(IntentModelPages, SetsAndChangesNeverAsk) {
  const char* const keys[] = {"orv_geodesic_destination", "orv_line_of_sight_profile", "orv_toa_reflectance",
                              "orv_dms_to_decimal", "orv_ecef_to_geodetic"};
  const char* const sentences[] = {
      "set the observer height to 1.7 m",
      "set distnace to 250 km",
      "set the frobnication to 5 km and compute",
      "change the wombat to 3 metres",
      "make the map 5 km wide, then what is the distance between two cities?",
      "increase the height of the tallest tower by 10 m",
      "double the number of cats",
      "set the value of pi to 3",
      "reduce the error to 2 m and explain how the answer was found",
      "make the latitude of the start point 10 degrees more than it was",
  };
  for (const char* key : keys) {
    const Json page = page_snapshot(key);
    for (const char* sentence : sentences) {
      const std::string plan = plan_text(sentence, page);
      EXPECT_FALSE(plan.starts_with("ask ") || plan.find("; ask ") != std::string::npos) << key << ": " << sentence;
    }
  }
}

TEST(IntentModelPages, NamesWithApostrophesAndSeparators) {
  const PageCase cases[] = {
      {"", "bring up the slope and aspect page", "open orvalis/orv_slope_aspect_horn"},
      {"", "open the slope and aspect and compute", "open orvalis/orv_slope_aspect_horn; compute"},
      {"", "open geary's c", "open orvalis/orv_gearys_c"},
      {"", "open the auxiliary latitudes: geocentric, reduced, conformal, authalic and rectifying",
       "open orvalis/orv_auxiliary_latitudes"},
  };
  expect_plans(cases);
  const Json home = json_parse(k_home_page).value();
  // The apostrophe goes before the lookup: both spellings find the same.
  const std::string moran = plan_text("open the moran's i", home);
  EXPECT_EQ(moran, plan_text("open the morans i", home));
  EXPECT_FALSE(moran.starts_with("message:")) << moran;
}

// --- No sentence costs the user the page ---

// A sentence no reader takes goes to the model only when the model reads it with values written in it;
// otherwise a question gets what the page shows and anything else the page's help. Each row a cause.
TEST(IntentModelPages, AskOnlyWithValuesOfItsOwn) {
  const PageCase cases[] = {
      // Read as this page but not answered by the model: its values set, the asked value from the page they make.
      {"orv_geodesic_destination",
       "what is the destination of ferry 7 with lat1 = 10 lon1 = 20 azimuth 30 distance 100 km?",
       "set lat1 10.0; set lon1 20.0; set azimuth 30.0; set distance 100 km | "
       "Latitude of the destination (degrees) (lat2) is 10.7826."},
      // Read as another page, the meridian arc, with both its values written: asked there.
      {"orv_geodesic_destination", "what is the distance when lat1 is 52 deg and lat2 is 48 deg?",
       "ask what is the distance when lat1 is 52 deg and lat2 is 48 deg?"},
      {"orv_utm_zone", "how old is the moon?", "message: The page has no answer to \"how old is the moon?\": it shows UTM zone..."},
      {"orv_utm_zone", "the moon is made of cheese", "message: Not understood: \"the moon is made of cheese\". ..."},
      // Read as another page with a value of its own, but no question: the page stays, its direction the heading.
      {"orv_geodesic_destination", "go 200 km north", "set distance 200 km; set azimuth 0"},
      // Off a capability page a question no model reads is refused, never an ask that answers nothing.
      {"", "how old is the moon?", "message: \"how old is the moon?\": No model reads this question. ..."},
  };
  expect_plans(cases);
  // Odd bytes and numbers at the edges of the double range reach the model and the unit conversion
  // and end in a plan, a reply or a message.
  const Json page = page_snapshot("orv_geodesic_midpoint");
  for (std::string_view odd : {std::string_view("what is \xff\xfe 1e300 km from 1e-300 m?"),
                               std::string_view("how far is it in \0 km", 22), std::string_view("the distance in 1e300"),
                               std::string_view("what's the distance in \xce"), std::string_view("zoom in 1e300 levels"),
                               std::string_view("use a 1e300 by 99999999999999999999 grid"),
                               std::string_view("use x one hundred twenty")}) {
    EXPECT_FALSE(plan_text(odd, page).empty()) << odd;
  }
}

// Questions people ask about the values on screen, one row per way of asking.
TEST(IntentModelPages, QuestionsAboutTheScreen) {
  const PageCase cases[] = {
      {"orv_utm_zone", "which zone am i in", " | UTM zone number (1-60) (zone) is 30."},
      {"orv_geodesic_midpoint", "how far apart are they?",
       " | Length of the geodesic between the two points (distance) is 5,585,806 m."},
      {"orv_douglas_peucker_simplification", "how many vertices are kept?", " | Number of kept vertices (n_kept) is 4."},
      {"orv_standard_deviational_ellipse", "how long is the major axis", " | Semi-major axis (sx) is 50.1303."},
      {"orv_nearest_neighbour_index", "and the p value", " | Two-sided p-value (p_value) is 0.624085."},
      {"orv_getis_ord_general_g", "expected G?", " | Expected G = S0/(n(n-1)) (EG) is 0.466667."},
      {"orv_geodesic_destination", "what's the latitude and longitude of the destination",
       " | Latitude of the destination (degrees) (lat2) is 52.8308. Longitude of the destination (degrees) (lon2) is "
       "1.16915."},
      {"orv_geodesic_destination", "what's lat2 and lon2?",
       " | Latitude of the destination (degrees) (lat2) is 52.8308. Longitude of the destination (degrees) (lon2) is "
       "1.16915."},
      // A unit asked for: converted, or the page's unit said.
      {"orv_map_scale_ground_distance", "the ground distance in km", " | Ground distance (ground_distance) is 2.1 km."},
      {"orv_brightness_temperature", "the temperature in celsius", " | Brightness temperature (T) is 33.024 °C."},
      {"orv_toa_reflectance", "what is the reflectance in percent",
       " | Top-of-atmosphere reflectance is 20.7502 %."},
      {"orv_geodesic_destination", "what's the lat2 in radians",
       " | Latitude of the destination (degrees) (lat2) is 0.922071 rad."},
      {"orv_geodesic_midpoint", "what's the distance in kg",
       " | Length of the geodesic between the two points (distance) is 5,585,806 m (the page gives it in m, not in kg)."},
      {"orv_geodesic_destination", "what's the answer in km",
       " | Latitude of the destination (degrees) (lat2) is 52.8308 (the page gives it in degrees, not in km)."},
      // The kind of quantity asked for names an input; "where" gives every value the words name; after a
      // set in the same sentence the reply is what the page will show.
      {"orv_geodesic_destination", "how far is it", " | distance (geodesic distance travelled) is set to 100000 m."},
      {"orv_geodesic_destination", "where do i end up",
       " | Latitude of the destination (degrees) (lat2) is 52.8308. Longitude of the destination (degrees) (lon2) is "
       "1.16915."},
      {"orv_geodesic_destination", "what are the inputs",
       " | The inputs: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100000 m, ellipsoid = WGS84."},
      {"orv_geodesic_destination", "show the answer", " | Latitude of the destination (degrees) (lat2) is 52.8308."},
      {"orv_geodesic_midpoint", "where is the midpoint",
       " | Latitude of the midpoint (degrees) (lat_mid) is 52.385. Longitude of the midpoint (degrees) (lon_mid) is "
       "-41.2786."},
      {"orv_utm_zone", "set lat 40.7128 and lon -74.006 and which zone am i in",
       "set lat 40.7128; set lon -74.006 | UTM zone number (1-60) (zone) is 18."},
      // Words the symbol's value does not answer to: no reply with the value on screen.
      {"orv_tissot_indicatrix", "what is h at the equator",
       "message: The page has no answer to \"what is h at the equator\": it shows scale factor along the meridian (h)..."},
      {"orv_utm_zone", "what is the zone for new york",
       "message: The page has no answer to \"what is the zone for new york\": it shows UTM zone number..."},
      // A symbol typed with blanks or an apostrophe.
      {"orv_rank_size_rule", "r squared?", " | R^2 of the log-log fit (r_squared) is 0.985307."},
      {"orv_polygon_compactness", "what is the polsby popper score", " | 4 pi A / P^2 (polsby_popper) is 0.76937."},
      {"orv_geodesic_polygon_area", "what is the area?", " | Enclosed area on the ellipsoid (area) is 1.23088 × 10¹⁰ m\u00b2."},
      {"orv_bivariate_morans_i", "what's the bivariate moran's i", " | Bivariate Moran's I (I_xy) is 0.89176."},
      // A value named by its meaning beats a symbol that an ordinary word matches ("is", "covered").
      {"orv_local_morans_i", "what quadrant is each location in",
       " | Quadrant of each location (1 HH, 2 LH, 3 LL, 4 HL) (quadrant) is [1, 1, 1, 3, 3, 3]."},
      {"orv_maximal_covering_location", "what fraction of demand is covered",
       " | Covered share of the total demand (fraction) is 0.904762."},
      {"orv_morans_i", "what is I", " | Moran's I is 0.65625."},
  };
  expect_plans(cases);
}

// A name followed by a value sets it; a change needs its verb; "use" and "open" name what is on the page.
TEST(IntentModelPages, NamesValuesAndThePageItself) {
  const PageCase cases[] = {
      {"orv_enu_to_geodetic", "east 500 m, north 1.2 km, up 30 m", "set e 500 m; set n 1.2 km; set u 30 m"},
      {"orv_enu_to_geodetic", "raise u by 30 m", "set u 2878.2 m"},
      {"orv_rhumb_line_inverse", "end longitude minus 5", "set lon2 -5"},
      {"orv_look_angles", "target height 36 000 km", "set h 36000 km"},
      {"orv_mercator_inverse", "move the easting 250 km east", "set x 1250000 m"},
      {"orv_mercator_inverse", "move the northing 2 km south", "set y 6998000 m"},
      {"orv_local_getis_ord_gi", "use Gi*", "set statistic gi_star"},
      {"orv_tissot_indicatrix", "use the plate carr\u00e9e", "set projection equirectangular"},
      {"orv_quadrat_test", "use a 3 by 3 grid", "set nx 3; set ny 3"},
      // Without a verb when nothing else is said but what the grid is of.
      {"orv_quadrat_test", "3 by 3 quadrats", "set nx 3; set ny 3"},
      {"orv_quadrat_test", "3 by 3 neighbours", "message: Not understood: ..."},
      // After a set verb and the page itself.
      {"orv_quadrat_test", "make it a 3 by 3 grid of quadrats", "set nx 3; set ny 3"},
      {"orv_quadrat_test", "make it 3 by 3 neighbours", "message: Not understood: ..."},
      // "within" a number bounds it: the input whose meaning says it is the bound.
      {"orv_service_area", "within 5 minutes of node 2", "set cutoff 5; set source 2"},
      {"orv_p_median", "open 3 facilities", "set p 3"},
      {"orv_knn_weights", "use 3 nearest neighbours", "set k 3"},
      {"orv_local_getis_ord_gi", "open the hot and cold spots", "enlarge 1"},
      {"orv_geodesic_destination", "open the midpoint", "open orvalis/orv_geodesic_midpoint"},
      {"orv_geodesic_destination", "open the rhumb line destination", "open orvalis/orv_rhumb_line_destination"},
  };
  expect_plans(cases);
}

// Figures by name, the figures there are, and zoom words where zoom is an input.
TEST(IntentModelPages, FiguresByNameAndZoom) {
  const PageCase cases[] = {
      {"orv_mean_center_standard_distance", "show the leave-one-out figure",
       "message: no figure is called \"leave-one-out\"; the figures are: 1 Mean centre and standard distance of a "
       "point pattern; 2 Mean centre with each point left out; ..."},
      {"orv_geodesic_polygon_area", "is there a map?",
       " | No figure is called \"map\"; the figures are: 1 Geodesic area of one shape at three latitudes; ..."},
      {"orv_geodesic_polygon_area", "show me the area figure", "enlarge 1"},
      {"orv_ordinary_kriging", "show me the map",
       "message: no figure is called \"map\"; the figures are: 1 Kriging estimate and its variance; ..."},
      {"orv_geodesic_polygon_area", "is there a capability for slope?", "search slope"},
      {"orv_web_map_tile", "zoom in one level", "set zoom 11"},
      {"orv_web_map_tile", "zoom out", "set zoom 9"},
      {"orv_web_map_tile", "zoom out 3 levels", "set zoom 7"},
      {"orv_web_map_tile", "zoom in on the figure", "enlarge 1"},
      {"orv_geodesic_destination", "zoom in", "enlarge 1"},
      // The kind of figure said beside words of its title; where the other words fit several titles, the
      // user is asked which. A figure that is a scatterplot is shown, not refused as a new drawing.
      {"orv_utm_zone", "blow up the band map", "enlarge 1"},
      {"orv_utm_zone", "open the zone map full size", "message: more than one figure fits: 1 UTM zones...varies"},
      {"orv_morans_i", "show the scatterplot full size", "enlarge 1"},
      {"orv_morans_i", "make me a histogram", "message: \"make me a histogram\" is more than the window does..."},
      // A figure's kind named with no verb of showing is still a request the window cannot do.
      {"orv_morans_i", "export the scatterplot as csv", "message: \"export the scatterplot as csv\" is more than the window does..."},
      {"orv_morans_i", "make me a new scatterplot of the residuals", "message: \"make me a new scatterplot of the residuals\" is more than the window does..."},
      // "point" is the word of end points, never a name of an azimuth.
      {"orv_geodesic_destination", "what is the end point", "message: The page has no answer to \"what is the end point\"..."},
  };
  expect_plans(cases);
}

// Values written the usual ways, read by the engine's one reader of written values: angles in degrees,
// minutes and seconds, lettered and labelled coordinate pairs, scales, ranges, number words, and a unit
// the window does not know refused with the units the input takes.
TEST(WordsValuesSentences, ValuesWrittenTheUsualWaysPlanOnThePages) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "start at 48°51'N 2°21'E", "set lat1 48.85; set lon1 2.35"},
      {"orv_geodesic_destination", "start at Oslo 59.91 N 10.75 E", "set lat1 59.91; set lon1 10.75"},
      {"orv_geodesic_destination", "set lat1 to 48 51 24 N", "set lat1 48.8566666667"},
      {"orv_geodesic_destination", "set lat1 to 48 deg 51 min 24 sec", "set lat1 48.8566666667"},
      {"orv_geodesic_destination", "set lat1 to 40° 26′ 46″ N", "set lat1 40.4461111111"},
      {"orv_geodesic_destination", "set distance five km", "set distance 5 km"},
      // A fraction written without its zero: never its digits alone, ten times the value.
      {"orv_gravity_accessibility", "beta point five", "set beta 0.5"},
      {"orv_geodesic_destination", "set distance 5 parsecs",
       "message: \"parsecs\" is not a unit the window knows: distance takes m, km, cm, mm, mi, nmi, ft, yd"},
      {"orv_geodesic_destination", "set azimuth 30 grads",
       "message: \"grads\" is not a unit the window knows: azimuth takes deg, rad, arcmin, arcsec"},
      // The page's only point is the start: an end point is not placed there.
      {"orv_geodesic_destination", "end at 40.7128 N 74.0060 W", "message: Not understood: ..."},
      {"orv_rhumb_line_inverse", "end at 40.7128 N 74.0060 W", "set lat2 40.7128; set lon2 -74.006"},
      {"orv_rhumb_line_inverse", "from Oslo 59.91 N 10.75 E to 48°51'24\"N 2°21'E",
       "set lat1 59.91; set lon1 10.75; set lat2 48.8566666667; set lon2 2.35"},
      {"orv_rhumb_line_inverse", "between 51.5074 N 0.1278 W and 48.8566 N 2.3522 E",
       "set lat1 51.5074; set lon1 -0.1278; set lat2 48.8566; set lon2 2.3522"},
      {"orv_map_scale_ground_distance", "set the scale to 1:25 000", "set scale 25000"},
      {"orv_map_scale_ground_distance", "scale RF 1/10000", "set scale 10000"},
      // A fraction is the scale's denominator whatever other input the words before it name: never a
      // map distance of 25000 m.
      {"orv_map_scale_ground_distance", "1:25 000 and 4 cm", "set scale 25000; set map_distance 4 cm"},
      {"orv_map_scale_ground_distance", "our map is 1:25 000", "set scale 25000"},
      {"orv_albers_equal_area_forward", "standard parallels from 30 degrees south to 30 degrees north",
       "set lat1 -30; set lat2 30"},
      {"orv_albers_equal_area_forward", "standard parallels from 29°30'N to 45°30'N", "set lat1 29.5; set lat2 45.5"},
  };
  expect_plans(cases);
}

// Lists are read after a list input's name in the forms its box takes; anything else is told the form.
// Several values in one clause: by name and value, value and name, a point, one value for two inputs.
TEST(IntentModelPages, ListsAndSeveralValues) {
  const PageCase cases[] = {
      {"orv_morans_i", "set y to 8, 6, 6, 3, 2, 1", "set y 8, 6, 6, 3, 2, 1"},
      {"orv_morans_i", "set y to 1, 2 and 3 and compute", "set y 1, 2, 3; compute"},
      {"orv_morans_i", "set W to [[0, 1], [1, 0]]", "set W [[0, 1], [1, 0]]"},
      {"orv_morans_i", "change the weights to 0 1; 1 0", "set W 0 1; 1 0"},
      {"orv_morans_i", "the values are 8, 6, 6, 3, 2, 1", "set y 8, 6, 6, 3, 2, 1"},
      {"orv_geodesic_polygon_area", "set lats to [10, 10, 20, 20]", "set lats [10, 10, 20, 20]"},
      {"orv_geodesic_polygon_area", "set the lats to ten, ten, twenty", "set lats 10, 10, 20"},
      {"orv_geodesic_polygon_area", "lons: 0 1 1 0", "set lons 0 1 1 0"},
      {"orv_idw_interpolation", "use 1, 2, 3, 4 for z", "set z 1, 2, 3, 4"},
      {"orv_knn_weights", "make x 1 2 3 4", "set x 1 2 3 4"},
      // Words before a list's name describe it when they fit its meaning or name nothing of the page.
      {"orv_segregation_evenness", "minority counts 50 120 300 30, tract totals 1000 1200 1500 900",
       "set x 50 120 300 30; set t 1000 1200 1500 900"},
      {"orv_geodesic_polygon_area", "vertices at lats 10 10 11 11 and lons 20 21 21 20",
       "set lats 10 10 11 11; set lons 20 21 21 20"},
      {"orv_segregation_evenness", "total counts 50 120 300 30", "message: Not understood: ..."},
      // A range and its step after a list's name are the list.
      {"orv_empirical_semivariogram", "bins from 0 to 10 every 2.5", "set bin_edges 0 2.5 5 7.5 10"},
      // A scale after an item is part of it; "k" and "m" only in a list of plain numbers.
      {"orv_rank_size_rule", "populations 2.1 million, 900k, 650k, 400k, 380k", "set populations 2100000, 900000, 650000, 400000, 380000"},
      {"orv_rank_size_rule", "set populations to 3 million, 1.5 million and 800 thousand", "set populations 3000000, 1500000, 800000"},
      {"orv_gravity_accessibility", "opportunities 100k, 50k, 80k, 20k", "set opportunities 100000, 50000, 80000, 20000"},
      {"orv_gravity_model_poisson_fit", "O = 0.5m, 0.2m, 0.9m, 0.3m, 0.1m, 0.4m, 0.8m, 0.25m",
       "set O 500000, 200000, 900000, 300000, 100000, 400000, 800000, 250000"},
      {"orv_ripley_k", "evaluate K at 1, 2 and 3", "set d 1, 2, 3"},
      {"orv_idw_interpolation", "set the x coordinates to 1, 2, 3 and the y coordinates to 4, 5, 6",
       "set x 1, 2, 3; set y 4, 5, 6"},
      {"orv_shimbel_index", "set the edges to 0-1; 1-2; 2-0", "set edges 0-1; 1-2; 2-0"},
      // One word naming the weights between each edge and its number only labels them.
      {"orv_shimbel_index", "edges: 0-1 length 4, 1-2 length 2, 2-3 length 5, 0-3 length 7",
       "set edges 0-1 4, 1-2 2, 2-3 5, 0-3 7"},
      // A word in one meaning's head names it over one that only qualifies another ("densities at those distances").
      {"orv_density_gradient", "distances 1 3 5 7 and densities 12000 8000 5200 3400",
       "set r 1 3 5 7; set D 12000 8000 5200 3400"},
      {"orv_shimbel_index", "set the edges to a triangle",
       "message: edges is a list of edges between numbered nodes: \"0-1; 1-2; 2-0\", or with lengths \"0-1 2; 1-2 "
       "3\""},
      {"orv_shimbel_index", "set the edges to 0", "message: edges is a list of edges between numbered nodes: ..."},
      {"orv_geodesic_polygon_area", "set lats to high ones",
       "message: lats is a list of numbers, written as its box takes it: \"8, 6, 6, 3\" or \"[8, 6, 6, 3]\" (lats: "
       "'high' is not a number)"},
      {"", "open the geodesic polygon area and set lats to 0, 0, 2, 1",
       "open orvalis/orv_geodesic_polygon_area; set lats 0, 0, 2, 1"},
      // Names and values, values and names; "from" and "to" name an origin and a destination.
      {"orv_geodetic_to_ecef", "lat 48.8584 lon 2.2945", "set lat 48.8584; set lon 2.2945"},
      {"orv_geodetic_to_ecef", "48.85N 2.29W", "set lat 48.85; set lon -2.29"},
      {"orv_enu_to_geodetic", "500 m east 1.2 km north", "set e 500 m; set n 1.2 km"},
      {"orv_detour_index", "origin 1 destination 3", "set origin 1; set destination 3"},
      {"orv_utm_inverse", "zone 31 north", "set zone 31; set hemisphere N"},
      {"orv_detour_index", "from node 0 to node 3", "set origin 0; set destination 3"},
      {"orv_p_median", "3 facilities", "set p 3"},
      {"orv_knn_weights", "3 nearest neighbours", "set k 3"},
      {"orv_geodesic_destination", "enter 10 into lon1", "set lon1 10"},
      {"orv_quadrat_test", "4 columns and 4 rows", "set nx 4; set ny 4"},
      {"orv_idw_interpolation", "interpolate at (5, 5)", "set px 5; set py 5"},
      {"orv_idw_interpolation", "estimate at 2.5, -1", "set px 2.5; set py -1"},
      {"orv_idw_interpolation", "set the location to 3, 4", "set px 3; set py 4"},
      {"orv_albers_equal_area_forward", "set FE and FN to zero", "set FE 0 m; set FN 0 m"},
      // Degrees with minutes, a hemisphere glued to the degree sign, a representative fraction.
      {"orv_geodetic_to_ecef", "set lat to 52 degrees 12 minutes", "set lat 52.2"},
      {"orv_geodetic_to_ecef", "set lat to 52\u00b012'36\"", "set lat 52.21"},
      {"orv_geodetic_to_ecef", "set lat to 60\u00b0S", "set lat -60"},
      // Where the degrees, minutes and seconds are inputs, each is set, and a hemisphere after them.
      {"orv_dms_to_decimal", "52 degrees 12 minutes 30 seconds north",
       "set degrees 52; set minutes 12; set seconds 30; set hemisphere N"},
      {"orv_dms_to_decimal", "52\u00b012\u2032 S", "set degrees 52; set minutes 12; set hemisphere S"},
      {"orv_map_scale_ground_distance", "set the scale to 1/25000", "set scale 25000"},
  };
  expect_plans(cases);
  // Half-written forms and numbers past the double range end in a plan or a message.
  for (const char* key : {"orv_idw_interpolation", "orv_dms_to_decimal", "orv_shimbel_index"}) {
    const Json page = page_snapshot(key);
    for (const char* odd : {"52\u00b0", "\u00b0N", "1/", "1:", "( 5 , 5", "at 5 ,", "set y to [[[[", "set FE and",
                            "52 degrees 1e999 minutes", "(1e999, 5)", "interpolate at (1e999, 5)", "set z to 1e999, 2",
                            "48.85N 1e999E", "1e999 degrees 3 minutes 1e999 seconds north", "set edges to 0-1-2; ;"})
      EXPECT_FALSE(plan_text(odd, page).empty()) << key << ": " << odd;
  }
}

// A choice without a set verb; typos, common words and the window in other words; open by a loose name;
// a refused word only as a clause's verb.
TEST(IntentModelPages, ChoicesTyposAndEverydayWords) {
  const PageCase cases[] = {
      {"orv_dms_to_decimal", "Hemisphere: west", "set hemisphere W"},
      {"orv_dms_to_decimal", "in the southern hemisphere", "set hemisphere S"},
      {"orv_dms_to_decimal", "hemisphere: middle", "message: hemisphere is one of: N, S, E, W"},
      {"orv_kernel_density", "Gaussian", "set kernel gaussian"},
      {"orv_ordinary_kriging", "model: exponential", "set model exponential"},
      {"orv_morans_i", "transform none", "set transform none"},
      {"orv_morans_i", "don't standardize the weights", "set transform none"},
      {"orv_line_of_sight_profile", "no curvature", "set curvature none"},
      {"orv_line_of_sight_profile", "with curvature", "set curvature earth_refraction"},
      {"orv_line_of_sight_profile", "switch off the earth's curvature", "set curvature none"},
      // A word of its own is no typo of a choice: the first letter stays.
      {"orv_decimal_to_dms", "set the axis to altitude", "message: axis is one of: latitude, longitude"},
      // One edit from a verb or an input's word; the page's other name for its one azimuth.
      {"orv_kernel_density", "ste teh bandwdth to 2", "set bandwidth 2"},
      {"orv_kernel_density", "set the kernel to gausian", "set kernel gaussian"},
      {"orv_geodesic_destination", "set the bearing to 90 degrees", "set azimuth 90"},
      {"orv_rhumb_line_destination", "set the azimuth to 90", "set bearing 90"},
      {"orv_geodesic_destination", "set dstnace to 250 km", "set distance 250 km"},
      {"orv_geodesic_destination", "set lat2 to 5", "message: ..."},
      // Common words: again, work out, "in for", a size.
      {"orv_geodesic_destination", "run it again", "compute"},
      {"orv_geodesic_destination", "work out the latitude of the destination",
       " | Latitude of the destination (degrees) (lat2) is 52.8308."},
      {"orv_geodesic_destination", "set lat1 to 10 and calculate the destination latitude", "set lat1 10; compute"},
      {"orv_geodesic_destination", "put 10 in for the longitude", "set lon1 10"},
      {"orv_geodesic_destination", "make the distance twice as long", "set distance 200000 m"},
      {"orv_geodesic_destination", "make the distance a bit longer", "set distance 110000 m"},
      {"orv_geodesic_destination", "make the distance half as long", "set distance 50000 m"},
      {"orv_geodesic_destination", "help me", " | It understands: ..."},
      {"orv_geodesic_destination", "what theme am I using", " | The dark theme."},
      {"orv_geodesic_destination", "am I in light mode?", " | The dark theme."},
      {"orv_geodesic_destination", "which page is this", " | On screen: ..."},
      {"orv_geodesic_destination", "get rid of the banner", "message: no question's banner is on screen"},
      // Open by a name the search ranks first by far; from a page, only a verb that plainly opens.
      {"", "open terain ruggedness", "open orvalis/orv_terrain_ruggedness"},
      {"", "open brightness temp", "open orvalis/orv_brightness_temperature"},
      // A sentence's last word is written whole, no prefix still being typed ("in" is no "inverse").
      {"", "which UTM zone am I in", "open orvalis/orv_utm_zone"},
      {"", "open 2SFCA", "open orvalis/orv_two_step_floating_catchment"},
      {"", "show me zipf's law", "open orvalis/orv_rank_size_rule"},
      // A verb that may mean the open page's parts leaves it for the page named where the words name no part
      // of this one (title, input, output or figure); where they do, the other page is only named.
      {"orv_geodesic_destination", "show me zipf's law", "open orvalis/orv_rank_size_rule"},
      {"orv_utm_zone", "show me the zipf thing for city sizes", "open orvalis/orv_rank_size_rule"},
      {"orv_slope_aspect_horn", "show me the hilshade calculater", "open orvalis/orv_hillshade"},
      {"orv_join_counts", "I want the directional ellipse of my crime points",
       "open orvalis/orv_standard_deviational_ellipse"},
      {"orv_geohash_encode", "I want the upstream area draining to an outlet cell",
       "open orvalis/orv_watershed_delineation"},
      {"orv_geodesic_destination", "open zipf's law", "open orvalis/orv_rank_size_rule"},
      // A first hit that holds no word of the name is no match ("file" is one letter from "tile"); a file
      // is nothing the window opens.
      {"", "open my file", "message: \"open my file\" is more than the window does: it reads and writes no files...`state` action)."},
      {"", "open the utm thing", "search utm thing | No capability is called \"utm thing\"; the closest: UTM ..."},
      // "share" as a noun is read; as a verb it is refused.
      {"orv_maximal_covering_location", "what share of demand is covered", " | ..."},
      {"orv_maximal_covering_location", "share the answer", "message: \"share\" is not something this app does: ..."},
  };
  expect_plans(cases);
  // The banner closes by other words where one is shown.
  const Json reading = json_parse(R"({"view": "capability", "reading": {"other_readings": []}})").value();
  for (const char* sentence : {"get rid of the banner", "hide the question", "remove the banner"})
    EXPECT_EQ(plan_text(sentence, reading), "close reading") << sentence;
}

// Every example of the help plans, as typed, on the page whose help gives it, for every capability; and
// no example is of another model.
TEST(IntentModelHelp, EveryExamplePlansOnItsPage) {
  for (const IndexModel& model : data_model_index())
    for (const IndexTopic& topic : model.topics)
      for (const IndexCap& cap : topic.caps) {
        const Json page = page_snapshot(cap.id);
        const IntentScreen screen = intent_screen_from_snapshot(page);
        const IntentHelpExamples& examples = intent_help_examples(screen);
        EXPECT_EQ(examples.capability, cap.id);
        // Each page's open example opens that very page.
        EXPECT_EQ(plan_text(examples.open, page), "open orvalis/" + cap.id) << examples.open;
        EXPECT_TRUE(plan_text(examples.search, page).starts_with("search ")) << examples.search;
        for (const std::string& change : {examples.set, examples.twice, examples.smaller, examples.increase}) {
          if (!change.empty()) {
            const std::string changed = plan_text(change, page);
            EXPECT_TRUE(changed.starts_with("set ")) << cap.id << ": " << change << " -> " << changed;
          }
        }
        if (!examples.enlarge.empty()) {
          const std::string enlarged = plan_text(examples.enlarge, page);
          EXPECT_TRUE(enlarged.starts_with("enlarge ")) << cap.id << ": " << examples.enlarge << " -> " << enlarged;
        }
        if (!examples.value.empty()) {
          EXPECT_FALSE(plan_text(examples.value, page).starts_with("message:")) << cap.id << ": " << examples.value;
        }
        const std::string help = intent_help_text(screen);
        for (const std::string& example : {examples.open, examples.set, examples.enlarge, examples.value}) {
          if (!example.empty()) {
            EXPECT_NE(help.find("\"" + example + "\""), std::string::npos) << example;
          }
        }
      }
}

// Where no capability is open, every example the help gives plans there.
TEST(IntentModelHelp, ExamplesPlanWhereNoCapabilityIsOpen) {
  for (const Json& page : {json_parse(k_home_page).value(), model_snapshot()}) {
    const std::string help = intent_help_text(intent_screen_from_snapshot(page));
    std::size_t count = 0;
    for (std::size_t open = help.find('"'); open != std::string::npos; open = help.find('"', open + 1)) {
      const std::size_t close = help.find('"', open + 1);
      ASSERT_NE(close, std::string::npos) << help;
      const std::string example = help.substr(open + 1, close - open - 1);
      const std::string plan = plan_text(example, page);
      EXPECT_FALSE(plan.starts_with("message:") || plan.starts_with("ask ")) << example << " -> " << plan;
      ++count;
      open = close;
    }
    EXPECT_GE(count, 4u) << help;
  }
}

TEST(IntentModelHelp, OtherPagesTeachThisModel) {
  const Json home = json_parse(k_home_page).value();
  const Json bench = json_parse(k_bench_page).value();
  const IntentHelpExamples& examples = intent_help_examples(intent_screen_from_snapshot(home));
  ASSERT_FALSE(examples.capability.empty());
  EXPECT_EQ(plan_text(examples.open, home), "open orvalis/" + examples.capability);
  // The page-bound examples plan once their capability is open.
  for (const std::string& example : {examples.set, examples.twice, examples.enlarge})
    EXPECT_FALSE(plan_text(examples.open + " and " + example, home).starts_with("message:")) << example;
  for (const Json* snapshot : {&home, &bench}) {
    const std::string reply = plan_text("frobnicate", *snapshot);
    EXPECT_EQ(reply, "message: Not understood: \"frobnicate\". " + intent_help_text(intent_screen_from_snapshot(*snapshot)));
    for (const char* other : {"BJT", "R1", "VCC", "RC", "Bode", "circuit", "collector"})
      EXPECT_EQ(reply.find(other), std::string::npos) << other;
  }
}

// A sentence past the bound is refused and one at the bound plans, each in time that grows linearly
// with its length: ten times the words in less than thirty times the time (quadratic would be a
// hundred), both timed in one run so that it holds on a slow or busy machine.
TEST(IntentModelSentences, LengthIsBoundedAndLinear) {
  const Json home = json_parse(k_home_page).value();
  const auto repeated = [](std::string_view first, std::string_view each, int count) {
    std::string sentence(first);
    for (int i = 0; i < count; ++i) sentence += each;
    return sentence;
  };
  const std::string huge = repeated("", "home and ", 200000);
  EXPECT_EQ(plan_text(huge, home),
            "message: a sentence is read up to 2000 words; say this one in shorter sentences");
  // Timed at sizes that stay in a processor's caches, whose misses a busy machine would add.
  const std::string smaller = repeated("", "home and ", 2000), larger = repeated("", "home and ", 20000);
  EXPECT_LT(test::cpu_time_ratio([&] { (void)intent_read_sentence(smaller, home); },
                                 [&] { (void)intent_read_sentence(larger, home); }),
            test::k_linear_growth);

  // 2,000 words plan: a thousand clauses on the home page, four hundred on a capability page.
  const auto homes_of = [&](int clauses) { return repeated("now home", " and home", clauses - 1); };
  const auto sets_of = [](int clauses) {
    std::string sets;
    for (int i = 0; i < clauses; ++i) sets += "set lat1 to " + std::to_string(i % 90) + " and ";
    return sets;
  };
  const std::string homes = homes_of(1000);
  const Json page = page_snapshot("orv_geodesic_destination");
  for (const auto& [sentence, tenth_of_it, snapshot, actions] :
       {std::tuple{homes, homes_of(100), &home, 1000u}, std::tuple{sets_of(400), sets_of(40), &page, 400u}}) {
    ASSERT_EQ(intent_sentence_words(sentence).size(), 2000u);
    auto reading = intent_read_sentence(sentence, *snapshot);
    ASSERT_TRUE(reading) << reading.error();
    EXPECT_EQ(reading->actions.size(), actions);
    EXPECT_LT(test::cpu_time_ratio([&] { (void)intent_read_sentence(tenth_of_it, *snapshot); },
                                   [&] { (void)intent_read_sentence(sentence, *snapshot); }),
              test::k_linear_growth)
        << actions << " clauses";
  }
  std::string over = homes + " and";
  EXPECT_TRUE(plan_text(over, home).starts_with("message: a sentence is read up to 2000 words"));

  // Odd bytes and signs end in a plan or a message, never a crash.
  for (std::string_view odd : {std::string_view("set azimuth to minus \xff\xfe 30"), std::string_view("to minus", 8),
                               std::string_view("set azimuth to minus minus minus 3\0x", 36),
                               std::string_view("set the distance to 3 \xce\xa9\xce")}) {
    EXPECT_FALSE(plan_text(odd, page).empty()) << odd;
  }
}

}  // namespace
}  // namespace telvar::desktop

namespace telvar::desktop {
namespace {

// Two choices in one sentence: the one meant, whatever verb or link leads to it; unclear, the reader asks.
TEST(WordsOneChoices, TheChoiceMeantOfTwo) {
  const PageCase cases[] = {
      {"orv_sinusoidal_forward", "use GRS80 instead of WGS84", "set ellipsoid GRS80"},
      {"orv_sinusoidal_forward", "change the ellipsoid from WGS84 to GRS80", "set ellipsoid GRS80"},
      {"orv_sinusoidal_forward", "set the ellipsoid to GRS80 rather than WGS84", "set ellipsoid GRS80"},
      {"orv_sinusoidal_forward", "replace WGS84 with GRS80", "set ellipsoid GRS80"},
      {"orv_kernel_density", "switch from gaussian to uniform", "set kernel uniform"},
      {"orv_kernel_density", "use uniform instead of gaussian", "set kernel uniform"},
      {"orv_kernel_density", "change from the gausian kernel to uniform", "set kernel uniform"},
      {"orv_kernel_density", "use a gausian kernel", "set kernel gaussian"},
      {"orv_kernel_density", "use uniform or gaussian", "message: which kernel: uniform or gaussian?"},
  };
  expect_plans(cases);
}

// Words as people write them: courtesy anywhere, a verb set the same by every reader, no undo, a set
// without a readable value told so.
TEST(WordsOneSentences, ReadAsPeopleWriteThem) {
  const PageCase cases[] = {
      {"orv_web_map_tile", "zoom 14 plz", "set zoom 14"},
      {"orv_web_map_tile", "pls set the zoom to 12, thx", "set zoom 12"},
      {"orv_geodesic_destination",
       "use 2000 km for the distance and 30 degrees for the azimuth, then compute the destination",
       "set distance 2000 km; set azimuth 30; compute"},
      {"orv_geodesic_destination", "give 2000 km for the distance and 30 degrees for the azimuth",
       "set distance 2000 km; set azimuth 30"},
      {"orv_geodesic_destination", "undo", "message: the window keeps no history to undo: ..."},
      {"orv_geodesic_destination", "undo that", "message: the window keeps no history to undo: ..."},
      {"orv_geodesic_destination", "reset", "reset"},
      {"orv_utm_zone", "set lat to \u221e", "message: \"\u221e\" is no value for lat: it takes a number"},
      {"orv_utm_zone", "set lat to", "message: A value is missing: say what to set lat to ..."},
      {"orv_decimal_to_dms", "it's a longitude", "set axis longitude"},
      // A typo in the verb is mended before any reader takes the clause on its other words.
      {"orv_web_map_tile", "enlarg figure 1", "enlarge 1"},
      // The number is the figure's even where its noun is mistyped; one out of range is refused, not
      // dropped for the figure on screen.
      {"orv_geodesic_destination", "enlarge figur 2", "enlarge 2"},
      {"orv_geodesic_destination", "enlarge figur 9", "message: there are 4 figures, not 9"},
      {"orv_web_map_tile", "shwo the figures", "tab figures"},
      // A question about the window never acts; closing names what it closes.
      {"orv_quadrat_test", "is the sidebar open?", "message: The page has no answer to ..."},
      {"orv_hillshade", "close the enlarged picture", "message: nothing to close: ..."},
  };
  expect_plans(cases);
}

// A clause of many points is split at its first point only, each side at most a few times: thirty points
// are refused as any unreadable clause is, where every way of cutting them was tried before (13 points took
// seconds, 30 never ended).
TEST(WordsSentences, ManyPointsInOneClauseEnd) {
  std::string sentence = "set";
  for (int i = 0; i < 30; ++i) sentence += fmt::format(" ({}.5, {}.25)", i, i);
  const std::string plan = plan_text(sentence, page_snapshot("orv_geodesic_destination"));
  EXPECT_TRUE(plan.starts_with("message: Not understood: ")) << plan;
}

// A tab named by its noun among words that only move there, and the worked example by a word for it with
// a verb of going back; neither taken where another word says more.
TEST(WordsSentences, TabsAndTheWorkedExampleByTheirWords) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "explain it to me", "tab explanation"},
      {"orv_mollweide_forward", "show me the maths behind it", "tab explanation"},
      // Explaining the answer as a whole, by any of its words.
      {"orv_lambert_conformal_conic_inverse", "explain this result", "tab explanation"},
      {"orv_utm_forward", "please explain these numbers to me", "tab explanation"},
      {"orv_geodesic_destination", "explain the results", "tab explanation"},
      {"orv_utm_forward", "explain this output", "tab explanation"},
      {"orv_geodesic_destination", "back to the inputs", "tab inputs"},
      {"orv_geodesic_destination", "take me back to the explanation", "tab explanation"},
      {"orv_geodesic_destination", "flip over to the figures", "tab figures"},
      // The action language's own text for it.
      {"orv_geodesic_destination", "tab figures", "tab figures"},
      {"orv_geodesic_destination", "tab inputs", "tab inputs"},
      // The explanation tab by its label among other words; a question about the tab stays one.
      {"orv_geodesic_destination", "the what this means tab", "tab explanation"},
      {"orv_geodesic_destination", "go to what this means", "tab explanation"},
      {"orv_geodesic_destination", "put the original values back", "reset"},
      {"orv_geodesic_destination", "go back to the example", "reset"},
      {"orv_geodesic_destination", "bring the default inputs back", "reset"},
      // The state the page opened in, said as a past: a reset when asked for, never when asked about.
      {"orv_geodesic_destination", "make it like it was originally", "reset"},
      {"orv_geodesic_destination", "what was it originally", "message: The page has no answer to \"what was it originally\"..."},
      {"orv_geodesic_destination", "what were the values originally?", "message: The page has no answer to \"what were the values originally?\"..."},
      {"orv_nearest_neighbour_index", "show the details", "tab explanation"},
      {"orv_vegetation_indices", "back to the overview", "home"},
      // "values" names no tab.
      {"orv_geodesic_destination", "show the values", "message: no capability matches \"values\" (try search)"},
      // "it" after a set is the input just set; a command of one word mistyped; the explanation scrolled
      // from another tab goes there first; one change taken back is told the window keeps no history.
      {"orv_hillshade", "set sun azimuth to 200 then put it back how the example had it",
       "set sun_azimuth 200; set sun_azimuth 315"},
      {"orv_dms_to_decimal", "recalcualte", "compute"},
      {"orv_trend_surface", "scroll the explanation all the way down", "scroll explanation bottom"},
      {"orv_hillshade", "oops, undo that last change", "message: the window keeps no history to undo..."},
      {"orv_shimbel_index", "take back that last edit", "message: the window keeps no history to undo..."},
      // The maths of a page stands on its explanation tab, as its formula does.
      {"orv_lambert_conformal_conic_inverse", "show me the maths", "tab explanation"},
  };
  expect_plans(cases);
}

// Files, drawings and data the window does not take are refused with what it can do instead; a picture is
// still taken.
TEST(WordsSentences, RequestsTheWindowCannotDo) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "export the results to excel",
       "message: \"export the results to excel\" is more than the window does: it reads and writes no files...`state` action)."},
      {"orv_geodesic_destination", "save the answer as a CSV file", "message: \"save the answer as a CSV file\" is more...`state` action)."},
      {"orv_morans_i", "draw a histogram of y", "message: \"draw a histogram of y\" is more than the window does: it draws only the figures of the page...`state` action)."},
      {"", "load my DEM from dem.tif", "message: \"load my DEM from dem.tif\" is more than the window does: it reads and writes no files...`state` action)."},
      {"orv_polygon_compactness", "copy the table into excel", "message: \"copy the table into excel\" is more than the window does: it reads and writes no files...`state` action)."},
      {"orv_polygon_compactness", "copy the answer", "copy answer"},
      {"orv_geodesic_destination", "save a screenshot as start.png", "screenshot start.png"},
      {"orv_hillshade", "open the slope and aspect", "open orvalis/orv_slope_aspect_horn"},
      // An output named by its symbol is computed; with words its meaning does not hold, it is not.
      {"orv_vegetation_indices", "compute NDVI for a whole satellite scene", "message: Not understood..."},
      {"orv_vegetation_indices", "calculate NDVI please", " | (NIR - R)/(NIR + R) (NDVI) is 0.698113."},
      {"orv_vegetation_indices", "work out the EVI", " | 2.5 (NIR - R)/(NIR + 6R - 7.5B + 1) (EVI) is 0.567485."},
  };
  expect_plans(cases);
}

// Off a capability page a name alone opens the page it wholly names, or lists the pages of that name;
// a near spelling without a verb opens nothing.
TEST(WordsSentences, BareNamesOffACapabilityPage) {
  const PageCase cases[] = {
      {"", "hillshade", "open orvalis/orv_hillshade"},
      {"", "Polsby-Popper", "open orvalis/orv_polygon_compactness"},
      {"", "clark evans ratio", "open orvalis/orv_nearest_neighbour_index"},
      {"", "geohash", "search geohash | Several capabilities match \"geohash\"..."},
      // A number glued to a name is part of it.
      {"", "2SFCA", "open orvalis/orv_two_step_floating_catchment"},
      {"", "the weather", "message: Not understood: \"the weather\"..."},
      // A near spelling of a page's one-word name, where it leads the search clearly.
      {"", "hilshade", "open orvalis/orv_hillshade"},
  };
  expect_plans(cases);
}

// Questions answered from the page: "where" gives every coordinate of a place, "which" the members
// rather than their count, a symbol that is a word counts as a name, "start" is the initial azimuth;
// a question the page cannot answer searches nothing.
TEST(WordsSentences, QuestionsAnsweredFromThePage) {
  const PageCase cases[] = {
      {"orv_geodesic_midpoint", "where's the midpoint?",
       " | Latitude of the midpoint (degrees) (lat_mid) is 52.385. Longitude of the midpoint (degrees) (lon_mid) is -41.2786."},
      {"orv_geodesic_destination", "what is the start azimuth",
       " | azimuth (initial azimuth, clockwise from north (decimal degrees)) is set to 45."},
      {"orv_geodesic_destination", "what's the final azimuth", " | Forward azimuth at the destination...45.8325."},
      {"orv_service_area", "which nodes can be reached", " | Nodes within the cutoff (ascending) (reachable) is [0, 1, 2, 3]."},
      {"orv_service_area", "how many nodes can be reached", " | Number of nodes reached (the facility included) (count) is 4."},
      {"orv_terrain_ruggedness", "what's the local relief", " | Maximum minus minimum elevation (m) (relief) is 7."},
      // A symbol spelled in words, with a word that says only what kind of number it is.
      {"orv_polygon_compactness", "polsby popper score?", " | 4 pi A / P^2 (polsby_popper) is 0.76937."},
      {"orv_polygon_compactness", "what's the polsby-popper score", " | 4 pi A / P^2 (polsby_popper) is 0.76937."},
      {"orv_local_getis_ord_gi", "where are the hot spots?", "message: The page has no answer to \"where are the hot spots?\"..."},
      {"orv_geodesic_midpoint", "where is the midpoint located", " | Latitude of the midpoint (degrees) (lat_mid) is 52.385...(lon_mid) is -41.2786."},
      // A part asked in a unit the page gives it in; a destination asked as the end, a heading as the way.
      {"orv_slope_aspect_horn", "how steep is it in percent", " | Slope (per cent) (slope_percent) is 94.3398 %."},
      {"orv_geodesic_polygon_area", "whats the area in km2", " | Enclosed area on the ellipsoid (area) is 12308.8 km²."},
      {"orv_geodesic_polygon_area", "how big is it in m2?", " | Enclosed area on the ellipsoid (area) is 1.23088 × 10¹⁰ m²."},
      {"orv_geodesic_destination", "what is the longitude of the end point", " | Longitude of the destination (degrees) (lon2) is 1.16915."},
      {"orv_geodesic_destination", "which direction am i facing at the end", " | Forward azimuth at the destination...45.8325."},
      // A place the inputs give is answered with them, never with the place the page finds.
      {"orv_geodesic_destination", "where does it start", " | lat1 (latitude of the start point (decimal degrees)) is set to 52.2. lon1...is set to 0.12."},
      {"orv_rhumb_line_inverse", "where do i end up", " | lat2 (latitude of the end point (decimal degrees)) is set to 58. lon2...is set to 3."},
      {"orv_geodesic_destination", "where do i end up", " | Latitude of the destination (degrees) (lat2) is 52.8308...(lon2) is 1.16915."},
      // How something is done is the choice that does it.
      {"orv_morans_i", "how are the weights transformed", " | transform (row-standardize the weights (row) or use them as given (none)) is set to row."},
  };
  expect_plans(cases);
}

TEST(WordsSentences, TheTabAndFigureOnView) {
  Json page = page_snapshot("orv_local_getis_ord_gi");
  EXPECT_EQ(plan_text("which tab am I on?", page), " | The page shows its inputs, figures and explanation side by side, with no tabs.");
  page.find("capability")->set("tab", Json("figures"));
  page.find("figures")->set("current", Json(2));
  EXPECT_EQ(plan_text("which tab am I on?", page), " | The figures tab.");
  EXPECT_EQ(plan_text("which figure is showing?", page).substr(0, 16), " | Figure 2 of 4");
  // Any words that name nothing of the page may stand round the noun; none is enlarged, and it says so.
  EXPECT_EQ(plan_text("what figure am I looking at", page).substr(0, 16), " | Figure 2 of 4");
  EXPECT_EQ(plan_text("which figure is blown up right now", page).substr(0, 39),
            " | No figure is enlarged. Figure 2 of 4");
  EXPECT_EQ(plan_text("what tab is it on", page), " | The figures tab.");
  // A word of the page asks about that instead of the one in view.
  EXPECT_EQ(plan_text("which figure shows the gi values", page).substr(0, 16) == " | Figure 2 of 4", false);
  // A tab switched earlier in the sentence is the one asked about.
  EXPECT_EQ(plan_text("show the explanation, then which tab am I on", page).ends_with(" | The explanation tab."), true);
}

// A choice beside the one it replaces, named by a synonym, or by a polynomial's order word.
TEST(WordsSentences, ChoicesBesideTheOneLeft) {
  const PageCase cases[] = {
      {"orv_tissot_indicatrix", "not mollweide, mercator", "set projection mercator"},
      {"orv_tissot_indicatrix", "mercator, not mollweide", "set projection mercator"},
      {"orv_tissot_indicatrix", "sinusoidal rather than mercator", "set projection sinusoidal"},
      {"orv_local_getis_ord_gi", "plain Gi, not Gi*", "set statistic gi"},
      // A choice named as the one a relative clause leaves out is never the one set.
      {"orv_mercator_forward", "use the ellipsoid that isn't WGS84", "set ellipsoid GRS80"},
      {"orv_mercator_forward", "use the ellipsoid other than WGS84", "set ellipsoid GRS80"},
      // After a set verb too, and a choice named only to be left takes the other of two.
      {"orv_local_getis_ord_gi", "use plain Gi, not the star one", "set statistic gi"},
      {"orv_morans_i", "use no row standardisation", "set transform none"},
      {"orv_morans_i", "set the transform to not row", "set transform none"},
      // A choice told by what its meaning says of it, or by the negation of that.
      {"orv_local_getis_ord_gi", "hot spots without counting each place as its own neighbour", "set statistic gi"},
      {"orv_local_getis_ord_gi", "count each location as its own neighbour", "set statistic gi_star"},
      {"orv_morans_i", "raw weights", "set transform none"},
      {"orv_trend_surface", "quadratic", "set order 2"},
      {"orv_trend_surface", "make it a linear surface", "set order 1"},
      // A number after "not" corrects a value: the comma still cuts.
      {"orv_tissot_indicatrix", "set lat to 30, not 40", "set lat 30 ! Not understood: \"not 40\""},
  };
  expect_plans(cases);
}

// A quantity whose unit fits one input sets it whatever verb stands around it; one that fits none, or
// words that name an input, are left to the other readers.
TEST(WordsSentences, AQuantityPlacedByItsKind) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "walk 12 km", "set distance 12 km"},
      {"orv_geodesic_destination", "fly 350 km", "set distance 350 km"},
      {"orv_geodesic_destination", "fly 3 kg", "message: distance (geodesic distance travelled) is in m; 3 kg is another quantity"},
      // A direction beside it is a second value: the page's heading, never dropped.
      {"orv_geodesic_destination", "fly 200 km west", "set distance 200 km; set azimuth 270"},
      {"orv_utm_zone", "fly 200 km west", "message: Not understood: \"fly 200 km west\". ..."},
  };
  expect_plans(cases);
}

// A picture named by the clause after it, and a second part of the window as a second picture.
TEST(WordsSentences, ScreenshotsNamedAndInTwoParts) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "take a screenshot and call it start.png", "screenshot start.png"},
      {"orv_geodesic_destination", "take a screenshot of the answer and the inputs",
       "screenshot screenshot.png answer; screenshot screenshot-inputs.png inputs"},
      {"orv_geodesic_destination", "take a screenshot of the answer and set distance to 5 km",
       "screenshot screenshot.png answer; set distance 5 km"},
      // The action's own form typed as a sentence: the name is no part of the window.
      {"orv_geodesic_destination", "screenshot shot.png", "screenshot shot.png"},
      {"orv_geodesic_destination", "screenshot shot.png answer", "screenshot shot.png answer"},
      // What a name would be when the words before ".png" were cut away is no name.
      {"orv_geodesic_destination", "screenshot called $(touch x).png",
       "message: a screenshot is a PNG file: name it with .png at the end, not \"$ ( touch x ) .png\""},
  };
  expect_plans(cases);
}

// Questions about the page itself: its title, its inputs, its model, the model's size, its topic, what it
// computes and under what conditions, and a figure's title; a figure asked about is named, never shown in
// its place, and a figure noun of the page's own name ("the map" on a map scale page) names no figure.
TEST(WordsSentences, PageFactsAndFigureTitles) {
  const PageCase cases[] = {
      {"orv_geodesic_polygon_area", "what's this page called", " | This page is \"Area and perimeter of a geodesic polygon on the ellipsoid\"."},
      {"orv_quadrat_test", "how many inputs does it take", " | The page takes 4 inputs: x (x coordinates of the points)...ny (number of quadrat rows)."},
      {"orv_rank_size_rule", "what model is this page part of", " | The Orvalis model (Geography)."},
      {"", "how many capabilities does the model have?", " | The Orvalis model has 99 capabilities in 14 topics."},
      {"orv_hillshade", "what's the first figure called?", " | Figure 1 of 3: Hillshade as the sun's azimuth turns."},
      {"orv_ordinary_kriging", "what is fig. 3 showing?", " | Figure 3 of 4: Kriging estimate for each choice of variogram model..."},
      {"orv_hillshade", "what's the title of figure 9", " | The page has 3 figures, not 9: 1 Hillshade..."},
      {"orv_rank_size_rule", "which figure is shown first", " | Figure 1 of 3: Rank-size rule of a settlement system."},
      {"orv_hillshade", "what section does this belong to", " | This page is under Terrain analysis in the Orvalis model."},
      {"orv_segregation_evenness", "what topic does this page fall under", " | This page is under Urban geography in the Orvalis model."},
      {"orv_web_mercator_forward", "does this work near the poles?", " | The page holds under these conditions: |latitude| <= 85.06 degrees (the square web-map extent)."},
      {"orv_geodesic_destination", "which topic is this page under", " | This page is under Ellipsoidal geodesy in the Orvalis model."},
      // A value the page does not give: the ones it does are named; the inputs asked back are shown too.
      {"orv_gearys_c", "what p value does it give", "message: The page has no answer to \"what p value does it give\": it shows Geary's C (C), ...z-score under randomization (z_rand)."},
      {"orv_dms_to_decimal", "what were the inputs again", "tab inputs | The inputs: degrees = ..."},
      {"orv_kernel_density", "what does this page compute", " | This page computes: The two-dimensional kernel density (per unit area...bandwidth."},
      {"orv_geodesic_destination", "what are the assumptions",
       " | The page holds under these conditions: start latitude strictly between -90 and 90; 0 < distance <= 15000 km."},
      // The conditions asked as what lies behind the page, or as the range of an input's kind it works for.
      {"orv_albers_equal_area_inverse", "what are the assumptions behind this",
       " | The page holds under these conditions: standard parallels within 89 degrees...within 89 degrees of the equator."},
      {"orv_web_mercator_forward", "what latitudes does this work for",
       " | The page holds under these conditions: |latitude| <= 85.06 degrees (the square web-map extent)."},
      {"orv_utm_forward", "which longitudes is this valid for", " | The page holds under these conditions: 80 S <= latitude <= 84 N."},
      // A question word led by a preposition; what must be true, of a thing the conditions speak of.
      {"orv_gnomonic_forward", "under which conditions does this hold", " | The page holds under these conditions: the point within about 84...excluded)."},
      {"orv_ordinary_kriging", "what has to be true about the sample locations", " | The page holds under these conditions: distinct sample locations;...(exact interpolation)."},
      {"orv_ordinary_kriging", "what has to be true about the weather", "message: The page has no answer to ..."},
      {"orv_utm_forward", "what assumptions does it make", " | The page holds under these conditions: 80 S <= latitude <= 84 N."},
      {"orv_geodesic_destination", "what distances does this hold for", " | The page holds under these conditions: ...15000 km."},
      {"orv_mean_center_standard_distance", "any assumptions behind this?", " | The page holds under these conditions: population form (divide by n)."},
      // The conditions asked of one input: the page's, and what the input's own description says of it.
      {"orv_bivariate_morans_i", "what does it assume about the weights",
       " | The page holds under these conditions: n >= 4...neighbours. W is the spatial weights matrix (row-standardized internally)."},
      {"orv_geodesic_destination", "what are the limits on the distance?", " | The page holds under these conditions: ...15000 km. distance is the geodesic distance travelled."},
      // What may be given is told by the conditions, never by a value of the answer sharing its words.
      {"orv_transverse_mercator_forward", "how far from the central meridian can my point be?",
       " | The page holds under these conditions: ...within 10 degrees of longitude of the central meridian."},
      {"orv_geodesic_destination", "whats the max distance i can put in",
       " | The page holds under these conditions: ...15000 km. distance is the geodesic distance travelled."},
      // Whether it does a thing its conditions or its purpose speak of: both, for the user to judge.
      {"orv_hillshade", "does it do cast shadows?", " | This page computes: The illumination...conditions: row 0 is the northern row; no cast shadows."},
      {"orv_nearest_neighbour_index", "does it correct for edge effects?", " | This page computes: ...conditions: distinct points; no edge correction."},
      {"orv_gravity_model_poisson_fit", "can it fit a doubly constrained model", " | This page computes: The constant k...conditions: non-negative flows, positive masses and distances that vary."},
      {"orv_ground_sample_distance", "does this account for terrain or an oblique view?", " | This page computes: ...conditions: flat ground, nadir view."},
      {"orv_web_mercator_forward", "what does this work for", " | This page computes: Web Mercator (EPSG:3857)...as web maps use them."},
      {"orv_ordinary_kriging", "what is the range", " | range (range (practical range for exponential and gaussian)) is set to 20."},
      {"orv_map_scale_from_distances", "what's the scale of the map", " | Scale denominator S (scale 1 : S) (scale) is 50,000."},
      {"orv_map_scale_ground_distance", "what scale is the map", " | scale (scale denominator (1 : scale)) is set to 50000."},
      // The model's topics, and the topic of a page named, never opened.
      {"", "what topics does this cover", " | The Orvalis model covers 14 topics: Cartography, Coordinate notation...Urban geography."},
      {"", "list the topics", " | The Orvalis model covers 14 topics: Cartography...Urban geography."},
      {"", "which topic is the MGRS page in", " | \"MGRS grid reference of a point (1 m)\" is under Coordinate notation."},
      // The pages of a topic named whole or by a word only its name holds; a word several topics share
      // names none.
      {"", "how many pages are under terrain analysis", " | Terrain analysis has 8 pages: D8 flow accumulation...open one."},
      {"", "is there anything for facility location?", " | Facility location has 3 pages: ...p-median facility location on a network. Say \"open\" and a name to open one."},
      {"", "do you have anything on map projections", " | Map projections has 22 pages: ..."},
      {"", "which pages deal with terrain", " | Terrain analysis has 8 pages: ..."},
      {"", "how many pages are about analysis", "message: ..."},
      // A word sharing only a stem with a topic's name ("geodesic", "geodesy") names no topic.
      {"", "do you have anything for a geodesic destination", "open orvalis/orv_geodesic_destination"},
      {"", "do you have anything for raster terrain slope", "open orvalis/orv_slope_aspect_horn"},
      // A page's place in the menu, what it works out, and what it wants.
      {"orv_ordinary_kriging", "where is this page in the menu", " | This page is under Geostatistics in the Orvalis model."},
      {"orv_morans_i", "what section does this page sit in", " | This page is under Spatial statistics in the Orvalis model."},
      {"orv_utm_zone", "what does this page work out", " | This page computes: The UTM zone...exceptions."},
      {"orv_look_angles", "what inputs does this page want", " | The page takes 7 inputs: lat0 (observer latitude...ellipsoid (reference ellipsoid)."},
      {"orv_slope_aspect_horn", "which method is this using", " | This page computes: The slope...by Horn's third-order finite differences."},
      {"orv_hillshade", "what section does the geohash decoder belong to", " | \"Decode a geohash: cell centre and size\" is under Coordinate notation."},
      // The method is the explanation's first sentence; where none is on view, what the page computes.
      {"orv_geodesic_destination", "what method does it use", " | This page computes: The point reached from a start point...on arrival."},
      // A formula asked for a result is the page's equation, never the result's value.
      {"orv_web_mercator_forward", "what's the formula for y?", " | The formula: x = R λ,  y = R asinh(tan φ),  R = 6378137 m"},
      {"orv_web_mercator_forward", "what is y", " | Web Mercator y is 6,836,369 m."},
      {"orv_geodesic_destination", "is this the worked example or my own numbers?", " | Yes: the inputs are the worked example's."},
      {"orv_geodesic_destination", "set lat1 to 10 and is this the worked example?", "set lat1 10 | No: 1 input differs from the worked example: lat1 is 10 (the example's 52.2)."},
      {"orv_look_angles", "number of figures?", " | The page has 3 figures: 1 Targets...."},
      {"orv_quadrat_test", "number of inputs?", " | The page takes 4 inputs: x (x coordinates of the points)...ny (number of quadrat rows)."},
      // No figure title answers a question about the place.
      {"orv_water_burn_built_indices", "is there water here?", "message: The page has no answer to \"is there water here?\": it shows ...(NDBI)."},
  };
  expect_plans(cases);
}

// A question that changes a value is answered from the page as the change leaves it, or refused; a
// question nothing answers fails, on a capability page and off one.
TEST(WordsSentences, QuestionsWithAChangeAndQuestionsNothingAnswers) {
  const PageCase cases[] = {
      {"orv_vegetation_indices", "if red is 0.1 what's the NDVI", "set red 0.1 | (NIR - R)/(NIR + R) (NDVI) is 0.636364."},
      {"orv_vegetation_indices", "suppose nir were 0.6, what would the NDVI be?", "set nir 0.6 | (NIR - R)/(NIR + R) (NDVI) is 0.764706."},
      {"orv_geodesic_destination", "where does a plane end up flying 500 km?", "message: \"where does a plane end up flying 500 km\" changes a value..."},
      {"orv_web_map_tile", "at zoom 3 what's the tile row?", "set zoom 3 | Tile row (from the north edge) (tile_y) is 2."},
      {"orv_web_map_tile", "at zoom 5 which tile column is it?", "set zoom 5 | Tile column (0 just east of 180\u00b0) (tile_x) is 16."},
      {"orv_polygon_compactness", "what about the weather", "message: The page has no answer to \"what about the weather\"..."},
      {"", "what is the meaning of life", "message: \"what is the meaning of life\": No model reads this question. ..."},
  };
  expect_plans(cases);
}

// Figures by their place ("the second one", "fig. 4"), and a screenshot's quoted name kept whole.
TEST(WordsSentences, FiguresByPlaceAndQuotedFileNames) {
  const PageCase cases[] = {
      {"orv_segregation_exposure", "enlarge the second one", "enlarge 2"},
      {"orv_local_morans_i", "enlarge fig. 4 and then go to the next one", "enlarge 4; next figure"},
      // An enlarging word in any form enlarges; a title word as written ("tiles") names the title that
      // holds it, before a shorter title holding only its stem ("Tile row").
      {"orv_web_map_tile", "give me the tiles picture enlarged", "enlarge 1"},
      {"orv_segregation_exposure", "show the second figure expanded", "enlarge 2"},
      {"orv_geodesic_polygon_area", "screenshot the window as \"area shot.png\"", "screenshot \"area shot.png\""},
      {"orv_geodesic_polygon_area", "take a screenshot called \u201cmy answer.png\u201d", "screenshot \"my answer.png\""},
      {"orv_geodesic_polygon_area", "screenshot as \"area shot.txt\"", "message: a screenshot is a PNG file: name it with .png at the end, not \"area shot.txt\""},
      // What is quoted is the name as typed: its punctuation and blanks neither change it nor cut the sentence.
      {"orv_utm_zone", "screenshot the window as \"Bergen, 60.39 (UTM).png\"", "screenshot \"Bergen, 60.39 (UTM).png\""},
      {"orv_utm_zone", "screenshot the window as \"a $(touch x).png\"", "screenshot \"a $(touch x).png\""},
      {"orv_utm_zone", "take a screenshot and call it \u201cmy  shot.png\u201d", "screenshot \"my  shot.png\""},
  };
  expect_plans(cases);
}

// A value the model refuses for its input is refused with the model's reason; a height word after a
// value is the value's sense, not a change; a change from the screen and a list still set.
TEST(WordsSentences, ValuesTheInputRefuses) {
  const PageCase cases[] = {
      {"orv_web_map_tile", "zoom 999999999999999999999999999999", "message: The page refuses this value of zoom: zoom: expected a whole number..."},
      {"orv_web_map_tile", "set the zoom level to 25", "message: The page refuses this value of zoom: zoom: must be at most 24, got 25."},
      {"orv_trend_surface", "fit a cubic surface", "message: The page refuses this value of order: order: must be at most 2, got 3."},
      {"orv_toa_reflectance", "day of year 200 and the sun 45 degrees up", "set doy 200; set sun_elevation 45"},
      {"orv_trend_surface", "quadratic", "set order 2"},
  };
  expect_plans(cases);
}

// Nothing reported done that was not: a value no reading takes, a screenshot name the picture would not
// be saved under, a changed value or a list entry the page refuses.
TEST(WordsSentences, UnreadValuesAndRefusedNamesAreNotDone) {
  const PageCase cases[] = {
      {"orv_utm_zone", "set lat \U0001F4A3", "message: \"\U0001F4A3\" is no value for lat: it takes a number"},
      {"orv_utm_zone", "\U0001F916 set lat \U0001F4A3", "message: \"\U0001F4A3\" is no value for lat: it takes a number"},
      {"orv_utm_zone", "\U0001F642 set lat 60", "set lat 60"},
      {"orv_utm_zone", "save a screenshot to /dev/sda", "message: a screenshot is a PNG file: name it with .png at the end, not \"/dev/sda\""},
      {"orv_utm_zone", "take a screenshot called holiday", "message: a screenshot is a PNG file: name it with .png at the end, not \"holiday\""},
      {"orv_utm_zone", "take a screenshot to show my boss.", "screenshot screenshot.png"},
      {"orv_utm_zone", "save a screenshot to shots/utm.png", "screenshot shots/utm.png"},
      {"orv_utm_zone", "double lat", "message: The page refuses this value of lat: UTM zone...lat must lie between -90 and 90 degrees."},
      {"orv_utm_zone", "halve lat", "set lat 25.75"},
      {"orv_geodesic_polygon_area", "set lats to 10, 20, 100, 30", "message: The page refuses this value of lats: ...each latitude must lie strictly between -90 and 90 degrees."},
      // Too few entries wait for the next sentence to add the others.
      {"orv_geodesic_polygon_area", "set lats to 10, 20", "set lats 10, 20"},
      {"orv_geohash_decode", "set geohash to ../../etc/passwd", "message: The page refuses this value of geohash: ..."},
      // A quoted value is the text inside the quotes; empty quotes are no value.
      {"orv_geohash_decode", "set geohash to \"u09tunq\"", "set geohash u09tunq"},
      {"orv_geohash_decode", "set geohash to \"\"", "message: ..."},
  };
  expect_plans(cases);
}

// A question about a choice answers the choice taken; words that keep values as they stand choose the
// choice that changes nothing, or ask which where there is none.
TEST(WordsSentences, ChoicesAskedAndKeptAsTheyStand) {
  const PageCase cases[] = {
      {"orv_sinusoidal_forward", "which ellipsoid is selected", " | ellipsoid (reference ellipsoid) is set to WGS84."},
      {"orv_kernel_density", "which kernel is it using", " | kernel (kernel (gaussian with sd h; epanechnikov and uniform with radius h)) is set to gaussian."},
      {"orv_morans_i", "use the weights exactly as given", "set transform none"},
      {"orv_morans_i", "leave the weights untouched", "set transform none"},
      {"orv_morans_i", "use standardised weights", "set transform row"},
      {"orv_kernel_density", "use the kernel as is", "message: kernel is one of: gaussian, epanechnikov, uniform"},
  };
  expect_plans(cases);
}

// A word that names an input, or misses its symbol by a typo, then a value, sets that input though the
// word is also a window verb; a figure named with it is still the figure.
TEST(WordsSentences, AnInputNamedLikeAWindowVerb) {
  const PageCase cases[] = {
      {"orv_web_map_tile", "zoom lvl 8", "set zoom 8"},
      {"orv_web_map_tile", "zoom level 12", "set zoom 12"},
      {"orv_web_map_tile", "zoom level fifteen for 40.7128 N 74.0060 W", "set zoom 15; set lat 40.7128; set lon -74.006"},
      {"orv_web_map_tile", "zoom into figure 2", "enlarge 2"},
      {"orv_web_map_tile", "zoom to fig 2", "enlarge 2"},
      {"orv_utm_zone", "latt 12", "set lat 12"},
  };
  expect_plans(cases);
}

// A question about a figure answers from its title; words of enlarging enlarge it; its place, number
// (in digits or words) or title words choose it.
TEST(WordsSentences, FigureQuestionsAndFullSize) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "what's in the first figure", " | Figure 1 of 4: Geodesic against rhumb line to the destination."},
      {"orv_geodesic_destination", "what does the circles figure show", " | Figure 2 of 4: Geodesic circles round the starting point."},
      {"orv_geodesic_destination", "full screen the second figure", "enlarge 2"},
      {"orv_geodesic_destination", "show me figure number 2 full size", "enlarge 2"},
      {"orv_geodesic_destination", "maximise figure 2", "enlarge 2"},
      {"orv_geodesic_destination", "make figure two full size", "enlarge 2"},
      // An ordinal after a verb of enlarging counts the figures as "the second figure" does.
      {"orv_watershed_delineation", "show figures then enlarge the second", "tab figures; enlarge 2"},
  };
  expect_plans(cases);
}

// A choice of the page written in a clause of values is set with them, where it stands; a choice wished
// for with the page's own words around it is set, not searched for.
TEST(WordsSentences, ChoicesBesideValuesAndWishes) {
  const PageCase cases[] = {
      {"orv_tissot_indicatrix", "mercator at 60 north 20 east", "set projection mercator; set lat 60; set lon 20"},
      {"orv_tissot_indicatrix", "lat 10 lon 5 on the sinusoidal", "set lat 10; set lon 5; set projection sinusoidal"},
      {"orv_geodesic_polygon_area", "I want the area on GRS80", "set ellipsoid GRS80"},
      {"orv_geodesic_polygon_area", "we need it on grs80", "set ellipsoid GRS80"},
      {"orv_tissot_indicatrix", "I'd like the mollweide", "set projection mollweide"},
      {"orv_tissot_indicatrix", "I need the equirectangular one", "set projection equirectangular"},
      // A verb of choosing, where no list of results waits for a number, wishes for a choice.
      {"orv_tissot_indicatrix", "choose sinusoidal", "set projection sinusoidal"},
      {"orv_tissot_indicatrix", "pick the mollweide", "set projection mollweide"},
      // A verb of switching sets the page's own choice named like another page; a page it has no choice
      // of is still opened.
      {"orv_tissot_indicatrix", "switch to plate carree", "set projection equirectangular"},
      {"orv_tissot_indicatrix", "switch to the web map tile", "open orvalis/orv_web_map_tile"},
      {"orv_geodesic_destination", "GRS 80 ellipsoid", "set ellipsoid GRS80"},
      {"orv_utm_zone", "set lat 5 \U0001F642", "set lat 5"},
      {"orv_utm_zone", "set lat \U0001F642", "message: \"\U0001F642\" is no value for lat: it takes a number"},
      // A choice read first keeps the value after it, not dropping it under a plan done.
      {"orv_kernel_density", "epanechnikov kernel with bandwidth 3", "set kernel epanechnikov; set bandwidth 3"},
      {"orv_kernel_density", "epanechnikov with bandwidth 3", "set kernel epanechnikov; set bandwidth 3"},
  };
  expect_plans(cases);
}

// A question answers the output its words name beside the page's own name, keeping a summary word (mean,
// total) it names; "how many" of a list of members is its length; a question no output answers lists
// the outputs instead of answering a sibling.
TEST(WordsSentences, QuestionsAnswerTheOutputTheyName) {
  const PageCase cases[] = {
      {"orv_shimbel_index", "what's the total of the Shimbel index", " | Network dispersion (sum over all nodes) (total) is ..."},
      {"orv_closest_facility", "how far on average is a node from its nearest facility",
       " | Mean distance to the nearest facility (mean_distance) is ..."},
      {"orv_p_median", "how many facilities were chosen", " | 2 in all. Chosen facility nodes (ascending) (facilities) is [2, 5]."},
      {"orv_service_area", "if the cutoff were 10 how many nodes could be reached",
       "set cutoff 10.0 | Number of nodes reached (the facility included) (count) is ..."},
      {"orv_closest_facility", "what's the total distance", "message: The page has no answer to ...(mean_distance)."},
      // The page's own name says which value when nothing else does: "seconds" is in the page's title.
      {"orv_decimal_to_dms", "how many arc seconds", " | seconds is ..."},
      {"orv_decimal_to_dms", "how many minutes", " | Whole minutes is ..."},
      // Asked of one end of a way, a value of the other end is no answer; the input of the end asked is.
      {"orv_geodesic_destination", "which way do I set off", " | azimuth (initial azimuth...) is set to 45."},
      {"orv_geodesic_destination", "which way do I arrive", " | Forward azimuth at the destination (degrees clockwise from north) (azimuth2) is ..."},
      {"orv_geodesic_destination", "which way am I heading when I leave", "message: The page has no answer to ..."},
  };
  expect_plans(cases);
}

// A text in single quotes at word boundaries is one quoted word, as in double quotes; an apostrophe inside
// a word quotes nothing.
TEST(WordsSentences, SingleQuotesAroundAName) {
  const PageCase cases[] = {
      {"orv_hillshade", "save a picture of the window as 'relief shade.png'", "screenshot \"relief shade.png\""},
      {"orv_hillshade", "save a picture of the window as \u2018my relief.png\u2019.", "screenshot \"my relief.png\""},
      // A number in quotes is the number; a text in quotes the text.
      {"orv_utm_zone", "set lat to '5'", "set lat 5"},
      {"orv_utm_zone", "set lat to \"5\"", "set lat 5"},
      // A PNG name with a verb of saving is a picture of the window.
      {"orv_utm_zone", "save the window as 'utm zone 32.png'", "screenshot \"utm zone 32.png\""},
  };
  expect_plans(cases);
  const auto typed = [](std::string_view sentence) {
    std::string text;
    for (const IntentWord& word : intent_sentence_words(sentence)) text += (text.empty() ? "" : "|") + word.typed;
    return text;
  };
  EXPECT_EQ(typed("don't use Moran's I"), "don't|use|Moran's|I");
  EXPECT_EQ(typed("call it 'a b.png' and the students' marks"), "call|it|\"|a b.png|\"|and|the|students|marks");
  EXPECT_EQ(typed("it's 'open"), "it's|open");
}

// On the start page a name that is one page's key or title in the order typed opens it; a question that
// gives no values and reads as no page it names is refused, not asked.
TEST(WordsSentences, StartPageNamesAndAdvice) {
  const PageCase cases[] = {
      {"", "dms to decimal degrees", "open orvalis/orv_dms_to_decimal"},
      {"", "decimal degrees to dms", "open orvalis/orv_decimal_to_dms"},
      {"", "moran's i", "open orvalis/orv_morans_i"},
      {"", "closest facility", "open orvalis/orv_closest_facility"},
      {"", "which projection is best for my country?", "message: \"which projection is best for my country?\" asks for no computation..."},
      // "Which page" is answered with the page's name and what of the question it gives, nothing opened.
      {"", "which page gives me the UTM zone of a point?", " | The page for that is \"Latitude and longitude to UTM...which gives the UTM zone number (1-60). Say \"open\" and its name to open it."},
      {"", "what's in the search box", " | The search box is empty."},
      // A name that is one title's own name opens it; several pages of a name are listed; a count in letters
      // is part of a description, no value; a computation without a question word is asked.
      {"", "open the mercator projection", "open orvalis/orv_mercator_forward"},
      {"", "open the mercator page", "search mercator | Several capabilities match \"mercator\"..."},
      // A bracket inside a title qualifies nothing: "Web Mercator (EPSG:3857) to latitude and longitude".
      {"", "open web mercator", "search web mercator | Several capabilities match \"web mercator\"..."},
      {"", "open an equal area projection", "search equal area projection | Several capabilities match \"equal area projection\"..."},
      // Of several pages a description fits, the one its words clearly name: a key word for word, also
      // after words of asking; a page described after "that" or "for".
      {"", "I need Moran's I", "open orvalis/orv_morans_i"},
      {"", "open the page that turns lat long into utm coordinates", "open orvalis/orv_utm_forward"},
      {"", "open the page that converts lat/lon to UTM", "open orvalis/orv_utm_forward"},
      {"", "Could you bring up the page for the Douglas-Peucker algorithm?", "open orvalis/orv_douglas_peucker_simplification"},
      {"", "frechet distance between two lines", "open orvalis/orv_discrete_frechet_distance"},
      {"", "ndvi with red 0.1 and nir 0.5", "ask ndvi with red 0.1 and nir 0.5"},
      {"", "paris 20 degrees", "message: Not understood: \"paris 20 degrees\"..."},
  };
  expect_plans(cases);
}

// A choice is named by its own whole words, wherever it stands beside values: a digit inside its name
// ("8" beside "GRS 80") is neither dropped as the choice's nor taken as the choice; "take" with a value
// is no taking away of it.
TEST(WordsSentences, ChoicesNamedByTheirWholeWords) {
  const PageCase cases[] = {
      {"orv_sinusoidal_forward", "GRS80 8", "message: Not understood: \"GRS80 8\"..."},
      {"orv_sinusoidal_forward", "WGS 84 4", "message: Not understood: \"WGS 84 4\"..."},
      {"orv_sinusoidal_forward", "lat 8 on GRS 80", "set lat 8; set ellipsoid GRS80"},
      {"orv_sinusoidal_forward", "lat 8 lon 0 GRS 80", "set lat 8; set lon 0; set ellipsoid GRS80"},
      {"orv_sinusoidal_forward", "use the GRS 80 ellipsoid at lat 8", "set ellipsoid GRS80; set lat 8"},
      {"orv_sinusoidal_forward", "set lat 8 and use GRS 80", "set lat 8; set ellipsoid GRS80"},
      {"orv_radii_of_curvature", "take latitude 0.8", "set lat 0.8"},
      {"orv_radii_of_curvature", "take 5 off the latitude", "set lat 40"},
  };
  expect_plans(cases);
}

// The choices a clause leaves behind ("rather than X or Y", "not X") are the comparison's other side,
// never a value: on the kriging page "exponential" and "gaussian" also name the range.
TEST(WordsSentences, TheOtherSideOfAComparisonIsNoValue) {
  const PageCase cases[] = {
      {"orv_ordinary_kriging", "the spherical one rather than the exponential one", "set model spherical"},
      {"orv_ordinary_kriging", "use spherical rather than gaussian or exponential", "set model spherical"},
      {"orv_ordinary_kriging", "spherical, not gaussian or exponential", "set model spherical"},
      {"orv_ordinary_kriging", "spherical rather than gaussian with range 3", "set model spherical; set range 3"},
      {"orv_kernel_density", "go with epanechnikov instead of the gaussian or uniform one", "set kernel epanechnikov"},
      // Two things compared ask how many times one is the other: the page's one quotient that names them,
      // never the figure a size word and "the second one" would name; nothing else is guessed.
      {"orv_rank_size_rule", "how much bigger is the top city than the second one",
       " | Largest / second largest population (primacy) is 2.15385."},
      {"orv_rank_size_rule", "how much bigger is the top city than the smallest", "message: The page has no answer to ..."},
  };
  expect_plans(cases);
}

// A question about what the user gave answers from the inputs, never with an output of a like name; an
// input it does not find is said so, with the inputs.
TEST(WordsSentences, QuestionsAboutWhatWasGiven) {
  const PageCase cases[] = {
      {"orv_transverse_mercator_forward", "what k0 did they put in", " | k0 (scale factor on the central meridian) is set to 0.9996012717."},
      {"orv_two_step_floating_catchment", "which supply nodes are in the inputs", " | supply_nodes (nodes with a service site) is set to [1, 3]."},
      {"orv_line_of_sight_profile", "how high is the observer in the inputs", " | observer_height (eye height above the ground) is set to 2 m."},
      {"orv_transverse_mercator_forward", "what zone was entered", "message: No input of this page is called \"zone\"; its inputs are lat, lon, lat0, lon0, k0, ellipsoid, FE, FN"},
      // "give", "remind me", "at the moment": other words of giving and asking.
      {"orv_hillshade", "what azimuth did I give it", " | sun_azimuth (sun azimuth, clockwise from north (decimal degrees)) is set to 315."},
      {"orv_look_angles", "what latitude did I give the observer?", " | lat0 (observer latitude (decimal degrees)) is set to 40."},
      {"orv_hillshade", "what altitude did I give the sun", " | sun_altitude (sun altitude above the horizon (decimal degrees)) is set to 45."},
      {"orv_ground_sample_distance", "remind me what focal length I entered", " | focal_length (focal length) is set to 0.0088 m."},
      {"orv_hillshade", "remind me of the cell size", " | cell_size (cell size) is set to 5 m."},
      {"orv_transverse_mercator_forward", "what's k0 at the moment", " | k0 (scale factor on the central meridian) is set to 0.9996012717."},
  };
  expect_plans(cases);
}

// An idiom of starting afresh resets the page; a picture asked for on the clipboard, which takes the
// answer's text only, is refused whole with what the window can do; a picture made bigger is enlarged.
TEST(WordsSentences, IdiomsOfResetAndPicturesOnTheClipboard) {
  const PageCase cases[] = {
      {"orv_huff_model", "all over again from scratch", "reset"},
      {"orv_huff_model", "we're back at square one", "reset"},
      {"orv_huff_model", "start over from the very beginning", "reset"},
      // "from the top" and "the beginning" alone name a place on the page, never the worked example.
      {"orv_huff_model", "go to the beginning of the explanation", "scroll explanation top"},
      {"orv_huff_model", "explanation tab, from the top", "tab explanation; scroll explanation top"},
      {"orv_huff_model", "start from the top", "reset"},
      // The page as it was when opened is its worked example.
      {"orv_ground_sample_distance", "set it back to how it was when I opened it", "reset"},
      {"orv_geodesic_destination", "make it like it was originally", "reset"},
      {"orv_ground_sample_distance", "set it back to how it was", "message: Not understood: ..."},
      // Every value put back, with no earlier state said, is the worked example too.
      {"orv_empirical_semivariogram", "put everything back and then enlarge figure 2", "reset; enlarge 2"},
      {"", "open top of atmosphere reflectance", "open orvalis/orv_toa_reflectance"},
      // A size word makes a figure bigger, not a picture file; a number after the verb names the figure.
      {"orv_d8_flow_direction", "make the first picture big", "enlarge 1"},
      {"orv_d8_flow_direction", "enlarge number 2", "enlarge 2"},
      {"orv_d8_flow_direction", "make a picture of the window", "screenshot screenshot.png"},
      {"orv_huff_model", "copy the plot", "message: the window copies only the answer's text..."},
      {"orv_huff_model", "the third figure onto the clipboard please", "message: the window copies only the answer's text..."},
      {"orv_huff_model", "put the answer on the clipboard", "copy answer"},
  };
  expect_plans(cases);
}

// On the start page a capability described without a verb and without values opens its page when one
// page fits the words, and lists the pages when several do; words no page holds are not opened.
TEST(WordsSentences, DescribedCapabilitiesOpenTheirPage) {
  const PageCase cases[] = {
      {"", "the slippy map tile a point is in", "open orvalis/orv_web_map_tile"},
      {"", "hot spot analysis Gi*", "open orvalis/orv_local_getis_ord_gi"},
      {"", "the midpoint of a geodesic", "open orvalis/orv_geodesic_midpoint"},
      // The page going the other way (latitude and longitude to UTM) is no longer among those that fit.
      {"", "UTM coordinates back to latitude and longitude", "open orvalis/orv_utm_inverse"},
      {"", "tell me a joke about maps", "message: Not understood..."},
      // Asked as where a page is, how to do something, or by another name the search knows.
      {"", "where's the slippy map tile calculator?", "open orvalis/orv_web_map_tile"},
      {"", "how do I find the catchment that drains to an outlet", "open orvalis/orv_watershed_delineation"},
      {"", "Zipf's law for city sizes", "open orvalis/orv_rank_size_rule"},
      {"", "normalized burn ratio", "open orvalis/orv_water_burn_built_indices"},
      {"", "aim a dish at a satellite: azimuth and elevation", "open orvalis/orv_look_angles"},
      {"", "find the 2SFCA accessibility", "open orvalis/orv_two_step_floating_catchment"},
      {"", "convert ECEF to geodetic", "open orvalis/orv_ecef_to_geodetic"},
      {"", "convert dms to decimal", "open orvalis/orv_dms_to_decimal"},
      {"", "I want to turn a geohash back into coordinates", "open orvalis/orv_geohash_decode"},
      // Nothing opened the other way round, nor for words no page is about; the page going the way asked
      // is found by what its catalog says it gives (geodetic latitude and longitude).
      {"", "convert ECEF to lat and lon", "open orvalis/orv_ecef_to_geodetic"},
      {"", "convert lat and lon to ECEF", "open orvalis/orv_geodetic_to_ecef"},
      {"", "what's the weather in Paris tomorrow", "message: Not understood..."},
      {"", "what's the population of Tokyo", "message: Not understood..."},
      // A value or a choice beside the page's name is set on the page opened, or nothing is opened:
      // never an open reported done with the value dropped.
      {"", "open tissot's indicatrix sinusoidal", "open orvalis/orv_tissot_indicatrix; set projection sinusoidal"},
      {"", "go to Tissot's indicatrix and choose sinusoidal", "open orvalis/orv_tissot_indicatrix; set projection sinusoidal"},
      {"", "decode the geohash u33dc0", "open orvalis/orv_geohash_decode; set geohash u33dc0"},
      {"", "open 2sfca", "open orvalis/orv_two_step_floating_catchment"},
      // A hemisphere's letter against a number makes a coordinate, not a name: the question is asked.
      {"", "what utm zone is 60.39N 5.32E in", "ask what utm zone is 60.39N 5.32E in"},
      // After a verb of opening, a page named by what the catalog says of it (what it is for, what it gives
      // by symbol and meaning), from another page too; a word of when is none of the name.
      {"", "take me to the page that turns ECEF xyz back into lat/lon", "open orvalis/orv_ecef_to_geodetic"},
      {"orv_utm_forward", "switch to the utm to lat/long converter", "open orvalis/orv_utm_inverse"},
      {"orv_vegetation_indices", "open the burn severity index", "open orvalis/orv_water_burn_built_indices"},
      // A verb that may mean the open page's parts leaves it for the other page only where the words speak
      // of no part of this one.
      {"orv_vegetation_indices", "i want the burn severity index", "open orvalis/orv_water_burn_built_indices"},
      {"orv_vegetation_indices", "i want the burn index from nir",
       "message: nothing on this page is called \"burn index from nir\"; to leave it for Water, moisture, burn ..."},
      {"orv_segregation_evenness", "bring up zipf's law for city sizes", "open orvalis/orv_rank_size_rule"},
      {"orv_brightness_temperature", "now open the gsd calculator", "open orvalis/orv_ground_sample_distance"},
      {"orv_local_getis_ord_gi", "open Moran's I instead", "open orvalis/orv_morans_i"},
      {"", "I want the dog-walking distance between two GPS tracks", "open orvalis/orv_discrete_frechet_distance"},
      // On a capability page too, words that describe another page open it where one other page fits them,
      // never the one open; several pages listed are no answer there.
      {"orv_ordinary_kriging", "semivariogram from my samples", "open orvalis/orv_empirical_semivariogram"},
      {"orv_spatial_lag", "join count stats for a black/white map please", "open orvalis/orv_join_counts"},
      {"orv_gravity_accessibility", "how accessible are GPs, two step floating catchment",
       "open orvalis/orv_two_step_floating_catchment"},
      {"orv_morans_i", "where's the page for hot spots, getis ord gi*", "open orvalis/orv_local_getis_ord_gi"},
      {"orv_tissot_indicatrix", "pick one of the equal-area ones", "message: which projection? projection is one of: ..."},
      // Without a verb too, a page named by what the catalog says of it; on another page as well.
      {"orv_spatial_lag", "dog walking distance between two gps tracks", "open orvalis/orv_discrete_frechet_distance"},
      // Led by a verb, or asking between two readings, words speak of the page open: no other page opens,
      // though another's catalog holds them (an azimuth "leaves" the start point; a pattern "clustered or
      // dispersed").
      {"orv_albers_equal_area_forward", "leave the ellipsoid alone", "message: Not understood..."},
      {"orv_morans_i", "clustered or dispersed", "message: Not understood..."},
      {"orv_mercator_forward", "the map where every great circle comes out as a straight line",
       "open orvalis/orv_gnomonic_forward"},
      {"orv_rank_size_rule", "doctors per head within reach, the 2SFCA thing",
       "open orvalis/orv_two_step_floating_catchment"},
      // "I've got A and want B" goes from A to B as "A to B" does.
      {"orv_web_mercator_forward", "I've got EPSG:3857 x and y and want lat lon back", "open orvalis/orv_web_mercator_inverse"},
      // After a verb that plainly opens, a description is no figure's name.
      {"orv_p_median", "open the one about which store shoppers are likely to pick", "open orvalis/orv_huff_model"},
      // A word of the description is held by its stem: "draining" of cells that drain to an outlet, which
      // a page of cells draining through each cell holds fewer words of.
      {"", "I want the upstream area draining to an outlet cell", "open orvalis/orv_watershed_delineation"},
      // Asking where to do something asks for the page that does it, from a page too; a question of where
      // on the open page is read there.
      {"orv_decimal_to_dms", "where do i work out how fast population density drops away from the city centre?",
       "open orvalis/orv_density_gradient"},
      {"", "where can we fit Clark's model to densities at distances from the centre", "open orvalis/orv_density_gradient"},
      {"orv_geodesic_destination", "where can i change the ellipsoid?", "message: The page has no answer to ..."},
      {"orv_utm_zone", "where can i see the central meridian?", "message: The page has no answer to ..."},
      // Steps led by a verb of opening are steps, never one question for the model.
      {"", "open the ECEF to lat lon converter, set X to 1115 km, Y 4844 km and Z 3983 km, then compute",
       "open orvalis/orv_ecef_to_geodetic; set X 1115 km; set Y 4844 km; set Z 3983 km; compute"},
  };
  expect_plans(cases);
}

// A value after words that name an input by its meaning and a verb of being is a set; a word of height
// after the value names the height among the inputs those words name.
TEST(WordsSentences, AValueStatedOfAnInputByItsMeaning) {
  const PageCase cases[] = {
      {"orv_look_angles", "the target flies 11 km up", "set h 11 km"},
      {"orv_look_angles", "the observer is 250 m high", "set h0 250 m"},
      {"orv_line_of_sight_profile", "the observer is 6 ft tall", "set observer_height 6 ft"},
      {"orv_look_angles", "the target is 11 km from here", "message: Not understood..."},
      // Names and values in a row, a name misspelt: not this form, read on with the typo mended.
      {"orv_utm_zone", "lattitude 61.2 longitude 4.9", "set lat 61.2; set lon 4.9"},
      {"orv_rhumb_line_destination", "azimuth 210 distnace 40 km", "set bearing 210; set distance 40 km"},
  };
  expect_plans(cases);
}

// A clause not understood is quoted as the user typed it, not as the values were read into it.
TEST(WordsSentences, UnreadClausesQuotedAsTyped) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "set the scale to 1:25 000 and then compute", "compute ! Not understood: \"set the scale to 1:25 000\""},
      {"orv_map_scale_ground_distance", "put scale 1:25 000 on the map and then compute", "compute ! Not understood: \"put scale 1:25 000 on the map\""},
  };
  expect_plans(cases);
}


// A value whose unit fits one input of the page is placed by its kind, also after "it" with nothing set
// yet; two points written with a comma each go to the page's two points in order.
TEST(WordsSetValues, UnitsAndPointsPlaceTheirValues) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "make it 250 miles", "set distance 250 mi"},
      {"orv_rhumb_line_destination", "make it 40 nautical miles", "set distance 74080 m"},
      {"orv_geodesic_destination", "set it to 20 km", "set distance 20 km"},
      // Three lengths on the page: "it" stays a question.
      {"orv_ground_sample_distance", "make it 300 m", "message: which input? The inputs are pixel_pitch, focal_length, altitude, pixels"},
      {"orv_geodesic_destination", "head 90 degrees and go 20 km", "set azimuth 90; set distance 20 km"},
      {"orv_geodesic_destination", "start at 35.68, 139.69, head 270 degrees and go 500 km",
       "set lat1 35.68; set lon1 139.69; set azimuth 270; set distance 500 km"},
      {"orv_geodesic_midpoint", "from 48.85, 2.35 to 55.75, 37.62", "set lat1 48.85; set lon1 2.35; set lat2 55.75; set lon2 37.62"},
      {"orv_rhumb_line_inverse", "go from 40.64, -73.78 to 51.47, -0.45", "set lat1 40.64; set lon1 -73.78; set lat2 51.47; set lon2 -0.45"},
      {"orv_rhumb_line_inverse", "from Cape Town (33.92 S, 18.42 E) to Perth (31.95 S, 115.86 E)",
       "set lat1 -33.92; set lon1 18.42; set lat2 -31.95; set lon2 115.86"},
      {"orv_orthographic_forward", "centre it on 10, 20", "set lat0 10; set lon0 20"},
      // A list input takes its numbers as before.
      {"orv_quadrat_test", "set x to 1, 2, 3", "set x 1, 2, 3"},
  };
  expect_plans(cases);
}

// Words that throw away what the user typed put back the worked example: the window keeps no history,
// so only the whole of the edits goes; one change named, or a word that means something else, stays
// refused.
TEST(WordsScreenQuestions, DiscardingTheEditsResets) {
  const PageCase cases[] = {
      {"orv_hillshade", "undo all my changes", "reset"},
      {"orv_hillshade", "clear my edits", "reset"},
      {"orv_hillshade", "reset the page", "reset"},
      {"orv_hillshade", "throw away my changes", "reset"},
      {"orv_hillshade", "discard everything I entered", "reset"},
      {"orv_dms_to_decimal", "wipe it and start from the example again", "reset"},
      {"orv_service_area", "forget what I typed, use the original values", "reset"},
      {"orv_hillshade", "undo just the last edit, keep the others", "message: the window keeps no history to undo..."},
      {"orv_hillshade", "undo that", "message: the window keeps no history to undo..."},
      {"orv_hillshade", "wipe the disk", "message: \"wipe\" is not something this app does..."},
      {"orv_hillshade", "remove it", "message: \"remove\" is not something this app does..."},
      {"orv_hillshade", "forget it", "message: Not understood..."},
  };
  expect_plans(cases);
}

// Choices and values wished for in other words, stated of the page, or with words after the value that
// only name its input again.
TEST(WordsSetValues, WishesStatementsAndNamesAfterTheValue) {
  const PageCase cases[] = {
      {"orv_tissot_indicatrix", "try the sinusoidal one", "set projection sinusoidal"},
      {"orv_tissot_indicatrix", "let's try mercator", "set projection mercator"},
      {"orv_tissot_indicatrix", "how about mollweide?", "set projection mollweide"},
      {"orv_tissot_indicatrix", "what about plate carrée?", "set projection equirectangular"},
      {"orv_tissot_indicatrix", "go back to mollweide", "set projection mollweide"},
      {"orv_quadrat_test", "back to 3 rows", "set ny 3"},
      {"orv_gearys_c", "use the weights just as they are", "set transform none"},
      {"orv_morans_i", "keep the weights exactly as they are", "set transform none"},
      {"orv_local_getis_ord_gi", "plain Gi, not the star version", "set statistic gi"},
      {"orv_local_getis_ord_gi", "gi not the star one", "set statistic gi"},
      {"orv_decimal_to_dms", "that one's a latitude", "set axis latitude"},
      {"orv_decimal_to_dms", "decimal -33.9 it's a latitude", "set decimal -33.9; set axis latitude"},
      {"orv_decimal_to_dms", "decimel 123.456 its a longitude", "set decimal 123.456; set axis longitude"},
      {"orv_knn_weights", "k = 3 neigbours", "set k 3"},
      {"orv_knn_weights", "k is 4 neighbours", "set k 4"},
      {"orv_toa_reflectance", "day 100 of the year", "set doy 100"},
      {"orv_ground_sample_distance", "altitude 120 m above the ground", "set altitude 120 m"},
      // A text input takes the word after its name, linked or not.
      {"orv_geohash_decode", "set geohash u33dc0", "set geohash u33dc0"},
      {"orv_geohash_decode", "set the geohash = u33dc0", "set geohash u33dc0"},
      // Words after the value that name something else stay unread.
      {"orv_knn_weights", "k = 3 kilograms", "message: Not understood: \"k = 3 kilograms\". ..."},
      {"orv_tissot_indicatrix", "what about the scale factor?", "message: ..."},
  };
  expect_plans(cases);
}

// Questions about the answer written as people write them: a verb of lying or falling around the value,
// "how" and an adjective of its kind, a kind of number called by another kind's name, the unit asked
// after a comma; questions about the inputs: two inputs of one name asked in the plural, and a choice
// asked as on or off. A value named by only part of the words is no answer where an input holds them all.
TEST(WordsScreenQuestions, ValuesAndInputsAskedAsPeopleWriteThem) {
  const PageCase cases[] = {
      {"orv_utm_zone", "which zone does that fall in?", " | UTM zone number (1-60) (zone) is 30."},
      {"orv_utm_zone", "which band does the point land in", " | Latitude band letter (C-X) (band) is U."},
      {"orv_brightness_temperature", "how hot is it in kelvin", " | Brightness temperature (T) is 306.174 K."},
      {"orv_brightness_temperature", "how warm is it in celsius", " | Brightness temperature (T) is 33.024 °C."},
      // Two units asked between: the value in the unit the page gives it.
      {"orv_brightness_temperature", "kelvin or celsius??", " | Brightness temperature (T) is 306.174 K."},
      // What the values are of, pointed at, says which data, not which value.
      {"orv_segregation_evenness", "dissimilarity index for these tracts?", " | Index of dissimilarity D (dissimilarity) is 0.625477."},
      // A count spelt out that the page's own input holds says which things; one it does not is no guess.
      {"orv_p_median", "where should the two facilities go", " | Chosen facility nodes (ascending) (facilities) is [2, 5]."},
      {"orv_p_median", "where should the three facilities go", "message: The page has no answer to ..."},
      // A scale asked as one to what: the value whose meaning writes that ratio.
      {"orv_map_scale_from_distances", "so the map is 1 to what?", " | Scale denominator S (scale 1 : S) (scale) is 50,000."},
      {"orv_polygon_compactness", "how compact is it by Polsby-Popper?", " | 4 pi A / P^2 (polsby_popper) is 0.76937."},
      {"orv_polygon_compactness", "how compact is it by reock", " | Area / area of the minimum enclosing circle (reock) is 0.611155."},
      {"orv_nearest_neighbour_index", "what's the nearest neighbour ratio", " | Nearest-neighbour index (observed over expected mean distance) (R) is 0.885438."},
      {"orv_parallel_arc", "how long is that stretch of the parallel, in km?", " | Arc length along the parallel (distance) is 55.8 km."},
      {"orv_parallel_arc", "what's the radius, in miles", " | Radius of the parallel N cos(phi) (radius) is 1986.59 mi."},
      {"orv_hillshade", "where's the sun coming from", " | sun_azimuth (sun azimuth, clockwise from north (decimal degrees)) is set to 315."},
      {"orv_lambert_conformal_conic_forward", "what are the standard parallels", " | lat1 (first standard parallel (decimal degrees)) is set to 33. lat2 (second standard parallel (decimal degrees)) is set to 45."},
      {"orv_albers_equal_area_forward", "what is the standard parallel", "message: The page has no answer to \"what is the standard parallel\"..."},
      {"orv_line_of_sight_profile", "is curvature turned on?", " | curvature (none, or the drop d^2 (1 - k)/(2R) with R = 6371 km and k = 0.13) is set to none."},
      {"orv_gearys_c", "is the transform switched on?", " | transform (row-standardize the weights (row) or use them as given (none)) is set to row."},
      // An input spelled by its symbol is asked before a value whose meaning mentions it.
      {"orv_service_area", "what's the cutoff", " | cutoff (maximum network distance or travel time) is set to 6."},
      {"orv_service_area", "how big is the cutoff right now?", " | cutoff (maximum network distance or travel time) is set to 6."},
      {"orv_service_area", "which nodes are within the cutoff", " | Nodes within the cutoff (ascending) (reachable) is [0, 1, 2, 3]."},
      {"orv_geodesic_destination", "what's the final azimuth", " | Forward azimuth at the destination...45.8325."},
      // The tile is its column and row; its quadkey is something of the tile.
      {"orv_web_map_tile", "which tile is it", " | Tile column (0 just east of 180°) (tile_x) is 512. Tile row (from the north edge) (tile_y) is 337."},
      {"orv_slope_aspect_horn", "how steep is it in degrees", " | Slope (degrees) (slope_deg) is 43.3317 deg."},
      {"orv_rank_size_rule", "primacy ratio please", " | Largest / second largest population (primacy) is 2.15385."},
      {"orv_vegetation_indices", "wats the ndvi", " | (NIR - R)/(NIR + R) (NDVI) is 0.698113."},
      {"orv_dms_to_decimal", "and in radians", " | Signed decimal degrees (decimal) is 0.898447 rad."},
      // A yes-or-no question stands aside for the question after it that answers it with a value.
      {"orv_nearest_neighbour_index", "is it clustered? whats R", " | Nearest-neighbour index (observed over expected mean distance) (R) is 0.885438."},
      {"orv_water_burn_built_indices", "is there water here? what's the NDWI", " | (G - NIR)/(G + NIR) (NDWI) is 0.454545."},
      // So does a question of one thing or another, and a yes-or-no question ends at its mark before a
      // question said without a question word.
      {"orv_nearest_neighbour_index", "clustered or dispersed? what's R",
       " | Nearest-neighbour index (observed over expected mean distance) (R) is 0.885438 (R < 1 clustered, R > 1 dispersed). "
       "Nearest-neighbour index (observed over expected mean distance) (R) is 0.885438."},
      // One thing or another, where a value's meaning explains one of the two by its sign.
      {"orv_terrain_curvature", "convex or concave at the centre?", " | Total curvature..."},
      {"orv_quadrat_test", "is the pattern random? chi square and p", " | Chi-square statistic (chi2) is 0.4. Upper-tail p-value (p_value) is 0.940242."},
      {"orv_water_burn_built_indices", "is the NDBI negative", " | (SWIR1 - NIR)/(SWIR1 + NIR) (NDBI) is ..."},
      // The result by another name or form: a follow-up by its meaning word, a pronoun in another unit, a
      // short form of a word of its meaning, its symbol's raised power, a name the title gives in brackets.
      {"orv_auxiliary_latitudes", "and the conformal one?", " | Conformal latitude (degrees) (conformal) is 44.8..."},
      {"orv_brightness_temperature", "what is that in celsius?", " | Brightness temperature (T) is 33.024 °C."},
      {"orv_geodesic_polygon_area", "give me the area in square kilometres", " | Enclosed area on the ellipsoid (area) is 12308... km\u00b2."},
      {"orv_mgrs_encode", "what's the grid ref?", " | MGRS reference (no spaces) (mgrs) is 32UNA7166639109."},
      {"orv_utm_inverse", "lat long?", " | Latitude (degrees) (lat) is 33.5869. Longitude (degrees) (lon) is -114.852."},
      {"orv_web_mercator_inverse", "where is that in lat/long", " | Latitude (degrees) (lat) is 52.2. Longitude (degrees) (lon) is 0.12."},
      {"orv_trend_surface", "how good is the fit, R²?", " | Coefficient of determination (r_squared) is 0.99872."},
      {"orv_detour_index", "what's the circuity", " | Network / straight-line distance (>= 1) (detour_index) is 1.4."},
      // A value the page gives is no input given to it; the unit asked of an input is the input's.
      {"orv_mercator_inverse", "which latitude does that give", " | Latitude (degrees) (lat) is 53.276..."},
      // The noun after "which" names what is asked: one that names nothing of the page is no question
      // about the value the other words name.
      {"orv_mgrs_encode", "which datum is this grid ref on", "message: The page has no answer to \"which datum is this grid ref on\": it shows MGRS reference (no spaces) (mgrs)."},
      // "Which way" asks a direction; "gimme" is "give me".
      {"orv_slope_aspect_horn", "which way does the slope face", " | Aspect: downslope direction clockwise from north (none for a flat window) (aspect_deg) is 327.995."},
      {"orv_web_map_tile", "gimme the quadkey", " | Quadkey of the tile (quadkey) is 1202020002."},
      // The words after "do" or "does" say who has the value and how, where they name no input.
      {"orv_utm_forward", "which zone does this point fall in?", " | UTM zone number (1-60) (zone) is 30."},
      {"orv_rhumb_line_inverse", "what bearing do i hold the whole way", " | Constant bearing (degrees clockwise from north) (bearing) is 30.4064."},
      {"orv_utm_inverse", "what lat long does that come out as", " | Latitude (degrees) (lat) is 33.5869. Longitude (degrees) (lon) is -114.852."},
      {"orv_geodesic_destination", "what azimuth does it start with", " | azimuth (initial azimuth...is set to 45."},
      {"orv_toa_reflectance", "what unit does the radiance take", " | radiance (at-sensor spectral radiance (W/(m^2 sr um))) is set to ..."},
      // Words that ask nothing before the question word, the question word last, the pronoun before "to me";
      // a yes-or-no question of the answer's unit; a word the purpose reads a value by; the hectare.
      {"orv_density_gradient", "at what distance does the density drop by half", " | Distance over which density halves...(half_distance) is 4.16598."},
      {"orv_vegetation_indices", "and the EVI comes out at what", " | 2.5 (NIR - R)/(NIR + 6R - 7.5B + 1) (EVI) is 0.567485."},
      {"orv_brightness_temperature", "is that in kelvin? give it to me in celsius", " | Brightness temperature (T) is 306.174 K. Brightness temperature (T) is 33.024 °C."},
      {"orv_nearest_neighbour_index", "clustered or not? give me R", " | Nearest-neighbour index (observed over expected mean distance) (R) is 0.885438 (R < 1 clustered, R > 1 dispersed)..."},
      // A value of the open page named with a unit is asked, though another page's name holds the words.
      {"orv_watershed_delineation", "catchment area in hectares?", " | Catchment area is 0.16 ha."},
      // "how many <unit>": the unit counted is the unit asked, of the value named or of the answer.
      {"orv_geodesic_polygon_area", "how many km2 is the area", " | Enclosed area on the ellipsoid (area) is 12308.8 km²."},
      {"orv_geodesic_midpoint", "how many km is it", " | Length of the geodesic between the two points (distance) is 5585.81 km."},
      {"orv_quadrat_test", "how many quadrats", " | Count of each quadrat, row by row from the south-west (counts) is [3, 3, 2, 2]."},
  };
  expect_plans(cases);
}

// A question about the whole answer asks for its explanation; one about a value of it does not.
TEST(WordsScreenQuestions, WhatTheAnswerMeans) {
  const PageCase cases[] = {
      {"orv_morans_i", "what does all this mean?", "tab explanation"},
      {"orv_morans_i", "what do these numbers mean", "tab explanation"},
      {"orv_morans_i", "what does the result tell me", "tab explanation"},
      {"orv_morans_i", "what does k0 mean", "message: ..."},
      {"orv_radii_of_curvature", "what does N mean here", " | N is the prime-vertical radius of curvature; here it is ... m."},
      // Something asked of a value that no value of the page is: the values are named, not the one asked about.
      {"orv_ordinary_kriging", "how robust is the estimate", "message: No value of this page says how robust the estimate is: ...kriging variance (variance)."},
      // Uncertainty is a variance or an error: of the value named, where the page gives one.
      {"orv_ordinary_kriging", "how uncertain is the estimate", " | Kriging variance is 0.877..."},
      // An adjective of degree asks how much of the value named there is.
      {"orv_tissot_indicatrix", "how bad is the angular distortion", " | Maximum angular distortion (degrees) (omega) is 48.6984."},
  };
  expect_plans(cases);
}

// Going back to a value or a choice sets it; going back to a tab or to the example stays what it was.
TEST(WordsScreenQuestions, GoingBackToAValueSetsIt) {
  const PageCase cases[] = {
      {"orv_tissot_indicatrix", "go back to mollweide", "set projection mollweide"},
      {"orv_quadrat_test", "back to 2 columns", "set nx 2"},
      {"orv_quadrat_test", "return to 3 rows", "set ny 3"},
      {"orv_tissot_indicatrix", "go back to the inputs", "tab inputs"},
      {"orv_tissot_indicatrix", "go back to the example", "reset"},
      {"orv_quadrat_test", "back to the weather", "message: Not understood..."},
  };
  expect_plans(cases);
}

// A range fills a pair of inputs: after their shared name without "from", or, with "from", the page's one
// pair numbered 1 and 2; "the equator" is latitude 0 and "up to" its other end.
TEST(WordsSetValues, RangesFillTheirPair) {
  const PageCase cases[] = {
      {"orv_graticule_cell_area", "latitudes 10 to 11 and longitudes 20 to 21", "set lat1 10; set lat2 11; set lon1 20; set lon2 21"},
      {"orv_graticule_cell_area", "longitudes -5 to 5", "set lon1 -5; set lon2 5"},
      {"orv_meridian_arc", "measure from the equator up to 45 degrees", "set lat1 0; set lat2 45"},
      {"orv_meridian_arc", "from the equator to 60 degrees", "set lat1 0; set lat2 60"},
      {"orv_meridian_arc", "go from 30 up to 50", "set lat1 30; set lat2 50"},
      // "between ... and" is a range; a hemisphere after one says which pair it fills.
      {"orv_meridian_arc", "between 40 and 50 degrees on grs80", "set lat1 40; set lat2 50; set ellipsoid GRS80"},
      {"orv_graticule_cell_area", "cell from 10 to 20 N and 30 to 40 E", "set lat1 10; set lat2 20; set lon1 30; set lon2 40"},
      {"orv_graticule_cell_area", "between 10 and 20 N", "set lat1 10; set lat2 20"},
      // Two pairs on the page and no name: which one is not said.
      {"orv_graticule_cell_area", "from 10 to 20", "message: Not understood: \"from 10 to 20\". ..."},
      {"orv_utm_zone", "latitude 10 to 11", "message: Not understood: \"latitude 10 to 11\". ..."},
  };
  expect_plans(cases);
}

// A height stated of a thing: flying or orbiting says height as "up" does, a craft seen from the page's
// observer is its target, and "the target's" is "the target is".
TEST(WordsSetValues, HeightsStatedOfAThing) {
  const PageCase cases[] = {
      {"orv_ground_sample_distance", "the drone flies at 400 ft", "set altitude 400 ft"},
      {"orv_ground_sample_distance", "the uav is flying at 120 m", "set altitude 120 m"},
      {"orv_look_angles", "satellite is at 20200 km up", "set h 20200 km"},
      {"orv_look_angles", "the plane flies at 11000 m", "set h 11000 m"},
      {"orv_look_angles", "the satellite orbits at 35786 km", "set h 35786 km"},
      {"orv_line_of_sight_profile", "the target's 15 feet tall", "set target_height 15 ft"},
      {"orv_line_of_sight_profile", "the observer's 1.8 m tall", "set observer_height 1.8 m"},
      // No word of height: three lengths on the page, none chosen, each named in the question back.
      {"orv_ground_sample_distance", "the drone is 400 ft",
       "message: which input takes 400 ft: pixel_pitch (detector pixel pitch) or focal_length (focal length) or "
       "altitude (height above the ground)? ..."},
  };
  expect_plans(cases);
}

// One value beside words that say what an input is, without its name or a verb: the input whose meaning
// the words share most takes it (a craft is the observer's target, "my" the observer, "altitude" and
// "up" a height, an ordinal a whole number); a tie asks which, and a place or a relation after the value
// ("from here", "on the map") or a word where the unit goes that names nothing leaves it unread.
TEST(WordsSetValues, AValueBesideWordsOfAnInputsMeaning) {
  const PageCase cases[] = {
      {"orv_look_angles", "satellite altitude 35 786 km", "set h 35786 km"},
      {"orv_look_angles", "my antenna is 35 m up", "set h0 35 m"},
      // The subject before the first value is the subject of a later stretch led by a preposition.
      {"orv_look_angles", "the satellite sits at 35,786 km over 0 N 20 W", "set h 35786 km; set lat 0; set lon -20"},
      {"orv_look_angles", "the dish is 35 m up", "message: which input takes 35 m: h0 (observer ellipsoidal height) or "
                                                 "h (target ellipsoidal height)? Name it by its symbol (\"set h0 to 35\")"},
      {"orv_ground_sample_distance", "we fly the drone at 400 ft", "set altitude 400 ft"},
      // A thing the page's explanation names just before an input measures it ("a lens of focal length").
      {"orv_ground_sample_distance", "we're flying at 400 ft with an 8.8mm lens", "set altitude 400 ft; set focal_length 8.8 mm"},
      {"orv_ground_sample_distance", "with an 8.8 mm tripod", "message: which input takes 8.8 mm: ..."},
      // A noun after a measured value names the input of its unit that the noun's meaning fits, not a count.
      {"orv_ground_sample_distance", "drone flying at 90 m with an 8.8 mm lens, 2.4 um pixels, 5472 of them across",
       "set altitude 90 m; set focal_length 8.8 mm; set pixel_pitch 2.4 um; set pixels 5472"},
      {"orv_line_of_sight_profile", "the target is a 60 ft mast", "set target_height 60 ft"},
      {"orv_enu_to_geodetic", "east offset is minus 2.5 km", "set e -2.5 km"},
      {"orv_map_scale_ground_distance", "it's a 1/50,000 map", "set scale 50000"},
      {"orv_geohash_encode", "I want 7 characters of precision", "set precision 7"},
      {"orv_service_area", "start from node 2", "set source 2"},
      {"orv_trend_surface", "fit a second order surface", "set order 2"},
      // The one text input of a page takes a word beside words of the page's title.
      {"orv_geohash_decode", "decode u33dc0", "set geohash u33dc0"},
      {"orv_geohash_decode", "decode the geohash gcpvj", "set geohash gcpvj"},
      {"orv_geohash_decode", "decode it", "message: Not understood: ..."},
      {"orv_look_angles", "the satellite is 20200 km away", "message: Not understood: ..."},
      // A point beside the value is values too: never the one set and the point dropped; a name that
      // fits a choice and a number input names the number's.
      {"orv_kernel_density", "evaluate at (3, 4) with h=2.5", "set px 3; set py 4; set bandwidth 2.5"},
      {"orv_kernel_density", "at (2, 2) with frobs 1.5", "message: Not understood: ..."},
      // Values before "at" are not a place to drop, and an input's name before its value is no figure verb:
      // a point and what follows it are read each alone.
      {"orv_web_map_tile", "52.37N 4.9E at zoom 12", "set lat 52.37; set lon 4.9; set zoom 12"},
      {"orv_web_map_tile", "52.37N 4.9E zoom 12", "set lat 52.37; set lon 4.9; set zoom 12"},
      {"orv_geodesic_destination", "from 35.68, 139.69 go 1000 km at azimuth 270",
       "set lat1 35.68; set lon1 139.69; set distance 1000 km; set azimuth 270"},
      {"orv_geodesic_destination", "from 35.68 N 139.69 E go 1000 km", "set lat1 35.68; set lon1 139.69; set distance 1000 km"},
      // A stretch of values and another led by "for", "from" or "with" are read each alone.
      {"orv_geodesic_destination", "start at 33°45'S 151°15'E, head 240 degrees for 2,000 km",
       "set lat1 -33.75; set lon1 151.25; set azimuth 240; set distance 2000 km"},
      {"orv_rhumb_line_destination", "sail due east 250 km from 48.1 N 11.6 E",
       "set bearing 90; set distance 250 km; set lat1 48.1; set lon1 11.6"},
      // A number after "from" names no input that holds "from" in its meaning ("clockwise from north").
      {"orv_geodesic_destination", "from 35.68, azimuth 270", "set azimuth 270 ! Not understood: \"from 35.68\""},
      {"orv_geodesic_destination", "from 35.68", "message: Not understood: \"from 35.68\". ..."},
      // Of the inputs a name fits, the unit picks the one of its quantity; where it picks several, it asks.
      {"orv_look_angles", "observer is at 5000 feet", "set h0 5000 ft"},
      // The speaker as the subject stands where the observer does; further in, the speaker is the one who
      // looks, not what is measured.
      {"orv_look_angles", "im standing at 5280 feet", "set h0 5280 ft"},
      {"orv_look_angles", "I'm at 1200 feet", "set h0 1200 ft"},
      {"orv_line_of_sight_profile", "the tower I'm looking at is 45 metres tall", "message: Not understood: ..."},
      // Words that only place the thing named leave the naming to it: the craft is the target.
      {"orv_look_angles", "the satellite sits over 75°W", "set lon -75"},
      {"orv_look_angles", "I'm standing over 20 N", "set lat0 20"},
      // An angle that is high is the page's one angle above the horizon.
      {"orv_hillshade", "sun from the north-west, 30 degrees high", "set sun_azimuth 315; set sun_altitude 30"},
      {"orv_hillshade", "light from due south, the sun 15 degrees up", "set sun_azimuth 180; set sun_altitude 15"},
      // Words that name nothing of the page leave a quantity of several inputs' kind asked which; words
      // that name one of them place it.
      {"orv_look_angles", "5280 feet", "message: which input takes 5280 feet: h0 (observer ellipsoidal height) or h ..."},
      {"orv_map_scale_from_distances", "it's 3 inches on the map", "set map_distance 0.0762 m"},
      {"orv_map_scale_from_distances", "on the ground it is 2 km", "set ground_distance 2 km"},
      // Words of a list input's own meaning before its values only describe it; alone they are no list.
      {"orv_closest_facility", "facilities at nodes 1 and 4", "set facilities 1, 4"},
      {"orv_closest_facility", "facilities at nodes", "message: facilities is a list of numbers, ..."},
      // The short forms people type name what the whole word names; a size word after the value names nothing.
      {"orv_geohash_encode", "make the hash 6 chars long", "set precision 6"},
      {"orv_mean_center_standard_distance", "x coords 1,2,3,4", "set x 1, 2, 3, 4"},
      {"orv_geodesic_destination", "dist 50 km", "set distance 50 km"},
      // Words that only say to set it give a bare number to the page's one number input, and to no other.
      {"orv_decimal_to_dms", "convert minus 33.8688", "set decimal -33.8688"},
      {"orv_radii_of_curvature", "try 30", "set lat 30"},
      {"orv_decimal_to_dms", "the pizza costs 12", "message: Not understood: ..."},
      {"orv_look_angles", "try 30", "message: Not understood: ..."},
      {"orv_look_angles", "observer is at 40 degrees", "message: \"observer\" fits more than one input: ..."},
      // A whole number and its fraction in words are one number, never a partial plan.
      {"orv_map_scale_ground_distance", "the map distance is one and a half centimetres", "set map_distance 1.5 cm"},
      {"orv_map_scale_ground_distance", "map distance is 4 and three quarters cm", "set map_distance 4.75 cm"},
      {"orv_geodesic_destination", "head off on a bearing of one hundred and twenty degrees", "set azimuth 120"},
      // A place's name before two numbers only labels the point.
      {"orv_geodesic_midpoint", "halfway between Porto 41.15 -8.61 and Rome 41.9 12.5",
       "set lat1 41.15; set lon1 -8.61; set lat2 41.9; set lon2 12.5"},
      // After "between" and its "and", or "from" and its "to", a name labels its point however written.
      {"orv_geodesic_midpoint", "halfway between paris 48.8566 2.3522 and berlin 52.52 13.405",
       "set lat1 48.8566; set lon1 2.3522; set lat2 52.52; set lon2 13.405"},
      {"orv_rhumb_line_inverse", "from lisbon 38.72 -9.14 to new york 40.71 -74.01",
       "set lat1 38.72; set lon1 -9.14; set lat2 40.71; set lon2 -74.01"},
      {"orv_web_mercator_forward", "Nairobi -1.2921 36.8219", "set lat -1.2921; set lon 36.8219"},
      {"orv_geodetic_to_enu", "point: Mont Blanc, 45.8326, 6.8652, 4808 m", "set lat 45.8326; set lon 6.8652; set h 4808 m"},
      {"orv_geohash_encode", "the Brandenburg Gate 52.5163 13.3777", "set lat 52.5163; set lon 13.3777"},
      // On a page of one point a name opening the clause labels it however it is written; where points
      // are several, a craft names a point of its own and is no label.
      {"orv_geohash_encode", "eiffel tower 48.8584 2.2945", "set lat 48.8584; set lon 2.2945"},
      {"orv_look_angles", "satellite 0.5 19.2", "message: Not understood: ..."},
      // A preposition before the name leads to it; a compass word signs the numbers and labels nothing.
      {"orv_geodesic_destination", "from lisbon 38.72 -9.14", "set lat1 38.72; set lon1 -9.14"},
      {"orv_web_mercator_forward", "south 33.9 18.4", "message: Not understood: ..."},
      {"orv_web_mercator_forward", "South Africa 33.9 18.4", "message: Not understood: ..."},
      {"orv_rhumb_line_inverse", "from Rio de Janeiro -22.91, -43.17 to Cape Town -33.92, 18.42",
       "set lat1 -22.91; set lon1 -43.17; set lat2 -33.92; set lon2 18.42"},
  };
  expect_plans(cases);
}

// A hemisphere after a value named before it signs that value, in degrees and minutes written with the
// prime marks too; a hemisphere of the other kind than the input named is no sign of it.
TEST(WordsSetValues, HemispheresAfterNamedValues) {
  const PageCase cases[] = {
      {"orv_web_map_tile", "lat 52\u00b012\u2032N lon 0\u00b07.2\u2032E", "set lat 52.2; set lon 0.12"},
      {"orv_web_map_tile", "lat 33.9 S lon 18.4 W", "set lat -33.9; set lon -18.4"},
      {"orv_web_map_tile", "lat 52 E lon 0 N", "message: Not understood: \"lat 52 E lon 0 N\". ..."},
      // Values that each carry a hemisphere, among words that name no input: the hemisphere names the kind,
      // and as many of a kind as the page has fill them in its order; one of a kind where the page has
      // several is asked, or placed by the words that name one.
      {"orv_radii_of_curvature", "at 60 degrees south", "set lat -60"},
      {"orv_radii_of_curvature", "at 60S", "set lat -60"},
      {"orv_parallel_arc", "along 45° N from 10°W to 20°E", "set lat 45; set lon1 -10; set lon2 20"},
      // A value before a range is set by itself: the range never swallows it as the name of its inputs.
      {"orv_parallel_arc", "lat 60 from 5 W to 25 E", "set lat 60; set lon1 -5; set lon2 25"},
      {"orv_parallel_arc", "along the 60th parallel from 5 W to 25 E", "set lat 60; set lon1 -5; set lon2 25"},
      // "second one" after "first point" is the second point, not the second figure.
      {"orv_geodesic_midpoint", "First point Lisbon 38.72 N 9.14 W, second one Moscow 55.75 N 37.62 E",
       "set lat1 38.72; set lon1 -9.14; set lat2 55.75; set lon2 37.62"},
      {"orv_geodesic_midpoint", "enlarge the first figure, then the second one", "enlarge 1; enlarge 2"},
      {"orv_geodesic_midpoint", "from 10N 20E to 30N 40E", "set lat1 10; set lon1 20; set lat2 30; set lon2 40"},
      // On a page of several points, a coordinate or a height not named belongs to the point whose other
      // coordinate was just set; "the equator" where a place is written is latitude 0; a plain word only
      // one point's meaning holds names it, and a craft is the target wherever it stands.
      {"orv_look_angles", "lat 0, 75 W", "set lat 0; set lon -75"},
      {"orv_look_angles", "lat 0 and 75 W", "set lat 0; set lon -75"},
      {"orv_look_angles", "the satellite sits over the equator at 75 W", "set lat 0; set lon -75"},
      {"orv_geodetic_to_enu", "the origin is 47.37 N 8.54 E at 408 m, the point is 46.56 N 7.96 E at 4158 m",
       "set lat0 47.37; set lon0 8.54; set h0 408 m; set lat 46.56; set lon 7.96; set h 4158 m"},
      {"orv_look_angles", "observer 48.2N 16.37E 200 m up, satellite over 0N 19.2E at 35786 km",
       "set lat0 48.2; set lon0 16.37; set h0 200 m; set lat 0; set lon 19.2; set h 35786 km"},
      {"orv_azimuthal_equidistant_forward", "centre the map on the equator at 20 E", "set lat0 0; set lon0 20"},
      {"orv_azimuthal_equidistant_forward", "centre the map on 60 N", "set lat0 60"},
      {"orv_azimuthal_equidistant_forward", "at 60S", "message: which input takes 60 S: lat (latitude (decimal degrees)) or lat0 ..."},
      {"orv_parallel_arc", "from 10 W", "message: which input takes 10 W: lon1 ..."},
      // On a grid page "E" and "N" before their values are its easting and northing, never the hemisphere
      // choice N; after a value they stay hemispheres, of which the page has none.
      {"orv_utm_inverse", "zone 33 south, E 500000 N 6000000",
       "set zone 33; set hemisphere S; set easting 500000 m; set northing 6000000 m"},
      {"orv_utm_inverse", "500000 E 6000000 N", "message: Not understood: ..."},
      // A value beside words of an input's meaning, signed by its hemisphere; hemispheres written before
      // their values belong to them, not to the value before.
      {"orv_transverse_mercator_forward", "central meridian 3\u00b0W", "set lon0 -3"},
      {"orv_utm_forward", "N 45\u00b0 30' E 9\u00b0 11' 24\"", "set lat 45.5; set lon 9.19"},
      // A seconds mark before a hemisphere opens no quote.
      {"orv_mgrs_encode", "put in 33\u00b052'30\"S 151\u00b012'36\"E", "set lat -33.875; set lon 151.21"},
      // Where a choice says whether the one angle is a latitude or a longitude, the hemisphere sets it too.
      {"orv_decimal_to_dms", "convert 77.25 W", "set decimal -77.25; set axis longitude"},
      {"orv_decimal_to_dms", "33.9 S", "set decimal -33.9; set axis latitude"},
      {"orv_decimal_to_dms", "convert 77.25 W and 3", "set decimal -77.25; set axis longitude ! Not understood: \"3\""},
  };
  expect_plans(cases);
}

// A choice said in other words: the year written whole for its two digits, the other of two, and a
// choice input named with none of its choices, which asks which rather than searching for a page.
TEST(WordsSentences, ChoicesSaidInOtherWords) {
  const PageCase cases[] = {
      {"orv_utm_forward", "GRS 1980 ellipsoid", "set ellipsoid GRS80"},
      {"orv_utm_forward", "set the ellipsoid to grs1980", "set ellipsoid GRS80"},
      {"orv_meridian_arc", "use the other ellipsoid", "set ellipsoid GRS80"},
      {"orv_tissot_indicatrix", "use an equal-area projection", "message: which projection? projection is one of: ..."},
      {"orv_tissot_indicatrix", "use the other projection", "message: which projection? projection is one of: ..."},
      // A choice named with words that only state it, a verb of its meaning among them, sets it.
      {"orv_gearys_c", "row standardize them again", "set transform row"},
      {"orv_decimal_to_dms", "treat it as a longitude", "set axis longitude"},
      {"orv_tissot_indicatrix", "show sinusoidal not mollweide", "set projection sinusoidal"},
      {"orv_variogram_model_fit", "fit a gaussian model instead", "set model gaussian"},
      // "the other one" with the input named elsewhere in the clause; with no input named, no choice.
      {"orv_graticule_cell_area", "switch the ellipsoid to the other one", "set ellipsoid GRS80"},
      {"orv_graticule_cell_area", "use the other one", "message: \"other one\" is no choice of this page: ..."},
      // A choice of several words with "and" between two of them is one choice, with words that apply it.
      {"orv_line_of_sight_profile", "take earth curvature and refraction into account", "set curvature earth_refraction"},
      {"orv_line_of_sight_profile", "account for the earth's curvature and refraction", "set curvature earth_refraction"},
      {"orv_line_of_sight_profile", "set observer_height to 2 and target_height to 3",
       "set observer_height 2 m; set target_height 3 m"},
      // One choice said twice in one sentence is set once.
      {"orv_spatial_lag", "raw weights, no row standardisation", "set transform none"},
      // A verb of choosing with the input named and no choice asks which; a choice written as its adverb;
      // "open" with a count of what the page opens sets that count.
      {"orv_kernel_density", "pick another kernel", "message: which kernel? kernel is one of: gaussian, epanechnikov, uniform"},
      {"orv_tissot_indicatrix", "pick one of the equal area projections", "message: which projection? projection is one of: ..."},
      {"orv_gravity_accessibility", "decay exponentially with distance", "set impedance exponential"},
      {"orv_line_of_sight_profile", "take the curvature of the earth into account", "set curvature earth_refraction"},
      {"orv_p_median", "open three sites instead of two", "set p 3"},
      // A hemisphere word away from any number names a choice; beside one it signs the number.
      {"orv_polar_stereographic_forward", "south pole version: point at 70 S 60 E, true scale at 71 S",
       "set pole south; set lat -70; set lon 60; set lat_ts -71"},
      {"orv_polar_stereographic_forward", "the south pole aspect, true scale at 71 S", "set pole south; set lat_ts -71"},
      {"orv_polar_stereographic_forward", "southern pole, true scale at 71°S", "set pole south; set lat_ts -71"},
      // A choice told by what it does, left out by a verb of leaving; an order beside the fit it replaces;
      // a function's choice beside the noun of its shape and the sign its meaning writes.
      {"orv_local_getis_ord_gi", "leave each location out of its own neighbourhood", "set statistic gi"},
      {"orv_local_getis_ord_gi", "use the version that leaves each location out of its own neighbourhood", "set statistic gi"},
      {"orv_local_getis_ord_gi", "leave each location in its own neighbourhood", "set statistic gi_star"},
      {"orv_local_getis_ord_gi", "drop each location from its own neighbourhood", "set statistic gi"},
      {"orv_trend_surface", "fit a quadratic surface instead of a plane", "set order 2"},
      {"orv_gravity_accessibility", "negative exponential decay, beta 0.5", "set impedance exponential; set beta 0.5"},
      // "one" stands for the thing chosen: the page's one choice input, asked back.
      {"orv_tissot_indicatrix", "choose one of the conformal ones", "message: which projection? projection is one of: ..."},
  };
  expect_plans(cases);
}

// Points listed where the page takes a list of x and a list of y fill both lists in order, the commas and
// "and" between them no cut of the sentence.
TEST(WordsSetValues, PointsFillTheirXAndYLists) {
  const PageCase cases[] = {
      {"orv_mean_center_standard_distance", "points (1,1), (3,1), (2,4)", "set x 1, 3, 2; set y 1, 1, 4"},
      {"orv_nearest_neighbour_index", "use (0, 0), (2, 0) and (1, 3)", "set x 0, 2, 1; set y 0, 0, 3"},
      // Of several such pairs of lists, the one the words name.
      {"orv_discrete_frechet_distance", "second line: (0,2), (1,3), (2,2)", "set x2 0, 1, 2; set y2 2, 3, 2"},
      // Words that name nothing else of a page with one list of points describe them; a colon glued to a
      // word only opens the list; a list of latitudes and longitudes takes points as one of x and y does.
      {"orv_polygon_compactness", "the lot boundary is (0,0), (8,0), (8,3), (0,3)", "set x 0, 8, 8, 0; set y 0, 0, 3, 3"},
      {"orv_mean_center_standard_distance", "stores: (2,1) (4,4) (7,3)", "set x 2, 4, 7; set y 1, 4, 3"},
      {"orv_discrete_frechet_distance", "first line via (0,0) (3,1), second via (0,1) (3,2)",
       "set x1 0, 3; set y1 0, 1; set x2 0, 3; set y2 1, 2"},
      {"orv_geodesic_polygon_area", "corners: 5N 10E, 5N 12E, 7N 11E", "set lats 5, 5, 7; set lons 10, 12, 11"},
      {"orv_weighted_mean_center", "weights (1,1) (2,2)", "message: w is a list of numbers, ..."},
      // On a page of two points, words beside a point that name neither leave it asked; words of one's
      // meaning place it, and words that only say it is a point give the page's first.
      {"orv_gnomonic_forward", "plane touches the globe at 45N 7E",
       "message: which point is (45, 7): lat and lon (latitude (decimal degrees)) or lat0 and lon0 ..."},
      {"orv_orthographic_forward", "the view is centred on 52N 5E", "set lat0 52; set lon0 5"},
      {"orv_gnomonic_forward", "put the point at 10 north 20 east", "set lat 10; set lon 20"},
      // One verb or value over two names joined by "and"; a value for each in order; "drop" with no
      // amount empties an optional input.
      {"orv_polar_stereographic_forward", "false easting and northing both 500 km", "set FE 500 km; set FN 500 km"},
      {"orv_lambert_azimuthal_equal_area_forward", "drop the false easting and northing", "set FE default; set FN default"},
      {"orv_geodesic_destination", "triple the distance and the azimuth", "set distance 300000 m; set azimuth 135"},
      {"orv_geohash_encode", "latitude and longitude -12.05, -77.04", "set lat -12.05; set lon -77.04"},
      // A subject's way of starting or ending, or a verb of going, before a node only says which end it is.
      {"orv_huff_model", "the customer starts at node 2", "set origin 2"},
      {"orv_detour_index", "the walk begins at node 2 and ends at node 1", "set origin 2; set destination 1"},
      {"orv_detour_index", "travel from node 1 to node 0", "set origin 1; set destination 0"},
      // Values on both sides of "on", the second read with it; a word after a scale's fraction says what
      // it is the scale of.
      {"orv_map_scale_ground_distance", "we measured 2.4 cm on a 1:50,000 chart", "set map_distance 2.4 cm; set scale 50000"},
      {"orv_discrete_frechet_distance", "the first line is (0,0), (1,0), (2,0)", "set x1 0, 1, 2; set y1 0, 0, 0"},
      {"orv_discrete_frechet_distance", "set the second line to (5,5) and (6,6)", "set x2 5, 6; set y2 5, 6"},
      {"orv_discrete_frechet_distance", "line (0,2), (1,3), (2,2)", "message: Not understood: \"line (0,2), (1,3), (2,2)\". ..."},
      // Where the page takes points one coordinate at a time, they are no lists: three points for two
      // are refused.
      {"orv_geodesic_midpoint", "points (1,1), (3,1), (2,4)", "message: \"points (1,1), (3,1), (2,4)\" gives lat1 two values ..."},
  };
  expect_plans(cases);
}

// Words that name no input before "at" only say where the values go; one number for a list whose page
// has a location of that name is the location's.
TEST(WordsSetValues, WhereTheValuesGo) {
  const PageCase cases[] = {
      {"orv_idw_interpolation", "estimate it at x 5, y 5 and use power 3", "set px 5; set py 5; set power 3"},
      {"orv_idw_interpolation", "interpolate at x 2", "set px 2"},
      {"orv_idw_interpolation", "y 7", "set py 7"},
      {"orv_idw_interpolation", "set x to 1, 2, 3", "set x 1, 2, 3"},
      {"orv_knn_weights", "set x to 5", "set x 5"},
      {"orv_orthographic_forward", "put the point at 10 north 20 east", "set lat 10; set lon 20"},
      {"orv_orthographic_forward", "centre the view on 0, 0 and put the point at 10 north 20 east",
       "set lat0 0; set lon0 0; set lat 10; set lon 20"},
      // Two numbers alone are a point where the page has one, else unread.
      {"orv_utm_zone", "-33.8688, 151.2093", "set lat -33.8688; set lon 151.2093"},
      {"orv_map_scale_ground_distance", "3, 4", "message: Not understood: \"3, 4\". ..."},
      // So after the page's own verb, or a place they are of, where the page takes one latitude and one longitude.
      {"orv_utm_forward", "convert -22.9068, -43.1729", "set lat -22.9068; set lon -43.1729"},
      {"orv_mgrs_encode", "convert the Sydney Opera House -33.8568, 151.2153", "set lat -33.8568; set lon 151.2153"},
      {"orv_map_scale_ground_distance", "convert 3, 4", "message: Not understood: \"convert 3, 4\". ..."},
      {"orv_web_mercator_forward", "project Paris 48.8566, 2.3522", "set lat 48.8566; set lon 2.3522"},
      {"orv_geohash_encode", "encode the Eiffel Tower 48.8584, 2.2945", "set lat 48.8584; set lon 2.2945"},
      {"orv_utm_forward", "convert 40, -74, 5", "message: Not understood: \"convert 40, -74, 5\". ..."},
      {"orv_utm_forward", "convert Rio de Janeiro -22.9, -43.2", "set lat -22.9; set lon -43.2"},
      // Words that are no verb of the page's work, or a place that is a word of the page, keep them unread.
      {"orv_utm_forward", "easting 3, 4", "message: Not understood: \"easting 3, 4\". ..."},
      {"orv_utm_forward", "convert Easting 3, 4", "message: Not understood: \"convert Easting 3, 4\". ..."},
      {"orv_utm_forward", "wait 1, 2", "message: Not understood: \"wait 1, 2\". ..."},
      // A role before "at" is kept: the end is no start point.
      {"orv_geodesic_destination", "finish at 40.7 N 74 W", "message: Not understood: \"finish at 40.7 N 74 W\". ..."},
  };
  expect_plans(cases);
}

// Words that only say an input is one ("component", "parameter") are no part of its name, and the real
// or actual distance is the one on the ground.
TEST(WordsSetValues, NamesInOtherWords) {
  const PageCase cases[] = {
      {"orv_enu_to_geodetic", "up component 350 metres", "set u 350 m"},
      {"orv_enu_to_geodetic", "east component 120 m", "set e 120 m"},
      {"orv_idw_interpolation", "power parameter 2", "set power 2"},
      {"orv_map_scale_from_distances", "the real-world distance is 12.5 km", "set ground_distance 12.5 km"},
      {"orv_map_scale_from_distances", "the actual distance is 3 km", "set ground_distance 3 km"},
      // A word that is the whole meaning, less its unit bracket, names that input over one that holds it in part.
      {"orv_mercator_forward", "latitude 70", "set lat 70"},
      {"orv_mercator_forward", "set latitude to 89.9 and tell me y",
       "set lat 89.9 | There is no northing for these inputs: Mercator projection (ellipsoidal): coordinates and "
       "scale factor: the latitude must lie within 89.5 degrees of the equator."},
      // A list's symbol named by its singular.
      {"orv_geodesic_polygon_area", "vertices lat 10 10 11 11 and lon 20 21 21 20",
       "set lats 10 10 11 11; set lons 20 21 21 20"},
      // Words before an input's name that name nothing of the page only describe it; a word that tells
      // inputs apart never does.
      {"orv_rhumb_line_destination", "keep a steady bearing of two hundred twenty-five degrees for three hundred kilometres",
       "set bearing 225; set distance 300 km"},
      {"orv_rhumb_line_destination", "keep the final bearing of 40", "message: Not understood: ..."},
      // Letters count a text's length as characters do; a size word after a value and its noun is no typo
      // of an input's name ("long" of lon).
      {"orv_geohash_encode", "just 5 letters long", "set precision 5"},
      {"orv_geohash_encode", "just 5 words long", "message: Not understood: ..."},
  };
  expect_plans(cases);
}

// A compass point beside a quantity, or alone, is the page's one heading; two points written with
// "between ... and" are the page's two points.
TEST(WordsSetValues, CompassPointsAndPointsBetween) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "travel 40 km due east", "set distance 40 km; set azimuth 90"},
      {"orv_rhumb_line_destination", "sail south-west for 30 km", "set bearing 225; set distance 30 km"},
      {"orv_rhumb_line_destination", "bearing due east", "set bearing 90"},
      {"orv_geodesic_destination", "go north west", "set azimuth 315"},
      // Light or the sun coming from a point is the heading; an angle beside it is the other angle's.
      {"orv_hillshade", "light from the northwest", "set sun_azimuth 315"},
      {"orv_hillshade", "sun from the north-east", "set sun_azimuth 45"},
      {"orv_hillshade", "sun from the south west at 30 degrees above the horizon", "set sun_azimuth 225; set sun_altitude 30"},
      // Words that name nothing of the page beside the point: not read as a heading.
      {"orv_hillshade", "the road from the northwest", "message: Not understood: \"the road from the northwest\". ..."},
      // A hemisphere after a number is no heading.
      {"orv_utm_zone", "60 north 5 east", "set lat 60; set lon 5"},
      {"orv_geodesic_midpoint", "between 40.7, -74 and 51.5, -0.1", "set lat1 40.7; set lon1 -74; set lat2 51.5; set lon2 -0.1"},
      // Two values after a name of two inputs, side by side.
      {"orv_geodesic_midpoint", "first point 48.85 2.35, second point 41.9 12.5", "set lat1 48.85; set lon1 2.35; set lat2 41.9; set lon2 12.5"},
      {"orv_rhumb_line_inverse", "between 10, 20 and 30, 40", "set lat1 10; set lon1 20; set lat2 30; set lon2 40"},
  };
  expect_plans(cases);
}

// The help names a page by its words, never by its key, and the name opens that page from the start
// page; there "map" is a word of a page's name, not a figure.
TEST(WordsScreenQuestions, HelpNamesPagesByTheirWords) {
  const Json home = json_parse(k_home_page).value();
  const IntentHelpExamples& examples = intent_help_examples(intent_screen_from_snapshot(home));
  EXPECT_TRUE(examples.open_home.starts_with("open the ")) << examples.open_home;
  EXPECT_EQ(plan_text(examples.open_home, home), "open orvalis/" + examples.capability);
  EXPECT_NE(intent_help_text(intent_screen_from_snapshot(home)).find("\"" + examples.open_home + "\""), std::string::npos);
  const PageCase cases[] = {
      {"", "open the map scale ground distance", "open orvalis/orv_map_scale_ground_distance"},
      {"", "show figure 2", "message: there are 0 figures, not 2"},
      {"", "enlarge the plot", "message: there is no figure on screen (open a capability first)"},
  };
  expect_plans(cases);
}

// A comma glued between digits is a decimal mark where it can be nothing else: one digit after it, four or
// more, a zero before it, or two before a unit or after a value's name; points before it that group
// thousands go. A list or a pair written without blanks keeps its commas.
TEST(WordsSetValues, DecimalCommas) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "set distance to 12,5 km", "set distance 12.5 km"},
      {"orv_geodesic_destination", "distance: 7,25 km", "set distance 7.25 km"},
      {"orv_geodesic_destination", "set distance to 1.234,5 m", "set distance 1234.5 m"},
      {"orv_geodetic_to_ecef", "lat 45,5 and lon 10", "set lat 45.5; set lon 10"},
      {"orv_geodetic_to_ecef", "height 1,5km", "set h 1.5 km"},
      {"orv_utm_zone", "at 40,74", "set lat 40; set lon 74"},
      {"orv_quadrat_test", "set x to 1,2,3,4", "set x 1, 2, 3, 4"},
      {"orv_geodesic_destination", "set distance to 2,000 km", "set distance 2000 km"},
      // A prefix alone is no unit; the input still has one.
      {"orv_geodesic_destination", "distance 2k", "message: \"k\" alone is no unit: write the unit of distance whole"},
      {"orv_transverse_mercator_forward", "k0 0,9996", "set k0 0.9996"},
      {"orv_brightness_temperature", "K1 774,89 and K2 1321,08", "set K1 774.89; set K2 1321.08"},
      // In brackets, or "0,0", the comma parts a pair.
      {"orv_geodesic_midpoint", "midpoint between 0,0 and 10,10", "set lat1 0; set lon1 0; set lat2 10; set lon2 10"},
      {"orv_geodesic_midpoint", "from (1,5) to (-2,5)", "set lat1 1; set lon1 5; set lat2 -2; set lon2 5"},
      // Blanks grouping thousands after the name of one input; a list or a pair keeps its numbers apart.
      {"orv_utm_inverse", "zone 18 south, easting 500 000, northing 8 700 000",
       "set zone 18; set hemisphere S; set easting 500000 m; set northing 8700000 m"},
      {"orv_utm_inverse", "set the northing to 4 649 776.22 m", "set northing 4649776.22 m"},
      {"orv_geodesic_destination", "distance 12 500 m", "set distance 12500 m"},
      {"orv_geodesic_midpoint", "first point 40 120, second point 41 100", "set lat1 40; set lon1 120; set lat2 41; set lon2 100"},
      {"orv_knn_weights", "make x 100 200 300 400", "set x 100 200 300 400"},
  };
  expect_plans(cases);
}

// Nothing in the window talks to the network: a request to look something up online is refused with the
// search of the window's own pages; a page named with "web" still opens.
TEST(WordsSentences, TheNetworkIsRefusedWithTheSearch) {
  const PageCase cases[] = {
      {"orv_utm_zone", "look up Oslo online",
       "message: nothing in the window talks to the network...instead: \"search for Oslo\""},
      {"orv_utm_zone", "google the utm zones", "message: nothing in the window talks to the network...\"search for utm zones\""},
      {"orv_utm_zone", "search the web for map scales", "message: nothing in the window...\"search for map scales\""},
      {"", "check wikipedia", "message: nothing in the window talks to the network...\"search for <words>\""},
      {"orv_utm_zone", "open the web map tile", "open orvalis/orv_web_map_tile"},
  };
  expect_plans(cases);
}

// A possessive names whose value is asked, not an output with a lone "S" in its meaning.
TEST(WordsScreenQuestions, APossessiveIsNoWordOfItsOwn) {
  const PageCase cases[] = {
      {"orv_utm_zone", "what's the zone's central meridian", " | Central meridian of the zone (degrees) (central_meridian) is -3."},
      {"orv_utm_zone", "what hemisphere's this", " | N or S (hemisphere) is N."},
  };
  expect_plans(cases);
}

// Taking back one change is told that the window keeps no history and named the reset; going back to a
// value or to a tab is no taking back.
TEST(WordsScreenQuestions, TakingBackOneChangeNamesTheReset) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "put it back", "message: the window keeps no history to undo: ..."},
      {"orv_geodesic_destination", "take that back", "message: the window keeps no history to undo: ..."},
      {"orv_geodesic_destination", "revert the distance", "message: the window keeps no history to undo: ..."},
      {"orv_hillshade", "put the sun altitude back", "message: the window keeps no history to undo: ..."},
      {"orv_geodesic_destination", "take me back to the inputs", "tab inputs"},
      {"orv_kernel_density", "switch back to uniform", "set kernel uniform"},
      {"orv_geodesic_destination", "put the original values back", "reset"},
      // The whole page as it was is the worked example; one input as it was is not known.
      {"orv_geodesic_destination", "put everything back the way it was", "reset"},
      {"orv_geodesic_destination", "put it all back how it was", "reset"},
      {"orv_geodesic_destination", "put it back the way it was", "message: the window keeps no history to undo: ..."},
      {"orv_gravity_accessibility", "wipe my edits and go back to how it was", "reset"},
      // Going back to a value said sets it.
      {"orv_radii_of_curvature", "revert the ellipsoid to WGS84", "set ellipsoid WGS84"},
      {"orv_radii_of_curvature", "reset the latitude to 30", "set lat 30"},
  };
  expect_plans(cases);
}

// One input named among words that go back to the worked example takes the example's value, whatever it
// holds now; the others stay. A question about the example sets nothing.
TEST(WordsScreenQuestions, OneInputBackToTheExample) {
  const PageCase cases[] = {
      {"orv_geodesic_destination", "put the azimuth back to what it was in the example", "set azimuth 45"},
      {"orv_geodesic_destination", "set the distance back to the example value", "set distance 100000 m"},
      {"orv_geodesic_destination", "return the bearing to its original value", "set azimuth 45"},
      {"orv_look_angles", "use the default observer height", "set h0 1600 m"},
      {"orv_geodesic_destination", "set the starting latitude to 5", "set lat1 5"},
      {"orv_geodesic_destination", "restore the original values", "reset"},
      {"orv_geodesic_midpoint", "put the latitude back to its default", "message: \"latitude\" fits more than one input: ..."},
  };
  expect_plans(cases);
  // Changed first, the example's value still comes back.
  Json page = page_snapshot("orv_geodesic_destination");
  Result<IntentReading, std::string> read = intent_read_sentence("set azimuth to 90 and then put the azimuth back to the default", page);
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_EQ(read.value().actions.size(), 2u);
  EXPECT_EQ(std::get<act::Set>(read.value().actions[1]), (act::Set{"azimuth", "45", std::nullopt}));
}

// Two values after a name that fits two inputs and names neither alone fill them in the page's order; a
// parallel named by its number is its latitude.
TEST(WordsSetValues, TwoValuesForANameOfTwoAndNumberedParallels) {
  const PageCase cases[] = {
      {"orv_lambert_conformal_conic_forward", "standard parallels 33 and 45", "set lat1 33; set lat2 45"},
      {"orv_albers_equal_area_forward", "set the parallels to 29.5, 45.5", "set lat1 29.5; set lat2 45.5"},
      {"orv_geodesic_midpoint", "first point 40, -74; second point 51.5, -0.1",
       "set lat1 40; set lon1 -74; set lat2 51.5; set lon2 -0.1"},
      {"orv_service_area", "cutoff 10 and source 3", "set cutoff 10; set source 3"},
      {"orv_parallel_arc", "along the 45th parallel", "set lat 45"},
      // The ends of a way are the first and the second point where the page numbers its points.
      {"orv_geodesic_midpoint", "start at 40 N 74 W and end at 51.5 N 0.1 W",
       "set lat1 40; set lon1 -74; set lat2 51.5; set lon2 -0.1"},
      {"orv_geodesic_destination", "end at 40 N 74 W", "message: Not understood..."},
      {"orv_parallel_arc", "set lat to the 60th parallel south", "set lat -60"},
      // As many values as a name fits inputs; fewer, or more, are refused with the inputs it fits.
      {"orv_geodetic_to_enu", "origin at 47.3769, 8.5417, 408 m", "set lat0 47.3769; set lon0 8.5417; set h0 408 m"},
      {"orv_look_angles", "observer at 51.5, -0.12, 35 m", "set lat0 51.5; set lon0 -0.12; set h0 35 m"},
      {"orv_geodetic_to_enu", "the point is 45.976, 7.658 and 4531 m", "set lat 45.976; set lon 7.658; set h 4531 m"},
      {"orv_geodetic_to_enu", "set the origin to 47.3769, 8.5417", "message: \"origin\" fits more than one input: ..."},
      {"orv_geodetic_to_enu", "origin 47.3769, 8.5417, 408 m, 12", "message: \"origin\" fits more than one input: ..."},
      // Hemispheres sign the values they follow, each on an input of its kind, or the values are no such run.
      {"orv_geodetic_to_enu", "origin 33.9 S 18.4 E 10 m", "set lat0 -33.9; set lon0 18.4; set h0 10 m"},
      {"orv_geodetic_to_enu", "origin 47.37 N, 8.54 E, 408 m", "set lat0 47.37; set lon0 8.54; set h0 408 m"},
      // Not one run, each value is placed alone: the height after the origin's point is the origin's.
      {"orv_geodetic_to_enu", "origin 47.37 E, 8.54 N, 408 m", "set lat0 8.54; set lon0 47.37; set h0 408 m"},
  };
  expect_plans(cases);
}

// A choice after "for" beside a verb of swapping is the one taken; a choice of several words is named by
// all of them in another order or form.
TEST(WordsOneChoices, SwappedAndDescribedChoices) {
  const PageCase cases[] = {
      {"orv_mercator_forward", "swap WGS84 for GRS80", "set ellipsoid GRS80"},
      {"orv_mercator_forward", "change WGS84 for GRS80", "set ellipsoid GRS80"},
      {"orv_tissot_indicatrix", "try the equal-area cylinder", "set projection cylindrical_equal_area"},
      {"orv_tissot_indicatrix", "the equal area cylindrical one", "set projection cylindrical_equal_area"},
      {"orv_kernel_density", "use uniform or gaussian", "message: which kernel: uniform or gaussian?"},
      // A choice of letters and a number named by its letters alone.
      {"orv_auxiliary_latitudes", "the grs one", "set ellipsoid GRS80"},
      {"orv_auxiliary_latitudes", "use wgs", "set ellipsoid WGS84"},
  };
  expect_plans(cases);
}

// "Which projection am I looking at" asks where the window is; "what radius am I using" asks what was
// given, as "what did I put for the radius" does.
TEST(WordsScreenQuestions, WhatIsOnScreenAndWhatIsInUse) {
  const PageCase cases[] = {
      {"orv_sinusoidal_forward", "which projection am I looking at here", " | On screen: ..."},
      {"orv_mollweide_forward", "what tool is this", " | On screen: ..."},
      {"orv_mollweide_forward", "what is shown here", "message: The page has no answer to ..."},
      {"orv_mollweide_forward", "what radius am I using", " | R (radius of the sphere) is set to 6371000 m."},
      {"orv_kernel_density", "what kernel is it using", " | kernel (...) is set to gaussian."},
      {"orv_knn_weights", "how many neighbours did I ask for", " | k (number of neighbours) is set to 2."},
      // An input's name asked alone is its value, not a verb of enlarging; words that name an input's
      // meaning better than the value a "how" implies ask the input; words of choosing list the choices.
      {"orv_web_map_tile", "zoom?", " | zoom (zoom level (0-24)) is set to 10."},
      {"orv_web_map_tile", "zoom level?", " | zoom (zoom level (0-24)) is set to 10."},
      {"orv_web_map_tile", "zoom in", "set zoom 11"},
      {"orv_web_map_tile", "zoom 14", "set zoom 14"},
      // Words asking what the form holds pick the input over a result sharing its word ("latitude band").
      {"orv_utm_zone", "what latitude is in there now", " | lat (latitude (decimal degrees)) is set to 51.5."},
      {"orv_utm_zone", "what is the latitude band now", " | Latitude band letter (C-X) (band) is U."},
      {"orv_utm_zone", "what is the zone now", " | UTM zone number (1-60) (zone) is 30."},
      // The adjective after "how" names the result of its stem, before an input sharing the other word.
      {"orv_segregation_exposure", "how isolated is the group", " | Isolation index xPx (isolation) is 0.602174."},
      {"orv_look_angles", "how high is the observer", " | h0 (observer ellipsoidal height) is set to 1600 m."},
      // A result's whole meaning asked beside words naming nothing is the result, not an input sharing a word.
      {"orv_idw_interpolation", "interpolated value at the point?", " | Interpolated value (estimate) is 1.65898."},
      {"orv_idw_interpolation", "sample values?", " | z (sample values) is set to 1, 2, 3, 4."},
      {"orv_tissot_indicatrix", "what projections can I pick here",
       " | projection (...) is one of: mercator, equirectangular, cylindrical_equal_area, sinusoidal, mollweide; it is set to mollweide."},
      // Where the page has a projection to choose, "which projection" asks for that choice; a yes-or-no
      // question naming a choice asks what the input holds.
      {"orv_tissot_indicatrix", "which projection is this for", " | projection (...) is set to mollweide."},
      {"orv_morans_i", "are the weights row standardized or not", " | transform (...) is set to row."},
  };
  expect_plans(cases);
}

}  // namespace
}  // namespace telvar::desktop
