// The commands that the README gives a new user to try, and the examples of the automation guide, run
// as written against the built program, so that an example that stops working fails the build.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "desktop_test_support.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// --- Reading the documents ---

// The lines of the fenced blocks of `language` in `markdown`, block by block; with `section`, only the
// blocks under the "## " heading of that name.
std::vector<std::vector<std::string>> fenced_blocks(const std::string& markdown, std::string_view language,
                                                    std::optional<std::string_view> section = std::nullopt) {
  std::vector<std::vector<std::string>> blocks;
  std::istringstream in(markdown);
  bool in_section = !section, in_block = false;
  for (std::string line; std::getline(in, line);) {
    if (!in_block && line.starts_with("## ")) in_section = !section || line.substr(3) == *section;
    if (line.starts_with("```")) {
      const bool opens = !in_block && line.substr(3) == language && in_section;
      if (opens) blocks.emplace_back();
      in_block = opens;
      continue;
    }
    if (in_block && !line.empty()) blocks.back().push_back(line);
  }
  return blocks;
}

// A command line split into words as a POSIX shell splits a simple command: blanks separate words,
// and double or single quotes keep blanks inside one. None when the line needs more of a shell
// (pipes, redirections, variables, escapes, globbing): the README's commands stay simple.
std::optional<std::vector<std::string>> command_words(std::string_view line) {
  std::vector<std::string> words;
  std::optional<std::string> word;
  char quote = 0;
  for (const char c : line) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      else *word += c;
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (word) words.push_back(std::move(*word));
      word.reset();
      continue;
    }
    if (std::string_view("|&;<>$`\\*?()#").find(c) != std::string_view::npos) return std::nullopt;
    if (!word) word.emplace();
    if (c == '"' || c == '\'') quote = c;
    else *word += c;
  }
  if (quote != 0) return std::nullopt;
  if (word) words.push_back(std::move(*word));
  return words;
}

TEST(DocsExamplesReading, CommandWordsSplitLikeAShell) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(command_words(R"(build/bin/telvar --ask "a b,  c" --out 'x y' z)"),
            (Words{"build/bin/telvar", "--ask", "a b,  c", "--out", "x y", "z"}));
  EXPECT_EQ(command_words(R"(a "it's" 'say "hi"')"), (Words{"a", "it's", "say \"hi\""}));
  for (const char* refused : {"a | b", "a > f", "echo $HOME", "a \"open", "rm *", "a; b"})
    EXPECT_FALSE(command_words(refused)) << refused;
}

// --- Running them ---

class DocsExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.display().empty()) << "Xvfb could not start: " << display_.error();
  }

  // A fresh folder that looks like the top of the tree to a command written for it: `build/bin` and
  // `docs` lead to the built programs and the documents.
  fs::path tree_folder() const {
    const fs::path folder = testing::make_temp_folder("telvar-docs-");
    fs::create_directories(folder / "build");
    fs::create_directory_symlink(TELVAR_BIN_DIR, folder / "build" / "bin");
    fs::create_directory_symlink(fs::path(TELVAR_SOURCE_DIR) / "docs", folder / "docs");
    return folder;
  }

  std::vector<std::pair<std::string, std::string>> env(const fs::path& folder) const {
    return {{"DISPLAY", display_.display()}, {"WAYLAND_DISPLAY", ""},      {"LOCALAPPDATA", folder.string()},
            {"TELVAR_RENDERER", "glow"},     {"LIBGL_ALWAYS_SOFTWARE", "1"}};
  }

  testing::VirtualDisplay display_;
};

struct Ran {
  std::string line;
  fs::path folder;
  testing::RunResult result;
};

TEST_F(DocsExamples, TheReadmesFirstCommandsRunAsWritten) {
  const std::string readme = read_file(fs::path(TELVAR_SOURCE_DIR) / "README.md");
  std::vector<std::string> lines;
  for (const auto& block : fenced_blocks(readme, "sh", "First things to try"))
    for (const std::string& line : block) lines.push_back(line);
  ASSERT_GE(lines.size(), 5u) << "the README's first things to try are missing";
  // Each command in a folder of its own, all at once: most of their time is spent waiting for a window
  // to settle.
  std::vector<std::future<Ran>> running;
  for (const std::string& line : lines) {
    // The course and the recorded tour take their videos' length and more; their own tests cover them.
    if (line.find("--course") != std::string::npos || line.find("--script") != std::string::npos) continue;
    auto words = command_words(line);
    ASSERT_TRUE(words && !words->empty()) << "not a simple command: " << line;
    // The tests' own virtual display stands in for xvfb-run and its options.
    if (words->front() == "xvfb-run") {
      const auto program = std::find_if(words->begin(), words->end(),
                                        [](const std::string& w) { return w.starts_with("build/bin/"); });
      ASSERT_NE(program, words->end()) << line;
      words->erase(words->begin(), program);
    }
    ASSERT_TRUE(words->front().starts_with("build/bin/")) << line;
    const fs::path folder = tree_folder();
    running.push_back(std::async(std::launch::async, [this, line, folder, words = *words] {
      const std::vector<std::string> args(words.begin() + 1, words.end());
      return Ran{line, folder, testing::run_in(folder, (folder / words.front()).string(), args, env(folder))};
    }));
  }
  ASSERT_GE(running.size(), 4u);
  for (auto& future : running) {
    const Ran ran = future.get();
    SCOPED_TRACE(ran.line);
    EXPECT_EQ(ran.result.status, 0) << ran.result.out << ran.result.err;
    const auto words = *command_words(ran.line);
    const auto shot = std::find(words.begin(), words.end(), "--screenshot");
    if (shot != words.end() && shot + 1 != words.end()) {
      EXPECT_TRUE(fs::exists(ran.folder / *(shot + 1)));
    }
    if (std::find(words.begin(), words.end(), "--do") != words.end()) {
      EXPECT_NE(ran.result.out.find("{\"done\":true,"), std::string::npos) << ran.result.out;
    }
  }
}

TEST_F(DocsExamples, TheAutomationGuidesExamplesRunAsAScript) {
  const std::string guide = read_file(fs::path(TELVAR_SOURCE_DIR) / "docs" / "DESKTOP_AUTOMATION.md");
  // The text lines are steps as they are; each JSON example is one step.
  Json steps = Json::array();
  std::size_t count = 0;
  for (const auto& block : fenced_blocks(guide, "text"))
    for (const std::string& line : block) {
      steps.push_back(Json(line));
      ++count;
    }
  for (const auto& block : fenced_blocks(guide, "json")) {
    std::string text;
    for (const std::string& line : block) text += line + "\n";
    auto step = json_parse(text);
    ASSERT_TRUE(step) << text;
    steps.push_back(std::move(*step));
    ++count;
  }
  ASSERT_GE(count, 3u) << "the guide's examples are missing";
  const fs::path folder = tree_folder();
  testing::write_file(folder / "examples.json", json_write(steps));
  const auto run = testing::run_in(folder, (folder / "build/bin/telvar").string(), {"--script", "examples.json"},
                                   env(folder));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("{\"done\":true,\"steps\":" + std::to_string(count) + ",\"ok\":true}"), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace telvar::desktop
