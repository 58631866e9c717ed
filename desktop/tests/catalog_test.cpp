/*
 * Checks the index and the catalog built into the program, then the rules for reading both from
 * JSON. The embedded data is compared both ways: the index fixes the order and the titles, and
 * each catalog entry must belong to a capability in it. The reading tests pass small texts to the
 * readers, which return either a value or an error with its place, while the functions for bundled
 * texts throw a Defect instead. The example question joins the two sources, because it takes its
 * order from the index and its text from the catalog.
 */
#include "data/catalog.h"

#include <gtest/gtest.h>

#include <set>

#include "data/model_index.h"
#include "test_paths.h"

namespace telvar::desktop {
namespace {

// --- The embedded index and catalog ---

TEST(ModelIndex, HoldsOnlyThisModelWithItsTopicsInOrder) {
  const std::vector<IndexModel>& index = data_model_index();
  ASSERT_EQ(index.size(), 1u);
  const IndexModel& model = index[0];
  EXPECT_EQ(model.id, "orvalis");
  EXPECT_EQ(model.display, "Orvalis");
  EXPECT_EQ(model.version, "1.5.0");
  const std::pair<const char*, std::size_t> topics[] = {
      {"Cartography", 2},          {"Coordinate notation", 5},    {"Coordinate systems and conversions", 7},
      {"Ellipsoidal geodesy", 9},  {"Facility location", 3},      {"Geostatistics", 5},
      {"Map projections", 22},     {"Network accessibility", 6},  {"Planar vector analysis", 3},
      {"Point pattern analysis", 7}, {"Remote sensing", 6},       {"Spatial statistics", 10},
      {"Terrain analysis", 8},     {"Urban geography", 6}};
  ASSERT_EQ(model.topics.size(), std::size(topics));
  // A set drops repeated ids, so its size matches the capability count only if no id is listed
  // under two topics. The table's counts add up to 99.
  std::set<std::string> ids;
  for (std::size_t i = 0; i < std::size(topics); ++i) {
    EXPECT_EQ(model.topics[i].name, topics[i].first);
    EXPECT_EQ(model.topics[i].caps.size(), topics[i].second) << topics[i].first;
    for (const IndexCap& cap : model.topics[i].caps) {
      ids.insert(cap.id);
      EXPECT_EQ(cap.kind, "procedure") << cap.id;
    }
  }
  EXPECT_EQ(ids.size(), test::test_capability_count());
  // Samples the first entry, one in the middle and the last entry of the last topic, to catch a
  // change of order that the counts alone would not show.
  EXPECT_EQ(model.topics[0].caps[0].id, "orv_map_scale_ground_distance");
  EXPECT_EQ(model.topics[3].caps[4].id, "orv_geodesic_destination");
  EXPECT_EQ(model.topics[3].caps[4].title, "Geodesic destination point on the ellipsoid (direct problem)");
  EXPECT_EQ(model.topics[13].caps[5].id, "orv_density_gradient");
  // The index is built once, and callers may compare or keep its address.
  EXPECT_EQ(&data_model_index(), &index);
}

TEST(Catalog, EmbeddedCatalogReadsAndAgreesWithTheIndex) {
  const Catalog* catalog = data_catalog("orvalis");
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog, data_catalog("orvalis"));  // built once
  EXPECT_EQ(catalog->id, "orvalis");
  EXPECT_EQ(catalog->dist, "orvalis-telvar");
  EXPECT_EQ(catalog->display, "Orvalis");
  EXPECT_EQ(catalog->version, "1.5.0");
  std::size_t listed = 0;
  std::optional<std::string> first_question;
  for (const IndexTopic& topic : data_model_index()[0].topics) {
    for (const IndexCap& cap : topic.caps) {
      const CapData* entry = catalog_cap(*catalog, cap.id);
      // An index capability may have no catalog entry. It is passed over here, and the count after
      // the loops covers the opposite direction.
      if (!entry) continue;
      ++listed;
      EXPECT_EQ(entry->name, cap.title);
      EXPECT_EQ(entry->kind, "procedure");
      EXPECT_FALSE(entry->question.empty()) << cap.id;
      EXPECT_FALSE(entry->eq.empty()) << cap.id;
      EXPECT_TRUE(entry->math.has_value()) << cap.id;
      if (!entry->cond_math.empty()) {
        // Where formulas are given for the conditions, there must be one slot per condition,
        // because the two lists are matched by position.
        EXPECT_EQ(entry->cond_math.size(), entry->conditions.size()) << cap.id;
      }
      if (!first_question) first_question = entry->question;
    }
  }
  // As the index holds each id once, equal numbers mean that every catalog entry was reached from
  // it.
  EXPECT_EQ(listed, catalog->caps.size());  // no entry outside the index
  // The example question is that of the first capability, in index order, that has an entry.
  EXPECT_EQ(data_model_example_question("orvalis"), first_question);
  EXPECT_EQ(data_model_example_question("orvalis2"), std::nullopt);
}

TEST(Catalog, OnlyTheExactModelIdFindsTheCatalog) {
  for (const char* id : {"orvalis ", "orv", "ORVALIS", "", " orvalis"}) {
    EXPECT_EQ(data_catalog(id), nullptr) << '"' << id << '"';
    EXPECT_EQ(data_model_example_question(id), std::nullopt) << '"' << id << '"';
  }
}

// --- Reading rules ---

// A catalog text around the given caps and explain members.
std::string catalog_text(const std::string& caps, const std::string& explain = "{}") {
  // Leaves out the version and gives "field" and "topics" odd values, so each text built here also
  // shows that a missing version is accepted and that members the reader doesn't know are ignored,
  // whatever their type.
  return R"({"id": "orvalis", "dist": "d", "display": "Orvalis", "field": 3, "topics": null, "caps": )" + caps +
         R"(, "explain": )" + explain + "}";
}

TEST(Catalog, ReadsEveryFieldOfARecord) {
  const std::string text = catalog_text(R"({"orv_a": {
      "name": "A", "kind": "procedure", "purpose": "p", "eq": [["x", 0], ["2", 1], ["i", 2], ["!", 255]],
      "conditions": ["c1", {"k": 1}], "cond_math": [null, ["i", "x"]],
      "outputs": [{"symbol": "y", "meaning": "m", "unit": "m^2", "note": 1}, {}],
      "question": "q?", "math": ["f", ["n", "1.50"], ["n", "2"]], "target": null,
      "example": {"lat": ["52.2", ""], "lat": ["1", "deg"]}, "extra": [1, 2]}})",
      R"({"orv_a": {"short": null}, "orv_b": ["s", "t"]})");
  auto catalog = read_catalog(text);
  ASSERT_TRUE(catalog) << catalog.error().message;
  EXPECT_EQ(catalog->version, "");
  const CapData* a = catalog_cap(*catalog, "orv_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "A");
  // Each pair is a text and its level: 0 is written as it is, 1 as ^(...) and 2 as _(...). Level
  // 255, the highest that reads, is also written plainly, so the four pairs give x^(2)_(i)!.
  EXPECT_EQ(eq_plain_text(a->eq), "x^(2)_(i)!");
  ASSERT_EQ(a->conditions.size(), 2u);
  EXPECT_EQ(condition_text(a->conditions[0]), "c1");
  // A condition that is not a text is kept and shown as compact JSON.
  EXPECT_EQ(condition_text(a->conditions[1]), R"({"k":1})");
  ASSERT_EQ(a->cond_math.size(), 2u);
  // The null keeps its place in the list, so the second formula still belongs to the second
  // condition.
  EXPECT_FALSE(a->cond_math[0].has_value());
  EXPECT_EQ(json_write(*a->cond_math[1]), R"(["i","x"])");
  ASSERT_EQ(a->outputs.size(), 2u);
  EXPECT_EQ(a->outputs[0].unit, "m^2");
  EXPECT_EQ(a->outputs[1].symbol, "");
  ASSERT_TRUE(a->math.has_value());
  EXPECT_EQ(json_write(*a->math), R"(["f",["n","1.50"],["n","2"]])");
  EXPECT_FALSE(a->target.has_value());
  ASSERT_EQ(a->example.size(), 1u);
  EXPECT_EQ(a->example.find("lat")->second.unit, "deg");  // a map keeps the later value
  const Explain* ea = catalog_explain(*catalog, "orv_a");
  ASSERT_NE(ea, nullptr);
  // A null and a missing member both read as no value.
  EXPECT_FALSE(ea->short_ || ea->standard);
  const Explain* eb = catalog_explain(*catalog, "orv_b");  // written as a list of its fields
  ASSERT_NE(eb, nullptr);
  EXPECT_EQ(eb->short_, "s");
  EXPECT_EQ(eb->standard, "t");
  EXPECT_EQ(catalog_cap(*catalog, "orv_b"), nullptr);
  EXPECT_EQ(catalog_explain(*catalog, "orv_c"), nullptr);
}

