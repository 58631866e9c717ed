// The automation under careless or hostile input: canonical texts that must read back as the same
// action, file names in quotes, huge and ill-formed lines, and long captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action/action_parse.h"
#include "action/action_readers.h"
#include "base/unicode.h"
#include "course/course_thumbnails.h"
#include "desktop_test_support.h"
#include "app_test_support.h"
#include "record/record_cards.h"
#include "test_timing.h"

namespace telvar::desktop {
namespace {

namespace fs = std::filesystem;

// The action read back from its own canonical text, or the parser's message.
std::string read_back_fault(const Action& action) {
  const std::string text = action_to_text(action);
  auto again = action_parse_text(text);
  if (!again) return text + " -> ! " + again.error();
  if (!(*again == action_text_form(action))) return text + " -> " + action_to_text(*again);
  return "";
}

TEST(HostileActionText, CanonicalTextsReadBackAsTheSameAction) {
  const Action actions[] = {
      act::Caption{"He said \"hi\"", 2.0f},
      act::Caption{"  spaced  ", std::nullopt},
      act::Screenshot{"a \"b\".png", "answer"},
      act::Screenshot{"\"q.png", " 10, 20 "},
      act::RecordStart{"my \"tour\".mp4", 30},
      act::RecordStart{"", std::nullopt},
      act::Set{"outer radius", "3", std::nullopt},
      act::Set{"r", "5", "square km"},
      act::Set{"r", "5", ""},
      act::Set{"r", "5 km", std::nullopt},
      act::Set{"r", "-2.5e3", "m/s"},
      act::Set{"r", "5", "-km"},
      act::Set{"r", "5", "\"km"},
      act::Set{"r", "5", "km "},
      act::Set{"r", "5.", "km"},
      act::Set{"r", "5 6", std::nullopt},
      act::Set{"r", "x", "km"},
      act::Set{"r", "=5", std::nullopt},
      act::Set{"r", " 5 ", std::nullopt},
      act::Set{"r", "\"x\" y", std::nullopt},
      act::Set{"", "", std::nullopt},
      act::Open{"a/b", "c"},
      act::Open{"a/b", std::nullopt},
      act::Open{" m ", " c/d "},
      act::Open{"", "c"},
      act::Open{"\"m", std::nullopt},
      act::Title{"a|b", "under", std::nullopt, "a|b", 3.0f},
      act::Title{" Welcome", "", std::nullopt, " Welcome", std::nullopt},
      act::Title{"W", " x ", std::nullopt, "W", 2.0f},
      act::Title{"say \"hi\"", "a | b", std::nullopt, "say \"hi\"", std::nullopt},
      act::Zoom{"OUT", std::nullopt},
      act::Zoom{"Reset", 2.0f},
      act::Zoom{"\"a", std::nullopt},
      act::Zoom{"3s", 1.0f},
      act::Highlight{"\"answer\"", std::nullopt},
      act::Search{"  gravity "},
      act::Search{"\"quoted\""},
      act::Ask{"\"why\" not"},
      act::Intent{" open the page", true},
      act::Intent{"\"", false},
      act::Narrate{" Hello", "shown", true},
      act::Chapter{"\"Two\""},
      act::Find{""},
      act::State{" s.json"},
      act::State{"\"q\".json"},
      act::Figure{ActionChoice{std::string("\"3\"")}},
  };
  for (const Action& action : actions) EXPECT_EQ(read_back_fault(action), "");

  // The same through the JSON form, whose texts are kept as written.
  const char* steps[] = {
      R"({"action": "set", "input": "outer radius", "value": "3"})",
      R"({"action": "set", "input": "r", "value": "5", "unit": "square km"})",
      R"({"action": "open", "model": "a/b", "capability": "c"})",
      R"({"action": "title", "title": "a|b", "sub": "c", "say": "spoken", "chapter": "x"})",
      R"({"action": "zoom", "region": "OUT"})",
      R"({"action": "zoom", "region": " 1, 2, 3, 4 "})",
      R"({"action": "narrate", "text": "  Hello", "caption": true})",
      R"({"action": "caption", "text": "He said \"hi\""})",
      R"({"action": "screenshot", "file": "x\".png", "region": " answer"})",
      R"({"action": "search", "query": " gravity"})",
      R"({"action": "do", "text": "\"open\" it "})",
  };
  for (const char* step : steps) {
    auto read = action_parse_json(*json_parse(step));
    ASSERT_TRUE(read) << step << ": " << read.error();
    EXPECT_EQ(read_back_fault(read->action), "") << step;
  }

  // Lines as people write them read back through their canonical text too.
  const char* lines[] = {
      "set r = 5 km",  "set \"outer radius\" 3", "set r \"5\" km", "caption say \"hi\" 2s", "open \"a\" b/c",
      "title a || b 3s", "zoom o ut", "state my state.json", "search \"a\" b", "screenshot a\"b.png x",
      "title \"a\" | b 2s", "   home   ",
  };
  for (const char* line : lines) {
    auto read = action_parse_text(line);
    ASSERT_TRUE(read) << line << ": " << read.error();
    EXPECT_EQ(read_back_fault(*read), "") << line;
  }
}

