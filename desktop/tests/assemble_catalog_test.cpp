// The build tool that assembles the model data refuses a malformed catalog or model index, so that the
// program never meets one at run time. Each case runs the built tool on a copy of the real data.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "desktop_test_support.h"
#include "base/json.h"
#include "test_paths.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::make_temp_folder;

// From the source root: __FILE__ may be relative to the build folder, not to where the test runs.
const fs::path k_data = fs::path(telvar::test::k_source_dir) / "model" / "data";
// The tests edit the file capabilities/orv_geodesic_destination.json in a copy of the data, so the
// data must hold that file and valid_record must describe this same capability.
const char* const k_cap = "orv_geodesic_destination";

// The status stays -1 when the tool could not be started or its output not collected, and `err`
// then holds the platform's message. A test that expects 0 or 1 therefore fails on such a run
// instead of taking it for a refusal.
struct ToolRun {
  int status = -1;
  std::string err;
};

// The generated out.cpp goes into the data folder itself, so runs on separate copies cannot
// overwrite each other's result.
ToolRun run_assemble(const fs::path& data) {
  auto child = platform::process_spawn(fs::path(telvar::test::k_bin_dir) / "telvar-assemble",
                                       {"--data", data.string(), "--out", (data / "out.cpp").string()}, {});
  if (!child) return {-1, child.error().message};
  auto output = child->communicate("");
  if (!output) return {-1, output.error().message};
  return {output->status, output->err};
}

// A file that cannot be parsed throws with its path, which ends the running test as a failure that
// names the file.
Json read_json_file(const fs::path& path) {
  auto parsed = json_parse(testing::read_file(path));
  if (!parsed) throw std::runtime_error(path.string() + ": " + parsed.error().message);
  return std::move(*parsed);
}

void write_json_file(const fs::path& path, const Json& value) {
  testing::write_file(path, json_write(value, JsonStyle::Indented));
}

// A copy of the real data with the capability's catalog record replaced.
fs::path data_with_catalog(const Json& record) {
  const fs::path folder = make_temp_folder("telvar-assemble-test-");
  // The contents of the real data folder land directly in `folder`, so capabilities/ and the
  // shared files sit at its top, where the tests look for them.
  fs::copy(k_data, folder, fs::copy_options::recursive);
  const fs::path file = folder / "capabilities" / (std::string(k_cap) + ".json");
  Json cap = read_json_file(file);
  // Only the "catalog" member is exchanged; the rest of the pack record stays real, and the tool
  // compares the new record with it, for example its name.
  cap.set("catalog", record);
  write_json_file(file, cap);
  return folder;
}

// A complete record for the capability, in the shapes the desktop reads.
Json valid_record() {
  // The parts must agree with each other and with the pack record: two conditions need two
  // "cond_math" entries, where null fills the place of a condition without one, and "lat2" must be
  // an output of the capability. The refusal cases each break one such rule.
  auto parsed = json_parse(R"json({
    "name": "Geodesic destination point on the ellipsoid (direct problem)",
    "kind": "procedure",
    "purpose": "Where a geodesic leaving a point at an azimuth ends after a distance.",
    "eq": [["s", 0], ["12", 2], [" = b ", 0]],
    "conditions": ["the ellipsoid is WGS84 or GRS80", "latitudes lie in [-90, 90]"],
    "cond_math": [null, ["g", [["i", "phi"]]]],
    "outputs": [{"symbol": "lat2", "meaning": "latitude of the destination (degrees)", "unit": ""}],
    "question": "Geodesic destination: lat1 = 52.2, lon1 = 0.12, azimuth = 45, distance = 100 km, ellipsoid = WGS84",
    "math": ["_", ["i", "s"], ["n", "12"]],
    "target": null,
    "example": {"lat1": ["52.2", ""], "ellipsoid": ["WGS84", ""]},
    "explain": {"short": "From {in:lat1} the geodesic reaches {out:lat2}.", "standard": null}
  })json");
  return std::move(*parsed);
}

// This is the baseline for the refusals below: since the unchanged record passes, a refusal there
// comes from the one field that was changed.
TEST(AssembleCatalog, AcceptsTheRealDataAndACompleteRecord) {
  const fs::path folder = data_with_catalog(valid_record());
  const ToolRun run = run_assemble(folder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder / "out.cpp"));
  EXPECT_NE(testing::read_file(folder / "out.cpp").find("embedded_catalog_text"), std::string::npos);
}