TEST(Catalog, RecordsWrittenAsListsAndMathTreesAsWritten) {
  // A record may also be a list of its fields in a fixed order, and fields at the end may be left
  // out. Here the capability stops after its tenth item, the target, so its example is empty, and
  // the catalog stops after its capabilities, so it has no explanations.
  auto catalog = read_catalog(R"(["orvalis", "d", "Orvalis", "1.5.0",
      {"orv_a": ["A", "procedure", "", [], [], [], [], "", {"b": 1, "a": 2.0}, "y"]}])");
  ASSERT_TRUE(catalog) << catalog.error().message;
  const CapData* a = catalog_cap(*catalog, "orv_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(json_write(*a->math), R"({"b":1,"a":2.0})");  // any JSON value, keys in written order
  EXPECT_EQ(a->target, "y");
  EXPECT_TRUE(a->example.empty());
  EXPECT_TRUE(catalog->explain.empty());
}

TEST(Catalog, MalformedTextsDoNotRead) {
  // Each text has one fault. Levels must be whole numbers from 0 to 255, so 256, -1 and 1.0 all
  // fail, and an example needs exactly two texts. A repeated key is refused in a record, although
  // in a map such as "example" the later value wins.
  const char* const record_faults[] = {
      R"({"orv_a": {"kind": "procedure"}})",                        // no name
      R"({"orv_a": {"name": null}})",                               // null where a text is required
      R"({"orv_a": {"name": 7}})",
      R"({"orv_a": {"name": "A", "name": "B"}})",                   // a record's key given twice
      R"({"orv_a": {"name": "A", "eq": [["x", 256]]}})",
      R"({"orv_a": {"name": "A", "eq": [["x", -1]]}})",
      R"({"orv_a": {"name": "A", "eq": [["x", 1.0]]}})",
      R"({"orv_a": {"name": "A", "eq": [["x"]]}})",
      R"({"orv_a": {"name": "A", "eq": "x"}})",
      R"({"orv_a": {"name": "A", "example": {"lat": ["52.2"]}}})",
      R"({"orv_a": {"name": "A", "example": {"lat": ["52.2", "", "x"]}}})",
      R"({"orv_a": {"name": "A", "example": {"lat": [52.2, ""]}}})",
      R"({"orv_a": {"name": "A", "outputs": [{"symbol": 1}]}})",
      R"({"orv_a": {"name": "A", "conditions": null}})",
      R"({"orv_a": {"name": "A", "target": 3}})",
      R"({"orv_a": ["A", "", "", [], [], [], [], "", null, null, {}, "extra"]})",  // more items than fields
      R"({"orv_a": "A"})",
  };
  for (const char* caps : record_faults) EXPECT_FALSE(read_catalog(catalog_text(caps))) << caps;
  EXPECT_FALSE(read_catalog(catalog_text("{}", R"({"orv_a": {"short": 1}})")));
  EXPECT_FALSE(read_catalog(catalog_text("{}", R"({"orv_a": {"short": "s", "short": "t"}})")));
  EXPECT_FALSE(read_catalog(R"({"id": "orvalis", "display": "Orvalis"})"));  // no caps
  EXPECT_FALSE(read_catalog(R"({"id": "orvalis", "id": "orvalis", "display": "Orvalis", "caps": {}})"));
  // Only white space may follow the closing brace.
  EXPECT_FALSE(read_catalog(catalog_text("{}") + " x"));
  EXPECT_TRUE(read_catalog(catalog_text("{}") + " \n"));
  // The line break puts the fault on the second line, which shows that the place is counted in
  // lines and not just in characters from the start.
  auto syntax = read_catalog("{\n  \"id\": tru }");
  ASSERT_FALSE(syntax);
  EXPECT_NE(syntax.error().message.find("line 2, column"), std::string::npos) << syntax.error().message;
  auto place = read_catalog(catalog_text(R"({"orv_a": {"name": "A", "eq": [["x", 0], ["y", 300]]}})"));
  ASSERT_FALSE(place);
  // A text with good syntax but a bad value is reported by its path instead. Positions count from
  // 0, so eq[1] is the second pair, whose level 300 is too high.
  EXPECT_NE(place.error().message.find("caps.orv_a.eq[1]"), std::string::npos) << place.error().message;
}

