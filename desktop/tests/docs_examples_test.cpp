// The commands that the README gives a new user to try, and the examples of the automation guide, run
// as written against the built program, so that an example that stops working, or prints other than the
// README shows, fails the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "course/course_thumbnails.h"
#include "desktop_test_support.h"
#include "test_paths.h"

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

// A fenced block of commands with the paragraph that follows it, its lines joined by blanks: what the
// document says the commands print and leave.
struct Example {
  std::vector<std::string> commands;
  std::string prose;
  bool done = false;  // the paragraph has ended
};

std::vector<Example> examples_with_prose(const std::string& markdown, std::string_view language,
                                         std::string_view section) {
  std::vector<Example> examples;
  bool in_section = false, in_block = false, in_other_block = false;
  std::istringstream in(markdown);
  for (std::string line; std::getline(in, line);) {
    const bool fence = line.starts_with("```");
    if (in_block || in_other_block) {
      if (fence) in_block = in_other_block = false;
      else if (in_block && !line.empty()) examples.back().commands.push_back(line);
      continue;
    }
    if (line.starts_with("#")) {
      in_section = line.starts_with("## ") && line.substr(3) == section;
      continue;
    }
    if (fence) {
      in_block = in_section && line.substr(3) == language;
      in_other_block = !in_block;
      if (in_block) examples.emplace_back();
      continue;
    }
    if (in_section && !examples.empty() && !examples.back().done) {
      if (!line.empty()) examples.back().prose += line + " ";
      else examples.back().done = !examples.back().prose.empty();
    }
  }
  return examples;
}

// The `code` spans of a text.
std::vector<std::string> code_spans(const std::string& text) {
  std::vector<std::string> spans;
  for (std::size_t open = text.find('`'); open != std::string::npos;) {
    const std::size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    spans.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('`', close + 1);
  }
  return spans;
}

// Whether `printed` holds the pieces of `shown` between its "…" (what the document leaves out), in order.
bool shows(const std::string& printed, const std::string& shown) {
  std::size_t at = 0;
  for (std::size_t start = 0;;) {
    const std::size_t gap = shown.find("…", start);
    const std::string piece = shown.substr(start, gap == std::string::npos ? std::string::npos : gap - start);
    if (!piece.empty()) {
      at = printed.find(piece, at);
      if (at == std::string::npos) return false;
      at += piece.size();
    }
    if (gap == std::string::npos) return true;
    start = gap + std::string_view("…").size();
  }
}

