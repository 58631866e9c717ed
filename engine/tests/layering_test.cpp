// The layers of the tree, kept by reading every quoted #include line: a lower layer never names a header
// of a higher one. Each include is resolved as the compiler would (the including file's folder first,
// then the include roots of the engine, the model and the desktop), so a header is judged by where it
// lives, not by how its path is spelled.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path k_source_root = telvar::test::k_source_dir;

// The engine's ranks from the bottom up; the folders of one rank (the pipeline's solve, ask and figures)
// may include each other. The model is one rank above them all.
const std::vector<std::vector<std::string_view>> k_engine_ranks = {
    {"base", "platform"}, {"runtime"}, {"mpmath"}, {"symbolic"}, {"evaluator"}, {"solve", "ask", "figures"}};
const int k_model_rank = static_cast<int>(k_engine_ranks.size());

// The desktop's rooms from the bottom up, each a rank of its own above the model; main.cpp is on top.
const std::string_view k_desktop_rooms[] = {"window",   "diagnostics", "theme",  "data",     "typeset",
                                             "compute",     "search", "selftest", "app",
                                             "action",   "intent",   "record",
                                             "automation", "course",  "launch",    "main.cpp"};

// What each desktop room may include of the others (its own always), within the ranks above: a new reach
// between rooms is added here on purpose instead of passing because it happens to point down.
const std::map<std::string_view, std::vector<std::string_view>> k_desktop_may_include = {
    {"window", {}},
    {"diagnostics", {"window"}},
    {"theme", {"window", "diagnostics"}},
    {"data", {"diagnostics"}},
    {"typeset", {"window", "theme", "data"}},
    {"compute", {"theme", "data"}},
    {"search", {"diagnostics", "data", "compute"}},
    {"selftest", {"diagnostics", "theme", "data", "typeset", "compute", "search"}},
    {"app", {"window", "diagnostics", "theme", "data", "typeset", "compute", "search"}},
    {"action", {"data", "search", "app"}},
    {"intent", {"diagnostics", "data", "compute", "search", "app", "action"}},
    {"record", {"window", "theme", "compute", "action"}},
    {"automation", {"window", "selftest", "app", "action", "intent", "record"}},
    {"course", {"window", "diagnostics", "app", "action", "record", "automation"}},
    {"launch", {"window", "diagnostics", "data", "app", "action", "record", "automation"}},
    {"main.cpp", {"diagnostics", "launch"}},
};

// Where a file sits. A file may include its own rank or below; every include from or to a file outside
// the known rooms is reported.
struct Located {
  std::optional<int> rank;  // none: outside the known rooms
  std::string room;         // e.g. "engine/src/runtime", "model", "desktop/src/app"
};

std::optional<Located> locate(const fs::path& tree, const fs::path& file) {
  const std::string rel = fs::relative(file, tree).generic_string();
  auto under = [&](std::string_view prefix) { return rel.rfind(prefix, 0) == 0; };
  // The first part of the path below `root`: a folder, or the file itself when it sits in `root`.
  auto first_part = [&](std::string_view root) {
    const std::string rest = rel.substr(root.size());
    return rest.substr(0, rest.find('/'));
  };
  if (under("model/src/")) return Located{k_model_rank, "model"};
  if (under("desktop/src/")) {
    const std::string part = first_part("desktop/src/");
    const auto* found = std::find(std::begin(k_desktop_rooms), std::end(k_desktop_rooms), part);
    Located located{std::nullopt, "desktop/src/" + part};
    if (found != std::end(k_desktop_rooms))
      located.rank = k_model_rank + 1 + static_cast<int>(found - std::begin(k_desktop_rooms));
    return located;
  }
  if (!under("engine/src/")) return std::nullopt;
  const std::string folder = first_part("engine/src/");
  Located located{std::nullopt, "engine/src/" + folder};
  for (std::size_t rank = 0; rank < k_engine_ranks.size(); ++rank) {
    const auto& folders = k_engine_ranks[rank];
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) located.rank = static_cast<int>(rank);
  }
  return located;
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