// A file name is read as a caption's text is: its quotes removed, a quote that never closes refused.
TEST(HostileActionText, FileNamesInQuotes) {
  struct Row {
    const char* line;
    const char* file;  // "! message" for a refusal
  };
  const auto file_of = [](std::string_view line) -> std::string {
    auto action = action_parse_text(line);
    if (!action) return "! " + action.error();
    if (const auto* state = std::get_if<act::State>(&*action)) return state->file.value_or("(none)");
    if (const auto* shot = std::get_if<act::Screenshot>(&*action)) return shot->file + (shot->region ? "|" + *shot->region : "");
    if (const auto* record = std::get_if<act::RecordStart>(&*action)) return record->file;
    return "?";
  };
  const Row rows[] = {
      {"state \"my state.json\"", "my state.json"},
      {"state \"unterminated.json", "! the text has no closing quote"},
      {"state \"a.json\" b", "! state [file]: \"b\" follows the file's closing quote"},
      {"state \"\"", "(none)"},
      {"screenshot \"unterminated.png", "! the text has no closing quote"},
      {"screenshot \"my shot.png\" answer", "my shot.png|answer"},
      {"screenshot C:\\shots\\a.png", "C:\\shots\\a.png"},
      {"record start \"tour.mp4", "! the text has no closing quote"},
      {"record start \"my \"\"best\"\" tour.mp4\" 30", "my \"best\" tour.mp4"},
  };
  for (const Row& row : rows) EXPECT_EQ(file_of(row.line), row.file) << row.line;
}

// Echoed input is cut at 200 characters; a caption is bounded and refused with its size.
TEST(HostileActionText, HugeInputsAreCutOrRefused) {
  const std::string huge(10'000'000, 'x');
  const std::vector<std::string> lines = {huge, "close " + huge, "toggle " + huge, "scroll " + huge, "wait " + huge,
                                          "resize " + huge, "caption \"a\" " + huge + "s"};
  for (const std::string& line : lines) {
    auto read = action_parse_text(line);
    ASSERT_FALSE(read) << line.substr(0, 20);
    EXPECT_LT(read.error().size(), 400u) << line.substr(0, 20);
    EXPECT_NE(read.error().find("\u2026"), std::string::npos) << read.error();
  }

  const std::string caption(k_caption_most_chars + 1, 'c');
  const std::string refused = "the caption has 1001 characters: at most 1000 fit on the video";
  EXPECT_EQ(action_parse_text("caption " + caption).error(), refused);
  auto json = json_parse(R"({"action": "caption", "text": ")" + caption + "\"}");
  EXPECT_EQ(action_parse_json(*json).error(), refused);
  json = json_parse(R"({"action": "narrate", "text": ")" + caption + R"(", "caption": true})");
  EXPECT_EQ(action_parse_json(*json).error(), refused);
  json = json_parse(R"({"action": "narrate", "text": ")" + caption + "\"}");
  EXPECT_TRUE(action_parse_json(*json));  // spoken, not shown: no bound of the caption's
  EXPECT_TRUE(action_parse_text("caption " + caption.substr(1)));
}