TEST(DocsExamplesReading, ExamplesKeepTheirProseAndShownOutputsMatchInOrder) {
  const std::string markdown = "## Other\n\n```sh\nnot this\n```\n\n## Try\n\nIntro.\n\n```sh\nrun a\n```\n\n"
                               "It prints `{\"a\":1,…}` and\nleaves `x.png`.\n\nMore.\n\n```sh\nrun b\n```\n\nDone.\n\n## Next\n\nNo.\n";
  const std::vector<Example> examples = examples_with_prose(markdown, "sh", "Try");
  ASSERT_EQ(examples.size(), 2u);
  EXPECT_EQ(examples[0].commands, std::vector<std::string>{"run a"});
  EXPECT_EQ(examples[0].prose, "It prints `{\"a\":1,…}` and leaves `x.png`. ");
  EXPECT_EQ(examples[1].prose, "Done. ");
  EXPECT_EQ(code_spans(examples[0].prose), (std::vector<std::string>{"{\"a\":1,…}", "x.png"}));
  EXPECT_TRUE(shows("{\"a\":1,\"b\":2}", "{\"a\":1,…}"));
  EXPECT_TRUE(shows("x {\"step\":1,\"ok\":true,\"y\":2}", "{\"step\":1,…,\"y\":2}"));
  EXPECT_FALSE(shows("{\"y\":2,\"step\":1}", "{\"step\":1,…,\"y\":2}"));
  EXPECT_FALSE(shows("{\"a\":2}", "{\"a\":1,…}"));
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

// The docs' tour and course in a short form: every duration of their steps a fifth of a second, so that
// recording them takes a few seconds; what they show and leave stays as the README says.
void write_short_examples(const fs::path& folder) {
  const fs::path examples = folder / "docs" / "examples";
  fs::create_directories(examples);
  fs::create_symlink(fs::path(telvar::test::k_source_dir) / "docs" / "DESKTOP_AUTOMATION.md",
                     folder / "docs" / "DESKTOP_AUTOMATION.md");
  for (const char* name : {"tour.json", "course.json"}) {
    const std::string text = read_file(fs::path(telvar::test::k_source_dir) / "docs" / "examples" / name);
    const std::string short_form = std::regex_replace(text, std::regex(R"(\b[0-9]+(\.[0-9]+)?s")"), "0.2s\"");
    ASSERT_NE(short_form, text) << name << " has no durations to shorten";
    testing::write_file(examples / name, short_form);
  }
}


class DocsExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.display().empty()) << "Xvfb could not start: " << display_.error();
  }

  // A fresh folder that looks like the top of the tree to a command written for it: `build/bin` and
  // `docs` lead to the built programs and the documents.
  // With `short_examples`, `docs` holds the short form of the examples (write_short_examples).
  fs::path tree_folder(bool short_examples = false) const {
    const fs::path folder = testing::make_temp_folder("telvar-docs-");
    fs::create_directories(folder / "build");
    fs::create_directory_symlink(telvar::test::k_bin_dir, folder / "build" / "bin");
    if (short_examples)
      write_short_examples(folder);
    else
      fs::create_directory_symlink(fs::path(telvar::test::k_source_dir) / "docs", folder / "docs");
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

// Each command of the README's first things to try, run as written: it ends with status 0, prints what
// the README shows it printing (the JSON pieces in code, "…" standing for what is left out), and leaves
// the files the README names, a screenshot at the size it gives.
TEST_F(DocsExamples, TheReadmesFirstCommandsRunAsWritten) {
  const std::string readme = read_file(fs::path(telvar::test::k_source_dir) / "README.md");
  const std::vector<Example> examples = examples_with_prose(readme, "sh", "First things to try");
  ASSERT_GE(examples.size(), 6u) << "the README's first things to try are missing";
  // Each command in a folder of its own, all at once: most of their time is spent waiting for a window
  // to settle.
  struct Run {
    std::string line, prose;
    std::vector<std::string> words;
    std::future<Ran> ran;
  };
  std::vector<Run> running;
  bool tour = false, course = false;
  for (const Example& example : examples) {
    for (const std::string& line : example.commands) {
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
      tour = tour || line.find("--script docs/examples/tour.json") != std::string::npos;
      course = course || line.find("--course docs/examples/course.json") != std::string::npos;
      const fs::path folder = tree_folder(line.find("--script") != std::string::npos || line.find("--course") != std::string::npos);
      running.push_back(Run{line, example.prose, *words, std::async(std::launch::async, [this, line, folder, words = *words] {
        const std::vector<std::string> args(words.begin() + 1, words.end());
        return Ran{line, folder, testing::run_in(folder, (folder / words.front()).string(), args, env(folder))};
      })});
    }
  }
  EXPECT_TRUE(tour && course) << "the README no longer records the docs' tour and course";
  for (Run& run : running) {
    const Ran ran = run.ran.get();
    SCOPED_TRACE(ran.line);
    EXPECT_EQ(ran.result.status, 0) << ran.result.out << ran.result.err;
    const auto out = std::find(run.words.begin(), run.words.end(), "--out");
    const fs::path out_folder = out != run.words.end() && out + 1 != run.words.end() ? ran.folder / *(out + 1) : ran.folder;
    std::size_t checked = 0;
    for (const std::string& span : code_spans(run.prose)) {
      if (span.starts_with("{") || span.starts_with("\"")) {
        EXPECT_TRUE(shows(ran.result.out, span)) << "the README shows `" << span << "`; printed:\n" << ran.result.out;
        ++checked;
      } else if (std::regex_match(span, std::regex("[A-Z]+"))) {  // a line's first word
        EXPECT_TRUE(ran.result.out.starts_with(span + " ") || ran.result.out.find("\n" + span + " ") != std::string::npos)
            << "the README shows a `" << span << "` line; printed:\n" << ran.result.out;
        ++checked;
      } else if (span == "=> PASS") {  // the verdict of a run that succeeds
        EXPECT_TRUE(ran.result.out.ends_with(" => PASS\n")) << ran.result.out;
        ++checked;
      } else if (std::regex_match(span, std::regex(R"([A-Za-z0-9_./-]+\.(png|mp4|srt|vtt|txt|json))")) &&
                 !span.starts_with("docs/")) {
        // Named from the command's folder, or beside the video in its --out folder.
        EXPECT_TRUE(fs::exists(ran.folder / span) || fs::exists(out_folder / span)) << span;
        ++checked;
      }
    }
    EXPECT_GE(checked, 1u) << "the README says nothing checkable about: " << ran.line;
    // "leaves `name.png` (W x H pixels)": the screenshot has that size.
    std::smatch sized;
    if (std::regex_search(run.prose, sized, std::regex(R"(`([A-Za-z0-9_.-]+\.png)` \(([0-9]+) x ([0-9]+) pixels\))"))) {
      const auto picture = picture_read_file(ran.folder / sized[1].str());
      ASSERT_TRUE(picture) << sized[1].str();
      EXPECT_EQ(std::to_string(picture->width) + " x " + std::to_string(picture->height), sized[2].str() + " x " + sized[3].str());
    }
  }
}

TEST_F(DocsExamples, TheAutomationGuidesExamplesRunAsAScript) {
  const std::string guide = read_file(fs::path(telvar::test::k_source_dir) / "docs" / "DESKTOP_AUTOMATION.md");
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