bool allowed(const Located& from, const Located& to) { return from.rank && to.rank && *to.rank <= *from.rank; }

// For an include from one desktop room into another that its list leaves out, the report's reason.
std::optional<std::string> unlisted(const Located& from, const Located& to) {
  constexpr std::string_view k_desktop = "desktop/src/";
  if (!from.room.starts_with(k_desktop) || !to.room.starts_with(k_desktop) || from.room == to.room) return std::nullopt;
  const auto list = k_desktop_may_include.find(std::string_view(from.room).substr(k_desktop.size()));
  const std::string_view target = std::string_view(to.room).substr(k_desktop.size());
  if (list != k_desktop_may_include.end() &&
      std::find(list->second.begin(), list->second.end(), target) != list->second.end())
    return std::nullopt;
  return "not among the rooms " + from.room + " may include";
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
        if (!to) continue;
        const std::string where = fs::relative(path, tree).generic_string() + ":" + std::to_string(number) +
                                  ": includes \"" + name + "\", a header of " + to->room;
        if (!allowed(*from, *to)) {
          found.push_back(where + " (above " + from->room + ")");
        } else if (const std::optional<std::string> reason = unlisted(*from, *to)) {
          found.push_back(where + " (" + *reason + ")");
        }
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
    EXPECT_TRUE(locate(k_source_root, entry.path())->rank)
        << fs::relative(entry.path(), k_source_root).generic_string() << " lies outside the layer folders";
  }
}

TEST(Layering, EveryDesktopFileSitsInARoom) {
  for (const auto& entry : fs::recursive_directory_iterator(k_source_root / "desktop/src")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_TRUE(locate(k_source_root, entry.path())->rank)
        << fs::relative(entry.path(), k_source_root).generic_string() << " lies outside the desktop's rooms";
  }
}

// A model file sees both the engine's and the model's include roots (its
// own first, the compiler's order) while this guard looks in the engine's first. One header path in two
// roots would then be judged by the other file, and a model include could silently change its meaning
// when the engine gains a header of the same name.
TEST(Layering, NoHeaderPathLiesInTwoIncludeRoots) {
  std::map<std::string, std::string> first_root;
  for (const char* root : {"engine/src", "model/src", "desktop/src"}) {
    for (const auto& entry : fs::recursive_directory_iterator(k_source_root / root)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
      const std::string rel = fs::relative(entry.path(), k_source_root / root).generic_string();
      const auto [at, fresh] = first_root.emplace(rel, root);
      EXPECT_TRUE(fresh) << "\"" << rel << "\" lies in " << at->second << " and in " << root;
    }
  }
}