// A title card's lines and a chapter's name are bounded as a caption is, in both forms; a text at its
// bound is read (characters, not bytes, are counted).
TEST(HostileActionText, LongTitlesAreRefusedWithTheirSize) {
  const std::string title(k_title_most_chars + 1, 't'), sub(k_subtitle_most_chars + 1, 's');
  const std::string wide_title = std::string(k_title_most_chars - 1, 't') + "\u00e9";  // 201 bytes, 200 characters
  const std::string wide_sub(k_subtitle_most_chars, 's');
  const std::string title_refused = "the title has 201 characters: at most 200 fit on the video";
  const std::string sub_refused = "the subtitle has 401 characters: at most 400 fit on the video";
  const std::string chapter_refused = "the chapter's title has 201 characters: at most 200 fit on the video";
  struct Row {
    std::string step;  // a JSON step when it starts with "{"
    std::string error;  // empty: read
  };
  const Row rows[] = {
      {"title " + title, title_refused},
      {"title " + title + " | under 3s", title_refused},
      {"title \"" + title + "\" | under", title_refused},
      {"title T | " + sub + " 3s", sub_refused},
      {"title \"T\" | " + sub, sub_refused},
      {"title " + wide_title + " | " + wide_sub + " 3s", ""},
      {"chapter " + title, chapter_refused},
      {R"({"action": "title", "title": ")" + title + "\"}", title_refused},
      {R"({"action": "title", "text": "T", "sub": ")" + sub + "\"}", sub_refused},
      {R"({"action": "title", "title": "T", "chapter": ")" + title + "\"}", chapter_refused},
      {R"({"action": "title", "title": ")" + wide_title + R"(", "subtitle": ")" + wide_sub + "\"}", ""},
      {R"({"action": "chapter", "title": ")" + title + "\"}", chapter_refused},
  };
  for (const Row& row : rows) {
    std::string error;
    if (row.step.starts_with('{')) {
      auto read = action_parse_json(*json_parse(row.step));
      if (!read) error = read.error();
    } else if (auto read = action_parse_text(row.step); !read) {
      error = read.error();
    }
    EXPECT_EQ(error, row.error) << row.step.substr(0, 40);
  }
  // The bound holds where the card is drawn, whoever asks; a lesson's thumbnail takes the title's.
  Recording recording;
  EXPECT_EQ(record_title_card(recording, title, "", 3, std::nullopt).error(), title_refused);
  EXPECT_EQ(record_title_card(recording, "T", sub, 3, std::nullopt).error(), sub_refused);
  EXPECT_EQ(course_thumbnail_text_fault(title, "K"), "the thumbnail's title has 201 characters: at most 200 fit on the thumbnail");
  EXPECT_EQ(course_thumbnail_text_fault("T", std::string(k_kicker_most_chars + 1, 'k')),
            "the thumbnail's kicker has 51 characters: at most 50 fit on the thumbnail");
  EXPECT_EQ(course_thumbnail_text_fault(wide_title, std::string(k_kicker_most_chars, 'k')), std::nullopt);
  // A course's JSON may hold a NUL in a title, which is refused before the lesson records anything.
  EXPECT_EQ(course_thumbnail_text_fault(std::string("x\0y", 3), "K"),
            "the thumbnail's title holds U+0000 (NUL) after \"x\", which no text on the thumbnail can hold");
}

// Wrapping measures each word once and a word wider than a line in pieces of about a line, so ten times
// the text costs less than thirty times the text measured (measuring ever longer starts of a long word
// would cost a hundred); the wide word is cut into pieces that fit.
TEST(HostileCaption, LongCaptionsWrapInLinesThatFit) {
  (void)testing::test_local_app_data();
  const float size = 34, limit = 1437;
  const std::string blankless(k_caption_most_chars, 'w');
  std::string words;
  for (std::size_t i = 0; words.size() < k_caption_most_chars - 10; ++i) words += (i % 7 == 0 ? "geodesic " : "a ");
  for (const std::string& text : {blankless, words}) {
    const auto measured = [&](const std::string& wrapped) {
      const std::uint64_t before = card_text_measured_bytes();
      (void)card_wrap_cut_text(wrapped, size, false, limit);
      return static_cast<double>(card_text_measured_bytes() - before);
    };
    EXPECT_LT(measured(text), test::k_linear_growth * measured(text.substr(0, text.size() / 10)));
    // Each word once: the words and the blank's measure ("x x" and "xx") come to less than the text.
    if (text == words) {
      EXPECT_LT(measured(text), static_cast<double>(text.size()));
    }
    const std::vector<std::string> lines = card_wrap_cut_text(text, size, false, limit);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(card_text_width(line, size, false), limit + 1) << line;
      joined += (joined.empty() || text == blankless ? "" : " ") + line;
    }
    EXPECT_EQ(joined, unicode::trim_white_space(text));
  }
}

// --- The program on a virtual display ---

class HostileProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.display().empty()) << "Xvfb could not start: " << display_.error();
    folder_ = testing::make_temp_folder("telvar-hostile-");
  }

  testing::RunResult run(const std::vector<std::string>& args, const std::string& input = "") const {
    return testing::run_telvar_on_display(display_.display(), folder_, args, input);
  }

  // Every printed line, each read as JSON (a failure names the line).
  static std::vector<Json> report_lines(const std::string& out) {
    std::vector<Json> read;
    for (const std::string& line : testing::printed_lines(out)) {
      auto value = json_parse(line);
      EXPECT_TRUE(value) << line.substr(0, 300);
      if (value) read.push_back(std::move(*value));
    }
    return read;
  }

  testing::VirtualDisplay display_{"1600x1000x24"};
  fs::path folder_;
};

// A line that is not UTF-8 is one failed step and the session goes on; a 10 MB line comes back cut.
TEST_F(HostileProgram, ControlLinesOfBadBytesAndHugeSize) {
  const std::string huge(10'000'000, 'z');
  const auto control = run({"--control"}, "search \xff\nhome\n" + huge + "\nscreenshot \xfe.png\n");
  EXPECT_EQ(control.status, 0) << control.err;
  EXPECT_LT(control.out.size(), 2'000'000u);
  const std::vector<Json> lines = report_lines(control.out);
  ASSERT_EQ(lines.size(), 4u) << control.out.substr(0, 2000);
  EXPECT_EQ(lines[0].string_or("action"), "search \ufffd");
  EXPECT_EQ(lines[0].string_or("error"),
            "the line is not UTF-8: 'utf-8' codec can't decode byte 0xff in position 7: invalid start byte");
  EXPECT_EQ(lines[1].string_or("action"), "home");
  EXPECT_EQ(lines[1].find("ok")->as_bool(), true);
  EXPECT_EQ(lines[2].string_or("action"), std::string(200, 'z') + "\u2026");
  EXPECT_LT(lines[2].string_or("error").size(), 300u);
  EXPECT_EQ(lines[3].string_or("action"), "screenshot \ufffd.png");  // refused as a line: nothing saved
  EXPECT_FALSE(lines[3].find("ok")->as_bool());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "only the data folder";
}

