// The layers of the tree, kept by reading every quoted #include line: a lower layer never names a header
// of a higher one. Each include is resolved as the compiler would (the including file's folder first,
// then the include roots of the engine, the model and the desktop), so a header is judged by where it
// lives, not by how its path is spelled.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path k_source_root = TELVAR_SOURCE_DIR;

// Layers from the bottom up; a file may include only its own rank or below, with the exceptions that
// siblings of one rank (solve, ask, figures, typeset) may include each other.
enum class Rank { Foundation, Runtime, Evaluator, Pipeline, Model, Desktop, Outside };

struct Located {
  Rank rank;
  std::string room;  // e.g. "engine/src/runtime", "model", "desktop"
};

std::optional<Located> locate(const fs::path& tree, const fs::path& file) {
  const std::string rel = fs::relative(file, tree).generic_string();
  auto under = [&](std::string_view prefix) { return rel.rfind(prefix, 0) == 0; };
  if (under("model/src/")) return Located{Rank::Model, "model"};
  if (under("desktop/src/")) return Located{Rank::Desktop, "desktop"};
  if (!under("engine/src/")) return std::nullopt;
  const std::string rest = rel.substr(std::string("engine/src/").size());
  const std::string folder = rest.substr(0, rest.find('/'));
  const std::string room = "engine/src/" + folder;
  if (folder == "base" || folder == "platform") return Located{Rank::Foundation, room};
  if (folder == "runtime" || folder == "mpmath" || folder == "symbolic") return Located{Rank::Runtime, room};
  if (folder == "evaluator") return Located{Rank::Evaluator, room};
  if (folder == "solve" || folder == "ask" || folder == "figures" || folder == "typeset") {
    return Located{Rank::Pipeline, room};
  }
  return Located{Rank::Outside, room};
}

// The file a quoted include names, looked up like the compiler does, or nothing for a system header.
std::optional<fs::path> resolve(const fs::path& tree, const fs::path& including, const std::string& name) {
  const fs::path candidates[] = {including.parent_path() / name, tree / "engine/src" / name, tree / "model/src" / name,
                                 tree / "desktop/src" / name};
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return fs::weakly_canonical(candidate);
  }
  return std::nullopt;
}

bool allowed(Rank from, Rank to) {
  if (from == Rank::Outside || to == Rank::Outside) return false;
  // The evaluator sits beside the runtime for the driver and the tests; it may read the pipeline's
  // value bridge but not the model or the window.
  if (from == Rank::Evaluator) return to <= Rank::Pipeline;
  if (to == Rank::Evaluator) return from >= Rank::Pipeline;
  return to <= from;
}

// Every violation in the tree as "file:line: includes X (a header of room Y)".
std::vector<std::string> violations_in(const fs::path& tree) {
  std::vector<std::string> found;
  for (const char* root : {"engine/src", "model/src", "desktop/src"}) {
    if (!fs::is_directory(tree / root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(tree / root)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
      const auto from = locate(tree, path);
      if (!from) continue;
      std::ifstream in(path);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const auto hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#') continue;
        const auto include = line.find("include", hash);
        const auto open = line.find('"', hash);
        if (include == std::string::npos || open == std::string::npos || include > open) continue;
        const auto close = line.find('"', open + 1);
        if (close == std::string::npos) continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        const auto target = resolve(tree, path, name);
        if (!target) continue;
        const auto to = locate(tree, *target);
        if (!to || allowed(from->rank, to->rank)) continue;
        found.push_back(fs::relative(path, tree).generic_string() + ":" + std::to_string(number) +
                        ": includes \"" + name + "\", a header of " + to->room + " (above " + from->room + ")");
      }
    }
  }
  return found;
}

TEST(Layering, IncludesPointDownOnly) {
  const auto found = violations_in(k_source_root);
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

TEST(Layering, EveryEngineFileSitsInALayerFolder) {
  for (const auto& entry : fs::recursive_directory_iterator(k_source_root / "engine/src")) {
    if (!entry.is_regular_file()) continue;  // a folder left empty by a move holds nothing
    const bool known = locate(k_source_root, entry.path())->rank != Rank::Outside;
    EXPECT_TRUE(known) << fs::relative(entry.path(), k_source_root).generic_string()
                       << " lies outside the layer folders";
  }
}

// The guard itself, on a small tree of its own: a runtime file that names a pipeline header, and a model
// file that names a window header, are caught with their file and line; the downward includes pass.
TEST(Layering, TheGuardCatchesAnUpwardInclude) {
  const fs::path tree = fs::temp_directory_path() / ("telvar_layering_" + std::to_string(::getpid()));
  fs::remove_all(tree);
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((tree / rel).parent_path());
    std::ofstream(tree / rel) << text;
  };
  write("engine/src/base/json.h", "#pragma once\n");
  write("engine/src/solve/engine.h", "#pragma once\n#include \"base/json.h\"\n");
  write("engine/src/runtime/value.h", "#pragma once\n#include \"solve/engine.h\"\n");
  write("model/src/formula/v.h", "#pragma once\n#include \"solve/engine.h\"\n\n#include \"launch/identity.h\"\n");
  write("desktop/src/launch/identity.h", "#pragma once\n#include \"formula/v.h\"\n");
  auto found = violations_in(tree);
  fs::remove_all(tree);
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "engine/src/runtime/value.h:2: includes \"solve/engine.h\", a header of engine/src/solve "
                      "(above engine/src/runtime)");
  EXPECT_EQ(found[1], "model/src/formula/v.h:4: includes \"launch/identity.h\", a header of desktop (above model)");
}

}  // namespace