// The guard itself, on a small tree of its own: a runtime file that names a pipeline header and one that
// names a symbolic header, a model file that names a window header, and a desktop window file that
// names a header of the app are caught with their file and line; the downward includes (a pipeline
// sibling, the desktop's start-up reaching the app, a panel reaching the theme and the window) pass.
TEST(Layering, TheGuardCatchesAnUpwardInclude) {
  const fs::path tree = fs::temp_directory_path() / ("telvar_layering_" + std::to_string(::getpid()));
  fs::remove_all(tree);
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((tree / rel).parent_path());
    std::ofstream(tree / rel) << text;
  };
  write("engine/src/base/json.h", "#pragma once\n");
  write("engine/src/solve/engine.h", "#pragma once\n#include \"base/json.h\"\n");
  write("engine/src/ask/ask.h", "#pragma once\n#include \"solve/engine.h\"\n");
  write("engine/src/mpmath/mpf.h", "#pragma once\n");
  write("engine/src/symbolic/sym.h", "#pragma once\n#include \"mpmath/mpf.h\"\n");
  write("engine/src/runtime/value.h", "#pragma once\n#include \"solve/engine.h\"\n#include \"symbolic/sym.h\"\n");
  write("model/src/formula/v.h", "#pragma once\n#include \"solve/engine.h\"\n\n#include \"launch/identity.h\"\n");
  write("desktop/src/launch/identity.h", "#pragma once\n#include \"formula/v.h\"\n#include \"app/panel_kit.h\"\n");
  write("desktop/src/theme/palette.h", "#pragma once\n");
  write("desktop/src/window/platform_window.h", "#pragma once\n#include \"base/json.h\"\n");
  write("desktop/src/app/panel_kit.h",
        "#pragma once\n#include \"window/platform_window.h\"\n#include \"theme/palette.h\"\n");
  write("desktop/src/window/platform_window.cpp",
        "#include \"platform_window.h\"\n\n#include \"app/panel_kit.h\"\n");
  write("desktop/src/main.cpp", "#include \"launch/identity.h\"\n");
  auto found = violations_in(tree);
  fs::remove_all(tree);
  std::sort(found.begin(), found.end());
  const std::vector<std::string> expected = {
      "desktop/src/window/platform_window.cpp:3: includes \"app/panel_kit.h\", a header of desktop/src/app "
      "(above desktop/src/window)",
      "engine/src/runtime/value.h:2: includes \"solve/engine.h\", a header of engine/src/solve "
      "(above engine/src/runtime)",
      "engine/src/runtime/value.h:3: includes \"symbolic/sym.h\", a header of engine/src/symbolic "
      "(above engine/src/runtime)",
      "model/src/formula/v.h:4: includes \"launch/identity.h\", a header of desktop/src/launch (above model)",
  };
  EXPECT_EQ(found, expected);
}

// The desktop reaches the engine through its public headers: no header of the runtime's own layers, and
// not the solve's input coercion, whose door is solve/engine.h.
TEST(ArchLayering, TheDesktopReachesNoEngineInternals) {
  const std::string_view internals[] = {"engine/src/runtime/", "engine/src/mpmath/", "engine/src/symbolic/",
                                        "engine/src/evaluator/", "engine/src/solve/coerce.h"};
  std::string report;
  for (const auto& entry : fs::recursive_directory_iterator(k_source_root / "desktop/src")) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const auto open = line.find('"');
      if (line.rfind("#include", 0) != 0 || open == std::string::npos) continue;
      const std::string name = line.substr(open + 1, line.find('"', open + 1) - open - 1);
      const auto target = resolve(k_source_root, path, name);
      if (!target) continue;
      const std::string rel = fs::relative(*target, fs::weakly_canonical(k_source_root)).generic_string();
      for (const std::string_view internal : internals)
        if (rel.starts_with(internal))
          report += fs::relative(path, k_source_root).generic_string() + ":" + std::to_string(number) + ": " + name + "\n";
    }
  }
  EXPECT_TRUE(report.empty()) << report;
}

// A desktop room reaching another that lies below it but off its list is caught (the recording reaching
// the search), while the rooms its list names (the compute, the theme) pass.
TEST(ArchLayering, ADesktopRoomIncludesOnlyTheRoomsItsListNames) {
  const fs::path tree = fs::temp_directory_path() / ("telvar_rooms_" + std::to_string(::getpid()));
  fs::remove_all(tree);
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((tree / rel).parent_path());
    std::ofstream(tree / rel) << text;
  };
  write("desktop/src/theme/palette.h", "#pragma once\n");
  write("desktop/src/compute/figure_draw.h", "#pragma once\n#include \"theme/palette.h\"\n");
  write("desktop/src/search/search.h", "#pragma once\n");
  write("desktop/src/record/record_cards.cpp",
        "#include \"compute/figure_draw.h\"\n#include \"search/search.h\"\n#include \"theme/palette.h\"\n");
  const auto found = violations_in(tree);
  fs::remove_all(tree);
  const std::vector<std::string> expected = {
      "desktop/src/record/record_cards.cpp:2: includes \"search/search.h\", a header of desktop/src/search (not "
      "among the rooms desktop/src/record may include)",
  };
  EXPECT_EQ(found, expected);
}

}  // namespace