TEST(Catalog, ABundledTextThatDoesNotReadIsADefect) {
  // The program can't go on without its own data, so a bad bundled text throws rather than
  // returning an error. The message starts with the statement that failed to hold and then gives
  // the path and the fault.
  try {
    (void)bundled_catalog(R"({"id": "orvalis", "display": "Orvalis", "caps": {"orv_a": {}}})");
    FAIL() << "no defect";
  } catch (const Defect& d) {
    EXPECT_EQ(std::string(d.what()), "the bundled catalog is valid: caps.orv_a.name: a required text is missing");
  }
}

// --- Worked-example question ---

TEST(Catalog, ExampleQuestionPassesOverMissingAndEmptyEntriesAcrossTopics) {
  auto catalog = read_catalog(catalog_text(
      R"({"orv_b": {"name": "B", "question": ""}, "orv_d": {"name": "D", "question": "d?"},
          "orv_e": {"name": "E", "question": "e?"}})"));
  ASSERT_TRUE(catalog);
  // "orv_a" and "orv_c" have no catalog entry, "orv_b" has an empty question and T2 has no
  // capabilities, so the search has to go on to the third topic. There "orv_e" stands before
  // "orv_d", the reverse of the catalog text, so "e?" shows that the index order decides.
  IndexModel model{"orvalis", "Orvalis", "", "", "1.5.0",
                   {{"T1", {{"orv_a", "A", "procedure"}, {"orv_b", "B", "procedure"}}},
                    {"T2", {}},
                    {"T3", {{"orv_c", "C", "procedure"}, {"orv_e", "E", "procedure"}, {"orv_d", "D", "procedure"}}}}};
  EXPECT_EQ(data_first_cap_question(*catalog, model.topics[0].caps), std::nullopt);
  EXPECT_EQ(model_example_question(*catalog, model), "e?");
  EXPECT_EQ(model_example_question(Catalog{}, model), std::nullopt);
}