// Every member that repeats a huge input, in the state or in a message, comes back cut: each line stays
// the size of the window's own description, whatever was typed.
TEST_F(HostileProgram, HugeInputsComeBackCutInEveryMember) {
  const std::string huge(2'000'000, 'q');
  const std::string cut = std::string(200, 'q') + "\u2026";
  const std::string cut_path = unicode::echo_cut("./" + huge);  // file names are joined to the out folder
  const std::vector<std::string> steps = {"search " + huge, "ask " + huge, "do open " + huge, "open " + huge,
                                          "open orvalis/orv_geodesic_destination", "set lat1 " + huge,
                                          "set " + huge + " 1", "screenshot " + huge + ".png", "state " + huge + ".json",
                                          "record start " + huge + ".txt", "state"};
  std::string input;
  for (const std::string& step : steps) input += step + "\n";
  const auto control = run({"--control"}, input);
  EXPECT_EQ(control.status, 0) << control.err.substr(0, 2000);
  const std::vector<std::string> printed = testing::printed_lines(control.out);
  ASSERT_EQ(printed.size(), steps.size()) << control.out.substr(0, 2000);
  for (const std::string& line : printed) EXPECT_LT(line.size(), 32'000u) << line.substr(0, 200);
  const std::vector<Json> lines = report_lines(control.out);
  ASSERT_EQ(lines.size(), steps.size());

  const auto at = [&](std::size_t step, std::initializer_list<std::string_view> path) -> std::string {
    const Json* value = &lines[step];
    for (std::string_view key : path)
      if (value = value->find(key); value == nullptr) return "(none)";
    return value->is_string() ? value->as_string() : json_write(*value);
  };
  EXPECT_EQ(at(0, {"state", "search", "text"}), cut);
  EXPECT_EQ(at(1, {"state", "not_read", "question"}), cut);
  const Json* fields = lines[5].find("state")->find("inputs")->find("fields");
  ASSERT_TRUE(fields != nullptr && fields->size() > 0);
  EXPECT_EQ(fields->items()[0].string_or("value"), std::string(200, 'q') + "\u2026");
  const std::pair<std::size_t, std::string> errors[] = {
      {2, "no capability matches \"" + cut + "\" (try search)"},
      {3, "no model \"" + cut + "\" in this app"},
      {6, "the open capability has no input \"" + cut + "\""},
      {7, "could not save " + cut_path + ": "},
      {8, "could not write " + cut_path + ": "},
      {9, "the video " + cut_path + " names no container: "},
  };
  for (const auto& [step, start] : errors) EXPECT_EQ(at(step, {"error"}).substr(0, start.size()), start) << step;
  EXPECT_EQ(at(10, {"state", "search", "text"}), cut);  // a state step's own snapshot is printed cut too
}

// A name holding a NUL would be cut there by every system call, and one that resolves to the program's
// own output would replace its report: both are refused before anything is written or deleted, also when
// the report is appended to a file.
TEST_F(HostileProgram, NamesWithANulOrOfTheOwnOutputAreRefused) {
  testing::write_file(folder_ / "keep", "the user's file");
  testing::write_file(folder_ / "keep2", "the user's second file");
  testing::write_file(folder_ / "run.log", "an earlier line\n");
  std::filesystem::create_symlink("/dev/stdout", folder_ / "stdout.png");  // a picture's name may lead there too
  const std::string nul(1, '\0');
  const std::string input = R"({"action":"screenshot","file":"keep\u0000.png"})" "\n"
                            R"({"action":"state","file":"keep\u0000.json"})" "\n"
                            R"({"action":"record","file":"keep2\u0000.mp4"})" "\n"
                            "screenshot keep" + nul + ".png\nstate keep" + nul + "\nrecord start keep2" + nul +
                            ".mp4\nhome\nstate /dev/stdout\nscreenshot stdout.png\nstate /dev/stderr\nhome\n";
  platform::SpawnOptions options = testing::display_spawn_options(display_.display(), folder_);
  options.stdin_mode = platform::StreamMode::Pipe;
  auto child = platform::process_spawn("sh", {"-c", "exec \"$0\" --control >>run.log 2>&1", testing::telvar_program().string()},
                                       options);
  ASSERT_TRUE(child) << child.error().message;
  auto ran = child->communicate(input);
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(ran->status, 0);
  const std::string log = testing::read_file(folder_ / "run.log");
  ASSERT_TRUE(log.starts_with("an earlier line\n")) << log.substr(0, 300);
  const std::vector<Json> lines = report_lines(log.substr(std::string_view("an earlier line\n").size()));
  ASSERT_EQ(lines.size(), 11u) << log.substr(0, 2000);
  const std::string refused = " holds U+0000 (NUL), which no file name can hold";
  const char* const cut_names[] = {"keep\u2400.png", "keep\u2400.json", "keep2\u2400.mp4", "keep\u2400.png", "keep\u2400",
                                   "keep2\u2400.mp4"};
  for (std::size_t i = 0; i < std::size(cut_names); ++i)
    EXPECT_EQ(lines[i].string_or("error"), std::string("the file name ") + cut_names[i] + refused) << i;
  EXPECT_EQ(lines[6].string_or("action"), "home");
  EXPECT_EQ(lines[7].string_or("error"), "could not write /dev/stdout: it is this program's standard output");
  EXPECT_EQ(lines[8].string_or("error"), "could not save ./stdout.png: it is this program's standard output");
  EXPECT_EQ(lines[9].string_or("error"), "could not write /dev/stderr: it is this program's standard output");
  EXPECT_EQ(lines[10].string_or("action"), "home");
  EXPECT_EQ(testing::read_file(folder_ / "keep"), "the user's file");
  EXPECT_EQ(testing::read_file(folder_ / "keep2"), "the user's second file");
}

// Bad bytes in a --do sentence are refused before anything runs (status 2, no report line); in a
// --screenshot name they still give report lines that read as JSON, and the file its bytes name.
TEST_F(HostileProgram, ReportLinesOfBadBytesReadAsJson) {
  const auto sentence = run({"--do", "open the \xff page", "--plan", "--out", "o"});
  EXPECT_EQ(sentence.status, 2) << sentence.err;
  EXPECT_TRUE(report_lines(sentence.out).empty()) << sentence.out;
  EXPECT_NE(sentence.err.find("the text is not UTF-8"), std::string::npos) << sentence.err;

  const auto shot = run({"--do", "go home", "--screenshot", "\xc3.png", "--out", "o"});
  std::vector<Json> lines = report_lines(shot.out);
  ASSERT_GE(lines.size(), 3u) << shot.out;
  EXPECT_EQ(lines[lines.size() - 2].string_or("action"), "screenshot \ufffd.png") << shot.out;
  EXPECT_EQ(lines[lines.size() - 2].string_or("file"), "o/\ufffd.png");
  EXPECT_TRUE(fs::exists(folder_ / "o" / "\xc3.png"));
}

}  // namespace
}  // namespace telvar::desktop