TEST(AssembleCatalog, RefusesMalformedCatalogRecords) {
  struct Case {
    const char* field;
    const char* value;  // JSON; "-" removes the field
    const char* message;
  };
  // Each value breaks one rule and leaves the others intact. "conditions" as [1, 2] still has two
  // entries, matching the two of "cond_math", so the entries' type is at fault and not their
  // number; "cond_math" as [null] has one entry for two conditions.
  const Case cases[] = {
      {"name", "-", "\"name\" must be a non-empty text"},
      {"name", "\"Another title\"", "\"name\" must equal the name in the pack record"},
      {"kind", "\"formula\"", "\"kind\" must be \"procedure\""},
      {"question", "\"\"", "\"question\" must be a non-empty text"},
      {"eq", "[[\"s\", 256]]", "every run of \"eq\""},
      {"eq", "[[\"s\", -1]]", "every run of \"eq\""},
      {"eq", "[[\"s\"]]", "every run of \"eq\""},
      {"eq", "[]", "\"eq\" must be a non-empty list"},
      {"math", "-", "\"math\" is missing"},
      {"math", "[\"zz\", [\"i\", \"x\"]]", "unknown tag \"zz\""},
      {"math", "[\"g\", [[\"i\", \"x\"], [\"bad\"]]]", "unknown tag \"bad\""},
      {"cond_math", "[null]", "one entry per condition"},
      {"conditions", "[1, 2]", "\"conditions\" must be a list of texts"},
      {"outputs", "[{\"symbol\": \"lat9\"}]", "must name an output"},
      {"outputs", "[{\"symbol\": \"lat2\", \"units\": \"m\"}]", "symbol, meaning and unit only"},
      {"target", "\"nowhere\"", "\"target\" must name an output"},
      {"example", "{\"lat1\": [\"52.2\"]}", "must be a list of 2 texts"},
      {"example", "{\"lat1\": [52.2, \"\"]}", "must be a list of 2 texts"},
      {"example", "{\"lat1\": [\"52.2\", \"deg\"]}", "must have an empty unit"},
      {"example", "{\"height\": [\"1\", \"\"]}", "\"height\" is no input"},
      {"explain", "{\"short\": 1}", "short and standard only"},
      {"explain", "{\"long\": \"x\"}", "short and standard only"},
      {"purpose_text", "\"x\"", "\"purpose_text\" is no field"},
  };
  for (const Case& c : cases) {
    Json record = valid_record();
    // The marker is tested before any parsing, because "-" alone is not JSON.
    if (std::string(c.value) == "-") {
      Json kept = Json::object();
      // The field is removed by copying every other pair into a new object.
      for (const JsonPair& p : record.pairs())
        if (p.first != c.field) kept.set(p.first, p.second);
      record = std::move(kept);
    } else {
      // A field the record already has is replaced; "purpose_text", which it lacks, is added and
      // so tests an unknown field.
      record.set(c.field, *json_parse(c.value));
    }
    const ToolRun run = run_assemble(data_with_catalog(record));
    // Exactly 1 is asked for, so a tool that never ran, reported as -1, does not count as a
    // refusal.
    EXPECT_EQ(run.status, 1) << c.field << " " << c.value;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.field << " " << c.value << "\n" << run.err;
    // The message must also lead to the place of the fault: the capability's file, then its
    // catalog member.
    EXPECT_NE(run.err.find(std::string(k_cap) + ".json: catalog: "), std::string::npos) << run.err;
  }
}

TEST(AssembleCatalog, RefusesMalformedSharedFiles) {
  struct Case {
    const char* file;
    // The change gets the root of the parsed file by reference, so it can edit a member or replace
    // the whole value, as the case that turns catalog.json into a list does.
    std::function<void(Json&)> change;
    const char* message;
  };
  // The model index cases depend on the order of the real data: the first topic must begin with
  // "orv_map_scale_ground_distance" and end with "orv_map_scale_from_distances". If that order
  // changes, the expected messages must change with it.
  const Case cases[] = {
      {"catalog.json", [](Json& j) { j.set("version", "1.4.0"); }, "\"version\" must equal the model index's"},
      {"catalog.json", [](Json& j) { j.set("dist", "other"); }, "\"dist\" must equal the pack's distribution"},
      {"catalog.json", [](Json& j) { j.set("caps", Json::object()); }, "\"caps\" is no shared field"},
      {"catalog.json", [](Json& j) { j = Json::array(); }, "must hold an object"},
      {"model_index.json", [](Json& j) { j.items()[0].set("id", "other"); }, "the model \"orvalis\" is missing"},
      {"model_index.json", [](Json& j) { j.items()[0].find("topics")->items()[0].find("caps")->items().pop_back(); },
       "\"orv_map_scale_from_distances\" is not listed"},
      {"model_index.json",
       [](Json& j) { j.items()[0].find("topics")->items()[0].find("caps")->items()[0].items()[1] = Json("T"); },
       "the title of \"orv_map_scale_ground_distance\""},
      {"model_index.json",
       [](Json& j) { j.items()[0].find("topics")->items()[0].find("caps")->items()[0].items().pop_back(); },
       "must be a list of 3 texts"},
      {"model_index.json",
       [](Json& j) {
         // The first topic's first entry is copied into the second topic, so the repeat has to be
         // found across topics and not just within one list.
         auto& topics = j.items()[0].find("topics")->items();
         topics[1].find("caps")->push_back(topics[0].find("caps")->items()[0]);
       },
       "\"orv_map_scale_ground_distance\" is listed twice"},
  };
  for (const Case& c : cases) {
    // The capability's own record is an empty object here, while the message looked for concerns
    // the shared file.
    const fs::path folder = data_with_catalog(Json::object());
    Json value = read_json_file(folder / c.file);
    c.change(value);
    write_json_file(folder / c.file, value);
    const ToolRun run = run_assemble(folder);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\n" << run.err;
  }
  // Text that breaks off after a colon cannot be made by a change to a parsed value, so this case
  // writes the raw bytes and expects the message to name the file.
  const fs::path folder = data_with_catalog(Json::object());
  testing::write_file(folder / "catalog.json", "{\"id\": ");
  const ToolRun run = run_assemble(folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("catalog.json: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace telvar::desktop