// --- Index reading ---

TEST(ModelIndex, ReadingRules) {
  // Objects and lists may be mixed at every level, and the unknown member "x" is ignored.
  auto index = read_model_index(R"([
      {"id": "other", "display": "O", "field": "f", "summary": "s", "version": "1", "topics": [], "x": 1},
      ["orvalis", "Orvalis", "Geography", "s", "1.5.0", [["T", [["orv_a", "A", "procedure"]]]]]])");
  ASSERT_TRUE(index) << index.error().message;
  ASSERT_EQ(index->size(), 2u);
  const IndexModel* own = index_find_model(*index, "orvalis");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->topics[0].caps[0].title, "A");
  EXPECT_EQ(index_find_model(*index, "orvalis "), nullptr);
  // Index records are stricter than catalog records: a list with too few items fails as well as
  // one with too many, since no field has a default. The whole text must be a single list, so an
  // object or a second list after it is refused.
  const char* const faults[] = {
      R"([{"id": "o", "display": "O", "field": "f", "summary": "s", "version": "1"}])",  // no topics
      R"([{"id": "o", "display": "O", "field": "f", "summary": "s", "version": 1, "topics": []}])",
      R"([["o", "O", "f", "s", "1", [{"name": "T", "caps": [["a", "A"]]}]]])",
      R"([["o", "O", "f", "s", "1", [{"name": "T", "caps": [["a", "A", "k", "x"]]}]]])",
      R"([["o", "O", "f", "s", "1", [{"name": "T", "name": "U", "caps": []}]]])",
      R"([["o", "O", "f", "s", "1", [], "extra"]])",
      R"({"id": "o"})",
      R"([] [])",
  };
  for (const char* text : faults) EXPECT_FALSE(read_model_index(text)) << text;
}

TEST(ModelIndex, KeepsOnlyThisModelAndTreatsAnUnreadableTextAsADefect) {
  // The neighbours differ from the wanted id only by a suffix or a capital letter, so a prefix
  // match or a comparison that ignores case would keep too many.
  const std::vector<IndexModel> own = own_model_index(R"([
      ["orvalis_x", "X", "f", "s", "1", []], ["orvalis", "Orvalis", "f", "s", "1.5.0", []],
      ["Orvalis", "O", "f", "s", "1", []]])");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].display, "Orvalis");
  try {
    (void)own_model_index("[\n  {\"id\": }");
    FAIL() << "no defect";
  } catch (const Defect& d) {
    const std::string message = d.what();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the text.
    EXPECT_EQ(message.rfind("the bundled index is valid: ", 0), 0u) << message;
    EXPECT_NE(message.find("line 2, column"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace telvar::desktop
