// The build step that generates the procedure table (telvar-assemble --rows): run on a small data folder
// and capability files of the test's own, it takes the arguments from the pack's inputs and the compute
// and fixed texts from each file's row, and stops on a row it cannot place, naming the file and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/platform_fs.h"
#include "platform/platform_process.h"
#include "test_paths.h"

namespace telvar::model {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line ends as given, which matters where line numbers and generated text
// are compared. The stream is a temporary, closed at the end of the statement, so the text is on
// disk before the tool starts.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Reads to the end of the file without changing line ends. A file that cannot be opened gives an
// empty string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Generated {
  // Stays at -1 if the folder could not be made or the tool could not be run, which matches
  // neither the 0 nor the 1 that the tests expect.
  int status = -1;
  std::string source;  // the generated table, when written
  std::string err;
  // The folder itself is deleted before a normal return; the path is kept so that a test can build
  // the file names expected in messages.
  fs::path rows;       // the folder of the capability files
};

// Two capabilities: orv_a(lat, optional FE) and orv_b(x), with the given capability files.
Generated generate(const std::map<std::string, std::string>& files, bool strict = false) {
  // mkdtemp writes the unique name over the six X's in place, so the pattern has to be a string
  // that can be modified.
  std::string pattern = (platform::temp_folder() / "telvar-table-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  const fs::path root(pattern);
  write(root / "data/capabilities/orv_a.json",
        R"({"pack": {"key": "orv_a", "outputs": [], "inputs": [{"symbol": "lat"}, {"symbol": "FE", "required": false}]}})");
  write(root / "data/capabilities/orv_b.json", R"({"pack": {"key": "orv_b", "outputs": [], "inputs": [{"symbol": "x"}]}})");
  for (const auto& [name, text] : files) write(root / "rows" / name, text);
  std::vector<std::string> args = {"--data", (root / "data").string(), "--rows", (root / "rows").string(),
                                   "--out", (root / "table.cpp").string()};
  if (strict) args.push_back("--strict");
  Generated g;
  g.rows = root / "rows";
  auto child = platform::process_spawn(fs::path(telvar::test::k_bin_dir) / "telvar-assemble", args);
  if (!child) return g;
  auto output = child->communicate("");
  if (!output) return g;
  g.status = output->status;
  g.err = output->err;
  // An empty source means that no table was written, which is what the tests of a stopped build
  // check. The read has to come before the folder is removed.
  if (fs::exists(root / "table.cpp")) g.source = read(root / "table.cpp");
  fs::remove_all(root);
  return g;
}

// The two rows differ in form on purpose: this one stands on a single line with an attribute and a
// fixed text, the next is split over two lines and has no text.
const std::string k_row_a = "[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_a_compute>(\"orv_a\", \"WGS84\");\n";
const std::string k_row_b = "constexpr ProcedureRow k_procedure_row =\n    procedure_row<orv_b_compute>(\"orv_b\");\n";

// The two inputs of orv_a and its one fixed text make three parameters, in that order. The
// commented row names orv_c, which the data does not have, so taking it for a row would stop the
// build.
TEST(ProcedureTableGeneration, ArgumentsFromThePackComputeAndTextsFromTheRow) {
  const Generated g = generate({{"a/a.cpp", "// procedure_row<orv_c_compute>(\"orv_c\") in a comment is no row\n" + k_row_a},
                                {"b.cpp", k_row_b}});
  ASSERT_EQ(g.status, 0) << g.err;
  for (const char* line : {
           "V orv_a_compute(const V&, const V&, const V&);\n",
           "V orv_b_compute(const V&);\n",
           "{\"orv_a\", guarded_compute<orv_a_compute>, {{\"lat\"}, {\"FE\", ArgSource::Optional}, {\"WGS84\", "
           "ArgSource::Text}}},\n",
           "{\"orv_b\", guarded_compute<orv_b_compute>, {{\"x\"}}},\n",
       })
    EXPECT_NE(g.source.find(line), std::string::npos) << line << g.source;
}

// By default the missing row of orv_b becomes a null compute in the table and a message on the
// error stream. With --strict the same files end in status 1 and no table.
TEST(ProcedureTableGeneration, ACapabilityWithoutARowIsNotHandledOrStopsAStrictBuild) {
  const Generated lenient = generate({{"a.cpp", k_row_a}});
  ASSERT_EQ(lenient.status, 0) << lenient.err;
  EXPECT_NE(lenient.source.find("{\"orv_b\", nullptr, {{\"x\"}}},\n"), std::string::npos) << lenient.source;
  EXPECT_NE(lenient.err.find("\"orv_b\" has no procedure row in its capability file"), std::string::npos) << lenient.err;

  const Generated strict = generate({{"a.cpp", k_row_a}}, true);
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.source, "");
}

TEST(ProcedureTableGeneration, RowsItCannotPlaceStopTheBuildWithTheirFileAndLine) {
  const struct {
    std::string file;
    const char* message;
  } cases[] = {
      {"\nconstexpr ProcedureRow k = procedure_row<orv_c_compute>(\"orv_c\");\n",
       "x.cpp:2: the procedure row of \"orv_c\" names no capability of the data"},
      {"constexpr ProcedureRow k = procedure_row<orv_a_compute>(orv_a);\n",
       "x.cpp:1: a procedure row must read procedure_row<compute>(\"key\") with any fixed texts after the key"},
      {"constexpr ProcedureRow k = procedure_row<orv_a_compute>(\"orv_a\", WGS84);\n",
       "x.cpp:1: a procedure row must read"},
      {k_row_b + k_row_b, "x.cpp:4: \"orv_b\" has a second procedure row (the first is in "},
  };
  for (const auto& c : cases) {
    const Generated g = generate({{"a.cpp", k_row_a}, {"x.cpp", c.file}});
    EXPECT_EQ(g.status, 1) << c.file;
    // Joining the folder and the message as a path puts the full file name in front of the line
    // number, as the tool prints it.
    EXPECT_NE(g.err.find((g.rows / c.message).string()), std::string::npos) << g.err;
    EXPECT_EQ(g.source, "") << c.file;
  }
}

}  // namespace
}  // namespace telvar::model
